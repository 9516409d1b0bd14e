/*
 * Checks and converts what is typed on a tax return's basic data page, giving back a message, a
 * small result struct or new text and leaving the display to the caller. A Unicode edit's text
 * runs through TransformUnicodeText, whose result FitsUnicodeLimit measures, while NameCodeOf and
 * UnicodeOfNameCode turn text into its hex code and back. The data module's tables are shared
 * state: searches move their current record, and only the scan of the persons puts it back.
 * ClearSpouseAmounts is the one function here that writes to a record.
 */
#include "mainwindow/ZVRMainBasicRules.h"

#include "helpers/Big5Text.h"
#include "helpers/Cp950.h"
#include "helpers/Exception.h"
#include "helpers/IdentityChecks.h"
#include "helpers/TaxYear.h"
#include "helpers/TextEncodings.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <algorithm>

namespace {

std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }

// True for an empty text as well, since all_of finds no counterexample. The birth checks depend on
// this: it refuses a missing taxpayer year, and makes the spouse check test for empty first.
bool AllZeros(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '0'; });
}

// Guards substr, which throws when the start lies past the end. A short or empty ID thus gives an
// empty part instead of an exception.
std::string_view Part(std::string_view text, size_t from, size_t count) {
    return from < text.size() ? text.substr(from, count) : std::string_view();
}

// A position past the end reads as '\0', so ID characters can be compared without testing the
// length first.
char At(std::string_view text, size_t i) { return i < text.size() ? text[i] : '\0'; }

bool IsOneOf(char c, std::string_view set) { return c != '\0' && set.find(c) != std::string_view::npos; }

// Some pair of mpCodeCmpIDN holds the two middle parts, in either order.
bool IsAcceptedIDNPair(TMemoryParsing& pairs, std::string_view first, std::string_view second) {
    const std::string a(first), b(second);
    return pairs.Locate({"IDN1", "IDN2"}, {a, b}, false) || pairs.Locate({"IDN1", "IDN2"}, {b, a}, false);
}

// Some person of the list holds the ID under a title other than "B".
bool IsOtherPerson(TMemoryParsing& persons, const std::string& idn) {
    // The scan moves the table's current record, so its number is kept here and restored below.
    const int recNo = persons.GetRecNo();
    bool found = false;
    for (int n = 0; n < persons.GetRecordCount() && !found; ++n) {
        persons.MoveTo(n);
        found = Trimmed(persons.GetFieldAsString("IDN")) == idn &&
                Trimmed(persons.GetFieldAsString("TITLE")) != "B";
    }
    // A table without a current record, or an empty one, has no valid position to go back to.
    if (recNo >= 0 && recNo < persons.GetRecordCount())
        persons.MoveTo(recNo);
    return found;
}

// Reads the consecutive records whose key fields equal the keys, starting where Locate lands.
// Records of one group must therefore be adjacent in the table; a stray one further down would be
// missed. Keys must come in trimmed, because they are compared with trimmed field values.
std::vector<TCodeAndName> GroupOf(TMemoryParsing& table, const std::vector<std::string>& keyFields,
                                  const std::vector<std::string>& keys) {
    std::vector<TCodeAndName> list;
    // One empty key ends the search before the table is touched, so a village list needs both
    // county and town.
    for (const std::string& key : keys)
        if (key.empty())
            return list;
    if (!table.Locate(keyFields, keys, true))
        return list;
    auto sameGroup = [&] {
        for (size_t i = 0; i < keyFields.size(); ++i)
            if (Trimmed(table.GetFieldAsString(keyFields[i])) != keys[i])
                return false;
        return true;
    };
    for (int n = table.GetRecNo(); n < table.GetRecordCount(); ++n) {
        table.MoveTo(n);
        // The first record with another key ends the group, and the rest of the table is not read.
        if (!sameGroup())
            break;
        list.push_back({Trimmed(table.GetFieldAsString("ID")), Trimmed(table.GetFieldAsString("NAME"))});
    }
    return list;
}

bool IsBlankText(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c <= u' '; });
}

// Cuts characters up to U+0020 at both ends, control characters included, and moves the caret
// along with the text. For two spaces, "AB" and one space with the caret at 3, begin is 2 and end
// is 4, so the caret becomes 1, still between A and B.
std::u16string TrimmedWide(std::u16string_view text, int& caret) {
    size_t begin = 0, end = text.size();
    while (begin < end && text[begin] <= u' ')
        ++begin;
    while (end > begin && text[end - 1] <= u' ')
        --end;
    // The clamp covers a caret that stood inside the removed blanks: it goes to the nearer end of
    // what is left, or to 0 when nothing is.
    caret = std::clamp(caret - static_cast<int>(begin), 0, static_cast<int>(end - begin));
    return std::u16string(text.substr(begin, end - begin));
}

// A surrogate pair is one character though it takes two UTF-16 units; a surrogate without its
// partner counts as one by itself.
int CharacterCount(std::u16string_view text) {
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
        ++count;
    }
    return count;
}

} // namespace

// ---- field checks ----

int BirthYearAge(std::string_view year, int era) {
    const std::string trimmed = Trimmed(year);
    // The minus sign marks a year before the era's first year, so the year must arrive without a
    // sign of its own.
    return AgeFromROCYear(era == 1 ? "-" + trimmed : trimmed);
}

std::string CheckPayerIDN(std::string_view idn) {
    const std::string id = Trimmed(idn);
    if (!id.empty() && !IsIDNFormat(id) && !IsForeignIDNFormat(id) && !IsARCFormat(id))
        return "Error_Basic_IDN";
    return {};
}

std::string CheckPayerBirth(std::string_view year, int era) {
    const std::string trimmed = Trimmed(year);
    const int age = BirthYearAge(trimmed, era);
    // Both age limits are inclusive: 10 and 120 pass, 9 and 121 are refused.
    if (AllZeros(trimmed) || age < 10 || age > 120)
        return "Error_Basic_BIRTH";
    return {};
}

std::string PayerBirthWarning(std::string_view year, int era) {
    const int age = BirthYearAge(year, era);
    // Ages 10 to 20 pass CheckPayerBirth, so this only asks for attention; younger ages are
    // refused there.
    return era == 0 && age >= 10 && age <= 20 ? "Warning_Basic_BIRTH" : std::string();
}

std::string CheckSpouseBirth(std::string_view year, int era) {
    const std::string trimmed = Trimmed(year);
    // Must come before the AllZeros test, which would refuse an empty year.
    if (trimmed.empty())
        return {};
    const int age = BirthYearAge(trimmed, era);
    if (AllZeros(trimmed) || age < 13 || age > 120)
        return "Error_Basic_SPOUS_BIRTH";
    return {};
}

std::string CheckSpouseData(std::string_view name, std::string_view idn, std::string_view birth) {
    const bool named = !Trimmed(name).empty(), identified = !Trimmed(idn).empty(),
               born = !Trimmed(birth).empty();
    const bool all = named && identified && born, none = !named && !identified && !born;
    return all || none ? std::string() : "Error_Basic_SpousData";
}

// Runs its rules from general to specific and lets a later message replace an earlier one. An
// empty spouse ID gives no message.
std::string CheckSpouseIDN(TdmZVRMain& dm, std::string_view spouseIdn, std::string_view payerIdn) {
    const std::string spouse = Trimmed(spouseIdn), payer = Trimmed(payerIdn);
    std::string message;
    if (!spouse.empty() && !IsIDNFormat(spouse) && !IsForeignIDNFormat(spouse) && !IsARCFormat(spouse) &&
        !IsMainlandIDNFormat(spouse)) {
        message = "Error_Basic_SpousIDN";
    } else {
        // An equal second character in both IDs is accepted only when the table lists the pair.
        // The parts compared are characters 3 to 8: "A123456789" gives "234567".
        if (IsIDNFormat(spouse) && At(spouse, 1) == At(payer, 1) &&
            !IsAcceptedIDNPair(dm.mpCodeCmpIDN, Part(payer, 2, 6), Part(spouse, 2, 6)))
            message = "Error_Basic_SpousIDN";
        const char payerSex = At(payer, 1), spouseKind = At(spouse, 1);
        // The same comparison for the ARC form, whose second character is a letter: A or C is
        // refused beside a taxpayer with 1, B or D beside one with 2.
        if (IsARCFormat(spouse) && ((payerSex == '1' && IsOneOf(spouseKind, "AC")) ||
                                    (payerSex == '2' && IsOneOf(spouseKind, "BD"))))
            message = "Error_Basic_SpousIDN";
    }
    if (!spouse.empty() && IsOtherPerson(dm.mpAllDepnts, spouse))
        message = "Error_Basic_SpousIDNDup";
    // Catches two IDs that differ in the second character alone, such as A123456789 and
    // A223456789: the first letter and the last eight digits agree.
    if (!spouse.empty() && spouse != payer && At(spouse, 0) == At(payer, 0) &&
        Part(spouse, 2, 8) == Part(payer, 2, 8))
        message = "Error_Basic_IDNDup";
    return message;
}

TSpouseIDNWarning SpouseIDNWarning(std::string_view idn) {
    const std::string id = Trimmed(idn);
    TSpouseIDNWarning result;
    if (id.empty())
        return result;
    // Each form is paired with its own full check. An ID of no known form gives no warning here,
    // because CheckSpouseIDN already refuses it.
    const bool failsFullCheck =
        (IsIDNFormat(id) && !IsValidIDN(id)) || (IsForeignIDNFormat(id) && !IsValidForeignIDN(id)) ||
        (IsARCFormat(id) && !IsValidARC(id)) || (IsMainlandIDNFormat(id) && !IsValidMainlandIDN(id));
    if (failsFullCheck) {
        result.warning = "Warning_Basic_SpousIDN";
        result.mainlandNote = IsMainlandIDNFormat(id);
    }
    return result;
}

// The two conditions need opposite states of the name, so at most one message arises even when
// both flags are set.
std::string CheckSpouseName(std::string_view name, bool lawSeparate, bool ynSeparate) {
    const bool blank = Trimmed(name).empty();
    std::string message;
    if (ynSeparate && blank)
        message =
            "若勾選〔屬其他形式之夫妻分居者（不含工作因素分隔兩地或戶籍地不同）〕，請務必建入配偶資料！";
    if (lawSeparate && !blank)
        message =
            "若勾選〔夫妻分居，屬所得稅法規定得各自辦理申報及計算稅額者〕，請將配偶相關欄位之資料全部清空！";
    return message;
}

std::string CheckTelD1(std::string_view areaCode) {
    const std::string code = Trimmed(areaCode);
    // "02" passes; "2" lacks the leading zero, "0" is too short, and "09" is refused as an area
    // code.
    if (!code.empty() && (code.front() != '0' || code.size() < 2 || code.starts_with("09")))
        return "Error_Basic_TelD1";
    return {};
}

std::string CheckTelD2(std::string_view areaCode, std::string_view number) {
    const std::string code = Trimmed(areaCode), phone = Trimmed(number);
    // Comparing the two empty states is true when just one field is filled. "02" with no number
    // fails, and so does "02" with "1234".
    if (code.empty() != phone.empty() || (!phone.empty() && phone.size() < 5))
        return "Error_Basic_TelD2";
    return {};
}

std::string CheckTelN(std::string_view mobile) {
    const std::string number = Trimmed(mobile);
    if (!number.empty() && (number.size() < 10 || !IsMobileNo(number)))
        return "Error_Basic_TelN2";
    return {};
}

std::string CheckEmail(std::string_view email) {
    const std::string address(email);
    if (!Trimmed(address).empty() && address.find('@') == std::string::npos &&
        address.find(' ', 1) != std::string::npos)
        return "Error_Basic_EMAIL";
    return {};
}

std::string CheckBasicPage(std::string_view payerName, std::string_view spouseName) {
    std::string message;
    // The size is in bytes, and a Chinese character takes two in CP950, so the minimum of 4 means
    // two such characters. An empty taxpayer name fails too, while an empty spouse name is
    // skipped.
    if (Trimmed(payerName).size() < 4)
        message = "納稅義務人本人姓名位數太少（若姓名中有罕用字無法輸入，請用替代字）";
    const std::string spouse = Trimmed(spouseName);
    if (!spouse.empty() && spouse.size() < 4)
        message = "納稅義務人配偶姓名位數太少（若姓名中有罕用字無法輸入，請用替代字）";
    return message;
}

// ---- separation flags ----

TFlagOutcome LawSeparateTicked(bool spouseAnyFilled) {
    if (spouseAnyFilled)
        return {"Warning_Basic_FlgLaw1", false, true};
    return {"Warning_Basic_FlgLaw2", false, false};
}

TFlagOutcome YNSeparateTicked(bool spouseAllFilled) {
    if (spouseAllFilled)
        return {"Warning_Basic_FlgYN2", false, false};
    return {"Warning_Basic_FlgYN1", true, true};
}

// ---- Unicode names and addresses ----

TUnicodeText TransformUnicodeText(std::u16string_view typed, int caret, bool fullWidth,
                                  std::string_view validSymbols) {
    TUnicodeText result;
    result.caret = caret;
    // Trimming comes first so that the caret is already relative to the trimmed text when the
    // full-width step adjusts it.
    result.text = TrimmedWide(typed, result.caret);
    if (fullWidth) {
        std::u16string wide = ToFullWidth(result.text, validSymbols);
        // A shorter result means that a character was dropped, and the caret steps back once
        // however many were. The min below keeps it inside the text if more went.
        if (wide.size() < result.text.size())
            result.caret = std::max(0, result.caret - 1);
        result.text = std::move(wide);
        result.caret = std::min(result.caret, static_cast<int>(result.text.size()));
    }
    // Made from the final text, so the Big5 field and the Unicode edit describe the same content.
    result.big5 = Utf16ToBig5Boxed(result.text);
    return result;
}

// The three limits are independent because they measure different things. With NameUnicodeLimit,
// 20 characters of which 7 are surrogate pairs make 27 units and are refused, although the
// character count fits.
bool FitsUnicodeLimit(const TUnicodeText& text, const TUnicodeLimit& limit) {
    return (limit.chars == 0 || CharacterCount(text.text) <= limit.chars) &&
           (limit.bytes == 0 || static_cast<int>(text.big5.size()) <= limit.bytes) &&
           (limit.units == 0 || static_cast<int>(text.text.size()) <= limit.units);
}

std::string NameCodeOf(std::u16string_view text) { return WideToHexText(text); }

std::u16string UnicodeOfNameCode(std::string_view code, std::string_view big5) {
    const std::string trimmed = Trimmed(code);
    if (!trimmed.empty()) {
        try {
            std::u16string wide = HexTextToWide(trimmed);
            // A code that decodes to blanks only is treated like a missing one, so it cannot hide
            // a usable Big5 name.
            if (!IsBlankText(wide))
                return wide;
        } catch (const Exception&) {
            // A damaged code: the Big5 text below.
        }
    }
    return Cp950ToUtf16(Trimmed(big5));
}

// ---- address code lists and tax office ----

std::vector<TCodeAndName> CountyList(TdmZVRMain& dm) {
    std::vector<TCodeAndName> list;
    TMemoryParsing& counties = dm.mpCodeAddr0;
    for (int n = 0; n < counties.GetRecordCount(); ++n) {
        counties.MoveTo(n);
        list.push_back(
            {Trimmed(counties.GetFieldAsString("ID")), Trimmed(counties.GetFieldAsString("NAME"))});
    }
    return list;
}

std::vector<TCodeAndName> TownList(TdmZVRMain& dm, std::string_view county) {
    return GroupOf(dm.mpCodeAddr1, {"KIND"}, {Trimmed(county)});
}

std::vector<TCodeAndName> VillageList(TdmZVRMain& dm, std::string_view county, std::string_view town) {
    return GroupOf(dm.mpCodeAddr2, {"KIND1", "KIND2"}, {Trimmed(county), Trimmed(town)});
}

TAddressLock HouseholdAddressLock(bool editable, std::string_view pfn) {
    if (editable)
        return {true, false};
    const bool filed = !Trimmed(pfn).empty();
    return {!filed, filed};
}

// ---- birth year era ----

int BirthEraOf(std::string_view field) { return !field.empty() && field.front() == '-' ? 1 : 0; }

std::string BirthEditorText(std::string_view field) {
    const std::string trimmed = Trimmed(field);
    // Trimming before the era test matters, since BirthEraOf looks at the very first character and
    // a leading space would hide the sign.
    return BirthEraOf(trimmed) == 1 ? trimmed.substr(1) : trimmed;
}

std::string BirthFieldOf(std::string_view editorText, int era) {
    // Strips a sign already in the text, so the era alone decides and the sign is never doubled:
    // "-5" with era 1 gives "-5", with era 0 gives "5". An empty text stays empty rather than
    // becoming a lone "-".
    const std::string text = BirthEditorText(editorText);
    return era == 1 && !text.empty() ? "-" + text : text;
}

// ---- marriage date, spouse and login ----

std::vector<std::string> MarriageNote(bool registeredThisYear) {
    const std::string year = std::to_string(TaxYear), next = std::to_string(FilingYear);
    // The strings are display lines of running text broken in mid-sentence, so a change of wording
    // must still read on across the breaks.
    if (!registeredThisYear)
        return {year + " 年度結婚或離婚登記之夫妻，可選擇合併或分開申報。填",
                "寫配偶資料即表合併申報，配偶所得亦應匯入申報。"};
    return {next + "年始登記結婚之夫妻" + year + "年度尚不得合併申報。如為(1)" + next,
            "年離婚又結婚者或(2)" + year + "年12月31日以前依外國法律結婚，" + next,
            "年始依我國法律補做結婚登記者，請選擇" + year + "年12月31日以前",
            "結婚，並輸入(1)離婚前或(2)依外國法律結婚之配偶資料。"};
}

void ClearSpouseAmounts(TdmZVRMain& dm) {
    TMemoryParsing& basic = dm.mpBasic;
    if (basic.GetRecordCount() == 0)
        return;
    // Editing needs a current record, so the first one is taken when none is selected.
    if (basic.GetRecNo() < 0)
        basic.MoveTo(0);
    basic.Edit();
    for (const char* field : {"SPOUS_DEP_PROP", "SPOUS_PROC_INCM", "SPOUS_PROC_AMT"})
        basic.SetFieldAsString(field, "0");
    basic.SetFieldAsString("SPOUS_DL_CERTTP", "");
    basic.Post();
}

// Gives the address of the global itself, so a write through it changes the login state. The
// caller must test for null first.
std::string* ModeLoginName(int loginMode) {
    switch (loginMode) {
    case LoginModeHousehold:
    case LoginMode2D:
    case LoginModeHealthCard:
        return &LoginTaxpayerName;
    case LoginModeCitizenCard:
        return &TaxpayerName;
    case LoginModeFinancialCert:
        return &CertLoginName;
    default:
        return nullptr;
    }
}

std::string HouseholdAddressLine(TdmZVRMain& dm) {
    TMemoryParsing& basic = dm.mpBasic;
    if (basic.GetRecordCount() == 0)
        return {};
    const std::string hsn = TrimmedField(basic, "HSN"), town = TrimmedField(basic, "TOWN"),
                      vill = TrimmedField(basic, "VILL"), lin = TrimmedField(basic, "LIN"),
                      addr = TrimmedField(basic, "ADDR");
    auto name = [](TMemoryParsing& table, const std::vector<std::string>& keys,
                   const std::vector<std::string>& values) {
        // The trimmed view is copied within the same expression, before a temporary lookup result
        // would be destroyed.
        return std::string(TrimSpaces(LookupField(table, keys, values, "NAME")));
    };
    // Town and village are looked up together with the codes above them, as their tables are keyed
    // that way.
    std::string line = name(dm.mpCodeAddr0, {"ID"}, {hsn}) + name(dm.mpCodeAddr1, {"KIND", "ID"}, {hsn, town}) +
                       name(dm.mpCodeAddr2, {"KIND1", "KIND2", "ID"}, {hsn, town, vill});
    if (!lin.empty())
        line += lin + Utf8ToCp950("鄰");
    return line + addr;
}
