/*
 * Checks how TVersionControl reads the version record of a program file: from a built sample
 * program, from the test program itself, and from copies that are deleted, damaged or cut short.
 * Tests that need special files put them in a TestFolder and load them through SetFileName, then
 * look at HasRecord, the version parts or the exception.
 */
#include "helpers/tests/TestFolder.h"

#include "helpers/Exception.h"
#include "helpers/VerCtrls.h"
#include "helpers/ZVREnvironment.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

#ifdef NDEBUG
constexpr bool DebugBuild = false;
#else
constexpr bool DebugBuild = true;
#endif

TEST(VersionRecord, ReadFromABuiltProgramWithoutRunningIt) {
    TVersionControl version;
    version.SetFileName(ZVR_VERSIONED_PROGRAM);
    ASSERT_TRUE(version.HasRecord());
    EXPECT_EQ(version.GetVersionPart(0), 1);
    EXPECT_EQ(version.GetVersionPart(1), 2);
    EXPECT_EQ(version.GetVersionPart(2), 3);
    EXPECT_EQ(version.GetVersionPart(3), 4);
    EXPECT_EQ(version.GetVersionPart(4), 0);
    EXPECT_EQ(version.HasFileFlag(0), DebugBuild);
    EXPECT_FALSE(version.HasFileFlag(1)); // special build
    EXPECT_TRUE(version.HasFileFlag(2));  // pre-release
    EXPECT_TRUE(version.HasFileFlag(3));  // private build
    EXPECT_FALSE(version.HasFileFlag(4));
    EXPECT_FALSE(version.HasFileFlag(6));
    EXPECT_EQ(GetVersionText(version), "1.02");
    EXPECT_EQ(GetVersionText3(version), "001.002");
}

TEST(VersionRecord, TheProgramReadsItsOwnFileWithTheProjectVersion) {
    TVersionControl own;
    own.Loaded();
    ASSERT_TRUE(own.HasRecord());
    EXPECT_EQ(own.GetVersionPart(0), 105);
    EXPECT_EQ(own.GetVersionPart(1), 1);
    EXPECT_EQ(GetVersionText3(own), "105.001");
}

// Once the copy is deleted, setting its name again can only succeed if the file is not opened.
// Naming the script drops the old record without raising. Going back to the deleted copy is then a
// change of name, so it is read and throws.
TEST(VersionRecord, ASameNameIsNotReadAgainADifferentOneAtOnce) {
    TestFolder folder;
    std::string copy = folder.Path("ZvrWin");
    std::filesystem::copy_file(ZVR_VERSIONED_PROGRAM, copy);
    TVersionControl version;
    version.SetFileName(copy);
    std::filesystem::remove(copy);
    EXPECT_NO_THROW(version.SetFileName(copy));
    EXPECT_EQ(version.GetVersionPart(0), 1);
    version.SetFileName(folder.Write("update", "#!/bin/sh\n"));
    EXPECT_FALSE(version.HasRecord());
    EXPECT_THROW(version.SetFileName(copy), Exception);
}

// A record whose size is wrong is a damaged file, not a file without record.
TEST(VersionRecord, ADamagedRecordRaises) {
    TestFolder folder;
    std::string bytes = ReadFile(ZVR_VERSIONED_PROGRAM);
    const char header[] = {7, 0, 0, 0, 16, 0, 0, 0, 1, 0, 0, 0, 'Z', 'v', 'r', 'W', 'i', 'n', 0};
    // The length is passed because the pattern holds zero bytes; built from the pointer alone, the
    // string would end after the 7.
    size_t at = bytes.find(std::string(header, sizeof header));
    ASSERT_NE(at, std::string::npos);
    bytes[at + 4] = 8;
    std::string damaged = folder.Write("damaged", bytes);
    TVersionControl version;
    try {
        version.SetFileName(damaged);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "讀取檔案\"" + damaged + "\"的版本資訊失敗.");
    }
    EXPECT_FALSE(version.HasRecord());

    // A file cut to 100 bytes counts as one without a record and raises nothing, unlike the wrong
    // size above.
    std::string truncated = folder.Write("truncated", bytes.substr(0, 100));
    version.SetFileName(truncated);
    EXPECT_FALSE(version.HasRecord());
}

} // namespace
