// The receipt of a filed return on households of the real data module: its
// page header and filing lines, the income warning, the basic-tax remarks,
// the deduction lists, the payment block with its notices, the builder's
// saved copy, and the pages as PDF read back by pdftotext and pdftoppm.
#include "printing/QRRptBack.h"

#include "helpers/TextEncodings.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLoginState.h"
#include "printing/ReportCopies.h"
#include "printing/ReportOutput.h"
#include "printing/tests/RunCommand.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <gmock/gmock.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPrinter>

#include <algorithm>
#include <fstream>

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The memo for ATM payment is expected to break this address over two lines, so another value
// changes the texts that test looks for.
const std::string Portal = "https://www.etax.example.tw";

// Sets up a household of one taxpayer with nothing to pay or refund. A test changes the module's
// tables first and then prepares a receipt, which reads them as they stand.
class ReceiptTest : public ModuleFixture {
protected:
    void SetUp() override {
        CreateModule();
        // These globals outlive a test. The total has to be 0 because the counting pass prints it,
        // and one test expects "共0頁" there.
        ReportPageNo = ReportPageTotal = 0;
        // The header line about logging in with the card comes from this mode.
        LoginMode = LoginModeCitizenCard;
        SetSingle(module->mpBasic, {{"TAX_PAYER", "王大明"}, {"IDN", "A123456789"}, {"BIRTH", ""}});
        AppendRecord(module->mpAllDepnts, {{"TITLE", "A"}, {"IDN", "A123456789"}, {"NM", "王大明"}});
        // t1 is the income total that the warning test compares with the downloaded one.
        SetSingle(module->mpTestCalc, {{"CALC_TP", "A"}, {"t1", "1234567"}});
        // The receipt prints the file number in pieces: the first eleven characters, 105001A0312,
        // and the next six, 345678. The A03 within it leads to the tax office named in the header.
        SetSingle(module->mpUploadData, {{"PFN", "105001A03123456789"},
                                         {"UploadDateTime", "106/05/02 10:11:12"},
                                         {"STUS", "4"},
                                         {"AMT", "0"},
                                         {"REF_STUS", "4"}});
    }
    // The receipt takes these amounts and marks from globals and not from the module, so what one
    // test sets would otherwise turn up on the next test's receipt.
    void TearDown() override {
        ReportPageNo = ReportPageTotal = 0;
        DownloadedIncomeTotal = UploadPaidAmount = CreditCardPayAmount = Currency();
        CreditCardAuthDate.clear();
        AttachDocFlag.clear();
    }

    // Each dependant goes into two tables, the dependants' own and the list of all persons, under
    // the same number. Counting from 10 keeps the last part at two digits, and so the number at
    // ten characters, for up to 90 dependants: the eleventh is F100000020.
    void AddSpouseAndDependants(int count) {
        SetSingle(module->mpBasic, {{"SPOUS", "林美麗"}, {"SPOUS_IDN", "B223456789"}, {"SPOUS_BIRTH", "36"}});
        AppendRecord(module->mpAllDepnts, {{"TITLE", "B"}, {"IDN", "B223456789"}, {"NM", "林美麗"}});
        for (int n = 0; n < count; ++n) {
            const std::string idn = "F1000000" + std::to_string(10 + n);
            const std::string name = "親屬" + std::to_string(n);
            AppendRecord(module->mpDepnt,
                         {{"TITLE", "1"}, {"NM", name}, {"IDN", idn}, {"YR", "90"}, {"EXEMP", "85000"}});
            AppendRecord(module->mpAllDepnts, {{"TITLE", "1"}, {"IDN", idn}, {"NM", name}});
        }
    }

    // Both passes as the builder runs them; every page's texts of the kept pass.
    std::vector<std::vector<std::string>> Prepare(TQRRptBack& receipt) {
        // The receipt's own sets are opened and closed around each pass, so the second fills them
        // afresh and does not add to the rows of the first.
        receipt.OpenOwnSets();
        ReportPageNo = 0;
        receipt.Prepare();
        ReportPageTotal = ReportPageNo;
        // Taken before the second Prepare replaces the pages; comparing the two passes needs both.
        counted = Pages(receipt);
        receipt.CloseOwnSets();
        receipt.OpenOwnSets();
        receipt.Prepare();
        receipt.CloseOwnSets();
        return Pages(receipt);
    }
    // The pages are joined into one list, so a test need not know on which page a text falls. Each
    // call makes a new receipt, which lets a test change the data and ask again.
    std::vector<std::string> Texts() {
        TQRRptBack receipt(*module, Portal);
        std::vector<std::string> all;
        for (const auto& page : Prepare(receipt))
            all.insert(all.end(), page.begin(), page.end());
        return all;
    }
    static std::vector<std::vector<std::string>> Pages(TQRRptBack& receipt) {
        std::vector<std::vector<std::string>> pages;
        for (const TQRPage& page : receipt.QRPrinter().pages)
            pages.push_back(page.Texts());
        return pages;
    }
    // Finds a piece inside a longer text, where Contains with a plain string wants the whole text
    // to be equal. Used for sentences of which only a part is checked.
    static bool Has(const std::vector<std::string>& texts, const std::string& part) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& t) { return t.find(part) != std::string::npos; });
    }

    // Texts of the counting pass, page by page, from the latest call of Prepare.
    std::vector<std::vector<std::string>> counted;
};

TEST_F(ReceiptTest, SingleTaxpayerHeaderAndFilingLines) {
    const auto texts = Texts();
    for (const char* text : {"105年度綜合所得稅電子結算〔網路〕申報", "收執聯", "(使用自然人憑證IC卡登入)",
                             "＊本收執聯請自行留存，為保障權益，請保存７年，以便日後查考＊", "105001A0312",
                             "345678", "106/05/02 10:11:12", "財政部臺北國稅局松山分局",
                             "10564臺北市松山區八德路三段49號", "02-27696211", "本人"})
        EXPECT_THAT(texts, Contains(text)) << text;
    // An empty birth year counts as 105 years: the higher exemption.
    EXPECT_THAT(texts, Contains("127,500"));
    EXPECT_THAT(texts, Not(Contains("配偶")));
    // No basic-tax items.
    EXPECT_THAT(texts, Contains("無申報資料"));
}

TEST_F(ReceiptTest, AnUnknownTaxOfficeLeavesItsLinesEmpty) {
    // Z99 stands where the household normally has A03 and matches no office. The office's name
    // disappears, but the caption beside it still prints.
    SetSingle(module->mpUploadData, {{"PFN", "105001Z99123456789"}});
    const auto texts = Texts();
    EXPECT_FALSE(Has(texts, "國稅局松山分局"));
    EXPECT_THAT(texts, Contains("所屬分局、稽徵所或服務處"));
}

TEST_F(ReceiptTest, IncomeWarningOnlyForAnotherDownloadedTotal) {
    const std::string warning = "與匯入DAT檔或網路下載之原始所得總金額不相同";
    // Zero stands for nothing downloaded and gives no warning, nor does 1234567, which equals t1
    // of the household; only a different total does.
    const std::pair<int64_t, bool> cases[] = {{0, false}, {1234567, false}, {1000000, true}};
    for (auto [downloaded, shown] : cases) {
        DownloadedIncomeTotal = Currency::FromUnits(downloaded);
        EXPECT_EQ(Has(Texts(), warning), shown) << downloaded;
    }
}

TEST_F(ReceiptTest, BasicTaxRemarksOfKindsTwoAndFour) {
    AppendRecord(module->mpBasicImcom, {{"IDN", "A123456789"}, {"INCM_CODE0", "2"}, {"MEMO", "1"}});
    AppendRecord(module->mpBasicImcom, {{"IDN", "A123456789"}, {"INCM_CODE0", "2"}, {"MEMO", "2"}});
    // For kind 4 the memo is a date of three digits for the year and two each for month and day,
    // so 1050315 prints as 105年03月15日. For kind 2 it is a choice: 1 and 2 name two different
    // methods.
    AppendRecord(module->mpBasicImcom, {{"IDN", "A123456789"}, {"INCM_CODE0", "4"}, {"MEMO", "1050315"}});
    const auto texts = Texts();
    EXPECT_THAT(texts, Contains("個別辨認法"));
    EXPECT_THAT(texts, Contains("加權平均法"));
    EXPECT_THAT(texts, Contains("105年03月15日"));
    EXPECT_THAT(texts, Not(Contains("無申報資料")));
}

TEST_F(ReceiptTest, DeductionListsOfTheReceipt) {
    AddSpouseAndDependants(11);
    // Under way D the amount in d5 is expected again as the single row of the savings list.
    SetSingle(module->mpTestCalc, {{"CALC_TP", "D"}, {"d5", "12345"}});
    SetSingle(module->mpDeductTotal, {{"PROP", "50000"}});
    SetSingle(module->mpBasic, {{"SPOUS_PROC_AMT", "3000"}});
    AppendRecord(module->mpIncom, {{"IDN", "A123456789"}, {"INCM_CODE0", "1"}, {"INCM_AMT", "150000"}});
    AppendRecord(module->mpIncom,
                 {{"IDN", "B223456789"}, {"INCM_CODE0", "2"}, {"INCM_CODE1", "1"}, {"INCM_AMT", "300000"}});
    TMemoryParsing& persons = module->mpAllDepnts;
    // A dependant far down the list (position 10 or later) has a property loss.
    int position = -1;
    // The position is searched for, not computed, and must have two digits: at position 10 the
    // order is 13, which a sort by text would put before 2.
    for (int i = 0; i < persons.GetRecordCount(); ++i) {
        persons.MoveTo(i);
        if (TrimmedField(persons, "IDN") == "F100000020")
            position = i;
    }
    ASSERT_GE(position, 10);
    // The search leaves the table on its last record, so it has to be moved back before the edit,
    // or another person would get the loss.
    persons.MoveTo(position);
    persons.Edit();
    persons.SetFieldAsString("PROP_AMT", "7000");
    persons.Post();
    TQRRptBack receipt(*module, Portal);
    // One pass is enough, since the lists and not the page totals are checked. They are read
    // between opening and closing, while the receipt's sets still hold their rows.
    receipt.OpenOwnSets();
    receipt.Prepare();
    EXPECT_THAT(Column(receipt.mpTmp, "sum2"), Contains(HasSubstr("128000")));
    ASSERT_EQ(receipt.mpSavingTmp.GetRecordCount(), 1);
    receipt.mpSavingTmp.MoveTo(0);
    EXPECT_EQ(FieldAmount(receipt.mpSavingTmp, "sum2"), Currency::FromUnits(12345));
    // Way D: the spouse (order 1), the taxpayer (2), the dependant (its position + 3).
    std::vector<int64_t> orders;
    for (int i = 0; i < receipt.mpPropTmp.GetRecordCount(); ++i) {
        receipt.mpPropTmp.MoveTo(i);
        orders.push_back(FieldAmount(receipt.mpPropTmp, "OrderColumn").Units());
    }
    EXPECT_EQ(orders, (std::vector<int64_t>{1, 2, position + 3}));
    receipt.CloseOwnSets();

    // The loss of 7000 is still on the dependant's record; the total of 0 alone is enough to leave
    // the property list empty.
    SetSingle(module->mpDeductTotal, {{"PROP", "0"}});
    TQRRptBack none(*module, Portal);
    none.OpenOwnSets();
    none.Prepare();
    EXPECT_EQ(none.mpPropTmp.GetRecordCount(), 0);
}

TEST_F(ReceiptTest, PassesMatchAndEveryPageNamesTheTotal) {
    AddSpouseAndDependants(40);
    TQRRptBack receipt(*module, Portal);
    const auto pages = Prepare(receipt);
    ASSERT_GT(pages.size(), 1u);
    // The counting pass printed the same, but for its unknown total.
    ASSERT_EQ(pages.size(), counted.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        std::vector<std::string> kept = pages[i];
        // The counting pass ran with a total of 0, so putting "共0頁" in place of the real total
        // must make both passes equal, text by text.
        std::replace(kept.begin(), kept.end(), "共" + std::to_string(pages.size()) + "頁",
                     std::string("共0頁"));
        EXPECT_EQ(kept, counted[i]) << i;
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_THAT(pages[i], Contains("共" + std::to_string(pages.size()) + "頁")) << i;
        EXPECT_THAT(pages[i], Contains("第" + std::to_string(i + 1))) << i;
    }
}

TEST(ReceiptCardNote, ByAmountsAndWay) {
    // A zero amount, used for the parts of a case that do not apply.
    const Currency none;
    auto units = [](int64_t n) { return Currency::FromUnits(n); };
    // The start, a piece and the end of the expected note. An empty piece is found in every note,
    // so such a row checks only the two ends.
    struct Row {
        TCardNoteCase in;
        std::string starts, has, ends;
    };
    const std::string fee = "則該信用卡發卡機構仍會依其所訂之標準收取服務費。";
    // The third or fourth amount field is what was paid before; the later ones are still to pay or
    // to be refunded. A refund adds to the earlier payment: 2,000 and 300 give 2,300, and 1,000
    // and 50 give 1,050. With way 5 and nothing earlier, the note names the 4,000 to pay.
    const Row rows[] = {
        {{"2", "", units(2000), none, units(2000), none},
         "備註:您已信用卡繳稅2,000",
         "元,委託取款帳號不需再補繳任何稅額，",
         fee},
        {{"2", "", units(2000), none, units(5000), none},
         "備註:您已信用卡繳稅2,000",
         "與信用卡授權金額之差額，",
         fee},
        {{"4", "", units(2000), none, none, units(300)},
         "備註:您已信用卡繳稅2,000",
         "元,可退還稅額2,300",
         "退款金額將匯入委託取款指定帳號中"},
        {{"I", "7", units(800), none, none, none},
         "備註:您已活期(儲蓄)存款帳戶繳稅800",
         "",
         "活期（儲蓄）存款帳戶"},
        {{"6", "", units(800), none, none, none}, "您曾經採用信用卡繳稅", "", "供您辦理稅款繳納。"},
        {{"2", "", none, units(1000), units(1000), none}, "備註:您已信用卡繳稅1,000", "不需再補繳", fee},
        {{"3", "", none, units(1000), none, units(50)},
         "備註:您已信用卡繳稅1,000",
         "可退還稅額1,050",
         "將採人工退還."},
        {{"5", "", none, none, units(4000), none},
         "備註:您已信用卡繳稅4,000",
         "且申報時留有退稅帳號",
         "則以憑單退稅方式退還"},
    };
    for (const Row& row : rows) {
        const std::string note = ReceiptCardNote(row.in);
        EXPECT_EQ(note.rfind(row.starts, 0), 0u) << note;
        EXPECT_THAT(note, HasSubstr(row.has));
        // The length is compared first, because the subtraction would wrap round for a note
        // shorter than its expected end.
        EXPECT_TRUE(note.size() >= row.ends.size() &&
                    note.compare(note.size() - row.ends.size(), row.ends.size(), row.ends) == 0)
            << note;
    }
    // Mandate with no earlier amount, and card with nothing to pay: no note.
    EXPECT_EQ(ReceiptCardNote({"2", "", none, none, units(5000), none}), "");
    EXPECT_EQ(ReceiptCardNote({"5", "", none, none, none, none}), "");
}

TEST(ReceiptRefundNote, ByWayAndConsent) {
    struct Row {
        const char *stus, *instant, *refStus, *mark;
        std::string text;
    };
    const Row rows[] = {
        {"2", "", "4", "1",
         "您已選擇如經國稅局日後核定有退稅金額30元以下，且無法直撥時，同意不領取退稅憑單(支票)。"},
        {"I", "7", "4", "",
         "您已選擇如經國稅局日後核定有退稅金額30元以下，且無法直撥時，要領取退稅憑單(支票)。"},
        {"3", "", "3", "1", "您已選擇如經國稅局日後核定有退稅金額30元以下，同意不領取退稅憑單(支票)。"},
        {"5", "", "3", "", "您已選擇如經國稅局日後核定有退稅金額30元以下，要領取退稅憑單(支票)。"},
        {"6", "", "4", "1", "若核定退稅金額30元以下，且無法直撥時，您已同意不領取退稅憑單（支票）。"},
        {"I", "1", "4", "", "若核定退稅金額30元以下，且無法直撥時，您已同意要領取退稅憑單（支票）。"},
        {"6", "", "", "", "※您已輸入退稅帳號，日後如有核定退稅，將以轉帳方式存入您所填寫的帳戶。"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(RefundNoteText(row.stus, row.instant, row.refStus, row.mark), row.text)
            << row.stus << row.refStus;
}

TEST_F(ReceiptTest, RefundWithoutAmountAndNoticesOfTheWay) {
    const auto texts = Texts();
    EXPECT_THAT(texts, Contains("日後核退註記"));
    EXPECT_THAT(texts, Contains("不繳不退"));
    EXPECT_THAT(texts, Contains("＊逾規定截止日，限逕送（寄）戶籍所在稽徵機關。"));
    EXPECT_TRUE(Has(texts, "附件不須送交各地區國稅局"));
    EXPECT_TRUE(Has(texts, "如經國稅局核定符合應退稅額者，退稅款將依您選擇"));
    EXPECT_TRUE(Has(texts, "綜合所得稅退稅查詢』查詢退稅撥付狀態"));
    // The household has refund status 4 and no mark, hence the wording with the condition and with
    // the slip wanted.
    EXPECT_TRUE(Has(texts, "無法直撥時，要領取退稅憑單(支票)。"));
}

TEST_F(ReceiptTest, DifferencePaymentPrintsTwoRows) {
    SetSingle(module->mpUploadData, {{"STUS", "6"}, {"BANK_TP", "3"}, {"AMT", "9000"}, {"REF_STUS", "3"}});
    // The flag Y splits the 9000 into 6000 already paid and 3000 still due, each in a row of its
    // own. The undivided 9,000 must then appear nowhere.
    SetSingle(module->mpPayDiff, {{"FlgChgPayStus", "Y"}, {"PayedAmt", "6000"}, {"DiffAmt", "3000"}});
    // Of the card number only the first seven digits are printed, the rest as asterisks.
    SetSingle(module->mpCreditCard, {{"CARD_NO", "4311951234567890"}, {"AUTHORIZE", "AB1234"}});
    CreditCardAuthDate = "1060502101112";
    const auto texts = Texts();
    for (const char* text : {"6,000", "3,000", "ATM 繳稅", "4311951*******", "AB1234",
                             "授權時間：1060502101112", "持卡人姓名", "信用卡卡號", "繳稅授權碼"})
        EXPECT_THAT(texts, Contains(text)) << text;
    EXPECT_TRUE(Has(texts, "★您已信用卡繳稅6,000元 本次一般繳稅"));
    // The ATM memo names the portal over two lines.
    EXPECT_TRUE(Has(texts, "請至Vastel稅務入口網【https://"));
    EXPECT_TRUE(Has(texts, "www.etax.example.tw】自行登錄列印附有條碼之繳款書"));
    EXPECT_FALSE(Has(texts, "9,000"));
}

TEST_F(ReceiptTest, SeparateRefundAccountOfKindPByItsBranch) {
    SetSingle(module->mpUploadData, {{"STUS", "5"},
                                     {"AMT", "4000"},
                                     {"REF_STUS", "4"},
                                     {"PAYBACK_IDN", "A123456789"},
                                     {"PAYBACK_BANK_TP", "P"},
                                     {"PAYBACK_BANK", "7000010"},
                                     {"PAYBACK_ACCT_NO", "00012345678901"}});
    // With a separate account filled in, the note is the one for an entered account, although the
    // refund status is 4 as in the plain household.
    const auto texts = Texts();
    EXPECT_THAT(texts, Contains("臺北大安郵局"));
    EXPECT_THAT(texts, Contains("00012345678901"));
    EXPECT_THAT(texts, Contains("※您已輸入退稅帳號，日後如有核定退稅，將以轉帳方式存入您所填寫的帳戶。"));
    // The P of PAYBACK_BANK_TP chooses the table in which the branch name is looked up.
    EXPECT_EQ(module->LoadedBankTable, "BankP.Dat");
}

class ReceiptCopyTest : public ReceiptTest {
protected:
    void SetUp() override {
        // The base class comes first, since it creates the module the copy is made from.
        ReceiptTest::SetUp();
        // Ends in a slash because it is a plain string and not a path object.
        PrnDataDir = (folder.path() / "prn").string() + "/";
        std::filesystem::create_directories(PrnDataDir);
    }
    TemporaryFolder folder;
};

TEST_F(ReceiptCopyTest, TheBuilderWritesTheCopyOfAFullHousehold) {
    AddSpouseAndDependants(12);
    SetSingle(module->mpUploadData, {{"STUS", "2"},
                                     {"BANK_TP", "B"},
                                     {"BANK", "004"},
                                     {"ACCT_NO", "123456789012"},
                                     {"AMT", "5000"},
                                     {"REF_STUS", "4"},
                                     {"REF_B_30_MK", "1"}});
    SetSingle(module->mpCalcAll, {{"Pay", "5000"}});
    AppendRecord(module->mpIncom, {{"IDN", "A123456789"}, {"INCM_CODE0", "1"}, {"INCM_AMT", "150000"}});
    ASSERT_TRUE(MakeReceiptCopy(*module, Portal));
    // The name and the password are both derived from the module and the kind of report, so they
    // are asked for while the module still holds the household that was saved.
    const std::string file = ReportCopyFileName(*module, RptKindReceipt);
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::optional<std::string> saved =
        OpenReportCopy(file, ReportCopyPassword(*module, RptKindReceipt));
    ASSERT_TRUE(saved);
    TQRPreparedPages pages = LoadPages(*saved);
    ASSERT_GT(pages.PageCount(), 1);

    // The pages as PDF, read back.
    const std::string pdf = (folder.path() / "receipt.pdf").string();
    // Printing asks this factory for its printer, which here writes to a PDF file. The lambda
    // holds pdf by reference, so it must not stay installed after the test.
    SetReportPrinterFactory([&] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(pdf));
        return printer;
    });
    const bool printed = PrintPages(pages, "收執聯", false);
    // Replaced before the result is asserted: a failed assertion leaves the test at once and would
    // leave the factory pointing at a string that is gone.
    SetReportPrinterFactory([] { return std::unique_ptr<QPrinter>(); });
    ASSERT_TRUE(printed);
    // The PDF's fonts map some ideographs to their radical forms; NFKC folds them back.
    const auto [text, status] =
        RunCommand("pdftotext -layout '" + pdf +
                   "' - | python3 -c 'import sys,unicodedata;"
                   "sys.stdout.write(unicodedata.normalize(\"NFKC\",sys.stdin.read()))'");
    ASSERT_EQ(status, 0) << text;
    for (const char* part : {"收執聯", "臺灣銀行", "123456789012", "存款人同意國稅局",
                             "同意不領取退稅憑單(支票)", "128,000", "共"})
        EXPECT_THAT(text, HasSubstr(part)) << part;
    // One occurrence for each page: the total must stand on every page, and the count of matches
    // equal the number of pages.
    const std::string total = "共" + std::to_string(pages.PageCount()) + "頁";
    size_t count = 0;
    for (size_t at = text.find(total); at != std::string::npos; at = text.find(total, at + 1))
        ++count;
    EXPECT_EQ(count, size_t(pages.PageCount()));
    // Each page as the PDF reader draws it.
    const std::string prefix = (folder.path() / "page").string();
    const auto [out, rc] = RunCommand("pdftoppm -r 80 -png '" + pdf + "' '" + prefix + "'");
    ASSERT_EQ(rc, 0) << out;
    for (int i = 1; i <= pages.PageCount(); ++i) {
        // pdftoppm numbers its files from 1 and pads the number to the width of the last one, so
        // this form of the name holds for up to nine pages.
        const QImage image(QString::fromStdString(prefix + "-" + std::to_string(i) + ".png"));
        ASSERT_FALSE(image.isNull()) << i;
        EXPECT_TRUE(HasContent(SaveScreenshot(image, "QRRptBack", "household-page" + std::to_string(i))));
    }
}

TEST_F(ReceiptCopyTest, AFailedPreparationFailsTheCopy) {
    // The copy's folder is a file: nothing can be written.
    std::filesystem::remove_all(PrnDataDir);
    // A plain file takes the folder's name, so a path below it cannot be created. The stream is a
    // temporary and closes at the end of the statement, before the copy is tried.
    std::ofstream(folder.path() / "prn") << "x";
    // The failure comes back as false together with a recorded message, not as an exception.
    EXPECT_FALSE(MakeReceiptCopy(*module, Portal));
    EXPECT_THAT(Messages(), Contains(HasSubstr("Error_Print_CanNotCreateReport")));
}

} // namespace
