#pragma once
// The rules of the proxy settings program: what its dialog shows, what its
// keys and buttons do, and what it writes to "SetProxy.ini" beside the
// program (section "ProxyDeta", keys "ProxyIP" and "ProxyPort").
#include <functional>
#include <optional>
#include <string>

// The editors of the dialog (UTF-8).
struct TProxyFields {
    bool etherNet = false; // rbtnEtherNet checked, else rbtnDialup
    std::string host;      // edProxyIP
    std::string port;      // edProxyPort
};

// The two layouts: the fields shown or hidden, the top of both buttons and
// the window's height.
struct TProxyLayout {
    bool fieldsVisible;
    int buttonsTop;
    int height;
};
TProxyLayout ProxyLayout(bool fieldsVisible);

// The dialog opens on the local-network choice when both values are set.
TProxyFields OpeningFields(const std::string& host, const std::string& port);
// A typed character the port takes: a digit or a control character.
bool AcceptPortCharacter(char32_t character);
// What the editors hold after the dialog closed: emptied on the dial-up choice.
TProxyFields ClosedFields(TProxyFields fields);
// The message that keeps the dialog open after OK; nullopt when the values
// may be stored (a valid host, and a valid port or none).
std::optional<std::string> ProxyFieldsError(const TProxyFields& fields);

struct TProxyValues {
    std::string host;
    std::string port;
};
// The values to write: after OK the edited ones as typed (both empty when
// the host is), after Cancel the ones read.
TProxyValues ValuesToWrite(bool ok, const TProxyValues& read, const TProxyFields& closed);
std::string ProxyLogLine(const TProxyValues& values);

// The whole work of the program: reads "SetProxy.ini" in `folder` (ending
// in "/"), shows the dialog (`showDialog` answers the closed editors after
// OK, nullopt after Cancel), writes both keys and logs them. A file that
// cannot be written raises EIniFileException.
void EditProxySettings(const std::string& folder,
                       const std::function<std::optional<TProxyFields>(const TProxyFields& opening)>& showDialog);
