#pragma once
// The one way core code reaches the user: message dialogs, the wait box,
// password and file prompts, and letting pending events run. The program
// installs the Qt implementation at start; tests install a
// ScriptedUserInterface. Texts are UTF-8 and already looked up and formatted.
#include "helpers/SecretText.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Dialog kinds, by number.
enum TMessageKind : int {
    MessageKindWarning = 0,
    MessageKindError = 1,
    MessageKindInformation = 2,
    MessageKindConfirmation = 3,
    MessageKindCustom = 4,
};

// Buttons of a message dialog; a MessageButtonSet has bit (1 << button).
enum TMessageButton : int {
    mbYes = 0, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,
};
using MessageButtonSet = uint16_t;
constexpr MessageButtonSet ButtonBit(TMessageButton b) { return static_cast<MessageButtonSet>(1u << b); }
constexpr MessageButtonSet ButtonSet(std::initializer_list<TMessageButton> buttons) {
    MessageButtonSet set = 0;
    for (TMessageButton b : buttons)
        set |= ButtonBit(b);
    return set;
}

// Modal results.
enum TModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
    mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10,
};

// The modal result a button closes with (mbHelp: mrNone).
int ButtonModalResult(TMessageButton button);
// The result of the first button of the set, for answers without a user.
int DefaultModalResult(MessageButtonSet buttons);

// How a message is shown: the program's painted dialog, a plain system box
// (accessible mode) or the plain ask form with its own captions.
enum class MessageStyle { Painted, SystemBox, AskForm };

struct MessageRequest {
    MessageStyle style = MessageStyle::Painted;
    TMessageKind kind = MessageKindInformation;
    std::string text;
    std::string title;                 // SystemBox and AskForm only
    MessageButtonSet buttons = ButtonBit(mbOK);
    std::vector<std::string> captions; // replace default captions in bit order
    uint32_t fontColor = 0x800000;     // BGR as the original: navy
    int fontSize = 12;
};

enum class FileDialogKind { Open, Save };

struct FileRequest {
    FileDialogKind kind = FileDialogKind::Open;
    std::string title;
    std::string folder;
    std::string fileName;
    std::string filter; // "Description (*.ext)"
};

// The card dialogs of the identity front-ends: the citizen card's PIN, the
// health card's registration password (with or without a picture code) and
// the window of a refused health-card password.
enum class CardPromptKind { PIN, HealthCardPassword, HealthCardPasswordError };

struct CardPromptRequest {
    CardPromptKind kind = CardPromptKind::PIN;
    int language = 0;              // PIN: 0 Chinese, 1 English
    bool needsPictureCode = false; // password: the picture code is asked too
    std::string text;              // password error: the server's text
};

// Picture-code results of the password dialog.
inline constexpr int PictureCodeWrong = 999997;
inline constexpr int PictureCodeEmpty = 999998;

struct CardPromptAnswer {
    bool confirmed = false;    // false: Cancel (or the window closed)
    TSecretText secret;        // the PIN or password typed
    int pictureCodeResult = 0; // 0, PictureCodeWrong or PictureCodeEmpty
};

class UserInterface {
public:
    virtual ~UserInterface() = default;
    // Shows a modal message and returns its modal result. An implementation
    // that shows windows closes the wait box first, here and before every
    // prompt below, so that the wait box never covers them.
    virtual int ShowMessage(const MessageRequest& request) = 0;
    virtual void ShowWait(const std::string& text) = 0;
    // The wait box with its abort button running `onAbort`; the button is
    // hidden when no handler is given.
    virtual void ShowWaitAbortable(const std::string& text, std::function<void()> onAbort) {
        (void)onAbort;
        ShowWait(text);
    }
    virtual void HideWait() = 0;
    // Asks for a password in a dialog mode; nullopt when cancelled.
    virtual std::optional<std::string> PromptPassword(int mode) = 0;
    virtual std::optional<std::string> PromptFile(const FileRequest& request) = 0;
    // Lets pending window events run once.
    virtual void ProcessPendingEvents() = 0;
    // Shows a card dialog modally; without one it answers Cancel.
    virtual CardPromptAnswer PromptCard(const CardPromptRequest& request) {
        (void)request;
        return {};
    }
};

// The installed implementation; a quiet one that answers with the first
// button when none is installed.
UserInterface& UI();
// Installs an implementation and returns the previous one.
std::unique_ptr<UserInterface> InstallUserInterface(std::unique_ptr<UserInterface> ui);
