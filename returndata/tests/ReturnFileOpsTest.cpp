/*
 * Runs saving, opening, family import and data import of return files from end to end on a real
 * module, with scripted answers in place of dialogs. A typical test enters a return, saves it,
 * enters a different one and opens the file, then compares record streams to see whether the
 * return was replaced or left alone. Passwords, login identity and current file are global
 * variables, so the fixture resets them around each test, and the order in which a test sets them
 * matters. TSimpleZVRIO produces and loads the record stream, and it also counts loads, notes
 * paths and can be told to fail. The family tests build on the same fixture and add a member's
 * file and a taxpayer's return that lists the member.
 */
#include "returndata/ReturnFileOps.h"

#include "ModuleFixture.h"
#include "ReturnHousehold.h"
#include "SimpleZVRIO.h"
#include "helpers/FileIO.h"
#include "helpers/InputPassword.h"
#include "helpers/ZVRFolders.h"
#include "returndata/ReturnDataFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string PayerIDN = "A123456789";
const std::string OtherIDN = "B223456789";
const std::string MemberIDN = "F123456780";
const std::string Password = "abc12345";
// Records hold names as CP950 bytes, so the expected values are converted once here.
const std::string PayerName = Utf8ToCp950("王大明");

// Gives each test a module with one entered return, a private work folder, and a citizen card
// login whose number matches the return's owner.
class ReturnFileOpsTest : public ModuleFixture {
protected:
    // The order counts: the module must exist before io refers to it, and the global state is
    // reset before the login number is set, because the reset clears that number too.
    ReturnFileOpsTest() {
        CreateModule();
        io = std::make_unique<TSimpleZVRIO>(*module);
        module->ZVRIO = io.get();
        savedTempDir_ = TempDir;
        std::filesystem::create_directories(program / "temp");
        // The mode of a new folder depends on the umask, so owner-only access is set explicitly.
        std::filesystem::permissions(program / "temp", std::filesystem::perms::owner_all);
        TempDir = (program / "temp").string() + "/";
        ResetFileState();
        LoginMode = LoginModeCitizenCard;
        LoginCardIDN = PayerIDN;
        EnterReturn(PayerName, PayerIDN);
    }
    ~ReturnFileOpsTest() override {
        ResetFileState();
        TempDir = savedTempDir_;
        // io is destroyed before the members of the base class, so the module must let go of its
        // pointer first.
        module->ZVRIO = nullptr;
    }

    // These globals last as long as the process. Without the reset, a password or login number
    // from one test would decide what the next one is asked.
    static void ResetFileState() {
        FilePassword.clear();
        ExportPassword.clear();
        CurrentDataFile.clear();
        DataFile2DFlag.clear();
        FamilyMemberIDN.clear();
        ImportSkipDedTypes.clear();
        DepntFileKind = 1;
        DepntCardHolderID.clear();
        LoginHouseholdIDN.clear();
        LoginCardIDN.clear();
        LoginCertIDN.clear();
        LoginHealthCardIDN.clear();
        TaxpayerName.clear();
        TaxpayerNameCode.clear();
    }

    // Adds one record; the fields can be set only between Append, which opens the new record, and
    // Post, which stores it.
    static void Append(TMemoryParsing& set,
                       std::initializer_list<std::pair<const char*, std::string>> fields) {
        set.Append();
        for (const auto& [field, value] : fields)
            set.SetFieldAsString(field, value);
        set.Post();
    }

    // A return: the basic record, a dependant, an income item and a deduction.
    void EnterReturn(const std::string& name, const std::string& idn) {
        module->ClearAllRecords();
        // A basic record may still be present after clearing. It is then edited in place, so the
        // return keeps a single one.
        TMemoryParsing& basic = module->mpBasic;
        if (basic.GetRecordCount() == 0)
            Append(basic, {{"TAX_PAYER", name}, {"IDN", idn}});
        else {
            basic.First();
            basic.Edit();
            basic.SetFieldAsString("TAX_PAYER", name);
            basic.SetFieldAsString("IDN", idn);
            basic.Post();
        }
        Append(module->mpDepnt,
               {{"NM", Utf8ToCp950("王小明")}, {"IDN", "A234567890"}, {"TITLE", "3"}, {"YR", "095"}});
        Append(module->mpIncom,
               {{"INCM_CODE0", "5"}, {"INCM_CODE1", "1"}, {"IDN", idn}, {"INCM_AMT", "1234567"}});
        Append(module->mpDeduct, {{"DED_TP", "4"}, {"IDN", idn}, {"AMT", "5000"}});
    }

    // Every working record of the return, to compare a return before and after.
    std::string Snapshot() { return io->Stream(); }

    std::string DataFile(const std::string& name) const { return (program / name).string(); }

    // Saves with a password the user sets.
    std::string SaveWithPassword(const std::string& name) {
        // Yes to the question whether to set a password, then the password itself. If FilePassword
        // is already strong, the save asks nothing and these answers stay unused.
        ui->messageAnswers = {mrYes};
        ui->passwordAnswers = {Password};
        std::string path = DataFile(name);
        EXPECT_TRUE(SaveReturnFile(*module, path));
        // Forgets the dialogs of this save, so a test sees only those of its own later steps.
        ui->messages.clear();
        ui->passwordModes.clear();
        return path;
    }

    // The answers are used in the order the dialogs appear, and nullopt stands for a cancelled
    // dialog. Assigning the list drops answers left over from an earlier step.
    bool Open(const std::string& path, std::initializer_list<std::optional<std::string>> answers) {
        ui->passwordAnswers = answers;
        return OpenReturnFile(*module, path);
    }

    std::vector<std::string> WorkFiles() const { return FilesIn((program / "temp").string()); }

    // Lists names only, without descending into subfolders, and in no particular order.
    static std::vector<std::string> FilesIn(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Owned here; the module only holds a plain pointer to it.
    std::unique_ptr<TSimpleZVRIO> io;

private:
    std::string savedTempDir_;
};

TEST_F(ReturnFileOpsTest, SaveThenOpenGivesTheSameReturn) {
    const std::string saved = Snapshot();
    std::string path = SaveWithPassword("a.NTX");

    std::string file = ReadFileBytes(path);
    ASSERT_GT(file.size(), ReturnFileTailSize);
    std::string trailer = file.substr(file.size() - ReturnFileTrailerSize);
    EXPECT_EQ(trailer.substr(0, 14), " DataYear:105 ");
    EXPECT_EQ(trailer.substr(ReturnFileTrailerSize - 20), PayerName + std::string(14, ' '));
    EXPECT_EQ(UnsealBody(SealedBody(file), Password), saved);
    EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
    EXPECT_EQ(CurrentDataFile, path);
    EXPECT_EQ(FilePassword, Password);
    EXPECT_TRUE(WorkFiles().empty()) << "no plain copy is left";

    // A different return has to be in the module before opening, otherwise equal snapshots would
    // not prove that the file was loaded.
    EnterReturn(Utf8ToCp950("別人"), PayerIDN);
    ASSERT_NE(Snapshot(), saved);
    // Cleared so that the check after opening shows the password was set by the open itself.
    FilePassword.clear();
    EXPECT_TRUE(Open(path, {Password}));
    EXPECT_EQ(Snapshot(), saved);
    EXPECT_EQ(FilePassword, Password);
    EXPECT_EQ(DataFile2DFlag, "N");
    EXPECT_EQ(ui->passwordModes, std::vector<int>{pdmEnterFilePassword});
    EXPECT_TRUE(ui->messages.empty());
    // The plain stream was handed over as a private file held in memory.
    ASSERT_EQ(io->loadedFiles.size(), 1u);
    EXPECT_TRUE(io->loadedFiles[0].first.starts_with("/proc/self/fd/")) << io->loadedFiles[0].first;
    // Read and write for the owner alone, nothing for group or others.
    EXPECT_EQ(io->loadedFiles[0].second,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // One entry comes from the save and one from the open.
    EXPECT_EQ(io->shownPaths, (std::vector<std::string>{path, path})) << "the log names the user's file";
    // While a work copy exists, its path is shown as the user's file. Getting the same path back
    // means that link was removed with the copy.
    EXPECT_EQ(ShownPath(io->loadedFiles[0].first), io->loadedFiles[0].first) << "gone with its work copy";
    EXPECT_TRUE(WorkFiles().empty());
}

// Saves killed at many moments: the file is always the old or the new one,
// no plaintext work file is ever on disk, and the temporaries a killed save
// left beside the file go with the next save.
TEST_F(ReturnFileOpsTest, AKilledSaveLeavesNeitherPlaintextNorTemporaries) {
    const std::string path = SaveWithPassword("a.NTX");
    const std::string saved = Snapshot();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(SaveReturnFile(*module, path));
    // Measured once to scale the random delays. If a save takes 2000 microseconds, the kills fall
    // between 0 and 6999, which spreads them over about three saves.
    const auto oneSave =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
            .count();
    // The fixed seed repeats the same random sequence, though the delays still vary with the
    // measured time.
    std::mt19937 random(105);
    int leftBeside = 0;
    for (int kill = 0; kill < 40; ++kill) {
        // The child inherits the entered return and the strong password, so its saves need no
        // dialog. It loops until SIGKILL, which cannot be caught, so no cleanup code gets to run.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;)
                SaveReturnFile(*module, path);
        }
        ::usleep(static_cast<useconds_t>(random() % (3 * oneSave + 1000)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The child saves the same return over and over, so the old and the new file must both
        // unseal to this one stream.
        EXPECT_EQ(UnsealBody(SealedBody(ReadFileBytes(path)), Password), saved) << "kill " << kill;
        EXPECT_TRUE(WorkFiles().empty()) << "kill " << kill;
        for (const std::string& name : FilesIn(program.path().string()))
            leftBeside += name.starts_with("~ZVR");
    }
    // Only reported, not tested, because it depends on timing whether a kill leaves a temporary
    // behind. A leftover that survives several rounds is counted in each.
    RecordProperty("TemporariesLeftByKills", leftBeside);
    // One undisturbed save must clear away whatever the killed ones left.
    ASSERT_TRUE(SaveReturnFile(*module, path));
    for (const std::string& name : FilesIn(program.path().string()))
        EXPECT_FALSE(name.starts_with("~ZVR")) << name;
    EXPECT_TRUE(WorkFiles().empty());
    EXPECT_EQ(UnsealBody(SealedBody(ReadFileBytes(path)), Password), saved);
}

TEST_F(ReturnFileOpsTest, SecondSaveKeepsThePreviousFileAsBak) {
    std::string path = SaveWithPassword("a.NTX");
    std::string first = ReadFileBytes(path);
    // The strong password is reused without asking.
    EnterReturn(PayerName, PayerIDN);
    // An extra record, so that the second file differs in content and the two generations can be
    // told apart.
    Append(module->mpInvest, {{"IDN", PayerIDN}, {"ZSY_CTX", "10"}});
    EXPECT_TRUE(SaveReturnFile(*module, path));
    EXPECT_TRUE(ui->passwordModes.empty());
    EXPECT_EQ(ReadFileBytes(path + ".bak"), first);
    std::string second = ReadFileBytes(path);
    EXPECT_NE(second, first);
    EXPECT_TRUE(SaveReturnFile(*module, path));
    // Only one generation is kept: the third save replaces the first file in .bak with the second.
    EXPECT_EQ(ReadFileBytes(path + ".bak"), second);
}

TEST_F(ReturnFileOpsTest, FailedSaveLeavesThePreviousFile) {
    std::string path = SaveWithPassword("a.NTX");
    std::string first = ReadFileBytes(path);
    // Makes the record stream itself fail. No .bak may appear then, so the previous file must not
    // be moved aside before the new content is ready.
    io->failSave = true;
    EXPECT_FALSE(SaveReturnFile(*module, path));
    EXPECT_EQ(ReadFileBytes(path), first);
    EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], FormatMessageText("Error_IO_SaveFile_ErrorSave", {path}));
    EXPECT_TRUE(WorkFiles().empty());
}

TEST_F(ReturnFileOpsTest, WeakPasswordIsNotReused) {
    // Letters only, which counts as weak; the replacement mixes letters and digits. The user goes
    // straight to the password dialog without the yes or no question.
    FilePassword = "abcdefgh";
    ui->passwordAnswers = {std::string("new12345")};
    EXPECT_TRUE(SaveReturnFile(*module, DataFile("a.NTX")));
    EXPECT_EQ(Messages(), std::vector<std::string>{"密碼強度不足，請重新輸入"});
    EXPECT_EQ(ui->passwordModes, std::vector<int>{pdmSetFilePassword});
    EXPECT_EQ(FilePassword, "new12345");
}

TEST_F(ReturnFileOpsTest, WithoutAPasswordTheIDNumberIsUsedAndTold) {
    ui->messageAnswers = {mrNo};
    std::string path = DataFile("a.NTX");
    EXPECT_TRUE(SaveReturnFile(*module, path));
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0], GetMessageText("Hint_password_Choice"));
    // The notice shows the number masked, although the full number is the password.
    EXPECT_EQ(Messages()[1], FormatMessageText("Hint_password_IDN", {std::string("A12XXXX789")}));
    EXPECT_EQ(UnsealBody(SealedBody(ReadFileBytes(path)), PayerIDN).substr(0, 5), "ZVR01");

    // A cancelled password dialog is announced the same way, never silent.
    ui->messages.clear();
    // The first save may leave a password behind, and this second one has to start without any,
    // like the first.
    FilePassword.clear();
    ui->messageAnswers = {mrYes};
    ui->passwordAnswers = {std::nullopt};
    EXPECT_TRUE(SaveReturnFile(*module, path));
    EXPECT_EQ(Messages().back(), FormatMessageText("Hint_password_IDN", {std::string("A12XXXX789")}));
    EXPECT_EQ(FilePassword, PayerIDN);
}

TEST_F(ReturnFileOpsTest, ExportPasswordLeavesFilePasswordAndCurrentFile) {
    // Both passwords are set to show which one wins: the file is sealed with the export password,
    // and the other one stays as it was.
    FilePassword = "keep1234";
    ExportPassword = "export99";
    LastOpenPath = "/home/user/return.NTX";
    std::string path = DataFile("export.NTX");
    EXPECT_TRUE(SaveReturnFile(*module, path));
    EXPECT_EQ(FilePassword, "keep1234");
    EXPECT_EQ(CurrentDataFile, "");
    EXPECT_EQ(LastOpenPath, "/home/user/return.NTX") << "the export copy is not remembered";
    // UnsealBody throws on a wrong password, so not throwing is the whole proof.
    EXPECT_NO_THROW(UnsealBody(SealedBody(ReadFileBytes(path)), "export99"));
    // ResetFileState does not touch this global, so the test clears it itself.
    LastOpenPath.clear();
}

TEST_F(ReturnFileOpsTest, RefusalsLeaveTheReturnAsItWas) {
    std::string path = SaveWithPassword("a.NTX");
    std::string file = ReadFileBytes(path);
    std::string flipped = file;
    // Byte 20 lies in the enciphered body, so the checksum must catch the change.
    flipped[20] = static_cast<char>(flipped[20] ^ 0x10);
    WriteFileAtomically(DataFile("flipped.NTX"), flipped);
    WriteFileAtomically(DataFile("cut.NTX"), file.substr(0, file.size() - 7));

    // Uses another name than the saved file, so a load that slipped through would show in the
    // snapshot.
    EnterReturn(Utf8ToCp950("目前"), PayerIDN);
    const std::string current = Snapshot();
    struct Case {
        const char* what;
        std::string path;
        std::optional<std::string> password;
        std::string message;
    };
    // Each case must give exactly one message. The wrong password differs from the right one only
    // in its last character, and the damaged files get the right password, so only the damage can
    // stop them.
    const Case cases[] = {
        {"wrong password", path, std::string("abc12346"), "保護密碼輸入不正確，密碼字母必須使用正確的大小寫"},
        {"flipped byte", DataFile("flipped.NTX"), Password,
         FormatMessageText("Error_IO_LoadFile_Damaged", {DataFile("flipped.NTX")})},
        {"cut tail", DataFile("cut.NTX"), Password,
         FormatMessageText("Error_IO_LoadFile_Damaged", {DataFile("cut.NTX")})},
        {"missing file", DataFile("none.NTX"), Password, "檔案錯誤，請注意檔案中不可包含罕用字!"},
    };
    for (const Case& c : cases) {
        ui->messages.clear();
        EXPECT_FALSE(Open(c.path, {c.password})) << c.what;
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(Snapshot(), current) << c.what;
    }
    // All four refusals come before the loader is called, which is why nothing has to be undone.
    EXPECT_EQ(io->loads, 0);
    EXPECT_TRUE(WorkFiles().empty());
}

TEST_F(ReturnFileOpsTest, FileOfAnotherOwnerIsRefused) {
    std::string path = SaveWithPassword("a.NTX");
    EnterReturn(Utf8ToCp950("目前"), OtherIDN);
    const std::string current = Snapshot();
    // The login now matches the entered return but not the file, so knowing the right password is
    // not enough to open it.
    LoginCardIDN = OtherIDN;
    EXPECT_FALSE(Open(path, {Password}));
    EXPECT_EQ(Messages(), std::vector<std::string>{FormatMessageText("Error_IO_LoadFile_ErrorIDN", {path})});
    EXPECT_EQ(Snapshot(), current);

    // A plain record stream is tested against the login's identity as well.
    std::string plain = DataFile("plain.NTX");
    // The entered return belongs to OtherIDN, so this file does too. It needs no password, and
    // only the login number decides: PayerIDN is refused below and OtherIDN is accepted.
    WriteFileAtomically(plain, io->Stream());
    ui->messages.clear();
    LoginCardIDN = PayerIDN;
    EXPECT_FALSE(Open(plain, {}));
    EXPECT_EQ(Messages(), std::vector<std::string>{FormatMessageText("Error_IO_LoadFile_ErrorIDN", {plain})});
    LoginCardIDN = OtherIDN;
    EXPECT_TRUE(Open(plain, {}));
}

TEST_F(ReturnFileOpsTest, FileOfAnotherYearIsRefusedByTheLoader) {
    std::string plain = DataFile("old.NTX");
    // The stream is written with year 104 while the module works on 105. The number matches the
    // login, so the year is the only reason left to refuse.
    WriteFileAtomically(plain, io->Stream("104"));
    EnterReturn(Utf8ToCp950("目前"), PayerIDN);
    const std::string current = Snapshot();
    EXPECT_FALSE(Open(plain, {}));
    EXPECT_EQ(Snapshot(), current);
    EXPECT_EQ(Messages(), std::vector<std::string>{GetMessageText("Error_IO_LoadFile_ErrorYR")});
}

TEST_F(ReturnFileOpsTest, CancelledPasswordOpensNothingAndSaysNothing) {
    std::string path = SaveWithPassword("a.NTX");
    // Cancelling is the user's own choice and not an error, hence no message.
    EXPECT_FALSE(Open(path, {std::nullopt}));
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(io->loads, 0);
}

TEST_F(ReturnFileOpsTest, HouseholdLoginProvesTheOwnerAndNeverTakesItFromTheFile) {
    LoginMode = LoginModeHousehold;
    std::string path = SaveWithPassword("a.NTW");
    // In this mode the owner is proved by a typed number, so the card number is removed to keep it
    // from playing a part.
    LoginCardIDN.clear();

    // No ID recorded yet: the user must type the owner's number.
    EXPECT_FALSE(Open(path, {Password, std::string("A111111111")}));
    EXPECT_EQ(Messages(),
              std::vector<std::string>{FormatMessageText("Error_IO_LoadFile_ErrorIDN2", {"王大明"})});
    // A failed proof must leave no trace: a number or name recorded here would count as proven at
    // the next open.
    EXPECT_EQ(LoginHouseholdIDN, "");
    EXPECT_EQ(TaxpayerName, "");
    ui->messages.clear();
    ui->passwordModes.clear();
    // Typed in lower case on purpose. It is accepted, and the recorded number has the capital
    // letter.
    EXPECT_TRUE(Open(path, {Password, std::string("a123456789")}));
    EXPECT_EQ(ui->passwordModes, (std::vector<int>{pdmEnterFilePassword, pdmEnterIDN}));
    EXPECT_EQ(LoginHouseholdIDN, PayerIDN);
    EXPECT_EQ(TaxpayerName, PayerName);

    // Once an ID is recorded, a file of another owner is refused even when
    // the user types that owner's number.
    EnterReturn(Utf8ToCp950("別人"), OtherIDN);
    std::string other = DataFile("other.NTW");
    ui->messageAnswers = {mrYes};
    ui->passwordAnswers = {Password};
    // Saving does not test the owner against the recorded number, so a file of another owner can
    // be made here and refused below.
    ASSERT_TRUE(SaveReturnFile(*module, other));
    ui->messages.clear();
    EXPECT_FALSE(Open(other, {Password, OtherIDN}));
    EXPECT_EQ(Messages(),
              std::vector<std::string>{FormatMessageText("Error_IO_LoadFile_ErrorIDN2", {"別人"})});
    EXPECT_EQ(LoginHouseholdIDN, PayerIDN);
}

TEST_F(ReturnFileOpsTest, FilingModeOfTheFile) {
    // The mode at the time of saving goes into the file as its flag: 2D gives Y, the citizen card
    // gives N.
    LoginMode = LoginMode2D;
    std::string twoD = SaveWithPassword("a.NTY");
    LoginMode = LoginModeCitizenCard;
    std::string card = SaveWithPassword("a.NTX");

    LoginMode = LoginModeHousehold;
    // A household login may open a 2D file, and the 2D login at the end may as well; the card file
    // is refused by both, each with its own message.
    EXPECT_TRUE(Open(twoD, {Password, PayerIDN}));
    EXPECT_EQ(DataFile2DFlag, "Y");
    EXPECT_FALSE(Open(card, {Password, PayerIDN}));
    EXPECT_EQ(Messages().back(), "此檔案是用[憑證]方式儲存，用[戶號+IDN]方式登入不可開啟");
    LoginMode = LoginMode2D;
    EXPECT_FALSE(Open(card, {Password, PayerIDN}));
    EXPECT_EQ(Messages().back(), "此檔案不是[二維]申報檔，無法開啟");
    EXPECT_TRUE(Open(twoD, {Password, PayerIDN}));
}

// Adds a second person to the fixture. Saving the member's file replaces the entered return, so
// the taxpayer's return has to be entered afterwards.
class FamilyFileTest : public ReturnFileOpsTest {
protected:
    // The member's own saved file: income, and deductions of the kinds 2, 3,
    // 4, 6 and 17.
    std::string SaveMemberFile(const std::string& year = "105", bool enciphered = true,
                               const std::string& name = "member.NTX") {
        EnterReturn(Utf8ToCp950("王小美"), MemberIDN);
        // EnterReturn has already added a deduction of kind 4, so these four make up the five
        // kinds.
        for (const char* type : {"2", "3", "6", "17"})
            Append(module->mpDeduct, {{"DED_TP", type}, {"IDN", MemberIDN}, {"AMT", "100"}});
        std::string path = DataFile(name);
        // The normal save writes the module's own year. A file of another year, or a plain one, is
        // therefore put together by hand from the stream.
        if (enciphered && year == "105") {
            path = SaveWithPassword(name);
        } else {
            // The trailer may carry year 105 and no owner here, because the year and owner that
            // count are read from the records.
            WriteFileAtomically(
                path, enciphered ? SealReturnFile(io->Stream(year), Password, ReturnFileTrailer(105, 0, ""))
                                 : io->Stream(year));
        }
        return path;
    }

    // The taxpayer's return with the member as a dependant of the title.
    void EnterTaxpayerWithMember(const std::string& title) {
        EnterReturn(PayerName, PayerIDN);
        // This set lists the taxpayer too, under title A, next to the dependants. The member must
        // be in it for an import to be accepted.
        Append(module->mpAllDepnts, {{"TITLE", "A"}, {"NM", PayerName}, {"IDN", PayerIDN}, {"YR", "060"}});
        Append(module->mpAllDepnts,
               {{"TITLE", title}, {"NM", Utf8ToCp950("王小美")}, {"IDN", MemberIDN}, {"YR", "070"}});
    }

    // Walks the set by position and so leaves the current record at the end. Values are trimmed
    // before they are compared or collected.
    std::vector<std::string> DeductionsOf(const std::string& idn) {
        std::vector<std::string> types;
        TMemoryParsing& deduct = module->mpDeduct;
        for (int i = 0; i < deduct.GetRecordCount(); ++i) {
            deduct.MoveTo(i);
            if (std::string(TrimBlanks(deduct.GetFieldAsString("IDN"))) == idn)
                types.push_back(std::string(TrimBlanks(deduct.GetFieldAsString("DED_TP"))));
        }
        // Sorted as text, so 17 comes before 2 in the expected lists.
        std::sort(types.begin(), types.end());
        return types;
    }

    bool LoadFamily(const std::string& path, std::initializer_list<std::optional<std::string>> answers) {
        ui->passwordAnswers = answers;
        ui->messages.clear();
        return LoadFamilyReturnFile(*module, path);
    }
};

TEST_F(FamilyFileTest, ImportsTheMembersItemsWithoutTheSkippedKinds) {
    std::string path = SaveMemberFile();
    EnterTaxpayerWithMember("2");
    EXPECT_TRUE(LoadFamily(path, {Password}));
    EXPECT_EQ(FamilyMemberIDN, MemberIDN);
    // The list has two digits per kind while the records hold 2 or 17, so 03 has to match a stored
    // 3. Of the kinds 2, 3, 4, 6 and 17, this leaves 2 and 4.
    EXPECT_EQ(ImportSkipDedTypes, "06,03,17,07,");
    EXPECT_EQ(DeductionsOf(MemberIDN), (std::vector<std::string>{"2", "4"}));
    // The import must not add to or remove the taxpayer's own deduction.
    EXPECT_EQ(DeductionsOf(PayerIDN), std::vector<std::string>{"4"});
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(WorkFiles().empty());
}

TEST_F(FamilyFileTest, RefusalsWithTheirMessages) {
    std::string path = SaveMemberFile();
    std::string oldYear = SaveMemberFile("104", false, "old.NTX");
    EnterTaxpayerWithMember("2");
    // Copies taken before the first attempt; the comparison at the end covers all the refusals at
    // once.
    const auto deductions = Records(module->mpDeduct);
    const auto incomes = Records(module->mpIncom);

    // Another year is refused before any ID test.
    LoginHouseholdIDN = MemberIDN;
    EXPECT_FALSE(LoadFamily(oldYear, {}));
    EXPECT_EQ(Messages(), std::vector<std::string>{"非本年度資料，無法開啟"});
    // The taxpayer's own file.
    EXPECT_FALSE(LoadFamily(path, {Password}));
    EXPECT_EQ(Messages(),
              std::vector<std::string>{
                  "此為納稅義務人本人之所得資料，而非配偶或扶養親屬之所得資料，請重新選取檔案！"});
    LoginHouseholdIDN.clear();
    // A card that does not belong to the file's owner.
    DepntFileKind = 0;
    DepntCardHolderID = "9999";
    EXPECT_FALSE(LoadFamily(path, {Password}));
    EXPECT_EQ(Messages(), std::vector<std::string>{"該所得資料與憑證資料不符合，請重新選取檔案！"});
    // Not a person of the return.
    module->mpAllDepnts.ClearRecords();
    // The card number is still the wrong one, yet the message is about the missing person, so that
    // test comes before the card test.
    EXPECT_FALSE(LoadFamily(path, {Password}));
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "該所得資料尚未加入配偶或扶養親屬內，請先輸入此人資料，再進行所得載入"});
    // A wrong password.
    EXPECT_FALSE(LoadFamily(path, {std::string("zzz99999")}));
    EXPECT_EQ(Messages(), std::vector<std::string>{"保護密碼輸入不正確，密碼字母必須使用正確的大小寫"});
    EXPECT_EQ(Records(module->mpDeduct), deductions);
    EXPECT_EQ(Records(module->mpIncom), incomes);
}

TEST_F(FamilyFileTest, CardOfTheOwnerAndPlainFilesPassTheSameTests) {
    std::string path = SaveMemberFile("105", false);
    EnterTaxpayerWithMember("1");
    DepntFileKind = 0;
    // The characters from position 6 on, which is 6780.
    DepntCardHolderID = MemberIDN.substr(6);
    EXPECT_TRUE(LoadFamily(path, {}));
    // Title 1 skips only kind 06, because the taxpayer has no deduction of kind 3 or 17. With
    // title 2 the same file loses those as well.
    EXPECT_EQ(ImportSkipDedTypes, "06,");
    EXPECT_EQ(DeductionsOf(MemberIDN), (std::vector<std::string>{"17", "2", "3", "4"}));
    // The taxpayer's own plain file is refused as well.
    std::string own = DataFile("own.NTX");
    // The taxpayer's return is entered afresh, so the stream written next carries the taxpayer's
    // own number as its owner.
    EnterTaxpayerWithMember("1");
    WriteFileAtomically(own, io->Stream());
    EXPECT_FALSE(LoadFamily(own, {}));
}

TEST_F(ReturnFileOpsTest, ImportOfAPlainFileForTheLogin) {
    // The import file holds the name in UTF-8; one character Big5 lacks.
    EnterReturn("王\xf0\xa1\x98\x99明", PayerIDN);
    std::string path = DataFile("import.DAT");
    WriteFileAtomically(path, io->Stream());
    EnterReturn(Utf8ToCp950("目前"), PayerIDN);

    LoginMode = LoginModeCitizenCard;
    // With a card login the number in the file must equal the card's, and the refusal comes before
    // anything is loaded.
    LoginCardIDN = OtherIDN;
    EXPECT_FALSE(ImportDataFile(*module, path));
    EXPECT_EQ(Messages(), std::vector<std::string>{FormatMessageText("Error_IO_LoadFile_ErrorIDN", {path})});
    EXPECT_EQ(io->loads, 0);

    LoginMode = LoginModeHousehold;
    ui->messages.clear();
    // The household login asks for the owner's number. A wrong one is not recorded, so the second
    // attempt can still succeed.
    ui->passwordAnswers = {std::string("B111111111")};
    EXPECT_FALSE(ImportDataFile(*module, path));
    EXPECT_EQ(LoginHouseholdIDN, "");
    ui->passwordAnswers = {PayerIDN};
    EXPECT_TRUE(ImportDataFile(*module, path));
    EXPECT_EQ(LoginHouseholdIDN, PayerIDN);
    // The character that Big5 lacks is replaced by the two bytes A1 BC, while its neighbours are
    // converted normally.
    EXPECT_EQ(TaxpayerName, Utf8ToCp950("王") + "\xA1\xBC" + Utf8ToCp950("明"));
    // Keeps the name without loss as UTF-16 units. The middle character is U+21619: less 0x10000
    // that is 0x11619, whose upper bits give D845 and lower ten bits DE19.
    EXPECT_EQ(TaxpayerNameCode, "0x738B0xD8450xDE190x660E");
    EXPECT_EQ(LastOpenPath, path);
}

TEST_F(ReturnFileOpsTest, ImportRefusesForeignNumbers) {
    // A second letter in place of the first digit marks the number as foreign, and the import is
    // refused even though the file is otherwise well formed.
    EnterReturn(PayerName, "AC12345678");
    std::string path = DataFile("import.DAT");
    WriteFileAtomically(path, io->Stream());
    LoginMode = LoginModeHousehold;
    EXPECT_FALSE(ImportDataFile(*module, path));
    EXPECT_EQ(Messages(), std::vector<std::string>{"大陸或外籍人士無法使用匯入功能"});
}

// Calls the rule directly, without module or files, so combinations are covered that the import
// tests do not build.
TEST(FamilySkipDedTypes, ByTitleOwnDeductionsAndAge) {
    struct Case {
        const char* title;
        const char* idn;
        const char* year;
        bool has03, has17;
        const char* expected;
    };
    // The first two rows differ only in the year, and 090 instead of 060 adds 08, 09 and 11. Rows
    // three and four differ only in the flags, which add 03 and 17 for title 1. The last two rows
    // get 08, 09 and 11 at year 075, with numbers that are not one letter and nine digits. The
    // order of the codes is part of the expected result.
    const Case cases[] = {
        {"2", "A123456789", "060", false, false, "06,03,17,07,"},
        {"2", "A123456789", "090", false, false, "06,03,17,07,08,09,11,"},
        {"1", "A123456789", "075", false, false, "06,"},
        {"1", "A123456789", "075", true, true, "06,03,17,"},
        {"B", "A123456789", "075", false, true, "06,17,"},
        {"3", "AC12345678", "075", false, false, "06,08,09,11,"},
        {"4", "19800101AB", "075", false, false, "06,03,17,07,08,09,11,"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FamilySkipDedTypes(c.title, c.idn, c.year, c.has03, c.has17), c.expected)
            << c.title << c.idn;
}

} // namespace
