#pragma once
// What the take-over dialogs of imported persons and of current-year data
// show and do to the return: the lines of their check lists and the removal
// of what the user left unchecked.
//
// Lines are CP950 bytes; every width counts bytes.
#include <string>
#include <string_view>
#include <vector>

class Currency;
class TdmZVRMain;

// The texts joined into one line: each text that has a width is filled
// with blanks to it and cut to it, never inside a two-byte character (the
// byte it leaves becomes a blank); texts beyond the widths stand as they are.
std::string PadColumns(const std::vector<std::string>& texts, const std::vector<size_t>& widths);
// "民國 " + year + " 年"; a year written with a leading "-" gives "民國前 "
// + its next three characters + " 年" (CP950).
std::string RocYearText(std::string_view year);
// The full ID of the first person of mpAllDepnts whose ID characters 2 to
// 10 are the nine given; empty when there is none.
std::string FindPersonByMaskedIDN(TdmZVRMain& dm, std::string_view nine);

// ---- the persons of an import (mpAllDepnts1) ----
std::vector<std::string> SelectDepntsLines(TdmZVRMain& dm);
// Removes the persons of the unchecked lines (by position); the first
// person becomes current.
void ApplySelectDepnts(TdmZVRMain& dm, const std::vector<bool>& checked);
// Cancel: no person is taken over.
void CancelSelectDepnts(TdmZVRMain& dm);

// ---- the current-year data of a return opened from the older format ----
struct TSelectDataLine {
    std::string text;
    bool checked = true;
    bool checkable = true;
};
struct TSelectDataLists {
    std::string name, idn; // TAX_PAYER and IDN of mpBasic (CP950, trimmed)
    std::vector<TSelectDataLine> basic, depnt, incm;
};
// The lines of the three lists; mpIncom is sorted by kind, format and ID
// so that its records match the income lines by position. An income line
// whose ID is blank in the name column (a masked ID, a person not in the
// return) starts unchecked; a masked ID whose person is not found cannot
// be checked.
TSelectDataLists SelectDataLists(TdmZVRMain& dm);
// OK: clears the spouse or the registered address of the unchecked basic
// lines, gives each checked masked income record the ID of its line,
// removes the unchecked dependants and income records, empties the derived
// record sets and sorts mpIncom back into its order. The caller recomputes.
void ApplySelectData(TdmZVRMain& dm, const TSelectDataLists& lists);
// Cancel (or the window closed): the whole return is dropped.
void CancelSelectData(TdmZVRMain& dm);
// The income order the rest of the program keeps.
inline constexpr const char* IncomOrder = "RANK;IDN;INCM_CODE0;INCM_CODE1;BAN;INCM_AMT";

// ---- the data a download or a tax-office data file brought ----
struct TSelectDownloadLists {
    std::string name, idn; // TAX_PAYER and IDN of mpBasic (CP950, trimmed)
    // Basic lines (spouse, household address, previous contact address,
    // previous phones), dependants in the order of mpDepnt, income items in
    // the order of kind, format and ID followed by the securities items.
    std::vector<TSelectDataLine> basic, depnt, incm;
    size_t incomCount = 0;     // income lines before the securities lines
    bool spouseListed = false; // the first basic line is the spouse's
    // Reference only: loans, insurance, tuition, donations, medical costs,
    // disasters, disabilities.
    std::vector<std::string> deb, insure, edu, donate, medici, disast, disab;
};
// The lines of every list; mpIncom is sorted for them so that the income
// lines match its records by position, and the reference sets lose their
// sort (read order). Masked income lines as in SelectDataLists.
TSelectDownloadLists SelectDownloadLists(TdmZVRMain& dm);
// OK: clears the fields of the unchecked basic lines, a day phone that is a
// mobile number and a night phone that is none, gives each checked masked
// income record the ID of its line, removes the unchecked dependants,
// income and securities items, and empties the derived record sets. The
// records of the lines are found before anything changes.
void ApplySelectDownload(TdmZVRMain& dm, const TSelectDownloadLists& lists);
// The sum of INCM_AMT of the income items, a text that is no number as 0.
Currency IncomeItemsTotal(TdmZVRMain& dm);
// Whether a line of the income list is left unchecked.
bool AnyIncomeUnchecked(const TSelectDownloadLists& lists);