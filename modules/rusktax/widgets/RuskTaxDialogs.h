#pragma once
// The tax signing module's own dialogs behind its prompt interface. Qt is
// shared with the program, so they run in the program's QApplication;
// without one every question answers Cancel.
#include "modules/rusktax/RuskTaxPrompts.h"

#include <QString>

class QFileDialog;

class TQtRuskTaxPrompts : public IRuskTaxPrompts {
public:
    std::optional<std::string> ChoosePfxFile(const std::string& startFolder) override;
    std::optional<TSecretText> AskPassphrase(const TPassphraseRequest& request) override;
};

// The open dialog of a certificate file ("讀取憑證檔案", PFX and P12 files
// first), opening in the folder when it is not empty.
std::unique_ptr<QFileDialog> MakePfxFileDialog(const QString& startFolder);

// Installs the dialogs as the module's prompts (the module does so when it loads).
void InstallRuskTaxDialogs();
