// The bound code combo box, the bound date edit and the action button over
// a real record set.
#include "KernelTestSupport.h"
#include "recordmodel/widgets/JDBBitBtn.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBDateEdit.h"

#include <QDialog>

namespace {

// SALE_DATE and YEAR are narrower than the seven digits of a full date, which the narrow field
// test relies on. The dates are right-aligned and filled with '0', so an empty date is stored as
// zeros and not as blanks.
const FieldDecl kItemFields[] = {
    {"BANK_TP", 1, ftString, paLeft, ' ', -1, false, true, "金融機構別"},
    {"GET_DATE", 7, ftString, paRight, '0', -1, false, true, "取得日期"},
    {"SALE_DATE", 6, ftString, paRight, '0', -1, false, true, "出售日期"},
    {"YEAR", 3, ftString, paRight, '0', -1, false, true, "年度"},
};
const RecordFormatDecl kItemFormat{"Item", kItemFields};

class Controls : public testing::Test {
protected:
    // The one record is posted before the panel gets the set, so controls bound later find B and
    // 1050518 to load. SALE_DATE and YEAR stay unset. The form is not shown here; a test or
    // derived fixture that needs focus or visibility calls ShowActive itself.
    void SetUp() override {
        set.LoadFormat(kItemFormat);
        set.Open();
        set.Append();
        set.SetFieldAsString("BANK_TP", "B");
        set.SetFieldAsString("GET_DATE", "1050518");
        set.Post();
        form.resize(500, 300);
        panel = new TJDBMemoryParsingPanel(&form);
        panel->resize(500, 300);
        panel->SetMemoryParsing(&set);
    }

    ScopedScriptedUserInterface ui;
    // Declared before the form because members are destroyed in reverse order: the panel, a child
    // of the form, goes while the set it points to still exists.
    TMemoryParsing set;
    QDialog form;
    TJDBMemoryParsingPanel* panel;
};

class CodeCombo : public Controls {
protected:
    void SetUp() override {
        Controls::SetUp();
        combo = new TJDBCodeComboBox(panel);
        combo->SetCodeIDList({"B", "C", "F"});
        // Four names for three codes: the last name has no code, which the picking test needs.
        combo->SetCodeNameList({QString::fromUtf8("銀行"), QString::fromUtf8("信用合作社"),
                                QString::fromUtf8("農漁會"), QString::fromUtf8("其他")});
        combo->SetJDBDataField("BANK_TP");
        // Hooked up after the field is bound, so a change reported during binding itself would not
        // be recorded.
        combo->OnChange = [this](QWidget* part) { changes.push_back(part); };
        ShowActive(form);
    }

    TJDBCodeComboBox* combo;
    std::vector<QWidget*> changes;
};

TEST_F(CodeCombo, LoadsTheCodeAndShowsItsName) {
    EXPECT_EQ(combo->GetCode(), "B");
    EXPECT_EQ(combo->GetCodeName(), QString::fromUtf8("銀行"));
    EXPECT_TRUE(changes.empty());
}

TEST_F(CodeCombo, TypingACodeSelectsItsNameAndWritesTheCodeBack) {
    combo->CodePart()->setFocus();
    // Clearing may report a change of its own, so the test looks at the last entry of changes and
    // not at their number.
    combo->CodePart()->clear();
    // The typed letter is upper-cased before the lookup, and the caret must still stand behind it.
    TypeText("f");
    EXPECT_EQ(combo->CodePart()->text(), "F");
    EXPECT_EQ(combo->CodePart()->cursorPosition(), 1);
    EXPECT_EQ(combo->GetCodeName(), QString::fromUtf8("農漁會"));
    EXPECT_EQ(changes.back(), combo->CodePart());
    EXPECT_TRUE(panel->UpdateRecord());
    EXPECT_EQ(set.GetFieldAsString("BANK_TP"), "F");
}

TEST_F(CodeCombo, PickingANamePutsItsCode) {
    combo->NamePart()->setCurrentIndex(1);
    // QComboBox sends activated only for a choice by the user, not for setCurrentIndex, so the
    // test emits it to play the user's pick.
    emit combo->NamePart()->activated(1);
    EXPECT_EQ(combo->GetCode(), "C");
    EXPECT_EQ(changes.back(), combo->NamePart());
    // A name without a code leaves the code as it is.
    combo->NamePart()->setCurrentIndex(3);
    emit combo->NamePart()->activated(3);
    EXPECT_EQ(combo->GetCode(), "C");
}

TEST_F(CodeCombo, ACodeNotInTheListFailsWithItsText) {
    combo->SetCode("X");
    EXPECT_EQ(combo->GetCodeName(), "");
    // CheckData returns true when the data is wrong, and leaves the reason in the panel's
    // ErrorText.
    EXPECT_TRUE(combo->CheckData());
    EXPECT_EQ(panel->ErrorText, "[金融機構別]資料錯誤, 請重新輸入.");
    // The same failed check stops the whole update: the message is shown to the user and the
    // record keeps B.
    EXPECT_FALSE(panel->UpdateRecord());
    EXPECT_EQ(ui->messages.back().text, "[金融機構別]資料錯誤, 請重新輸入.");
    EXPECT_EQ(set.GetFieldAsString("BANK_TP"), "B");
    combo->MustInCodes = false;
    EXPECT_FALSE(combo->CheckData());
    // With MustInCodes still off, only CheckEmpty can make the empty code fail.
    combo->SetCode("");
    combo->CheckEmpty = true;
    EXPECT_TRUE(combo->CheckData());
    EXPECT_EQ(panel->ErrorText, "[金融機構別]不可為空白, 請重新輸入！");
}

TEST_F(CodeCombo, ClearingEmptiesTheCodeAndTheName) {
    // Starts from an empty list, so that whatever is recorded afterwards comes from ClearData.
    changes.clear();
    panel->ClearData();
    EXPECT_EQ(combo->GetCode(), "");
    EXPECT_EQ(combo->NamePart()->currentIndex(), -1);
    EXPECT_FALSE(changes.empty());
}

TEST_F(CodeCombo, WithoutEditWidthTheListFillsTheControl) {
    combo->SetEditWidth(0);
    EXPECT_FALSE(combo->CodePart()->isVisible());
    // The list takes the full width but for one pixel at the left edge.
    EXPECT_EQ(combo->NamePart()->geometry().left(), 1);
    EXPECT_EQ(combo->NamePart()->width(), combo->width() - 1);
    EXPECT_TRUE(combo->NamePart()->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(combo->CodePart()->focusPolicy() & Qt::TabFocus);
    // Focus given to the control as a whole has to reach the part that is still visible.
    combo->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), combo->NamePart());
}

// A read-only code part is a Tab stop only where the form asks for it, and
// stays one through the resizes and font changes that lay the parts out
// again; Tab coming to the control stops at each of its stops in turn.
TEST_F(CodeCombo, AReadOnlyCodePartIsATabStopOnlyWhenAsked) {
    auto* before = new QLineEdit(panel);
    before->setObjectName("before");
    before->move(0, 100);
    before->show();
    QWidget::setTabOrder(before, combo);
    struct Case {
        bool readOnly, askedToStop, codeStops;
    };
    // An editable code part is a stop without being asked for; a read-only one is a stop only in
    // the last case.
    for (Case c : {Case{false, false, true}, Case{true, false, false}, Case{true, true, true}}) {
        SCOPED_TRACE(testing::Message() << "read-only " << c.readOnly << ", asked " << c.askedToStop);
        combo->SetReadOnlyCodeTabStop(c.askedToStop);
        combo->SetEditReadOnly(c.readOnly);
        combo->resize(combo->width() + 10, combo->height());
        QFont font = combo->font();
        // pixelSize() is -1 for a font sized in points, so a fixed 15 is used then. Otherwise the
        // size grows by one, which makes the font differ in each round.
        font.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() + 1 : 15);
        combo->setFont(font);
        EXPECT_EQ(bool(combo->CodePart()->focusPolicy() & Qt::TabFocus), c.codeStops);
        EXPECT_TRUE(combo->NamePart()->focusPolicy() & Qt::TabFocus);
        // Every round starts from the same widget, so the stops of one case do not depend on where
        // the last one ended.
        before->setFocus(Qt::TabFocusReason);
        std::vector<QWidget*> stops;
        for (int i = 0; i < 2; ++i) {
            // The key goes to whichever widget has the focus now, since the first Tab has already
            // moved it.
            PressShortcutKey(QApplication::focusWidget(), Qt::Key_Tab, Qt::NoModifier);
            stops.push_back(QApplication::focusWidget());
        }
        // With both stops the two Tabs reach the code and then the name. Without the code stop,
        // the first reaches the name and the second wraps round to the edit before the combo,
        // which holds only while the form has no further Tab stops.
        const std::vector<QWidget*> expected =
            c.codeStops ? std::vector<QWidget*>{combo->CodePart(), combo->NamePart()}
                        : std::vector<QWidget*>{combo->NamePart(), before};
        EXPECT_EQ(stops, expected);
        if (c.readOnly && c.askedToStop) {
            combo->CodePart()->setFocus(Qt::TabFocusReason);
            SaveScreenshot(form, "code-combo", "read_only_code_focused");
        }
    }
}

TEST_F(CodeCombo, LeavingForAnotherKernelChecksToo) {
    // A second panel on the same form, so that its probe control belongs to another kernel than
    // the combo.
    auto* other = new TJDBMemoryParsingPanel(&form);
    other->move(0, 200);
    auto* edit = new TProbeControl(other, "o");
    other->show();
    edit->show();
    combo->CheckAlways = true;
    std::vector<std::string> warnings;
    panel->OnWarning = [&](QWidget*, const std::string& text) { warnings.push_back(text); };
    combo->CodePart()->setFocus();
    combo->SetCode("X");
    // Going from the code part to the name part stays inside the control, so the wrong code X must
    // not be reported yet.
    combo->NamePart()->setFocus();
    EXPECT_TRUE(warnings.empty());
    // Now the focus leaves for the other kernel, and the check gives exactly one warning.
    edit->setFocus();
    EXPECT_EQ(warnings, (std::vector<std::string>{"[金融機構別]資料錯誤, 請重新輸入."}));
}

class DateField : public Controls {
protected:
    // Chooses the date parts before binding, so that the first load from the field already uses
    // them. By default all three parts are used.
    TJDBDateEdit* Make(const char* field, TUseDateItems used = {udiYear, udiMonth, udiDay}) {
        auto* date = new TJDBDateEdit(panel);
        date->SetUseDateItem(used);
        date->SetJDBDataField(field);
        return date;
    }
};

TEST_F(DateField, LoadsAndChecksTheDate) {
    auto* date = Make("GET_DATE");
    EXPECT_EQ(date->DateYear(), 105);
    EXPECT_EQ(date->DateMonth(), 5);
    EXPECT_EQ(date->DateDay(), 18);
    // Years are counted from 1911: 105 is 2016, a leap year with a 29 February, while 106 is 2017
    // and has none.
    date->SetDateText("1050229");
    EXPECT_FALSE(date->CheckData());
    date->SetDateText("1060229");
    EXPECT_TRUE(date->CheckData());
    EXPECT_EQ(panel->ErrorText, "[取得日期]格式錯誤, 請重新輸入！");
    date->CheckValidData = false;
    EXPECT_FALSE(date->CheckData());
    // An empty date is not a wrong date; it fails only once CheckEmpty is on.
    date->SetDateText("");
    EXPECT_FALSE(date->CheckData());
    date->CheckEmpty = true;
    EXPECT_TRUE(date->CheckData());
    EXPECT_EQ(panel->ErrorText, "[取得日期]不可為空白, 請重新輸入！");
}

TEST_F(DateField, WritesTheLastDigitsIntoANarrowField) {
    auto* sale = Make("SALE_DATE");
    auto* year = Make("YEAR", {udiYear});
    year->CheckValidData = false; // a year alone is no calendar date
    auto* empty = Make("GET_DATE");
    sale->SetDateText("1050518");
    // Month and day are zeros because this edit uses the year alone.
    year->SetDateText("1050000");
    empty->SetDateText("");
    EXPECT_TRUE(panel->UpdateRecord());
    // The six characters of the field take the end of 1050518, so the first digit of the year is
    // lost.
    EXPECT_EQ(set.FieldByName("SALE_DATE").GetRawText(), "050518");
    // The year edit writes 105 and not 000, the end of its seven digit text, so the unused month
    // and day are left out before the value is fitted to the field.
    EXPECT_EQ(set.FieldByName("YEAR").GetRawText(), "105");
    EXPECT_EQ(set.FieldByName("GET_DATE").GetRawText(), "0000000");
    EXPECT_EQ(year->DateYear(), 105);
}

TEST_F(DateField, QueryDropsLeadingAndTrailingZeros) {
    auto* date = Make("GET_DATE");
    date->SetDateText("1051020");
    // Empties the criteria first, so that the lines compared below come from this broadcast alone.
    panel->ClearCriteria();
    panel->Broadcast(JDB_QUERYDATA);
    // The final zero of 1051020 is gone and the zeros inside stay, which leaves 105102.
    EXPECT_EQ(panel->Criteria().Lines(), (std::vector<std::string>{"GET_DATE=105102"}));
}

class Button : public Controls {};

TEST_F(Button, EnablesItselfFromTheKernelState) {
    auto* append = new TJDBBitBtn(panel, cbkAppend);
    auto* remove = new TJDBBitBtn(panel, cbkDelete);
    auto* custom = new TJDBBitBtn(panel, cbkCustom);
    // Brings buttons created after the panel was bound up to date with the state of the set.
    panel->RefreshState();
    EXPECT_TRUE(append->isEnabled());
    EXPECT_TRUE(remove->isEnabled());
    // The only record goes, so there is nothing left to delete; the button follows without a call
    // to RefreshState.
    set.Delete();
    EXPECT_FALSE(remove->isEnabled());
    set.Close();
    panel->RefreshState();
    EXPECT_FALSE(append->isEnabled());
    EXPECT_TRUE(custom->isEnabled());
    // Set while the set is closed, so that it opens read-only and appending stays disabled
    // although it is open.
    set.SetReadOnly(true);
    set.Open();
    EXPECT_FALSE(append->isEnabled());
    // The button keeps this switch apart from the kernel state and is enabled only when both allow
    // it. Reopening the set for writing therefore does not enable it until SetEnabled(true).
    append->SetEnabled(false);
    set.Close();
    set.SetReadOnly(false);
    set.Open();
    EXPECT_FALSE(append->isEnabled());
    append->SetEnabled(true);
    EXPECT_TRUE(append->isEnabled());
}

TEST_F(Button, ClearShowCaptionFollowsTheScreen) {
    auto* clear = new TJDBBitBtn(panel, cbkClearShow);
    EXPECT_EQ(clear->text(), QString::fromUtf8("清除"));
    // One button does both actions: the first click clears the screen and turns the caption into
    // the one for showing, and the second click turns it back.
    clear->click();
    EXPECT_TRUE(panel->ClearedScreen());
    EXPECT_EQ(clear->text(), QString::fromUtf8("顯示"));
    clear->click();
    EXPECT_EQ(clear->text(), QString::fromUtf8("清除"));
}

TEST_F(Button, BeforeClickMayStopTheActionButAfterClickStillFires) {
    auto* append = new TJDBBitBtn(panel, cbkAppend);
    std::vector<std::string> events;
    append->BeforeClick = [&](TJDBBitBtn*, TJDBBitBtnKind kind, bool& can) {
        events.push_back("before" + std::to_string(kind));
        // Passed by reference: false cancels the append, so the count stays at 1, but not the
        // AfterClick call.
        can = false;
    };
    append->AfterClick = [&](TJDBBitBtn*, TJDBBitBtnKind) { events.push_back("after"); };
    append->click();
    // The 0 is the numeric value of cbkAppend as written by std::to_string, so reordering the
    // enumeration changes this text.
    EXPECT_EQ(events, (std::vector<std::string>{"before0", "after"}));
    EXPECT_EQ(set.GetRecordCount(), 1);
}

TEST_F(Button, CustomKeepsItsCaptionAndQueryShowsItsMode) {
    // Made without a kind, it behaves as a custom button: the click only reaches OnClick, and the
    // caption is not replaced.
    auto* custom = new TJDBBitBtn(panel);
    custom->SetCaption("自訂");
    int clicks = 0;
    custom->OnClick = [&](TJDBBitBtn*) { ++clicks; };
    custom->click();
    EXPECT_EQ(custom->text(), QString::fromUtf8("自訂"));
    EXPECT_EQ(clicks, 1);
    auto* query = new TJDBBitBtn(panel, cbkQuery);
    query->click();
    EXPECT_TRUE(panel->QueryMode());
    EXPECT_TRUE(query->QueryLook());
    // The second click leaves query mode again, and the look of the button goes with it.
    query->click();
    EXPECT_FALSE(query->QueryLook());
}

TEST_F(Button, QuitClosesTheForm) {
    // The form has to be visible first, or the check at the end would pass without the click
    // closing anything.
    ShowActive(form);
    auto* quit = new TJDBBitBtn(panel, cbkQuit);
    EXPECT_EQ(quit->ModalResult, mrAbort);
    quit->click();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(Button, GlyphsAreDrawnForEveryKind) {
    // Relies on cbkCustom coming last in the enumeration: a kind added before it is covered by
    // itself, one added after it is not.
    for (int kind = cbkAppend; kind < cbkCustom; ++kind) {
        QIcon icon = JDBButtonGlyph(static_cast<TJDBBitBtnKind>(kind));
        QImage normal = icon.pixmap(14, 13).toImage();
        QImage disabled = icon.pixmap(QSize(14, 13), QIcon::Disabled).toImage();
        ASSERT_FALSE(normal.isNull()) << kind;
        EXPECT_NE(normal, disabled) << kind;
        bool drawn = false;
        // Both loops stop at the first pixel that is not fully transparent, as one is enough to
        // show that something was drawn.
        for (int y = 0; y < 13 && !drawn; ++y)
            for (int x = 0; x < 14 && !drawn; ++x)
                drawn = qAlpha(normal.pixel(x, y)) != 0;
        EXPECT_TRUE(drawn) << kind;
        // Asks for the glyph a second time, since repeated calls must give the same picture.
        EXPECT_EQ(JDBButtonGlyph(static_cast<TJDBBitBtnKind>(kind)).pixmap(14, 13).toImage(), normal)
            << "the same glyph again " << kind;
    }
    EXPECT_TRUE(JDBButtonGlyph(cbkCustom).isNull());
}

} // namespace
