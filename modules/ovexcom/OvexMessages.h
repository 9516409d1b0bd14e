#pragma once
// The messages of the e-tax signing object: its own codes in traditional
// Chinese (1028) and English, the platform codes the module passes on in the
// same two languages, and the service line.
#include <cstdint>
#include <string>

inline constexpr uint16_t LangChinese = 1028;
inline constexpr uint16_t LangEnglish = 1033;

// The message of the code in the language (LangChinese or another),
// followed by the service line when a service number is set; at most 1023
// UTF-16 characters.
std::string OvexErrorMessage(uint32_t code, uint16_t language, const std::string& serviceNumber);
