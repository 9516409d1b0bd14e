// The card choice and the passphrase dialogs of the security-client module.
#include "modules/securityclient/widgets/PassphraseForm.h"
#include "modules/securityclient/widgets/SecurityClientDialogs.h"
#include "modules/securityclient/widgets/SelectCardForm.h"
#include "modules/securityclient/widgets/SelectCertForm.h"

#include "helpers/FileIO.h"
#include "platform/tests/TestEnvironment.h"
#include "tools/taxserver/TestCertificates.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The tests pick the second reader: the form preselects the first, so a result of kReaders[1]
// shows that the selection was really carried through.
const std::vector<std::string> kReaders = {"Generic USB Smart Card Reader 00 00", "CASTLES EZ100PU 01 00"};

TEST(SelectCardForm, ListsTheReadersAndTakesTheChosenOne) {
    TQtSecurityClientPrompts prompts;
    // The answerer must exist before the prompt is called, since ChooseCardReader blocks until its
    // dialog closes. The callback works on the live form in the meantime.
    DialogAnswerer answer(QStringLiteral("btnOK"), [](QWidget& dialog) {
        auto& form = dynamic_cast<TfrmSelectCard&>(dialog);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("請選擇 IC 卡."));
        EXPECT_EQ(form.btnOK->text(), QStringLiteral("確定"));
        EXPECT_EQ(form.btnCancel->text(), QStringLiteral("取消"));
        ASSERT_EQ(form.lstReaders->count(), 2);
        EXPECT_EQ(form.lstReaders->item(1)->text(), QStringLiteral("CASTLES EZ100PU 01 00"));
        // The order follows the tab numbers 0, 1 and 2 given in BuildForm; the prompt label is no
        // stop.
        EXPECT_EQ(FocusChain(form), (std::vector<std::string>{"lstReaders", "btnOK", "btnCancel"}));
        SaveScreenshot(form, "securityclient-select-card", "two-readers");
        form.lstReaders->setCurrentRow(1);
        SaveScreenshot(form, "securityclient-select-card", "second-chosen");
    });
    EXPECT_EQ(prompts.ChooseCardReader(kReaders), kReaders[1]);
    EXPECT_TRUE(answer.Answered());
}

// The first answerer lives in its own block, so it is gone before the one for the double click is
// set up.
TEST(SelectCardForm, CancelAndDoubleClick) {
    {
        DialogAnswerer answer(QStringLiteral("btnCancel"));
        TfrmSelectCard form(kReaders);
        EXPECT_EQ(form.Execute(), std::nullopt);
    }
    DialogAnswerer answer(QString(), [](QWidget& dialog) {
        auto& form = dynamic_cast<TfrmSelectCard&>(dialog);
        QListWidgetItem* item = form.lstReaders->item(1);
        // visualItemRect gives viewport coordinates, so the click has to go to the viewport and
        // not to the list itself.
        DoubleClick(form.lstReaders->viewport(), form.lstReaders->visualItemRect(item).center());
    });
    TfrmSelectCard form(kReaders);
    EXPECT_EQ(form.Execute(), kReaders[1]);
}

// Goes through a refusal and then a success in a single run of the dialog. The callback presses OK
// itself, because it has to look at the form between the two presses.
TEST(PassphraseForm, NewPassphraseIsTypedTwice) {
    TQtSecurityClientPrompts prompts;
    DialogAnswerer answer(QString(), [](QWidget& dialog) {
        auto& form = dynamic_cast<TfrmPassphrase&>(dialog);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("請設定金鑰保護密碼"));
        EXPECT_EQ(form.edtPassphrase->echoMode(), QLineEdit::Password);
        EXPECT_EQ(FocusChain(form), (std::vector<std::string>{"edtPassphrase", "edtConfirm", "btnOK", "btnCancel"}));
        TypeText(form.edtPassphrase, QStringLiteral("金鑰pass"));
        TypeText(form.edtConfirm, QStringLiteral("other"));
        Click(form.btnOK);
        // btnOKClick returned before accept(), so the dialog is still open and shows the mismatch
        // label.
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.lblMismatch->isVisible());
        SaveScreenshot(form, "securityclient-passphrase", "new-mismatch");
        // Only the confirmation is typed again: the refusal cleared edtConfirm and left
        // edtPassphrase as it was.
        TypeText(form.edtConfirm, QStringLiteral("金鑰pass"));
        Click(form.btnOK);
    });
    std::optional<TSecretText> secret = prompts.AskPassphrase({TPassphraseKind::NewKey, "CN=A123456789"});
    ASSERT_TRUE(secret);
    // The answer is UTF-8: two characters of three bytes and four of one make 10 bytes, though the
    // field held 6 characters.
    EXPECT_EQ(secret->View(), "金鑰pass");
}

// Text is typed before Cancel, so nullopt shows that cancelling discards the entry and does not
// merely report an empty field.
TEST(PassphraseForm, OtherKindsAskOnceAndCancel) {
    struct Case {
        TPassphraseKind kind;
        QString caption;
        const char* state;
    } cases[] = {
        {TPassphraseKind::OpenKey, QStringLiteral("請輸入金鑰保護密碼"), "open-key"},
        {TPassphraseKind::TokenPin, QStringLiteral("請輸入 IC 卡(USB憑證載具)密碼"), "token-pin"},
        {TPassphraseKind::PfxPassword, QStringLiteral("請輸入憑證檔密碼"), "pfx-password"},
    };
    for (const Case& c : cases) {
        // Capturing by reference is enough, because the callback runs inside Execute, within the
        // same turn of the loop that owns `c`.
        DialogAnswerer answer(QStringLiteral("btnCancel"), [&](QWidget& dialog) {
            auto& form = dynamic_cast<TfrmPassphrase&>(dialog);
            EXPECT_EQ(form.windowTitle(), c.caption);
            EXPECT_FALSE(form.edtConfirm->isVisible());
            TypeText(form.edtPassphrase, QStringLiteral("1234"));
            SaveScreenshot(form, "securityclient-passphrase", c.state);
        });
        TfrmPassphrase form({c.kind, "CN=王小明, C=TW"});
        EXPECT_EQ(form.Execute(), std::nullopt);
    }
}

// Uses really issued certificates, since only parsable DER gives the row texts checked here. The
// test covers the conversion alone, then a choice, then an empty offer.
TEST(SelectCertForm, ListsTheOfferedCertificatesAndTakesTheChosenOne) {
    TemporaryFolder folder;
    const TTestCertificates ca = MakeTestCertificates(folder / "ca");
    std::vector<std::string> certificates;
    // The second name contains a comma and full stops, which must survive: the common name is read
    // as one entry and not cut out of a printed subject.
    for (const char* name : {"王小明", "Dalkon Co., Ltd. 報稅"}) {
        TIdentityShape shape;
        shape.subject = {{"C", "TW", V_ASN1_PRINTABLESTRING}, {"CN", name, V_ASN1_UTF8STRING}};
        // The vector's size before the insertion gives the stems "id0" and "id1", so the
        // identities do not share file names.
        const std::string stem = "id" + std::to_string(certificates.size());
        certificates.push_back(
            ReadFileBytes(IssueShapedIdentity(ca, folder / "ids", stem, name, "x", shape).certificateDer.string()));
    }
    const TCertRow row = CertificateRow(certificates[0]);
    EXPECT_EQ(row.subject, "王小明");
    EXPECT_FALSE(row.issuer.empty());
    // Ten characters are the length of "yyyy/mm/dd"; the date itself depends on how the
    // certificate was issued.
    EXPECT_EQ(row.validTo.size(), 10u);
    EXPECT_EQ(CertificateRow("not a certificate").subject, "");

    TQtSecurityClientPrompts prompts;
    DialogAnswerer answer(QStringLiteral("btnOK"), [](QWidget& dialog) {
        auto& form = dynamic_cast<TfrmSelectCert&>(dialog);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("select one certificate"));
        ASSERT_EQ(form.lvCerts->topLevelItemCount(), 2);
        EXPECT_EQ(form.lvCerts->topLevelItem(1)->text(0), QStringLiteral("Dalkon Co., Ltd. 報稅"));
        EXPECT_EQ(FocusChain(form), (std::vector<std::string>{"lvCerts", "btnOK", "btnCancel"}));
        SaveScreenshot(form, "securityclient-select-cert", "two-certificates");
        form.lvCerts->setCurrentItem(form.lvCerts->topLevelItem(1));
        SaveScreenshot(form, "securityclient-select-cert", "second-chosen");
    });
    // The result is a position in `certificates`, and 1 differs from the preselected row 0.
    EXPECT_EQ(prompts.ChooseCertificate(certificates, "select one certificate"), 1u);
    EXPECT_TRUE(answer.Answered());

    DialogAnswerer cancel(QStringLiteral("btnCancel"), [](QWidget& dialog) {
        auto& form = dynamic_cast<TfrmSelectCert&>(dialog);
        // With no rows OK is disabled from the start, which leaves Cancel as the button to answer
        // with.
        EXPECT_FALSE(form.btnOK->isEnabled());
        SaveScreenshot(form, "securityclient-select-cert", "none-offered");
    });
    EXPECT_EQ(prompts.ChooseCertificate({}, "select one certificate"), std::nullopt);
}

TEST(SecurityClientMessageBox, ShowsTheModuleText) {
    TQtSecurityClientPrompts prompts;
    DialogAnswerer answer(QStringLiteral("OK"), [](QWidget& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("SecurityClientMessage"));
        SaveScreenshot(dialog, "securityclient-message", "fake-key");
    });
    prompts.ShowMessage("Fail to get fake key", "Error");
    // ShowMessage returns nothing, so this check is what proves that a dialog appeared at all.
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(answer.Shown().title, QStringLiteral("Error"));
}

} // namespace
