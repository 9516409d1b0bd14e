#pragma once
// What the tax signing module asks its user: the PFX file to read, the PFX
// file's password, the token's PIN (and the passphrase of a key the
// certificate store keeps). The module installs its dialogs; until then
// every prompt answers Cancel.
#include "platform/CertStore.h"

#include <memory>
#include <optional>
#include <string>

class IRuskTaxPrompts {
public:
    virtual ~IRuskTaxPrompts() = default;
    // The chosen file's path; nullopt: cancelled. The dialog opens in
    // `startFolder` when it is not empty.
    virtual std::optional<std::string> ChoosePfxFile(const std::string& startFolder) = 0;
    // nullopt: cancelled.
    virtual std::optional<TSecretText> AskPassphrase(const TPassphraseRequest& request) = 0;
};

IRuskTaxPrompts& RuskTaxPrompts();
// nullptr restores the quiet prompts.
void SetRuskTaxPrompts(std::unique_ptr<IRuskTaxPrompts> prompts);
