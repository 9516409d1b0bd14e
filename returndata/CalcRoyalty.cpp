#include "returndata/CalcRoyalty.h"

#include "helpers/Cp950.h"
#include "helpers/ZVRLib.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcState.h"
#include "returndata/CalcSums.h"
#include "returndata/ZVRDataModule.h"

#include <string>
#include <vector>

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
// at most 100. Without revenue (0 or below) the item's income is 0 whatever
// the rate: it takes 100 in place of a division by zero or by a negative sum.
int OwnCostRate(Currency cost, Currency revenue) {
    if (revenue <= Currency())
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

// A royalty item: its record number and person.
struct TRoyaltyItem {
    int recNo;
    std::string id;
};

// The royalty items in record order, found in the kept income rows, with
// the moves of the walk over the set.
std::vector<TRoyaltyItem> KeptRoyaltyItems(TMemoryParsing& incom, const TRecordRows& rows) {
    std::vector<TRoyaltyItem> items;
    const int kind = rows.Column("INCM_CODE0"), idn = rows.Column("IDN");
    for (size_t r = 0; r < rows.Count(); ++r)
        if (rows.Text(r, kind) == "8")
            items.push_back({static_cast<int>(r), rows.Text(r, idn)});
    incom.PassOver(0, incom.GetRecordCount() - 1);
    return items;
}

// The royalty items in record order.
std::vector<TRoyaltyItem> RoyaltyItems(TMemoryParsing& incom) {
    std::vector<TRoyaltyItem> items;
    TParsingField& kind = incom.FieldByName("INCM_CODE0");
    for (int i = 0; i < incom.GetRecordCount(); ++i) {
        incom.MoveTo(i);
        if (kind.GetAsString() == "8")
            items.push_back({i, FieldText(incom, "IDN")});
    }
    return items;
}

void SetCostRates(TMemoryParsing& incom, const std::vector<TRoyaltyItem>& items, int standardRate,
                  int publishingRate) {
    for (const TRoyaltyItem& item : items) {
        incom.MoveTo(item.recNo);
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

// One person's royalty items, lowest cost rate first (`items` in the order
// of the cost rates); appends to `text`.
void SharePersonAllowance(TMemoryParsing& incom, const std::vector<TRoyaltyItem>& items,
                          const std::string& id, const std::string& name, std::string& text) {
    Currency remaining = Currency::FromUnits(kRoyaltyAllowance);
    int line = 0;
    for (const TRoyaltyItem& item : items) {
        if (item.id != id)
            continue;
        incom.MoveTo(item.recNo);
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
    const TRecordRows* kept = PeekIncomeRows(CalcState(dm).Rows, incom);
    std::vector<TRoyaltyItem> items = kept ? KeptRoyaltyItems(incom, *kept) : RoyaltyItems(incom);
    SetCostRates(incom, items, standardRate, publishingRate);
    // Sorting by the cost rate reorders nothing when there is no royalty item
    // (the sort key then only tells apart equal records), and the second and
    // later sorts of the person loop find the set sorted already: both are
    // left out.
    const bool royalties = !items.empty() && all.GetRecordCount() > 0;
    if (royalties) {
        incom.SetSortFields("DocCost");
        items = RoyaltyItems(incom);
        for (int p = 0; p < all.GetRecordCount(); ++p) {
            all.MoveTo(p);
            const std::string id = FieldText(all, "IDN");
            SharePersonAllowance(incom, items, id, Cp950ToUtf8(FieldText(all, "NM")), text);
            all.MoveTo(p);
        }
    }
    if (royalties || incom.GetSortFields() != kIncomSortFields)
        incom.SetSortFields(kIncomSortFields);
    incom.MoveTo(savedIncome);
    all.MoveTo(savedPerson);
}
