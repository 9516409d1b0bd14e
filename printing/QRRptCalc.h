#pragma once
// The tax-computation worksheet "計算稅額方式": one calculation way of the
// computation (CalcSheetWay "A" to "E") written out as formula lines over
// the results in mpTestCalc, under a header with the way's title and the
// best way found.
#include "printing/QuickRep.h"

#include <string>

class TdmZVRMain;

// The way the worksheet prints: "A" to "E".
extern std::string CalcSheetWay;

class TQRRptCalc : public TQuickRep {
public:
    explicit TQRRptCalc(TdmZVRMain& dm);

private:
    void BuildHeader();
    void AddWay(const char* band, const char* way, const char* caption,
                const std::vector<std::vector<struct TFormulaTerm>>& lines);
    std::string Value(const std::string& field) const;

    TdmZVRMain& dm_;
};

// The title of a way ("單身者計算稅額方式" for way A of a single filer); the
// design caption for another value.
std::string CalcSheetTitle(const std::string& way, bool married);
// "系統計算得第" + the numeral of the best way + "式為最佳計算式"; empty for a single filer.
std::string BestWayLine(const std::string& calcTp, bool married);
// "一" to "五" for "A" to "E"; empty otherwise.
std::string WayNumeral(const std::string& way);
