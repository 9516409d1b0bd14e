// The main window on the real data module: tabs of each login mode, the
// page buttons, the page gate, page entry, the hint panel, busy state and
// closing.
#include "mainwindow/ZVRMain.h"

#include "helpers/CusDialog.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "helpers/ScriptedUserInterface.h"
#include "helpers/widgets/MessageForm.h"
#include "helpers/widgets/ProgramPictures.h"
#include "mainwindow/PageControl.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBGrid.h"
#include "recordmodel/widgets/JDBLabel.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/JDBWarn.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "mainwindow/tests/WindowFolders.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"
#include "returndata/tests/SimpleZVRIO.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

// Saves a picture of the widget under the state's name and fails the test if the saved picture has
// no content. It uses EXPECT, so a failed picture does not end the test.
void Screenshot(QWidget& widget, const std::string& state) {
    EXPECT_TRUE(HasContent(SaveScreenshot(widget, "mainwindow", state)));
}

// A page whose entry throws. A test puts it in place of a real page with SetPage, to see that the
// window recovers when Enter fails halfway through a page change.
class ThrowingPage : public IZVRMainPage {
public:
    void Enter() override { throw Exception("頁面進入失敗"); }
};

// The fixture gives each test a data module holding a complete household return, but no window. A
// test first sets the login mode, records and callbacks it needs and then calls Window(), because
// the window is built from them.
class MainWindowTest : public ModuleFixture {
protected:
    MainWindowTest() {
        LoginMode = LoginModeHousehold;
        DataFileExt = "NTW";
        FilePassword = "abcd1234";
        AccessibleVersion = false;
        AccessibleMode = "no";
        CreateModule();
        io = std::make_unique<TSimpleZVRIO>(*module);
        // The module gets a bare pointer, while the fixture keeps the ownership in `io`.
        module->ZVRIO = io.get();
        // Clearing before entering means each test starts with one taxpayer record, two dependants
        // and one income item.
        module->ClearAllRecords();
        EnterCompleteReturn();
    }
    // The window goes first, while the module and the login state it was built on are still in
    // place. The login values are globals that outlive the fixture, so they are put back for the
    // next test.
    ~MainWindowTest() override {
        form.reset();
        AccessibleVersion = false;
        AccessibleMode = "no";
        FilePassword.clear();
        LoginTaxpayerName.clear();
        LoginMode = LoginModeFirstScreen;
    }

    // Fills in a return whose area codes and dependant title come from the first rows of the
    // module's own code tables, so they are codes the tables know. The dependants and the income
    // item are appended: a test that calls this again on top of the constructor's call gets them
    // twice.
    void EnterCompleteReturn() {
        TMemoryParsing& villages = module->mpCodeAddr2;
        villages.First();
        const std::string hsn = villages.GetFieldAsString("KIND1");
        const std::string town = villages.GetFieldAsString("KIND2");
        const std::string vill = villages.GetFieldAsString("ID");
        module->mpCodeDepntTtl.First();
        title = module->mpCodeDepntTtl.GetFieldAsString("ID");
        module->mpCodeIncom0.First();
        const std::string incomeKind = module->mpCodeIncom0.GetFieldAsString("KIND");
        SetSingle(module->mpBasic, {{"TAX_PAYER", "王大明"},
                                    {"IDN", "A123456789"},
                                    {"BIRTH", "060"},
                                    {"HSN", hsn},
                                    {"TOWN", town},
                                    {"VILL", vill},
                                    {"ADDR", "中山路１號"},
                                    {"COMU_HSN", hsn},
                                    {"COMU_TOWN", town},
                                    {"COMU_ADDR", "中山路１號"},
                                    {"TEL_D1", "02"},
                                    {"TEL_D2", "23456789"}});
        // The two dependants share a title but differ in name, so a test can tell from a displayed
        // name which row a panel is on.
        AppendRecord(module->mpDepnt,
                     {{"NM", "王小明"}, {"IDN", "A134567890"}, {"TITLE", title}, {"YR", "090"}});
        AppendRecord(module->mpDepnt,
                     {{"NM", "王小華"}, {"IDN", "A145678901"}, {"TITLE", title}, {"YR", "092"}});
        AppendRecord(module->mpIncom,
                     {{"INCM_CODE0", "5"}, {"INCM_CODE1", "1"}, {"IDN", "A123456789"}, {"INCM_AMT", "100"}});
        (void)incomeKind;
    }

    // Builds and shows the window on the present state of the module, the login globals and
    // `services`. Whatever was reported while it was built and shown is cleared, so Messages()
    // afterwards holds only what the test itself causes. A test with several cases calls this once
    // per case; the new window is complete before the assignment destroys the former one.
    TfrmZVRMain& Window() {
        form = std::make_unique<TfrmZVRMain>(*module, services);
        form->show();
        ui->messages.clear();
        return *form;
    }

    // Goes through the pages by index and skips hidden tabs, so the captions come in page order
    // and the last one is the last page the user can reach.
    std::vector<std::string> VisibleTabCaptions() {
        std::vector<std::string> captions;
        for (int page = 0; page < MainPageCount; ++page)
            if (form->pgcMain->TabVisible(page))
                captions.push_back(form->pgcMain->TabButton(page)->text().toStdString());
        return captions;
    }

    int Active() const { return form->pgcMain->ActivePageIndex(); }

    // Looks for a part of a message, so a test need name only a telling piece of a long text.
    // Messages() also holds keys such as "Error_No_Help", which are found in the same way.
    bool MessageShown(const std::string& text) {
        for (const std::string& shown : Messages())
            if (shown.find(text) != std::string::npos)
                return true;
        return false;
    }

    // Declared first, so the folders are ready before the constructor body creates the module, and
    // they go only after the window and `io` are gone.
    TWindowFolders folders;
    std::unique_ptr<TSimpleZVRIO> io;
    // The callbacks the window uses for work outside itself. Tests fill them in before Window(),
    // which passes them to the constructor.
    TZVRMainServices services;
    std::unique_ptr<TfrmZVRMain> form;
    std::string title;
};

// One row per login mode: the number of visible tabs, the caption of the last one and whether the
// household check button shows. Only the barcode mode has 12 tabs and another last page, and only
// the household mode shows the button. TabSheet1 stays hidden in all six modes.
TEST_F(MainWindowTest, TabsOfEachLoginMode) {
    struct Case {
        int mode;
        const char* name;
        size_t tabs;
        const char* last;
        bool checkNo;
    } cases[] = {
        {LoginModeInternet, "internet", 13, "計算及上傳", false},
        {LoginModeHousehold, "household", 13, "計算及上傳", true},
        {LoginModeCitizenCard, "citizencard", 13, "計算及上傳", false},
        {LoginModeFinancialCert, "financialcert", 13, "計算及上傳", false},
        {LoginMode2D, "barcode", 12, "二維申報", false},
        {LoginModeHealthCard, "healthcard", 13, "計算及上傳", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoginMode = c.mode;
        // The login name is kept in code page 950, while the window title is compared as UTF-8
        // below; the title therefore also shows that the name was converted.
        LoginTaxpayerName = Utf8ToCp950("王大明");
        Window();
        const std::vector<std::string> captions = VisibleTabCaptions();
        EXPECT_EQ(captions.size(), c.tabs);
        EXPECT_EQ(captions.back(), c.last);
        EXPECT_EQ(form->BtnCheckNo->isVisible(), c.checkNo);
        EXPECT_FALSE(form->pgcMain->TabVisible(TabSheet1));
        EXPECT_EQ(Active(), pgPage0);
        form->resize(1024, 740);
        Screenshot(*form, std::string("tabs_") + c.name);
    }
    EXPECT_EQ(form->windowTitle().toStdString(), "105年度Nomira - 王大明");
}

// Presses the next button until it is off or the walk is back at the first page, and compares the
// pages passed. Without receipt copies the household walk goes from pgPage9 round to pgPage0; with
// a copy it ends on pgPage10. The barcode walk ends on pgPage12, even though a copy is there.
TEST_F(MainWindowTest, NextButtonWalksTheVisiblePagesAndNeverTheSecuritiesPages) {
    struct Case {
        int mode;
        bool receipts;
        std::vector<int> walk;
    } cases[] = {
        {LoginModeHousehold, false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, pgPage11, pgPage9, pgPage0}},
        {LoginModeHousehold, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, pgPage11, pgPage9, pgPage10}},
        {LoginMode2D, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, pgPage12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.walk.size());
        LoginMode = c.mode;
        // The name is made from the year, the taxpayer's identity number with its middle digits
        // masked (A123456789 becomes A123XXX789) and the birth year 060. It has to match the
        // return entered by the fixture, or the receipt page stays hidden.
        const std::string copy = PrnDataDir + "105-A123XXX789-060-RptA.Prx";
        // The file is settled before the window is built. Removing a file that is not there does
        // no harm.
        if (c.receipts)
            std::ofstream(copy) << "copy";
        else
            std::filesystem::remove(copy);
        Window();
        EXPECT_FALSE(form->btnPriorPage->isEnabled());
        std::vector<int> walked;
        // The limit of 20 steps ends a walk that would go round for ever. Back on the first page
        // the next button can still be enabled, hence the break below.
        while (form->btnNextPage->isEnabled() && walked.size() < 20) {
            form->btnNextPage->Click();
            walked.push_back(Active());
            EXPECT_TRUE(form->btnPriorPage->isEnabled() || Active() == pgPage0);
            // Printing the single page is offered on pgPage2 and pgPage3 only.
            EXPECT_EQ(form->btnPrintThisOne->isVisible(), Active() == pgPage2 || Active() == pgPage3);
            if (Active() == pgPage0)
                break;
        }
        EXPECT_EQ(walked, c.walk);
        // Only walks that stop at a last page are checked further: the next button is off there,
        // and one step back leads to pgPage14 in barcode mode and to pgPage9 in household mode.
        if (Active() != pgPage0) {
            EXPECT_FALSE(form->btnNextPage->isEnabled());
            form->btnPriorPage->Click();
            EXPECT_EQ(Active(), c.mode == LoginMode2D ? pgPage14 : pgPage9);
        }
    }
}

// An emptied dependant name is an error of pgPage1. Asking for pgPage2 runs into it and leaves the
// window on pgPage0 with a message, while pgPage1 itself still opens without one, so that the user
// can get to the faulty record.
TEST_F(MainWindowTest, AnErrorOnAnEarlierPageGatesLaterPages) {
    module->mpDepnt.MoveTo(0);
    module->mpDepnt.Edit();
    module->mpDepnt.SetFieldAsString("NM", "");
    module->mpDepnt.Post();
    Window();
    EXPECT_FALSE(form->SelectPage(pgPage2) && Active() == pgPage2);
    EXPECT_EQ(Active(), pgPage0);
    EXPECT_TRUE(MessageShown("Error_Check_Page2_1") || MessageShown("扶養親屬"));
    EXPECT_EQ(form->CurrentPage(), form->PageWidget(pgPage0));
    // Cleared so that the empty list below speaks for the second page change alone.
    ui->messages.clear();
    Click(*form, "pgPage1Tab");
    EXPECT_EQ(Active(), pgPage1);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(form->centralWidget()->isEnabled());
}

// A refused change, and the busy state around any change, leave the focus
// on the control that had it, not nowhere.
TEST_F(MainWindowTest, ARefusedPageChangeKeepsTheFocusWhereItWas) {
    module->mpDepnt.MoveTo(0);
    module->mpDepnt.Edit();
    module->mpDepnt.SetFieldAsString("NM", "");
    module->mpDepnt.Post();
    Window();
    // The window has to be the active one, or no widget in it would be reported as having the
    // focus.
    ShowActive(*form);
    QWidget* birth = form->findChild<QWidget*>("cedtBasic_BIRTH");
    ASSERT_TRUE(birth);
    birth->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), birth);
    EXPECT_FALSE(form->SelectPage(pgPage2) && Active() == pgPage2);
    EXPECT_EQ(Active(), pgPage0);
    EXPECT_FALSE(Messages().empty()) << "the change is refused with a message";
    EXPECT_EQ(QApplication::focusWidget(), birth);

    // Qt takes the focus from a widget that becomes disabled, and the busy state disables the page
    // shown. The editor has the focus afterwards only because the window gives it back.
    form->SetBusy(true);
    form->SetBusy(false);
    EXPECT_EQ(QApplication::focusWidget(), birth);
}

// In accessible mode, entering pgPage14 asks a question first, and No moves on to the next page
// visible in that login mode. For the household login the answers No and Yes end on pgPage11; for
// the barcode login, which has no such page, a single No ends on pgPage12.
TEST_F(MainWindowTest, AccessibleNoSkipsToTheNextVisiblePage) {
    struct Case {
        int mode;
        std::vector<int> answers;
        int landing;
    } cases[] = {
        {LoginModeHousehold, {mrNo, mrYes}, pgPage11},
        {LoginMode2D, {mrNo}, pgPage12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        LoginMode = c.mode;
        AccessibleVersion = true;
        AccessibleMode = "yes";
        Window();
        // This change shows no message: the first one found below must already be the question of
        // pgPage14.
        form->ShowPageSilently(pgPage13);
        ui->messageAnswers.assign(c.answers.begin(), c.answers.end());
        form->SelectPage(pgPage14);
        EXPECT_EQ(Active(), c.landing);
        ASSERT_FALSE(Messages().empty());
        EXPECT_EQ(Messages()[0].rfind("您進入了本頁為基本稅額計算頁籤", 0), 0u);
        // The refused entry must still take back the busy state and the wait cursor.
        EXPECT_FALSE(form->Busy());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// Both a page entry and a computation switch the panels off for a while. This test makes each of
// them throw and checks that the panels are on again, using a label that should follow the
// dependants as the record moves.
TEST_F(MainWindowTest, AFailingPageEntryLeavesTheWindowUsable) {
    Window();
    // The probe label belongs to the dependants panel, which deletes it along with the window. It
    // is bound to the name field, so its text tells which record the panel last read.
    auto* name = new TJDBLabel(form->mpnlDepnt);
    name->setObjectName("cedtDepnt_NM");
    name->SetJDBDataField("NM");
    form->SetPage(pgPage2, std::make_unique<ThrowingPage>());
    form->SelectPage(pgPage2);
    EXPECT_TRUE(MessageShown("頁面進入失敗"));
    EXPECT_TRUE(form->centralWidget()->isEnabled());
    EXPECT_FALSE(form->Busy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The panels follow their record sets again.
    module->mpDepnt.MoveTo(1);
    EXPECT_EQ(name->Text(), Utf8ToCp950("王小華"));
    module->mpDepnt.MoveTo(0);
    EXPECT_EQ(name->Text(), Utf8ToCp950("王小明"));

    // A failing computation: the panels are switched on again and the failure goes on.
    module->mpCalcAll.Close();
    // With its record set closed the computation throws. The caller has to get the exception, yet
    // the panels must be switched on before it leaves Recalculate.
    EXPECT_ANY_THROW(form->Recalculate());
    module->mpDepnt.MoveTo(1);
    EXPECT_EQ(name->Text(), Utf8ToCp950("王小華"));
    module->mpCalcAll.Open();
}

// The taxpayer and both dependants are marked as disabled, which makes 3 persons. The total of
// 384000 is then 3 times 128000. The figures are read from the totals record after entering
// pgPage4, which brings them up to date.
TEST_F(MainWindowTest, DeductionTotalsEntryCountsDisabledPersons) {
    SetSingle(module->mpBasic, {{"PAYER_DISAB", "Y"}});
    for (int n = 0; n < 2; ++n) {
        module->mpDepnt.MoveTo(n);
        module->mpDepnt.Edit();
        module->mpDepnt.SetFieldAsString("DEP_DISAB", "Y");
        module->mpDepnt.Post();
    }
    Window();
    ASSERT_TRUE(form->SelectPage(pgPage4));
    module->mpDeductTotal.MoveTo(0);
    EXPECT_EQ(module->mpDeductTotal.GetFieldAsString("DISAB_NO"), "3");
    EXPECT_EQ(StrToAmount(module->mpDeductTotal.GetFieldAsString("DISAB")), Currency::FromUnits(384000));
}

// With nothing to pay or refund, entering the filing page shows the notice and turns the payment
// way from 0 to 4. The second round shows that this happens again and not only the first time.
TEST_F(MainWindowTest, FilingPageWithNothingToPayShowsTheNoticeAtEveryEntry) {
    SetSingle(module->mpUploadData, {{"STUS", "0"}});
    Window();
    auto* stus = Named<TJDBCodeComboBox>(*form, "cccbSelectSTUS"); // the filing page's method
    ASSERT_TRUE(stus);
    // Reads the record into the editors, so the box really holds 0 before the first entry.
    form->mpnlUploadData->ResetData();
    ASSERT_EQ(stus->GetCode(), "0");
    ASSERT_TRUE(NothingToPayOrRefund(*module));
    for (int entry = 0; entry < 2; ++entry) {
        ui->messages.clear();
        ASSERT_TRUE(form->SelectPage(pgPage9));
        EXPECT_TRUE(MessageShown("愛心叮嚀！"));
        EXPECT_EQ(stus->GetCode(), "4");
        form->SelectPage(pgPage0);
        // Put back after leaving the page; otherwise the second entry would find 4 already chosen
        // and prove nothing.
        stus->SetCode("0");
    }
}

// Enters the barcode filing page with a bank taken from the table and then with one it does not
// hold. The known bank shows its name; the other leaves the name empty and sets BankNotFound.
TEST_F(MainWindowTest, BarcodeFilingPageShowsTheBankNameOrMarksItNotFound) {
    LoginMode = LoginMode2D;
    for (const char* kind : {"B", "C"}) {
        SCOPED_TRACE(kind);
        module->LoadBankTable(kind);
        TMemoryParsing& banks = module->mpCodeBank;
        banks.MoveTo(banks.GetRecordCount() / 3);
        // The stored bank text depends on the kind: for B it is BANK_KIND alone, for C it is
        // BANK_KIND followed by BANK_ID. Text and name are read now, because loading another table
        // below replaces these rows.
        const std::string bankText = std::string(kind) == "B" ? banks.GetFieldAsString("BANK_KIND")
                                                              : banks.GetFieldAsString("BANK_KIND") +
                                                                    banks.GetFieldAsString("BANK_ID");
        const std::string name = banks.GetFieldAsString("NAME");
        // With a third table loaded, the name in LoadedBankTable can be right later only if
        // entering the page loaded the table of this kind.
        module->LoadBankTable("P"); // the entry loads the kind's table again
        for (bool known : {true, false}) {
            SetSingle(module->mpUploadData,
                      {{"BANK_TP", kind}, {"BANK", known ? Cp950ToUtf8(bankText) : "9999999"}});
            Window();
            auto* bankName = Named<TJDBEdit>(*form, "cedtUploadData_Null2");
            ASSERT_TRUE(bankName);
            ASSERT_TRUE(form->SelectPage(pgPage12));
            EXPECT_EQ(module->LoadedBankTable, std::string("Bank") + kind + ".Dat");
            EXPECT_EQ(form->BankNotFound, !known);
            EXPECT_EQ(bankName->Text(), known ? name : std::string());
        }
    }
}

TEST_F(MainWindowTest, HintPanelShowsTheTotals) {
    struct Case {
        const char* state;
        const char* withheld;
        const char* caption;
        const char* colour;
    } cases[] = {
        {"hint_red", "0", "應自行繳納稅額", "red"},
        {"hint_green", "900000", "應退還稅額", "green"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Both cases change the one income item of the fixture, before the window that shows its
        // totals is built.
        module->mpIncom.MoveTo(0);
        module->mpIncom.Edit();
        PutFields(module->mpIncom, {{"INCM_CODE0", "5"}, {"INCM_AMT", "3456789"}, {"WH_TAX", c.withheld}});
        module->mpIncom.Post();
        Window();
        EXPECT_EQ(form->cedtHint[0]->text().toStdString(),
                  FormatAmount(StrToAmount(module->mpHint.GetFieldAsString("Hint_0"))));
        // An income of 3456789 is large enough for a thousands separator, so this also shows that
        // the amount is formatted and not the bare field text.
        EXPECT_NE(form->cedtHint[0]->text().indexOf(','), -1);
        EXPECT_EQ(form->findChild<QLabel*>("labHint_7")->text().toStdString(), c.caption);
        EXPECT_EQ(form->findChild<QLabel*>("labHint_0")->text().toStdString(), "綜合所得總額");
        EXPECT_NE(form->cedtHint[7]->styleSheet().indexOf(c.colour), -1);
        EXPECT_EQ(form->cedtHint[10], nullptr);
        Screenshot(*form->pnlTop, c.state);
    }
}

// Any one of the three report copies is enough for the receipt tab to show. The window looks for
// them again at each recomputation, so the tab comes and goes without building a new window.
TEST_F(MainWindowTest, ReceiptTabFollowsTheSavedReportCopies) {
    Window();
    EXPECT_FALSE(form->pgcMain->TabVisible(pgPage10));
    for (const char* kind : {"-RptA", "-RptB", "-RptC"}) {
        SCOPED_TRACE(kind);
        const std::string copy = PrnDataDir + "105-A123XXX789-060" + kind + ".Prx";
        std::ofstream(copy) << "copy";
        form->Recalculate();
        EXPECT_TRUE(form->pgcMain->TabVisible(pgPage10));
        std::filesystem::remove(copy);
        form->Recalculate();
        EXPECT_FALSE(form->pgcMain->TabVisible(pgPage10));
    }
}

// A busy window takes no input in its area: the page shown, the tabs and
// the buttons are disabled, a page shown while busy as well; the pages not
// shown are left alone, and a control disabled before stays disabled.
TEST_F(MainWindowTest, BusyWindowDisablesItsAreaButNotItsDialogs) {
    Window();
    QWidget* shown = form->pgcMain->ActivePage();
    QWidget* hidden = form->pgcMain->Page(pgPage2);
    QAbstractButton* tab = form->pgcMain->TabButton(pgPage2);
    // Switched off by hand, to see at the end that leaving the busy state brings back the earlier
    // condition of each control and does not simply enable them all.
    form->btnPriorPage->setEnabled(false);
    form->SetBusy(true);
    EXPECT_TRUE(form->Busy());
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(shown->isEnabled());
    EXPECT_FALSE(tab->isEnabled());
    EXPECT_FALSE(form->btnNextPage->isEnabled());
    EXPECT_FALSE(form->imgTitle->isEnabled());
    // isEnabledTo leaves the state of the window itself out and looks only at the page and the
    // parents between. It would be false if a container around all the pages had been disabled as
    // a whole.
    EXPECT_TRUE(hidden->isEnabledTo(form.get())) << "a page not shown is not touched";
    // In Qt a dialog is a window of its own and does not take over the disabled state of its
    // parent's parts, so a question asked during the work can still be answered.
    QDialog question(form.get());
    EXPECT_TRUE(question.isEnabled());
    Screenshot(*form, "busy");
    form->ShowPageSilently(pgPage2);
    EXPECT_FALSE(hidden->isEnabled()) << "the page shown while busy";
    // The busy state is a switch and not a counter: a second true is ended by a single false.
    form->SetBusy(true);
    form->SetBusy(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    for (QWidget* w : {shown, hidden, static_cast<QWidget*>(tab), static_cast<QWidget*>(form->btnNextPage)})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(form->btnPriorPage->isEnabled());
}

// The scripted interface, running pending events as the program's own does.
class EventRunningInterface : public ScriptedUserInterface {
public:
    // Delivers the queued events at once, so a click posted by the test can arrive while SetBusy
    // is still running.
    void ProcessPendingEvents() override { QCoreApplication::processEvents(); }
};

// A click waiting in the queue as the busy state changes: one made as the
// work ended reaches the window enabled again; one made as it began runs
// no command inside the work.
TEST_F(MainWindowTest, AClickWaitingAsTheBusyStateChangesMeetsTheWindowAsItWillBe) {
    Window();
    struct Case {
        bool busyBefore, busyAfter, clicked;
    } const cases[] = {{true, false, true}, {false, true, false}};
    for (const Case& c : cases) {
        form->SetBusy(c.busyBefore);
        // Installing an interface hands back the former one. It is held here, which keeps the
        // fixture's `ui` alive, and is installed again after the change.
        std::unique_ptr<UserInterface> scripted = InstallUserInterface(std::make_unique<EventRunningInterface>());
        QAbstractButton* tab = form->pgcMain->TabButton(pgPage1);
        int clicks = 0;
        QMetaObject::Connection counting = QObject::connect(tab, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        const QPoint at = tab->rect().center();
        // A click needs both a press and a release on the button. The press names the left button
        // as held and the release names none, as with a real mouse. The queue takes ownership of
        // the posted events.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(tab, new QMouseEvent(type, QPointF(at), QPointF(tab->mapToGlobal(at)),
                                                             Qt::LeftButton,
                                                             type == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                              : Qt::NoButton,
                                                             Qt::NoModifier));
        form->SetBusy(c.busyAfter);
        // The counter belongs to this round of the loop and is captured by reference, so the
        // connection has to end before the round does.
        QObject::disconnect(counting);
        InstallUserInterface(std::move(scripted));
        // Drops a press or release that was not delivered, so that it cannot turn up in the next
        // case.
        QCoreApplication::removePostedEvents(tab);
        EXPECT_EQ(clicks, c.clicked ? 1 : 0) << "busy " << c.busyBefore << " -> " << c.busyAfter;
        form->SetBusy(false);
    }
}

// An empty birth year refuses the change with exactly one message; with 060 the same change goes
// through, and LeftTabIndex then gives 0, the page that was left.
TEST_F(MainWindowTest, BirthYearOfTheEraIsRequired) {
    Window();
    auto* birth = Named<TJDBEdit>(*form, "cedtBasic_BIRTH");
    birth->SetText("");
    EXPECT_FALSE(form->SelectPage(pgPage1));
    EXPECT_EQ(Active(), pgPage0);
    EXPECT_EQ(Messages().size(), 1u);
    birth->SetText("060");
    ui->messages.clear();
    EXPECT_TRUE(form->SelectPage(pgPage1));
    EXPECT_EQ(form->LeftTabIndex(), 0);
}

// A total is overwritten with 1, a value the computation would not give. After leaving pgPage14 it
// has to be gone, which shows that the change recomputed the totals. LeftTabIndex gives 10, the
// index of pgPage14.
TEST_F(MainWindowTest, LeavingTheBasicTaxComputationWritesBackAndRecomputes) {
    Window();
    form->ShowPageSilently(pgPage14);
    module->mpHint.MoveTo(0);
    module->mpHint.Edit();
    module->mpHint.SetFieldAsString("Hint_0", "1");
    module->mpHint.Post();
    EXPECT_TRUE(form->SelectPage(pgPage13));
    EXPECT_NE(module->mpHint.GetFieldAsString("Hint_0"), "1");
    EXPECT_EQ(form->LeftTabIndex(), 10);
}

// The last year's amounts are kept in the summary record. Entering pgPage8 carries them to the
// sale record, where the 4000 has to appear although that record was added without it.
TEST_F(MainWindowTest, RepurchasePageCarriesTheLastYearsAmounts) {
    SetSingle(module->mpRehouseSum,
              {{"PRE_HOUSE_AMT_lastYR", "4000"}, {"PRE_AMT_lastYR", "3000"}, {"AMT_lastYR", "1000"}});
    AppendRecord(module->mpRehouse, {{"SALE_YR", "1040301"}, {"REBUY_YR", "1050301"}});
    Window();
    form->ShowPageSilently(pgPage7);
    EXPECT_TRUE(form->SelectPage(pgPage8));
    module->mpRehouse.MoveTo(0);
    EXPECT_EQ(module->mpRehouse.GetFieldAsString("PRE_HOUSE_AMT"), "4000");
}

// Storing a dependant of title 4 in the dependants panel deletes that person's deductions of kinds
// 3, 7 and 17 and keeps kind 2. Four are entered, one of each, so exactly one remains. Storing in
// another panel must leave all four.
TEST_F(MainWindowTest, StoringADependantOfTitleFourDeletesThatPersonsDeductions) {
    SetSingle(module->mpMainland, {{"Mainland_C", "0"}});
    Window();
    module->mpDepnt.MoveTo(0);
    const std::string idn = module->mpDepnt.GetFieldAsString("IDN");
    module->mpDepnt.Edit();
    module->mpDepnt.SetFieldAsString("TITLE", "4");
    module->mpDepnt.Post();
    // The identity number was read from the record in code page 950, while AppendRecord takes
    // UTF-8, so it is converted back here.
    for (const char* kind : {"3", "7", "17", "2"})
        AppendRecord(module->mpDeduct, {{"DED_TP", kind}, {"IDN", Cp950ToUtf8(idn)}, {"AMT", "1000"}});
    // The set keeps its order by title: find the person again.
    ASSERT_TRUE(module->mpDepnt.Locate({"IDN"}, {idn}, true));
    // An action of another page deletes nothing.
    ASSERT_TRUE(form->mpnlMainland->UpdateRecord());
    EXPECT_EQ(module->mpDeduct.GetRecordCount(), 4);
    // The panel stores the record its set stands on, so the set is placed on this person again
    // just before.
    ASSERT_TRUE(module->mpDepnt.Locate({"IDN"}, {idn}, true));
    ASSERT_TRUE(form->mpnlDepnt->UpdateRecord());
    ASSERT_EQ(module->mpDeduct.GetRecordCount(), 1);
    module->mpDeduct.MoveTo(0);
    EXPECT_EQ(module->mpDeduct.GetFieldAsString("DED_TP"), "2");
}

// Without the help file the button reports an error and opens nothing. Once the file exists, F1
// opens it, in the same window: the file is looked for at each request and not just once at the
// start.
TEST_F(MainWindowTest, HelpWithoutTheHelpFile) {
    std::vector<std::string> opened;
    services.OpenUrl = [&](const std::string& url) { opened.push_back(url); };
    Window();
    form->btnHelp->Click();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Error_No_Help"});
    std::ofstream(ExeDir + "ZVRhelp_ic.chm") << "help";
    ShowActive(*form);
    PressKey(Qt::Key_F1);
    EXPECT_EQ(opened, std::vector<std::string>{ExeDir + "ZVRhelp_ic.chm"});
}

// ---- closing ----

TEST_F(MainWindowTest, FailedSaveKeepsTheWindowOpen) {
    Window();
    io->failSave = true;
    // In order: No to the question about the unfiled return, Yes for saving before leaving, and OK
    // to the message that the save failed.
    ui->messageAnswers = {mrNo, mrYes, mrOk};
    ui->fileAnswers = {(folders.temp.path() / "return.NTW").string()};
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(MessageShown("本案尚未完成網路申報"));
    EXPECT_TRUE(MessageShown("Error_IO_SaveFile_ErrorSave"));
    ASSERT_EQ(ui->fileRequests.size(), 1u);
    // The proposed file name is built from the year, the taxpayer's name and the extension of the
    // login mode.
    EXPECT_EQ(ui->fileRequests[0].fileName, "105年度-王大明.NTW");
    EXPECT_TRUE(form->centralWidget()->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// With this setting the return counts as filed, so the question about filing is not asked and the
// first answer goes straight to the choice of leaving. The chosen file name has no extension; the
// file is written with .NTW.
TEST_F(MainWindowTest, SaveAndLeave) {
    module->WriteSetting("PfnAddr-A123456789", "105;X");
    Window();
    ui->messageAnswers = {mrYes, mrOk};
    ui->fileAnswers = {(folders.temp.path() / "return").string()};
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(std::filesystem::exists(folders.temp.path() / "return.NTW"));
    EXPECT_FALSE(MessageShown("本案尚未完成網路申報"));
}

// Going back to the login runs RunStartUp while the window is hidden. If the login completes,
// close() is refused and the same window appears again on its first page with the new taxpayer in
// the title; if not, the window closes.
TEST_F(MainWindowTest, BackToTheLoginShowsTheWindowAgainWithTheNewReturn) {
    int logins = 0;
    bool completes = true;
    services.RunStartUp = [&] {
        // Stands in for the login: it replaces the return in the module, as a new login would, and
        // reports through `completes` whether the user went through with it.
        ++logins;
        EXPECT_FALSE(form->isVisible());
        module->ClearAllRecords();
        LoginTaxpayerName = Utf8ToCp950("李四");
        SetSingle(module->mpBasic, {{"TAX_PAYER", "李四"}, {"IDN", "B123456780"}});
        return completes;
    };
    Window();
    // Not filed: No; then "回到登入方式"; the save dialog is cancelled.
    ui->messageAnswers = {mrNo, mrRetry};
    EXPECT_FALSE(form->close());
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->centralWidget()->isEnabled());
    EXPECT_FALSE(form->Busy());
    EXPECT_EQ(form->windowTitle().toStdString(), "105年度Nomira - 李四");
    EXPECT_EQ(Active(), pgPage0);

    // A cancelled login ends the program.
    completes = false;
    // The first round has used up its answers, so they are given again.
    ui->messageAnswers = {mrNo, mrRetry};
    EXPECT_TRUE(form->close());
    EXPECT_EQ(logins, 2);
}

TEST_F(MainWindowTest, CloseQuestionScreenshot) {
    Window();
    // The captions belong to the buttons in this order: Yes saves and leaves, No leaves without
    // saving, Cancel returns to the program and Retry goes back to the login. The closing tests
    // answer with these values.
    auto dialog = CreateMessageForm(QStringLiteral("請選擇離開方式："), MessageKindConfirmation,
                                    ButtonSet({mbYes, mbNo, mbCancel, mbRetry}), clNavy, 12,
                                    {"儲存後離開", "不儲存直接離開", "回到系統", "回到登入方式"});
    dialog->show();
    Screenshot(*dialog, "close_question");
}

} // namespace

namespace {

// Compares the order in which the Tab key passes the buttons of the bottom bar. The check button
// is part of it because the fixture logs in as a household.
TEST_F(MainWindowTest, TabOrderOfTheBottomBar) {
    Window();
    ShowActive(*form);
    std::vector<std::string> buttons;
    // The focus chain runs through the whole window; only names found inside the bottom bar are
    // kept, in their order.
    for (const std::string& name : FocusChain(*form))
        if (form->pnlControl->findChild<QWidget*>(QString::fromStdString(name)))
            buttons.push_back(name);
    Screenshot(*form->pnlControl, "bottom_bar");
    // "上一頁" is off on the first page.
    EXPECT_EQ(buttons, (std::vector<std::string>{"btnHelp", "gbtnPrintSetting", "GradBtn2", "BtnCheckNo",
                                                 "btnNextPage", "btnLoad", "btnSave", "btnClose"}));
}

} // namespace

namespace {

TEST_F(MainWindowTest, BasicPageEditorsAreReadForTheLeavingChecks) {
    // The name code of the taxpayer's name fills the Unicode editor when the window shows.
    SetSingle(module->mpBasic, {{"NMCODE", "0x738B0x5927"}});
    form = std::make_unique<TfrmZVRMain>(*module, services);
    ShowActive(*form);
    auto* name = Named<QLineEdit>(*form, "teNM");
    auto* spouseId = Named<TJDBEdit>(*form, "cedtBasic_SPOUS_IDN");
    EXPECT_EQ(name->text(), QStringLiteral("王大"));

    // The spouse's ID is taken from its editor: a wrong check digit asks.
    name->setText(QStringLiteral("王大明"));
    Named<QLineEdit>(*form, "teSpousNM")->setText(QStringLiteral("陳美麗"));
    Named<TJDBEdit>(*form, "cedtBasic_SPOUS_BIRTH")->SetText("062");
    // With the spouse's name and birth year filled in, the identity number is all that is left to
    // question. Cancel refuses the page change and puts the focus on the number to correct.
    spouseId->SetText("B223456780");
    ui->messages.clear();
    ui->messageAnswers = {mrCancel};
    EXPECT_FALSE(form->SelectPage(pgPage1));
    EXPECT_EQ(Messages(), std::vector<std::string>{"Warning_Basic_SpousIDN"});
    EXPECT_EQ(QApplication::focusWidget(), spouseId);
}

// The bank code is typed into the editor and never stored by the test; leaving the page has to
// write it to the record. The account editor insists on a value, yet no message appears, because
// leaving stores in quiet mode. That mode must be off again afterwards.
TEST_F(MainWindowTest, LeavingTheFilingPageWritesBackQuietly) {
    Window();
    auto* account = Named<TJDBEdit>(*form, "cedtUploadData_ACCT_NO");
    auto* bank = Named<TJDBEdit>(*form, "cedtUploadData_BANK");
    ASSERT_TRUE(account && bank);
    EXPECT_TRUE(account->CheckEmpty);
    ASSERT_TRUE(form->SelectPage(pgPage9));
    bank->SetText("0040001");
    ui->messages.clear();
    EXPECT_TRUE(form->SelectPage(pgPage0));
    EXPECT_TRUE(Messages().empty());
    module->mpUploadData.MoveTo(0);
    EXPECT_EQ(module->mpUploadData.GetFieldAsString("BANK"), "0040001");
    EXPECT_FALSE(form->QuietUpdate());
}

// The household button runs the check through the callback and keeps its result in
// HouseholdChecked. The password button takes over a new password, while an entry of blanks leaves
// the former one as it was.
TEST_F(MainWindowTest, PasswordAndHouseholdButtons) {
    int checks = 0;
    services.ShowHouseholdCheck = [&](bool entryOnly) {
        ++checks;
        EXPECT_FALSE(entryOnly);
        // Checked inside the callback: the button is off while the check runs, so a second click
        // cannot start another, and it is on again afterwards.
        EXPECT_FALSE(form->BtnCheckNo->isEnabled());
        return true;
    };
    Window();
    HouseholdChecked = false;
    form->BtnCheckNo->Click();
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(HouseholdChecked);
    EXPECT_TRUE(form->BtnCheckNo->isEnabled());

    ui->passwordAnswers = {std::string("new12345"), std::string("  ")};
    form->GradBtn2->Click();
    EXPECT_EQ(FilePassword, "new12345");
    form->GradBtn2->Click();
    EXPECT_EQ(FilePassword, "new12345");
    EXPECT_EQ(ui->passwordModes, (std::vector<int>{6, 6}));
    // A global, so it is put back for the tests that follow.
    HouseholdChecked = false;
}

// Closing removes the .tax files from the working folder and leaves other files there. The setting
// spares the question about filing, so the single No means leaving without saving.
TEST_F(MainWindowTest, ClosingDeletesTheWorkingTaxFiles) {
    module->WriteSetting("PfnAddr-A123456789", "105;X");
    Window();
    std::ofstream(TempDir + "a.tax") << "x";
    std::ofstream(TempDir + "b.txt") << "x";
    ui->messageAnswers = {mrNo};
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(std::filesystem::exists(TempDir + "a.tax"));
    EXPECT_TRUE(std::filesystem::exists(TempDir + "b.txt"));
}

} // namespace

namespace {

// The same warning is asked for twice. With the focus on the help button it stays hidden; with the
// focus on the bound editor it shows its text.
TEST_F(MainWindowTest, WarningsShowOnlyWhileABoundEditorHasTheFocus) {
    Window();
    auto* edit = new TJDBEdit(form->mpnlBasic);
    edit->setObjectName("cedtBasic_TEL_D2");
    edit->SetJDBDataField("TEL_D2");
    edit->show();
    ShowActive(*form);
    form->btnHelp->setFocus();
    form->mpnlBasic->ShowWarning(edit, "電話號碼請確認");
    EXPECT_FALSE(WarningWindow().isVisible());
    edit->setFocus();
    form->mpnlBasic->ShowWarning(edit, "電話號碼請確認");
    EXPECT_TRUE(WarningWindow().isVisible());
    EXPECT_EQ(WarningWindow().text(), QStringLiteral("電話號碼請確認"));
    // The warning window does not belong to the main window, so it is hidden here to keep it out
    // of later tests.
    HideWarningHint();
}

} // namespace

namespace {

// The skin is an 8 by 8 tile with one marked corner pixel. Repeated from the panel's origin, pixel
// 8,8 falls on that corner again (8 mod 8 is 0) and pixel 9,9 on the plain colour (9 mod 8 is 1).
// At 0,0 the blue frame covers the tile.
TEST_F(MainWindowTest, DataPanelsTileTheSkinInsideABlueFrame) {
    const QImage saved = SkinPicture;
    QImage skin(8, 8, QImage::Format_RGB32);
    skin.fill(QColor(250, 240, 200));
    skin.setPixel(0, 0, qRgb(200, 180, 120));
    SkinPicture = skin;
    Window();
    form->resize(1024, 740);
    const QImage picture = form->mpnlBasic->grab().toImage();
    SkinPicture = saved;
    EXPECT_EQ(QColor(picture.pixel(0, 0)), QColor(Qt::blue));
    EXPECT_EQ(QColor(picture.pixel(9, 9)), QColor(250, 240, 200));
    EXPECT_EQ(QColor(picture.pixel(8, 8)), QColor(200, 180, 120));
    Screenshot(*form, "skin");
}

} // namespace

namespace {

// Entering the barcode filing page turns the payment way from 0 to 4 and shows the notice, but
// must not run the box's change handler.
TEST_F(MainWindowTest, BarcodePaymentWayTurnsFourWithoutItsChangeHandler) {
    LoginMode = LoginMode2D;
    SetSingle(module->mpUploadData, {{"STUS", "0"}});
    Window();
    auto* stus = Named<TJDBCodeComboBox>(*form, "cccbSelectSTUS2");
    ASSERT_TRUE(stus);
    int changes = 0;
    // Wraps the page's own handler, which is copied into the capture before the assignment
    // replaces it. The page behaves as before and each call is counted.
    stus->OnChange = [&, pageHandler = stus->OnChange](QWidget* part) {
        ++changes;
        pageHandler(part);
    };
    form->mpnlUploadData2->ResetData();
    ASSERT_EQ(stus->GetCode(), "0");
    ASSERT_TRUE(form->SelectPage(pgPage12));
    EXPECT_EQ(stus->GetCode(), "4");
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(MessageShown("愛心叮嚀！"));
    // Shows that the counter does react to an ordinary change, without which the zero above would
    // mean nothing.
    stus->SetCode("2");
    EXPECT_GT(changes, 0);
}

} // namespace

namespace {

// Changes two record sets while the panels are off. Switching the panels on reads only the
// taxpayer panel again, as it is on the current page; the dependants panel keeps its old text
// until its page is entered, which spares reading panels nobody sees.
TEST_F(MainWindowTest, EnablingThePanelsReReadsOnlyThoseOfTheCurrentPage) {
    Window();
    // Adds a label bound to a field and has the panel read its record, so the label holds a value
    // before the panels are switched off.
    auto label = [](TJDBKernel* panel, const char* name, const char* field) {
        auto* l = new TJDBLabel(panel);
        l->setObjectName(name);
        l->SetJDBDataField(field);
        panel->ResetData();
        return l;
    };
    TJDBLabel* payer = label(form->mpnlBasic, "cedtBasic_TAX_PAYER", "TAX_PAYER");
    TJDBLabel* dependant = label(form->mpnlDepnt, "cedtDepnt_NM", "NM");
    const std::string shownDependant = dependant->Text();
    form->DisablePanels();
    module->mpBasic.MoveTo(0);
    module->mpBasic.Edit();
    module->mpBasic.SetFieldAsString("TAX_PAYER", Utf8ToCp950("李大同"));
    module->mpBasic.Post();
    module->mpDepnt.MoveTo(1);
    // The record has changed already, but the label still shows the old name, since the panel is
    // not notified while it is off.
    EXPECT_EQ(payer->Text(), Utf8ToCp950("王大明"));
    form->EnablePanels();
    EXPECT_EQ(form->CurrentPage(), form->PageWidget(pgPage0));
    EXPECT_EQ(payer->Text(), Utf8ToCp950("李大同"));
    EXPECT_EQ(dependant->Text(), shownDependant);
    // The dependants page re-reads its panel when it is entered.
    ASSERT_TRUE(form->SelectPage(pgPage1));
    EXPECT_EQ(dependant->Text(), module->mpDepnt.GetFieldAsString("NM"));
}

} // namespace

namespace {

// Two questions stand before a delete. Cancel to the second keeps the item and returns false; only
// OK to both takes away exactly one.
TEST_F(MainWindowTest, DeletesOfItemPanelsAskFirst) {
    Window();
    const int items = module->mpIncom.GetRecordCount();
    // The income page asks about the item first, then the panel's question.
    ui->messageAnswers = {mrOk, mrCancel};
    EXPECT_FALSE(form->mpnlIncom->DeleteRecord());
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages().back(), "Warning_Common_ConfirmDelete");
    EXPECT_EQ(module->mpIncom.GetRecordCount(), items);
    ui->messageAnswers = {mrOk, mrOk};
    EXPECT_TRUE(form->mpnlIncom->DeleteRecord());
    EXPECT_EQ(module->mpIncom.GetRecordCount(), items - 1);
}

} // namespace

// A page change reads the rows of the income grid once, however often the
// panels of the page left and of the page entered reset on the way; the grid
// then shows every income item as it is.
TEST_F(MainWindowTest, APageChangeReadsTheIncomeGridOnce) {
    // The constructor has entered the return once already, so this adds a second income item. With
    // the four below there are six rows, enough to tell one reading per row from repeated ones.
    EnterCompleteReturn();
    for (int i = 0; i < 4; ++i)
        AppendRecord(module->mpIncom, {{"INCM_CODE0", "5"},
                                       {"INCM_CODE1", "1"},
                                       {"IDN", "A134567890"},
                                       {"INCM_AMT", std::to_string(2001 + i)}});
    Window();
    auto* grid = form->findChild<TJDBGrid*>("jdbgIncom");
    ASSERT_NE(grid, nullptr);
    // The column is looked up by its field, so the test does not depend on the order of the
    // columns.
    int amountColumn = -1;
    for (int i = 0; i < int(grid->ViewFields().size()); ++i)
        if (grid->ViewFields()[size_t(i)].JDBDataField == "INCM_AMT")
            amountColumn = i;
    ASSERT_GE(amountColumn, 0);
    int reads = 0;
    TJDBGridViewField& first = grid->ViewField(0);
    // The handler of the first column runs once for each row read, so it counts rows. The former
    // handler is still called, to leave the shown text unchanged.
    first.OnResetData = [&reads, shown = first.OnResetData](TJDBGrid* g, const std::string& field, std::string& text) {
        ++reads;
        if (shown)
            shown(g, field, text);
    };
    ASSERT_TRUE(form->SelectPage(pgPage2));
    ASSERT_EQ(Active(), pgPage2);
    const int items = module->mpIncom.GetRecordCount();
    ASSERT_GE(items, 5);
    EXPECT_EQ(reads, items) << "each row read once";
    ASSERT_EQ(grid->model()->rowCount(), items);
    std::vector<QString> amounts;
    for (int row = 0; row < items; ++row)
        amounts.push_back(grid->CellText(row, amountColumn));
    // The last of the added amounts, 2001 + 3, as the grid formats it.
    EXPECT_NE(std::find(amounts.begin(), amounts.end(), QStringLiteral("2,004")), amounts.end());
    Screenshot(*form, "income-entered");
}

// The computation moves through and posts to its sets: a panel bound to one
// of them besides the switched ones is read once after it, with the figures
// it left.
namespace {

// Counts the panel's resets in `resets`, after what it did on each before.
void CountResets(TJDBMemoryParsingPanel& panel, int& resets) {
    // The former handler is copied into the capture before it is replaced, so it goes on running
    // as part of each reset. The count is kept by reference for the caller to read.
    panel.AfterResetData = [&resets, shown = panel.AfterResetData](TJDBKernel* sender) {
        ++resets;
        if (shown)
            shown(sender);
    };
}

} // namespace

TEST_F(MainWindowTest, ARecomputationReadsThePanelsOfItsSetsOnceAfterIt) {
    EnterCompleteReturn();
    Window();
    auto* bound = dynamic_cast<TJDBMemoryParsingPanel*>(module->mpCalcAll.BoundPanel());
    ASSERT_NE(bound, nullptr);
    int resets = 0;
    // Counting begins after the window is built, so only the resets of the recomputation are
    // counted.
    CountResets(*bound, resets);
    // A large new income changes the computed figures, so a panel still showing the state before
    // the computation would differ from its record.
    AppendRecord(module->mpIncom, {{"INCM_CODE0", "5"}, {"INCM_CODE1", "1"}, {"IDN", "A123456789"}, {"INCM_AMT", "3000000"}});
    form->Recalculate();
    EXPECT_EQ(resets, 1) << bound->objectName().toStdString();
    int checked = 0;
    // Only editors that show their field as it is can be compared: those with an OnResetData
    // handler may show another text, and those without a field in this set have nothing to
    // compare. Both sides are trimmed, so padding does not count.
    for (TJDBEdit* edit : bound->findChildren<TJDBEdit*>())
        if (!edit->OnResetData && !edit->JDBDataField().empty() && module->mpCalcAll.FindField(edit->JDBDataField())) {
            EXPECT_EQ(std::string(TrimSpaces(edit->Text())),
                      std::string(TrimSpaces(module->mpCalcAll.GetFieldAsString(edit->JDBDataField()))))
                << edit->JDBDataField();
            ++checked;
        }
    // Without this the test would pass even if no editor had been compared.
    EXPECT_GT(checked, 0);
}

// A panel whose notices another piece of work holds back (a download, an
// upload) is left to that work: the recomputation neither reads it nor lets
// its notices through.
TEST_F(MainWindowTest, APanelHeldByOtherWorkStaysHeldThroughARecomputation) {
    EnterCompleteReturn();
    Window();
    auto* bound = dynamic_cast<TJDBMemoryParsingPanel*>(module->mpCalcAll.BoundPanel());
    ASSERT_NE(bound, nullptr);
    int resets = 0;
    CountResets(*bound, resets);
    // Plays the other work that holds the panel. Recalculate must not lift a hold it did not set
    // itself, so the panel is still held afterwards and has not been read.
    bound->DBDisableNotify();
    form->Recalculate();
    EXPECT_TRUE(bound->NotifyDisabled());
    EXPECT_EQ(resets, 0);
    // Ends the hold set above, as the work that took it would.
    bound->DBEnableNotify();
}
