#pragma once
// The persons of the return offered by the pages' pick lists, and the two
// person-wide changes that keep every record naming a person consistent: a
// new ID carried into all of that person's records, and all of a person's
// records removed.
//
// A pick list is a pair: a code combo bound to the record's ID field (ID list
// and Big5 name list) and a Unicode combo showing the same persons by their
// exact names, item i of one being entry i of the other. Each Reset... member
// fills one combo; members of the same number fill the two halves of a pair.
#include "returndata/PersonNameCodes.h"

#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class TdmZVRMain;
class TfrmZVRMain;
class TJDBCodeComboBox;
class TJDBKernel;
class TMemoryParsing;

// What the basic page's bound editors hold (CP950 bytes).
struct TBasicPersonEditors {
    std::string IDN, TAX_PAYER, SPOUS, SPOUS_IDN;
};

// One person of a pick list.
struct TPersonEntry {
    std::string idn;      // CP950
    std::string name;     // Big5 name, CP950
    std::u16string shown; // the exact name the Unicode list shows
};

// Which persons a pair of lists offers.
enum class TPersonList {
    All,            // every person of mpAllDepnts
    PayerAndSpouse, // the taxpayer, then the spouse with a name and an acceptable ID
    Acceptable,     // the persons of mpAllDepnts with an acceptable ID
    Education,      // titles "3" and "C", older than 16, in school
};

// The persons of a list in list order. The lists taken from mpAllDepnts go
// through it by record number and leave it on its last record.
std::vector<TPersonEntry> PersonEntries(TdmZVRMain& dm, TPersonList list, const TBasicPersonEditors& editors);

// The record sets that name persons, in the order the person-wide changes
// process them: mpIncom, mpDeduct, mpInvest, mpBasicImcom, mpSecuIncm.
std::vector<TMemoryParsing*> PersonRecordSets(TdmZVRMain& dm);

// Every record of the sets whose IDN is `oldIdn` gets `newIdn` (edited and
// posted; a post re-sorts, no record is passed over). An empty old ID changes
// nothing. The panels stop following their sets meanwhile and always follow
// them again; each set comes back to its record number.
void RenamePersonRecords(const std::vector<TMemoryParsing*>& sets, const std::vector<TJDBKernel*>& panels,
                         std::string_view oldIdn, std::string_view newIdn);
// Every record of the sets whose IDN is `idn` is deleted; an empty ID deletes
// nothing. Each set comes back to its record number, or to its last record
// when that number is now beyond the end.
void DeletePersonRecords(const std::vector<TMemoryParsing*>& sets, const std::vector<TJDBKernel*>& panels,
                         std::string_view idn);

// ---- the main window's members ----

// Empties both lists of a code combo, fills them with the codes and their
// names (CP950), then selects the name of the current code.
struct TCodeAndName {
    std::string code, name;
};
void SetCodeLists(TJDBCodeComboBox* combo, const std::vector<TCodeAndName>& entries);

// The basic page's editors, or mpBasic's fields where the page has none.
TBasicPersonEditors BasicPersonEditors(TfrmZVRMain& form);

// The code combos: both lists emptied and filled, then the name of the
// current code selected.
void ResetAllDepntCode(TfrmZVRMain& form, TJDBCodeComboBox* combo);
void ResetAllDepntCode2(TfrmZVRMain& form, TJDBCodeComboBox* combo);
void ResetAllDepntCode3(TfrmZVRMain& form, TJDBCodeComboBox* combo);
void ResetAllDepntCode4(TfrmZVRMain& form, TJDBCodeComboBox* combo);
void ResetAllDepntEdu(TfrmZVRMain& form, TJDBCodeComboBox* combo);
// The Unicode combos: emptied and filled, then the item index held before
// set again when it was 0 or more.
void ResetAllDepntSpeCode(TfrmZVRMain& form, QComboBox* combo);
void ResetAllDepntSpeCode2(TfrmZVRMain& form, QComboBox* combo);
void ResetAllDepntSpeCode3(TfrmZVRMain& form, QComboBox* combo);
void ResetAllDepntSpeCode4(TfrmZVRMain& form, QComboBox* combo);
// Appends one person's exact name to a Unicode combo.
void InsertSpeCode(TfrmZVRMain& form, QComboBox* combo, std::string_view idn, std::string_view nameCode,
                   std::string_view big5Name);

// The person-wide changes over the main window's five panels of person records.
void RenamePersonRecords(TfrmZVRMain& form, std::string_view oldIdn, std::string_view newIdn);
void DeletePersonRecords(TfrmZVRMain& form, std::string_view idn);
