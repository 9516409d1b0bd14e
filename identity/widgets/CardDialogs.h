#pragma once
// The card dialogs behind the user interface's card prompt: the PIN dialog,
// the health card's password dialog and its password-error window.
#include "helpers/UserInterface.h"

class QLineEdit;

// What the edit holds, as a secret; the edit is emptied.
TSecretText TakeTypedSecret(QLineEdit& edit);

// Shows the dialog the request names, modally.
CardPromptAnswer ShowCardDialog(const CardPromptRequest& request);
// Makes the Qt user interface's card prompt show them (program start).
void InstallCardDialogs();
