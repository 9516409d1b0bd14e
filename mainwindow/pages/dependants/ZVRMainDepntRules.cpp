/*
 * Decides which dependants are accepted and what the page shows for them, working on plain values
 * and tables without touching a widget. Most checks return a message key, with an empty string for
 * acceptance, while the name checks return finished sentences. Where a doubtful ID may still pass,
 * the user's answer comes in through a callback. The title codes form groups that share their age
 * limits. DepntBoxesFor and CheckDepntRecord use the same groups and limits, and they have to
 * change together, or a record could need a tick in a box that is hidden.
 */
#include "mainwindow/pages/dependants/ZVRMainDepntRules.h"

#include "helpers/Big5Text.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/IdentityChecks.h"
#include "helpers/ZVRLib.h"
#include "returndata/ZVRDataModule.h"

#include <algorithm>

namespace {

std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }

bool OneOf(std::string_view title, std::initializer_list<std::string_view> titles) {
    return std::find(titles.begin(), titles.end(), title) != titles.end();
}

// Some person of the list holds the ID.
bool IsPersonOf(TMemoryParsing& persons, const std::string& idn) {
    // The search moves the table's current record, which the page's editors and grid may depend
    // on, so the position is remembered and put back. The range test skips this for an empty
    // table.
    const int recNo = persons.GetRecNo();
    bool found = false;
    for (int n = 0; n < persons.GetRecordCount() && !found; ++n) {
        persons.MoveTo(n);
        found = Trimmed(persons.GetFieldAsString("IDN")) == idn;
    }
    if (recNo >= 0 && recNo < persons.GetRecordCount())
        persons.MoveTo(recNo);
    return found;
}

bool HasMainlandForm(const std::string& idn) {
    // An ID in ARC form counts only with A or B as its second character. The size is tested before
    // that character is read.
    return IsMainlandIDNFormat(idn) || (IsARCFormat(idn) && idn.size() > 1 && (idn[1] == 'A' || idn[1] == 'B'));
}

// There are two stages. A wrong form is refused at once. A right form that passes none of the
// validity checks is put to the user, and is refused only if the answer is no. The && chain makes
// sure that a valid ID never raises the question.
std::string CheckIDNForm(const std::string& idn, bool mainland, const TAskQuestion& ask) {
    if (mainland) {
        if (!HasMainlandForm(idn))
            return "Error_Depnt_MainLandIDN";
        if (!IsValidMainlandIDN(idn) && !IsValidARC(idn) && !ask("Warning_Depnt_MainLandIDN"))
            return "Error_Depnt_MainLandIDN2";
        return {};
    }
    if (!IsIDNFormat(idn) && !IsForeignIDNFormat(idn) && !IsARCFormat(idn))
        return "Error_Depnt_IDN";
    if (!IsValidIDN(idn) && !IsValidForeignIDN(idn) && !IsValidARC(idn) && !ask("Warning_Depnt_IDN"))
        return "Error_Depnt_IDN2";
    return {};
}

// The refused full-width characters of a dependant's name.
const std::vector<std::string>& RefusedNameCharacters() {
    static const std::vector<std::string> characters = [] {
        std::vector<std::string> list;
        // The list is built once, on first use. A character that CP950 cannot hold is left out,
        // since a CP950 name cannot contain it either.
        for (const char* c : {"１", "２", "３", "４", "５", "６", "７", "８", "９", "０", "～", "！",
                              "＠", "＃", "＄", "％", "︿", "＆", "＊", "（", "）", "〔", "〕", "｛",
                              "｝", "｜", "＼", "／", "；", "’",  "”",  "：", "＜", "＞", "？", "，"})
            if (std::optional<std::string> cp950 = TryUtf8ToCp950(c))
                list.push_back(*cp950);
        return list;
    }();
    return characters;
}

// The Big5 form of a text without the characters Big5 cannot hold.
std::string Big5WithoutUnheld(std::u16string_view text) {
    std::string big5;
    for (size_t i = 0; i < text.size(); ++i) {
        // A character outside the basic plane takes two UTF-16 units and has to be converted as a
        // pair. For the units 738B D83D DE00 the lengths are 1 and 2, and the step below moves i
        // past the second half.
        const size_t length = (i + 1 < text.size() && text[i] >= 0xD800 && text[i] < 0xDC00) ? 2 : 1;
        if (std::optional<std::string> held = TryUtf16ToCp950(text.substr(i, length)))
            big5 += *held;
        i += length - 1;
    }
    return big5;
}

} // namespace

bool IsMainlandDepntTitle(std::string_view title) { return OneOf(title, {"5", "6", "7", "8", "9", "C"}); }

std::string CheckDepntYR(std::string_view year, int era) {
    const std::string typed = Trimmed(year);
    // A year of zeros only, such as "0" or "000", is refused whatever age it gives. An empty text
    // does not count as zero. Otherwise ages from 0 to 120 pass.
    const bool zero = !typed.empty() && std::all_of(typed.begin(), typed.end(), [](char c) { return c == '0'; });
    const int age = BirthYearAge(typed, era);
    return zero || age < 0 || age > 120 ? "Error_Depnt_YR" : std::string();
}

std::string CheckDepntIDN(TdmZVRMain& dm, const TDepntIDNCheck& check, const TAskQuestion& ask) {
    const std::string idn = Trimmed(check.idn);
    const std::string title = Trimmed(check.title);
    // Without a title it is not known which ID form applies, so only the duplicate check below
    // remains.
    if (!title.empty())
        if (std::string error = CheckIDNForm(idn, IsMainlandDepntTitle(title), ask); !error.empty())
            return error;
    // A new or changed ID must not belong to another dependant. An update that keeps its ID is not
    // compared, since the list may hold that very person.
    const bool changed = check.appending || idn != Trimmed(check.storedIdn);
    if (changed && IsPersonOf(dm.mpAllDepnts, idn))
        return "Error_Depnt_IDNDup";
    return {};
}

std::string DepntIDNExitWarning(std::string_view idnText, std::string_view titleText) {
    const std::string idn = Trimmed(idnText), title = Trimmed(titleText);
    // The expected form depends on the title, so there is no warning until both fields are filled.
    if (idn.empty() || title.empty())
        return {};
    if (IsMainlandDepntTitle(title))
        return IsValidMainlandIDN(idn) ? std::string() : "Warning_Depnt_MainLandIDN";
    return IsValidIDN(idn) || IsValidForeignIDN(idn) ? std::string() : "Warning_Depnt_IDN";
}

// The first value is for NOML, the second for SCHL. With title 1, age 60 shows NOML and age 61
// hides it. With title 3, age 21 shows only SCHL and age 22 shows both. An unknown title sets
// neither, and the boxes stay as they are.
TDepntBoxes DepntBoxesFor(std::string_view titleText, int age) {
    const std::string title = Trimmed(titleText);
    if (title.empty())
        return {false, std::nullopt};
    if (OneOf(title, {"0", "4", "8"}))
        return {true, true};
    if (OneOf(title, {"1", "5"}))
        return {age <= 60, false};
    if (OneOf(title, {"2", "6", "3", "7", "C"}))
        return {age >= 22, true};
    if (title == "9")
        return {false, true};
    return {};
}

TDepntCheckResult CheckDepntRecord(const TDepntValues& v) {
    TDepntCheckResult result;
    const std::string title = Trimmed(v.title);
    if (title.empty())
        return result;
    auto remind = [&](const char* key) { result.reminders.emplace_back(key); };
    const int age = v.age;
    // With title 1, age 11 is a year error, age 60 needs the NOML tick and then brings a reminder,
    // and age 61 passes without either.
    if (OneOf(title, {"1", "5"})) {
        if (age <= 11)
            result.error = "Error_Depnt_YR";
        else if (age <= 60 && !v.noml)
            result.error = "Error_Depnt_NoSupport1";
        else if (age <= 60 && title == "1")
            remind("Hint_Depnt_NeedNOMLDoc60");
    } else if (OneOf(title, {"2", "6", "3", "7", "C"})) {
        const bool child = OneOf(title, {"3", "7", "C"});
        const bool ownLand = title == "2" || title == "3";
        // Age 0 is refused, ages 1 to 21 pass without a tick, and from 22 on either SCHL or NOML
        // is needed. The title then only selects the message.
        if (age < 1)
            result.error = "Error_Depnt_YR";
        else if (age >= 22 && !v.schl && !v.noml)
            result.error = child ? "Error_Depnt_NoSupport2" : "Error_Depnt_NoSupport7";
        else if (age >= 22) {
            if (v.schl)
                remind(ownLand ? "Hint_Depnt_NeedSCHLDoc" : "Hint_MainLand_Depnt_NeedSCHLDoc");
            if (v.noml && ownLand)
                remind("Hint_Depnt_NeedNOMLDoc");
        }
    } else if (OneOf(title, {"0", "4", "8"})) {
        const bool mainland = title == "8";
        // The order decides which error is reported: RESD is required at every age, and only then
        // does the limit of 22 ask for SCHL or NOML.
        if (age < 1)
            result.error = "Error_Depnt_YR";
        else if (!v.resd)
            result.error = "Error_Depnt_NoSupport5";
        else if (age >= 22 && !v.noml && !v.schl)
            result.error = "Error_Depnt_NoSupport9";
        else if (!mainland) {
            remind("Hint_Depnt_NeedOtherDepntDoc");
            if (age >= 22 && v.noml)
                remind("Hint_Depnt_NeedNOMLDoc");
            if (age >= 22 && v.schl)
                remind("Hint_Depnt_NeedSCHLDoc");
        } else if (age >= 22 && v.schl)
            remind("Hint_MainLand_Depnt_NeedSCHLDoc");
    }
    // These reminders depend on title and ID alone, and for title 9 they are the only outcome.
    // They are also added beside an error, so a caller has to look at the error first.
    const std::string idn = Trimmed(v.idn);
    if (IsMainlandDepntTitle(title))
        remind("Hint_Depnt_NeedMainLandDepntDoc");
    if (IsForeignIDNFormat(idn) || IsARCFormat(idn))
        remind("Hint_Depnt_FRGDoc");
    return result;
}

std::string ReminderText(const std::vector<std::string>& keys) {
    std::string text;
    // Each text ends with a carriage return, the last one too.
    for (const std::string& key : keys)
        text += GetMessageText(key) + "\r";
    return text;
}

std::vector<std::string> DepntNameErrors(std::u16string_view unicodeName, std::string_view big5Name) {
    std::vector<std::string> errors;
    // Characters that Big5 cannot hold are dropped before the width test, so a rare character
    // alone does not make a name fail. The second test looks at the Big5 name, and both errors can
    // come back together.
    if (!IsAllFullWidth(Big5WithoutUnheld(unicodeName)))
        errors.emplace_back("扶養親屬姓名需為全形字，請重新輸入");
    if (ContainsAny(big5Name, RefusedNameCharacters()))
        errors.emplace_back("扶養親屬姓名錯誤，請重新輸入");
    return errors;
}

bool DepntTuitionCleared(std::string_view title, std::string_view typedYear, bool inSchool) {
    // Only the child titles 3, 7 and C can lose the amount here. In school at 17 it stays; at 16,
    // or without the school tick, it is cleared.
    if (!OneOf(Trimmed(title), {"3", "7", "C"}))
        return false;
    return AgeFromROCYear(Trimmed(typedYear)) <= 16 || !inSchool;
}

std::vector<TCodeAndName> DepntTitleList(TdmZVRMain& dm) {
    std::vector<TCodeAndName> list;
    TMemoryParsing& titles = dm.mpCodeDepntTtl;
    // Reading the list moves the table's current record and leaves it on the last one.
    for (int n = 0; n < titles.GetRecordCount(); ++n) {
        titles.MoveTo(n);
        list.push_back({Trimmed(titles.GetFieldAsString("ID")), Trimmed(titles.GetFieldAsString("NAME"))});
    }
    return list;
}

std::string DepntTitleText(TdmZVRMain& dm, std::string_view codeText) {
    const std::string code = Trimmed(codeText);
    if (code.empty())
        return {};
    // An empty code gives an empty text, but a code that is not in the table gives a visible error
    // text, in CP950 like the names.
    for (const TCodeAndName& entry : DepntTitleList(dm))
        if (entry.code == code)
            return entry.name;
    return Utf8ToCp950("資料錯誤");
}

std::string DepntFlagText(std::string_view flag) {
    const std::string value = Trimmed(flag);
    // An empty flag is neither yes nor no, as NOML is when it was stored while its box was hidden,
    // and it shows as a dash.
    return value.empty() ? std::string("-") : YNToYesNoText(value);
}
