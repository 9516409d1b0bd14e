/*
 * Sums the marked income items whose code pair is in a fixed list, for the household or for one
 * person. Both functions group the rows once through SumsBy and then ask for the sum of each
 * listed pair, so the rows are not searched again per pair.
 */
#include "returndata/CalcRebuySale.h"

#include "returndata/CalcSums.h"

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

// The list is built at the first call and shared by all later ones.
const std::vector<std::pair<std::string, std::string>>& SaleCodePairs() {
    static const std::vector<std::pair<std::string, std::string>> codes = SaleCodes();
    return codes;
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
