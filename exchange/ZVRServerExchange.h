#pragma once
// The tax-server side of the return-file module TdmZVRIO: posting a request
// to the tax server, the abort flag of the wait box, the version check and
// the household check. TdmZVRIO takes these members over as they stand.
#include <functional>
#include <string>
#include <string_view>

// The form-body value as it is sent: "%", "&", "=" and control bytes
// percent-encoded, every other byte as it stands, so a typed value cannot
// add fields of its own.
std::string FormValue(std::string_view value);

class TZVRServerExchange {
public:
    // Set by CancelRequest, the abort handler of the wait box around a
    // request; cleared by the requests that read it.
    bool Cancelled = false;
    void CancelRequest() { Cancelled = true; }

    // The household dialog's message label while that dialog is shown; a
    // check made from the dialog writes the server's text there.
    std::function<void(const std::string& text)> HouseholdCheckLabel;

    // Posts the body to the full https URL (PostToServer, exchange/ZVRTransport.h)
    // through the proxy of the settings, trusting the extra CA file of the
    // address settings; Reply is assigned only after a complete reply.
    void PostRequest(const std::string& URL, const std::string& Body, std::string& Reply);

    // The tax server's version reply ("105,1060518"): digits and commas
    // only, else empty after telling the user why. Never raises.
    std::string CheckVersion();

    // Whether the tax server knows HouseholdNo as the household of
    // LoginHouseholdIDN: 0 yes (or HouseholdChecked already), -1 no number or
    // rejected (the server's text shown: in the dialog's label when
    // InDialog, else in a message), 1 no result in the reply. A failed
    // request raises ENetError.
    int CheckHousehold(bool InDialog);
};
