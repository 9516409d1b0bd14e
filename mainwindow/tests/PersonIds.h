#pragma once
// Valid and invalid ID numbers of every kind for the tests, completed by
// the check routines themselves.
#include "helpers/IdentityChecks.h"

#include <stdexcept>
#include <string>

// The first number "prefix" + one digit that the check accepts.
template <class Check> std::string WithCheckDigit(const std::string& prefix, Check check) {
    for (char digit = '0'; digit <= '9'; ++digit)
        if (check(prefix + digit))
            return prefix + digit;
    throw std::logic_error("no check digit for " + prefix);
}

inline std::string ValidIDN(const std::string& nine) {
    return WithCheckDigit(nine, [](const std::string& id) { return IsValidIDN(id); });
}
inline std::string ValidARC(const std::string& nine) {
    return WithCheckDigit(nine, [](const std::string& id) { return IsValidARC(id); });
}
// The national-ID form with a wrong check digit.
inline std::string BadCheckIDN(const std::string& nine) {
    const std::string good = ValidIDN(nine);
    std::string bad = good;
    bad.back() = good.back() == '9' ? '0' : static_cast<char>(good.back() + 1);
    return bad;
}
inline std::string BadCheckARC(const std::string& nine) {
    const std::string good = ValidARC(nine);
    std::string bad = good;
    bad.back() = good.back() == '9' ? '0' : static_cast<char>(good.back() + 1);
    return bad;
}
