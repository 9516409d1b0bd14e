#pragma once
// The report engine of the printed forms: a report is paper, margins and
// bands; a band holds printed items (labels, memos, shapes, pictures and
// system data). Prepare runs every handler afresh and records each page as
// a display list (QRPages.h); a composite report prepares several reports
// as one job with one page numbering.
//
// Bands print in this order: the page header at the top of every page, the
// title and detail bands once, the report's sub-detail bands in the order
// they were added, the page footer at the bottom of every page. A disabled
// band is skipped without events. A band's BeforePrint may suppress it (it
// then takes no room); AfterPrint follows every BeforePrint and is told
// whether the band printed. A band with a NeedData test is repeated: the
// test is asked before every row, the first too, so an empty list prints
// no row. A band that does not fit on the page goes to the next one; a band
// taller than a page (a long memo) runs on over the pages.
//
// Measures are millimetres from the top left of the band. Texts are UTF-8.
#include "printing/QRPages.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The page counter and page total of the forms that print "共 N 頁": a
// counting pass adds one a page (in OnStartPage) and the total is set from
// it before the kept pass.
extern int ReportPageNo;
extern int ReportPageTotal;

class TQuickRep;
class TQRBand;

// The laid-out form of one band: steps relative to the band's top left and
// the height the band takes. Flowing steps (lines of memos) may move on to
// the next page; an item adds its steps and raises the height it needs.
struct TQRLaidOut {
    double height = 0;
    std::vector<TQROp> fixed;
    std::vector<TQROp> flowing;
};

// What an item may ask of the report while it prints.
struct TQRPrintContext {
    const TQuickRep& report;
    int pageNumber; // of the job
};

// An item on a band.
class TQRPrintable {
public:
    TQRPrintable(std::string name, const QRectF& bounds) : Name(std::move(name)), Bounds(bounds) {}
    virtual ~TQRPrintable() = default;
    TQRPrintable(const TQRPrintable&) = delete;
    TQRPrintable& operator=(const TQRPrintable&) = delete;

    std::string Name;
    QRectF Bounds;
    bool Enabled = true;

    // Runs the item's print handler and lays it out.
    virtual void Layout(const TQRPrintContext& context, TQRLaidOut& out) = 0;
};

// Sides of a frame around a label.
enum TQRFrameSide : int { frLeft = 1, frTop = 2, frRight = 4, frBottom = 8, frAll = 15 };

// A text. OnPrint receives the caption and may change what prints; the
// caption itself stays. With WordWrap the text breaks at blanks (a word
// wider than the label breaks at a character); with AutoStretch the label
// grows downward, and the band with it, instead of cutting lines off.
class TQRLabel : public TQRPrintable {
public:
    TQRLabel(std::string name, const QRectF& bounds, const QFont& font, std::string caption = {})
        : TQRPrintable(std::move(name), bounds), Font(font), Caption(std::move(caption)) {}

    QFont Font;
    std::string Caption;
    Qt::Alignment Alignment = Qt::AlignLeft;
    bool WordWrap = false;
    bool AutoStretch = false;
    QColor Color = Qt::black;
    int Frame = 0; // TQRFrameSide bits
    double FrameWidth = 0.2;
    std::function<void(TQRLabel& sender, std::string& value)> OnPrint;

    void Layout(const TQRPrintContext& context, TQRLaidOut& out) override;
    // Works out the lines once, before the band lays its items out, and
    // gives the height they take (the bounds' height at least).
    double PrepareLines(const TQRPrintContext& context);
    // The height of the row of framed cells the label stands in, as its
    // tallest stretching cell needs: the frame reaches down to it.
    double RowHeight = 0;

protected:
    // The text before OnPrint.
    virtual std::string PrintValue(const TQRPrintContext& context);
    // Lines may run over to the next page.
    virtual bool Splits() const { return false; }
    // The width the text takes of the bounds: a right-aligned text keeps a
    // margin from the right edge.
    double TextWidth() const;

private:
    std::optional<QStringList> lines_;
};

// A text of many lines that grows with its text and runs on over pages.
class TQRMemo : public TQRLabel {
public:
    TQRMemo(std::string name, const QRectF& bounds, const QFont& font)
        : TQRLabel(std::move(name), bounds, font) {
        WordWrap = true;
        AutoStretch = true;
    }
    std::vector<std::string> Lines;

protected:
    std::string PrintValue(const TQRPrintContext& context) override;
    bool Splits() const override { return true; }
};

// A value the report knows, after the Text prefix.
class TQRSysData : public TQRLabel {
public:
    enum TData { PageNumber, Date, DateTime, ReportTitle };
    TQRSysData(std::string name, const QRectF& bounds, const QFont& font, TData data)
        : TQRLabel(std::move(name), bounds, font), Data(data) {}
    TData Data;
    std::string Text;

protected:
    std::string PrintValue(const TQRPrintContext& context) override;
};

// Frames and rules.
class TQRShape : public TQRPrintable {
public:
    enum TShape { Rectangle, HorLine, VertLine };
    TQRShape(std::string name, const QRectF& bounds, TShape shape = Rectangle)
        : TQRPrintable(std::move(name), bounds), Shape(shape) {}
    TShape Shape;
    double PenWidth = 0.2;
    QColor Color = Qt::black;
    QColor Fill; // none when invalid

    void Layout(const TQRPrintContext& context, TQRLaidOut& out) override;
};

// A picture: a bitmap or a vector drawing (Canvas), at its natural size
// from the top left, stretched over the item, or scaled to fit keeping its
// aspect. A bitmap's natural size counts 96 pixels an inch; a drawing's is
// its size in millimetres.
class TQRImage : public TQRPrintable {
public:
    enum TFit { Natural, Stretch, KeepAspect };
    TQRImage(std::string name, const QRectF& bounds) : TQRPrintable(std::move(name), bounds) {}
    TFit Fit = Natural;
    QImage Picture;
    TQRDrawing Drawing;

    // The drawing to draw on, sized as the item when it had no size.
    TQRDrawing& Canvas();
    // Forgets both the bitmap and the drawing.
    void Clear();

    void Layout(const TQRPrintContext& context, TQRLaidOut& out) override;
};

enum class TQRBandType { PageHeader, Title, Detail, SubDetail, PageFooter };

class TQRBand {
public:
    TQRBand(TQRBandType type, std::string name, double height)
        : BandType(type), Name(std::move(name)), Height(height) {}
    TQRBand(const TQRBand&) = delete;
    TQRBand& operator=(const TQRBand&) = delete;

    TQRBandType BandType;
    std::string Name;
    double Height;
    bool Enabled = true;
    bool ForceNewPage = false;
    // printBand starts true; false suppresses the band this time.
    std::function<void(TQRBand& sender, bool& printBand)> BeforePrint;
    std::function<void(TQRBand& sender, bool bandPrinted)> AfterPrint;
    // When set, the band repeats while it answers true.
    std::function<bool()> NeedData;

    template <class T, class... Args> T& Add(Args&&... args) {
        auto item = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *item;
        items_.push_back(std::move(item));
        return ref;
    }
    TQRLabel& AddLabel(std::string name, const QRectF& bounds, const QFont& font, std::string caption = {}) {
        return Add<TQRLabel>(std::move(name), bounds, font, std::move(caption));
    }
    TQRPrintable* FindItem(std::string_view name) const;
    const std::vector<std::unique_ptr<TQRPrintable>>& Items() const { return items_; }

private:
    std::vector<std::unique_ptr<TQRPrintable>> items_;
};

// What can be prepared into pages: a report or a composite report.
class TQRReportBase {
public:
    virtual ~TQRReportBase() = default;
    // Builds the pages anew, running every handler; a handler's exception
    // passes through, leaving the pages prepared so far.
    virtual void Prepare() = 0;
    const TQRPreparedPages& QRPrinter() const { return pages_; }
    TQRPreparedPages& QRPrinter() { return pages_; }

    // Prepares the report and writes its pages to the file (0600, replaced
    // atomically). False, leaving no file, when the old file cannot be
    // removed, preparing fails or the file cannot be written.
    bool SaveReportFile(const std::string& fileName);
    // Prepares the report and returns its pages in the saved form.
    std::string PreparedReportBytes();

protected:
    TQRPreparedPages pages_;
};

class TQuickRep : public TQRReportBase {
public:
    TQuickRep();
    ~TQuickRep() override;
    TQuickRep(const TQuickRep&) = delete;
    TQuickRep& operator=(const TQuickRep&) = delete;

    std::string Name;
    std::string ReportTitle;
    QSizeF PaperSize{210.0, 297.0}; // A4 portrait
    QMarginsF Margins{10.0, 10.0, 10.0, 10.0};
    // Without it a report whose title, detail and sub-detail bands all
    // stayed unprinted has no page.
    bool PrintIfEmpty = true;
    QFont Font;
    std::function<void()> BeforePrint;
    std::function<void()> AfterPrint;
    std::function<void()> OnStartPage;
    std::function<void()> OnEndPage;

    TQRBand& AddBand(TQRBandType type, std::string name, double height);
    TQRBand* FindBand(std::string_view name) const;
    const std::vector<std::unique_ptr<TQRBand>>& Bands() const { return bands_; }

    // The job's number of the page being prepared (1 for the first).
    int PageNumber() const { return pageNumber_; }
    // When Prepare began; the date items print it.
    const QDateTime& PrintDateTime() const { return printDateTime_; }

    void Prepare() override;

private:
    friend class TQRCompositeReport;
    friend class TQRPrepareRun;
    // Prepares onto the pages of a job whose last page number is `lastPage`.
    void PrepareInto(TQRPreparedPages& pages, int lastPage);

    std::vector<std::unique_ptr<TQRBand>> bands_;
    int pageNumber_ = 0;
    QDateTime printDateTime_;
};

// Several reports as one job: OnAddReports fills Reports at every Prepare;
// each report starts on a new page and the pages are numbered through the
// job. The reports stay the caller's.
class TQRCompositeReport : public TQRReportBase {
public:
    std::function<void(TQRCompositeReport& sender)> OnAddReports;
    std::vector<TQuickRep*> Reports;

    void Prepare() override;
};
