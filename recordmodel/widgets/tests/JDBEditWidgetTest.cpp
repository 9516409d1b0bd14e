// The bound edit as a widget, unbound: the byte limit, the filter while
// typing and the money look.
#include "recordmodel/widgets/JDBEdit.h"

#include "helpers/Cp950.h"
#include "recordmodel/widgets/JDBText.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Typed text goes to the focused widget, so the form is shown and the edit focused before each
// test. The second edit is there to take the focus away.
class EditWidget : public testing::Test {
protected:
    void SetUp() override {
        form.resize(300, 100);
        edit = new TJDBEdit(&form);
        other = new QLineEdit(&form);
        other->move(0, 40);
        ShowActive(form);
        edit->setFocus();
    }

    QWidget form;
    TJDBEdit* edit;
    QLineEdit* other;
};

TEST_F(EditWidget, ByteLimitRefusesAThirdChineseCharacterInFourBytes) {
    edit->SetMaxLength(4);
    // Each character takes two bytes: two of them fill the four, and the third would need six.
    TypeText(QString::fromUtf8("王小明"));
    EXPECT_EQ(edit->text(), QString::fromUtf8("王小"));
    EXPECT_EQ(edit->Text().size(), 4u);
    edit->SetMaxLength(5);
    // One byte is free after the limit rises to 5, so A fits and B is refused.
    TypeText("AB");
    EXPECT_EQ(edit->text(), QString::fromUtf8("王小A"));
}

TEST_F(EditWidget, PasteIsCutToTheLimitWholeCharactersOnly) {
    edit->SetMaxLength(5);
    edit->SetText("A");
    edit->setCursorPosition(0);
    // A leaves four of the five bytes, room for two characters. The caret counts characters, so it
    // ends at 2 and not at 4.
    edit->insert(QString::fromUtf8("王小明"));
    EXPECT_EQ(edit->text(), QString::fromUtf8("王小A"));
    EXPECT_EQ(edit->cursorPosition(), 2);
}

TEST_F(EditWidget, TypingIsFilteredWithTheCaretAfterTheConversion) {
    edit->SetUseBig5Type(cubNo);
    TypeText(QString::fromUtf8("ＡＢ"));
    // Puts the caret between A and B, where one left at the end by the filter would show up as 3
    // instead of 2.
    edit->setCursorPosition(1);
    TypeText(QString::fromUtf8("１"));
    EXPECT_EQ(edit->text(), "A1B");
    EXPECT_EQ(edit->cursorPosition(), 2);
}

TEST_F(EditWidget, CharactersOutsideTheCodePageAreDropped) {
    TypeText(QString::fromUtf8("A😀é王"));
    // The emoji and the accented letter vanish without a question mark in their place.
    EXPECT_EQ(Cp950ToUtf8(edit->Text()), "A王");
}

TEST_F(EditWidget, OnChangeSeesTheRawTextThenTheFilteredOne) {
    edit->SetValidTextType({ceftNumber});
    std::vector<QString> seen;
    edit->OnChange = [&](TJDBEdit* e) { seen.push_back(e->text()); };
    TypeText("1");
    TypeText("x");
    // The refused x calls the handler twice, before and after the filter, so a handler must expect
    // text that breaks the filter.
    EXPECT_EQ(seen, (std::vector<QString>{"1", "1x", "1"}));
}

TEST_F(EditWidget, MoneyShowsSeparatorsOnlyWhileNotFocused) {
    edit->SetIsMoney(true);
    edit->SetAlignment(Qt::AlignRight);
    edit->SetText("1234567.8");
    EXPECT_EQ(edit->DisplayText(), "1234567.8");
    other->setFocus();
    EXPECT_EQ(edit->DisplayText(), "1,234,567.8");
    EXPECT_EQ(edit->Text(), "1234567.8");
    // Separators need right alignment as well as lost focus.
    edit->SetAlignment(Qt::AlignLeft);
    EXPECT_EQ(edit->DisplayText(), "1234567.8");
}

TEST_F(EditWidget, EmptyMoneyBoxBecomesZeroWhenLeft) {
    edit->SetIsMoney(true);
    edit->SetAlignment(Qt::AlignRight);
    EXPECT_EQ(edit->DisplayText(), "");
    // The zero is filled in on leaving, not while the box has the focus.
    other->setFocus();
    EXPECT_EQ(edit->Text(), "0");
    edit->setFocus();
    edit->SetText("00123");
    other->setFocus();
    EXPECT_EQ(edit->Text(), "123");
}

TEST_F(EditWidget, MoneyTextThatIsNoAmountIsKeptWhenLeft) {
    edit->SetIsMoney(true);
    edit->SetText("1.2.3");
    other->setFocus();
    EXPECT_EQ(edit->Text(), "1.2.3");
}

TEST_F(EditWidget, PasswordCharRepeatsPerByte) {
    edit->SetPasswordChar('*');
    edit->SetText(Utf8ToCp950("王A"));
    // Two bytes for the Chinese character and one for A give three stars.
    EXPECT_EQ(edit->DisplayText(), "***");
}

} // namespace
