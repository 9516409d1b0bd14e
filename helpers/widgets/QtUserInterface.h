#pragma once
// The Qt implementation of the user interface that core code reaches the
// user through; the program installs it at start, after QApplication:
//   InstallUserInterface(std::make_unique<QtUserInterface>());
//
// Messages show in the painted dialog, in a system message box (QMessageBox,
// read by screen readers) or in the ask form, as the request says. While
// the wait box shows, input reaches only the wait box (its abort button)
// and the dialogs shown meanwhile, so that no second action starts.
#include "helpers/UserInterface.h"

#include <QMetaObject>
#include <QString>
#include <memory>

class TfrmWait;
class WaitInputGuard;

class QtUserInterface : public UserInterface {
public:
    QtUserInterface();
    ~QtUserInterface() override;

    int ShowMessage(const MessageRequest& request) override;
    void ShowWait(const std::string& text) override;
    void ShowWaitAbortable(const std::string& text, std::function<void()> onAbort) override;
    void HideWait() override;
    std::optional<std::string> PromptPassword(int mode) override;
    // The chooser opens in the request's folder; where it names none, in the
    // folder of the last file chosen, else in the user's documents folder.
    std::optional<std::string> PromptFile(const FileRequest& request) override;
    // Runs pending events once; a call from inside an event it runs does nothing.
    void ProcessPendingEvents() override;

    // The dialog PromptPassword shows (the file password dialog, installed
    // by the program); without one a plain input box asks.
    using PasswordPrompt = std::function<std::optional<std::string>(int mode)>;
    static void SetPasswordPrompt(PasswordPrompt prompt);

    // The card dialogs PromptCard shows (installed by the identity forms);
    // without them the prompt answers Cancel.
    CardPromptAnswer PromptCard(const CardPromptRequest& request) override;
    using CardPrompt = std::function<CardPromptAnswer(const CardPromptRequest& request)>;
    static void SetCardPrompt(CardPrompt prompt);

    // The wait box, once it was first shown.
    TfrmWait* WaitForm() const { return wait_.get(); }

private:
    int ShowSystemBox(const MessageRequest& request);
    QString StartFolder(const std::string& requested) const;

    std::unique_ptr<TfrmWait> wait_;
    std::unique_ptr<WaitInputGuard> guard_;
    QMetaObject::Connection activation_;
    bool processing_ = false;
    QString lastFolder_;
};

// A core text for a widget: UTF-8, CR LF line breaks as "\n".
QString DisplayText(const std::string& text);
