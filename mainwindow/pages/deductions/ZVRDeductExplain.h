#pragma once
// The texts of the deduction pages' explanation buttons, built from the
// return's records and computed amounts (UTF-8, lines separated by CR), and
// the checks and the sum of the deduction totals page.
#include "helpers/Currency.h"

#include <optional>
#include <string>
#include <string_view>

class TdmZVRMain;

// ---- explanations of the calculation panel ----

// The amount lines of one explanation: the first line of a group begins
// with four blanks, the others with "  + "; name, dots and amount fill 29
// bytes of the Big5 text.
class TExplainLines {
public:
    // The next line starts a new group.
    void NewGroup() { ExplainFirstLine = true; }
    // One line (without the line break); `name` is CP950.
    std::string FormatExplainLine(std::string_view name, Currency amount);

    bool ExplainFirstLine = true;
};

// The NM of the person of mpAllDepnts with that ID (CP950; it becomes the
// current record there); empty when there is none.
std::string FindPersonName(TdmZVRMain& dm, std::string_view idn);

// The explanation of a row of the calculation panel by its allowed-amount
// field ("s1" ... "s13"); empty for a field that has none. The current
// record of mpDeduct is kept.
std::string DeductCalcExplanation(TdmZVRMain& dm, std::string_view field);

// ---- the deduction totals page ----

// The caption of labFee1 and the note of mmFlgDeduct (nullopt: hidden).
std::string CommonDeductionCaption(TdmZVRMain& dm);
std::optional<std::string> StandardDeductionNote(TdmZVRMain& dm);

// The texts of the editors as amounts (a text that is no number counts 0),
// COMMON to whole units, summed and rounded; digits without separators.
struct TDeductTotalTexts {
    std::string COMMON, INCOM, PROP, SAVING, DISAB, EDU, CHILD_DED;
};
std::string DeductTotalSum(const TDeductTotalTexts& texts);

struct TTotalCheck {
    bool failed = false;
    std::string error;
    std::string corrected; // the tuition editor's capped value
};
// Tuition above students x 25,000 is refused and capped.
TTotalCheck CheckTuition(int students, std::string_view value);
// A disability count above the persons of the return is refused.
TTotalCheck CheckDisabilityCount(TdmZVRMain& dm, std::string_view value);

// The explanations of the totals page's lines.
std::string CommonDeductionExplanation(TdmZVRMain& dm);
std::string SalaryDeductionExplanation(TdmZVRMain& dm);
// `shownProp`: the text of the property-loss editor.
std::string PropertyLossExplanation(TdmZVRMain& dm, std::string_view shownProp);
std::string SavingDeductionExplanation(TdmZVRMain& dm);
std::string DisabilityExplanation();
std::string TuitionExplanation();
std::string PreschoolExplanation();
