#include "helpers/ZVRFolders.h"
#include "platform/components/GCACtrl.h"
#include "platform/tests/TestEnvironment.h"

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path StandIn = fs::path(ZVR_BIN_DIR) / "libMivsec.so";

// Variant("InitFails") gives libMivsecVariantInitFails.so in the folder of the test modules.
fs::path Variant(const std::string& name) {
    return fs::path(ZVR_TEST_MODULES) / ("libMivsecVariant" + name + ".so");
}

// A program folder of its own; the library the test lays there is the only one.
class GCACtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedExeDir_ = ExeDir;
        ExeDir = program_.path().string() + "/";
        control_.SetDLLFileName("Mivsec.dll");
    }
    void TearDown() override { ExeDir = savedExeDir_; }

    // Whatever the source is called, the copy gets the name that "Mivsec.dll" is mapped to.
    // Overwriting lets one test exchange the library halfway.
    void LayLibrary(const fs::path& source) {
        fs::copy_file(source, program_ / "libMivsec.so", fs::copy_options::overwrite_existing);
    }

    // Declared before control_, so the folder outlives the control that loaded a library from it.
    TemporaryFolder program_;
    TGCACtrl control_;

private:
    std::string savedExeDir_;
};

// The length field of the buffer goes in as capacity and comes back as the bytes used, counting a
// terminating zero that is dropped here. "Zvr105" gets 3 * 6 + 4 = 22 bytes of room, and 8
// characters and the zero are used.
std::string Base64Of(const TMivsecFunctions& f, const std::string& plain) {
    std::string encoded(3 * plain.size() + 4, '\0');
    MivsecBuffer out{reinterpret_cast<uint8_t*>(encoded.data()), static_cast<int32_t>(encoded.size())};
    EXPECT_EQ(f.Base64Encode(reinterpret_cast<const uint8_t*>(plain.data()),
                             static_cast<int32_t>(plain.size()), &out),
              0);
    return std::string(encoded.data(), static_cast<size_t>(out.length - 1));
}

TEST_F(GCACtrlTest, LoadsTheLibraryOfTheProgramFolderAndBindsEveryFunction) {
    LayLibrary(StandIn);
    control_.SetActive(true);

    ASSERT_TRUE(control_.GetActive());
    EXPECT_EQ(control_.LibraryPath(), program_ / "libMivsec.so");
    EXPECT_TRUE(control_.LoadFailure().empty());
    const TMivsecFunctions& f = control_.Functions();
    for (const void* function :
         {(const void*)f.CheckVersion, (const void*)f.InitLib, (const void*)f.FreeMem,
          (const void*)f.CertOnlineCheck, (const void*)f.GetCertInfo, (const void*)f.VerifyKeypair,
          (const void*)f.SignData, (const void*)f.VerifySignData, (const void*)f.SealData,
          (const void*)f.UnsealData, (const void*)f.Base64Encode, (const void*)f.Base64Decode})
        EXPECT_NE(function, nullptr);

    // The functions are bound to their own exports.
    EXPECT_EQ(Base64Of(f, "Zvr105"), "WnZyMTA1");
    std::string encoded = "WnZyMQ==";
    std::string decoded(encoded.size(), '\0');
    MivsecBuffer out{reinterpret_cast<uint8_t*>(decoded.data()), static_cast<int32_t>(decoded.size())};
    // The 8 is the length of the encoded text. Unlike encoding, decoding reports its length
    // without a terminator: 4 for "Zvr1".
    ASSERT_EQ(f.Base64Decode(reinterpret_cast<const uint8_t*>(encoded.data()), 8, &out), 0);
    EXPECT_EQ(decoded.substr(0, static_cast<size_t>(out.length)), "Zvr1");
    EXPECT_EQ(f.SignData("pw", nullptr, nullptr, 0, nullptr), MIVSEC_NOT_SUPPORTED);
}

TEST_F(GCACtrlTest, InactiveAgainWhenSwitchedOffOrRenamed) {
    LayLibrary(StandIn);
    control_.SetActive(true);
    control_.SetActive(false);
    EXPECT_FALSE(control_.GetActive());
    // The table is emptied on switching off, so no pointer into the released library stays behind.
    EXPECT_EQ(control_.Functions().Base64Encode, nullptr);

    control_.SetActive(true);
    // Renaming an active control switches it off, and the path follows at once although no
    // libOther.so exists.
    control_.SetDLLFileName("Other.dll");
    EXPECT_FALSE(control_.GetActive());
    EXPECT_EQ(control_.LibraryPath(), program_ / "libOther.so");
}

TEST_F(GCACtrlTest, KeepsOnlyTheFileNameOfTheLibrary) {
    for (const char* name : {"C:\\Program Files\\Ovex\\Mivsec.dll", "/usr/lib/Mivsec.dll", "Mivsec.dll"}) {
        control_.SetDLLFileName(name);
        EXPECT_EQ(control_.GetDLLFileName(), "Mivsec.dll") << name;
    }
}

// One way for loading to fail, with the message the user gets and the more exact reason kept in
// LoadFailure().
struct FailingLibrary {
    const char* label;
    const char* variant; // nullptr: no library in the program folder
    const char* reason;  // part of LoadFailure()
    const char* message;
};
// Test output names the case, not its bytes.
void PrintTo(const FailingLibrary& c, std::ostream* os) { *os << c.label; }

class GCACtrlFailureTest : public GCACtrlTest, public ::testing::WithParamInterface<FailingLibrary> {};

TEST_P(GCACtrlFailureTest, StaysInactiveAndRaisesTheLoadError) {
    const FailingLibrary& c = GetParam();
    if (c.variant)
        LayLibrary(Variant(c.variant));
    try {
        control_.SetActive(true);
        FAIL() << "no exception";
    } catch (const EGCACtrlError& e) {
        EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_FALSE(control_.GetActive());
    // A load that breaks off late, for example at a missing export, must not leave a half-filled
    // table.
    EXPECT_EQ(control_.Functions().CheckVersion, nullptr);
    // Three of the cases raise the same message, so this reason is what tells them apart.
    EXPECT_NE(control_.LoadFailure().find(c.reason), std::string::npos) << control_.LoadFailure();
}

// The label becomes part of the test's name and so has to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Libraries, GCACtrlFailureTest,
    ::testing::Values(FailingLibrary{"Missing", nullptr, "no such file", "無法取得DLL位置."},
                      FailingLibrary{"WrongVersion", "WrongVersion", "interface version", "TGCACtrl:無法成功載入GCA DLL."},
                      FailingLibrary{"MissingExport", "MissingExport", "QornBase64Decode",
                                     "TGCACtrl:無法成功載入GCA DLL."},
                      FailingLibrary{"InitFails", "InitFails", "QornGCAInitLib", "TGCACtrl:無法成功載入GCA DLL."}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(GCACtrlTest, NeverTakesALibraryFromOutsideTheProgramFolder) {
    TemporaryFolder elsewhere;
    fs::copy_file(StandIn, elsewhere / "libMivsec.so");
    fs::copy_file(StandIn, elsewhere / "Mivsec.dll");
    fs::path savedCwd = fs::current_path();
    // Both spellings of the library now lie in the current folder, where a search by bare name
    // could find them. The check below is an EXPECT, so the test runs on and restores the folder
    // of the process even when it fails.
    fs::current_path(elsewhere.path());
    EXPECT_THROW(control_.SetActive(true), EGCACtrlError);
    fs::current_path(savedCwd);
    EXPECT_FALSE(control_.GetActive());
}

// The variant has no initialisation function. In server mode the control still becomes active and
// leaves InitLib null, where client mode requires a successful initialisation.
TEST_F(GCACtrlTest, ServerModeNeitherNeedsNorCallsTheInitialisation) {
    LayLibrary(Variant("ServerMode"));
    control_.SetDLLMode(gdmServer);
    control_.SetActive(true);
    EXPECT_TRUE(control_.GetActive());
    EXPECT_EQ(control_.Functions().InitLib, nullptr);

    // The client library answers the client version, which a server control refuses.
    control_.SetActive(false);
    LayLibrary(StandIn);
    EXPECT_THROW(control_.SetActive(true), EGCACtrlError);
}

} // namespace
