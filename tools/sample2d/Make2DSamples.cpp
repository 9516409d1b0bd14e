// Makes the six sample pictures of the print-quality notice of the barcode
// filing dialog from one PDF417 symbol drawn by libzint: a sharp print and
// prints that are blurred, soiled, dotted, coloured and broken.
//
//     Make2DSamples <output folder>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <zint.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int Width = 520;
constexpr int Height = 400;

// Lets unique_ptr release the symbol through zint, which allocated it.
struct ZintDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

// The symbol on white, `dark` for its modules.
QImage Symbol(const QColor& dark, const QColor& darkRight = {}) {
    // The default darkRight is an invalid colour, which leaves the whole symbol in `dark`.
    std::unique_ptr<zint_symbol, ZintDeleter> symbol(ZBarcode_Create());
    symbol->symbology = BARCODE_PDF417;
    // For PDF417, option_1 is the error correction level and option_2 the number of data columns.
    symbol->option_1 = 5;
    symbol->option_2 = 10;
    std::string text = "116789";
    // The index steps by 7 modulo 61, so it stays within 0 to 60 and visits each position before
    // repeating: 0, 7, up to 56, then 63 % 61 = 2. The text is the same in every run.
    for (int i = 0; i < 240; ++i)
        text += "eJztwTEBAAAAwqD1T20ND6AAAAAAAAAAAAAAAAAAAAAAAAAAAAB4N2wAAAE+/"[i * 7 % 61];
    text += "123";
    // Results below ZINT_ERROR are warnings, and the symbol is still drawn.
    if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size())) >= ZINT_ERROR) {
        std::fprintf(stderr, "zint: %s\n", symbol->errtxt);
        std::exit(1);
    }
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The symbol spans 480 pixels, leaving 20 at each side. A module may be a fraction of a pixel
    // wide, hence the floating-point rectangles below.
    const double module = double(Width - 40) / symbol->width;
    const double rowHeight = 3 * module;
    const double top = (Height - symbol->rows * rowHeight) / 2;
    // A row is packed eight modules to a byte, lowest bit first: column 10 is bit 2 of byte 1.
    for (int row = 0; row < symbol->rows; ++row)
        for (int column = 0; column < symbol->width; ++column)
            if ((symbol->encoded_data[row][column >> 3] >> (column & 7)) & 1) {
                const QColor colour =
                    darkRight.isValid() && column > symbol->width / 2 ? darkRight : dark;
                painter.fillRect(QRectF(20 + column * module, top + row * rowHeight, module, rowHeight), colour);
            }
    return image;
}

QImage Blurred(QImage image) {
    // Each pass shrinks the picture to 86 x 66 pixels and enlarges it again, which loses the fine
    // edges. Ignoring the aspect ratio brings back exactly 520 x 400.
    for (int pass = 0; pass < 2; ++pass)
        image = image.scaled(Width / 6, Height / 6, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .scaled(Width, Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage Soiled(QImage image) {
    // Painting detaches this copy of the implicitly shared image, so the caller's sharp picture
    // stays unchanged.
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    // The alpha of 150 out of 255 lets the symbol show through the stain.
    painter.setBrush(QColor(120, 90, 40, 150));
    painter.drawEllipse(QPointF(150, 170), 70, 45);
    painter.drawEllipse(QPointF(380, 240), 50, 60);
    painter.setBrush(QColor(90, 70, 30, 110));
    painter.drawEllipse(QPointF(260, 120), 35, 25);
    return image;
}

QImage Dotted(QImage image) {
    // The fixed seed puts the dots in the same places in every run.
    QRandomGenerator random(417);
    QPainter painter(&image);
    for (int i = 0; i < 2500; ++i) {
        const int x = random.bounded(Width), y = random.bounded(Height);
        painter.fillRect(x, y, 2, 2, i % 2 ? Qt::black : Qt::white);
    }
    return image;
}

QImage Broken(QImage image) {
    QPainter painter(&image);
    // White bands start at y = 60, 97 and so on to 393, each 4 pixels high.
    for (int y = 60; y < Height; y += 37)
        painter.fillRect(0, y, Width, 4, Qt::white);
    painter.fillRect(250, 0, 6, Height, Qt::white);
    return image;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: Make2DSamples <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + "/";
    const QImage sharp = Symbol(Qt::black);
    // The order here sets the file numbers: the sharp print becomes 2DSample1.jpg, the broken one
    // 2DSample6.jpg.
    const QImage samples[6] = {sharp,         Blurred(sharp), Soiled(sharp),
                               Dotted(sharp), Symbol(QColor(0, 0, 200), QColor(200, 0, 0)), Broken(sharp)};
    for (int i = 0; i < 6; ++i) {
        const QString path = folder + QStringLiteral("2DSample%1.jpg").arg(i + 1);
        if (!samples[i].save(path, "JPG", 90)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
