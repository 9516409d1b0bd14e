// The barcode filing page: its layouts by method and the checks of its
// generate button, on the built bank tables and the entry's clock.
#include "mainwindow/pages/barcode/ZVRMainBarcodeFilingPage.h"
#include "mainwindow/tests/PageFixture.h"

#include "mainwindow/PageControl.h"
#include "mainwindow/TwoItemGroup.h"
#include "mainwindow/ZVRAccountEditors.h"
#include "mainwindow/ZVRPageNumbers.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBCheckBox.h"
#include "recordmodel/widgets/JDBDateEdit.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "returndata/CalcRecordAccess.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <algorithm>
#include <functional>

namespace {

// Handed to SaveScreenshot together with a layout name such as "payment-card", so the pictures of
// the tests below are filed under one unit.
const char* const kUnit = "ZVRMainBarcodeFilingPage";

// Opens the page on a return whose figures are set by hand, then drives it as a user would. The
// barcode dialog is replaced by a counter, so a test can tell whether the generate button got
// through its checks without a modal window stopping the run. Choose, Card, Transfer and General
// fill the editors of one payment method; they need the page and editors that Open sets.
class BarcodeFilingPageTest : public PageFixture {
public: // the table's cases fill the page through the fixture
    using PageFixture::module;
    // The login mode and the file extension are globals, so they are put back to barcode filing
    // for each test; the switch to internet filing changes both. The clock reads the member now at
    // the time of the call, which lets a single case move the date after the page is open.
    BarcodeFilingPageTest() {
        LoginMode = LoginMode2D;
        DataFileExt = "NTY";
        services.Now = [this] { return now; };
        AddressOfTheTaxpayer();
        AddSalary();
    }
    // The basic page's check passes: the address by the first village of the table.
    void AddressOfTheTaxpayer() {
        // County, town and village are taken from the same row of the village table, so the three
        // codes belong together whatever the table holds. The registered and the mailing address
        // get the same values.
        TMemoryParsing& villages = module->mpCodeAddr2;
        villages.First();
        TMemoryParsing& basic = module->mpBasic;
        basic.First();
        basic.Edit();
        PutFields(basic, {{"ADDR", "中山路１號"}, {"COMU_ADDR", "中山路１號"}});
        // The basic record keeps the county in HSN and the town in TOWN, while the village table
        // has them as KIND1 and KIND2; the COMU_ fields are those of the mailing address.
        for (const char* field : {"HSN", "COMU_HSN"})
            basic.SetFieldAsString(field, villages.GetFieldAsString("KIND1"));
        for (const char* field : {"TOWN", "COMU_TOWN"})
            basic.SetFieldAsString(field, villages.GetFieldAsString("KIND2"));
        basic.SetFieldAsString("VILL", villages.GetFieldAsString("ID"));
        basic.Post();
    }

    // A salary of 1,000,000: tax is due after a recompute.
    void AddSalary() {
        AppendRecord(module->mpIncom, {{"INCM_CODE0", "1"}, {"INCM_CODE1", "1"}, {"IDN", "A123456789"},
                                       {"INCM_AMT", "1000000"}, {"Seqno", "1"}});
    }
    // The page entered with the stored method and the figures of the return
    // (the window is made once).
    void Open(const char* stus, const char* pay, const char* payBack) {
        // The window is kept over repeated calls, so a table of cases pays for it once. It has to
        // exist before the figures below are set, because making it computes the return and would
        // replace them.
        if (!form)
            Window(); // computes the return
        // The old upload record goes first, so that an account or refund choice left by the case
        // before does not reach this one. Just the method is stored again.
        module->mpUploadData.ClearRecords();
        SetSingle(module->mpUploadData, {{"STUS", stus}});
        SetSingle(module->mpCalcAll, {{"Pay", pay}, {"PayBack", payBack}});
        // The page is switched silently, so the change handler that enters it is called by hand.
        form->ShowPageSilently(pgPage12);
        form->pgcMainChange();
        page = dynamic_cast<TBarcodeFilingPage*>(form->PageSteps(pgPage12));
        ASSERT_TRUE(page);
        editors = AccountEditors(*form, true);
        // Kept at the first call alone: from the second call on, ShowBarcodeDialog already holds
        // the counter set below, and saving it again would lose the program's own dialog.
        if (!programDialog)
            programDialog = page->ShowBarcodeDialog;
        page->ShowBarcodeDialog = [this] { ++dialogs; };
        // The notices that entering the page shows for a stored method are dropped, so tests see
        // what their own steps cause.
        Quiet();
    }
    void Quiet() {
        // Unused answers are dropped along with the messages; one left over would answer a
        // question of the next step.
        ui->messages.clear();
        ui->messageAnswers.clear();
    }
    // A method chosen in the combo; its notices and questions answered No.
    void Choose(const char* method) {
        // The answer is laid out before the code is set, since the change handler asks at once. A
        // method without a question leaves the answer unused, and Quiet removes it.
        ui->messageAnswers = {mrNo};
        page->cccbSelectSTUS2->SetCode(method);
        Quiet();
    }
    void Holder() {
        // Qt sends no index change when the combo already stands at 0, so the handler is called
        // directly as well. That way the depositor is taken over in both cases.
        editors->TntUploadData_IDN->setCurrentIndex(0);
        editors->TntUploadData_IDNChange(0);
    }
    void Card(const char* code, const char* date) {
        // The method comes first, because a method change empties the editors and would wipe the
        // code and the date. Item 1 of the refund choice is the cheque, which needs no account.
        Choose("5");
        Holder();
        editors->cedtUploadData_BANK->SetText(code);
        page->JDBDate->SetDateText(date);
        page->rgPayBackSelect2D->Item(1)->click();
    }
    // The code before the kind, whose change looks the institution up.
    void Transfer(const char* kind, const char* code, const char* account) {
        Choose("2");
        Holder();
        editors->cedtUploadData_BANK->SetText(code);
        editors->cjdbUploadData_BANK_TP->SetCode(kind);
        editors->cedtUploadData_ACCT_NO->SetText(account);
    }
    void General(const char* kind, int refundItem) {
        Choose("1");
        // Setting the kind brings its own notice, for instance Hint_CASH_PayTax for "1". The
        // closing Quiet removes it, so the messages seen later are those of the button.
        page->cccbSelectPay2->SetCode(kind);
        page->rgPayBackSelect2D->Item(refundItem)->click();
        Quiet();
    }
    std::string Upload(const char* field) { return Utf8Field(module->mpUploadData, field); }
    // Visibility is asked relative to the panel, so the answer depends on what the page hid or
    // showed and not on whether the window itself is on the screen.
    bool Shown(QWidget* w) { return w->isVisibleTo(form->mpnlUploadData2); }

    // A day inside the filing period, 10 May 2017, which is year 106 of the calendar used in the
    // card dates: 1060601 is 1 June 2017.
    TDateTime now = EncodeDate(2017, 5, 10);
    TBarcodeFilingPage* page = nullptr;
    TZVRAccountEditors* editors = nullptr;
    int dialogs = 0;
    std::function<void()> programDialog;
};

// No: the barcode return, not the internet; then the consent and the save question.
constexpr int kKeep2D = mrNo;

// Runs the generate button through one way to fail after another. The script of answers fixes the
// number and order of the questions, and the last message shows where the run stopped. A case that
// answers nothing, such as the one without income, proves that its check comes before the first
// question.
TEST_F(BarcodeFilingPageTest, TheGenerateButtonChecksInItsOrder) {
    using Fill = std::function<void(BarcodeFilingPageTest&)>;
    // One run of the button: what Open gets, an optional step that fills the page, the answers in
    // the order they are asked for, the message shown last and whether the dialog opens.
    struct Case {
        const char* name;
        const char* stus;
        const char* pay;
        const char* payBack;
        Fill fill;
        std::deque<int> answers;
        const char* lastMessage;
        bool opens;
    };
    // Taking the card 012345 dated 1060601: No keeps the barcode return, Yes answers the consent,
    // No declines the save, and the dialog opens although nothing was saved. With 12345 the first
    // two answers are used in the same way, then the code is found one digit short of six and the
    // run ends. The bank cases come in pairs: 012 passes with three digits and fails with seven,
    // while 1010001 passes with seven and 101 fails with three.
    const Case cases[] = {
        {"tax above 100,000,000, cancelled", "2", "100000001", "0", {}, {mrCancel},
         "「應自行繳納稅額」過大，請確認資料是否正確", false},
        {"no income", "2", "1000", "0", [](auto& t) { t.module->mpIncom.ClearRecords(); }, {},
         "Error_Check_Page3_3", false},
        {"card code 12345", "", "1000", "0", [](auto& t) { t.Card("12345", "1060601"); }, {kKeep2D, mrYes},
         "授權碼位數不足！", false},
        {"card 012345 on 1060601", "", "1000", "0", [](auto& t) { t.Card("012345", "1060601"); },
         {kKeep2D, mrYes, mrNo}, "列印二維申報書前，是否存檔？", true},
        {"card date 1060430", "", "1000", "0", [](auto& t) { t.Card("012345", "1060430"); }, {kKeep2D, mrYes},
         "授權日期非報稅繳納期間！", false},
        {"card without date", "", "1000", "0", [](auto& t) { t.Card("012345", ""); }, {kKeep2D, mrYes},
         "授權日期不可為空白！", false},
        {"connected bank 012", "", "1000", "0", [](auto& t) { t.Transfer("B", "012", "123456789012"); },
         {kKeep2D, mrNo, mrNo}, "列印二維申報書前，是否存檔？", true},
        {"connected bank with seven digits", "", "1000", "0",
         [](auto& t) { t.Transfer("B", "0120001", "123456789012"); }, {kKeep2D, mrNo},
         "金融機構代號錯誤，請重新輸入！", false},
        {"unconnected bank 1010001", "", "1000", "0",
         [](auto& t) { t.Transfer("B", "1010001", "12345678901234"); }, {kKeep2D, mrNo, mrNo},
         "列印二維申報書前，是否存檔？", true},
        {"unconnected bank 101", "", "1000", "0", [](auto& t) { t.Transfer("B", "101", "12345678901234"); },
         {kKeep2D, mrNo}, "金融機構代號錯誤，請重新輸入！", false},
        {"account 0000000", "", "1000", "0", [](auto& t) { t.Transfer("B", "012", "0000000"); },
         {kKeep2D, mrNo}, "無此帳號", false},
        {"general payment without kind", "", "1000", "0", [](auto& t) { t.General("", 1); }, {kKeep2D, mrYes},
         "請選擇一般繳稅方式！", false},
        {"later refund into an account not entered", "", "1000", "0", [](auto& t) { t.General("1", 0); },
         {kKeep2D}, "您已選擇以直撥(轉帳)退稅方式供日後核定退稅使用，惟尚未填寫退稅帳號，請確認是否輸入或改以憑單方式退稅",
         false},
        {"after the deadline", "", "1000", "0",
         [](auto& t) {
             // The clock moves after the page was opened, so it is the button's own check that
             // meets the passed deadline.
             t.now = EncodeDate(2017, 6, 2) + EncodeTime(8, 0, 0);
             t.General("1", 1);
         },
         {kKeep2D, mrYes}, "Error_OverTime_2D2", false},
        {"neither tax nor refund", "", "0", "0", {}, {kKeep2D, mrNo}, "列印二維申報書前，是否存檔？", true},
        {"網路申報好處多", "", "0", "0", {}, {mrRetry}, "Hint_commercial_2D", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case may have moved the clock or cleared the income, so both are put back before the
        // page is opened again.
        now = EncodeDate(2017, 5, 10);
        dialogs = 0;
        module->mpIncom.ClearRecords();
        AddSalary();
        Open(c.stus, c.pay, c.payBack);
        if (c.fill)
            c.fill(*this);
        // Messages caused by filling the page are dropped here; what is compared below comes from
        // the click alone.
        Quiet();
        ui->messageAnswers = c.answers;
        Click(page->btnUpload2);
        // Ends the test here if nothing was shown, because back() on an empty list is undefined.
        ASSERT_FALSE(Messages().empty());
        EXPECT_EQ(Messages().back(), c.lastMessage) << testing::PrintToString(Messages());
        EXPECT_EQ(dialogs, c.opens ? 1 : 0);
        EXPECT_TRUE(ui->messageAnswers.empty()) << "every answer was asked for";
        EXPECT_EQ(LoginMode, LoginMode2D);
    }
}

// Checks what the button leaves in the upload record by the time the dialog opens. A card payment
// has no fields of its own: the authorisation code goes into BANK and its date into ACCT_NO, where
// a transfer keeps the bank and the account.
TEST_F(BarcodeFilingPageTest, WhatTheDialogFindsInTheRecord) {
    Open("", "1000", "0");
    Card("012345", "1060601");
    ui->messageAnswers = {kKeep2D, mrYes, mrNo};
    Click(page->btnUpload2);
    ASSERT_EQ(dialogs, 1);
    EXPECT_EQ(Upload("STUS"), "5");
    EXPECT_EQ(Upload("BANK"), "012345") << "the authorisation code";
    EXPECT_EQ(Upload("ACCT_NO"), "1060601") << "the authorisation date";
    EXPECT_EQ(Upload("REF_STUS"), "3");
    EXPECT_EQ(Upload("REF_B_30_MK"), "1") << "不領取";

    // Nothing to pay or refund: "0" is stored and the real dialog opens.
    Open("", "0", "0");
    // Open has just installed the counter again, so the program's dialog is put back to see the
    // real one come up.
    page->ShowBarcodeDialog = programDialog;
    ui->messageAnswers = {kKeep2D, mrNo};
    std::string className;
    // Set up before the click, since a modal dialog holds the click until it is closed. The
    // callback notes the class and rejects the dialog; without a dialog the name would stay empty.
    DialogAnswerer barcodeDialog("", [&](QWidget& dialog) {
        className = dialog.metaObject()->className();
        static_cast<QDialog&>(dialog).reject();
    });
    Click(page->btnUpload2);
    EXPECT_TRUE(barcodeDialog.Answered()) << testing::PrintToString(Messages());
    EXPECT_EQ(className, "Tfrm2DMsg");
    EXPECT_EQ(Upload("STUS"), "0");
    EXPECT_EQ(Upload("REF_STUS"), "4");
}

// A general payment keeps its method and its kind through a recompute, as long as there is still
// tax to pay.
TEST_F(BarcodeFilingPageTest, AGeneralPaymentSurvivesARecompute) {
    Open("", "1000", "0");
    Choose("1");
    ui->messageAnswers = {mrOk};
    page->cccbSelectPay2->SetCode("1");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Hint_CASH_PayTax"});
    EXPECT_EQ(page->btnUpload2->text(), QStringLiteral("產生二維申報書及繳款書"));
    page->rgPayBackSelect2D->Item(1)->click();
    Quiet();
    ui->messageAnswers = {kKeep2D, mrYes, mrNo};
    Click(page->btnUpload2);
    ASSERT_EQ(dialogs, 1);
    EXPECT_EQ(Upload("STUS"), "1");
    EXPECT_EQ(Upload("BANK_TP"), "1");
    // The recompute replaces the 1000 set by hand with the figure of the salary of 1,000,000. The
    // check on Pay makes sure tax is still due, as the stored method would otherwise be judged
    // under another condition.
    form->Recalculate();
    EXPECT_GT(FieldAmount(module->mpCalcAll, "Pay"), Currency()) << "tax is due after the recompute";
    EXPECT_EQ(Upload("STUS"), "1");
    EXPECT_EQ(Upload("BANK_TP"), "1");
}

// Covers the two ways into internet filing, the page's own button and the question at the generate
// button. Cancel must leave the login mode and the upload record as they were.
TEST_F(BarcodeFilingPageTest, TheSwitchToInternetFilingAsksFirst) {
    Open("2", "1000", "0");
    ui->messageAnswers = {mrCancel};
    Click(page->GradBtn4);
    EXPECT_EQ(Messages().back(), "轉換為網路報稅並上傳成功後，不用再行列印二維條碼申報書至稽徵機關申報");
    EXPECT_EQ(LoginMode, LoginMode2D);
    EXPECT_EQ(module->mpUploadData.GetRecordCount(), 1);

    // "改用網路申報" at the generate button, then OK.
    ui->messageAnswers = {mrYes, mrOk};
    // Yes to the question leads to the same confirmation, which OK accepts. The run is then
    // internet filing with household number: the extension changes to NTW, this page's tab
    // disappears and no barcode dialog opens.
    Click(page->btnUpload2);
    EXPECT_EQ(LoginMode, LoginModeHousehold);
    EXPECT_EQ(DataFileExt, "NTW");
    EXPECT_FALSE(form->pgcMain->TabVisible(pgPage12));
    EXPECT_EQ(dialogs, 0);
}

// Walks through the three methods offered when tax is due and checks which editors, captions and
// field bindings each brings. The steps are numbered in the captions, so the texts change with the
// method too.
TEST_F(BarcodeFilingPageTest, TheMethodsShowTheirEditors) {
    Open("", "1000", "0");
    EXPECT_EQ(page->cccbSelectSTUS2->CodeIDList(), (QStringList{"2", "1", "5"}));
    EXPECT_EQ(page->Label162->text(), QStringLiteral("1.請點選繳稅方式"));

    ui->messageAnswers = {mrOk};
    page->cccbSelectSTUS2->SetCode("2");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Hint_ACCOUNT_PayTax_2D"});
    EXPECT_TRUE(Shown(editors->cedtUploadData_ACCT_NO));
    EXPECT_TRUE(Shown(page->msgBank2));
    EXPECT_TRUE(Shown(page->chk30MK_forPayTran2D));
    EXPECT_FALSE(Shown(page->JDBDate));
    EXPECT_EQ(page->labAccuIDN2->text(), QStringLiteral("2.存款人姓名/國民身分證統一編號"));
    EXPECT_EQ(page->labPlease2->text(), QStringLiteral("3.請按下鈕選取金融機構"));
    EXPECT_EQ(page->btnUpload2->text(), QStringLiteral("產生二維申報書"));
    // Fills the transfer so that the emptying by the next method change can be seen.
    Holder();
    editors->cedtUploadData_BANK->SetText("012");
    editors->cjdbUploadData_BANK_TP->SetCode("B");
    editors->cedtUploadData_ACCT_NO->SetText("123456789012");
    SaveScreenshot(*form, kUnit, "payment-transfer");

    // Every method change empties what was typed.
    Choose("5");
    EXPECT_EQ(editors->cedtUploadData_BANK->Text(), "");
    EXPECT_EQ(editors->cedtUploadData_ACCT_NO->Text(), "");
    EXPECT_TRUE(Shown(page->JDBDate));
    EXPECT_TRUE(Shown(page->labCreditMsg));
    EXPECT_TRUE(Shown(editors->cedtUploadData_BANK));
    EXPECT_FALSE(Shown(editors->cedtUploadData_ACCT_NO));
    // The card's code is typed in the editor that holds the bank code of a transfer. It moves to
    // where the bank picker stood and takes six characters.
    EXPECT_EQ(editors->cedtUploadData_BANK->x(), editors->btnGetBank->x()) << "at the picker's place";
    EXPECT_EQ(editors->cedtUploadData_BANK->MaxLength(), 6);
    EXPECT_EQ(page->JDBDate->JDBDataField(), "ACCT_NO");
    EXPECT_TRUE(Shown(page->rgPayBackSelect2D));
    EXPECT_EQ(page->labAccuIDN2->text(), QStringLiteral("2.持卡人姓名/國民身分證統一編號"));
    EXPECT_EQ(page->labPlease2->text(), QStringLiteral("3.請輸入信用卡授權碼"));
    Holder();
    editors->cedtUploadData_BANK->SetText("012345");
    page->JDBDate->SetDateText("1060520");
    SaveScreenshot(*form, kUnit, "payment-card");

    Choose("1");
    EXPECT_TRUE(Shown(page->cccbSelectPay2));
    // Both combos can write BANK_TP, so the field moves to the kind of general payment and the
    // transfer's combo is released; bound together, two editors would write one field.
    EXPECT_EQ(page->cccbSelectPay2->JDBDataField(), "BANK_TP");
    EXPECT_EQ(editors->cjdbUploadData_BANK_TP->JDBDataField(), "");
    EXPECT_FALSE(Shown(page->JDBDate));
    EXPECT_EQ(page->Label161->text(), QStringLiteral("3.請按下鈕產生二維申報書"));
    page->rgPayBackSelect2D->Item(1)->click();
    EXPECT_TRUE(Shown(page->chk30MK_forPay2D));
    EXPECT_FALSE(Shown(page->btnGetPayBackBank2D));
    // The cheque chosen for a later refund is stored as status "3", and the bank button for a
    // refund account goes with it.
    EXPECT_EQ(page->jdbeREF_STUS_2D->Text(), "3");
    SaveScreenshot(*form, kUnit, "payment-general");
}

// With 1500 to refund and nothing to pay, the list offers the account "4" and the cheque "3". A
// cheque needs no holder or bank, so generating becomes step 2, and the wording of the consent
// differs between the two.
TEST_F(BarcodeFilingPageTest, ARefundOffersTheAccountOrTheCheque) {
    Open("4", "0", "1500");
    EXPECT_EQ(page->cccbSelectSTUS2->CodeIDList(), (QStringList{"4", "3"}));
    EXPECT_EQ(page->Label162->text(), QStringLiteral("1.請點選退稅方式"));
    EXPECT_TRUE(Shown(page->Memo16));
    EXPECT_TRUE(Shown(editors->cedtUploadData_ACCT_NO)) << "stored as a refund into an account";

    Choose("3");
    EXPECT_FALSE(Shown(editors->cedtUploadData_ACCT_NO));
    EXPECT_EQ(page->Label161->text(), QStringLiteral("2.請按下鈕產生二維申報書"));
    EXPECT_TRUE(Shown(page->jdbchkREF_30MK_2D));
    EXPECT_EQ(page->jdbchkREF_30MK_2D->text(), QStringLiteral("如經國稅局核定退稅金額30元以下同意不領取退稅憑單(支票)。"));
    SaveScreenshot(*form, kUnit, "refund-cheque");

    // Going back to the account brings the notice again, answered with OK here, and the longer
    // consent text that covers a failed transfer.
    ui->messageAnswers = {mrOk};
    page->cccbSelectSTUS2->SetCode("4");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Hint_ACCOUNT_PayBakTax"});
    EXPECT_TRUE(Shown(editors->cedtUploadData_ACCT_NO));
    EXPECT_TRUE(Shown(page->jdbchkREF_30MK_2D));
    EXPECT_EQ(page->jdbchkREF_30MK_2D->text(),
              QStringLiteral("如經國稅局核定退稅金額30元以下，且直撥不成功時，同意不領取退稅憑單(支票)。"));
    EXPECT_FALSE(Shown(page->msgBank2)) << "no tax is due";
    Holder();
    editors->cedtUploadData_BANK->SetText("012");
    editors->cjdbUploadData_BANK_TP->SetCode("B");
    editors->cedtUploadData_ACCT_NO->SetText("123456789012");
    SaveScreenshot(*form, kUnit, "refund-account");
}

} // namespace

namespace {

// The keyboard order of the transfer layout: holder, bank code, picker, account, consent and then
// the two buttons.
TEST_F(BarcodeFilingPageTest, TabVisitsTheEditorsThenTheButtons) {
    Open("", "1000", "0");
    Choose("2");
    // The code combos' parts carry no names of their own.
    std::vector<std::string> visited;
    // Keeps the named widgets inside the upload panel, each at its first visit, so a chain that
    // passes a widget twice still compares equal.
    for (const std::string& name : FocusChain(*form))
        if (!name.empty() && form->mpnlUploadData2->findChild<QWidget*>(QString::fromStdString(name)) &&
            std::find(visited.begin(), visited.end(), name) == visited.end())
            visited.push_back(name);
    const std::vector<std::string> expected = {"TntUploadData_IDN2",      "cedtUploadData_BANK2", "btnGetBank2",
                                               "cedtUploadData_ACCT_NO2", "chk30MK_forPayTran2D", "btnUpload2",
                                               "GradBtn4"};
    EXPECT_EQ(visited, expected);
}

} // namespace

namespace {

// Builds the record by hand instead of calling Open, which would store the method without an
// account and drop the notice checked here. Entering applies the method like a change, but the
// stored bank, account and holder have to survive it.
TEST_F(BarcodeFilingPageTest, EnteringThePageAppliesTheStoredMethodAndKeepsItsAccount) {
    Window();
    module->mpUploadData.ClearRecords();
    SetSingle(module->mpUploadData, {{"STUS", "2"},
                                     {"IDN", "A123456789"},
                                     {"BANK_TP", "B"},
                                     {"BANK", "012"},
                                     {"ACCT_NO", "123456789012"}});
    SetSingle(module->mpCalcAll, {{"Pay", "1000"}, {"PayBack", "0"}});
    form->ShowPageSilently(pgPage12);
    form->pgcMainChange();
    page = dynamic_cast<TBarcodeFilingPage*>(form->PageSteps(pgPage12));
    editors = AccountEditors(*form, true);
    ASSERT_TRUE(page && editors);
    EXPECT_TRUE(MessageShown("Hint_ACCOUNT_PayTax_2D")) << "the method's notice";
    EXPECT_EQ(editors->cedtUploadData_BANK->Text(), "012");
    EXPECT_EQ(editors->cedtUploadData_ACCT_NO->Text(), "123456789012");
    EXPECT_EQ(editors->pnlUploadData_IDN->text(), QStringLiteral("A123456789"));
    EXPECT_EQ(editors->TntUploadData_IDN->currentText(), QStringLiteral("王大明"));
    EXPECT_TRUE(Shown(page->msgBank2));
    EXPECT_EQ(page->labPlease2->text(), QStringLiteral("3.請按下鈕選取金融機構"));
    // The focus lands on a part inside the combo, hence the test for an ancestor and not for the
    // combo itself.
    QWidget* focused = QApplication::focusWidget();
    EXPECT_TRUE(focused && page->cccbSelectSTUS2->isAncestorOf(focused)) << "the method combo takes the focus";
}

} // namespace
