/*
 * Turns the deduction records into allowed amounts and totals in three steps that depend on each
 * other. CalcEducationAndSaving comes first, because the loan interest is reduced by SAVING;
 * CalcDeductionDetail then limits the itemised kinds against t1, and CalcDeductionTotal weighs
 * their sum against the standard deduction. DeductionTotalWith repeats the income-bound part for
 * another gross income without writing to the records. The limits are shared through small
 * helpers, so both paths split donations alike. Several functions move the current record of
 * mpAllDepnts or mpDepnt.
 */
#include "returndata/CalcDeductions.h"

#include "helpers/ZVRLib.h"
#include "returndata/CalcLookups.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcState.h"
#include "returndata/CalcSums.h"
#include "returndata/ZVRDataModule.h"

#include <string>

// Whole days times amount, divided in floating point, to the nearest
// 1/10000, then up to a whole unit.
Currency ProratedLimit(int64_t amount, int days) {
    // For 120000 and 100 days in a year of 365, the quotient is 32876.7123 and the limit 32877.
    const double product = static_cast<double>(amount * days);
    return CeilCurr(Currency::FromDouble(product / GetDaysOfYear()));
}

namespace {

Currency Units(int64_t units) { return Currency::FromUnits(units); }

// Raw values count ten-thousandths, so 2000 is 0.2 and 5000 is 0.5.
const Currency kTwentyPercent = Currency::FromRaw(2000);
const Currency kHalf = Currency::FromRaw(5000);

constexpr int64_t kInsurancePerPerson = 24000;
constexpr int64_t kPoliticalCap = 200000;
constexpr int64_t kCampaignCap = 428464000;
constexpr int64_t kRentCap = kRentDeductionCap;
constexpr int64_t kLoanCap = kLoanInterestCap;
constexpr int64_t kStandardSingle = 90000;
constexpr int64_t kStandardCouple = 180000;

// The actual amount of each itemised kind, by DED_TP.
struct TActualKind {
    const char* field;
    const char* kind;
};
// The kind codes do not follow the field numbers: r5 is kind 6 and r6 is kind 7. A new kind also
// needs its field in the total lists below, unless it is a part of r1 or r12.
constexpr TActualKind kActualKinds[] = {
    {"r1_1", "14"}, {"r1_2", "1"}, {"r1_3", "2"}, {"r1_4", "15"},  {"r1_5", "16"},  {"r2", "3"},
    {"r3", "4"},    {"r4", "5"},   {"r5", "6"},   {"r6", "7"},     {"r7", "8"},     {"r8", "9"},
    {"r9", "10"},   {"r10", "11"}, {"r11", "12"}, {"r12_1", "13"}, {"r12_2", "18"}, {"r13", "17"},
};

// r1 and r12 stand for their parts here; listing r1_1 or r12_1 as well would count those amounts
// twice.
const char* const kTotalRFields[] = {"r1", "r2", "r3",  "r4",  "r5",  "r6", "r7",
                                     "r8", "r9", "r10", "r11", "r12", "r13"};
const char* const kTotalSFields[] = {"s1", "s2", "s3",  "s4",  "s5",  "s6", "s7",
                                     "s8", "s9", "s10", "s11", "s12", "s13"};

// The parameter type fixes the length at 13, so a list that gains or loses a field no longer
// compiles until this is changed too.
Currency SumOfFields(const TMemoryParsing& set, const char* const (&fields)[13]) {
    Currency sum;
    for (const char* field : fields)
        sum += FieldAmount(set, field);
    return sum;
}

// Donations to institutions share one limit, cash first.
struct TInstitutionDonations {
    Currency cash;
    Currency inKind;
};
// With a limit of 100000 and 70000 in cash, gifts in kind get the remaining 30000. The callers cap
// the limit at the sum of both, so the second share does not exceed what was given.
TInstitutionDonations ShareInstitutionLimit(Currency limit, Currency cash) {
    if (cash >= limit)
        return {limit, Currency()};
    return {cash, limit - cash};
}

// Political donations (r7, r8, r10) within the limit, shared in proportion
// when the limit is below their sum; the third takes the rest. Without
// donations (a sum of 0 or below) there is nothing to share: a limit below 0,
// from a negative gross income, would otherwise divide by that sum.
struct TPoliticalShares {
    Currency p7, p8, p10;
};
// A limit of 200000 against three donations of 100000 gives 66667, 66667 and 66666. Taking the
// third as the remainder makes the shares add up to the limit whatever the rounding does.
TPoliticalShares SharePoliticalLimit(Currency limit, Currency r7, Currency r8, Currency r10) {
    const Currency sum = r7 + r8 + r10;
    if (limit >= sum || sum <= Currency())
        return {r7, r8, r10};
    const Currency p7 = RoundCurr(MulDiv(limit, r7, sum));
    const Currency p8 = RoundCurr(MulDiv(limit, r8, sum));
    return {p7, p8, limit - p7 - p8};
}

// One record of title B in mpAllDepnts is enough for the couple's amount.
Currency StandardDeduction(TdmZVRMain& dm) {
    return Units(KeyExists(dm.mpAllDepnts, {"TITLE"}, {"B"}) ? kStandardCouple : kStandardSingle);
}


// s5 and s6: the loan-interest and rent limits, prorated by days when both occur.
void AllowLoanAndRent(TdmZVRMain& dm, const TRecordRows& deduct, TMemoryParsing& detail) {
    // r5 and r6 must already be written, and SAVING must come from CalcEducationAndSaving; both
    // are read back from the records here.
    const Currency r5 = FieldAmount(detail, "r5");
    const Currency r6 = FieldAmount(detail, "r6");
    // Only interest with LAND_REG 1 can be deducted, while r5, which selects the branch, holds the
    // interest of kind 6 whatever its LAND_REG.
    const Currency registeredInterest = GetSUM(deduct, {"DED_TP", "LAND_REG"}, "AMT", {"6", "1"});
    const Currency saving = FieldAmount(dm.mpDeductTotal, "SAVING");
    Currency s5, s6;
    // With loan interest alone the full yearly cap applies: registered interest of 350000 and
    // SAVING of 100000 leave 250000. Savings above the interest give 0, not a negative amount.
    if (r5 > Currency() && r6 <= Currency()) {
        s5 = MinCurr(Units(kLoanCap), MaxCurr(Currency(), registeredInterest - saving));
    } else if (r6 > Currency() && r5 <= Currency()) {
        s6 = CeilCurr(MinCurr(Units(kRentCap), r6));
    } else if (r6 > Currency() && r5 > Currency()) {
        // Both caps shrink to the days of their own kind. With 100 rent days in a year of 365 the
        // rent limit is 32877, so rent of 50000 is allowed only up to that.
        const Currency rentLimit = ProratedLimit(kRentCap, CountRentDays(dm, "", "", -1));
        s6 = MinCurr(r6, rentLimit);
        const Currency loanLimit = ProratedLimit(kLoanCap, CountLoanDays(dm, "", "", -1));
        s5 = MinCurr(CeilCurr(MaxCurr(Currency(), registeredInterest - saving)), loanLimit);
    }
    PutAmount(detail, "s5", s5);
    PutAmount(detail, "s6", s6);
    // The day counts are written in each case, also when only one kind or neither occurs and the
    // limits did not use them.
    PutAmount(detail, "HOU _DAYS", Units(CountLoanDays(dm, "", "", -1)));
    PutAmount(detail, "RENT_DAYS", Units(CountRentDays(dm, "", "", -1)));
}

void WriteActualAmounts(TMemoryParsing& detail, const TRecordRows& deduct) {
    TRecordEdit edit(detail);
    for (const TActualKind& actual : kActualKinds)
        PutAmount(detail, actual.field, GetSUM(deduct, {"DED_TP"}, "AMT", {actual.kind}));
    // The sums r1, r12 and TotalR read the fields put just before within the same edit, so the
    // parts have to come first.
    PutAmount(detail, "r1",
              FieldAmount(detail, "r1_1") + FieldAmount(detail, "r1_2") + FieldAmount(detail, "r1_3") +
                  FieldAmount(detail, "r1_4") + FieldAmount(detail, "r1_5"));
    PutAmount(detail, "r12", FieldAmount(detail, "r12_1") + FieldAmount(detail, "r12_2"));
    PutAmount(detail, "TotalR", SumOfFields(detail, kTotalRFields));
    edit.Post();
}

// Needs t1 on mpTestCalc and the r fields from WriteActualAmounts; the percentage limits follow
// that gross income.
void WriteAllowedAmounts(TdmZVRMain& dm, TMemoryParsing& detail, const TRecordRows& deduct) {
    const Currency t1 = FieldAmount(dm.mpTestCalc, "t1");
    TRecordEdit edit(detail);
    // Donations.
    PutAmount(detail, "s1_1", FieldAmount(detail, "r1_1"));
    PutAmount(detail, "s1_2", FieldAmount(detail, "r1_2"));
    PutAmount(detail, "s1_4", FieldAmount(detail, "r1_4"));
    const Currency r1_3 = FieldAmount(detail, "r1_3");
    // A t1 of 1000000 gives a limit of 200000. If the two kinds of donation come to only 150000,
    // the limit is 150000 and both pass in full.
    const Currency limit = TruncCurr(MinCurr(t1 * kTwentyPercent, r1_3 + FieldAmount(detail, "r1_5")));
    const TInstitutionDonations institutions = ShareInstitutionLimit(limit, r1_3);
    PutAmount(detail, "s1_3", institutions.cash);
    PutAmount(detail, "s1_5", institutions.inKind);
    PutAmount(detail, "s1",
              FieldAmount(detail, "s1_1") + FieldAmount(detail, "s1_2") + FieldAmount(detail, "s1_3") +
                  FieldAmount(detail, "s1_4") + FieldAmount(detail, "s1_5"));
    // Insurance, medical, losses.
    PutAmount(detail, "s2", SumPerPersonCapped(dm, "3", Units(kInsurancePerPerson)));
    // For these two kinds the allowed amount is entered on the record itself, in DEDUCT_AMT, while
    // r3 and r4 sum AMT.
    PutAmount(detail, "s3", GetSUM(deduct, {"DED_TP"}, "DEDUCT_AMT", {"4"}));
    PutAmount(detail, "s4", GetSUM(deduct, {"DED_TP"}, "DEDUCT_AMT", {"5"}));
    AllowLoanAndRent(dm, deduct, detail);
    // Political donations.
    const Currency r7 = FieldAmount(detail, "r7");
    const Currency r8 = FieldAmount(detail, "r8");
    const Currency r10 = FieldAmount(detail, "r10");
    // The smallest of the fixed cap, a fifth of t1 and the donations themselves; for a t1 of
    // 600000 and donations of 150000 it is 120000, which is then shared.
    const Currency political =
        MinCurr(Units(kPoliticalCap), MinCurr(TruncCurr(t1 * kTwentyPercent), r7 + r8 + r10));
    const TPoliticalShares shares = SharePoliticalLimit(political, r7, r8, r10);
    PutAmount(detail, "s7", shares.p7);
    PutAmount(detail, "s8", shares.p8);
    PutAmount(detail, "s10", shares.p10);
    // The other kinds.
    PutAmount(detail, "s9", FieldAmount(detail, "r9"));
    PutAmount(detail, "s11", MinCurr(FieldAmount(detail, "r11"), Units(kCampaignCap)));
    // Half of the gross income limits r12_1 only; r12_2 is added in full. With a t1 of 500000, an
    // r12_1 of 300000 counts as 250000.
    PutAmount(detail, "s12",
              MinCurr(TruncCurr(t1 * kHalf), FieldAmount(detail, "r12_1")) + FieldAmount(detail, "r12_2"));
    PutAmount(detail, "s13", FieldAmount(detail, "r13"));
    PutAmount(detail, "TotalS", SumOfFields(detail, kTotalSFields));
    edit.Post();
}

// The person's salary income (kind 1), capped.
Currency SalaryDeductionOf(const TRecordRows& incom, const std::string& id) {
    // The cap applies to the person's salaries together, not to each income record.
    return MinCurr(Units(kSalaryDeductionCap), GetSUM(incom, {"IDN", "INCM_CODE0"}, "INCM_AMT", {id, "1"}));
}

// Payer and spouse come from the basic record and the others from mpDepnt, so nobody in
// mpAllDepnts is counted a second time. mpDepnt is left on its last record.
int CountDisabledPersons(TdmZVRMain& dm) {
    int count = (FieldText(dm.mpBasic, "PAYER_DISAB") == "Y") + (FieldText(dm.mpBasic, "SPOUS_DISAB") == "Y");
    for (int i = 0; i < dm.mpDepnt.GetRecordCount(); ++i) {
        dm.mpDepnt.MoveTo(i);
        count += FieldText(dm.mpDepnt, "DEP_DISAB") == "Y";
    }
    return count;
}

} // namespace

void CalcEducationAndSaving(TdmZVRMain& dm, const TRecordRows& incom) {
    TMemoryParsing& all = dm.mpAllDepnts;
    Currency education;
    for (int i = 0; i < all.GetRecordCount(); ++i) {
        all.MoveTo(i);
        const Currency paid = FieldAmount(all, "DEP_EDU");
        // The cap is per person: 40000 paid for one student and 10000 for another give 35000.
        // CalcDeductionTotal may lower this first sum again.
        if (FieldText(all, "SCHL") == "Y" && paid > Currency())
            education += paid > Units(kStudentDeduction) ? Units(kStudentDeduction) : paid;
    }
    // The income is summed once by both codes, and the five pairs below are then looked up; other
    // formats of kinds 2 and 3 do not count as savings.
    const auto byCodes = incom.SumsBy({"INCM_CODE0", "INCM_CODE1"}, "INCM_AMT");
    Currency savingIncome;
    for (auto [kind, format] : {std::pair{"2", "1"}, {"2", "4"}, {"2", "7"}, {"3", "4"}, {"3", "11"}})
        savingIncome += byCodes({kind, format});
    TRecordEdit edit(dm.mpDeductTotal);
    PutAmount(dm.mpDeductTotal, "EDU", education);
    PutAmount(dm.mpDeductTotal, "SAVING", MinCurr(savingIncome, Units(kSavingDeductionCap)));
    edit.Post();
}

void CalcDeductionDetail(TdmZVRMain& dm, const TRecordRows& deduct) {
    WriteActualAmounts(dm.mpDeductCalcDetail, deduct);
    WriteAllowedAmounts(dm, dm.mpDeductCalcDetail, deduct);
}

// TotalS and the first EDU and SAVING must be in place. This total is provisional: it leaves out
// PROP, and ChooseWayAndWriteBack writes TOTAL again for the chosen way.
void CalcDeductionTotal(TdmZVRMain& dm, const TRecordRows& incom) {
    TMemoryParsing& total = dm.mpDeductTotal;
    const Currency standard = StandardDeduction(dm);
    const Currency itemised = FieldAmount(dm.mpDeductCalcDetail, "TotalS");
    Currency salary;
    // Capping each person before adding matters: salaries of 200000 and 50000 give 178000, not one
    // capped sum of 128000.
    for (int i = 0; i < dm.mpAllDepnts.GetRecordCount(); ++i) {
        dm.mpAllDepnts.MoveTo(i);
        salary += SalaryDeductionOf(incom, FieldText(dm.mpAllDepnts, "IDN"));
    }
    const int disabled = CountDisabledPersons(dm);
    // The call also sets StudentCount, which the education cap below multiplies, so it has to come
    // before that.
    const bool students = CountStudents(dm);
    const int children = CountPreschoolChildren(dm);

    TRecordEdit edit(total);
    // On equal amounts the standard deduction is kept. STD_TP and COMMON use the same comparison
    // and must change together.
    PutText(total, "STD_TP", itemised > standard ? "N" : "Y");
    PutAmount(total, "COMMON", itemised > standard ? itemised : standard);
    PutAmount(total, "INCOM", salary);
    PutText(total, "DISAB_NO", std::to_string(disabled));
    PutAmount(total, "DISAB", Units(int64_t{disabled} * kDisabilityDeduction));
    PutText(total, "CAN_EDU", students ? "Y" : "N");
    if (FieldText(total, "CAN_EDU") != "N") {
        // The first EDU asked only for SCHL and a payment, the count also for title and age. Two
        // persons at 25000 with one counted student are therefore cut to 25000.
        const Currency cap = Units(int64_t{CalcState(dm).StudentCount} * kStudentDeduction);
        if (FieldAmount(total, "EDU") > cap)
            PutAmount(total, "EDU", cap);
    } else {
        PutAmount(total, "EDU", Currency());
    }
    PutAmount(total, "CHILD_DED", Units(int64_t{children} * kPreschoolDeduction));
    PutAmount(total, "TOTAL",
              FieldAmount(total, "COMMON") + FieldAmount(total, "INCOM") + FieldAmount(total, "SAVING") +
                  FieldAmount(total, "DISAB") + FieldAmount(total, "EDU") + FieldAmount(total, "CHILD_DED"));
    edit.Post();
}

bool CountStudents(TdmZVRMain& dm) {
    TMemoryParsing& all = dm.mpAllDepnts;
    int count = 0;
    for (int i = 0; i < all.GetRecordCount(); ++i) {
        all.MoveTo(i);
        const std::string title = FieldText(all, "TITLE");
        const bool studentTitle = title == "3" || title == "7" || title == "C";
        // The age must be at least 17, and DEP_EDU plays no part, so a student without payments
        // still raises the cap.
        if (studentTitle && AgeFromROCYear(FieldText(all, "YR")) > 16 && FieldText(all, "SCHL") == "Y")
            ++count;
    }
    CalcState(dm).StudentCount = count;
    return count > 0;
}

int CountPreschoolChildren(TdmZVRMain& dm) {
    TMemoryParsing& all = dm.mpAllDepnts;
    // Puts the current record back on return, so a caller that is walking mpAllDepnts keeps its
    // place; CountStudents does not do this.
    TKeepRecNo saved(all);
    int count = 0;
    for (int i = 0; i < all.GetRecordCount(); ++i) {
        all.MoveTo(i);
        const std::string title = FieldText(all, "TITLE");
        if ((title == "3" || title == "C") && AgeFromROCYear(FieldText(all, "YR").substr(0, 4)) <= 6)
            ++count;
    }
    return count;
}

Currency PreschoolDeduction(TdmZVRMain& dm) {
    if (CalcState(dm).ChildDedBarred)
        return Currency();
    return Units(int64_t{CountPreschoolChildren(dm)} * kPreschoolDeduction);
}

Currency DeductionTotalWith(TdmZVRMain& dm, Currency gross, Currency salaryDeductions) {
    const TMemoryParsing& detail = dm.mpDeductCalcDetail;
    const TMemoryParsing& total = dm.mpDeductTotal;
    // Despite its name this reads any field of the detail record, the allowed s amounts included.
    const auto r = [&](const char* field) { return FieldAmount(detail, field); };

    const Currency r1_3 = r("r1_3");
    // The same split as in WriteAllowedAmounts, with gross in place of t1; a change to one limit
    // has to be made in both functions.
    const TInstitutionDonations institutions =
        ShareInstitutionLimit(TruncCurr(MinCurr(gross * kTwentyPercent, r1_3 + r("r1_5"))), r1_3);
    const Currency donations = r("s1_1") + r("s1_2") + institutions.cash + r("s1_4") + institutions.inKind;

    const Currency r7 = r("r7"), r8 = r("r8"), r10 = r("r10");
    const Currency political =
        TruncCurr(MinCurr(Units(kPoliticalCap), MinCurr(gross * kTwentyPercent, r7 + r8 + r10)));
    const TPoliticalShares shares = SharePoliticalLimit(political, r7, r8, r10);

    const Currency school = MinCurr(TruncCurr(gross * kHalf), r("r12_1")) + r("r12_2");

    // Amounts bound to the gross income are the ones worked out above; the others come from the
    // detail record as already allowed.
    const Currency itemised = donations + r("s2") + r("s3") + r("s4") + r("s5") + r("s6") + shares.p7 +
                              shares.p8 + r("s9") + shares.p10 + r("s11") + school + r("s13");
    const Currency standard = StandardDeduction(dm);
    // TotalS decides, not the sum just formed. With a TotalS of 150000, a standard of 90000 and an
    // itemised sum of 80000 for the smaller income, the base is 80000.
    const Currency base = r("TotalS") <= standard ? standard : itemised;
    return base + salaryDeductions + FieldAmount(total, "SAVING") + FieldAmount(total, "DISAB") +
           FieldAmount(total, "EDU") + PreschoolDeduction(dm);
}

Currency DeductionTotalFor(TdmZVRMain& dm, Currency gross) {
    return DeductionTotalWith(dm, gross, FieldAmount(dm.mpDeductTotal, "INCOM"));
}
