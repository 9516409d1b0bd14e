#pragma once
// The rules of the start-up dialog that need no window: the step values of
// the identity methods, how a step advances, which page and controls a state
// shows, the action page by login and the fixed texts of the dialog's show.
#include <string>
#include <vector>

// The step of each identity method (see AdvanceStartUpStep).
struct TStartUpSteps {
    int HouseholdStep = 0; // 4 action page, 3 ID, 2 name, 1 household number, 0 query-code panels
    int CodePanel = 0;     // the query-code panel of step 0: 0 ID and household number, 1 birth date and code
    int CardStep = 0;      // 0 ID, 2 action page
    int CertStep = 0;      // 0 issuer, 2 name, 1 ID, 3 action page
    int HealthStep = 0;    // 0 ID, 1 action page, 2 name
};

// Moves the step of the login's method: household and 2D 4 → 3 → 2 → 1 and
// at 0 the query-code panel toggles; citizen card 0 → 2; financial
// certificate 0 → 2 → 1 → 3; health card 0 → 1 → 2. Other modes and last
// steps stay.
void AdvanceStartUpStep(TStartUpSteps& steps, int loginMode);

enum class TStartUpPage {
    FirstScreen,    // filing mode
    MethodPage,     // identity method
    IssuerPage,     // financial-certificate issuer
    CodePanel1,     // ID, household number and picture code
    CodePanel2,     // birth date and query code
    HouseholdEntry, // household number typed into edPassword
    NameEntry,      // name typed into edNM
    IDEntry,        // ID number typed into edPassword
    ActionPage,     // the nine first actions
};

TStartUpPage StartUpPageOf(const TStartUpSteps& steps, int loginMode);

// What a page shows: the object names of the controls made visible (every
// other control the page logic manages is hidden), the prompt of
// labStepHint and the control that takes the focus (empty: none).
struct TStartUpView {
    std::vector<std::string> shown;
    std::string prompt;
    std::string focus;
};
TStartUpView StartUpViewOf(TStartUpPage page);
// Every control the pages show or hide.
const std::vector<std::string>& StartUpPageControls();

// The action page by login: for each of the nine buttons whether it shows
// and whether it can be used, the notice lsbShowBtnMsg (empty: hidden) and
// whether button 8 takes the picture of button 1. `lastFileKnown`: a
// last-opened file of this login exists (card and certificate logins only).
struct TActionPageView {
    bool shown[9] = {};
    bool usable[9] = {};
    std::string notice;
    bool versionTakesLoadPicture = false;
};
TActionPageView ActionPageViewOf(int loginMode, bool lastFileKnown);

// "6.選擇讀取儲存的申報資料(例:*." + ext + ")".
std::string LoadFileCaption(const std::string& dataFileExt);

// The message of the dialog's show: the query and filing periods and the
// tax authority's web address.
std::string StartUpPeriodMessage(const std::string& webSite);
// The build-date label from the "Date" setting (yyymmdd): "106年05月18日製";
// empty when the setting is not seven digits.
std::string BuildDateCaption(const std::string& dateSetting);
// The deadline notices of internet and 2D filing and the household notice.
std::string InternetDeadlineNotice();
std::string BarcodeDeadlineNotice();
std::string HouseholdDataNotice();

// The picture code's alphabet: "2" to "9" and "A" to "Z" without "I" and "O".
inline constexpr char PictureCodeAlphabet[] = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
inline constexpr int PictureCodeAlphabetSize = 32;
