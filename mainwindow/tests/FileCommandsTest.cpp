// The main window's file commands on the real data module and return-file
// modules: opening a saved return (Ctrl+O, "讀取檔案") and saving it
// (Ctrl+S, "儲存檔案").
#include "mainwindow/ZVRMainFileCommands.h"

#include "exchange/ZVRIO.h"
#include "exchange/ZVRIODataModule_87.h"
#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"
#include "helpers/TextEncodings.h"
#include "helpers/ZVRLoginState.h"
#include "mainwindow/PageControl.h"
#include "mainwindow/ZVRMain.h"
#include "mainwindow/tests/WindowFolders.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/ReturnFileOps.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>

#include <gmock/gmock.h>

namespace {

using ::testing::IsEmpty;

// Runs the open and save commands of the main window on a real data module, with the answers to
// file, password and message dialogs queued before a command is triggered. A test enters a return,
// may save it to a file, and then creates the window, which drops earlier messages so that those
// left belong to the command. Results are read from the records, the window's editors and the
// global login state. Whether a command succeeds, is cancelled, is refused or fails, the window
// must no longer be busy afterwards.
const std::string Password = "abc12345";

// The slash and the tab each become one underscore and the trailing blank is dropped, so "王/大\t明 "
// gives "王_大_明". Dots stay: "../x" becomes ".._x", which is a plain file name and no longer a
// path.
TEST(SuggestedSaveName, SlashesAndControlCharactersBecomeUnderscores) {
    EXPECT_EQ(SuggestedSaveName("王大明", "NTW"), "105年度-王大明.NTW");
    EXPECT_EQ(SuggestedSaveName("王/大\t明 ", "NTX"), "105年度-王_大_明.NTX");
    EXPECT_EQ(SuggestedSaveName("../x", "NTY"), "105年度-.._x.NTY");
}

// Stands in for page 0, the page an open ends on, so that the command fails only after the file
// has been read.
class ThrowingPage : public IZVRMainPage {
public:
    void Enter() override { throw Exception("頁面進入失敗"); }
};

class FileCommands : public ModuleFixture {
protected:
    // The login state is global, so it is cleared before this fixture sets its own mode and name.
    FileCommands() {
        LoadMessageList(std::string(ZVR_BIN_DIR) + "/MsgList.Txt");
        ClearLoginState();
        SetLoginMode(LoginModeHousehold);
        AccessibleMode = "no";
        CreateModule();
        // The I/O modules are built on one another and on the data module, which must therefore
        // exist first. The data module gets only a plain pointer to io; the fixture keeps the
        // ownership.
        io87 = std::make_unique<TdmZVRIO_87>();
        io = std::make_unique<TdmZVRIO>(*module, *io87);
        module->ZVRIO = io.get();
        // The login name is kept in CP950, as the record fields are; Basic converts those back to
        // UTF-8 for comparison.
        LoginTaxpayerName = Utf8ToCp950("王大明");
    }
    // Takes things down in the reverse order of their use: the window goes before the modules it
    // works on, and the data module's pointer is cleared before io is freed, so it never points to
    // a dead object.
    ~FileCommands() override {
        form.reset();
        module->ZVRIO = nullptr;
        io.reset();
        io87.reset();
        ClearLoginState();
        AccessibleMode.clear();
        LoadMessageList((program / "none.txt").string());
    }

    // Replaces whatever return was loaded with a single taxpayer record. The name is stored twice,
    // as plain text in TAX_PAYER and as text made from its UTF-16 units in NMCODE. The address is
    // given only as plain text, so the editors can be tested on both sources.
    void EnterReturn(const std::string& name, const std::string& idn) {
        module->ClearAllRecords();
        module->mpCodeAddr2.First();
        SetSingle(module->mpBasic, {{"TAX_PAYER", name},
                                    {"IDN", idn},
                                    {"BIRTH", "060"},
                                    {"NMCODE", WideToHexText(QString::fromStdString(name).toStdU16String())},
                                    {"ADDR", "中山路１號"}});
    }
    // Writes the records now in the module, so EnterReturn has to come first. The messages and any
    // unused message answers are dropped afterwards, so that they cannot be taken for those of the
    // command under test.
    std::string Save(const std::string& file) {
        ui->messageAnswers = {mrYes};
        ui->passwordAnswers = {Password};
        const std::string path = (program / file).string();
        EXPECT_TRUE(SaveReturnFile(*module, path));
        ui->messages.clear();
        ui->messageAnswers.clear();
        return path;
    }
    // Messages shown while the window opens are cleared, which lets a test treat the front of the
    // list as the command's first message.
    TfrmZVRMain& Window() {
        form = std::make_unique<TfrmZVRMain>(*module, services);
        ShowActive(*form);
        ui->messages.clear();
        return *form;
    }
    // Moves the module to the first taxpayer record as a side effect, then returns the field
    // without its surrounding blanks and as UTF-8.
    std::string Basic(const char* field) {
        module->mpBasic.First();
        return Cp950ToUtf8(TrimBlanks(module->mpBasic.GetFieldAsString(field)));
    }
    QLineEdit* Editor(const char* name) { return form->findChild<QLineEdit*>(name); }

    TWindowFolders folders;
    std::unique_ptr<TdmZVRIO_87> io87;
    std::unique_ptr<TdmZVRIO> io;
    TZVRMainServices services;
    std::unique_ptr<TfrmZVRMain> form;
};

// The return of A123456789 was entered last and is loaded when the window opens. The first case
// therefore opens the same taxpayer's file and the second another's; swapping the cases would
// change what each one proves.
TEST_F(FileCommands, OpeningAnotherTaxpayersFileForgetsTheHouseholdNumberAndPassword) {
    EnterReturn("李四", "B123456780");
    const std::string other = Save("other.NTW");
    EnterReturn("王大明", "A123456789");
    const std::string own = Save("own.NTW");
    TfrmZVRMain& window = Window();
    window.setWindowTitle("before");

    struct Case {
        std::string path, idn, nameCode;
        bool keeps;
    } cases[] = {
        {own, "A123456789", "王大明", true},
        {other, "B123456780", "李四", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idn);
        LoginHouseholdIDN.clear(); // a login that may open any taxpayer's file
        // These values are set again in each round because an open changes them. "kept-pass"
        // differs from the file's password, so a password left untouched would be noticed in
        // either case.
        HouseholdNo = "F1234567";
        FilePassword = "kept-pass";
        HouseholdChecked = true;
        CreditCardPayAmount = Currency::FromDouble(500);
        ui->fileAnswers = {c.path};
        ui->passwordAnswers = {Password, c.idn};
        window.acLoadFile->trigger();
        ASSERT_EQ(ui->fileRequests.back().title, "讀取申報資料檔");
        EXPECT_EQ(Basic("IDN"), c.idn);
        EXPECT_EQ(HouseholdNo, c.keeps ? "F1234567" : "");
        EXPECT_EQ(FilePassword, c.keeps ? Password : "") << "the opened file's password, or none";
        EXPECT_FALSE(HouseholdChecked);
        EXPECT_EQ(CreditCardPayAmount, Currency());
        EXPECT_EQ(window.windowTitle().toStdString(), "105年度Nomira - 王大明") << "the login's name";
        EXPECT_EQ(window.pgcMain->ActivePageIndex(), pgPage0);
        EXPECT_EQ(Editor("teNM")->text().toStdString(), c.nameCode) << "decoded from the file's NMCODE";
        EXPECT_EQ(Editor("teADDR")->text().toStdString(), "中山路１號") << "the plain field";
        EXPECT_FALSE(window.Busy());
    }
    SaveScreenshot(window, "file-commands", "opened-other-taxpayer");

    // Cancelled: nothing changes, the window is usable again.
    ui->fileAnswers = {std::nullopt};
    window.acLoadFile->trigger();
    EXPECT_EQ(Basic("IDN"), "B123456780");
    EXPECT_FALSE(window.Busy());
}

TEST_F(FileCommands, AnOlderYearsFileOffersItsItemsBeforeThePagesShowIt) {
    const std::string older = (program / "older.NTW").string();
    // The old file is copied unchanged into the program folder under a current extension, so it is
    // opened just as a newly saved return would be.
    WriteFileAtomically(older, ReadFileBytes(std::string(ZVR_TEST_DATA) + "/return_87.dat"));
    EnterReturn("王大明", "A123456789");
    TfrmZVRMain& window = Window();
    // Starts at a value that is no page index, so a dialog that never appears cannot pass the
    // comparison below.
    int pageAtSelection = -1;
    std::string payerAtSelection;
    // The callback runs while the open command is still waiting for the dialog. It can therefore
    // see the state between reading the file and showing the page, which is gone once trigger
    // returns.
    DialogAnswerer select("btnOk", [&](QWidget& dialog) {
        pageAtSelection = window.pgcMain->ActivePageIndex();
        payerAtSelection = Basic("TAX_PAYER");
        SaveScreenshot(dialog, "file-commands", "older-year-items");
    });
    ui->fileAnswers = {older};
    ui->passwordAnswers = {std::string("A123456789")};
    ui->messageAnswers = {mrOk};
    // An open ends on page 0, so the test starts elsewhere. Otherwise the page seen during the
    // selection would be the same before and after, and the order would not be proved.
    window.ShowPageSilently(pgPage1);
    const int pageBefore = window.pgcMain->ActivePageIndex();
    ASSERT_NE(pageBefore, pgPage0);
    window.acLoadFile->trigger();
    EXPECT_TRUE(select.Answered());
    EXPECT_EQ(pageAtSelection, pageBefore) << "the items are chosen before the pages show the return";
    EXPECT_EQ(payerAtSelection, "舊年度") << "the older file is read first";
    EXPECT_EQ(Basic("TAX_PAYER"), "舊年度");
    EXPECT_EQ(window.pgcMain->ActivePageIndex(), pgPage0);
    EXPECT_EQ(LoadedFileYear, 87);
    EXPECT_FALSE(window.Busy());
}

TEST_F(FileCommands, ThePanelsComeBackWhenThePageFailsAfterAnOpen) {
    EnterReturn("王大明", "A123456789");
    const std::string own = Save("own.NTW");
    TfrmZVRMain& window = Window();
    window.SetPage(pgPage0, std::make_unique<ThrowingPage>());
    ui->fileAnswers = {own};
    ui->passwordAnswers = {Password, std::string("A123456789")};
    window.acLoadFile->trigger();
    EXPECT_FALSE(window.Busy());
    EXPECT_TRUE(window.centralWidget()->isEnabled());
    EXPECT_EQ(Editor("teNM")->text().toStdString(), "王大明");
    // The exception's text is looked for as a part of any message, so neither other notices nor
    // words added around it matter.
    bool failureShown = false;
    for (const MessageRequest& m : ui->messages)
        failureShown = failureShown || m.text.find("頁面進入失敗") != std::string::npos;
    EXPECT_TRUE(failureShown);
}

TEST_F(FileCommands, ASaveWritesThePendingEditBackDespiteAFailedCheck) {
    EnterReturn("王大明", "A123456789");
    TfrmZVRMain& window = Window();
    auto* birth = window.findChild<TJDBEdit*>("cedtBasic_BIRTH");
    ASSERT_NE(birth, nullptr);
    // Changes the editor only. The value reaches the record when the save writes pending edits
    // back, and that is what this test is about.
    birth->setText("999");
    const std::string path = (program / "saved.NTW").string();
    ui->fileAnswers = {path};
    ui->passwordAnswers = {Password};
    ui->messageAnswers = {mrOk, mrYes};
    Click(window.btnSave);
    ASSERT_FALSE(ui->fileRequests.empty());
    EXPECT_EQ(ui->fileRequests.back().title, "儲存申報資料檔");
    EXPECT_EQ(ui->fileRequests.back().fileName, "105年度-王大明.NTW") << "the name of the return";
    ASSERT_FALSE(ui->messages.empty());
    EXPECT_EQ(ui->messages.front().text, "請選擇申報資料檔的存放位置及檔名。");
    // The failed check of 999 must not surface as an error, since the save goes ahead with the
    // value as typed.
    for (const MessageRequest& m : ui->messages)
        EXPECT_NE(m.kind, MessageKindError) << m.text;
    EXPECT_EQ(Basic("BIRTH"), "999") << "the field keeps what was typed";
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(CurrentDataFile, path);
    EXPECT_FALSE(window.Busy());
    EXPECT_FALSE(window.QuietUpdate());

    // Ctrl+S offers the folder of the last save.
    ui->fileAnswers = {std::nullopt};
    window.acSaveFile->trigger();
    EXPECT_EQ(ui->fileRequests.back().folder, program.path().string());
    EXPECT_FALSE(window.Busy());
}

TEST_F(FileCommands, RepurchaseAmountsOfAYearWithoutItsSaleAreRefusedBeforeASave) {
    EnterReturn("王大明", "A123456789");
    // Written while a house sold in 104 was listed; the sale was deleted since.
    SetSingle(module->mpRehouseSum,
              {{"PRE_HOUSE_AMT_lastYR", "50000"}, {"PRE_AMT_lastYR", "20000"}, {"AMT_lastYR", "30000"}});
    TfrmZVRMain& window = Window();
    window.ShowPageSilently(pgPage7);
    window.mpnlRehouseSum->ResetData();
    const std::string path = (program / "saved.NTW").string();
    // The answers are queued although no save should be offered: were one offered by mistake, it
    // could go through and the file would give it away. The file answer is left unused by the
    // refusal and serves the second attempt.
    ui->fileAnswers = {path};
    ui->passwordAnswers = {Password};
    ui->messageAnswers = {mrOk, mrYes};
    window.acSaveFile->trigger();
    EXPECT_THAT(ui->fileRequests, IsEmpty()) << "no save is offered";
    ASSERT_FALSE(ui->messages.empty());
    EXPECT_EQ(ui->messages.front().text, "請先在左方輸入104年度資料");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(window.Busy());
    SaveScreenshot(window, "file-commands", "repurchase-amounts-refused");

    // With the sale listed the return is saved.
    AppendRecord(module->mpRehouse, {{"SALE_YR", "1040601"},
                                     {"REBUY_YR", "1050201"},
                                     {"SALE_PRICE", "100"},
                                     {"REBUY_PRICE", "200"},
                                     {"ImcomSeqno", "0"}});
    ui->messages.clear();
    window.acSaveFile->trigger();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(window.Busy());
}

} // namespace
