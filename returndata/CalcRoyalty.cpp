#include "returndata/CalcRoyalty.h"

#include "helpers/Cp950.h"
#include "helpers/ZVRLib.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <string>

namespace {

constexpr int64_t kRoyaltyAllowance = 180000;
constexpr char CR = '\r';

// COST of the royalty format in mpCodeIncom1; 0 when the table lacks it.
int CodeTableRate(TdmZVRMain& dm, const char* format) {
    if (!dm.mpCodeIncom1.Locate({"KIND", "ID"}, {"8", format}, true))
        return 0;
    return FieldInteger(dm.mpCodeIncom1, "COST");
}

// COST × 100 / RVNU_AMT as a whole percentage (rounded half away from zero),
// at most 100. Without revenue the item's income is 0 whatever the rate: it
// takes 100 in place of a division by zero.
int OwnCostRate(Currency cost, Currency revenue) {
    if (revenue.IsZero())
        return 100;
    const Currency rate = RoundCurr(MulDiv(cost, Currency::FromUnits(100), revenue));
    return rate > Currency::FromUnits(100) ? 100 : static_cast<int>(rate.Units());
}

const char* FormatLabel(const std::string& format) {
    if (format == "2")
        return ".自訂費用及成本稿費:";
    if (format == "1")
        return ".標準費用率:";
    if (format == "3")
        return ".自行出版:";
    return nullptr;
}

void SetCostRates(TdmZVRMain& dm, int standardRate, int publishingRate) {
    TMemoryParsing& incom = dm.mpIncom;
    for (int i = 0; i < incom.GetRecordCount(); ++i) {
        incom.MoveTo(i);
        if (FieldText(incom, "INCM_CODE0") != "8")
            continue;
        const std::string format = FieldText(incom, "INCM_CODE1");
        incom.Edit();
        if (format == "1")
            PutText(incom, "DocCost", std::to_string(standardRate));
        else if (format == "2")
            PutText(incom, "DocCost",
                    std::to_string(OwnCostRate(FieldAmount(incom, "COST"), FieldAmount(incom, "RVNU_AMT"))));
        else if (format == "3")
            PutText(incom, "DocCost", std::to_string(publishingRate));
        incom.Post();
    }
}

// One person's royalty items, lowest cost rate first; appends to `text`.
void SharePersonAllowance(TMemoryParsing& incom, const std::string& id, const std::string& name,
                          std::string& text) {
    Currency remaining = Currency::FromUnits(kRoyaltyAllowance);
    int line = 0;
    for (int i = 0; i < incom.GetRecordCount(); ++i) {
        incom.MoveTo(i);
        if (FieldText(incom, "INCM_CODE0") != "8" || FieldText(incom, "IDN") != id)
            continue;
        const char* label = FormatLabel(FieldText(incom, "INCM_CODE1"));
        if (label == nullptr)
            continue;
        const int rate = FieldInteger(incom, "DocCost");
        const Currency revenue = FieldAmount(incom, "RVNU_AMT");
        if (line == 0)
            text += name + "的稿費依法可扣除總額為" + std::to_string(kRoyaltyAllowance) +
                    "元，並以費用率最低者優先計算" + CR + CR;
        const std::string bracket =
            "【" + FormatAmount(revenue) + "(收入總額) - " + FormatAmount(remaining) + "(可扣除餘額)】";
        text += std::to_string(line + 1) + label + CR + bracket + " - " + bracket + " * " +
                std::to_string(rate) + "% = ";
        const Currency taxed = MaxCurr(Currency(), revenue - remaining);
        remaining = MaxCurr(Currency(), remaining - revenue);
        const Currency costs = MulDiv(taxed, Currency::FromUnits(rate), Currency::FromUnits(100));
        incom.Edit();
        const Currency income = PutAmount(incom, "INCM_AMT", TruncCurr(taxed - costs));
        incom.Post();
        text += FormatAmount(income) + "(所得總額)" + CR;
        if (!remaining.IsZero())
            text += "尚有可扣除餘額" + FormatAmount(remaining) + "." + CR + CR;
        else
            text += std::string("已無可扣除餘額.") + CR + CR;
        ++line;
    }
}

} // namespace

void CalcRoyaltyIncome(TdmZVRMain& dm) {
    TMemoryParsing& incom = dm.mpIncom;
    TMemoryParsing& all = dm.mpAllDepnts;
    std::string& text = dm.RoyaltyCalcText;
    text.clear();
    const int standardRate = CodeTableRate(dm, "1");
    const int publishingRate = CodeTableRate(dm, "3");
    const int savedIncome = incom.GetRecNo();
    const int savedPerson = all.GetRecNo();
    SetCostRates(dm, standardRate, publishingRate);
    for (int p = 0; p < all.GetRecordCount(); ++p) {
        all.MoveTo(p);
        const std::string id = FieldText(all, "IDN");
        const std::string name = Cp950ToUtf8(FieldText(all, "NM"));
        incom.SetSortFields("DocCost");
        SharePersonAllowance(incom, id, name, text);
        all.MoveTo(p);
    }
    incom.SetSortFields(kIncomSortFields);
    incom.MoveTo(savedIncome);
    all.MoveTo(savedPerson);
}
