// The persons of a family member's imported file who also belong to the
// return, gathered in mpAllDepnts1 for the user's choice.
#include "exchange/ZVRIO.h"

#include "helpers/LogUtil.h"
#include "recordmodel/RecordText.h"
#include "returndata/ZVRDataModule.h"

namespace {

// A blank ID counts as nobody, so a return without a spouse adds no row for one.
bool IsPersonOfReturn(TdmZVRMain& dm, const std::string& idn) {
    return !idn.empty() && dm.mpAllDepnts.Locate({"IDN"}, {idn}, false);
}

// Appends the person; posted also when an exception leaves.
void AddImportPerson(TdmZVRMain& dm, const std::string& name, const std::string& idn) {
    TMemoryParsing& persons = dm.mpAllDepnts1;
    persons.Append();
    try {
        persons.SetFieldAsString("NM", name);
        persons.SetFieldAsString("IDN", idn);
    } catch (...) {
        // Posting before the rethrow ends the append, so the set is not left in the middle of it.
        // The row stays, with whatever fields were set by then.
        persons.Post();
        throw;
    }
    persons.Post();
}

std::string Trimmed(TRecordParsing& record, std::string_view field) {
    return std::string(TrimBlanks(record.GetFieldAsString(field)));
}

TRecordParsing& CurrentRecord(TFileDynaMultiParsing& file) {
    // The file object may have no record parser yet. The null is turned into an EParsingError
    // here, so callers can use the reference without a test.
    TRecordParsing* record = file.GetRecordParsing();
    if (!record)
        throw EParsingError("尚未設定RecordParsing, 無法讀取記錄.");
    return *record;
}

} // namespace

void TdmZVRIO::AddImportPayerAndSpouse() {
    AppendActionLog("讀取ZVR01資料");
    TRecordParsing& record = CurrentRecord(fdmpMain);
    // IDs are trimmed before they are compared and stored, while names go in as the record holds
    // them. Payer and spouse come from the same record, and either can be added without the other.
    const std::string payer = Trimmed(record, "IDN");
    if (IsPersonOfReturn(main_, payer))
        AddImportPerson(main_, record.GetFieldAsString("TAX_PAYER"), payer);
    const std::string spouse = Trimmed(record, "SPOUS_IDN");
    if (IsPersonOfReturn(main_, spouse))
        AddImportPerson(main_, record.GetFieldAsString("SPOUS"), spouse);
}

void TdmZVRIO::AddImportDependant() {
    AppendActionLog("讀取ZVR03資料");
    TRecordParsing& record = CurrentRecord(fdmpMain);
    const std::string idn = Trimmed(record, "IDN");
    if (IsPersonOfReturn(main_, idn))
        AddImportPerson(main_, record.GetFieldAsString("NM"), idn);
}
