/*
 * Holds the decisions behind the proxy dialog and the round trip through SetProxy.ini.
 * EditProxySettings reads host and port, passes them through OpeningFields to the dialog callback,
 * lets ValuesToWrite choose the outcome, then writes and logs it. The file holds CP950, the rest
 * works in UTF-8.
 */
#include "updater/proxywiz/ProxyWizRules.h"

#include "helpers/Cp950.h"
#include "helpers/LogUtil.h"
#include "platform/IniFile.h"
#include "platform/ProxySettings.h"

namespace {
const char* const kSection = "ProxyDeta";
} // namespace

TProxyLayout ProxyLayout(bool fieldsVisible) {
    return fieldsVisible ? TProxyLayout{true, 170, 229} : TProxyLayout{false, 88, 147};
}

// The switch starts on only when both values are present; a host without a port opens with it off.
TProxyFields OpeningFields(const std::string& host, const std::string& port) {
    return {!host.empty() && !port.empty(), host, port};
}

// Codes below 32 pass so that control keys such as backspace (8) keep working.
bool AcceptPortCharacter(char32_t character) { return character < 32 || (character >= '0' && character <= '9'); }

TProxyFields ClosedFields(TProxyFields fields) {
    if (!fields.etherNet) {
        fields.host.clear();
        fields.port.clear();
    }
    return fields;
}

std::optional<std::string> ProxyFieldsError(const TProxyFields& fields) {
    // An empty host is accepted as no proxy, whatever the port holds.
    if (!fields.etherNet || fields.host.empty())
        return std::nullopt;
    if (!ValidProxyHost(fields.host) || (!fields.port.empty() && !ValidProxyPort(fields.port)))
        return "代理伺服器的網址或連接埠不正確，請重新輸入！";
    return std::nullopt;
}

TProxyValues ValuesToWrite(bool ok, const TProxyValues& read, const TProxyFields& closed) {
    if (!ok)
        return read;
    // Without a host the port is dropped too: "" with "8080" writes two empty values.
    if (closed.host.empty())
        return {};
    return {closed.host, closed.port};
}

std::string ProxyLogLine(const TProxyValues& values) {
    return "設定ProxyIP=" + values.host + ", ProxyPort=" + values.port;
}

void EditProxySettings(const std::string& folder,
                       const std::function<std::optional<TProxyFields>(const TProxyFields& opening)>& showDialog) {
    TIniFile ini(folder + "SetProxy.ini");
    const TProxyValues read{Cp950ToUtf8(ini.ReadString(kSection, "ProxyIP", "")),
                            Cp950ToUtf8(ini.ReadString(kSection, "ProxyPort", ""))};
    const std::optional<TProxyFields> closed = showDialog(OpeningFields(read.host, read.port));
    // An empty result means cancelled: the values read are written back and logged unchanged.
    const TProxyValues values = ValuesToWrite(closed.has_value(), read, closed.value_or(TProxyFields{}));
    ini.WriteString(kSection, "ProxyIP", Utf8ToCp950(values.host));
    ini.WriteString(kSection, "ProxyPort", Utf8ToCp950(values.port));
    AppendActionLog(ProxyLogLine(values));
}
