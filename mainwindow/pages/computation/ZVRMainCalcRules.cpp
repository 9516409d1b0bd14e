/*
 * Turns the best-way code, the spouse number, amounts and the login mode into the texts and
 * switches of the computation pages, without touching a widget or a record. Both naming functions
 * look the way up through WayIndex but part on an unknown one: BestWayName falls back to the first
 * way, CalcSheetWayName hands the text back.
 */
#include "mainwindow/pages/computation/ZVRMainCalcRules.h"

#include "helpers/TaxYear.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"

namespace {

constexpr std::string_view kWayNumerals[] = {"一", "二", "三", "四", "五"};

// 0 to 4 for "A" to "E", -1 otherwise.
int WayIndex(std::string_view way) {
    if (way.size() != 1 || way[0] < 'A' || way[0] > 'E')
        return -1;
    return way[0] - 'A';
}

} // namespace

std::string BestWayName(std::string_view calcTp) {
    // Only the first character counts, and substr(0, 1) is valid on an empty text too, which then
    // ends at index 0.
    const int index = WayIndex(calcTp.substr(0, 1));
    return "第" + std::string(kWayNumerals[index < 0 ? 0 : index]);
}

std::string CalcSheetWayName(std::string_view way) {
    const int index = WayIndex(way);
    return index < 0 ? std::string(way) : std::string(kWayNumerals[index]);
}

TTestCalcView TestCalcView(std::string_view calcTp, std::string_view spousIdn) {
    TTestCalcView view;
    if (calcTp.empty())
        return view;
    view.shown = true;
    view.hint = "系統計算得" + BestWayName(calcTp) + "式為最佳計算式 ";
    view.married = !spousIdn.empty();
    view.kindCaption = view.married ? "夫妻所得採合併計算稅額方式" : "單身者計算稅額方式";
    view.printACaption = view.married ? "產生第一式計算方式計算表" : "產生單身者計算方式計算表";
    // The first character of CALC_TP counted from "A".
    view.activeWay = calcTp[0] - 'A';
    return view;
}

std::string WayFieldCaption(std::string_view field, std::string_view displayLabel) {
    if (field == "e11")
        return "綜合所得總額"; // e11 is t1, as d11 is
    // mark.size() counts bytes, which fits a suffix matched byte for byte. Fields outside the "t"
    // group keep their label even with such an ending.
    for (std::string_view mark : {"b式", "c式"})
        if (field.starts_with("t") && displayLabel.ends_with(mark))
            return std::string(displayLabel.substr(0, displayLabel.size() - mark.size()));
    return std::string(displayLabel);
}

std::string RateText(const std::string& value) { return value + "%"; }

bool OverseaInputOpen(Currency overseaTot) { return overseaTot > Currency(); }

bool OverseaHintDue(std::string_view text) {
    // Blank text is ruled out first, and text that is no amount falls back to zero, so neither
    // brings the hint.
    const std::string_view trimmed = TrimSpaces(text);
    return !trimmed.empty() && StrToAmountDef(trimmed, Currency()) > Currency();
}

std::string CalcSheetPDFName(std::string_view way) {
    return std::to_string(TaxYear) + "年度-應納稅額計算第" + CalcSheetWayName(way) + "式.pdf";
}

std::string TrialSheetOwnerName(int loginMode) {
    if (loginMode == LoginModeCitizenCard)
        return TaxpayerName;
    if (loginMode == LoginModeFinancialCert)
        return CertLoginName;
    return LoginTaxpayerName;
}
