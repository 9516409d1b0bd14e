#pragma once
// The password dialog as core code asks it: through the prompt of the user
// interface, with Cancel and a failed dialog told apart from a typed text.
#include <optional>
#include <string>
#include <string_view>

// The modes of the password dialog.
enum TPasswordDialogMode : int {
    pdmSetFilePassword = 1,   // two edits that must match; 8 or more characters, a digit and a non-digit
    pdmEnterFilePassword = 2, // one edit
    pdmEnterIDN = 5,          // one visible edit for capital letters and digits
    pdmChangeFilePassword = 6,
};

// Shows the password dialog of the mode. The typed text with the blanks at
// both ends removed, as the dialog tells the user (the passwords of saved
// files were always taken that way); nullopt when the user cancelled or the
// dialog failed (the failure is logged, never the text). The caller decides
// what nullopt means; it is never an empty password.
std::optional<std::string> InputPassword(int mode);

// How a file password is settled from FilePassword, the user and the
// taxpayer's ID number; the data-file save and every PDF writer share it.
struct TPasswordLadder {
    int dialogMode;              // the mode the user is asked in
    bool cancelGivesIDN;         // a cancelled dialog falls back to the ID number (else: no password)
    bool weakAnswerReplaces;     // an answer given after the strength message becomes FilePassword
};

// The data-file save: mode 1, Cancel means the ID number, the new password
// replaces a weak one.
inline constexpr TPasswordLadder SaveFilePasswordLadder{1, true, true};
// PDF files: mode 2, Cancel writes nothing, a weak FilePassword stays.
inline constexpr TPasswordLadder PDFPasswordLadder{2, false, false};

// A password that is used without asking: more than 7 bytes (CP950), a
// digit and another character.
bool IsStrongPassword(std::string_view password);

// The ladder: with no FilePassword the question "Hint_password_Choice" (Yes
// asks the dialog, No gives no answer); a strong FilePassword is taken as
// it is; a weak one brings "密碼強度不足，請重新輸入" and the dialog. An empty
// answer becomes the taxpayer's ID number, which "Hint_password_IDN" tells
// masked. When FilePassword was empty it becomes the answer. nullopt when
// the user cancelled a ladder that does not fall back on Cancel; an empty
// text only when the ID number is empty too.
std::optional<std::string> SettleFilePassword(std::string_view taxpayerIDN, const TPasswordLadder& ladder);
