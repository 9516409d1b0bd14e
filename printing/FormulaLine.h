#pragma once
// A written-out formula on a report band: values in boxes with their names
// above them, and the operators between them with their words above
// ("減", "乘", "等於", "加"). A value is a field whose text the caller gives
// when the band prints; a rate ("%" after it) takes a narrower box.
#include "printing/QuickRep.h"

#include <functional>
#include <string>
#include <vector>

struct TFormulaTerm {
    std::string text; // an operator, or the field of a value
    std::string name; // the name above a value; operators take their word
    bool value = false;
};

// A value term and an operator term.
inline TFormulaTerm FormulaValue(std::string field, std::string name) {
    return {std::move(field), std::move(name), true};
}
inline TFormulaTerm FormulaOperator(std::string op) { return {std::move(op), {}, false}; }

// The word above an operator: "減" for "－", "乘" for ")＊" and "＊",
// "等於" for "＝", "加" for "＋"; none for the others.
std::string FormulaOperatorWord(const std::string& op);

// Lays the terms out left to right from `top` (mm) of the band; each value
// item is named after its field and prints valueText(field). Gives the
// height the line takes.
double AddFormulaLine(TQRBand& band, double top, const std::vector<TFormulaTerm>& terms,
                      const std::function<std::string(const std::string& field)>& valueText);
