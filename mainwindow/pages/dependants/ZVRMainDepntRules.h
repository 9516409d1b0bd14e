#pragma once
// The rules of the dependants page that need no window: the ID check by the
// title's group, the boxes shown by title and age, the whole-record rules
// with their reminders, the two name checks, the tuition amount kept on an
// update and the grid's cell texts.
//
// Record texts are CP950 bytes; a check gives the message to show (a key of
// the message list or a literal text, UTF-8), empty when the value passes.
#include "mainwindow/ZVRMainBasicRules.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TdmZVRMain;
class TMemoryParsing;

// What the dependant's name edit may hold: what NM (60 bytes) and NMCODE
// (26 UTF-16 units) hold.
inline constexpr TUnicodeLimit DepntNameUnicodeLimit{0, 60, 26};

// Titles whose ID must have the mainland or resident-certificate form.
bool IsMainlandDepntTitle(std::string_view title);

// ---- field checks ----

// The value "0", or an age below 0 or above 120 (era applied).
std::string CheckDepntYR(std::string_view year, int era);

// Asks a warning question (OK/Cancel) by its key; true for OK.
using TAskQuestion = std::function<bool(const std::string& key)>;

struct TDepntIDNCheck {
    std::string idn;       // the ID in the edit
    std::string title;     // the title code; empty skips the form rules
    bool appending = true; // false while updating
    std::string storedIdn; // the record's stored ID, while updating
};
// The form rules of the title's group (with their question), then the
// persons of mpAllDepnts. mpAllDepnts comes back to its record.
std::string CheckDepntIDN(TdmZVRMain& dm, const TDepntIDNCheck& check, const TAskQuestion& ask);
// The balloon on leaving the ID edit; empty when none.
std::string DepntIDNExitWarning(std::string_view idn, std::string_view title);

// ---- boxes by title and age ----

struct TDepntBoxes {
    std::optional<bool> noml; // no-livelihood box shown; none: unchanged
    std::optional<bool> schl; // in-school box shown; none: unchanged
};
TDepntBoxes DepntBoxesFor(std::string_view title, int age);

// ---- whole record ----

struct TDepntValues {
    std::string title, idn;
    int age = 0;
    bool schl = false, resd = false, noml = false;
};
struct TDepntCheckResult {
    std::string error;                  // the refusing key, empty when none
    std::vector<std::string> reminders; // keys, in order
};
TDepntCheckResult CheckDepntRecord(const TDepntValues& values);
// The reminders as one text, each followed by a carriage return.
std::string ReminderText(const std::vector<std::string>& keys);

// ---- name checks before an append or update ----

// The boxes to show, in order: the name without what Big5 cannot hold must
// be double-byte only, and the Big5 name holds none of the refused
// full-width characters.
std::vector<std::string> DepntNameErrors(std::u16string_view unicodeName, std::string_view big5Name);

// ---- tuition ----

// On an update of titles "3", "7" and "C": the tuition amount goes when the
// typed year's age (era not applied) is at most 16 or the dependant is not
// in school.
bool DepntTuitionCleared(std::string_view title, std::string_view typedYear, bool inSchool);

// ---- grid ----

// The title's NAME of mpCodeDepntTtl (CP950), "資料錯誤" for an unknown code,
// nothing for an empty one.
std::string DepntTitleText(TdmZVRMain& dm, std::string_view code);
// "是" for "Y", "否" for another non-empty value, "-" for an empty one (UTF-8).
std::string DepntFlagText(std::string_view flag);
// The codes and names of mpCodeDepntTtl in table order.
std::vector<TCodeAndName> DepntTitleList(TdmZVRMain& dm);
