/*
 * Runs TRegistry against real hive files in a temporary folder and checks both what the calls
 * return and what lands on disk. The fixture points the user and machine locations into that
 * folder, so a test can compare, replace or lock a hive without touching the account it runs
 * under. Most tests write through one registry object and read through another, since what counts
 * is what passes through the file. Two kinds of failure are told apart throughout: calls that
 * return false and leave a LastError, and calls that raise ERegistryException, which Raised
 * catches for inspection.
 */
#include "platform/Registry.h"
#include "helpers/FileIO.h"
#include "platform/tests/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Member order matters: temp comes first because both environment overrides take their paths from
// it, and being destroyed last it outlives them.
class RegistryTest : public ::testing::Test {
protected:
    TemporaryFolder temp;
    ScopedEnvironment user{"XDG_CONFIG_HOME", (temp / "config").string()};
    ScopedEnvironment machine{"ZVR_MACHINE_CONFIG", (temp / "machine").string()};

    // The user hive lies in an Ovex folder below the configured directory, while the machine hives
    // lie directly in theirs.
    std::filesystem::path UserHive() const { return temp / "config/Ovex/HKEY_CURRENT_USER.hive"; }
    std::filesystem::path MachineHive() const { return temp / "machine/HKEY_LOCAL_MACHINE.hive"; }

    // Opens the key and creates it if missing. A failed open is only recorded as a test failure;
    // the registry is still returned, so later lines then run without the expected key.
    static TRegistry Opened(const std::string& key, HKEY root = HKEY_CURRENT_USER) {
        TRegistry registry(root);
        EXPECT_TRUE(registry.OpenKey(key, true)) << registry.LastErrorText();
        return registry;
    }
};

// The registry failure the call raises; the test fails when it raises none.
ERegistryException Raised(const std::function<void()>& call) {
    // Only ERegistryException is caught; any other exception goes on to the test itself.
    try {
        call();
    } catch (const ERegistryException& e) {
        return e;
    }
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded and a placeholder with ERROR_SUCCESS is returned, which also fails a caller
    // expecting an error code.
    ADD_FAILURE() << "no ERegistryException";
    return ERegistryException(ERROR_SUCCESS, "");
}

std::vector<uint8_t> AllBytes() {
    std::vector<uint8_t> bytes;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<uint8_t>(i));
    return bytes;
}

// A string of every byte that the file form must escape, CP950 and UTF-8.
const std::string AwkwardText = std::string("a\tb\nc\r%25\\d\0e", 13) + "\xA5\x5C\xA4\x41" + "中文";

TEST_F(RegistryTest, ValuesSurviveAReopenWithNamesMatchedWithoutCase) {
    {
        // The inner block destroys this registry before the next one opens the key with other
        // letter case, a leading backslash and a trailing one.
        TRegistry registry = Opened("SoftWare\\Ovex\\Zvr\\105");
        registry.WriteString("PfnAddr-A123456789", AwkwardText);
        registry.WriteString("", "default");
        // The smallest 32-bit integer, written as a subtraction because 2147483648 does not fit an
        // int, so negating that literal would not give an int.
        registry.WriteInteger("Count", -2147483647 - 1);
        registry.WriteBinaryData("ATR", AllBytes());
    }
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("\\SOFTWARE\\ovex\\ZVR\\105\\", false));
    EXPECT_EQ(registry.ReadString("pfnaddr-a123456789"), AwkwardText);
    EXPECT_EQ(registry.ReadString(""), "default");
    EXPECT_EQ(registry.ReadInteger("COUNT"), -2147483647 - 1);
    EXPECT_EQ(registry.ReadBinaryData("atr"), AllBytes());
    EXPECT_EQ(registry.GetDataType("Atr"), rdBinary);
    // ElementsAre also checks order: names come back in the order of their first write, with the
    // spelling used then. The unnamed value is listed as an empty string.
    EXPECT_THAT(registry.GetValueNames(), ElementsAre("PfnAddr-A123456789", "", "Count", "ATR"));

    // Writing under another spelling replaces the value and keeps the first spelling.
    registry.WriteString("PFNADDR-a123456789", "new");
    EXPECT_THAT(registry.GetValueNames(), ElementsAre("PfnAddr-A123456789", "", "Count", "ATR"));
    EXPECT_EQ(registry.ReadString("PfnAddr-A123456789"), "new");

    // With no key open, the relative path "SoftWare" starts from the root again.
    registry.CloseKey();
    ASSERT_TRUE(registry.OpenKey("SoftWare", false));
    // Only direct children are listed: Ovex appears, but not the Zvr below it.
    EXPECT_THAT(registry.GetKeyNames(), ElementsAre("Ovex"));
}

TEST_F(RegistryTest, PathsAreRelativeToTheOpenKeyUnlessTheyStartWithABackslash) {
    TRegistry registry = Opened("Software\\Ovex");
    ASSERT_TRUE(registry.OpenKey("Zvr", true));
    EXPECT_EQ(registry.CurrentPath(), "Software\\Ovex\\Zvr");
    EXPECT_TRUE(registry.KeyExists("\\software\\OVEX\\zvr"));
    EXPECT_FALSE(registry.KeyExists("Ovex")); // relative to Software\Ovex\Zvr
    EXPECT_TRUE(registry.OpenKey("\\Software", false));
    EXPECT_TRUE(registry.KeyExists("Ovex\\Zvr"));
    // Two backslashes in a row leave an empty key name between them. That is refused as a bad
    // parameter even though creation is allowed, whereas the plain missing key below gives
    // ERROR_FILE_NOT_FOUND.
    EXPECT_FALSE(registry.OpenKey("Ovex\\\\Zvr", true));
    EXPECT_EQ(registry.LastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(registry.OpenKey("Missing", false));
    EXPECT_EQ(registry.LastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(registry.CurrentPath(), "Software"); // a failed open keeps the open key
}

TEST_F(RegistryTest, CaseIsFoldedOnlyForAsciiLettersStandingAlone) {
    TRegistry registry = Opened("Software");
    // Two CP950 characters that differ only in a second byte "A" / "a".
    registry.WriteString("\xA4\x41", "first");
    // 0x41 and 0x61 are "A" and "a" when they stand alone. Folding byte by byte would make both
    // names equal, and this write would replace "first".
    registry.WriteString("\xA4\x61", "second");
    EXPECT_EQ(registry.ReadString("\xA4\x41"), "first");
    EXPECT_EQ(registry.ReadString("\xA4\x61"), "second");
    // A CP950 character whose second byte is a backslash is one key name.
    ASSERT_TRUE(registry.OpenKey("\xA5\x5C\\Sub", true));
    ASSERT_TRUE(registry.OpenKey("\\Software", false));
    // The path opened above holds the bytes A5 5C 5C before "Sub". Only the second 5C separates
    // keys; a split at each 5C byte would give the name A5 followed by an empty one.
    EXPECT_THAT(registry.GetKeyNames(), ElementsAre("\xA5\x5C"));
    // UTF-8 names fold the ASCII letters around their characters.
    registry.WriteString("中A", "utf8");
    EXPECT_EQ(registry.ReadString("中a"), "utf8");
}

TEST_F(RegistryTest, MissingValuesAndValuesOfAnotherType) {
    TRegistry registry = Opened("Software\\Ovex");
    registry.WriteInteger("Number", 7);
    registry.WriteString("Text", "7");
    // A missing string reads as empty without an error, so ValueExists is what tells it from a
    // stored empty string. A missing integer raises instead.
    EXPECT_EQ(registry.ReadString("Missing"), "");
    EXPECT_FALSE(registry.ValueExists("Missing"));
    ERegistryException missing = Raised([&] { registry.ReadInteger("Missing"); });
    EXPECT_EQ(missing.ErrorCode(), ERROR_FILE_NOT_FOUND);
    EXPECT_THAT(missing.Message(), HasSubstr("'Missing'"));
    ERegistryException wrongType = Raised([&] { registry.ReadString("Number"); });
    EXPECT_EQ(wrongType.ErrorCode(), ERROR_INVALID_DATA);
    EXPECT_THAT(wrongType.Message(), HasSubstr("無效的資料型態 'Number'"));
    // The text "7" is not converted to a number: the stored type has to match the call.
    EXPECT_THROW(registry.ReadInteger("Text"), ERegistryException);
    EXPECT_THROW(registry.ReadBinaryData("Text"), ERegistryException);

    // A registry that never opened a key reads strings as empty but raises on a write.
    TRegistry closed;
    EXPECT_EQ(closed.ReadString("Text"), "");
    EXPECT_THROW(closed.WriteString("Text", "x"), ERegistryException);
}

TEST_F(RegistryTest, DeletingValuesAndKeys) {
    TRegistry registry = Opened("Software\\Ovex\\Zvr\\105");
    registry.WriteString("Keep", "1");
    registry.WriteString("Drop", "2");
    EXPECT_TRUE(registry.DeleteValue("DROP"));
    // The first deletion matched "DROP" to "Drop", so nothing is left under either spelling.
    EXPECT_FALSE(registry.DeleteValue("Drop"));
    EXPECT_EQ(registry.LastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_THAT(registry.GetValueNames(), ElementsAre("Keep"));

    // A second object deletes the tree while the first still has a key inside it open, which sets
    // up the checks at the end.
    TRegistry other = Opened("Software\\Ovex\\Other");
    EXPECT_TRUE(other.DeleteKey("\\software\\ovex\\zvr")); // with everything below it
    EXPECT_FALSE(other.KeyExists("\\Software\\Ovex\\Zvr\\105"));
    EXPECT_TRUE(other.KeyExists("\\Software\\Ovex\\Other"));
    EXPECT_FALSE(other.DeleteKey("\\Software\\Ovex\\Zvr"));

    // The first registry's key is gone: reads are empty, writes fail.
    EXPECT_EQ(registry.ReadString("Keep"), "");
    EXPECT_EQ(Raised([&] { registry.WriteString("Keep", "3"); }).ErrorCode(), ERROR_KEY_DELETED);
}

TEST_F(RegistryTest, ReadOnlyKeysRefuseWrites) {
    // The temporary registry lives until the end of this statement, so the value is written and
    // the object gone before the read-only open.
    Opened("Software\\Ovex").WriteString("Value", "1");
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly("Software\\Ovex"));
    EXPECT_EQ(registry.ReadString("Value"), "1");
    // The same refusal takes two forms: WriteString raises, while DeleteValue returns false.
    EXPECT_EQ(Raised([&] { registry.WriteString("Value", "2"); }).ErrorCode(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(registry.DeleteValue("Value"));
    EXPECT_FALSE(registry.OpenKeyReadOnly("Software\\Missing"));
    EXPECT_FALSE(registry.KeyExists("\\Software\\Missing")); // OpenKeyReadOnly did not create it
}

TEST_F(RegistryTest, HivesArePerUserAndPerMachine) {
    Opened("Software\\Ovex").WriteString("Who", "user one");
    Opened("Software\\Ovex", HKEY_LOCAL_MACHINE).WriteString("Who", "machine");
    // Nothing is written here; creating the key alone is enough to make the hive file that is
    // looked for below.
    Opened("WLKSecurityClient.SignedData", HKEY_CLASSES_ROOT);

    struct stat info {};
    ASSERT_EQ(::stat(UserHive().c_str(), &info), 0);
    // The mask drops the file type bits, leaving just the permissions: only the owner may read or
    // write the user hive.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(MachineHive().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u); // every user reads what is installed for the machine
    EXPECT_TRUE(std::filesystem::exists(temp / "machine/HKEY_CLASSES_ROOT.hive"));

    TRegistry machineKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(machineKey.OpenKeyReadOnly("Software\\Ovex"));
    EXPECT_EQ(machineKey.ReadString("Who"), "machine");
    // Each root has its own hive, so "Software" under the machine root is not seen from the
    // classes root.
    EXPECT_FALSE(TRegistry(HKEY_CLASSES_ROOT).KeyExists("Software"));

    // The hive is located by the variable's present value: once it names another folder, the key
    // made above is not found.
    ScopedEnvironment otherUser("XDG_CONFIG_HOME", (temp / "other-user").string());
    TRegistry registry;
    EXPECT_FALSE(registry.OpenKey("Software\\Ovex", false));
}

TEST_F(RegistryTest, AHiveThatCannotBeWrittenFailsClearlyAndKeepsItsValues) {
    Opened("Software\\Ovex", HKEY_LOCAL_MACHINE).WriteString("Installed", "yes");
    std::string before = *TryReadFileBytes(MachineHive());
    {
        // The folder is made read-only, not the hive file. Creating a key, writing and deleting
        // then fail, while opening an existing key and reading go on working.
        ReadOnlyFolder readOnly(temp / "machine");
        TRegistry registry(HKEY_LOCAL_MACHINE);
        EXPECT_FALSE(registry.OpenKey("Software\\Microsoft\\Cryptography", true));
        EXPECT_EQ(registry.LastError(), ERROR_ACCESS_DENIED);
        ASSERT_TRUE(registry.OpenKey("Software\\Ovex", false));
        EXPECT_EQ(registry.ReadString("Installed"), "yes");
        ERegistryException denied = Raised([&] { registry.WriteBinaryData("ATR", {0x3B, 0xB8}); });
        EXPECT_EQ(denied.ErrorCode(), ERROR_ACCESS_DENIED);
        // The message has to name both the value and the hive file, so that a user can see what
        // could not be stored and where.
        EXPECT_THAT(denied.Message(), HasSubstr("'ATR'"));
        EXPECT_THAT(denied.Message(), HasSubstr(MachineHive().string()));
        EXPECT_FALSE(registry.DeleteValue("Installed"));
        EXPECT_EQ(registry.LastError(), ERROR_ACCESS_DENIED);
    }
    EXPECT_EQ(*TryReadFileBytes(MachineHive()), before);
}

TEST_F(RegistryTest, ADamagedHiveIsRefusedWholeAndNeverOverwritten) {
    {
        TRegistry registry = Opened("Software\\Ovex\\Zvr\\105");
        registry.WriteString("Version", "105");
        registry.WriteInteger("Count", 3);
    }
    std::string good = *TryReadFileBytes(UserHive());
    std::string flipped = good;
    // Turns the first "105" at a line end into "165". The length stays the same, so a check of
    // size alone would not notice this damage.
    flipped[flipped.find("105\n") + 1] = '6';
    struct Damage {
        const char* what;
        std::string bytes;
    };
    const Damage damages[] = {
        {"cut short", good.substr(0, good.size() - 5)},
        {"trailer lost", good.substr(0, good.find("End"))},
        {"a value changed", flipped},
        {"empty", ""},
        {"another file", "[ProxyDeta]\r\nProxyIP=1.2.3.4\r\n"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // Replaces the hive behind the registry's back, so each round starts from exactly these
        // damaged bytes.
        WriteFileAtomically(UserHive(), damage.bytes, 0600);
        TRegistry registry;
        // Even an open that creates nothing raises here. Returning false would make a damaged hive
        // look like a missing key.
        ERegistryException damaged = Raised([&] { registry.OpenKey("Software\\Ovex\\Zvr\\105", false); });
        EXPECT_EQ(damaged.ErrorCode(), ERROR_BADDB);
        EXPECT_THAT(damaged.Message(), HasSubstr(UserHive().string()));
        EXPECT_THROW(registry.KeyExists("Software"), ERegistryException);
        // A creating open is the risky case: taking the damaged hive for an empty one would save a
        // new hive over it. The byte comparison below shows that the file was left alone.
        EXPECT_THROW(registry.OpenKey("Software\\New", true), ERegistryException);
        EXPECT_EQ(*TryReadFileBytes(UserHive()), damage.bytes);
    }
}

// Several strings in one change: keys made as needed, paths as OpenKey
// takes them, the open key kept; a hive that cannot be written takes none.
TEST_F(RegistryTest, SeveralStringsAreWrittenInOneChangeOrNotAtAll) {
    TRegistry registry = Opened("Software\\Ovex");
    // Each entry gives a key path, a value name and a text. The first two paths start at the open
    // key and end in Software\Ovex\Zvr\105; the third begins with a backslash and so starts at the
    // root.
    ASSERT_TRUE(registry.WriteStrings({{"Zvr\\105", "", "default"},
                                       {"Zvr\\105", "Version", "105"},
                                       {"\\Software\\Classes\\Thing\\CLSID", "", "{1}"}}))
        << registry.LastErrorText();
    EXPECT_EQ(registry.CurrentPath(), "Software\\Ovex");
    TRegistry check = Opened("Software\\Ovex\\Zvr\\105");
    EXPECT_EQ(check.ReadString(""), "default");
    EXPECT_EQ(check.ReadString("Version"), "105");
    EXPECT_EQ(Opened("Software\\Classes\\Thing\\CLSID").ReadString(""), "{1}");

    const std::string before = *TryReadFileBytes(UserHive());
    {
        ReadOnlyFolder readOnly(temp / "config/Ovex");
        // One entry changes an existing value and the other needs a new key; the unchanged file
        // shows that neither got through.
        EXPECT_FALSE(registry.WriteStrings({{"Zvr\\105", "Version", "106"}, {"Zvr\\106", "", "new"}}));
        EXPECT_NE(registry.LastError(), ERROR_SUCCESS);
        EXPECT_FALSE(registry.LastErrorText().empty());
    }
    EXPECT_EQ(*TryReadFileBytes(UserHive()), before);
    // The folder can be written again here, so this refusal comes from the empty key name in the
    // path.
    EXPECT_FALSE(registry.WriteStrings({{"Bad\\\\Path", "", "x"}}));
    EXPECT_EQ(*TryReadFileBytes(UserHive()), before);
}

// A hive another writer replaced is read again, also when the new file
// is as long as the old one and comes within the same moment.
TEST_F(RegistryTest, AHiveReplacedByAnotherWriterIsReadAfresh) {
    TRegistry registry = Opened("Software\\Ovex\\Zvr\\105");
    registry.WriteString("Version", "105");
    const std::string older = *TryReadFileBytes(UserHive());
    registry.WriteString("Version", "106");
    EXPECT_EQ(registry.ReadString("Version"), "106");
    const std::string newer = *TryReadFileBytes(UserHive());
    // "105" and "106" are equally long, so file size cannot give the replacement away; without
    // this the rounds below would prove less.
    ASSERT_EQ(older.size(), newer.size());
    // Going from old to new and back to old makes each round differ from the one before, so a
    // stale copy kept in memory would show the wrong version.
    for (const auto& [bytes, version] : {std::pair{older, "105"}, std::pair{newer, "106"}, std::pair{older, "105"}}) {
        WriteFileAtomically(UserHive(), bytes, 0600);
        EXPECT_EQ(Opened("Software\\Ovex\\Zvr\\105").ReadString("Version"), version);
    }
}

TEST_F(RegistryTest, WritersInSeveralProcessesKeepEachOthersValues) {
    // Creates the key before the forks, because the children open it without permission to create.
    Opened("Software\\Ovex\\Zvr\\105");
    constexpr int Writers = 4, ValuesEach = 25;
    std::vector<pid_t> children;
    for (int w = 0; w < Writers; ++w) {
        // The children inherit the changed environment and therefore all write to the same hive.
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failures = 0;
            // No exception may leave the child's branch, or the child would carry on as a second
            // copy of the test program. The same goes for _exit, which ends it without running the
            // fixture's destructors.
            try {
                TRegistry registry;
                // The result needs no check: if the open fails, the first WriteString raises and
                // the child reports a failure.
                registry.OpenKey("Software\\Ovex\\Zvr\\105", false);
                for (int v = 0; v < ValuesEach; ++v)
                    registry.WriteString("W" + std::to_string(w) + "-" + std::to_string(v),
                                         std::to_string(v));
            } catch (...) {
                failures = 1;
            }
            ::_exit(failures);
        }
        children.push_back(pid);
    }
    // Every child is waited for before the hive is read, so the count below sees finished work.
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TRegistry registry = Opened("Software\\Ovex\\Zvr\\105");
    // The names are all different, so 4 writers with 25 values each must leave 100. A writer that
    // saved an outdated copy of the hive would wipe out others' values and lower the count.
    EXPECT_EQ(registry.GetValueNames().size(), static_cast<size_t>(Writers * ValuesEach));
    // Reads with a small "w" what was written with a capital one, so "w0-0" has to find "W0-0".
    for (int w = 0; w < Writers; ++w)
        for (int v = 0; v < ValuesEach; ++v)
            EXPECT_EQ(registry.ReadString("w" + std::to_string(w) + "-" + std::to_string(v)),
                      std::to_string(v));
}

} // namespace
