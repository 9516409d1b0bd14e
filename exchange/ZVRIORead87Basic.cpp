// The basic data ("ZVR01") and the refund account ("ZVR02") of a file of
// the older interchange format.
#include "exchange/ZVRIORead87.h"

#include "exchange/ZVRIOLoad.h"
#include "exchange/ZVRIOReadFields.h"
#include "helpers/LogUtil.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

using namespace zvrio_read;

// Takes one ZVR01 or ZVR02 record at a time into the current records of the return, each set
// through its own TRecordEdit that ends with Post. The basic data goes first, in a block of its
// own that closes the edit before the other sets are touched. The year read at the top decides
// whether PFN is kept and goes back to the caller.
int ReadOlderBasicData(TdmZVRMain& dm, const TRecordParsing& r) {
    AppendActionLog("讀取ZVR01資料");
    const int year = TextToIntDef0(Trimmed(r, "YR"));
    TMemoryParsing& basic = dm.mpBasic;
    {
        TRecordEdit edit(basic);
        for (const char* name :
             {"TAX_PAYER", "IDN", "SPOUS", "SPOUS_IDN", "HSN", "TOWN", "VILL", "ADDR", "RENT", "COMU_HSN",
              "COMU_TOWN", "COMU_VILL", "EMAIL", "NMCODE", "SPOUSCODE", "ADDRCODE", "COMU_ADDRCODE"})
            Put(basic, name, Field(r, name));
        for (const char* name : {"BIRTH", "SPOUS_BIRTH", "LIN", "COMU_LIN"})
            PutInteger(basic, name, r, name);
        // The source field is called COMU here, so it cannot join the loop of equal names above.
        Put(basic, "COMU_ADDR", Trimmed(r, "COMU"));
        PutTelephones(basic, Trimmed(r, "TEL_D"), Trimmed(r, "TEL_N"));
        // Tests the values just put, so it must follow both loops: a spouse with a name but no ID,
        // or the reverse, loses name, ID and birth date together.
        if (TrimmedField(basic, "SPOUS").empty() || TrimmedField(basic, "SPOUS_IDN").empty())
            for (const char* name : {"SPOUS", "SPOUS_IDN", "SPOUS_BIRTH"})
                Put(basic, name, "");
        edit.Post();
    }
    if (year == 105) {
        TRecordEdit upload(dm.mpUploadData);
        Put(dm.mpUploadData, "PFN", Field(r, "PFN"));
        upload.Post();
    }
    TRecordEdit totals(dm.mpDeductTotal);
    for (const char* name : {"PROP", "SAVING", "DISAB", "EDU"})
        Put(dm.mpDeductTotal, name, Field(r, name));
    totals.Post();
    return year;
}

void ReadOlderAccount(TdmZVRMain& dm, const TRecordParsing& r) {
    AppendActionLog("讀取ZVR02資料");
    TRecordEdit edit(dm.mpTmpUpload);
    for (const char* name : {"IDN", "BANK_TP", "BANK", "ACCT_NO", "ACCT_TP"})
        Put(dm.mpTmpUpload, name, Field(r, name));
    edit.Post();
}
