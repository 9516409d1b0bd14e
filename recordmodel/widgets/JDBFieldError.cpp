/*
 * Builds the error text of a field check by joining the parts of the set flags in a fixed order.
 */
#include "recordmodel/widgets/JDBFieldError.h"

std::string FormatFieldError(std::string_view displayLabel, bool isEmpty, bool badFormat, bool duplicate) {
    std::string parts;
    auto add = [&parts](bool flag, std::string_view part) {
        if (!flag)
            return;
        // A joiner needs a part before it, so one flag alone gives no "且".
        if (!parts.empty())
            parts += "且";
        parts += part;
    };
    add(isEmpty, "不可為空白");
    add(badFormat, "格式錯誤");
    add(duplicate, "已有重複");
    return "[" + std::string(displayLabel) + "]" + parts + ", 請重新輸入！";
}
