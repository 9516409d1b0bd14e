#pragma once
// What the security-client module asks its user, in one interface: the
// reader of the card to use and the passphrase of a store key, and its
// message boxes. No code of
// the module shows anything itself. The module installs its Qt dialogs when
// it loads (widgets/SecurityClientDialogs.h); until then, and in core tests
// that install a scripted one, every question answers Cancel.
#include "helpers/SecretText.h"
#include "platform/CertStore.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ISecurityClientPrompts {
public:
    virtual ~ISecurityClientPrompts() = default;
    // The reader the user chose among those that hold a card; nullopt: Cancel.
    virtual std::optional<std::string> ChooseCardReader(const std::vector<std::string>& readers) = 0;
    // nullopt: Cancel.
    virtual std::optional<TSecretText> AskPassphrase(const TPassphraseRequest& request) = 0;
    // A message box with an OK button.
    virtual void ShowMessage(const std::string& text, const std::string& title) = 0;
};

ISecurityClientPrompts& SecurityClientPrompts();
// nullptr puts the quiet default back.
void SetSecurityClientPrompts(std::unique_ptr<ISecurityClientPrompts> prompts);
// The store's passphrase prompt over the installed prompts.
TPassphrasePrompt SecurityClientPassphrasePrompt();
