// The internet filing page's upload button on the real frame and data
// module: the messages in their order, what stops the action before
// anything is paid or sent, the payment through the payment server's
// stand-in, the dialogs of the household number, the card and the account,
// and what an accepted upload leaves (over a fake upload and over the local
// tax server).
#include "mainwindow/pages/filing/ZVRMainUpload.h"
#include "mainwindow/pages/filing/ZVRMainUploadRules.h"

#include "exchange/ServerAddresses.h"
#include "exchange/ZVRIO.h"
#include "exchange/ZVRIODataModule_87.h"
#include "helpers/Exception.h"
#include "helpers/FileIO.h"
#include "helpers/widgets/MessageForm.h"
#include "mainwindow/TwoItemGroup.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "printing/QRPages.h"
#include "identity/FCARDInterFace.h"
#include "identity/tests/ComTestHive.h"
#include "mainwindow/PageControl.h"
#include "mainwindow/ZVRAccountEditors.h"
#include "mainwindow/pages/filing/ZVRMainFilingPage.h"
#include "mainwindow/tests/PageFixture.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "platform/Registry.h"
#include "printing/ReportCopies.h"
#include "printing/ReportOutput.h"
#include "returndata/CalcRecordAccess.h"
#include "tools/taxserver/LocalTaxServer.h"
#include "tools/taxserver/TestCertificates.h"

#include <gmock/gmock.h>

#include <map>
#include <sstream>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

// Answers the messages by their text (a key's text up to its first format
// directive); the others with their first button.
class AnsweringUI : public ScriptedUserInterface {
public:
    // Keyed by the beginning of a message's text, with the modal result to return. The map is
    // walked in text order, so when one key begins another, the shorter one is met first and wins.
    std::map<std::string, int> answers;
    int ShowMessage(const MessageRequest& request) override {
        messages.push_back(request);
        for (const auto& [text, answer] : answers)
            if (request.text.rfind(text, 0) == 0)
                return answer;
        return DefaultModalResult(request.buttons);
    }
};

// Cutting at the first '%' leaves the part that stays the same whatever arguments are formatted
// in. Without a '%' find gives npos and the whole text is kept.
std::string Shown(const std::string& key) {
    const std::string text = GetMessageText(key);
    return text.substr(0, text.find('%'));
}

// Prepares a return with income, a downloaded account and a checked household number, then puts
// recording functions in place of the upload and its dialogs. A test changes only what it is
// about, calls Run, and reads the counters, the recorded messages and the module's records.
class UploadActionTest : public PageFixture {
public:
    TdmZVRMain& Module() { return *module; }

    UploadActionTest() {
        auto answering = std::make_unique<AnsweringUI>();
        // The raw pointer is taken before ownership moves to InstallUserInterface; it is valid
        // until the destructor puts the previous interface back.
        shown = answering.get();
        previousUI_ = InstallUserInterface(std::move(answering));
        ComTestHive::RegisterModule(ZVR_FCARDTAX_MODULE);
        SetSingle(module->mpBasic, {{"COMU_HSN", "A"}, {"COMU_TOWN", "01"}, {"COMU_VILL", "01"}, {"COMU_LIN", "5"},
                                    {"COMU_ADDR", "八德路三段49號"}, {"LIN", "5"}, {"ADDR", "八德路三段49號"}});
        TRegistry registry(HKEY_CURRENT_USER);
        EXPECT_TRUE(registry.OpenKey("\\Software\\FCARDTax", true));
        registry.WriteString("ScriptFile", (payment.path() / "pay-script.ini").string());
        registry.WriteString("RecordFile", (payment.path() / "paid.txt").string());
        // By default both payment channels accept, so a test needs a script of its own only for a
        // refusal.
        Script("[ICApi]\nResult=0\n[IDApi]\nResult=0\n");

        SetSingle(module->mpBasic, {{"HSN", "A"}, {"TOWN", "01"}, {"VILL", "01"}});
        AppendRecord(module->mpIncom, {{"IDN", "A123456789"}, {"INCM_CODE0", "5"}, {"INCM_AMT", "500000"}});
        // Five digits without leading zeros: the account tests compare longer numbers with this
        // one.
        SetSingle(module->mpUploadData, {{"DL_BANK_TP", "B"}, {"DL_BANK", "004"}, {"DL_ACCT_NO", "12345"},
                                         {"DL_ACCT_TP", ""}});
        LoginTaxpayerName = Utf8ToCp950("王大明");
        HouseholdNo = "F1234567";
        HouseholdChecked = true;
        CardPayKind.clear();
        EarlierPaidAmount.clear();
        // A previewer that returns at once lets the payment slip be written without a window
        // waiting for the taxpayer.
        SetReportPreviewer([](const TQRPreparedPages&, const std::string&) {});
        AnswerFinalQuestions();

        TUploadServices& s = UploadServices();
        // Starts from empty services, so nothing an earlier test installed is left behind.
        s = {};
        s.UploadReturn = [this](std::string& text) {
            ++uploads;
            // Read at the moment of sending, because the action may have changed the method the
            // test put into the record.
            postedStatus = TrimmedField(module->mpUploadData, "STUS");
            // Thrown before the file number and UploadSucceeded are set, so a failed upload leaves
            // neither of them.
            if (uploadFailure)
                throw ENetError(*uploadFailure);
            SetSingle(module->mpUploadData, {{"PFN", "105102A03010012345"}});
            UploadSucceeded = true;
            text = serverText;
        };
        s.UploadCancelled = [] { return false; };
        s.ShowThanks = [this] { ++thanks; };
        s.ShowHouseholdCheck = [this](bool entryOnly) {
            householdDialogs.push_back(entryOnly);
            return householdAnswer;
        };
        s.ShowCreditCardDialog = [this] {
            ++cardDialogs;
            cardAmount = TrimmedField(module->mpCreditCard, "AMOUNT");
            // A cancelled dialog leaves "2" behind, and the action is expected to answer with that
            // method in selectSTUS.
            if (!cardAnswer)
                CardPayKind = "2";
            return cardAnswer;
        };
        s.ShowVerifyBankAcct = [this](const std::string& kind, const std::string& bank, const std::string& account,
                                      const std::string& name, const std::string& idn) {
            verified.push_back(kind + "|" + bank + "|" + account + "|" + name + "|" + idn);
            return verifyAnswer;
        };
        s.CheckSignValid = [this] { return signAnswer; };
        s.CardCertificateDates = [this] { return certificate; };
        // A fixed day makes the certificate test repeatable: two months on from 28 May 2017 is
        // "20170728".
        s.Today = [] { return EncodeDate(2017, 5, 28); };
        services.OpenUrl = [this](const std::string& url) { opened.push_back(url); };
        Window();
        form->ShowPageSilently(pgPage9);
        // Messages raised while the window and the page were being set up are not part of any
        // test.
        shown->messages.clear();
    }
    ~UploadActionTest() override {
        // The services hold lambdas that capture this fixture, so they are dropped before its
        // members go.
        UploadServices() = {};
        FCardFinalize();
        SetReportPreviewer({});
        // These are globals that outlive the fixture; a value left in them would change the next
        // test's path.
        for (std::string* value : {&LoginTaxpayerName, &HouseholdNo, &CardPayKind, &EarlierPaidAmount,
                                   &AttachDocFlag, &TaxOfficeCode, &PaymentNo, &SaperTaxMode})
            value->clear();
        HouseholdChecked = UploadSucceeded = false;
        // The form is destroyed while the scripted interface is still installed.
        form.reset();
        InstallUserInterface(std::move(previousUI_));
    }

    // The key is turned into text here and not when the message appears, so answers given before a
    // change of the message list no longer match.
    void Answer(const std::string& key, int answer) { shown->answers[Shown(key)] = answer; }
    // The final questions: upload without saving; no export.
    void AnswerFinalQuestions() {
        // In the final question mrNo stands for the second button, which uploads without saving;
        // mrCancel would be the third one, which gives the upload up.
        Answer("Hint_Upload_Conf", mrNo);
        Answer("Hint_Upload_Conf3", mrNo);
        Answer("Hint_Upload_Conf2", mrNo);
        shown->answers["是否儲存申報成功之申報資料與收執聯等檔案？"] = mrCancel;
    }
    void Script(const std::string& text) { WriteFileAtomically((payment.path() / "pay-script.ini").string(), text); }
    // What the payment server was handed, one "object position=value" a line.
    std::vector<std::string> Paid() const {
        // A record file that does not exist yet reads as empty, so "nothing was paid" is simply an
        // empty list.
        std::istringstream lines(TryReadFileBytes((payment.path() / "paid.txt").string()).value_or(""));
        std::vector<std::string> result;
        for (std::string line; std::getline(lines, line);)
            result.push_back(line);
        return result;
    }
    // The page's values for a method with the tax and refund of the return.
    FilingPageValues Page(const std::string& method, Currency pay = Currency::FromUnits(12345),
                          Currency payBack = Currency()) {
        // The figures go into the module's records as well as into the returned values, so that
        // both tell the same return. LoginMode is copied below, which is why a test that changes
        // the login has to do so before calling this.
        SetSingle(module->mpCalcAll, {{"Pay", FormatAmountPlain(pay)}, {"PayBack", FormatAmountPlain(payBack)}});
        SetSingle(module->mpUploadData, {{"STUS", method}});
        FilingPageValues v;
        v.Pay = pay;
        v.PayBack = payBack;
        v.loginMode = LoginMode;
        v.method = method;
        v.recordExists = true;
        v.ref30 = true; // asked on its own below
        v.idn = "A123456789";
        return v;
    }
    // The institution and account of the page, in the record as the panel writes them.
    void Account(FilingPageValues& v, const std::string& bankTp, const std::string& bank, const std::string& acctNo) {
        v.bankTp = bankTp;
        v.bank = bank;
        v.acctNo = acctNo;
        // Account and General both write BANK_TP, as the institution's kind and the general
        // payment's kind share that field; the later call wins.
        SetSingle(module->mpUploadData, {{"BANK_TP", bankTp}, {"BANK", bank}, {"ACCT_NO", acctNo}});
    }
    void General(FilingPageValues& v, const std::string& kind) {
        v.general = kind;
        SetSingle(module->mpUploadData, {{"BANK_TP", kind}});
    }
    void Instant(FilingPageValues& v, const std::string& kind) {
        v.instant = kind;
        SetSingle(module->mpUploadData, {{"INSTANT", kind}});
    }
    // The page shows the values (its panel writes them into the record), then the action runs.
    TUploadPageChanges Run(const FilingPageValues& v) {
        TFilingPage& page = *FilingPage(*form);
        form->mpnlUploadData->ResetData(); // the method lists of the return's figures
        // The page as the method's rules leave it (without their notices), with the values.
        page.ShowValues(v);
        // ChangeFilingMethod works on a copy of the values and on the view. Only the view is taken
        // over from it: ShowValues(v) further down puts the test's own values back over whatever
        // the rules changed.
        FilingPageValues values = page.Values();
        FilingPageView view = page.ReadView();
        ChangeFilingMethod(view, values);
        // An instant kind is applied only when the test chose one, and after the method, because
        // it refines the view the method left.
        if (!v.instant.empty())
            ApplyInstantKind(view, values);
        page.ShowView(view);
        page.ShowValues(v);
        // Cleared once more, so that the recorded messages begin with the action's own first one.
        shown->messages.clear();
        TUploadPageTexts texts{"繳稅取款委託書", "臺灣銀行", "王大明", false, false};
        return btnUploadClick(*form, v, texts);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const MessageRequest& m : shown->messages)
            texts.push_back(m.text);
        return texts;
    }
    bool Showed(const std::string& keyOrText) const {
        const std::string text = Shown(keyOrText);
        // Only the beginning is compared, so a message with formatted arguments is found by its
        // key alone.
        for (const MessageRequest& m : shown->messages)
            if (m.text.rfind(text, 0) == 0)
                return true;
        return false;
    }
    std::string Dump() const { return ::testing::PrintToString(Texts()); }
    std::string Setting(const std::string& name) { return module->ReadSetting(name + "A123456789"); }

    TemporaryFolder payment; // the stand-in's script and record (the action empties TempDir)
    // Members are built before the constructor's body runs, so this setting is in force by the
    // time the body registers the payment module.
    ScopedEnvironment machineHive{"ZVR_MACHINE_CONFIG", (reports.path() / "machine").string()};
    AnsweringUI* shown = nullptr;
    int uploads = 0, thanks = 0, cardDialogs = 0;
    std::string postedStatus, cardAmount, serverText, signAnswer;
    std::optional<std::string> uploadFailure;
    std::vector<bool> householdDialogs;
    bool householdAnswer = true, cardAnswer = true, verifyAnswer = true;
    std::vector<std::string> verified, opened;
    // Empty by default, for which CertificateExpiresSoon answers false.
    std::pair<std::string, std::string> certificate;

private:
    std::unique_ptr<UserInterface> previousUI_;
};

// The method goes in empty; the "0" that is posted comes from the action itself.
TEST_F(UploadActionTest, NothingToPayOrRefundFilesWithStatusZeroAndTellsTheResult) {
    FilingPageValues v = Page("", Currency(), Currency());
    const TUploadPageChanges changes = Run(v);

    EXPECT_TRUE(changes.uploaded) << Dump();
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(postedStatus, "0");
    // With nothing chosen for a later refund, LaterRefundMethod falls back to "4".
    EXPECT_EQ(TrimmedField(module->mpUploadData, "REF_STUS"), "4");
    EXPECT_THAT(Paid(), IsEmpty());
    EXPECT_EQ(thanks, 1);
    EXPECT_EQ(Setting("firstUpload-"), "Yes");
    // The whole list is compared, so an additional, missing or moved message fails the test.
    const std::vector<std::string> expected = {
        GetMessageText("Hint_Upload_ExportMsg"),
        GetMessageText("Hint_Upload_Conf"),
        GetMessageText("Hint_Upload_Conf2"),
        GetMessageText("Hint_Upload_Success"),
        // The household's exemptions are documented: the deadline and the file number.
        FormatMessageText("Hint_Upload_Save", {106, 6, 12, "105102A03010012345"}),
        "是否儲存申報成功之申報資料與收執聯等檔案？"};
    EXPECT_EQ(Texts(), expected);
    // The result question's buttons; the print page comes next.
    ASSERT_GE(shown->messages.size(), 4u);
    // Index 3 is the result message. Without a server text UploadResultMessage puts the query
    // second, so the scripted first button does not open the result page.
    EXPECT_EQ(shown->messages[3].captions, (std::vector<std::string>{"確定", "查詢申報結果"}));
    EXPECT_EQ(form->pgcMain->ActivePageIndex(), pgPage10);
    EXPECT_TRUE(form->pgcMain->TabVisible(pgPage10));
    // After an accepted upload both payment records are empty; after a failed one the card record
    // has to stay.
    EXPECT_EQ(module->mpCreditCard.GetRecordCount(), 0);
    EXPECT_EQ(module->mpFCard.GetRecordCount(), 0);
    EXPECT_TRUE(AttachDocFlag.empty());
    EXPECT_FALSE(HouseholdAddrEditable);
}

TEST_F(UploadActionTest, AChequeRefundTurnedIntoATransferSendsNothing) {
    Answer("Hint_Upload_PayBack2", mrYes);
    const TUploadPageChanges changes = Run(Page("3", Currency(), Currency::FromUnits(800)));
    // The new method is only handed back for the page to select; the same click does not go on to
    // file with it.
    EXPECT_EQ(changes.selectSTUS, "4");
    EXPECT_EQ(uploads, 0);
    EXPECT_EQ(Texts(), std::vector<std::string>{GetMessageText("Hint_Upload_PayBack2")});

    // Overwrites the answer under the same text, so the second run declines the transfer and files
    // with "3" unchanged.
    Answer("Hint_Upload_PayBack2", mrNo);
    EXPECT_TRUE(Run(Page("3", Currency(), Currency::FromUnits(800))).uploaded) << Dump();
    EXPECT_EQ(postedStatus, "3");
}

// One way to stop the action. The change is a function because a case may have to touch the
// module, the script or the login as well as the page's values.
struct StopCase {
    const char* label;
    std::function<void(UploadActionTest&, FilingPageValues&)> arrange;
    std::string message; // key or text of the last message
    std::string focus;
};
// Lets a failing case print its label instead of the bytes of the struct.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.label; }

class UploadStopTest : public UploadActionTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(UploadStopTest, ARefusedStepShowsItsMessageAndNothingIsPaidOrSent) {
    const StopCase& c = GetParam();
    // The starting point is a cash payment that nothing stops, so each case adds just its own
    // obstacle or replaces the values altogether.
    FilingPageValues v = Page("6");
    General(v, "1");
    c.arrange(*this, v);
    const TUploadPageChanges changes = Run(v);
    EXPECT_EQ(uploads, 0);
    // uploadRan stays false when the action ends before sending; a sending that failed would set
    // it and leave only uploaded false.
    EXPECT_FALSE(changes.uploadRan);
    ASSERT_FALSE(shown->messages.empty());
    // The refusal has to be the last message: whatever was asked before it is allowed, and nothing
    // may follow.
    EXPECT_EQ(shown->messages.back().text.rfind(Shown(c.message), 0), 0u) << Dump();
    EXPECT_EQ(changes.focus, c.focus);
    EXPECT_EQ(thanks, 0);
}

// The labels become part of the test names, so they may hold only letters and digits. Cases for a
// method other than "6" call Page again and assign the result to v, since changing v.method alone
// would leave the record's STUS behind.
INSTANTIATE_TEST_SUITE_P(
    Stops, UploadStopTest,
    ::testing::Values(
        StopCase{"NoIncome", [](UploadActionTest& t, FilingPageValues&) { t.Module().mpIncom.ClearRecords(); },
                 "Error_Check_Page3_3", ""},
        StopCase{"GeneralPaymentWithoutItsWay", [](UploadActionTest&, FilingPageValues& v) { v.general.clear(); },
                 "請選擇一般繳稅方式！", ""},
        StopCase{"AccountOfZeros",
                 [](UploadActionTest& t, FilingPageValues& v) {
                     // All zeros has the length of a number but names no account; the focus goes
                     // back to the number's field.
                     v = t.Page("2");
                     t.Account(v, "B", "004", "0000000");
                 },
                 "無此帳號", "cedtUploadData_ACCT_NO"},
        StopCase{"AccountOfOneCharacter",
                 [](UploadActionTest& t, FilingPageValues& v) {
                     // A single character is refused even though it is not zero.
                     v = t.Page("2");
                     t.Account(v, "B", "004", "5");
                 },
                 "無此帳號", "cedtUploadData_ACCT_NO"},
        StopCase{"GeneralPaymentAfterAChipCardFiling",
                 [](UploadActionTest& t, FilingPageValues&) {
                     // The method stays "6", which EarlierFilingRefusal turns down once a chip
                     // card filing is recorded.
                     t.Module().WriteSetting("OnlinePayTax-A123456789", "Yes");
                 },
                 "Error_CalcAll_NotOnlinePayTax", ""},
        StopCase{"ChipCardAfterAnAccountDebitFiling",
                 [](UploadActionTest& t, FilingPageValues& v) {
                     // The reverse direction: a chip card is refused after an account debit, with
                     // a key of its own.
                     v = t.Page("I");
                     t.Instant(v, "1");
                     t.Module().WriteSetting("AccountOnlinePayTax-A123456789", "Yes");
                 },
                 "Error_CalcAll_NotAccountOnlinePayTax", ""},
        StopCase{"CardAmountOfElevenCharacters",
                 [](UploadActionTest& t, FilingPageValues& v) {
                     // Ten thousand million has 11 digits, one more than CardAmountFits allows. It
                     // is also above the limit of the large-tax question, which must be answered
                     // with OK for the run to get as far as the card.
                     v = t.Page("5", Currency::FromUnits(10'000'000'000LL));
                     t.shown->answers["「應自行繳納稅額」過大，請確認資料是否正確"] = mrOk;
                 },
                 "繳稅金額超出欄位上限，請改以其他方式繳稅", ""},
        StopCase{"TaxAboveTheLimitNotConfirmed",
                 [](UploadActionTest& t, FilingPageValues& v) {
                     // One unit above the limit is enough for the question, and its refusal is the
                     // last thing shown.
                     v = t.Page("6", Currency::FromUnits(100'000'001));
                     t.General(v, "1");
                     t.shown->answers["「應自行繳納稅額」過大，請確認資料是否正確"] = mrCancel;
                 },
                 "「應自行繳納稅額」過大，請確認資料是否正確", ""},
        StopCase{"RefusedChipCardPayment",
                 [](UploadActionTest& t, FilingPageValues& v) {
                     // A result of 7 stops the filing, unlike the -1 of the chip card test further
                     // down, after which the return is still sent.
                     v = t.Page("I");
                     t.Instant(v, "1");
                     t.Script("[ICApi]\nResult=7\n39=卡片讀取失敗\n");
                 },
                 "卡片讀取失敗", ""},
        StopCase{"AccountDebitNotAgreed",
                 [](UploadActionTest& t, FilingPageValues& v) {
                     SetLoginMode(LoginModeFinancialCert); // the debit needs a certificate
                     v = t.Page("I");
                     t.Instant(v, "7");
                     t.Answer("Hint_Upload_AccountOnlinPayTax", mrNo);
                 },
                 "Hint_Upload_AccountOnlinPayTax", ""},
        StopCase{"AccountDebitWithACertificateTheServerRefuses",
                 [](UploadActionTest& t, FilingPageValues& v) {
                     SetLoginMode(LoginModeFinancialCert); // the debit needs a certificate
                     v = t.Page("I");
                     t.Instant(v, "7");
                     t.signAnswer = "憑證已廢止";
                 },
                 "憑證已廢止", ""},
        StopCase{"AccountNotReEntered",
                 [](UploadActionTest& t, FilingPageValues& v) {
                     // Ends in 6 where the downloaded number ends in 5, so padding cannot make
                     // them equal and the account has to be entered again.
                     v = t.Page("2");
                     t.Account(v, "B", "004", "000000012346");
                     t.verifyAnswer = false;
                 },
                 "Error_CalcAll_VerifyAcctFail", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// The limit itself passes without a question. One unit more is asked about, yet still uploaded,
// because the scripted interface answers with the first button.
TEST_F(UploadActionTest, OnlyATaxAboveOneHundredMillionIsAskedAbout) {
    for (long long units : {100'000'000LL, 100'000'001LL}) {
        shown->messages.clear();
        FilingPageValues v = Page("6", Currency::FromUnits(units));
        General(v, "3");
        EXPECT_TRUE(Run(v).uploaded) << units << Dump();
        EXPECT_EQ(Showed("「應自行繳納稅額」過大，請確認資料是否正確"), units > 100'000'000LL) << units;
    }
}

TEST_F(UploadActionTest, TheCardTakesTenDigitsAndACancelledDialogSwitchesTheMethod) {
    shown->answers["「應自行繳納稅額」過大，請確認資料是否正確"] = mrOk;
    EXPECT_TRUE(Run(Page("5", Currency::FromUnits(9'999'999'999LL))).uploaded) << Dump();
    EXPECT_EQ(cardDialogs, 1);
    // Ten nines is the largest amount of ten digits, and it must reach the dialog without
    // separators.
    EXPECT_EQ(cardAmount, "9999999999");
    EXPECT_EQ(Setting("CreditCardPayTax-"), "Yes");
    EXPECT_EQ(module->mpCreditCard.GetRecordCount(), 0);

    // The cancelled run follows the accepted one in the same fixture, so uploads staying at 1
    // shows that nothing more was sent.
    cardAnswer = false;
    const TUploadPageChanges changes = Run(Page("5"));
    EXPECT_EQ(changes.selectSTUS, "2");
    EXPECT_EQ(uploads, 1);
    // The card record stays for the next run.
    EXPECT_EQ(TrimmedField(module->mpCreditCard, "AMOUNT"), "12345");
    EXPECT_EQ(TrimmedField(module->mpCreditCard, "CityID"), "A");
    // TOWN is "01" in the return; PaymentTownCode makes it "00" because the county is "A".
    EXPECT_EQ(TrimmedField(module->mpCreditCard, "TownID"), "00");
}

TEST_F(UploadActionTest, TheDownloadedAccountWithLeadingZerosNeedsNoReEntry) {
    FilingPageValues v = Page("2");
    // The bank's twelve digits against the five downloaded.
    Account(v, "B", "004", "000000012345");
    // Both numbers pad to "00000000012345", and the other parts of the account agree, so
    // SameAsDownloadedAccount holds and no dialog is opened.
    EXPECT_TRUE(Run(v).uploaded) << Dump();
    EXPECT_THAT(verified, IsEmpty());

    Account(v, "B", "004", "000000012346");
    EXPECT_TRUE(Run(v).uploaded) << Dump();
    // One differing digit opens the dialog exactly once, with the full number as the page holds it
    // and not the padded form used for comparing.
    EXPECT_THAT(verified, ElementsAre("繳稅取款委託書|臺灣銀行|000000012346|王大明|A123456789"));
}

TEST_F(UploadActionTest, TheHouseholdNumberIsCheckedOnLineForTheChipCardAndTheCreditCard) {
    // Each dialog is listed by its entryOnly flag. "I" with "1" asks the check on line even with a
    // checked number. "5" with an unchecked number gets both: the scripted check answers yes
    // without setting HouseholdChecked, so NeedsHouseholdEntry still holds. "6" skips the check
    // and gets the entry dialog only for a missing or unchecked number.
    struct Case {
        const char *method, *instant, *householdNo;
        bool checked;
        std::vector<bool> dialogs; // entry only?
    } cases[] = {
        {"I", "1", "F1234567", true, {false}},
        {"5", "", "F1234567", false, {false, true}},
        {"6", "", "F1234567", true, {}},
        {"6", "", "", true, {true}},
        {"6", "", "F1234567", false, {true}},
    };
    for (const Case& c : cases) {
        householdDialogs.clear();
        // Left at "Yes" by the first case, this setting would have EarlierFilingRefusal turn down
        // the methods "5" and "6" of the following ones.
        module->WriteSetting("OnlinePayTax-A123456789", ""); // the chip card's filing before
        HouseholdNo = c.householdNo;
        HouseholdChecked = c.checked;
        FilingPageValues v = Page(c.method);
        Instant(v, c.instant);
        General(v, "3");
        Run(v);
        EXPECT_EQ(householdDialogs, c.dialogs) << c.method << c.instant << c.householdNo;
    }
    // A dialog left with Cancel stops before the payment.
    householdDialogs.clear();
    householdAnswer = false;
    const int before = uploads;
    // The first case may already have left a payment in the record, so its size is compared
    // instead of expecting it empty.
    const size_t paidBefore = Paid().size();
    FilingPageValues v = Page("I");
    Instant(v, "1");
    Run(v);
    EXPECT_EQ(uploads, before);
    EXPECT_EQ(Paid().size(), paidBefore);
}

TEST_F(UploadActionTest, TheChipCardPaysInPlainDigitsBeforeTheUploadAndARefusalOfTheServerGoesOn) {
    FilingPageValues v = Page("I", Currency::FromUnits(1234567));
    Instant(v, "1");
    EXPECT_TRUE(Run(v).uploaded) << Dump();
    const std::vector<std::string> paid = Paid();
    EXPECT_THAT(paid, Contains("ICApi 10=A"));
    EXPECT_THAT(paid, Contains("ICApi 16=A123456789"));
    // The amount goes out as PayDigits writes it: 1234567 and not 1,234,567.
    EXPECT_THAT(paid, Contains("ICApi 24=1234567"));
    EXPECT_EQ(Setting("OnlinePayTax-"), "Yes");
    EXPECT_EQ(TaxOfficeCode, "A03");

    // The server refuses (-1): shown and recorded, and the return is still filed.
    Script("[ICApi]\nResult=-1\n39=餘額不足\n");
    shown->messages.clear();
    module->WriteSetting("OnlinePayTax-A123456789", "");
    EXPECT_TRUE(Run(v).uploaded) << Dump();
    EXPECT_EQ(uploads, 2);
    EXPECT_TRUE(Showed("餘額不足"));
}

TEST_F(UploadActionTest, TheAccountDebitChecksTheCertificateThenPaysBeforeTheUpload) {
    // Set before Page, which copies the login mode into the values.
    SetLoginMode(LoginModeFinancialCert);
    FilingPageValues v = Page("I");
    Instant(v, "7");
    const TUploadPageChanges changes = Run(v);
    EXPECT_TRUE(changes.uploaded) << Dump();
    EXPECT_EQ(changes.certLottery, std::optional<bool>(true)); // "同意", the first button
    // The debit goes through its own payment object; a chip card entry beside it would mean the
    // tax was paid twice.
    EXPECT_THAT(Paid(), Contains("IDApi 24=12345"));
    EXPECT_THAT(Paid(), Not(Contains(::testing::StartsWith("ICApi"))));
    EXPECT_TRUE(Showed("Hint_Upload_AccountOnlinPayTax"));
    EXPECT_EQ(Setting("AccountOnlinePayTax-"), "Yes");
    EXPECT_EQ(TrimmedField(module->mpUploadData, "CERT_LOTTERY"), "1");
    EXPECT_TRUE(householdDialogs.empty()); // not the household login
    // The login mode is global, so the household login is put back for the tests that follow.
    SetLoginMode(LoginModeHousehold);
}

TEST_F(UploadActionTest, AnOutdatedPaymentComponentOpensOnlyThePaymentHostsPage) {
    Answer("Hint_FCard_Version", mrNo); // "開啟下載網頁"
    // One address lies under the payment host and one elsewhere; both come from the payment
    // component's answer in the same way.
    for (const std::string& address : {ServerAddresses.PaymentHost + "/download/FCardSetup.exe",
                                       std::string("https://elsewhere.example.com/setup.exe")}) {
        opened.clear();
        shown->messages.clear();
        // The code 9998 and the address reach ReadPaymentRefusal as one text. It splits at the
        // first colon only, so the one in "https:" stays in the address.
        Script("[ICApi]\nResult=3\n37=9998\n39=" + address + "\n");
        FilingPageValues v = Page("I");
        Instant(v, "1");
        EXPECT_FALSE(Run(v).uploadRan);
        ASSERT_FALSE(shown->messages.empty());
        const bool own = address.rfind(ServerAddresses.PaymentHost, 0) == 0;
        // An address of another host is not opened but shown as plain text, which is the last
        // message in that case.
        EXPECT_EQ(opened, own ? std::vector<std::string>{address} : std::vector<std::string>{});
        EXPECT_EQ(shown->messages.back().text == address, !own);
    }
    EXPECT_EQ(uploads, 0);
}

TEST_F(UploadActionTest, AFailedUploadKeepsThePaymentRecordsAndWritesNoCopies) {
    // The payment step has already been passed when this error arrives, so the test looks at what
    // must be kept for another try.
    uploadFailure = "上傳失敗:連線逾時";
    const TUploadPageChanges changes = Run(Page("5"));
    EXPECT_TRUE(changes.uploadRan);
    EXPECT_FALSE(changes.uploaded);
    EXPECT_TRUE(Showed("上傳失敗:連線逾時"));
    // The upload's own error comes earlier; the last word is the hint about the card payment.
    EXPECT_EQ(shown->messages.back().text, GetMessageText("Hint_CreditPay_upload_fail"));
    // The authorisation stays in the record although the filing failed, so a second attempt still
    // has it.
    EXPECT_EQ(module->mpCreditCard.GetRecordCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(ReportCopyFileName(*module, RptKindReceipt)));
    EXPECT_EQ(thanks, 0);
    // The window must be usable again after an error as well as after a success.
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(UploadActionTest, ARefusedHealthCardPasswordGetsItsOwnWindow) {
    SetLoginMode(LoginModeHealthCard);
    std::vector<std::string> passwordErrors;
    UploadServices().ShowHealthCardPasswordError = [&](const std::string& text) { passwordErrors.push_back(text); };
    const std::string refusal = "上傳失敗:A8002 註冊密碼錯誤 https://cloudicweb.nhi.example.tw/reset.aspx [NHI]";
    // The blanks around the text are deliberate: the password window has to receive it trimmed.
    uploadFailure = " " + refusal + " ";
    FilingPageValues v = Page("6");
    General(v, "3");
    EXPECT_FALSE(Run(v).uploaded);
    EXPECT_EQ(passwordErrors, std::vector<std::string>{refusal});
    // The refusal goes to one window only and is not repeated as an ordinary message.
    EXPECT_FALSE(Showed(refusal));
    SetLoginMode(LoginModeHousehold);
}

TEST_F(UploadActionTest, TheCitizenCardsCertificateWarningIsForAFiveYearCertificateNearItsEnd) {
    SetLoginMode(LoginModeCitizenCard);
    // The second button opens the site, so mrNo is the answer that leads to an opened address.
    Answer("Warning_Cert_2Month", mrNo); // "開啟相關網站"
    // Today is 28 May 2017, which makes the day ahead "20170728". The first certificate spans five
    // years and ends before that day. The second ends on the same date but spans only two years.
    // The third spans five and ends later, so neither of these is warned about.
    struct Case {
        std::pair<std::string, std::string> dates;
        bool warned;
    } cases[] = {{{"20120701", "20170701"}, true}, {{"20150701", "20170701"}, false}, {{"20120701", "20171001"}, false}};
    for (const Case& c : cases) {
        certificate = c.dates;
        opened.clear();
        shown->messages.clear();
        FilingPageValues v = Page("6");
        General(v, "3");
        ASSERT_TRUE(Run(v).uploaded);
        EXPECT_EQ(Showed("Warning_Cert_2Month"), c.warned) << c.dates.first;
        // Only this address is counted, so other pages opened during the run do not matter.
        EXPECT_EQ(std::count(opened.begin(), opened.end(), ServerAddresses.CitizenCertAuthority), c.warned ? 1 : 0);
    }
    SetLoginMode(LoginModeHousehold);
}

TEST_F(UploadActionTest, AGeneralPaymentInCashOverTheLocalTaxServerFilesTheReturnAndKeepsItsCopies) {
    TemporaryFolder certs;
    const TTestCertificates certificates = MakeTestCertificates(certs.path());
    TLocalTaxServer server(certificates.server);
    TdmZVRIO_87 older;
    // The addresses are replaced only after this object is built, because building it reads them
    // from the settings and would overwrite the local server's.
    TdmZVRIO io(*module, older); // reads the addresses of the settings
    const TServerAddresses saved = ServerAddresses;
    ServerAddresses.TaxServer = server.BaseURL();
    ServerAddresses.ExtraCAFile = certificates.caFile.string();
    // The lambda refers to the local io and must not be called after this test; the fixture's
    // destructor drops it without a call.
    UploadServices().UploadReturn = [&io](std::string& text) { io.UploadReturn(text); };
    LoginHouseholdIDN = "A123456789";
    server.Queue(UploadPath, TScriptedReply::Text("result_id=0>result_data=PFN=105102A03010012345]MESSAGE=]AMT=0]>"
                                                  "date_time=20170501093000>idn=6789>success_times=1>"));
    FilingPageValues v = Page("6");
    General(v, "1");
    const TUploadPageChanges changes = Run(v);
    // Put back before the checks, so a failing one cannot leave later tests pointing at the local
    // server.
    ServerAddresses = saved;
    LoginHouseholdIDN.clear();

    EXPECT_TRUE(changes.uploaded) << Dump();
    int posts = 0;
    // Requests to other paths are passed over; exactly one may carry the return, as a second would
    // file it twice.
    for (const TRecordedRequest& r : server.Requests())
        if (r.target == UploadPath) {
            ++posts;
            EXPECT_EQ(r.Field("idn"), "A123456789");
            EXPECT_THAT(r.check.problems, IsEmpty());
        }
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(TrimmedField(module->mpUploadData, "PFN"), "105102A03010012345");
    // The statement copies are not expected here, since they depend on rows in the documents list.
    for (const char* kind : {RptKindPayment, RptKindMail, RptKindSaperTax, RptKindReceipt})
        EXPECT_TRUE(std::filesystem::exists(ReportCopyFileName(*module, kind))) << kind;
    // Messages show the amount with separators, while the payment channels get plain digits.
    EXPECT_THAT(Texts(), Contains(FormatMessageText("Hint_Upload_PayCash2", {"12,345"})));
    EXPECT_EQ(thanks, 1);
    EXPECT_TRUE(HouseholdChecked);
}

// The messages of a general payment of the difference after a card
// authorisation, pictured as the taxpayer sees them.
class UploadPicturesTest : public UploadActionTest {
public:
    UploadPicturesTest() {
        // The list is loaded first and the answers are built again after it: those the base
        // constructor stored are keyed by the texts of the earlier list.
        LoadMessageList(std::string(ZVR_BIN_DIR) + "/MsgList.Txt");
        shown->answers.clear();
        AnswerFinalQuestions();
    }
    // The message list is shared by the whole program, so it is replaced again for the tests that
    // follow.
    ~UploadPicturesTest() override { LoadMessageList(std::string(ZVR_BIN_DIR) + "/no-such-list.txt"); }

    // The painted dialog of a recorded message, saved as a picture.
    void Picture(const MessageRequest& m, const std::string& state) {
        QStringList captions;
        for (const std::string& caption : m.captions)
            captions << QString::fromStdString(caption);
        // The scripted interface only records requests, so the dialog is built afterwards from the
        // recorded text, kind, buttons and font.
        auto dialog = CreateMessageForm(QString::fromStdString(m.text), m.kind, m.buttons, m.fontColor, m.fontSize,
                                        captions);
        ShowActive(*dialog);
        SaveScreenshot(*dialog, "upload-action", state);
    }
    const MessageRequest* Find(const std::string& key) const {
        for (const MessageRequest& m : shown->messages)
            if (m.text.rfind(Shown(key), 0) == 0)
                return &m;
        return nullptr;
    }
};

TEST_F(UploadPicturesTest, ADifferenceLeftByAnEarlierCardAuthorisationIsPaidInCash) {
    // An earlier card authorisation of 1,000 against a tax of 12,345 leaves 11,345 to pay. The
    // notice and the slip must name that rest, while the result message names the 1,000.
    CardPayKind = "6";
    EarlierPaidAmount = "1000";
    SetSingle(module->mpPayDiff, {{"PayedAmt", "1000"}, {"TxnNo", "TX1"}});
    FilingPageValues v = Page("6", Currency::FromUnits(12345));
    General(v, "1");
    // Page marks the consent as already given; taking that back brings up the question, and the
    // cheque choice decides its wording.
    v.ref30 = false;
    v.refund = PayBackCheque;
    const TUploadPageChanges changes = Run(v);
    EXPECT_TRUE(changes.uploaded) << Dump();
    EXPECT_EQ(changes.refB30Mk, std::optional<bool>(true)); // "不領取", the first button

    const MessageRequest* consent = Find("如經國稅局核定退稅金額30元以下，是否同意不領取退稅憑單(支票)。");
    const MessageRequest* notice = Find("Hint_Upload_PayCash2_1");
    const MessageRequest* confirm = Find("Hint_Upload_Conf3");
    const MessageRequest* result = Find("Hint_Upload_Success_Payagain_CASH");
    // All four are checked together before the first is dereferenced, and the dump shows which
    // messages did appear.
    ASSERT_TRUE(consent && notice && confirm && result) << Dump();
    EXPECT_EQ(consent->captions, (std::vector<std::string>{"不領取", "領取"}));
    EXPECT_EQ(notice->text, FormatMessageText("Hint_Upload_PayCash2_1", {"11,345"}));
    EXPECT_EQ(notice->fontColor, 0x0000FFu); // red
    EXPECT_EQ(notice->captions, std::vector<std::string>{"申報上傳及列印繳款書"});
    EXPECT_EQ(confirm->captions, (std::vector<std::string>{"儲存後上傳", "不儲存直接上傳", "取消上傳申報"}));
    EXPECT_EQ(result->text, FormatMessageText("Hint_Upload_Success_Payagain_CASH", {"1,000"}));
    // The difference is also recorded with the return, apart from the full tax that stays in the
    // calculation.
    EXPECT_EQ(TrimmedField(module->mpPayDiff, "FlgChgPayStus"), "Y");
    EXPECT_EQ(TrimmedField(module->mpPayDiff, "DiffAmt"), "11345");
    EXPECT_EQ(TrimmedField(module->mpUploadData, "REF_B_30_MK"), "1");
    Picture(*consent, "consent-question");
    Picture(*notice, "difference-notice");
    Picture(*confirm, "confirmation");
    Picture(*result, "result");
    if (const MessageRequest* save = Find("Hint_Upload_Save"))
        Picture(*save, "documents-to-send");

    // The slip asks for the difference only.
    const std::optional<std::string> slip =
        OpenReportCopy(ReportCopyFileName(*module, RptKindPayment), ReportCopyPassword(*module, RptKindPayment));
    // An unreadable copy ends the test here, before its bytes are used.
    ASSERT_TRUE(slip);
    ASSERT_TRUE(LoadReportBytes(*slip, false));
    EXPECT_THAT(QRBlank().Pages.pages[0].Texts(), Contains("$11,345"));
}

TEST_F(UploadPicturesTest, TheReceiptNamesTheEarlierCardAmountWhenTheRestGoesByMandate) {
    // The card dialog turned a smaller earlier authorisation into the mandate.
    CardPayKind = "2";
    CreditCardPayAmount = Currency::FromUnits(1000);
    EarlierPaidAmount = "1000";
    // Of 1,200 due, 1,000 was authorised on the card. The receipt has to explain that the mandate
    // covers only the difference.
    FilingPageValues v = Page("2", Currency::FromUnits(1200));
    Account(v, "B", "004", "000000012345");
    EXPECT_TRUE(Run(v).uploaded) << Dump();
    const std::optional<std::string> receipt =
        OpenReportCopy(ReportCopyFileName(*module, RptKindReceipt), ReportCopyPassword(*module, RptKindReceipt));
    ASSERT_TRUE(receipt);
    ASSERT_TRUE(LoadReportBytes(*receipt, false));
    std::string joined;
    for (const TQRPage& page : QRBlank().Pages.pages)
        for (const std::string& text : page.Texts())
            joined += text;
    // The remark may be split over several texts and padded with blanks, so the pages are joined
    // and the blanks removed before searching.
    std::erase(joined, ' ');
    EXPECT_NE(joined.find("備註:您已信用卡繳稅1,000元，本次委託取款金額為應自行繳納稅額與信用卡授權金額之差額"),
              std::string::npos);
    // The fixture's destructor clears the other payment globals but not this amount.
    CreditCardPayAmount = Currency();
}

TEST_F(UploadActionTest, TheFilingPagesButtonRunsTheActionAndShowsTheMethodItLeaves) {
    TFilingPage& page = *FilingPage(*form);
    SetSingle(module->mpCalcAll, {{"Pay", "0"}, {"PayBack", "800"}});
    SetSingle(module->mpUploadData, {{"STUS", "3"}});
    form->mpnlUploadData->ResetData();
    FilingPageValues v = page.Values();
    v.method = "3";
    page.ShowValues(v);
    Answer("Hint_Upload_PayBack2", mrYes);
    shown->messages.clear();
    // A real click runs the page's own handler, which gathers the values and applies the returned
    // changes; Run would bypass both.
    Click(page.btnUpload);
    // The page's own notice of the method follows the question.
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts().front(), GetMessageText("Hint_Upload_PayBack2"));
    // Shows that the handler carried selectSTUS over into the method list.
    EXPECT_EQ(std::string(TrimSpaces(page.cccbSelectSTUS->GetCode())), "4");
    EXPECT_TRUE(page.btnUpload->isEnabled());
    EXPECT_EQ(uploads, 0);

    // During the upload the button is off.
    bool enabledDuringUpload = true;
    // This replacement neither counts nor reports success; it only looks at the button from within
    // the upload.
    UploadServices().UploadReturn = [&](std::string&) { enabledDuringUpload = page.btnUpload->isEnabled(); };
    Answer("Hint_Upload_PayBack2", mrNo);
    // The first click moved the method to "4", so the cheque refund is set again before the
    // second.
    SetSingle(module->mpUploadData, {{"STUS", "3"}});
    form->mpnlUploadData->ResetData();
    v = page.Values();
    v.method = "3";
    page.ShowValues(v);
    Click(page.btnUpload);
    EXPECT_FALSE(enabledDuringUpload) << Dump();
    EXPECT_TRUE(page.btnUpload->isEnabled());
}

TEST_F(UploadActionTest, TheAccountCheckNamesTheInstitutionThePageShows) {
    TFilingPage& page = *FilingPage(*form);
    SetSingle(module->mpCalcAll, {{"Pay", "12345"}, {"PayBack", "0"}});
    SetSingle(module->mpUploadData,
              {{"STUS", "2"}, {"IDN", "A123456789"}, {"BANK_TP", "B"}, {"BANK", "004"}, {"ACCT_NO", "000000012346"}});
    form->mpnlUploadData->ResetData();
    TZVRAccountEditors& editors = *AccountEditors(*form, false);
    editors.ResetDepositors();
    editors.dbccUploadData_IDN->SetCode("A123456789");
    page.ShowValues(page.Values());
    Click(page.btnUpload);
    // The page's name edit keeps the return's code page; the check's dialog shows it in plain text.
    ASSERT_EQ(verified.size(), 1u) << Dump();
    // The institution's name comes from the page here, not from texts handed in by Run. Only the
    // institution and the number are compared, leaving out the kind and the depositor's name.
    EXPECT_NE(verified[0].find("|臺灣銀行|000000012346|"), std::string::npos) << verified[0];
}

} // namespace
