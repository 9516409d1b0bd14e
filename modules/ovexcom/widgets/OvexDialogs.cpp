/*
 * Answers the signing module's prompts with modal Qt dialogs. The methods of TQtOvexPrompts share
 * one path: without a widget application they return at once, otherwise they open a caption scope,
 * run a dialog and convert its result. The file dialog and the message box come from free
 * functions, so they can be built and examined without being run.
 */
#include "modules/ovexcom/widgets/OvexDialogs.h"

#include "modules/ovexcom/widgets/AskPinForm.h"
#include "modules/ovexcom/widgets/CertImportForm.h"

#include "recordmodel/widgets/AccessibleCaptions.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// Widgets need a QApplication; the cast also gives null for a plain QCoreApplication or when no
// application exists.
bool HasApplication() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

} // namespace

std::unique_ptr<QFileDialog> MakeOvexPfxFileDialog(const QString& proposed, TPfxFileMode mode) {
    auto dialog = std::make_unique<QFileDialog>(nullptr, QString(), QString(),
                                                QStringLiteral("PFX Files (*.pfx *.p12);;All Files (*)"));
    dialog->setObjectName("dlgOvexPfxFile");
    // Qt's own dialog is a widget tree whose layout can be reached from code, which a native
    // dialog would not offer.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    if (mode == TPfxFileMode::Open) {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    } else {
        // Saving has to accept a name that does not exist yet, hence AnyFile below.
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
    }
    // A longer proposal loses its end: of 300 characters the first 259 remain. An empty one leaves
    // the name box alone.
    if (!proposed.isEmpty())
        dialog->selectFile(proposed.left(259));
    return dialog;
}

std::optional<std::string> TQtOvexPrompts::AskPfxFile(const std::string& proposed, TPfxFileMode mode) {
    if (!HasApplication())
        return std::nullopt;
    // Declared before the dialog, so the scope lasts until the dialog has been destroyed.
    const TAccessibleCaptionsScope captions;
    std::unique_ptr<QFileDialog> dialog = MakeOvexPfxFileDialog(QString::fromStdString(proposed), mode);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().first().toStdString();
}

// The request is not used: the form looks the same for a PFX password and a key's passphrase.
std::optional<TSecretText> TQtOvexPrompts::AskPin(const TPassphraseRequest&) {
    if (!HasApplication())
        return std::nullopt;
    const TAccessibleCaptionsScope captions;
    TfrmAskPin form(QApplication::activeWindow());
    return form.Execute();
}

std::unique_ptr<QMessageBox> MakeOvexMessageBox(const std::string& text, const std::string& caption, bool yesNo) {
    auto box = std::make_unique<QMessageBox>(yesNo ? QMessageBox::Question : QMessageBox::NoIcon,
                                             QString::fromStdString(caption), QString::fromStdString(text),
                                             yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    box->setObjectName("OvexMessage");
    return box;
}

bool TQtOvexPrompts::AskYesNo(const std::string& text, const std::string& caption) {
    if (!HasApplication())
        return false;
    const TAccessibleCaptionsScope captions;
    // The temporary box lives until the end of the full expression, thus through exec(). Esc
    // counts as No.
    return MakeOvexMessageBox(text, caption, true)->exec() == QMessageBox::Yes;
}

void TQtOvexPrompts::ShowMessage(const std::string& text, const std::string& caption) {
    if (!HasApplication())
        return;
    const TAccessibleCaptionsScope captions;
    MakeOvexMessageBox(text, caption, false)->exec();
}

bool TQtOvexPrompts::ConfirmImport(const std::vector<TImportItem>& items) {
    if (!HasApplication())
        return false;
    const TAccessibleCaptionsScope captions;
    TfrmCertImport form(items, QApplication::activeWindow());
    return form.Execute();
}

void InstallOvexDialogs() { SetOvexPrompts(std::make_unique<TQtOvexPrompts>()); }
