#pragma once
// The rules of the two securities income pages apart from their widgets:
// the code record of the chosen kind, category and detail, which editors the
// codes show, the amounts derived by the code record's ratios, the checks,
// the keys of the explanation buttons and the text of the computation
// explanation.
//
// Codes and editor texts are CP950 bytes (codes are ASCII); captions and
// built texts UTF-8.
#include "helpers/Currency.h"

#include <optional>
#include <string>
#include <string_view>

class TdmZVRMain;

// A copy of the code row found last, with the key it was found by.
struct TSecuCodeRecord {
    int table = 0;           // 0, 1 or 2: mpCodeIncomSecu0 / 1 / 2
    std::string KIND;
    std::string ID;          // empty for table 0
    std::string DETAILS;     // empty for tables 0 and 1
    bool hasID = false;      // tables 1 and 2
    bool hasPreferential = false;
    Currency costRatio;      // COST; 0 when empty
    Currency preferential;   // PREFERENTIAL per cent; 0 when empty
    int Category() const;
};

// The code-record cache of the page: the copy lives as long as the cache and
// is replaced by every search.
class TSecuCodeCache {
public:
    // The code record of the codes (trimmed texts), or none. A category
    // text "0" counts as empty.
    const TSecuCodeRecord* Find(TdmZVRMain& dm, std::string_view kind, std::string_view category,
                                std::string_view detail);
    const TSecuCodeRecord* Cached() const { return cached_ ? &*cached_ : nullptr; }
    void Clear() { cached_.reset(); }

private:
    std::optional<TSecuCodeRecord> cached_;
};

// The editors the codes show.
struct TSecuLayout {
    std::string earner, name, number, revenue, cost, income; // empty: hidden
    bool incomeReadOnly = false;
    bool incomeAllowsLoss = false; // "-" accepted
    bool descRvnu = false, descCost = false, descIncm = false;
    bool longHolding = false; // cedtSecu_INCM_AMT_S
    bool holdPeriod = false;  // btnHoldPeriodDesc
    int holdPeriodLeft = 298;
    bool shares = false;      // cedtSecu_STOCK_NUM and its note
    std::string numberNote;   // Label33
};
// `categoryUsable`: the category combo is hidden or holds a category.
TSecuLayout SecuLayout(std::string_view kind, int category, int detail, bool categoryUsable, bool detailShown);
// A code text as a number, 0 when it is none.
int SecuCodeNumber(std::string_view text);

struct TSecuAmounts {
    std::string revenue, cost, income, longHolding;
};
// Revenue or cost changed: cost by the ratio, income, long-holding income.
void SecuAmountsChanged(TSecuAmounts& amounts, const TSecuCodeRecord* code, const TSecuLayout& layout);

// One of the name and number, and a number that passes the check.
std::optional<std::string> CheckSecuName(std::string_view name, std::string_view number,
                                         const std::string& nameCaption, const std::string& numberCaption);
// The codes that the category and record checks warn about while the kind
// combo's Tag is 0 (kind 1 category 1; kind 2 category 1 or 2, detail 1).
bool SecuCodesNeedConfirmation(std::string_view kind, std::string_view category, std::string_view detail);
// The detail warning, whatever the Tag (kind 2, category 1 or 2, detail 1).
bool SecuDetailNeedsWarning(std::string_view kind, std::string_view category, std::string_view detail);

// The explanation buttons of the first page.
enum class TSecuExplanation { RvnuAmt, IncmAmt, Cost, HoldPeriod };
// The message key shown (empty: an empty text).
std::string SecuExplanationKey(TSecuExplanation button, std::string_view kind, int category,
                               std::string_view detail);

// The computation explanation of mpSecuIncm: each earner's block, then the
// total lines. mpSecuIncm returns to its current record.
std::string BuildSecuCalcText(TdmZVRMain& dm);
