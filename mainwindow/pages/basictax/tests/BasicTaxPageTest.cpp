// The basic-tax income page: the layout table, the derived amounts and the
// checks as tables, and the page driven as a user would.
#include "mainwindow/pages/basictax/ZVRBasicIncomRules.h"
#include "mainwindow/pages/basictax/ZVRMainBasicIncomPage.h"

#include "helpers/ZVRLib.h"
#include "mainwindow/tests/PageFixture.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBBitBtn.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/JDBRadioButton.h"

#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// ---- layout ----

TEST(BasicIncomLayout, EachCaseShowsItsEditors) {
    // One row of the layout table. The first four fields are the codes a user chooses and the
    // ratio of the chosen item; the rest is what the layout must answer for them.
    struct Case {
        const char* kind;
        int category;
        const char* item;
        // No value means that no item ratio applies, which is different from 0: the overseas
        // property rows pass 0 or 70, the others leave it empty.
        std::optional<int> itemRatio;
        // person, number, name, revenue, cost, income, memo captions
        std::array<const char*, 7> captions;
        // A read-only cost or income is one the page works out itself; the amounts test below
        // holds the matching arithmetic.
        bool costReadOnly, incomeReadOnly;
        TBasicMemoKind memo;
        bool actionsOff;
    };
    using M = TBasicMemoKind;
    // An empty caption stands for an editor that is not shown, as the page test confirms for kind
    // 3, category 2. The three rows of kind 6, category 7 show how the item decides: S1 has a
    // typed cost and a derived loss, F1 with ratio 70 has a fixed cost and no loss, and F0 has
    // neither revenue nor cost, so its income and loss are typed.
    const Case cases[] = {
        {"1", 1, "", {}, {"所得人姓名", "所得發生處所統一編號", "所得發生處所名稱", "", "", "所得額", "保單號碼"}, false, false, M::Text, false},
        {"1", 2, "", {}, {"所得人姓名", "所得發生處所統一編號", "所得發生處所名稱", "給付金額", "", "所得額", "保單號碼"}, false, true, M::Text, false},
        {"1", 3, "", {}, {"", "", "", "", "", "", ""}, false, false, M::None, false},
        {"2", 1, "", {}, {"所得人姓名", "所得發生處所統一編號", "所得發生處所名稱", "收入總額", "必要費用及成本", "所得(損失)額", "成本認定法"}, false, true, M::Radio, false},
        {"2", 4, "", {}, {"所得人姓名", "所得發生處所統一編號", "所得發生處所名稱", "買賣交割日之公司資產淨值", "必要費用及成本", "所得(損失)額", ""}, true, true, M::None, false},
        {"2", 6, "", {}, {"所得人姓名", "所得發生處所統一編號", "所得發生處所名稱", "轉讓日之基金淨資產價值", "必要費用及成本", "所得(損失)額", ""}, true, true, M::None, false},
        {"3", 2, "", {}, {"", "", "", "", "", "可扣除金額", ""}, false, true, M::None, true},
        {"3", 4, "", {}, {"", "", "", "", "", "可扣除金額", ""}, false, false, M::None, false},
        {"5", 1, "", {}, {"", "", "", "", "", "以前年度之有價證券交易損失扣除額", ""}, false, false, M::None, false},
        {"6", 7, "S1", 0, {"所得人姓名", "", "所得來源國家及給付單位名稱", "收入總額", "必要費用及成本", "所得額", "財產交易損失金額"}, false, true, M::Loss, false},
        {"6", 7, "F1", 70, {"所得人姓名", "", "所得來源國家及給付單位名稱", "收入總額", "必要費用及成本", "所得額", ""}, true, true, M::None, false},
        {"6", 7, "F0", 0, {"所得人姓名", "", "所得來源國家及給付單位名稱", "", "", "所得額", "財產交易損失金額"}, false, false, M::Loss, false},
        {"6", 3, "S3", {}, {"所得人姓名", "", "所得來源國家及給付單位名稱", "收入總額", "必要費用及成本", "所得額", ""}, false, true, M::None, false},
        {"6", 3, "", {}, {"所得人姓名", "", "所得來源國家及給付單位名稱", "", "", "所得額", ""}, false, false, M::None, false},
        {"6", 12, "", {}, {"所得人姓名", "", "所得來源國家", "", "", "核定所得額", ""}, false, false, M::None, false},
        {"6", 13, "", {}, {"", "", "", "", "", "", ""}, false, false, M::None, false},
        {"4", 1, "", {}, {"", "", "", "", "", "", ""}, false, false, M::None, false},
    };
    for (const Case& c : cases) {
        // The layout is asked for by codes alone, so no window or data module is needed for this
        // table.
        const TBasicIncomLayout l = BasicIncomLayout(c.kind, c.category, c.item, c.itemRatio);
        // The order here must be that of the captions in the row, because the two arrays are
        // compared index by index.
        const std::array<std::string, 7> shown = {l.person, l.number, l.name, l.revenue, l.cost, l.income, l.memo};
        // The expectations go on after a failure, so the codes and the editor index are printed to
        // tell which row and which caption differ.
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i], c.captions[i]) << c.kind << "/" << c.category << "/" << c.item << " editor " << i;
        EXPECT_EQ(l.costReadOnly, c.costReadOnly) << c.kind << "/" << c.category << "/" << c.item;
        EXPECT_EQ(l.incomeReadOnly, c.incomeReadOnly) << c.kind << "/" << c.category << "/" << c.item;
        EXPECT_EQ(l.memoKind, c.memo) << c.kind << "/" << c.category << "/" << c.item;
        EXPECT_EQ(l.actionsOff, c.actionsOff) << c.kind << "/" << c.category << "/" << c.item;
    }
    // S1 derives its loss from revenue and cost, so the loss is read-only; F0 shows neither
    // amount, so its loss has to stay open for typing.
    EXPECT_TRUE(BasicIncomLayout("6", 7, "S1", 0).memoReadOnly);
    EXPECT_FALSE(BasicIncomLayout("6", 7, "F0", 0).memoReadOnly);
    // These flags and the note have no column in the table because only single kinds or categories
    // use them in this test.
    EXPECT_TRUE(BasicIncomLayout("5", 1, "", {}).lossNotes);
    EXPECT_TRUE(BasicIncomLayout("6", 12, "", {}).overseasNote);
    EXPECT_EQ(BasicIncomLayout("3", 1, "", {}).note, "(有關非現金捐贈，請至「標準或列舉扣除」之頁籤建檔修改。)");
}

// ---- derived amounts ----

TEST(BasicIncomAmounts, RevenueAndCostGiveTheIncome) {
    // Both amount sets hold revenue, cost, income and loss as text, then a flag that tells whether
    // a loss is kept beside the income.
    struct Case {
        const char* kind;
        int category;
        int categoryRatio;
        std::optional<int> itemRatio;
        TBasicIncomAmounts in;
        TBasicIncomAmounts out;
    };
    // A ratio turns revenue into cost in whole amounts: 1001 at 85 percent is 850.85, so the cost
    // is 851 and the income 150; 1001 at 70 percent is 700.7, so 701 and 300. Revenue 100 with
    // cost 300 ends in three ways: kind 2 keeps -200, kind 6 with the flag set gives income 0 and
    // loss 200, and kind 6 without the flag stays as it was. In the last row the income is typed,
    // so 55 survives and just the empty cost becomes 0.
    const Case cases[] = {
        {"2", 4, 20, {}, {"1000", "0", "0", "", false}, {"1000", "200", "800", "", false}},
        {"2", 1, 0, {}, {"100", "300", "0", "", false}, {"100", "300", "-200", "", false}},
        {"2", 3, 85, {}, {"1001", "", "0", "", false}, {"1001", "851", "150", "", false}},
        {"6", 7, 0, 0, {"100", "300", "0", "0", true}, {"100", "300", "0", "200", true}},
        {"6", 7, 0, 0, {"300", "100", "0", "5", true}, {"300", "100", "200", "0", true}},
        {"6", 7, 0, 70, {"1001", "0", "0", "0", false}, {"1001", "701", "300", "0", false}},
        {"6", 7, 0, 0, {"100", "300", "0", "7", false}, {"100", "300", "0", "7", false}},
        {"4", 1, 0, {}, {"500", "200", "", "", false}, {"500", "200", "300", "", false}},
        {"4", 1, 0, {}, {"100", "200", "", "", false}, {"100", "200", "0", "", false}},
        {"1", 2, 0, {}, {"100", "", "55", "", false}, {"100", "0", "55", "", false}},
    };
    for (const Case& c : cases) {
        // The amounts are changed in place, so the row's input is copied first and stays available
        // for the failure text.
        TBasicIncomAmounts a = c.in;
        // Revenue is named as the sender in each row, as if the user had just left that editor;
        // the cost is then either kept or replaced through the ratio.
        BasicIncomAmountsChanged(a, TBasicAmountSender::Revenue, c.kind, c.category, c.categoryRatio, c.itemRatio);
        EXPECT_EQ(a.revenue, c.out.revenue) << c.kind << "/" << c.category << " " << c.in.revenue;
        EXPECT_EQ(a.cost, c.out.cost) << c.kind << "/" << c.category << " " << c.in.revenue;
        EXPECT_EQ(a.income, c.out.income) << c.kind << "/" << c.category << " " << c.in.revenue;
        EXPECT_EQ(a.loss, c.out.loss) << c.kind << "/" << c.category << " " << c.in.revenue;
    }
    // A sender that is no number becomes "0" and nothing else changes.
    TBasicIncomAmounts a{"1000", "12a", "5", "", false};
    // With a valid sender, the ratio of 20 would have made this cost 200 and income 800. The
    // income staying at 5 shows that the calculation stops at the bad text.
    BasicIncomAmountsChanged(a, TBasicAmountSender::Cost, "2", 4, 20, {});
    EXPECT_EQ(a.cost, "0");
    EXPECT_EQ(a.income, "5");
}

// The first argument tells whether the number counts too. Without it the name is required; with it
// a valid number may stand in for a missing name. The two numbers differ in their last digit alone
// and one is refused, so more than the length is examined.
TEST(BasicIncomChecks, NameOrNumber) {
    EXPECT_EQ(CheckBasicIncomName(false, "", "", "名稱", "統編"), std::optional<std::string>("Error_Incom_LOSN"));
    EXPECT_EQ(CheckBasicIncomName(false, "甲公司", "", "名稱", "統編"), std::nullopt);
    EXPECT_EQ(CheckBasicIncomName(true, "", "", "名稱", "統編"), std::optional<std::string>("Error_Incom_BAN_LOSN"));
    EXPECT_EQ(CheckBasicIncomName(true, "", "04595258", "名稱", "統編"), std::optional<std::string>("Error_Incom_BAN"));
    EXPECT_EQ(CheckBasicIncomName(true, "", "04595257", "名稱", "統編"), std::nullopt);
}

// Runs the record rules against a data module without a window. The records are cleared first
// because the rules add up and look for stored records, so leftovers would change their answers.
class BasicIncomRulesTest : public ModuleFixture {
protected:
    BasicIncomRulesTest() {
        CreateModule();
        module->ClearAllRecords();
    }
    // The record is taken by value, so a test can check the same one again after changing the
    // stored data.
    std::optional<std::string> Check(TBasicIncomRecord r) { return CheckBasicIncomRecord(*module, r); }
    // Fills just the fields that the rules under test share; the others keep the defaults of the
    // record type, and each test sets the ones its rule looks at.
    static TBasicIncomRecord Record(const char* kind, int category, const char* income) {
        TBasicIncomRecord r;
        r.kind = kind;
        r.category = category;
        r.income = income;
        r.incomeCaption = "所得額";
        return r;
    }
};

// The limit is the stored income of kind 2, categories 1 and 2: 600 + 400 = 1000. The 5000 of
// category 3 does not count, so 1001 is refused and 1000 passes. With no such income stored, the
// first check already fails with another message. The order of the appended records matters, since
// each check sees what is stored at that moment.
TEST_F(BasicIncomRulesTest, EarlierLossesAreLimitedByThisYearsFundIncome) {
    EXPECT_EQ(Check(Record("5", 1, "100")), std::optional<std::string>("Hint_BasicIncom_StockError1"));
    AppendRecord(module->mpBasicImcom, {{"INCM_CODE0", "2"}, {"INCM_CODE1", "1"}, {"INCM_AMT", "600"}});
    AppendRecord(module->mpBasicImcom, {{"INCM_CODE0", "2"}, {"INCM_CODE1", "2"}, {"INCM_AMT", "400"}});
    AppendRecord(module->mpBasicImcom, {{"INCM_CODE0", "2"}, {"INCM_CODE1", "3"}, {"INCM_AMT", "5000"}});
    EXPECT_EQ(Check(Record("5", 1, "1001")), std::optional<std::string>("Hint_BasicIncom_StockError2"));
    TBasicIncomRecord first = Record("5", 1, "1000");
    // The rule against a second record looks at this flag: an appended record is refused once a
    // kind 5 record is stored, while a record that is being changed is not.
    first.appending = true;
    EXPECT_EQ(Check(first), std::nullopt);
    // An accepted record can still raise a notice, so the message list is looked at as well as the
    // result.
    EXPECT_EQ(Messages().back(), "Hint_Incom_NeedBasicIncomDoc5");
    AppendRecord(module->mpBasicImcom, {{"INCM_CODE0", "5"}, {"INCM_CODE1", "1"}, {"INCM_AMT", "1000"}});
    EXPECT_EQ(Check(first), std::optional<std::string>("Hint_BasicIncom_StockError3"));
    // 900 is within the limit of 1000, and the record is not being appended, so the stored kind 5
    // record does not stand in its way.
    EXPECT_EQ(Check(Record("5", 1, "900")), std::nullopt);
    // Choosing kind 5 for a record of another kind.
    EXPECT_EQ(CheckBasicIncomKind(module->mpBasicImcom, "5", "2"),
              std::optional<std::string>("Hint_BasicIncom_StockError3"));
    // A record that already is of kind 5 may keep its kind, or the stored one could never be
    // edited.
    EXPECT_EQ(CheckBasicIncomKind(module->mpBasicImcom, "5", "5"), std::nullopt);
}

// Each check trips one rule, with the other fields left so that they pass. A missing person is
// reported only where the person editor is shown, which is why the later records need no name.
TEST_F(BasicIncomRulesTest, RulesOfTheOtherKinds) {
    TBasicIncomRecord person = Record("1", 1, "10");
    person.personShown = true;
    person.personCaption = "所得人姓名";
    EXPECT_EQ(Check(person), std::optional<std::string>("請輸入「所得人姓名」!"));
    EXPECT_EQ(Check(Record("1", 1, "-1")), std::optional<std::string>("所得額不可小於0"));
    EXPECT_EQ(Check(Record("3", 4, "-1")), std::optional<std::string>("所得額不可小於0"));
    EXPECT_EQ(Check(Record("6", 1, "-1")), std::optional<std::string>("所得額不可小於0"));
    // A negative income is allowed for kind 2. What is missing here is the cost method, and
    // choosing one makes the same -200 acceptable.
    EXPECT_EQ(Check(Record("2", 1, "-200")), std::optional<std::string>("請選擇成本認定法"));
    TBasicIncomRecord chosen = Record("2", 1, "-200");
    chosen.radioChosen = true;
    EXPECT_EQ(Check(chosen), std::nullopt);
    // Earlier checks may have left messages. Clearing them lets the comparison below prove that
    // exactly one notice comes from this record.
    ui->messages.clear();
    // Category 4 has no cost method to choose, as its layout row shows, so the record passes
    // without the radio flag.
    EXPECT_EQ(Check(Record("2", 4, "800")), std::nullopt);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Hint_Incom_NeedBasicIncomDoc3"});
}

// The rules are tried in the order of date, par value and price per share; each record passes the
// rules before the one it is meant to break.
TEST_F(BasicIncomRulesTest, BonusSharesRules) {
    // The date is text with a three-digit year in front: 1040301 lies in year 104 and is refused,
    // 1050301 lies in year 105 and passes. The cost is the total par value, which is the number of
    // shares times 10.
    auto bonus = [](const char* date, const char* revenue, const char* cost) {
        TBasicIncomRecord r = Record("4", 1, "0");
        r.dateText = date;
        r.revenue = revenue;
        r.cost = cost;
        return r;
    };
    EXPECT_EQ(Check(bonus("1040301", "100", "10")),
              std::optional<std::string>("僅可新增104年度取得之員工分紅所得且其可處分日之次日日期為105年度之時價所得資料"));
    EXPECT_EQ(Check(bonus("1050301", "100", "0")),
              std::optional<std::string>("〔股票面額總金額〕內容不可為０，請填入〔股數ｘ面額(１０元)〕後之總金額"));
    // A par value of 10 per share makes each total a multiple of 10, so 15 cannot be right.
    EXPECT_EQ(Check(bonus("1050301", "100", "15")),
              std::optional<std::string>("〔股票面額總金額〕之內容為〔股數ｘ面額(１０元)〕，其最後一位應為０，請確認"));
    // A par value of 10 means one share, so revenue 1000 is a price of exactly 1000 and raises no
    // question; 1010 is above the limit and does.
    EXPECT_EQ(Check(bonus("1050301", "1000", "10")), std::nullopt);
    // The answer has to be set before the check, because the question is asked while the check
    // runs. No refuses the record, yes lets the same amounts through.
    ui->messageAnswers = {mrNo};
    EXPECT_NE(Check(bonus("1050301", "1010", "10")), std::nullopt);
    EXPECT_EQ(Messages().back(), "每股時價超過1000元，因金額過高，請問是否確認輸入？");
    ui->messageAnswers = {mrYes};
    EXPECT_EQ(Check(bonus("1050301", "1010", "10")), std::nullopt);
}

// The correction gets just the record set, so it works on the current record, which is the one
// appended right before each call. Kind 4 loses a memo made of zeros, while an empty loss of kind
// 6, category 7 becomes "0".
TEST_F(BasicIncomRulesTest, MemoCorrectionsAfterStoring) {
    AppendRecord(module->mpBasicImcom, {{"INCM_CODE0", "4"}, {"INCM_CODE1", "1"}, {"MEMO", "0000000"}});
    CorrectBasicIncomMemo(module->mpBasicImcom);
    EXPECT_EQ(TrimSpaces(module->mpBasicImcom.GetFieldAsString("MEMO")), "");
    AppendRecord(module->mpBasicImcom, {{"INCM_CODE0", "6"}, {"INCM_CODE1", "7"}, {"MEMO", ""}});
    CorrectBasicIncomMemo(module->mpBasicImcom);
    EXPECT_EQ(TrimSpaces(module->mpBasicImcom.GetFieldAsString("MEMO")), "0");
    // The two method codes come back as text in code page 950, hence the conversion before
    // comparing. Other memo text passes through unchanged.
    EXPECT_EQ(Cp950ToUtf8(BasicIncomMemoText("1")), "個別辨認法");
    EXPECT_EQ(Cp950ToUtf8(BasicIncomMemoText("2")), "加權平均法");
    EXPECT_EQ(BasicIncomMemoText("AB12"), "AB12");
}

// ---- the page ----

class BasicTaxPageTest : public PageFixture {
protected:
    // The page is looked up from the form at each call, so a test must have opened its window
    // first.
    TZVRBasicIncomPage& Page() { return *BasicIncomPageOf(*form); }
    void Shot(const std::string& state) { EXPECT_TRUE(HasContent(SaveScreenshot(*form, "BasicTaxPage", state))); }
    // Visibility is asked relative to the panel. It therefore reflects what the layout hid or
    // showed, whether or not the window itself is on screen.
    bool Shown(QWidget* w) { return w->isVisibleTo(form->mpnlBasicIncom); }
};

// The refusal has two halves: the message is shown and the code box is emptied again, so no layout
// of kind 4 is left behind.
TEST_F(BasicTaxPageTest, KindFourCannotBeChosen) {
    Window();
    Enter(pgPage13);
    ChooseCode(Page().cjdbIncom_BASIC_CODE0, "4");
    EXPECT_TRUE(MessageShown("Hint_BasicIncom_AddBonus"));
    EXPECT_EQ(Page().cjdbIncom_BASIC_CODE0->GetCode(), "");
}

// One window goes through four layouts in a row, so each step also proves that the layout before
// it leaves nothing behind.
TEST_F(BasicTaxPageTest, CodesLayTheEditorsOut) {
    Window();
    Enter(pgPage13);
    TZVRBasicIncomPage& p = Page();
    ChooseCode(p.cjdbIncom_BASIC_CODE0, "2");
    ChooseCode(p.cjdbIncom_BASIC_CODE1, "1");
    EXPECT_TRUE(Shown(p.jdbrdIncom_BASIC_INCM_MEMO1));
    // The radio buttons and the text editor both serve the field MEMO. Only the one that is shown
    // may be bound to it, otherwise the hidden one would compete for the same field.
    EXPECT_EQ(p.jdbrdIncom_BASIC_INCM_MEMO1->JDBDataField(), "MEMO");
    EXPECT_EQ(p.cedtIncom_BASIC_INCM_MEMO->JDBDataField(), "");
    EXPECT_EQ(p.labIncom_BASIC_INCM_MEMO->text().toStdString(), "成本認定法");
    // The panel's own name for the field has to follow the caption on the page, since the same
    // field is named differently from layout to layout.
    EXPECT_EQ(form->mpnlBasicIncom->GetFieldDisplayLabel("INCM_AMT"), "所得(損失)額");
    // Retyping goes through the editors by name, as a user would, so the derived income is
    // refreshed: 100 - 300 = -200.
    Retype("cedtIncom_BASIC_RVNU_AMT", "100");
    Retype("cedtIncom_BASIC_COST", "300");
    EXPECT_EQ(p.cedtIncom_BASIC_INCM_AMT->Text(), "-200");
    Shot("radio-layout");

    // Back to a text memo: the binding of MEMO must move from the radio buttons to the editor
    // along with the visibility.
    ChooseCode(p.cjdbIncom_BASIC_CODE0, "1");
    ChooseCode(p.cjdbIncom_BASIC_CODE1, "1");
    EXPECT_TRUE(Shown(p.cedtIncom_BASIC_INCM_MEMO));
    EXPECT_FALSE(Shown(p.jdbrdIncom_BASIC_INCM_MEMO1));
    EXPECT_EQ(p.cedtIncom_BASIC_INCM_MEMO->JDBDataField(), "MEMO");
    Shot("text-layout");

    // The codes are chosen from the outside in, because the category depends on the kind and the
    // item on both.
    ChooseCode(p.cjdbIncom_BASIC_CODE0, "6");
    ChooseCode(p.cjdbIncom_BASIC_CODE1, "7");
    ChooseCode(p.cjdbIncom_BASIC_CODE2, "S1");
    EXPECT_TRUE(Shown(p.cedtIncom_BASIC_WH_TAX));
    EXPECT_TRUE(Shown(p.btnIncom_BASIC_WH_TAX));
    // The loss is derived from revenue and cost for this item, so the user may not type over it.
    EXPECT_TRUE(p.cedtIncom_BASIC_WH_TAX->isReadOnly());
    Retype("cedtIncom_BASIC_RVNU_AMT", "100");
    Retype("cedtIncom_BASIC_COST", "300");
    EXPECT_EQ(p.cedtIncom_BASIC_INCM_AMT->Text(), "0");
    EXPECT_EQ(p.cedtIncom_BASIC_WH_TAX->Text(), "200");
    Shot("loss-layout");
    // The amounts are swapped so that a profit follows a loss. The loss of 200 must fall back to 0
    // and not linger beside the new income.
    Retype("cedtIncom_BASIC_RVNU_AMT", "300");
    Retype("cedtIncom_BASIC_COST", "100");
    EXPECT_EQ(p.cedtIncom_BASIC_INCM_AMT->Text(), "200");
    EXPECT_EQ(p.cedtIncom_BASIC_WH_TAX->Text(), "0");

    // Kind 3, category 2 is the layout with a single amount and with the record buttons turned
    // off.
    ChooseCode(p.cjdbIncom_BASIC_CODE0, "3");
    ChooseCode(p.cjdbIncom_BASIC_CODE1, "2");
    for (QWidget* hidden : std::initializer_list<QWidget*>{p.TntIncom_BASIC_IDN, p.cedtIncom_BASIC_BAN,
                                                           p.cedtIncom_BASIC_LOSN, p.cedtIncom_BASIC_RVNU_AMT,
                                                           p.cedtIncom_BASIC_COST})
        EXPECT_FALSE(Shown(hidden)) << hidden->objectName().toStdString();
    EXPECT_TRUE(Shown(p.cedtIncom_BASIC_INCM_AMT));
    for (TJDBBitBtn* button : {p.cbtnBasicIncom_Append, p.cbtnBasicIncom_Update, p.cbtnBasicIncom_Delete})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_TRUE(Shown(p.labBasicIncom));
}

// A record with a sequence number other than 0 belongs to an item and can be neither changed nor
// deleted on this page, while adding stays possible.
TEST_F(BasicTaxPageTest, ItemRecordsStayAsTheyCame) {
    Window();
    AppendRecord(module->mpBasicImcom, {{"INCM_CODE0", "6"}, {"INCM_CODE1", "1"}, {"IDN", "A123456789"},
                                        {"LOSN", "美國甲公司"}, {"INCM_AMT", "500"}, {"ImcomSeqno", "3"}});
    Enter(pgPage13);
    // The record was put straight into the set, so the panel has to be told to load the current
    // record into its editors and set its buttons.
    form->mpnlBasicIncom->ResetData();
    TZVRBasicIncomPage& p = Page();
    EXPECT_FALSE(p.cbtnBasicIncom_Update->isEnabled());
    EXPECT_FALSE(p.cbtnBasicIncom_Delete->isEnabled());
    EXPECT_TRUE(p.cbtnBasicIncom_Append->isEnabled());
    // A new record of its own is added without the item's sequence number.
    p.TntIncom_BASIC_IDN->setCurrentIndex(0);
    Retype("cedtIncom_BASIC_LOSN", "日本乙公司");
    Retype("cedtIncom_BASIC_INCM_AMT", "300");
    ASSERT_TRUE(form->mpnlBasicIncom->AppendRecord());
    ASSERT_EQ(module->mpBasicImcom.GetRecordCount(), 2);
    // Text is stored in code page 950, so the name is converted before the search; the record must
    // be found by its name because the set now holds two.
    ASSERT_TRUE(module->mpBasicImcom.Locate({"LOSN"}, {Utf8ToCp950("日本乙公司")}, true));
    EXPECT_EQ(module->mpBasicImcom.GetFieldAsString("ImcomSeqno"), "0");
    // The set now stands on the new record with sequence number 0, and loading it must turn the
    // buttons on again.
    form->mpnlBasicIncom->ResetData();
    EXPECT_TRUE(p.cbtnBasicIncom_Update->isEnabled());
}

// Covers the memo correction through the page. The record of category 9 is there to catch a
// correction that lands on whatever record the set happens to stand on after sorting.
TEST_F(BasicTaxPageTest, StoredOverseasPropertyRecordsKeepTheirLoss) {
    Window();
    // A record that sorts after the new ones: the corrections reach the stored record.
    AppendRecord(module->mpBasicImcom, {{"INCM_CODE0", "6"}, {"INCM_CODE1", "9"}, {"IDN", "A123456789"},
                                        {"LOSN", "美國獎金"}, {"INCM_AMT", "50"}});
    Enter(pgPage13);
    TZVRBasicIncomPage& p = Page();
    ChooseCode(p.cjdbIncom_BASIC_CODE0, "6");
    ChooseCode(p.cjdbIncom_BASIC_CODE1, "7");
    ChooseCode(p.cjdbIncom_BASIC_CODE2, "F0");
    p.TntIncom_BASIC_IDN->setCurrentIndex(0);
    Retype("cedtIncom_BASIC_LOSN", "美國房屋");
    Retype("cedtIncom_BASIC_INCM_AMT", "0");
    // The loss is emptied on purpose, so the "0" found afterwards must come from storing the
    // record.
    p.cedtIncom_BASIC_WH_TAX->SetText("");
    ASSERT_TRUE(form->mpnlBasicIncom->AppendRecord());
    ASSERT_TRUE(module->mpBasicImcom.Locate({"INCM_CODE2"}, {"F0"}, true));
    EXPECT_EQ(TrimSpaces(module->mpBasicImcom.GetFieldAsString("MEMO")), "0");
    EXPECT_TRUE(MessageShown("Hint_Incom_NeedBasicIncomDoc6"));

    // Kind, category and person are still those of the record just added, so only the item, the
    // name and the amounts are entered anew.
    ChooseCode(p.cjdbIncom_BASIC_CODE2, "S1");
    Retype("cedtIncom_BASIC_LOSN", "美國股票");
    Retype("cedtIncom_BASIC_RVNU_AMT", "100");
    Retype("cedtIncom_BASIC_COST", "300");
    ASSERT_TRUE(form->mpnlBasicIncom->AppendRecord());
    ASSERT_TRUE(module->mpBasicImcom.Locate({"INCM_CODE2"}, {"S1"}, true));
    // The loss shown on the page ends up in MEMO: 300 - 100 = 200.
    EXPECT_EQ(TrimSpaces(module->mpBasicImcom.GetFieldAsString("MEMO")), "200");
    // The record of category 9 must still have an empty memo; a "0" here would mean that a
    // correction hit the wrong record.
    ASSERT_TRUE(module->mpBasicImcom.Locate({"INCM_CODE1"}, {"9"}, true));
    EXPECT_EQ(TrimSpaces(module->mpBasicImcom.GetFieldAsString("MEMO")), "");
}

// The stored fund income of 1000 is the limit for the whole test. A second kind 5 record is
// refused whatever its amount, a change to 800 is stored, and a change to 1200 is refused.
TEST_F(BasicTaxPageTest, ASecondRecordOfEarlierLossesIsRefused) {
    Window();
    AppendRecord(module->mpBasicImcom, {{"INCM_CODE0", "2"}, {"INCM_CODE1", "1"}, {"IDN", "A123456789"},
                                        {"LOSN", "甲基金"}, {"INCM_AMT", "1000"}, {"MEMO", "1"}});
    AppendRecord(module->mpBasicImcom, {{"INCM_CODE0", "5"}, {"INCM_CODE1", "1"}, {"INCM_AMT", "500"}});
    Enter(pgPage13);
    // The kind 5 record must be current before the reset, because the editors and the later
    // updates work on the current record.
    ASSERT_TRUE(module->mpBasicImcom.Locate({"INCM_CODE0"}, {"5"}, true));
    form->mpnlBasicIncom->ResetData();
    TZVRBasicIncomPage& p = Page();
    EXPECT_TRUE(p.labBasicIncom3->isVisibleTo(form->mpnlBasicIncom));
    EXPECT_FALSE(form->mpnlBasicIncom->AppendRecord());
    EXPECT_TRUE(MessageShown("Hint_BasicIncom_StockError3"));
    Retype("cedtIncom_BASIC_INCM_AMT", "800");
    ASSERT_TRUE(form->mpnlBasicIncom->UpdateRecord());
    // The record is looked up again before reading, so the check does not depend on where the
    // update leaves the set.
    ASSERT_TRUE(module->mpBasicImcom.Locate({"INCM_CODE0"}, {"5"}, true));
    EXPECT_EQ(StrToAmount(module->mpBasicImcom.GetFieldAsString("INCM_AMT")), Currency::FromUnits(800));
    Retype("cedtIncom_BASIC_INCM_AMT", "1200");
    // Emptied so that the message found below can only come from the second update.
    ui->messages.clear();
    EXPECT_FALSE(form->mpnlBasicIncom->UpdateRecord());
    EXPECT_TRUE(MessageShown("Hint_BasicIncom_StockError2"));
}

} // namespace

namespace {

// The ratio comes from the code table and not from the program: a cost of 20 makes the cost editor
// read-only and gives 200 and 800 for a revenue of 1000.
TEST_F(BasicTaxPageTest, TheCategoryRatioOfTheCodeTableFixesTheCost) {
    Window();
    TMemoryParsing& codes = module->mpCodeBasicIncom1;
    // The test must stop if the row is not found, since the edit below would otherwise change
    // another code.
    ASSERT_TRUE(codes.Locate({"KIND", "ID"}, {"2", "4"}, true));
    // The table is changed before the page is entered and the codes are chosen, so the layout is
    // worked out with the new ratio.
    codes.Edit();
    codes.SetFieldAsString("COST", "20");
    codes.Post();
    Enter(pgPage13);
    TZVRBasicIncomPage& p = Page();
    ChooseCode(p.cjdbIncom_BASIC_CODE0, "2");
    ChooseCode(p.cjdbIncom_BASIC_CODE1, "4");
    EXPECT_TRUE(p.cedtIncom_BASIC_COST->isReadOnly());
    Retype("cedtIncom_BASIC_RVNU_AMT", "1000");
    EXPECT_EQ(p.cedtIncom_BASIC_COST->Text(), "200");
    EXPECT_EQ(p.cedtIncom_BASIC_INCM_AMT->Text(), "800");
}

} // namespace
