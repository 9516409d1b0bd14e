/*
 * Records report pages as lists of drawing steps in millimetres, and traces, paints, saves and
 * loads them. The Draw methods append steps; a step may hold a whole drawing, so the functions
 * that walk a list call themselves for it. Painting goes through a TDeviceMap, which turns
 * millimetres into pixels, and RenderPage uses it to fill an image, strip by strip for 8-bit grey.
 * SavePages and LoadPages are a pair: the stream carries no field names, so writer and reader must
 * handle the same fields in the same order. Malformed input found while loading ends in Refuse,
 * which throws EReportPagesError.
 */
#include "printing/QRPages.h"

#include "helpers/CRC32.h"
#include "recordmodel/fonts/ProgramFont.h"

#include <QBuffer>
#include <QDataStream>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// Spelled as single characters so that there is no terminating zero: the size is exactly 8, and
// LoadPages counts on the version standing at offset 8 and the page count at 12.
constexpr char PagesMagic[8] = {'Z', 'V', 'R', 'P', 'A', 'G', 'E', 'S'};
constexpr quint32 PagesVersion = 1;
// QDataStream encodes some Qt types differently from version to version. Writer and reader both
// set this one, so a saved page does not depend on the Qt release that handles it.
constexpr int StreamVersion = QDataStream::Qt_6_0;
// Pictures inside pictures go no deeper than this.
constexpr int MaxDrawingDepth = 4;
constexpr quint32 MaxPages = 100000;

// Whole tenths of a millimetre keep a trace free of floating-point noise: 12.34 mm becomes "123".
QString Tenths(double mm) { return QString::number(std::lround(mm * 10)); }

QString Point(QPointF p) { return Tenths(p.x()) + "," + Tenths(p.y()); }

// Positions inside a drawing are traced in the drawing's own millimetres, not the page's, and are
// set off by two more spaces of indent.
void TraceOps(const std::vector<TQROp>& ops, const QString& indent, QString& out) {
    for (const TQROp& op : ops) {
        out += indent;
        switch (op.kind) {
        case TQROp::Text:
            out += "T " + Point(op.rect.topLeft()) + " " + op.text;
            break;
        case TQROp::Line:
            out += "L " + Point(op.rect.topLeft()) + " " + Point(op.rect.bottomRight());
            break;
        case TQROp::Rect:
            out += "R " + Point(op.rect.topLeft()) + " " + Point({op.rect.width(), op.rect.height()});
            break;
        case TQROp::Image:
            out += "I " + Point(op.rect.topLeft()) + " " + Point({op.rect.width(), op.rect.height()}) + " " +
                   QString::number(op.image.width()) + "x" + QString::number(op.image.height());
            break;
        case TQROp::Drawing:
            out += "D " + Point(op.rect.topLeft()) + " " + Point({op.rect.width(), op.rect.height()}) + "\n";
            if (op.drawing)
                TraceOps(op.drawing->ops, indent + "  ", out);
            // The drawing has already ended its own line before its nested steps, so the common
            // line break below must be skipped.
            continue;
        }
        out += "\n";
    }
}

// Keeps the order of the steps, with the texts of a nested drawing standing where the drawing
// itself stands.
void CollectTexts(const std::vector<TQROp>& ops, std::vector<std::string>& texts) {
    for (const TQROp& op : ops) {
        if (op.kind == TQROp::Text)
            texts.push_back(op.text.toStdString());
        else if (op.kind == TQROp::Drawing && op.drawing)
            CollectTexts(op.drawing->ops, texts);
    }
}

// Millimetres of a page or drawing to device pixels.
struct TDeviceMap {
    // The origin is in pixels and the scales are pixels per millimetre. The two scales differ when
    // a drawing is stretched unevenly into its item.
    double ox, oy, kx, ky;
    QPointF Map(QPointF p) const { return {ox + p.x() * kx, oy + p.y() * ky}; }
    QRectF Map(const QRectF& r) const { return {Map(r.topLeft()), Map(r.bottomRight())}; }
};

QPen PenOf(const TQROp& op, const TDeviceMap& map) {
    QPen pen(op.color);
    // Thin lines are held at one pixel: 0.1 mm at 4 pixels per mm would be 0.4 pixels and is drawn
    // as 1.
    pen.setWidthF(std::max(op.penWidth * map.ky, 1.0));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void PaintOps(const std::vector<TQROp>& ops, QPainter& painter, const TDeviceMap& map, int depth) {
    const double deviceDpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    for (const TQROp& op : ops) {
        switch (op.kind) {
        case TQROp::Text: {
            QFont font = op.font.Font();
            // Points on the device as the millimetres of the map make them.
            font.setPointSizeF(std::max(op.font.pointSize * 25.4 * map.ky / deviceDpi, 0.1));
            painter.setFont(font);
            painter.setPen(op.color);
            // The rectangle only places the text by its alignment; a text wider or taller than it
            // is drawn in full on one line.
            painter.drawText(map.Map(op.rect), op.alignment | Qt::TextDontClip | Qt::TextSingleLine, op.text);
            break;
        }
        case TQROp::Line:
            painter.setPen(PenOf(op, map));
            painter.drawLine(map.Map(op.rect.topLeft()), map.Map(op.rect.bottomRight()));
            break;
        case TQROp::Rect:
            painter.setPen(op.outline ? PenOf(op, map) : QPen(Qt::NoPen));
            painter.setBrush(op.fill.isValid() ? QBrush(op.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(map.Map(op.rect));
            painter.setBrush(Qt::NoBrush);
            break;
        case TQROp::Image:
            painter.drawImage(map.Map(op.rect), op.image);
            break;
        case TQROp::Drawing: {
            // An empty size would make the scales below divide by zero, and the depth limit bounds
            // the recursion. In either case the step is left out and the rest of the page is still
            // painted.
            if (!op.drawing || depth >= MaxDrawingDepth || op.drawing->size.isEmpty())
                break;
            const QSizeF size = op.drawing->size;
            QRectF target = map.Map(op.rect);
            // The drawing's own size is stretched over the item. A drawing 50 mm wide in an item
            // of 100 mm at 10 pixels per mm covers 1000 pixels, so its inner scale is 20 pixels
            // per mm.
            TDeviceMap inner{target.left(), target.top(), target.width() / size.width(),
                             target.height() / size.height()};
            painter.save();
            // The clip is intersected with the one in force, so a nested drawing cannot paint
            // outside the drawings around it; restore() then lifts it for the following steps.
            painter.setClipRect(target, Qt::IntersectClip);
            PaintOps(op.drawing->ops, painter, inner, depth + 1);
            painter.restore();
            break;
        }
        }
    }
}

// ---- saved form ----

void WriteFont(QDataStream& out, const TQRFontSpec& font) {
    out << font.family << font.pointSize << font.bold << font.italic << font.underline;
}

void ReadFont(QDataStream& in, TQRFontSpec& font) {
    in >> font.family >> font.pointSize >> font.bold >> font.italic >> font.underline;
}

// Declared ahead because WriteOp and WriteOps call each other for nested drawings.
void WriteOps(QDataStream& out, const std::vector<TQROp>& ops);

void WriteOp(QDataStream& out, const TQROp& op) {
    // The number of the kind goes into the file, so renumbering TQROp::Kind would change the
    // meaning of pages already saved.
    out << quint8(op.kind) << op.rect;
    switch (op.kind) {
    case TQROp::Text:
        out << op.text;
        WriteFont(out, op.font);
        out << qint32(op.alignment) << op.color;
        break;
    case TQROp::Line:
        out << op.color << op.penWidth;
        break;
    case TQROp::Rect:
        out << op.color << op.penWidth << op.outline << op.fill;
        break;
    case TQROp::Image:
        out << op.image;
        break;
    case TQROp::Drawing: {
        // A step without a drawing is written as an empty one, because the reader expects a size
        // and a step count after this kind. It comes back as an empty drawing, not as a null
        // pointer.
        TQRDrawing empty;
        const TQRDrawing& drawing = op.drawing ? *op.drawing : empty;
        out << drawing.size;
        WriteOps(out, drawing.ops);
        break;
    }
    }
}

void WriteOps(QDataStream& out, const std::vector<TQROp>& ops) {
    out << quint32(ops.size());
    for (const TQROp& op : ops)
        WriteOp(out, op);
}

void Refuse(const char* what) { throw EReportPagesError(std::string("報表檔格式錯誤: ") + what); }

// QDataStream does not throw when data runs out; it sets a status and yields default values.
// Values that steer the reading are therefore checked before they are used.
void CheckStream(const QDataStream& in) {
    if (in.status() != QDataStream::Ok)
        Refuse("資料不完整");
}

std::vector<TQROp> ReadOps(QDataStream& in, qint64 limit, int depth);

// `depth` is the number of drawings around this step, 0 on the page itself, so drawings may nest
// four deep. `limit` is the byte length of the whole page and is passed down unchanged.
TQROp ReadOp(QDataStream& in, qint64 limit, int depth) {
    TQROp op;
    quint8 kind = 0;
    in >> kind >> op.rect;
    switch (kind) {
    case TQROp::Text: {
        qint32 alignment = 0;
        in >> op.text;
        ReadFont(in, op.font);
        in >> alignment >> op.color;
        op.alignment = alignment;
        break;
    }
    case TQROp::Line:
        in >> op.color >> op.penWidth;
        break;
    case TQROp::Rect:
        in >> op.color >> op.penWidth >> op.outline >> op.fill;
        break;
    case TQROp::Image:
        in >> op.image;
        break;
    case TQROp::Drawing: {
        if (depth >= MaxDrawingDepth)
            Refuse("圖形層數過多");
        auto drawing = std::make_shared<TQRDrawing>();
        in >> drawing->size;
        CheckStream(in);
        drawing->ops = ReadOps(in, limit, depth + 1);
        op.drawing = std::move(drawing);
        break;
    }
    default:
        Refuse("未知的繪圖步驟");
    }
    // The cast comes after the switch, when the number is known to be one of the kinds handled
    // above.
    op.kind = static_cast<TQROp::Kind>(kind);
    CheckStream(in);
    return op;
}

std::vector<TQROp> ReadOps(QDataStream& in, qint64 limit, int depth) {
    quint32 count = 0;
    in >> count;
    CheckStream(in);
    // Every step takes more than one byte.
    if (count > limit)
        Refuse("繪圖步驟數錯誤");
    std::vector<TQROp> ops;
    ops.reserve(count);
    for (quint32 i = 0; i < count; ++i)
        ops.push_back(ReadOp(in, limit, depth));
    return ops;
}

// The bytes of one page stand alone, without its length or checksum; SavePages puts those in
// front.
QByteArray PageBytes(const TQRPage& page) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(StreamVersion);
    out << page.size;
    WriteOps(out, page.ops);
    return bytes;
}

TQRPage PageFromBytes(const QByteArray& bytes) {
    QDataStream in(bytes);
    in.setVersion(StreamVersion);
    TQRPage page;
    in >> page.size;
    CheckStream(in);
    // Written as a negated test so that a NaN is refused too: each comparison with NaN is false,
    // which makes the whole condition true.
    if (!(page.size.width() > 0 && page.size.height() > 0 && page.size.width() < 10000 &&
          page.size.height() < 10000))
        Refuse("頁面大小錯誤");
    page.ops = ReadOps(in, bytes.size(), 0);
    // Bytes left over after the last step mean that the recorded length and the content disagree.
    if (!in.atEnd())
        Refuse("頁面長度不符");
    return page;
}

// The highest byte comes first, whatever the byte order of the machine. Going through unsigned
// char keeps bytes from 0x80 up from being sign-extended. The caller makes sure that four bytes
// are there.
quint32 ReadUInt32(std::string_view bytes, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// The counterpart of ReadUInt32: shifts of 24, 16, 8 and 0 put the highest byte first.
void AppendUInt32(std::string& out, quint32 value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

} // namespace

TQRFontSpec TQRFontSpec::Of(const QFont& font) {
    TQRFontSpec spec;
    spec.family = font.family();
    // Qt gives a point size of -1 for a font that was set in pixels. Its pixel size is then
    // converted at 96 dpi, so 16 pixels become 12 points.
    spec.pointSize = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    spec.bold = font.bold();
    spec.italic = font.italic();
    spec.underline = font.underline();
    return spec;
}

QFont TQRFontSpec::Font() const {
    // The 10 is only a starting size and is replaced at once, since the stored size may be
    // fractional.
    QFont font = ProgramFont(family, 10);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

void TQRDrawing::DrawText(QPointF topLeft, const std::string& text, const QFont& font, QColor color) {
    TQROp op;
    op.kind = TQROp::Text;
    op.font = TQRFontSpec::Of(font);
    // One line is the font height in millimetres plus 30 percent: 10 points give 10 * 25.4 / 72 *
    // 1.3, about 4.59 mm. The width runs to the right edge of the drawing and is at least 1 mm,
    // even when the text starts beyond that edge.
    const double lineHeight = op.font.pointSize * 25.4 / 72.0 * 1.3;
    op.rect = QRectF(topLeft, QSizeF(std::max(size.width() - topLeft.x(), 1.0), lineHeight));
    op.text = QString::fromStdString(text);
    op.alignment = Qt::AlignLeft | Qt::AlignTop;
    op.color = color;
    ops.push_back(std::move(op));
}

TQROp TQROp::MakeLine(QPointF from, QPointF to, double penWidth, QColor color) {
    TQROp op;
    op.kind = TQROp::Line;
    // The corners stand for the two ends and are not normalised, so the width or height is
    // negative for a line drawn leftwards or upwards. PaintOps and TraceOps read the corners back
    // as the ends.
    op.rect = QRectF(from, to);
    op.penWidth = penWidth;
    op.color = color;
    return op;
}

TQROp TQROp::MakeFrame(const QRectF& rect, QColor fill, bool outline, double penWidth, QColor color) {
    TQROp op;
    op.kind = TQROp::Rect;
    op.rect = rect;
    op.fill = fill;
    op.outline = outline;
    op.penWidth = penWidth;
    op.color = color;
    return op;
}

void TQRDrawing::DrawLine(QPointF from, QPointF to, double penWidth, QColor color) {
    ops.push_back(TQROp::MakeLine(from, to, penWidth, color));
}

void TQRDrawing::DrawRect(const QRectF& rect, QColor fill, bool outline, double penWidth) {
    ops.push_back(TQROp::MakeFrame(rect, fill, outline, penWidth));
}

void TQRDrawing::DrawImage(const QRectF& rect, const QImage& image) {
    TQROp op;
    op.kind = TQROp::Image;
    op.rect = rect;
    op.image = image;
    ops.push_back(std::move(op));
}

std::string TQRPage::Trace() const {
    QString out;
    TraceOps(ops, {}, out);
    return out.toStdString();
}

std::vector<std::string> TQRPage::Texts() const {
    std::vector<std::string> texts;
    CollectTexts(ops, texts);
    return texts;
}

std::string TQRPage::PlainText() const {
    std::string out;
    for (const std::string& text : Texts()) {
        // The break goes between texts, so the result does not end with one; empty texts at the
        // very start add none either.
        if (!out.empty())
            out += "\n";
        out += text;
    }
    return out;
}

std::string TQRPreparedPages::Trace() const {
    std::string out;
    for (size_t i = 0; i < pages.size(); ++i)
        out += "page " + std::to_string(i + 1) + "\n" + pages[i].Trace();
    return out;
}

void PaintPage(const TQRPage& page, QPainter& painter, double pixelsPerMm, QPointF origin) {
    // Render hint, pen and font changes are undone on return, so the caller's painter keeps its
    // state. The background is not filled here; the callers in this unit make the image white
    // first.
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    PaintOps(page.ops, painter, {origin.x(), origin.y(), pixelsPerMm, pixelsPerMm}, 0);
    painter.restore();
}

namespace {

// The grey Qt's conversion gives each shade of grey, found by converting them.
const std::array<uchar, 256>& GreyOfShades() {
    // Built once, on first use, by converting a picture one row high whose column v holds the
    // shade v; the grey row then is the table itself.
    static const std::array<uchar, 256> table = [] {
        QImage shades(256, 1, QImage::Format_RGB32);
        for (int v = 0; v < 256; ++v)
            shades.setPixel(v, 0, qRgb(v, v, v));
        const QImage grey = shades.convertToFormat(QImage::Format_Grayscale8);
        std::array<uchar, 256> greys{};
        std::copy_n(grey.constScanLine(0), greys.size(), greys.begin());
        return greys;
    }();
    return table;
}

// Rows of a colour image made grey as convertToFormat makes them, without its
// cost for the shades of grey a printed page mostly holds: those go through
// the table; a row with any other colour is converted by Qt.
void MakeRowsGrey(const QImage& colour, int first, int rows, QImage& grey, int top) {
    const std::array<uchar, 256>& shades = GreyOfShades();
    const int width = colour.width();
    for (int y = 0; y < rows; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(colour.constScanLine(first + y));
        uchar* out = grey.scanLine(top + y);
        int x = 0;
        for (; x < width; ++x) {
            const uint blue = qBlue(in[x]);
            if (qRed(in[x]) != int(blue) || qGreen(in[x]) != int(blue))
                break;
            out[x] = shades[blue];
        }
        // The loop stopped early at a coloured pixel. The row is converted anew from its first
        // pixel, which overwrites the shades already written.
        if (x < width) {
            const QImage row = colour.copy(0, first + y, width, 1).convertToFormat(QImage::Format_Grayscale8);
            std::copy_n(row.constScanLine(0), width, out);
        }
    }
}

// A grey page is painted in colour a strip of rows at a time, each made grey
// before the next is painted: a whole colour page at 300 dpi takes 35 MB.
constexpr int GreyStripRows = 256;

// The rows a strip is painted with above its own: the height of the page's
// tallest text, picture or drawing. What reaches into a strip from above is
// then painted whole, at a place below the strip's top as on the whole page
// (text placed above a device's top lands a pixel off).
int StripOverhang(const TQRPage& page, double pixelsPerMm) {
    double tallest = 0;
    // Plain lines and frames do not count towards the height, and only the page's own steps are
    // looked at, since a nested drawing is clipped to its item.
    for (const TQROp& op : page.ops)
        if (op.kind == TQROp::Text || op.kind == TQROp::Image || op.kind == TQROp::Drawing)
            tallest = std::max(tallest, std::abs(op.rect.height()));
    return int(std::ceil(tallest * pixelsPerMm)) + 2;
}

QImage PaintGrey(const TQRPage& page, QSize size, double pixelsPerMm, int dotsPerMeter) {
    QImage grey(size, QImage::Format_Grayscale8);
    grey.setDotsPerMeterX(dotsPerMeter);
    grey.setDotsPerMeterY(dotsPerMeter);
    const int rows = std::min(GreyStripRows, size.height());
    // Neither the strip nor its overhang needs to be taller than the page, which keeps the buffer
    // small for small pages.
    const int overhang = std::min(StripOverhang(page, pixelsPerMm), size.height());
    QImage strip(size.width(), overhang + rows, QImage::Format_RGB32);
    strip.setDotsPerMeterX(dotsPerMeter);
    strip.setDotsPerMeterY(dotsPerMeter);
    // A page of 600 rows is done in strips at 0, 256 and 512, the last with only 88 rows to copy.
    // The whole page is painted for each strip, and what falls outside the strip is cut off.
    for (int top = 0; top < size.height(); top += rows) {
        // The page's row top - above is the strip's first.
        const int above = std::min(overhang, top);
        strip.fill(Qt::white);
        {
            QPainter painter(&strip);
            // With an overhang of 40 the strip at 256 gets the origin -216: page row 216 lands on
            // strip row 0, and row 256 on row 40, where the copying starts. The first strip has
            // nothing above it, so its origin is 0.
            PaintPage(page, painter, pixelsPerMm, QPointF(0, above - top));
        }
        MakeRowsGrey(strip, above, std::min(rows, size.height() - top), grey, top);
    }
    return grey;
}

} // namespace

QImage RenderPage(const TQRPage& page, double dpi, QImage::Format format) {
    const double pixelsPerMm = dpi / 25.4;
    // An A4 page of 210 x 297 mm at 300 dpi gives 2480 x 3508 pixels. At least one pixel each way
    // is kept, as an image of size zero could not be painted on.
    const QSize size(std::max(1, int(std::lround(page.size.width() * pixelsPerMm))),
                     std::max(1, int(std::lround(page.size.height() * pixelsPerMm))));
    const int dotsPerMeter = int(std::lround(pixelsPerMm * 1000));
    if (format == QImage::Format_Grayscale8)
        return PaintGrey(page, size, pixelsPerMm, dotsPerMeter);
    QImage image(size, QImage::Format_RGB32);
    // The resolution has to be set before painting, because PaintOps works out font sizes from the
    // dpi the image reports.
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is returned or converted.
        QPainter painter(&image);
        PaintPage(page, painter, pixelsPerMm);
    }
    return format == image.format() ? image : image.convertToFormat(format);
}

std::string SavePages(const TQRPreparedPages& pages) {
    std::string out(PagesMagic, sizeof PagesMagic);
    AppendUInt32(out, PagesVersion);
    AppendUInt32(out, quint32(pages.pages.size()));
    for (const TQRPage& page : pages.pages) {
        QByteArray bytes = PageBytes(page);
        std::string_view view(bytes.constData(), size_t(bytes.size()));
        AppendUInt32(out, quint32(bytes.size()));
        // The checksum covers the page's bytes only, not its length or the file header.
        AppendUInt32(out, CRC32(view));
        out.append(view);
    }
    return out;
}

TQRPreparedPages LoadPages(std::string_view bytes) {
    constexpr size_t HeaderSize = sizeof PagesMagic + 8;
    // The size test comes first, so that the comparison and the two header reads below stay inside
    // the data.
    if (bytes.size() < HeaderSize || std::memcmp(bytes.data(), PagesMagic, sizeof PagesMagic) != 0)
        Refuse("不是報表檔");
    if (ReadUInt32(bytes, 8) != PagesVersion)
        Refuse("報表檔版本不符");
    const quint32 count = ReadUInt32(bytes, 12);
    if (count > MaxPages)
        Refuse("頁數錯誤");
    TQRPreparedPages pages;
    size_t at = HeaderSize;
    for (quint32 i = 0; i < count; ++i) {
        // `at` never passes the end of the data, so this unsigned subtraction cannot wrap around.
        // Adding the length to `at` instead could overflow where size_t has 32 bits.
        if (bytes.size() - at < 8)
            Refuse("資料不完整");
        const quint32 length = ReadUInt32(bytes, at), crc = ReadUInt32(bytes, at + 4);
        at += 8;
        if (bytes.size() - at < length)
            Refuse("資料不完整");
        std::string_view page = bytes.substr(at, length);
        // Compared before the page is decoded, so damaged bytes are reported as damage and not as
        // some odd drawing step.
        if (CRC32(page) != crc)
            Refuse("頁面資料已損毀");
        pages.pages.push_back(PageFromBytes(QByteArray(page.data(), qsizetype(page.size()))));
        at += length;
    }
    return pages;
}
