#pragma once
// What the e-tax signing module asks its user: the PFX file, the PIN (a PFX
// file's password, or the passphrase of a key the certificate store keeps),
// whether to pick a file when the store holds no certificate, whether to
// import certificates into a store, and its diagnostic boxes. No code of the
// module shows anything itself. The module installs its Qt dialogs when it
// loads (widgets/OvexDialogs.h); until then, and in core tests that install
// a scripted one, every question answers Cancel (No).
#include "helpers/SecretText.h"
#include "platform/CertStore.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One certificate an import would add, and where it would go.
struct TImportItem {
    std::string subject; // subject text of the certificate
    std::string issuer;
    std::string store;   // the destination, as the user reads it
};

enum class TPfxFileMode { Open, Save };

class IOvexPrompts {
public:
    virtual ~IOvexPrompts() = default;
    // The chosen path; nullopt: Cancel. `proposed` stands in the name box.
    virtual std::optional<std::string> AskPfxFile(const std::string& proposed, TPfxFileMode mode) = 0;
    // nullopt: Cancel.
    virtual std::optional<TSecretText> AskPin(const TPassphraseRequest& request) = 0;
    // A box with Yes and No; true: Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
    // A box with an OK button.
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
    // The user confirms the import of the certificates; false: Cancel.
    virtual bool ConfirmImport(const std::vector<TImportItem>& items) = 0;
};

IOvexPrompts& OvexPrompts();
// nullptr puts the quiet default back.
void SetOvexPrompts(std::unique_ptr<IOvexPrompts> prompts);
