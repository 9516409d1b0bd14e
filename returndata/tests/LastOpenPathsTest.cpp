/*
 * Checks that the path of the last opened return is remembered for each login in an enciphered
 * settings file. Login selects whose number counts, SaveLastOpenPath writes the global
 * LastOpenPath under that number and under a shared key without one, and LoadLastOpenPath reads
 * the login's own entry back into the global. The tests decipher the file themselves to compare
 * its exact text.
 */
#include "returndata/LastOpenPaths.h"
#include "helpers/CipherSettings.h"
#include "helpers/Encode.h"
#include "helpers/FileIO.h"
#include "returndata/tests/ModuleFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LastOpenPathsTest : public ModuleFixture {
protected:
    void SetUp() override { CreateModule(); }
    // These values outlive a test, and the base fixture resets only the login mode and the program
    // folder. The module still exists here because the fixture's destructor runs after TearDown.
    void TearDown() override {
        LastOpenPath.clear();
        LoginCardIDN.clear();
        LoginCertIDN.clear();
        module->gcaMain.CertUserIDN.clear();
    }

    std::string FileBytes() const { return ReadFileBytes(LastOpenPathsFile()); }
    std::string PlainText() const {
        std::string bytes = FileBytes();
        // Deciphers the local copy in place; the file itself stays as it is.
        DecryptStream(CipherSettings().SettingsFilePassPhrase, bytes);
        return bytes;
    }
    // Fills the holder that belongs to the mode and empties the other two, so a number left from
    // an earlier login cannot produce the right key by accident. The first screen leaves all three
    // empty.
    void Login(int mode, const std::string& idn) {
        LoginMode = mode;
        LoginCardIDN = mode == LoginModeCitizenCard ? idn : "";
        LoginCertIDN = mode == LoginModeFinancialCert ? idn : "";
        module->gcaMain.CertUserIDN = mode == LoginModeInternet ? idn : "";
    }
};

TEST_F(LastOpenPathsTest, EachLoginFindsItsOwnPath) {
    EXPECT_EQ(LastOpenPathsFile(), ExeDir + "SetPlug.ini");
    Login(LoginModeCitizenCard, "A123456789");
    LastOpenPath = "/home/user/returns/a.NTX";
    SaveLastOpenPath();

    // A wrong value beforehand shows that loading really replaces it.
    LastOpenPath = "stale";
    LoadLastOpenPath();
    EXPECT_EQ(LastOpenPath, "/home/user/returns/a.NTX");

    Login(LoginModeFinancialCert, "B223456789");
    LoadLastOpenPath();
    // The shared entry already holds a path at this point, yet a login without an entry of its own
    // gets an empty text instead of that path.
    EXPECT_EQ(LastOpenPath, "");

    // The certificate holder of the internet login is the one gcaMain holds.
    Login(LoginModeInternet, "C123456789");
    LastOpenPath = "/data/c.NTW";
    SaveLastOpenPath();
    Login(LoginModeCitizenCard, "A123456789");
    LoadLastOpenPath();
    EXPECT_EQ(LastOpenPath, "/home/user/returns/a.NTX");

    // Both logins and the last path of anybody are in the file.
    std::string plain = PlainText();
    EXPECT_NE(plain.find("[LastOpen]"), std::string::npos);
    EXPECT_NE(plain.find("LastOpen-105-A123456789=/home/user/returns/a.NTX"), std::string::npos);
    EXPECT_NE(plain.find("LastOpen-105-C123456789=/data/c.NTW"), std::string::npos);
    // The shared entry follows the latest save, here that of the internet login.
    EXPECT_NE(plain.find("LastOpen-105-=/data/c.NTW"), std::string::npos);
}

TEST_F(LastOpenPathsTest, TheFileIsNeverPlainOnDisk) {
    Login(LoginModeCitizenCard, "A123456789");
    LastOpenPath = "/home/user/returns/a.NTX";
    SaveLastOpenPath();
    // The second save has to read the enciphered file before writing it again, so both directions
    // are covered.
    SaveLastOpenPath();
    EXPECT_EQ(FileBytes().find("LastOpen"), std::string::npos);
    EXPECT_EQ(FileBytes().find("a.NTX"), std::string::npos);

    // Loading twice gives the same value and leaves the file as it was.
    const std::string before = FileBytes();
    LoadLastOpenPath();
    LoadLastOpenPath();
    EXPECT_EQ(LastOpenPath, "/home/user/returns/a.NTX");
    EXPECT_EQ(FileBytes(), before);
    // No working copy is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(program.path()))
        EXPECT_EQ(entry.path().filename().string().rfind("~", 0), std::string::npos) << entry.path();
}

TEST_F(LastOpenPathsTest, TheFirstScreenNeitherReadsNorWritesAPathOfItsOwn) {
    Login(LoginModeFirstScreen, "");
    LastOpenPath = "/kept";
    LoadLastOpenPath();
    EXPECT_EQ(LastOpenPath, "/kept");
    SaveLastOpenPath();
    // Only the shared entry is written, since there is no number to form a second key from.
    EXPECT_EQ(PlainText(), "[LastOpen]\r\nLastOpen-105-=/kept\r\n");
}

TEST_F(LastOpenPathsTest, AFileThatDoesNotDecipherReadsEmptyAndIsWrittenAfresh) {
    WriteFileAtomically(LastOpenPathsFile(), std::string("\x01\x02garbage\x03\x04 of another key", 24));
    Login(LoginModeCitizenCard, "A123456789");
    LastOpenPath = "stale";
    LoadLastOpenPath();
    // An unreadable file counts as having no entry, so the old value is cleared instead of kept.
    EXPECT_EQ(LastOpenPath, "");

    LastOpenPath = "/new.NTX";
    SaveLastOpenPath();
    EXPECT_EQ(PlainText(), "[LastOpen]\r\nLastOpen-105-A123456789=/new.NTX\r\nLastOpen-105-=/new.NTX\r\n");
}

TEST_F(LastOpenPathsTest, OtherSectionsOfTheFileStay) {
    std::string plain = "[Other]\r\nKey=Value\r\n[LastOpen]\r\nLastOpen-105-B223456789=/b.NTY\r\n";
    EncryptStream(CipherSettings().SettingsFilePassPhrase, plain);
    WriteFileAtomically(LastOpenPathsFile(), plain);

    Login(LoginModeCitizenCard, "A123456789");
    LastOpenPath = "/a.NTX";
    SaveLastOpenPath();
    // Sections and keys already there keep their place. The new entries follow in a fixed order,
    // the login's own before the shared one.
    EXPECT_EQ(PlainText(), "[Other]\r\nKey=Value\r\n[LastOpen]\r\nLastOpen-105-B223456789=/b.NTY\r\n"
                           "LastOpen-105-A123456789=/a.NTX\r\nLastOpen-105-=/a.NTX\r\n");
}

} // namespace
