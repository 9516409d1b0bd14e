// The message list that ships beside the program has a text for every key
// the program's code looks up.
#include "helpers/CusDialog.h"
#include "helpers/tests/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

const std::string SourceDir = ZVR_SOURCE_DIR;
const std::string ListPath = SourceDir + "/data/MsgList.Txt";

// Matches by prefix, so "build-debug" is left out as well. The root folder itself is not tested,
// only what lies below it.
bool Skipped(const fs::path& dir) {
    std::string name = dir.filename().string();
    return name.starts_with(".") || name.starts_with("build") || name == "tests";
}

// Literals of the code under the folder that look like message keys; a
// field name in a record layout row ({"Hint_0", 11, ftCurrency, ...}) is none.
std::set<std::string> KeysUsedIn(const std::string& root) {
    const std::regex key(R"re("((?:Error|Hint|Warning|Info)_[A-Za-z0-9_]+|credit_msg_[A-Za-z0-9_.]+)")re");
    // Tried directly at the closing quote because of match_continuous: after "Hint_0" the text ",
    // 11, ft" marks a field row, and the literal is dropped.
    const std::regex fieldRow(R"re(\s*,\s*\d+\s*,\s*ft)re");
    std::set<std::string> keys;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_directory() && Skipped(it->path())) {
            // Keeps the iterator from descending; continue alone would pass over the entry and
            // still visit its contents.
            it.disable_recursion_pending();
            continue;
        }
        std::string extension = it->path().extension().string();
        if (!it->is_regular_file() || (extension != ".cpp" && extension != ".h"))
            continue;
        // Must stay a named variable, since the matches point into it.
        std::string code = ReadFile(it->path().string());
        for (std::sregex_iterator m(code.begin(), code.end(), key), end; m != end; ++m)
            if (!std::regex_search((*m)[0].second, code.cend(), fieldRow, std::regex_constants::match_continuous))
                keys.insert((*m)[1]);
    }
    return keys;
}

TEST(ShippedMessageList, KeysAreFoundInTheCodeButNotInTests) {
    TestFolder tree;
    tree.Write("exchange/Upload.cpp", "ShowMsgError(\"Error_IO_Upload_Error\", {code});\n"
                                      "const char* key = \"Hint_Upload_Success\"; // \"not_a_key\"\n");
    tree.Write("exchange/Upload.h", "ShowMsgButtons(\"credit_msg_15\", {}, clNavy, set, {});\n");
    tree.Write("returndata/Formats.cpp", "{\"Hint_0\", 11, ftCurrency, paRight, '0', 0},\n");
    // This key and the next one have the right form, so only the skipped folders keep them out of
    // the result.
    tree.Write("exchange/tests/UploadTest.cpp", "ShowMsgError(\"Error_OnlyInATest\");\n");
    tree.Write("build/gen.cpp", "\"Error_Generated\"");
    EXPECT_EQ(KeysUsedIn(tree.Root()),
              (std::set<std::string>{"Error_IO_Upload_Error", "Hint_Upload_Success", "credit_msg_15"}));
}

TEST(ShippedMessageList, HasATextForEveryKeyTheCodeUses) {
    LoadMessageList(ListPath);
    for (const std::string& key : KeysUsedIn(SourceDir)) {
        std::string text = GetMessageText(key);
        // A text equal to its key counts as missing.
        EXPECT_NE(text, key) << "MsgList.Txt has no text for " << key;
        EXPECT_FALSE(text.empty()) << key;
    }
}

TEST(ShippedMessageList, EachKeyOnceAndTheCopyBesideTheProgramIsCurrent) {
    std::string list = ReadFile(ListPath);
    // An empty list would have no key twice and would equal an empty copy.
    ASSERT_FALSE(list.empty());
    std::set<std::string> seen;
    const std::regex line(R"(([^=\r\n/][^=\r\n]*)=)");
    for (std::sregex_iterator m(list.begin(), list.end(), line), end; m != end; ++m) {
        // The expression can also match in the middle of a line: in "a=b=c" it finds "a" and then
        // "b", and in "//x=y" it finds "x". Only a match at the start of a line is a key.
        if (m->position() > 0 && list[m->position() - 1] != '\n')
            continue;
        std::string key = (*m)[1];
        // Lowered so that keys differing only in case count as the same.
        for (char& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(seen.insert(key).second) << "key twice: " << key;
    }
    EXPECT_EQ(ReadFile(ZVR_BIN_DIR "/MsgList.Txt"), list);
}

} // namespace
