#pragma once
// The barcode return over a real household: a registry of its own with the
// built PDF417 stand-in registered, TempDir in a temporary folder, and
// readers that take the drawn symbols back with zxing-cpp.
#include "barcode2d/BarcodeReturn.h"
#include "barcode2d/tests/BarcodeFixture.h"
#include "barcode2d/tests/SymbolReading.h"
#include "helpers/ZVRFolders.h"
#include "platform/SharedModule.h"
#include "platform/tests/TestEnvironment.h"
#include "printing/QRPages.h"
#include "returndata/CalcDriver.h"
#include "recordmodel/widgets/testsupport/FormTest.h" // the application of the page rendering

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// A registry of its own with the built PDF417 stand-in registered in it.
class PDF417StandIn {
public:
    PDF417StandIn()
        : machine_("ZVR_MACHINE_CONFIG", (registry_.path() / "machine").string()),
          user_("XDG_CONFIG_HOME", (registry_.path() / "user").string()) {
        Register();
    }

    static void Register() {
        static TSharedModule module;
        if (!module.Loaded()) {
            ASSERT_TRUE(module.Load(std::string(ZVR_BIN_DIR) + "/libPDF417.so")) << module.LastError();
        }
        DllRegisterServerProc registerServer = nullptr;
        ASSERT_TRUE(module.Bind("DllRegisterServer", registerServer));
        ASSERT_EQ(registerServer(), S_OK);
    }

private:
    TemporaryFolder registry_;
    ScopedEnvironment machine_;
    ScopedEnvironment user_;
};

class BarcodeReturnFixture : public BarcodeFixture {
protected:
    BarcodeReturnFixture() {
        savedTempDir_ = TempDir;
        TempDir = temp.path().string() + "/";
    }
    ~BarcodeReturnFixture() override { TempDir = savedTempDir_; }

    // A single filer of household A-03-01 with one salary, computed.
    void SalaryHousehold(const char* salary = "900000") {
        EnterHousehold(dm(), {"A", "王大明", "A123456789", "70"}, nullptr, {});
        SetSingle(dm().mpBasic, {{"HSN", "A"}, {"TOWN", "03"}, {"VILL", "01"}, {"ADDR", "復興南路一段100號5樓"}});
        AppendRecord(dm().mpIncom, {{"INCM_CODE0", "1"},
                                    {"INCM_CODE1", "1"},
                                    {"IDN", "A123456789"},
                                    {"BAN", "11111111"},
                                    {"LOSN", "好公司"},
                                    {"RVNU_AMT", salary},
                                    {"INCM_AMT", salary},
                                    {"WH_TAX", "27000"}});
        RecalculateFully(dm());
    }

    std::vector<std::string> TempFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(temp.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // The PDF417 texts on the page, sorted.
    static std::vector<std::string> DecodeSymbols(const TQRPage& page) {
        return ReadPDF417Symbols(RenderPage(page, 300));
    }

    TemporaryFolder temp;

private:
    PDF417StandIn standIn_;
    std::string savedTempDir_;
};
