/*
 * Runs each question as a modal dialog on the stack, parented to the active window, and returns
 * the form's Execute result. Every prompt first checks for a QApplication and gives up without
 * one, because Qt cannot create widgets then. The prompts class adds no state of its own, so one
 * installed instance can serve any number of questions.
 */
#include "modules/securityclient/widgets/SecurityClientDialogs.h"

#include "modules/securityclient/widgets/PassphraseForm.h"
#include "modules/securityclient/widgets/SelectCardForm.h"
#include "modules/securityclient/widgets/SelectCertForm.h"

#include "recordmodel/widgets/AccessibleCaptions.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// The cast gives null both when no application object exists and when it is a plain
// QCoreApplication, which cannot show widgets.
bool HasApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

} // namespace

std::optional<std::string> TQtSecurityClientPrompts::ChooseCardReader(const std::vector<std::string>& readers) {
    if (!HasApplication())
        return std::nullopt;
    const TAccessibleCaptionsScope captions;
    TfrmSelectCard form(readers, QApplication::activeWindow());
    return form.Execute();
}

std::optional<TSecretText> TQtSecurityClientPrompts::AskPassphrase(const TPassphraseRequest& request) {
    if (!HasApplication())
        return std::nullopt;
    // Declared before the form so that it is destroyed after it and covers the dialog's whole
    // life.
    const TAccessibleCaptionsScope captions;
    TfrmPassphrase form(request, QApplication::activeWindow());
    return form.Execute();
}

std::optional<size_t> TQtSecurityClientPrompts::ChooseCertificate(const std::vector<std::string>& certificates,
                                                                 const std::string& title) {
    if (!HasApplication())
        return std::nullopt;
    const TAccessibleCaptionsScope captions;
    TfrmSelectCert form(certificates, title, QApplication::activeWindow());
    return form.Execute();
}

std::unique_ptr<QMessageBox> MakeSecurityClientMessageBox(const std::string& text, const std::string& title) {
    // Building the box apart from exec() lets a caller examine it without blocking. An active
    // window becomes its QObject parent, which deletes its children, so the returned pointer must
    // be released before that window goes.
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, QString::fromStdString(title),
                                             QString::fromStdString(text), QMessageBox::Ok,
                                             QApplication::activeWindow());
    box->setObjectName("SecurityClientMessage");
    return box;
}

void TQtSecurityClientPrompts::ShowMessage(const std::string& text, const std::string& title) {
    if (!HasApplication())
        return;
    const TAccessibleCaptionsScope captions;
    MakeSecurityClientMessageBox(text, title)->exec();
}

void InstallSecurityClientDialogs() { SetSecurityClientPrompts(std::make_unique<TQtSecurityClientPrompts>()); }
