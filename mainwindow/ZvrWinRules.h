#pragma once
// The rules of the program's start that need no window: the version digits,
// the comparison with the tax server's version reply, the settings the start
// fills in, the hand-off script to the updater and the end of the filing
// season.
#include "helpers/DateTime.h"

#include <functional>
#include <string>
#include <string_view>

// The release date written when none is stored: 18 May 106.
inline constexpr const char* DefaultReleaseDate = "1060518";

// The version text of GetVersionText without its first point ("14.30" gives "1430").
std::string VersionDigits(std::string_view versionText);

// True for a non-empty text of the digits 0-9 only.
bool IsDigitText(std::string_view text);

// Two digit texts compared as the numbers they write, of any length: below
// 0, 0 or above 0 as a is smaller than, equal to or greater than b.
int CompareDigitTexts(std::string_view a, std::string_view b);

// What the version reply says of the installed release.
enum class TVersionReply {
    NoAnswer,   // empty, or commas only: the check failed and was reported
    Unreadable, // something other than digits and commas
    Current,    // not newer than the stored version and date
    Newer,      // a newer version, or a later date of the same version
};
// The reply with its blanks at both ends and every comma removed, compared
// with the stored version digits followed by the stored release date.
TVersionReply JudgeVersionReply(std::string_view reply, std::string_view storedVersion,
                                std::string_view releaseDate);

// The settings of the start, read and written by name.
struct TSettingsAccess {
    std::function<std::string(const std::string& name)> Read;
    std::function<void(const std::string& name, const std::string& value)> Write;
    // Notes a stored value that could not be used.
    std::function<void(const std::string& text)> Log;
};

// "TLSMsg": true when it was missing, in which case it is now written "True"
// and the connection-settings notice is due.
bool FillInTLSMsg(const TSettingsAccess& settings);

// "Version" and "Date": a missing "Version" is written with the program's
// digits and then "Date" with the default date; a missing "Date" is written
// with the default date. A stored value that is not all digits counts as
// missing and is logged.
struct TInstalledRelease {
    std::string version;     // the version digits in force
    std::string releaseDate; // ReleaseDate
};
TInstalledRelease FillInVersionSettings(const TSettingsAccess& settings, const std::string& programDigits);

// The hand-off script to the updater, written beside the program.
inline constexpr const char* RunScriptName = "run.sh";
std::string RunScriptText();

// The last day of the filing season: 1 June 2017.
TDateTime FilingSeasonLastDay();
// True from the day after the last day of the season on.
bool IsAfterFilingSeason(TDateTime now);
// The last day as the system writes it: "106年6月1日".
std::string FilingSeasonLastDayText();
