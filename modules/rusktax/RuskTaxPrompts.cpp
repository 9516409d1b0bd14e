/*
 * Keeps the single prompts object in use and hands it out by reference, so a reference obtained
 * before SetRuskTaxPrompts must not be used after it.
 */
#include "modules/rusktax/RuskTaxPrompts.h"

namespace {

class TQuietPrompts : public IRuskTaxPrompts {
public:
    std::optional<std::string> ChoosePfxFile(const std::string&) override { return std::nullopt; }
    std::optional<TSecretText> AskPassphrase(const TPassphraseRequest&) override { return std::nullopt; }
};

std::unique_ptr<IRuskTaxPrompts>& Installed() {
    // Created on first use, so there is an object before any installation.
    static std::unique_ptr<IRuskTaxPrompts> prompts = std::make_unique<TQuietPrompts>();
    return prompts;
}

} // namespace

IRuskTaxPrompts& RuskTaxPrompts() { return *Installed(); }

void SetRuskTaxPrompts(std::unique_ptr<IRuskTaxPrompts> prompts) {
    Installed() = prompts ? std::move(prompts) : std::make_unique<TQuietPrompts>();
}
