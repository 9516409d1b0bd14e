/*
 * Answers the signing module's questions with modal Qt dialogs, a file chooser and a password
 * form. Each question checks for a widget application, then blocks in the dialog until the user
 * closes it.
 */
#include "modules/rusktax/widgets/RuskTaxDialogs.h"

#include "modules/rusktax/widgets/TaxPasswordForm.h"

#include "recordmodel/widgets/AccessibleCaptions.h"

#include <QApplication>
#include <QFileDialog>

namespace {

// The cast also fails for a plain QCoreApplication, under which no widget may be created.
bool HasApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

} // namespace

std::unique_ptr<QFileDialog> MakePfxFileDialog(const QString& startFolder) {
    auto dialog = std::make_unique<QFileDialog>(QApplication::activeWindow(), QStringLiteral("讀取憑證檔案"),
                                                startFolder,
                                                QStringLiteral("PFX Files (*.pfx *.p12);;All Files (*)"));
    dialog->setObjectName("dlgPfxFile");
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setDefaultSuffix(QStringLiteral("pfx"));
    // Qt's own dialog is made of widgets, so its layout and name field can be reached from code.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    return dialog;
}

std::optional<std::string> TQtRuskTaxPrompts::ChoosePfxFile(const std::string& startFolder) {
    if (!HasApplication())
        return std::nullopt;
    // Declared before the dialog, so it stays in force while the dialog runs and ends after the
    // dialog is destroyed.
    const TAccessibleCaptionsScope captions;
    std::unique_ptr<QFileDialog> dialog = MakePfxFileDialog(QString::fromStdString(startFolder));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().first().toStdString();
}

std::optional<TSecretText> TQtRuskTaxPrompts::AskPassphrase(const TPassphraseRequest& request) {
    if (!HasApplication())
        return std::nullopt;
    const TAccessibleCaptionsScope captions;
    TfrmTaxPassword form(request.kind, QApplication::activeWindow());
    return form.Execute();
}

void InstallRuskTaxDialogs() { SetRuskTaxPrompts(std::make_unique<TQtRuskTaxPrompts>()); }
