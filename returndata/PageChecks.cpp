#include "returndata/PageChecks.h"

#include "helpers/CusDialog.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcSums.h"
#include "returndata/ZVRDataModule.h"

#include <vector>

namespace {

constexpr int PageCount = 4;

bool IsEmptyField(TMemoryParsing& set, const char* field) { return IsEmptyText(FieldText(set, field)); }

bool AnyEmpty(TMemoryParsing& set, std::initializer_list<const char*> fields) {
    for (const char* field : fields)
        if (IsEmptyField(set, field))
            return true;
    return false;
}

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

struct ItemPage {
    TMemoryParsing& set;
    std::initializer_list<const char*> required;
    TMemoryParsing& codeTable;
    const char* codeKey;
    const char* codeField;
    const char* emptyKey;
    const char* codeKeyMissing;
};

std::string ItemPageFault(const ItemPage& page) {
    TKeepRecNo keep(page.set);
    std::string fault;
    for (int i = 0; i < page.set.GetRecordCount(); ++i) {
        page.set.MoveTo(i);
        if (AnyEmpty(page.set, page.required))
            fault = page.emptyKey;
        else if (!HasCode(page.codeTable, {page.codeKey}, page.set, {page.codeField}))
            fault = page.codeKeyMissing;
    }
    return fault;
}

} // namespace

std::string PageFaultKey(TdmZVRMain& dm, int page) {
    switch (page) {
    case 0:
        return BasicPageFault(dm);
    case 1:
        return ItemPageFault({dm.mpDepnt,
                              {"NM", "IDN", "TITLE", "YR"},
                              dm.mpCodeDepntTtl,
                              "ID",
                              "TITLE",
                              "Error_Check_Page2_1",
                              "Error_Check_Page2_2"});
    case 2:
        return ItemPageFault({dm.mpIncom,
                              {"INCM_CODE0", "IDN", "INCM_AMT"},
                              dm.mpCodeIncom0,
                              "KIND",
                              "INCM_CODE0",
                              "Error_Check_Page3_1",
                              "Error_Check_Page3_2"});
    case 3:
        return ItemPageFault({dm.mpDeduct,
                              {"DED_TP", "IDN", "AMT"},
                              dm.mpCodeDeduct,
                              "ID",
                              "DED_TP",
                              "Error_Check_Page4_1",
                              "Error_Check_Page4_2"});
    default:
        return {};
    }
}

int CheckAllPages(TdmZVRMain& dm, std::string& message) {
    for (int page = 0; page < PageCount && message.empty(); ++page) {
        std::string key = PageFaultKey(dm, page);
        if (!key.empty()) {
            message = GetMessageText(key);
            return page;
        }
    }
    return AllPagesPassed;
}
