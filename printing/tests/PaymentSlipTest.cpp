/*
 * Checks the payment slip from its records to paper, file and PDF. PrepareSlip runs the steps of a
 * real filing: the office codes go into globals, the barcodes are made from them and from the
 * module, and the slip is loaded and then prepared. The tests compare the printed texts and read
 * the barcodes back from a picture of the page, so an error in the codes, the drawing or the
 * placing shows up. The last tests cover saving the report as a file, the failures of that, and
 * the PDF with its password.
 */
#include "printing/tests/PrintedFormsFixture.h"

#include "helpers/Exception.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/PaymentNumber.h"
#include "helpers/ZVREnvironment.h"
#include "printing/FormTexts.h"
#include "printing/PaymentBarcodes.h"
#include "printing/QRRptPay1D2.h"
#include "printing/ReportOutput.h"
#include "printing/tests/RunCommand.h"

#include <QImage>

#include <filesystem>

using ::testing::Contains;
using ::testing::Not;

namespace {

class PaymentSlipTest : public PrintedFormsTest {
protected:
    // The slip as both filing roads make it: office codes, then barcodes.
    TPaymentBarcodes PrepareSlip(TQRRptPay1D2& slip) {
        // The order matters: the second barcode contains the office part, so the codes must be set
        // before the barcodes are made, and the barcodes must be loaded before the pages are
        // prepared.
        SetTaxOfficeCodes(*module);
        const TPaymentBarcodes codes = MakePaymentBarcodes(*module);
        slip.LoadPaymentBarcodes(codes);
        slip.Prepare();
        return codes;
    }

    // The three barcodes read back from a picture of the page.
    static std::vector<std::string> ReadBarcodes(const TQRRptPay1D2& slip, const QImage& page, double dpi) {
        // Each barcode is read from its own area of the page, found from the position of its
        // image, so the results come in the order 1, 2, 3 and a code printed in the wrong place is
        // noticed. The dpi must be that of the picture.
        std::vector<std::string> read;
        for (const TQRImage* picture : {slip.qrimgBarcode1, slip.qrimgBarcode2, slip.qrimgBarcode3})
            read.push_back(DecodeCode39(page, OnPage(slip, *picture, 0, 1.5), dpi));
        return read;
    }
};

// One household address with the parts of the second barcode that depend on it.
struct CountyCase {
    const char* label;
    const char* county;
    const char* town;
    const char* village;
    // Stands before the payment number in the second barcode.
    const char* officePart;
    // Stands after the payment number in the second barcode.
    const char* periodPart;
};
void PrintTo(const CountyCase& c, std::ostream* os) { *os << c.label; }

class PaymentBarcodeTest : public PaymentSlipTest, public ::testing::WithParamInterface<CountyCase> {};

// Builds the expected codes from their parts, not from the result of MakePaymentBarcodes, so that
// a shared mistake cannot hide.
TEST_P(PaymentBarcodeTest, TheThreeBarcodesReadBackFromThePageAtThreeHundredDpi) {
    const CountyCase& c = GetParam();
    SetSingle(module->mpBasic, {{"HSN", c.county}, {"TOWN", c.town}, {"VILL", c.village}});
    TQRRptPay1D2 slip(*module);
    const TPaymentBarcodes codes = PrepareSlip(slip);

    const std::string paymentNo = MakePaymentNo("106", "15G", "A123456789");
    const std::string second = c.officePart + paymentNo + c.periodPart;
    const std::string amount = "0000012345";
    // The check character is computed over all three codes, the third still without it, and then
    // goes in after 15G1. The amount is filled with zeros to ten digits, so 12345 gives 15G1, the
    // check character and 0000012345.
    const std::string third =
        "15G1" + std::string(1, CalcPayBarcodeCheck({"0606036AE", second, "15G1" + amount})) + amount;
    const QImage page = RenderPage(slip.QRPrinter().pages[0], 300);
    EXPECT_THAT(ReadBarcodes(slip, page, 300), ::testing::ElementsAre("0606036AE", second, third));
    EXPECT_EQ(codes.PaymentNo, paymentNo);
    // The payment number is also left in the global of the same name.
    EXPECT_EQ(PaymentNo, paymentNo);

    // Each caption shows its barcode's text; the payment number prints on all three copies.
    const std::vector<std::string> texts = slip.QRPrinter().pages[0].Texts();
    for (const std::string& code : {std::string("0606036AE"), second, third})
        EXPECT_THAT(texts, Contains(code));
    EXPECT_EQ(Count(texts, paymentNo), 3);
    SavePage(slip, std::string("slip-") + c.label);
}

// The cases differ in both parts around the payment number: Kaohsiung changes only the office
// part, to E3100, while NewTaipei also has 0501 at the end.
INSTANTIATE_TEST_SUITE_P(Counties, PaymentBarcodeTest,
                         ::testing::Values(CountyCase{"Taipei", "A", "01", "01", "A0500", "0500"},
                                           CountyCase{"Kaohsiung", "E", "03", "01", "E3100", "0500"},
                                           CountyCase{"NewTaipei", "F", "01", "02", "F1101", "0501"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PaymentSlipTest, ACardPaymentTurnedOrdinaryPrintsAndEncodesTheDifferenceStillDue) {
    // The flag makes the slip use DiffAmt, 3,000, in place of the full tax of 12,345, both in
    // print and in the barcode.
    SetSingle(module->mpPayDiff, {{"FlgChgPayStus", "Y"}, {"DiffAmt", "3000"}});
    TQRRptPay1D2 slip(*module);
    const TPaymentBarcodes codes = PrepareSlip(slip);

    const std::vector<std::string> texts = slip.QRPrinter().pages[0].Texts();
    EXPECT_EQ(Count(texts, "$3,000"), 5); // both copies' two cells and the collection details
    EXPECT_THAT(texts, Not(Contains("$12,345")));
    const std::vector<std::string> read = ReadBarcodes(slip, RenderPage(slip.QRPrinter().pages[0], 300), 300);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[2], codes.Code3);
    // The first five characters are 15G1 and the check character; the ten digits after them are
    // the amount.
    EXPECT_EQ(read[2].substr(5), "0000003000");
}

TEST_F(PaymentSlipTest, TheCopiesPrintTheReturnAndNoDesignCaption) {
    TQRRptPay1D2 slip(*module);
    PrepareSlip(slip);
    const std::vector<std::string> texts = slip.QRPrinter().pages[0].Texts();

    EXPECT_EQ(Count(texts, "財政部臺北國稅局"), 3); // the office of village A/01/01 without its branch
    EXPECT_EQ(Count(texts, "105年度綜合所得稅結算稅額繳款書(自行繳納15G)"), 3);
    EXPECT_EQ(Count(texts, GetVersionText(module->verMain) + "版"), 3);
    // The ID shows its first six characters and four stars, on the two copies that carry the
    // payer's details.
    EXPECT_EQ(Count(texts, "A12345****"), 2);
    EXPECT_EQ(Count(texts, "02-27696211#123"), 2);
    EXPECT_EQ(Count(texts, "臺北市松山區莊敬里5鄰八德路三段49號"), 2);
    EXPECT_EQ(Count(texts, "王小明"), 3);
    EXPECT_EQ(Count(texts, "$12,345"), 5);
    // The year prints once for the start and once for the end of the payment period on each of the
    // three copies, 2 x 3 = 6.
    EXPECT_EQ(Count(texts, "106"), 6);
    EXPECT_EQ(Count(texts, "年 05月 01日起"), 3);
    EXPECT_EQ(Count(texts, "年 06月 01日止"), 3);
    EXPECT_EQ(Count(texts, "15G"), 1);
    EXPECT_EQ(Count(texts, "收款機構留存聯"), 1);
    // The full ID and the plain name must not appear, nor may a caption or sample value from the
    // form's design.
    for (const char* caption :
         {"A123456789", "王大明", "PName", "BusinessAdd", "Tax", "TEL", "999", "PaymentNo", "Title",
          "（稽徵機關全銜）", "9.99版", "PrintTime", "年 99月 99日止"})
        EXPECT_THAT(texts, Not(Contains(caption))) << caption;
    SavePage(slip, "slip");
}

// One change to the household's basic data and what becomes of it in the payer block.
struct SlipTextCase {
    const char* label;
    // Fields to replace; the others keep the values of the common household.
    std::vector<std::pair<const char*, std::string>> basic;
    const char* taxOffice;
    std::vector<std::string> shown; // each printed on both copies with a payer block
    std::vector<std::string> absent;
    bool picture = false; // saved under build/screenshots/PrintedForms/
};
void PrintTo(const SlipTextCase& c, std::ostream* os) { *os << c.label; }

class SlipTextTest : public PaymentSlipTest, public ::testing::WithParamInterface<SlipTextCase> {};

TEST_P(SlipTextTest, PrintsThePayerBlockAsTheReturnHasIt) {
    const SlipTextCase& c = GetParam();
    for (const auto& [field, value] : c.basic)
        SetSingle(module->mpBasic, {{field, value}});
    // Set directly and without barcodes, since this test is about the texts alone; it also allows
    // an office that no household would lead to.
    TaxOfficeCode = c.taxOffice;
    TQRRptPay1D2 slip(*module);
    const std::vector<std::string> texts = OnePage(slip);
    for (const std::string& text : c.shown)
        EXPECT_EQ(Count(texts, text), 2) << text;
    for (const std::string& piece : c.absent)
        EXPECT_FALSE(ShowsPiece(texts, piece)) << piece;
    EXPECT_TRUE(ui->messages.empty()); // the slip itself shows nothing
    if (c.picture)
        SavePage(slip, std::string("slip-") + c.label);
}

// An empty value takes its sign or unit along: no extension, no #; no neighbourhood, no 鄰. Without
// a fixed number the mobile number steps in, and without either the place stays empty. An unknown
// village loses its name but keeps the neighbourhood, an ID of five characters prints whole before
// the four stars, and an unknown office removes the design caption as well.
INSTANTIATE_TEST_SUITE_P(
    Texts, SlipTextTest,
    ::testing::Values(
        SlipTextCase{"PhoneWithoutExtension", {{"TEL_D3", ""}}, "A03", {"02-27696211"}, {"#"}},
        SlipTextCase{
            "MobileWithoutFixedNumber", {{"TEL_D1", ""}, {"TEL_D2", ""}}, "A03", {"0912345678"}, {"-2769"}},
        SlipTextCase{"NoPhoneAtAll",
                     {{"TEL_D1", ""}, {"TEL_D2", ""}, {"TEL_D3", ""}, {"TEL_N", ""}},
                     "A03",
                     {},
                     {"2769", "0912", "TEL"}},
        SlipTextCase{"AddressWithoutNeighbourhood",
                     {{"LIN", ""}},
                     "A03",
                     {"臺北市松山區莊敬里八德路三段49號"},
                     {"鄰"}},
        SlipTextCase{
            "VillageNotInTheCodeTable", {{"VILL", "99"}}, "A03", {"臺北市松山區5鄰八德路三段49號"}, {}},
        SlipTextCase{"ShortID", {{"IDN", "A1234"}}, "A03", {"A1234****"}, {}},
        SlipTextCase{
            "LongAddress",
            {{"ADDR", "八德路三段四十九巷一百二十三弄四十五號之六十七十八樓之九某某國際商業大樓東棟"}},
            "A03",
            {"臺北市松山區莊敬里5鄰八德路三段四十九巷一百二十三弄四十五號之六十七十八樓之九某某國際商業大樓東"
             "棟"},
            {},
            true},
        SlipTextCase{"UnknownOffice", {}, "Z99", {}, {"財政部", "（稽徵機關全銜）"}}),
    [](const auto& info) { return std::string(info.param.label); });

// Looks for the full word 國稅局, not just for 局: a name that ends in 稅務局 is therefore not cut, and
// an empty name stays empty.
TEST(TaxOfficeTitle, EndsAfterTheNationalTaxBureau) {
    EXPECT_EQ(TaxOfficeTitle("財政部臺北國稅局松山分局"), "財政部臺北國稅局");
    EXPECT_EQ(TaxOfficeTitle("財政部高雄國稅局"), "財政部高雄國稅局");
    // No byte cut: a name without the bureau prints whole.
    EXPECT_EQ(TaxOfficeTitle("金門縣稅務局"), "金門縣稅務局");
    EXPECT_EQ(TaxOfficeTitle(""), "");
}

TEST_F(PaymentSlipTest, SaveReportFileWritesPagesThatLoadBackAndDrawTheSame) {
    TemporaryFolder folder;
    const std::string file = (folder.path() / "Pay.QRP").string();
    TQRRptPay1D2 slip(*module);
    SetTaxOfficeCodes(*module);
    slip.LoadPaymentBarcodes(MakePaymentBarcodes(*module));
    // SaveReportFile prepares the slip itself, so only the barcodes have to be loaded beforehand.
    ASSERT_TRUE(slip.SaveReportFile(file));

    ASSERT_TRUE(LoadReportFile(file, false));
    ASSERT_EQ(QRBlank().Pages.PageCount(), 1);
    // The loaded pages arrive in the shared QRBlank report. They are compared twice, by the list
    // of their drawing operations and by the picture drawn from them.
    EXPECT_EQ(QRBlank().Pages.pages[0].Trace(), slip.QRPrinter().pages[0].Trace());
    EXPECT_EQ(RenderPage(QRBlank().Pages.pages[0], 96), RenderPage(slip.QRPrinter().pages[0], 96));
}

TEST_F(PaymentSlipTest, SaveReportFileOverAFileThatStaysIsFalseWithoutPreparing) {
    TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "Pay.QRP";
    std::filesystem::create_directories(file); // a folder with a file in it cannot be removed as a file
    WriteFileAtomically((file / "keep").string(), "x");
    TQRRptPay1D2 slip(*module);
    bool prepared = false;
    // The slip's own handler is kept and called from the new one, so the flag is the only
    // difference if a preparation does take place.
    auto before = slip.BeforePrint;
    slip.BeforePrint = [&] {
        prepared = true;
        before();
    };
    EXPECT_FALSE(slip.SaveReportFile(file.string()));
    EXPECT_FALSE(prepared);
    // The failed attempt must leave what was there untouched.
    EXPECT_TRUE(std::filesystem::exists(file / "keep"));
}

TEST_F(PaymentSlipTest, APreparationErrorMakesSaveReportFileFalseAndIsLogged) {
    TemporaryFolder folder;
    const std::string file = (folder.path() / "Pay.QRP").string();
    TQRRptPay1D2 slip(*module);
    // Stands for any error while the slip is being filled. SaveReportFile must catch it, return
    // false, leave no file and write the failure to the action log.
    slip.BeforePrint = [] { throw Exception("繳款書資料錯誤"); };
    EXPECT_FALSE(slip.SaveReportFile(file));
    EXPECT_FALSE(std::filesystem::exists(file));
    const std::string log = ReadFileBytes(ActionLogPath());
    EXPECT_NE(log.rfind("報表產生失敗"), std::string::npos);
}

TEST_F(PaymentSlipTest, ThePDFOpensOnlyWithItsPasswordAndItsBarcodesStillRead) {
    TemporaryFolder folder;
    const std::string pdf = (folder.path() / "105年度-王小明-繳款書.pdf").string();
    TQRRptPay1D2 slip(*module);
    const TPaymentBarcodes codes = PrepareSlip(slip);
    ASSERT_TRUE(SaveReportAsPDF(slip.QRPrinter(), pdf, "Slip2017pw"));

    EXPECT_EQ(RunCommand("qpdf --requires-password '" + pdf + "'").second, 0);
    const std::string picture = (folder.path() / "page").string();
    // A wrong password must be refused; checking the right one alone would not show that the
    // password matters.
    EXPECT_NE(
        RunCommand("pdftoppm -r 300 -gray -singlefile -upw wrong '" + pdf + "' '" + picture + "'").second, 0);
    auto [output, code] =
        RunCommand("pdftoppm -r 300 -gray -singlefile -upw Slip2017pw '" + pdf + "' '" + picture + "'");
    ASSERT_EQ(code, 0) << output;
    // With -gray and -singlefile pdftoppm writes one file, named as given plus .pgm and without a
    // page number.
    const QImage page(QString::fromStdString(picture + ".pgm"));
    ASSERT_FALSE(page.isNull());
    // The page was drawn at 300 dpi, so the positions worked out from the slip fit the picture
    // made from the PDF.
    EXPECT_THAT(ReadBarcodes(slip, page, 300), ::testing::ElementsAre(codes.Code1, codes.Code2, codes.Code3));
}

} // namespace
