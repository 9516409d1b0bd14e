// The securities income pages: the layout table, the code record and its
// ratios, the checks, the explanation keys and the computation text as
// tables, and the sheets driven in the main window.
#include "mainwindow/PageControl.h"
#include "mainwindow/pages/securities/ZVRMainSecuPages.h"
#include "mainwindow/pages/securities/ZVRSecuRules.h"

#include "helpers/Cp950.h"
#include "mainwindow/tests/PageFixture.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

// Each row fixes the whole layout for one choice of codes. An empty caption stands for a hidden
// editor, so a row of six empty captions means that the codes show no editors at all.
TEST(SecuLayout, KindCategoryAndDetailChooseTheEditors) {
    struct Case {
        const char* kind;
        int category, detail;
        bool categoryUsable, detailShown;
        // Keep this order in step with the `shown` array in the loop below; the two are compared
        // by index.
        std::array<const char*, 6> captions; // earner, name, number, revenue, cost, income
        bool incomeReadOnly, allowsLoss, longHolding, holdPeriod, shares;
        int holdLeft;
    };
    // Kind 1 accepts a loss and kind 2 does not. Category 4 of kind 1 hides revenue and cost, so
    // nothing is left to derive the income from and its editor becomes writable. The shares appear
    // for its detail 1 but not for detail 2. Kind 2 puts the hold-period button at 759 even in the
    // row where the category is not usable and everything is hidden.
    const Case cases[] = {
        {"1", 1, 0, true, false, {"所得人姓名", "有價證券名稱", "統一編號", "收入總額", "成本及必要費用", "所得(損失)額"},
         true, true, false, true, false, 298},
        {"1", 3, 0, true, false, {"所得人姓名", "有價證券名稱", "統一編號", "收入總額", "成本及必要費用", "所得(損失)額"},
         true, true, false, false, false, 298},
        {"1", 4, 1, true, true, {"所得人姓名", "信託扣繳單位名稱", "信託扣繳單位統一編號", "", "", "所得(損失)總額"},
         false, true, false, false, true, 298},
        {"1", 4, 2, true, true, {"所得人姓名", "信託扣繳單位名稱", "信託扣繳單位統一編號", "", "", "所得(損失)總額"},
         false, true, false, false, false, 298},
        {"2", 1, 1, true, true, {"所得人姓名", "有價證券名稱", "統一編號", "收入總額", "成本及必要費用", "所得額"},
         true, false, true, true, false, 759},
        {"2", 2, 3, true, true, {"所得人姓名", "有價證券名稱", "統一編號", "收入總額", "成本及必要費用", "所得額"},
         true, false, false, false, false, 759},
        {"2", 3, 2, true, true, {"所得人姓名", "有價證券名稱", "統一編號", "收入總額", "成本及必要費用", "所得額"},
         true, false, true, true, false, 759},
        {"2", 1, 0, false, false, {"", "", "", "", "", ""}, false, false, false, false, false, 759},
        {"3", 1, 0, true, false, {"", "", "", "", "", ""}, false, false, false, false, false, 298},
    };
    for (const Case& c : cases) {
        const TSecuLayout l = SecuLayout(c.kind, c.category, c.detail, c.categoryUsable, c.detailShown);
        const std::array<std::string, 6> shown = {l.earner, l.name, l.number, l.revenue, l.cost, l.income};
        // The loop goes on after a failed EXPECT, so every message carries the codes of its row,
        // such as "2/1/1".
        const std::string at = std::string(c.kind) + "/" + std::to_string(c.category) + "/" + std::to_string(c.detail);
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i], c.captions[i]) << at << " editor " << i;
        EXPECT_EQ(l.incomeReadOnly, c.incomeReadOnly) << at;
        EXPECT_EQ(l.incomeAllowsLoss, c.allowsLoss) << at;
        EXPECT_EQ(l.longHolding, c.longHolding) << at;
        EXPECT_EQ(l.holdPeriod, c.holdPeriod) << at;
        EXPECT_EQ(l.shares, c.shares) << at;
        EXPECT_EQ(l.holdPeriodLeft, c.holdLeft) << at;
    }
    // The note is built from the number and name captions in force, number first; the trust case
    // in the page tests below gets the same sentence with the trust captions.
    EXPECT_EQ(SecuLayout("1", 1, 0, true, false).numberNote, "〔\"統一編號\" 與 \"有價證券名稱\" 可擇一登錄〕");
    EXPECT_TRUE(SecuLayout("2", 4, 2, true, true).descRvnu);
    EXPECT_TRUE(SecuLayout("1", 2, 0, true, false).descCost);
    EXPECT_TRUE(SecuLayout("1", 4, 3, true, true).descIncm);
}

TEST(SecuChecks, NamesCodesAndExplanations) {
    // The result is a message key, and nullopt means the check passed. With both texts empty the
    // key is the one for the missing pair, not the one for a bad number.
    EXPECT_EQ(CheckSecuName("", "", "有價證券名稱", "統一編號"), std::optional<std::string>("Error_Incom_BAN_LOSN"));
    // This number differs only in its last digit from the one that the cost ratio test below
    // stores successfully, so it is the number's check that fails here, not its length.
    EXPECT_EQ(CheckSecuName("", "04595258", "有價證券名稱", "統一編號"), std::optional<std::string>("Error_Incom_BAN"));
    // A name alone is enough: the empty number is then not put through the number check. The name
    // goes in as CP950, the encoding of editor texts.
    EXPECT_EQ(CheckSecuName(Utf8ToCp950("台積電"), "", "有價證券名稱", "統一編號"), std::nullopt);
    EXPECT_TRUE(SecuCodesNeedConfirmation("1", "1", ""));
    EXPECT_TRUE(SecuCodesNeedConfirmation("2", "2", "1"));
    EXPECT_FALSE(SecuCodesNeedConfirmation("2", "3", "1"));
    EXPECT_FALSE(SecuCodesNeedConfirmation("1", "2", ""));
    // Kind 1 category 1 is warned about only through the check that depends on the Tag; the detail
    // warning, which ignores the Tag, leaves it alone.
    EXPECT_FALSE(SecuDetailNeedsWarning("1", "1", ""));
    struct Case {
        TSecuExplanation button;
        const char* kind;
        int category;
        const char* detail;
        const char* key;
    };
    using E = TSecuExplanation;
    // An empty key is a valid result and means an empty explanation, as for the cost of kind 2
    // category 3. The detail is given where it takes part in the choice, as with the hold period
    // of kind 2 category 1.
    for (const Case& c : {Case{E::RvnuAmt, "2", 2, "", "Hint_Secu_RvnuAmtDesc01"},
                          Case{E::RvnuAmt, "2", 6, "", "Hint_Secu_RvnuAmtDesc03"},
                          Case{E::RvnuAmt, "2", 8, "", "Hint_Secu_RvnuAmtDesc04"},
                          Case{E::RvnuAmt, "1", 2, "", "Hint_Secu_RvnuAmtDesc00"},
                          Case{E::Cost, "1", 3, "", "Hint_Secu_CostAmtDesc01"}, Case{E::Cost, "2", 3, "", ""},
                          Case{E::HoldPeriod, "2", 1, "2", "Hint_Secu_HoldPeriodDesc02"},
                          Case{E::HoldPeriod, "1", 1, "", "Hint_Secu_HoldPeriodDesc01"},
                          Case{E::HoldPeriod, "1", 3, "", ""},
                          Case{E::IncmAmt, "1", 4, "1", "Hint_Secu_IncmAmtDesc01"}})
        EXPECT_EQ(SecuExplanationKey(c.button, c.kind, c.category, c.detail), c.key) << c.kind << c.category;
}

class SecuRulesTest : public ModuleFixture {
protected:
    // ClearAllRecords leaves the code tables filled: the tests below find and change rows in them
    // without loading anything first.
    SecuRulesTest() {
        CreateModule();
        module->ClearAllRecords();
    }
    void SetCodeField(TMemoryParsing& table, const std::vector<std::string>& keys,
                      const std::vector<std::string>& values, const char* field, const char* text) {
        // A failed ASSERT leaves only this helper, not the test that called it, so after a missing
        // row the caller still runs on with the old code value.
        ASSERT_TRUE(table.Locate(keys, values, true));
        table.Edit();
        table.SetFieldAsString(field, text);
        table.Post();
    }
    TSecuAmounts Derive(const char* kind, const char* category, const char* detail, TSecuAmounts a) {
        // A new cache for each call matters: the tests change a code row and derive again with the
        // same key, and a kept cache would answer with its old copy. The cache must also outlive
        // SecuAmountsChanged, which gets a pointer into it.
        TSecuCodeCache cache;
        const TSecuLayout layout = SecuLayout(kind, SecuCodeNumber(category), SecuCodeNumber(detail), true,
                                              *detail != '\0');
        SecuAmountsChanged(a, cache.Find(*module, kind, category, detail), layout);
        return a;
    }
};

TEST_F(SecuRulesTest, CodeRatiosDeriveCostIncomeAndLongHoldingIncome) {
    // 1000 less 1500 stays at -500 because kind 1 accepts a loss.
    EXPECT_EQ(Derive("1", "2", "", {"1000", "1500", "", ""}).income, "-500");
    // An empty COST counts as ratio 0, which leaves the typed cost of 1500 in place. The income
    // would be -500, but kind 2 accepts no loss and gives 0.
    SetCodeField(module->mpCodeIncomSecu2, {"KIND", "ID", "DETAILS"}, {"2", "1", "3"}, "COST", "");
    EXPECT_EQ(Derive("2", "1", "3", {"1000", "1500", "", ""}).income, "0");
    SetCodeField(module->mpCodeIncomSecu2, {"KIND", "ID", "DETAILS"}, {"2", "1", "3"}, "COST", "3");
    // Three per cent of 1001 is 30.03, and the cost is rounded up to 31, leaving 970 as income.
    const TSecuAmounts ratio = Derive("2", "1", "3", {"1001", "", "", ""});
    EXPECT_EQ(ratio.cost, "31");
    EXPECT_EQ(ratio.income, "970");
    // 12.5 per cent of 999 is 124.875 and gives 124: the long-holding income drops the fraction,
    // whereas the cost above rounds up. The second rate, 25 per cent of 300, comes out even at 75.
    SetCodeField(module->mpCodeIncomSecu2, {"KIND", "ID", "DETAILS"}, {"2", "1", "1"}, "PREFERENTIAL", "12.5");
    EXPECT_EQ(Derive("2", "1", "1", {"999", "", "", ""}).longHolding, "124");
    SetCodeField(module->mpCodeIncomSecu2, {"KIND", "ID", "DETAILS"}, {"2", "1", "1"}, "PREFERENTIAL", "25");
    EXPECT_EQ(Derive("2", "1", "1", {"300", "", "", ""}).longHolding, "75");
}

TEST_F(SecuRulesTest, TheCacheKeepsACopyOfTheRowItFound) {
    TSecuCodeCache cache;
    const TSecuCodeRecord* found = cache.Find(*module, "2", "6", "2");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->table, 2);
    EXPECT_EQ(found->costRatio, Currency::FromUnits(25));
    EXPECT_EQ(found->preferential, Currency::FromUnits(50));
    // The table may change under it; the copy stays readable and is found again by its key.
    module->mpCodeIncomSecu2.ClearRecords();
    // With the table emptied, a new search could not succeed, so getting the record back proves
    // that the cached copy answered. The address alone would not prove it, since a new record may
    // use the same storage.
    EXPECT_EQ(cache.Find(*module, "2", "6", "2"), found);
    // Read `found` before the next search: that search replaces the copy it points to.
    EXPECT_EQ(found->Category(), 6);
    // Other keys search anew.
    EXPECT_EQ(cache.Find(*module, "2", "6", "3"), nullptr);
    const TSecuCodeRecord* category = cache.Find(*module, "1", "3", "");
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->table, 1);
    // Category "0" counts as empty, so the search goes to table 0, whose rows have no ID.
    const TSecuCodeRecord* kind = cache.Find(*module, "2", "0", "");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->table, 0);
    EXPECT_FALSE(kind->hasID);
}

class SecuCalcTextTest : public SecuRulesTest {
protected:
    // The golden text needs the real message texts. The destructor then loads a list that does not
    // exist, because the page tests further down expect bare message keys.
    SecuCalcTextTest() { LoadMessageList(std::string(ZVR_BIN_DIR) + "/MsgList.Txt"); }
    ~SecuCalcTextTest() override { LoadMessageList(std::string(ZVR_BIN_DIR) + "/no-message-list"); }
};

TEST_F(SecuCalcTextTest, TwoEarnersAreSummedByName) {
    // The income records hold only the IDN; the names in the explanation come from these person
    // records with the same IDN.
    AppendRecord(module->mpAllDepnts, {{"NM", "王大明"}, {"IDN", "A123456789"}, {"TITLE", "A"}});
    AppendRecord(module->mpAllDepnts, {{"NM", "王小明"}, {"IDN", "A134567890"}, {"TITLE", "0"}});
    TMemoryParsing& secu = module->mpSecuIncm;
    AppendRecord(secu, {{"IDN", "A123456789"}, {"INCM_CODE0", "1"}, {"INCM_CODE1", "1"}, {"INCM_AMT", "1000"}});
    AppendRecord(secu, {{"IDN", "A123456789"}, {"INCM_CODE0", "2"}, {"INCM_CODE1", "1"}, {"INCM_CODE2", "1"},
                        {"RVNU_AMT", "1000"}, {"INCM_AMT", "500"}, {"INCM_AMT_S", "125"}});
    AppendRecord(secu, {{"IDN", "A134567890"}, {"INCM_CODE0", "1"}, {"INCM_CODE1", "4"}, {"INCM_CODE2", "1"},
                        {"INCM_AMT", "300"}});
    AppendRecord(secu, {{"IDN", "A134567890"}, {"INCM_CODE0", "2"}, {"INCM_CODE1", "3"}, {"INCM_CODE2", "2"},
                        {"RVNU_AMT", "2000"}, {"INCM_AMT", "300"}, {"INCM_AMT_S", "150"}});
    AppendRecord(secu, {{"IDN", "A134567890"}, {"INCM_CODE0", "2"}, {"INCM_CODE1", "3"}, {"INCM_CODE2", "3"},
                        {"RVNU_AMT", "4000"}, {"INCM_AMT", "600"}});
    // Leaves the table on a middle record, so that a builder that stopped at the first or last
    // record would be noticed below.
    secu.MoveTo(2);
    // For the first earner, the 1000 of kind 1 category 1 counts as 250 and the kind 2 item counts
    // with its long-holding 125, not its 500: 375 together. The second has 300 from the trust,
    // then 150 long-holding and 600 ordinary income: 1,050. The sum is 1,425. Sections 1 and 2 are
    // printed even when they are 0.
    const std::string golden = "王大明之證券交易所得計算：\r"
                               "1. 按實際成交價格及原始取得成本計算之所得：250\r"
                               "2. 信託財產之證券交易所得：0\r"
                               "3. 上市上櫃股票：125\r"
                               "3.1 持有滿3年以上：1,000 * 12.5% =125\r"
                               "\r"
                               "王小明之證券交易所得計算：\r"
                               "1. 按實際成交價格及原始取得成本計算之所得：0\r"
                               "2. 信託財產之證券交易所得：300\r"
                               "2.1 信託財產－上市上櫃股票：300\r"
                               "3. 上市上櫃債券及其他有價證券：750\r"
                               "3.1 持有滿1年以上：2,000 * 7.5% =150\r"
                               "3.2 持有未滿1年：4,000 * 15% =600\r"
                               "\r"
                               "\r"
                               "證券交易所得總額＝王大明之證券交易所得＋王小明之證券交易所得\r"
                               "＝375＋1,050\r"
                               "＝1,425元";
    EXPECT_EQ(BuildSecuCalcText(*module), golden);
    EXPECT_EQ(secu.GetRecNo(), 2);
    // One earner: the total line follows the names at once.
    for (int r = secu.GetRecordCount() - 1; r >= 0; --r) {
        // Going from the last record down keeps the positions still to be visited valid after a
        // Delete.
        secu.MoveTo(r);
        if (TrimSpaces(secu.GetFieldAsString("IDN")) == "A134567890")
            secu.Delete();
    }
    const std::string single = BuildSecuCalcText(*module);
    // With one earner the line that adds up the amounts is left out, since it would only repeat
    // the total.
    EXPECT_NE(single.find("\r\r證券交易所得總額＝王大明之證券交易所得\r＝375元"), std::string::npos) << single;
}

} // namespace

namespace {

class SecuritiesPagesTest : public PageFixture {
protected:
    TZVRSecuPages& Pages() { return *SecuPagesOf(*form); }
    void Shot(const std::string& state) { EXPECT_TRUE(HasContent(SaveScreenshot(*form, "SecuritiesPages", state))); }
    // Asks for visibility relative to the panel, so the answer depends on the editor and the
    // widgets between, not on whether the window or sheet is on screen.
    bool Shown(QWidget* w) { return w->isVisibleTo(form->mpnlSecu); }
    void ShowIncomeSheet() {
        form->ShowPageSilently(TabSheet1);
        // A click on the grid's current row fills the person list.
        Pages().jdbgSecuClick(true);
        // Drops whatever messages opening the sheet produced, so that the tests see only those
        // caused by their own input.
        ui->messages.clear();
    }
};

TEST_F(SecuritiesPagesTest, TheSheetsKeepTheirTabsHidden) {
    Window();
    EXPECT_FALSE(form->pgcMain->TabVisible(TabSheet1));
    EXPECT_FALSE(form->pgcMain->TabVisible(TabSheet2));
    // The kind list is filled when the window is shown.
    EXPECT_EQ(Pages().cjdb_SECU_CODE0->CodeIDList(), (QStringList{"1", "2"}));
}

TEST_F(SecuritiesPagesTest, TrustIncomeShowsTheSharesForListedStocksOnly) {
    Window();
    ShowIncomeSheet();
    TZVRSecuPages& p = Pages();
    ChooseCode(p.cjdb_SECU_CODE0, "1");
    EXPECT_TRUE(MessageShown("Hint_SecuIncom_Code01"));
    EXPECT_TRUE(Shown(p.cjdb_SECU_CODE1));
    // The detail combo stays hidden until a category that has details is chosen, here category 4.
    EXPECT_FALSE(Shown(p.cjdb_SECU_CODE2));
    ChooseCode(p.cjdb_SECU_CODE1, "4");
    ASSERT_TRUE(Shown(p.cjdb_SECU_CODE2));
    ChooseCode(p.cjdb_SECU_CODE2, "1");
    EXPECT_TRUE(Shown(p.cedtSecu_STOCK_NUM));
    EXPECT_TRUE(Shown(p.lbSecu_StockNumDesc));
    EXPECT_FALSE(Shown(p.cedtSecu_RVNU_AMT));
    EXPECT_EQ(p.plSecu_LOSN->text().toStdString(), "信託扣繳單位名稱");
    // The label of the hidden revenue field is blanked to two spaces rather than left with its
    // former caption.
    EXPECT_EQ(form->mpnlSecu->GetFieldDisplayLabel("RVNU_AMT"), "  ");
    EXPECT_EQ(p.Label33->text().toStdString(), "〔\"信託扣繳單位統一編號\" 與 \"信託扣繳單位名稱\" 可擇一登錄〕");
    Shot("trust-income");
    // Changing the detail alone must update the layout; kind and category are not chosen again.
    ChooseCode(p.cjdb_SECU_CODE2, "2");
    EXPECT_FALSE(Shown(p.cedtSecu_STOCK_NUM));
    EXPECT_FALSE(Shown(p.lbSecu_StockNumDesc));
}

TEST_F(SecuritiesPagesTest, TheKindTagDecidesTheConfirmationOfUntaxedItems) {
    Window();
    ShowIncomeSheet();
    TZVRSecuPages& p = Pages();
    // The codes come first because they decide which editors are shown and how the amounts typed
    // afterwards are derived.
    auto enterListedStock = [&] {
        ChooseCode(p.cjdb_SECU_CODE0, "1");
        ChooseCode(p.cjdb_SECU_CODE1, "1");
        p.TntSecu_IDN->setCurrentIndex(0);
        Retype("cedtSecu_LOSN", "台積電");
        Retype("cedtSecu_RVNU_AMT", "1000");
        Retype("cedtSecu_COST", "1500");
    };
    // Set before any code is chosen, since the warning is raised while choosing.
    p.cjdb_SECU_CODE0->setProperty("Tag", 0);
    enterListedStock();
    EXPECT_TRUE(MessageShown("Hint_SecuIncom_Code02"));
    EXPECT_EQ(p.cedtSecu_INCM_AMT->Text(), "-500");
    // The warning while choosing does not block input, and the loss is still computed, but storing
    // is refused with the same key and the table stays empty.
    EXPECT_FALSE(form->mpnlSecu->AppendRecord());
    EXPECT_EQ(ui->messages.back().kind, MessageKindWarning);
    EXPECT_EQ(ui->messages.back().text, "Hint_SecuIncom_Code02");
    EXPECT_EQ(module->mpSecuIncm.GetRecordCount(), 0);

    // After start-up the Tag is 1: no warning, and the record is stored.
    p.cjdb_SECU_CODE0->setProperty("Tag", 1);
    ui->messages.clear();
    enterListedStock();
    EXPECT_FALSE(MessageShown("Hint_SecuIncom_Code02"));
    ASSERT_TRUE(form->mpnlSecu->AppendRecord());
    ASSERT_EQ(module->mpSecuIncm.GetRecordCount(), 1);
    // Compares amounts rather than texts, so the way the field formats -500 does not matter.
    EXPECT_EQ(StrToAmount(module->mpSecuIncm.GetFieldAsString("INCM_AMT")), Currency::FromUnits(-500));

    // Kind 2, category 1, detail 1 warns on the detail whatever the Tag.
    ChooseCode(p.cjdb_SECU_CODE0, "2");
    ChooseCode(p.cjdb_SECU_CODE1, "1");
    // Cleared just before the detail is chosen, so the warning can come only from that choice. The
    // Tag is still 1 here.
    ui->messages.clear();
    ChooseCode(p.cjdb_SECU_CODE2, "1");
    EXPECT_TRUE(MessageShown("Hint_SecuIncom_Code02"));
}

TEST_F(SecuritiesPagesTest, ACostRatioFixesTheCostAndStoredItemsNameTheirDocuments) {
    Window();
    ShowIncomeSheet();
    TZVRSecuPages& p = Pages();
    p.cjdb_SECU_CODE0->setProperty("Tag", 1);
    ChooseCode(p.cjdb_SECU_CODE0, "2");
    ChooseCode(p.cjdb_SECU_CODE1, "2");
    ChooseCode(p.cjdb_SECU_CODE2, "2");
    EXPECT_TRUE(p.cedtSecu_COST->isReadOnly());
    EXPECT_EQ(p.cedtSecu_COST->palette().color(QPalette::Base), QColor(0, 255, 255));
    EXPECT_TRUE(Shown(p.cedtSecu_INCM_AMT_S));
    EXPECT_EQ(p.btnHoldPeriodDesc->x(), 759);
    Retype("cedtSecu_RVNU_AMT", "1001");
    // The cost is half of 1001, 500.5, rounded up to 501; the income is what remains, 500. Only
    // the revenue was typed.
    EXPECT_EQ(p.cedtSecu_COST->Text(), "501");
    EXPECT_EQ(p.cedtSecu_INCM_AMT->Text(), "500");
    EXPECT_EQ(p.cedtSecu_INCM_AMT_S->Text(), "500");
    // Neither name nor number: refused with a warning naming both captions.
    p.TntSecu_IDN->setCurrentIndex(0);
    EXPECT_FALSE(form->mpnlSecu->AppendRecord());
    EXPECT_EQ(ui->messages.back().text, "Error_Incom_BAN_LOSN");
    EXPECT_EQ(ui->messages.back().kind, MessageKindWarning);
    // A number that passes the check is enough without a name, so the same record can now be
    // stored.
    Retype("cedtSecu_BAN", "04595257");
    Shot("long-holding");
    // The document hint has to come from storing the record, not from the earlier choices.
    ui->messages.clear();
    ASSERT_TRUE(form->mpnlSecu->AppendRecord());
    EXPECT_TRUE(MessageShown("Hint_NeedSecuIncomMsg222"));
}

TEST_F(SecuritiesPagesTest, TheComputationSheetExplainsTheTax) {
    Window();
    AppendRecord(module->mpSecuIncm, {{"IDN", "A123456789"}, {"INCM_CODE0", "1"}, {"INCM_CODE1", "1"},
                                      {"LOSN", "台積電"}, {"INCM_AMT", "1000"}});
    // The figures are recalculated after the record is added and before the sheet is shown and its
    // panel reset.
    form->Recalculate();
    form->ShowPageSilently(TabSheet2);
    form->mpnlSecuCalc->ResetData();
    Shot("computation");
    QString shown;
    {
        // The answerer must be in place before the click, because the dialog opens during it. The
        // callback copies the memo text while the dialog still exists.
        DialogAnswerer answer("btnOk", [&](QWidget& dialog) {
            if (auto* memo = dialog.findChild<QPlainTextEdit*>())
                shown = memo->toPlainText();
        });
        Click(Pages().GradBtn3);
    }
    // No message list is loaded here, so the explanation shows its bare key; the full-width equals
    // sign comes from the total lines.
    EXPECT_TRUE(shown.contains("Info_Secu_CalcDesc_GH")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("＝")) << shown.toStdString();
}

} // namespace
