/*
 * Turns stored settings, the version reply and the clock into the decisions of the start. Version
 * and date are handled as digit texts throughout: stored values pass through a trim and a digit
 * check, and comparison works on the text itself, so length cannot overflow it. Settings are
 * reached only through the caller's functions, and the two fill-in functions write back a value
 * they find missing.
 */
#include "mainwindow/ZvrWinRules.h"

#include "helpers/FormatText.h"
#include "helpers/ZVRLib.h"

#include <algorithm>

namespace {

constexpr const char* TLSMsgSetting = "TLSMsg";
constexpr const char* VersionSetting = "Version";
constexpr const char* DateSetting = "Date";

std::string_view WithoutLeadingZeros(std::string_view digits) {
    size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

std::string ReadTrimmed(const TSettingsAccess& settings, const std::string& name) {
    return std::string(TrimSpaces(settings.Read(name)));
}

// The stored value, or empty when it is missing or not all digits.
std::string ReadDigits(const TSettingsAccess& settings, const std::string& name) {
    // A blank value returns empty without a log line; only a value with other characters is noted,
    // and Log may be left unset. Nothing is written here, so the caller must store the
    // replacement.
    std::string value = ReadTrimmed(settings, name);
    if (!value.empty() && !IsDigitText(value)) {
        if (settings.Log)
            settings.Log("設定值 " + name + " 不是數字，已重新寫入: " + value);
        return {};
    }
    return value;
}

} // namespace

std::string VersionDigits(std::string_view versionText) {
    std::string digits(versionText);
    if (size_t point = digits.find('.'); point != std::string::npos)
        digits.erase(point, 1);
    return digits;
}

bool IsDigitText(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int CompareDigitTexts(std::string_view a, std::string_view b) {
    a = WithoutLeadingZeros(a);
    b = WithoutLeadingZeros(b);
    // Without leading zeros the longer text is the larger number, and equal lengths compare
    // character by character: "0999" against "1000" becomes 3 digits against 4, giving -1.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

TVersionReply JudgeVersionReply(std::string_view reply, std::string_view storedVersion,
                                std::string_view releaseDate) {
    std::string digits(TrimSpaces(reply));
    std::erase(digits, ',');
    if (digits.empty())
        return TVersionReply::NoAnswer;
    if (!IsDigitText(digits))
        return TVersionReply::Unreadable;
    // The version comes first and so outweighs the date, as long as both dates have the same
    // length. Stored "1430" and "1060518" give 14301060518; the reply "1430,1060519" becomes
    // 14301060519 and is Newer.
    std::string installed = std::string(storedVersion) + std::string(releaseDate);
    return CompareDigitTexts(digits, installed) > 0 ? TVersionReply::Newer : TVersionReply::Current;
}

bool FillInTLSMsg(const TSettingsAccess& settings) {
    if (!ReadTrimmed(settings, TLSMsgSetting).empty())
        return false;
    settings.Write(TLSMsgSetting, "True");
    return true;
}

TInstalledRelease FillInVersionSettings(const TSettingsAccess& settings, const std::string& programDigits) {
    TInstalledRelease release{ReadDigits(settings, VersionSetting), {}};
    if (release.version.empty()) {
        release.version = programDigits;
        settings.Write(VersionSetting, programDigits);
        // The date belongs to the version, so a date left from before is overwritten too. This
        // must precede the read of the date below, which then picks up the new value.
        settings.Write(DateSetting, DefaultReleaseDate);
    }
    release.releaseDate = ReadDigits(settings, DateSetting);
    if (release.releaseDate.empty()) {
        release.releaseDate = DefaultReleaseDate;
        settings.Write(DateSetting, release.releaseDate);
    }
    return release;
}

// Both paths are relative, so the script has to run in the program folder. Its last line deletes
// the script by name, which must stay equal to RunScriptName.
std::string RunScriptText() { return "./update\nrm -f run.sh\n"; }

TDateTime FilingSeasonLastDay() { return EncodeDate(2017, 6, 1); }

// The time of day is dropped first; otherwise any moment after midnight on 1 June would already
// count as past the season.
bool IsAfterFilingSeason(TDateTime now) { return DateOf(now) > FilingSeasonLastDay(); }

std::string FilingSeasonLastDayText() {
    DateParts last = DecodeDate(FilingSeasonLastDay());
    return Format("%d年%d月%d日", {last.year - ROCYearOffset, last.month, last.day});
}
