#include "exchange/ZVRServerExchange.h"

#include "exchange/ServerAddresses.h"
#include "exchange/ServerReplies.h"
#include "exchange/ZVRTransport.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/LogUtil.h"
#include "helpers/UserInterface.h"
#include "helpers/ZVRLoginState.h"
#include "recordmodel/RecordText.h"
#include "returndata/ZVRDataModule.h"

namespace {

const char* const VersionRequestPath = "/zvr/zvrversion10";
const char* const HouseholdRequestPath = "/zvr/zvr_houhld";

// Digits and commas only, blanks and line ends at either end aside (a
// reply of commas alone too).
bool IsVersionReply(std::string_view reply) {
    if (reply.empty())
        return false;
    std::string digits;
    for (char c : reply)
        if (c != ',')
            digits += c;
    for (char c : TrimBlanks(digits))
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

std::string FormValue(std::string_view value) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (char c : value) {
        unsigned char b = static_cast<unsigned char>(c);
        if (c == '%' || c == '&' || c == '=' || b < 0x20 || b == 0x7F) {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

void TZVRServerExchange::PostRequest(const std::string& URL, const std::string& Body, std::string& Reply) {
    TPostSettings settings;
    settings.proxyHost = ProxyHostSetting;
    settings.proxyPort = ProxyPortSetting;
    settings.extraCAFile = ServerAddresses.ExtraCAFile;
    settings.helpPage = ServerAddresses.ConnectionHelpPage;
    settings.systemNotice = OldSystemNotice;
    Reply = PostToServer(URL, Body, settings);
}

std::string TZVRServerExchange::CheckVersion() {
    AppendActionLog("檢查版本起始");
    Cancelled = false;
    std::string reply;
    try {
        PostRequest(TaxServerURL(VersionRequestPath), "", reply);
    } catch (const std::exception& e) {
        ShowMsgInfo(e.what());
        return {};
    }
    // A click on the wait box's abort button made during the request.
    UI().ProcessPendingEvents();
    AppendActionLog("檢查版本回傳：" + ReplyLogExcerpt(reply));
    if (IsVersionReply(reply)) {
        AppendActionLog("檢查版本成功");
        return reply;
    }
    ShowMsgInfo("目前無法透過網路檢查最新版次！");
    AppendActionLog(Cancelled ? "檢查版本作業被使用者取消." : "檢查版本失敗.");
    return {};
}

int TZVRServerExchange::CheckHousehold(bool InDialog) {
    if (TrimBlanks(HouseholdNo).empty())
        return -1;
    if (HouseholdChecked)
        return 0;
    const std::string body =
        "idn=" + FormValue(LoginHouseholdIDN) + "&houhldPfn=" + FormValue(HouseholdNo) + "&certTp=1";
    std::string reply;
    try {
        PostRequest(TaxServerURL(HouseholdRequestPath), body, reply);
    } catch (const std::exception& e) {
        throw ENetError(e.what() + std::string("\n\r") + OldSystemNotice);
    }
    const std::string code(
        TrimBlanks(ReplyValue(FindReplyKey(reply, "result_id=", ReplyItem), reply, ReplyItem)));
    if (code == "0")
        return 0;
    const std::string text =
        Cp950ToUtf8(ReplyValue(FindReplyKey(reply, "result_data=", ReplyItem), reply, ReplyItem));
    if (InDialog && HouseholdCheckLabel)
        HouseholdCheckLabel(text);
    else
        ShowMsgInfo(text);
    return code.empty() ? 1 : -1;
}
