#pragma once
// The program's settings in the current user's registry: string values of
// the key "SoftWare\Ovex\Zvr\" followed by the data year. The main data
// module opens them when it is created and offers them as ReadSetting and
// WriteSetting.
#include "platform/Registry.h"

#include <functional>
#include <string>

// "SoftWare\Ovex\Zvr\105".
std::string SettingsKeyPath();

class TRegistrySettings {
public:
    // Shows the message of a failed write; the default shows the message of
    // the key "Error_IO_CanNotWriteRegistry" with ShowMsgError.
    using ErrorReporter = std::function<void(const std::string& messageKey)>;

    // Opens the settings key under HKEY_CURRENT_USER, creating it when it is
    // missing; a failure is logged and leaves every read empty and every
    // write failing.
    explicit TRegistrySettings(ErrorReporter reportError = {});

    // The string value; empty when it does not exist or cannot be read.
    std::string ReadSetting(const std::string& name);
    // Writes the string value. A failure is never raised: the first one of
    // the run shows the message, every one is written to the action log.
    void WriteSetting(const std::string& name, const std::string& text);

    bool RegistryErrorPending() const { return registryErrorPending_; }

private:
    TRegistry registry_;
    bool registryErrorPending_ = true;
    ErrorReporter reportError_;
};
