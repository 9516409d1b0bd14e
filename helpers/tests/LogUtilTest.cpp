/*
 * Checks the action log: the shape of its lines, its silence on failure, trimming to the last
 * lines and its access rights. The fixture points the global ExeDir at a temporary folder, so the
 * log is written there. A last test checks DirExists.
 */
#include "TestFolder.h"

#include "helpers/LogUtil.h"
#include "helpers/ZVRFolders.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

class ActionLog : public ::testing::Test {
protected:
    void SetUp() override { ExeDir = folder.Dir(); }
    // ExeDir is global, so it is cleared before the folder it names is removed with the fixture.
    void TearDown() override { ExeDir.clear(); }

    std::string WriteLines(int count) {
        std::string content;
        for (int i = 1; i <= count; ++i)
            content += "line " + std::to_string(i) + "\r\n";
        return folder.Write("Action.Log", content);
    }

    TestFolder folder;
};

TEST_F(ActionLog, OneLinePerStepBesideTheProgram) {
    AppendActionLog("系統啟動.");
    // CR, LF and tab each become one blank, so a text with line breaks still takes one line of the
    // log.
    AppendActionLog("上傳\r\n失敗\t原因");
    EXPECT_EQ(ActionLogPath(), folder.Path("Action.Log"));
    std::string log = ReadFile(ActionLogPath());
    std::regex line(
        R"(\d{6}-\d{6} helpers_tests 系統啟動\.\r\n\d{6}-\d{6} helpers_tests 上傳  失敗 原因\r\n)");
    EXPECT_TRUE(std::regex_match(log, line)) << log;
}

TEST_F(ActionLog, AFailingLogNeverDisturbsTheCaller) {
    // A folder under the log's name makes opening fail without relying on access rights.
    std::filesystem::create_directory(folder.Path("Action.Log")); // cannot be opened as a file
    EXPECT_NO_THROW(AppendActionLog("系統結束."));
    EXPECT_NO_THROW(TrimActionLog());
    ExeDir = folder.Path("missing/");
    EXPECT_NO_THROW(AppendActionLog("系統結束."));
    // Logging must not create the missing folder either.
    EXPECT_FALSE(std::filesystem::exists(folder.Path("missing")));
}

TEST_F(ActionLog, TrimKeepsTheLastLines) {
    // One line over the default limit of 3000, so just the first is dropped.
    WriteLines(3001);
    TrimActionLog();
    std::string trimmed = ReadFile(ActionLogPath());
    EXPECT_TRUE(trimmed.starts_with("line 2\r\n"));
    EXPECT_TRUE(trimmed.ends_with("line 3001\r\n"));

    // Exactly at the limit, the file stays byte for byte the same.
    std::string untouched = ReadFile(WriteLines(3000));
    TrimActionLog();
    EXPECT_EQ(ReadFile(ActionLogPath()), untouched);

    // An unfinished last line counts as a line, and bare LF is accepted as a line end.
    folder.Write("Action.Log", "a\nb\nc");
    TrimActionLog(2);
    EXPECT_EQ(ReadFile(ActionLogPath()), "b\nc");
    EXPECT_FALSE(std::filesystem::exists(ActionLogPath() + ".tmp"));
}

TEST_F(ActionLog, OnlyTheUserReadsTheLog) {
    const auto mode = [&] {
        return std::filesystem::status(ActionLogPath()).permissions() & std::filesystem::perms::all;
    };
    using std::filesystem::perms;
    AppendActionLog("WrongPayTax-A123456789");
    EXPECT_EQ(mode(), perms::owner_read | perms::owner_write);
    // Widens the rights of the existing file, so the next append has to narrow them again and not
    // only set them on creation.
    std::filesystem::permissions(ActionLogPath(), perms::group_read | perms::others_read,
                                 std::filesystem::perm_options::add);
    AppendActionLog("系統結束.");
    EXPECT_EQ(mode(), perms::owner_read | perms::owner_write);
    // The same for trimming, which must leave a private file even when it started from a readable
    // one.
    WriteLines(3001);
    std::filesystem::permissions(ActionLogPath(),
                                 perms::owner_read | perms::owner_write | perms::others_read);
    TrimActionLog();
    EXPECT_EQ(mode(), perms::owner_read | perms::owner_write);
}

TEST(DirExists, OnlyFolders) {
    TestFolder folder;
    EXPECT_TRUE(DirExists(folder.Dir()));
    EXPECT_FALSE(DirExists(folder.Write("file", "x")));
    EXPECT_FALSE(DirExists(folder.Path("missing")));
}

} // namespace
