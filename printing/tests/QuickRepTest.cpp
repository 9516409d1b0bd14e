/*
 * Builds small reports in memory out of bands and items, prepares them, and checks the drawing
 * steps on the resulting pages: their texts, their rectangles in millimetres and the page breaks.
 * Handlers on the bands supply the data while Prepare runs, so a test sets bands and handlers
 * first, calls Prepare, and only then reads QRPrinter(). The row list used by several tests also
 * works through the globals ReportPageNo and ReportPageTotal, which outlive a test and so are set
 * anew where a test depends on them. One test goes further and renders its page to look for ink in
 * the picture.
 */
#include "recordmodel/widgets/testsupport/FormTest.h"

#include "helpers/Big5Text.h"
#include "helpers/Cp950.h"
#include "printing/QRPages.h"
#include "printing/QuickRep.h"
#include "recordmodel/fonts/ProgramFont.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

using ::testing::ElementsAre;

namespace {

QFont Ming(int size = 10) { return ProgramFont(QStringLiteral("細明體"), size); }

// Texts of every page, page by page.
std::vector<std::vector<std::string>> PageTexts(const TQRPreparedPages& pages) {
    std::vector<std::vector<std::string>> out;
    for (const TQRPage& page : pages.pages)
        out.push_back(page.Texts());
    return out;
}

// The top (mm) of the first text step that reads `text`; -1 when none.
double TopOf(const TQRPage& page, const std::string& text) {
    // The whole text must match, not a part of it, and a text drawn twice on the page gives the
    // place of the first. No real step starts at -1, so a missing text fails a comparison of
    // positions.
    for (const TQROp& op : page.ops)
        if (op.kind == TQROp::Text && op.text.toStdString() == text)
            return op.rect.top();
    return -1;
}

// A list with a page header "第 n 頁／共 N 頁" and one row a name, prepared
// with a counting pass as the forms do.
class RowListReport : public TQuickRep {
public:
    std::vector<std::string> rows;
    // The next row to print. BeforePrint of the row band moves it on, and AfterPrint of the
    // heading sets it back to 0.
    size_t rowIndex = 0;

    // The handlers capture this and a reference to the name label, so the report must stay where
    // it was built. The bands print in the order they are added: heading, rows, closing line.
    RowListReport() {
        OnStartPage = [] { ++ReportPageNo; };
        TQRBand& header = AddBand(TQRBandType::PageHeader, "QRBand2", 20);
        header.AddLabel("QRLabel1", {0, 0, 190, 8}, Ming(14), "參考清單").Alignment = Qt::AlignHCenter;
        auto& pageNo =
            header.Add<TQRSysData>("QRSysData1", QRectF(140, 10, 50, 6), Ming(), TQRSysData::PageNumber);
        // The value arrives as the bare page number and leaves as the full phrase. The total is
        // read at the moment of printing, so the counting pass still shows whatever
        // ReportPageTotal held before it.
        pageNo.OnPrint = [](TQRLabel&, std::string& value) {
            value = "第 " + value + " 頁／共 " + std::to_string(ReportPageTotal) + " 頁";
        };
        TQRBand& heading = AddBand(TQRBandType::SubDetail, "QRSubDetail4", 8);
        heading.AddLabel("QRLabel5", {0, 0, 60, 8}, Ming(), "所得人");
        // The heading prints once before the rows of each Prepare, which makes it the place to
        // rewind. Without this the second pass would start with rowIndex at rows.size() and print
        // no row.
        heading.AfterPrint = [this](TQRBand&, bool) { rowIndex = 0; };
        TQRBand& row = AddBand(TQRBandType::SubDetail, "QRSubDetail1", 8);
        auto& name = row.AddLabel("qrlName", {0, 0, 60, 8}, Ming());
        row.NeedData = [this] { return rowIndex < rows.size(); };
        // Taking rows[rowIndex] is in range only because NeedData has just said yes for this
        // repetition. The step forward happens here, once for each row printed.
        row.BeforePrint = [this, &name](TQRBand&, bool&) { name.Caption = rows[rowIndex++]; };
        TQRBand& footer = AddBand(TQRBandType::SubDetail, "QRSubDetail2", 8);
        footer.AddLabel("QRLabel9", {0, 0, 60, 8}, Ming(), "以下空白");
    }

    // The counting pass, then the kept one.
    void PrepareCounted() {
        // OnStartPage only adds to the counter, so it has to start from 0 for the total to be
        // right.
        ReportPageNo = 0;
        Prepare();
        ReportPageTotal = ReportPageNo;
        // Without this second reset a list of two pages would leave ReportPageNo at 4 after the
        // kept pass.
        ReportPageNo = 0;
        Prepare();
    }
};

// Numbered from 1, so the name ending in 31 is the 31st row; a count of 0 gives an empty list.
std::vector<std::string> Names(int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back("納稅義務人" + std::to_string(i));
    return names;
}

} // namespace

TEST(QuickRep, RowsRunOverPagesWithTheCountedTotalOnEachPage) {
    RowListReport report;
    // Of the 277 mm between the margins the first page has 249 left for rows, enough for 31. The
    // other 29 rows and the closing line need 240 mm, which fits under the second page's header.
    report.rows = Names(60);
    report.PrepareCounted();
    const TQRPreparedPages& pages = report.QRPrinter();
    ASSERT_EQ(pages.PageCount(), 2);
    EXPECT_EQ(ReportPageTotal, 2);
    std::vector<std::string> printed;
    for (int p = 0; p < pages.PageCount(); ++p) {
        std::vector<std::string> texts = pages.pages[p].Texts();
        EXPECT_EQ(texts[0], "參考清單");
        EXPECT_EQ(texts[1], "第 " + std::to_string(p + 1) + " 頁／共 2 頁");
        for (const std::string& text : texts)
            if (text.starts_with("納稅義務人"))
                printed.push_back(text);
        // Nothing runs past the bottom margin.
        for (const TQROp& op : pages.pages[p].ops)
            EXPECT_LE(op.rect.bottom(), 287.0 + 1e-6) << op.text.toStdString();
    }
    // Comparing the joined pages with the whole list catches a row lost, repeated or moved at the
    // page break.
    EXPECT_EQ(printed, report.rows);
    // 20 mm header, 8 mm heading, then 8 mm rows: 31 rows fit on the first page.
    EXPECT_EQ(TopOf(pages.pages[0], "納稅義務人31"), 10 + 20 + 8 + 30 * 8);
    // Row 32 stands directly under the page header: the heading band is not repeated on a new
    // page.
    EXPECT_EQ(TopOf(pages.pages[1], "納稅義務人32"), 10 + 20);
    EXPECT_EQ(pages.pages[1].Texts().back(), "以下空白");
}

TEST(QuickRep, TwoPreparesGiveTheSamePages) {
    RowListReport report;
    report.rows = Names(45);
    report.PrepareCounted();
    // Kept as a copy, since the next Prepare replaces the pages. That second run also starts with
    // ReportPageTotal already at 2, which must make no difference to the result.
    const std::string first = report.QRPrinter().Trace();
    report.PrepareCounted();
    EXPECT_EQ(report.QRPrinter().Trace(), first);
    // The trace gives places in tenths of a millimetre: the page number lies at 140, 10 in the
    // header, the margins add 10 each, and 150 mm, 20 mm is written 1500,200.
    EXPECT_NE(first.find("T 1500,200 第 2 頁／共 2 頁"), std::string::npos) << first;
}

TEST(QuickRep, AnEmptyListPrintsNoRowAndAsksNoRowHandler) {
    RowListReport report;
    // An earlier test may have left a total here, and this one runs no counting pass, so the
    // expected "共 0 頁" needs it set.
    ReportPageTotal = 0;
    int beforePrints = 0;
    TQRBand& row = *report.FindBand("QRSubDetail1");
    // The report's own handler is copied out before it is replaced, so the counting wrapper can
    // still call it. Were it called, it would read rows[0] of an empty list.
    auto fill = row.BeforePrint;
    row.BeforePrint = [&](TQRBand& band, bool& print) {
        ++beforePrints;
        fill(band, print);
    };
    report.Prepare();
    EXPECT_EQ(beforePrints, 0);
    EXPECT_THAT(PageTexts(report.QRPrinter()),
                ElementsAre(ElementsAre("參考清單", "第 1 頁／共 0 頁", "所得人", "以下空白")));
}

TEST(QuickRep, SuppressedAndDisabledBandsTakeNoRoom) {
    TQuickRep report;
    int disabledEvents = 0;
    TQRBand& a = report.AddBand(TQRBandType::SubDetail, "A", 12);
    a.AddLabel("a", {0, 0, 50, 6}, Ming(), "甲");
    TQRBand& b = report.AddBand(TQRBandType::SubDetail, "B", 30);
    b.AddLabel("b", {0, 0, 50, 6}, Ming(), "乙");
    // Starts as true so that only an AfterPrint call reporting false can satisfy the check at the
    // end: a suppressed band still gets its AfterPrint.
    bool bPrinted = true;
    b.BeforePrint = [](TQRBand&, bool& print) { print = false; };
    b.AfterPrint = [&](TQRBand&, bool printed) { bPrinted = printed; };
    TQRBand& off = report.AddBand(TQRBandType::SubDetail, "Off", 30);
    off.Enabled = false;
    off.BeforePrint = [&](TQRBand&, bool&) { ++disabledEvents; };
    // Answers no after a few calls, so an engine that did ask a disabled band would fail on the
    // count and not loop on.
    off.NeedData = [&] { return ++disabledEvents < 3; };
    TQRBand& c = report.AddBand(TQRBandType::SubDetail, "C", 12);
    c.AddLabel("c", {0, 0, 50, 6}, Ming(), "丙");
    report.Prepare();
    const TQRPage& page = report.QRPrinter().pages.at(0);
    EXPECT_THAT(page.Texts(), ElementsAre("甲", "丙"));
    // Only the 12 mm of the first band lie between them; with the suppressed 30 mm band it would
    // be 42.
    EXPECT_EQ(TopOf(page, "丙"), TopOf(page, "甲") + 12);
    EXPECT_FALSE(bPrinted);
    EXPECT_EQ(disabledEvents, 0);

    // Without "print even when empty" a report that printed nothing has no page.
    TQuickRep empty;
    // The page header alone does not count as something printed, so with no rows the page is
    // dropped. Setting the flag again and preparing the same report brings it back.
    empty.PrintIfEmpty = false;
    empty.AddBand(TQRBandType::PageHeader, "header", 10).AddLabel("h", {0, 0, 50, 6}, Ming(), "標題");
    empty.AddBand(TQRBandType::SubDetail, "rows", 10).NeedData = [] { return false; };
    empty.Prepare();
    EXPECT_EQ(empty.QRPrinter().PageCount(), 0);
    empty.PrintIfEmpty = true;
    empty.Prepare();
    EXPECT_EQ(empty.QRPrinter().PageCount(), 1);
}

// An amount printed right-aligned in front of a label, as the forms print
// "960,000薪資扣除額" and the amounts at a table's right border: white
// between the amount and what follows it.
TEST(QuickRep, ARightAlignedAmountKeepsClearOfTheTextBesideIt) {
    TQuickRep report;
    TQRBand& band = report.AddBand(TQRBandType::Title, "QRBand1", 10);
    // The amount's box ends at 50 mm, exactly where the label's begins, so the white measured
    // below can only come from how the texts lie inside their boxes.
    band.AddLabel("amount", {20, 2, 30, 6}, Ming(), "960,000").Alignment = Qt::AlignRight;
    band.AddLabel("label", {50, 2, 30, 6}, Ming(), "薪資扣除額");
    report.Prepare();
    const TQRPage& page = report.QRPrinter().pages.at(0);
    constexpr double dpi = 300;
    const double k = dpi / 25.4;
    const QImage picture = RenderPage(page, dpi).convertToFormat(QImage::Format_Grayscale8);
    // A column has ink when a pixel at the height of the labels, 2 to 8 mm into the band, is
    // darker than 200; fainter smoothing at the edges of the glyphs counts as white.
    auto inkInColumn = [&](int x) {
        for (int y = int((report.Margins.top() + 2) * k); y < int((report.Margins.top() + 8) * k); ++y)
            if (qGray(picture.pixel(x, y)) < 200)
                return true;
        return false;
    };
    const double left = report.Margins.left();
    int amountEnd = 0, labelStart = 0;
    // Each inked column overwrites the one before, leaving the last. The loop for the label stops
    // at its first, because a nonzero labelStart ends it.
    for (int x = int((left + 20) * k); x < int((left + 50) * k); ++x)
        if (inkInColumn(x))
            amountEnd = x;
    for (int x = int((left + 50) * k); x < int((left + 80) * k) && !labelStart; ++x)
        if (inkInColumn(x))
            labelStart = x;
    // Zero means no ink was found: the scan begins 30 mm into the picture, so it cannot be a real
    // column.
    ASSERT_GT(amountEnd, 0);
    ASSERT_GT(labelStart, 0);
    EXPECT_GE((labelStart - amountEnd) / k, 0.5) << "mm between the amount and the label";
    SaveScreenshot(
        picture.copy(int((left + 15) * k), int(report.Margins.top() * k), int(70 * k), int(10 * k)),
        "QuickRep", "amount-and-label");
}

// The per-person subtotal of the deduction lists: a row of another person
// prints the subtotal instead and steps the counter back; the last record
// asks one more repetition for the last subtotal.
TEST(QuickRep, StepBackSubtotalPattern) {
    struct Row {
        std::string idn;
        int amount;
    };
    const std::vector<Row> rows = {{"A", 100}, {"A", 200}, {"B", 30}, {"B", 40}};
    TQuickRep report;
    TQRBand& band = report.AddBand(TQRBandType::SubDetail, "QRSubDetail8", 6);
    auto& id = band.AddLabel("qrlID", {0, 0, 40, 6}, Ming());
    auto& amount = band.AddLabel("qrlAmt", {40, 0, 40, 6}, Ming());
    amount.Alignment = Qt::AlignRight;
    size_t counter = 0;
    std::string current;
    int subtotal = 0, total = 0;
    bool lastDue = false, finished = false;
    // The counter stays on the last record and does not reach rows.size() by itself, so finished
    // is what ends the band. The size test keeps an empty list from being indexed.
    band.NeedData = [&] { return counter < rows.size() && !finished; };
    // Six repetitions for four records: A 100, A 200, then B differs from A and 300 prints with
    // the counter still on the first B; B 30, B 40, and one more turn on the last record prints
    // 70.
    band.BeforePrint = [&](TQRBand&, bool&) {
        const Row& row = rows[counter];
        const bool last = counter + 1 == rows.size();
        if (counter == 0 && current.empty()) {
            current = row.idn;
        } else if (row.idn != current || (last && lastDue)) {
            id.Caption = "個人小計";
            amount.Caption = std::to_string(subtotal);
            if (last && lastDue)
                finished = true;
            // Must change before the return. Otherwise the same record would differ from current
            // again next time, and subtotals would print without end.
            current = row.idn;
            subtotal = 0;
            return; // the counter stays: the record prints next time
        }
        id.Caption = row.idn;
        amount.Caption = std::to_string(row.amount);
        subtotal += row.amount;
        total += row.amount;
        // The last record prints first and only then owes its subtotal. Testing last alone above
        // would end the list before a last record that belongs to a new person.
        if (last)
            lastDue = true;
        else
            ++counter;
    };
    report.Prepare();
    EXPECT_THAT(report.QRPrinter().pages.at(0).Texts(), ElementsAre("A", "100", "A", "200", "個人小計", "300",
                                                                    "B", "30", "B", "40", "個人小計", "70"));
    // Records alone add to the total, so the repeated visits for subtotals do not count an amount
    // twice.
    EXPECT_EQ(total, 370);
}

TEST(QuickRep, MemoRunsOverPagesAndWrappedLabelsBreakAtBlanks) {
    TQuickRep report;
    TQRBand& header = report.AddBand(TQRBandType::PageHeader, "QRBand2", 10);
    header.AddLabel("title", {0, 0, 190, 8}, Ming(12), "二維條碼申報書");
    TQRBand& band = report.AddBand(TQRBandType::SubDetail, "QRSubDetail1", 10);
    auto& memo = band.Add<TQRMemo>("QRMemo1", QRectF(0, 0, 190, 10), Ming(12));
    for (int i = 1; i <= 80; ++i)
        memo.Lines.push_back("第" + std::to_string(i) + "行");
    TQRBand& after = report.AddBand(TQRBandType::SubDetail, "QRSubDetail2", 10);
    // The wrapping works on CP950, where a Chinese character takes two bytes, as it takes two
    // columns in print. The text is turned back to UTF-8 for the label.
    const std::string address =
        Cp950ToUtf8(InsertWrapBlanks(Utf8ToCp950("臺北市中正區忠孝西路一段一百號十樓"), 9));
    auto& wrapped = after.AddLabel("qrlADD", {0, 0, 20, 5}, Ming(10), address);
    wrapped.WordWrap = true;
    wrapped.AutoStretch = true;
    report.Prepare();
    const TQRPreparedPages& pages = report.QRPrinter();
    ASSERT_EQ(pages.PageCount(), 2);
    std::vector<std::string> lines;
    for (const TQRPage& page : pages.pages) {
        EXPECT_EQ(page.Texts().front(), "二維條碼申報書");
        // The title does not begin with 第, so the prefix picks out the memo's lines alone.
        for (const std::string& text : page.Texts())
            if (text.starts_with("第"))
                lines.push_back(text);
    }
    ASSERT_EQ(lines.size(), 80u);
    EXPECT_EQ(lines.back(), "第80行");
    // The second page goes on right below its header.
    EXPECT_NEAR(TopOf(pages.pages[1], pages.pages[1].Texts()[1]), 20, 1e-6);
    // Eight columns a piece; two pieces are wider than the label, a piece
    // and the last character are not.
    std::vector<std::string> texts = pages.pages[1].Texts();
    EXPECT_THAT(std::vector<std::string>(texts.end() - 4, texts.end()),
                ElementsAre("臺北市中", "正區忠孝", "西路一段", "一百號十 樓"));
}

// A row of framed cells grows whole when one cell wraps onto more lines:
// every cell's frame reaches down to the tallest, and no line of text lies
// below its cell.
TEST(QuickRep, ARowOfCellsGrowsWithItsTallestCell) {
    TQuickRep report;
    TQRBand& row = report.AddBand(TQRBandType::Detail, "row", 6);
    const char* const captions[] = {"人一", "直系尊親屬 （父母、祖父母）", "F100000012"};
    // Only the middle caption is too long for its cell; the blank inside it is where it can break.
    const double widths[] = {30, 20, 30};
    double x = 0;
    for (int i = 0; i < 3; ++i) {
        TQRLabel& cell =
            row.AddLabel("cell" + std::to_string(i), {x, 0, widths[i], 6}, Ming(10), captions[i]);
        cell.WordWrap = true;
        cell.AutoStretch = true;
        cell.Frame = frAll;
        x += widths[i];
    }
    report.Prepare();
    const TQRPage& page = report.QRPrinter().pages.at(0);
    double textBottom = 0, lowestFrame = 0, top = 1e9;
    std::vector<double> leftFrames; // the vertical lines: their lower ends
    for (const TQROp& op : page.ops) {
        if (op.kind == TQROp::Text)
            textBottom = std::max(textBottom, op.rect.bottom());
        // Each cell draws its own left and right side, also where two cells touch, so three cells
        // give six vertical lines. The larger end is taken because a line may run either way.
        if (op.kind == TQROp::Line && op.rect.left() == op.rect.right()) {
            leftFrames.push_back(std::max(op.rect.top(), op.rect.bottom()));
            lowestFrame = std::max(lowestFrame, leftFrames.back());
            top = std::min({top, op.rect.top(), op.rect.bottom()});
        }
    }
    ASSERT_EQ(leftFrames.size(), 6u);
    EXPECT_GT(lowestFrame - top, 6.5) << "the middle cell wrapped";
    for (double bottom : leftFrames)
        EXPECT_NEAR(bottom, lowestFrame, 1e-6) << "every cell of the row as tall as the tallest";
    EXPECT_LE(textBottom, lowestFrame + 1e-6);
}

// The first band leaves 77 of 277 mm, too little for 100, so the second moves on. It leaves 177,
// plenty for the third, which therefore starts a page only because of ForceNewPage.
TEST(QuickRep, ForcedAndOversizedBandsStartNewPages) {
    TQuickRep report;
    TQRBand& first = report.AddBand(TQRBandType::Title, "v", 200);
    first.AddLabel("a", {0, 0, 50, 6}, Ming(), "第一聯");
    TQRBand& big = report.AddBand(TQRBandType::SubDetail, "big", 100);
    big.AddLabel("b", {0, 0, 50, 6}, Ming(), "第二聯");
    TQRBand& forced = report.AddBand(TQRBandType::SubDetail, "forced", 10);
    forced.ForceNewPage = true;
    forced.AddLabel("c", {0, 0, 50, 6}, Ming(), "第三聯");
    report.Prepare();
    EXPECT_THAT(PageTexts(report.QRPrinter()),
                ElementsAre(ElementsAre("第一聯"), ElementsAre("第二聯"), ElementsAre("第三聯")));
}

TEST(QuickRep, CompositeJobNumbersPagesThrough) {
    auto makeReport = [](const std::string& text, int bands) {
        auto report = std::make_unique<TQuickRep>();
        TQRBand& footer = report->AddBand(TQRBandType::PageFooter, "footer", 8);
        auto& number =
            footer.Add<TQRSysData>("QRSysData1", QRectF(80, 0, 30, 6), Ming(), TQRSysData::PageNumber);
        number.Text = "頁 ";
        // With 269 mm above the footer only one band of 200 fits, so the number of bands is the
        // number of pages.
        for (int i = 0; i < bands; ++i) {
            TQRBand& band = report->AddBand(TQRBandType::SubDetail, "b" + std::to_string(i), 200);
            band.AddLabel("l", {0, 0, 80, 6}, Ming(), text);
        }
        return report;
    };
    auto title = makeReport("封面", 1), blank = makeReport("", 1), body = makeReport("申報書", 2);
    TQRCompositeReport job;
    // The list is assigned, not added to, so the second Prepare has three reports and not six.
    // They are plain pointers: title, blank and body must outlive the job's Prepare.
    job.OnAddReports = [&](TQRCompositeReport& sender) {
        sender.Reports = {title.get(), blank.get(), body.get()};
    };
    job.Prepare();
    EXPECT_THAT(PageTexts(job.QRPrinter()),
                ElementsAre(ElementsAre("封面", "頁 1"), ElementsAre("頁 2"), ElementsAre("申報書", "頁 3"),
                            ElementsAre("申報書", "頁 4")));
    // The footer stands at the bottom margin.
    EXPECT_NEAR(TopOf(job.QRPrinter().pages[3], "頁 4"), 297 - 10 - 8, 1e-6);
    // Prepared again, the job asks for its reports afresh.
    job.Prepare();
    EXPECT_EQ(job.QRPrinter().PageCount(), 4);
}

TEST(QuickRep, ARepeatedBandThatNeverEndsFailsInsteadOfHanging) {
    TQuickRep report;
    TQRBand& band = report.AddBand(TQRBandType::SubDetail, "rows", 50);
    // Nothing here ever ends the band, so Prepare itself must give up with an exception.
    band.NeedData = [] { return true; };
    EXPECT_THROW(report.Prepare(), Exception);
}

TEST(QuickRep, PicturesKeepTheirAspectAndStretch) {
    TQuickRep report;
    TQRBand& band = report.AddBand(TQRBandType::Title, "band", 40);
    auto& symbol = band.Add<TQRImage>("PDF1", QRectF(0, 0, 100, 20));
    // The 40 by 40 drawing is halved to fit the height of 20, and the 20 mm square is centred in
    // the width of 100, 40 mm from its left edge. The second picture keeps the default and fills
    // its whole box.
    symbol.Fit = TQRImage::KeepAspect;
    symbol.Canvas().size = QSizeF(40, 40);
    symbol.Drawing.DrawRect({0, 0, 40, 40}, Qt::black);
    auto& name = band.Add<TQRImage>("ImgNM1", QRectF(0, 20, 40, 8));
    name.Canvas().DrawText({0, 0}, "王小明", Ming());
    report.Prepare();
    const TQRPage& page = report.QRPrinter().pages.at(0);
    ASSERT_EQ(page.ops.size(), 2u);
    EXPECT_EQ(page.ops[0].rect, QRectF(10 + 40, 10, 20, 20));
    EXPECT_EQ(page.ops[1].rect, QRectF(10, 30, 40, 8));
    EXPECT_THAT(page.Texts(), ElementsAre("王小明"));
}

// Labels are measured in their own fonts: one text in one width wraps onto
// more lines the larger its font, its lines lie a line of that font apart,
// and a label given another font is measured in the new one.
TEST(QuickRep, WrappedLabelsAreMeasuredInTheirOwnFonts) {
    const std::string text = "臺北市 中正區 忠孝西路 一段 一百號 十樓 之三";
    TQuickRep report;
    TQRBand& band = report.AddBand(TQRBandType::SubDetail, "band", 100);
    QFont bold = Ming(10);
    bold.setBold(true);
    const QFont fonts[] = {Ming(8), Ming(10), bold, Ming(16)};
    std::vector<TQRLabel*> labels;
    for (const QFont& font : fonts) {
        // Labels 30 mm wide every 45 mm leave 15 mm between them, so the left edge of a line tells
        // which label it belongs to.
        const double left = 45.0 * double(labels.size());
        TQRLabel& label = band.AddLabel("label" + std::to_string(labels.size()), {left, 0, 30, 5}, font, text);
        label.WordWrap = true;
        label.AutoStretch = true;
        labels.push_back(&label);
    }
    // The tops of each label's lines on the kept page, label by label: the
    // labels stand side by side, 45 mm apart.
    auto linesOf = [&report, &labels] {
        const TQRPage& page = report.QRPrinter().pages.at(0);
        double margin = 1e9;
        for (const TQROp& op : page.ops)
            if (op.kind == TQROp::Text)
                margin = std::min(margin, op.rect.left());
        std::vector<std::vector<double>> tops(labels.size());
        // The distance from the leftmost text, divided by 45 and rounded, is the label's index:
        // 135 mm gives 3. An index out of range throws through at().
        for (const TQROp& op : page.ops)
            if (op.kind == TQROp::Text)
                tops.at(size_t(std::lround((op.rect.left() - margin) / 45.0))).push_back(op.rect.top());
        return tops;
    };
    report.Prepare();
    const std::vector<std::vector<double>> lines = linesOf();
    EXPECT_LT(lines[0].size(), lines[1].size());
    EXPECT_LT(lines[1].size(), lines[3].size());
    EXPECT_LE(lines[1].size(), lines[2].size()) << "bold is no narrower";
    ASSERT_GE(lines[0].size(), 2u);
    ASSERT_GE(lines[3].size(), 2u);
    EXPECT_LT(lines[0][1] - lines[0][0], lines[3][1] - lines[3][0]);

    // The smallest and the largest font change places on labels already measured once, so a
    // measurement kept from the first Prepare would show in the line counts and distances.
    labels[0]->Font = Ming(16);
    labels[3]->Font = Ming(8);
    report.Prepare();
    const std::vector<std::vector<double>> changed = linesOf();
    const std::vector<double>&first = changed[0], &last = changed[3];
    ASSERT_EQ(first.size(), lines[3].size());
    ASSERT_EQ(last.size(), lines[0].size());
    EXPECT_NEAR(first[1] - first[0], lines[3][1] - lines[3][0], 1e-9);
    EXPECT_NEAR(last[1] - last[0], lines[0][1] - lines[0][0], 1e-9);
}
