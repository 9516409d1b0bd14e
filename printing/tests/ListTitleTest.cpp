/*
 * Checks the cover of the return, which has a part for the tax office and a receipt copy on one
 * page, along with the blank page and the protected PDFs of three forms. Most tests change records
 * of the module or globals such as LoginMode and ReportPageTotal, then let OnePage prepare the
 * cover and return its texts. The cover reads its data at each preparation, so one object can
 * print several cases in turn. Texts that belong on both parts are counted, not just looked for,
 * and the barcodes are read back from a drawn picture of the page.
 */
#include "printing/tests/PrintedFormsFixture.h"

#include "helpers/ZVREnvironment.h"
#include "printing/PaymentBarcodes.h"
#include "printing/QRRpt2DBlank.h"
#include "printing/QRRptListTitle.h"
#include "printing/QRRptSaperTax.h"
#include "printing/ReportOutput.h"
#include "printing/tests/RunCommand.h"
#include "returndata/BarcodePainter.h"

using ::testing::Contains;
using ::testing::Not;

namespace {

class ListTitleTest : public PrintedFormsTest {};

// One login mode with the line it prints.
struct LoginCase {
    int mode;
    const char* text; // empty: none of the login lines
};

TEST_F(ListTitleTest, TheLoginLineFollowsTheLoginMode) {
    const LoginCase cases[] = {
        {LoginModeInternet, "(使用GCA 憑證登入)"},
        {LoginModeHousehold, "(使用<身分證統一編號＋戶號>登入)"},
        {LoginModeCitizenCard, "(使用自然人憑證IC卡登入)"},
        {LoginModeFinancialCert, "(使用金融憑證登入)"},
        {LoginModeHealthCard, "(使用健保IC卡登入)"},
        {LoginMode2D, ""},
    };
    // One cover serves all the modes, which also shows that no line of an earlier mode stays
    // behind.
    TQRRptListTitle cover(*module);
    for (const LoginCase& c : cases) {
        LoginMode = c.mode;
        const std::vector<std::string> texts = OnePage(cover);
        // An empty text has no line to look for, so the other branch searches for the ending that
        // the login lines above share.
        if (*c.text)
            EXPECT_EQ(Count(texts, c.text), 2) << c.mode; // the office's part and the receipt copy
        else
            EXPECT_FALSE(ShowsPiece(texts, "登入)")) << c.mode;
    }
}

// One way of paying or being refunded, as the codes in the records, with the two texts the cover
// makes of them. The amounts and codes are strings because the records are filled with strings.
struct StatusCase {
    const char* label;
    const char* pay;
    const char* payBack;
    const char* status;
    const char* instant;
    const char* bankType;
    // Y marks a card payment turned into an ordinary one. The status line then still names the
    // credit card, and the notice names the means used for the difference.
    const char* changed; // FlgChgPayStus
    const char* statusLine;
    const char* cashNotice; // empty: no notice
};
// GoogleTest finds this overload through the namespace of the type and shows the label in its
// messages instead of the raw bytes of the struct.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.label; }

// The fixture already derives from the GoogleTest base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring that base in a second time.
class PaymentStatusTest : public ListTitleTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(PaymentStatusTest, PrintsTheStatusLineAndTheCashNotice) {
    const StatusCase& c = GetParam();
    SetSingle(module->mpCalcAll, {{"Pay", c.pay}, {"PayBack", c.payBack}});
    SetSingle(module->mpUploadData, {{"STUS", c.status}, {"INSTANT", c.instant}, {"BANK_TP", c.bankType}});
    SetSingle(module->mpPayDiff, {{"FlgChgPayStus", c.changed}});
    TQRRptListTitle cover(*module);
    const std::vector<std::string> texts = OnePage(cover);
    EXPECT_THAT(texts, Contains(c.statusLine));
    // The notices in the table begin with the same two characters, so searching for these shows
    // that none of them printed.
    if (*c.cashNotice)
        EXPECT_THAT(texts, Contains(c.cashNotice));
    else
        EXPECT_FALSE(ShowsPiece(texts, "本件")) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, PaymentStatusTest,
    ::testing::Values(StatusCase{"ChipCard", "12345", "0", "I", "1", "", "",
                                 "繳稅（繳稅註記：晶片金融卡繳稅；繳稅金額：12,345）", ""},
                      StatusCase{"Account", "12345", "0", "I", "7", "", "",
                                 "繳稅（繳稅註記：活期（儲蓄）存款帳戶繳稅；繳稅金額：12,345）", ""},
                      StatusCase{"DirectDebit", "12345", "0", "2", "", "", "",
                                 "繳稅（繳稅註記：委託取款；繳稅金額：12,345）", ""},
                      StatusCase{"CreditCard", "12345", "0", "5", "", "", "",
                                 "繳稅（繳稅註記：信用卡繳稅；繳稅金額：12,345）", ""},
                      StatusCase{"Cash", "12345", "0", "6", "", "1", "",
                                 "繳稅（繳稅註記：現金繳稅；繳稅金額：12,345）", "本件使用現金繳稅"},
                      StatusCase{"Cheque", "12345", "0", "6", "", "2", "",
                                 "繳稅（繳稅註記：票據繳稅；繳稅金額：12,345）", "本件使用票據繳稅"},
                      StatusCase{"ATM", "12345", "0", "6", "", "3", "",
                                 "繳稅（繳稅註記：ＡＴＭ繳稅；繳稅金額：12,345）", "本件使用ATM繳稅"},
                      StatusCase{"CardTurnedCheque", "12345", "0", "6", "", "2", "Y",
                                 "繳稅（繳稅註記：信用卡繳稅；繳稅金額：12,345）",
                                 "本件應自行繳納稅額差額使用票據繳稅"},
                      StatusCase{"CardTurnedCash", "12345", "0", "6", "", "1", "Y",
                                 "繳稅（繳稅註記：信用卡繳稅；繳稅金額：12,345）",
                                 "本件應自行繳納稅額差額使用現金繳稅"},
                      StatusCase{"OrdinaryOtherKind", "12345", "0", "6", "", "9", "",
                                 "繳稅（繳稅註記：；繳稅金額：12,345）", ""},
                      StatusCase{"RefundByCheque", "0", "12345", "3", "", "", "",
                                 "退稅（退稅註記：憑單退稅；退稅金額：12,345）", ""},
                      StatusCase{"RefundByTransfer", "0", "12345", "4", "", "", "",
                                 "退稅（退稅註記：直撥(轉帳)退稅；退稅金額：12,345）", ""},
                      StatusCase{"Neither", "0", "0", "0", "", "", "", "不退不補", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// The file number 105102A03010012345 feeds several places: characters 1 to 11 are 105102A0301,
// characters 12 to 17 are 001234, and characters 7 to 9, A03, choose the office. The globals name
// another office, E31, so a cover that used them would print the wrong name and fail.
TEST_F(ListTitleTest, TheOfficePartPrintsTheReturnAndTheFileNumbersOffice) {
    LoginMode = LoginModeHousehold;
    ReportPageTotal = 5;
    IncomeMarkFlag = true;
    TaxOfficeCode = "E31"; // set by the caller for later forms; the cover neither reads nor changes it
    TaxOfficeCtrlCode = "02";
    TQRRptListTitle cover(*module);
    // The filing page draws the barcodes of the file number and the ID.
    TBarcodePicture picture;
    // The one picture is used twice, so it must be loaded into QRImage3 before the second code is
    // drawn, and both images must be filled before the cover is prepared.
    module->PaintBarcode(picture, "105102A03010012345");
    LoadBarcodePicture(*cover.QRImage3, picture);
    module->PaintBarcode(picture, "A123456789");
    LoadBarcodePicture(*cover.QRImage4, picture);
    const std::vector<std::string> texts = OnePage(cover);
    const QImage page = RenderPage(cover.QRPrinter().pages[0], 300);
    // The images are placed within the office part, which starts below QRBand2; the height of that
    // band therefore has to be added to find them on the page.
    const double officePartTop = cover.FindBand("QRBand2")->Height;
    EXPECT_EQ(DecodeCode39(page, OnPage(cover, *cover.QRImage3, officePartTop, 1.5), 300),
              "105102A03010012345");
    EXPECT_EQ(DecodeCode39(page, OnPage(cover, *cover.QRImage4, officePartTop, 1.5), 300), "A123456789");

    EXPECT_EQ(Count(texts, "105102A0301"), 2); // characters 1 to 11 of PFN, on both parts
    EXPECT_EQ(Count(texts, "001234"), 2);      // characters 12 to 17
    EXPECT_THAT(texts, Contains("A0301"));     // service area of village A/01/01 with its control code
    EXPECT_THAT(texts, Contains("A123456789"));
    EXPECT_THAT(texts, Contains("106年05月01日 09:30:00"));
    EXPECT_EQ(Count(texts, "王小明"), 2);
    EXPECT_THAT(texts, Contains("02-27696211#123"));
    EXPECT_THAT(texts, Contains("臺北市松山區莊敬里5鄰八德路三段49號"));
    EXPECT_THAT(texts, Contains("新北市板橋區流芳里12鄰中正路398號"));
    EXPECT_THAT(texts, Contains("請於上班時間聯絡"));
    // The office of characters 7 to 9 of PFN.
    EXPECT_EQ(Count(texts, "財政部臺北國稅局松山分局"), 2);
    EXPECT_THAT(texts, Contains("10564臺北市松山區八德路三段49號"));
    EXPECT_THAT(texts, Contains("02-27696211"));
    EXPECT_THAT(texts, Contains(GetVersionText(module->verMain) + "版"));
    EXPECT_THAT(texts, Contains("◎"));
    // The page total set above.
    EXPECT_THAT(texts, Contains("5"));
    // Names and sample texts from the form's design; one of them in the print means that its label
    // was never filled.
    for (const char* caption : {"（測試版）", "i1", "labORG", "UploadDateTime", "Pay", "labCash",
                                "labCashPay", "QRLabel189", "QRLabel254", "UnitName", "9.99版"})
        EXPECT_THAT(texts, Not(Contains(caption))) << caption;
    EXPECT_EQ(TaxOfficeCode, "E31");
    EXPECT_EQ(TaxOfficeCtrlCode, "02");
    SavePage(cover, "cover");
}

TEST_F(ListTitleTest, TheReceiptCopyNamesTheTaxpayerAndTheDeadline) {
    TQRRptListTitle cover(*module);
    // The name is left as a gap for writing in, while the ID and the mailing address are printed.
    std::vector<std::string> texts = OnePage(cover);
    EXPECT_THAT(texts,
                Contains("茲收到　　　　　　先生／女士（A123456789　新北市板橋區流芳里12鄰中正路398號）"));
    EXPECT_THAT(texts, Contains("105年度綜合所得稅電子結算(網路)申報應檢送各項證明文件單據申報表及附件："));
    // The notes break at their blanks.
    EXPECT_THAT(
        texts,
        Contains("三、應檢附的證明文件、單據，應於106年6月12日前逕送(寄)戶籍所在地或就近至任一國稅局"));
    EXPECT_THAT(texts, Contains("　　務處受理。"));
    EXPECT_THAT(texts, Contains("　　將郵局收據黏貼於收執聯空白處。"));
    // This mark printed in the test above, where IncomeMarkFlag was set; here the flag is left
    // alone.
    EXPECT_THAT(texts, Not(Contains("◎")));
    EXPECT_FALSE(ShowsPiece(texts, "台端原選擇"));

    // Itemised deductions where the standard deduction came out better.
    SetSingle(module->mpDeductTotal, {{"STD_TP", "Y"}});
    // The note needs both conditions: the standard deduction was chosen and at least one itemised
    // deduction was entered.
    AppendRecord(module->mpDeduct, {{"DED_TP", "1"}, {"IDN", "A123456789"}, {"AMT", "5000"}});
    texts = OnePage(cover);
    // Long notes are printed line by line, so each expected text is one printed line and ends in
    // the middle of a sentence.
    EXPECT_THAT(texts, Contains("台端原選擇採列舉扣除額，惟經計算應採標準扣除額計算稅"));
    EXPECT_THAT(texts, Contains("金支出、災害損失、競選經費）之 證明文件"));
    SavePage(cover, "cover-deduction-note");

    // Without deduction items the note stays away.
    module->mpDeduct.ClearRecords();
    // STD_TP is still Y here, so it is the missing records alone that remove the note.
    EXPECT_FALSE(ShowsPiece(OnePage(cover), "台端原選擇"));
}

TEST_F(ListTitleTest, ThePageNumberIsOneWhereverTheCoverStands) {
    ReportPageTotal = 9;
    TQRRptListTitle cover(*module);
    TQRRpt2DBlank blank;
    TQRCompositeReport job;
    // The job asks for its reports through this handler when it is prepared. It holds plain
    // pointers to them, so the cover and the blank page must live as long as the job.
    job.OnAddReports = [&](TQRCompositeReport& sender) { sender.Reports = {&blank, &cover}; };
    job.Prepare();
    ASSERT_EQ(job.QRPrinter().PageCount(), 2);
    const std::vector<std::string> texts = job.QRPrinter().pages[1].Texts();
    // The cover is the second page of the job but must number itself 1, with the total of 9 taken
    // from ReportPageTotal.
    EXPECT_THAT(texts, Contains("1"));
    EXPECT_THAT(texts, Contains("9"));
    EXPECT_THAT(texts, Not(Contains("2")));
}

TEST_F(ListTitleTest, AFileNumberOfNoKnownOfficeLeavesTheOfficeEmpty) {
    // Characters 7 to 9 are Z99, which belongs to no office, and the number ends before character
    // 12. What there is of it still prints.
    SetSingle(module->mpUploadData, {{"PFN", "105102Z99"}});
    SetSingle(module->mpBasic, {{"VILL", "99"}});
    TQRRptListTitle cover(*module);
    const std::vector<std::string> texts = OnePage(cover);
    EXPECT_FALSE(ShowsPiece(texts, "財政部"));
    EXPECT_THAT(texts, Contains("105102Z99"));
    EXPECT_THAT(texts, Contains("A")); // the service area keeps the county alone
}

// Every form of this share goes out as a PDF that only its password opens.
TEST_F(ListTitleTest, TheFormsWriteProtectedPDFs) {
    TQRRptListTitle cover(*module);
    TQRRptSaperTax application(*module);
    TQRRpt2DBlank blank;
    TemporaryFolder folder;
    // The forms are handled through their common base, so another form only has to be added to
    // this list.
    for (TQuickRep* form : std::initializer_list<TQuickRep*>{&cover, &application, &blank}) {
        form->Prepare();
        const std::string pdf = (folder.path() / (form->Name + ".pdf")).string();
        ASSERT_TRUE(SaveReportAsPDF(form->QRPrinter(), pdf, "Forms2017pw")) << form->Name;
        // qpdf ends with 0 here when the file cannot be opened without a password; pdfinfo must
        // then fail without one and succeed with the right one.
        EXPECT_EQ(RunCommand("qpdf --requires-password '" + pdf + "'").second, 0) << form->Name;
        EXPECT_NE(RunCommand("pdfinfo '" + pdf + "'").second, 0) << form->Name;
        auto [info, code] = RunCommand("pdfinfo -upw Forms2017pw '" + pdf + "'");
        EXPECT_EQ(code, 0) << info;
        // The blanks belong to the search text: pdfinfo pads its labels to a fixed column.
        EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    }
}

// Needs no household, hence a plain TEST. The page counter is a global and is set to 0 first, so
// that the last check shows that preparing the page did not advance it.
TEST(BlankPage, IsOnePageOfItsWordsAloneAndCountsNoPage) {
    TQRRpt2DBlank blank;
    ReportPageNo = 0;
    blank.Prepare();
    ASSERT_EQ(blank.QRPrinter().PageCount(), 1);
    EXPECT_THAT(blank.QRPrinter().pages[0].Texts(), ::testing::ElementsAre("（本頁空白）"));
    // A single drawing operation means that nothing but the text is on the page, neither frame nor
    // line.
    EXPECT_EQ(blank.QRPrinter().pages[0].ops.size(), 1u);
    EXPECT_EQ(ReportPageNo, 0);
    SaveScreenshot(RenderPage(blank.QRPrinter().pages[0], 150), FormsUnit, "blank");
}

} // namespace
