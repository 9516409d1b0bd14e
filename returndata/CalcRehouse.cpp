#include "returndata/CalcRehouse.h"

#include "helpers/TaxYear.h"
#include "returndata/CalcLookups.h"
#include "returndata/CalcRecomputedWays.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcState.h"
#include "returndata/CalcSums.h"
#include "returndata/ZVRDataModule.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// The income code pairs that count as the sale of the self-used house:
// 9/1, 9/5, E/6, 9/17, 9/18, 9/24 to 9/45 and 9/47 to 9/89.
std::vector<std::pair<std::string, std::string>> SaleCodes() {
    std::vector<std::pair<std::string, std::string>> codes = {
        {"9", "1"}, {"9", "5"}, {"E", "6"}, {"9", "17"}, {"9", "18"}};
    for (int format = 24; format <= 89; ++format)
        if (format != 46)
            codes.emplace_back("9", std::to_string(format));
    return codes;
}

const std::vector<std::pair<std::string, std::string>>& SaleCodePairs() {
    static const std::vector<std::pair<std::string, std::string>> codes = SaleCodes();
    return codes;
}

const char* const kAmountFields[] = {"PRE_HOUSE_AMT", "PRE_AMT", "AMT"};

// Copies the three amounts into the last repurchase record of this year's sale.
void CopyIntoThisYearsRecord(TdmZVRMain& dm) {
    TMemoryParsing& rehouse = dm.mpRehouse;
    const std::string year = std::to_string(TaxYear);
    int last = -1;
    for (int i = 0; i < rehouse.GetRecordCount(); ++i) {
        rehouse.MoveTo(i);
        if (FieldText(rehouse, "SALE_YR").rfind(year, 0) == 0)
            last = i;
    }
    rehouse.MoveTo(last);
    rehouse.Edit();
    for (const char* field : kAmountFields)
        PutAmount(rehouse, field, FieldAmount(dm.mpRehouseSum, field));
    rehouse.Post();
}

void DeleteUnlinkedRepurchases(TdmZVRMain& dm) {
    TMemoryParsing& rehouse = dm.mpRehouse;
    int i = 0;
    while (i < rehouse.GetRecordCount()) {
        rehouse.MoveTo(i);
        const std::string seqno = FieldText(rehouse, "ImcomSeqno");
        if (seqno != "0" && !KeyExists(dm.mpIncom, {"Seqno"}, {seqno}))
            rehouse.Delete();
        else
            ++i;
    }
}

} // namespace

Currency RebuySaleIncome(const TCalcRows& rows) {
    const auto rebuyByCodes = rows.incom.SumsBy({"RebuyChk", "INCM_CODE0", "INCM_CODE1"}, "INCM_AMT");
    Currency sum;
    for (const auto& [kind, format] : SaleCodePairs())
        sum += rebuyByCodes({"1", kind, format});
    return sum;
}

Currency CalcRebuyCreditFor(const TCalcRows& rows, std::string_view id) {
    const auto rebuyByIdAndCodes =
        rows.incom.SumsBy({"RebuyChk", "IDN", "INCM_CODE0", "INCM_CODE1"}, "INCM_AMT");
    Currency sum;
    for (const auto& [kind, format] : SaleCodePairs())
        sum += rebuyByIdAndCodes({"1", id, kind, format});
    return sum;
}

void CalcRebuyCredit(TdmZVRMain& dm, const TCalcRows& rows) {
    const Currency sale = RebuySaleIncome(rows);
    TMemoryParsing& sum = dm.mpRehouseSum;
    {
        TRecordEdit edit(sum);
        if (sale > Currency()) {
            PutAmount(sum, "PRE_HOUSE_AMT", FieldAmount(dm.mpTestCalc, "TOTAL"));
            PutAmount(sum, "PRE_AMT", CalcTaxWithoutRebuySale(dm, rows, sale));
            const TCalcState& state = CalcState(dm);
            if (state.ChildDedBarred || AnyFlag(state.HighRateFlagsRebuy))
                PutAmount(sum, "PRE_AMT", CalcTaxWithoutRebuySale(dm, rows, sale));
            PutAmount(sum, "AMT", FieldAmount(sum, "PRE_HOUSE_AMT") - FieldAmount(sum, "PRE_AMT"));
        } else {
            for (const char* field : kAmountFields)
                PutAmount(sum, field, Currency());
        }
        edit.Post();
    }
    const int saved = dm.mpRehouse.GetRecNo();
    if (HasRehouseSaleYear(dm, std::to_string(TaxYear)))
        CopyIntoThisYearsRecord(dm);
    DeleteUnlinkedRepurchases(dm);
    dm.mpRehouse.MoveTo(saved);
}
