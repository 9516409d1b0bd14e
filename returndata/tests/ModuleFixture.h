#pragma once
// A program folder holding the built code tables and the stand-in of the
// signing library, a user configuration folder of its own, the scripted user
// interface, and the main data module created there.
#include "helpers/Cp950.h"
#include "helpers/ScriptedUserInterface.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLoginState.h"
#include "platform/tests/TestEnvironment.h"
#include "returndata/ZVRDataModule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

class ModuleFixture : public ::testing::Test {
protected:
    ModuleFixture() {
        savedExeDir_ = ExeDir;
        ExeDir = program.path().string() + "/";
        for (const auto& entry : std::filesystem::directory_iterator(ZVR_BIN_DIR))
            if (entry.path().extension() == ".Dat")
                std::filesystem::copy_file(entry.path(), program / entry.path().filename().string());
        std::filesystem::copy_file(std::filesystem::path(ZVR_BIN_DIR) / "libMivsec.so",
                                   program / "libMivsec.so");
        LoginMode = LoginModeFirstScreen;
    }
    ~ModuleFixture() override {
        if (dmZVRMain == module.get())
            dmZVRMain = nullptr;
        module.reset();
        ExeDir = savedExeDir_;
        LoginMode = LoginModeFirstScreen;
    }

    void CreateModule() {
        module = std::make_unique<TdmZVRMain>();
        dmZVRMain = module.get();
    }

    std::filesystem::path ProgramFile(const std::string& name) const { return program / name; }

    // The texts of the messages shown so far.
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const MessageRequest& request : ui->messages)
            texts.push_back(request.text);
        return texts;
    }

    TemporaryFolder program;
    TemporaryFolder config;
    ScopedEnvironment user{"XDG_CONFIG_HOME", config.path().string()};
    ScopedScriptedUserInterface ui;
    std::unique_ptr<TdmZVRMain> module;

private:
    std::string savedExeDir_;
};

// A field of the current record as UTF-8.
inline std::string Utf8Field(TMemoryParsing& set, const std::string& field) {
    return Cp950ToUtf8(set.GetFieldAsString(field));
}
