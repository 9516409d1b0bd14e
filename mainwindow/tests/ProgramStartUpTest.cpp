// The start-up dialog as the program shows it, with the real login steps and
// first actions, and the whole start: the security notice answered, the
// real start-up dialog through a 2D login of a new return, the maximised
// main window, closing with a save.
#include "mainwindow/tests/EntryFixture.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include "exchange/ServerAddresses.h"
#include "helpers/Cp950.h"
#include "helpers/FileIO.h"
#include "helpers/TextEncodings.h"
#include "helpers/widgets/QtUserInterface.h"
#include "helpers/widgets/ProgramPictures.h"
#include "identity/tests/ComTestHive.h"
#include "mainwindow/PageControl.h"
#include "mainwindow/ZVRMain.h"
#include "mainwindow/ZvrWinStartUp.h"
#include "printing/PrintSettings.h"
#include "printing/ReportCopies.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBEdit.h"

#include <QLabel>
#include <QLineEdit>

#include <gmock/gmock.h>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

class ProgramStartUp : public EntryFixture {
protected:
    // The statement of rights and duties beside the program.
    ProgramStartUp() {
        std::filesystem::copy_file(std::filesystem::path(ZVR_BIN_DIR) / "StartDoc.RTF", ProgramFile("StartDoc.RTF"));
    }

    std::unique_ptr<TfrmStartUp> Open() {
        if (!module)
            CreateModule();
        SetLoginMode(LoginModeFirstScreen);
        auto form = std::make_unique<TfrmStartUp>(
            ProgramStartUpHooks([this](const std::string& url) { links.push_back(url); }));
        form->show();
        QApplication::processEvents();
        ui->messages.clear();
        ui->messageAnswers.clear();
        return form;
    }
    // The ID number step of a new 2D return.
    std::unique_ptr<TfrmStartUp> AtIDNumber() {
        auto form = Open();
        // The 2D notice, the deadline passed by the clock, then 2D filing, not the internet.
        Answer({mrOk, mrOk, mrNo});
        Click(*form, "GradBtn3");
        Click(*form, "btnNoAction");
        ui->messages.clear();
        return form;
    }
    void Enter(TfrmStartUp& form, QLineEdit* edit, const QString& text) {
        edit->setText(text);
        Click(form, "btnOk");
    }

    std::vector<std::string> links;
};

// A citizen-card login through the scripted security client: the card's
// PIN, the ID whose digits 7 to 10 are the card's, then a new return.
TEST_F(ProgramStartUp, ACardLoginThroughTheScriptedClientStartsANewReturn) {
    ComTestHive hive;
    hive.RegisterScriptedSigning();
    auto form = Open();
    module->WriteSetting("PactAgree-A123456789", "Yes");
    Click(*form, "GradBtn2"); // internet filing
    ui->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Typed("975310"));
    Click(*form, "GradBtn4");
    EXPECT_EQ(LoginMode, LoginModeCitizenCard);
    EXPECT_EQ(Cp950ToUtf8(TaxpayerName), "王小明");
    form->edPassword->setText("A123456789");
    Click(*form, "btnOk");
    ASSERT_TRUE(form->btnNoAction->isVisible()) << "the action page";
    EXPECT_EQ(LoginCardIDN, "A123456789");

    dmZVRMain->mpIncom.Append();
    dmZVRMain->mpIncom.SetFieldAsString("IDN", "A123456789");
    dmZVRMain->mpIncom.Post();
    ui->messages.clear();
    Answer({mrNo});
    Click(*form, "btnNoAction");
    EXPECT_THAT(Messages(), ElementsAre("將以憑證IC卡登入身分建立新的申報資料，是否確定？"));
    EXPECT_TRUE(form->isVisible()) << "No stays";
    Click(*form, "btnNoAction");
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(dmZVRMain->mpIncom.GetRecordCount(), 0) << "a new return starts empty";
    WipeLoginSecrets();
}

TEST_F(ProgramStartUp, TheDialogsLinksGoToTheAddressesOfTheSettings) {
    const TServerAddresses saved = ServerAddresses;
    ServerAddresses.TaxWebSite = "https://www.tax.test/";
    ServerAddresses.ServiceHost = "https://svc.tax.test";
    auto form = Open();
    ServerAddresses = saved;
    emit form->Label2->linkActivated("#");
    emit form->lbKTQService1->linkActivated("#");
    EXPECT_THAT(links, ElementsAre("https://www.tax.test", "https://svc.tax.test/ktq/ktq_index.jsp"));
}

TEST_F(ProgramStartUp, AHouseholdLoginAsksBeforeANewReturn) {
    auto form = Open();
    Click(*form, "GradBtn2");
    Click(*form, "GradBtn7");
    ui->messages.clear();
    Answer({mrNo});
    Click(*form, "btnNoAction");
    EXPECT_THAT(Messages(), ElementsAre("將建立新的申報資料，是否確定？"));
    EXPECT_TRUE(form->btnNoAction->isVisible());
    Answer({mrYes});
    Click(*form, "btnNoAction");
    EXPECT_TRUE(form->edPassword->isVisible()) << "on to the ID number";
    EXPECT_FALSE(form->btnNoAction->isVisible());
    SaveScreenshot(*form, "ZvrWin", "startup-id-number");

    // The ID, the name, no household check: the dialog closes on a new return.
    module->WriteSetting("PactAgree-A123456789", "Yes");
    Enter(*form, form->edPassword, "A123456789");
    ui->messages.clear();
    Answer({mrNo});
    Enter(*form, form->edNM, "王大明");
    EXPECT_THAT(Messages(), ElementsAre("是否輸入戶號進行線上檢核？（戶號檢核通過後才能使用網路申報上傳）"));
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(LoginMode, LoginModeHousehold);
    EXPECT_EQ(Cp950ToUtf8(LoginTaxpayerName), "王大明");
}

TEST_F(ProgramStartUp, TheIDNumberAndTheNameAreCheckedBeforeTheDialogCloses) {
    const std::string badID = "請輸入正確的國民身分證統一編號（第一碼為英文字母，其後九碼為數字）。";
    struct Case {
        QString idn;
        int confirm; // answer to the check-digit question
        std::vector<std::string> messages;
        bool onToName;
    };
    const std::vector<Case> ids = {
        {"", mrOk, {badID}, false},
        {"12345", mrOk, {badID}, false},
        {"a123456788", mrCancel, {"國民身分證統一編號檢核有誤，確定無誤請按「確定」，若需修改請按「取消」。"}, false},
        {"a123456788", mrOk, {"國民身分證統一編號檢核有誤，確定無誤請按「確定」，若需修改請按「取消」。"}, true},
        {" B123456780 ", mrOk, {}, true},
    };
    for (const Case& c : ids) {
        SCOPED_TRACE(c.idn.toStdString());
        auto form = AtIDNumber();
        Answer({c.confirm});
        Enter(*form, form->edPassword, c.idn);
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_EQ(form->edNM->isVisible(), c.onToName);
        if (c.onToName) {
            EXPECT_EQ(LoginHouseholdIDN, c.idn.trimmed().toUpper().toStdString());
        }
    }

    struct NameCase {
        QString idn, name;
        std::string message; // empty: the dialog closes with OK
    };
    const std::vector<NameCase> names = {
        {"B123456780", "  ", "請輸入納稅義務人姓名！"},
        {"B123456780", "王A明", "姓名需為中文字，請重新輸入"},
        {"A123456789", "王小明", "此姓名與身分證統一編號不符，請重新輸入"},
        {"A123456789", "王大明", ""},
        {"B123456780", "王𠀋明", ""}, // outside Big5: "□" in the name, the code keeps it
    };
    for (const NameCase& c : names) {
        SCOPED_TRACE(c.name.toStdString());
        auto form = AtIDNumber();
        module->WriteSetting("PactAgree-" + c.idn.toStdString(), "Yes");
        Enter(*form, form->edPassword, c.idn);
        dmZVRMain->mpIncom.Append();
        dmZVRMain->mpIncom.SetFieldAsString("IDN", "B123456780");
        dmZVRMain->mpIncom.Post();
        ui->messages.clear();
        Enter(*form, form->edNM, c.name);
        if (!c.message.empty()) {
            EXPECT_THAT(Messages(), ElementsAre(c.message));
            EXPECT_TRUE(form->isVisible());
            continue;
        }
        EXPECT_THAT(Messages(), ::testing::IsEmpty());
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_EQ(dmZVRMain->mpIncom.GetRecordCount(), 0) << "a new return starts empty";
        EXPECT_EQ(QString::fromStdU16String(HexTextToWide(TaxpayerNameCode)), c.name);
        EXPECT_EQ(Cp950ToUtf8(LoginTaxpayerName), c.name == "王𠀋明" ? "王□明" : c.name.toStdString());
        EXPECT_THAT(LogTexts(), Contains("使用者登入成功"));
    }
}

TEST_F(ProgramStartUp, TheTermsAreAcceptedOncePerIDNumber) {
    for (const char* press : {"btnCancel", "btnOk"}) {
        SCOPED_TRACE(press);
        auto form = AtIDNumber();
        Enter(*form, form->edPassword, "B123456780");
        DialogAnswerer terms(press);
        Enter(*form, form->edNM, "王大明");
        EXPECT_TRUE(terms.Answered());
        const bool agreed = std::string(press) == "btnOk";
        EXPECT_EQ(module->ReadSetting("PactAgree-B123456780"), agreed ? "Yes" : "No");
        EXPECT_EQ(form->result(), agreed ? QDialog::Accepted : QDialog::Rejected)
            << "refused terms end the login with Cancel";
    }
    // Agreed once, the statement is not shown again.
    auto form = AtIDNumber();
    Enter(*form, form->edPassword, "B123456780");
    Enter(*form, form->edNM, "王大明");
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

// The whole start with the program's own start-up dialog and main window.
TEST_F(ProgramStartUp, TheProgramRunsFromTheStartUpDialogToTheMainWindowAndEnds) {
    // The program's pictures beside it, as the shared start-up loads them.
    for (const char* picture : {"AppTitle.jpg", "Skin.bmp"})
        std::filesystem::copy_file(std::filesystem::path(ZVR_BIN_DIR) / picture, ProgramFile(picture));
    LoadProgramPictures();
    ASSERT_FALSE(AppTitlePicture.isNull());
    ASSERT_FALSE(SkinPicture.isNull());
    struct PicturesGo {
        ~PicturesGo() { AppTitlePicture = SkinPicture = QImage(); }
    } picturesGo;
    StoreInstalledRelease();
    // The barcode component the 2D login checks, as the program registers it.
    ComTestHive hive;
    ComTestHive::RegisterModule(std::string(ZVR_BIN_DIR) + "/libPDF417.so");
    // No version check; the season's notice and the 2D notice (the login's
    // clock is the entry's, in the filing season); 2D filing; every other
    // box takes its first button.
    Answer({mrNo, mrOk, mrOk, mrNo});
    const std::string saved = ProgramFile("王大明.NTY").string();
    ui->fileAnswers = {saved};
    TZvrWinServices services = Doubles();
    services.ShowStartUp = nullptr; // the program's own
    services.OpenUrl = [this](const std::string& url) { links.push_back(url); };
    bool dialogDone = false;
    DialogAnswerer login("", [&](QWidget& dialog) {
        auto& form = static_cast<TfrmStartUp&>(dialog);
        SaveScreenshot(form, "ZvrWin", "startup-first-screen");
        Click(form, "GradBtn3");
        SaveScreenshot(form, "ZvrWin", "startup-actions-2d");
        Click(form, "btnNoAction");
        Enter(form, form.edPassword, "A123456789");
        DialogAnswerer terms("btnOk"); // the statement of rights and duties, agreed
        Enter(form, form.edNM, "王大明");
        EXPECT_TRUE(terms.Answered());
        dialogDone = !form.isVisible();
    });
    std::string caption;
    services.RunMessageLoop = [&](QWidget& window) {
        ++loopsRun;
        maximisedInLoop = window.isVisible() && window.isMaximized();
        caption = window.windowTitle().toStdString();
        auto& frame = static_cast<TfrmZVRMain&>(window);
        EXPECT_FALSE(frame.pgcMain->TabVisible(pgPage9)) << "2D filing";
        EXPECT_TRUE(frame.pgcMain->TabVisible(pgPage12));
        SaveScreenshot(window, "ZvrWin", "main-window-2d");
        EXPECT_EQ(frame.labURL2->text(), "https://www.tax.example.tw");
        frame.labURL1Click();
        EXPECT_THAT(links, ElementsAre("https://www.tax.example.tw")) << "the site of the settings";
        window.close(); // "儲存後離開" and the save dialog's answer
        EXPECT_FALSE(window.isVisible());
    };
    EXPECT_EQ(RunProgramEntry(services), 0);
    EXPECT_TRUE(login.Answered());
    EXPECT_TRUE(dialogDone);
    EXPECT_EQ(loopsRun, 1);
    EXPECT_TRUE(maximisedInLoop);
    EXPECT_EQ(caption, "105年度Nomira - 王大明");
    EXPECT_TRUE(std::filesystem::exists(saved)) << "the return was saved on leaving";
    EXPECT_THAT(LogTexts(), Contains("使用者登入成功"));
    EXPECT_EQ(LogTexts().back(), "系統結束.");
    for (const std::string& text : Messages()) {
        EXPECT_EQ(text.find("逾期之二維條碼申報案件"), std::string::npos) << text;
        EXPECT_EQ(text.find("二維條碼元件未註冊"), std::string::npos) << text;
    }
}

} // namespace

namespace {

// Returning to the login from the main window runs the end-of-season notice
// and the start-up dialog of the entry again; a cancelled login ends.
TEST_F(ProgramStartUp, BackToTheLoginRunsTheEntrysStartUpDialogAgain) {
    StoreInstalledRelease();
    today = EncodeDate(2017, 6, 2);
    duringStartUp = [this] {
        SetLoginMode(LoginModeHousehold);
        startUpResult = startUpShown == 1; // the second login is cancelled
    };
    TZvrWinServices services = Doubles();
    services.RunMessageLoop = [&](QWidget& window) {
        ++loopsRun;
        // Not filed: go on; "回到登入方式"; the save dialog is cancelled.
        Answer({mrNo, mrRetry});
        EXPECT_TRUE(window.close()) << "the cancelled login closes the window";
    };
    Answer({mrNo});
    EXPECT_EQ(RunProgramEntry(services), 0);
    EXPECT_EQ(startUpShown, 2);
    int seasonNotices = 0;
    for (const std::string& text : Messages())
        seasonNotices += text.find("106年6月1日") != std::string::npos;
    EXPECT_EQ(seasonNotices, 2);
    EXPECT_EQ(LogTexts().back(), "系統結束.");
}

// The frame as the entry makes it: deleting the report copies, the print
// settings and the household dialog are the program's own.
TEST_F(ProgramStartUp, TheMainWindowReachesTheProgramsServices) {
    TemporaryFolder reports;
    const std::string savedPrnDataDir = PrnDataDir;
    PrnDataDir = reports.path().string() + "/";
    CreateModule();
    TMemoryParsing& basic = module->mpBasic;
    basic.First();
    basic.Edit();
    for (auto [field, text] : {std::pair{"TAX_PAYER", "王大明"}, {"IDN", "A123456789"}, {"BIRTH", "075"},
                               {"HSN", "A"}, {"TOWN", "01"}, {"VILL", "03"}})
        basic.SetFieldAsString(field, Utf8ToCp950(text));
    basic.Post();
    const std::string receipt = ReportCopyFileName(*module, RptKindReceipt);
    WriteFileAtomically(receipt, SealReportCopy(std::string(64, 'p'), ReportCopyPassword(*module, RptKindReceipt),
                                                "王大明"));
    WriteFileAtomically(ExeDir + "SetPath.ini", "[SetPrint]\r\nPrintType=Double\r\n");
    DuplexPrint = false;
    SetLoginMode(LoginModeHousehold);

    TZvrWinServices services = Doubles();
    std::unique_ptr<QWidget> made = CreateMainWindowFrame(*module, services);
    ASSERT_EQ(made.get(), frmZVRMain);
    TfrmZVRMain& frame = *frmZVRMain;
    frame.show();
    QApplication::processEvents();
    EXPECT_TRUE(DuplexPrint) << "SetPath.ini is read when the window shows";
    EXPECT_TRUE(frame.pgcMain->TabVisible(pgPage10)) << "a receipt copy exists";

    // The household dialog, cancelled, leaves the number unchecked.
    HouseholdChecked = true;
    DialogAnswerer household("btnCancel", [](QWidget& dialog) {
        EXPECT_EQ(dialog.objectName(), "frmHouHld");
    });
    frame.BtnCheckNoClick();
    EXPECT_TRUE(household.Answered());
    EXPECT_FALSE(HouseholdChecked);

    // Closing: not filed, go on; "刪除報表檔案"; then "回到系統".
    ui->messages.clear();
    Answer({mrNo, mrNo, mrCancel});
    EXPECT_FALSE(frame.close());
    EXPECT_FALSE(std::filesystem::exists(receipt));
    EXPECT_FALSE(frame.pgcMain->TabVisible(pgPage10));
    EXPECT_THAT(Messages(), Contains("檔案刪除成功"));
    made.reset();
    EXPECT_EQ(frmZVRMain, nullptr);
    PrnDataDir = savedPrnDataDir;
}

// Showing the window runs no event loop: a nested one there deleted the
// animation that Qt queued while laying the window out, while Qt still walked
// the window's children, and the program crashed. The events run, with the
// program's own implementation, once the show is over.
TEST_F(ProgramStartUp, ShowingTheMainWindowRunsNoEventLoop) {
    CreateModule();
    TMemoryParsing& basic = module->mpBasic;
    basic.First();
    basic.Edit();
    for (auto [field, text] : {std::pair{"TAX_PAYER", "王大明"}, {"IDN", "A123456789"}, {"BIRTH", "075"}})
        basic.SetFieldAsString(field, Utf8ToCp950(text));
    basic.Post();
    SetLoginMode(LoginModeHousehold);
    TZvrWinServices services = Doubles();
    std::unique_ptr<QWidget> made = CreateMainWindowFrame(*module, services);

    struct ProgramPendingEvents : ScriptedUserInterface {
        QtUserInterface program;
        void ProcessPendingEvents() override {
            ++pendingEventRuns;
            program.ProcessPendingEvents();
        }
    };
    auto* pending = new ProgramPendingEvents;
    std::unique_ptr<UserInterface> previous = InstallUserInterface(std::unique_ptr<UserInterface>(pending));
    struct Probe : QObject {
        bool delivered = false;
        bool event(QEvent* e) override {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            delivered = true;
            return true;
        }
    } probe;
    QCoreApplication::postEvent(&probe, new QEvent(QEvent::User));
    made->show();
    EXPECT_FALSE(probe.delivered) << "an event ran while the window was being shown";
    EXPECT_EQ(Named<QLineEdit>(*made, "cedtBasic_IDN")->text(), "A123456789") << "the record shows";
    QApplication::processEvents();
    EXPECT_TRUE(probe.delivered);
    SaveScreenshot(*made, "ZvrWin", "main-window-shown");
    made.reset();
    InstallUserInterface(std::move(previous));
}

} // namespace
