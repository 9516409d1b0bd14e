/*
 * Works on the text of a card authorisation's reply by plain searching, without parsing it as
 * markup. A missing key or "=" is no error: the value comes back empty, or the message unchanged.
 */
#include "identity/widgets/CreditCardRules.h"

#include "helpers/ZVRLib.h"

#include <algorithm>
#include <cctype>

std::string ExtractMsgValue(const std::string& message, const std::string& key) {
    const size_t at = message.find(key);
    if (at == std::string::npos)
        return {};
    const size_t equals = message.find('=', at);
    if (equals == std::string::npos)
        return {};
    const size_t end = message.find_first_of("&<", equals + 1);
    // In "<msg>command=0&desc=x</msg>" the key "command" has its "=" at 12 and the "&" at 14, so
    // 14 - 12 - 1 = 1 character, "0", is taken.
    return message.substr(equals + 1, end == std::string::npos ? std::string::npos : end - equals - 1);
}

std::string CreditDateText(const std::string& approveDateTime) {
    const std::string text(TrimSpaces(approveDateTime));
    // Twelve leading digits are required before stoi runs, so it cannot throw on letters; whatever
    // follows them is ignored.
    if (text.size() < 12 ||
        !std::all_of(text.begin(), text.begin() + 12, [](unsigned char c) { return std::isdigit(c); }))
        return {};
    // "201706011230" gives 2017 - 1911 = 106 and so "106年06月01日12時30分"; month, day and time keep
    // their leading zeros.
    return std::to_string(std::stoi(text.substr(0, 4)) - 1911) + "年" + text.substr(4, 2) + "月" +
           text.substr(6, 2) + "日" + text.substr(8, 2) + "時" + text.substr(10, 2) + "分";
}

std::string MaskedCreditMessage(const std::string& message) {
    const size_t at = message.find("cid");
    if (at == std::string::npos)
        return message;
    const size_t equals = message.find('=', at);
    if (equals == std::string::npos)
        return message;
    size_t end = message.find_first_of("&<", equals + 1);
    if (end == std::string::npos)
        end = message.size();
    std::string masked = message;
    // Digits are counted rather than characters, so separators stay: "1234-5678" has 8 digits,
    // four are starred and "****-5678" remains. A value with four digits or fewer is left as it
    // is.
    size_t digitsLeft = static_cast<size_t>(std::count_if(masked.begin() + static_cast<long>(equals) + 1,
                                                          masked.begin() + static_cast<long>(end),
                                                          [](unsigned char c) { return std::isdigit(c); }));
    for (size_t i = equals + 1; i < end && digitsLeft > 4; ++i)
        if (std::isdigit(static_cast<unsigned char>(masked[i]))) {
            masked[i] = '*';
            --digitsLeft;
        }
    return masked;
}
