// The lists of disabled persons, children's tuition and property losses:
// the rows and the records written, on the real data module, and the dialog
// in the real main window.
#include "mainwindow/pages/deductions/ZVRDeductPersonLists.h"

#include "helpers/Cp950.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "mainwindow/ZVRMain.h"
#include "mainwindow/pages/dependants/ZVRMainDepntPage.h"
#include "mainwindow/tests/PersonIds.h"
#include "mainwindow/tests/WindowFolders.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <QComboBox>
#include <QTableWidget>

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

namespace {

// Runs on a household of five: the taxpayer, the spouse, two children and the taxpayer's father.
// The window is built only by the tests that call OpenWindow; the others work on the rows and the
// records alone.
class DeductPersonListsTest : public ModuleFixture {
protected:
    // The login mode and the file extension are set before the module is created, and old records
    // are cleared before the household is entered.
    DeductPersonListsTest() {
        LoginMode = LoginModeHousehold;
        DataFileExt = "NTW";
        CreateModule();
        module->ClearAllRecords();
        const Person payerPerson{"A", "王大明", payer, "060"}, spousePerson{"B", "陳美麗", spouse, "062"};
        EnterHousehold(*module, payerPerson, &spousePerson,
                       {{"3", "王小明", son, "085"}, {"C", "王小華", daughter, "086"}, {"1", "王老先生", father, "030"}});
        // The totals need a record to be written to; Total later reads the first one.
        AppendRecord(module->mpDeductTotal, {{"DISAB_NO", "0"}});
    }
    ~DeductPersonListsTest() override {
        // The window goes first, while the login values and the module it was built with are still
        // there. The login values are globals and would otherwise carry over into the next test.
        form.reset();
        LoginTaxpayerName.clear();
        LoginHouseholdIDN.clear();
        LoginMode = LoginModeFirstScreen;
    }

    // Returns the trimmed field of the first record whose key matches, and leaves the set standing
    // on that record; some tests call it only to move there. "(none)" tells a missing record from
    // an empty field, and the set then stands on its last record.
    std::string Field(TMemoryParsing& set, const char* keyField, const std::string& idn, const char* field) {
        for (int n = 0; n < set.GetRecordCount(); ++n) {
            set.MoveTo(n);
            if (std::string(TrimSpaces(set.GetFieldAsString(keyField))) == idn)
                return std::string(TrimSpaces(set.GetFieldAsString(field)));
        }
        return "(none)";
    }
    // This set holds the taxpayer and the spouse as well as the dependants.
    std::string PersonField(const std::string& idn, const char* field) { return Field(module->mpAllDepnts, "IDN", idn, field); }
    // This set is asked only for dependants, so the tests compare a child or the father in both
    // sets.
    std::string Depnt(const std::string& idn, const char* field) { return Field(module->mpDepnt, "IDN", idn, field); }
    std::string Basic(const char* field) {
        module->mpBasic.First();
        return std::string(TrimSpaces(module->mpBasic.GetFieldAsString(field)));
    }
    // Parsed and formatted again, so that padding or the stored number format does not affect the
    // comparison.
    std::string Total(const char* field) {
        module->mpDeductTotal.First();
        return FormatAmountPlain(StrToAmount(TrimSpaces(module->mpDeductTotal.GetFieldAsString(field))));
    }
    // The blank row at the end of a list appears here as an empty string.
    std::vector<std::string> Ids(const TSpecialListRows& rows) {
        std::vector<std::string> ids;
        for (const TSpecialRow& row : rows.Rows())
            ids.push_back(row.idn);
        return ids;
    }

    // The login name, in CP950, and the ID are set before the window is constructed. Messages from
    // its opening are dropped so that tests see only later ones.
    void OpenWindow() {
        LoginTaxpayerName = Utf8ToCp950("王大明");
        LoginHouseholdIDN = payer;
        form = std::make_unique<TfrmZVRMain>(*module, services);
        form->resize(1024, 740);
        ShowActive(*form);
        ui->messages.clear();
    }

    // These members are initialised before the constructor's body runs, which enters the household
    // with them.
    const std::string payer = ValidIDN("F12345678");
    const std::string spouse = ValidIDN("F22345678");
    const std::string son = ValidIDN("F13345678");
    const std::string daughter = ValidIDN("F23345678");
    const std::string father = ValidIDN("F14345678");
    TWindowFolders folders;
    TZVRMainServices services;
    // Declared last, so it is destroyed before the services and folders even without the explicit
    // reset.
    std::unique_ptr<TfrmZVRMain> form;
};

// Add and Remove change the persons' records at once, while the count and the deduction change
// only with WriteTotals. Each person counts 128000: three give 384000, and two after the removal
// give 256000.
TEST_F(DeductPersonListsTest, DisabledPersonsGiveTheirCountAndDeduction) {
    TSpecialListRows rows(*module, TSpecialList::Disab);
    // A list without persons still has one row, the blank one.
    EXPECT_EQ(Ids(rows), std::vector<std::string>{""});
    EXPECT_FALSE(rows.Remove(0)); // only the blank row
    // Add returns the message for the user; an empty string means the person was added.
    EXPECT_EQ(rows.Add("", ""), "請選擇身心障礙人士");
    for (const std::string& idn : {payer, spouse, son})
        EXPECT_EQ(rows.Add(idn, ""), "");
    EXPECT_EQ(rows.Add(spouse, ""), "此身心障礙人士已在名單中");
    EXPECT_EQ(Ids(rows), (std::vector<std::string>{payer, spouse, son, ""}));
    EXPECT_EQ(Cp950ToUtf8(rows.Rows()[2].name), "王小明");
    // The taxpayer's and the spouse's flags are kept in the basic record, a dependant's in both
    // person sets. Adding by hand also sets the matching download flag to "N".
    EXPECT_EQ(Basic("PAYER_DISAB"), "Y");
    EXPECT_EQ(Basic("PAYER_DISAB_DNLD"), "N");
    EXPECT_EQ(Basic("SPOUS_DISAB"), "Y");
    EXPECT_EQ(PersonField(son, "DEP_DISAB"), "Y");
    EXPECT_EQ(PersonField(son, "DISAB_DOWNLOAD"), "N");
    EXPECT_EQ(Depnt(son, "DEP_DISAB"), "Y");
    rows.WriteTotals();
    EXPECT_EQ(Total("DISAB_NO"), "3");
    EXPECT_EQ(Total("DISAB"), "384000");

    // With three persons in rows 0 to 2, row 3 is the blank one and cannot be removed.
    EXPECT_FALSE(rows.Remove(3)); // the blank row
    ASSERT_TRUE(rows.Remove(0));
    EXPECT_EQ(Ids(rows), (std::vector<std::string>{spouse, son, ""}));
    EXPECT_EQ(Basic("PAYER_DISAB"), "N");
    EXPECT_EQ(Basic("PAYER_DISAB_DNLD"), "N");
    EXPECT_EQ(PersonField(payer, "DEP_DISAB"), "N");
    rows.WriteTotals();
    EXPECT_EQ(Total("DISAB_NO"), "2");
    EXPECT_EQ(Total("DISAB"), "256000");
    // Shown again, the list holds who is flagged.
    std::vector<std::string> again = Ids(TSpecialListRows(*module, TSpecialList::Disab));
    // A list built afresh from the flags need not follow the order of adding, so it is sorted; the
    // blank row's empty string comes first.
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, (std::vector<std::string>{"", son, spouse}));
}

// Each person counts for at most 25000: 30000 is cut to 25000 and, with the 18000 of the second
// child, gives 43000.
TEST_F(DeductPersonListsTest, TuitionIsCappedPerPersonAndChangedInPlace) {
    TSpecialListRows rows(*module, TSpecialList::Edu);
    EXPECT_EQ(rows.Add(son, " "), "教育學費實際發生金額不可為空白");
    EXPECT_EQ(rows.Add(son, "30000"), "");
    EXPECT_EQ(rows.Add(daughter, "18000"), "");
    EXPECT_EQ(rows.Add(son, "1"), "此在學扶養親屬已在名單中");
    EXPECT_EQ(PersonField(son, "EDU_DOWNLOAD"), "N");
    // Only the leading digits are compared, so decimals after them do not matter.
    EXPECT_EQ(Depnt(daughter, "DEP_EDU").substr(0, 5), "18000");
    rows.WriteTotals();
    EXPECT_EQ(Total("EDU"), "43000");

    // Row 0 belongs to the son, and the daughter is already listed in row 1, so the change is
    // refused and row 0 stays his.
    EXPECT_EQ(rows.Change(0, daughter, "100"), "此在學扶養親屬已在名單中");
    EXPECT_EQ(rows.Change(0, son, "20000"), "");
    EXPECT_EQ(rows.Rows()[0].amount, "20000");
    EXPECT_EQ(rows.Change(2, son, "1"), ""); // the blank row: nothing
    EXPECT_EQ(Ids(rows), (std::vector<std::string>{son, daughter, ""}));
    // Change takes an empty amount as 0, whereas Add refuses a blank one. The row stays in the
    // open list with "0", and the total falls to the son's 20000, which is below the cap.
    EXPECT_EQ(rows.Change(1, daughter, ""), "");
    EXPECT_EQ(StrToAmount(Depnt(daughter, "DEP_EDU")), Currency());
    EXPECT_EQ(rows.Rows()[1].amount, "0");
    rows.WriteTotals();
    EXPECT_EQ(Total("EDU"), "20000");
    // Shown again, a person whose amount went to 0 is no longer listed.
    EXPECT_EQ(Ids(TSpecialListRows(*module, TSpecialList::Edu)), (std::vector<std::string>{son, ""}));
}

// A spouse's loss is written to the basic record and to the person's own, a dependant's to the
// dependant record. Removing the row sets the amounts back to zero.
TEST_F(DeductPersonListsTest, PropertyLossesGoToThePersonsAndBack) {
    TSpecialListRows rows(*module, TSpecialList::Prop);
    EXPECT_EQ(rows.Add("", "1"), "請選擇財產交易損失姓名");
    EXPECT_EQ(rows.Add(spouse, ""), "財產交易損失金額不可為空白");
    EXPECT_EQ(rows.Add(spouse, "5000"), "");
    EXPECT_EQ(rows.Add(father, "7000"), "");
    EXPECT_EQ(StrToAmount(Basic("SPOUS_PROC_AMT")), Currency::FromUnits(5000));
    // The loss of the spouse must not reach the taxpayer's field.
    EXPECT_EQ(StrToAmount(Basic("PAYER_PROC_AMT")), Currency());
    EXPECT_EQ(StrToAmount(PersonField(spouse, "PROP_AMT")), Currency::FromUnits(5000));
    EXPECT_EQ(StrToAmount(Depnt(father, "PROP_AMT")), Currency::FromUnits(7000));
    ASSERT_TRUE(rows.Remove(0));
    EXPECT_EQ(StrToAmount(Basic("SPOUS_PROC_AMT")), Currency());
    EXPECT_EQ(StrToAmount(PersonField(spouse, "PROP_AMT")), Currency());
    EXPECT_EQ(Ids(rows), (std::vector<std::string>{father, ""}));
}

TEST_F(DeductPersonListsTest, DialogsShowTheirListsAndCloseWithTheirTotals) {
    OpenWindow();
    int refreshed = 0;
    // The call returns while the dialog is open, so the test can work its controls; the callback
    // runs when it is closed.
    TfrmSelectSpecial* disab = ShowSelectSpecial(*form, TSpecialList::Disab, [&] { ++refreshed; });
    ASSERT_TRUE(disab->isVisible());
    EXPECT_EQ(frmSelectDisab.data(), disab);
    EXPECT_EQ(disab->windowTitle().toStdString(), "增刪身心障礙人士資料");
    // At least the five members of the household are offered.
    ASSERT_GE(disab->TntDisab_IDN->count(), 5);
    for (int pick = 0; pick < 3; ++pick) {
        disab->TntDisab_IDN->setCurrentIndex(pick);
        Click(disab->Button1);
    }
    // Three persons and the blank row. A repeated person would have been refused, so the count
    // also shows that the three picks were different people.
    EXPECT_EQ(disab->StringGrid1->rowCount(), 4);
    EXPECT_EQ(disab->StringGrid1->horizontalHeaderItem(0)->text().toStdString(), "身心障礙人士姓名");
    EXPECT_FALSE(disab->StringGrid1->item(0, 0)->text().isEmpty());
    EXPECT_TRUE(HasContent(SaveScreenshot(*disab, "SelectDisab", "three_persons")));
    disab->StringGrid1->setCurrentCell(3, 0);
    Click(disab->Button2); // the blank row: nothing
    EXPECT_EQ(disab->StringGrid1->rowCount(), 4);
    Click(disab->btnClose);
    QApplication::processEvents();
    EXPECT_EQ(refreshed, 1);
    // Either outcome is accepted: the guarded pointer has been cleared, or the dialog still exists
    // but is hidden.
    EXPECT_TRUE(frmSelectDisab.isNull() || !frmSelectDisab->isVisible());
    // Nothing here calls WriteTotals, so these figures show that closing the dialog wrote them.
    EXPECT_EQ(Total("DISAB_NO"), "3");
    EXPECT_EQ(Total("DISAB"), "384000");

    // Children of titles "3" and "C" in school and older than 16 are offered.
    for (const std::string& idn : {son, daughter}) {
        // Called only to move the set to this person; the returned text is not used. Edit then
        // works on the current record.
        Field(module->mpAllDepnts, "IDN", idn, "IDN");
        module->mpAllDepnts.Edit();
        module->mpAllDepnts.SetFieldAsString("SCHL", "Y");
        module->mpAllDepnts.Post();
    }
    TfrmSelectSpecial* edu = ShowSelectSpecial(*form, TSpecialList::Edu, [&] { ++refreshed; });
    // Exactly the two children: the father is not offered.
    ASSERT_EQ(edu->cjdbIDN->CodeIDList().size(), 2);
    edu->cjdbIDN->SetCode(son);
    edu->cjdbAmount->SetText("30000");
    Click(edu->Button1);
    edu->cjdbIDN->SetCode(daughter);
    edu->cjdbAmount->SetText("18000");
    Click(edu->Button1);
    // A second entry for the son is refused with a message, and the total below stays at 25000
    // plus 18000.
    edu->cjdbIDN->SetCode(son);
    edu->cjdbAmount->SetText("100");
    Click(edu->Button1);
    EXPECT_EQ(Messages().back(), "此在學扶養親屬已在名單中");
    EXPECT_EQ(edu->StringGrid1->item(1, 2)->text().toStdString(), "18000");
    EXPECT_TRUE(HasContent(SaveScreenshot(*edu, "SelectEdu", "two_children")));
    Click(edu->btnClose);
    QApplication::processEvents();
    EXPECT_EQ(Total("EDU"), "43000");
    EXPECT_EQ(refreshed, 2);
}

TEST_F(DeductPersonListsTest, PropertyLossCloseRecomputesAndPanelsFollowAgainAfterAFailure) {
    OpenWindow();
    int refreshed = 0;
    TfrmSelectSpecial* prop = ShowSelectSpecial(*form, TSpecialList::Prop, [&] { ++refreshed; });
    prop->cjdbIDN->SetCode(father);
    prop->cjdbAmount->SetText("7000");
    Click(prop->Button1);
    EXPECT_EQ(prop->StringGrid1->rowCount(), 2);
    prop->StringGrid1->setCurrentCell(0, 0);
    // A real click on the middle of the cell, sent to the viewport, which receives a table's mouse
    // events. It brings the row's amount back into the editor.
    Click(prop->StringGrid1->viewport(), prop->StringGrid1->visualItemRect(prop->StringGrid1->item(0, 0)).center());
    EXPECT_EQ(prop->cjdbAmount->Text(), "7000");
    EXPECT_TRUE(HasContent(SaveScreenshot(*prop, "SelectProp", "one_loss")));

    // Makes the recomputation on closing fail, to show that the refresh still runs and that the
    // user gets a message.
    module->mpCalcAll.OnWritePlainText = [](TCustomInfoParsing&, std::string&) { throw Exception("寫入失敗"); };
    ui->messages.clear();
    Click(prop->btnClose);
    QApplication::processEvents();
    // Removed at once, so the steps below do not fail through it.
    module->mpCalcAll.OnWritePlainText = nullptr;
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(Messages().empty());
    // The dependants' panel follows its set again.
    auto* page = dynamic_cast<TZVRMainDepntPage*>(form->PageSteps(pgPage1));
    ASSERT_NE(page, nullptr);
    // Puts the set on the father, so that the reset fills the panel with him and his ID can be
    // remembered.
    Field(module->mpDepnt, "IDN", father, "IDN");
    form->mpnlDepnt->ResetData();
    const std::string shown = page->cedtDepnt_IDN->Text();
    // Moves the set without another reset. The editor can show the son only if the panel is again
    // following the set after the failed close.
    Field(module->mpDepnt, "IDN", son, "IDN");
    EXPECT_NE(page->cedtDepnt_IDN->Text(), shown);
    EXPECT_EQ(page->cedtDepnt_IDN->Text(), son);
}

} // namespace
