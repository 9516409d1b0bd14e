/*
 * Checks a date control made of separate year, month and day boxes, and the functions that convert
 * its text to and from a bound field. The text is three year digits, two month and two day digits,
 * with zeros for a missing part, while the number getters give -1 for one. Years count from 1911,
 * so 105 is 2016.
 */
#include "recordmodel/widgets/DateEdit.h"

#include "recordmodel/widgets/JDBDateEdit.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// The second edit exists to take the focus away, because a member box tidies its text on leaving.
// The form owns both controls.
class DateEdit : public testing::Test {
protected:
    void SetUp() override {
        form.resize(300, 100);
        date = new TCustomDateEdit(&form);
        other = new QLineEdit(&form);
        other->move(0, 50);
        ShowActive(form);
    }

    QWidget form;
    TCustomDateEdit* date;
    QLineEdit* other;
};

TEST_F(DateEdit, EmptyControlIsZerosAndNoDate) {
    EXPECT_EQ(date->GetDateText(), "0000000");
    EXPECT_TRUE(date->IsEmptyDate());
    EXPECT_FALSE(date->IsValidDate());
    EXPECT_EQ(date->DateYear(), -1);
}

TEST_F(DateEdit, LeapDayOfYear105IsValidAndOf106Not) {
    // Year 105 is 2016, a leap year, and 106 is 2017, which has no 29 February.
    date->SetDateText("1050229");
    EXPECT_EQ(date->DateYear(), 105);
    EXPECT_EQ(date->DateMonth(), 2);
    EXPECT_EQ(date->DateDay(), 29);
    EXPECT_EQ(date->Member(udiMonth)->text(), "2");
    EXPECT_TRUE(date->IsValidDate());
    date->SetDateText("1060229");
    EXPECT_FALSE(date->IsValidDate());
    date->SetDateText("");
    EXPECT_TRUE(date->IsEmptyDate());
}

TEST_F(DateEdit, MonthAndDayOnlyCountAsANonLeapYear) {
    date->SetUseDateItem({udiMonth, udiDay});
    date->SetDateMonth(2);
    date->SetDateDay(29);
    EXPECT_FALSE(date->IsValidDate());
    date->SetDateDay(28);
    EXPECT_TRUE(date->IsValidDate());
    // The focus goes to the month because the year box is not in use.
    date->SetFocus();
    EXPECT_EQ(QApplication::focusWidget(), date->Member(udiMonth));
}

TEST_F(DateEdit, TypingTakesDigitsOnlyAndLeavingNormalises) {
    date->Member(udiYear)->setFocus();
    TypeText("0a0x7");
    EXPECT_EQ(date->Member(udiYear)->text(), "007");
    PressKey(Qt::Key_Backspace);
    EXPECT_EQ(date->Member(udiYear)->text(), "00");
    TypeText("79");
    // After "00" the 7 fills the third place and the 9 is refused.
    EXPECT_EQ(date->Member(udiYear)->text(), "007");
    date->Member(udiMonth)->setFocus();
    // Leaving the box drops the leading zeros, so "007" becomes "7".
    EXPECT_EQ(date->Member(udiYear)->text(), "7");
    TypeText("13");
    other->setFocus();
    // There is no month 13, so leaving empties the box.
    EXPECT_EQ(date->Member(udiMonth)->text(), "");
}

TEST_F(DateEdit, SettersKeepTheirRanges) {
    date->SetDateMonth(13);
    date->SetDateDay(0);
    date->SetDateYear(2016);
    EXPECT_EQ(date->DateMonth(), -1);
    EXPECT_EQ(date->DateDay(), -1);
    EXPECT_EQ(date->Member(udiYear)->text(), "2016");
    // The setter takes a four-digit year that typing would not, and the text then grows to eight
    // digits.
    EXPECT_EQ(date->GetDateText(), "20160000");
}

TEST(BoundDateText, FieldValuesCutFromTheirEnd) {
    TUseDateItems all{udiYear, udiMonth, udiDay};
    EXPECT_EQ(DateTextOfField("1050518", all), "1050518");
    EXPECT_EQ(DateTextOfField("0518", {udiMonth, udiDay}), "0000518");
    EXPECT_EQ(DateTextOfField("", all), "0000000");
    EXPECT_EQ(DateTextOfField("105", {udiYear}), "1050000");
    // Read from the end, "518" gives day 18 and month 05, and the missing digits are filled with
    // zeros.
    EXPECT_EQ(DateTextOfField("518", all), "0000518");
    // A width-6 field loses the first digit of the year.
    EXPECT_EQ(FieldTextOfDate("1050518", all, 6), "050518");
    EXPECT_EQ(FieldTextOfDate("1050518", all, 7), "1050518");
    EXPECT_EQ(FieldTextOfDate("1050000", {udiYear}, 3), "105");
    EXPECT_EQ(FieldTextOfDate("0000000", all, 7), "0000000");
    EXPECT_EQ(DateQueryValue("0000000"), "");
    EXPECT_EQ(DateQueryValue("0990101"), "990101");
    EXPECT_EQ(DateQueryValue("1051020"), "105102");
}

} // namespace
