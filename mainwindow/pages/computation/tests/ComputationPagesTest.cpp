// The computation pages on the real frame and data module: the best way
// and the way tabs, the rates' percent sign, the overseas tax input with its
// recomputation, and the two sheets' print buttons.
#include "mainwindow/pages/computation/ZVRMainCalcPages.h"

#include "helpers/MsgList.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLoginState.h"
#include "mainwindow/PageControl.h"
#include "mainwindow/ZVRMain.h"
#include "mainwindow/pages/computation/ZVRMainCalcRules.h"
#include "printing/PrintSettings.h"
#include "printing/QRRptCalc.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"
#include "returndata/tests/SimpleZVRIO.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(CalcPageRules, WayNamesAndPDFNames) {
    // "X" and the empty code pin the fallback to the first way, which CalcSheetWayName does not
    // share: "Q" comes back as "Q" below.
    const std::pair<const char*, const char*> best[] = {{"A", "第一"}, {"B", "第二"}, {"C", "第三"},
                                                        {"D", "第四"}, {"E", "第五"}, {"X", "第一"},
                                                        {"", "第一"}};
    for (const auto& [way, name] : best)
        EXPECT_EQ(BestWayName(way), name) << way;
    EXPECT_EQ(CalcSheetWayName("C"), "三");
    EXPECT_EQ(CalcSheetWayName("Q"), "Q");
    EXPECT_EQ(CalcSheetPDFName("E"), "105年度-應納稅額計算第五式.pdf");
    // The spouse number alone shows nothing, because an empty way code ends the view before the
    // spouse is looked at.
    EXPECT_FALSE(TestCalcView("", "B223456789").shown);
    EXPECT_TRUE(OverseaHintDue(" 1500 "));
    EXPECT_FALSE(OverseaHintDue("0"));
    EXPECT_FALSE(OverseaHintDue("   "));
    // The comparison with zero is strict, so zero keeps the input closed and a single unit opens
    // it.
    EXPECT_FALSE(OverseaInputOpen(Currency()));
    EXPECT_TRUE(OverseaInputOpen(Currency::FromUnits(1)));
}

// Gives each test a module holding one taxpayer and one income record, with the main form shown on
// top of it. The folders, login data and print flags are globals, so the constructor sets them and
// the destructor puts them back or clears them to keep one test from leaking into the next.
class ComputationPagesTest : public ModuleFixture {
protected:
    ComputationPagesTest() {
        // The old folders are kept before they are overwritten, as the destructor restores them.
        savedPrnDataDir_ = PrnDataDir;
        savedTempDir_ = TempDir;
        PrnDataDir = reports.path().string() + "/";
        TempDir = temp.path().string() + "/";
        LoginMode = LoginModeHousehold;
        // The login name is stored in code page 950, unlike the record texts. The trial sheet test
        // later expects the same name as UTF-8 in the file name.
        LoginTaxpayerName = Utf8ToCp950("王大明");
        DataFileExt = "NTW";
        FilePassword = "Tax2016pw";
        CurrentDataFile = (reports.path() / "return.NTW").string();
        CreateModule();
        // The I/O object needs the module to exist, and it is plugged in as a raw pointer while
        // the fixture keeps ownership.
        io = std::make_unique<TSimpleZVRIO>(*module);
        module->ZVRIO = io.get();
        module->ClearAllRecords();
        TMemoryParsing& villages = module->mpCodeAddr2;
        // County, town and village codes are all taken from this one record, so the address is
        // consistent with the module's own code table.
        villages.First();
        SetSingle(module->mpBasic, {{"TAX_PAYER", "王大明"},
                                    {"IDN", "A123456789"},
                                    {"BIRTH", "060"},
                                    {"ADDR", "中山路１號"},
                                    {"COMU_ADDR", "中山路１號"},
                                    {"TEL_D1", "02"},
                                    {"TEL_D2", "23456789"}});
        for (const char* field : {"HSN", "COMU_HSN"})
            module->mpBasic.SetFieldAsString(field, villages.GetFieldAsString("KIND1"));
        for (const char* field : {"TOWN", "COMU_TOWN"})
            module->mpBasic.SetFieldAsString(field, villages.GetFieldAsString("KIND2"));
        module->mpBasic.SetFieldAsString("VILL", villages.GetFieldAsString("ID"));
        module->mpBasic.Post();
        AppendRecord(module->mpIncom,
                     {{"INCM_CODE0", "5"}, {"INCM_CODE1", "1"}, {"IDN", "A123456789"}, {"INCM_AMT", "100"}});
        // The form comes last, when the module and its records are in place, because it works on
        // the module by reference.
        form = std::make_unique<TfrmZVRMain>(*module);
        form->show();
        form->resize(1024, 740);
        // The pages object is found by its object name and belongs to the form, so this pointer is
        // good only as long as the form lives.
        pages = form->findChild<TZVRCalcPages*>(QStringLiteral("CalcPages"));
    }
    ~ComputationPagesTest() override {
        // The form goes first, while the module it refers to still exists and before the globals
        // change under it.
        form.reset();
        PrnDataDir = savedPrnDataDir_;
        TempDir = savedTempDir_;
        FilePassword.clear();
        LoginTaxpayerName.clear();
        CurrentDataFile.clear();
        MakePDF = false;
        PrintTypeStored = false;
        LoginMode = LoginModeFirstScreen;
    }

    // Enters the page as a click on its tab does, then puts the results in
    // place as a computation leaves them and lets the panel show them.
    void ShowTestCalc(FieldTexts results, const std::string& spouse) {
        // The page is entered before the results are stored, so that nothing done on entering can
        // replace them. A failed assertion leaves only this helper, not the calling test.
        ASSERT_TRUE(form->SelectPage(pgPage5));
        // Number and name of the spouse are filled or emptied together; the empty number is what
        // makes the filer single.
        SetSingle(module->mpBasic, {{"SPOUS_IDN", spouse}, {"SPOUS", spouse.empty() ? "" : "林美麗"}});
        SetSingle(module->mpTestCalc, results);
        // Storing the record is not enough: the panel has to read it again before tabs, hints and
        // buttons follow the new results.
        form->mpnlTestCalc->ResetData();
    }

    void Screenshot(const std::string& state) {
        EXPECT_TRUE(HasContent(SaveScreenshot(*form, "ComputationPages", state)));
    }

    std::string Text(const char* name) {
        // Editors are tried first and give their display text, with percent sign or thousands
        // separators, not the stored value. Any other name must be that of an existing label.
        if (auto* edit = form->findChild<TJDBEdit*>(QString::fromLatin1(name)))
            return edit->DisplayText().toStdString();
        return form->findChild<QLabel*>(QString::fromLatin1(name))->text().toStdString();
    }

    TemporaryFolder reports;
    TemporaryFolder temp;
    std::unique_ptr<TSimpleZVRIO> io;
    std::unique_ptr<TfrmZVRMain> form;
    TZVRCalcPages* pages = nullptr;

private:
    std::string savedPrnDataDir_, savedTempDir_;
};

TEST_F(ComputationPagesTest, SingleFilerSeesOneWayAndOneButton) {
    ASSERT_NE(pages, nullptr);
    ShowTestCalc({{"CALC_TP", "A"}, {"a2", "12"}, {"a4", "4800"}}, "");
    // All five tabs are hidden, yet page 0 stays active: way A is 'A' - 'A' = 0, so its worksheet
    // is still shown.
    for (int way = 0; way < 5; ++way)
        EXPECT_FALSE(pages->pgcFormula->TabVisible(way));
    EXPECT_EQ(pages->pgcFormula->ActivePageIndex(), 0);
    EXPECT_EQ(pages->Label89->text().toStdString(), "單身者計算稅額方式");
    EXPECT_EQ(pages->gBtnPrint[0]->text().toStdString(), "產生單身者計算方式計算表");
    EXPECT_TRUE(pages->gBtnPrint[0]->isVisible());
    // isVisibleTo asks whether the button would show within the form, so the result speaks of the
    // button's own state and that of its parents up to the form.
    for (int way = 1; way < 5; ++way)
        EXPECT_FALSE(pages->gBtnPrint[size_t(way)]->isVisibleTo(form.get()));
    EXPECT_FALSE(pages->labHint1->isVisible());
    // The stored "12" gains its percent sign only for display, while the amount 4800 gains a
    // thousands separator.
    EXPECT_EQ(Text("cedtTestCalc_a2"), "12%");
    EXPECT_EQ(Text("cedtTestCalc_a4"), "4,800");
    Screenshot("single");
}

// Entering the page puts the focus on the way shown, a Tab stop a screen
// reader reads from: its first stop while the way tabs are hidden (a single
// filer), else its tab.
TEST_F(ComputationPagesTest, EnteringThePageFocusesTheWayShown) {
    // Qt reports a focus widget only for the active window, so the form must be activated before
    // the focus can be checked.
    ShowActive(*form);
    ASSERT_TRUE(form->SelectPage(pgPage5));
    TPageControl* ways = pages->pgcFormula;
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused) << "nothing has the focus";
    EXPECT_TRUE(pages->pgFormula[0]->isAncestorOf(focused)) << focused->objectName().toStdString();

    // With the way tabs shown (a couple), the page's focus step gives the
    // focus to the tab of the way shown.
    form->SelectPage(pgPage0);
    // The results arrive after the page was entered, so the focus given on entering says nothing
    // about the tabs shown now. The focus step is therefore called directly below.
    ShowTestCalc({{"CALC_TP", "D"}}, "B223456789");
    ASSERT_TRUE(ways->TabVisible(ways->ActivePageIndex()));
    ASSERT_TRUE(form->PageSteps(pgPage5));
    form->PageSteps(pgPage5)->Focus(false);
    focused = QApplication::focusWidget();
    EXPECT_EQ(focused, ways->TabButton(ways->ActivePageIndex()))
        << (focused ? focused->objectName().toStdString() : std::string("nothing")) << " has the focus";
}

TEST_F(ComputationPagesTest, CoupleWithWayDSeesTheFourthWay) {
    ShowTestCalc({{"CALC_TP", "D"}, {"d8", "20"}, {"d13", "5"}}, "B223456789");
    for (int way = 0; way < 5; ++way)
        EXPECT_TRUE(pages->pgcFormula->TabVisible(way));
    // Pages count from 0, so way D is 'D' - 'A' = 3, the tab captioned as the fourth way.
    EXPECT_EQ(pages->pgcFormula->ActivePageIndex(), 3);
    EXPECT_EQ(pages->pgcFormula->TabButton(3)->text().toStdString(), "第四式");
    EXPECT_EQ(pages->labHint1->text().toStdString(), "系統計算得第四式為最佳計算式 ");
    EXPECT_EQ(pages->labHint3->text(), pages->labHint1->text());
    EXPECT_EQ(pages->Label95->text().toStdString(), "夫妻所得採合併計算稅額方式");
    EXPECT_EQ(pages->gBtnPrint[0]->text().toStdString(), "產生第一式計算方式計算表");
    EXPECT_TRUE(pages->gBtnPrint[3]->isVisible());
    EXPECT_EQ(Text("cedtTestCalc_d8"), "20%");
    Screenshot("couple_way_d");

    // Each way captions a figure as what it is: e11 is the gross income, as
    // d11 is; the totals of ways B and C read as those of way A.
    const struct {
        // The label's object name is built from the field name; the t figures add a page ending to
        // tell the pages of ways B and C apart.
        const char* label;
        const char* caption;
    } captions[] = {{"labcedtTestCalc_d11", "綜合所得總額"},
                    {"labcedtTestCalc_e11", "綜合所得總額"},
                    {"labcedtTestCalc_e12", "不含本人各類所得之所得淨額"},
                    {"labcedtTestCalc_t1_pageB", "綜合所得總額"},
                    {"labcedtTestCalc_t4_pageB", "綜合所得淨額"},
                    {"labcedtTestCalc_t3_pageC", "全部扣除額"},
                    {"labcedtTestCalc_t2_pageC", "全部免稅額"}};
    for (const auto& c : captions)
        EXPECT_EQ(Text(c.label), c.caption) << c.label;
    // The last way is brought to the front only for its picture; the best way stays D.
    pages->pgcFormula->SetActivePageSilently(4);
    Screenshot("couple_way_e");
}

TEST_F(ComputationPagesTest, OverseasTaxPaidOnlyWithOverseasIncome) {
    ASSERT_TRUE(form->SelectPage(pgPage14));
    SetSingle(module->mpBasicImcomTot, {{"OVERSEA_TOT", "0"}});
    // Re-reading the panel is what applies the rule to the editor and button, so each change of
    // OVERSEA_TOT is followed by it.
    form->mpnlBasicIncomTot->ResetData();
    EXPECT_TRUE(pages->cedtBaseOverseaPaid->isReadOnly());
    EXPECT_FALSE(pages->btnOverseaCnt->isVisible());

    SetSingle(module->mpBasicImcomTot, {{"OVERSEA_TOT", "2000000"}});
    form->mpnlBasicIncomTot->ResetData();
    EXPECT_FALSE(pages->cedtBaseOverseaPaid->isReadOnly());
    ASSERT_TRUE(pages->btnOverseaCnt->isVisible());
    pages->cedtBaseOverseaPaid->SetText("1500");
    Screenshot("overseas_input");
    // Earlier messages are dropped so that the search below finds only what the click brought up.
    ui->messages.clear();
    // The real list is loaded around the click because the check looks for the wording of the
    // hint, not for its key.
    LoadMessageList(std::string(ZVR_BIN_DIR) + "/MsgList.Txt");
    pages->btnOverseaCnt->Click();
    LoadMessageList("/nonexistent/MsgList.Txt");
    const auto shown = Messages();
    EXPECT_NE(std::find_if(shown.begin(), shown.end(),
                           [](const std::string& text) {
                               return text.find("海外已繳納之所得稅") != std::string::npos;
                           }),
              shown.end());
    // The record is made current before its field is read. The typed 1500 must have reached it
    // through the click, as the test never posts it itself.
    module->mpBasicImcomTot.First();
    EXPECT_EQ(FieldAmount(module->mpBasicImcomTot, "BASE_OVERSEA_PAIED"), Currency::FromUnits(1500));
}

TEST_F(ComputationPagesTest, WaySheetGoesToAPDFNamedAfterItsWay) {
    ShowTestCalc({{"CALC_TP", "D"}}, "B223456789");
    const std::string pdf = (reports.path() / "way.pdf").string();
    // The file answer and the dialog answerer are both set up before the click, since the settings
    // dialog has to be answered while the click is still running.
    ui->fileAnswers = {pdf};
    DialogAnswerer answer("btnOK", [](QWidget& dialog) {
        dialog.findChild<QCheckBox*>(QStringLiteral("chkPDF"))->setChecked(true);
    });
    pages->gBtnPrint[3]->Click();
    EXPECT_TRUE(answer.Answered());
    // Button index 3 must hand over way "D", which also gives the fourth-way numeral in the
    // suggested file name.
    EXPECT_EQ(CalcSheetWay, "D");
    ASSERT_EQ(ui->fileRequests.size(), 1u);
    EXPECT_EQ(ui->fileRequests[0].title, "儲存計算式資料PDF檔");
    EXPECT_EQ(ui->fileRequests[0].fileName, "105年度-應納稅額計算第四式.pdf");
    EXPECT_TRUE(std::filesystem::exists(pdf));
}

TEST_F(ComputationPagesTest, CancelledSettingsPrintNoWaySheet) {
    ShowTestCalc({{"CALC_TP", "A"}}, "");
    // The button name is spelled as in the dialog. Cancelling must stop the step before a file
    // name is asked for, hence no file requests.
    DialogAnswerer answer("btnCancle");
    pages->gBtnPrint[0]->Click();
    EXPECT_TRUE(answer.Answered());
    EXPECT_TRUE(ui->fileRequests.empty());
}

TEST_F(ComputationPagesTest, TrialSheetButtonMakesThePDFAndComesBackEnabled) {
    ASSERT_TRUE(form->SelectPage(pgPage11));
    Screenshot("calc_sheet_page");
    // With the print type stored and PDF chosen beforehand, the test needs no answer for a
    // settings dialog. The fixture clears both flags afterwards.
    PrintTypeStored = true;
    MakePDF = true;
    const std::string pdf = (reports.path() / "sheet.pdf").string();
    ui->fileAnswers = {pdf};
    pages->GradBtn1->Click();
    // The button has to be usable again once the sheet is made, otherwise a second print would be
    // impossible.
    EXPECT_TRUE(pages->GradBtn1->isEnabled());
    ASSERT_EQ(ui->fileRequests.size(), 1u);
    // The household login is neither of the two special modes in TrialSheetOwnerName, so the name
    // comes from LoginTaxpayerName.
    EXPECT_EQ(ui->fileRequests[0].fileName, "105年度-王大明-計算表.pdf");
    EXPECT_TRUE(std::filesystem::exists(pdf));
}

} // namespace
