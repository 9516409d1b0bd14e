/*
 * Keeps the one prompts object that the module's code asks, and hands it out by reference. A quiet
 * object that cancels every question fills the place at first and again after a null is set.
 */
#include "modules/securityclient/SecurityClientPrompts.h"

namespace {

class TQuietPrompts : public ISecurityClientPrompts {
public:
    std::optional<std::string> ChooseCardReader(const std::vector<std::string>&) override { return std::nullopt; }
    std::optional<TSecretText> AskPassphrase(const TPassphraseRequest&) override { return std::nullopt; }
    void ShowMessage(const std::string&, const std::string&) override {}
};

std::unique_ptr<ISecurityClientPrompts>& Installed() {
    static std::unique_ptr<ISecurityClientPrompts> prompts = std::make_unique<TQuietPrompts>();
    return prompts;
}

} // namespace

ISecurityClientPrompts& SecurityClientPrompts() { return *Installed(); }

void SetSecurityClientPrompts(std::unique_ptr<ISecurityClientPrompts> prompts) {
    // The object replaced is destroyed here, so no reference from SecurityClientPrompts() may be
    // held across this call.
    Installed() = prompts ? std::move(prompts) : std::make_unique<TQuietPrompts>();
}

TPassphrasePrompt SecurityClientPassphrasePrompt() {
    // Looks the prompts up at each question, so a function made earlier follows a later change.
    return [](const TPassphraseRequest& request) { return SecurityClientPrompts().AskPassphrase(request); };
}
