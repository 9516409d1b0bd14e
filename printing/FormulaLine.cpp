/*
 * Lays out one written-out formula on a report band, each term as an item with an optional label
 * above it. AddFormulaLine walks the terms with a running x, takes a width by the kind of term and
 * asks FormulaOperatorWord for the label of an operator. The text of a value is not known at
 * layout time, so its item gets a handler that asks the caller's function when it prints.
 */
#include "printing/FormulaLine.h"

#include "recordmodel/fonts/ProgramFont.h"

namespace {

constexpr double NameHeight = 13;
constexpr double ValueHeight = 6;
constexpr double ValueWidth = 21;
constexpr double RateWidth = 10;
constexpr double OperatorWidth = 5.5;

QFont ValueFont() { return ProgramFont(QStringLiteral("Arial"), 10); }

QFont NameFont() {
    QFont font = ProgramFont(QStringLiteral("細明體"), 8);
    font.setUnderline(true);
    return font;
}

} // namespace

std::string FormulaOperatorWord(const std::string& op) {
    // These are the full-width signs; an ASCII "-" or "+" matches nothing here and so gets no
    // label.
    if (op == "－")
        return "減";
    if (op == ")＊" || op == "＊")
        return "乘";
    if (op == "＝")
        return "等於";
    if (op == "＋")
        return "加";
    return {};
}

double AddFormulaLine(TQRBand& band, double top, const std::vector<TFormulaTerm>& terms,
                      const std::function<std::string(const std::string& field)>& valueText) {
    double x = 0;
    for (size_t i = 0; i < terms.size(); ++i) {
        const TFormulaTerm& term = terms[i];
        // The "%" stays an operator term of its own after the narrow box. Value, "＊", rate, "%",
        // "＝", value start at x 0, 21, 26.5, 36.5, 42 and 47.5, and the line ends at 68.5.
        const bool rate = term.value && i + 1 < terms.size() && terms[i + 1].text == "%";
        const double width = !term.value ? OperatorWidth : rate ? RateWidth : ValueWidth;
        const std::string above = term.value ? term.name : FormulaOperatorWord(term.text);
        if (!above.empty()) {
            TQRLabel& name = band.AddLabel("lbl" + term.text, {x, top, width, NameHeight}, NameFont(), above);
            name.Alignment = Qt::AlignHCenter | Qt::AlignBottom;
            name.WordWrap = term.value;
        }
        TQRLabel& item = band.AddLabel(term.value ? term.text : "op", {x, top + NameHeight, width, ValueHeight},
                                       ValueFont(), term.value ? std::string() : term.text);
        item.Alignment = Qt::AlignCenter;
        if (term.value) {
            item.Frame = frAll;
            // The handler keeps its own copies of the function and the field name, since it runs
            // after this call has returned and the terms may be gone.
            item.OnPrint = [valueText, field = term.text](TQRLabel&, std::string& value) { value = valueText(field); };
        }
        x += width;
    }
    return NameHeight + ValueHeight + 2;
}
