/*
 * Holds the single user interface object that UI() hands out, and maps dialog buttons to modal
 * results. Until InstallUserInterface replaces it, a quiet object prints messages to stderr and
 * answers with the first button of the set.
 */
#include "helpers/UserInterface.h"

#include <cstdio>

int ButtonModalResult(TMessageButton button) {
    // Indexed by TMessageButton, so the order must follow that enum.
    static constexpr int results[] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry,
                                      mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};
    return results[button];
}

int DefaultModalResult(MessageButtonSet buttons) {
    // The lowest bit wins: mbOK with mbCancel gives mrOk.
    for (int b = 0; b <= mbHelp; ++b)
        if (buttons & (1u << b))
            return ButtonModalResult(static_cast<TMessageButton>(b));
    return mrNone;
}

namespace {

// Used before the program installs its own: writes messages to stderr.
class QuietUserInterface final : public UserInterface {
public:
    int ShowMessage(const MessageRequest& request) override {
        std::fprintf(stderr, "%s\n", request.text.c_str());
        return DefaultModalResult(request.buttons);
    }
    void ShowWait(const std::string&) override {}
    void HideWait() override {}
    std::optional<std::string> PromptPassword(int) override { return std::nullopt; }
    std::optional<std::string> PromptFile(const FileRequest&) override { return std::nullopt; }
    void ProcessPendingEvents() override {}
};

std::unique_ptr<UserInterface>& Installed() {
    // Built on first use, so UI() works even during static initialization.
    static std::unique_ptr<UserInterface> ui = std::make_unique<QuietUserInterface>();
    return ui;
}

} // namespace

UserInterface& UI() { return *Installed(); }

std::unique_ptr<UserInterface> InstallUserInterface(std::unique_ptr<UserInterface> ui) {
    if (!ui)
        ui = std::make_unique<QuietUserInterface>();
    // After the swap, ui holds the previous object, and ownership goes to the caller.
    Installed().swap(ui);
    return ui;
}
