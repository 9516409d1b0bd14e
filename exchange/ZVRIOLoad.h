#pragma once
// The telephone texts of the return record file ("02-23456789#123") split
// into the fields of the basic record.
#include <string>
#include <string_view>

// The text before the first "-"; empty when there is none.
std::string PhoneAreaCode(std::string_view text);
// The text after the first "-" (all of it without one), at most 50
// characters, cut before the first "#".
std::string PhoneNumber(std::string_view text);
// The text after the first "#", at most 20 characters; empty without one.
std::string PhoneExtension(std::string_view text);
