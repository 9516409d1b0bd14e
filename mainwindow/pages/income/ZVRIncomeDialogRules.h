#pragma once
// The arithmetic of the cost and revenue dialogs of the income page: every
// entry text that is no number counts as 0, amounts are currency, and a
// division is made only when its divisor is positive.
#include "helpers/Currency.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An entry text as an amount, 0 when it is no number.
Currency EntryAmount(std::string_view text);

// The cost-item total: the first entry rounded plus the others, as plain digits.
std::string CostItemsTotal(const std::vector<std::string>& entries);

// ---- deposit or pledge price (dates of the data year, 2016) ----

// Days of the data year: 2016-01-01 to 2016-12-31 + 1.
int DepositYearDays();
// Days from the start to the end date, both in the data year, + 1; none when
// either is no valid date of that year.
std::optional<int> DepositPeriodDays(int startMonth, int startDay, int endMonth, int endDay);
bool IsDepositDate(int month, int day);
// Deposit × 1.2 % × period days / days of the year, cut toward zero; 0 for an
// empty deposit or a year of no days.
Currency DepositInterest(std::string_view deposit, int periodDays, int yearDays);

// ---- approved health-insurance points ----

// Points × rate up to a whole unit, − clawed-back fees × 78 % + paid-back
// fees × 78 %, not below 0.
Currency IncomPointCost(std::string_view points, Currency rate, std::string_view clawedBack,
                        std::string_view paidBack);
// Insurance income rounded plus co-payment income.
Currency RevenueItemsTotal(std::string_view insurance, std::string_view copayments);

// ---- a partner's share of practice income ----

struct TPartnerShareInput {
    std::string revenue; // of the practice
    std::string cost;    // of the practice
    std::string share;   // percent
    Currency costRate;   // percent of the revenue, 0 for none
    bool pointsMode = false;
};
struct TPartnerShareResult {
    bool shareRefused = false;            // the share was no number or outside 0..100
    std::optional<std::string> shareText; // the share rewritten as "0.##"
    std::optional<std::string> costText;  // the practice cost worked out from the rate
    Currency partnerRevenue, partnerCost, partnerIncome;
    bool computed = true; // false: the recompute ended at a refused share
};
TPartnerShareResult PartnerShare(const TPartnerShareInput& in);
// A number with at most two decimals, halves away from zero, no trailing zeros.
std::string FormatShare(Currency value);

// ---- pharmacy: drug-cost and dispensing-service income ----

struct TDrugSplit {
    Currency drugIncome;
    Currency serviceIncome;
};
// Drug costs − co-payments + service fees not positive: drug income 0, the
// whole total service income.
TDrugSplit DrugCostSplit(std::string_view total, std::string_view drugCosts, std::string_view copayments,
                         std::string_view serviceFees);

// ---- house share of a house-and-land price ----

// House value × price / (house + land value), cut toward zero; none when the
// rounded values add up to 0 or less.
std::optional<Currency> HouseShareRevenue(std::string_view totalPrice, std::string_view houseValue,
                                          std::string_view landValue);
