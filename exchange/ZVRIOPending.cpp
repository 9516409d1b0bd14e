// The operations of the module that this build does not have yet: writing
// return files and importing a family member's file. Each fails the way a
// failed run of it does, with a log line.
#include "exchange/ZVRIO.h"

#include "helpers/LogUtil.h"

bool TdmZVRIO::SaveFile(const std::string& path, bool) {
    AppendActionLog("寫入資料失敗: 此版本無法寫入申報資料檔\"" + path + "\"");
    return false;
}

bool TdmZVRIO::ImportFile(const std::string& path) {
    AppendActionLog("匯入資料失敗: 此版本無法匯入申報資料檔\"" + path + "\"");
    return false;
}
