/*
 * Asks for a password through the user interface and settles which one a file gets.
 * SettleFilePassword takes its answer from FilePassword, the dialog or the ID number, and may
 * write it back to FilePassword, which later calls then start from. Throughout, nullopt means
 * cancelled or failed, and an empty text means that no password was given.
 */
#include "helpers/InputPassword.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/LogUtil.h"
#include "helpers/UserInterface.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"

#include <exception>

namespace {

// Without the blanks and control characters at either end.
std::string TrimmedText(std::string_view text) {
    // The cast keeps bytes from 0x80 up, as in UTF-8 Chinese, from comparing as negative and being
    // trimmed.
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

bool IsStrongPassword(std::string_view password) {
    std::string bytes = Utf8ToCp950(password);
    return bytes.size() > 7 && IsMixedPassword(bytes);
}

std::optional<std::string> SettleFilePassword(std::string_view taxpayerIDN, const TPasswordLadder& ladder) {
    const bool hadNone = TrimSpaces(FilePassword).empty();
    std::optional<std::string> answer;
    if (hadNone) {
        // No yields an empty text, not nullopt, so it goes on to the ID number even where Cancel
        // would end the ladder.
        answer = ShowMsgYesNo("Hint_password_Choice") ? InputPassword(ladder.dialogMode) : std::string();
    } else if (IsStrongPassword(FilePassword)) {
        answer = std::string(TrimSpaces(FilePassword));
    } else {
        ShowMsgInfo("密碼強度不足，請重新輸入");
        answer = InputPassword(ladder.dialogMode);
    }
    if (!answer) {
        // Returning here leaves FilePassword untouched.
        if (!ladder.cancelGivesIDN)
            return std::nullopt;
        answer = std::string();
    }
    if (TrimSpaces(*answer).empty()) {
        answer = std::string(TrimSpaces(taxpayerIDN));
        if (!answer->empty())
            ShowMsgInfo("Hint_password_IDN", {MaskedIDN(*answer)});
    }
    // This comes after the fallback, so an ID number used as the answer is stored as well.
    if (hadNone || ladder.weakAnswerReplaces)
        FilePassword = *answer;
    return answer;
}
