/*
 * Turns a report's bands into pages of drawing steps. TQRPrepareRun walks the bands; for a band
 * that prints, the items add steps in band coordinates to a TQRLaidOut, and Emit then shifts these
 * to their place on the last page. Items never see the page; they only raise the height the band
 * needs, and the run compares that height with the room left below y_. Page-number items are laid
 * out in a second pass, once the band's page is settled. Labels may be prepared ahead of their
 * layout, so that cells of one row can share a height.
 */
#include "printing/QuickRep.h"

#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/UserInterface.h"

#include <QFontMetricsF>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>

// Nothing in the engine below counts or resets these two; the handlers of the forms own them, and
// all reports share them.
int ReportPageNo = 0;
int ReportPageTotal = 0;

namespace {

// A job longer than this is a report whose NeedData never ends.
constexpr int MaxJobPages = 20000;
// Texts are measured at this resolution and drawn from their millimetres.
constexpr double MeasureDpi = 720.0;
// About 28.35 pixels a millimetre, so one pixel of measuring error is some 0.035 mm.
constexpr double MeasurePixelsPerMm = MeasureDpi / 25.4;
// Slack in millimetres for comparing sums of doubles: a text or band exactly as large as its room
// still counts as fitting.
constexpr double Epsilon = 1e-6;
// The room a right-aligned text keeps from its cell's right edge (mm), so
// that an amount touches neither the text nor the frame beside it.
constexpr double CellMargin = 0.6;

// The image is never drawn on; it only lends its resolution to the font metrics, which makes
// measured widths independent of the screen. Being static, it outlives the metrics built on it.
QPaintDevice* MeasureDevice() {
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = int(std::lround(MeasurePixelsPerMm * 1000));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

class TTextMeasure {
public:
    explicit TTextMeasure(const QFont& font) : metrics_(font, MeasureDevice()) {}
    double Width(const QString& text) const { return metrics_.horizontalAdvance(text) / MeasurePixelsPerMm; }
    double LineHeight() const { return metrics_.lineSpacing() / MeasurePixelsPerMm; }

private:
    QFontMetricsF metrics_;
};

// The measure of a font, made once for every label printed in it: making
// one loads the font's engine. Each thread keeps its own, as it keeps its
// font engines, for its whole life: past the application object, whose
// fonts must not be let go after it.
const TTextMeasure& MeasureOf(const QFont& font) {
    // Ordered by QFont's own comparison of the font's properties.
    thread_local auto* measures = new std::map<QFont, std::unique_ptr<TTextMeasure>>;
    // Indexing inserts an empty pointer for a new font, which is filled just below. Entries are
    // not erased, so a returned reference stays valid while later fonts are added.
    std::unique_ptr<TTextMeasure>& measure = (*measures)[font];
    if (!measure)
        measure = std::make_unique<TTextMeasure>(font);
    return *measure;
}

// Length of the character (one or two UTF-16 units) at i.
int CharLength(const QString& text, int i) {
    // A high surrogate at the very end of the text counts as one unit, so callers never step past
    // the end.
    return text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
}

// A word wider than the width, at characters.
void BreakWord(const QString& word, double width, const TTextMeasure& measure, QStringList& lines) {
    QString line;
    for (int i = 0; i < word.size();) {
        const int n = CharLength(word, i);
        QString next = line + word.mid(i, n);
        // A line takes at least one character even if that is wider than the width, or the loop
        // would emit empty lines. With 4 mm characters and a width of 10 mm, "ABCDE" gives "AB",
        // "CD" and "E".
        if (!line.isEmpty() && measure.Width(next) > width + Epsilon) {
            lines << line;
            line = word.mid(i, n);
        } else {
            line = next;
        }
        i += n;
    }
    if (!line.isEmpty())
        lines << line;
}

// Lines of the text within the width, broken at blanks.
QStringList WrapText(const QString& text, double width, const TTextMeasure& measure) {
    QStringList lines;
    for (const QString& paragraph : text.split(u'\n')) {
        QString line;
        // Tells "no word yet" from "the first word was empty". For a paragraph with a leading
        // blank the first word is empty, and the blank is put back when the second word is joined.
        bool started = false;
        for (const QString& word : paragraph.split(u' ')) {
            QString candidate = started ? line + u' ' + word : word;
            if (!started || measure.Width(candidate) <= width + Epsilon) {
                line = candidate;
                started = true;
                if (measure.Width(line) <= width + Epsilon)
                    continue;
                // A first word wider than the line.
                QStringList pieces;
                BreakWord(line, width, measure, pieces);
                // The last piece stays open as the current line, so the words that follow can
                // still join it; the full pieces before it are finished lines.
                line = pieces.takeLast();
                lines << pieces;
                continue;
            }
            lines << line;
            line = word;
            if (measure.Width(line) > width + Epsilon) {
                QStringList pieces;
                BreakWord(line, width, measure, pieces);
                line = pieces.takeLast();
                lines << pieces;
            }
        }
        lines << line;
    }
    return lines;
}

void Offset(std::vector<TQROp>& ops, QPointF by) {
    for (TQROp& op : ops)
        op.rect.translate(by);
}

// The rectangle of a step may run upwards, with its bottom above its top, so the lower edge is the
// larger of the two.
double BottomOf(const TQROp& op) { return std::max(op.rect.top(), op.rect.bottom()); }

} // namespace

// ---- items ----

std::string TQRLabel::PrintValue(const TQRPrintContext&) { return Caption; }

// Wrapping and drawing both use this width, so a line that was found to fit also fits where it is
// drawn. A right-aligned cell of 20 mm gives 19.4 mm to its text; one of 1.2 mm or less keeps its
// whole width.
double TQRLabel::TextWidth() const {
    const bool right = (Alignment & Qt::AlignHorizontal_Mask) == Qt::AlignRight;
    return right && Bounds.width() > 2 * CellMargin ? Bounds.width() - CellMargin : Bounds.width();
}

// Runs OnPrint and keeps the resulting lines until Layout takes them. The Caption is not changed,
// since the handler works on a copy.
double TQRLabel::PrepareLines(const TQRPrintContext& context) {
    std::string value = PrintValue(context);
    if (OnPrint)
        OnPrint(*this, value);
    const TTextMeasure& measure = MeasureOf(Font);
    const QString text = QString::fromStdString(value);
    // Set even for an empty text: an empty list means "prepared, nothing to print", while no list
    // means "not prepared yet". Without the difference Layout would run OnPrint a second time.
    lines_ = QStringList();
    if (!text.isEmpty())
        *lines_ = WordWrap ? WrapText(text, TextWidth(), measure) : text.split(u'\n');
    // Three lines of 4 mm in bounds of 5 mm ask for 12 mm; one line leaves the 5 mm.
    return AutoStretch ? std::max(Bounds.height(), lines_->size() * measure.LineHeight()) : Bounds.height();
}

void TQRLabel::Layout(const TQRPrintContext& context, TQRLaidOut& out) {
    // A framed stretching label has already been prepared by StretchRows; any other label is
    // prepared here.
    if (!lines_)
        PrepareLines(context);
    QStringList lines = std::move(*lines_);
    // Forgotten after use, so that the next row of a repeated band runs OnPrint again instead of
    // printing this row's text.
    lines_.reset();
    const TTextMeasure& measure = MeasureOf(Font);
    const double lineHeight = measure.LineHeight();
    double height = Bounds.height();
    if (AutoStretch)
        height = std::max({height, lines.size() * lineHeight, RowHeight});
    else
        while (lines.size() > 1 && lines.size() * lineHeight > height + lineHeight * 0.25)
            lines.removeLast();
    const TQRFontSpec font = TQRFontSpec::Of(Font);
    const int horizontal = int(Alignment & Qt::AlignHorizontal_Mask);
    for (int i = 0; i < lines.size(); ++i) {
        TQROp op;
        op.kind = TQROp::Text;
        // A rectangle for each line lets a memo be divided between pages at any line.
        op.rect = QRectF(Bounds.left(), Bounds.top() + i * lineHeight, TextWidth(), lineHeight);
        op.text = lines[i];
        op.font = font;
        op.alignment = (horizontal ? horizontal : int(Qt::AlignLeft)) | Qt::AlignVCenter;
        op.color = Color;
        (Splits() ? out.flowing : out.fixed).push_back(std::move(op));
    }
    // The frame takes the full width and the stretched height, not the narrower text width. Its
    // sides are fixed steps, so they stay on the band's first page even when the text runs on.
    const QRectF box(Bounds.topLeft(), QSizeF(Bounds.width(), height));
    if (Frame & frLeft)
        out.fixed.push_back(TQROp::MakeLine(box.topLeft(), box.bottomLeft(), FrameWidth, Color));
    if (Frame & frTop)
        out.fixed.push_back(TQROp::MakeLine(box.topLeft(), box.topRight(), FrameWidth, Color));
    if (Frame & frRight)
        out.fixed.push_back(TQROp::MakeLine(box.topRight(), box.bottomRight(), FrameWidth, Color));
    if (Frame & frBottom)
        out.fixed.push_back(TQROp::MakeLine(box.bottomLeft(), box.bottomRight(), FrameWidth, Color));
    out.height = std::max(out.height, box.bottom());
}

// Joins the lines without a trailing line break, which would add an empty line at the end. The
// Caption is not used.
std::string TQRMemo::PrintValue(const TQRPrintContext&) {
    std::string text;
    for (size_t i = 0; i < Lines.size(); ++i)
        text += (i ? "\n" : "") + Lines[i];
    return text;
}

std::string TQRSysData::PrintValue(const TQRPrintContext& context) {
    switch (Data) {
    // The number is the one current at layout time, which is why the run lays these items out only
    // after a possible page break.
    case PageNumber:
        return Text + std::to_string(context.pageNumber);
    case Date:
        return Text + context.report.PrintDateTime().toString(QStringLiteral("yyyy/MM/dd")).toStdString();
    case DateTime:
        return Text +
               context.report.PrintDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")).toStdString();
    case ReportTitle:
        return Text + context.report.ReportTitle;
    }
    return Text;
}

void TQRShape::Layout(const TQRPrintContext&, TQRLaidOut& out) {
    switch (Shape) {
    case Rectangle:
        out.fixed.push_back(TQROp::MakeFrame(Bounds, Fill, PenWidth > 0, PenWidth, Color));
        break;
    case HorLine: {
        // A rule runs through the middle of its bounds: with a top of 10 and a height of 4 it is
        // drawn at 12.
        const double y = Bounds.center().y();
        out.fixed.push_back(TQROp::MakeLine({Bounds.left(), y}, {Bounds.right(), y}, PenWidth, Color));
        break;
    }
    case VertLine: {
        const double x = Bounds.center().x();
        out.fixed.push_back(TQROp::MakeLine({x, Bounds.top()}, {x, Bounds.bottom()}, PenWidth, Color));
        break;
    }
    }
    out.height = std::max(out.height, Bounds.bottom());
}

TQRDrawing& TQRImage::Canvas() {
    if (Drawing.size.isEmpty())
        Drawing.size = Bounds.size();
    return Drawing;
}

void TQRImage::Clear() {
    Picture = QImage();
    Drawing = TQRDrawing();
}

void TQRImage::Layout(const TQRPrintContext&, TQRLaidOut& out) {
    // Raised before the empty case returns, so an image without content still keeps its room in
    // the band.
    out.height = std::max(out.height, Bounds.bottom());
    QSizeF natural;
    // The bitmap wins when both a bitmap and a drawing are present. At 96 pixels an inch, 192
    // pixels are 50.8 mm.
    if (!Picture.isNull())
        natural = QSizeF(Picture.width(), Picture.height()) * (25.4 / 96.0);
    else if (!Drawing.IsEmpty())
        natural = Drawing.size.isEmpty() ? Bounds.size() : Drawing.size;
    else
        return;
    QRectF target = Bounds;
    if (Fit == KeepAspect) {
        // A natural size of 100 x 50 in bounds of 60 x 60 becomes 60 x 30, centred with 15 mm free
        // above and below.
        QSizeF fitted = natural.scaled(Bounds.size(), Qt::KeepAspectRatio);
        target = QRectF(Bounds.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    }
    TQROp op;
    op.rect = target;
    if (!Picture.isNull()) {
        op.kind = TQROp::Image;
        op.image = Picture;
        if (Fit == Natural) {
            // What lies outside the item is cut off.
            QSizeF shown(std::min(natural.width(), Bounds.width()),
                         std::min(natural.height(), Bounds.height()));
            // The crop is converted back to pixels: 30 mm shown are 113 pixels.
            op.image = Picture.copy(0, 0, int(std::lround(shown.width() * 96 / 25.4)),
                                    int(std::lround(shown.height() * 96 / 25.4)));
            op.rect = QRectF(Bounds.topLeft(), shown);
        }
    } else {
        op.kind = TQROp::Drawing;
        // A copy, because a handler may redraw the item for the next row while this page still
        // needs the present drawing.
        auto drawing = std::make_shared<TQRDrawing>(Drawing);
        drawing->size = natural;
        if (Fit == Natural && natural != Bounds.size()) {
            // The drawing at its own size inside a drawing of the item's size.
            auto frame = std::make_shared<TQRDrawing>();
            // The step's rectangle is the item's bounds, so a frame of that same size keeps the
            // inner drawing at scale 1 instead of stretching it.
            frame->size = Bounds.size();
            TQROp inner;
            inner.kind = TQROp::Drawing;
            inner.rect = QRectF(QPointF(0, 0), natural);
            inner.drawing = std::move(drawing);
            frame->ops.push_back(std::move(inner));
            drawing = std::move(frame);
        }
        op.drawing = std::move(drawing);
    }
    out.fixed.push_back(std::move(op));
}

// ---- bands ----

TQRPrintable* TQRBand::FindItem(std::string_view name) const {
    for (const auto& item : items_)
        if (item->Name == name)
            return item.get();
    return nullptr;
}

// ---- preparing ----

// One run of a report onto the pages of a job.
class TQRPrepareRun {
public:
    // The footer reserve is worked out once, before the report's BeforePrint runs, from the
    // declared heights of the footers enabled at this moment.
    TQRPrepareRun(TQuickRep& report, TQRPreparedPages& pages, int lastPage)
        : report_(report), pages_(pages), firstPage_(pages.pages.size()) {
        report_.pageNumber_ = lastPage;
        for (const auto& band : report_.bands_)
            if (band->BandType == TQRBandType::PageFooter && band->Enabled)
                footerReserve_ += band->Height;
    }

    void Run() {
        if (report_.BeforePrint)
            report_.BeforePrint();
        StartPage();
        bool printed = false;
        for (TQRBandType type : {TQRBandType::Title, TQRBandType::Detail, TQRBandType::SubDetail})
            for (const auto& band : report_.bands_)
                if (band->BandType == type && band->Enabled)
                    printed |= PrintRepeated(*band);
        // Closes the last page; the earlier ones were closed by NewPage.
        EndPage();
        if (!report_.PrintIfEmpty && !printed) {
            // When no band printed, no page break happened either, so exactly one page was
            // started. Dropping it and taking its number back leaves no gap in the numbering of a
            // job.
            pages_.pages.resize(firstPage_);
            report_.pageNumber_ -= 1;
        }
        if (report_.AfterPrint)
            report_.AfterPrint();
    }

private:
    TQRPrintContext Context() const { return {report_, report_.pageNumber_}; }

    TQRPage& Page() { return pages_.pages.back(); }

    double BodyBottom() const {
        return report_.PaperSize.height() - report_.Margins.bottom() - footerReserve_;
    }

    void StartPage() {
        // Checked before counting up: page 20000 is still made, the next one throws. In a
        // composite job the pages of the earlier reports count too.
        if (report_.pageNumber_ >= MaxJobPages)
            throw Exception("報表頁數超過 " + std::to_string(MaxJobPages) + " 頁");
        ++report_.pageNumber_;
        TQRPage page;
        page.size = report_.PaperSize;
        // The page must be in the list before the header bands print, since Emit writes to the
        // last page.
        pages_.pages.push_back(std::move(page));
        y_ = report_.Margins.top();
        // Header bands do not count as content. Otherwise a band too tall for the page would ask
        // for a new page again and again.
        bodyHasContent_ = false;
        if (report_.OnStartPage)
            report_.OnStartPage();
        for (const auto& band : report_.bands_)
            if (band->BandType == TQRBandType::PageHeader && band->Enabled)
                PrintInPlace(*band, [this](TQRLaidOut& laidOut) {
                    Emit(laidOut, y_);
                    y_ += laidOut.height;
                });
    }

    void EndPage() {
        double bottom = report_.PaperSize.height() - report_.Margins.bottom();
        std::vector<TQRLaidOut> footers;
        for (const auto& band : report_.bands_)
            if (band->BandType == TQRBandType::PageFooter && band->Enabled)
                PrintInPlace(*band,
                             [&footers](TQRLaidOut& laidOut) { footers.push_back(std::move(laidOut)); });
        // All footers are laid out first because their total height decides where the first one
        // starts. On A4 with a 10 mm margin, footers of 6 and 8 mm start at 273 and 279.
        double top = bottom;
        for (const TQRLaidOut& footer : footers)
            top -= footer.height;
        for (TQRLaidOut& footer : footers) {
            Emit(footer, top);
            top += footer.height;
        }
        if (report_.OnEndPage)
            report_.OnEndPage();
    }

    void NewPage() {
        EndPage();
        StartPage();
    }

    // Header and footer bands: events, layout, then `place`.
    template <class Place> void PrintInPlace(TQRBand& band, Place place) {
        bool print = true;
        if (band.BeforePrint)
            band.BeforePrint(band, print);
        if (print) {
            TQRLaidOut laidOut = LayOut(band, false);
            LayOutPageItems(band, laidOut);
            place(laidOut);
        }
        if (band.AfterPrint)
            band.AfterPrint(band, print);
    }

    bool PrintRepeated(TQRBand& band) {
        if (!band.NeedData)
            return PrintBand(band);
        bool printed = false;
        // The operator does not short-circuit, so PrintBand runs for each row. Rows suppressed by
        // BeforePrint do not count as printed.
        while (band.NeedData())
            printed |= PrintBand(band);
        return printed;
    }

    bool PrintBand(TQRBand& band) {
        bool print = true;
        if (band.BeforePrint)
            band.BeforePrint(band, print);
        if (print) {
            TQRLaidOut laidOut = LayOut(band, false);
            // The layout comes first because only it tells the stretched height. With 30 mm left,
            // a band of 35 mm moves on. On a page without content neither test breaks the page, so
            // ForceNewPage leaves no blank page before the first band.
            if (bodyHasContent_ && (band.ForceNewPage || laidOut.height > BodyBottom() - y_ + Epsilon))
                NewPage();
            LayOutPageItems(band, laidOut);
            Place(laidOut);
        }
        if (band.AfterPrint)
            band.AfterPrint(band, print);
        return print;
    }

    // Every item but those that print the page number, or only those.
    TQRLaidOut LayOut(TQRBand& band, bool pageItems) {
        TQRLaidOut laidOut;
        laidOut.height = band.Height;
        AddItems(band, pageItems, laidOut);
        return laidOut;
    }

    void LayOutPageItems(TQRBand& band, TQRLaidOut& laidOut) { AddItems(band, true, laidOut); }

    // Called twice for a band, with opposite values of pageItems, so an enabled item is laid out
    // in just one of the passes.
    void AddItems(TQRBand& band, bool pageItems, TQRLaidOut& laidOut) {
        const TQRPrintContext context = Context();
        auto laidOutNow = [&](const TQRPrintable& item) {
            auto* sysData = dynamic_cast<const TQRSysData*>(&item);
            const bool pageItem = sysData && sysData->Data == TQRSysData::PageNumber;
            return item.Enabled && pageItem == pageItems;
        };
        // Must precede the layout: the first cell of a row needs to know the height of the last
        // one.
        StretchRows(band, context, laidOutNow);
        for (const auto& item : band.Items())
            if (laidOutNow(*item))
                item->Layout(context, laidOut);
    }

    // Framed stretching cells side by side (the same top and height) make a
    // row of a table: when one needs more lines, the whole row grows, so
    // that no text runs out of its cell and the row's lines stay straight.
    template <class Filter>
    void StretchRows(TQRBand& band, const TQRPrintContext& context, Filter laidOutNow) {
        // Keyed by exact top and height, so cells form a row only when both values are equal to
        // the last digit.
        std::map<std::pair<double, double>, double> rows;
        std::vector<std::pair<TQRLabel*, std::pair<double, double>>> cells;
        for (const auto& item : band.Items()) {
            auto* label = dynamic_cast<TQRLabel*>(item.get());
            if (!label || !laidOutNow(*label) || !label->AutoStretch || !label->Frame)
                continue;
            const std::pair<double, double> row{label->Bounds.top(), label->Bounds.height()};
            double& height = rows[row];
            height = std::max(height, label->PrepareLines(context));
            cells.emplace_back(label, row);
        }
        // A second pass, as a row's height is final only after its last cell is measured. It is
        // set anew at each printing, so a tall row does not stretch the next one. Cells needing 6
        // and 12 mm both get 12.
        for (auto& [label, row] : cells)
            label->RowHeight = rows[row];
    }

    void Place(TQRLaidOut& laidOut) {
        // A band taller than the room left runs on over the pages: the fixed
        // steps and the lines that fit here, the other lines on the next page.
        while (laidOut.height > BodyBottom() - y_ + Epsilon && !laidOut.flowing.empty()) {
            const double room = BodyBottom() - y_;
            TQRLaidOut here, rest;
            here.fixed = std::move(laidOut.fixed);
            for (TQROp& op : laidOut.flowing)
                (BottomOf(op) <= room + Epsilon ? here.flowing : rest.flowing).push_back(std::move(op));
            // Guarantees progress: each round prints a line or gets rid of the fixed steps, so the
            // loop ends even when a line is taller than the page.
            if (here.flowing.empty() && !bodyHasContent_ && here.fixed.empty()) {
                // Not even one line fits on an empty page: print it anyway.
                here.flowing.push_back(std::move(rest.flowing.front()));
                rest.flowing.erase(rest.flowing.begin());
            }
            here.height = room;
            Emit(here, y_);
            bodyHasContent_ = true;
            if (rest.flowing.empty()) {
                // All lines fitted and only empty height was left over. It is not carried to the
                // next page; this page counts as full and the next band that prints starts a new
                // one.
                y_ = BodyBottom();
                return;
            }
            double top = BottomOf(rest.flowing.front());
            for (const TQROp& op : rest.flowing)
                top = std::min(top, std::min(op.rect.top(), op.rect.bottom()));
            // Moves the remaining lines up so that the topmost starts at 0, keeping their
            // distances: lines at 270 and 274 become 0 and 4. The height is then taken from the
            // lines alone.
            Offset(rest.flowing, {0, -top});
            rest.height = 0;
            for (const TQROp& op : rest.flowing)
                rest.height = std::max(rest.height, BottomOf(op));
            laidOut = std::move(rest);
            NewPage();
        }
        // Reached when the rest fits or when no flowing lines are left. Fixed steps are not
        // divided, so a band made only of them is put down whole whatever its height.
        Emit(laidOut, y_);
        y_ += laidOut.height;
        bodyHasContent_ = true;
    }

    // Turns band coordinates into page coordinates. The fixed steps go into the page's list before
    // the flowing ones.
    void Emit(TQRLaidOut& laidOut, double top) {
        const QPointF at(report_.Margins.left(), top);
        for (auto* ops : {&laidOut.fixed, &laidOut.flowing}) {
            Offset(*ops, at);
            std::move(ops->begin(), ops->end(), std::back_inserter(Page().ops));
            ops->clear();
        }
    }

    TQuickRep& report_;
    TQRPreparedPages& pages_;
    size_t firstPage_;
    double footerReserve_ = 0;
    // Where the next body band starts, in millimetres from the top of the paper, not from the
    // margin.
    double y_ = 0;
    bool bodyHasContent_ = false;
};

TQuickRep::TQuickRep() = default;
TQuickRep::~TQuickRep() = default;

// The bands are held by pointer, so the returned reference stays valid when more bands are added.
TQRBand& TQuickRep::AddBand(TQRBandType type, std::string name, double height) {
    bands_.push_back(std::make_unique<TQRBand>(type, std::move(name), height));
    return *bands_.back();
}

TQRBand* TQuickRep::FindBand(std::string_view name) const {
    for (const auto& band : bands_)
        if (band->Name == name)
            return band.get();
    return nullptr;
}

void TQuickRep::Prepare() {
    pages_.Clear();
    PrepareInto(pages_, 0);
}

void TQuickRep::PrepareInto(TQRPreparedPages& pages, int lastPage) {
    // Taken once per run, so all pages of a report show the same time even if preparing takes
    // long.
    printDateTime_ = QDateTime::currentDateTime();
    TQRPrepareRun(*this, pages, lastPage).Run();
}

void TQRCompositeReport::Prepare() {
    pages_.Clear();
    // Emptied first, or the reports would pile up with every Prepare. Without OnAddReports the job
    // has no pages.
    Reports.clear();
    if (OnAddReports)
        OnAddReports(*this);
    for (TQuickRep* report : Reports)
        if (report)
            report->PrepareInto(pages_, pages_.PageCount());
}

std::string TQRReportBase::PreparedReportBytes() {
    Prepare();
    return SavePages(pages_);
}

bool TQRReportBase::SaveReportFile(const std::string& fileName) {
    std::error_code error;
    // The old file goes first, so that a failed run cannot leave an earlier report behind to be
    // taken for the new one. The error code is not looked at; whether the file still exists
    // decides.
    std::filesystem::remove(fileName, error);
    if (std::filesystem::exists(fileName, error))
        return false;
    try {
        UI().ProcessPendingEvents();
        std::string bytes = PreparedReportBytes();
        WriteFileAtomically(fileName, bytes);
        UI().ProcessPendingEvents();
        return std::filesystem::exists(fileName, error);
    } catch (const std::exception& e) {
        // The exception ends here: the caller learns only that saving failed, and the reason goes
        // to the action log.
        AppendActionLog("報表產生失敗: " + std::string(e.what()));
        std::filesystem::remove(fileName, error);
        return false;
    }
}
