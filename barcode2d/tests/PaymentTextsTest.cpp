// The payment and refund texts of the barcode return's pages over the
// built bank tables: one table of filing records and what the box, the
// remarks, the memo and the closing lines of both pages print.
#include "barcode2d/PaymentTexts.h"
#include "printing/tests/PrintedFormsFixture.h"

#include <filesystem>

namespace {

// Each test fills the module's filing tables, reads them into one payment record with
// ReadPaymentRecord and hands that record, with a set of bank tables, to the functions that make
// the box, the remarks, the memo and the closing lines. The box and the remarks are made once for
// the return pages and once for the attachment page, since the two may differ. Bank names come out
// only for tables loaded beforehand; otherwise the caller's fallback text, such as the bank code,
// is printed. The last test follows the loading itself by counting how often a table is read.
const TPaymentSites Sites{"https://www.etax.example.tw", "https://www.paytax.example.tw"};

// The S1 pair has the clause about a direct transfer being impossible and is expected where the
// refund goes to an account. The S2 pair lacks it and is expected for a refund by cheque. In the
// cases below REF_B_30_MK "1" gives the declining text and an empty mark the wanting one; "X" and
// "2" give no statement.
const std::string S1Declined = "您已選擇如經國稅局日後核定有退稅金額30元以下，且無法直撥時，同意不領取退稅憑單(支票)。";
const std::string S1Wanted = "您已選擇如經國稅局日後核定有退稅金額30元以下，且無法直撥時，要領取退稅憑單(支票)。";
const std::string S2Declined = "您已選擇如經國稅局日後核定有退稅金額30元以下，同意不領取退稅憑單(支票)。";
const std::string S2Wanted = "您已選擇如經國稅局日後核定有退稅金額30元以下，要領取退稅憑單(支票)。";
// Expected when the payment's own account is used (STUS 2 and 4). AccountGiven replaces it when
// the refund account comes from the PAYBACK fields, as with STUS 5 or 1 together with REF_STUS 4.
const std::string ToAccount = "如日後有核定退稅，能以轉帳方式存入您所填寫的帳戶：";
const std::string AccountGiven = "您已輸入退稅帳號，如日後有核定退稅，能以轉帳方式存入您所填寫的帳戶：";
const std::string LawSeparate = "夫妻分居，屬所得稅法規定得各自辦理申報及計算稅額者";

class PaymentTextsTest : public PrintedFormsTest {
protected:
    void SetUp() override {
        PrintedFormsTest::SetUp();
        // The holder's name in the remarks is looked up here by ID. C123456789 is left out on
        // purpose of the cases below: its holder prints as an empty name.
        AppendRecord(module->mpAllDepnts, {{"IDN", "A123456789"}, {"NM", "王大明"}});
        AppendRecord(module->mpAllDepnts, {{"IDN", "B223456789"}, {"NM", "林美麗"}});
    }

    // The callback runs when a table has to be read and lets the module fill the stream. A counter
    // passed in is kept as a pointer, so it must outlive the returned tables; without one nothing
    // is counted.
    TReportBankTables Banks(int* loads = nullptr) {
        return TReportBankTables([this, loads](TMemoryParsing& sender) {
            if (loads)
                ++*loads;
            module->ExtractCodeStream(sender);
        });
    }

    // The box in one line: captions (name, institution, account, refund,
    // amount), the five marks, the cells and the ID of the name shown.
    static std::string BoxLine(const TPaymentBox& b) {
        std::string marks;
        // The order is general, debit, card, transfer, cheque, and an empty mark becomes "-" so
        // that the position tells which one is set. "--VV-" is thus a card payment with a refund
        // by transfer.
        for (const std::string* mark : {&b.general, &b.debit, &b.card, &b.transfer, &b.cheque})
            marks += mark->empty() ? "-" : *mark;
        return b.nameCaption + "|" + b.institutionCaption + "|" + b.accountCaption + "|" + b.refundCaption + "|" +
               b.amountCaption + "|" + marks + "|" + b.institution + "|" + b.account + "|" + b.amount + "|" +
               (b.name ? b.name->idn : "<none>");
    }
};

TEST_F(PaymentTextsTest, TheBoxRemarksMemoAndClosingLinesOfEachWayOfPayment) {
    struct Case {
        const char* what;
        FieldTexts upload;
        FieldTexts basic;
        std::string boxReturn, boxAttachment; // empty: as on the return pages
        std::string remarksReturn, remarksAttachment;
        std::vector<std::string> memo;
        // An empty initialiser here means four empty strings, so a case with {} still checks that
        // no closing line is printed.
        std::array<std::string, 4> closing;
    };
    // Expected as the fourth closing line of the debit. The refund to an account fills three lines
    // and leaves this one empty.
    const std::string sealLine = "存款戶印鑑章：＿＿＿＿＿＿＿＿＿＿＿＿＿＿";
    // The two forms part in a few places. Return-page remarks open with a line break where the
    // attachment page's often do not. With a holder who is not on file, or a card payment, the
    // return pages fall back to A123456789 for the name and the attachment page has none. Bank
    // 0040017 of type B stays a code except in the attachment page's remarks, which name the bank.
    // Amounts get thousands separators, and a card's ACCT_NO is a date: "1060520" prints as
    // 106年05月20日.
    const Case cases[] = {
        {"debit from a post-office account",
         {{"STUS", "2"}, {"BANK_TP", "P"}, {"BANK", "7000010"}, {"ACCT_NO", "00012345678901"},
          {"IDN", "B223456789"}, {"AMT", "12345"}, {"REF_B_30_MK", "1"}},
         {},
         "存款人姓名|金  融  機  構|帳     號|日後核退註記|繳稅金額|-V---|臺北大安郵局|00012345678901|12,345|B223456789",
         "",
         "\n\r" + ToAccount + "\n\r存款人：林美麗　金融機構：臺北大安郵局　帳號：00012345678901\n\r" + S1Declined,
         ToAccount + "\n\r存款人：林美麗　金融機構：臺北大安郵局　帳號：00012345678901\n\r" + S1Declined,
         {ToAccount, "存款人：林美麗　金融機構：臺北大安郵局　帳號：00012345678901", S1Declined},
         {"繳稅：繳12,345元整，存款戶身分證號：B223456789", "金融機構(郵局)：7000010　臺北大安郵局，帳號：00012345678901",
          "存款人同意以上述帳號轉帳繳稅", sealLine}},
        {"refund by transfer of nothing",
         {{"STUS", "4"}, {"BANK_TP", "C"}, {"BANK", "1040029"}, {"ACCT_NO", "555"}, {"IDN", "B223456789"},
          {"AMT", "0"}, {"REF_B_30_MK", ""}},
         {},
         "存款人姓名|金  融  機  構|帳     號|日後核退註記|不繳不退|---V-|台北五信延平分社|555|0|B223456789",
         "",
         "\n\r" + ToAccount + "\n\r存款人：林美麗　金融機構：台北五信延平分社　帳號：555\n\r" + S1Wanted,
         ToAccount + "\n\r存款人：林美麗　金融機構：台北五信延平分社　帳號：555\n\r" + S1Wanted,
         {ToAccount, "存款人：林美麗　金融機構：台北五信延平分社　帳號：555", S1Wanted},
         {}},
        {"refund to a bank account of type B, no small-refund statement, holder unknown",
         {{"STUS", "4"}, {"BANK_TP", "B"}, {"BANK", "0040017"}, {"ACCT_NO", "777"}, {"IDN", "C123456789"},
          {"AMT", "500"}, {"REF_B_30_MK", "X"}},
         {},
         "存款人姓名|金  融  機  構|帳     號|退稅註記|退稅金額|---V-|0040017|777|500|A123456789",
         "存款人姓名|金  融  機  構|帳     號|退稅註記|退稅金額|---V-|0040017|777|500|<none>",
         "\n\r" + ToAccount + "\n\r存款人：　金融機構：0040017　帳號：777",
         ToAccount + "\n\r存款人：　金融機構：臺灣銀行　帳號：777",
         {ToAccount, "存款人：　金融機構：0040017　帳號：777"},
         {"退稅：退500元整，存款戶身分證號：C123456789", "金融機構(郵局)：0040017　，帳號：777",
          "存款人同意以上述帳號轉帳退稅", ""}},
        {"credit card with a refund account",
         {{"STUS", "5"}, {"BANK", "AUTH01"}, {"ACCT_NO", "1060520"}, {"AMT", "8000"}, {"REF_STUS", "4"},
          {"PAYBACK_IDN", "A123456789"}, {"PAYBACK_BANK_TP", "F"}, {"PAYBACK_BANK", "6000026"},
          {"PAYBACK_ACCT_NO", "12345678901234"}, {"REF_B_30_MK", "1"}},
         {},
         "持卡人姓名|繳稅授權碼|授權日期|日後核退註記|繳稅金額|--VV-|AUTH01|106年05月20日|8,000|A123456789",
         "持卡人姓名|繳稅授權碼|授權日期|日後核退註記|繳稅金額|--VV-|AUTH01|106年05月20日|8,000|<none>",
         "\n\r" + AccountGiven + "\n\r存款人：王大明　金融機構：桃園市大溪區農會　帳號：12345678901234\n\r" + S1Declined,
         AccountGiven + "\n\r存款人：王大明　金融機構：桃園市大溪區農會　帳號：12345678901234\n\r" + S1Declined,
         {"※納稅義務人採信用卡繳稅取得授權後，如未向發卡機構取消信用卡授權，則該信用",
          "　卡發卡機構仍會依其所訂之標準收取服務費。",
          "※您選擇以「信用卡」方式繳稅。若申報時留有退稅帳號，如日後有核定退稅將以轉",
          "　帳退稅方式退還；未留退稅帳號，則以憑單退稅方式退還。", "", AccountGiven,
          "存款人：王大明　金融機構：桃園市大溪區農會　帳號：12345678901234",
          "若核定退稅金額30元以下，且無法直撥時，您已同意不領取退稅憑單（支票）。"},
         {}},
        {"ATM payment with a later refund by cheque",
         {{"STUS", "1"}, {"BANK_TP", "3"}, {"AMT", "12345"}, {"REF_STUS", "3"}, {"REF_B_30_MK", ""}},
         {},
         "姓    名||一般繳稅方式|日後核退註記|繳稅金額|V---V||ATM 繳稅|12,345|A123456789",
         "",
         "\n\r" + S2Wanted,
         "\n\r" + S2Wanted,
         {"※您選擇以「自動櫃員機（ATM）」方式繳稅，請於繳納期間屆滿後2日內利用金融機構或郵局貼有「跨行",
          "　：提款+轉帳+繳稅」標籤的自動櫃員機或網路ATM繳納。逾期繳納者，請至Vastel稅務入口網【https:",
          "　//www.etax.example.tw】自行登錄列印附有條碼之繳款書，或至稽徵機關索取並填妥自行繳納稅額繳",
          "　款書向代收稅款金融機構繳納（郵局不代收），並依法加徵滯納金及滯納利息。", "", S2Wanted},
         {}},
        {"chip-card payment with a refund account, no small-refund statement",
         {{"STUS", "1"}, {"BANK_TP", "4"}, {"AMT", "100"}, {"REF_STUS", "4"}, {"PAYBACK_IDN", "B223456789"},
          {"PAYBACK_BANK_TP", "B"}, {"PAYBACK_BANK", "005"}, {"PAYBACK_ACCT_NO", "42"}, {"REF_B_30_MK", "2"}},
         {},
         "姓    名||一般繳稅方式|日後核退註記|繳稅金額|V--V-||晶片金融卡|100|A123456789",
         "",
         "\n\r" + AccountGiven + "\n\r存款人：林美麗　金融機構：臺灣土地銀行　帳號：42",
         AccountGiven + "\n\r存款人：林美麗　金融機構：臺灣土地銀行　帳號：42",
         {"※您選擇以「晶片金融卡」方式繳稅，請於繳納截止日24時前，持參與晶片金融卡繳稅作業之金融",
          "　機構核發之晶片金融卡，登入網路繳稅服務網站(https://www.paytax.example.tw)選擇「線上繳稅」",
          "　功能，依指示操作進行「綜合所得稅結算申報自繳稅款」繳納，並請檢附繳稅成功交易紀錄明細",
          "　表，併同二維條碼申報書向國稅局辦理申報。", "", AccountGiven, "存款人：林美麗　金融機構：臺灣土地銀行　帳號：42"},
         {}},
        {"general payment of an unknown means",
         {{"STUS", "1"}, {"BANK_TP", "9"}, {"AMT", "100"}},
         {},
         "姓    名||一般繳稅方式|日後核退註記|繳稅金額|V----|||100|A123456789",
         "",
         "",
         "",
         {""},
         {}},
        {"refund by cheque, spouses separated by law",
         {{"STUS", "3"}, {"AMT", "100"}, {"REF_B_30_MK", "1"}},
         {{"FLG_LAW_SEPARATE", "Y"}},
         "姓    名|金  融  機  構|帳     號|退稅註記|退稅金額|----V|||100|A123456789",
         "",
         LawSeparate + "\n\r" + S2Declined,
         LawSeparate + "\n\r\n\r" + S2Declined,
         {S2Declined},
         {}},
        {"no payment way, spouses separated otherwise",
         {{"STUS", ""}, {"AMT", "0"}},
         {{"FLG_YN_SEPARATE", "Y"}},
         "姓    名|金  融  機  構|帳     號|退稅註記|繳稅金額|-----|||0|A123456789",
         "",
         "非屬所得稅法規定之情形，而無法合併申報之分居夫妻(不含工作因素分隔兩地或戶 籍地不同)，如須申請分別開單計稅者，請另附申請書。",
         "屬其他形式之夫妻分居者（不含工作因素分隔兩地或戶籍地不同）\n\r",
         {},
         {}},
    };
    // The cases share one module, so what an earlier case wrote must be undone before the next is
    // read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetSingle changes just the fields it is given. Without clearing, the PAYBACK fields of
        // the card case would still be there for the ATM case after it.
        module->mpUploadData.ClearRecords();
        SetSingle(module->mpUploadData, c.upload);
        // The basic record is not cleared, because the filer's other data in it are still needed.
        // The two separation flags are therefore blanked first and then set again by the cases
        // that use them.
        SetSingle(module->mpBasic, {{"FLG_LAW_SEPARATE", ""}, {"FLG_YN_SEPARATE", ""}});
        SetSingle(module->mpBasic, c.basic);
        const TPaymentRecord record = ReadPaymentRecord(*module);
        // Fresh tables for each case, so that a bank name can't come from a table which an earlier
        // case loaded.
        TReportBankTables banks = Banks();
        // Loading comes before the texts are made: the functions below take the tables as they
        // are, and a kind not loaded would print its code.
        banks.Load(PaymentBankKinds(record));
        EXPECT_EQ(BoxLine(PaymentBox(*module, record, banks, TPaymentForm::ReturnPages)), c.boxReturn);
        // An empty boxAttachment can't be a real expectation, since BoxLine always has its
        // separators, so it can stand for "same as the return pages".
        EXPECT_EQ(BoxLine(PaymentBox(*module, record, banks, TPaymentForm::AttachmentPage)),
                  c.boxAttachment.empty() ? c.boxReturn : c.boxAttachment);
        EXPECT_EQ(PaymentRemarks(*module, record, banks, TPaymentForm::ReturnPages), c.remarksReturn);
        EXPECT_EQ(PaymentRemarks(*module, record, banks, TPaymentForm::AttachmentPage), c.remarksAttachment);
        EXPECT_EQ(PaymentInstructionLines(*module, record, banks, Sites), c.memo);
        EXPECT_EQ(PaymentClosingLines(record, banks), c.closing);
    }
}

TEST_F(PaymentTextsTest, CashAndChequeMemosAndAPortalWithoutScheme) {
    SetSingle(module->mpUploadData, {{"STUS", "1"}, {"BANK_TP", "1"}});
    // No table is loaded here, as the cash, cheque and ATM memos name no bank.
    TReportBankTables banks = Banks();
    EXPECT_EQ(PaymentInstructionLines(*module, ReadPaymentRecord(*module), banks, Sites),
              (std::vector<std::string>{
                  "※您選擇以「現金」方式繳稅，請於繳納期間內持結算稅額繳款書至代收稅款處繳納（郵局不代收）；應",
                  "　納稅額2萬以下者，可至統一、全家、萊爾富、來來（OK）等便利商店繳納。逾期繳納者，請至代收稅",
                  "　款金融機構繳納（郵局不代收），並依法加徵滯納金及滯納利息。", ""}));
    // STUS stays "1" from the call above; only the means of payment changes.
    SetSingle(module->mpUploadData, {{"BANK_TP", "2"}});
    const std::vector<std::string> cheque = PaymentInstructionLines(*module, ReadPaymentRecord(*module), banks, Sites);
    // Stops the test before the indexing below could run past the end of a shorter memo.
    ASSERT_EQ(cheque.size(), 5u);
    EXPECT_EQ(cheque[0], "※您選擇以「票據」方式繳稅，請於繳納期間內持結算稅額繳款書併同票據向金融機構辦理票據交換（票");
    EXPECT_EQ(cheque[3], "　納金及滯納利息。");
    SetSingle(module->mpUploadData, {{"BANK_TP", "3"}});
    const std::vector<std::string> atm =
        PaymentInstructionLines(*module, ReadPaymentRecord(*module), banks, {"www.etax.example.tw", ""});
    ASSERT_EQ(atm.size(), 5u);
    EXPECT_TRUE(atm[1].ends_with("稅務入口網【"));
    EXPECT_TRUE(atm[2].starts_with("　www.etax.example.tw】"));
}

TEST_F(PaymentTextsTest, EachBankTableIsReadOnceAndAMissingOnePrintsTheCode) {
    int loads = 0;
    TReportBankTables banks = Banks(&loads);
    // "P" and "C" are read once each although "P" is listed twice; the unknown kind and the empty
    // one call no loader. The second Load asks for the same two in another order and must add
    // nothing to the count.
    banks.Load({"P", "C", "P", "X", ""});
    banks.Load({"C", "P"});
    EXPECT_EQ(loads, 2); // "X" has no table to read
    // The second argument is what comes back when the key isn't found, so "raw" in a result shows
    // that no table supplied the name.
    EXPECT_EQ(banks.Name(FullBankKeyOf("P", "7000010"), "raw"), "臺北大安郵局");
    EXPECT_EQ(banks.Name(FullBankKeyOf("X", "7000010"), "raw"), "raw");
    EXPECT_EQ(banks.Name(FullBankKeyOf("F", "6000026"), "raw"), "raw"); // never loaded

    // The file has to go before "F" is first asked for, otherwise the table would be read and
    // kept. With the file missing the loader isn't even called: the count stays at 2 and the name
    // falls back to the code.
    std::filesystem::remove(std::filesystem::path(ExeDir) / "BankF.Dat");
    banks.Load({"F"});
    EXPECT_EQ(banks.Name(FullBankKeyOf("F", "6000026"), "6000026"), "6000026");
    EXPECT_EQ(loads, 2);
}

} // namespace
