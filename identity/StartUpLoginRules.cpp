/*
 * Turns what the start-up login reads into decisions: card data into a name or ID, certificate
 * dates into a notice, and a module's result code into the next probe. The functions keep no
 * state. The probe functions form a circuit: AfterCAProbe can hand an issuer to an index above
 * 100, and AfterETaxProbe leads it back to the issuer's own index.
 */
#include "identity/StartUpLoginRules.h"

#include "helpers/TextEncodings.h"
#include "identity/CertIssuers.h"

#include <cstdio>
#include <cstdlib>

// "#0C03414243" gives length 3 from its characters "03", then the pairs 41, 42, 43, so "ABC". Each
// failed check returns the text unchanged.
std::string DecodeCardHolderName(const std::string& name) {
    if (name.size() < 5 || name[0] != '#' || HexDigit(name[3]) < 0 || HexDigit(name[4]) < 0)
        return name;
    const size_t length = static_cast<size_t>(HexDigit(name[3]) * 16 + HexDigit(name[4]));
    if (name.size() < 5 + 2 * length)
        return name;
    std::string bytes;
    for (size_t i = 0; i < length; ++i) {
        const int high = HexDigit(name[5 + 2 * i]);
        const int low = HexDigit(name[6 + 2 * i]);
        if (high < 0 || low < 0)
            return name;
        bytes += static_cast<char>(high * 16 + low);
    }
    return IsValidUtf8(bytes) ? bytes : name;
}

TCertValidityNotice CertValidityNoticeOf(int todayYMD, const std::string& notBefore, const std::string& notAfter) {
    if (notAfter.empty())
        return TCertValidityNotice::None;
    const long end = std::atol(notAfter.c_str());
    if (todayYMD <= end)
        return TCertValidityNotice::None;
    const long start = std::atol(notBefore.c_str());
    // Start 20190310 and end 20240310 differ by 5 years. On 20240601 the difference to the start
    // is 50291, so Renewable; on 20270401 it is 80091, so Expired.
    const bool fiveYears = end / 10000 - start / 10000 == 5;
    return fiveYears && todayYMD - start < 80000 ? TCertValidityNotice::Renewable : TCertValidityNotice::Expired;
}

std::string QueryBirthOf(bool beforeRepublic, const std::string& typed) {
    // "0050312" becomes "-050312". The min keeps substr from throwing on an empty text, which
    // gives "-".
    return beforeRepublic ? "-" + typed.substr(std::min<size_t>(1, typed.size()), 6) : typed;
}

TCertProbeStep AfterCAProbe(int index, const std::string& code, uint32_t result) {
    switch (result) {
    case 0: return {TCertProbeStep::Success, index, code};
    case 3016: return {TCertProbeStep::TryModule, 51, "01"};
    case 3017:
        if (index == 10)
            return {TCertProbeStep::TryModule, 101, "YUANTA-CA"};
        return {TCertProbeStep::Stay, index, code};
    case 3021:
        if (index == 34)
            return {TCertProbeStep::TryModule, 106, "Cathaysec"};
        return {TCertProbeStep::Stay, index, code};
    case 3022:
        if (index == 16)
            return {TCertProbeStep::TryModule, 103, "The Capital Group"};
        return {TCertProbeStep::Stay, index, code};
    default: return {TCertProbeStep::ShowError, index, code};
    }
}

TCertProbeStep AfterP7Probe(int index, const std::string& code, uint32_t result) {
    return {result == 0 ? TCertProbeStep::Success : TCertProbeStep::ShowError, index, code};
}

TCertProbeStep AfterETaxProbe(int index, const std::string& code, uint32_t result) {
    if (result == 0)
        return {TCertProbeStep::Success, index, code};
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", result);
    if (std::string(hex) != "0xE0000005")
        return {TCertProbeStep::ShowError, index, code};
    // Goes back with Stay, not TryModule: otherwise 10 and 101 could call each other without the
    // user pressing anything.
    int back = index;
    switch (index) {
    case 101: back = 10; break;
    case 102: back = 12; break;
    case 103: back = 16; break;
    case 106: back = 34; break;
    default: return {TCertProbeStep::Stay, index, code};
    }
    return {TCertProbeStep::Stay, back, CertIssuerCodeOf(back)};
}

std::string HealthCardIDOf(const std::string& basicData) {
    const size_t first = basicData.find(',');
    if (first == std::string::npos)
        return {};
    const size_t second = basicData.find(',', first + 1);
    // Without a second comma, npos as the count takes the rest of the text.
    return basicData.substr(first + 1, second == std::string::npos ? second : second - first - 1);
}

std::string HealthCardLoginLogLine(const std::string& idn) {
    return "使用者" + idn.substr(0, 6) + "****" + "登入成功";
}
