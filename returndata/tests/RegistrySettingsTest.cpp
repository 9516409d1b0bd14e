/*
 * Exercises TRegistrySettings on a settings store that the fixture moves into a temporary folder
 * through XDG_CONFIG_HOME. Values go in through one settings object and come back through another,
 * or through TRegistry itself, which shows that they reached the store. The failure tests block
 * the store in three ways and then count what the user, the reporter callback and Action.Log are
 * told. Messages are collected by the scripted user interface, so no dialog opens.
 */
#include "returndata/RegistrySettings.h"

#include "helpers/ScriptedUserInterface.h"
#include "helpers/FileIO.h"
#include "platform/tests/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// The member order matters: temp must exist before user takes its path, and destruction in reverse
// order restores the environment before the folder goes.
class RegistrySettingsTest : public ::testing::Test {
protected:
    TemporaryFolder temp;
    ScopedEnvironment user{"XDG_CONFIG_HOME", (temp / "config").string()};
    ScopedScriptedUserInterface ui;

    // Reads the log that lies beside the test executable, not in temp. It outlives a single test,
    // so a caller must note its size first and look only at what was added.
    static std::string ActionLog() {
        return TryReadFileBytes(std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Action.Log")
            .value_or("");
    }
};

TEST_F(RegistrySettingsTest, ValuesAreKeptUnderTheKeyOfTheDataYear) {
    EXPECT_EQ(SettingsKeyPath(), "SoftWare\\Ovex\\Zvr\\105");
    {
        TRegistrySettings settings;
        EXPECT_EQ(settings.ReadSetting("TLSMsg"), ""); // never written
        settings.WriteSetting("TLSMsg", "True");
        // This name and the next one differ only in letter case and address the same value, so the
        // second write replaces this longer one, blanks and raw bytes included.
        settings.WriteSetting("PfnAddr-A123456789",
                              "105;PFN0001;1 2 3  4" + std::string(56, ' ') + "\xA5\x78");
        settings.WriteSetting("PFNADDR-a123456789", "105;PFN0002;");
        // True although nothing failed. After a failed write another test expects false, so the
        // flag says that the one error message has not been used up yet.
        EXPECT_TRUE(settings.RegistryErrorPending());
    }
    TRegistrySettings nextRun;
    EXPECT_EQ(nextRun.ReadSetting("tlsmsg"), "True");
    EXPECT_EQ(nextRun.ReadSetting("PfnAddr-A123456789"), "105;PFN0002;");

    TRegistry registry(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKeyReadOnly("\\SoftWare\\Ovex\\Zvr\\105"));
    EXPECT_EQ(registry.ReadString("TLSMsg"), "True");
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(RegistrySettingsTest, AnotherUserStartsWithoutTheSettings) {
    TRegistrySettings(nullptr).WriteSetting("PactAgree-A123456789", "Yes");
    ScopedEnvironment otherUser("XDG_CONFIG_HOME", (temp / "other-user").string());
    EXPECT_EQ(TRegistrySettings().ReadSetting("PactAgree-A123456789"), "");
}

TEST_F(RegistrySettingsTest, ARegistryThatCannotBeWrittenShowsOneMessage) {
    // Stored while the folder is still writable, so the key exists and the later failures come
    // from writing a value, not from creating the key.
    TRegistrySettings().WriteSetting("Version", "105");
    ReadOnlyFolder readOnly(temp / "config/Ovex");
    TRegistrySettings settings;
    settings.WriteSetting("firstUpload-A123456789", "Yes");
    settings.WriteSetting("UploadLog-A123456789", "1060518120000");
    EXPECT_FALSE(settings.RegistryErrorPending());
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].kind, MessageKindError);
    EXPECT_EQ(ui->messages[0].text, "Error_IO_CanNotWriteRegistry");
    // A value that could not be stored is not served from memory either.
    EXPECT_EQ(settings.ReadSetting("firstUpload-A123456789"), "");
    EXPECT_EQ(settings.ReadSetting("Version"), "105"); // what was kept is still read
}

TEST_F(RegistrySettingsTest, ASettingsKeyThatCannotBeCreatedShowsOneMessage) {
    // Only the parent folder exists here. The key below it is missing and cannot be added once the
    // folder is read-only.
    std::filesystem::create_directories(temp / "config/Ovex");
    ReadOnlyFolder readOnly(temp / "config/Ovex");
    TRegistrySettings settings;
    EXPECT_EQ(settings.ReadSetting("TLSMsg"), "");
    settings.WriteSetting("TLSMsg", "True");
    settings.WriteSetting("Version", "105");
    EXPECT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(settings.ReadSetting("TLSMsg"), "");
}

TEST_F(RegistrySettingsTest, EveryFailedWriteIsLoggedAndTheReporterIsCalledOnce) {
    std::filesystem::create_directories(temp / "config");
    // A regular file where a folder is needed blocks the key without relying on permissions.
    WriteFileAtomically(temp / "config/Ovex", "not a folder", 0600);
    std::vector<std::string> reported;
    TRegistrySettings settings([&](const std::string& key) { reported.push_back(key); });
    size_t logSize = ActionLog().size();
    settings.WriteSetting("WrongPayTax-A123456789", "2017/05/181");
    settings.WriteSetting("WrongPayTax-A123456789", "2017/05/182");
    EXPECT_EQ(reported, std::vector<std::string>{"Error_IO_CanNotWriteRegistry"});
    EXPECT_TRUE(ui->messages.empty());
    std::string appended = ActionLog().substr(logSize);
    size_t first = appended.find("寫入設定失敗");
    // This must stop the test when nothing is found: npos + 1 wraps to 0, and the next search
    // would start from the beginning again.
    ASSERT_NE(first, std::string::npos) << appended;
    EXPECT_NE(appended.find("寫入設定失敗", first + 1), std::string::npos) << appended;
    // Both written values, ending in 181 and 182, begin with this text, so one search covers them.
    EXPECT_EQ(appended.find("2017/05/18"), std::string::npos); // values are not logged
}

} // namespace
