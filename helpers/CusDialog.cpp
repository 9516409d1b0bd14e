/*
 * Turns a message key and its arguments into a MessageRequest, hands it to UI().ShowMessage and
 * passes the button pressed back to the caller. The text comes from one list shared by the whole
 * program, which LoadMessageList fills, and then goes through FormatMessageText. Messages with
 * standard buttons meet in ShowKeyed, which chooses the presentation from AccessibleMode; those
 * with their own captions go through PaintedRequest or ShowAskForm.
 */
#include "helpers/CusDialog.h"

#include "helpers/LogUtil.h"
#include "helpers/MsgList.h"
#include "helpers/ZVRFolders.h"

std::string AccessibleMode;
bool AccessibleVersion = false;

namespace {

// Built on first use, so loading and lookup reach the same list whatever the order of static
// initialization.
TMessageList& MessageList() {
    static TMessageList list;
    return list;
}

// Compares exactly: "Yes" or an empty string selects the painted dialog. It is read again for each
// message, so a change takes effect with the next one.
bool IsAccessible() { return AccessibleMode == "yes"; }

// One routine of the table: the painted dialog of `kind`, or the system box
// with `boxTitle` and the icon of `boxKind`.
int ShowKeyed(const std::string& key, const FormatArgs& args, TMessageKind kind, const std::string& boxTitle,
              TMessageKind boxKind, MessageButtonSet buttons) {
    // The title goes only into the system box. The two kinds may differ: a confirmation is painted
    // as a confirmation but carries the information icon in the box.
    MessageRequest request;
    request.text = FormatMessageText(key, args);
    request.buttons = buttons;
    if (IsAccessible()) {
        request.style = MessageStyle::SystemBox;
        request.kind = boxKind;
        request.title = boxTitle;
    } else {
        request.style = MessageStyle::Painted;
        request.kind = kind;
    }
    return UI().ShowMessage(request);
}

MessageRequest PaintedRequest(TMessageKind kind, const std::string& text, MessageButtonSet buttons,
                              TColor fontColor, const std::vector<std::string>& captions) {
    // Leaves style and title at the defaults of MessageRequest.
    MessageRequest request;
    request.kind = kind;
    request.text = text;
    request.buttons = buttons;
    request.fontColor = fontColor;
    request.captions = captions;
    return request;
}

// Titles for the system box and the ask form: this one for information and questions answered by
// OK or Yes, the next for warnings, errors and ShowMsgButtons.
const char* const ConfirmTitle = "要求確認";
const char* const AttentionTitle = "注意";

} // namespace

// The file name is appended directly, so ProgramDir() has to end with a path separator.
void LoadMessageList() { LoadMessageList(ProgramDir() + "MsgList.Txt"); }

void LoadMessageList(const std::string& path) { MessageList().LoadFromFile(path); }

std::string GetMessageText(const std::string& key) {
    std::optional<std::string> value = MessageList().RawValue(key);
    // An entry with an empty value counts as no entry. Returning the key is what lets callers pass
    // a literal text in its place.
    if (!value || value->empty())
        return key;
    return MessageTextOfValue(*value);
}

std::string FormatMessageText(const std::string& key, const FormatArgs& args) {
    std::string text = GetMessageText(key);
    // Skipping Format keeps a literal percent sign intact when the caller has no arguments, as in
    // "100%".
    if (args.empty())
        return text;
    // A mismatch must not cost the user the message, so the text is shown with its directives
    // unfilled. Exceptions other than EFormatError go on to the caller.
    try {
        return Format(text, args);
    } catch (const EFormatError& e) {
        // The arguments stay out of the log: they may hold the user's data.
        AppendActionLog("訊息格式與參數不符: " + std::string(e.what()));
        return text;
    }
}

void ShowMsgInfo(const std::string& key, const FormatArgs& args) {
    ShowKeyed(key, args, MessageKindInformation, ConfirmTitle, MessageKindInformation, ButtonBit(mbOK));
}

bool ShowMsgConfirm(const std::string& key, const FormatArgs& args) {
    // Any result other than mrOk counts as a refusal, so callers need to handle only true as
    // consent.
    return ShowKeyed(key, args, MessageKindConfirmation, ConfirmTitle, MessageKindInformation,
                     ButtonSet({mbOK, mbCancel})) == mrOk;
}

bool ShowMsgYesNo(const std::string& key, const FormatArgs& args) {
    return ShowKeyed(key, args, MessageKindConfirmation, ConfirmTitle, MessageKindInformation,
                     ButtonSet({mbYes, mbNo})) == mrYes;
}

void ShowMsgWarning(const std::string& key, const FormatArgs& args) {
    ShowKeyed(key, args, MessageKindWarning, AttentionTitle, MessageKindWarning, ButtonBit(mbOK));
}

bool ShowMsgWarningConfirm(const std::string& key, const FormatArgs& args) {
    return ShowKeyed(key, args, MessageKindWarning, AttentionTitle, MessageKindWarning,
                     ButtonSet({mbOK, mbCancel})) == mrOk;
}

void ShowMsgError(const std::string& key, const FormatArgs& args) {
    ShowKeyed(key, args, MessageKindError, AttentionTitle, MessageKindError, ButtonBit(mbOK));
}

int ShowMsgButtons(const std::string& key, const FormatArgs& args, TColor fontColor, MessageButtonSet buttons,
                   const std::vector<std::string>& captions) {
    std::string text = FormatMessageText(key, args);
    // The ask form takes no colour, so fontColor has an effect only in the painted dialog. The
    // captions and the returned result work the same way in both.
    if (IsAccessible())
        return ShowAskForm(text, AttentionTitle, buttons, captions);
    return UI().ShowMessage(PaintedRequest(MessageKindConfirmation, text, buttons, fontColor, captions));
}

int ShowMsgErrorButtons(const std::string& key, const FormatArgs& args, MessageButtonSet buttons,
                        const std::vector<std::string>& captions) {
    // Does not consult IsAccessible, so AccessibleMode changes nothing here.
    return UI().ShowMessage(
        PaintedRequest(MessageKindError, FormatMessageText(key, args), buttons, clNavy, captions));
}

int ShowMessageForm(const std::string& text, TMessageKind kind, MessageButtonSet buttons) {
    // The text is final: no lookup and no formatting, so percent signs are harmless. The empty
    // caption list keeps the default captions.
    return UI().ShowMessage(PaintedRequest(kind, text, buttons, clNavy, {}));
}

int ShowAskForm(const std::string& text, const std::string& title, MessageButtonSet buttons,
                const std::vector<std::string>& captions) {
    // Expects a finished text, as ShowMsgButtons passes it; kind and font colour stay at the
    // request's defaults.
    MessageRequest request;
    request.style = MessageStyle::AskForm;
    request.text = text;
    request.title = title;
    request.buttons = buttons;
    request.captions = captions;
    return UI().ShowMessage(request);
}
