#include "returndata/SaleRepurchase.h"

#include "returndata/CalcRecordAccess.h"

#include <string>

namespace {

std::string Trim(std::string_view text) { return std::string(TrimText(text)); }

// The income item of that Seqno becomes current: the current record when it
// holds it (items read from another program's file may share number 0),
// else the item found by its number.
bool LocateSaleItem(TMemoryParsing& incom, std::string_view seqno) {
    if (Trim(seqno).empty() || incom.GetRecordCount() == 0)
        return false;
    const int number = TextToIntDef0(seqno);
    if (incom.GetRecNo() >= 0 && FieldInteger(incom, "Seqno") == number)
        return true;
    return number != 0 && incom.Locate({"Seqno"}, {std::to_string(number)}, true);
}

} // namespace

bool LocateRehouseRecord(TMemoryParsing& rehouse, std::string_view imcomSeqno) {
    // Number 0 marks the records entered on the repurchase page itself.
    if (TextToIntDef0(imcomSeqno) == 0)
        return false;
    return rehouse.Locate({"ImcomSeqno"}, {Trim(imcomSeqno)}, true);
}

bool DeleteRehouseRecord(TMemoryParsing& rehouse, std::string_view imcomSeqno) {
    if (!LocateRehouseRecord(rehouse, imcomSeqno))
        return false;
    rehouse.Delete();
    return true;
}

void WithdrawSaleRepurchase(TMemoryParsing& incom, TMemoryParsing& rehouse, std::string_view seqno) {
    DeleteRehouseRecord(rehouse, seqno);
    if (!LocateSaleItem(incom, seqno))
        return;
    if (TrimmedField(incom, "RebuyChk") == "0")
        return;
    incom.Edit();
    PutText(incom, "RebuyChk", "0");
    incom.Post();
}
