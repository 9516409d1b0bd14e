/*
 * Reads and writes text settings under one registry key, which the constructor opens once for the
 * object's lifetime. Registry exceptions end here: they go to the action log, reads then give an
 * empty string, and only the first failed write reaches the error reporter.
 */
#include "returndata/RegistrySettings.h"

#include "helpers/LogUtil.h"
#include "helpers/CusDialog.h"

namespace {

constexpr const char* SettingsKeyPrefix = "SoftWare\\Ovex\\Zvr\\";
constexpr const char* SettingsDataYear = "105";
constexpr const char* CanNotWriteRegistry = "Error_IO_CanNotWriteRegistry";

void ShowErrorMessage(const std::string& messageKey) { ShowMsgError(messageKey); }

} // namespace

std::string SettingsKeyPath() {
    return std::string(SettingsKeyPrefix) + SettingsDataYear;
}

// An empty reporter is replaced at once, so WriteSetting can call it without a test.
TRegistrySettings::TRegistrySettings(ErrorReporter reportError)
    : registry_(HKEY_CURRENT_USER), reportError_(reportError ? std::move(reportError) : ShowErrorMessage) {
    try {
        if (!registry_.OpenKey(SettingsKeyPath(), true))
            AppendActionLog("無法開啟設定機碼 " + SettingsKeyPath() + ": " + registry_.LastErrorText());
    } catch (const ERegistryException& e) {
        AppendActionLog("無法開啟設定機碼 " + SettingsKeyPath() + ": " + e.Message());
    }
}

// Callers cannot tell a failed read from an empty value; only the log shows it.
std::string TRegistrySettings::ReadSetting(const std::string& name) {
    try {
        return registry_.ReadString(name);
    } catch (const ERegistryException& e) {
        AppendActionLog("讀取設定失敗: " + e.Message());
        return {};
    }
}

void TRegistrySettings::WriteSetting(const std::string& name, const std::string& text) {
    try {
        registry_.WriteString(name, text);
    } catch (const ERegistryException& e) {
        AppendActionLog("寫入設定失敗: " + e.Message());
        if (registryErrorPending_) {
            // Cleared before the reporter runs, so a write made from inside it cannot report
            // again.
            registryErrorPending_ = false;
            reportError_(CanNotWriteRegistry);
        }
    }
}
