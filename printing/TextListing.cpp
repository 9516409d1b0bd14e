/*
 * Writes the income and deduction record sets as fixed-column text, page by page, onto a
 * line-printer device, and implements that device on a QPrinter. PrintListing turns away an empty
 * set, remembers the current record, opens the job and lets a listing class walk the set; each
 * listing builds its lines from padded CP950 cells and sends them to the device. Column positions
 * depend on one byte filling one cell, so text is converted to CP950 before it is padded and back
 * to Unicode only when drawn. The device tracks the height used on the page and can start a new
 * page by itself, besides the form feeds the listings ask for.
 */
#include "printing/TextListing.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/ZVRLib.h"
#include "recordmodel/DataParsing.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcSums.h"
#include "returndata/ZVRDataModule.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <functional>

namespace {

// Negative sizes are cell heights, which the printer device scales by 0.8: -12 becomes 9.6 points
// and -7 becomes 5.6 points.
constexpr int TitleSize = -12;
constexpr int LineSize = -7;
constexpr int IncomeLinesAPage = 30;
constexpr int DeductionsAPage = 26;

// Literals in this source are UTF-8, where a Chinese character takes three bytes; converted to
// CP950 it takes two, which is what the column widths count.
std::string C(const char* utf8) { return Utf8ToCp950(utf8); }
std::string Blanks(size_t n) { return std::string(n, ' '); }
std::string Amount(Currency value) { return FormatAmount(value); }

// The fields of a record line, padded as the line's format gives them.
std::string Line(std::initializer_list<std::pair<std::string, int>> cells) {
    std::string line;
    bool first = true;
    // A negative width aligns left, a positive one right, and one blank parts neighbouring cells.
    // So {"", 2} followed by a cell of -24 starts that cell after 3 blanks. A text longer than its
    // width is not cut and pushes the later columns to the right.
    for (const auto& [text, width] : cells) {
        if (!first)
            line += ' ';
        first = false;
        line += width < 0 ? PadRight(text, static_cast<size_t>(-width)) : PadLeft(text, static_cast<size_t>(width));
    }
    return line;
}

std::string Lookup(TMemoryParsing& set, const std::vector<std::string>& keys, const std::vector<std::string>& values,
                   const char* field) {
    TKeepRecNo keep(set);
    return LookupField(set, keys, values, field);
}

std::string PersonName(TdmZVRMain& dm, const std::string& idn) { return Lookup(dm.mpAllDepnts, {"IDN"}, {idn}, "NM"); }

// Moves the set back to its record however the listing ends.
class TKeepRecord {
public:
    // Holds a reference to the set, which must outlive this object, and takes the record number at
    // once, before the listing moves.
    explicit TKeepRecord(TMemoryParsing& set) : set_(set), recNo_(set.GetRecNo()) {}
    ~TKeepRecord() {
        // A number outside 0 to count - 1 is left alone, as when the set stood on no record.
        if (recNo_ >= 0 && recNo_ < set_.GetRecordCount())
            set_.MoveTo(recNo_);
    }
    TKeepRecord(const TKeepRecord&) = delete;
    TKeepRecord& operator=(const TKeepRecord&) = delete;

private:
    TMemoryParsing& set_;
    int recNo_;
};

// Begins the job; ends it when the listing is written or fails.
class TDeviceJob {
public:
    // When Begin throws here, the constructor fails and the destructor does not run, so End is not
    // called for a job that never began.
    TDeviceJob(TTextDevice& device, const std::string& title) : device_(device) { device_.Begin(title); }
    ~TDeviceJob() {
        if (ended_)
            return;
        // This may run while another exception unwinds the stack, where a second one leaving the
        // destructor would terminate the program.
        try {
            device_.End();
        } catch (...) {
            // The error that ended the listing is the one reported.
        }
    }
    void End() {
        // Set before the call, so that when the device's End throws, the destructor does not call
        // it a second time.
        ended_ = true;
        device_.End();
    }
    TDeviceJob(const TDeviceJob&) = delete;
    TDeviceJob& operator=(const TDeviceJob&) = delete;

private:
    TTextDevice& device_;
    bool ended_ = false;
};

// The four amounts of a subtotal or total line. The grand total fills them by position, so the
// order of the fields matters.
struct TIncomeSums {
    Currency revenue, cost, income, withheld;
    // Adds the record the set stands on; the caller moves the set first.
    void Add(TMemoryParsing& income_) {
        revenue += FieldAmount(income_, "RVNU_AMT");
        cost += FieldAmount(income_, "COST");
        income += FieldAmount(income_, "INCM_AMT");
        withheld += FieldAmount(income_, "WH_TAX");
    }
};

// The income listing: records in set order, a subtotal whenever the kind changes, and a grand
// total at the end. It moves the set freely, since PrintListing puts it back.
class TIncomeListing {
public:
    TIncomeListing(TdmZVRMain& dm, TTextDevice& device, std::string today)
        : dm_(dm), set_(dm.mpIncom), device_(device), today_(std::move(today)) {}

    // Expects at least one record, which PrintListing ensures. A single record gets neither
    // subtotal nor total, as both would repeat its own amounts.
    void Write() {
        const int count = set_.GetRecordCount();
        set_.First();
        if (count == 1) {
            Header(true);
            Record();
            device_.WriteLine(Rule());
            device_.WriteLine(CountLine(count));
            return;
        }
        // Kept outside the page loop, so a group that runs over a page break still gets one
        // subtotal covering both pages.
        TIncomeSums sums;
        std::string previousKind;
        bool any = false;
        int row = 0;
        while (row < count) {
            Header(false);
            int lines = 0;
            // The count is tested only before a record is taken, so this loop does not part a
            // record from its continuation line or from the subtotal above it. Those can add up to
            // 4: two for the subtotal, one for the record, one for the continuation.
            while (row < count && lines <= IncomeLinesAPage) {
                set_.MoveTo(row);
                const std::string kind = TrimmedField(set_, "INCM_CODE0");
                // Only neighbouring records are compared, so the records of a kind must stand
                // together to share a subtotal. With kinds 1, 1, 2 the subtotal of kind 1 is
                // written when the third record is reached, before its amounts are added; the flag
                // keeps the first record from setting off an empty subtotal.
                if (any && kind != previousKind) {
                    device_.WriteLine(GroupRule());
                    device_.WriteLine(SumsLine("小計：", sums));
                    device_.WriteLine(GroupRule());
                    device_.WriteLine("");
                    sums = {};
                    lines += 2;
                }
                any = true;
                previousKind = kind;
                sums.Add(set_);
                ++lines;
                // A long place name has taken a second line, which counts against the page as
                // well.
                if (Record())
                    ++lines;
                device_.WriteLine("");
                ++row;
            }
            // Only when records remain; the last page stays open for the closing sums.
            if (row < count) {
                for (int i = 0; i < 4; ++i)
                    device_.WriteLine("");
                device_.FormFeed();
            }
        }
        // No change of kind follows the last group, so its subtotal is written here.
        device_.WriteLine(GroupRule());
        device_.WriteLine(SumsLine("小計：", sums));
        device_.WriteLine(Rule());
        // Taken from the whole set rather than from the subtotals, because the running sums were
        // cleared at each change of kind.
        TIncomeSums total{SumField(set_, "RVNU_AMT"), SumField(set_, "COST"), SumField(set_, "INCM_AMT"),
                          SumField(set_, "WH_TAX")};
        device_.WriteLine(SumsLine("總計：", total));
        device_.WriteLine(Rule());
        device_.WriteLine(CountLine(count));
    }

private:
    static std::string Rule() { return std::string(218, '='); }
    static std::string GroupRule() { return std::string(217, '-'); }
    static std::string CountLine(int count) { return C("     資料筆數 :  共          ") + std::to_string(count) + C("筆"); }

    // Starts each page. It leaves the font at LineSize, which the record lines rely on, and reads
    // the page number from the device, so it must come after the form feed.
    void Header(bool single) {
        device_.SetFontSize(TitleSize);
        device_.WriteLine("");
        device_.WriteLine("");
        device_.WriteLine(Blanks(32) + "105" + C("  年  度  ") +
                          C("綜  稅  結  算  申  報  所   得   資   料   彙   總   表"));
        device_.SetFontSize(LineSize);
        device_.WriteLine(" ");
        device_.WriteLine(C("   IDN : ") + TrimmedField(dm_.mpBasic, "IDN") +
                          C(single ? "      申報人 : " : "      申報人 ：") + TrimmedField(dm_.mpBasic, "TAX_PAYER") +
                          Blanks(57) + Blanks(51) + C("製表日期︰") + today_ + Blanks(44) + C("頁次︰") +
                          std::to_string(device_.PageNumber()));
        device_.WriteLine(Rule());
        device_.WriteLine(C("   所     得     種     類  所                    得                    格                    式  "
                            "所得人姓名 單位統編  收 入 總 額    必要費用成本   所 得 總 額    扣 繳 稅 額     所   得   發   生"
                            "   處   所   名   稱 "));
        std::string rule = Blanks(3);
        // The runs repeat the cell widths of Record and must change together with them. 3 blanks,
        // 207 signs and 8 separators make 218 columns, the length of Rule().
        for (int run : {24, 69, 10, 8, 14, 14, 14, 14, 40})
            rule += std::string(static_cast<size_t>(run), '=') + (run == 40 ? "" : " ");
        device_.WriteLine(rule);
    }

    // The record line, and the continuation line of a long place name (true).
    bool Record() {
        const std::string kind = TrimmedField(set_, "INCM_CODE0");
        const std::string format = TrimmedField(set_, "INCM_CODE1");
        // A name of 25 double-byte characters is 50 bytes: 20 characters fit on the record line
        // and 5 go to the continuation line.
        const auto [place, rest] = CutAtCharacter(TrimmedField(set_, "LOSN"), 40);
        device_.WriteLine(Line({{"", 2},
                                {Lookup(dm_.mpCodeIncom0, {"KIND"}, {kind}, "NAME"), -24},
                                {Lookup(dm_.mpCodeIncom1, {"KIND", "ID"}, {kind, format}, "NAME"), -69},
                                {PersonName(dm_, TrimmedField(set_, "IDN")), -10},
                                {TrimmedField(set_, "BAN"), -8},
                                {Amount(FieldAmount(set_, "RVNU_AMT")), 14},
                                {Amount(FieldAmount(set_, "COST")), 14},
                                {Amount(FieldAmount(set_, "INCM_AMT")), 14},
                                {Amount(FieldAmount(set_, "WH_TAX")), 14},
                                {place, -40}}));
        if (rest.empty())
            return false;
        // 177 blanks and the separator put the rest at column 178, counted from 0, right under the
        // place name above.
        device_.WriteLine(Line({{"", -177}, {rest, -40}}));
        return true;
    }

    // Uses the same cells as Record, so the sums stand under their amount columns; empty cells
    // fill the text columns.
    static std::string SumsLine(const char* caption, const TIncomeSums& sums) {
        return Line({{"", 2},
                     {C(caption), -24},
                     {"", -69},
                     {"", -10},
                     {"", -8},
                     {Amount(sums.revenue), 14},
                     {Amount(sums.cost), 14},
                     {Amount(sums.income), 14},
                     {Amount(sums.withheld), 14},
                     {"", -40}});
    }

    TdmZVRMain& dm_;
    TMemoryParsing& set_;
    TTextDevice& device_;
    std::string today_;
};

// The deduction listing: one line a record and a fixed number of records a page, without groups or
// sums.
class TDeductionListing {
public:
    TDeductionListing(TdmZVRMain& dm, TTextDevice& device, std::string today)
        : dm_(dm), set_(dm.mpDeduct), device_(device), today_(std::move(today)) {}

    // Like the income listing, expects at least one record; a single one is written on one page
    // without the paging loop.
    void Write() {
        const int count = set_.GetRecordCount();
        set_.First();
        if (count == 1) {
            Header();
            Record();
            device_.WriteLine(EndRule());
            device_.WriteLine(CountLine(count));
            return;
        }
        int row = 0;
        while (row < count) {
            Header();
            // Both counters advance together, and the row carries over to the next page: 27
            // records give a page of 26 and a page of 1.
            for (int onPage = 0; row < count && onPage < DeductionsAPage; ++onPage, ++row) {
                set_.MoveTo(row);
                Record();
                device_.WriteLine("");
            }
            device_.WriteLine(EndRule());
            // The number of records stands only on the page that holds the last one.
            if (row == count) {
                device_.WriteLine(CountLine(count));
            } else {
                for (int i = 0; i < 4; ++i)
                    device_.WriteLine("");
            }
            device_.FormFeed();
        }
        ShowMsgInfo("列印完成");
    }

private:
    static std::string EndRule() { return Blanks(8) + std::string(215, '='); }
    static std::string CountLine(int count) {
        return C("          資料筆數 :  共          ") + std::to_string(count) + C("筆");
    }

    void Header() {
        device_.SetFontSize(TitleSize);
        device_.WriteLine("");
        device_.WriteLine("");
        device_.WriteLine(Blanks(42) + "105" + C("  年  度  ") +
                          C("綜  稅  結  算  申  報  列  舉  扣  除  彙  總  表"));
        device_.SetFontSize(LineSize);
        device_.WriteLine(" ");
        device_.WriteLine(C("          IDN : ") + TrimmedField(dm_.mpBasic, "IDN") + C("      申報人 : ") +
                          TrimmedField(dm_.mpBasic, "TAX_PAYER") + Blanks(57) + Blanks(55) + C("製表日期︰") +
                          today_ + Blanks(36) + C("頁次︰") + std::to_string(device_.PageNumber()));
        device_.WriteLine(Blanks(8) + std::string(216, '='));
        device_.WriteLine(C("           列    舉    扣    除    種    類          姓      名          實 際 發 生 金 額"));
        device_.WriteLine(Blanks(11) + std::string(32, '=') + Blanks(10) + std::string(10, '=') + Blanks(10) +
                          std::string(17, '='));
    }

    // The cells must meet the rules drawn in Header: the kind starts at column 11 (10 + 1), the
    // name at 53 (11 + 41 + 1) and the amount at 73 (53 + 19 + 1), counted from 0.
    void Record() {
        device_.WriteLine(Line({{"", 10},
                                {Lookup(dm_.mpCodeDeduct, {"ID"}, {TrimmedField(set_, "DED_TP")}, "NAME"), -41},
                                {PersonName(dm_, TrimmedField(set_, "IDN")), -19},
                                {Amount(FieldAmount(set_, "AMT")), 17}}));
    }

    TdmZVRMain& dm_;
    TMemoryParsing& set_;
    TTextDevice& device_;
    std::string today_;
};

// The frame shared by both listings. The set is checked before the job begins, so an empty one
// starts no print job.
template <class Listing> bool PrintListing(TdmZVRMain& dm, TMemoryParsing& set, TTextDevice& device,
                                           const std::string& today) {
    if (set.GetRecordCount() == 0) {
        ShowMsgInfo(NoIncomeDataText);
        return false;
    }
    // Declared before the job and therefore destroyed after it: on an error the job is closed
    // first, then the set goes back to its record.
    TKeepRecord keep(set);
    TDeviceJob job(device, "所得資料彙總表");
    Listing(dm, device, today).Write();
    // Called openly so that a failure to finish reaches the caller; the destructor would swallow
    // it.
    job.End();
    return true;
}

// The default printer as a text device.
class TPrinterTextDevice : public TTextDevice {
public:
    // A file name switches the output to PDF. The orientation is set here because the page layout
    // should be settled before painting begins.
    TPrinterTextDevice(const std::string& pdfFile, bool portrait)
        : printer_(QPrinter::HighResolution), toFile_(!pdfFile.empty()) {
        if (toFile_) {
            printer_.setOutputFormat(QPrinter::PdfFormat);
            printer_.setOutputFileName(QString::fromStdString(pdfFile));
        }
        printer_.setPageOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    }
    void Begin(const std::string& title) override {
        // Writing to a file needs no printer, so only real printing is checked.
        if (!toFile_ && QPrinterInfo::defaultPrinter().isNull())
            throw ETextDeviceError(GetMessageText("Error_Print_NoPrinter"));
        printer_.setDocName(QString::fromStdString(title));
        if (!painter_.begin(&printer_))
            throw ETextDeviceError("無法開始列印");
        page_ = 1;
        y_ = 0;
        // Needs the active painter, and gives lineHeight_ its first value, without which lines
        // would be drawn over one another.
        SetFontSize(LineSize);
    }
    // May be called in mid-page: lines already written stay, and later ones use the new font and
    // spacing.
    void SetFontSize(int size) override {
        QFont font = ProgramFont(QStringLiteral("細明體"), 10);
        QStringList families = font.families();
        // Put first so that it is preferred over the program's font; columns line up only in a
        // face whose half-width cells are equally wide.
        families.prepend(QStringLiteral("Noto Sans Mono CJK TC"));
        font.setFamilies(families);
        font.setStyleHint(QFont::Monospace);
        // A negative size is the height of the character cell.
        const double cell = std::abs(size);
        font.setPointSizeF(size < 0 ? cell * 0.8 : cell);
        painter_.setFont(font);
        // Measured against the printer, so the spacing is in the same device pixels as y_ and the
        // page height.
        lineHeight_ = QFontMetricsF(font, &printer_).lineSpacing();
    }
    void WriteLine(const std::string& cp950) override {
        // A line that would cross the lower edge of the printable area opens a new page first.
        // Such a page has no listing header, but it does count in PageNumber.
        if (y_ + lineHeight_ > printer_.pageLayout().paintRectPixels(printer_.resolution()).height())
            FormFeed();
        // y_ is the top of the line, while drawText takes the baseline, hence the added ascent.
        painter_.drawText(QPointF(0, y_ + painter_.fontMetrics().ascent()), QString::fromStdString(Cp950ToUtf8(cp950)));
        y_ += lineHeight_;
    }
    void FormFeed() override {
        if (!printer_.newPage())
            throw ETextDeviceError("列印失敗");
        ++page_;
        y_ = 0;
    }
    int PageNumber() const override { return page_; }
    void End() override {
        // Does nothing when the painter is not active, so ending twice raises no error.
        if (painter_.isActive() && !painter_.end())
            throw ETextDeviceError("列印失敗");
    }

private:
    QPrinter printer_;
    bool toFile_;
    // Declared after the printer so that it is destroyed first; a painter must not outlive the
    // device it paints on.
    QPainter painter_;
    int page_ = 1;
    // The top of the next line in device pixels, from the top of the printable area.
    double y_ = 0;
    double lineHeight_ = 0;
};

} // namespace

std::string PadRight(const std::string& cp950, size_t width) {
    return cp950.size() >= width ? cp950 : cp950 + std::string(width - cp950.size(), ' ');
}

std::string PadLeft(const std::string& cp950, size_t width) {
    // The length is compared first because width - size is unsigned and would wrap to a huge count
    // for a longer text.
    return cp950.size() >= width ? cp950 : std::string(width - cp950.size(), ' ') + cp950;
}

// With a width of 40, a text of 39 single-byte characters followed by a double-byte one is cut
// after byte 39. The two parts joined give the text back unchanged.
std::pair<std::string, std::string> CutAtCharacter(const std::string& cp950, size_t width) {
    const size_t keep = Cp950FittingLength(cp950, width);
    return {cp950.substr(0, keep), cp950.substr(keep)};
}

std::unique_ptr<TTextDevice> MakePrinterTextDevice(const std::string& pdfFile, bool portrait) {
    return std::make_unique<TPrinterTextDevice>(pdfFile, portrait);
}

bool PrintIncomeListing(TdmZVRMain& dm, TTextDevice& device, const std::string& today) {
    return PrintListing<TIncomeListing>(dm, dm.mpIncom, device, today);
}

bool PrintDeductionListing(TdmZVRMain& dm, TTextDevice& device, const std::string& today) {
    return PrintListing<TDeductionListing>(dm, dm.mpDeduct, device, today);
}
