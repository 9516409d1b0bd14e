// One data-entry form as the program builds them: a panel with edits, a
// code combo box, a date edit, a grid and action buttons over a record set.
#include "KernelTestSupport.h"
#include "recordmodel/widgets/JDBBitBtn.h"
#include "recordmodel/widgets/JDBCaption.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBDateEdit.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBGrid.h"
#include "recordmodel/widgets/Placement.h"

#include <QDialog>

namespace {

// Drives a four-field record set through the controls on one panel with typed text, clicks and
// shortcut keys, and reads the outcome from the record count, the grid cells and the message
// texts. The fixture builds record set, dialog and controls anew for each test, and hands the
// record set to the panel once the controls are bound to their fields. Enter just fills the
// controls; a record changes when an append, update or delete action follows.
const FieldDecl kDepositFields[] = {
    {"NAME", 10, ftString, paLeft, ' ', -1, false, true, "存款人"},
    {"BANK_TP", 1, ftString, paLeft, ' ', -1, false, true, "機構別"},
    {"GET_DATE", 7, ftString, paRight, '0', -1, false, true, "存入日期"},
    {"AMT", 12, ftCurrency, paRight, '0', 0, false, true, "利息所得"},
};
const RecordFormatDecl kDepositFormat{"Deposit", kDepositFields};

class DepositForm : public testing::Test {
protected:
    void SetUp() override {
        set.LoadFormat(kDepositFormat);
        set.Open();
        form.resize(620, 420);
        form.setWindowTitle(QString::fromUtf8("利息所得"));
        panel = Place<TJDBMemoryParsingPanel>(&form, "pnlDeposit", {0, 0, 620, 420});
        panel->SetShortCut(jakAppend, QKeySequence(Qt::Key_F2));
        panel->SetShortCut(jakUpdate, QKeySequence(Qt::Key_F3));
        panel->SetShortCut(jakDelete, QKeySequence(Qt::Key_F4));
        panel->SetShortCut(jakQuery, QKeySequence(Qt::Key_F5));
        panel->BeginLoad();
        name = Captioned(Place<TJDBEdit>(panel, "edtName", {110, 20, 160, 24}), "NAME");
        name->CheckEmpty = true;
        bank = Captioned(Place<TJDBCodeComboBox>(panel, "cboBank", {110, 50, 200, 24}), "BANK_TP");
        bank->SetCodeIDList({"B", "C", "F"});
        bank->SetCodeNameList(
            {QString::fromUtf8("銀行"), QString::fromUtf8("信用合作社"), QString::fromUtf8("農漁會")});
        bank->SetEditWidth(30);
        date = Captioned(Place<TJDBDateEdit>(panel, "dteGet", {110, 80, 120, 24}), "GET_DATE");
        amount = Captioned(Place<TJDBEdit>(panel, "edtAmount", {110, 110, 160, 24}), "AMT");
        amount->SetIsMoney(true);
        const std::pair<TJDBBitBtnKind, const char*> kinds[] = {
            {cbkAppend, "btnAppend"}, {cbkUpdate, "btnUpdate"}, {cbkDelete, "btnDelete"},
            {cbkQuery, "btnQuery"},   {cbkPrior, "btnPrior"},   {cbkNext, "btnNext"}};
        // Six buttons of width 96 at a step of 100 leave gaps of 4: the first starts at 10, the
        // last starts at 510 and ends at 606, inside the panel's 620.
        int x = 10;
        for (auto [kind, buttonName] : kinds) {
            buttons.push_back(Place<TJDBBitBtn>(panel, buttonName, {x, 150, 96, 28}, {}, kind));
            x += 100;
        }
        grid = Place<TJDBGrid>(panel, "grdDeposit", {10, 190, 600, 220});
        std::vector<TJDBGridViewField> columns;
        for (const char* field : {"NAME", "BANK_TP", "GET_DATE", "AMT"}) {
            // The column is a local copy, so its settings reach the grid through SetViewFields
            // after the loop. The order of the names here is also the cell order that Row relies
            // on.
            TJDBGridViewField column = grid->NewField();
            column.JDBDataField = field;
            // Wrapped in std::string to compare the characters; two plain char pointers would be
            // compared by address.
            column.UseComma = std::string(field) == "AMT";
            column.Alignment = column.UseComma ? Qt::AlignRight : Qt::AlignLeft;
            columns.push_back(column);
        }
        grid->SetViewFields(columns);
        panel->SetMemoryParsing(&set);
        panel->Loaded();
        for (auto* edit : {name, amount})
            edit->Loaded();
        ShowActive(form);
    }

    // Binds the control to its field and gives it the caption box that follows it.
    template <class T> T* Captioned(T* control, const char* field) {
        // The caption becomes a child of panel, so panel must be set before the first call.
        // Returning the control lets placing, binding and assigning stand in one expression.
        control->SetJDBDataField(field);
        auto* caption = new TJDBCaption(panel);
        caption->SetBevelInner(bvRaised);
        caption->SetFollowControl(control);
        return control;
    }

    // selectAll before typing makes the new text replace the old. The date goes in through
    // SetDateText, without key strokes. Focus ends in the amount edit, so a shortcut key pressed
    // next starts from there.
    void Enter(const char* person, const char* code, const char* day, const char* money) {
        name->setFocus();
        name->selectAll();
        TypeText(QString::fromUtf8(person));
        bank->CodePart()->setFocus();
        bank->CodePart()->selectAll();
        TypeText(code);
        date->SetDateText(day);
        amount->setFocus();
        amount->selectAll();
        TypeText(money);
    }

    // Gives nullptr for a kind that SetUp did not create. The tests use the result unchecked, so
    // they may ask just for the six kinds listed there.
    TJDBBitBtn* ButtonOf(TJDBBitBtnKind kind) {
        for (auto* b : buttons)
            if (b->Kind() == kind)
                return b;
        return nullptr;
    }
    std::string Row(int row) {
        std::string text;
        for (int c = 0; c < 4; ++c)
            text += (c ? "|" : "") + grid->CellText(row, c).toStdString();
        return text;
    }

    ScopedScriptedUserInterface ui;
    // Declared before form and so destroyed after it: the controls, which go with the dialog, do
    // not outlive the record set they show.
    TMemoryParsing set;
    QDialog form;
    TJDBMemoryParsingPanel* panel;
    TJDBEdit *name, *amount;
    TJDBCodeComboBox* bank;
    TJDBDateEdit* date;
    TJDBGrid* grid;
    std::vector<TJDBBitBtn*> buttons;
};

TEST_F(DepositForm, AppendsUpdatesAndDeletesThroughButtonsAndShortcuts) {
    EXPECT_FALSE(ButtonOf(cbkDelete)->isEnabled());
    EXPECT_EQ(ButtonOf(cbkAppend)->text(), QString::fromUtf8("新增[F2]"));
    // The code is typed in lower case, and the row below must show B, as the code list spells it.
    // The amount is typed without separators, which the grid adds.
    Enter("王小明", "b", "1050229", "1234567");
    Click(ButtonOf(cbkAppend));
    ASSERT_EQ(set.GetRecordCount(), 1);
    EXPECT_EQ(Row(0), "王小明|B|1050229|1,234,567");
    EXPECT_TRUE(ButtonOf(cbkDelete)->isEnabled());

    Enter("李大同", "F", "1051020", "88");
    PressKey(Qt::Key_F2);
    ASSERT_EQ(set.GetRecordCount(), 2);
    EXPECT_EQ(Row(1), "李大同|F|1051020|88");

    // A click on the first row shows it; F3 stores the change there.
    Click(grid->viewport(), grid->visualRect(grid->model()->index(0, 0)).center());
    EXPECT_EQ(name->text(), QString::fromUtf8("王小明"));
    amount->setFocus();
    amount->selectAll();
    TypeText("500");
    PressKey(Qt::Key_F3);
    EXPECT_EQ(Row(0), "王小明|B|1050229|500");
    EXPECT_EQ(Row(1), "李大同|F|1051020|88");

    // An empty name is refused and nothing is stored.
    name->setFocus();
    name->selectAll();
    PressKey(Qt::Key_Delete);
    Click(ButtonOf(cbkUpdate));
    // The bracketed name is the field's display label from kDepositFields, not its field name.
    EXPECT_EQ(ui->messages.back().text, "[存款人]不可為空白, 請重新輸入！");
    EXPECT_EQ(Row(0), "王小明|B|1050229|500");
    EXPECT_EQ(QApplication::focusWidget(), name);

    // Nothing in the test has refilled the name edit, yet the deletion goes through: the check for
    // emptiness that stopped the update does not stop it. The second record then moves up to row
    // 0.
    Click(ButtonOf(cbkDelete));
    EXPECT_EQ(ui->messages.back().text, "您確定要刪除資料嗎?");
    ASSERT_EQ(set.GetRecordCount(), 1);
    EXPECT_EQ(Row(0), "李大同|F|1051020|88");
    name->setFocus();
    PressKey(Qt::Key_F4);
    EXPECT_EQ(set.GetRecordCount(), 0);
    EXPECT_FALSE(ButtonOf(cbkDelete)->isEnabled());
}

TEST_F(DepositForm, ScreenshotsInBrowseAndQueryMode) {
    Enter("王小明", "B", "1050229", "1234567");
    PressKey(Qt::Key_F2);
    Enter("李大同", "F", "1051020", "88");
    PressKey(Qt::Key_F2);
    Enter("張三", "C", "1050101", "20000");
    PressKey(Qt::Key_F2);
    ASSERT_EQ(set.GetRecordCount(), 3);
    grid->setFocus();
    EXPECT_EQ(amount->DisplayText(), "20,000");
    auto browse = SaveScreenshot(form, "JDBMemoryParsingPanel", "deposit-browse");
    EXPECT_TRUE(HasContent(browse));

    name->setFocus();
    name->selectAll();
    TypeText(QString::fromUtf8("李"));
    // The controls still hold the values of the record appended last, so these three are emptied
    // to leave the name as the one criterion.
    bank->SetCode("");
    date->SetDateText("");
    amount->SetText("");
    PressKey(Qt::Key_F5);
    ASSERT_TRUE(panel->QueryMode());
    // Record numbers count from 0, so 1 is the second record, 李大同, found by the first character of
    // the name.
    EXPECT_EQ(set.GetRecNo(), 1);
    EXPECT_TRUE(ButtonOf(cbkQuery)->QueryLook());
    EXPECT_TRUE(ButtonOf(cbkNext)->isEnabled());
    auto query = SaveScreenshot(form, "JDBMemoryParsingPanel", "deposit-query");
    EXPECT_TRUE(HasContent(query));
    // No further name begins with 李, so the search stays on record 1 and the button turns off. Its
    // enabled state before the click did not promise another match.
    Click(ButtonOf(cbkNext));
    EXPECT_EQ(set.GetRecNo(), 1);
    EXPECT_FALSE(ButtonOf(cbkNext)->isEnabled());
    EXPECT_EQ(grid->currentIndex().row(), 1);
}

} // namespace
