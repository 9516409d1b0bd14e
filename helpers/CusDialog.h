#pragma once
// The message routines: a message is named by a key of the message list (or
// given as a literal text, which is shown as it stands), formatted with the
// caller's arguments and shown through the user interface (UI()): in the
// program's painted dialog, or, in the accessible mode, in a plain system
// box or the plain ask form.
//
// Arguments are applied only when given; a text whose directives do not
// match them is shown unformatted and the mismatch is logged.
#include "helpers/FormatText.h"
#include "helpers/TColor.h"
#include "helpers/UserInterface.h"

#include <string>
#include <vector>

// "yes" selects the accessible presentation; set by the start-up code.
extern std::string AccessibleMode;
// The accessible version was chosen at the security notice: the entry
// fields of the login read their prompts out as messages.
extern bool AccessibleVersion;

// Loads "MsgList.Txt" from the program folder, or the given file; called
// once at start. A missing file leaves the list empty; a file that cannot
// be read raises Exception "無法讀取訊息資料檔.".
void LoadMessageList();
void LoadMessageList(const std::string& path);

// The key's text with comments cut and "\n" turned into CR LF; the key
// itself when the list has no text for it.
std::string GetMessageText(const std::string& key);
// GetMessageText formatted with the arguments (see above).
std::string FormatMessageText(const std::string& key, const FormatArgs& args);

void ShowMsgInfo(const std::string& key, const FormatArgs& args = {});
// True when OK is pressed.
bool ShowMsgConfirm(const std::string& key, const FormatArgs& args = {});
// True when Yes is pressed.
bool ShowMsgYesNo(const std::string& key, const FormatArgs& args = {});
void ShowMsgWarning(const std::string& key, const FormatArgs& args = {});
// True when OK is pressed.
bool ShowMsgWarningConfirm(const std::string& key, const FormatArgs& args = {});
void ShowMsgError(const std::string& key, const FormatArgs& args = {});
// A question with the given buttons and captions (in bit order; an empty or
// missing caption keeps the default); returns the modal result.
int ShowMsgButtons(const std::string& key, const FormatArgs& args, TColor fontColor, MessageButtonSet buttons,
                   const std::vector<std::string>& captions);
// An error with the given buttons and captions, always in the painted dialog.
int ShowMsgErrorButtons(const std::string& key, const FormatArgs& args, MessageButtonSet buttons,
                        const std::vector<std::string>& captions);

// The painted dialog for a text already looked up: navy, size 12.
int ShowMessageForm(const std::string& text, TMessageKind kind, MessageButtonSet buttons);
// The plain ask form: up to four buttons with the given captions.
int ShowAskForm(const std::string& text, const std::string& title, MessageButtonSet buttons,
                const std::vector<std::string>& captions);
