// The operation of the module that this build does not have yet: the
// on-line version check. It fails the way a failed run of it does, with a
// log line.
#include "exchange/ZVRIO.h"

#include "helpers/LogUtil.h"

std::string TdmZVRIO::CheckVersion() {
    AppendActionLog("檢查版本失敗: 此版本無法連線檢查最新版本");
    return {};
}
