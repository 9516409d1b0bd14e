// The credit-card dialog over the payment-server stand-in, the picture
// notice, the institution picker and the account verification.
#include "identity/widgets/CreditCardRules.h"
#include "identity/widgets/ZVRCreditCard.h"
#include "identity/widgets/ZVRCreditMsg.h"
#include "identity/widgets/ZVRImgMsg.h"
#include "identity/widgets/ZVRSelectBank.h"
#include "identity/widgets/ZVRVerifyBankAcct.h"

#include "identity/FCARDInterFace.h"
#include "identity/tests/ComTestHive.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include "helpers/Cp950.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/ZVRLib.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBGrid.h"
#include "returndata/CalcRecordAccess.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <fstream>

namespace {

std::string Trim(const std::string& text) { return std::string(TrimSpaces(text)); }

TEST(CreditCardRules, MessageValuesDateTextAndMask) {
    const std::string message = "<msg>command=4&desc=已授權&approve_no=AB12&approve_datetime=201705201530"
                                "&amount=1000&cid=4000123412341234</msg>";
    EXPECT_EQ(ExtractMsgValue(message, "command"), "4");
    EXPECT_EQ(ExtractMsgValue(message, "desc"), "已授權");
    EXPECT_EQ(ExtractMsgValue(message, "cid"), "4000123412341234");
    EXPECT_EQ(ExtractMsgValue(message, "missing"), "");
    EXPECT_EQ(CreditDateText("201705201530"), "106年05月20日15時30分");
    EXPECT_EQ(CreditDateText("  "), "");
    EXPECT_EQ(MaskedCreditMessage(message).substr(message.find("cid=")), "cid=************1234</msg>");
    EXPECT_EQ(MaskedAccount("12345678901234"), "**********1234");
    EXPECT_EQ(MaskedAccount("123"), "123");
}

class PaymentDialogs : public ModuleFixture {
protected:
    PaymentDialogs() {
        ComTestHive::RegisterModule(ZVR_FCARDTAX_MODULE);
        for (const char* picture : {"cardMsg1.jpg", "cardMsg2.jpg"})
            std::filesystem::copy_file(std::filesystem::path(ZVR_BIN_DIR) / picture, program / picture);
        TRegistry registry(HKEY_CURRENT_USER);
        EXPECT_TRUE(registry.OpenKey("\\Software\\FCARDTax", true));
        registry.WriteString("ScriptFile", (program / "script.ini").string());
        CreateModule();
        module->mpCreditCard.ClearRecords();
        module->mpCreditCard.Append();
        for (auto [field, value] : {std::pair{"IDN", "A123456789"}, {"AMOUNT", "1200"}, {"CityID", "A"},
                                    {"OrgID", "01"}, {"TownID", "00"}})
            module->mpCreditCard.SetFieldAsString(field, value);
        module->mpFCard.ClearRecords();
        module->mpPayDiff.ClearRecords();
        CardPayKind.clear();
    }
    ~PaymentDialogs() override { FCardFinalize(); }
    void Script(const std::string& text) { std::ofstream(program / "script.ini") << text; }
    // The dialog shown, its first question answered No.
    std::unique_ptr<TfrmCreditCard> Dialog() {
        ui->messageAnswers = {mrNo};
        auto dialog = std::make_unique<TfrmCreditCard>(*module, nullptr, [this](const std::string& url) {
            opened.push_back(url);
        });
        dialog->show();
        dialog->FormShow();
        return dialog;
    }
    void Authorise(TfrmCreditCard& dialog) {
        dialog.edCardNo->setText("4000123412341234");
        Click(dialog, "butOK");
    }
    void SetSingleRefund() { SetSingle(module->mpCalcAll, {{"Pay", "0"}, {"PayBack", "500"}}); }
    std::string Hint(TfrmCreditCard& dialog) { return dialog.labShowHint->toPlainText().toStdString(); }

    ComTestHive hive;
    std::vector<std::string> opened;
};

TEST_F(PaymentDialogs, AnAuthorisationLeadsToUploadARefusalToReEntry) {
    Script("[CardApi]\nResult=1\n43=卡片已停用\n");
    auto dialog = Dialog();
    EXPECT_EQ(dialog->State(), ccEntry);
    EXPECT_EQ(dialog->combYear->count(), 20);
    EXPECT_EQ(dialog->combYear->itemText(0), "17");
    EXPECT_EQ(dialog->combYear->itemText(19), "36");
    EXPECT_EQ(dialog->labAmount->text(), QStringLiteral("新台幣1,200元"));
    EXPECT_EQ(dialog->labCity_Code->text(), QStringLiteral("A0001"));
    EXPECT_EQ(FocusChain(*dialog), (std::vector<std::string>{"edCardNo", "combMonth", "combYear", "butOK", "ButCan",
                                                               "btnHelp"}));
    SaveScreenshot(*dialog, "CreditCard", "1-entry");

    ui->messages.clear();
    Authorise(*dialog);
    EXPECT_EQ(dialog->State(), ccReEntry);
    EXPECT_EQ(Hint(*dialog), "交易失敗。");
    EXPECT_EQ(dialog->butOK->text(), QStringLiteral("重新輸入"));
    EXPECT_FALSE(dialog->edCardNo->isVisible());
    SaveScreenshot(*dialog, "CreditCard", "2-refused");

    Click(*dialog, "butOK");
    EXPECT_EQ(dialog->State(), ccEntry);
    EXPECT_TRUE(dialog->edCardNo->isVisible());

    Script("[CardApi]\nResult=0\n25=1200\n33=1200\n35=S1\n39=TX1\n45=APP001\n47=201705201530\n49=0\n");
    Authorise(*dialog);
    EXPECT_EQ(dialog->State(), ccAuthorised);
    EXPECT_EQ(dialog->butOK->text(), QStringLiteral("上傳"));
    EXPECT_FALSE(dialog->ButCan->isVisible());
    EXPECT_TRUE(dialog->labOKMsg->isVisible());
    EXPECT_EQ(dialog->lab2->text(), QStringLiteral("信用卡繳稅授權碼：APP001"));
    EXPECT_EQ(CreditCardAuthDate, "106年05月20日15時30分");
    EXPECT_EQ(Trim(module->mpCreditCard.GetFieldAsString("AUTHORIZE")), "APP001");
    EXPECT_EQ(Trim(module->mpCreditCard.GetFieldAsString("TAX_NO")), "15G");
    EXPECT_EQ(Trim(module->mpFCard.GetFieldAsString("RCode")), "0");
    ASSERT_FALSE(ui->messages.empty());
    EXPECT_EQ(ui->messages.back().text, "Hint_CreditPay_cancel");
    SaveScreenshot(*dialog, "CreditCard", "3-authorised");
    const std::string log = TryReadFileBytes(ActionLogPath()).value_or("");
    EXPECT_NE(log.find("cid=************1234"), std::string::npos);
    EXPECT_EQ(log.find("4000123412341234"), std::string::npos) << "no card number in the log";
    Click(*dialog, "butOK");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(PaymentDialogs, AnEarlierSmallerAuthorisationSwitchesThePaymentKind) {
    const std::string earlier = "[CardApi]\nResult=4\n25=1000\n33=1000\n37=S7\n39=TX7\n43=已有授權\n49=1000\n"
                                "51=4000999988887777\n53=OLD001\n55=201705011200\n";
    for (const char* button : {"butOK", "ButCan"}) {
        SCOPED_TRACE(button);
        Script(earlier);
        module->mpCreditCard.SetFieldAsString("AMOUNT", "1200"); // the dialog leaves the authorised amount
        auto dialog = Dialog();
        Authorise(*dialog);
        EXPECT_EQ(dialog->State(), ccEarlierSmaller);
        EXPECT_EQ(dialog->butOK->text(), QStringLiteral("繳稅取款委託書"));
        EXPECT_EQ(dialog->ButCan->text(), QStringLiteral("一般繳稅"));
        EXPECT_EQ(dialog->labAmount->text(), QStringLiteral("新台幣1,000元  "));
        EXPECT_EQ(CreditCardPayAmount, Currency::FromUnits(1000));
        EXPECT_EQ(EarlierPaidAmount, "1000");
        EXPECT_EQ(Trim(module->mpPayDiff.GetFieldAsString("TxnNo")), "TX7");
        EXPECT_EQ(Trim(module->mpPayDiff.GetFieldAsString("LastStan")), "S7");
        EXPECT_EQ(module->mpFCard.GetRecordCount(), 0) << "the earlier transaction is removed";
        EXPECT_EQ(Trim(module->mpCreditCard.GetFieldAsString("CARD_NO")), "4000999988887777");
        if (std::string(button) == "butOK")
            SaveScreenshot(*dialog, "CreditCard", "4-earlier-smaller");
        Click(*dialog, button);
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_EQ(CardPayKind, std::string(button) == "butOK" ? "2" : "6");
    }
}

TEST_F(PaymentDialogs, EmptyInputsAreReportedInTheHint) {
    auto dialog = Dialog();
    Click(*dialog, "butOK");
    EXPECT_EQ(Hint(*dialog), "信用卡卡號不可為空白");
    dialog->edCardNo->setText("4000");
    dialog->combYear->clear();
    Click(*dialog, "butOK");
    EXPECT_EQ(Hint(*dialog), "信用卡到期日不可為空白");
    EXPECT_EQ(dialog->State(), ccEntry);
    EXPECT_TRUE(dialog->butOK->isEnabled());
}

TEST_F(PaymentDialogs, ThePictureNoticeShowsOneOrTwoButtons) {
    {
        DialogAnswerer answer("btn2", [](QWidget& dialog) {
            SaveScreenshot(dialog, "ZVRImgMsg", "two-buttons");
        });
        EXPECT_EQ(ShowImgMsg("Hint_CreditCard_Msg", {"確定", "開啟相關網站"}, 1), mrNo);
        EXPECT_EQ(answer.Shown().title, QStringLiteral("105年度Nomira - 要求確認"));
        EXPECT_EQ(answer.Shown().buttonNames, (std::vector<QString>{"btn1", "btn2"}));
    }
    {
        DialogAnswerer answer("btn1", [](QWidget& dialog) { SaveScreenshot(dialog, "ZVRImgMsg", "one-button"); });
        EXPECT_EQ(ShowImgMsg("Hint_CreditCard", {"確定"}, -1), mrYes);
        EXPECT_EQ(answer.Shown().title, QStringLiteral("105年度Nomira - 訊息提醒"));
        EXPECT_EQ(answer.Shown().buttonNames, std::vector<QString>{"btn1"});
    }
    EXPECT_FALSE(ImgMsgForm().imgMsg->pixmap().isNull()) << "the picture beside the program";
    FreeImgMsgForm();
}

TEST_F(PaymentDialogs, ThePickerShowsTheKindAndFallsBackWhenSearching) {
    struct Case {
        const char* kind;
        bool sortButtons, bankKind, city;
    } cases[] = {{"P", false, false, true}, {"B", true, false, false}, {"C", false, true, true}, {"F", false, true, true}};
    for (const Case& c : cases) {
        const TBankPickerState state = BankPickerStateOf(c.kind);
        EXPECT_EQ(state.sortButtonsShown, c.sortButtons) << c.kind;
        EXPECT_EQ(state.bankKindEnabled, c.bankKind) << c.kind;
        EXPECT_EQ(state.cityEnabled, c.city) << c.kind;
    }
    EXPECT_EQ(ShownBankKind("X"), "B");

    TfrmSelectBank picker(nullptr, *module);
    picker.InitialBankType = "X";
    picker.show();
    picker.FormShow();
    EXPECT_EQ(picker.ccbxBankTp->GetCode(), "B");
    EXPECT_TRUE(picker.btnBankNameSort->isVisible());
    EXPECT_FALSE(picker.ccbxCityID->isEnabled());
    SaveScreenshot(picker, "SelectBank", "banks-by-code");
    Click(picker, "btnBankNameSort");
    EXPECT_EQ(module->LoadedBankTable, "BankBSort.Dat");
    SaveScreenshot(picker, "SelectBank", "banks-by-name");
    Click(picker, "btnBankCodeSort");
    EXPECT_EQ(module->LoadedBankTable, "BankB.Dat");

    picker.ccbxBankTp->SetCode("F");
    EXPECT_TRUE(picker.ccbxBankKind->isEnabled());
    ui->messages.clear();
    picker.ccbxCityID->SetCode("G");
    picker.ccbxBankKind->SetCode("952");
    EXPECT_EQ(ui->messages.size(), 1u) << "one failed attempt, then the head office alone";
    EXPECT_EQ(Trim(module->mpCodeBank.GetFieldAsString("BANK_KIND")) + Trim(module->mpCodeBank.GetFieldAsString("BANK_ID")),
              "9520019");
    SaveScreenshot(picker, "SelectBank", "farmers-located");
}

TEST_F(PaymentDialogs, CancelInThePickerReturnsToTheInitialInstitution) {
    TfrmSelectBank picker(nullptr, *module);
    picker.InitialBankType = "C";
    picker.InitialBankCode = "1300023";
    picker.show();
    picker.FormShow();
    EXPECT_EQ(Trim(module->mpCodeBank.GetFieldAsString("NAME")), Trim(Utf8ToCp950("新竹一信東門分社")));
    module->mpCodeBank.First();
    Click(picker, "btnCancel");
    EXPECT_EQ(picker.result(), QDialog::Rejected);
    EXPECT_EQ(Trim(module->mpCodeBank.GetFieldAsString("BANK_KIND")) + Trim(module->mpCodeBank.GetFieldAsString("BANK_ID")),
              "1300023");

    // An unconnected institution under a refund is refused and the picker stays.
    SetSingleRefund();
    TfrmSelectBank again(nullptr, *module);
    again.InitialBankType = "C";
    again.InitialBankCode = "1140013";
    again.show();
    again.FormShow();
    ui->messages.clear();
    Click(again, "btnOK");
    EXPECT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "Hint_Upload_ChkBank");
    EXPECT_EQ(again.result(), 0);
}

TEST_F(PaymentDialogs, TheVerificationReportsAWrongIDFirst) {
    TfrmVerifyBankAcct dialog("帳戶扣款", "臺灣銀行", "12345678901234", "王大明", "A123456789");
    dialog.show();
    EXPECT_EQ(dialog.labHint2->text().contains("**********1234"), true);
    EXPECT_FALSE(dialog.labHint2->text().contains("12345678901234")) << "the account is not shown whole";
    EXPECT_EQ(dialog.cedtAcct->maxLength(), 14);
    dialog.cedtName->setText("A123456780");
    dialog.cedtAcct->setText("00000000000000");
    ui->messages.clear();
    Click(dialog, "btnOK");
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "Error_CalcAll_NumError");
    dialog.cedtName->setText("A123456789");
    Click(dialog, "btnOK");
    EXPECT_EQ(ui->messages.back().text, "Error_CalcAll_AcctError");
    SaveScreenshot(dialog, "VerifyBankAcct", "account-wrong");
    dialog.cedtAcct->setText("12345678901234");
    SendKey(dialog.cedtAcct, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace

namespace {

TEST(CreditMsg, ThreeTabsOfExplanation) {
    TfrmCreditMsg form;
    form.show();
    ASSERT_EQ(form.PageControl1->count(), 3);
    EXPECT_EQ(form.PageControl1->currentIndex(), 0);
    EXPECT_EQ(form.PageControl1->tabText(0), QStringLiteral("適用範圍、期間；對象；繳納方式"));
    EXPECT_EQ(form.PageControl1->tabText(1), QStringLiteral("授權碼取得方式"));
    EXPECT_EQ(form.PageControl1->tabText(2), QStringLiteral("授權限制；發卡機構"));
    EXPECT_TRUE(form.memAuthorise->toPlainText().contains(QStringLiteral("Z＝26")));
    SaveScreenshot(form, "CreditMsg", "scope");
    form.PageControl1->setCurrentIndex(1);
    SaveScreenshot(form, "CreditMsg", "authorisation");
    Click(form, "Button1");
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

} // namespace
