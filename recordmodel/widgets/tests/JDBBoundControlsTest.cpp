// The bound controls over a real record set: loading, writing back,
// clearing, criteria, checks, and the check when the focus leaves.
#include "KernelTestSupport.h"
#include "recordmodel/widgets/JDBBitBtn.h"
#include "recordmodel/widgets/JDBCaption.h"
#include "recordmodel/widgets/JDBCheckBox.h"
#include "recordmodel/widgets/JDBComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBLabel.h"
#include "recordmodel/widgets/JDBRadioButton.h"
#include "recordmodel/widgets/JDBWarn.h"

namespace {

// Tests the bound controls singly or in small groups against one stored record. A value travels
// from the record set to the controls on binding, Post or ResetData, back to the record on
// UpdateRecord, and into criteria lines in query mode. The fixture attaches the record set to the
// panel first, and the tests then create their controls on that panel, which they share for its
// error text, criteria and warnings. Record text is in code page 950 while the expectations are
// UTF-8, so strings are converted on the way in and out.
const FieldDecl kFormFields[] = {
    {"NAME", 10, ftString, paLeft, ' ', -1, false, true, "本人姓名"},
    {"AMT", 12, ftCurrency, paRight, '0', 0, false, true, "金額"},
    {"RATE", 8, ftFloat, paRight, '0', 2, false, true, "比率"},
    {"CNT", 10, ftInteger, paRight, '0', -1, false, true, "人數"},
    {"FLAG", 1, ftString, paLeft, ' ', -1, false, true, "註記"},
    {"SEX", 1, ftString, paLeft, ' ', -1, false, true, "性別"},
    {"LIVE", 1, ftString, paLeft, ' ', -1, false, true, "同居"},
    {"TITLE", 8, ftString, paLeft, ' ', -1, false, true, "稱謂"},
};
const RecordFormatDecl kFormFormat{"Form", kFormFields};

class Bound : public testing::Test {
protected:
    // The record is posted before the panel gets the set, so a control made later finds a current
    // record to load. RATE and LIVE are left unset; tests that need a value in LIVE store one
    // themselves.
    void SetUp() override {
        set.LoadFormat(kFormFormat);
        set.Open();
        set.Append();
        set.SetFieldAsString("NAME", Utf8ToCp950("王小明"));
        set.SetFieldAsString("AMT", "1234");
        set.SetFieldAsString("CNT", "3");
        set.SetFieldAsString("FLAG", "Y");
        set.SetFieldAsString("SEX", "F");
        set.SetFieldAsString("TITLE", Utf8ToCp950("長女"));
        set.Post();
        form.resize(500, 400);
        panel = new TJDBMemoryParsingPanel(&form);
        panel->resize(500, 400);
        panel->SetMemoryParsing(&set);
    }

    // Binding can load the field at once, before the test has set styles, items or checked values.
    // Tests that set these afterwards call ResetData or post the record again to have the value
    // matched anew.
    template <class T> T* Make(const std::string& field) {
        auto* c = new T(panel);
        c->SetJDBDataField(field);
        return c;
    }
    // Reads the record set and not the control, so a match after UpdateRecord proves that the
    // value was written back.
    std::string Field(const char* name) { return Cp950ToUtf8(set.GetFieldAsString(name)); }

    ScopedScriptedUserInterface ui;
    // Must outlive the controls, which form destroys through its panel; members are destroyed in
    // reverse order, so it stays declared above form.
    TMemoryParsing set;
    QWidget form;
    TJDBMemoryParsingPanel* panel;
};

TEST_F(Bound, LabelShowsItsFieldAndWritesNothingBack) {
    auto* label = Make<TJDBLabel>("AMT");
    EXPECT_EQ(label->text(), "1234");
    // The handler changes the shown text through its reference argument. The field keeps 1234,
    // because a label takes no part in UpdateRecord.
    label->OnResetData = [](QWidget*, const std::string&, std::string& v) { v = "1,234"; };
    label->ResetData();
    EXPECT_EQ(label->text(), "1,234");
    EXPECT_TRUE(panel->UpdateRecord());
    EXPECT_EQ(Field("AMT"), "1234");
    panel->ClearData();
    // The handler is still installed and would give 1,234 again, so the empty text shows that
    // clearing does not pass through it.
    EXPECT_EQ(label->text(), "");
}

TEST_F(Bound, CheckBoxMapsItsThreeTexts) {
    auto* box = Make<TJDBCheckBox>("FLAG");
    box->SetStateCheckedValue("Y");
    box->SetStateUncheckedValue("N");
    EXPECT_EQ(box->checkState(), Qt::Checked);
    int clicks = 0;
    box->OnClick = [&](TJDBCheckBox*) { ++clicks; };
    // Post alone carries the new value to the box. The click count stays 0, since a state that
    // comes from the record is not reported as a click.
    set.SetFieldAsString("FLAG", "N");
    set.Post();
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    EXPECT_EQ(clicks, 0);
    // Grayed text without AllowGrayed: the default state.
    box->SetStateGrayedValue("?");
    box->SetDefaultState(Qt::Checked);
    set.SetFieldAsString("FLAG", "?");
    set.Post();
    EXPECT_EQ(box->checkState(), Qt::Checked);
    box->setCheckState(Qt::Unchecked);
    // Exactly one click: the change made by the test counts, while the fall back to the default
    // state during the load before it did not.
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(panel->UpdateRecord());
    EXPECT_EQ(Field("FLAG"), "N");
    panel->ClearData();
    EXPECT_EQ(box->checkState(), Qt::Checked);
    // ClearData goes back to the default state, Checked. As the box was unchecked, this is a
    // change, and unlike a load from the record it does raise OnClick.
    EXPECT_EQ(clicks, 2);
}

TEST_F(Bound, CheckBoxWithEmptyTextsIsCheckedByAnEmptyField) {
    set.SetFieldAsString("FLAG", "");
    set.Post();
    // No text is set for any state, so the empty field would fit all three. The result shows that
    // the checked text wins.
    auto* box = Make<TJDBCheckBox>("FLAG");
    EXPECT_EQ(box->checkState(), Qt::Checked);
    box->SetAllowGrayed(true);
    box->setCheckState(Qt::PartiallyChecked);
    box->SetAllowGrayed(false);
    EXPECT_EQ(box->Text(), "");
}

TEST_F(Bound, TwoRadioGroupsOnOneParent) {
    // All four buttons share the panel as parent, so the parent cannot tell the groups apart; the
    // bound field does.
    auto* female = Make<TJDBRadioButton>("SEX");
    female->SetStateCheckedValue("F");
    auto* male = Make<TJDBRadioButton>("SEX");
    male->SetStateCheckedValue("M");
    male->SetDefaultChecked(true);
    auto* lives = Make<TJDBRadioButton>("LIVE");
    lives->SetStateCheckedValue("Y");
    auto* apart = Make<TJDBRadioButton>("LIVE");
    apart->SetStateCheckedValue("N");
    // The checked values were set after binding, so the record has to be matched against them
    // again.
    panel->ResetData();
    EXPECT_TRUE(female->Checked());
    EXPECT_FALSE(male->Checked());
    // No LIVE value matches and the group has no default: nothing checked.
    EXPECT_FALSE(lives->Checked());
    EXPECT_FALSE(apart->Checked());
    // Checking in one group leaves the other alone.
    lives->click();
    EXPECT_TRUE(lives->Checked());
    male->click();
    EXPECT_TRUE(male->Checked());
    EXPECT_FALSE(female->Checked());
    EXPECT_TRUE(lives->Checked());
    male->click(); // a click never unchecks
    EXPECT_TRUE(male->Checked());
    EXPECT_TRUE(panel->UpdateRecord());
    EXPECT_EQ(Field("SEX"), "M");
    EXPECT_EQ(Field("LIVE"), "Y");
    // An unknown value checks the group's default.
    set.SetFieldAsString("SEX", "X");
    set.Post();
    EXPECT_TRUE(male->Checked());
    EXPECT_FALSE(female->Checked());
    // Clearing checks the default of the SEX group, but leaves the LIVE group without a checked
    // button because it has no default.
    panel->ClearData();
    EXPECT_TRUE(male->Checked());
    EXPECT_FALSE(lives->Checked());
}

// A 是/否 group is one Tab stop, its checked button (the first while none
// is); the arrow keys move in the group, round its ends, and check.
TEST_F(Bound, RadioGroupIsOneTabStopAndArrowsMoveInIt) {
    // The question mark equals neither checked value, so the group starts with no button checked.
    set.SetFieldAsString("LIVE", "?");
    set.Post();
    auto* yes = Make<TJDBRadioButton>("LIVE");
    yes->setObjectName("rbYes");
    yes->setGeometry(10, 10, 60, 22);
    yes->SetStateCheckedValue("Y");
    auto* no = Make<TJDBRadioButton>("LIVE");
    no->setObjectName("rbNo");
    no->setGeometry(80, 10, 60, 22);
    no->SetStateCheckedValue("N");
    panel->ResetData();
    ShowActive(form);
    EXPECT_EQ(FocusChain(form), std::vector<std::string>{"rbYes"}) << "none checked: the first is the stop";

    set.SetFieldAsString("LIVE", "N");
    set.Post();
    ASSERT_TRUE(no->Checked());
    EXPECT_EQ(FocusChain(form), std::vector<std::string>{"rbNo"});
    int clicks = 0;
    no->OnClick = yes->OnClick = [&](TJDBRadioButton*) { ++clicks; };
    no->setFocus(Qt::TabFocusReason);
    // Focus starts on the second button. The first Left goes to yes, the next wraps round the
    // start to no, and Right wraps past the end to yes; Down and Up then do the same as Right and
    // Left.
    const struct {
        int key;
        TJDBRadioButton* lands;
    } steps[] = {{Qt::Key_Left, yes}, {Qt::Key_Left, no}, {Qt::Key_Right, yes}, {Qt::Key_Down, no}, {Qt::Key_Up, yes}};
    for (const auto& step : steps) {
        PressKey(step.key);
        EXPECT_EQ(QApplication::focusWidget(), step.lands) << step.key;
        EXPECT_TRUE(step.lands->Checked()) << step.key;
        EXPECT_EQ(FocusChain(form), std::vector<std::string>{step.lands->objectName().toStdString()});
    }
    // Five key presses give five clicks, so checking by arrow key reports itself just as a mouse
    // click would. The last step lands on yes, hence the Y stored below.
    EXPECT_EQ(clicks, 5);
    EXPECT_TRUE(panel->UpdateRecord());
    EXPECT_EQ(Field("LIVE"), "Y");
}

TEST_F(Bound, RadioGroupWithoutMatchLeavesTheFieldAlone) {
    auto* a = Make<TJDBRadioButton>("LIVE");
    a->SetStateCheckedValue("Y");
    auto* b = Make<TJDBRadioButton>("LIVE");
    b->SetStateCheckedValue("N");
    set.SetFieldAsString("LIVE", "?");
    set.Post();
    EXPECT_FALSE(a->Checked() || b->Checked());
    // With no button checked none has a value to write, so a stored value that the form does not
    // know survives an update.
    EXPECT_TRUE(panel->UpdateRecord());
    EXPECT_EQ(Field("LIVE"), "?");
    panel->SetQueryMode(true);
    // The buttons add their criteria one by one, not as a group, so the same field appears twice,
    // both times without a value.
    EXPECT_EQ(panel->Criteria().Lines(), (std::vector<std::string>{"LIVE=", "LIVE="}));
}

TEST_F(Bound, ListComboBoxWithAnUnknownValueSelectsNothingAndFailsWhenRequired) {
    auto* combo = Make<TJDBComboBox>("TITLE");
    combo->SetStyle(csDropDownList);
    combo->addItems({QString::fromUtf8("長子"), QString::fromUtf8("長女"), "Other"});
    combo->ResetData();
    EXPECT_EQ(combo->currentIndex(), 1);
    // The list holds Other with a capital, so the match ignores case, and the box shows the
    // spelling of the list.
    set.SetFieldAsString("TITLE", "other");
    set.Post();
    EXPECT_EQ(combo->currentText(), "Other");
    set.SetFieldAsString("TITLE", Utf8ToCp950("次女"));
    set.Post();
    EXPECT_EQ(combo->currentIndex(), -1);
    combo->CheckEmpty = true;
    // CheckData returns true when the check fails. The field does hold a text, but with no item
    // selected the box counts as empty.
    EXPECT_TRUE(combo->CheckData());
    EXPECT_EQ(panel->ErrorText, "[稱謂]不可為空白, 請重新輸入！");
    // Without a list style the box shows the field's text although it has no items.
    auto* editable = Make<TJDBComboBox>("NAME");
    EXPECT_EQ(Cp950ToUtf8(editable->Text()), "王小明");
}

// Only the drop-down style takes its value from the typed text; the simple
// style, which has an edit too, gives the selected item.
TEST_F(Bound, SimpleComboBoxGivesItsSelectedItem) {
    auto* combo = Make<TJDBComboBox>("TITLE");
    combo->SetStyle(csSimple);
    combo->addItems({QString::fromUtf8("長子"), QString::fromUtf8("長女")});
    combo->ResetData();
    EXPECT_EQ(combo->currentIndex(), 1);
    // Changing the edit text leaves the selected index at 1, so Text still gives 長女 and not what
    // was typed.
    combo->setEditText(QString::fromUtf8("次女"));
    EXPECT_EQ(Cp950ToUtf8(combo->Text()), "長女");
    set.SetFieldAsString("TITLE", Utf8ToCp950("次女"));
    set.Post();
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->Text(), "");
    combo->CheckEmpty = true;
    EXPECT_TRUE(combo->CheckData());
    EXPECT_EQ(panel->ErrorText, "[稱謂]不可為空白, 請重新輸入！");
}

TEST_F(Bound, EditTakesItsRulesFromTheField) {
    auto* count = Make<TJDBEdit>("CNT");
    // The limit is the field's declared width of 10. An integer field takes digits and a minus
    // sign but no Big5 characters; the currency field below also takes a decimal point.
    EXPECT_EQ(count->MaxLength(), 10);
    EXPECT_EQ(count->ValidSymbols(), "-");
    EXPECT_EQ(count->ValidTextType(), (TJDBValidTextType{ceftNumber, ceftSymbol}));
    EXPECT_EQ(count->UseBig5Type(), cubNo);
    EXPECT_EQ(count->Alignment(), Qt::AlignRight);
    auto* name = Make<TJDBEdit>("NAME");
    EXPECT_EQ(name->ValidSymbols(), std::string(DefaultValidSymbols));
    EXPECT_EQ(name->UseBig5Type(), cubAllow);
    EXPECT_EQ(name->Alignment(), Qt::AlignLeft);
    EXPECT_EQ(Cp950ToUtf8(name->Text()), "王小明");
    auto* amount = Make<TJDBEdit>("AMT");
    EXPECT_EQ(amount->ValidSymbols(), "-.");
    // The thousands separator is not among the symbols of the field, and the value comes back
    // without it.
    amount->SetText("12,345.6");
    EXPECT_EQ(amount->Text(), "12345.6");
}

TEST_F(Bound, EditChecksByFieldTypeEmptinessAndMask) {
    auto* edit = Make<TJDBEdit>("CNT");
    // With automatic rules on, binding to CNT would restrict the edit to digits and a minus sign.
    // They are turned off and everything is allowed, so that a text such as 12a reaches the check
    // itself.
    edit->SetAutoSetFormat(false);
    edit->SetValidTextType(TJDBValidTextType::All());
    edit->SetUseBig5Type(cubAllow);
    // A null error means that the text passes. Full-width spaces count as empty, but 0 does not. A
    // mask also refuses an empty text when CheckEmpty is off. In CC99 the two bytes of 王 fill CC
    // and the digits 12 fill 99.
    struct Case {
        const char* field;
        std::string text;
        bool checkEmpty;
        const char* mask;
        const char* error;
    } cases[] = {
        {"CNT", "12a", false, "", "[人數]格式錯誤, 請重新輸入！"},
        {"CNT", "", false, "", nullptr},
        {"CNT", "", true, "", "[人數]不可為空白, 請重新輸入！"},
        {"NAME", Utf8ToCp950("　　"), true, "", "[本人姓名]不可為空白, 請重新輸入！"},
        {"NAME", "0", true, "", nullptr},
        {"AMT", "99999999999999999", false, "", "[金額]格式錯誤, 請重新輸入！"},
        {"RATE", "1.5E3", false, "", "[比率]格式錯誤, 請重新輸入！"},
        {"AMT", "12.5", false, "", nullptr},
        {"NAME", "123", false, "999", nullptr},
        {"NAME", "12", false, "999", "[本人姓名]格式錯誤, 請重新輸入！"},
        {"NAME", "", false, "999", "[本人姓名]格式錯誤, 請重新輸入！"},
        {"NAME", Utf8ToCp950("王") + "12", false, "CC99", nullptr},
    };
    for (const auto& c : cases) {
        // Binding loads the field's stored value, so it has to come before SetText, which would
        // otherwise be overwritten.
        edit->SetJDBDataField(c.field);
        edit->CheckEmpty = c.checkEmpty;
        edit->SetCheckMask(c.mask);
        edit->SetText(c.text);
        EXPECT_EQ(edit->CheckData(), c.error != nullptr) << c.field << " " << Cp950ToUtf8(c.text);
        // A case that passes expects an empty ErrorText, so the message of the case before it must
        // not linger.
        EXPECT_EQ(panel->ErrorText, c.error ? c.error : "") << c.field << " " << Cp950ToUtf8(c.text);
    }
}

TEST_F(Bound, EditProgramCheckSeesOldAndNewValue) {
    auto* edit = Make<TJDBEdit>("NAME");
    std::string seen;
    // The old value comes from the record, which SetText has not touched, and the new one from the
    // edit. Setting failed makes CheckData return true, and the handler's text becomes the panel's
    // ErrorText.
    edit->OnCheckData = [&](QWidget*, const std::string& field, const std::string& oldValue,
                            const std::string& newValue, std::string& error, bool& failed) {
        seen = field + ":" + Cp950ToUtf8(oldValue) + ">" + Cp950ToUtf8(newValue);
        error = "名字不行";
        failed = true;
    };
    edit->SetText(Utf8ToCp950("李四"));
    EXPECT_TRUE(edit->CheckData());
    EXPECT_EQ(seen, "NAME:王小明>李四");
    EXPECT_EQ(panel->ErrorText, "名字不行");
}

TEST_F(Bound, NumericCriteriaKeepOnlyNonZeroIntegers) {
    auto* amount = Make<TJDBEdit>("AMT");
    auto* count = Make<TJDBEdit>("CNT");
    auto* name = Make<TJDBEdit>("NAME");
    // 12.5 is no integer and 0 is zero, so both fields give a line with nothing after the equals
    // sign.
    amount->SetText("12.5");
    count->SetText("0");
    name->SetText("");
    panel->ClearCriteria();
    panel->Broadcast(JDB_QUERYDATA);
    EXPECT_EQ(panel->Criteria().Lines(), (std::vector<std::string>{"AMT=", "CNT=", "NAME="}));
    count->SetText("3");
    // Cleared before each collection, so that the list starts afresh. The lines follow the order
    // in which the edits were created, which puts CNT at index 1.
    panel->ClearCriteria();
    panel->Broadcast(JDB_QUERYDATA);
    EXPECT_EQ(panel->Criteria().Lines()[1], "CNT=3");
}

TEST_F(Bound, BoundMoneyEditShowsSeparatorsAndStoresPlainDigits) {
    auto* amount = Make<TJDBEdit>("AMT");
    amount->SetIsMoney(true);
    auto* other = Make<TJDBEdit>("NAME");
    other->move(0, 40);
    ShowActive(form);
    // The separators are checked while the focus is elsewhere, both here and after typing. What
    // the record receives in the end is the digits without commas.
    other->setFocus();
    EXPECT_EQ(amount->DisplayText(), "1,234");
    amount->setFocus();
    amount->selectAll();
    TypeText("1234567");
    other->setFocus();
    EXPECT_EQ(amount->DisplayText(), "1,234,567");
    EXPECT_TRUE(panel->UpdateRecord());
    EXPECT_EQ(Field("AMT"), "1234567");
}

TEST_F(Bound, LeavingForDeleteDoesNotCheckButLeavingForUpdateDoes) {
    auto* edit = Make<TJDBEdit>("CNT");
    edit->CheckAlways = true;
    auto* update = new TJDBBitBtn(panel, cbkUpdate);
    update->move(0, 100);
    auto* remove = new TJDBBitBtn(panel, cbkDelete);
    remove->move(120, 100);
    // A child of form and not of panel, so moving there leaves the panel altogether, and that does
    // not trigger the check either.
    auto* outside = new QLineEdit(&form);
    outside->move(0, 380);
    std::vector<std::string> warnings;
    panel->OnWarning = [&](QWidget* c, const std::string& text) {
        EXPECT_EQ(c, edit);
        warnings.push_back(text);
    };
    ShowActive(form);
    edit->setFocus();
    // Both symbols are allowed in an integer field, so the edit accepts the text, yet 1-2 is no
    // number and fails the format check.
    edit->SetText("1-2");
    remove->setFocus();
    EXPECT_TRUE(warnings.empty());
    edit->setFocus();
    outside->setFocus();
    EXPECT_TRUE(warnings.empty());
    edit->setFocus();
    update->setFocus();
    // The list holds one entry, so of the three times the focus left the edit just the move to the
    // update button caused a warning.
    EXPECT_EQ(warnings, (std::vector<std::string>{"[人數]格式錯誤, 請重新輸入！"}));
}

TEST_F(Bound, WarningOnLeavingShowsTheBalloonOverTheControl) {
    auto* edit = Make<TJDBEdit>("NAME");
    edit->CheckAlways = true;
    edit->CheckEmpty = true;
    auto* next = Make<TJDBEdit>("TITLE");
    next->move(0, 60);
    ShowActive(form);
    edit->setFocus();
    edit->SetText("");
    next->setFocus();
    // A failed check on leaving warns but does not pull the focus back.
    EXPECT_EQ(QApplication::focusWidget(), next);
    ASSERT_TRUE(WarningWindow().isVisible());
    EXPECT_EQ(WarningWindow().FollowControl(), edit);
    EXPECT_EQ(WarningWindow().text(), QString::fromUtf8("[本人姓名]不可為空白, 請重新輸入！"));
    // The balloon is reached through a global function and follows an edit of this test, so it is
    // hidden before the fixture destroys that edit.
    HideWarningHint();
}

TEST_F(Bound, CaptionShowsTheFieldsDisplayLabel) {
    auto* edit = Make<TJDBEdit>("NAME");
    auto* caption = new TJDBCaption(panel);
    caption->SetFollowControl(edit);
    EXPECT_EQ(caption->text(), QString::fromUtf8("本人姓名"));
    // A label set on the panel takes precedence over the one declared with the field; the caption
    // is checked after ResetData.
    panel->SetFieldDisplayLabel("NAME", "配偶姓名");
    panel->ResetData();
    EXPECT_EQ(caption->text(), QString::fromUtf8("配偶姓名"));
}

TEST_F(Bound, UnboundControlsWriteAndQueryNothing) {
    // Created without a parent, so it has no panel to turn to and the test must delete it itself.
    auto* edit = new TJDBEdit;
    bool rewritten = false;
    edit->OnRewriteData = [&](QWidget*, const std::string&, std::string&) { rewritten = true; };
    edit->SetText("x");
    // The handler runs even though there is no record to write to. QueryData has no result to
    // compare; it just has to return.
    edit->RewriteData();
    EXPECT_TRUE(rewritten);
    edit->QueryData();
    EXPECT_FALSE(edit->CheckData());
    delete edit;
}

} // namespace

namespace {

// OnEnter runs once per entry of the control: the focus that leaves with the
// window (a message box, such as an announcement OnEnter itself shows) or
// for a popup, and comes back, is no new entry.
TEST_F(Bound, OnEnterRunsOncePerEntryNotOnTheFocusItsBoxGivesBack) {
    auto* edit = Make<TJDBEdit>("NAME");
    int entries = 0;
    edit->OnEnter = [&entries](QWidget*) { ++entries; };
    // The counts add up over the whole table and start from the 1 of the first entry, so the order
    // of the rows matters. The last row repeats the window case to show that it still adds nothing
    // after real entries.
    struct Move {
        Qt::FocusReason reason;
        int entriesAfter; // after leaving and coming back for that reason
    } moves[] = {
        {Qt::ActiveWindowFocusReason, 1}, // a message box came and went
        {Qt::PopupFocusReason, 1},        // a popup
        {Qt::TabFocusReason, 2},          // the user left and came back
        {Qt::MouseFocusReason, 3},
        {Qt::ActiveWindowFocusReason, 3},
    };
    // Focus events are sent directly to the edit, which fixes the reason exactly and needs no
    // visible or active window.
    QFocusEvent first(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &first);
    ASSERT_EQ(entries, 1);
    for (const Move& move : moves) {
        QFocusEvent out(QEvent::FocusOut, move.reason);
        QApplication::sendEvent(edit, &out);
        QFocusEvent in(QEvent::FocusIn, move.reason);
        QApplication::sendEvent(edit, &in);
        EXPECT_EQ(entries, move.entriesAfter) << move.reason;
    }
}

} // namespace
