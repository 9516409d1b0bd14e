#pragma once
// The module's own dialogs behind its prompt interface. Qt is shared with the
// program, so they run in the program's QApplication; without one every
// question answers Cancel.
#include "modules/securityclient/SecurityClientPrompts.h"

class TQtSecurityClientPrompts : public ISecurityClientPrompts {
public:
    std::optional<std::string> ChooseCardReader(const std::vector<std::string>& readers) override;
    std::optional<TSecretText> AskPassphrase(const TPassphraseRequest& request) override;
    void ShowMessage(const std::string& text, const std::string& title) override;
};

// The module's message box (object name "SecurityClientMessage").
class QMessageBox;
std::unique_ptr<QMessageBox> MakeSecurityClientMessageBox(const std::string& text, const std::string& title);

// Installs the dialogs as the module's prompts (the module does so when it loads).
void InstallSecurityClientDialogs();
