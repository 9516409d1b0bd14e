#pragma once
// The standard error text of a field check (UTF-8).
#include <string>
#include <string_view>

// "[" + label + "]", then "不可為空白", "格式錯誤" and "已有重複" for the flags
// that are set, joined by "且", then ", 請重新輸入！".
std::string FormatFieldError(std::string_view displayLabel, bool isEmpty, bool badFormat, bool duplicate);
