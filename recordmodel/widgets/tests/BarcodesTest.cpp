/*
 * Checks Code 39 barcodes at three depths: the pattern string, the widths of the drawn bars, and
 * whether the ZXing library can read the picture back. BarcodeOf sets up a barcode and Render
 * draws it on a white grey-scale image, which RunLengths, IsDark or Decode then examine. The later
 * tests cover which texts are accepted.
 */
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "recordmodel/widgets/Barcodes.h"

// Must stand before the ZXing header: it makes text() return a UTF-8 std::string, which Decode
// passes on.
#define ZX_USE_UTF8 1
#include <QImage>
#include <QPainter>
#include <ZXing/ReadBarcode.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

QImage WhiteImage(int width, int height) {
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    return image;
}

// The margin is white on all four sides. Pixel tests leave it at 0 so that x 0 is the first bar;
// decoding needs it as the quiet zone.
QImage Render(const TBarcode& barcode, int margin = 0) {
    QImage image = WhiteImage(barcode.BarcodeWidth() + 2 * margin, barcode.LineHeight() + 2 * margin);
    QPainter painter(&image);
    painter.translate(margin, margin);
    barcode.DrawBarcode(painter);
    return image;
}

bool IsDark(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 128;
}

// Lengths of the alternating dark and light runs of a row, starting dark.
std::vector<int> RunLengths(const QImage& image, int y) {
    // A row that starts light gives a first run of 0, so even positions are always dark runs. The
    // runs add up to the image width.
    std::vector<int> runs;
    bool dark = true;
    int length = 0;
    for (int x = 0; x < image.width(); ++x) {
        if (IsDark(image, x, y) != dark) {
            runs.push_back(length);
            dark = !dark;
            length = 0;
        }
        ++length;
    }
    // No colour change ends the last run, so it is stored after the loop.
    runs.push_back(length);
    return runs;
}

std::string Decode(const QImage& image) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code39);
    // QImage pads its rows to four bytes, so the row stride is passed along with the width. The
    // view only points into the image, which must outlive it.
    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum,
                                static_cast<int>(image.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    // The marker has characters that Code 39 cannot hold, so a failed read never equals an
    // expected text.
    return result.isValid() ? result.text() : "<not decoded>";
}

TBarcode BarcodeOf(const QString& text, int lineWidth, int lineHeight = 20) {
    TBarcode barcode;
    barcode.SetText(text);
    barcode.SetLineWidth(lineWidth);
    barcode.SetLineHeight(lineHeight);
    return barcode;
}

} // namespace

TEST(Barcode, DefaultsOnCreation) {
    const TBarcode barcode;
    EXPECT_EQ(barcode.FontSize(), 10);
    EXPECT_EQ(barcode.Text(), "123456789");
    EXPECT_EQ(barcode.LineHeight(), 20);
    EXPECT_EQ(barcode.LineWidth(), 1);
    EXPECT_EQ(barcode.ShowType(), bcoNone);
    EXPECT_EQ(barcode.Version(), "20090116-001");
}

TEST(Barcode, PatternOfStartDigitsAndStopWithNarrowGaps) {
    const TBarcode barcode = BarcodeOf("12", 1);
    // "*", "1", "2", "*" as the standard writes them (n narrow, w wide).
    EXPECT_EQ(barcode.EncodePattern(), "010010100"
                                       "0"
                                       "100100001"
                                       "0"
                                       "001100001"
                                       "0"
                                       "010010100");
    // A character has six narrow elements of 1 and three wide ones of 2, so 12 units. Four
    // characters and three gaps give 4 * 12 + 3 = 51; empty text leaves the start and stop
    // characters with one gap, 25.
    EXPECT_EQ(barcode.BarcodeWidth(), 51);
    EXPECT_EQ(BarcodeOf("12", 3).BarcodeWidth(), 153);
    EXPECT_EQ(BarcodeOf("", 1).BarcodeWidth(), 2 * 12 + 1);
}

TEST(Barcode, DrawnBarsHaveTheElementWidthsAtLineWidthOne) {
    const QImage image = Render(BarcodeOf("12", 1));
    ASSERT_EQ(image.width(), 51);
    // Each row is one character's nine elements, and the tenth number in the first three rows is
    // the narrow gap after it.
    const std::vector<int> expected{1, 2, 1, 1, 2, 1, 2, 1, 1, 1, // *
                                    2, 1, 1, 2, 1, 1, 1, 1, 2, 1, // 1
                                    1, 1, 2, 2, 1, 1, 1, 1, 2, 1, // 2
                                    1, 2, 1, 1, 2, 1, 2, 1, 1};   // *
    for (int y : {0, 10, 19})
        EXPECT_EQ(RunLengths(image, y), expected) << "row " << y;
}

TEST(Barcode, DrawnWidthsDoubleWithLineWidth) {
    const QImage narrow = Render(BarcodeOf("A1", 1));
    const QImage wide = Render(BarcodeOf("A1", 2));
    std::vector<int> doubled = RunLengths(narrow, 0);
    for (int& run : doubled)
        run *= 2;
    EXPECT_EQ(RunLengths(wide, 0), doubled);
    EXPECT_EQ(wide.width(), 2 * narrow.width());
}

TEST(Barcode, BarsFillTheHeightWithoutCaption) {
    TBarcode barcode = BarcodeOf("7", 1, 45);
    barcode.SetFontSize(8);
    // The image is 60 high and the barcode 45, so row 45 exists and can be seen to stay white.
    QImage image = WhiteImage(barcode.BarcodeWidth(), 60);
    QPainter painter(&image);
    barcode.DrawBarcode(painter);
    // Ends the painting before the image is read.
    painter.end();
    EXPECT_TRUE(IsDark(image, 0, 44));
    EXPECT_FALSE(IsDark(image, 0, 45));
}

TEST(Barcode, CaptionUnderShortenedBars) {
    TBarcode barcode = BarcodeOf("A123456789", 1, 45);
    barcode.SetFontSize(8);
    barcode.SetShowType(bcoBoth);
    const QImage image = Render(barcode);
    // With the caption on, the bars take rows 0 to 28 and leave rows 29 to 44 of the 45 for the
    // text.
    EXPECT_TRUE(IsDark(image, 0, 28));
    EXPECT_FALSE(IsDark(image, 0, 29));
    int darkBelow = 0;
    for (int y = 29; y < 45; ++y)
        for (int x = 0; x < image.width(); ++x)
            darkBelow += IsDark(image, x, y);
    EXPECT_GT(darkBelow, 20) << "the text is written under the bars";
}

TEST(Barcode, RenderedSymbolsDecodeAtLineWidthThree) {
    // Together the texts use all 43 data characters of Code 39. The last pair shows that lower
    // case is read back as capitals.
    const std::vector<std::pair<QString, std::string>> cases{
        {"A123456789", "A123456789"},           {"0123456789", "0123456789"},
        {"ABCDEFGHIJKLM", "ABCDEFGHIJKLM"},     {"NOPQRSTUVWXYZ", "NOPQRSTUVWXYZ"},
        {"1-2.3 4$5/6+7%8", "1-2.3 4$5/6+7%8"}, {"f105a", "F105A"},
    };
    for (const auto& [text, decoded] : cases) {
        TBarcode barcode = BarcodeOf(text, 3, 60);
        // The 40 pixel margin exceeds ten narrow elements of 3 pixels, the quiet zone Code 39 asks
        // for.
        EXPECT_EQ(Decode(Render(barcode, 40)), decoded) << text.toStdString();
    }
}

TEST(Barcode, RenderedSymbolWithCaptionDecodes) {
    TBarcode barcode = BarcodeOf("F10500012345", 3, 80);
    barcode.SetShowType(bcoBoth);
    EXPECT_EQ(Decode(Render(barcode, 40)), "F10500012345");
}

TEST(Barcode, LowerCaseLettersAreTakenAsCapitals) {
    TBarcode barcode;
    barcode.SetText("a123456789");
    EXPECT_EQ(barcode.Text(), "A123456789");
    EXPECT_EQ(barcode.EncodePattern(), BarcodeOf("A123456789", 1).EncodePattern());
}

TEST(Barcode, CharactersOutsideCodeThirtyNineAreRefused) {
    // The star is refused because it is the start and stop character, and É because being a
    // capital is not enough: only A to Z count.
    for (const QString& text :
         {QString("A12_3"), QString("A*B"), QString("中文"), QString("12\n"), QString::fromUtf8("É1")}) {
        TBarcode barcode;
        // A text set beforehand shows that a refused one leaves the barcode unchanged.
        barcode.SetText("OLD");
        EXPECT_THROW(barcode.SetText(text), EBarcodeError) << text.toStdString();
        EXPECT_EQ(barcode.Text(), "OLD");
        EXPECT_FALSE(TBarcode::Code39Text(text).has_value());
    }
}
