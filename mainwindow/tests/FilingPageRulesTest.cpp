// The rules of the filing page: what a reset and a method choice show, the
// lists of a login, the notices, the future refund method, the account of a
// download; and the ATM instructions: the machine numbers of an ID, the
// amount after an earlier card payment, and the sheet on a recording device.
#include "mainwindow/ZVRFilingPageRules.h"

#include "helpers/CusDialog.h"
#include "helpers/ZVRLoginState.h"
#include "printing/tests/RecordingTextDevice.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;

namespace {

// Tests the filing page's rules without a window. The page rules read the amounts and choices in
// FilingPageValues and write what is to be seen into FilingPageView; some also correct the values,
// for instance by filling in a default kind or emptying an account. Pay and PayBack decide between
// the tax side, the refund side and a page without a choice of method. The ATM tests at the end
// work on a data module instead, with scripted message answers and a recording device in the
// printer's place.
Currency Units(int64_t n) { return Currency::FromUnits(n); }

// Keeps the order of the items, so a comparison checks the sequence of the list as well as its
// content.
std::vector<std::string> Codes(const std::vector<FilingListItem>& items) {
    std::vector<std::string> codes;
    for (const FilingListItem& item : items)
        codes.push_back(item.code);
    return codes;
}

std::vector<std::string> Keys(const std::vector<FilingNotice>& notices) {
    std::vector<std::string> keys;
    for (const FilingNotice& notice : notices)
        keys.push_back(notice.key);
    return keys;
}

// The chosen method starts out equal to the stored one. A test of a new choice sets method
// afterwards and leaves storedMethod alone, since some rules compare the two.
FilingPageValues Figures(int64_t pay, int64_t payBack, const std::string& stored = {}) {
    FilingPageValues v;
    v.Pay = Units(pay);
    v.PayBack = Units(payBack);
    v.recordExists = true;
    v.storedMethod = stored;
    v.method = stored;
    v.loginMode = LoginModeHousehold;
    return v;
}

TEST(FilingPageReset, ListsHintsAndMemosBySignOfPayAndPayBack) {
    struct Row {
        int64_t pay, payBack;
        const char* stored;
        const char* storedInstant;
        std::vector<std::string> methods;
        const char* step1;
        bool step2, step3;
        const char* step4; // expected when not empty
        bool memo15, editors, methodCombo;
    };
    // A positive Pay lists the tax methods. With Pay zero, a PayBack of zero or more lists the
    // refund methods, and a negative one lists none and hides the choice. The stored method
    // matters as well: with both amounts zero, a stored "0" shows the account editors and an empty
    // one does not.
    const Row rows[] = {
        {1200, 0, "2", "", {"2", "I", "5", "6"}, "1.請點選繳稅方式", true, true, "", false, true, true},
        {1200, 0, "5", "", {"2", "I", "5", "6"}, "1.請點選繳稅方式", true, false, "", false, false, true},
        {1200, 0, "I", "1", {"2", "I", "5", "6"}, "1.請點選繳稅方式", false, false, "2.請按下鈕上傳申報資料", false,
         false, true},
        {0, 0, "", "", {"4", "3"}, "1.請點選退稅方式", true, true, "", true, false, true},
        {0, 0, "0", "", {"4", "3"}, "1.請點選退稅方式", true, true, "", true, true, true},
        {0, 500, "3", "", {"4", "3"}, "1.請點選退稅方式", false, true, "", true, false, true},
        {0, -1, "5", "", {}, "", false, true, "4.請按下鈕開始”信用卡繳稅”及上傳申報資料", false, false, false},
        {0, -1, "6", "", {}, "", false, true, "4.請按下鈕上傳申報資料", false, false, false},
        {0, -1, "2", "", {}, "", false, false, "請按下鈕上傳申報資料", false, false, false},
    };
    for (const Row& row : rows) {
        FilingPageValues v = Figures(row.pay, row.payBack, row.stored);
        v.storedInstant = row.storedInstant;
        v.method = row.stored;
        FilingPageView view;
        ResetFilingPage(view, v);
        const std::string where = std::to_string(row.pay) + "/" + std::to_string(row.payBack) + " " + row.stored;
        EXPECT_EQ(Codes(view.methodList), row.methods) << where;
        EXPECT_EQ(view.methodCombo, row.methodCombo) << where;
        EXPECT_EQ(view.step1.shown, row.methodCombo) << where;
        // Where the method choice is hidden the row gives no caption, so there is nothing to
        // compare.
        if (row.methodCombo)
            EXPECT_EQ(view.step1.caption, row.step1) << where;
        EXPECT_EQ(view.step2.shown, row.step2) << where;
        EXPECT_EQ(view.step3.shown, row.step3) << where;
        // Tests the first character: an empty text in the row means that the caption is not
        // checked.
        if (*row.step4)
            EXPECT_EQ(view.step4.caption, row.step4) << where;
        EXPECT_EQ(view.memo15, row.memo15) << where;
        EXPECT_EQ(view.accountEditors, row.editors) << where;
        EXPECT_EQ(view.memoUploadMsg, row.methodCombo) << where;
    }
}

TEST(FilingPageReset, TheMemoSpeaksOfCardsForTaxAndOfTheRefundDateOtherwise) {
    FilingPageValues tax = Figures(1200, 0, "2"), refund = Figures(0, 300, "4");
    // Both sides get an account number, since the download button depends on it and not on the
    // side.
    tax.downloadedAccountNo = refund.downloadedAccountNo = "123";
    FilingPageView taxView, refundView;
    ResetFilingPage(taxView, tax);
    ResetFilingPage(refundView, refund);
    EXPECT_EQ(taxView.memoUploadLines.back(), "　者，請向發卡銀行取消授權。");
    EXPECT_EQ(refundView.memoUploadLines.back(), "  日期106年7月31日");
    EXPECT_TRUE(taxView.btnDnldAccn);
    EXPECT_TRUE(refundView.btnDnldAccn);
    EXPECT_EQ(taxView.step2.caption, "2.存款人姓名/國民身分證統一編號");
    EXPECT_EQ(refundView.step2.caption, "2.國民身分證統一編號/存款人姓名");
    // The same view is reset a second time without the number. The button has to disappear, so a
    // reset must also take back what an earlier one showed.
    tax.downloadedAccountNo.clear();
    ResetFilingPage(taxView, tax);
    EXPECT_FALSE(taxView.btnDnldAccn);
}

TEST(FilingPageLists, TheSavingsAccountKindNeedsACardOrCertificateLogin) {
    // The first argument of the list functions is the side, 1 for tax and 2 for refund. The refund
    // side has no instant kinds whatever the login.
    const std::pair<int, std::vector<std::string>> rows[] = {
        {LoginModeHousehold, {"1"}},
        {LoginModeHealthCard, {"1"}},
        {LoginModeCitizenCard, {"1", "7"}},
        {LoginModeFinancialCert, {"1", "7"}},
    };
    for (const auto& [mode, kinds] : rows) {
        EXPECT_EQ(Codes(InstantKindList(1, mode)), kinds) << mode;
        EXPECT_TRUE(InstantKindList(2, mode).empty()) << mode;
    }
    EXPECT_EQ(FilingMethodList(1)[0].name, "繳稅取款委託書(轉帳繳稅)");
    EXPECT_EQ(FilingMethodList(2)[0].name, "直撥(轉帳)退稅");
    EXPECT_EQ(InstantKindList(1, LoginModeCitizenCard)[1].name, "活期（儲蓄）存款帳戶繳稅");
}

TEST(FilingPageMethod, EachMethodShowsItsControls) {
    struct Row {
        const char* method;
        int64_t pay, payBack;
        const char* instant;
        bool editors, rg, getPayBack, selectPay, portal, ref30Box, instantCombo, step2, step3;
        const char* step2Caption;
        const char* step4;
        const char* upload;
        int width;
    };
    const Row rows[] = {
        {"2", 1200, 0, "", true, false, false, false, false, false, false, true, true,
         "2.存款人姓名/身分證統一編（證）號", "4.請按下鈕上傳申報資料", "申報資料上傳", 170},
        {"I", 1200, 0, "", false, true, true, false, false, false, true, false, false, "",
         "2.請按下鈕上傳申報資料", "申報資料上傳", 170},
        {"I", 1200, 0, "7", false, false, false, false, false, true, true, true, false, "限納稅義務人帳戶且即時扣款",
         "2.請按下鈕上傳申報資料", "申報資料上傳", 170},
        {"5", 1200, 0, "", false, true, true, false, false, false, false, true, false,
         "2.持卡人姓名/國民身分證統一編號", "3.請按下鈕開始\"信用卡繳稅\"及上傳申報資料", "取得信用卡授權及上傳申報資料",
         305},
        {"6", 1200, 0, "", false, true, true, true, true, false, false, true, false, "2.請選擇一般繳稅之方式",
         "3.請按下鈕上傳申報資料", "申報資料上傳", 170},
        {"4", 0, 300, "", true, false, false, false, false, true, false, true, true,
         "2.存款人姓名/身分證統一編（證）號", "4.請按下鈕上傳申報資料", "申報資料上傳", 170},
        {"3", 0, 300, "", false, false, false, false, false, true, false, false, true, "",
         "2.請按下鈕上傳申報資料", "申報資料上傳", 170},
    };
    for (const Row& row : rows) {
        // No method and no account are stored, so the rule that empties another method's account
        // cannot interfere with these rows.
        FilingPageValues v = Figures(row.pay, row.payBack, "");
        v.method = row.method;
        v.instant = row.instant;
        // Item 0 of the refund choice is the one that offers the button for entering a refund
        // account; with item 1 the getPayBack column would be false throughout.
        v.refund = 0;
        FilingPageView view;
        ChangeFilingMethod(view, v);
        const std::string where = std::string(row.method) + row.instant;
        EXPECT_EQ(view.accountEditors, row.editors) << where;
        EXPECT_EQ(view.rgPayBackSelect, row.rg) << where;
        EXPECT_EQ(view.btnGetPayBackBank, row.getPayBack) << where;
        EXPECT_EQ(view.selectPay, row.selectPay) << where;
        EXPECT_EQ(view.selectPayBound, row.selectPay) << where;
        EXPECT_EQ(view.taxPortal, row.portal) << where;
        EXPECT_EQ(view.ref30Box, row.ref30Box) << where;
        EXPECT_EQ(view.instantCombo, row.instantCombo) << where;
        EXPECT_EQ(view.step2.shown, row.step2) << where;
        EXPECT_EQ(view.step3.shown, row.step3) << where;
        // A caption is compared only while its step is shown; the rows leave it empty otherwise.
        if (row.step2)
            EXPECT_EQ(view.step2.caption, row.step2Caption) << where;
        EXPECT_EQ(view.step4.caption, row.step4) << where;
        EXPECT_EQ(view.uploadCaption, row.upload) << where;
        EXPECT_EQ(view.uploadWidth, row.width) << where;
        // The method is a single character, so finding it in "43" means that it is one of the two
        // refund methods.
        EXPECT_EQ(view.memo15, std::string("43").find(row.method) != std::string::npos) << where;
    }
}

TEST(FilingPageMethod, TheKindsOfTheInstantDebit) {
    FilingPageValues v = Figures(1200, 0);
    v.method = "I";
    FilingPageView view;
    // The values are passed to be changed as well as read: the rule writes the missing kind back
    // into v.
    ChangeFilingMethod(view, v);
    EXPECT_EQ(v.instant, "1") << "no kind yet: the chip card";
    v.instant = "7";
    // Sets the refund item that the savings account does not allow, so that the next call has
    // something to correct.
    v.refund = 1;
    ApplyInstantKind(view, v);
    EXPECT_EQ(v.refund, 0) << "the savings account refunds into an account";
    EXPECT_TRUE(view.step2.bold);
    EXPECT_FALSE(view.step3.shown);
    EXPECT_EQ(view.step3.caption, "選擇\"活期（儲蓄）存款帳戶繳稅\"後，請按\"申報資料上傳\"鈕");
    EXPECT_EQ(view.ref30Caption, "如經國稅局核定退稅金額30元以下，且直撥不成功時，同意不領取退稅憑單(支票)。");
}

TEST(FilingPageMethod, TheDepositorsAndTheConsentsOfTheAccountMethods) {
    FilingPageValues tax = Figures(1200, 0), refund = Figures(0, 300);
    tax.method = "2";
    // The consent is given only on the tax side. There method 2 shows its own check box, which
    // mirrors ref30, and the general consent box stays hidden.
    tax.ref30 = true;
    refund.method = "4";
    FilingPageView taxView, refundView;
    ChangeFilingMethod(taxView, tax);
    ChangeFilingMethod(refundView, refund);
    EXPECT_EQ(taxView.depositors, FilingDepositors::TaxpayerAndSpouse);
    EXPECT_TRUE(taxView.msgBank);
    EXPECT_TRUE(taxView.chk30ForPayTran);
    EXPECT_TRUE(tax.ref30ForPayTran) << "the mirror takes the consent";
    EXPECT_FALSE(taxView.ref30Box);
    EXPECT_EQ(refundView.depositors, FilingDepositors::CheckedPersons);
    EXPECT_FALSE(refundView.msgBank);
    // The wording differs from that of the savings account kind, which speaks of a transfer that
    // did not succeed; this one speaks of a transfer that is not possible.
    EXPECT_EQ(refundView.ref30Caption, "如經國稅局核定退稅金額30元以下，且無法直撥時，同意不領取退稅憑單(支票)。");
    EXPECT_TRUE(taxView.syncDepositor && refundView.syncDepositor);
}

TEST(FilingPageMethod, AnAccountStoredForAnotherMethodIsNotCarriedOver) {
    // Methods 2 and 4 both work with an account, so changing between them keeps what was entered.
    // An account stored under 5 or 6 is emptied when 2 or 4 is chosen.
    const std::tuple<const char*, const char*, bool> rows[] = {
        {"6", "2", true}, {"5", "4", true}, {"2", "4", false}, {"4", "2", false}, {"2", "2", false},
    };
    for (const auto& [stored, chosen, emptied] : rows) {
        FilingPageValues v = Figures(1200, 0, stored);
        // The rule applies only when an account number is stored; the last part of this test
        // leaves it empty.
        v.storedAccountNo = "123456789012";
        v.method = chosen;
        v.bankTp = "B";
        v.bank = "012";
        // Kind, bank and number are emptied together, while the depositor's ID is kept.
        v.acctNo = "123456789012";
        v.idn = "A123456789";
        FilingPageView view;
        ChangeFilingMethod(view, v);
        EXPECT_EQ(v.bank.empty(), emptied) << stored << chosen;
        EXPECT_EQ(v.bankTp.empty(), emptied) << stored << chosen;
        EXPECT_EQ(v.acctNo.empty(), emptied) << stored << chosen;
        EXPECT_EQ(v.idn, "A123456789") << "the depositor stays";
    }
    FilingPageValues none = Figures(1200, 0, "6");
    none.method = "2";
    none.bank = "012";
    FilingPageView noneView;
    ChangeFilingMethod(noneView, none);
    EXPECT_EQ(none.bank, "012") << "nothing stored: nothing to carry over";
}

// Item 1 stands for status 3 and item 0 for status 4, and RefundItemOf translates back. Only item
// 0 leads to an account, so only it offers the button for the refund bank. Item 1 shows the
// consent box instead and copies ref30 into its mirror.
TEST(FilingPageRefund, TheRadioSetsTheFutureRefundMethodAndItsMirror) {
    FilingPageValues v = Figures(1200, 0);
    v.ref30 = true;
    FilingPageView view;
    v.refund = 1;
    ApplyRefundChoice(view, v);
    EXPECT_EQ(v.refStus, "3");
    EXPECT_TRUE(view.chk30ForPay);
    EXPECT_TRUE(v.ref30ForPay);
    EXPECT_FALSE(view.btnGetPayBackBank);
    // The same view and values are used again, so the second choice must undo what the first one
    // showed.
    v.refund = 0;
    ApplyRefundChoice(view, v);
    EXPECT_EQ(v.refStus, "4");
    EXPECT_FALSE(view.chk30ForPay);
    EXPECT_TRUE(view.btnGetPayBackBank);
    EXPECT_FALSE(view.btnGetBank);
    EXPECT_EQ(RefundItemOf("3"), 1);
    EXPECT_EQ(RefundItemOf("4"), 0);
    // An empty status falls back to item 0, the refund into an account.
    EXPECT_EQ(RefundItemOf(""), 0);

    FilingPageView mirrors;
    mirrors.chk30ForPayTran = true;
    // The mirror starts out different from the consent. A withdrawn consent has to be copied too,
    // not just a given one.
    v.ref30 = false;
    v.ref30ForPayTran = true;
    MirrorConsent(mirrors, v);
    EXPECT_FALSE(v.ref30ForPayTran);
}

TEST(FilingPageGeneral, TheKindsOfGeneralPayment) {
    const std::pair<const char*, GeneralPaymentStep> rows[] = {
        {"1", GeneralPaymentStep::Cash},
        {"2", GeneralPaymentStep::Cheque},
        {"3", GeneralPaymentStep::Atm},
        {"9", GeneralPaymentStep::Unknown},
    };
    for (const auto& [kind, step] : rows) {
        FilingPageValues v = Figures(1200, 0);
        v.general = kind;
        FilingPageView view;
        // The panel starts visible, so a known kind has to hide it. An unknown kind leaves it as
        // it was.
        view.pnlNPayMsg = true;
        EXPECT_EQ(ChangeGeneralPayment(view, v), step) << kind;
        EXPECT_EQ(view.pnlNPayMsg, step == GeneralPaymentStep::Unknown) << kind;
        if (step != GeneralPaymentStep::Unknown)
            EXPECT_EQ(view.step3.caption, "3.如日後有核定退稅款，同意採取轉帳者，請按\"輸入退稅帳號\"鈕填寫");
    }
}

TEST(FilingPageNotices, ByMethodAndOnDemandInTheAccessibleVersion) {
    struct Row {
        const char* method;
        const char* cardPayKind;
        std::vector<std::string> keys;
        bool question;
    };
    // The notices follow the method, with one exception: method 6 stays silent when the card
    // payment kind is also 6. Any other kind shown here, or none, brings the cash notice.
    const Row rows[] = {
        {"2", "", {"Hint_ACCOUNT_PayTax", "Hint_ACCOUNT_PayTax2", "Hint_Upload_Account"}, false},
        {"3", "", {"Hint_Normal_PayTax"}, false},
        {"4", "", {"Hint_ACCOUNT_PayBakTax"}, false},
        {"5", "", {"Hint_CreditPay_over"}, true},
        {"6", "", {"Hint_Upload_PayCash"}, false},
        {"6", "6", {}, false},
        {"6", "2", {"Hint_Upload_PayCash"}, false},
        {"I", "", {}, false},
    };
    for (const Row& row : rows) {
        FilingPageValues v = Figures(1200, 0);
        v.method = row.method;
        v.cardPayKind = row.cardPayKind;
        const FilingNotices notices = MethodNotices(v);
        EXPECT_EQ(Keys(notices.notices), row.keys) << row.method << row.cardPayKind;
        EXPECT_EQ(notices.cardQuestion, row.question) << row.method;
        EXPECT_TRUE(ExplainNotices(v).notices.empty()) << "the normal version explains nothing";
        // The same values are asked again with only this flag changed, which shows that the
        // explanations depend on the version and otherwise match the notices of the method.
        v.accessible = true;
        EXPECT_EQ(Keys(ExplainNotices(v).notices), row.keys) << row.method;
    }
    FilingPageValues v = Figures(1200, 0);
    v.method = "2";
    // The third notice, Hint_Upload_Account, takes the deadline as three numbers: year 106, month
    // 6 and day 1.
    EXPECT_EQ(MethodNotices(v).notices[2].args, (std::vector<int>{106, 6, 1}));
    v.method = "I";
    v.instant = "1";
    v.accessible = true;
    v.fileLoaded = true;
    // The first entry is the notice's text itself and not the name of a message, so a key need not
    // have an entry in the message list.
    EXPECT_EQ(Keys(ExplainNotices(v).notices),
              (std::vector<std::string>{"須先申請晶片金融卡，申請金融卡請洽金融機構.", "Hint_Online_PayTax"}));
    v.instant = "7";
    EXPECT_TRUE(InstantNotices(v).empty());
}

TEST(FilingPageDownload, ABankKeepsItsHeadOfficeCode) {
    // For kind B only the first three digits are posted, so 0123456 becomes 012 and a code that is
    // already short stays as it is. Kinds C and P keep all seven digits.
    const std::tuple<const char*, const char*, const char*> rows[] = {
        {"B", "0123456", "012"}, {"B", "012", "012"}, {"C", "1040029", "1040029"}, {"P", "7000010", "7000010"},
    };
    for (const auto& [kind, code, posted] : rows) {
        const FilingAccount downloaded{"A123456789", kind, code, "123456789012", ""};
        const FilingAccount account = DownloadedAccountPosted(downloaded);
        EXPECT_EQ(account.bank, posted) << kind << code;
        EXPECT_EQ(account.acctNo, "123456789012");
    }
}

TEST(AtmNumbers, OfTheIdLetter) {
    const std::tuple<const char*, const char*, const char*> rows[] = {
        {"A123456789", "10123456789", "01123456789"},
        {"I223456789", "34223456789", "09223456789"},
        {"O123456789", "35123456789", "15123456789"},
        {"W123456789", "32123456789", "23123456789"},
        {"Z123456789", "33123456789", "26123456789"},
        {"", "", ""},
        {"1234567890", "", ""},
    };
    for (const auto& [idn, bank, post] : rows) {
        EXPECT_EQ(AtmBankNumber(idn), bank) << idn;
        EXPECT_EQ(AtmPostNumber(idn), post) << idn;
    }
}

TEST(AtmAmount, PayOrWhatAnEarlierCardPaymentLeft) {
    auto units = [](int64_t n) { return Currency::FromUnits(n); };
    // The first row ignores the other amounts and shows the full 12,345. With "Y" or "6" the
    // amount given as text is used. When "6" comes without one, the last amount is subtracted:
    // 12345 - 2000 leaves 10,345.
    const std::pair<TAtmAmountCase, const char*> rows[] = {
        {{units(12345), "", "", "3000", units(2000)}, "12,345"},
        {{units(12345), "", "Y", "3000", units(2000)}, "3,000"},
        {{units(12345), "6", "", "4000", units(2000)}, "4,000"},
        {{units(12345), "6", "", "", units(2000)}, "10,345"},
    };
    for (const auto& [in, amount] : rows)
        EXPECT_EQ(AtmPayAmount(in), amount) << amount;
}

class AtmInstructionsTest : public ModuleFixture {
protected:
    void SetUp() override {
        CreateModule();
        LoadMessageList(std::string(ZVR_BIN_DIR) + "/MsgList.Txt");
        SetSingle(module->mpBasic, {{"IDN", "A123456789"}});
        SetSingle(module->mpCalcAll, {{"Pay", "12345"}});
        // The office code is a global and not part of the records, so TearDown has to clear it
        // again.
        TaxOfficeAtmCode = "03101";
    }
    void TearDown() override {
        LoadMessageList("/nonexistent/MsgList.Txt");
        TaxOfficeAtmCode.clear();
    }
    // A recording device that leaves its lines behind when it goes.
    struct KeptDevice : RecordingDevice {
        std::vector<std::string>* kept = nullptr;
        // The pointer is used without a check, so Show must set it before the device can go. The
        // recorded lines are still there, because the base class is destroyed after this body.
        ~KeptDevice() override { *kept = Utf8(); }
    };
    // Passes a factory, not a device, so devices tells whether printing was begun at all. The
    // device belongs to the printing code, and the tests look at the copied lines after it has
    // gone.
    void Show() {
        ShowAtmPayInstructions(*module, [this] {
            ++devices;
            auto device = std::make_unique<KeptDevice>();
            device->failAfter = failAfter;
            device->kept = &lines;
            return std::unique_ptr<TTextDevice>(std::move(device));
        });
    }
    std::vector<std::string> lines;
    int devices = 0;
    // Handed to the device as its failure point. With -1 the whole sheet gets through, as the
    // print test shows.
    int failAfter = -1;
};

TEST_F(AtmInstructionsTest, TheNoticeNamesTheNumbersAndOKPrintsNothing) {
    // mrYes stands for the first button, 確定, and mrNo for the second, 列印.
    ui->messageAnswers = {mrYes};
    Show();
    ASSERT_EQ(ui->messages.size(), 1u);
    const MessageRequest& shown = ui->messages[0];
    for (const char* part : {"03101", "10123456789", "01123456789", "12,345"})
        EXPECT_NE(shown.text.find(part), std::string::npos) << part;
    EXPECT_THAT(shown.captions, ElementsAre("確定", "列印"));
    EXPECT_EQ(devices, 0);
}

TEST_F(AtmInstructionsTest, PrintWritesTheSheet) {
    // The first answer chooses printing and the second confirms the request to switch the printer
    // on.
    ui->messageAnswers = {mrNo, mrOk};
    Show();
    ASSERT_EQ(devices, 1);
    ASSERT_GE(ui->messages.size(), 2u);
    EXPECT_EQ(ui->messages[1].text, "請開啟印表機");
    // Two entries come before the text, the second being <14>. The 22 lines of the sheet follow
    // from index 2, beginning with an empty one, and <end> closes the record.
    ASSERT_EQ(lines.size(), 2u + 22u + 1u);
    EXPECT_EQ(lines[1], "<14>");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[4], "納稅義務人請於繳納截止日24時前，持中華郵政股份有限公司或開辦自動櫃員機");
    for (const char* line : {"    3.　輸入機關代號：03101", "        *銀行、農會及信用合作社：10123456789",
                             "        *郵局：01123456789", "    5.  輸入繳款金額：12,345", "）。"})
        EXPECT_THAT(lines, Contains(line)) << line;
    EXPECT_EQ(lines.back(), "<end>");
}

TEST_F(AtmInstructionsTest, APrinterFailureIsShownAndTheDeviceEnded) {
    // The device gives up early in the sheet. The third answer below is for the error message,
    // which the successful print does not show.
    failAfter = 3;
    ui->messageAnswers = {mrNo, mrOk, mrOk};
    Show();
    // The end is recorded even though the text broke off, so a failure must not skip ending the
    // device.
    EXPECT_EQ(lines.back(), "<end>");
    EXPECT_THAT(Messages(), Contains("印表機錯誤"));
}

} // namespace
