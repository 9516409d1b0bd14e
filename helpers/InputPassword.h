#pragma once
// The password dialog as core code asks it: through the prompt of the user
// interface, with Cancel and a failed dialog told apart from a typed text.
#include <optional>
#include <string>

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
