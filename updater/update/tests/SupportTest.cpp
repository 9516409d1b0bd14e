#include "updater/update/UpdateInstall.h"
#include "updater/update/UpdateSupport.h"
#include "updater/update/tests/UpdateFixture.h"

#include "helpers/ZLibTool.h"
#include "platform/ComObj.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

using namespace UpdateSupport;
namespace fs = std::filesystem;

namespace {

TEST(ShellFolderTable, HoldsTheFiftyEightNamesInAscendingOrder) {
    const auto& table = ShellFolderTable();
    ASSERT_EQ(table.size(), 58u);
    EXPECT_STREQ(table.front().name, "CSIDL_DESKTOP");
    EXPECT_EQ(table.front().csidl, 0);
    EXPECT_STREQ(table.back().name, "CSIDL_PROFILES");
    EXPECT_EQ(table.back().csidl, 0x3E);
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(table[i - 1].csidl, table[i].csidl) << table[i].name;
    for (int missing : {15, 50, 51, 52, 60})
        for (const auto& entry : table)
            EXPECT_NE(entry.csidl, missing) << entry.name;
    EXPECT_EQ(table[12].csidl, 12);
    EXPECT_STREQ(table[12].name, "CSIDL_MYDOCUMENTS");
}

TEST(InstallPaths, NormaliseExpandAndResolveOnThisSystem) {
    TUpdateSandbox sandbox;
    const std::string bin = sandbox.ProgramDir();
    const std::string folder = bin.substr(0, bin.size() - 1);
    struct Case {
        const char* installPath;
        const char* normalised;
        std::string expanded;
        std::optional<std::string> resolved;
    };
    const std::vector<Case> cases = {
        {"CSIDL_SYSTEM\\", "CSIDL_SYSTEM\\", folder + "\\", bin},
        {"CSIDL_SYSTEM/", "CSIDL_SYSTEM\\", folder + "\\", bin},
        {"CSIDL_PROGRAM_FILES\\Foo\\", "CSIDL_PROGRAM_FILES\\Foo\\", folder + "\\Foo\\", bin + "Foo/"},
        {"csidl_system\\", "csidl_system\\", "csidl_system\\", bin + "csidl_system/"},
        {"D:\\CSIDL_SYSTEM\\", "D:\\CSIDL_SYSTEM\\", "D:\\CSIDL_SYSTEM\\", std::nullopt},
        {"CSIDL_UNKNOWN\\", "CSIDL_UNKNOWN\\", "CSIDL_UNKNOWN\\", std::nullopt},
        {"C:\\\\App", "C:\\App\\", "C:\\App\\", std::nullopt},
        {"\\\\server\\share", "\\server\\share\\", "\\server\\share\\", bin + "server/share/"},
        {"a\\\\\\b", "a\\\\b\\", "a\\\\b\\", bin + "a/b/"},
        {"", "\\", "\\", bin}, // the program folder, never a root
        {"..\\outside", "..\\outside\\", "..\\outside\\", std::nullopt},
        {"CSIDL_PERSONAL\\", "CSIDL_PERSONAL\\", ::GetSpecialFolder(SpecialFolderDocuments) + "\\", std::nullopt},
        {"CSIDL_INTERNET\\x\\", "CSIDL_INTERNET\\x\\", "", bin}, // no file-system folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installPath);
        EXPECT_EQ(NormaliseInstallPath(c.installPath), c.normalised);
        EXPECT_EQ(ExpandCsidlPath(c.normalised), c.expanded);
        EXPECT_EQ(ResolveInstallFolder(bin, c.installPath), c.resolved);
    }
    EXPECT_EQ(GetCommonDocumentsFolder(), (sandbox.Root() / "data").string());
}

TEST(RegistryStrings, ReadingAMissingKeyCreatesItAndWritesLand) {
    TUpdateSandbox sandbox;
    const std::string key = RegistryKeyPath();
    EXPECT_EQ(key, "\\SoftWare\\Ovex\\Zvr\\105");
    TRegistry registry(HKEY_CURRENT_USER);
    EXPECT_FALSE(registry.KeyExists(key));
    EXPECT_EQ(ReadRegString(key, "Version"), "");
    EXPECT_TRUE(registry.KeyExists(key));
    EXPECT_TRUE(WriteRegString(key, "Version", "105"));
    EXPECT_EQ(ReadRegString(key, "Version"), "105");
}

TEST(ZtvFiles, RoundTripAndRefuseWhatIsNoSoundStream) {
    TUpdateSandbox sandbox;
    const std::string dir = sandbox.ProgramDir();
    std::string bytes;
    for (size_t i = 0; i < 300000; ++i)
        bytes += static_cast<char>((i * 7919) % 251);
    sandbox.WriteFile("plain.bin", bytes);
    ASSERT_TRUE(CompressFileToFile(dir + "plain.bin", dir + "plain.bin.ztv"));
    const std::string stream = sandbox.FileText("plain.bin.ztv");
    EXPECT_EQ(ZLibInflate(stream), bytes); // one zlib stream, nothing around it
    ASSERT_TRUE(DecompressFileToFile(dir + "plain.bin.ztv", dir + "back.bin", MaxInflatedSize));
    EXPECT_EQ(sandbox.FileText("back.bin"), bytes);

    sandbox.WriteFile("target.bin", "kept");
    sandbox.WriteFile("cut.ztv", stream.substr(0, stream.size() / 2));
    sandbox.WriteFile("trailing.ztv", stream + "x");
    sandbox.WriteFile("noise.ztv", "this is no zlib stream");
    for (const char* broken : {"cut.ztv", "trailing.ztv", "noise.ztv", "missing.ztv"}) {
        EXPECT_FALSE(DecompressFileToFile(dir + broken, dir + "target.bin", MaxInflatedSize)) << broken;
        EXPECT_EQ(sandbox.FileText("target.bin"), "kept") << broken;
    }
    EXPECT_FALSE(DecompressFileToFile(dir + "plain.bin.ztv", dir + "target.bin", bytes.size() - 1));
    EXPECT_EQ(sandbox.FileText("target.bin"), "kept");
    EXPECT_FALSE(fs::exists(dir + "target.bin.part"));
}

TEST(ModuleRegistration, RunsTheExportAndFailsWithoutIt) {
    TUpdateSandbox sandbox;
    const TRegistrationResult registered = CallDllRegistration(ZVR_REG_MODULE, 1);
    EXPECT_TRUE(registered.ok) << registered.text;
    EXPECT_TRUE(ProgIDRegistered("UpdateTest.Module"));
    EXPECT_TRUE(CallDllRegistration(ZVR_REG_MODULE, 0).ok);
    EXPECT_FALSE(ProgIDRegistered("UpdateTest.Module"));

    const TRegistrationResult plain = CallDllRegistration(ZVR_PLAIN_MODULE, 1);
    EXPECT_FALSE(plain.ok);
    EXPECT_NE(plain.text.find("DllRegisterServer"), std::string::npos) << plain.text;
    EXPECT_FALSE(CallDllRegistration(sandbox.ProgramDir() + "libNone.so", 1).ok);
}

TEST(InstallChecks, NamesAndServerAddresses) {
    for (const char* name : {"ZvrWin", "libWlkOvexCOM.so", "a.b.c"})
        EXPECT_TRUE(IsBareFileName(name)) << name;
    for (const char* name : {"", ".", "..", "../ZvrWin", "bin/ZvrWin", "..\\x", "a\tb"})
        EXPECT_FALSE(IsBareFileName(name)) << name;
    const std::string server = "https://127.0.0.1:4443";
    EXPECT_TRUE(IsOnServer("https://127.0.0.1:4443/files/a.dat", server));
    EXPECT_TRUE(IsOnServer("HTTPS://127.0.0.1:4443/files/a.dat?x=http://evil", server));
    EXPECT_FALSE(IsOnServer("http://127.0.0.1:4443/files/a.dat", server));
    EXPECT_FALSE(IsOnServer("https://127.0.0.1:4444/files/a.dat", server));
    EXPECT_FALSE(IsOnServer("https://localhost:4443/files/a.dat", server));
    EXPECT_FALSE(IsOnServer("https://127.0.0.1:4443@evil.example/a.dat", server));
    EXPECT_TRUE(IsOnServer("https://zvr.tax.example.tw/a", "https://zvr.tax.example.tw"));
    EXPECT_TRUE(IsOnServer("https://zvr.tax.example.tw:443/a", "https://ZVR.tax.example.tw/"));
}

TEST(InstallTransaction, RollbackRestoresAndCommitKeeps) {
    TUpdateSandbox sandbox;
    const std::string dir = sandbox.ProgramDir();
    sandbox.WriteFile("new-a", "A2");
    sandbox.WriteFile("new-b", "B2");
    sandbox.WriteFile("a", "A1");
    fs::permissions(dir + "a", fs::perms(0750));
    {
        TInstallTransaction install;
        ASSERT_TRUE(install.Place(dir + "new-a", dir + "a", 0644));
        ASSERT_TRUE(install.Place(dir + "new-b", dir + "sub/b", 0644));
        EXPECT_EQ(sandbox.FileText("a"), "A2");
        EXPECT_EQ(fs::status(dir + "a").permissions(), fs::perms(0750));
        EXPECT_FALSE(install.Place(dir + "missing", dir + "c", 0644));
        install.Rollback();
    }
    EXPECT_EQ(sandbox.FileText("a"), "A1");
    EXPECT_EQ(sandbox.FileText("sub/b"), "<missing>");
    {
        TInstallTransaction install;
        ASSERT_TRUE(install.Place(dir + "new-a", dir + "a", 0644));
        install.Commit();
    }
    EXPECT_EQ(sandbox.FileText("a"), "A2");
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 3u); // a, new-a, new-b: no backup or temporary left
}

} // namespace
