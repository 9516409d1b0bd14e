/*
 * Attaches a caption label to a bound edit and checks the caption's place, text and visibility,
 * and the link the edit holds back to it. The form, an edit and an unlinked caption are ready
 * before each test body, which joins the two with SetFollowControl and then changes one side to
 * see the other react. Automatic text is off at first, so the caption keeps its fixed text until a
 * test turns it on. Expected positions come from the edit's place at 150, 100 with a height of 21.
 */
#include "recordmodel/widgets/JDBCaption.h"

#include "helpers/ScriptedUserInterface.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class Caption : public testing::Test {
protected:
    void SetUp() override {
        form.resize(400, 300);
        edit = new TJDBEdit(&form);
        edit->setObjectName("cedtName");
        edit->setGeometry(150, 100, 120, 21);
        caption = new TJDBCaption(&form);
        caption->resize(60, 20);
        caption->SetAutoSetCaption(false);
        caption->SetCaption("姓名");
        ShowActive(form);
    }

    ScopedScriptedUserInterface ui;
    QWidget form;
    TJDBEdit* edit;
    TJDBCaption* caption;
};

TEST_F(Caption, StandsLeftOfTheControlCentredOnIt) {
    caption->SetFollowControl(edit);
    // Sized again after linking, so that the sums below may use 60 and 20 whatever linking did to
    // the size.
    caption->resize(60, 20);
    caption->UpdatePosition();
    // The gap is 6 pixels, so x is 150 - 60 - 6 = 84; half of 21 is 10 in whole pixels, which puts
    // y at 100.
    EXPECT_EQ(caption->x(), 150 - 60 - 6);
    EXPECT_EQ(caption->y(), 100 + 10 - 10);
    EXPECT_EQ(edit->GetCaptionLink(), caption);
}

TEST_F(Caption, AboveWithoutSpaceTouchesTheControl) {
    caption->SetFollowControl(edit);
    caption->SetSpaceWidth(0);
    caption->SetCaptionLayout(clCaptionTop);
    EXPECT_EQ(caption->x(), edit->x());
    // QRect::bottom() is the last row inside the rectangle, so one more is the first row below the
    // caption.
    EXPECT_EQ(caption->geometry().bottom() + 1, edit->y());
}

TEST_F(Caption, FollowsItsControlWhenMovedHiddenAndDisabled) {
    caption->SetFollowControl(edit);
    edit->move(200, 150);
    EXPECT_EQ(caption->x(), 200 - caption->width() - 6);
    EXPECT_EQ(caption->y(), 150 + 10 - caption->height() / 2);
    edit->hide();
    EXPECT_FALSE(caption->isVisible());
    edit->show();
    EXPECT_TRUE(caption->isVisible());
    edit->setEnabled(false);
    EXPECT_FALSE(caption->isEnabled());
    edit->setEnabled(true);
    EXPECT_TRUE(caption->isEnabled());
}

TEST_F(Caption, HiddenFollowedControlHidesTheCaptionBeforeTheFormShows) {
    QWidget other;
    auto* hidden = new TJDBEdit(&other);
    hidden->hide();
    auto* c = new TJDBCaption(&other);
    c->SetFollowControl(hidden);
    other.show();
    EXPECT_FALSE(c->isVisible());
}

TEST_F(Caption, TextWithoutKernelIsTheControlName) {
    caption->SetAutoSetCaption(true);
    caption->SetFollowControl(edit);
    EXPECT_EQ(caption->text(), "cedtName:");
    // The caption outlives its control here and must have dropped the link: its text falls back to
    // Untitled and UpdateVisible hides it.
    delete edit;
    caption->UpdateCaption();
    EXPECT_EQ(caption->text(), "Untitled:");
    caption->UpdateVisible();
    EXPECT_FALSE(caption->isVisible());
}

TEST_F(Caption, EmptyOwnCaptionStaysEmpty) {
    caption->SetCaption("");
    caption->SetFollowControl(edit);
    EXPECT_EQ(caption->text(), "");
}

TEST_F(Caption, RefusesAControlThatIsNotBound) {
    auto* plain = new QLineEdit(&form);
    caption->SetFollowControl(plain);
    EXPECT_EQ(caption->FollowControl(), nullptr);
    // An assertion that ends the test, because the next lines index the first message.
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].kind, MessageKindError);
    EXPECT_NE(ui->messages[0].text.find("TJDBMaskEdit,TJDBCheckBox"), std::string::npos);
}

TEST_F(Caption, ASecondCaptionTakesTheControlOver) {
    caption->SetFollowControl(edit);
    auto* second = new TJDBCaption(&form);
    second->SetFollowControl(edit);
    EXPECT_EQ(caption->FollowControl(), nullptr);
    EXPECT_EQ(edit->GetCaptionLink(), second);
    delete second;
    EXPECT_EQ(edit->GetCaptionLink(), nullptr);
}

TEST_F(Caption, FramesShrinkTheTextArea) {
    caption->SetBevelInner(bvRaised);
    caption->SetBorderWidth(1);
    caption->SetBevelWidth(1);
    // Bevel width 1 and border width 1 add up to the inset of 2 on each side.
    EXPECT_EQ(caption->contentsRect(), caption->rect().adjusted(2, 2, -2, -2));
}

} // namespace
