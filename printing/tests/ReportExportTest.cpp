// The export bundle: the copies and the data file packed in order with the
// owner trailer, the data file under the export password, the password
// ladder, and what is left behind.
#include "printing/ReportExport.h"
#include "helpers/Cp950.h"
#include "helpers/FileIO.h"
#include "helpers/MsgList.h"
#include "helpers/ZLibTool.h"
#include "printing/tests/PrintCopiesFixture.h"
#include "returndata/ReturnFileOps.h"
#include "returndata/tests/SimpleZVRIO.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Base name shared by the proposed file name, the bundle and the data entry in it. The part before
// the last hyphen is what the report copies' names start with as well: the household's ID
// A123456789 with its middle digits masked, A123XXX789.
const std::string Stem = "105-A123XXX789-060-的匯出資料";

class ReportExportTest : public PrintCopiesFixture {
protected:
    // The base class has to run first, as the module it provides is dereferenced here. The login
    // ID is the taxpayer's own, so the household passes as its own in every test that does not
    // change it.
    void SetUp() override {
        PrintCopiesFixture::SetUp();
        io = std::make_unique<TSimpleZVRIO>(*module);
        module->ZVRIO = io.get();
        LoginMode = LoginModeHousehold;
        LoginHouseholdIDN = "A123456789";
        DataFileExt = "NTW";
    }
    // The module holds only a plain pointer to io, and io is destroyed before anything the base
    // class owns, so the pointer is cleared while both still exist.
    void TearDown() override {
        module->ZVRIO = nullptr;
        LoginHouseholdIDN.clear();
        PrintCopiesFixture::TearDown();
    }

    // The data copy the upload leaves, under the household key, of the
    // return as it stands now.
    void WriteUploadDataCopy() {
        // The key travels through the global ExportPassword, not as an argument. It is emptied
        // again straight after saving so that the export under test starts without one.
        ExportPassword = OwnPassword();
        ASSERT_TRUE(SaveReturnFile(*module, UploadDataCopyName(*module)));
        ExportPassword.clear();
        // Saving may leave a backup beside the copy. ExpectOnlyCopiesLeft accepts no .bak name, so
        // it would be taken for a leftover of the export.
        std::filesystem::remove(UploadDataCopyName(*module) + ".bak");
    }

    std::string BundlePath() const { return (output.path() / (Stem + ".Prn")).string(); }

    // The bundle split into its entries (unpacked into `unpacked`) and its trailer.
    std::string Unpack(const std::string& bundle) {
        // The trailer has a fixed size and stands at the very end, so it is cut off by length and
        // the rest is given to the unpacker as a file of its own. A helper that returns a value
        // cannot use ASSERT, hence the EXPECT.
        const std::string bytes = ReadFileBytes(bundle);
        EXPECT_GT(bytes.size(), OwnerTrailerSize);
        const std::string body = (output.path() / "body.bin").string();
        WriteFileAtomically(body, bytes.substr(0, bytes.size() - OwnerTrailerSize));
        UnpackFiles(body, unpacked.path().string());
        std::filesystem::remove(body);
        return bytes.substr(bytes.size() - OwnerTrailerSize);
    }

    // The names in the bundle in the order they stand in it.
    static std::vector<std::string> NamesInOrder(const std::string& bundle, std::vector<std::string> names) {
        // Sorts the names by where their bytes first occur in the bundle. Entry names are stored
        // in CP950, so the UTF-8 names are converted before the search. The ".Prx" ending keeps
        // "RptC.Prx" from matching inside "RptCPDF.Prx". A name that is not found gets npos and
        // sorts last.
        const std::string bytes = ReadFileBytes(bundle);
        std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
            return bytes.find(Utf8ToCp950(a)) < bytes.find(Utf8ToCp950(b));
        });
        return names;
    }

    // Nothing of the export's work is left in the report and temp folders.
    void ExpectOnlyCopiesLeft() {
        // Besides the copies, one data file may stay: the stem with "tmp.NTW" added. The export
        // password must be gone as well, or a later save could pick it up.
        for (const std::string& name : FilesIn(reports.path()))
            EXPECT_TRUE(name.ends_with(".Prx") || name == Stem + "tmp.NTW") << name;
        EXPECT_TRUE(FilesIn(temp.path()).empty());
        EXPECT_TRUE(ExportPassword.empty());
    }

    std::unique_ptr<TSimpleZVRIO> io;
    TemporaryFolder unpacked;
};

TEST_F(ReportExportTest, TheBundleHoldsTheCopiesInOrderAndTheUploadedReturn) {
    for (const char* kind : {RptKindPayment, RptKindList, RptKindReceipt, RptKindListPDF, RptKindMail})
        WriteCopy(kind, std::string("copy ") + kind);
    // This copy and the next file are decoys: a kind that is not exported, and a copy whose name
    // carries another household's ID. Neither may raise the count of 5 in the closing message.
    WriteCopy(RptKindSaperTax, "not exported");
    WriteFileAtomically(PrnDataDir + "105-B223XXX780-066-RptA.Prx", "another household's");
    WriteUploadDataCopy();
    // The screen changes after the upload; the bundle keeps what was filed.
    AppendRecord(module->mpDeduct, {{"DED_TP", "04"}, {"IDN", "A123456789"}, {"AMT", "777"}});
    FilePassword = "abc12345";
    ui->fileAnswers.push_back((output.path() / Stem).string()); // no extension: ".Prn" is added

    ExportRpt(*module);

    EXPECT_THAT(Messages(), ElementsAre("Hint_import/export_rpt",
                                        "匯出收執聯等檔案完成，共將申報檔及5個報表檔放入匯出資料檔中。"
                                        "匯入時請使用本次設定之密碼開啟。"));
    EXPECT_TRUE(ui->passwordModes.empty()) << "a strong password is used silently";
    ASSERT_EQ(ui->fileRequests.size(), 1u);
    EXPECT_EQ(ui->fileRequests[0].title, "儲存申報資料檔");
    EXPECT_EQ(ui->fileRequests[0].fileName, Stem + ".Prn");

    const std::vector<std::string> names = {"105-A123XXX789-060-RptA.Prx", "105-A123XXX789-060-RptB.Prx",
                                            "105-A123XXX789-060-RptC.Prx", "105-A123XXX789-060-RptCPDF.Prx",
                                            "105-A123XXX789-060-RptE.Prx", Stem + ".NTW"};
    EXPECT_EQ(Unpack(BundlePath()), OwnerTrailer("王大明"));
    // The name is padded to a fixed width: three characters take 6 bytes in CP950, and 14 blanks
    // fill them up to 20. With the 7 bytes of " Owner:" the trailer is 27 bytes long.
    EXPECT_EQ(OwnerTrailer("王大明"), " Owner:" + Utf8ToCp950("王大明") + std::string(14, ' '));
    EXPECT_EQ(FilesIn(unpacked.path()),
              (std::vector<std::string>{names[0], names[1], names[2], names[3], names[4], Stem + ".NTW"}));
    // The folder listing above proves which files are in the bundle, this proves their sequence.
    // The payment slip was written first but its RptE entry comes last of the copies, so the order
    // does not follow the order of writing.
    EXPECT_EQ(NamesInOrder(BundlePath(), names), names);
    for (const char* kind : {RptKindReceipt, RptKindListPDF})
        EXPECT_EQ(
            ReadFileBytes((unpacked.path() / ("105-A123XXX789-060" + std::string(kind) + ".Prx")).string()),
            ReadFileBytes(ReportCopyFileName(*module, kind)))
            << "copies go in as they are stored";

    // The data file opens with the export password and holds the uploaded return.
    ui->passwordAnswers = {std::string("abc12345"), std::string("A123456789")};
    ASSERT_TRUE(OpenReturnFile(*module, (unpacked.path() / (Stem + ".NTW")).string()));
    // Opening replaces the return in the module, which held one deduction until now. Zero records
    // show that the bundle carries the uploaded copy and not the screen's later state.
    EXPECT_EQ(module->mpDeduct.GetRecordCount(), 0);
    EXPECT_EQ(FilePassword, "abc12345");
    ExpectOnlyCopiesLeft();
}

// No upload copy is written here, so the data file has to be made from the return in the module.
TEST_F(ReportExportTest, APaymentSlipAloneGoesWithTheReturnAsItStands) {
    WriteCopy(RptKindPayment, "copy");
    FilePassword = "abc12345";
    // Both paths start out equal and differ from the bundle's. If saving the data file for the
    // bundle moved LastOpenPath, the comparison below would show it.
    CurrentDataFile = LastOpenPath = (output.path() / "王大明.NTW").string();
    ui->fileAnswers.push_back(BundlePath());
    ExportRpt(*module);
    EXPECT_THAT(Messages().back(), HasSubstr("共將申報檔及1個報表檔"));
    EXPECT_EQ(LastOpenPath, CurrentDataFile) << "the bundle's data file is not the user's file";
    LastOpenPath.clear();
    Unpack(BundlePath());
    EXPECT_THAT(FilesIn(unpacked.path()), ElementsAre("105-A123XXX789-060-RptE.Prx", Stem + ".NTW"));
    ExpectOnlyCopiesLeft();
}

TEST_F(ReportExportTest, ADamagedUploadCopyGivesTheCurrentReturnWithANote) {
    WriteCopy(RptKindReceipt, "copy");
    WriteUploadDataCopy();
    std::string stored = ReadFileBytes(UploadDataCopyName(*module));
    // XOR with a mask that is not zero changes the byte whatever it held, so the copy is damaged
    // for certain.
    stored[10] = static_cast<char>(stored[10] ^ 0x5a);
    WriteFileAtomically(UploadDataCopyName(*module), stored);
    // Added after the upload copy was written, so the count tells the two sources apart: 0 records
    // from the copy, 1 from the current return.
    AppendRecord(module->mpDeduct, {{"DED_TP", "04"}, {"IDN", "A123456789"}, {"AMT", "777"}});
    FilePassword = "abc12345";
    ui->fileAnswers.push_back(BundlePath());

    ExportRpt(*module);

    EXPECT_THAT(Messages(),
                ::testing::Contains("請注意：當您日後匯入此檔案時，所帶入的申報資料為目前建檔畫面的資料狀態。"
                                    "申報上傳的資料內容，以收執聯之內容為主。"));
    Unpack(BundlePath());
    // Emptied first, so that the one record counted below can only have come from the bundled
    // file.
    module->mpDeduct.ClearRecords();
    ui->passwordAnswers = {std::string("abc12345"), std::string("A123456789")};
    ASSERT_TRUE(OpenReturnFile(*module, (unpacked.path() / (Stem + ".NTW")).string()));
    EXPECT_EQ(module->mpDeduct.GetRecordCount(), 1) << "the return as the screen holds it";
    ExpectOnlyCopiesLeft();
}

TEST_F(ReportExportTest, ThePasswordLadder) {
    // The test looks for the wording and the masked ID, so the real texts are needed; without a
    // list the messages show as bare keys, as the other tests expect.
    LoadMessageList(std::string(ZVR_BIN_DIR) + "/MsgList.Txt");
    struct ClearList {
        // Runs on every way out of the test, so the loaded texts do not reach tests that compare
        // keys.
        ~ClearList() { LoadMessageList("/nonexistent/MsgList.Txt"); }
    } clearList;
    WriteCopy(RptKindPayment, "copy");
    struct Case {
        const char* what;
        std::string idn, stored;
        std::vector<int> answers;                      // Yes/No
        std::vector<std::optional<std::string>> typed; // password dialog
        std::vector<int> modes;                        // dialogs asked
        std::string password;                          // FilePassword after
        std::string told;                              // shown in "Hint_password_IDN"
    };
    // A stored password that is too short or all digits opens the dialog at once, while an empty
    // one first brings the Yes/No question. No, or a cancelled dialog, falls back to the ID. The
    // notice masks a ten-character ID to its first and last three, A12XXXX789, but shows the
    // eight-character one whole.
    const Case cases[] = {
        {"8 mixed characters", "A123456789", "abc12345", {}, {}, {}, "abc12345", ""},
        {"7 characters", "A123456789", "abc1234", {}, {std::string("new12345")}, {1}, "new12345", ""},
        {"8 digits", "A123456789", "12345678", {}, {std::string("new12345")}, {1}, "new12345", ""},
        {"none, set one", "A123456789", "", {mrYes}, {std::string("own12345")}, {1}, "own12345", ""},
        {"none and No", "A123456789", "", {mrNo}, {}, {}, "A123456789", "A12XXXX789"},
        {"a cancelled dialog", "A123456789", "abc", {}, {std::nullopt}, {1}, "A123456789", "A12XXXX789"},
        {"a short ID", "A1234567", "", {mrNo}, {}, {}, "A1234567", "（A1234567）"},
    };
    for (const Case& c : cases) {
        SetSingle(module->mpBasic, {{"IDN", c.idn}});
        WriteCopy(RptKindPayment, "copy");
        ui->messages.clear();
        ui->passwordModes.clear();
        // The first answer closes the export notice.
        ui->messageAnswers = {mrOk};
        ui->messageAnswers.insert(ui->messageAnswers.end(), c.answers.begin(), c.answers.end());
        ui->passwordAnswers.assign(c.typed.begin(), c.typed.end());
        ui->fileAnswers.clear(); // the dialog is cancelled: nothing written
        // The ladder writes its result back into this global, so each case has to set its own
        // start value.
        FilePassword = c.stored;
        ExportRpt(*module);
        // The save dialog yields no file, yet the password is settled all the same: the ladder's
        // outcome does not depend on a file being chosen.
        EXPECT_EQ(ui->passwordModes, c.modes) << c.what;
        EXPECT_EQ(FilePassword, c.password) << c.what;
        const std::vector<std::string> shown = Messages();
        // Both phrases must stand in the same message; found in two different ones they would not
        // count as the notice.
        const bool told = std::any_of(shown.begin(), shown.end(), [&](const std::string& text) {
            return text.find("身分證統一編號") != std::string::npos &&
                   text.find("容易被猜中") != std::string::npos;
        });
        EXPECT_EQ(told, !c.told.empty()) << c.what;
        if (!c.told.empty()) {
            EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const std::string& text) {
                return text.find(c.told) != std::string::npos;
            })) << c.what;
        }
        EXPECT_FALSE(std::filesystem::exists(BundlePath())) << c.what;
        ExpectOnlyCopiesLeft();
    }
}

TEST_F(ReportExportTest, WithoutCopiesOrWithAForeignReceiptNothingIsExported) {
    LoginMode = LoginModeCitizenCard;
    ExportRpt(*module);
    EXPECT_THAT(Messages(), ElementsAre("Hint_import/export_rpt1", "Hint_import/export_rpt", "無報表檔匯出"));
    EXPECT_TRUE(ui->fileRequests.empty());

    ui->messages.clear();
    WriteCopy(RptKindReceipt, "copy", OtherHousehold);
    btnExportClick(*module);
    // A receipt of another household ends the click with a single error, before the save dialog or
    // any password dialog comes up.
    EXPECT_THAT(Messages(), ElementsAre("Error_IO_password"));
    EXPECT_TRUE(ui->fileRequests.empty());
    EXPECT_TRUE(ui->passwordModes.empty());
    ExpectOnlyCopiesLeft();
}

TEST_F(ReportExportTest, AMissingReceiptDoesNotStopTheExportButAnOpenOneIsChecked) {
    WriteCopy(RptKindMail, "copy");
    FilePassword = "abc12345";
    ui->fileAnswers.push_back(BundlePath());
    btnExportClick(*module);
    EXPECT_TRUE(std::filesystem::exists(BundlePath()));

    // Removed so that the second check can only be met by a bundle the second click wrote. The
    // receipt added next belongs to the own household and so must pass.
    std::filesystem::remove(BundlePath());
    WriteCopy(RptKindReceipt, "copy");
    ui->fileAnswers.push_back(BundlePath());
    btnExportClick(*module);
    EXPECT_TRUE(std::filesystem::exists(BundlePath()));
    ExpectOnlyCopiesLeft();
}

} // namespace
