// The attachment page, the documents list and the mailing cover of the
// barcode return set: what their pages print (text traces), the page
// counts at the largest data, the symbols in their frames and the PDF.
#include "barcode2d/BarcodeReturn.h"
#include "barcode2d/tests/BarcodeReturnFixture.h"
#include "helpers/FileIO.h"
#include "printing/FormTexts.h"
#include "printing/PrintSettings.h"
#include "printing/ReportOutput.h"
#include "printing/tests/PrintedFormsFixture.h"
#include "printing/tests/RunCommand.h"

#include <cctype>
#include <filesystem>

namespace {

// The tests fill the module's records and a few global print settings, prepare a report from them
// and then look at the prepared pages. Most checks compare the texts printed; others render a page
// to a picture, to read the PDF417 symbols back or to measure white space, or compare it with the
// page image taken from the saved PDF. Settings such as ReportPageTotal, DuplexPrint, MakePDF and
// TaxOfficeCode are read while a report prepares, so they are set before that step. The list tests
// build on the same fixture and add rows for the documents list.
const std::string Unit = "Rpt2D";
const std::string S1Declined = "您已選擇如經國稅局日後核定有退稅金額30元以下，且無法直撥時，同意不領取退稅憑單(支票)。";

std::vector<std::string> AllTexts(const TQuickRep& report) {
    std::vector<std::string> texts;
    // Page order and the order within a page are kept, which the list test relies on when it
    // compares the positions of two group titles.
    for (const TQRPage& page : report.QRPrinter().pages)
        for (std::string& text : page.Texts())
            texts.push_back(std::move(text));
    return texts;
}

// The texts without the print time ("2017/05/12 14:30:05"), which moves on
// between two passes.
std::vector<std::string> WithoutPrintTime(std::vector<std::string> texts) {
    const std::string shape = "dddd/dd/dd dd:dd:dd";
    std::erase_if(texts, [&shape](const std::string& text) {
        // The length is compared first, so the loop can index both strings alike. A longer text
        // that merely contains a date and time stays in.
        if (text.size() != shape.size())
            return false;
        // A "d" takes any digit and the other characters must match exactly. The cast is needed
        // because bytes of Chinese UTF-8 text may be negative as char, which isdigit does not
        // accept.
        for (size_t i = 0; i < shape.size(); ++i)
            if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i])
                return false;
        return true;
    });
    return texts;
}

// A Base64 text of the length.
std::string Base64OfLength(size_t length) {
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // 11 and 64 have no common factor, so each run of 64 characters uses the whole alphabet once.
    // The i / 64 term shifts the next run by one place, so it doesn't repeat the last: position 0
    // gives "A", 1 gives "L" and 64 gives "B". The text has no padding sign at its end.
    for (size_t i = 0; i < length; ++i)
        text += alphabet[(i * 11 + i / 64) % alphabet.size()];
    return text;
}

// The PDF417 texts read inside the rectangle (page mm) of a page picture.
std::vector<std::string> SymbolsInside(const QImage& page, const QRectF& area, double dpi) {
    // Pixels per millimetre: 300 dpi gives about 11.8.
    const double k = dpi / 25.4;
    // toAlignedRect rounds outwards to whole pixels, so the edge of a symbol that fills its frame
    // isn't cut off. A symbol outside the area is not seen, which lets callers tell the two frames
    // apart.
    return ReadPDF417Symbols(page.copy(QRectF(area.topLeft() * k, area.bottomRight() * k).toAlignedRect()));
}

// The pixels in which two grey images of one size differ; -1 when their sizes do.
int DifferentGreyPixels(const QImage& expected, const QImage& actual) {
    // Must come first, or the loops could read beyond the rows of the smaller image.
    if (expected.size() != actual.size())
        return -1;
    int count = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            count += expected.constScanLine(y)[x] != actual.constScanLine(y)[x];
    return count;
}

// The text printed by the page header's item on the page.
std::string HeaderText(const TQuickRep& report, const TQRPage& page, const char* item) {
    // The page header is taken to be the report's first band. An unknown item name and an item
    // that printed nothing give different texts, so a failed comparison tells which it was.
    const TQRPrintable* found = report.Bands().front()->FindItem(item);
    if (!found)
        return "<no item>";
    // The item's bounds are relative to its band. The header starts at the top left of the
    // printable area, so adding the margins gives the place on the page.
    const QRectF area = found->Bounds.translated(report.Margins.left(), report.Margins.top());
    for (const TQROp& op : page.ops)
        if (op.kind == TQROp::Text && area.contains(op.rect.center()))
            return op.text.toStdString();
    return "<nothing>";
}

// Fixture for the page tests: two people on file, the tax office codes set and no
// itemised-deduction note. LargestData and DrawLargestSymbols add the extreme case for the tests
// that need it, and the list fixture below inherits the whole.
class Rpt2DPagesTest : public PrintedFormsTest {
protected:
    void SetUp() override {
        PrintedFormsTest::SetUp();
        AppendRecord(module->mpAllDepnts, {{"IDN", "A123456789"}, {"NM", "王大明"}});
        AppendRecord(module->mpAllDepnts, {{"IDN", "B223456789"}, {"NM", "林美麗"}});
        SetTaxOfficeCodes(*module);
        // Keeps the note on itemised deductions out by default. Tests that want it set "Y" and
        // also add a record to mpDeduct.
        SetSingle(module->mpDeductTotal, {{"STD_TP", "N"}});
    }
    void TearDown() override {
        // These two are globals that outlive the fixture; left on, they would change the page
        // numbers printed by the tests that follow.
        DuplexPrint = false;
        MakePDF = false;
        PrintedFormsTest::TearDown();
    }

    // The largest page: a debit with every note, separated spouses, the
    // itemised-deduction note, long addresses and two full symbols.
    void LargestData() {
        // Fields not named here keep the values of the base fixture, so the filer's name and
        // telephone still print.
        SetSingle(module->mpBasic, {{"FLG_LAW_SEPARATE", "Y"},
                                    {"CORRECTION", "0520"},
                                    {"RENT", "Y"},
                                    {"EMAIL", std::string(40, 'm') + "@example.tw"},
                                    {"ADDR", "八德路三段49號之一至之十二十五樓之三號房後棟"},
                                    {"COMU_ADDR", "中正路398號之一至之十二十五樓之三號房後棟"}});
        // Removes payment data already there, so that the debit below is the whole of the record.
        module->mpUploadData.ClearRecords();
        SetSingle(module->mpUploadData, {{"PFN", "105102A03010012345"},
                                         {"STUS", "2"},
                                         {"BANK_TP", "P"},
                                         {"BANK", "7000010"},
                                         {"ACCT_NO", "00012345678901"},
                                         {"IDN", "B223456789"},
                                         {"AMT", "12345678"},
                                         {"REF_B_30_MK", "1"}});
        // Both records are set for the itemised-deduction note, which adds to the text the page
        // has to hold.
        SetSingle(module->mpDeductTotal, {{"STD_TP", "Y"}});
        AppendRecord(module->mpDeduct, {{"IDN", "A123456789"}, {"DED_TP", "1"}});
        // The figures agree with one another: c2 to c7 add up to 21,000, and 98,765,432 less
        // 21,000 is the 98,744,432 in Pay.
        SetSingle(module->mpCalcAll, {{"c1", "98765432"}, {"c2", "1000"}, {"c3", "2000"}, {"c4", "3000"},
                                      {"c5", "4000"}, {"c6", "5000"}, {"c7", "6000"}, {"Pay", "98744432"}});
        IncomeMarkFlag = true;
    }

    // The two largest symbols drawn into the report's pictures; their texts.
    std::vector<std::string> DrawLargestSymbols(TQRRpt2D& report) {
        // The longest data allowed is used so that the text is split over two symbols, each as
        // full as it can get.
        const std::optional<TSymbolTexts> texts = MakeSymbolTexts(Base64OfLength(MaxSymbolDataLength), "A123456789");
        EXPECT_TRUE(texts && !texts->second.empty());
        // Returns by hand because the ASSERT macros of GoogleTest work only in functions returning
        // void. The caller's at() then throws instead of reading from an empty vector.
        if (!texts)
            return {};
        for (auto [text, picture] : {std::pair{texts->first, report.QRImage1}, {texts->second, report.QRImage2}}) {
            // A new control for each symbol, so no setting or data of the first is carried into
            // the second.
            ComPtr<IPDF> control = CreatePDF417Control();
            // Data, resolution and extent are all given before DrawPDF417Symbol is called. Each
            // result is checked, so a refused setting is reported here and not as an unreadable
            // symbol later.
            EXPECT_EQ(control->SetDataToEncode(Utf8ToUtf16Replacing(text)), S_OK);
            EXPECT_EQ(control->SetFixedResolutionCM(100), S_OK);
            EXPECT_EQ(control->SetSymbolExtent(400, 100), S_OK);
            DrawPDF417Symbol(*control, *picture);
        }
        return {texts->first, texts->second};
    }

    // Serves as the vertical offset when OnPage works out where the symbol pictures lie on the
    // page.
    static double HeaderHeight(const TQuickRep& report) { return report.Bands().front()->Height; }

    PDF417StandIn standIn;
};

TEST_F(Rpt2DPagesTest, TheAttachmentPageAtTheLargestDataIsOnePageWithBothSymbolsInTheirFrames) {
    LargestData();
    TQRRpt2D page(*module);
    // Drawn before the page is prepared, since preparing prints what the pictures hold at that
    // moment. The texts are kept for comparison with what is read back.
    const std::vector<std::string> symbols = DrawLargestSymbols(page);
    ReportPageTotal = 1;
    const std::vector<std::string> texts = OnePage(page);
    ASSERT_FALSE(texts.empty());
    // Several of these show the formatting as well as the data: "0520" prints as 05/20 and
    // 12345678 as 12,345,678.
    for (const char* text : {"更正申報：前次申報日期為05/20", "財政部臺北國稅局松山分局", "A0301", "A123456789",
                             "王小明", "02-27696211#123", "0912345678", "是", "◎", "存款人姓名", "臺北大安郵局",
                             "00012345678901", "12,345,678", "切割線", "98,765,432", "7,000", "98,744,432",
                             "稅額計算方式(單身或夫妻所得採合併計稅)：", "夫妻分居，屬所得稅法規定得各自辦理申報及計算稅額者",
                             "存款人：林美麗　金融機構：臺北大安郵局　帳號：00012345678901"})
        EXPECT_TRUE(Shows(texts, text)) << text;
    // The payment table is printed twice on this page, so its caption, its mark and the refund
    // caption each appear two times.
    EXPECT_EQ(Count(texts, "存款人姓名"), 2);
    EXPECT_EQ(Count(texts, "V"), 2); // the debit mark in both tables
    EXPECT_EQ(Count(texts, "日後核退註記"), 2);
    EXPECT_TRUE(Shows(texts, S1Declined));
    EXPECT_TRUE(ShowsPiece(texts, "台端原選擇採列舉扣除額"));
    // The piece stops partway through the long mailing address that LargestData sets.
    EXPECT_TRUE(ShowsPiece(texts, "茲收到　王大明　先生／女士（A123456789　新北市板橋區流芳里12鄰中正路398號之一"));
    EXPECT_TRUE(ShowsPiece(texts, "（A0301）及附件："));
    EXPECT_TRUE(ShowsPiece(texts, "四、納稅義務人採繳稅取款委託書繳納稅款案件"));
    EXPECT_TRUE(ShowsPiece(texts, "五、存款人同意國稅局於上列填載之金融（郵政）機構存款帳戶內"));
    EXPECT_TRUE(ShowsPiece(texts, "六、請將該筆稅款，自106年6月1日（申報期限）起保留於帳戶內"));
    EXPECT_FALSE(ShowsPiece(texts, "（測試版）"));

    const TQRPage& printed = page.QRPrinter().pages.at(0);
    // 300 dpi is used for the symbols because their modules are small; the screenshot further down
    // makes do with 150.
    const QImage picture = RenderPage(printed, 300);
    for (auto [image, text] : {std::pair{page.QRImage1, symbols.at(0)}, {page.QRImage2, symbols.at(1)}}) {
        SCOPED_TRACE(image->Name);
        // Drawing the largest symbol must leave the frame at its fixed size.
        EXPECT_EQ(image->Bounds.size(), QSizeF(TQRRpt2D::SymbolWidth, TQRRpt2D::SymbolHeight));
        // Exactly one symbol with exactly this text may be found in the frame. Swapped symbols, or
        // one reaching whole into the other's frame, would fail.
        EXPECT_THAT(SymbolsInside(picture, OnPage(page, *image, HeaderHeight(page), 0), 300),
                    ::testing::ElementsAre(text));
    }
    EXPECT_TRUE(HasContent(SaveScreenshot(RenderPage(printed, 150), Unit, "attachment-largest")));

    TemporaryFolder folder;
    // The name has Chinese characters on purpose, so saving and the two command-line tools also
    // have to cope with such a path.
    const std::string pdf = (folder.path() / "附件明細表.pdf").string();
    ASSERT_TRUE(SaveReportAsPDF(page.QRPrinter(), pdf, "Attach2017"));
    // qpdf opens the file with the password it was saved with and prints the number of pages
    // followed by a line break. Its output is added to the failure message, as it holds the reason
    // when the command fails.
    const auto [pages, code] = RunCommand("qpdf --password=Attach2017 --show-npages '" + pdf + "'");
    EXPECT_EQ(code, 0) << pages;
    EXPECT_EQ(pages, "1\n");
    // The PDF's page image is the page painted in colour and made grey, and
    // both symbols read from it.
    const std::string prefix = (folder.path() / "page").string();
    // pdfimages writes the images in the PDF as numbered files after the prefix; the first, ending
    // in -000.png, is taken as the page.
    const auto [listed, extracted] = RunCommand("pdfimages -upw Attach2017 -png '" + pdf + "' '" + prefix + "'");
    ASSERT_EQ(extracted, 0) << listed;
    const QImage inPDF = QImage(QString::fromStdString(prefix + "-000.png")).convertToFormat(QImage::Format_Grayscale8);
    // Zero means the same size and the same grey in each pixel. Since the comparison picture was
    // rendered at 300 dpi, the PDF must hold its page at that resolution too; another size gives
    // -1 and fails as well.
    EXPECT_EQ(DifferentGreyPixels(picture.convertToFormat(QImage::Format_Grayscale8), inPDF), 0);

    // The frame can be converted with the same 300 dpi because the comparison above expects both
    // images to be of one size.
    for (auto [image, text] : {std::pair{page.QRImage1, symbols.at(0)}, {page.QRImage2, symbols.at(1)}})
        EXPECT_THAT(SymbolsInside(inPDF, OnPage(page, *image, HeaderHeight(page), 0), 300), ::testing::ElementsAre(text))
            << image->Name;
}

// The large signature line and the first note under it, as printed: some
// blank pixel row parts them.
TEST_F(Rpt2DPagesTest, TheSignatureLineStandsClearOfTheNoteUnderIt) {
    LargestData();
    TQRRpt2D page(*module);
    ReportPageTotal = 1;
    ASSERT_FALSE(OnePage(page).empty());
    const TQRPage& printed = page.QRPrinter().pages.at(0);
    // Optional, so that a line not found on the page is noticed before its position is used.
    std::optional<QRectF> signature, note;
    for (const TQROp& op : printed.ops) {
        if (op.kind != TQROp::Text)
            continue;
        if (op.text.startsWith(QStringLiteral("納稅人簽章")))
            signature = op.rect;
        if (op.text.startsWith(QStringLiteral("一、申報書及附件")))
            note = op.rect;
    }
    // Both are dereferenced from here on, so the test stops if either text was not printed.
    ASSERT_TRUE(signature && note);
    constexpr double dpi = 300;
    const double k = dpi / 25.4;
    const QImage picture = RenderPage(printed, dpi).convertToFormat(QImage::Format_Grayscale8);
    // Looks at the first 60 mm from the left end of the signature line. A pixel darker than 200
    // counts as ink; paler grey, as at the smooth edges of letters, counts as blank.
    auto blankRow = [&](int y) {
        for (int x = int(signature->left() * k); x < int((signature->left() + 60) * k); ++x)
            if (qGray(picture.pixel(x, y)) < 200)
                return false;
        return true;
    };
    // The widest run of blank rows between the two lines' middles.
    int run = 0, widest = 0;
    // Starting and ending at the middles of the two lines makes sure that the gap between them is
    // covered even if their rectangles overlap. A row with ink sets the run back to 0, so widest
    // holds the longest unbroken stretch.
    for (int y = int(signature->center().y() * k); y < int(note->center().y() * k); ++y) {
        run = blankRow(y) ? run + 1 : 0;
        widest = std::max(widest, run);
    }
    // Dividing by k turns rows into millimetres. At 300 dpi half a millimetre is 5.9 pixels, so at
    // least 6 blank rows are needed.
    EXPECT_GE(widest / k, 0.5) << "mm of white between them; signature at " << signature->top()
                               << " mm, note at " << note->top() << " mm";
    // Cuts out a strip 24 mm high, from 8 mm above the signature, so that the gap can be looked
    // at.
    SaveScreenshot(picture.copy(0, int((signature->top() - 8) * k), picture.width(), int(24 * k)), Unit,
                   "signature-and-notes");
}

TEST_F(Rpt2DPagesTest, TheAttachmentPageOfACardPaymentWithARefundAccountOfTypeB) {
    // With the three parts of the number empty, a lone "-" is expected in their place.
    SetSingle(module->mpBasic, {{"TEL_D1", ""}, {"TEL_D2", ""}, {"TEL_D3", ""}});
    module->mpUploadData.ClearRecords();
    // For a card payment BANK holds the authorisation code and ACCT_NO its date. The refund
    // account is in the PAYBACK fields, and its bank of type B is expected by name in the remarks.
    SetSingle(module->mpUploadData, {{"STUS", "5"},
                                     {"BANK", "AUTH01"},
                                     {"ACCT_NO", "1060520"},
                                     {"AMT", "8000"},
                                     {"REF_STUS", "4"},
                                     {"PAYBACK_IDN", "B223456789"},
                                     {"PAYBACK_BANK_TP", "B"},
                                     {"PAYBACK_BANK", "0040017"},
                                     {"PAYBACK_ACCT_NO", "42"},
                                     {"REF_B_30_MK", ""}});
    // Set before the page is prepared, together with the total of 3 that the header prints.
    DuplexPrint = true;
    ReportPageTotal = 3;
    TQRRpt2D page(*module);
    const std::vector<std::string> texts = OnePage(page);
    for (const char* text : {"-", "持卡人姓名", "繳稅授權碼", "授權日期", "AUTH01", "106年05月20日", "8,000",
                             "存款人：林美麗　金融機構：臺灣銀行　帳號：42",
                             "四、納稅義務人採信用卡繳稅取得授權後，如未向發卡機構取消信用卡授權，則該信用卡發卡機構仍會"
                             "依其所訂之標準收取服務費。"})
        EXPECT_TRUE(ShowsPiece(texts, text)) << text;
    // The loop above accepts "-" as part of a longer text; here it has to stand alone.
    EXPECT_TRUE(Shows(texts, "-")); // the telephone without its parts
    // Printed on both sides the page counts as the first.
    EXPECT_EQ(HeaderText(page, page.QRPrinter().pages.at(0), "QRSysData1"), "1");
    EXPECT_EQ(HeaderText(page, page.QRPrinter().pages.at(0), "QRSysData2"), "3");
    // The card payment has a fourth note of its own and no fifth or sixth; those belong to the
    // debit, where the largest page expects them.
    EXPECT_FALSE(ShowsPiece(texts, "五、"));
    EXPECT_FALSE(ShowsPiece(texts, "六、"));
    EXPECT_FALSE(ShowsPiece(texts, "◎"));
    EXPECT_FALSE(ShowsPiece(texts, "更正申報"));
    SaveScreenshot(RenderPage(page.QRPrinter().pages.at(0), 150), Unit, "attachment-card");
}

TEST_F(Rpt2DPagesTest, TwoPreparationsReadTheBankTablesOnceAndLeaveTheFilingPagesTableAlone) {
    module->mpUploadData.ClearRecords();
    SetSingle(module->mpUploadData, {{"STUS", "4"},
                                     {"BANK_TP", "C"},
                                     {"BANK", "1040029"},
                                     {"ACCT_NO", "555"},
                                     {"IDN", "B223456789"},
                                     {"AMT", "300"}});
    // Gives the module a bank table of another kind than the "C" this payment needs. If the report
    // read its banks through the module's table, the name and record count checked at the end
    // would change.
    module->LoadBankTable("P");
    const int bankRecords = module->mpCodeBank.GetRecordCount();
    TQRRpt2D page(*module);
    // The first pass has to read table "C", and the name it finds must then last for the second.
    const std::vector<std::string> first = WithoutPrintTime(OnePage(page));
    EXPECT_EQ(Count(first, "台北五信延平分社"), 2);
    EXPECT_TRUE(Shows(first, "存款人：林美麗　金融機構：台北五信延平分社　帳號：555"));
    // The second pass cannot read the table again and prints the same.
    for (const char* kind : {"B", "C", "F", "P"})
        std::filesystem::remove(std::filesystem::path(ExeDir) / (std::string("Bank") + kind + ".Dat"));
    // With the files gone the name can only come from what this report object kept. The print time
    // is left out, as it may differ by a second between the passes.
    EXPECT_EQ(WithoutPrintTime(OnePage(page)), first);
    EXPECT_EQ(module->LoadedBankTable, "BankP.Dat");
    EXPECT_EQ(module->mpCodeBank.GetRecordCount(), bankRecords);
    // A report made without the tables prints the code.
    TQRRpt2D later(*module);
    // A new report object starts with no tables, so the code prints in both places where the name
    // stood before.
    EXPECT_EQ(Count(OnePage(later), "1040029"), 2);
}

TEST_F(Rpt2DPagesTest, TheCorrectionNoticeOfTheAttachmentPageAndTheCover) {
    // "0000" counts as no earlier filing, the same as an empty field.
    const std::pair<const char*, bool> cases[] = {{"0520", true}, {"0000", false}, {"", false}};
    for (const auto& [correction, shown] : cases) {
        SCOPED_TRACE(correction);
        SetSingle(module->mpBasic, {{"CORRECTION", correction}});
        TQRRpt2D attachment(*module);
        TQRRpt2DMail cover(*module);
        // The casts give both pointers one type, which a braced list in a range-for needs.
        for (TQuickRep* report : {static_cast<TQuickRep*>(&attachment), static_cast<TQuickRep*>(&cover)}) {
            const std::vector<std::string> texts = OnePage(*report);
            EXPECT_EQ(Shows(texts, "更正申報：前次申報日期為05/20"), shown) << report->Name;
            // The looser check matters for the cases without a notice: it would also catch one
            // printed with an empty or wrong date.
            EXPECT_EQ(ShowsPiece(texts, "更正申報"), shown) << report->Name;
        }
    }
}

TEST_F(Rpt2DPagesTest, TheMailingCoverAddressesTheOfficeFromTheSender) {
    // With the village and neighbourhood empty the address runs straight from the district to the
    // road, without their suffixes.
    SetSingle(module->mpBasic, {{"COMU_VILL", ""}, {"COMU_LIN", ""}, {"CORRECTION", "0520"}});
    TQRRpt2DMail cover(*module);
    std::vector<std::string> texts = OnePage(cover);
    for (const char* text : {"（105年度二維條碼申報）", "寄件人：", "王小明", "220　新北市板橋區中正路398號",
                             "更正申報：前次申報日期為05/20", "正　郵", "貼　票", "請貼足郵資再郵寄",
                             "10564臺北市松山區八德路三段49號", "財政部臺北國稅局松山分局　收"})
        EXPECT_TRUE(Shows(texts, text)) << text;
    SaveScreenshot(RenderPage(cover.QRPrinter().pages.at(0), 150), Unit, "mail-cover");

    // The cover is prepared again with a code that has no office. Name and address are looked up
    // anew, and what remains is the blank and 收 that follow the name.
    TaxOfficeCode = "Z99";
    texts = OnePage(cover);
    EXPECT_TRUE(Shows(texts, "　收"));
    EXPECT_FALSE(ShowsPiece(texts, "財政部"));
    EXPECT_FALSE(ShowsPiece(texts, "10564"));
}

TEST_F(Rpt2DPagesTest, TheReturnPagesPrintTheBoxRemarksMemoAndClosingLinesOfThePayment) {
    module->mpUploadData.ClearRecords();
    SetSingle(module->mpUploadData, {{"STUS", "2"},
                                     {"BANK_TP", "P"},
                                     {"BANK", "7000010"},
                                     {"ACCT_NO", "00012345678901"},
                                     {"IDN", "B223456789"},
                                     {"AMT", "12345"},
                                     {"REF_B_30_MK", "1"}});
    TQRRpt2Dbak pages(*module, {"https://www.etax.example.tw", "https://www.paytax.example.tw"});
    // Prepare is called directly because this report may take more than one page; the texts are
    // then gathered over all of them.
    pages.Prepare();
    const std::vector<std::string> texts = AllTexts(pages);
    for (const char* text : {"存款人姓名", "V", "臺北大安郵局", "00012345678901", "12,345", "日後核退註記",
                             "如日後有核定退稅，能以轉帳方式存入您所填寫的帳戶：",
                             "存款人：林美麗　金融機構：臺北大安郵局　帳號：00012345678901",
                             "繳稅：繳12,345元整，存款戶身分證號：B223456789",
                             "金融機構(郵局)：7000010　臺北大安郵局，帳號：00012345678901", "存款人同意以上述帳號轉帳繳稅",
                             "存款戶印鑑章：＿＿＿＿＿＿＿＿＿＿＿＿＿＿"})
        EXPECT_TRUE(Shows(texts, text)) << text;
    EXPECT_EQ(Count(texts, S1Declined), 2); // the remarks and the memo
    EXPECT_EQ(Count(texts, "存款人：林美麗　金融機構：臺北大安郵局　帳號：00012345678901"), 2);
    // The closing lines stand under the memo.
    const TQRPage& last = pages.QRPrinter().pages.back();
    double memoBottom = 0, closingTop = 1e9;
    for (const TQROp& op : last.ops) {
        if (op.kind != TQROp::Text)
            continue;
        const std::string text = op.text.toStdString();
        if (text == S1Declined)
            memoBottom = std::max(memoBottom, op.rect.bottom());
        if (text.starts_with("繳稅：繳"))
            closingTop = op.rect.top();
    }
    EXPECT_LE(memoBottom, closingTop);
    for (int i = 0; i < pages.QRPrinter().PageCount(); ++i)
        SaveScreenshot(RenderPage(pages.QRPrinter().pages[size_t(i)], 150), Unit,
                       "return-pages-debit-" + std::to_string(i + 1));
}

// Adds rows straight to mpReport, so a test can choose the groups of the list without building
// them from a whole return.
class Rpt2DListTest : public Rpt2DPagesTest {
protected:
    // docList comes before item2 and item3 because many rows have no amounts; those two may be
    // left out and are then empty.
    void Row(const std::string& band, const std::string& idn, const std::string& item0, const std::string& item1,
             const std::string& docList, const std::string& item2 = "", const std::string& item3 = "") {
        AppendRecord(module->mpReport, {{"BandID", band},
                                        {"IDN", idn},
                                        {"Item0", item0},
                                        {"Item1", item1},
                                        {"Item2", item2},
                                        {"Item3", item3},
                                        {"DocList", docList}});
    }
};

TEST_F(Rpt2DListTest, GroupsPrintInTheirOrderPassingOverSecuritiesRowsAndAnAbsentGroup) {
    // The standard deduction together with an itemised record brings up the note checked below,
    // and it decides which of the deduction rows are printed.
    SetSingle(module->mpDeductTotal, {{"STD_TP", "Y"}});
    AppendRecord(module->mpDeduct, {{"IDN", "A123456789"}, {"DED_TP", "1"}});
    Row("0", "A123456789", "王大明", "本人免稅額", "戶口名簿影本", "88,000");
    // One row can carry several names after "dis", separated by commas, and a name may be given as
    // hex text. The three are expected as separate texts, the middle one decoded.
    Row("3", "", "dis王大明," + WideToHexText(u"林美麗") + ",陳小華", "身心障礙特別扣除額", "身心障礙手冊影本");
    // A donation is an itemised deduction and is left out here, as the standard deduction applies.
    // The property loss and the tuition deduction below belong to the same group and still print.
    Row("3", "A123456789", "王大明", "捐贈", "捐贈證明單");
    Row("3", "A123456789", "王大明", "財產交易損失", "交易證明");
    Row("3", "A123456789", "王大明", "教育學費特別扣除額", "學費收據");
    // Rows of this band are passed over in the list, so its document must not appear.
    Row("8", "A123456789", "王大明", "證券交易所得", "交易明細");
    // For a payment the first two items are the way of paying and the amount. No row is given for
    // separated spouses, so that title must be missing.
    Row("6", "", "現金繳稅", "12,345", "繳款書");
    TQRRpt2DList list(*module);
    // Replaces the memo's lines before the report is prepared; they have to come out above the
    // first group.
    list.QRMemo1->Lines = {"列印日期：2017/05/12 02:30:05 PM", "ZVR01A,甲"};
    ReportPageTotal = 1;
    list.Prepare();
    ASSERT_EQ(list.QRPrinter().PageCount(), 1);
    const std::vector<std::string> texts = AllTexts(list);
    for (const char* text : {"105年度綜合所得稅電子結算〔二維條碼〕申報書", "應檢送各項證明文件單據申報表",
                             "財政部臺北國稅局松山分局", "ZVR01A,甲", "<免稅額項目>", "王小明", "戶口名簿影本",
                             "88,000", "<扣除額項目>", "王大明", "林美麗", "陳小華", "身心障礙手冊影本", "交易證明",
                             "學費收據", "合         計", "<一般繳稅>", "現金繳稅", "12,345", "繳款書"})
        EXPECT_TRUE(Shows(texts, text)) << text;
    EXPECT_TRUE(ShowsPiece(texts, "＊您輸入的列舉扣除項目，經系統計算後採用標準扣除額較有利"));
    for (const char* text : {"<夫妻分居>", "捐贈證明單", "交易明細", "99,999,999,999", "（測試版）"})
        EXPECT_FALSE(ShowsPiece(texts, text)) << text;
    // None of the deduction rows has an amount. The 88,000 belongs to the exemption group and must
    // not be added in.
    EXPECT_EQ(Count(texts, "0"), 2); // both deduction totals
    // Gives the index of the first match, or the number of texts if there is none. That the titles
    // are there has been checked above, so the comparisons below are about their order.
    auto at = [&](const char* text) { return std::find(texts.begin(), texts.end(), text) - texts.begin(); };
    EXPECT_LT(at("ZVR01A,甲"), at("<免稅額項目>"));
    EXPECT_LT(at("<扣除額項目>"), at("<一般繳稅>"));
    SaveScreenshot(RenderPage(list.QRPrinter().pages.at(0), 150), Unit, "list-groups");
}

TEST_F(Rpt2DListTest, DeductionTotalsAddTheRowsAmountsAndRestartEachPreparation) {
    // The first row has both amounts, the second only the first; an empty amount adds nothing. The
    // totals are 24,000 + 1,500 = 25,500 and 24,000.
    Row("3", "A123456789", "王大明", "保險費", "保費收據", "24,000", "24,000");
    Row("3", "A123456789", "王大明", "醫藥費", "醫療收據", "1,500", "");
    TQRRpt2DList list(*module);
    // The same report is prepared twice. If the sums were carried over, the second pass would
    // print 51,000 instead of 25,500.
    for (int pass = 0; pass < 2; ++pass) {
        list.Prepare();
        const std::vector<std::string> texts = AllTexts(list);
        EXPECT_TRUE(Shows(texts, "25,500"));
        EXPECT_TRUE(Shows(texts, "保費收據")); // no standard deduction
        EXPECT_TRUE(Shows(texts, "醫療收據"));
        // Two are the cells of the insurance row and the third is the total of the second column.
        EXPECT_EQ(Count(texts, "24,000"), 3);
    }
}

TEST_F(Rpt2DListTest, ALongRecordTextRunsOverPagesAndTheCashPaymentOfTheBarcodePageIsListed) {
    // The login mode and the payment are set before BuildDocList, which makes the list's rows from
    // them; no Row is added by hand here.
    LoginMode = LoginMode2D;
    module->mpUploadData.ClearRecords();
    SetSingle(module->mpUploadData, {{"STUS", "1"}, {"BANK_TP", "1"}, {"AMT", "12345"}});
    BuildDocList(*module);
    TQRRpt2DList list(*module);
    // Ninety lines are more than one page holds, which forces the memo to go on over a page break.
    for (int i = 1; i <= 90; ++i)
        list.QRMemo1->Lines.push_back("ZVR" + std::to_string(i) + ",記錄文字");
    // The first pass is there to count the pages: it starts from 0 and leaves their number in
    // ReportPageNo. That becomes the total which the second pass prints in its headers.
    ReportPageNo = 0;
    list.Prepare();
    ReportPageTotal = ReportPageNo;
    list.Prepare();
    const TQRPreparedPages& pages = list.QRPrinter();
    ASSERT_GE(pages.PageCount(), 2);
    EXPECT_EQ(ReportPageTotal, pages.PageCount());
    EXPECT_TRUE(Shows(pages.pages[0].Texts(), "ZVR1,記錄文字"));
    // Shows that the text was really divided, and not squeezed onto the first page or repeated
    // there.
    EXPECT_FALSE(Shows(pages.pages[0].Texts(), "ZVR90,記錄文字"));
    EXPECT_TRUE(Shows(pages.pages.back().Texts(), "ZVR90,記錄文字"));
    // The last page of the second pass must show the page count itself, not a number that runs on
    // from the first pass.
    EXPECT_EQ(HeaderText(list, pages.pages.back(), "QRSysData1"), std::to_string(pages.PageCount()));
    EXPECT_EQ(HeaderText(list, pages.pages.back(), "QRSysData2"), std::to_string(ReportPageTotal));
    const std::vector<std::string> texts = AllTexts(list);
    EXPECT_TRUE(Shows(texts, "<一般繳稅>"));
    EXPECT_TRUE(Shows(texts, "現金繳稅"));
    for (int i = 0; i < pages.PageCount(); ++i)
        SaveScreenshot(RenderPage(pages.pages[i], 150), Unit, "list-page" + std::to_string(i + 1));
}

TEST_F(Rpt2DListTest, ThePageNumberOnBothSides) {
    // The values are duplex, PDF and the expected number of the first page. One-sided it is 1,
    // two-sided on paper 0 and two-sided in a PDF 2.
    const std::tuple<bool, bool, const char*> cases[] = {{false, false, "1"}, {true, false, "0"}, {true, true, "2"}};
    for (const auto& [duplex, pdf, shown] : cases) {
        DuplexPrint = duplex;
        MakePDF = pdf;
        // Made after the two settings are in place, and new for each case so that no number is
        // left over from the last.
        TQRRpt2DList list(*module);
        OnePage(list);
        EXPECT_EQ(HeaderText(list, list.QRPrinter().pages.at(0), "QRSysData1"), shown) << duplex << pdf;
    }
}

} // namespace
