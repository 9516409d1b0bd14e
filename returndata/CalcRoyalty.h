#pragma once
// Royalty income (kind 8): the cost rate DocCost of every item, and each
// person's allowance of 180000 used up by the items of the lowest cost rate
// first, which gives each item's INCM_AMT; the module's RoyaltyCalcText
// tells how (UTF-8, lines end in CR).
class TdmZVRMain;

void CalcRoyaltyIncome(TdmZVRMain& dm);

// The sort key mpIncom is left with.
inline constexpr const char* kIncomSortFields = "RANK;IDN;INCM_CODE0;INCM_CODE1;BAN;INCM_AMT";
