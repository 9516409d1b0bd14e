#include "helpers/InputPassword.h"

#include "helpers/LogUtil.h"
#include "helpers/UserInterface.h"

#include <exception>

namespace {

// Without the blanks and control characters at either end.
std::string TrimmedText(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace

std::optional<std::string> InputPassword(int mode) {
    try {
        auto typed = UI().PromptPassword(mode);
        if (!typed)
            return std::nullopt;
        return TrimmedText(*typed);
    } catch (const std::exception& error) {
        AppendActionLog("密碼對話框失敗: " + std::string(error.what()));
        return std::nullopt;
    }
}
