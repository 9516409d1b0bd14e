/*
 * Keeps the one prompt object that the module's operations ask. It starts as a quiet one that
 * cancels, and a null replacement brings that one back, so there is always an object to ask.
 */
#include "modules/ovexcom/OvexPrompts.h"

namespace {

class TQuietPrompts : public IOvexPrompts {
public:
    std::optional<std::string> AskPfxFile(const std::string&, TPfxFileMode) override { return std::nullopt; }
    std::optional<TSecretText> AskPin(const TPassphraseRequest&) override { return std::nullopt; }
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    void ShowMessage(const std::string&, const std::string&) override {}
    bool ConfirmImport(const std::vector<TImportItem>&) override { return false; }
};

// Built on first use, so it is ready even when prompts are installed while the library is still
// loading.
std::unique_ptr<IOvexPrompts>& Installed() {
    static std::unique_ptr<IOvexPrompts> prompts = std::make_unique<TQuietPrompts>();
    return prompts;
}

} // namespace

IOvexPrompts& OvexPrompts() { return *Installed(); }

// The previous object is destroyed here; references taken earlier from OvexPrompts() end with it.
void SetOvexPrompts(std::unique_ptr<IOvexPrompts> prompts) {
    Installed() = prompts ? std::move(prompts) : std::make_unique<TQuietPrompts>();
}
