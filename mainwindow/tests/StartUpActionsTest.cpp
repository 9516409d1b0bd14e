// The first actions of the start-up dialog's action page on the real data
// module and return-file modules: saved returns, bundles, tax-office files,
// new returns, the own download (the health card through the card
// front-ends, the health-card stand-in and the local tax server) and the
// file named on the command line.
#include "mainwindow/StartUpActionRules.h"
#include "mainwindow/StartUpActions.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include "exchange/ServerAddresses.h"
#include "exchange/ZVRIO.h"
#include "exchange/ZVRIODataModule_87.h"
#include "exchange/ZVRTransport.h"
#include "helpers/Base64.h"
#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"
#include "helpers/ZLibTool.h"
#include "helpers/ZVRFolders.h"
#include "identity/FrontEndSigner.h"
#include "identity/tests/ComTestHive.h"
#include "identity/widgets/ZVRStartUp.h"
#include "platform/Registry.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "returndata/CalcDriver.h"
#include "returndata/ReturnFileOps.h"
#include "returndata/tests/ModuleFixture.h"
#include "tools/taxserver/LocalTaxServer.h"
#include "tools/taxserver/TestCertificates.h"

#include <QApplication>
#include <QLineEdit>

#include <gmock/gmock.h>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The payer's number runs through the whole suite: it is the owner of the entered return, the
// number on the login card and the health card, and the number in the tax-office line. Changing it
// also means changing Key, which is built from it.
const std::string PayerIDN = "A123456789";
const std::string Password = "abc12345";
// Key is the part of report and bundle names that tells whose they are: the payer's number with
// its middle three digits masked, then the birth year. A123456789 with BIRTH "075", as
// EnterReturn() stores it, gives A123XXX789-075.
const std::string Key = "A123XXX789-075";

void Shot(QWidget& form, const std::string& state) {
    EXPECT_FALSE(SaveScreenshot(form, "startup-actions", state).empty());
}

TEST(StartUpActionRules, NamesAndFiltersFollowTheLogin) {
    EXPECT_EQ(SavedReturnFilter("NTY"), "綜所稅二維申報資料檔(二維)|*.NTY");
    EXPECT_EQ(SavedReturnFilter("NTW"), "綜所稅網路申報資料檔(戶號)|*.NTW|綜所稅二維申報資料檔(二維)|*.NTY");
    EXPECT_EQ(SavedReturnFilter("NTX"),
              "綜所稅網路申報資料檔(憑證)|*.NTX|綜所稅網路申報資料檔(戶號)|*.NTW|綜所稅二維申報資料檔|*.NTY");
    EXPECT_EQ(SavedReturnFilter("NTH"),
              "綜所稅網路申報資料檔(健保卡)|*.NTH|綜所稅網路申報資料檔(戶號)|*.NTW|綜所稅二維申報資料檔|*.NTY");

    // The key is cut from the base name: a "-" in a folder does not count.
    struct Case {
        const char* path;
        const char* key;
    } keys[] = {
        {"/home/a-b/105-A123XXX789-075-的匯出資料.Prn", "A123XXX789-075"},
        {"105- A123XXX789-075 -的匯出資料.Prn", "A123XXX789-075"},
        {"/x-y/匯出資料.Prn", ""},
    };
    // The second row has blanks around the key, and they must not end up in the result. The third
    // has no "-" in its base name, so the key is empty even though the folder has one.
    for (const Case& c : keys)
        EXPECT_EQ(BundleKey(c.path), c.key) << c.path;
    EXPECT_THAT(BundleCopyNames("K"),
                ElementsAre("105-K-RptA.Prx", "105-K-RptB.Prx", "105-K-RptC.Prx", "105-K-RptCTitle.Prx",
                            "105-K-RptD.Prx", "105-K-Rpt2D.Prx", "105-K-RptE.Prx"));
    // The folder is dropped, hyphen and all, and the bundle's extension gives way to the one of
    // the login, so the same bundle name leads to a different data file under another login.
    EXPECT_EQ(BundleDataFileName("/d-e/105-K-的匯出資料.Prn", "NTX"), "105-K-的匯出資料.NTX");
}

// Fixture that runs the real action handlers behind a real dialog. Tests queue answers in ui, call
// Open(), press a button and then look at the dialog's result, the recorded messages and the
// module's records. The dialogs that would follow an action are replaced by callbacks in services,
// which count calls or note the mode they were given.
class StartUpActions : public ModuleFixture {
protected:
    StartUpActions() {
        // TempDir and PrnDataDir are globals shared with other tests, so their values are kept
        // before being pointed into this test's program folder, and the destructor puts them back.
        savedTemp_ = TempDir;
        savedReports_ = PrnDataDir;
        std::filesystem::create_directories(program / "temp");
        // permissions() replaces the whole mode by default, so the folder is open to its owner
        // alone, whatever the umask left at creation.
        std::filesystem::permissions(program / "temp", std::filesystem::perms::owner_all);
        // The trailing slash is needed because file names are appended to these two folders as
        // plain strings, as in Copy() and TempFileLeft().
        TempDir = (program / "temp").string() + "/";
        std::filesystem::create_directories(program / "PrnData");
        PrnDataDir = (program / "PrnData").string() + "/";
        LoadMessageList(std::string(ZVR_BIN_DIR) + "/MsgList.Txt");
        ClearLoginState();
        AccessibleMode = "no";
        CreateModule();
        io87 = std::make_unique<TdmZVRIO_87>();
        dmZVRIO_87 = io87.get();
        // The import-export module is built on references to the data module and to the year-87
        // module, so both must exist before it and outlive it.
        io = std::make_unique<TdmZVRIO>(*module, *io87);
        dmZVRIO = io.get();
        module->ZVRIO = io.get();
        SetLoginMode(LoginModeCitizenCard);
        LoginCardIDN = PayerIDN;
        // The login's name differs on purpose from the 舊名字 that EnterReturn() stores, so that
        // Payer() shows whether an action kept the name from the file or put in the card holder's.
        // Names are held in code page 950, hence the conversion here and back in Payer().
        TaxpayerName = Utf8ToCp950("王大明");
        EnterReturn();
        // The callbacks capture the fixture and read confirm and arguments when called. A test can
        // therefore change either one after an action has been built from services.
        services.SelectDownload = [this](int mode) {
            selections.push_back(mode);
            return confirm;
        };
        services.SelectData = [this](int mode) {
            olderSelections.push_back(mode);
            // The dialog is still open while the items are chosen.
            openAtSelection.push_back(form && form->isVisible() && form->result() == 0);
            return confirm;
        };
        services.ShowDownloadNotes = [this] { ++notesShown; };
        services.ShowReferenceLists = [this] { ++listsShown; };
        services.Arguments = [this] { return arguments; };
    }
    ~StartUpActions() override {
        // Teardown runs against the order of construction. The dialog goes first, while the
        // modules its actions work on still exist; then each pointer to an import-export module is
        // cleared before the module is freed, and io goes before io87, which it refers to.
        form.reset();
        module->ZVRIO = nullptr;
        dmZVRIO = nullptr;
        io.reset();
        dmZVRIO_87 = nullptr;
        io87.reset();
        ClearLoginState();
        AccessibleMode.clear();
        TempDir = savedTemp_;
        PrnDataDir = savedReports_;
        LoadMessageList((program / "none.txt").string());
    }

    // Puts the module into a known state and can be called again within a test. It copes with a
    // basic table that is empty after ClearAllRecords() as well as with one that still has a
    // record, so there is no second basic record. Two income rows of 1000 follow, one for another
    // person and one for the payer.
    void EnterReturn() {
        module->ClearAllRecords();
        TMemoryParsing& basic = module->mpBasic;
        if (basic.GetRecordCount() == 0)
            basic.Append();
        else {
            basic.First();
            basic.Edit();
        }
        basic.SetFieldAsString("TAX_PAYER", Utf8ToCp950("舊名字"));
        basic.SetFieldAsString("IDN", PayerIDN);
        basic.SetFieldAsString("BIRTH", "075");
        basic.Post();
        for (const std::string& idn : {std::string("A234567890"), PayerIDN}) {
            module->mpIncom.Append();
            module->mpIncom.SetFieldAsString("INCM_CODE0", "5");
            module->mpIncom.SetFieldAsString("INCM_CODE1", "1");
            module->mpIncom.SetFieldAsString("IDN", idn);
            module->mpIncom.SetFieldAsString("INCM_AMT", "1000");
            module->mpIncom.Post();
        }
    }
    // The return saved under a password the user sets.
    std::string SaveReturn(const std::filesystem::path& path) {
        // The answers must be queued before the call, since saving asks its questions while it
        // runs. Messages recorded on the way are dropped afterwards, so that a test's Messages()
        // starts without them.
        ui->messageAnswers = {mrYes};
        ui->passwordAnswers = {Password};
        std::filesystem::create_directories(path.parent_path());
        EXPECT_TRUE(SaveReturnFile(*module, path.string()));
        ui->messages.clear();
        ui->messageAnswers.clear();
        return path.string();
    }

    // Replaces the dialog by a new one and brings it to the action page under the login mode the
    // test has set. The previous dialog is destroyed, so a reference returned by an earlier call
    // must not be used any more.
    TfrmStartUp& Open() {
        TStartUpHooks hooks;
        hooks.FirstAction = StartUpFirstAction(services);
        hooks.ReopenRecordSets = [] {};
        hooks.ReadSetting = [](const std::string&) { return std::string(); };
        hooks.VersionText = [] { return "1.05"; };
        hooks.LastFileKnown = [] { return !LastOpenPath.empty(); };
        // Showing the dialog starts at the first screen; the test's login then
        // stands at the action page.
        const int mode = LoginMode;
        form = std::make_unique<TfrmStartUp>(hooks);
        form->show();
        QApplication::processEvents();
        SetLoginMode(mode);
        // Steps are filled in for all the ways to log in, so that ShowPage() finds the action page
        // whichever mode a test has chosen.
        form->Steps.CardStep = 2;
        form->Steps.CertStep = 3;
        form->Steps.HealthStep = 1;
        form->Steps.HouseholdStep = 4;
        form->Steps.CodePanel = 1;
        form->ShowPage();
        // Anything reported while the dialog opened is dropped, so that exact comparisons of
        // Messages() cover the button press alone.
        ui->messages.clear();
        return *form;
    }
    void Press(const char* button) { Click(*form, button); }
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const MessageRequest& m : ui->messages)
            texts.push_back(m.text);
        return texts;
    }
    std::string Payer() {
        module->mpBasic.First();
        return Cp950ToUtf8(TrimBlanks(module->mpBasic.GetFieldAsString("TAX_PAYER")));
    }
    // Copy("-RptA") gives the report folder followed by 105-A123XXX789-075-RptA.Prx, a name of the
    // form BundleCopyNames() lists.
    std::string Copy(const std::string& name) { return PrnDataDir + "105-" + Key + name + ".Prx"; }
    bool TempFileLeft(const char* name) const { return std::filesystem::exists(TempDir + name); }

    std::unique_ptr<TdmZVRIO_87> io87;
    std::unique_ptr<TdmZVRIO> io;
    TStartUpActionServices services;
    std::unique_ptr<TfrmStartUp> form;
    std::vector<int> selections, olderSelections;
    std::vector<bool> openAtSelection;
    bool confirm = true;
    int notesShown = 0, listsShown = 0;
    std::vector<std::string> arguments;

private:
    std::string savedTemp_, savedReports_;
};

// ---- saved returns ----

TEST_F(StartUpActions, TheLastAndAChosenSavedReturnAreTakenOver) {
    const std::string saved = SaveReturn(program / "saved.NTX");
    TfrmStartUp& form = Open();

    // Without a last-opened file button 1 says so.
    LastOpenPath.clear();
    Press("btnLoadLastFile");
    EXPECT_THAT(Messages(), ElementsAre("查無上一次儲存的申報資料"));
    EXPECT_TRUE(form.isVisible());

    // Button 6: the dialog offers the login's files; the chosen one takes the card holder's name.
    module->ClearAllRecords();
    // The records were cleared just before, so the payer found after the press can only have come
    // from the chosen file.
    ui->fileAnswers = {saved};
    ui->passwordAnswers = {Password};
    Press("btnLoadFile");
    ASSERT_EQ(ui->fileRequests.size(), 1u);
    EXPECT_EQ(ui->fileRequests[0].title, "讀取申報資料");
    // The filter rule names *.NTX alone, but the request to the dialog holds both spellings,
    // because file names can be case-sensitive on the platform.
    EXPECT_NE(ui->fileRequests[0].filter.find("(*.NTX *.ntx)"), std::string::npos) << ui->fileRequests[0].filter;
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Payer(), "王大明");
    EXPECT_EQ(LastOpenPath, saved);
    EXPECT_EQ(module->mpIncom.GetSortFields(), "RANK;IDN;INCM_CODE0;INCM_CODE1;BAN;INCM_AMT");

    // Button 1 now loads it again, name as saved.
    Open();
    module->ClearAllRecords();
    ui->passwordAnswers = {Password};
    Press("btnLoadLastFile");
    // The local form still refers to the dialog that the second Open() destroyed, so from here on
    // the member is used.
    EXPECT_EQ(this->form->result(), QDialog::Accepted);
    EXPECT_EQ(Payer(), "舊名字");
    EXPECT_THAT(olderSelections, IsEmpty()) << "a year-105 return needs no choice";

    // A wrong password leaves the action page as it was.
    Open();
    ui->passwordAnswers = {std::string("wrong123")};
    Press("btnLoadLastFile");
    EXPECT_EQ(this->form->result(), 0);
    EXPECT_TRUE(this->form->isVisible());
    EXPECT_TRUE(this->form->isEnabled());
}

// A return data file of year 87, as the program of that format kept it.
std::string OlderReturnBytes() { return ReadFileBytes(std::string(ZVR_TEST_DATA) + "/return_87.dat"); }

TEST_F(StartUpActions, AnOlderYearsDataFileOffersItsItemsBeforeTheDialogCloses) {
    const std::string older = (program / "older.NTX").string();
    WriteFileAtomically(older, OlderReturnBytes());
    // Built once, before any command line is set. This works because the arguments are fetched
    // through services.Arguments at the time of the call.
    const auto openGiven = StartUpOpenGivenFile(services);
    struct Way {
        const char* name;
        std::function<bool()> open; // true when the dialog is to close
    };
    const Way ways[] = {
        {"button 1",
         [&] {
             Press("btnLoadLastFile");
             return form->result() == QDialog::Accepted;
         }},
        {"button 6",
         [&] {
             ui->fileAnswers = {older};
             Press("btnLoadFile");
             return form->result() == QDialog::Accepted;
         }},
        {"command line",
         [&] {
             arguments = {"ZvrWin", older};
             return openGiven(*form);
         }},
    };
    for (const Way& way : ways) {
        for (const bool confirmed : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (confirmed ? ", confirmed" : ", cancelled"));
            // Every round starts from a return without dependants, so the one found below was read
            // in this round and is not left over from the one before.
            EnterReturn();
            LastOpenPath = older;
            Open();
            olderSelections.clear();
            openAtSelection.clear();
            confirm = confirmed;
            const bool closes = way.open();
            EXPECT_THAT(olderSelections, ElementsAre(0)) << "the items of the older year are offered";
            EXPECT_THAT(openAtSelection, ElementsAre(true));
            EXPECT_EQ(closes, confirmed);
            // The command-line opener merely reports that the dialog may close and leaves the
            // closing to its caller, so the dialog is still visible there even after a confirmed
            // choice. The two buttons close it themselves.
            EXPECT_EQ(form->isVisible(), !confirmed || std::string(way.name) == "command line");
            // This is checked for the cancelled rounds too: the file is read before the items are
            // offered, and cancelling the choice does not undo the reading.
            ASSERT_EQ(module->mpDepnt.GetRecordCount(), 1) << "read from the file";
            module->mpDepnt.First();
            EXPECT_EQ(Cp950ToUtf8(TrimBlanks(module->mpDepnt.GetFieldAsString("NM"))), "舊小孩");
            EXPECT_EQ(LoadedFileYear, 87);
        }
    }
    EXPECT_EQ(ReadFileBytes(older), OlderReturnBytes()) << "the user's file is only read";
}

// ---- bundles ----

class BundleImport : public StartUpActions {
protected:
    BundleImport() {
        module->ClearAllRecords();
        EnterReturn();
        // Two old copies are in place before each import. The bundles below bring a new RptA but
        // no RptD, so a refused import has to restore both a copy that had a replacement and one
        // that had none.
        WriteFileAtomically(Copy("-RptA"), "old receipt");
        WriteFileAtomically(Copy("-RptD"), "old list");
    }
    // A bundle of the listed files, written beside the program.
    std::string Bundle(const std::vector<std::pair<std::string, std::string>>& entries) {
        std::filesystem::create_directories(program / "export");
        std::vector<std::string> files;
        for (const auto& [name, bytes] : entries) {
            const std::string path = (program / "export" / name).string();
            // Empty contents mean that the file is already in the export folder, put there by
            // SaveReturn(), and is just to be packed. Writing it here would destroy the saved
            // return.
            if (!bytes.empty())
                WriteFileAtomically(path, bytes);
            files.push_back(path);
        }
        const std::string bundle = (program / ("105-" + Key + "-的匯出資料.Prn")).string();
        PackFiles(files, bundle);
        return bundle;
    }
    // After a refusal the report folder must look as it did before, and neither the unpacked
    // bundle nor its working folder may remain in the temporary folder.
    void ExpectOldCopiesBack() {
        EXPECT_EQ(ReadFileBytes(Copy("-RptA")), "old receipt");
        EXPECT_EQ(ReadFileBytes(Copy("-RptD")), "old list");
        EXPECT_FALSE(TempFileLeft("import.Tmp"));
        EXPECT_FALSE(std::filesystem::exists(TempDir + "import"));
    }
};

TEST_F(BundleImport, ABundleOfThisLoginBringsItsReturnAndReportCopies) {
    SaveReturn(program / "export" / ("105-" + Key + "-的匯出資料.NTX"));
    const std::string bundle = Bundle({{"105-" + Key + "-的匯出資料.NTX", ""}, {"105-" + Key + "-RptA.Prx", "new receipt"}});
    module->ClearAllRecords();
    TfrmStartUp& form = Open();
    ui->fileAnswers = {bundle};
    ui->passwordAnswers = {Password};
    Press("btnLoadRpt");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_THAT(Messages(), Contains("匯入檔案成功"));
    // A return from a bundle keeps its saved name, as with button 1, whereas btnLoadFile puts in
    // the card holder's.
    EXPECT_EQ(Payer(), "舊名字");
    EXPECT_EQ(ReadFileBytes(Copy("-RptA")), "new receipt");
    EXPECT_EQ(ReadFileBytes(PrnDataDir + "tmp/105-" + Key + "-RptA.Prx"), "old receipt") << "set aside";
    EXPECT_FALSE(std::filesystem::exists(PrnDataDir + "105-" + Key + "-的匯出資料.NTX"));
    EXPECT_FALSE(TempFileLeft("import.Tmp"));
}

TEST_F(BundleImport, ABundleOfAnotherLoginOrWithAPathIsRefusedAndTheCopiesComeBack) {
    // Exported under a household login: no ".NTX" in it.
    SaveReturn(program / "export" / ("105-" + Key + "-的匯出資料.NTW"));
    std::string bundle = Bundle({{"105-" + Key + "-的匯出資料.NTW", ""}, {"105-" + Key + "-RptA.Prx", "new"}});
    TfrmStartUp& form = Open();
    ui->fileAnswers = {bundle};
    Press("btnLoadRpt");
    EXPECT_THAT(Messages(), Contains("匯入收執聯與申報資料錯誤，請確定您的登入方式與匯出收執聯與申報資料時一致"));
    EXPECT_TRUE(form.isVisible());
    ExpectOldCopiesBack();
    Shot(form, "bundle-refused");

    // An entry named "../x" is never written outside the report folder.
    bundle = Bundle({{"105-" + Key + "-RptA.Prx", "new"}, {"QQQQ", "outside"}});
    std::string bytes = ReadFileBytes(bundle);
    // The name is patched in the finished bundle, because giving "../x" to Bundle() would itself
    // create program/x, the very file checked for below. QQQQ has the same four characters as
    // ../x, so all lengths and positions in the bundle stay valid. Were the name not found,
    // replace() would throw and the test would fail.
    bytes.replace(bytes.find("QQQQ"), 4, "../x");
    WriteFileAtomically(bundle, bytes);
    ui->messages.clear();
    ui->fileAnswers = {bundle};
    Press("btnLoadRpt");
    ASSERT_FALSE(ui->messages.empty());
    EXPECT_EQ(ui->messages.back().kind, MessageKindError);
    EXPECT_FALSE(std::filesystem::exists(program / "x"));
    EXPECT_FALSE(std::filesystem::exists(program / "temp" / ".." / "x"));
    EXPECT_TRUE(form.isVisible());
    ExpectOldCopiesBack();
}

// ---- tax-office files ----

TEST_F(StartUpActions, ATaxOfficeFileOfAnotherYearIsRefusedInEitherForm) {
    // The data year is the three characters after the first five: "ZVR01" and then "104", one year
    // before the 105 that is accepted.
    std::string line = "ZVR01104" + std::string(60, ' ') + PayerIDN;
    std::string hex;
    for (unsigned char c : line) {
        char pair[4];
        // Each byte becomes two hex digits and a blank, so Z turns into "5A ", which with the
        // closing zero fills the four characters exactly. The loop variable is unsigned because a
        // negative char would be widened and print as eight digits.
        std::snprintf(pair, sizeof pair, "%02X ", c);
        hex += pair;
    }
    const std::string hexFile = (program / "hex.DAT").string();
    const std::string plainFile = (program / "plain.DAT").string();
    WriteFileAtomically(hexFile, hex);
    WriteFileAtomically(plainFile, line + "\r\n");
    TfrmStartUp& form = Open();
    for (const std::string& file : {hexFile, plainFile}) {
        SCOPED_TRACE(file);
        ui->messages.clear();
        ui->fileAnswers = {file};
        Press("btnLoadIWI");
        EXPECT_EQ(Messages().front(),
                  "所得及扣除額資料帶入申報書後，請逐項核對並補齊其他所得及扣除額資料後再行申報。")
            << "the hint before the import tells what comes, not that it is done";
        EXPECT_EQ(Messages().back(), "此檔案不是本年度稽徵機關查詢之資料檔，無法匯入。");
        EXPECT_FALSE(TempFileLeft("tmpFile.tmp"));
        EXPECT_EQ(Payer(), "舊名字") << "nothing imported";
        EXPECT_TRUE(form.isVisible());
    }
    EXPECT_EQ(ui->fileRequests.back().filter, "稽徵機關查詢之資料檔 (*.DAT *.dat)");
}

TEST_F(StartUpActions, ATaxOfficeFileOfThisYearIsImportedAndItsItemsOffered) {
    std::string bytes = OlderReturnBytes();
    bytes.replace(5, 3, "105"); // the tax office writes the data year
    const std::string office = (program / "office.DAT").string();
    WriteFileAtomically(office, bytes);
    TfrmStartUp& form = Open();
    ui->fileAnswers = {office};
    Press("btnLoadIWI");
    // Imported items go through SelectDownload with mode 0, while a first download passes 1.
    // SelectData, which serves saved returns of an older year, is not called although the contents
    // are those of the year-87 sample.
    EXPECT_THAT(selections, ElementsAre(0)) << "the imported items are offered as after an import";
    EXPECT_THAT(olderSelections, IsEmpty());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Messages().back(),
              "稽徵機關查詢之資料已匯入，請逐項核對並補齊其他所得及扣除額資料後再行申報。");
    EXPECT_EQ(TaxOfficeImportMark, "Y");
    ASSERT_EQ(module->mpDepnt.GetRecordCount(), 1) << "read from the file";
    module->mpDepnt.First();
    EXPECT_EQ(Cp950ToUtf8(TrimBlanks(module->mpDepnt.GetFieldAsString("NM"))), "舊小孩");
    EXPECT_FALSE(TempFileLeft("tmpFile.tmp"));
    EXPECT_EQ(ReadFileBytes(office), bytes) << "the chosen file is only read";
    // The import works through a temporary copy that is deleted afterwards. If that path were
    // remembered as the last file, button 1 would later look for a file that no longer exists.
    EXPECT_NE(LastOpenPath, (std::filesystem::path(TempDir) / "tmpFile.tmp").string());
}

// A login by query code asks no name: the chosen file keeps its taxpayer.
TEST_F(StartUpActions, AChosenReturnKeepsItsTaxpayerAfterALoginWithoutName) {
    // The mode is set before saving, so that the return is saved and loaded under the same kind of
    // login, whose files end in .NTW.
    SetLoginMode(LoginModeHousehold);
    const std::string saved = SaveReturn(program / "saved.NTW");
    LoginTaxpayerName.clear();
    Open();
    module->ClearAllRecords();
    ui->fileAnswers = {saved};
    ui->passwordAnswers = {Password, PayerIDN}; // the file's password, then its owner's number
    Press("btnLoadFile");
    EXPECT_THAT(Messages(), IsEmpty());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(Payer(), "舊名字");
}

// ---- new return ----

TEST_F(StartUpActions, ANewReturnAsksByLoginAndGoesOnByLogin) {
    struct Case {
        int mode;
        std::string question; // empty: none asked
        const char* next;     // "accepted", or the control of the next step
    } cases[] = {
        {LoginModeCitizenCard, "將以憑證IC卡登入身分建立新的申報資料，是否確定？", "accepted"},
        {LoginModeFinancialCert, "將以金融憑證登入身分建立新的申報資料，是否確定？", "accepted"},
        {LoginModeHealthCard, "將以健保卡登入身分建立新的申報資料，是否確定？", "edNM"},
        {LoginModeHousehold, "將建立新的申報資料，是否確定？", "edPassword"},
        {LoginMode2D, "", "edPassword"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SetLoginMode(c.mode);
        // The income rows are entered anew for each mode, so a count of 0 after an accepted new
        // return shows that the action emptied them.
        EnterReturn();
        TfrmStartUp& form = Open();
        if (!c.question.empty()) {
            ui->messageAnswers = {mrNo};
            Press("btnNoAction");
            EXPECT_THAT(Messages(), ElementsAre(c.question));
            EXPECT_TRUE(form.btnNoAction->isVisible()) << "No stays";
            ui->messages.clear();
        }
        ui->messageAnswers = {mrYes};
        Press("btnNoAction");
        if (std::string(c.next) == "accepted") {
            EXPECT_EQ(form.result(), QDialog::Accepted);
            EXPECT_EQ(module->mpIncom.GetRecordCount(), 0) << "an empty return";
        } else {
            // Logins that need more data stay in the dialog: the control of the next step appears
            // and the action page's button goes out of sight.
            EXPECT_TRUE(form.findChild<QWidget*>(c.next)->isVisible());
            EXPECT_FALSE(form.btnNoAction->isVisible());
        }
    }
}

// ---- the own download ----

TEST_F(StartUpActions, AFirstDownloadShowsTheNotesListsAndSelectionAndAsksForTheAccount) {
    // Takes the place of the network transfer. It checks the dialog in mid-download and then
    // leaves in the module what a download would: the year of the file and a bank account.
    services.Download = [this](int mode) {
        EXPECT_EQ(mode, LoginModeCitizenCard);
        EXPECT_FALSE(form->btnDownLoad->isEnabled()) << "disabled while downloading";
        // A year other than 105 is what brings up the selection. The health-card test below covers
        // the other branch, where a return of year 105 closes the dialog with no selection.
        LoadedFileYear = 87;
        TMemoryParsing& account = module->mpTmpUpload;
        account.Append();
        account.SetFieldAsString("IDN", PayerIDN);
        account.SetFieldAsString("BANK", "0040000");
        account.SetFieldAsString("ACCT_NO", "12345678901234");
        account.Post();
    };
    TfrmStartUp& form = Open();
    ui->messageAnswers = {mrNo}; // "Hint_DownloadDeduct_Acc"
    Press("btnDownLoad");
    EXPECT_EQ(notesShown, 1);
    EXPECT_EQ(listsShown, 1);
    EXPECT_THAT(selections, ElementsAre(1));
    EXPECT_THAT(Messages(), ElementsAre("下載資料含有退稅或扣繳帳戶資料，是否使用此帳戶資料？"));
    TMemoryParsing& account = module->mpTmpUpload;
    account.First();
    EXPECT_EQ(TrimBlanks(account.GetFieldAsString("ACCT_NO")), "");
    EXPECT_EQ(TrimBlanks(account.GetFieldAsString("IDN")), "");
    EXPECT_EQ(account.GetRecordCount(), 1) << "the record stays, only the account goes";
    module->mpBasic.First();
    // The kind of login used for the download is noted in the return: "2" for the citizen card
    // here, "A" for the health card below.
    EXPECT_EQ(TrimBlanks(module->mpBasic.GetFieldAsString("PAYER_DL_CERTTP")), "2");
    EXPECT_EQ(Payer(), "王大明") << "the card holder's name";
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(form.btnDownLoad->isEnabled());

    // Accessible: no list dialog.
    AccessibleMode = "yes";
    Open();
    Press("btnDownLoad");
    // The counters run on from the first download: the lists stay at 1 because they were skipped,
    // while the notes went from 1 to 2.
    EXPECT_EQ(listsShown, 1);
    EXPECT_EQ(notesShown, 2);
}

TEST_F(StartUpActions, AFailedOrAbortedDownloadStaysOnTheActionPage) {
    bool cancelled = false;
    // Both presses throw the same error. DownloadCancelled decides what is reported: the error's
    // own text while it returns false, the notice of an interrupted action once it returns true.
    services.Download = [](int) { throw ENetError("下載失敗:連線逾時"); };
    services.DownloadCancelled = [&cancelled] { return cancelled; };
    TfrmStartUp& form = Open();
    Press("btnDownLoad");
    EXPECT_THAT(Messages(), ElementsAre("下載失敗:連線逾時"));
    cancelled = true;
    ui->messages.clear();
    Press("btnDownLoad");
    EXPECT_THAT(Messages(), ElementsAre("使用者已中斷作業。"));
    EXPECT_EQ(ui->messages.back().kind, MessageKindError);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.btnDownLoad->isEnabled());
    EXPECT_TRUE(form.pnlMain->isEnabled());
    Shot(form, "download-failed");
}

// The health card's download through the program's card steps over the
// health-card stand-in and the local tax server: a return uploaded before
// (year 105) closes the dialog at once.
TEST_F(StartUpActions, TheHealthCardDownloadRunsThroughTheCardFrontEnds) {
    ComTestHive hive;
    ComTestHive::RegisterModule(ZVR_NHIICC_MODULE);
    TemporaryFolder pki;
    const TTestCertificates certificates = MakeTestCertificates(pki.path());
    const TSigningIdentity card = IssueSigningIdentity(certificates, pki.path(), "card", "card", "pw");
    const TSigningIdentity recipient = IssueSigningIdentity(certificates, pki.path(), "server", "server", "pw");
    const std::string cardFile = (pki.path() / "card.ini").string();
    // BasicData carries the payer's number and the name 王健保. Both are looked for later, the number
    // in the request and the name in the login state, which shows that they travelled from the
    // card through the front end.
    WriteFileAtomically(cardFile, "[Card]\r\nVersion=2.1\r\nBasicData=000012345678," + PayerIDN +
                                      ",王健保,0750530\r\nKeyFile=" + card.keyPem.string() +
                                      "\r\nRecipientCertFile=" + recipient.certificatePem.string() + "\r\n");
    {
        TRegistry registry(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey("\\Software\\NHIICC", true));
        registry.WriteString("CardFile", cardFile);
    }
    // A proxy named in the environment could otherwise catch the request meant for the local
    // server. The variables are removed for the rest of the process.
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        ::unsetenv(name);
    TLocalTaxServer server(certificates.server);
    // The addresses are global, so the old ones are kept here and put back once the server has
    // stopped.
    const TServerAddresses savedAddresses = ServerAddresses;
    ServerAddresses.TaxServer = server.BaseURL();
    ServerAddresses.ExtraCAFile = certificates.caFile.string();
    InstallFrontEndSigner();
    ASSERT_NE(CardSteps, nullptr);

    // The reply brings this return back as it was uploaded.
    const std::string work = (program / "reply.rec").string();
    // The return has to be written out while its records are still there; they are cleared below,
    // so that what is found afterwards came from the reply.
    ASSERT_TRUE(io->SaveFile(work, false));
    // The reply is a row of name=value fields, each closed by ">". The file is sent as Base64,
    // whose alphabet has no ">", so its bytes cannot end the field early.
    server.Queue(DownloadPath, TScriptedReply::Text("result_id=0>result_data=" + Base64Encode(ReadFileBytes(work)) +
                                                    ">date_time=20170501093000>idn=6789>"));
    module->ClearAllRecords();
    SetLoginMode(LoginModeHealthCard);
    LoginHealthCardIDN = PayerIDN;
    TfrmStartUp& form = Open();
    // The password prompt appears during the press, so its answer is queued beforehand.
    ui->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Typed("nhi-pass-1"));
    Press("btnDownLoad");

    const std::vector<TRecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Field("certTp"), "A");
    EXPECT_EQ(requests[0].Field("idn"), PayerIDN);
    EXPECT_FALSE(requests[0].Field("nhicHSign").empty()) << "the card's login signature";
    EXPECT_FALSE(requests[0].Field("nhicPassword").empty());
    EXPECT_EQ(ui->cardPrompts.size(), 1u) << "the registration password was asked";
    EXPECT_EQ(Cp950ToUtf8(LoginTaxpayerName), "王健保") << "the card holder's name as the card gave it";
    EXPECT_EQ(form.result(), QDialog::Accepted) << "year 105 closes at once: " << testing::PrintToString(Messages());
    EXPECT_THAT(selections, IsEmpty());
    module->mpBasic.First();
    EXPECT_EQ(TrimBlanks(module->mpBasic.GetFieldAsString("PAYER_DL_CERTTP")), "A");
    RecalculateFully(*module);
    module->mpBasic.First();
    EXPECT_EQ(Cp950ToUtf8(TrimBlanks(module->mpBasic.GetFieldAsString("TAX_PAYER"))), "王健保")
        << "the computation writes the card holder's name into the return";

    // Undoes InstallFrontEndSigner(), so that CardSteps is null again and tests that follow do not
    // run into the card front ends.
    FinalizeFrontEnds();
    EXPECT_EQ(CardSteps, nullptr);
    server.Stop();
    ServerAddresses = savedAddresses;
}

// ---- the command line ----

TEST_F(StartUpActions, TheFileOnTheCommandLineIsOpened) {
    const std::string saved = SaveReturn(program / "given.NTX");
    const auto openGiven = StartUpOpenGivenFile(services);
    TfrmStartUp& form = Open();
    arguments = {"ZvrWin"};
    // The first argument is the program's own name, so a list of one names no file and there is
    // nothing to open. A path where no file exists is passed over in the same way, without a
    // message.
    EXPECT_FALSE(openGiven(form));
    arguments = {"ZvrWin", (program / "missing.NTX").string()};
    EXPECT_FALSE(openGiven(form));
    EXPECT_THAT(Messages(), IsEmpty());
    module->ClearAllRecords();
    arguments = {"ZvrWin", saved};
    ui->passwordAnswers = {Password};
    // True tells the caller that the dialog may close. The return keeps its saved name, as with
    // button 1.
    EXPECT_TRUE(openGiven(form));
    EXPECT_EQ(Payer(), "舊名字");
}

} // namespace
