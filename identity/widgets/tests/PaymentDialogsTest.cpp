// The credit-card dialog over the payment-server stand-in, the picture
// notice, the institution picker and the account verification.
#include "identity/widgets/CreditCardRules.h"
#include "identity/widgets/ZVRCreditCard.h"
#include "identity/widgets/ZVRCreditMsg.h"
#include "identity/widgets/ZVRImgMsg.h"
#include "identity/widgets/ZVRPayBackAcc.h"
#include "identity/widgets/ZVRSelectBank.h"
#include "identity/widgets/ZVRVerifyBankAcct.h"

#include "identity/FCARDInterFace.h"
#include "identity/tests/ComTestHive.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/TextEncodings.h"
#include "helpers/ZVRLib.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBGrid.h"
#include "recordmodel/widgets/JDBWarn.h"
#include "returndata/CalcRecordAccess.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <fstream>
#include <map>

namespace {

// Table fields may carry padding; the copy also stays valid when the record changes.
std::string Trim(const std::string& text) { return std::string(TrimSpaces(text)); }

TEST(CreditCardRules, MessageValuesDateTextAndMask) {
    const std::string message = "<msg>command=4&desc=已授權&approve_no=AB12&approve_datetime=201705201530"
                                "&amount=1000&cid=4000123412341234</msg>";
    EXPECT_EQ(ExtractMsgValue(message, "command"), "4");
    EXPECT_EQ(ExtractMsgValue(message, "desc"), "已授權");
    // The last value has no & after it and ends at the closing tag instead.
    EXPECT_EQ(ExtractMsgValue(message, "cid"), "4000123412341234");
    // A key that is not in the message gives an empty text, not an error.
    EXPECT_EQ(ExtractMsgValue(message, "missing"), "");
    // The year is counted in the Republic of China calendar: 2017 - 1911 = 106. Month, day, hour
    // and minute are taken over as they stand.
    EXPECT_EQ(CreditDateText("201705201530"), "106年05月20日15時30分");
    EXPECT_EQ(CreditDateText("  "), "");
    // Only the last four of the sixteen digits stay, behind twelve asterisks. The text before cid
    // is unchanged, so its position in the plain message serves for the masked one too.
    EXPECT_EQ(MaskedCreditMessage(message).substr(message.find("cid=")), "cid=************1234</msg>");
}

class PaymentDialogs : public ModuleFixture {
protected:
    PaymentDialogs() {
        // The member `hive` is already built when this body runs, so the registration finds it in
        // place.
        ComTestHive::RegisterModule(ZVR_FCARDTAX_MODULE);
        // The picture notice loads its pictures from the program folder, which is a separate one
        // in these tests.
        for (const char* picture : {"cardMsg1.jpg", "cardMsg2.jpg"})
            std::filesystem::copy_file(std::filesystem::path(ZVR_BIN_DIR) / picture, program / picture);
        TRegistry registry(HKEY_CURRENT_USER);
        EXPECT_TRUE(registry.OpenKey("\\Software\\FCARDTax", true));
        registry.WriteString("ScriptFile", (program / "script.ini").string());
        CreateModule();
        module->mpCreditCard.ClearRecords();
        module->mpCreditCard.Append();
        for (auto [field, value] : {std::pair{"IDN", "A123456789"},
                                    {"AMOUNT", "1200"},
                                    {"CityID", "A"},
                                    {"OrgID", "01"},
                                    {"TownID", "00"}})
            module->mpCreditCard.SetFieldAsString(field, value);
        // Both tables start empty, so a record found later was put there by the dialog.
        module->mpFCard.ClearRecords();
        module->mpPayDiff.ClearRecords();
        // A process-wide choice of payment kind; a value left by an earlier test would hide a
        // dialog that sets none.
        CardPayKind.clear();
    }
    // The destructor body runs before the members are destroyed, so the card component is let go
    // while the hive still exists.
    ~PaymentDialogs() override { FCardFinalize(); }
    // Replaces the whole script. The unnamed stream closes at the end of the statement, so the
    // text is on disk before the next click reads it.
    void Script(const std::string& text) { std::ofstream(program / "script.ini") << text; }
    // The dialog shown, its first question answered No.
    std::unique_ptr<TfrmCreditCard> Dialog() {
        ui->messageAnswers = {mrNo};
        auto dialog = std::make_unique<TfrmCreditCard>(
            *module, nullptr, [this](const std::string& url) { opened.push_back(url); });
        dialog->show();
        // Called explicitly after show, as this is what fills the controls; the state and the
        // lists are looked at only afterwards.
        dialog->FormShow();
        return dialog;
    }
    // Works only in the entry state: in the other states the same button re-enters, uploads or
    // switches the payment kind.
    void Authorise(TfrmCreditCard& dialog) {
        dialog.edCardNo->setText("4000123412341234");
        Click(dialog, "butOK");
    }
    // Nothing to pay and 500 to get back makes the return a refund, which some institutions cannot
    // take.
    void SetSingleRefund() { SetSingle(module->mpCalcAll, {{"Pay", "0"}, {"PayBack", "500"}}); }
    std::string Hint(TfrmCreditCard& dialog) { return dialog.labShowHint->toPlainText().toStdString(); }

    ComTestHive hive;
    // Addresses the dialog would open, caught here so that no browser starts.
    std::vector<std::string> opened;
};

// Walks one dialog through refusal, re-entry and authorisation, with the script exchanged between
// the two attempts.
TEST_F(PaymentDialogs, AnAuthorisationLeadsToUploadARefusalToReEntry) {
    Script("[CardApi]\nResult=1\n43=卡片已停用\n");
    auto dialog = Dialog();
    EXPECT_EQ(dialog->State(), ccEntry);
    EXPECT_EQ(dialog->combYear->count(), 20);
    // Twenty two-digit years starting with 17, so the last is 17 + 19 = 36.
    EXPECT_EQ(dialog->combYear->itemText(0), "17");
    EXPECT_EQ(dialog->combYear->itemText(19), "36");
    EXPECT_EQ(dialog->labAmount->text(), QStringLiteral("新台幣1,200元"));
    // Built from the record as city A, town 00 and office 01, in that order.
    EXPECT_EQ(dialog->labCity_Code->text(), QStringLiteral("A0001"));
    EXPECT_EQ(FocusChain(*dialog),
              (std::vector<std::string>{"edCardNo", "combMonth", "combYear", "butOK", "ButCan", "btnHelp"}));
    SaveScreenshot(*dialog, "CreditCard", "1-entry");

    // Drops what opening the dialog reported, so that only messages of the authorisation remain.
    ui->messages.clear();
    Authorise(*dialog);
    EXPECT_EQ(dialog->State(), ccReEntry);
    EXPECT_EQ(Hint(*dialog), "交易失敗。");
    EXPECT_EQ(dialog->butOK->text(), QStringLiteral("重新輸入"));
    EXPECT_FALSE(dialog->edCardNo->isVisible());
    SaveScreenshot(*dialog, "CreditCard", "2-refused");

    // Goes back to entry without another request; the card number is then asked for again.
    Click(*dialog, "butOK");
    EXPECT_EQ(dialog->State(), ccEntry);
    EXPECT_TRUE(dialog->edCardNo->isVisible());

    // The dialog reads the script at the next authorisation, so the new reply has to be written
    // before it. APP001 and 201705201530 come back below as the authorisation code and the date
    // text.
    Script("[CardApi]\nResult=0\n25=1200\n33=1200\n35=S1\n39=TX1\n45=APP001\n47=201705201530\n49=0\n");
    Authorise(*dialog);
    EXPECT_EQ(dialog->State(), ccAuthorised);
    EXPECT_EQ(dialog->butOK->text(), QStringLiteral("上傳"));
    // Once the card has been charged, the way back is gone and only the upload is offered.
    EXPECT_FALSE(dialog->ButCan->isVisible());
    EXPECT_TRUE(dialog->labOKMsg->isVisible());
    EXPECT_EQ(dialog->lab2->text(), QStringLiteral("信用卡繳稅授權碼：APP001"));
    // No other control lies over the code or the notice.
    for (QWidget* shown : {static_cast<QWidget*>(dialog->lab2), static_cast<QWidget*>(dialog->labOKMsg)})
        for (QWidget* other : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (other != shown && other->isVisible()) {
                // All direct children have geometries relative to the dialog, so they can be
                // compared without converting coordinates.
                EXPECT_FALSE(other->geometry().intersects(shown->geometry()))
                    << other->objectName().toStdString() << " covers " << shown->objectName().toStdString();
            }
    EXPECT_EQ(CreditCardAuthDate, "106年05月20日15時30分");
    EXPECT_EQ(Trim(module->mpCreditCard.GetFieldAsString("AUTHORIZE")), "APP001");
    EXPECT_EQ(Trim(module->mpCreditCard.GetFieldAsString("TAX_NO")), "15G");
    EXPECT_EQ(Trim(module->mpFCard.GetFieldAsString("RCode")), "0");
    ASSERT_FALSE(ui->messages.empty());
    EXPECT_EQ(ui->messages.back().text, "Hint_CreditPay_cancel");
    SaveScreenshot(*dialog, "CreditCard", "3-authorised");
    const std::string log = TryReadFileBytes(ActionLogPath()).value_or("");
    // The masked number has to be there. This also shows that the log was written, without which
    // the next check would pass on an empty text.
    EXPECT_NE(log.find("cid=************1234"), std::string::npos);
    EXPECT_EQ(log.find("4000123412341234"), std::string::npos) << "no card number in the log";
    // The same button that asked for the authorisation now closes the dialog as accepted.
    Click(*dialog, "butOK");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// An earlier authorisation of 1000 does not cover the 1200 now due. The dialog shows the old
// amount, notes the earlier transaction in mpPayDiff, and lets the user choose another way to pay.
TEST_F(PaymentDialogs, AnEarlierSmallerAuthorisationSwitchesThePaymentKind) {
    const std::string earlier = "[CardApi]\nResult=4\n25=1000\n33=1000\n37=S7\n39=TX7\n43=已有授權\n49=1000\n"
                                "51=4000999988887777\n53=OLD001\n55=201705011200\n";
    // The two buttons lead to different payment kinds, so each is tried on a dialog of its own.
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
        // The refused attempt must not stay behind as a transaction of this return; its numbers
        // live on in mpPayDiff only.
        EXPECT_EQ(module->mpFCard.GetRecordCount(), 0) << "the earlier transaction is removed";
        // The card of the earlier authorisation replaces the one just typed.
        EXPECT_EQ(Trim(module->mpCreditCard.GetFieldAsString("CARD_NO")), "4000999988887777");
        if (std::string(button) == "butOK")
            SaveScreenshot(*dialog, "CreditCard", "4-earlier-smaller");
        Click(*dialog, button);
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        // Both buttons close the dialog as rejected, so the caller can tell them apart only by
        // this value: 2 for the withdrawal order, 6 for ordinary payment.
        EXPECT_EQ(CardPayKind, std::string(button) == "butOK" ? "2" : "6");
    }
}

TEST_F(PaymentDialogs, EmptyInputsAreReportedInTheHint) {
    auto dialog = Dialog();
    // The year is still filled in here, so the complaint is about the missing card number alone.
    Click(*dialog, "butOK");
    EXPECT_EQ(Hint(*dialog), "信用卡卡號不可為空白");
    dialog->edCardNo->setText("4000");
    // Emptying the list leaves no year selected. With a card number present, the check now gets as
    // far as the expiry date.
    dialog->combYear->clear();
    Click(*dialog, "butOK");
    EXPECT_EQ(Hint(*dialog), "信用卡到期日不可為空白");
    EXPECT_EQ(dialog->State(), ccEntry);
    // An input error must leave the button usable, or the user could not try again.
    EXPECT_TRUE(dialog->butOK->isEnabled());
}

TEST_F(PaymentDialogs, ThePictureNoticeShowsOneOrTwoButtons) {
    {
        // Each answerer lives in a block of its own, so the first is gone before the next notice
        // opens. The second button gives mrNo, the first mrYes.
        DialogAnswerer answer("btn2",
                              [](QWidget& dialog) { SaveScreenshot(dialog, "ZVRImgMsg", "two-buttons"); });
        EXPECT_EQ(ShowImgMsg("Hint_CreditCard_Msg", {"確定", "開啟相關網站"}, 1), mrNo);
        EXPECT_EQ(answer.Shown().title, QStringLiteral("105年度Nomira - 要求確認"));
        EXPECT_EQ(answer.Shown().buttonNames, (std::vector<QString>{"btn1", "btn2"}));
    }
    {
        DialogAnswerer answer("btn1",
                              [](QWidget& dialog) { SaveScreenshot(dialog, "ZVRImgMsg", "one-button"); });
        // With a single caption the second button is not shown, and the title is that of a plain
        // notice instead of a question.
        EXPECT_EQ(ShowImgMsg("Hint_CreditCard", {"確定"}, -1), mrYes);
        EXPECT_EQ(answer.Shown().title, QStringLiteral("105年度Nomira - 訊息提醒"));
        EXPECT_EQ(answer.Shown().buttonNames, std::vector<QString>{"btn1"});
    }
    // The form outlives the call that showed it, which is why it can be looked at here and has to
    // be freed below.
    EXPECT_FALSE(ImgMsgForm().imgMsg->pixmap().isNull()) << "the picture beside the program";
    FreeImgMsgForm();
}

TEST_F(PaymentDialogs, ThePickerShowsTheKindAndFallsBackWhenSearching) {
    struct Case {
        const char* kind;
        // Kind B offers sorting but no filters, P the city alone, and C and F both the head office
        // and the city.
        bool sortButtons, bankKind, city;
    } cases[] = {{"P", false, false, true},
                 {"B", true, false, false},
                 {"C", false, true, true},
                 {"F", false, true, true}};
    for (const Case& c : cases) {
        const TBankPickerState state = BankPickerStateOf(c.kind);
        EXPECT_EQ(state.sortButtonsShown, c.sortButtons) << c.kind;
        EXPECT_EQ(state.bankKindEnabled, c.bankKind) << c.kind;
        EXPECT_EQ(state.cityEnabled, c.city) << c.kind;
    }
    // A kind the picker does not know is shown as B, which the picker opened with X below
    // confirms.
    EXPECT_EQ(ShownBankKind("X"), "B");

    TfrmSelectBank picker(nullptr, *module);
    // Has to be set before FormShow, which takes the starting kind from it.
    picker.InitialBankType = "X";
    picker.show();
    picker.FormShow();
    EXPECT_EQ(picker.ccbxBankTp->GetCode(), "B");
    EXPECT_EQ(FocusChain(picker), (std::vector<std::string>{"", "btnReselect", "btnBankCodeSort",
                                                            "btnBankNameSort", "cgrdBank", "btnOK", "btnCancel"}))
        << "the kind's name part; the read-only code parts and the disabled combos are passed over; "
           "the grid is a Tab stop";
    EXPECT_TRUE(picker.btnBankNameSort->isVisible());
    EXPECT_FALSE(picker.ccbxCityID->isEnabled());
    SaveScreenshot(picker, "SelectBank", "banks-by-code");
    Click(picker, "btnBankNameSort");
    // Sorting by name does not reorder the records in memory; it loads another file that is
    // already sorted.
    EXPECT_EQ(module->LoadedBankTable, "BankBSort.Dat");
    SaveScreenshot(picker, "SelectBank", "banks-by-name");
    Click(picker, "btnBankCodeSort");
    EXPECT_EQ(module->LoadedBankTable, "BankB.Dat");

    // Changing the kind switches the controls and the table, so the two searches below run over
    // kind F.
    picker.ccbxBankTp->SetCode("F");
    EXPECT_TRUE(picker.ccbxBankKind->isEnabled());
    ui->messages.clear();
    // The city alone finds a record and reports nothing. Adding 952 makes a pair that does not
    // exist, which gives the one message, and the head office alone then leads to 9520019.
    picker.ccbxCityID->SetCode("G");
    picker.ccbxBankKind->SetCode("952");
    EXPECT_EQ(ui->messages.size(), 1u) << "one failed attempt, then the head office alone";
    EXPECT_EQ(Trim(module->mpCodeBank.GetFieldAsString("BANK_KIND")) +
                  Trim(module->mpCodeBank.GetFieldAsString("BANK_ID")),
              "9520019");
    SaveScreenshot(picker, "SelectBank", "farmers-located");
}

// Browsing moves the shared bank table, so cancelling has to put it back on the institution the
// picker was opened with.
TEST_F(PaymentDialogs, CancelInThePickerReturnsToTheInitialInstitution) {
    TfrmSelectBank picker(nullptr, *module);
    picker.InitialBankType = "C";
    picker.InitialBankCode = "1300023";
    picker.show();
    picker.FormShow();
    // The table holds CP950 text, so the expected name is converted before the comparison.
    EXPECT_EQ(Trim(module->mpCodeBank.GetFieldAsString("NAME")), Trim(Utf8ToCp950("新竹一信東門分社")));
    // Moves the table away from the initial record; otherwise the check after Cancel would pass
    // without any return.
    module->mpCodeBank.First();
    Click(picker, "btnCancel");
    EXPECT_EQ(picker.result(), QDialog::Rejected);
    EXPECT_EQ(Trim(module->mpCodeBank.GetFieldAsString("BANK_KIND")) +
                  Trim(module->mpCodeBank.GetFieldAsString("BANK_ID")),
              "1300023");

    // An unconnected institution under a refund is refused and the picker stays.
    SetSingleRefund();
    TfrmSelectBank again(nullptr, *module);
    again.InitialBankType = "C";
    // An institution without a connection, which matters only because the return is now a refund.
    again.InitialBankCode = "1140013";
    again.show();
    again.FormShow();
    ui->messages.clear();
    Click(again, "btnOK");
    EXPECT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "Hint_Upload_ChkBank");
    // A result of 0 means that neither accept nor reject has been called, so the picker is still
    // open.
    EXPECT_EQ(again.result(), 0);
}

TEST_F(PaymentDialogs, TheVerificationReportsAWrongIDFirst) {
    // The last two values are the ones the user has to repeat: the account holder's name is shown,
    // but the ID number is what gets compared.
    TfrmVerifyBankAcct dialog("帳戶扣款", "臺灣銀行", "12345678901234", "王大明", "A123456789");
    dialog.show();
    EXPECT_EQ(dialog.labHint1->text(), QStringLiteral("您將使用帳戶扣款方式申報, 帳號資料如下:"));
    EXPECT_EQ(dialog.labHint2->text(), QStringLiteral("    存款人姓名: 王大明\n    金融機構:   臺灣銀行\n"
                                                      "    帳號:       12345678901234"));
    SaveScreenshot(dialog, "VerifyBankAcct", "shown");
    EXPECT_EQ(dialog.cedtAcct->maxLength(), 14);
    EXPECT_EQ(FocusChain(dialog), (std::vector<std::string>{"cedtName", "cedtAcct", "btnOK", "btnCancel"}));
    // Despite its name, this field takes the ID number. Its last digit is wrong here and the
    // account is wrong too, yet only the ID is reported.
    dialog.cedtName->setText("A123456780");
    dialog.cedtAcct->setText("00000000000000");
    ui->messages.clear();
    Click(dialog, "btnOK");
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "Error_CalcAll_NumError");
    dialog.cedtName->setText("A123456789");
    // With the ID now right, the same wrong account is what gets reported.
    Click(dialog, "btnOK");
    EXPECT_EQ(ui->messages.back().text, "Error_CalcAll_AcctError");
    SaveScreenshot(dialog, "VerifyBankAcct", "account-wrong");
    dialog.cedtAcct->setText("12345678901234");
    // Enter in the account field confirms like the OK button.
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
    // The one button closes the explanation as accepted; there is nothing to choose in it.
    Click(form, "Button1");
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

} // namespace

namespace {

// A couple and two further persons. The basic record holds the couple's names as hexadecimal
// character codes, while the list of persons holds plain names, which can have lost a character.
class PayBackAccount : public ModuleFixture {
protected:
    PayBackAccount() {
        CreateModule();
        module->ClearAllRecords();
        SetSingle(module->mpBasic, {{"IDN", "A123456789"},
                                    {"NMCODE", WideToHexText(u"王大明")},
                                    {"SPOUS_IDN", "B223456789"},
                                    {"SPOUSCODE", WideToHexText(u"陳美䶮")}});
        AppendRecord(module->mpAllDepnts, {{"IDN", "A123456789"}, {"NM", "王大明"}});
        // The spouse's last character stands as a question mark here; only the codes in the basic
        // record still have it.
        AppendRecord(module->mpAllDepnts, {{"IDN", "B223456789"}, {"NM", "陳美?"}});
        AppendRecord(module->mpAllDepnts, {{"IDN", "A134567890"}, {"NM", "王小明"}});
        // Its number is not an acceptable ID, so this person must not turn up among the
        // depositors.
        AppendRecord(module->mpAllDepnts, {{"IDN", "12345"}, {"NM", "無號者"}});
        SetSingle(module->mpCalcAll, {{"Pay", "1200"}, {"PayBack", "0"}});
    }
};

TEST_F(PayBackAccount, DepositorsComeFromTheNameCodes) {
    const std::vector<TPayBackDepositor> persons = PayBackDepositors(*module);
    ASSERT_EQ(persons.size(), 3u) << "a person without an acceptable number is left out";
    // Looked up by ID number, so the test does not depend on the order of the list.
    std::map<std::string, std::u16string> shown;
    for (const TPayBackDepositor& person : persons)
        shown[person.idn] = person.shown;
    EXPECT_EQ(shown["A123456789"], u"王大明");
    EXPECT_EQ(shown["B223456789"], u"陳美䶮") << "the spouse's exact name from the basic record";
    // This person is in neither name field of the basic record, so the plain name is all there is.
    EXPECT_EQ(shown["A134567890"], u"王小明") << "NM when the person has no name codes";
}

// Each click on upload reports only the first thing missing. The test mends that one thing and
// clicks again, until nothing is left to report.
TEST_F(PayBackAccount, EntryErrorsInOrderThenTheAccountGoesBack) {
    // The real message list is loaded because the test compares whole texts; the last line points
    // to a file that does not exist, so that other tests see message names again.
    LoadMessageList(std::string(ZVR_BIN_DIR) + "/MsgList.Txt");
    TfrmZVRPayBackAcc dialog(*module, false, {}, "申報資料上傳");
    dialog.show();
    dialog.FormShow();
    // No depositor is selected at first, so the first error in the order can appear.
    dialog.TntUploadData_IDN->setCurrentIndex(-1);
    const char* expected[] = {"存款人資料不可為空白，請重新輸入!", "金融機構類別不可為空白，請重新輸入!",
                              "金融機構代號不可為空白，請重新輸入!", "帳號不可為空白，請重新輸入!",
                              "帳號長度錯誤，本金融機構帳號需12位，不足請前補0。"};
    // Entry n mends what message n complains about. The fourth enters 123, which ends the
    // complaint about an empty account and causes the fifth, about the length of 12.
    std::function<void()> fill[] = {
        [&] { dialog.TntUploadData_IDN->setCurrentIndex(0); },
        [&] { dialog.cjdbUploadData_BANK_TP->SetCode("B"); },
        [&] {
            // Typed as a user would, with the focus in the field, so that the dialog's handling of
            // the code runs and the institution's name appears.
            dialog.cedtUploadData_BANK->setFocus();
            TypeText(dialog.cedtUploadData_BANK, "004");
        },
        [&] { dialog.cedtUploadData_ACCT_NO->SetText("123"); },
        [&] { dialog.cedtUploadData_ACCT_NO->SetText("123456789012"); },
    };
    for (size_t step = 0; step < std::size(expected); ++step) {
        ui->messages.clear();
        Click(dialog, "btnAccUpload");
        // Exactly one message shows that the checks stop at the first error.
        ASSERT_EQ(ui->messages.size(), 1u) << step;
        EXPECT_EQ(ui->messages[0].text, expected[step]);
        EXPECT_EQ(dialog.result(), 0) << "the dialog stays open";
        fill[step]();
    }
    EXPECT_EQ(Cp950ToUtf8(dialog.cedtUploadData_Null->Text()), "臺灣銀行");
    SaveScreenshot(dialog, "ZVRPayBackAcc", "bank-account");
    ui->messages.clear();
    Click(dialog, "btnAccUpload");
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << "closed before any action runs";
    const TPayBackAccount account = dialog.Account();
    // Index 0 was chosen in the list, which follows the order of PayBackDepositors.
    EXPECT_EQ(account.idn, PayBackDepositors(*module)[0].idn);
    EXPECT_EQ(account.bankTp, "B");
    EXPECT_EQ(account.bank, "004");
    EXPECT_EQ(account.acctNo, "123456789012");
    LoadMessageList(std::string(ZVR_BIN_DIR) + "/no-message-list");
}

// Leaving the account field checks the length and warns in a balloon, except on the way to a
// button that cancels or does the check itself.
TEST_F(PayBackAccount, TheAccountLengthIsShownAndCheckedAsTheUserGoesOn) {
    LoadMessageList(std::string(ZVR_BIN_DIR) + "/MsgList.Txt");
    // Bank 004 of kind B is handed over as if entered before, so the length of 12 is known without
    // any typing.
    TfrmZVRPayBackAcc dialog(*module, false, {"004", "B", "", "", "A123456789", false}, "申報資料上傳");
    dialog.show();
    dialog.FormShow();
    // Focus changes are delivered only within the active window, and the steps below depend on
    // them.
    QApplication::setActiveWindow(&dialog);
    // Opened again over an account entered before, the institution's rule shows.
    EXPECT_EQ(Cp950ToUtf8(dialog.cedtUploadData_Null->Text()), "臺灣銀行");
    EXPECT_TRUE(dialog.labAccLen->isVisible());
    EXPECT_EQ(dialog.labAccLen->text(), QStringLiteral("帳號需12位"));
    const std::string wrongLength = "帳號長度錯誤，本金融機構帳號需12位，不足請前補0。";
    struct Step {
        const char* account;
        // Where the focus goes next, which decides whether the length is checked at all.
        QWidget* next;
        const char* balloon; // nullptr: none
    } steps[] = {
        {"123", dialog.chkREF_30MK, wrongLength.c_str()},
        {"123456789012", dialog.chkREF_30MK, nullptr},
        {"1234567890123", dialog.TntUploadData_IDN, wrongLength.c_str()},
        {"123", dialog.btn2, nullptr},         // leaving needs no check
        {"123", dialog.btnAccUpload, nullptr}, // the upload reports it itself
        {"", dialog.chkREF_30MK, nullptr},     // so it does an empty account
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.account) + " -> " + step.next->objectName().toStdString());
        // Takes away the balloon of the step before, so that one seen afterwards belongs to this
        // step.
        HideWarningHint();
        // The focus has to be in the account field first, since the check runs when it leaves.
        dialog.cedtUploadData_ACCT_NO->setFocus(Qt::TabFocusReason);
        dialog.cedtUploadData_ACCT_NO->SetText(step.account);
        step.next->setFocus(Qt::TabFocusReason);
        // The focus really arrives at the next control: the warning does not hold the user in the
        // field.
        ASSERT_EQ(QApplication::focusWidget(), step.next);
        // The length has to match exactly, so 13 digits are reported just like 3. An empty field
        // is left for the upload to report.
        EXPECT_EQ(WarningWindow().isVisible(), step.balloon != nullptr);
        if (step.balloon) {
            EXPECT_EQ(WarningWindow().text().toStdString(), step.balloon);
            SaveScreenshot(dialog, "ZVRPayBackAcc", "account-length-balloon");
        }
    }
    EXPECT_TRUE(ui->messages.empty()) << "a balloon, no message box";
    HideWarningHint();
    LoadMessageList(std::string(ZVR_BIN_DIR) + "/no-message-list");
}

// For the post office, the account type decides both the institution code and the length. The
// second argument selects the barcode page, which has its own caption and a wider button.
TEST_F(PayBackAccount, ThePostOfficeTransferAccountOnTheBarcodePage) {
    TfrmZVRPayBackAcc dialog(*module, true, {"", "P", "", "", "A134567890", true}, "產生二維申報書及繳款書");
    dialog.show();
    dialog.FormShow();
    // The depositor handed over is selected again, with the ID number shown beside the name.
    EXPECT_EQ(dialog.pnlUploadData_IDN->text(), QStringLiteral("A134567890"));
    EXPECT_EQ(FocusChain(dialog),
              (std::vector<std::string>{"TntUploadData_IDN", "", "", "cedtUploadData_BANK", "btnGetBank", "",
                                        "", "cedtUploadData_ACCT_NO", "chkREF_30MK", "btnAccUpload", "btn2"}))
        << "the code combos' code and name parts are unnamed";
    // Taken from the last member of the account handed over.
    EXPECT_TRUE(dialog.chkREF_30MK->isChecked());
    EXPECT_EQ(dialog.btnAccUpload->text(), QStringLiteral("產生二維申報書及繳款書"));
    EXPECT_EQ(dialog.btnAccUpload->width(), 260);
    // The note quotes the action text given to the constructor, so note and button name the same
    // step.
    EXPECT_TRUE(
        dialog.memNote->toPlainText().contains(QStringLiteral("繼續執行「產生二維申報書及繳款書」步驟。")));
    EXPECT_TRUE(dialog.cjdbUploadData_ACCT_TP->isVisible());
    // Type J fills in the institution code 7011616 by itself and asks for eight digits.
    dialog.cjdbUploadData_ACCT_TP->SetCode("J");
    EXPECT_EQ(dialog.cedtUploadData_BANK->Text(), "7011616");
    EXPECT_EQ(dialog.DialogAcctLen, 8);
    // True means that the account is refused: seven digits are one short of the eight, and the
    // eight below pass.
    EXPECT_TRUE(dialog.chkACCT_NO_DATA("1234567"));
    EXPECT_FALSE(dialog.chkACCT_NO_DATA("12345678"));
    SaveScreenshot(dialog, "ZVRPayBackAcc", "postal-transfer-barcode");
    // Type H has no fixed institution, so the code set by J must not stay behind; the length drops
    // to seven.
    dialog.cjdbUploadData_ACCT_TP->SetCode("H");
    EXPECT_EQ(dialog.cedtUploadData_BANK->Text(), "");
    EXPECT_EQ(dialog.DialogAcctLen, 7);
    Click(dialog, "btn2");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
