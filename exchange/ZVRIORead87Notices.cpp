// The restriction notices ("ZVR14") of a file of the older interchange
// format: a message by the kind of restriction and whose it is.
#include "exchange/ZVRIORead87.h"

#include "exchange/ZVRIOReadFields.h"
#include "helpers/CusDialog.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

using namespace zvrio_read;

void ShowOlderRestriction(TdmZVRMain& dm, const TRecordParsing& record) {
    const std::string idn = Trimmed(record, "IDN");
    const std::string kind = Trimmed(record, "type");
    dm.mpBasic.First();
    const bool payer = idn == TrimmedField(dm.mpBasic, "IDN");
    const bool spouse = !payer && idn == TrimmedField(dm.mpBasic, "SPOUS_IDN");
    const char* key = nullptr;
    if (kind == "1")
        key = payer || spouse ? "Hint_Startup_status" : "Hint_Startup_status2";
    else if (kind == "5")
        key = payer    ? "Hint_Startup_status_Payer"
              : spouse ? "Hint_Startup_status_Spous"
                       : "Hint_Startup_status_Depnt";
    if (key)
        ShowMsgInfo(key);
}
