/*
 * Drives two dialogs of the income download with a scripted user: the notes, with their texts and
 * closing hint, and the satisfaction survey. The fixture loads the message list and creates the
 * return module. The survey is modal, so a DialogAnswerer set up beforehand fills it in while
 * ShowServey is still running. What was stored is then read back from the module's mpSurvey
 * records. The stored credential kind follows from the login mode, issuer index and mark passed
 * in, and one stored answer keeps the survey from coming again until the records are cleared.
 */
#include "exchange/SurveyRules.h"
#include "exchange/ZVRIO.h"
#include "exchange/ZVRIODataModule_87.h"
#include "exchange/widgets/ZVRDownloadMsg.h"
#include "exchange/widgets/ZVRServey.h"
#include "helpers/CusDialog.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

namespace {

using ::testing::ElementsAre;

class DownloadNotes : public ModuleFixture {
protected:
    DownloadNotes() {
        LoadMessageList(std::string(ZVR_BIN_DIR) + "/MsgList.Txt");
        CreateModule();
    }
    ~DownloadNotes() override {
        // The issuer index is a global that outlives the fixture. Without this reset the next test
        // would start with the certificate issuer of the last survey case.
        CertIssuerIndex = 0;
        LoadMessageList((program / "none.txt").string());
    }
    // Reads the first survey record, trims the padding and converts from CP950, so results compare
    // directly with the UTF-8 literals here. "(none)" keeps a missing record apart from an empty
    // field, which some cases expect.
    std::string Survey(const char* field) {
        if (module->mpSurvey.GetRecordCount() == 0)
            return "(none)";
        module->mpSurvey.First();
        return Cp950ToUtf8(std::string(TrimBlanks(module->mpSurvey.GetFieldAsString(field))));
    }
};

TEST_F(DownloadNotes, TheNotesShowTheirTextsAndHintOnOK) {
    TfrmDownloadMsg form;
    form.show();
    EXPECT_EQ(form.windowTitle(), "所得及扣除額下載注意事項");
    const QString notes = form.momoMsg1->toPlainText();
    EXPECT_TRUE(
        notes.startsWith("您所查詢之所得、扣除額資料，僅供申報時參考，如尚有其他來源的\n所得，仍應依法"));
    EXPECT_TRUE(notes.endsWith("，仍須符合所得稅法規定始得列報扣除。"));
    // Exactly the two sentence parts are underlined.
    QString underlined;
    // Underlining is a character format, so it is looked up fragment by fragment. The "|" after
    // each hit keeps the two parts apart in the result and would expose a third.
    for (QTextBlock block = form.momoMsg1->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().fontUnderline())
                underlined += it.fragment().text() + "|";
    EXPECT_EQ(underlined, "若查詢之所|得依所得稅法規定得扣除成本費用者，請自行列報減除|");
    const QStringList lines = form.Memo1->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 15);
    EXPECT_EQ(lines[10], "四、納稅義務人或其配偶於課稅年度之前一（１０４）年度綜合所得稅結算");
    EXPECT_EQ(lines[14], "五、以上說明本人已充分瞭解。");
    SaveScreenshot(form, "download-notes", "notes");

    Click(form, "btnOK");
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text,
              "所得及扣除額資料帶入申報書後，請逐項核對並補齊其他所得及扣除額資料後再行申報。");
    EXPECT_FALSE(form.isVisible());
}

TEST_F(DownloadNotes, TheSurveyStoresTheAnswerWithTheLoginsCredentialKind) {
    const std::string general = "請問您對於本查詢課稅年度所得及扣除額資料服務項目是否滿意?";
    struct Case {
        const char* label;
        int mode, issuerIndex;
        const char* mark;
        std::string question, certTp, source;
    };
    // One login mode gives several kinds: a financial certificate stores 3 for issuer 20, nothing
    // for 60 and 7 for 120. An empty expectation means a record exists with a blank field.
    const Case cases[] = {
        {"citizen card", LoginModeCitizenCard, 0, "", general, "2", ""},
        {"certificate 20", LoginModeFinancialCert, 20, "", general, "3", ""},
        {"certificate 60", LoginModeFinancialCert, 60, "", general, "", ""},
        {"certificate 120", LoginModeFinancialCert, 120, "", general, "7", ""},
        {"health card", LoginModeHealthCard, 0, "",
         "請問您對於本年「健保卡+註冊密碼」認證機制查詢課稅年度所得及扣除額資料服務是否滿意?", "A", "2"},
        {"household, imported", LoginModeHousehold, 0, "Y", general, "", ""},
        {"query code", 8, 0, "", "請問您對於本年「查詢碼」機制查詢課稅年度所得及扣除額資料服務項目是否滿意?",
         "8", ""},
    };
    for (const Case& c : cases) {
        // An answer left from the previous case would keep the survey from showing, and Answered()
        // would fail.
        module->mpSurvey.ClearRecords();
        CertIssuerIndex = c.issuerIndex;
        QString question;
        bool sourceShown = false;
        // Runs while ShowServey blocks. The title and visibility are copied out because they have
        // to be read while the dialog is up.
        DialogAnswerer answer("GradBtn1", [&](QWidget& dialog) {
            auto& form = static_cast<TfrmServey&>(dialog);
            question = form.rgServey->title();
            sourceShown = form.rgNHICC->isVisible();
            // Button ids count from 0 and the stored level from 1, so button 1 is read back as "2"
            // and button 4 in the next test as "5".
            form.rgServeyItems->button(1)->setChecked(true);
            // Checked even where the group is hidden, so the empty SOURCE expected for the other
            // logins shows that a hidden choice is not stored.
            form.rgNHICCItems->button(1)->setChecked(true);
            form.memOpinion->setPlainText("希望更快\r\n謝謝");
            if (c.mode == LoginModeHealthCard)
                SaveScreenshot(form, "download-notes", "survey-health-card");
            else if (c.mode == LoginModeCitizenCard)
                SaveScreenshot(form, "download-notes", "survey");
        });
        ShowServey(c.mode, c.mark, false);
        ASSERT_TRUE(answer.Answered()) << c.label;
        EXPECT_EQ(question.toStdString(), c.question) << c.label;
        EXPECT_EQ(sourceShown, c.mode == LoginModeHealthCard) << c.label;
        EXPECT_EQ(Survey("LEVEL"), "2") << c.label;
        EXPECT_EQ(Survey("DL_CERTTP"), c.certTp) << c.label;
        EXPECT_EQ(Survey("SOURCE"), c.source) << c.label;
    }
    // A spouse/dependants download by certificate counts its own issuer.
    module->mpSurvey.ClearRecords();
    // The two issuers differ on purpose: the global 20 would give "3", while the 120 passed in
    // gives the expected "7".
    CertIssuerIndex = 20;
    {
        DialogAnswerer answer("GradBtn1");
        ShowServey(LoginModeFinancialCert, "", true, 120);
    }
    EXPECT_EQ(Survey("DL_CERTTP"), "7");
}

TEST_F(DownloadNotes, TheSurveyComesOncePerReturnAndTravelsInTheReturnFile) {
    // Closed without 確定: nothing stored, so it comes again.
    {
        // No button name is given; the step itself rejects the dialog.
        DialogAnswerer close("", [](QWidget& dialog) { static_cast<QDialog&>(dialog).reject(); });
        ShowServey(LoginModeCitizenCard, "", false);
        EXPECT_TRUE(close.Answered());
    }
    EXPECT_FALSE(SurveyAnswered(*module));
    {
        DialogAnswerer answer("GradBtn1", [](QWidget& dialog) {
            auto& form = static_cast<TfrmServey&>(dialog);
            form.rgServeyItems->button(4)->setChecked(true);
            form.memOpinion->setPlainText(QString(150, QChar(0x4E2D))); // 300 bytes typed
        });
        ShowServey(LoginModeCitizenCard, "", false);
    }
    EXPECT_EQ(Survey("LEVEL"), "5");
    // The field holds 200 bytes: 100 of the characters typed.
    std::string hundred;
    for (int i = 0; i < 100; ++i)
        hundred += "中";
    EXPECT_EQ(Survey("OPINION"), hundred);
    // Shown no more for this return.
    bool shownAgain = false;
    // A survey that did appear would block ShowServey for good. The timer fires inside such a
    // modal loop, notes the dialog and closes it, so the test fails instead of hanging.
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, &closer, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            shownAgain = true;
            dialog->close();
        }
    });
    closer.start(200);
    // A different login mode than the answered one, which shows that the stored answer counts for
    // the return and not for the credential.
    ShowServey(LoginModeHealthCard, "", false);
    EXPECT_FALSE(shownAgain);

    // The answer survives the return file.
    EnterHousehold(*module, {"A", "王大明", "A123456789", "065"}, nullptr, {});
    TdmZVRIO_87 older;
    TdmZVRIO io(*module, older);
    // The module points at a local object here, so the pointer is set back to null before io goes
    // out of scope.
    module->ZVRIO = &io;
    const std::string file = (program / "return.dat").string();
    ASSERT_TRUE(io.SaveFile(file, false));
    // Empties the module, so the level and kind checked at the end can come only from the file.
    module->ClearAllRecords();
    EXPECT_FALSE(SurveyAnswered(*module));
    ASSERT_TRUE(io.LoadFile(file));
    module->ZVRIO = nullptr;
    EXPECT_EQ(Survey("LEVEL"), "5");
    EXPECT_EQ(Survey("DL_CERTTP"), "2");
}

} // namespace
