#pragma once
// The rules of the file password dialog, without a window: what each mode
// shows and which entries OK accepts.
#include "recordmodel/widgets/JDBTextFilter.h"

#include <optional>
#include <string>

// What the dialog shows in a mode.
struct TPasswordDialogLayout {
    std::string prompt;       // Label2
    std::string hint;         // Label5
    bool confirmation = true; // Label1 and edPasswordConf
    bool cancel = true;       // GradBtn2
    bool notes = true;        // Label4, Label6 and Label3
    bool rules = true;        // OK checks the entries
    TJDBValidTextType classes{ceftUpperCase, ceftLowerCase, ceftNumber};
};
TPasswordDialogLayout PasswordDialogLayout(int mode);

// The two entries (UTF-8).
struct TPasswordEntries {
    std::string password;
    std::string confirmation;
};

// The refusal message of OK, in the order the checks run; nullopt when the
// entries are accepted (always in the modes without rules).
std::optional<std::string> CheckPasswordEntries(int mode, const TPasswordEntries& entries);
// The message key shown when a password was set: "Hint_password_PW2" in
// mode 6, "Hint_password_PW" in mode 1, none in the others.
std::string AcceptedPasswordHint(int mode);

// The Caps Lock state read from a typed letter: a capital without Shift or
// a small letter with Shift means it is on; nullopt for other characters.
std::optional<bool> CapsLockFromTypedLetter(char32_t typed, bool shift);
