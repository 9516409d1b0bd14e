// The download commands of the income and deduction pages: the states of
// their buttons and the family download's refresh of the income page.
#include "mainwindow/ZVRMainDownloads.h"

#include "exchange/widgets/ZVRDownldDep.h"
#include "mainwindow/PageControl.h"
#include "mainwindow/ZVRMainDownloadRules.h"
#include "mainwindow/tests/PageFixture.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"

#include <QDialog>

#include <fstream>
#include <optional>

namespace {

// Checks the states of the download buttons in two ways: by calling the rule functions on the data
// module, and by entering pages of a live window and looking at its widgets. Both ways depend on
// the records in the module and on the .Prx files in PrnDataDir, so a test prepares these with
// AppendRecord, Downloaded or Touch before it asks. In the window the states are looked at after a
// page is entered or the ID-change handler is called. The destructor puts an empty service table
// back, because the table is shared beyond the fixture.
class DownloadButtons : public PageFixture {
protected:
    ~DownloadButtons() override { MainDownloadServices() = {}; }
    TGradBtn* Button(const char* name) { return Named<TGradBtn>(*form, name); }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a rule looks for it.
    void Touch(const std::string& name) { std::ofstream(PrnDataDir + name) << "x"; }
    // Marks the last record only, so the list must already hold one. The field is set between Edit
    // and Post, which store the change in the record.
    void Downloaded(const char* certTp) {
        TMemoryParsing& all = module->mpAllDepnts;
        all.Last();
        all.Edit();
        all.SetFieldAsString("DL_CERTTP", certTp);
        all.Post();
    }
};

TEST_F(DownloadButtons, TheRulesFollowSavedListsPersonsAndDownloadedItems) {
    module->mpAllDepnts.ClearRecords();
    AppendRecord(module->mpAllDepnts, {{"TITLE", "A"}, {"IDN", "A123456789"}});
    AppendRecord(module->mpAllDepnts, {{"TITLE", "3"}, {"IDN", "A134567890"}});
    // The first member is shown, the second enabled. Comparisons cover both, so in 2D filing the
    // income button must be hidden and still count as enabled.
    const TButtonState off{true, false}, on{true, true}, hidden2D{false, true};
    EXPECT_EQ(DldIncomStateOnShow(LoginModeHousehold), on);
    EXPECT_EQ(DldIncomStateOnShow(LoginMode2D), hidden2D);
    EXPECT_EQ(DldIncomStateOnIDChange(*module, LoginModeHousehold), off);
    EXPECT_EQ(DldDeductState(*module, LoginModeHousehold), off);
    // A dependant's saved income list enables the income button only.
    Touch("105-A123XXX789-060-RptD-A134XXX890.Prx");
    EXPECT_EQ(DldIncomStateOnIDChange(*module, LoginModeHousehold), on);
    EXPECT_EQ(DldDeductState(*module, LoginModeHousehold), off);
    // This name carries the taxpayer's masked ID but no dependant's: A123456789 keeps its first
    // four and last three characters and becomes A123XXX789.
    Touch("105-A123XXX789-060-Rpt2D.Prx");
    EXPECT_EQ(DldDeductState(*module, LoginModeHousehold), on);
    EXPECT_EQ(DldDeductState(*module, LoginMode2D).shown, false);
    // Without the files, only the DL_CERTTP mark set next can enable the deduction button. The
    // folder is made again because Touch does not create it.
    std::filesystem::remove_all(PrnDataDir);
    std::filesystem::create_directories(PrnDataDir);
    Downloaded("8");
    EXPECT_EQ(DldDeductState(*module, LoginModeHousehold), on) << "a person with downloaded data";
    EXPECT_EQ(DedMsgState(*module), (TButtonState{false, false}));
    // The mark alone left the notes button hidden; a record in mpInsure is what reveals it.
    AppendRecord(module->mpInsure, {{"IDN", "A134567890"}, {"AMT", "1000"}});
    EXPECT_EQ(DedMsgState(*module), (TButtonState{true, true}));
}

TEST_F(DownloadButtons, ThePagesShowTheirButtonsByTheRules) {
    TfrmZVRMain& window = Window();
    ASSERT_TRUE(Button("btnDownLoad"));
    EXPECT_EQ(Button("btnDownLoad")->text(), "載入配偶或扶養親屬所得資料、扣除額資料");
    EXPECT_EQ(Button("btnDldIncom")->text(), "列印下載所得資料清單");
    Enter(pgPage2);
    EXPECT_TRUE(Button("btnDldIncom")->isVisible());
    EXPECT_TRUE(Button("btnDldIncom")->isEnabled()) << "enabled as soon as the income page is shown";
    EXPECT_TRUE(Button("btnDownLoad")->isVisible());
    EXPECT_TRUE(HasContent(SaveScreenshot(window, "family-download", "income-page-buttons")));
    Enter(pgPage3);
    EXPECT_TRUE(Button("btnDldDeduct")->isVisible());
    EXPECT_FALSE(Button("btnDldDeduct")->isEnabled());
    EXPECT_FALSE(Button("btnDedMsg")->isVisible());

    // Downloaded insurance data reveal the notes button.
    AppendRecord(module->mpInsure, {{"IDN", "A134567890"}, {"AMT", "1000"}});
    // The deduction page is already active, so the test leaves it and returns to have its button
    // states worked out again.
    Enter(pgPage2);
    Enter(pgPage3);
    EXPECT_TRUE(Button("btnDedMsg")->isVisible());
    EXPECT_TRUE(Button("btnDedMsg")->isEnabled());

    // A saved income list of a dependant enables the income button when the ID changes.
    Button("btnDldIncom")->setEnabled(false);
    Touch("105-A123XXX789-060-RptD-A134XXX890.Prx");
    cedtBasic_IDNChange(window);
    EXPECT_TRUE(Button("btnDldIncom")->isEnabled());
}

TEST_F(DownloadButtons, In2DFilingTheDownloadButtonsAreHidden) {
    LoginMode = LoginMode2D;
    DataFileExt = "NTY";
    Window();
    Enter(pgPage2);
    EXPECT_FALSE(Button("btnDownLoad")->isVisible());
    EXPECT_FALSE(Button("btnDldIncom")->isVisible());
    Enter(pgPage3);
    EXPECT_FALSE(Button("btnDldDeduct")->isVisible());
}

TEST_F(DownloadButtons, TheFamilyDownloadRefreshesTheIncomePage) {
    TfrmZVRMain& window = Window();
    Enter(pgPage2);
    // The notes window and the dialog are answered; the dialog is cancelled.
    std::vector<std::string> shown;
    // The second answerer is created only when the first dialog appears. It lives outside the
    // callback, since it must still exist when the next dialog opens.
    std::optional<DialogAnswerer> family;
    DialogAnswerer notes("btnOK", [&](QWidget& dialog) {
        shown.push_back(dialog.metaObject()->className());
        family.emplace("btnCancel", [&](QWidget& next) { shown.push_back(next.metaObject()->className()); });
    });
    Click(Button("btnDownLoad"));
    EXPECT_EQ(Messages().front(), GetMessageText("Hint_Download_Dep"));
    EXPECT_EQ(shown, (std::vector<std::string>{"TfrmDownloadMsg", "TfrmDownldDep"}));
    EXPECT_TRUE(window.mpnlIncom->isEnabled()) << "the panels come back";
    EXPECT_TRUE(Button("btnDldIncom")->isEnabled());
}

} // namespace
