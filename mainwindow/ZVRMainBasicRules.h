#pragma once
// The rules of the basic data page that need no window: the field and page
// checks, the Unicode names and addresses with their name codes, the address
// code lists, the tax office of the household address and the address lock,
// the birth-year era, the marriage note and the login name of a mode.
//
// Record texts are CP950 bytes; a check gives the message to show (a key of
// the message list or a literal text, UTF-8), empty when the value passes.
#include "mainwindow/ZVRMainPersons.h"
#include "returndata/CalcLookups.h"

#include <string>
#include <string_view>
#include <vector>

class TdmZVRMain;

// ---- field checks ----

// Age in the filing year of a birth year typed with its era (0 "民國", 1 "民國前").
int BirthYearAge(std::string_view year, int era);
// A year of only zeros (or none) is refused whatever age it gives.
std::string CheckPayerIDN(std::string_view idn);
std::string CheckPayerBirth(std::string_view year, int era);
// The warning on leaving the taxpayer's birth year: era "民國" and age 10 to 20.
std::string PayerBirthWarning(std::string_view year, int era);
// An empty spouse year passes.
std::string CheckSpouseBirth(std::string_view year, int era);
// Spouse name, ID and birth year are all empty or all filled.
std::string CheckSpouseData(std::string_view name, std::string_view idn, std::string_view birth);
// The spouse ID against its forms, the taxpayer's ID, the accepted ID pairs
// of mpCodeCmpIDN and the persons of mpAllDepnts; the last failing rule's
// message. mpAllDepnts comes back to its record.
std::string CheckSpouseIDN(TdmZVRMain& dm, std::string_view spouseIdn, std::string_view payerIdn);
// The warning on leaving the spouse ID: of a form but failing that form's
// full check; a mainland ID also shows the note on its documents.
struct TSpouseIDNWarning {
    std::string warning;
    bool mainlandNote = false;
};
TSpouseIDNWarning SpouseIDNWarning(std::string_view idn);
// The spouse's name against the two separation flags.
std::string CheckSpouseName(std::string_view name, bool lawSeparate, bool ynSeparate);
std::string CheckTelD1(std::string_view areaCode);
// Area code and number both or neither; a number has at least 5 digits.
std::string CheckTelD2(std::string_view areaCode, std::string_view number);
std::string CheckTelN(std::string_view mobile);
std::string CheckEmail(std::string_view email);
// The whole-record check: names of fewer than 4 bytes (the later message wins).
std::string CheckBasicPage(std::string_view payerName, std::string_view spouseName);

// ---- separation flags ----

struct TFlagOutcome {
    std::string message; // shown as information, or as error when `error`
    bool error = false;
    bool takeBack = false; // the tick is taken back
};
// jdbcFLG_LAW_SEPARATE ticked: any of spouse name, ID, birth year filled?
TFlagOutcome LawSeparateTicked(bool spouseAnyFilled);
// jdbcFLG_YN_SEPARATE ticked: all three filled?
TFlagOutcome YNSeparateTicked(bool spouseAllFilled);

// ---- Unicode names and addresses ----

// What a Unicode edit may hold: characters, bytes of its Big5 field and
// UTF-16 units of its name code (0: no limit).
struct TUnicodeLimit {
    int chars = 0;
    int bytes = 0;
    int units = 0;
};
// Names: 20 characters, what TAX_PAYER and NMCODE (26 units) hold.
inline constexpr TUnicodeLimit NameUnicodeLimit{20, 60, 26};
// Addresses: what ADDR (80 bytes) and ADDRCODE (40 units) hold.
inline constexpr TUnicodeLimit AddressUnicodeLimit{0, 80, 40};

struct TUnicodeText {
    std::u16string text; // what the Unicode edit shows
    int caret = 0;
    std::string big5; // the bound edit's text: "□" for what Big5 cannot hold
};
// The text step of a Unicode edit's change: trimmed; with `fullWidth` the
// printable ASCII characters of `validSymbols` removed and the others made
// full-width, the caret one further left when the text became shorter;
// then the Big5 form.
TUnicodeText TransformUnicodeText(std::u16string_view typed, int caret, bool fullWidth,
                                  std::string_view validSymbols);
bool FitsUnicodeLimit(const TUnicodeText& text, const TUnicodeLimit& limit);
// The name code of a Unicode text: one "0x%4.4X" group a UTF-16 unit.
std::string NameCodeOf(std::u16string_view text);
// The exact text of a name code, else the Big5 text; a damaged code counts
// as none.
std::u16string UnicodeOfNameCode(std::string_view code, std::string_view big5);

// ---- address code lists (the tax office: FindTaxOffice of returndata/CalcLookups) ----

std::vector<TCodeAndName> CountyList(TdmZVRMain& dm);
// The towns of a county, the villages of a town (tables grouped by their
// keys); an unknown or empty code gives none.
std::vector<TCodeAndName> TownList(TdmZVRMain& dm, std::string_view county);
std::vector<TCodeAndName> VillageList(TdmZVRMain& dm, std::string_view county, std::string_view town);

struct TAddressLock {
    bool enabled = true;    // the three household combos
    bool lockShown = false; // labAddrLock
};
// With `editable` the address is open; otherwise it is locked once a filing
// was accepted (PFN not empty).
TAddressLock HouseholdAddressLock(bool editable, std::string_view pfn);

// ---- birth year era ----

// 1 ("民國前") when the field begins with "-", else 0 ("民國").
int BirthEraOf(std::string_view field);
// The editor's text: the field without its "-".
std::string BirthEditorText(std::string_view field);
// The field written from the editor: "-" in front for "民國前".
std::string BirthFieldOf(std::string_view editorText, int era);

// ---- marriage date, spouse and login ----

// momoMsg3: two lines for "105年12月31日以前結婚", four for "106年登記結婚".
std::vector<std::string> MarriageNote(bool registeredThisYear);
// The spouse's property amounts 0 and the download certificate kind empty.
void ClearSpouseAmounts(TdmZVRMain& dm);
// The login name of the mode (LoginTaxpayerName, TaxpayerName or
// CertLoginName); none for a mode without one.
std::string* ModeLoginName(int loginMode);

// ---- household address as one line ----

// The household address of mpBasic in one CP950 line: county, township and
// village names, the neighbourhood with "鄰" when it is given, then ADDR; a
// name not found counts as empty. Empty when mpBasic has no record.
std::string HouseholdAddressLine(TdmZVRMain& dm);
