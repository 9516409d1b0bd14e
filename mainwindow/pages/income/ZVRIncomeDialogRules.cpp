/*
 * Calculations without any state of their own: entry texts come in, amounts or texts go out, and
 * the dialogs do the displaying. Texts pass through EntryAmount, apart from the partner's share,
 * where a wrong entry must be told from a 0. Products are formed before dividing, and each
 * function fixes where its fractions are rounded.
 */
#include "mainwindow/pages/income/ZVRIncomeDialogRules.h"

#include "helpers/TaxYear.h"
#include "helpers/ZVRLib.h"

#include <QDate>

namespace {

constexpr int kDataYearAD = TaxYear + ROCYearOffset;
const Currency kDepositRate = Currency::FromRaw(120);  // 1.2 %
const Currency kRepaidShare = Currency::FromRaw(7800); // 78 %

} // namespace

Currency EntryAmount(std::string_view text) { return StrToAmountDef(text, {}); }

std::string CostItemsTotal(const std::vector<std::string>& entries) {
    Currency total;
    // Only the first entry is rounded, so the order of the list matters: "100.6" and "20.3" add up
    // to 101 + 20.3 = 121.3.
    for (size_t i = 0; i < entries.size(); ++i)
        total += i == 0 ? RoundCurr(EntryAmount(entries[i])) : EntryAmount(entries[i]);
    return FormatAmountPlain(total);
}

int DepositYearDays() {
    // Both ends count: in the leap year 2016 the two dates lie 365 days apart, which gives 366.
    return static_cast<int>(QDate(kDataYearAD, 1, 1).daysTo(QDate(kDataYearAD, 12, 31))) + 1;
}

bool IsDepositDate(int month, int day) { return QDate::isValid(kDataYearAD, month, day); }

std::optional<int> DepositPeriodDays(int startMonth, int startDay, int endMonth, int endDay) {
    if (!IsDepositDate(startMonth, startDay) || !IsDepositDate(endMonth, endDay))
        return std::nullopt;
    // The end day counts as well, so March 1 to March 31 is 30 + 1 = 31. A start after the end
    // gives 0 or less, not nullopt.
    return static_cast<int>(QDate(kDataYearAD, startMonth, startDay).daysTo(QDate(kDataYearAD, endMonth, endDay))) +
           1;
}

Currency DepositInterest(std::string_view deposit, int periodDays, int yearDays) {
    if (TrimSpaces(deposit).empty() || yearDays == 0)
        return {};
    // A deposit of 1,000,000 for 183 of 366 days: 12,000 for the year, times 183, divided by 366,
    // gives 6,000.
    return TruncCurr(MulDiv(EntryAmount(deposit) * kDepositRate, Currency::FromUnits(periodDays),
                            Currency::FromUnits(yearDays)));
}

Currency IncomPointCost(std::string_view points, Currency rate, std::string_view clawedBack,
                        std::string_view paidBack) {
    // Only the points product is raised to a whole unit: 1001 points at 0.83 give 830.83, so 831;
    // less 78 for 100 clawed back and plus 39 for 50 paid back, this makes 792.
    const Currency cost = CeilCurr(EntryAmount(points) * rate) - EntryAmount(clawedBack) * kRepaidShare +
                          EntryAmount(paidBack) * kRepaidShare;
    return MaxCurr(cost, {});
}

Currency RevenueItemsTotal(std::string_view insurance, std::string_view copayments) {
    return RoundCurr(EntryAmount(insurance)) + EntryAmount(copayments);
}

std::string FormatShare(Currency value) {
    const Currency hundredths = Currency::FromRaw(100);
    // Halves away from zero at the second decimal.
    const int64_t raw = value.Raw();
    const int64_t step = hundredths.Raw();
    // Integer division cuts toward zero, so the half step must carry the sign of the value: 33.335
    // is raw 333350, plus 50 and cut to hundreds 333400, that is 33.34.
    const int64_t rounded = (raw >= 0 ? raw + step / 2 : raw - step / 2) / step * step;
    return Currency::FromRaw(rounded).ToText();
}

TPartnerShareResult PartnerShare(const TPartnerShareInput& in) {
    TPartnerShareResult out;
    Currency share;
    const std::string_view shareText = TrimSpaces(in.share);
    if (!shareText.empty()) {
        const std::optional<Currency> value = Currency::FromText(shareText);
        if (!value) {
            // Text that is no number is cleared but does not stop the calculation, which goes on
            // with a share of 0.
            out.shareRefused = true;
            out.shareText = std::string();
        } else {
            out.shareText = FormatShare(*value);
            // The range is tested before rounding, so 100.004 is refused although it would be
            // rewritten as 100.
            if (*value > Currency::FromUnits(100) || *value < Currency()) {
                out.shareRefused = true;
                out.shareText = std::string();
                out.computed = false;
                return out;
            }
            // Read back from the rounded text, so the calculation uses the very share the editor
            // will show.
            share = StrToAmount(*out.shareText);
        }
    }
    const Currency revenue = EntryAmount(in.revenue);
    Currency cost = EntryAmount(in.cost);
    if (in.costRate > Currency() && !in.pointsMode) {
        cost = CeilCurr(MulDiv(in.costRate, RoundCurr(revenue), Currency::FromUnits(100)));
        out.costText = cost.ToText();
    }
    // Revenue 12,345 at a cost rate of 30 gives cost 3,704. A share of 33.33 then takes cost
    // 1,234.54 up to 1,235 and revenue 4,114.59 to 4,115, leaving income 2,880.
    out.partnerCost = CeilCurr(MulDiv(share, cost, Currency::FromUnits(100)));
    out.partnerRevenue = RoundCurrEven(MulDiv(revenue, share, Currency::FromUnits(100)));
    out.partnerIncome = MaxCurr(out.partnerRevenue - out.partnerCost, {});
    return out;
}

TDrugSplit DrugCostSplit(std::string_view total, std::string_view drugCosts, std::string_view copayments,
                         std::string_view serviceFees) {
    const Currency all = EntryAmount(total);
    const Currency drugs = EntryAmount(drugCosts) - EntryAmount(copayments);
    const Currency divisor = drugs + EntryAmount(serviceFees);
    if (divisor <= Currency())
        return {Currency(), all};
    // The service income is the remainder, so both parts always add up to the total: 1,000 split
    // by drugs 400 and fees 200 gives 666 and 334.
    const Currency drugIncome = TruncCurr(MulDiv(drugs, all, divisor));
    return {drugIncome, all - drugIncome};
}

std::optional<Currency> HouseShareRevenue(std::string_view totalPrice, std::string_view houseValue,
                                          std::string_view landValue) {
    const Currency house = EntryAmount(houseValue), land = EntryAmount(landValue);
    // The rounded values decide whether there is anything to divide; the unrounded sum is tested
    // too because it is the actual divisor.
    if (RoundCurr(house) + RoundCurr(land) <= Currency() || (house + land).IsZero())
        return std::nullopt;
    return TruncCurr(MulDiv(house, EntryAmount(totalPrice), house + land));
}
