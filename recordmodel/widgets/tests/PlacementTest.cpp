/*
 * Checks that Place builds a control of the asked type under a parent with its object name,
 * rectangle, font and caption, and that the keyboard order follows the tab numbers given to it.
 * The first test reads the results back through the returned pointers. The second creates a form's
 * controls out of order, shows the form with ShowActive so that focus can move, and compares the
 * whole path from FocusChain by object name.
 */
#include "recordmodel/widgets/Placement.h"

#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBBitBtn.h"
#include "recordmodel/widgets/JDBCaption.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

TEST(Place, GivesNameGeometryFontAndTheCaptionWhereTheControlShowsIt) {
    QWidget form;
    const QFont font = ProgramFontPixels("細明體", 16);
    // The form is the Qt parent and deletes its children, so the tests free nothing that Place
    // returns.
    auto* label = Place<QLabel>(&form, "lblName", {10, 12, 80, 20}, {.font = font, .caption = "姓名"});
    EXPECT_EQ(label->objectName(), "lblName");
    EXPECT_EQ(label->geometry(), QRect(10, 12, 80, 20));
    EXPECT_EQ(label->font().pixelSize(), 16);
    EXPECT_EQ(label->text(), "姓名");
    EXPECT_EQ(Place<QGroupBox>(&form, "grpMate", {0, 40, 200, 90}, {.caption = "配偶"})->title(), "配偶");
    EXPECT_EQ(Place<TJDBCaption>(&form, "capAmount", {0, 140, 80, 24}, {.caption = "金額"})->Caption(),
              "金額");
    auto* ok = Place<TGradBtn>(&form, "btnOK", {520, 152, 150, 33}, {.caption = "確認"});
    EXPECT_EQ(ok->text(), "確認");
    EXPECT_EQ(ok->size(), QSize(150, 33));
    // Constructor arguments after the parent follow the placement.
    auto* append = Place<TJDBBitBtn>(&form, "btnAppend", {10, 200, 96, 28}, {}, cbkAppend);
    EXPECT_EQ(append->Kind(), cbkAppend);
    EXPECT_EQ(append->parentWidget(), &form);
    EXPECT_EQ(append->geometry(), QRect(10, 200, 96, 28));
}

// Tab visits a parent's children by their positions, a box's controls right
// after the box's place, whatever order Build creates them in; a compound
// control is one stop; controls without a position come last.
TEST(Place, TabFollowsThePositionsNotTheCreationOrder) {
    QWidget form;
    // Tab numbers count within one parent: the box is 1 on the form, while its own edits start
    // again at 0.
    auto* person =
        Place<QGroupBox>(&form, "grpPerson", {10, 40, 300, 80}, {.caption = "納稅義務人", .tab = 1});
    Place<QLineEdit>(person, "edtId", {10, 20, 120, 24}, {.tab = 1});
    Place<QLineEdit>(person, "edtName", {10, 50, 120, 24}, {.tab = 0});
    // Made without Place, so it has no tab number and comes last, although three numbered controls
    // are created after it.
    auto* note = new QLineEdit(&form);
    note->setObjectName("edtNote");
    note->setGeometry(10, 200, 200, 24);
    Place<QPushButton>(&form, "btnOK", {10, 130, 90, 28}, {.caption = "確認", .tab = 3});
    Place<QSpinBox>(&form, "spnCount", {110, 130, 90, 28}, {.tab = 2});
    Place<QLineEdit>(&form, "edtYear", {10, 10, 60, 24}, {.tab = 0});
    EXPECT_EQ(TabPosition(Named(form, "edtYear")), 0);
    EXPECT_EQ(TabPosition(note), -1);
    ShowActive(form);

    // Position 0 is edtYear, 1 leads into the box with edtName (0) and edtId (1), then come 2 and
    // 3.
    EXPECT_EQ(FocusChain(form),
              (std::vector<std::string>{"edtYear", "edtName", "edtId", "spnCount", "btnOK", "edtNote"}));
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "edtYear"); // the window opens on the first
}

} // namespace
