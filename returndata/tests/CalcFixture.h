#pragma once
// A main data module for the tests of the computation: created in an empty
// program folder of its own (the code tables the computation reads are
// filled by the household builder), with a user configuration folder of its
// own and a scripted user interface.
#include "helpers/ScriptedUserInterface.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLoginState.h"
#include "platform/tests/TestEnvironment.h"
#include "returndata/CalcState.h"
#include "returndata/ZVRDataModule.h"
#include "returndata/tests/Household.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Sets ExeDir for its lifetime.
class ScopedExeDir {
public:
    explicit ScopedExeDir(const std::string& folder) : saved_(ExeDir) { ExeDir = folder; }
    ~ScopedExeDir() { ExeDir = saved_; }
    ScopedExeDir(const ScopedExeDir&) = delete;
    ScopedExeDir& operator=(const ScopedExeDir&) = delete;

private:
    std::string saved_;
};

class CalcFixture : public ::testing::Test {
protected:
    CalcFixture() : module_(MakeModule()), dm(*module_), home(dm) {}

    TCalcState& state() { return CalcState(dm); }

    TemporaryFolder program_;
    TemporaryFolder config_;
    ScopedEnvironment user_{"XDG_CONFIG_HOME", config_.path().string()};
    ScopedExeDir exeDir_{program_.path().string() + "/"};

public:
    ScopedScriptedUserInterface ui;

private:
    std::unique_ptr<TdmZVRMain> MakeModule() {
        LoginMode = LoginModeFirstScreen;
        return std::make_unique<TdmZVRMain>();
    }
    std::unique_ptr<TdmZVRMain> module_;

protected:
    TdmZVRMain& dm;
    THousehold home;
};
