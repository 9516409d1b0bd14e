#pragma once
// Prepared report pages: each page is a display list in millimetres that
// replays on any QPainter (screen, printer, PDF, picture) and yields a text
// trace for tests. Pages are saved in the program's own format and loaded
// back; see SavePages and LoadPages.
#include "helpers/Exception.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

ZVR_DECLARE_EXCEPTION(EReportPagesError, Exception);

// How a font is kept in a page: family, size in points and style.
struct TQRFontSpec {
    QString family;
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    static TQRFontSpec Of(const QFont& font);
    // The font at its size in points.
    QFont Font() const;
    bool operator==(const TQRFontSpec&) const = default;
};

struct TQRDrawing;

// One drawing step. Coordinates are millimetres from the top left of the
// page (or of the drawing that holds the step).
struct TQROp {
    enum Kind : quint8 { Text = 1, Line = 2, Rect = 3, Image = 4, Drawing = 5 };
    Kind kind = Text;
    QRectF rect;                               // Text: the line's box; Line: from topLeft to bottomRight
    QString text;                              // Text
    TQRFontSpec font;                          // Text
    int alignment = 0;                         // Text: Qt::Alignment flags within rect
    QColor color = Qt::black;                  // Text, Line, Rect outline
    double penWidth = 0.2;                     // Line, Rect, in mm
    bool outline = true;                       // Rect
    QColor fill;                               // Rect: invalid for none
    QImage image;                              // Image
    std::shared_ptr<const TQRDrawing> drawing; // Drawing, scaled into rect

    static TQROp MakeLine(QPointF from, QPointF to, double penWidth, QColor color = Qt::black);
    static TQROp MakeFrame(const QRectF& rect, QColor fill, bool outline, double penWidth,
                           QColor color = Qt::black);
};

// A vector picture: steps in its own millimetres, of a natural size.
struct TQRDrawing {
    QSizeF size;
    std::vector<TQROp> ops;

    bool IsEmpty() const { return ops.empty(); }
    void Clear() { ops.clear(); }
    // Text with its top left at the point, on one line.
    void DrawText(QPointF topLeft, const std::string& text, const QFont& font, QColor color = Qt::black);
    void DrawLine(QPointF from, QPointF to, double penWidth = 0.2, QColor color = Qt::black);
    void DrawRect(const QRectF& rect, QColor fill, bool outline = false, double penWidth = 0.2);
    void DrawImage(const QRectF& rect, const QImage& image);
};

// One prepared page.
struct TQRPage {
    QSizeF size; // millimetres, as the paper of the report
    std::vector<TQROp> ops;

    // One line a step: kind, position in tenths of millimetres and the text
    // of text steps ("T 100,200 第 1 頁").
    std::string Trace() const;
    // The texts of the page in drawing order (UTF-8).
    std::vector<std::string> Texts() const;
    // All texts of the page joined by "\n".
    std::string PlainText() const;
};

// The prepared pages of a report or a composite job.
class TQRPreparedPages {
public:
    std::vector<TQRPage> pages;

    int PageCount() const { return static_cast<int>(pages.size()); }
    void Clear() { pages.clear(); }
    std::string Trace() const;
};

// Draws the page with the millimetre (0, 0) at `origin` (device pixels) and
// `pixelsPerMm` device pixels to the millimetre.
void PaintPage(const TQRPage& page, QPainter& painter, double pixelsPerMm, QPointF origin = {});
// The page as an image of the resolution (dots per inch), white background.
QImage RenderPage(const TQRPage& page, double dpi, QImage::Format format = QImage::Format_RGB32);

// The saved form of the pages: "ZVRPAGES", a version, the page count, then
// each page as its length and bytes. LoadPages reads what SavePages wrote
// and ignores bytes after it; anything else raises EReportPagesError.
std::string SavePages(const TQRPreparedPages& pages);
TQRPreparedPages LoadPages(std::string_view bytes);
