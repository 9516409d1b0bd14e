#include "helpers/InputPassword.h"

#include "helpers/LogUtil.h"
#include "helpers/UserInterface.h"
#include "helpers/ZVRLib.h"

#include <exception>

std::optional<std::string> InputPassword(int mode) {
    try {
        auto typed = UI().PromptPassword(mode);
        if (!typed)
            return std::nullopt;
        return std::string(TrimBlanks(*typed));
    } catch (const std::exception& error) {
        AppendActionLog("密碼對話框失敗: " + std::string(error.what()));
        return std::nullopt;
    }
}
