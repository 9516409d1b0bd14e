/*
 * Checks the message list: loading it from a file, looking up texts by key and filling in
 * arguments. The loaded list is shared by the whole program, so each load replaces the one before,
 * and loading a missing file serves to empty it. The remaining tests cover files that cannot be
 * read, the two encodings and the rules for comments and line breaks within a value.
 */
#include "TestFolder.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/MsgList.h"

#include <gtest/gtest.h>

namespace {

// Line ends are mixed on purpose, CR LF and bare LF. The doubled backslash puts a backslash and
// the letter n into the file, not a line break.
const char* const ListText = "// message list of the tests\r\n"
                             "Hint_Save=資料已存檔\r\n"
                             "Error_Comment=請重新輸入 // shown without this note\r\n"
                             "Error_TwoLines=第一行\\n第二行\r\n"
                             "Hint_Url=請至 https://tax.example.tw/zvr 下載\n"
                             "Hint_OnlyComment=// nothing but a note\n"
                             "Hint_Empty=\n"
                             "Hint_Percent=%s 已完成 100%%\n"
                             "Hint_Save=second line of the same key is never used\n"
                             "hint_lower=小寫鍵\n";

class MessageListTest : public ::testing::Test {
protected:
    void SetUp() override { LoadMessageList(folder.Write("MsgList.Txt", ListText)); }
    // A missing file leaves the list empty, so no entries leak into later tests.
    void TearDown() override { LoadMessageList(folder.Path("missing.Txt")); }
    TestFolder folder;
};

// An unknown key is returned as its own text, which lets callers pass literal messages. An empty
// value also falls back to the key, but a value that becomes empty only by cutting its comment
// stays empty.
TEST_F(MessageListTest, LookupRules) {
    struct Case {
        const char* key;
        const char* text;
    } cases[] = {
        {"Hint_Save", "資料已存檔"},                          // the first line of a key wins
        {"HINT_SAVE", "資料已存檔"},                          // letter case does not matter
        {"Hint_Lower", "小寫鍵"},                             //
        {"Error_Comment", "請重新輸入 "},                     // a comment is cut, blanks before it stay
        {"Error_TwoLines", "第一行\r\n第二行"},               // \n is a line break
        {"Hint_Url", "請至 https://tax.example.tw/zvr 下載"}, // "//" inside a word is text
        {"Hint_OnlyComment", ""},                             // empty after the cut
        {"Hint_Empty", "Hint_Empty"},                         // an empty value shows the key
        {"讀取資料失敗1：檔案格式有誤!!", "讀取資料失敗1：檔案格式有誤!!"}, // a literal text
        {"Error_NotInList", "Error_NotInList"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetMessageText(c.key), c.text) << c.key;
}

TEST_F(MessageListTest, ArgumentsAreAppliedOnlyWhenGiven) {
    EXPECT_EQ(FormatMessageText("Hint_Percent", {"上傳"}), "上傳 已完成 100%");
    // A literal text with a percent sign and no arguments stands as it is.
    EXPECT_EQ(FormatMessageText("扣除額 50% 以上", {}), "扣除額 50% 以上");
    // A literal text that is no key can still serve as a format.
    EXPECT_EQ(FormatMessageText("讀取資料失敗%d：檔案格式有誤!!", {1}), "讀取資料失敗1：檔案格式有誤!!");
}

TEST(MessageListFile, MissingFileLeavesTheListEmpty) {
    TestFolder folder;
    LoadMessageList(folder.Write("MsgList.Txt", "Hint_A=甲\n"));
    // Makes sure an entry was loaded; without it the check after the second load would prove
    // nothing.
    ASSERT_EQ(GetMessageText("Hint_A"), "甲");
    LoadMessageList(folder.Path("none/MsgList.Txt"));
    EXPECT_EQ(GetMessageText("Hint_A"), "Hint_A");
}

TEST(MessageListFile, UnreadableFileStopsWithTheSystemText) {
    TestFolder folder;
    std::filesystem::create_directory(folder.Path("MsgList.Txt")); // there, but no file to read
    try {
        LoadMessageList(folder.Path("MsgList.Txt"));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "無法讀取訊息資料檔.");
    }
    folder.Write("locked/MsgList.Txt", "Hint_A=甲\n");
    std::filesystem::permissions(folder.Path("locked/MsgList.Txt"), std::filesystem::perms::none);
    // Both folders are opened to everyone, so that the file's own rights are the only thing that
    // can refuse the read.
    std::filesystem::permissions(folder.Dir(), std::filesystem::perms::all);
    std::filesystem::permissions(folder.Path("locked"), std::filesystem::perms::all);
    // The superuser can read a file whatever its access rights, so the load has to run without
    // them. The results are 0 for the expected text, 2 for another text and 1 for no exception.
    int result = RunUnprivileged([&] {
        try {
            LoadMessageList(folder.Path("locked/MsgList.Txt"));
        } catch (const Exception& e) {
            return std::string(e.what()) == "無法讀取訊息資料檔." ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(result, 0);
}

TEST(MessageListFile, ReadsUtf8WithMarkAndOlderCp950Lists) {
    TestFolder folder;
    // The byte order mark must not become part of the first key, or Hint_A would not be found.
    LoadMessageList(folder.Write("bom.Txt", "\xEF\xBB\xBFHint_A=甲\r\n"));
    EXPECT_EQ(GetMessageText("Hint_A"), "甲");
    LoadMessageList(folder.Write("cp950.Txt", Utf8ToCp950("Hint_B=申報完成\r\n")));
    EXPECT_EQ(GetMessageText("Hint_B"), "申報完成");
    LoadMessageList(folder.Path("none.Txt"));
}

TEST(MessageText, CommentAndLineBreakRules) {
    // A tab before the slashes starts a comment just as a blank does, and is kept.
    EXPECT_EQ(MessageTextOfValue("a\t// note"), "a\t");
    EXPECT_EQ(MessageTextOfValue("ftp://host//x // note"), "ftp://host//x ");
    // A backslash does not escape another: of the two in the value, the first stays and the second
    // forms the line break with the n.
    EXPECT_EQ(MessageTextOfValue("a\\\\nb"), "a\\\r\nb");
    EXPECT_EQ(MessageTextOfValue("end\\"), "end\\");
}

} // namespace
