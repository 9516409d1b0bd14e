// What a screen reader reads of a combo box: its caption as its name, its
// choice as its value and its list as its items, before and after the user
// chooses with the arrow keys; and the naming of a module's dialog scope.
#include "recordmodel/widgets/AccessibleCaptions.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/Placement.h"
#include "recordmodel/widgets/testsupport/AccessibleTree.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <gmock/gmock.h>

#include <functional>

namespace {

// The order matters: the test selects index 0 first and expects Down to reach index 1, and it
// repeats both of those texts as the expected values.
const QStringList kNames = {"線上即時扣款繳稅", "晶片金融卡繳稅", "信用卡繳稅"};

// One way for a combo to come by its name. Every row runs through the same test, so build hides
// how the combo was made, and caption is the name expected whichever way was used.
struct TComboCase {
    const char* what;
    // Builds the combo (with kNames) in the form; gives the QComboBox a user works.
    std::function<QComboBox*(QWidget& form)> build;
    const char* caption;
    const char* shot;
};

// Nothing here ties the label to the combo: they only stand in one row, the label ending at x 130
// and the combo starting at 140. The name therefore has to be found from the placement.
QComboBox* CaptionedCombo(QWidget& form, bool editable) {
    Place<QLabel>(&form, "labWay", {10, 10, 120, 24}, {.caption = "1.請點選繳稅方式"});
    auto* combo = Place<QComboBox>(&form, "cbxWay", {140, 10, 200, 24}, {.tab = 0});
    combo->setEditable(editable);
    combo->addItems(kNames);
    return combo;
}

const TComboCase kComboCases[] = {
    {"captioned by the label beside it", [](QWidget& form) { return CaptionedCombo(form, false); },
     "1.請點選繳稅方式", "combo_captioned"},
    {"editable", [](QWidget& form) { return CaptionedCombo(form, true); }, "1.請點選繳稅方式",
     "combo_editable"},
    {"named by its form",
     [](QWidget& form) {
         // There is no label in this case, so the name can only come from setAccessibleName.
         auto* combo = Place<QComboBox>(&form, "TntUploadData_IDN", {140, 10, 200, 24}, {.tab = 0});
         combo->setAccessibleName("存款人");
         combo->addItems(kNames);
         return combo;
     },
     "存款人", "combo_named_by_form"},
    {"the list of a code combo",
     [](QWidget& form) {
         Place<QLabel>(&form, "labWay", {10, 10, 120, 24}, {.caption = "繳稅方式"});
         // This control is made of parts. The test works the name part and later reaches the whole
         // control, and its code part, through the combo's parent.
         auto* coded = Place<TJDBCodeComboBox>(&form, "cjdbWay", {140, 10, 260, 24}, {.tab = 0});
         coded->SetCodeIDList({"1", "2", "3"});
         coded->SetCodeNameList(kNames);
         return coded->NamePart();
     },
     "繳稅方式", "combo_code_list"},
};

// GoogleTest finds this by argument-dependent lookup, so a failure names the case instead of
// dumping its bytes.
void PrintTo(const TComboCase& c, std::ostream* os) { *os << c.what; }

class AccessibleCombo : public testing::TestWithParam<TComboCase> {};

// Reads the combo twice, before and after a key press, because a name taken from the current item
// would look right once and then change with the choice.
TEST_P(AccessibleCombo, IsNamedByItsCaptionAndReadsItsChoiceAndItsList) {
    QWidget form;
    form.resize(420, 60);
    QComboBox* combo = GetParam().build(form);
    combo->setCurrentIndex(0);
    ShowActive(form);
    combo->setFocus();
    QApplication::processEvents();
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(combo);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->role(), QAccessible::ComboBox);
    EXPECT_EQ(read->text(QAccessible::Name), GetParam().caption);
    EXPECT_EQ(read->text(QAccessible::Value), "線上即時扣款繳稅");
    // Walks from the form down instead of asking the combo, so the items are checked as a reader
    // would meet them in the tree.
    const std::vector<TAccessibleControl> seen = WalkAccessibleTree(form);
    const auto walked = std::find_if(seen.begin(), seen.end(),
                                     [&](const TAccessibleControl& c) { return c.object == combo; });
    // Has to stop the test here, since the next line dereferences the iterator.
    ASSERT_NE(walked, seen.end());
    EXPECT_EQ(walked->items, kNames);
    EXPECT_THAT(AccessibilityFaults(seen), ::testing::IsEmpty());
    // The cast gives null when the parent is the plain form, so this part runs for the code combo
    // alone. Its code box must read as "繳稅方式 代碼", to tell it from the name list beside it.
    if (auto* coded = qobject_cast<TJDBCodeComboBox*>(combo->parentWidget())) {
        EXPECT_EQ(QAccessible::queryAccessibleInterface(coded->CodePart())->text(QAccessible::Name),
                  QString(GetParam().caption) + " 代碼");
    }
    SaveScreenshot(form, "accessible-captions", GetParam().shot);

    // The user chooses the next item with Down: the name stays the caption.
    if (combo->isEditable())
        SendKey(combo->lineEdit(), Qt::Key_Down);
    else
        SendKey(combo, Qt::Key_Down);
    // If the key did not move the choice, the readings below would prove nothing, so the test ends
    // here.
    ASSERT_EQ(combo->currentIndex(), 1);
    read = QAccessible::queryAccessibleInterface(combo);
    EXPECT_EQ(read->text(QAccessible::Name), GetParam().caption);
    EXPECT_EQ(read->text(QAccessible::Value), "晶片金融卡繳稅");
}

// The cases are named by their index because GoogleTest allows no spaces in test names, and the
// what texts have them.
INSTANTIATE_TEST_SUITE_P(Kinds, AccessibleCombo, ::testing::ValuesIn(kComboCases),
                         [](const auto& info) { return std::to_string(info.index); });

// The same action is sent twice: the first call must open the list and report it as expanded, the
// second must close it.
TEST(AccessibleComboActions, TheShowMenuActionOpensAndClosesTheList) {
    QWidget form;
    form.resize(420, 60);
    QComboBox* combo = CaptionedCombo(form, false);
    ShowActive(form);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(combo);
    ASSERT_TRUE(read && read->actionInterface());
    EXPECT_THAT(read->actionInterface()->actionNames(),
                ::testing::Contains(QAccessibleActionInterface::showMenuAction()));
    read->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(combo->view()->isVisible());
    EXPECT_TRUE(read->state().expanded);
    read->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_FALSE(combo->view()->isVisible());
}

// A module's dialog inside the program, whose naming is installed: the
// scope leaves the program's naming and its interfaces as they are.
TEST(AccessibleCaptionsScope, LeavesTheProgramsNamingInstalled) {
    EXPECT_FALSE(InstallAccessibleCaptions()); // the program (here the test) installed it
    QWidget form;
    form.resize(420, 60);
    // One combo is made before the scope and one after it ends, so both the existing interfaces
    // and the naming of later controls are checked.
    QComboBox* before = CaptionedCombo(form, false);
    ShowActive(form);
    { const TAccessibleCaptionsScope dialog; }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(before)->text(QAccessible::Name), "1.請點選繳稅方式");
    QWidget later;
    later.resize(420, 60);
    QComboBox* after = CaptionedCombo(later, false);
    ShowActive(later);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(after)->text(QAccessible::Name), "1.請點選繳稅方式");
}

} // namespace
