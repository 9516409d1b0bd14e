#pragma once
// What the tax computation keeps between its runs besides the record sets:
// the flags of the second pass, the exemptions of taxpayer and spouse, the
// number of students and the explanation of the basic tax. The main data module
// holds one; CalcState gives it to the computation's routines.
#include "returndata/RecordRows.h"

#include <array>
#include <string>

class TdmZVRMain;

// The calculation ways, in the order of their letters "A" to "E".
enum TCalcWay : int { WayA = 0, WayB, WayC, WayD, WayE };
inline constexpr int CalcWayCount = 5;
inline constexpr char CalcWayLetter(int way) { return static_cast<char>('A' + way); }

// One flag per calculation way.
using TWayFlags = std::array<bool, CalcWayCount>;

struct TCalcState {
    // Written once by every run: true when the run made its second pass.
    bool SecondPassRan = false;
    // The preschool deduction is withdrawn for the whole return.
    bool ChildDedBarred = false;
    // A rate of 20 % or more in a way: that way loses the preschool deduction.
    TWayFlags HighRateWay{};
    // The same flags of the recomputation without the house sale and of the
    // recomputation without mainland income.
    TWayFlags HighRateFlagsRebuy{};
    TWayFlags HighRateFlagsNoML{};

    // Whole units: 85000, or 127500 above the age of 70.
    int PayerExemption = 0;
    int SpouseExemption = 0;
    int StudentCount = 0;

    // The explanation of the basic tax shown under "試算資訊" (UTF-8, lines
    // end in CR). The royalty explanation is the module's RoyaltyCalcText.
    std::string BasicTaxText;

    // A computation is running; a recompute asked for meanwhile waits for it.
    bool Calculating = false;
    bool RecalculationPending = false;

    // The rows the runs sum over, kept while their sets do not change.
    TRecordRowsCache Rows;

    // Clears the sixteen flags other than SecondPassRan.
    void ClearRunFlags() {
        ChildDedBarred = false;
        HighRateWay.fill(false);
        HighRateFlagsRebuy.fill(false);
        HighRateFlagsNoML.fill(false);
    }
};

inline bool AnyFlag(const TWayFlags& flags) {
    for (bool flag : flags)
        if (flag)
            return true;
    return false;
}

TCalcState& CalcState(TdmZVRMain& dm);
