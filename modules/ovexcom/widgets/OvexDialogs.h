#pragma once
// The e-tax signing module's own dialogs behind its prompt interface. Qt is
// shared with the program, so they run in the program's QApplication;
// without one every question answers Cancel (No).
#include "modules/ovexcom/OvexPrompts.h"

#include <QString>

class QFileDialog;
class QMessageBox;

class TQtOvexPrompts : public IOvexPrompts {
public:
    std::optional<std::string> AskPfxFile(const std::string& proposed, TPfxFileMode mode) override;
    std::optional<TSecretText> AskPin(const TPassphraseRequest& request) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    bool ConfirmImport(const std::vector<TImportItem>& items) override;
};

// The file dialog of a PFX file: "PFX Files" (*.pfx, *.p12) first, then "All
// Files", the proposed name in the name box; opening needs an existing file.
std::unique_ptr<QFileDialog> MakeOvexPfxFileDialog(const QString& proposed, TPfxFileMode mode);
// The module's boxes (object name "OvexMessage"): Yes and No, or OK.
std::unique_ptr<QMessageBox> MakeOvexMessageBox(const std::string& text, const std::string& caption, bool yesNo);

// Installs the dialogs as the module's prompts (the module does so when it loads).
void InstallOvexDialogs();
