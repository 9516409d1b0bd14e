// A dependant ("ZVR03") of a file of the older interchange format.
#include "exchange/ZVRIORead87.h"

#include "exchange/ZVRIOReadFields.h"
#include "helpers/LogUtil.h"
#include "returndata/ZVRDataModule.h"

using namespace zvrio_read;

// Text fields go over untrimmed, while YR becomes an integer or stays empty when blank. If filling
// throws, the destructor of added still posts the row as far as it was filled.
void ReadOlderDependant(TdmZVRMain& dm, const TRecordParsing& r) {
    AppendActionLog("讀取ZVR03資料");
    TMemoryParsing& depnt = dm.mpDepnt;
    TAppendedRecord added(depnt);
    for (const char* name : {"NM", "NMCODE", "IDN", "TITLE", "SCHL", "RESD", "EXEMP"})
        Put(depnt, name, Field(r, name));
    PutInteger(depnt, "YR", r, "YR");
    Put(depnt, "NOML", "");
    added.Post();
}
