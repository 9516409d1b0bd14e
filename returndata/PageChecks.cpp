/*
 * Checks the entered pages in order and reports the first that fails. CheckAllPages asks
 * PageFaultKey for each page number; an empty key means the page passed, any other key becomes the
 * message. Page 0 has its own sequence of tests on the basic record, while the item pages share
 * one loop driven by the ItemPages table. Codes are looked up in the code tables of the same data
 * module, so those must be filled before a check is run.
 */
#include "returndata/PageChecks.h"

#include "helpers/CusDialog.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcSums.h"
#include "returndata/ZVRDataModule.h"

#include <iterator>
#include <vector>

namespace {

// The basic page plus the entries of ItemPages. Both must grow together: PageFaultKey gives an
// empty key for a page beyond the table, which reads as passed.
constexpr int PageCount = 4;

bool IsEmptyField(TMemoryParsing& set, const char* field) { return IsEmptyText(FieldText(set, field)); }

bool AnyEmpty(TMemoryParsing& set, std::initializer_list<const char*> fields) {
    for (const char* field : fields)
        if (IsEmptyField(set, field))
            return true;
    return false;
}

// Keys and fields pair up by position: {"KIND", "ID"} with {"HSN", "TOWN"} looks for KIND equal to
// the text of HSN and ID equal to that of TOWN.
bool HasCode(TMemoryParsing& table, const std::vector<std::string>& keys, TMemoryParsing& set,
             std::initializer_list<const char*> fields) {
    std::vector<std::string> values;
    for (const char* field : fields)
        values.push_back(FieldText(set, field));
    return KeyExists(table, keys, values);
}

std::string BasicPageFault(TdmZVRMain& dm) {
    TMemoryParsing& basic = dm.mpBasic;
    basic.First();
    if (AnyEmpty(basic, {"TAX_PAYER", "IDN", "BIRTH"}))
        return "Error_Check_Page1_1";
    // The three spouse fields must be all empty or all filled. With SPOUS filled and SPOUS_IDN
    // empty, false differs from true and the page fails.
    bool noSpouse = IsEmptyField(basic, "SPOUS");
    if (noSpouse != IsEmptyField(basic, "SPOUS_IDN") || noSpouse != IsEmptyField(basic, "SPOUS_BIRTH"))
        return "Error_Check_Page1_2";
    if (!HasCode(dm.mpCodeAddr0, {"ID"}, basic, {"HSN"}) ||
        !HasCode(dm.mpCodeAddr1, {"KIND", "ID"}, basic, {"HSN", "TOWN"}) ||
        !HasCode(dm.mpCodeAddr2, {"KIND1", "KIND2", "ID"}, basic, {"HSN", "TOWN", "VILL"}) ||
        IsEmptyField(basic, "ADDR"))
        return "Error_Check_Page1_3";
    if (!HasCode(dm.mpCodeAddr0, {"ID"}, basic, {"COMU_HSN"}) ||
        !HasCode(dm.mpCodeAddr1, {"KIND", "ID"}, basic, {"COMU_HSN", "COMU_TOWN"}) ||
        IsEmptyField(basic, "COMU_ADDR"))
        return "Error_Check_Page1_4";
    std::string email = FieldText(basic, "EMAIL");
    if (!IsEmptyText(email) && email.find('@') == std::string::npos)
        return "Error_Check_Page1_6";
    return {};
}

// An item page: its set, the required fields, the code field and the code
// table holding it, the keys of the two faults.
struct ItemPage {
    TMemoryParsing TdmZVRMain::*set;
    std::initializer_list<const char*> required;
    const char* codeField;
    TMemoryParsing TdmZVRMain::*codeTable;
    const char* codeKey;
    const char* emptyFault;
    const char* unknownCodeFault;
};

// The position sets the page number: entry 0 is page 1. Each code field is also among the required
// fields, so a blank code gets the empty fault, not the unknown one.
const ItemPage ItemPages[] = {
    {&TdmZVRMain::mpDepnt,
     {"NM", "IDN", "TITLE", "YR"},
     "TITLE",
     &TdmZVRMain::mpCodeDepntTtl,
     "ID",
     "Error_Check_Page2_1",
     "Error_Check_Page2_2"},
    {&TdmZVRMain::mpIncom,
     {"INCM_CODE0", "IDN", "INCM_AMT"},
     "INCM_CODE0",
     &TdmZVRMain::mpCodeIncom0,
     "KIND",
     "Error_Check_Page3_1",
     "Error_Check_Page3_2"},
    {&TdmZVRMain::mpDeduct,
     {"DED_TP", "IDN", "AMT"},
     "DED_TP",
     &TdmZVRMain::mpCodeDeduct,
     "ID",
     "Error_Check_Page4_1",
     "Error_Check_Page4_2"},
};

std::string ItemPageFault(TdmZVRMain& dm, const ItemPage& page) {
    TMemoryParsing& set = dm.*page.set;
    // Made before the first MoveTo, so that it holds the record that was current.
    TKeepRecNo keep(set);
    std::string fault;
    for (int i = 0; i < set.GetRecordCount(); ++i) {
        set.MoveTo(i);
        // Emptiness goes first, so a record with both faults reports this one. If record 0 lacks
        // its IDN and record 2 has an unknown code, the later unknownCodeFault replaces the
        // earlier key. A set without records passes.
        if (AnyEmpty(set, page.required))
            fault = page.emptyFault;
        else if (!HasCode(dm.*page.codeTable, {page.codeKey}, set, {page.codeField}))
            fault = page.unknownCodeFault;
    }
    return fault;
}

} // namespace

std::string PageFaultKey(TdmZVRMain& dm, int page) {
    if (page == 0)
        return BasicPageFault(dm);
    if (page >= 1 && page <= static_cast<int>(std::size(ItemPages)))
        return ItemPageFault(dm, ItemPages[page - 1]);
    return {};
}

int CheckAllPages(TdmZVRMain& dm, std::string& message) {
    // The message must come in empty: with text already in it no page is looked at and the result
    // is AllPagesPassed.
    for (int page = 0; page < PageCount && message.empty(); ++page) {
        std::string key = PageFaultKey(dm, page);
        if (!key.empty()) {
            message = GetMessageText(key);
            return page;
        }
    }
    return AllPagesPassed;
}
