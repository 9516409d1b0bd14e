#pragma once
// Test support: the program folder in a temporary folder, where "SetPath.ini"
// lies, and the four print flags cleared.
#include "helpers/ZVRFolders.h"
#include "helpers/tests/TestFiles.h"
#include "helpers/tests/TestFolder.h"
#include "printing/PrintSettings.h"

#include <gtest/gtest.h>

class PrintSettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        savedExeDir_ = ExeDir;
        ExeDir = folder_.Dir();
        DuplexPrint = MakePDF = PrintTypeStored = PrintSettingOK = false;
    }
    void TearDown() override { ExeDir = savedExeDir_; }
    std::string Ini() const { return folder_.Path("SetPath.ini"); }

    TestFolder folder_;
    std::string savedExeDir_;
};
