// The dependants page in the real main window on the real data module: the
// grid's texts, the Unicode name and its checks, the ID and the whole-record
// rules through the panel, and a changed or deleted dependant's records.
#include "mainwindow/pages/dependants/ZVRMainDepntPage.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "mainwindow/PageControl.h"
#include "mainwindow/ZVRMainBasicRules.h"
#include "mainwindow/tests/PersonIds.h"
#include "mainwindow/tests/WindowFolders.h"
#include "recordmodel/widgets/JDBCheckBox.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBGrid.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/CalcDriver.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Groups the screenshots of this test under one name; Screenshot passes it on with a state name
// such as "grid" or "refused".
const char* const kUnit = "DependantsPage";

// Each test starts from a household of payer, spouse, a son with title "3" and a father with title
// "1". The filing year works out as 106, so the son born in 090 is 16 and the father born in 030
// is 76. The members with initialisers at the end of the class are set before the constructor body
// runs, which is why the body can already use the IDs.
class DependantsPageTest : public ModuleFixture {
protected:
    DependantsPageTest() {
        LoginMode = LoginModeHousehold;
        DataFileExt = "NTW";
        CreateModule();
        module->ClearAllRecords();
        SetSingle(module->mpBasic, {{"TAX_PAYER", "王大明"},
                                    {"IDN", payer},
                                    {"BIRTH", "060"},
                                    {"SPOUS", "陳美麗"},
                                    {"SPOUS_IDN", spouse},
                                    {"SPOUS_BIRTH", "062"},
                                    {"HSN", "A"},
                                    {"TOWN", "01"},
                                    {"VILL", "03"},
                                    {"ADDR", "敦化北路１號"},
                                    {"RENT", "N"},
                                    {"COMU_HSN", "A"},
                                    {"COMU_TOWN", "01"},
                                    {"COMU_VILL", "03"},
                                    {"COMU_ADDR", "敦化北路１號"},
                                    {"TEL_D1", "02"},
                                    {"TEL_D2", "23456789"}});
        LoginTaxpayerName = Utf8ToCp950("王大明");
        LoginHouseholdIDN = payer;
        AppendRecord(module->mpDepnt, {{"NM", "王小明"}, {"IDN", son}, {"TITLE", "3"}, {"YR", "090"},
                                       {"SCHL", "N"}, {"RESD", "Y"}});
        AppendRecord(module->mpDepnt, {{"NM", "王老先生"}, {"IDN", father}, {"TITLE", "1"}, {"YR", "030"},
                                       {"SCHL", "N"}, {"RESD", "Y"}});
        // The son stands twice in the list on purpose: his two income records against the father's
        // one let the rename and delete test see that every record of a person is followed and
        // that nobody else's is touched.
        for (const std::string& idn : {son, son, father})
            AppendRecord(module->mpIncom,
                         {{"INCM_CODE0", "5"}, {"INCM_CODE1", "1"}, {"IDN", idn}, {"INCM_AMT", "100"}});
        // One record of the son in each of the other four sets that carry an ID, so a set left out
        // when his ID changes or he is deleted shows up as a wrong count.
        AppendRecord(module->mpDeduct, {{"DED_TP", "1"}, {"IDN", son}, {"DEDUCT_AMT", "100"}});
        AppendRecord(module->mpInvest, {{"IDN", son}});
        AppendRecord(module->mpBasicImcom, {{"IDN", son}});
        AppendRecord(module->mpSecuIncm, {{"IDN", son}});
        // The records have to be in place first; the grid test reads the father's exemption, which
        // comes from this calculation.
        CalculateAll(*module);
    }
    ~DependantsPageTest() override {
        // The window goes before the login globals are emptied and before the base class lets go
        // of the module, because it was built on references to the module and the services.
        form.reset();
        LoginTaxpayerName.clear();
        LoginHouseholdIDN.clear();
        TaxOfficeCtrlCode.clear();
        TaxOfficeAtmCode.clear();
        LoginMode = LoginModeFirstScreen;
    }

    void OpenPage() {
        form = std::make_unique<TfrmZVRMain>(*module, services);
        form->resize(1024, 740);
        ShowActive(*form);
        ASSERT_TRUE(form->SelectPage(pgPage1)) << ::testing::PrintToString(Messages());
        ASSERT_EQ(form->pgcMain->ActivePageIndex(), pgPage1);
        page = dynamic_cast<TZVRMainDepntPage*>(form->PageSteps(pgPage1));
        ASSERT_NE(page, nullptr);
        // Messages raised while the window and page open are dropped, so a test that looks through
        // Messages() finds what its own steps caused.
        ui->messages.clear();
    }

    // Fills the editors as the user does.
    void Fill(const QString& name, const std::string& idn, const std::string& title, const std::string& year) {
        // The name goes through key strokes and not setText, because typing is what turns
        // half-width letters into full-width ones: "王a" ends up as "王ａ".
        page->teDEPNT_NM->clear();
        TypeText(page->teDEPNT_NM, name);
        page->cedtDepnt_IDN->SetText(idn);
        page->cjdbDepnt_TITLE->SetCode(title);
        // Item 0 takes the year as it stands, so "085" gives 106 - 85 = 21 years.
        page->cbxYR_TYPE->setCurrentIndex(0);
        page->cedtDepnt_YR->SetText(year);
        // Unticked last, after title and year have settled which boxes show, so no tick of an
        // earlier case carries over into the next one.
        for (TJDBCheckBox* box : {page->cckbDepnt_SCHL, page->cckbDepnt_RESD, page->cckbDepnt_NOML})
            box->setChecked(false);
    }

    // Looks for a part of a message and not the whole, since one box can hold several reminders
    // joined into one text.
    bool Shown(const std::string& text) {
        for (const std::string& shown : Messages())
            if (shown.find(text) != std::string::npos)
                return true;
        return false;
    }

    int Count(TMemoryParsing& set, const std::string& idn) {
        int count = 0;
        // Adds the comparison as 0 or 1 for each record of the set, wherever its cursor stands.
        for (const std::string& id : Column(set, "IDN"))
            count += id == idn;
        return count;
    }

    // Makes the dependant with the ID current and shows it.
    void ShowDependant(const std::string& idn) {
        TMemoryParsing& depnt = module->mpDepnt;
        // Stops on the first match and leaves the record cursor there. If no record has the ID,
        // the last one stays current and is shown, so a caller that depends on the person should
        // check an editor, as the rename test does.
        for (int n = 0; n < depnt.GetRecordCount(); ++n) {
            depnt.MoveTo(n);
            if (Trimmed(depnt.GetFieldAsString("IDN")) == idn)
                break;
        }
        // Moving the cursor alone does not fill the editors; the panel has to copy the now current
        // record into them.
        form->mpnlDepnt->ResetData();
    }
    static std::string Trimmed(const std::string& text) { return std::string(TrimSpaces(text)); }

    void Screenshot(const std::string& state) { EXPECT_TRUE(HasContent(SaveScreenshot(*form, kUnit, state))); }

    // The four seeds differ, so the persons get different IDs and the duplicate rule is met just
    // where a test asks for it.
    const std::string payer = ValidIDN("F12345678");
    const std::string spouse = ValidIDN("F22345678");
    const std::string son = ValidIDN("F13345678");
    const std::string father = ValidIDN("F14345678");
    // Declared before the services and the window, so by the order of destruction the folders
    // outlast both.
    TWindowFolders folders;
    TZVRMainServices services;
    std::unique_ptr<TfrmZVRMain> form;
    // Belongs to the window; null until OpenPage has selected the page, and not to be used after
    // form is reset.
    TZVRMainDepntPage* page = nullptr;
};

// The son's record has SCHL "N", RESD "Y" and no NOML, which gives the three possible flag texts
// in columns 4, 5 and 6.
TEST_F(DependantsPageTest, GridShowsTheDependantsWithTheirTexts) {
    OpenPage();
    TJDBGrid* grid = page->jdbgDepnt;
    ASSERT_EQ(grid->model()->rowCount(), 2);
    // Rows are found by the ID in column 1, so the test does not depend on the order in which the
    // grid lists the dependants. A missing person makes at() throw, which fails the test.
    std::map<std::string, int> rowOf;
    for (int row = 0; row < 2; ++row)
        rowOf[grid->CellText(row, 1).toStdString()] = row;
    const int sonRow = rowOf.at(son), fatherRow = rowOf.at(father);
    EXPECT_EQ(grid->CellText(sonRow, 0).toStdString(), "王小明");
    EXPECT_EQ(grid->CellText(sonRow, 3).toStdString(), "子女");
    EXPECT_EQ(grid->CellText(sonRow, 4).toStdString(), "否");
    EXPECT_EQ(grid->CellText(sonRow, 5).toStdString(), "是");
    EXPECT_EQ(grid->CellText(sonRow, 6).toStdString(), "-");
    EXPECT_EQ(grid->CellText(fatherRow, 0).toStdString(), "王老先生");
    // The exemption, computed, with thousands separators.
    EXPECT_NE(grid->CellText(fatherRow, 7).indexOf(','), -1) << grid->CellText(fatherRow, 7).toStdString();
    Screenshot("grid");
}

// Follows one character that Big5 lacks through the append: a box in NM, the true character in
// NMCODE, and the true character again in the edit once the record is shown.
TEST_F(DependantsPageTest, AppendsADependantWithTheUnicodeName) {
    OpenPage();
    const std::string daughter = ValidIDN("F24345678");
    Fill(QString::fromUtf8("王a"), daughter, "3", "085");
    EXPECT_EQ(page->teDEPNT_NM->text().toStdString(), "王ａ");
    // A character outside Big5, as an input method gives it.
    page->teDEPNT_NM->setText(QString::fromStdU16String(u"王\U00020BB7美"));
    page->cckbDepnt_SCHL->setChecked(true);
    ui->messageAnswers = {mrOk, mrOk};
    ASSERT_TRUE(form->mpnlDepnt->AppendRecord()) << ::testing::PrintToString(Messages());
    EXPECT_TRUE(Shown(GetMessageText("Hint_Depnt_Income")));
    ShowDependant(daughter);
    TMemoryParsing& depnt = module->mpDepnt;
    // Three characters of three UTF-8 bytes each make the 9 bytes compared; whatever pads the
    // field behind them is cut off.
    EXPECT_EQ(Cp950ToUtf8(depnt.GetFieldAsString("NM")).substr(0, 9), "王□美");
    // The name code keeps UTF-16, where the rare character takes two units, so this name uses 4 of
    // the 26 the field can hold.
    EXPECT_EQ(UnicodeOfNameCode(depnt.GetFieldAsString("NMCODE"), {}), u"王\U00020BB7美");
    EXPECT_EQ(depnt.GetFieldAsString("SCHL"), "Y");
    // Age 21: no no-livelihood box, none stored.
    EXPECT_EQ(Trimmed(depnt.GetFieldAsString("NOML")), "");
    EXPECT_EQ(page->teDEPNT_NM->text().toStdU16String(), u"王\U00020BB7美");
    // The append must also reach mpAllDepnts, exactly once, because that is the set the duplicate
    // check searches for later entries.
    EXPECT_EQ(Count(module->mpAllDepnts, daughter), 1);
}

// Each case breaks a rule at another stage: the name, the ID, then the whole record. All must
// leave mpDepnt as it was.
TEST_F(DependantsPageTest, RefusedEntriesKeepTheRecords) {
    OpenPage();
    const int before = module->mpDepnt.GetRecordCount();
    // Ages count from 106: year 046 is 60, which for title "1" needs the no-livelihood box; 095 is
    // 11, too young for that title; 040 is 66, where title "4" fails for want of the residence
    // box. The payer's and spouse's IDs are refused as already taken.
    struct Case {
        QString name;
        std::string idn, title, year, message;
    } cases[] = {
        {QString::fromUtf8("王１"), ValidIDN("F24345678"), "3", "085", "扶養親屬姓名錯誤，請重新輸入"},
        {QString::fromUtf8("王大明"), payer, "1", "040", GetMessageText("Error_Depnt_IDNDup")},
        {QString::fromUtf8("陳美麗"), spouse, "4", "040", GetMessageText("Error_Depnt_IDNDup")},
        {QString::fromUtf8("王奶奶"), ValidIDN("F25345678"), "1", "046", GetMessageText("Error_Depnt_NoSupport1")},
        {QString::fromUtf8("王小弟"), ValidIDN("F15345678"), "1", "095", GetMessageText("Error_Depnt_YR")},
        {QString::fromUtf8("王叔叔"), ValidIDN("F16345678"), "4", "040", GetMessageText("Error_Depnt_NoSupport5")},
    };
    for (const Case& c : cases) {
        // Two cases in a row expect the same duplicate message, so without this the second could
        // pass on the message of the first.
        ui->messages.clear();
        Fill(c.name, c.idn, c.title, c.year);
        EXPECT_FALSE(form->mpnlDepnt->AppendRecord()) << c.idn;
        EXPECT_TRUE(Shown(c.message)) << c.message << " " << ::testing::PrintToString(Messages());
        if (c.title == "1" && c.year == "046")
            Screenshot("refused");
    }
    EXPECT_EQ(module->mpDepnt.GetRecordCount(), before);

    // Aged 60 with no livelihood passes, with its reminder in one box.
    ui->messages.clear();
    // The entry refused above at age 60, now with the no-livelihood box ticked, which is the one
    // difference that lets it pass.
    Fill(QString::fromUtf8("王奶奶"), ValidIDN("F25345678"), "1", "046");
    ASSERT_TRUE(page->cckbDepnt_NOML->isVisible());
    page->cckbDepnt_NOML->setChecked(true);
    ASSERT_TRUE(form->mpnlDepnt->AppendRecord()) << ::testing::PrintToString(Messages());
    ASSERT_FALSE(Messages().empty());
    // The full comparison shows that the first box holds this reminder and no other; ReminderText
    // puts the carriage return after each one.
    EXPECT_EQ(Messages().front(), GetMessageText("Hint_Depnt_NeedNOMLDoc60") + "\r");
}

// Year 045 is 61 years and 046 is 60, the two sides of the limit up to which title "1" gets the
// no-livelihood box. The year alone is changed between the two checks, so the boxes must react to
// the year edit as well as to the title.
TEST_F(DependantsPageTest, BoxesFollowTitleAndAge) {
    OpenPage();
    Fill(QString::fromUtf8("王老先生"), father, "1", "045");
    EXPECT_FALSE(page->cckbDepnt_NOML->isVisible());
    EXPECT_FALSE(page->cckbDepnt_SCHL->isVisible());
    page->cedtDepnt_YR->SetText("046");
    EXPECT_TRUE(page->cckbDepnt_NOML->isVisible());
    // Emptied here so that the school reminder looked for at the end must come from the title
    // changes that follow.
    ui->messages.clear();
    page->cjdbDepnt_TITLE->SetCode("9");
    EXPECT_FALSE(page->cckbDepnt_NOML->isVisible());
    EXPECT_TRUE(page->cckbDepnt_SCHL->isVisible());
    EXPECT_TRUE(page->cckbDepnt_RESD->isVisible());
    page->cjdbDepnt_TITLE->SetCode("3");
    EXPECT_TRUE(Shown("若扶養子女為就讀大專院校以上學校，在學欄請記得打勾"));
}

TEST_F(DependantsPageTest, ChangedIdFollowsAndDeleteRemovesThePersonsRecords) {
    OpenPage();
    ShowDependant(son);
    // Makes sure the son is the record on show before his ID is overwritten; otherwise the update
    // would rename somebody else.
    ASSERT_EQ(page->cedtDepnt_IDN->Text(), son);
    const std::string renamed = ValidIDN("F17345678");
    page->cedtDepnt_IDN->SetText(renamed);
    ASSERT_TRUE(form->mpnlDepnt->UpdateRecord()) << ::testing::PrintToString(Messages());
    for (TMemoryParsing* set : {&module->mpIncom, &module->mpDeduct, &module->mpInvest, &module->mpBasicImcom,
                                &module->mpSecuIncm}) {
        EXPECT_EQ(Count(*set, son), 0);
        // At least one, because income holds two records of the son and the other sets one; the
        // exact income count is checked after the loop.
        EXPECT_GE(Count(*set, renamed), 1);
    }
    EXPECT_EQ(Count(module->mpIncom, renamed), 2);

    // Updating without changing the ID never meets the duplicate rule.
    ShowDependant(father);
    ui->messages.clear();
    ASSERT_TRUE(form->mpnlDepnt->UpdateRecord()) << ::testing::PrintToString(Messages());

    ShowDependant(renamed);
    // Cancelling the delete question must make DeleteRecord return false and leave the person's
    // two income records in place.
    ui->messageAnswers = {mrCancel};
    EXPECT_FALSE(form->mpnlDepnt->DeleteRecord());
    EXPECT_EQ(Count(module->mpIncom, renamed), 2);
    ui->messages.clear();
    ui->messageAnswers = {mrOk};
    ASSERT_TRUE(form->mpnlDepnt->DeleteRecord());
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().front(), GetMessageText("Hint_Depnt_Delete"));
    for (TMemoryParsing* set : {&module->mpIncom, &module->mpDeduct, &module->mpInvest, &module->mpBasicImcom,
                                &module->mpSecuIncm})
        EXPECT_EQ(Count(*set, renamed), 0);
    // The father's income record must survive, which shows that the delete goes by ID and does not
    // empty the sets.
    EXPECT_EQ(Count(module->mpIncom, father), 1);
    EXPECT_EQ(Count(module->mpDepnt, renamed), 0);
}

} // namespace
