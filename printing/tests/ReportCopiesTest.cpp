/*
 * Pins down how a prepared report becomes a sealed copy on disk, and how that copy is named,
 * opened, refused and deleted. Saving appends an owner trailer to the pages, encrypts the whole
 * and then deflates it; the tests undo those steps by hand as well as through OpenReportCopy. The
 * fixture points the global PrnDataDir to a folder of its own and collects messages, so a refusal
 * is judged by both its result and what the user is told. The deletion tests add a data module,
 * whose taxpayer supplies the names and passwords.
 */
#include "recordmodel/widgets/testsupport/FormTest.h"

#include "helpers/CBCEncrypt.h"
#include "helpers/ScriptedUserInterface.h"
#include "helpers/ZLibTool.h"
#include "helpers/ZVRFolders.h"
#include "helpers/tests/TestFolder.h"
#include "platform/tests/TestEnvironment.h"
#include "printing/QuickRep.h"
#include "printing/ReportCopies.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "returndata/ZVRDataModule.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <sys/stat.h>

using ::testing::ElementsAre;

namespace {

// The parts are joined in the order given: A123456789, 075, A, 01, 03.
const std::string Household = HouseholdCopyPassword("A123456789", "075", "A", "01", "03");

// A one-page receipt.
class Receipt : public TQuickRep {
public:
    // Looked at each time the band prints, so a test can make the same report fail and then work
    // again.
    bool fail = false;
    Receipt() {
        TQRBand& band = AddBand(TQRBandType::Title, "QRBand3", 40);
        band.AddLabel("QRLabel2", {0, 0, 100, 8}, ProgramFont(QStringLiteral("細明體"), 14), "收執聯");
        // The handler runs while the report is being prepared, so the exception starts in the
        // middle of that work. It captures this, so a Receipt must not be copied or moved.
        band.BeforePrint = [this](TQRBand&, bool&) {
            if (fail)
                throw Exception("field IDN not found");
        };
    }
};

// Names in one folder, subfolders included but not entered, sorted because directory iteration has
// no fixed order.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ReportCopiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        PrnDataDir = folder.Dir();
        // Opened wide on purpose: the 0700 checked after a save can then only come from the saving
        // code.
        std::filesystem::permissions(folder.Root(), std::filesystem::perms::all);
    }
    void TearDown() override { PrnDataDir.clear(); }

    TestFolder folder;
    ScopedScriptedUserInterface ui;
};

} // namespace

TEST_F(ReportCopiesTest, NamesAndPasswords) {
    // The fifth to seventh characters of the ID are masked, so A123456789 becomes A123XXX789.
    EXPECT_EQ(ReportCopyFileName("A123456789", "075", RptKindReceipt),
              folder.Dir() + "105-A123XXX789-075-RptA.Prx");
    // A spouse's download names the person; the taxpayer's own does not.
    EXPECT_EQ(ReportCopyFileName("A123456789", "075", RptKindIncome, "B223456780"),
              folder.Dir() + "105-A123XXX789-075-RptD-B223XXX780.Prx");
    // The person is compared without regard to case or trailing blanks, so this still counts as
    // the taxpayer and gets no suffix.
    EXPECT_EQ(ReportCopyFileName("A123456789", "075", RptKindIncome, "a123456789 "),
              folder.Dir() + "105-A123XXX789-075-RptD.Prx");
    // A short ID keeps its first four characters; its fifth falls under the mask, and nothing is
    // left to follow it.
    EXPECT_EQ(MaskedIdentity("A1234", "075"), "A123XXX-075");
    EXPECT_EQ(Household, "A123456789075A0103"); // 18 characters
}

TEST_F(ReportCopiesTest, ACopyIsTheDeflatedCipherOfThePagesAndTheOwnerTrailer) {
    Receipt receipt;
    const std::string file = ReportCopyFileName("A123456789", "075", RptKindReceipt);
    ASSERT_TRUE(SaveReportCopy(receipt, {file, Household, "王小明"}));

    TCBCEncrypt cipher;
    cipher.PW = Household;
    // Inflating comes first because the file was deflated last.
    cipher.DecodeStream(ZLibInflate(ReadFile(file)));
    const std::string& plain = cipher.ResultStream();
    // A shorter text would make the subtraction below wrap around, so the test ends here instead.
    ASSERT_GT(plain.size(), OwnerTrailerSize);
    EXPECT_EQ(plain.substr(plain.size() - OwnerTrailerSize), OwnerTrailer("王小明"));
    // The pages load even with the trailer still behind them.
    EXPECT_EQ(LoadPages(plain).Trace(), receipt.QRPrinter().Trace());

    std::optional<std::string> opened = OpenReportCopy(file, Household);
    ASSERT_TRUE(opened);
    // OpenReportCopy checks the trailer and then takes it off, leaving the bytes of the pages.
    EXPECT_EQ(*opened, plain.substr(0, plain.size() - OwnerTrailerSize));
    EXPECT_TRUE(ui->messages.empty());

    struct stat info;
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: the owner alone may read and
    // write.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.Root().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // No plain working copy anywhere.
    EXPECT_THAT(FilesIn(folder.Root()), ElementsAre("105-A123XXX789-075-RptA.Prx"));
}

TEST_F(ReportCopiesTest, OwnerTextsAreCutAtACharacterAndPadded) {
    // A trailer is " Owner:", 7 bytes, and a 20-byte field in code page 950. 王小明 takes 6 bytes and
    // gets 14 blanks; 25 letters are cut to 20. In the mixed case, A and ten two-byte characters
    // make 21 bytes, so the tenth goes entirely and one blank fills byte 20.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"王小明", " Owner:\xA4\xFD\xA4\x70\xA9\xFA" + std::string(14, ' ')},
        {"ABCDEFGHIJKLMNOPQRST", " Owner:ABCDEFGHIJKLMNOPQRST"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", " Owner:ABCDEFGHIJKLMNOPQRST"},
        // 21 bytes: the last character would be cut in half.
        {"A一二三四五六七八九十",
         " Owner:A\xA4\x40\xA4\x47\xA4\x54\xA5\x7C\xA4\xAD\xA4\xBB\xA4\x43\xA4\x4B\xA4\x45 "},
        {"", " Owner:" + std::string(20, ' ')},
    };
    for (const auto& [owner, trailer] : cases) {
        EXPECT_EQ(OwnerTrailer(owner), trailer) << owner;
        EXPECT_EQ(OwnerTrailer(owner).size(), OwnerTrailerSize);
    }
}

TEST_F(ReportCopiesTest, AWrongPasswordNoTrailerOrDamageIsRefused) {
    const std::string pages = SavePages(TQRPreparedPages{});
    // The extra 40 bytes lengthen an otherwise empty set of pages.
    const std::string good =
        folder.Write("good.Prx", SealReportCopy(pages + std::string(40, 'x'), Household, "王小明"));
    TCBCEncrypt cipher;
    cipher.PW = Household;
    // Encrypted with the right key and deflated below, so `bare` lacks nothing but the trailer.
    // `flat` holds the same cipher text without the deflating.
    cipher.EncodeStream(pages + std::string(60, 'x'));
    const std::string bare = folder.Write("bare.Prx", ZLibCompress(cipher.ResultStream(), 9));
    const std::string flat = folder.Write("flat.Prx", cipher.ResultStream());

    struct Case {
        const char* what;
        std::string file;
        std::string password;
        std::vector<std::string> messages;
    };
    // A wrong key and a missing trailer give the same message. Only data that won't inflate is
    // reported as a damaged file.
    const std::vector<Case> cases = {
        {"wrong password", good, "A123456789", {"Error_IO_password"}},
        {"no trailer", bare, Household, {"Error_IO_password"}},
        {"not deflated", flat, Household, {"報表檔解壓縮失敗"}},
    };
    for (const Case& c : cases) {
        // Messages pile up in the fixture, so each case starts from none.
        ui->messages.clear();
        EXPECT_FALSE(OpenReportCopy(c.file, c.password)) << c.what;
        std::vector<std::string> texts;
        for (const MessageRequest& m : ui->messages)
            texts.push_back(m.text);
        EXPECT_EQ(texts, c.messages) << c.what;
    }
    // The reference-list reader takes the bytes whole, trailer or not.
    ui->messages.clear();
    // With false the trailer is neither required nor removed: the 60 filler bytes come back too.
    EXPECT_EQ(OpenReportCopy(bare, Household, false), pages + std::string(60, 'x'));
    // A missing file gives no result and no message, unlike a damaged one.
    EXPECT_FALSE(OpenReportCopy(folder.Path("missing.Prx"), Household));
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(ReportCopiesTest, AReportThatFailsToPrepareLeavesNoCopy) {
    Receipt receipt;
    const std::string file = ReportCopyFileName("A123456789", "075", RptKindReceipt);
    // Leaves a good copy in place, so the failure below has an older file to deal with.
    ASSERT_TRUE(SaveReportCopy(receipt, {file, Household, "王小明"}));
    receipt.fail = true;
    // The failed save must also take away the earlier copy, or the user could open an outdated
    // receipt as the current one.
    EXPECT_FALSE(SaveReportCopy(receipt, {file, Household, "王小明"}));
    EXPECT_TRUE(FilesIn(folder.Root()).empty());
    // A report file saved the plain way fails the same way.
    EXPECT_FALSE(receipt.SaveReportFile(folder.Path("Encript.Tmp")));
    EXPECT_TRUE(FilesIn(folder.Root()).empty());
    receipt.fail = false;
    // The same object prepares again once the cause is gone, and the plain file loads without a
    // password.
    EXPECT_TRUE(receipt.SaveReportFile(folder.Path("Receipt.Tmp")));
    EXPECT_EQ(LoadPages(ReadFile(folder.Path("Receipt.Tmp"))).PageCount(), 1);
}

// A main data module in a program folder of its own, whose return names the
// taxpayer A123456789 of household A-01-03.
class ReturnModule {
public:
    ReturnModule() {
        // Set before the module is created, so that it works in the temporary program folder.
        ExeDir = program.path().string() + "/";
        dm = std::make_unique<TdmZVRMain>();
    }
    ~ReturnModule() {
        // The module goes first, while ExeDir and the temporary folders it was created with are
        // still in place.
        dm.reset();
        ExeDir = savedExeDir;
    }
    TdmZVRMain& WithTaxpayer() {
        // The fields belong to the first record, which has to be in edit state before they are set
        // and is stored by Post. The returned reference is good only as long as this object lives.
        dm->mpBasic.First();
        dm->mpBasic.Edit();
        for (auto [field, text] :
             {std::pair{"IDN", "A123456789"}, {"BIRTH", "075"}, {"HSN", "A"}, {"TOWN", "01"}, {"VILL", "03"}})
            dm->mpBasic.SetFieldAsString(field, text);
        dm->mpBasic.Post();
        return *dm;
    }

    // The order of these members matters: config must exist before `user` takes its path, and
    // savedExeDir is filled before the constructor body changes ExeDir.
    TemporaryFolder program, config;
    ScopedEnvironment user{"XDG_CONFIG_HOME", config.path().string()};
    std::string savedExeDir = ExeDir;
    std::unique_ptr<TdmZVRMain> dm;
};

TEST_F(ReportCopiesTest, TheReturnsTaxpayerNamesAndKeysTheCopies) {
    ReturnModule module;
    {
        TdmZVRMain& dm = module.WithTaxpayer();
        EXPECT_EQ(ReportCopyFileName(dm, RptKindListPDF), folder.Dir() + "105-A123XXX789-075-RptCPDF.Prx");
        EXPECT_EQ(MaskedIdentity(dm), "A123XXX789-075");
        EXPECT_EQ(ReportCopyPassword(dm, RptKindReceipt), Household);
        // The three reference lists are keyed by the ID alone, without the birth and household
        // parts that the receipt's key has.
        for (const char* kind : {RptKindNotes, RptKindIncome, RptKindDeduction})
            EXPECT_EQ(ReportCopyPassword(dm, kind), "A123456789") << kind;
    }
}

TEST_F(ReportCopiesTest, DeletionTakesOnlyTheReturnsOwnCopiesInBothFolders) {
    ReturnModule module;
    {
        // Run before WithTaxpayer, while the return still has no ID to build a name or key from.
        EXPECT_TRUE(DeleteReportCopies(*module.dm).empty()) << "a return without an ID deletes nothing";
        TdmZVRMain& dm = module.WithTaxpayer();

        const std::string own = ReportCopyPassword(dm, RptKindReceipt);
        // Differs from the taxpayer's ID only in the masked characters: A123406789 and A123456789
        // both show as A123XXX789, so only the key tells the two households apart.
        const std::string otherHousehold = HouseholdCopyPassword("A123406789", "075", "B", "02", "04");
        std::filesystem::create_directory(folder.Path("tmp"));
        // The content needn't be real pages; what counts here is the name and the password it was
        // sealed with.
        auto write = [&](const std::string& name, const std::string& password) {
            folder.Write(name, SealReportCopy(std::string(64, 'p'), password, "王小明"));
        };
        write("105-A123XXX789-075-RptA.Prx", own);
        write("105-A123XXX789-075-RptD-B223XXX780.Prx", "A123456789"); // a reference list: the ID is its key
        write("tmp/105-A123XXX789-075-RptC.Prx", own);
        // Same masked identity, another household's key.
        write("105-A123XXX789-075-RptB.Prx", otherHousehold);
        // Sealed with the taxpayer's key but under another name, so a matching key alone is not
        // enough for deletion.
        write("105-B223XXX780-066-RptA.Prx", own); // another stem
        folder.Write("105-A123XXX789-075-的匯出資料tmp.NTW", "data"); // not a copy
        folder.Write("tmp/notes.txt", "kept");

        // Empty again although three copies are removed, so the result is not a list of what was
        // deleted.
        EXPECT_TRUE(DeleteReportCopies(dm).empty());
        EXPECT_THAT(FilesIn(folder.Root()),
                    ElementsAre("105-A123XXX789-075-RptB.Prx", "105-A123XXX789-075-的匯出資料tmp.NTW",
                                "105-B223XXX780-066-RptA.Prx", "tmp"));
        EXPECT_THAT(FilesIn(folder.Path("tmp")), ElementsAre("notes.txt"));
    }
}
