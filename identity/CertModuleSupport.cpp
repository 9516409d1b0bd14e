/*
 * Holds the steps shared around certificate components: reporting one that is not registered,
 * reading a file as text and telling of a failed read.
 */
#include "identity/CertModuleSupport.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "platform/ComObj.h"

bool CheckCertComponentRegistered(const std::string& progID) {
    if (ProgIDRegistered(progID))
        return true;
    ShowMsgInfo(CertComponentNotRegisteredText);
    AppendActionLog("金融憑證元件(" + progID + ")未註冊");
    return false;
}

std::string CertFileText(const std::string& fileName) {
    const std::string bytes = ReadFileBytes(fileName);
    // Without a zero byte find gives npos, and substr then takes the whole file.
    return Cp950ToUtf8(std::string_view(bytes).substr(0, bytes.find('\0')));
}

void ShowCertReadError() {
    MessageRequest request;
    request.style = MessageStyle::SystemBox;
    request.kind = MessageKindInformation;
    request.text = "讀取憑證錯誤";
    UI().ShowMessage(request);
}
