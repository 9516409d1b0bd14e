/*
 * Turns a text into Code 39 bars and paints them. SetText admits only characters found in the code
 * table, so EncodePattern can look each one up without a failure path. The width sum and the
 * painting both walk that same pattern string, which keeps them in step. Nothing is cached: each
 * call rebuilds the pattern from the current text.
 */
#include "recordmodel/widgets/Barcodes.h"

#include <QFont>
#include <QPainter>

#include <array>
#include <string_view>

namespace {

struct Code39Character {
    char character;
    std::string_view elements; // bar, space, bar, ...; "1" wide
};

// Each entry has five bars and four spaces, three of the nine wide, so a character takes 6 + 3 * 2
// = 12 line widths.
constexpr std::array<Code39Character, 44> kCode39{{
    {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"}, {'4', "000110001"},
    {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"}, {'8', "100100100"}, {'9', "001100100"},
    {'A', "100001001"}, {'B', "001001001"}, {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"},
    {'F', "001011000"}, {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
    {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"}, {'O', "100010010"},
    {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"}, {'S', "001000110"}, {'T', "000010110"},
    {'U', "110000001"}, {'V', "011000001"}, {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"},
    {'Z', "011010000"}, {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'$', "010101000"},
    {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"}, {'*', "010010100"},
}};

constexpr char kStartStop = '*';

std::string_view ElementsOf(QChar c) {
    for (const auto& entry : kCode39)
        if (c == QLatin1Char(entry.character))
            return entry.elements;
    // The empty view means "not in the table"; IsDataCharacter relies on it.
    return {};
}

bool IsDataCharacter(QChar c) {
    return c != QLatin1Char(kStartStop) && !ElementsOf(c).empty();
}

// The caption's point size on the 96 dpi pixels of a picture.
int CaptionPixelSize(int pointSize) {
    // Adding 36, half the divisor, rounds to the nearest pixel: 11 points give 1092 / 72 = 15.
    return (pointSize * 96 + 36) / 72;
}

} // namespace

std::optional<QString> TBarcode::Code39Text(const QString& text) {
    QString upper;
    upper.reserve(text.size());
    for (QChar c : text) {
        // Only ASCII letters are raised. A plain toUpper would also turn some foreign letters,
        // such as the dotless i, into encodable capitals.
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = c.toUpper();
        if (!IsDataCharacter(c))
            return std::nullopt;
        upper.append(c);
    }
    return upper;
}

void TBarcode::SetText(const QString& value) {
    const auto encodable = Code39Text(value);
    if (!encodable)
        throw EBarcodeError("條碼內容含有無法編碼的字元: " + value.toStdString());
    text_ = *encodable;
}

QString TBarcode::EncodePattern() const {
    const QString symbol = QLatin1Char(kStartStop) + text_ + QLatin1Char(kStartStop);
    QString pattern;
    for (qsizetype i = 0; i < symbol.size(); ++i) {
        // The gap is a tenth element, so every character starts at an even index and DrawBarcode
        // can tell bars from spaces by parity.
        if (i > 0)
            pattern.append(QLatin1Char('0'));
        pattern.append(QLatin1String(ElementsOf(symbol[i])));
    }
    return pattern;
}

int TBarcode::GetBarcodeWidth() const {
    int width = 0;
    // The default nine digits plus two stars give 11 * 12 + 10 gaps = 142 pixels at line width 1.
    for (QChar element : EncodePattern())
        width += element == QLatin1Char('1') ? 2 * lineWidth_ : lineWidth_;
    return width;
}

int TBarcode::BarHeight() const {
    // The caption takes its band out of the line height: 60 with font size 10 leaves bars of 42.
    // The line height must exceed fontSize_ + 8 for bars to show.
    return showType_ == bcoBoth ? lineHeight_ - (fontSize_ + 8) : lineHeight_;
}

void TBarcode::DrawBarcode(QPainter& canvas) const {
    const int barHeight = BarHeight();
    const QString pattern = EncodePattern();
    int x = 0;
    for (qsizetype k = 0; k < pattern.size(); ++k) {
        const int width = pattern[k] == QLatin1Char('1') ? 2 * lineWidth_ : lineWidth_;
        canvas.fillRect(x, 0, width, barHeight, k % 2 == 0 ? Qt::black : Qt::white);
        x += width;
    }
    DrawCaption(canvas);
}

void TBarcode::DrawCaption(QPainter& canvas) const {
    if (showType_ != bcoBoth)
        return;
    canvas.save();
    QFont font = canvas.font();
    font.setPixelSize(CaptionPixelSize(fontSize_));
    canvas.setFont(font);
    canvas.setPen(Qt::black);
    canvas.setBackground(Qt::white);
    canvas.setBackgroundMode(Qt::OpaqueMode);
    // The band starts at the y where the bars end, so it must use the same fontSize_ + 8 as
    // BarHeight.
    const QRect room(1, lineHeight_ - fontSize_ - 8, GetBarcodeWidth(), fontSize_ + 8);
    canvas.drawText(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text_);
    canvas.restore();
}
