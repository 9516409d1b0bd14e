/*
 * Computes tax from the bracket table, sets the taxable part of insurance benefits and spreads the
 * investment credit over its records. The rate, the difference and TaxOf all pick their row
 * through BracketOf, so they cannot disagree at a boundary. The other two functions walk a set in
 * record order and keep running totals, so the order of the records decides which of them gets the
 * exemption or the credit. CalcInvestCredit needs TOTAL of mpTestCalc to be filled beforehand.
 */
#include "returndata/CalcRates.h"

#include "helpers/TaxYear.h"
#include "helpers/ZVRLib.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <string>

namespace {

struct TBracket {
    int64_t upTo; // inclusive; the last row has none
    int rate;
    int64_t difference;
};

// The differences make the tax continuous at each bound. At 520000 the first row gives 26000, and
// the second would give 62400 - 36400 = 26000 too. A changed rate or bound therefore needs new
// differences in the rows after it.
constexpr TBracket kBrackets[] = {
    {520000, 5, 0},        {1170000, 12, 36400},   {2350000, 20, 130000},
    {4400000, 30, 365000}, {10000000, 40, 805000}, {INT64_MAX, 45, 1305000},
};

const TBracket& BracketOf(Currency netIncome) {
    // The last row is recognised before its bound is converted, so INT64_MAX never goes through
    // FromUnits.
    for (const TBracket& bracket : kBrackets)
        if (bracket.upTo == INT64_MAX || netIncome <= Currency::FromUnits(bracket.upTo))
            return bracket;
    return kBrackets[std::size(kBrackets) - 1];
}

constexpr int64_t kInsuranceExempt = 33300000;

// The year of an investment record: the first three characters of GET_DATE.
int InvestYear(const TMemoryParsing& invest) {
    // A date of "1130501" gives 113; an empty or non-numeric start gives 0.
    return TextToIntDef0(std::string_view(FieldText(invest, "GET_DATE")).substr(0, 3));
}

bool IsMarked(const TMemoryParsing& invest, std::string_view mark) {
    return TrimText(FieldText(invest, "NEW_INVEST")) == mark;
}

// Calls treat(credit record) for every record that `select` picks, each
// edited and posted.
template <typename Select, typename Treat>
void WalkInvestments(TMemoryParsing& invest, Select select, Treat treat) {
    for (int i = 0; i < invest.GetRecordCount(); ++i) {
        invest.MoveTo(i);
        if (!select())
            continue;
        invest.Edit();
        treat();
        invest.Post();
    }
}

} // namespace

int GetTaxRate(Currency netIncome) { return BracketOf(netIncome).rate; }

Currency GetProgressiveDiff(Currency netIncome) {
    return Currency::FromUnits(BracketOf(netIncome).difference);
}

// A net of 1000000 gives 120000 - 36400 = 83600. A negative net gives a result below zero, so the
// caller has to clamp where that is unwanted.
Currency TaxOf(Currency netIncome) {
    return TruncCurr(MulDiv(netIncome, Currency::FromUnits(GetTaxRate(netIncome)), Currency::FromUnits(100)) -
                     GetProgressiveDiff(netIncome));
}

void ApplyInsuranceExemption(TdmZVRMain& dm) {
    TMemoryParsing& items = dm.mpBasicImcom;
    TKeepRecNo saved(items);
    Currency exempt = Currency::FromUnits(kInsuranceExempt);
    Currency received;
    for (int i = 0; i < items.GetRecordCount(); ++i) {
        items.MoveTo(i);
        if (FieldText(items, "INCM_CODE0") != "1" || FieldText(items, "INCM_CODE1") != "2")
            continue;
        received += FieldAmount(items, "RVNU_AMT");
        items.Edit();
        if (received > exempt) {
            PutAmount(items, "INCM_AMT", received - exempt);
            // Raising the mark to the sum received makes later items count in full. Benefits of
            // 30000000, 5000000 and 2000000 give 0, 1700000 and 2000000.
            exempt = received;
        } else {
            PutAmount(items, "INCM_AMT", Currency());
        }
        items.Post();
    }
}

Currency CalcInvestCredit(TdmZVRMain& dm) {
    TMemoryParsing& invest = dm.mpInvest;
    TKeepRecNo saved(invest);
    const Currency tax = FieldAmount(dm.mpTestCalc, "TOTAL");
    const Currency half = TruncCurr(tax * Currency::FromRaw(5000));
    // The three sums share the tax. With a tax of 1000, an "N" record of 300, one of 400 from four
    // years back and a "K" record of 600 get 300, 400 and 200: the last is held by what remains of
    // the half, 500 - 300.
    Currency newCredits, credits101, otherCredits; // A, B, P
    WalkInvestments(
        invest, [&] { return InvestYear(invest) == TaxYear && IsMarked(invest, "N"); },
        [&] {
            Currency used;
            if (half > newCredits)
                used = MinCurr(FieldAmount(invest, "UN_CTX"), half - newCredits);
            newCredits += PutAmount(invest, "ZSY_CTX", used);
            if (newCredits >= half)
                newCredits = half;
        });
    WalkInvestments(
        invest, [&] { return InvestYear(invest) == TaxYear - 4; },
        [&] {
            // This group is limited by the whole tax still left, not by the half.
            const Currency room = tax - newCredits - credits101;
            const Currency unused = FieldAmount(invest, "UN_CTX");
            credits101 += PutAmount(invest, "ZSY_CTX", room > unused ? unused : room);
        });
    WalkInvestments(
        invest,
        [&] {
            const int year = InvestYear(invest);
            return (year >= TaxYear - 3 && year <= TaxYear - 1) || (year == TaxYear && IsMarked(invest, "K"));
        },
        [&] {
            const Currency rest = TruncCurr(tax) - newCredits - credits101 - otherCredits;
            const Currency unused = FieldAmount(invest, "UN_CTX");
            // Both branches together give the smallest of the unused credit, the rest of the half
            // and the rest of the tax.
            const Currency used = half - newCredits - otherCredits - unused > Currency()
                                      ? MinCurr(unused, rest)
                                      : MinCurr(half - newCredits - otherCredits, rest);
            otherCredits += PutAmount(invest, "ZSY_CTX", used);
        });
    return newCredits + otherCredits + credits101;
}
