// The PIN, file, import and message dialogs of the e-tax signing module.
#include "modules/ovexcom/widgets/AskPinForm.h"
#include "modules/ovexcom/widgets/CertImportForm.h"
#include "modules/ovexcom/widgets/OvexDialogs.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QFileDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include <fstream>

namespace {

TEST(AskPinForm, TakesTheWholeTypedPinAndCancelTakesNone) {
    TQtOvexPrompts prompts;
    // 62 characters, which are 66 bytes in UTF-8 because the last two take three bytes each. This
    // covers both a cut in length and a loss of non-ASCII text.
    const QString longPin = QString(60, QLatin1Char('p')) + QStringLiteral("密碼");
    {
        // Set up before AskPin, which blocks in the dialog's own event loop until something closes
        // the form.
        DialogAnswerer answer(QString(), [&](QWidget& dialog) {
            auto& form = dynamic_cast<TfrmAskPin&>(dialog);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("請輸入PIN碼"));
            EXPECT_EQ(form.btnOK->text(), QStringLiteral("確定"));
            EXPECT_EQ(form.btnCancel->text(), QStringLiteral("取消"));
            EXPECT_EQ(form.edtPin->echoMode(), QLineEdit::Password);
            // The form's own focusWidget() is asked because it holds even while the window is not
            // the active one.
            EXPECT_EQ(form.focusWidget(), form.edtPin) << "the focus goes to the edit box";
            EXPECT_EQ(FocusChain(form), (std::vector<std::string>{"edtPin", "btnOK", "btnCancel"}));
            SaveScreenshot(form, "ovexcom-pin", "empty");
            TypeText(form.edtPin, longPin);
            SaveScreenshot(form, "ovexcom-pin", "typed");
            Click(form.btnOK);
        });
        std::optional<TSecretText> pin = prompts.AskPin({TPassphraseKind::PfxPassword, "holder.pfx"});
        ASSERT_TRUE(pin);
        EXPECT_EQ(pin->View(), longPin.toStdString()) << "no cut at 39 characters";
    }
    {
        DialogAnswerer answer(QStringLiteral("btnOK"));
        // The empty PIN must arrive as a filled optional, since nullopt is what Cancel gives.
        std::optional<TSecretText> empty = prompts.AskPin({});
        ASSERT_TRUE(empty) << "an empty PIN is a PIN";
        EXPECT_EQ(empty->View(), "");
    }
    DialogAnswerer cancel(QStringLiteral("btnCancel"));
    EXPECT_EQ(prompts.AskPin({}), std::nullopt);
    // Needed beside the nullopt check, because AskPin gives nullopt without showing a form when
    // there is no QApplication.
    EXPECT_TRUE(cancel.Answered());
}

TEST(OvexPfxFileDialog, ProposesTheNameWithTheCertificateFilters) {
    // TempDir() ends with a path separator, so the folder name can be appended directly.
    const std::string folder = ::testing::TempDir() + "ovexcom-pfx";
    std::filesystem::create_directories(folder);
    // The file must exist, or a dialog in ExistingFile mode would not accept it. The temporary
    // stream is closed at the end of this statement.
    std::ofstream(folder + "/holder.pfx") << "x";
    std::unique_ptr<QFileDialog> dialog =
        MakeOvexPfxFileDialog(QString::fromStdString(folder + "/holder.pfx"), TPfxFileMode::Open);
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{QStringLiteral("PFX Files (*.pfx *.p12)"), QStringLiteral("All Files (*)")}));
    EXPECT_EQ(dialog->selectedNameFilter(), QStringLiteral("PFX Files (*.pfx *.p12)"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    // An empty proposal skips the selectFile step of the builder.
    EXPECT_EQ(MakeOvexPfxFileDialog({}, TPfxFileMode::Save)->acceptMode(), QFileDialog::AcceptSave);

    TQtOvexPrompts prompts;
    {
        DialogAnswerer answer(QString(), [&](QWidget& shown) {
            auto& files = dynamic_cast<QFileDialog&>(shown);
            files.resize(640, 400);
            files.layout()->activate(); // the new size laid out before the picture
            SaveScreenshot(files, "ovexcom-pfx-file", "proposed");
            // accept() is protected in QFileDialog but public in QDialog. The cast makes the call
            // possible, and virtual dispatch still runs the file dialog's own version with its
            // checks.
            static_cast<QDialog&>(files).accept();
        });
        // Comparing the optional with a string also fails on nullopt, so no separate check is
        // needed.
        EXPECT_EQ(prompts.AskPfxFile(folder + "/holder.pfx", TPfxFileMode::Open), folder + "/holder.pfx");
    }
    // Declared after the block above, so the first answerer is gone before this one waits for a
    // dialog.
    DialogAnswerer cancel(QString(), [](QWidget& shown) { dynamic_cast<QFileDialog&>(shown).reject(); });
    EXPECT_EQ(prompts.AskPfxFile(folder + "/holder.pfx", TPfxFileMode::Open), std::nullopt);
}

TEST(CertImportForm, ListsWhatGoesWhereAndImportsOnlyWhenPressed) {
    // The first subject is a single line; the second has two lines joined by CR LF and names
    // itself as issuer, as a root certificate does.
    const std::vector<TImportItem> items = {
        {"CN=user", "CN=ZvrWin Test CA", "目前使用者 - 個人"},
        {"CN=ZvrWin Test CA\r\nO=測試憑證中心", "CN=ZvrWin Test CA\r\nO=測試憑證中心", "本機電腦 - 受信任的根憑證授權單位"},
    };
    TQtOvexPrompts prompts;
    {
        DialogAnswerer answer(QString(), [&](QWidget& dialog) {
            auto& form = dynamic_cast<TfrmCertImport&>(dialog);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("憑證匯入"));
            // ASSERT rather than EXPECT: the checks below dereference the item at index 1, which
            // would be null in a shorter list.
            ASSERT_EQ(form.lvCerts->topLevelItemCount(), 2);
            // Only the text after "CN=" on the first line is shown; the "O=" line is left to the
            // tooltip.
            EXPECT_EQ(form.lvCerts->topLevelItem(1)->text(0), QStringLiteral("ZvrWin Test CA"));
            EXPECT_EQ(form.lvCerts->topLevelItem(1)->text(2), QStringLiteral("本機電腦 - 受信任的根憑證授權單位"));
            EXPECT_TRUE(form.btnCancel->isDefault()) << "Enter does not trust";
            EXPECT_EQ(FocusChain(form), (std::vector<std::string>{"lvCerts", "btnImport", "btnCancel"}));
            SaveScreenshot(form, "ovexcom-import", "two-certificates");
            Click(form.btnImport);
        });
        EXPECT_TRUE(prompts.ConfirmImport(items));
    }
    DialogAnswerer cancel(QStringLiteral("btnCancel"));
    EXPECT_FALSE(prompts.ConfirmImport(items));
    // ConfirmImport also gives false without an application, so this proves that the form was
    // shown and cancelled.
    EXPECT_TRUE(cancel.Answered());
}

TEST(OvexMessageBox, AsksYesOrNo) {
    TQtOvexPrompts prompts;
    // The callback runs inside AskYesNo, while the box is open.
    DialogAnswerer yes(QString(), [](QWidget& dialog) {
        auto& box = dynamic_cast<QMessageBox&>(dialog);
        EXPECT_EQ(box.objectName(), QStringLiteral("OvexMessage"));
        EXPECT_EQ(box.windowTitle(), QStringLiteral("查無憑證"));
        SaveScreenshot(box, "ovexcom-message", "store-then-file");
        // The button itself is clicked because exec() reports which button was pressed, and
        // AskYesNo compares that with Yes.
        box.button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(prompts.AskYesNo("作業系統的憑證儲存區內查無符合憑證，請問是否要自行選取憑證金鑰檔案(.pfx檔或.p12檔)?", "查無憑證"));
}

} // namespace
