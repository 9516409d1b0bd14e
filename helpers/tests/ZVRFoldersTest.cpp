/*
 * Checks how the program sets up, cleans and tests its working folders. InitProgramFolders fills
 * the global paths ExeDir, TempDir and PrnDataDir, which the temp file and cleaning functions then
 * use, so most tests call it first. Messages to the user go to a scripted interface, where the
 * tests can read them. Cases about missing rights run in a process without privileges, because
 * root is not held back by permission bits.
 */
#include "TestFolder.h"

#include "helpers/CusDialog.h"
#include "helpers/LogUtil.h"
#include "helpers/ScriptedUserInterface.h"
#include "helpers/ZVRFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Folders : public ::testing::Test {
protected:
    // The three paths are globals and would leak into the next test; the check that
    // MakeTempFileName fails before start-up needs TempDir to be empty.
    void TearDown() override {
        ExeDir.clear();
        TempDir.clear();
        PrnDataDir.clear();
    }
    // Lets a process without rights enter the test folder and read `path`.
    void OpenForReading(const std::string& path) {
        fs::permissions(folder.Dir(), fs::perms::all);
        // Read and execute without write lets the process list and enter the folder but not create
        // or delete anything in it.
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    }

    TestFolder folder;
    ScopedScriptedUserInterface ui;
};

TEST_F(Folders, StartCreatesThePrivateTempFolderAndTheReportFolder) {
    InitProgramFolders(folder.Path("bin"));
    EXPECT_EQ(ExeDir, folder.Path("bin/"));
    EXPECT_EQ(TempDir, folder.Path("bin/temp/"));
    // The report folder is a sibling of bin, not a child of it.
    EXPECT_EQ(PrnDataDir, folder.Path("PrnData/"));
    struct stat info;
    ASSERT_EQ(::stat(TempDir.c_str(), &info), 0);
    // The mask keeps just the permission bits; 0700 means that the owner alone can enter.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(DirExists(PrnDataDir));
    ASSERT_EQ(::stat(PrnDataDir.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(Folders, StartRemovesWorkFilesAndTemporariesThatAnEarlierRunLeft) {
    fs::create_directories(folder.Path("bin/temp"));
    // The first two names have six letters or digits after their prefix and are removed. The
    // others stay: keep.txt has eight characters and a dot, short has five, and other has no
    // prefix.
    for (const char* name : {"ZvrWork-a1B2c3", "~ZVRzz9911", "ZvrWork-keep.txt", "~ZVRshort", "other"})
        folder.Write(std::string("bin/temp/") + name, "plaintext");
    // This name fits the pattern, but it is a folder, and start-up removes files only.
    fs::create_directory(folder.Path("bin/temp/ZvrWork-dir123"));
    folder.Write("bin/~ZVRabcdef", "beside the program, not ours to clean at start");
    InitProgramFolders(folder.Path("bin"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(TempDir))
        left.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted before comparing; in ASCII, Z comes
    // before o and ~ after it.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"ZvrWork-dir123", "ZvrWork-keep.txt", "other", "~ZVRshort"}));
    EXPECT_TRUE(fs::exists(folder.Path("bin/~ZVRabcdef")));
}

TEST_F(Folders, TempFileNamesAreNewPrivateFilesInTheTempFolder) {
    // Before start-up there is no temp folder, so a name cannot be made.
    EXPECT_THROW(MakeTempFileName("NF"), Exception);
    InitProgramFolders(folder.Path("bin"));
    const std::string first = MakeTempFileName("NF"), second = MakeTempFileName("NF");
    EXPECT_NE(first, second);
    for (const std::string& name : {first, second}) {
        EXPECT_EQ(name.rfind(TempDir + "NF", 0), 0u) << name;
        struct stat info;
        // lstat does not follow links, so a link in place of the file would fail the regular-file
        // check. The file already exists and is empty, which reserves its name.
        ASSERT_EQ(::lstat(name.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        EXPECT_EQ(info.st_size, 0);
    }
}

TEST_F(Folders, ATempFolderThatIsALinkIsReportedAndNeverUsed) {
    fs::create_directories(folder.Path("bin"));
    fs::create_directories(folder.Path("elsewhere"));
    folder.Write("elsewhere/keep.txt", "x");
    fs::create_directory_symlink(folder.Path("elsewhere"), folder.Path("bin/temp"));
    InitProgramFolders(folder.Path("bin"));
    // ASSERT stops the test here, as the next line reads the first message.
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "暫存檔目錄存取錯誤");
    EXPECT_NE(ReadFile(ActionLogPath()).find("暫存檔目錄存取錯誤"), std::string::npos);
    // Cleaning must not reach through the link into the other folder, even though start-up went on
    // after the message.
    ClearTempDir();
    EXPECT_TRUE(fs::exists(folder.Path("elsewhere/keep.txt")));
}

TEST_F(Folders, ForceDirRaisesTheSystemText) {
    EXPECT_NO_THROW(ForceDir(""));
    ForceDir(folder.Path("a/b/c/"));
    EXPECT_TRUE(DirExists(folder.Path("a/b/c")));
    // A regular file stands where the parent folder should be, so creating sub must fail whatever
    // the rights are.
    std::string blocked = folder.Write("file", "x") + "/sub";
    try {
        ForceDir(blocked);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "無法建立目錄\"" + blocked + "\", 請確認您磁碟機運作正常, 且尚剩餘超過10MB的磁碟空間!");
    }
    MakePath(folder.Path("m/n/o"));
    EXPECT_TRUE(DirExists(folder.Path("m/n/o")));
}

TEST_F(Folders, WriteTest) {
    EXPECT_EQ(CheckDirAccess(folder.Dir()), 0);
    EXPECT_TRUE(fs::is_empty(folder.Dir())); // the test leaves nothing behind
    EXPECT_EQ(CheckDirAccess(folder.Path("missing")), -4);
    EXPECT_EQ(CheckDirAccess(folder.Write("file", "x")), -4);
    fs::create_directory(folder.Path("readonly"));
    OpenForReading(folder.Path("readonly"));
    // The code is negated for the trip back from the other process, so 3 stands for a result of
    // -3, a folder that exists but cannot be written.
    EXPECT_EQ(RunUnprivileged([&] { return -CheckDirAccess(folder.Path("readonly")); }), 3);
}

TEST_F(Folders, ClearTempDirDeletesFilesAndLinksButNothingOutside) {
    InitProgramFolders(folder.Path("bin"));
    folder.Write("bin/temp/Save.Tmp", "plain");
    folder.Write("bin/temp/ReadOnly.Tmp", "x");
    // Deleting depends on the rights of the folder, so a read-only file must go as well.
    fs::permissions(TempDir + "ReadOnly.Tmp", fs::perms::owner_read);
    folder.Write("bin/temp/sub/inner.Tmp", "x");
    folder.Write("outside/data.NTX", "return");
    fs::create_directory_symlink(folder.Path("outside"), TempDir + "dirlink");
    fs::create_symlink(folder.Path("outside/data.NTX"), TempDir + "filelink");
    ClearTempDir();
    EXPECT_FALSE(fs::exists(TempDir + "Save.Tmp"));
    EXPECT_FALSE(fs::exists(TempDir + "ReadOnly.Tmp"));
    // symlink_status looks at the link itself, while a plain exists would follow it and report on
    // the target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(TempDir + "dirlink")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(TempDir + "filelink")));
    // Cleaning does not descend into real subfolders.
    EXPECT_TRUE(fs::exists(TempDir + "sub/inner.Tmp"));
    EXPECT_EQ(ReadFile(folder.Path("outside/data.NTX")), "return");
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(Folders, FilesThatCannotBeDeletedAreReportedOnce) {
    InitProgramFolders(folder.Path("bin"));
    for (int i = 0; i < 12; ++i)
        folder.Write("bin/temp/f" + std::to_string(i) + ".Tmp", "x");
    // The process without rights has to pass through bin to reach temp; only temp itself is
    // write-protected.
    fs::permissions(folder.Path("bin"), fs::perms::all);
    OpenForReading(TempDir);
    int result = RunUnprivileged([&] {
        // The child reports through its own interface and hands back a number: 1 for a wrong count
        // of messages, 2 for a wrong text, 0 for success.
        ScopedScriptedUserInterface childUi;
        ClearTempDir();
        if (childUi->messages.size() != 1)
            return 1;
        const std::string& text = childUi->messages[0].text;
        bool named = text.find(TempDir) != std::string::npos && text.find("清除失敗") != std::string::npos;
        // Twelve failures share one message, and the closing dots show that the list of names was
        // cut.
        return named && text.ends_with("...") ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
}

TEST_F(Folders, DeleteFilesByMask) {
    folder.Write("d/a.txt", "x");
    folder.Write("d/B.TXT", "x");
    folder.Write("d/c.dat", "x");
    folder.Write("d/sub/d.txt", "x");
    // The mask ignores case, so B.TXT goes too, and files in subfolders are left alone.
    DeleteFiles(folder.Path("d"), "*.txt");
    EXPECT_FALSE(fs::exists(folder.Path("d/a.txt")));
    EXPECT_FALSE(fs::exists(folder.Path("d/B.TXT")));
    EXPECT_TRUE(fs::exists(folder.Path("d/c.dat")));
    EXPECT_TRUE(fs::exists(folder.Path("d/sub/d.txt")));

    folder.Write("keep/inside.txt", "x");
    fs::create_directory_symlink(folder.Path("keep"), folder.Path("d/sub/link"));
    // Unlike *.txt, this mask removes the whole tree with the folder itself. The link inside it is
    // deleted without touching its target.
    DeleteFiles(folder.Path("d"), "*.*");
    EXPECT_FALSE(fs::exists(folder.Path("d")));
    EXPECT_TRUE(fs::exists(folder.Path("keep/inside.txt")));
}

TEST_F(Folders, SpecialFolders) {
    setenv("XDG_DATA_HOME", folder.Path("share").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", folder.Path("docs/").c_str(), 1);
    EXPECT_EQ(GetSpecialFolder(SpecialFolderCommonDocuments), folder.Path("share"));
    EXPECT_EQ(GetSpecialFolder(SpecialFolderDocuments), folder.Path("docs"));
    // The variable takes precedence, so it must be unset before the entry in user-dirs.dirs can
    // count. There $HOME is replaced by the value set below.
    unsetenv("XDG_DOCUMENTS_DIR");
    setenv("XDG_CONFIG_HOME", folder.Path("config").c_str(), 1);
    setenv("HOME", folder.Path("home").c_str(), 1);
    folder.Write("config/user-dirs.dirs", "# dirs\nXDG_DOCUMENTS_DIR=\"$HOME/文件\"\n");
    EXPECT_EQ(GetSpecialFolder(SpecialFolderDocuments), folder.Path("home/文件"));
    ExeDir = folder.Dir();
    EXPECT_EQ(GetSpecialFolder(SpecialFolderSystem) + "/", folder.Dir());
    // An unknown folder number gives an empty text, not an exception.
    EXPECT_EQ(GetSpecialFolder(9), "");
}

} // namespace
