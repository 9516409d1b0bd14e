#pragma once
// The login steps of the start-up dialog's "下一步": each press looks at the
// login mode and the step of its method, checks what was entered, talks to
// the card and certificate front-ends, and stays with a message, moves on,
// or closes the dialog.
//
// The program plugs it in as the dialog's login step:
//     hooks.LoginStep = StartUpLogin();
#include "helpers/DateTime.h"

#include <functional>
#include <optional>
#include <string>

class TfrmStartUp;

struct TStartUpLoginServices {
    // Today (the filing deadline, the certificate's validity).
    std::function<TDateTime()> Today;
    // Settings of the current user's key ("PactAgree-" + ID).
    std::function<std::string(const std::string& name)> ReadSetting;
    std::function<void(const std::string& name, const std::string& value)> WriteSetting;
    // The terms dialog: true agreed, false refused, nullopt not shown.
    std::function<std::optional<bool>()> ShowTerms;
    // Empties the record sets of the return.
    std::function<void()> ClearRecords;
    // The household check, not from the household dialog: 0, -1 or 1.
    std::function<int()> CheckHousehold;
    // Reads the last-opened return data file of this login.
    std::function<void()> ReadLastOpenPath;
};

// Fills the services left empty: the clock, dmZVRMain's settings and
// record sets, ShowStartDoc, the household check of the return-file module
// (CheckHouseholdFunction when set) and LoadLastOpenPath.
TStartUpLoginServices WithDefaultServices(TStartUpLoginServices services);

// The login step over the services.
std::function<void(TfrmStartUp&)> StartUpLogin(TStartUpLoginServices services = {});

// The question of a barcode filing, at the login and before the barcode
// return is made: "Hint_upload_2D" with Yes "改用網路申報", No "不使用網路申報"
// and Retry "網路申報好處多"; the modal result.
int AskUpload2D();
