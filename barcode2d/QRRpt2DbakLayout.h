#pragma once
// What the section files of TQRRpt2Dbak share: fonts, the printable width,
// rows of framed cells and the text forms of the printed values.
#include "helpers/Currency.h"
#include "printing/FormLayout.h"
#include "printing/QuickRep.h"
#include "recordmodel/fonts/ProgramFont.h"

#include <array>
#include <string>
#include <string_view>

namespace rpt2dbak {

// The printable width of A4 with the 10 mm margins.
inline constexpr double PageWidth = 190.0;
inline constexpr double RowHeight = 6.0;
// The identity block at the top of the title band.
inline constexpr double IdentityHeight = 36.0;
// "合 計" spread over the caption columns of a total.
inline constexpr const char* TotalCaption = "合             計";

// Captions in the Ming typeface, amounts in Arial.
QFont Ming(int points, bool bold = false);
QFont Arial(int points);

// The label prints the text (UTF-8).
void SetText(TQRLabel* label, std::string text);
// A record text (CP950) trimmed, with blanks every `columns` display
// columns, in UTF-8.
std::string Wrapped(std::string_view cp950, int columns);
// FormatAmount.
std::string Amount(Currency value);

// The persons table: name, relation, ID, year of birth, school, resident, exemption.
struct TColumn {
    double width;
    const char* caption;
};
inline constexpr std::array<TColumn, 7> PersonColumns{{{42, "姓名"},
                                                       {26, "稱謂(關係)"},
                                                       {28, "身分證字號"},
                                                       {20, "出生年次"},
                                                       {20, "在學"},
                                                       {20, "同居"},
                                                       {34, "免稅額"}}};

// Framed cells side by side from the left edge; the cells of a row stretch
// together when one needs more lines.
class TCellRow {
public:
    TCellRow(TQRBand& band, double top, double height, const QFont& font, double left = 0)
        : band_(band), top_(top), height_(height), font_(font), x_(left) {}
    // A text cell; an amount cell is right-aligned in Arial.
    TQRLabel& Cell(const std::string& name, double width, const std::string& caption = {},
                   bool amount = false);
    TQRLabel& AmountCell(const std::string& name, double width) { return Cell(name, width, {}, true); }
    // An empty cell holding a picture (a person's name).
    TQRImage& Picture(const std::string& name, double width);
    double Right() const { return x_; }

private:
    TQRBand& band_;
    double top_, height_;
    QFont font_;
    double x_;
};

// A bold section heading across the page.
TQRLabel& AddHeading(TQRBand& band, const std::string& name, double top, const std::string& text);

} // namespace rpt2dbak
