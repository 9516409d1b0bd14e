/*
 * Decides, without any window, how the password dialog looks in each mode and whether its entries
 * pass. PasswordDialogLayout is the one place that says if a mode has rules; CheckPasswordEntries
 * asks it first and then stops at the first rule broken.
 */
#include "printing/widgets/ZVRchkIDNRules.h"

#include "helpers/Cp950.h"
#include "helpers/InputPassword.h"
#include "helpers/ZVRLib.h"

TPasswordDialogLayout PasswordDialogLayout(int mode) {
    TPasswordDialogLayout layout;
    layout.prompt = "請輸入檔案密碼...";
    switch (mode) {
    case pdmSetFilePassword:
        layout.hint = "(若選〔取消〕，系統會預設〔身分證統一編號〕為密碼)";
        break;
    case pdmChangeFilePassword:
        layout.hint = "(若選〔取消〕，密碼將不會改變)";
        break;
    case pdmEnterIDN:
        layout.prompt = "請輸入身分證統一編號...";
        layout.hint = "(請注意第１位英文字母需為大寫)";
        layout.notes = false;
        layout.classes = {ceftUpperCase, ceftNumber};
        layout.confirmation = layout.cancel = layout.rules = false;
        break;
    // Any mode not named above is treated as entering an existing password: one field, no cancel
    // button and no checks.
    default:
        layout.hint = "(如先前未自行設定密碼，請輸入第１位英文字母為大寫之身分證統一編號)";
        layout.confirmation = layout.cancel = layout.rules = false;
        break;
    }
    return layout;
}

std::optional<std::string> CheckPasswordEntries(int mode, const TPasswordEntries& entries) {
    if (!PasswordDialogLayout(mode).rules)
        return std::nullopt;
    // Only two empty fields count as blank; a single empty one is reported as a mismatch below.
    if (entries.password.empty() && entries.confirmation.empty())
        return "密碼不可為空白";
    if (entries.password != entries.confirmation)
        return "您輸入的密碼不符，請在兩個文字方塊內輸入相同保護密碼";
    // The length is counted in CP950 bytes: seven letters and digits are refused, eight pass.
    if (Utf8ToCp950(entries.password).size() <= 7)
        return "密碼長度不可小於８位，請重新輸入";
    if (!IsMixedPassword(Utf8ToCp950(entries.password)))
        return "密碼強度不足，請輸入８位以上英數字混合之密碼";
    return std::nullopt;
}

std::string AcceptedPasswordHint(int mode) {
    if (mode == pdmChangeFilePassword)
        return "Hint_password_PW2";
    if (mode == pdmSetFilePassword)
        return "Hint_password_PW";
    return {};
}

std::optional<bool> CapsLockFromTypedLetter(char32_t typed, bool shift) {
    const bool capital = typed >= U'A' && typed <= U'Z';
    const bool small = typed >= U'a' && typed <= U'z';
    if (!capital && !small)
        return std::nullopt;
    // With Shift, "A" gives false and "a" gives true; without Shift it is the other way round.
    return capital != shift;
}
