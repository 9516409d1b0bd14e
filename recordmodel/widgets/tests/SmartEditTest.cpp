/*
 * Checks TSmartEdit: what it lets in, what it reports on leaving, and how it moves focus. Text
 * passes two stages: a filter that acts while text is typed or set, and CheckInput, which returns
 * an error code (0 for none) and may rewrite the text. Leave sends a focus-out event to start the
 * check as a user would, and errors then arrive in reported through OnInputDataError. A second
 * fixture shows three boxes in a real window, because moving focus needs an active one.
 */
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "recordmodel/widgets/SmartEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// One call of OnInputDataError, kept so that tests can check its code, its text and the number of
// calls.
struct ReportedError {
    int code;
    QString message;
};

class SmartEditTest : public ::testing::Test {
protected:
    QWidget form;
    // The parent is needed for more than ownership: without one the number filter does not run.
    TSmartEdit* edit = new TSmartEdit(&form);
    std::vector<ReportedError> reported;
    int changes = 0;

    void SetUp() override {
        edit->SetCaption("金額");
        edit->OnInputDataError = [this](TSmartEdit&, int code, const QString& message) {
            reported.push_back({code, message});
        };
        edit->OnChange = [this](TSmartEdit&) { ++changes; };
    }

    // Leaves the box as a Tab key does.
    void Leave() {
        // The reason matters: the box checks itself for a Tab, but not when the whole window loses
        // activation.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }

    // setText runs the filter first, so CheckInput may see less than the given text, and the box
    // may hold something else again afterwards.
    int Check(const QString& text) {
        edit->setText(text);
        return edit->CheckInput();
    }

    struct CheckCase {
        QString text;
        int error;
    };
    void ExpectChecks(TCheckKind kind, std::initializer_list<CheckCase> cases) {
        // The kind is set before the texts because a change of kind empties the box.
        edit->SetCheckKind(kind);
        for (const auto& c : cases)
            EXPECT_EQ(Check(c.text), c.error) << c.text.toStdString();
    }
};

} // namespace

TEST_F(SmartEditTest, NumberFilterKeepsDigitsAndAllowedDecimals) {
    edit->SetCheckKind(ckNumber);
    // Extra decimals are cut and not rounded, and a minus sign is dropped. With 0 decimals the
    // text ends at the stop, so "12.5" gives "12" and not "125", while a comma is just removed:
    // "1,234" gives "1234".
    const struct {
        int percision;
        QString given, kept;
    } cases[] = {
        {2, "12.345", "12.34"}, {2, "1a2-3", "123"}, {2, "-5.5", "5.5"},   {0, "12.5", "12"},
        {0, "1,234", "1234"},   {3, "0.12", "0.12"}, {1, "壹2.34", "2.3"},
    };
    for (const auto& c : cases) {
        edit->SetPercision(c.percision);
        edit->setText(c.given);
        EXPECT_EQ(edit->text(), c.kept) << c.given.toStdString();
    }
}

TEST(SmartEdit, NumberFilterNeedsAParent) {
    TSmartEdit alone;
    alone.SetCheckKind(ckNumber);
    alone.setText("1a2");
    EXPECT_EQ(alone.text(), "1a2");
}

// The filter rewrites the text inside the change, yet the handler must see the finished "78" and
// be called a single time.
TEST_F(SmartEditTest, NumberFilterRunsBeforeOnChangeAndOnChangeFiresOnce) {
    edit->SetCheckKind(ckNumber);
    QString seen;
    edit->OnChange = [&](TSmartEdit& e) {
        seen = e.text();
        ++changes;
    };
    // Drops whatever the setup above has counted.
    changes = 0;
    edit->setText("7x8");
    EXPECT_EQ(seen, "78");
    EXPECT_EQ(changes, 1);
}

TEST_F(SmartEditTest, NewPercisionFiltersAgain) {
    edit->SetCheckKind(ckNumber);
    edit->SetPercision(3);
    edit->setText("12.345");
    changes = 0;
    // Fewer decimals cut the text already in the box, and OnChange tells of it.
    edit->SetPercision(1);
    EXPECT_EQ(edit->text(), "12.3");
    EXPECT_GE(changes, 1);
}

TEST_F(SmartEditTest, TypingIsRestrictedByKind) {
    // Typing goes character by character, so a refused stop does not end the number: "1.5x" with 0
    // decimals gives "15", where setText would keep "1". In "1.2.345" the second stop is refused,
    // 3 fills the second decimal, and 4 and 5 find no room.
    const struct {
        TCheckKind kind;
        int percision;
        QString typed, kept;
    } cases[] = {
        {ckIDN, 0, "a12-B中", "a12B"},        {ckBAN, 0, "1a2.3-", "123"},
        {ckNumber, 0, "1.5x", "15"},          {ckNumber, 2, "1.2.345", "1.23"},
        {ckEMail, 0, "a.b@c 中", "a.b@c 中"}, {ckNormal, 0, "x-1 中", "x-1 中"},
    };
    for (const auto& c : cases) {
        edit->SetCheckKind(c.kind);
        edit->SetPercision(c.percision);
        // Gives an empty start also where two neighbouring rows share a kind.
        edit->clear();
        TypeText(edit, c.typed);
        EXPECT_EQ(edit->text(), c.kept) << c.typed.toStdString();
    }
}

TEST_F(SmartEditTest, DecimalsAreFullOnlyAfterTheStop) {
    edit->SetCheckKind(ckNumber);
    edit->SetPercision(2);
    edit->setText("1.23");
    // Behind the last decimal there is no room for a third one; at position 0 a digit joins the
    // whole part and is taken.
    edit->setCursorPosition(4);
    TypeText(edit, "4");
    EXPECT_EQ(edit->text(), "1.23");
    edit->setCursorPosition(0);
    TypeText(edit, "5");
    EXPECT_EQ(edit->text(), "51.23");
}

// Both limits belong to the range: 11 is too large (2), 0 too small (3), and 10 passes. A failed
// check empties the box before the next text is set.
TEST_F(SmartEditTest, NumberRangeIsCheckedOnLeaving) {
    edit->SetCheckKind(ckNumber);
    edit->SetMinNumber(1);
    edit->SetMaxNumber(10);
    edit->setText("11");
    Leave();
    EXPECT_EQ(edit->text(), "");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].code, 2);
    EXPECT_EQ(reported[0].message, "金額的數值過大.");

    edit->setText("0");
    Leave();
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(edit->LastError(), 3);
    EXPECT_EQ(reported.back().message, "金額的數值過小.");

    // A passed check sets LastError back to 0 and reports nothing, so the count stays at 2.
    edit->setText("10");
    Leave();
    EXPECT_EQ(edit->LastError(), 0);
    EXPECT_EQ(edit->text(), "10");
    EXPECT_EQ(reported.size(), 2u);
}

TEST_F(SmartEditTest, TextThatIsNoNumberBecomesTheMinimum) {
    edit->SetCheckKind(ckNumber);
    edit->SetPercision(2);
    edit->SetMinNumber(1);
    edit->SetMaxNumber(10);
    // A lone stop passes the filter when decimals are allowed, but it is no number. The check
    // gives 4 and puts the minimum in the box instead of emptying it.
    EXPECT_EQ(Check("."), 4);
    EXPECT_EQ(edit->text(), "1");
    EXPECT_EQ(edit->ErrorMessage(4), "金額必須為數值資料.");

    // Without a parent the filter leaves the letter in, so it reaches the check. The minimum is
    // written with its decimals.
    TSmartEdit alone;
    alone.SetCheckKind(ckNumber);
    alone.SetMinNumber(1.5);
    alone.SetMaxNumber(10);
    alone.setText("x");
    EXPECT_EQ(alone.CheckInput(), 4);
    EXPECT_EQ(alone.text(), "1.5");
}

TEST_F(SmartEditTest, NumberWithoutRangeTakesAnyDigits) {
    edit->SetCheckKind(ckNumber);
    // With no limits set there is no range to break, even for a value beyond 32 bits.
    EXPECT_EQ(Check("99999999999999"), 0);
    EXPECT_EQ(Check("0"), 0);
    EXPECT_EQ(edit->text(), "0");
}

TEST_F(SmartEditTest, RequiredTextOfSpacesIsMissing) {
    edit->SetRequired(true);
    // Spaces alone count as no data when the field is required, and as valid when it is not.
    edit->setText("   ");
    Leave();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].code, 1);
    EXPECT_EQ(reported[0].message, "金額必須輸入資料.");
    edit->SetRequired(false);
    EXPECT_EQ(Check("  "), 0);
}

TEST_F(SmartEditTest, SpacesAreRemovedFromTheBoxExceptForPlainText) {
    EXPECT_EQ(Check("a b"), 0);
    EXPECT_EQ(edit->text(), "a b");
    edit->SetCheckKind(ckEMail);
    // Spaces inside the address go as well as those at the ends, and the box keeps the shortened
    // text.
    EXPECT_EQ(Check(" user @ example.com "), 0);
    EXPECT_EQ(edit->text(), "user@example.com");
}

// One sign with text on both sides is not enough: "a@b" fails, while "ab@c" with one more
// character passes.
TEST_F(SmartEditTest, EMailNeedsOneAtBetweenNameAndDomain) {
    ExpectChecks(ckEMail, {{"ab@c", 0}, {"user@example.com.tw", 0}, {"王小明@ovex.tw", 0}});
    ExpectChecks(ckEMail, {{"a@b", 7}, {"abcd", 7}, {"@abc", 7}, {"abc@", 7}, {"a@b@c", 7}, {"@@@@", 7}});
    EXPECT_EQ(edit->ErrorMessage(7), "金額格式錯誤.");
}

// For the check sum A counts as 10, giving 1*1 + 0*9; the digits follow with weights 8 down to 1,
// and the last is added as it is. A123456789 gives 130, divisible by 10, while a final 8 gives 129
// and fails. Among the dates, 20150229 fails because 2015 is no leap year, and 20161301 for its
// month 13.
TEST_F(SmartEditTest, IdentificationNumbers) {
    // National ID numbers: a capital letter, then the check sum decides.
    ExpectChecks(ckIDN, {{"A123456789", 0},
                         {"F131104093", 0},
                         {"A123456788", 5},
                         {"a123456789", 5},
                         {"A12345678", 5},
                         {"A1234567X9", 5}});
    // Any digit may follow the letter, and what follows the tenth character
    // is not looked at.
    ExpectChecks(ckIDN, {{"A300000005", 0}, {"A300000004", 5}, {"A123456789XY", 0}});
    // Mainland-area persons: 9, then six or nine more digits.
    ExpectChecks(ckIDN,
                 {{"9123456", 0}, {"9123456789", 0}, {"912345", 5}, {"91234567", 5}, {"912345678X", 5}});
    // Ten characters beginning with a real date yyyymmdd, whatever follows.
    ExpectChecks(ckIDN, {{"20160229AB", 0},
                         {"2016022912", 0},
                         {"20150229AB", 5},
                         {"20161301AB", 5},
                         {"20160229A", 5},
                         {"-016022912", 5}});
    EXPECT_EQ(edit->ErrorMessage(5), "金額檢查錯誤.");
}

// The digits are multiplied by 1, 2, 1, 2, 1, 2, 4, 1 and the digits of each product are added up.
// 04595257 gives 0+8+5+9+5+4+2+7 = 40 and passes. 10458574 gives 29, which passes only through its
// seventh digit 7, as 29 less 9 is 20; 10458570 gives 25, then 16, and fails both ways.
TEST_F(SmartEditTest, BusinessNumbers) {
    ExpectChecks(ckBAN, {{"04595257", 0},
                         {"22099131", 0},
                         {"10458570", 6},
                         {"22345677", 6},
                         {"0459525", 6},
                         {"0459525A", 6}});
    // A seventh digit 7 also passes when the total less 9 is divisible by 10.
    ExpectChecks(ckBAN, {{"10458574", 0}, {"12345675", 0}});
    // Characters after the eighth are not looked at.
    ExpectChecks(ckBAN, {{"04595257X", 0}, {"104585709", 6}});
    EXPECT_EQ(edit->ErrorMessage(6), "金額檢查錯誤.");
}

TEST_F(SmartEditTest, OwnCheckRunsOnlyAfterTheBuiltInOnePassed) {
    edit->SetCheckKind(ckBAN);
    int ownChecks = 0;
    // The handler answers through errorNo, and its value becomes both LastError and the reported
    // code. No text belongs to 42, so the message is empty.
    edit->OnCheck = [&](TSmartEdit&, int& errorNo) {
        ++ownChecks;
        errorNo = 42;
    };
    edit->setText("10458570");
    Leave();
    EXPECT_EQ(ownChecks, 0);
    EXPECT_EQ(reported.back().code, 6);

    edit->setText("04595257");
    Leave();
    EXPECT_EQ(ownChecks, 1);
    EXPECT_EQ(edit->LastError(), 42);
    EXPECT_EQ(reported.back().code, 42);
    EXPECT_EQ(reported.back().message, "");
}

TEST_F(SmartEditTest, LeavingTheWindowIsNoLeavingOfTheBox) {
    // The box is required and empty, so a check would have reported code 1.
    edit->SetRequired(true);
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(edit, &out);
    EXPECT_TRUE(reported.empty());
}

TEST_F(SmartEditTest, HistoryCompletesTypedText) {
    edit->SetHistoryList({"ABC", "ABD", "XYZ"});
    edit->SetHistoryHint(true);
    // The first entry that begins with the typed text completes it, and the added part is selected
    // so that the next key replaces it. B turns "A[BC]" into "AB[C]", then D replaces the C and
    // gives "ABD" with nothing left to select.
    TypeText(edit, "A");
    EXPECT_EQ(edit->text(), "ABC");
    EXPECT_EQ(edit->selectedText(), "BC");
    TypeText(edit, "BD");
    EXPECT_EQ(edit->text(), "ABD");
    EXPECT_FALSE(edit->hasSelectedText());
    edit->clear();
    TypeText(edit, "Q");
    EXPECT_EQ(edit->text(), "Q");

    edit->SetHistoryHint(false);
    edit->clear();
    TypeText(edit, "X");
    EXPECT_EQ(edit->text(), "X");
}

TEST_F(SmartEditTest, ReadOnlyDisplayMode) {
    edit->SetCheckKind(ckNumber);
    const QColor normal = edit->palette().color(QPalette::Base);
    // An empty number shows "0" while read-only and is empty again afterwards. Tab passes the box
    // by, but a click can still focus it.
    edit->SetDataReadOnly(true);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_EQ(edit->text(), "0");
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(0, 255, 255));
    EXPECT_EQ(edit->focusPolicy(), Qt::ClickFocus);
    edit->SetDataReadOnly(false);
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(edit->palette().color(QPalette::Base), normal);
    EXPECT_EQ(edit->focusPolicy(), Qt::StrongFocus);
}

// Text set before the kind is lost, so callers must choose the kind first.
TEST_F(SmartEditTest, NewCheckKindEmptiesTheText) {
    edit->setText("abc");
    edit->SetCheckKind(ckIDN);
    EXPECT_EQ(edit->text(), "");
}

// The middle box starts with the focus, so there is a neighbour to move to on either side.
class SmartEditFocusTest : public ::testing::Test {
protected:
    QWidget form;
    TSmartEdit* first = new TSmartEdit(&form);
    TSmartEdit* second = new TSmartEdit(&form);
    TSmartEdit* third = new TSmartEdit(&form);

    void SetUp() override {
        auto* layout = new QVBoxLayout(&form);
        for (QWidget* w : {first, second, third})
            layout->addWidget(w);
        form.show();
        QApplication::setActiveWindow(&form);
        second->setFocus();
        QApplication::processEvents();
        // A fatal failure here keeps the test body from running on a window without focus.
        ASSERT_EQ(QApplication::focusWidget(), second);
    }
};

TEST_F(SmartEditFocusTest, EnterMovesToTheNextBox) {
    second->setText("x");
    // The move is queued: focus stays put while the key is handled and changes once processEvents
    // runs.
    SendKey(second, Qt::Key_Return, "\r");
    EXPECT_EQ(QApplication::focusWidget(), second) << "moved only once the key is done";
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), third);
}

TEST_F(SmartEditFocusTest, BackspaceInAnEmptyBoxMovesBack) {
    second->setText("x");
    // This key still has a character to delete, so it must not move the focus; the next one finds
    // the box empty and does.
    SendKey(second, Qt::Key_Backspace, "\b");
    QApplication::processEvents();
    EXPECT_EQ(second->text(), "");
    EXPECT_EQ(QApplication::focusWidget(), second);
    SendKey(second, Qt::Key_Backspace, "\b");
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), first);
}
