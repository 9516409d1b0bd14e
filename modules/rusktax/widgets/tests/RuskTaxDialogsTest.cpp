// The password, PIN and certificate-file dialogs of the tax signing module.
#include "modules/rusktax/widgets/RuskTaxDialogs.h"
#include "modules/rusktax/widgets/TaxPasswordForm.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include <fstream>

namespace {

// The OpenKey row also covers the return after the switch, which that kind reaches by break.
TEST(TaxPasswordForm, CaptionsOfTheKinds) {
    const std::pair<TPassphraseKind, QString> cases[] = {
        {TPassphraseKind::PfxPassword, QStringLiteral("請輸入憑證檔密碼")},
        {TPassphraseKind::TokenPin, QStringLiteral("請輸入 IC 卡(USB憑證載具)密碼")},
        {TPassphraseKind::OpenKey, QStringLiteral("請輸入金鑰保護密碼")},
    };
    for (const auto& [kind, caption] : cases)
        EXPECT_EQ(TaxPasswordCaption(kind), caption);
}

// AskPassphrase does not return until its dialog closes, so the checks run in a DialogAnswerer
// callback that is set up before the call.
TEST(TaxPasswordForm, TypedPasswordIsTakenAndCancelTakesNone) {
    TQtRuskTaxPrompts prompts;
    struct Case {
        TPassphraseKind kind;
        const char* state;
    } cases[] = {{TPassphraseKind::PfxPassword, "pfx-password"}, {TPassphraseKind::TokenPin, "token-pin"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        DialogAnswerer answer(QString(), [&](QWidget& dialog) {
            // A cast to a reference throws when some other dialog is shown, so a wrong dialog
            // cannot pass unnoticed.
            auto& form = dynamic_cast<TfrmTaxPassword&>(dialog);
            EXPECT_EQ(form.windowTitle(), TaxPasswordCaption(c.kind));
            EXPECT_EQ(form.lblPassword->text(), QStringLiteral("密碼 :"));
            EXPECT_EQ(form.edtPassword->echoMode(), QLineEdit::Password);
            EXPECT_EQ(form.edtPassword->maxLength(), 32);
            EXPECT_TRUE(form.btnOK->isDefault());
            // The order follows the tab numbers 0, 1 and 2 given in BuildForm; the label takes no
            // focus.
            EXPECT_EQ(FocusChain(form), (std::vector<std::string>{"edtPassword", "btnOK", "btnCancel"}));
            SaveScreenshot(form, "rusktax-password", std::string(c.state) + "-empty");
            TypeText(form.edtPassword, QStringLiteral("s3cret密碼"));
            SaveScreenshot(form, "rusktax-password", std::string(c.state) + "-typed");
            Click(form.btnOK);
        });
        std::optional<TSecretText> secret = prompts.AskPassphrase({c.kind, "CN=A123456789"});
        ASSERT_TRUE(secret);
        // The secret is UTF-8: six ASCII letters and two characters of three bytes each, 12 bytes
        // in all.
        EXPECT_EQ(secret->View(), "s3cret密碼");
    }
    DialogAnswerer cancel(QStringLiteral("btnCancel"));
    EXPECT_EQ(prompts.AskPassphrase({TPassphraseKind::PfxPassword, ""}), std::nullopt);
    // Without a QApplication the prompt also returns nullopt, so this proves that a dialog was
    // really shown and cancelled.
    EXPECT_TRUE(cancel.Answered());
}

TEST(PfxFileDialog, OpensInTheFolderWithTheCertificateFilters) {
    const std::string folder = ::testing::TempDir() + "rusktax-pfx";
    std::filesystem::create_directories(folder);
    // The file must exist, since ExistingFile mode refuses a name that does not. The temporary
    // stream closes at the end of the statement, and the content does not matter because only the
    // path is returned.
    std::ofstream(folder + "/holder.pfx") << "x";
    std::unique_ptr<QFileDialog> dialog = MakePfxFileDialog(QString::fromStdString(folder));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("讀取憑證檔案"));
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{QStringLiteral("PFX Files (*.pfx *.p12)"), QStringLiteral("All Files (*)")}));
    EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(folder));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);

    TQtRuskTaxPrompts prompts;
    {
        // The enclosing block ends this answerer before the cancelling one below is created, so
        // only one is alive at a time.
        DialogAnswerer answer(QString(), [&](QWidget& shown) {
            auto& files = dynamic_cast<QFileDialog&>(shown);
            files.resize(640, 400);
            files.layout()->activate(); // the new size laid out before the picture
            SaveScreenshot(files, "rusktax-pfx-file", "folder");
            // An object name inside Qt's own file dialog, present because the native dialog is
            // switched off.
            auto* name = files.findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            TypeText(name, QStringLiteral("holder.pfx"));
            SaveScreenshot(files, "rusktax-pfx-file", "typed");
            // QFileDialog makes accept protected while QDialog has it public. The call is virtual,
            // so QFileDialog's version still runs and checks the typed name.
            static_cast<QDialog&>(files).accept();
        });
        EXPECT_EQ(prompts.ChoosePfxFile(folder), folder + "/holder.pfx");
    }
    // The folder and its file are the same as before, so the empty answer comes from the rejection
    // alone.
    DialogAnswerer cancel(QString(), [](QWidget& shown) { dynamic_cast<QFileDialog&>(shown).reject(); });
    EXPECT_EQ(prompts.ChoosePfxFile(folder), std::nullopt);
}

} // namespace
