#pragma once
// The rules of the computation pages: what the tax computation page shows
// of the best calculation way, the rate editors' percent sign, when the
// overseas tax paid may be typed, and the names the two printed sheets take.
#include "helpers/Currency.h"

#include <string>
#include <string_view>

// "第一" for way A and any value other than B to E, "第二" ... "第五".
std::string BestWayName(std::string_view calcTp);
// "一" to "五" for "A" to "E"; any other value unchanged.
std::string CalcSheetWayName(std::string_view way);

// What the tax computation page shows after its panel was read.
struct TTestCalcView {
    bool shown = false;      // CALC_TP not empty: the rest applies
    std::string hint;        // labHint1 to labHint3
    bool married = false;    // way tabs, hints, Label131 and all five print buttons shown
    std::string kindCaption; // Label89 and Label95
    std::string printACaption;
    int activeWay = 0; // page of pgcFormula
};
TTestCalcView TestCalcView(std::string_view calcTp, std::string_view spousIdn);

// The caption of a figure on its way page, from its field's display label:
// the gross income of way E reads as in way D, and a total of ways B and C
// drops the way's mark ("綜合所得總額b式" reads "綜合所得總額").
std::string WayFieldCaption(std::string_view field, std::string_view displayLabel);

// The shown value of a rate editor.
std::string RateText(const std::string& value);

// The overseas tax paid may be typed (and recomputed) while OVERSEA_TOT is above 0.
bool OverseaInputOpen(Currency overseaTot);
// "Hint_BasicIncom_OverSea" is due before the update: the trimmed text is an amount above 0.
bool OverseaHintDue(std::string_view text);

// "105年度-應納稅額計算第" + CalcSheetWayName + "式.pdf".
std::string CalcSheetPDFName(std::string_view way);
// The login name in the trial sheet's PDF name by the login mode.
std::string TrialSheetOwnerName(int loginMode);
