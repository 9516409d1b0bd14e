#pragma once
// The household's deductions: the actual (r) and allowed (s) amounts of the
// itemised kinds into mpDeductCalcDetail, the choice between the standard and
// the itemised deduction, and the special deductions (salary, savings,
// disability, education, preschool) into mpDeductTotal.
#include "helpers/Currency.h"

#include <cstdint>

class TdmZVRMain;
class TRecordRows;

// First total of EDU, then SAVING (before mp54 is built).
void CalcEducationAndSaving(TdmZVRMain& dm, const TRecordRows& incom);
// r1 .. r13, s1 .. s13, TotalR, TotalS and the day counts, against t1.
void CalcDeductionDetail(TdmZVRMain& dm, const TRecordRows& deduct);
// STD_TP, COMMON, INCOM, DISAB_NO, DISAB, CAN_EDU, EDU, CHILD_DED, TOTAL.
void CalcDeductionTotal(TdmZVRMain& dm, const TRecordRows& incom);

// StudentCount := the persons of title 3, 7 or C above 16 at school; true
// when there is one. Leaves mpAllDepnts on its last record.
bool CountStudents(TdmZVRMain& dm);
// Children of title 3 or C aged 6 or less.
int CountPreschoolChildren(TdmZVRMain& dm);
// The preschool deduction: 25000 a child, none while ChildDedBarred.
Currency PreschoolDeduction(TdmZVRMain& dm);

// The deduction total for another gross income: the income-bound limits
// follow it, the choice between standard and itemised stays that of the
// full income. `salaryDeductions` takes the place of INCOM.
Currency DeductionTotalWith(TdmZVRMain& dm, Currency gross, Currency salaryDeductions);
// The same with INCOM of mpDeductTotal (the computation without the house sale).
Currency DeductionTotalFor(TdmZVRMain& dm, Currency gross);

inline constexpr int kSalaryDeductionCap = 128000;
inline constexpr int kDisabilityDeduction = 128000;
inline constexpr int kSavingDeductionCap = 270000;
inline constexpr int kStudentDeduction = 25000;
inline constexpr int kPreschoolDeduction = 25000;
inline constexpr int kRentDeductionCap = 120000;
inline constexpr int kLoanInterestCap = 300000;

// An amount over the days of the year (the loan-interest and rent limits
// when both occur), up to a whole unit.
Currency ProratedLimit(int64_t amount, int days);
