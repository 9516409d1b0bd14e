// What a screen reader meets in the main window and the start-up dialog:
// the accessible tree walked page by page, every control that takes input
// named (an editor by its caption, never by its value) and of its role.
#include "mainwindow/tests/PageFixture.h"

#include "identity/widgets/ZVRStartUp.h"
#include "mainwindow/PageControl.h"
#include "mainwindow/ZVRMainRules.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/testsupport/AccessibleTree.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTableView>

#include <gmock/gmock.h>

#include <map>
#include <set>

namespace {

// Returns the first control with this object name, or null if there is none. The result points
// into the given vector, so it is valid only while that vector lives unchanged.
const TAccessibleControl* Find(const std::vector<TAccessibleControl>& seen, const QString& objectName) {
    for (const TAccessibleControl& control : seen)
        if (control.objectName == objectName)
            return &control;
    return nullptr;
}

class AccessibleNamesTest : public PageFixture {};

// Works in two passes. The first walks each visible page and looks for faults in general; the
// second enters chosen pages again and compares single controls with an exact role and name.
TEST_F(AccessibleNamesTest, EveryControlOfEveryPageIsNamedAndOfItsRole) {
    TfrmZVRMain& window = Window();
    window.resize(1024, 730);
    // The walks are kept by page number because the tab check further down reads the one of the
    // first page again.
    std::map<int, std::vector<TAccessibleControl>> pages;
    for (int page = 0; page < window.pgcMain->PageCount(); ++page) {
        // A page whose tab is hidden cannot be reached by the user, so it is not walked.
        if (!window.pgcMain->TabVisible(page))
            continue;
        Enter(page);
        // Lets pending show and layout events run, so the tree is walked as the page finally
        // stands.
        QApplication::processEvents();
        pages[page] = WalkAccessibleTree(window);
        // Adds the caption of the tab to a failure, which otherwise would not tell the page.
        SCOPED_TRACE(window.pgcMain->TabButton(page)->text().toStdString());
        EXPECT_THAT(AccessibilityFaults(pages[page]), ::testing::IsEmpty());
    }

    // Controls of each kind, named as the user reads their captions.
    auto part = [&](const char* name) -> QWidget* {
        // A code combo box is made of several widgets; the one checked here is its name part. Null
        // comes back if the combo is not found, and the assertion in the loop below reports it.
        auto* combo = Named<TJDBCodeComboBox>(window, name);
        return combo ? static_cast<QWidget*>(combo->NamePart()) : nullptr;
    };
    auto named = [&](const char* name) { return Named(window, name); };
    // The page stands beside the control because it must be entered before the control is queried.
    struct TExpected {
        int page;
        QWidget* control;
        QAccessible::Role role;
        const char* name;
    };
    const TExpected expected[] = {
        {pgPage0, named("pgPage0Tab"), QAccessible::PageTab, "基本資料"},
        {pgPage0, named("cbxBIRTH_TYPE"), QAccessible::ComboBox, "出生年 民國或民國前"},
        {pgPage0, named("cedtBasic_BIRTH"), QAccessible::EditableText, "出生年"},
        {pgPage0, part("cjdbBasic_HSN"), QAccessible::ComboBox, "申報時戶籍地 縣市"},
        {pgPage0, named("teADDR"), QAccessible::EditableText, "地址"},
        {pgPage0, named("crdoBasic_RENT"), QAccessible::RadioButton, "是"},
        {pgPage0, named("crdoBasic_RENT1"), QAccessible::RadioButton, "否"},
        {pgPage2, part("cjdbIncom_INCM_CODE0"), QAccessible::ComboBox, "所得種類"},
        {pgPage2, named("jdbgIncom"), QAccessible::Table, "所得資料"},
        {pgPage4, named("cedtDeductTotal_COMMON"), QAccessible::EditableText, "一般扣除額(採標準扣除額):"},
        {pgPage5, named("cedtTestCalc_a1"), QAccessible::EditableText, "第一式 綜合所得淨額"},
    };
    for (const TExpected& e : expected) {
        // Checked first, because the trace on the next line already dereferences the control.
        ASSERT_TRUE(e.control);
        SCOPED_TRACE(e.control->objectName().toStdString() + " of " +
                     e.control->parentWidget()->objectName().toStdString());
        // The first pass left the window on the last visible page, and the rows change pages, so
        // each row enters its own.
        Enter(e.page);
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(e.control);
        ASSERT_TRUE(control);
        EXPECT_EQ(control->role(), e.role);
        EXPECT_EQ(control->text(QAccessible::Name), QString::fromUtf8(e.name));
    }
    // Both tabs are sought in the walk of the first page: the button of another page's tab is on
    // screen there as well and must take the focus.
    for (const char* tab : {"pgPage0Tab", "pgPage2Tab"})
        EXPECT_TRUE(Find(pages[pgPage0], tab)->focusable) << tab;

    // A grid is a Tab stop.
    auto* grid = Named<QTableView>(window, "jdbgIncom");
    ASSERT_TRUE(grid);
    // The policy is a set of flags, so the bit is tested; Qt::StrongFocus, which contains
    // Qt::TabFocus, passes as well.
    EXPECT_TRUE(grid->focusPolicy() & Qt::TabFocus);
    Enter(pgPage0);
    SaveScreenshot(window, "accessible-names", "basic_page");
}

TEST_F(AccessibleNamesTest, TheStartUpDialogIsNamedWithItsTitleAndItsEditorsWithTheirPrompts) {
    // Stubs in place of the program's services: reopening does nothing, each setting reads as an
    // empty string and the version is fixed.
    TStartUpHooks hooks;
    hooks.ReopenRecordSets = [] {};
    hooks.ReadSetting = [](const std::string&) { return std::string(); };
    hooks.VersionText = [] { return "1.05"; };
    TfrmStartUp dialog(hooks);
    ShowActive(dialog);
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&dialog);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text(QAccessible::Name), "105年度Nomira");
    EXPECT_THAT(AccessibilityFaults(WalkAccessibleTree(dialog)), ::testing::IsEmpty()) << "first screen";
    SaveScreenshot(dialog, "accessible-names", "startup_first_screen");

    // The ID step of the household login: the edit is named by the prompt above it.
    SetLoginMode(LoginModeHousehold);
    // The step is set directly and ShowPage called, in place of the clicks that lead there. The
    // numbers do not follow the order of the screens: the ID step is 3 and the name step after it
    // is 2.
    dialog.Steps.HouseholdStep = 3;
    dialog.ShowPage();
    QApplication::processEvents();
    EXPECT_THAT(AccessibilityFaults(WalkAccessibleTree(dialog)), ::testing::IsEmpty()) << "ID step";
    QAccessibleInterface* id = QAccessible::queryAccessibleInterface(dialog.edPassword);
    ASSERT_TRUE(id);
    // Tested before the comparison, since two empty texts would be equal and prove nothing.
    EXPECT_FALSE(dialog.labStepHint->text().isEmpty());
    EXPECT_EQ(id->text(QAccessible::Name), dialog.labStepHint->text());
    SaveScreenshot(dialog, "accessible-names", "startup_id_step");

    // The name step after it: the name editor is named by the name prompt.
    dialog.Steps.HouseholdStep = 2;
    // One hint label serves both steps, so the name editor can take the right name only after
    // ShowPage has put the new prompt into it.
    dialog.ShowPage();
    QApplication::processEvents();
    EXPECT_THAT(AccessibilityFaults(WalkAccessibleTree(dialog)), ::testing::IsEmpty()) << "name step";
    QAccessibleInterface* name = QAccessible::queryAccessibleInterface(dialog.edNM);
    ASSERT_TRUE(name);
    EXPECT_EQ(dialog.labStepHint->text(), "請輸入姓名");
    EXPECT_EQ(name->text(QAccessible::Name), "請輸入姓名");
    SaveScreenshot(dialog, "accessible-names", "startup_name_step");
}

} // namespace
