#pragma once
// The plain rules of the credit-card dialog: the values of the
// authorisation's result message, its date text, and the message with the
// card number masked for the action log.
#include <string>

// The value of `key` in "<msg>command=0&desc=...</msg>": from the first
// occurrence of the key, the characters after the first "=" up to the next
// "&" or "<"; empty when the key is missing.
std::string ExtractMsgValue(const std::string& message, const std::string& key);
// "YYYYMMDDhhmm" as (YYYY - 1911) + "年" + MM + "月" + DD + "日" + hh + "時" + mm + "分";
// empty for a blank or shorter text.
std::string CreditDateText(const std::string& approveDateTime);
// The message with every digit of the value of "cid" but the last four as "*".
std::string MaskedCreditMessage(const std::string& message);
