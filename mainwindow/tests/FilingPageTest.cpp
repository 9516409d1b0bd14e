// The internet filing page on the real frame and data module: what it shows
// for tax due, refunds and neither, for each method and login, the notices
// in the normal and the accessible version, the account of a download, the
// refund-account dialog before the upload, and the links.
#include "mainwindow/pages/filing/ZVRMainFilingPage.h"

#include "exchange/ServerAddresses.h"
#include "identity/widgets/ZVRPayBackAcc.h"
#include "mainwindow/NoticePanel.h"
#include "mainwindow/PageControl.h"
#include "mainwindow/TwoItemGroup.h"
#include "mainwindow/ZVRAccountEditors.h"
#include "mainwindow/pages/print/ZVRMainPrintPage.h"
#include "mainwindow/tests/PageFixture.h"
#include "printing/tests/RecordingTextDevice.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBCheckBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "returndata/CalcRecordAccess.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::Not;

namespace {

const std::string kUnit = "FilingPage";

// The fixture behind the tests below. Open writes the figures and the upload record, enters the
// page and sets page and editors, which stay null until then, so a test calls it before using
// either. Choose then changes the method as a user would, and the test compares Messages(), the
// captions and Shown() with what that method needs. State read at entry, such as LoginMode,
// AccessibleVersion and mpTmpUpload, has to be set before Open.
class FilingPageTest : public PageFixture {
protected:
    // OpenUrl is replaced by a recorder, so a click on a link adds its address to opened instead
    // of starting a browser. CardPayKind is global and one test sets it, so it is cleared here as
    // well as in the destructor.
    FilingPageTest() {
        AcceptedAddress();
        services.OpenUrl = [this](const std::string& url) { opened.push_back(url); };
        CardPayKind.clear();
    }
    // These globals outlive the window. Left set, AccessibleVersion would silence the notices of
    // the next test and CardPayKind "6" would suppress its cash notice.
    ~FilingPageTest() override {
        CardPayKind.clear();
        FileLoaded = false;
        AccessibleVersion = false;
    }

    // The return's figures and record, then the page entered as a click on its tab enters it.
    TFilingPage& Open(int64_t pay, int64_t payBack, FieldTexts upload = {}) {
        // A window already made by the test is kept, with whatever the test did to it.
        if (!form)
            Window();
        form->resize(1024, 740);
        // Kept in members because Figures may have to write the same values a second time further
        // down.
        pay_ = pay;
        payBack_ = payBack;
        upload_ = std::move(upload);
        // Calculating comes before Figures, so the amounts the test asked for replace the
        // calculated ones and not the reverse.
        CalculateAll(*module); // the persons of the return
        Figures();
        // The page is entered from another one, so SelectPage makes a real change of page and runs
        // the entry code. The silent step puts the window on pgPage11 first, whatever page it was
        // on.
        form->ShowPageSilently(pgPage11);
        EXPECT_TRUE(form->SelectPage(pgPage9));
        // Leaving a page may recompute the return: the figures again, and the entry.
        if (FieldAmount(module->mpCalcAll, "Pay") != Currency::FromUnits(pay) ||
            FieldAmount(module->mpCalcAll, "PayBack") != Currency::FromUnits(payBack)) {
            // The first entry worked with recomputed amounts, so its method lists may belong to
            // the wrong case, for example refund methods where the test asked for tax due. Writing
            // the amounts alone would not redo them, hence the whole entry again.
            Figures();
            form->ShowPageSilently(pgPage11);
            EXPECT_TRUE(form->SelectPage(pgPage9));
        }
        // The collected messages are printed on failure, because a notice raised at the entry is
        // the likeliest clue to why the page was not reached.
        EXPECT_EQ(form->pgcMain->ActivePageIndex(), pgPage9) << testing::PrintToString(Messages());
        page = FilingPage(*form);
        editors = AccountEditors(*form, false);
        // Notices of the entry are dropped, so Messages() starts with what the test does next.
        // Queued answers are not cleared here: those the entry did not use remain for later
        // notices.
        ui->messages.clear();
        return *page;
    }
    // Replaces the figures and the upload record together. With the default empty upload the
    // record carries no stored method, so the page chooses its own starting state.
    void Figures() {
        SetSingle(module->mpCalcAll, {{"Pay", std::to_string(pay_)}, {"PayBack", std::to_string(payBack_)}});
        SetSingle(module->mpUploadData, upload_);
    }

    // The user picks a method in the combo's list; the card notice is not read.
    void Choose(const char* method) {
        // Cleared before the change, so Messages() afterwards holds the notices of this choice
        // alone.
        ui->messages.clear();
        // The card method asks two things in turn. mrOk closes the first notice and mrNo declines
        // the second, where mrYes would go on to the payment site. Answers the test has queued
        // itself are left in place.
        if (std::string(method) == "5" && ui->messageAnswers.empty())
            ui->messageAnswers = {mrOk, mrNo};
        page->cccbSelectSTUS->SetCode(method);
    }
    // Visibility is taken relative to the upload panel, so the result does not depend on whether
    // the window itself is on screen. A control inside a hidden container still counts as hidden.
    bool Shown(QWidget* control) { return control->isVisibleTo(form->mpnlUploadData); }
    std::string Caption(QLabel* label) { return label->text().toStdString(); }
    // The codes keep the order of the list, so a comparison checks the sequence offered as well as
    // the choice.
    std::vector<std::string> ListCodes(TJDBCodeComboBox* combo) {
        std::vector<std::string> codes;
        for (const QString& code : combo->CodeIDList())
            codes.push_back(code.toStdString());
        return codes;
    }
    void Shot(const std::string& state) { EXPECT_TRUE(HasContent(SaveScreenshot(*form, kUnit, state))); }

    // What the page shows equals what the rules say of its values.
    void ExpectShowsRules() {
        // The rule function is applied to a copy of the present view and the result compared with
        // the controls. Since the copy starts from what is shown, a part the rule leaves alone
        // agrees by itself; a difference means that the page did not carry out a rule. Nothing is
        // written back to the page.
        FilingPageValues values = page->Values();
        FilingPageView expected = page->ReadView();
        ChangeFilingMethod(expected, values);
        const FilingPageView shown = page->ReadView();
        EXPECT_EQ(shown.step2.caption, expected.step2.caption);
        EXPECT_EQ(shown.step4.caption, expected.step4.caption);
        EXPECT_EQ(shown.rgPayBackSelect, expected.rgPayBackSelect);
        EXPECT_EQ(shown.accountEditors, expected.accountEditors);
        EXPECT_EQ(shown.uploadCaption, expected.uploadCaption);
    }

    // Addresses in the order they were opened, repeats included, so a test can tell one click from
    // two.
    std::vector<std::string> opened;
    // Both belong to the window. Open fetches them again after each entry.
    TFilingPage* page = nullptr;
    TZVRAccountEditors* editors = nullptr;

private:
    int64_t pay_ = 0, payBack_ = 0;
    FieldTexts upload_;
};

TEST_F(FilingPageTest, TaxDueOffersThePaymentMethodsEachWithItsControls) {
    // Set before Open because the kinds of instant payment are listed at the entry: this login
    // gets "1" and "7", the household login further down just "1".
    LoginMode = LoginModeCitizenCard;
    Open(12345, 0);
    // A positive Pay brings the payment methods. With Pay and PayBack both zero the list is "4",
    // "3" instead.
    EXPECT_EQ(ListCodes(page->cccbSelectSTUS), (std::vector<std::string>{"2", "I", "5", "6"}));
    EXPECT_EQ(page->cccbSelectSTUS->NamePart()->itemText(0), QStringLiteral("繳稅取款委託書(轉帳繳稅)"));
    EXPECT_EQ(ListCodes(page->cccbInstant), (std::vector<std::string>{"1", "7"}));
    EXPECT_EQ(Caption(page->Label52), "1.請點選繳稅方式");
    EXPECT_FALSE(Shown(page->Memo15));
    EXPECT_TRUE(Shown(page->MemoUploadMsg3));
    EXPECT_EQ(Named<TJDBEdit>(*form, "cedtCalcAll_Pay")->DisplayText(), QStringLiteral("12,345"));
    Shot("tax-due-entered");

    Choose("2");
    EXPECT_TRUE(Shown(editors->cedtUploadData_BANK));
    EXPECT_TRUE(Shown(page->msgBank));
    EXPECT_TRUE(Shown(page->chk30MK_forPayTran));
    EXPECT_EQ(Caption(page->labAccuIDN), "2.存款人姓名/身分證統一編（證）號");
    EXPECT_EQ(Caption(page->labPlease), "3.請按下鈕選取金融機構");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Hint_ACCOUNT_PayTax", "Hint_ACCOUNT_PayTax2",
                                                    "Hint_Upload_Account"}));
    ExpectShowsRules();
    Shot("method-2-transfer-mandate");

    Choose("I");
    EXPECT_EQ(page->cccbInstant->GetCode(), "1") << "the chip card when no kind was chosen";
    EXPECT_TRUE(Shown(page->cccbInstant));
    EXPECT_FALSE(Shown(editors->cedtUploadData_BANK));
    EXPECT_TRUE(Shown(page->rgPayBackSelect));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Hint_Online_PayTax"});
    ExpectShowsRules();
    Shot("method-I-chip-card");
    ui->messages.clear();
    // The kind changes while the method stays "I". Moving from "1" to "7" turns the depositor
    // label into a bold restriction and takes away the choice for a future refund.
    page->cccbInstant->SetCode("7");
    EXPECT_TRUE(page->labAccuIDN->font().bold());
    EXPECT_EQ(Caption(page->labAccuIDN), "限納稅義務人帳戶且即時扣款");
    EXPECT_FALSE(Shown(page->rgPayBackSelect));
    EXPECT_TRUE(Shown(page->jdbckREF_B_30_MK));
    EXPECT_TRUE(Messages().empty());
    Shot("method-I-savings-account");

    // The same answers Choose would supply, written out because both notices are checked here.
    ui->messageAnswers = {mrOk, mrNo};
    Choose("5");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Hint_CreditPay_over", "Hint_CreditPay_start"}));
    EXPECT_EQ(page->btnUpload->text(), QStringLiteral("取得信用卡授權及上傳申報資料"));
    // The longer caption needs a wider button, 305 instead of 170, and the label beside it must
    // move right so as not to be covered. Method "6" below checks that the width goes back.
    EXPECT_EQ(page->btnUpload->width(), 305);
    EXPECT_EQ(page->Label169->text(), QStringLiteral("須點選「取得信用卡授權及上傳申報資料」並傳送資料成功才完成申報作業"));
    EXPECT_GT(page->Label169->x(), page->btnUpload->geometry().right());
    EXPECT_TRUE(Shown(editors->TntUploadData_IDN));
    EXPECT_FALSE(Shown(editors->cedtUploadData_BANK));
    // The bold type set by kind "7" must not survive the change of method.
    EXPECT_FALSE(page->labAccuIDN->font().bold());
    ExpectShowsRules();
    Shot("method-5-credit-card");

    Choose("6");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Hint_Upload_PayCash"});
    EXPECT_EQ(page->btnUpload->width(), 170);
    EXPECT_TRUE(Shown(page->cccbSelectPay));
    // Two controls can edit BANK_TP, and the page binds one at a time. Under "6" the payment kind
    // holds the field and the account editor is unbound; going back to "2" swaps them. With both
    // bound, each could write over the other's value in the same field.
    EXPECT_EQ(page->cccbSelectPay->JDBDataField(), "BANK_TP");
    EXPECT_EQ(editors->cjdbUploadData_BANK_TP->JDBDataField(), "");
    EXPECT_TRUE(Shown(page->labTaxEnter2));
    EXPECT_TRUE(Shown(page->btnGetPayBackBank));
    ExpectShowsRules();
    Shot("method-6-general-payment");
    ui->messages.clear();
    // A kind within the general payment has its own notice and rewords the third step, so the
    // messages are cleared first to keep the notice of the method out of the comparison.
    page->cccbSelectPay->SetCode("2");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Hint_Upload_PayCash5"});
    EXPECT_EQ(Caption(page->labPlease), "3.如日後有核定退稅款，同意採取轉帳者，請按\"輸入退稅帳號\"鈕填寫");

    Choose("2");
    EXPECT_EQ(editors->cjdbUploadData_BANK_TP->JDBDataField(), "BANK_TP") << "bound again";
    EXPECT_EQ(page->cccbSelectPay->JDBDataField(), "");
}

TEST_F(FilingPageTest, TheAtmKindShowsTheInstructions) {
    Open(12345, 0, {{"STUS", "6"}});
    // Global, and set before the kind is chosen because the instructions are produced during that
    // change. It is emptied again at the end of the test.
    TaxOfficeAtmCode = "03101";
    std::vector<std::string> lines;
    // The page takes ownership of the device and may destroy it before SetCode returns. Kept
    // therefore copies its text into lines from its destructor, and lines must outlive the device.
    page->MakeAtmPrinter = [&lines] {
        struct Kept : RecordingDevice {
            std::vector<std::string>* kept;
            ~Kept() override { *kept = Utf8(); }
        };
        auto device = std::make_unique<Kept>();
        device->kept = &lines;
        return std::unique_ptr<TTextDevice>(std::move(device));
    };
    // One answer for each question, used in order: the first refuses, the second confirms.
    ui->messageAnswers = {mrNo, mrOk};
    page->cccbSelectPay->SetCode("3");
    ASSERT_GE(ui->messages.size(), 1u);
    // Only the start is compared, since more text may follow the key of the notice.
    EXPECT_EQ(ui->messages[0].text.find("Hint_ATM_PayTax"), 0u);
    EXPECT_THAT(lines, Contains("        *銀行、農會及信用合作社：10123456789"));
    TaxOfficeAtmCode.clear();
}

TEST_F(FilingPageTest, NeitherTaxNorRefundOffersTheRefundMethods) {
    LoginMode = LoginModeCitizenCard;
    Open(0, 0);
    EXPECT_EQ(ListCodes(page->cccbSelectSTUS), (std::vector<std::string>{"4", "3"}));
    // With nothing to pay there is no instant payment, so that list is empty rather than merely
    // hidden.
    EXPECT_TRUE(ListCodes(page->cccbInstant).empty());
    EXPECT_EQ(Caption(page->Label52), "1.請點選退稅方式");
    EXPECT_TRUE(Shown(page->Memo15));
    EXPECT_EQ(page->MemoUploadMsg->toPlainText().split('\n').last(), QStringLiteral("  日期106年7月31日"));
    EXPECT_EQ(page->cccbSelectSTUS->GetCode(), "4") << "nothing due: the refund into an account";
    Shot("nothing-due-entered");

    // The entry has already selected "4", so the test goes through "3" to make the choice of "4" a
    // real change that runs the rules and shows its notice.
    Choose("3");
    Choose("4");
    EXPECT_TRUE(Shown(editors->cedtUploadData_BANK));
    EXPECT_FALSE(Shown(page->msgBank)) << "no tax to debit";
    EXPECT_TRUE(Shown(page->jdbckREF_B_30_MK));
    EXPECT_EQ(page->jdbckREF_B_30_MK->text(),
              QStringLiteral("如經國稅局核定退稅金額30元以下，且無法直撥時，同意不領取退稅憑單(支票)。"));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Hint_ACCOUNT_PayBakTax"});
    Shot("method-4-refund-account");

    // A cheque needs no account, so the bank editor and the depositor label go, the upload becomes
    // step 2, and the wording of the consent loses its condition about a failed transfer.
    Choose("3");
    EXPECT_FALSE(Shown(editors->cedtUploadData_BANK));
    EXPECT_FALSE(Shown(page->labAccuIDN));
    EXPECT_EQ(page->jdbckREF_B_30_MK->text(), QStringLiteral("如經國稅局核定退稅金額30元以下同意不領取退稅憑單(支票)。"));
    EXPECT_EQ(Caption(page->Label51), "2.請按下鈕上傳申報資料");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Hint_Normal_PayTax"});
    Shot("method-3-refund-cheque");
}

TEST_F(FilingPageTest, AHouseholdLoginOffersTheChipCardOnly) {
    LoginMode = LoginModeHousehold;
    Open(500, 0);
    EXPECT_EQ(ListCodes(page->cccbInstant), std::vector<std::string>{"1"});
}

TEST_F(FilingPageTest, NothingToRefundLeavesOnlyTheUploadHint) {
    // The nothing-due notice, then the card notices of the entry's completion.
    ui->messageAnswers = {mrOk, mrOk, mrNo};
    // A PayBack of -1 is the case without a refund. It differs from 0, where the refund methods
    // are still offered: here the chooser, its label and the memo are hidden. The stored "5" is
    // applied all the same, which the caption of the upload button shows.
    Open(0, -1, {{"STUS", "5"}});
    EXPECT_FALSE(Shown(page->cccbSelectSTUS));
    EXPECT_FALSE(Shown(page->MemoUploadMsg));
    EXPECT_FALSE(Shown(page->Label52));
    EXPECT_EQ(page->btnUpload->text(), QStringLiteral("取得信用卡授權及上傳申報資料")) << "the stored method applied";
}

TEST_F(FilingPageTest, TheEntryAppliesTheStoredMethodAndFocusesIt) {
    ui->messageAnswers = {mrOk, mrOk, mrOk};
    Open(12345, 0, {{"STUS", "2"}, {"IDN", "Z999999999"}});
    EXPECT_TRUE(Shown(page->msgBank)) << "the change ran at the completion";
    EXPECT_TRUE(Shown(page->chk30MK_forPayTran));
    // The stored depositor is not among the persons of the return. Both the code and the index of
    // the visible list must be empty, or the page would show one person and hold another.
    EXPECT_EQ(editors->dbccUploadData_IDN->GetCode(), "") << "a depositor the list lacks is dropped";
    EXPECT_EQ(editors->TntUploadData_IDN->currentIndex(), -1);
    // The combo is made of several widgets and the focus sits in one inside it, so the test asks
    // for an ancestor and not for the combo itself.
    EXPECT_TRUE(page->cccbSelectSTUS->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(FilingPageTest, TheAccessibleVersionExplainsOnlyWhenAsked) {
    AccessibleVersion = true;
    // The entry asks several questions in this version. Leftover answers are removed after Open so
    // that they cannot serve a later notice.
    ui->messageAnswers = {mrYes, mrOk, mrYes, mrOk};
    Open(12345, 0);
    ui->messageAnswers.clear();
    EXPECT_TRUE(Shown(page->Button4)) << form->pgcMain->ActivePageIndex() << testing::PrintToString(Messages());
    Choose("2");
    // Choosing a method stays silent here. Button4 then gives the same notices, in the same order,
    // as the normal version shows on the change itself.
    EXPECT_TRUE(Messages().empty());
    Click(page->Button4);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Hint_ACCOUNT_PayTax", "Hint_ACCOUNT_PayTax2",
                                                    "Hint_Upload_Account"}));
    // Choose empties the messages, so the second click must explain the method now selected and
    // not repeat the three notices of "2".
    Choose("I");
    EXPECT_TRUE(Messages().empty());
    Click(page->Button4);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Hint_Online_PayTax"});
}

TEST_F(FilingPageTest, AGeneralPaymentAfterACardAuthorisationSkipsTheCashNotice) {
    Open(12345, 0);
    // Set after Open and before the choice, because the change handler looks at it when it decides
    // whether to show the cash notice.
    CardPayKind = "6";
    Choose("6");
    EXPECT_THAT(Messages(), Not(Contains("Hint_Upload_PayCash")));
}

TEST_F(FilingPageTest, AnAccountStoredForAnotherMethodIsEmptiedTheMandatesKeepTheirs) {
    // The account was stored under "6". Under "2" it would be taken for the account to debit, so
    // the change empties bank and number.
    Open(12345, 0, {{"STUS", "6"}, {"BANK_TP", "B"}, {"BANK", "012"}, {"ACCT_NO", "123456789012"}});
    Choose("2");
    EXPECT_EQ(editors->cedtUploadData_BANK->Text(), "");
    EXPECT_EQ(editors->cedtUploadData_ACCT_NO->Text(), "");

    SetSingle(module->mpUploadData, {{"STUS", "2"}, {"BANK_TP", "B"}, {"BANK", "012"}, {"ACCT_NO", "123456789012"}});
    // SetSingle changes the record alone; ResetData brings it into the controls. Without it the
    // editors would still hold the emptied account of the first half.
    form->mpnlUploadData->ResetData();
    // The way through "4" and back shows that an account stored under "2" survives a switch
    // between the two methods that use an account.
    Choose("4");
    Choose("2");
    EXPECT_EQ(editors->cedtUploadData_BANK->Text(), "012");
    EXPECT_EQ(editors->cedtUploadData_ACCT_NO->Text(), "123456789012");
}

TEST_F(FilingPageTest, TheDownloadedAccountIsPostedWithTheBanksHeadOffice) {
    // Filled before Open, since the entry decides whether the button for the downloaded account is
    // offered. Open writes the upload record but leaves this one alone.
    SetSingle(module->mpTmpUpload,
              {{"IDN", "A123456789"}, {"BANK_TP", "B"}, {"BANK", "0123456"}, {"ACCT_NO", "123456789012"}});
    Open(12345, 0, {{"STUS", "2"}});
    ASSERT_TRUE(Shown(page->btnDnldAccn));
    Shot("downloaded-account-offered");
    Click(page->btnDnldAccn);
    // The downloaded bank "0123456" is split: its first three digits, "012", become BANK and the
    // full code is kept in DL_BANK.
    EXPECT_EQ(TrimmedField(module->mpUploadData, "BANK"), "012");
    EXPECT_EQ(TrimmedField(module->mpUploadData, "DL_BANK"), "0123456");
    EXPECT_EQ(TrimmedField(module->mpUploadData, "ACCT_NO"), "123456789012");
    // Posting the account must leave the method as it was and change the existing record. A second
    // record would show in the count checked at the end.
    EXPECT_EQ(TrimmedField(module->mpUploadData, "STUS"), "2");
    EXPECT_EQ(editors->cedtUploadData_BANK->Text(), "012");
    EXPECT_EQ(editors->pnlUploadData_IDN->text(), QStringLiteral("A123456789"));
    EXPECT_EQ(module->mpUploadData.GetRecordCount(), 1);
}

TEST_F(FilingPageTest, TheRefundAccountDialogFillsTheHiddenEditsThenTheUploadRuns) {
    Open(12345, 0);
    Choose("6");
    ASSERT_TRUE(Shown(page->btnGetPayBackBank));
    std::vector<FilingPageValues> uploads;
    // Starts as true, so the check below also fails if the upload action is never run.
    bool dialogOpenAtUpload = true;
    FilingPageUploadAction(*form) = [&](const FilingPageValues& values) {
        uploads.push_back(values);
        dialogOpenAtUpload = false;
        // The search goes through all living widgets, hidden ones included, so a dialog that was
        // closed but not yet destroyed would still be found.
        for (QWidget* window : QApplication::allWidgets())
            dialogOpenAtUpload = dialogOpenAtUpload || dynamic_cast<TfrmZVRPayBackAcc*>(window);
    };
    std::string depositor;
    // Installed before the click, because the click does not return until the dialog is closed.
    // The function runs while the dialog is open and has to close it.
    DialogAnswerer answer({}, [&](QWidget& shown) {
        auto& dialog = dynamic_cast<TfrmZVRPayBackAcc&>(shown);
        dialog.TntUploadData_IDN->setCurrentIndex(0);
        // The handler is called directly after the index is set, so the depositor is taken over as
        // after a pick by the user.
        dialog.TntUploadData_IDNChange(0);
        dialog.cjdbUploadData_BANK_TP->SetCode("B");
        // Focus first: the bank code is typed key by key and not set as a value.
        dialog.cedtUploadData_BANK->setFocus();
        TypeText(dialog.cedtUploadData_BANK, "004");
        dialog.cedtUploadData_ACCT_NO->SetText("123456789012");
        dialog.chkREF_30MK->setChecked(true);
        SaveScreenshot(dialog, kUnit, "refund-account-dialog");
        // Read while the dialog exists. The expected depositor depends on the persons of the
        // return, so it is taken from here and not written as a constant.
        depositor = dialog.Account().idn;
        Click(dialog.btnAccUpload);
        // A refused account leaves the dialog open, and the click that opened it would wait for
        // ever. Rejecting it turns the hang into a failed test.
        if (dialog.result() != QDialog::Accepted) {
            ADD_FAILURE() << "the dialog refused the account: " << testing::PrintToString(Messages());
            dialog.reject();
        }
    });
    Click(page->btnGetPayBackBank);
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(page->jdbeBackBankTp->Text(), "B");
    EXPECT_EQ(page->jdbeBackBank->Text(), "004");
    EXPECT_EQ(page->jdbeBackAccNo->Text(), "123456789012");
    EXPECT_FALSE(depositor.empty());
    EXPECT_EQ(page->jdbeBackIDN->Text(), depositor);
    EXPECT_TRUE(page->jdbckREF_B_30_MK->isChecked());
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_FALSE(dialogOpenAtUpload) << "the dialog closed before the upload";
    // The action must receive the values after the dialog has filled the page. An empty bank here
    // would mean they were read too early.
    EXPECT_EQ(uploads[0].backBank, "004");
    EXPECT_TRUE(uploads[0].ref30);
    EXPECT_EQ(uploads[0].method, "6");
}

TEST_F(FilingPageTest, TheRefundDialogCancelledRunsNothingTheButtonWithoutActionNeither) {
    Open(12345, 0);
    Choose("5");
    int uploads = 0;
    FilingPageUploadAction(*form) = [&](const FilingPageValues&) { ++uploads; };
    {
        // The answerer presses btn2, which leaves the dialog without an account. The block ends
        // its life before the upload button is clicked.
        DialogAnswerer answer("btn2");
        Click(page->btnGetPayBackBank);
    }
    EXPECT_EQ(uploads, 0);
    EXPECT_EQ(page->jdbeBackBank->Text(), "");
    Click(page->btnUpload);
    EXPECT_EQ(uploads, 1);
    // With no action set, the upload button does nothing and shows no message.
    FilingPageUploadAction(*form) = nullptr;
    ui->messages.clear();
    Click(page->btnUpload);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(FilingPageTest, TheConsentTickedInTheRefundDialogStaysWhenItIsLeft) {
    Open(12345, 0);
    Choose("5");
    int uploads = 0;
    FilingPageUploadAction(*form) = [&](const FilingPageValues&) { ++uploads; };
    ASSERT_FALSE(page->jdbckREF_B_30_MK->isChecked());
    // The second round depends on the first. The page starts unticked, so round one opens unticked
    // and leaves ticked; round two opens ticked and leaves unticked. One click toggles the box
    // each time, and the page must follow although the dialog was left through btn2.
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked ? "ticked" : "unticked");
        DialogAnswerer answer({}, [&](QWidget& shown) {
            auto& dialog = dynamic_cast<TfrmZVRPayBackAcc&>(shown);
            EXPECT_EQ(dialog.chkREF_30MK->isChecked(), !ticked) << "the dialog starts from the page";
            Click(dialog.chkREF_30MK);
            if (ticked)
                SaveScreenshot(dialog, kUnit, "refund-consent-ticked");
            Click(dialog.btn2);
        });
        Click(page->btnGetPayBackBank);
        ASSERT_TRUE(answer.Answered());
        EXPECT_EQ(page->jdbckREF_B_30_MK->isChecked(), ticked);
        EXPECT_EQ(page->jdbeBackBank->Text(), "") << "nothing else is copied after 離開";
    }
    EXPECT_EQ(uploads, 0);
    FilingPageUploadAction(*form) = nullptr;
}

TEST_F(FilingPageTest, TheFutureRefundMethodAndItsConsentMirror) {
    ui->messageAnswers = {mrOk, mrNo};
    Open(12345, 0, {{"STUS", "5"}, {"REF_STUS", "3"}, {"REF_B_30_MK", "1"}});
    // The positions and the stored codes run in opposite directions: item 0 stands for "4", the
    // account, and item 1 for "3", the cheque.
    EXPECT_EQ(page->rgPayBackSelect->ItemIndex(), 1) << "REF_STUS 3: the cheque";
    Choose("6");
    ASSERT_TRUE(Shown(page->chk30MK_forPay));
    EXPECT_TRUE(page->chk30MK_forPay->isChecked());
    // Unticking the box of the general payment must also clear the bound consent box, so that the
    // two never disagree.
    Click(page->chk30MK_forPay);
    EXPECT_FALSE(page->jdbckREF_B_30_MK->isChecked());
    // Choosing the account replaces the consent box by the button for entering the refund account;
    // choosing the cheque again takes the button away.
    Click(page->rgPayBackSelect->Item(0), QPoint(8, 11));
    EXPECT_EQ(page->jdbeREF_STUS->Text(), "4");
    EXPECT_FALSE(Shown(page->chk30MK_forPay));
    EXPECT_TRUE(Shown(page->btnGetPayBackBank));
    Click(page->rgPayBackSelect->Item(1), QPoint(8, 11)); // on the round mark
    EXPECT_EQ(page->jdbeREF_STUS->Text(), "3");
    EXPECT_FALSE(Shown(page->btnGetPayBackBank));
}

TEST_F(FilingPageTest, TheQueryButtonsShowTheNoticeAndOpenTheQueryPage) {
    Open(12345, 0);
    Click(page->GradBtn7);
    // The print page is reached through the frame without being opened. Its button leads to the
    // same query, so one click on each page gives the address and the notice twice.
    auto* printPage = dynamic_cast<TPrintPage*>(form->PageSteps(pgPage10));
    ASSERT_TRUE(printPage);
    EXPECT_EQ(printPage->GradBtn6->text(), QStringLiteral("查詢是否完成申報"));
    Click(printPage->GradBtn6);
    const std::string query = TaxWebPage("/info_ZQX_search.html?id=1#");
    EXPECT_EQ(opened, (std::vector<std::string>{query, query}));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"注意！需先連線至網際網路，才能查詢是否完成申報。",
                                                    "注意！需先連線至網際網路，才能查詢是否完成申報。"}));
    Choose("6");
    opened.clear();
    Click(page->labTaxEnter2);
    EXPECT_EQ(opened, std::vector<std::string>{ServerAddresses.TaxPortal});
}

TEST_F(FilingPageTest, TheCardNoticeOpensThePaymentSite) {
    Open(12345, 0);
    // mrYes to the second notice accepts the way to the payment site. Choose keeps these answers
    // because the queue is not empty. The answerer must exist before the choice, since the dialog
    // opens during it.
    ui->messageAnswers = {mrOk, mrYes};
    DialogAnswerer answer("btn2");
    Choose("5");
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(opened, std::vector<std::string>{ServerAddresses.PaymentSite});
}

TEST_F(FilingPageTest, ValuesAndViewGoToTheControlsAndBack) {
    Open(12345, 0, {{"STUS", "2"}});
    FilingPageValues values = page->Values();
    values.method = "6";
    values.general = "3";
    values.refund = 1;
    values.refStus = "3";
    values.ref30 = values.ref30ForPay = true;
    values.certLottery = true;
    values.backIdn = "A123456789";
    values.backBankTp = "B";
    values.backBank = "004";
    values.backAcctNo = "123456789012";
    values.bankTp = "C";
    values.bank = "1040029";
    values.acctNo = "12345678";
    ui->messages.clear();
    // ShowValues fills the controls without running their handlers. If they ran, choosing "6"
    // would raise its notice and could empty the account just written.
    page->ShowValues(values);
    EXPECT_TRUE(Messages().empty()) << "no handler of the page runs";
    const FilingPageValues back = page->Values();
    EXPECT_EQ(back.method, "6");
    EXPECT_EQ(back.general, "3");
    EXPECT_EQ(back.refund, 1);
    EXPECT_EQ(back.refStus, "3");
    EXPECT_TRUE(back.ref30 && back.ref30ForPay && back.certLottery);
    // Not set above, so it must come back unticked: the three consent boxes are carried
    // separately.
    EXPECT_FALSE(back.ref30ForPayTran);
    EXPECT_EQ(back.backBank, "004");
    EXPECT_EQ(back.bank, "1040029");
    EXPECT_EQ(back.acctNo, "12345678");
    EXPECT_EQ(back.Pay, Currency::FromUnits(12345));
    // The method in the controls is now "6" while the stored one is still "2", so showing values
    // does not post them to the record.
    EXPECT_EQ(back.storedMethod, "2");

    // Starts from the present view, so the parts not set below keep their state. The mixture is
    // not one a method would produce; the test is about each property reaching its control and
    // being read back.
    FilingPageView view = page->ReadView();
    view.step2 = {"限納稅義務人帳戶且即時扣款", true, true};
    view.step3 = {"3.x", false, false};
    view.rgPayBackSelect = view.btnGetPayBackBank = view.taxPortal = view.ref30Box = true;
    view.ref30Caption = "如經國稅局核定退稅金額30元以下同意不領取退稅憑單(支票)。";
    view.uploadCaption = "取得信用卡授權及上傳申報資料";
    view.uploadWidth = 305;
    view.selectPay = view.selectPayBound = true;
    view.accountEditors = view.btnGetBank = false;
    view.nameChooser = view.idPanel = true;
    view.memoUploadLines = {"a", "b"};
    page->ShowView(view);
    const FilingPageView shown = page->ReadView();
    EXPECT_EQ(shown.step2.caption, view.step2.caption);
    EXPECT_TRUE(shown.step2.shown && shown.step2.bold);
    EXPECT_FALSE(shown.step3.shown);
    EXPECT_TRUE(shown.rgPayBackSelect && shown.btnGetPayBackBank && shown.taxPortal && shown.ref30Box);
    EXPECT_EQ(shown.ref30Caption, view.ref30Caption);
    EXPECT_EQ(shown.uploadCaption, view.uploadCaption);
    EXPECT_EQ(shown.uploadWidth, 305);
    EXPECT_TRUE(shown.selectPay && shown.selectPayBound);
    EXPECT_FALSE(shown.accountEditors || shown.btnGetBank);
    EXPECT_TRUE(shown.nameChooser && shown.idPanel);
    EXPECT_EQ(shown.memoUploadLines, view.memoUploadLines);
}

TEST_F(FilingPageTest, TheTabOrder) {
    Open(12345, 0, {{"STUS", "2"}});
    Choose("2");
    // The starting point of the walk is fixed here, as the entry or the choice may have put the
    // focus elsewhere.
    page->cccbSelectSTUS->SetFocus();
    const std::vector<std::string> chain = FocusChain(*form->mpnlUploadData);
    std::vector<std::string> named;
    // Widgets without a name, such as inner parts of composite controls, are left out. The list
    // therefore proves the order of the named controls, not that nothing lies between them.
    for (const std::string& name : chain)
        if (!name.empty())
            named.push_back(name);
    EXPECT_EQ(named, (std::vector<std::string>{"TntUploadData_IDN", "cedtUploadData_BANK", "btnGetBank",
                                               "cedtUploadData_ACCT_NO", "chk30MK_forPayTran", "btnUpload",
                                               "GradBtn7"}));
}

} // namespace
