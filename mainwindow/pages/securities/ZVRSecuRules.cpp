/*
 * Holds the rules of the securities income pages apart from any widget: finding the code record,
 * choosing the layout, deriving amounts, checking name and number, and picking message keys. The
 * page passes in codes and texts and applies what comes back. The code record carries the
 * percentages from the code tables to SecuAmountsChanged, and an empty caption in the layout means
 * the editor is hidden. The last part builds the computation explanation by walking the income
 * records earner by earner, and puts the current record back when done.
 */
#include "mainwindow/pages/securities/ZVRSecuRules.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/IdentityChecks.h"
#include "helpers/ZVRLib.h"
#include "mainwindow/ZVRPageNumbers.h"
#include "returndata/CalcSecurities.h"
#include "returndata/CalcSums.h"
#include "returndata/ZVRDataModule.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }

// Both ends are included.
bool Between(int value, int low, int high) { return value >= low && value <= high; }

// Ratios are percentages, so 20 means 20 %; SecuAmountsChanged divides by 100.
Currency RatioOf(TMemoryParsing& set, const char* field) {
    return StrToAmount(Trimmed(set.GetFieldAsString(field)));
}

// Copies the set's current record, so Locate must have succeeded just before. The row owns its
// strings and does not change when the set moves on.
TSecuCodeRecord RowOf(TMemoryParsing& set, int table) {
    TSecuCodeRecord row;
    row.table = table;
    row.KIND = Trimmed(set.GetFieldAsString("KIND"));
    // A row of the kind table has no ID or ratios. The two flags stay unset for it, and
    // SecuAmountsChanged then derives nothing from it.
    if (table > 0) {
        row.hasID = true;
        row.hasPreferential = true;
        row.ID = Trimmed(set.GetFieldAsString("ID"));
        row.costRatio = RatioOf(set, "COST");
        row.preferential = RatioOf(set, "PREFERENTIAL");
    }
    if (table == 2)
        row.DETAILS = Trimmed(set.GetFieldAsString("DETAILS"));
    return row;
}

} // namespace

// Empty or non-numeric text gives 0, which the rules treat as no code.
int SecuCodeNumber(std::string_view text) { return static_cast<int>(WholeNumber(text).value_or(0)); }

int TSecuCodeRecord::Category() const { return SecuCodeNumber(ID); }

// Remembers the last record found and searches again only when a code differs. How far the codes
// go decides the table: kind alone, kind and category, or all three. The pointer returned is null
// if nothing matches and otherwise leads into the cache.
const TSecuCodeRecord* TSecuCodeCache::Find(TdmZVRMain& dm, std::string_view kindText,
                                            std::string_view categoryText, std::string_view detailText) {
    const std::string kind = Trimmed(kindText);
    std::string category = Trimmed(categoryText);
    // Both 0 and blank mean no category; without this a 0 would not match the empty ID of a kind
    // row.
    if (category == "0")
        category.clear();
    const std::string detail = Trimmed(detailText);
    if (cached_ && cached_->KIND == kind && cached_->ID == category && cached_->DETAILS == detail)
        return &*cached_;
    // Dropped before the search, so a failed lookup leaves no record instead of the previous one.
    // Misses are not remembered and are searched again next time.
    cached_.reset();
    if (category.empty()) {
        if (dm.mpCodeIncomSecu0.Locate({"KIND"}, {kind}, true))
            cached_ = RowOf(dm.mpCodeIncomSecu0, 0);
    } else if (kind == "1" && category[0] >= '1' && category[0] <= '3') {
        // These categories of kind 1 have no detail level, so the detail is left out of the
        // search.
        if (dm.mpCodeIncomSecu1.Locate({"KIND", "ID"}, {kind, category}, true))
            cached_ = RowOf(dm.mpCodeIncomSecu1, 1);
    } else if (dm.mpCodeIncomSecu2.Locate({"KIND", "ID", "DETAILS"}, {kind, category, detail}, true)) {
        cached_ = RowOf(dm.mpCodeIncomSecu2, 2);
    }
    return Cached();
}

// Works out which editors show, under which caption and with which rules. It touches no widget and
// keeps no state, so the same codes give the same layout.
TSecuLayout SecuLayout(std::string_view kindText, int c, int d, bool categoryUsable, bool detailShown) {
    TSecuLayout l;
    const std::string k = Trimmed(kindText).substr(0, 1);
    // The three groups exclude each other: kind 1 with category 1 to 3, kind 1 with category 4,
    // and kind 2 with category 1 to 6. Any other codes leave all captions empty.
    const bool listed = k == "1" && Between(c, 1, 3);
    const bool trust = k == "1" && c == 4;
    const bool noCost = k == "2" && Between(c, 1, 6);
    if (categoryUsable && (listed || trust || noCost)) {
        l.earner = "所得人姓名";
        l.name = trust ? "信託扣繳單位名稱" : "有價證券名稱";
        l.number = trust ? "信託扣繳單位統一編號" : "統一編號";
        if (!trust) {
            l.revenue = "收入總額";
            l.cost = "成本及必要費用";
        }
        l.income = trust ? "所得(損失)總額" : noCost ? "所得額" : "所得(損失)額";
        // The trust group has no revenue or cost to derive the income from, so there the user
        // types it.
        l.incomeReadOnly = !trust;
    }
    l.incomeAllowsLoss = k == "1" && Between(c, 1, 4);
    l.descIncm = !l.income.empty() && trust;
    l.descRvnu = k == "2" && (c == 2 || c == 4 || c == 6);
    l.descCost = listed;
    // For kind 2, categories 1 and 2 qualify with detail 1 or 2, categories 3 to 6 with detail 2
    // only. Category 3 with detail 1 does not, which agrees with the empty entries in kFactors.
    l.longHolding = k == "2" && detailShown &&
                    ((Between(c, 1, 2) && Between(d, 1, 2)) || (Between(c, 3, 6) && d == 2));
    l.holdPeriod = l.longHolding || (k == "1" && Between(c, 1, 2));
    l.holdPeriodLeft = k == "2" ? 759 : 298;
    l.shares = trust && d == 1;
    if (!l.number.empty())
        l.numberNote = "〔\"" + l.number + "\" 與 \"" + l.name + "\" 可擇一登錄〕";
    return l;
}

// Recomputes the texts in place. Amounts whose editor is hidden, or for which the record has no
// ratio fields, keep the text they came with.
void SecuAmountsChanged(TSecuAmounts& a, const TSecuCodeRecord* code, const TSecuLayout& layout) {
    const Currency revenue = StrToAmount(a.revenue);
    if (!layout.revenue.empty() && !layout.cost.empty() && code && code->hasID) {
        // A ratio above zero replaces the cost, rounded up: revenue 1001 at 20 % is 200.2, so the
        // cost becomes 201 and the income 800. With ratio 0 the typed cost is used.
        if (code->costRatio > Currency())
            a.cost = FormatAmountPlain(CeilCurr(MulDiv(revenue, code->costRatio, Currency::FromUnits(100))));
        const Currency cost = StrToAmount(a.cost);
        // Kind 1 with category 1 to 3 may show a loss: revenue 1000 and cost 1200 give -200. For
        // other codes the same figures give 0.
        if (revenue > cost || (code->KIND == "1" && Between(code->Category(), 1, 3)))
            a.income = FormatAmountPlain(revenue - cost);
        else
            a.income = "0";
    }
    // Taken from the revenue, not from the income, and cut down to a whole amount: revenue 1001 at
    // 12.5 % is 125.125, which becomes 125.
    if (!layout.income.empty() && layout.longHolding && code && code->hasPreferential)
        a.longHolding = FormatAmountPlain(TruncCurr(MulDiv(revenue, code->preferential, Currency::FromUnits(100))));
}

// Returns the refusal text, or nothing when the pair is accepted. Either name or number will do,
// but a number that is given must be valid even if the name is filled in.
std::optional<std::string> CheckSecuName(std::string_view name, std::string_view number,
                                         const std::string& nameCaption, const std::string& numberCaption) {
    const std::string b = Trimmed(number);
    if (b.empty() && Trimmed(name).empty())
        return FormatMessageText("Error_Incom_BAN_LOSN", {nameCaption, numberCaption});
    if (!b.empty() && !IsValidBAN(b))
        return GetMessageText("Error_Incom_BAN");
    return std::nullopt;
}

bool SecuDetailNeedsWarning(std::string_view kind, std::string_view category, std::string_view detail) {
    const std::string c = Trimmed(category);
    return Trimmed(kind) == "2" && (c == "1" || c == "2") && Trimmed(detail) == "1";
}

// Covers the cases of SecuDetailNeedsWarning and adds kind 1 with category 1, whatever its detail.
bool SecuCodesNeedConfirmation(std::string_view kind, std::string_view category, std::string_view detail) {
    return (Trimmed(kind) == "1" && Trimmed(category) == "1") || SecuDetailNeedsWarning(kind, category, detail);
}

// Chooses the message key for an explanation button; an empty result means there is no text for
// these codes.
std::string SecuExplanationKey(TSecuExplanation button, std::string_view kindText, int c,
                               std::string_view detailText) {
    const std::string k = Trimmed(kindText).substr(0, 1);
    const std::string d = Trimmed(detailText);
    switch (button) {
    case TSecuExplanation::RvnuAmt:
        if (k == "2")
            switch (c) {
            case 2:
                return "Hint_Secu_RvnuAmtDesc01";
            case 4:
                return "Hint_Secu_RvnuAmtDesc02";
            case 6:
                return "Hint_Secu_RvnuAmtDesc03";
            case 8:
                return "Hint_Secu_RvnuAmtDesc04";
            default:
                break;
            }
        // General revenue text for kind 1 and for kind 2 categories without one of their own.
        return "Hint_Secu_RvnuAmtDesc00";
    case TSecuExplanation::IncmAmt:
        return "Hint_Secu_IncmAmtDesc01";
    case TSecuExplanation::Cost:
        return k == "1" && Between(c, 1, 3) ? "Hint_Secu_CostAmtDesc01" : "";
    case TSecuExplanation::HoldPeriod:
        // The holding period follows the category for kind 1 but the detail for kind 2: kind 1
        // category 2 and kind 2 detail 2 both lead to the second text.
        if ((k == "1" && c == 1) || (k == "2" && d == "1"))
            return "Hint_Secu_HoldPeriodDesc01";
        if ((k == "1" && c == 2) || (k == "2" && d == "2"))
            return "Hint_Secu_HoldPeriodDesc02";
        return "";
    }
    return "";
}

// ---- the computation explanation ----

namespace {

const char* const kCR = "\r";

// Factor texts of kind 2 by category (1 to 6) and detail (1 to 3); empty: none.
const std::array<std::array<const char*, 3>, 6> kFactors = {{
    {" * 12.5% =", " * 25% =", " * 50% ="},
    {" * 12.5% =", " * 25% =", " * 50% ="},
    {"", " * 7.5% =", " * 15% ="},
    {"", " * 7.5% =", " * 15% ="},
    {"", " * 10% =", " * 20% ="},
    {"", " * 37.5% =", " * 75% ="},
}};

// Keys of the trust sub-lines (details 1 to 3), of the kind-2 groups
// (categories 1 to 6) and of their sub-lines (details 1 to 3).
const std::array<const char*, 3> kTrustKeys = {"Info_Secu_CalcDesc_141", "Info_Secu_CalcDesc_142",
                                               "Info_Secu_CalcDesc_143"};
const std::array<const char*, 6> kGroupKeys = {"Info_Secu_CalcDesc_21", "Info_Secu_CalcDesc_22",
                                               "Info_Secu_CalcDesc_23", "Info_Secu_CalcDesc_24",
                                               "Info_Secu_CalcDesc_25", "Info_Secu_CalcDesc_26"};
const std::array<const char*, 3> kDetailKeys = {"Info_Secu_CalcDesc_201", "Info_Secu_CalcDesc_202",
                                                "Info_Secu_CalcDesc_203"};

std::string Line(const std::string& key, const FormatArgs& args) { return FormatMessageText(key, args) + kCR; }

std::string ItemPrefix(int item) { return std::to_string(item) + ". "; }
std::string SubPrefix(int item, int sub) { return std::to_string(item) + "." + std::to_string(sub) + " "; }

// Assembles the explanation from the income records. It moves the set's current record while
// reading, so BuildSecuCalcText saves and restores the position around it.
class TSecuCalcText {
public:
    explicit TSecuCalcText(TdmZVRMain& dm) : dm_(dm), set_(dm.mpSecuIncm) {}

    // Writes one block per earner, then a closing sum of names, amounts and grand total. Totals of
    // 100 and 200 end as 100＋200 on one line and 300 on the next.
    std::string Build() {
        std::string blocks;
        std::vector<std::string> names, totals;
        Currency grand;
        for (const std::string& idn : Earners()) {
            const std::string name = Cp950ToUtf8(GetPersonName(dm_, idn));
            // Starts at zero for each earner and stays so if EarnerBlock finds no sub-record.
            Currency total;
            blocks += EarnerBlock(idn, name, total);
            grand += total;
            names.push_back(FormatMessageText("Info_Secu_CalcDesc_GH_T", {name}));
            totals.push_back(FormatAmount(total));
        }
        std::string text = blocks + kCR + FormatMessageText("Info_Secu_CalcDesc_GH", {Join(names)});
        // With a single earner this line would merely repeat the grand total.
        if (totals.size() > 1)
            text += kCR + std::string("＝") + Join(totals);
        text += kCR + std::string("＝") + FormatAmount(grand) + GetMessageText("Info_Secu_CalcDesc_Yen");
        return text;
    }

private:
    static std::string Join(const std::vector<std::string>& parts) {
        std::string joined;
        for (const std::string& part : parts)
            joined += (joined.empty() ? "" : "＋") + part;
        return joined;
    }

    // Lists each earner once, in the order of first appearance, which also fixes the order of the
    // blocks and of the closing sum.
    std::vector<std::string> Earners() {
        std::vector<std::string> ids;
        for (int r = 0; r < set_.GetRecordCount(); ++r) {
            set_.MoveTo(r);
            const std::string idn = Trimmed(set_.GetFieldAsString("IDN"));
            if (std::find(ids.begin(), ids.end(), idn) == ids.end())
                ids.push_back(idn);
        }
        return ids;
    }

    Currency Sum(const char* field, const std::string& kind, int category, int detail, const std::string& idn) {
        return GetSUM(set_, {"INCM_CODE0", "INCM_CODE1", "INCM_CODE2", "IDN"}, field,
                      {kind, std::to_string(category), std::to_string(detail), idn});
    }
    bool Has(const std::string& kind, int category, int detail, const std::string& idn) {
        return KeyExists(set_, {"INCM_CODE0", "INCM_CODE1", "INCM_CODE2", "IDN"},
                         {kind, std::to_string(category), std::to_string(detail), idn});
    }

    // Items 1 and 2 have fixed numbers, so the trust lines count as 2.1, 2.2 and so on. The total
    // comes from the two sub-record amounts, not from adding up the printed lines.
    std::string EarnerBlock(const std::string& idn, const std::string& name, Currency& total) {
        std::string block = Line("Info_Secu_CalcDesc", {name});
        std::unique_ptr<TSecuSubRec> sub = BuildSecuSubRec(dm_, idn);
        if (sub) {
            total = SecuTextAmount(sub->FLG_COST_INCM) + SecuTextAmount(sub->FLG_NON_ACT_COST_INCM);
            block += Line("Info_Secu_CalcDesc_GD", {ItemPrefix(1), FormatAmount(SecuTextAmount(sub->SCTS_TRADE_INCM))});
            block += Line("Info_Secu_CalcDesc_GE",
                          {ItemPrefix(2), FormatAmount(SecuTextAmount(sub->TRST_SCTS_TRADE_INCM))});
        }
        // Counts lines written, not details: if just details 1 and 3 have records, they become 2.1
        // and 2.2.
        int subLine = 0;
        for (int detail = 1; detail <= 3; ++detail)
            if (Has("1", 4, detail, idn))
                block += Line(kTrustKeys[detail - 1],
                              {SubPrefix(2, ++subLine), FormatAmount(Sum("INCM_AMT", "1", 4, detail, idn))});
        // KindTwoGroup raises this before use, so the first group that has lines becomes item 3
        // and absent groups leave no gap.
        int item = 2;
        for (int category = 1; category <= 6; ++category)
            block += KindTwoGroup(idn, category, item);
        return block + kCR;
    }

    // The group of kind 2 and one category, numbered on from `item`.
    std::string KindTwoGroup(const std::string& idn, int category, int& item) {
        // The lines are collected first because the heading above them needs their sum, and the
        // item number may advance only if there is a line.
        std::vector<std::pair<std::string, std::string>> lines; // key, amounts text
        Currency groupSum;
        for (int detail = 1; detail <= 3; ++detail) {
            const char* factor = kFactors[category - 1][detail - 1];
            // An empty factor rules the combination out even if records with those codes exist.
            if (*factor == '\0' || !Has("2", category, detail, idn))
                continue;
            const Currency revenue = Sum("RVNU_AMT", "2", category, detail, idn);
            // Details 1 and 2 report the long holding amount, while detail 3 has none and reports
            // the plain income.
            const Currency value = Sum(detail < 3 ? "INCM_AMT_S" : "INCM_AMT", "2", category, detail, idn);
            groupSum += value;
            // The factor is display text; the value is the stored sum and is not recomputed here.
            // Revenue 1000 in category 1, detail 1 with 125 stored reads as 1000 * 12.5% =125,
            // apart from number formatting.
            lines.emplace_back(kDetailKeys[detail - 1],
                               FormatAmount(revenue) + factor + FormatAmount(value));
        }
        if (lines.empty())
            return {};
        ++item;
        std::string text = Line(kGroupKeys[category - 1], {ItemPrefix(item), FormatAmount(groupSum)});
        int subLine = 0;
        for (const auto& [key, amounts] : lines)
            text += Line(key, {SubPrefix(item, ++subLine), amounts});
        return text;
    }

    TdmZVRMain& dm_;
    TMemoryParsing& set_;
};

} // namespace

// Wraps the builder so that the caller finds the set on the record where it stood, also when an
// exception passes through.
std::string BuildSecuCalcText(TdmZVRMain& dm) {
    TMemoryParsing& set = dm.mpSecuIncm;
    const int current = set.GetRecNo();
    std::string text;
    try {
        text = TSecuCalcText(dm).Build();
    } catch (...) {
        if (current >= 0 && current < set.GetRecordCount())
            set.MoveTo(current);
        throw;
    }
    // The range test skips the restore if there was no valid current record, as with an empty set.
    if (current >= 0 && current < set.GetRecordCount())
        set.MoveTo(current);
    return text;
}
