#include "updater/update/InstallJournal.h"
#include "updater/update/UpdateInstall.h"
#include "updater/update/tests/UpdateFixture.h"

#include "helpers/FileIO.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const int kFiles = 6;

std::string Name(int i) { return i % 2 ? "sub/f" + std::to_string(i) : "f" + std::to_string(i); }

// Every file below the folder, but the log and the downloads.
std::set<std::string> FilesOf(const std::string& folder) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), folder).string());
    return files;
}

class InstallJournalTest : public ::testing::Test {
protected:
    InstallJournalTest() : dir(sandbox.ProgramDir()) {
        fs::create_directories(dir + "sub");
        fs::create_directories(dir + "TMP/sub");
        // Half the files replace old ones, half are new.
        for (int i = 0; i < kFiles; ++i) {
            sandbox.WriteFile("TMP/" + Name(i), "new " + std::to_string(i));
            if (i < kFiles / 2)
                sandbox.WriteFile(Name(i), "old " + std::to_string(i));
        }
        TUpdateSandbox::SetSetting("Version", "104");
        TUpdateSandbox::SetSetting("Date", "1050518");
    }

    // A child process places `placed` files, marks the install as standing
    // when asked, and is killed there.
    void KillInstallAfter(int placed, bool committed) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto* install = new TInstallTransaction(dir); // never destroyed: the process dies
            for (int i = 0; i < placed; ++i)
                if (!install->Place(dir + "TMP/" + Name(i), dir + Name(i), 0644))
                    ::_exit(3);
            if (committed && !install->MarkCommitted(TJournalVersion{"105", "1060601"}))
                ::_exit(4);
            ::raise(SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "exit " << WEXITSTATUS(status);
    }

    // The folder holds the old files or the new ones, and nothing else.
    void ExpectWhole(bool newFiles) {
        std::set<std::string> expected;
        for (int i = 0; i < kFiles; ++i) {
            expected.insert("TMP/" + Name(i));
            if (newFiles || i < kFiles / 2) {
                expected.insert(Name(i));
                EXPECT_EQ(sandbox.FileText(Name(i)), (newFiles ? "new " : "old ") + std::to_string(i)) << Name(i);
            }
        }
        EXPECT_EQ(FilesOf(dir), expected);
        EXPECT_EQ(TUpdateSandbox::Setting("Version"), newFiles ? "105" : "104");
        EXPECT_EQ(TUpdateSandbox::Setting("Date"), newFiles ? "1060601" : "1050518");
    }

    TUpdateSandbox sandbox;
    const std::string dir;
};

TEST_F(InstallJournalTest, AnInstallKilledAnywhereIsPutBackOrCompletedAtTheNextStart) {
    struct Case {
        int placed;
        bool committed;
        TRecovery recovery;
    };
    const Case cases[] = {
        {1, false, TRecovery::RolledBack},
        {kFiles / 2 + 1, false, TRecovery::RolledBack},
        {kFiles, false, TRecovery::RolledBack},
        {kFiles, true, TRecovery::RolledForward},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.placed << " placed" << (c.committed ? ", committed" : ""));
        KillInstallAfter(c.placed, c.committed);
        ASSERT_TRUE(fs::exists(dir + kInstallJournalName));
        EXPECT_NE(sandbox.FileText(Name(0)), "old 0") << "the first file was replaced";
        EXPECT_EQ(RecoverUnfinishedInstall(dir), c.recovery);
        ExpectWhole(c.recovery == TRecovery::RolledForward);
        EXPECT_EQ(RecoverUnfinishedInstall(dir), TRecovery::None) << "the journal is gone";
        // Back to the old files for the next case.
        for (int i = 0; i < kFiles; ++i)
            if (i < kFiles / 2)
                sandbox.WriteFile(Name(i), "old " + std::to_string(i));
            else
                fs::remove(dir + Name(i));
        TUpdateSandbox::SetSetting("Version", "104");
        TUpdateSandbox::SetSetting("Date", "1050518");
    }
}

// Points inside one placement: the copy of the old file made, the new one
// half written beside it; the journal's last line cut by the kill.
TEST_F(InstallJournalTest, CopiesAndTemporariesOfAPlacementCutShortAreRemoved) {
    const std::string backup = Name(0) + ".~oldabc123";
    fs::create_hard_link(dir + Name(0), dir + backup);
    sandbox.WriteFile(Name(0) + ".~newq1w2e3", "new");
    sandbox.WriteFile(Name(3) + ".~newz9x8c7", "ne"); // a new file, not yet in place
    sandbox.WriteFile("f0.~newkeep-this", "not a temporary of ours");
    sandbox.WriteFile(kInstallJournalName, "place\t" + Name(0) + "\t" + backup + "\nplace\t" + Name(3) +
                                               "\t\nplace\t" + Name(2) + "\t");
    EXPECT_EQ(RecoverUnfinishedInstall(dir), TRecovery::RolledBack);
    EXPECT_EQ(sandbox.FileText(Name(0)), "old 0");
    EXPECT_EQ(sandbox.FileText(Name(2)), "old 2") << "a line without its end was never acted on";
    fs::remove(dir + "f0.~newkeep-this");
    ExpectWhole(false);
}

// A journal names only files of its folder and their own copies.
TEST_F(InstallJournalTest, AJournalNamingFilesOutsideItsFolderTouchesNone) {
    const fs::path outside = sandbox.Root() / "outside.txt";
    std::ofstream(outside) << "keep";
    const std::string text = "place\t../outside.txt\t\n"
                             "place\t" + outside.string() + "\t\n"
                             "place\tf0\tf1\n"
                             "place\tsub/../../outside.txt\t\n";
    const TJournalContent journal = ParseInstallJournal(text);
    EXPECT_TRUE(journal.placements.empty());
    sandbox.WriteFile(kInstallJournalName, text);
    EXPECT_EQ(RecoverUnfinishedInstall(dir), TRecovery::RolledBack);
    EXPECT_EQ(FileBytes(outside.string()), "keep");
    ExpectWhole(false);
}

TEST_F(InstallJournalTest, ALivingInstallIsLeftAloneAndAFinishedOneLeavesNoJournal) {
    {
        TInstallTransaction install(dir);
        ASSERT_TRUE(install.Place(dir + "TMP/" + Name(0), dir + Name(0), 0644));
        EXPECT_EQ(RecoverUnfinishedInstall(dir), TRecovery::Busy);
        EXPECT_EQ(sandbox.FileText(Name(0)), "new 0");
        TInstallTransaction second(dir);
        EXPECT_FALSE(second.Place(dir + "TMP/" + Name(1), dir + Name(1), 0644)) << "one install at a time";
        install.Rollback();
        EXPECT_FALSE(fs::exists(dir + kInstallJournalName));
    }
    ExpectWhole(false);
    {
        TInstallTransaction install(dir);
        for (int i = 0; i < kFiles; ++i)
            ASSERT_TRUE(install.Place(dir + "TMP/" + Name(i), dir + Name(i), 0644));
        ASSERT_TRUE(install.MarkCommitted(TJournalVersion{"105", "1060601"}));
        TUpdateSandbox::SetSetting("Version", "105");
        TUpdateSandbox::SetSetting("Date", "1060601");
        install.Rollback(); // a marked install stands
    }
    ExpectWhole(true);
}

} // namespace
