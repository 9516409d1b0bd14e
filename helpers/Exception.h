#pragma once
// Base of every exception the system raises. The text is UTF-8 and is what
// the user is shown.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// Declares an exception class E... derived from Base.
#define ZVR_DECLARE_EXCEPTION(Name, Base)                                                          \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
    }

ZVR_DECLARE_EXCEPTION(EConvertError, Exception);
ZVR_DECLARE_EXCEPTION(EOverflow, Exception);
ZVR_DECLARE_EXCEPTION(EVariantError, Exception);
ZVR_DECLARE_EXCEPTION(EZeroDivide, Exception);
// The user has been told already: a handler ends the step without a message
// of its own.
ZVR_DECLARE_EXCEPTION(EAbort, Exception);
