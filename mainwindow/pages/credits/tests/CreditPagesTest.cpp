// The investment, repurchase and mainland credit pages: their rules as
// tables, and the pages driven as a user would on the real data module.
#include "mainwindow/pages/credits/ZVRCreditRules.h"
#include "mainwindow/pages/credits/ZVRMainCreditPages.h"
#include "mainwindow/pages/credits/ZVRYanToNT.h"

#include "mainwindow/tests/PageFixture.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBBitBtn.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBDateEdit.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBGrid.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/JDBRadioButton.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

// The append tests need the page to accept this company number; otherwise its refusal would hide
// the rule under test.
const char* const kValidBAN = "04595257";
const char* const kDuplicate = "已有此筆資料，請勿重覆輸入!";

// ---- investment amounts ----

TEST(InvestRules, TheYearDecidesTheEarlierAndThisYearsCredit) {
    struct Case {
        int year;
        std::string prev;
        bool locked;
        std::string thisYear;
    };
    // With 105 as the tax year, a credit of that year has no earlier part, so it becomes 0 and is
    // locked. Years 104 and 101 clear it for typing. Year 100 is too old, so this year's credit
    // stays empty.
    for (const Case& c : {Case{105, "0", true, "1000"}, Case{104, "", false, "1000"}, Case{101, "", false, "1000"},
                          Case{100, "", false, ""}}) {
        // The 300, 700 and 700 are stale on purpose: the year change has to replace them, giving
        // 1000 - 0 = 1000 still creditable.
        TInvestAmounts a{"1000", "300", "700", "700", false};
        InvestYearChanged(a, c.year);
        EXPECT_EQ(a.PREV_CTX, c.prev) << c.year;
        EXPECT_EQ(a.prevLocked, c.locked) << c.year;
        EXPECT_EQ(a.UN_CTX, "1000") << c.year;
        EXPECT_EQ(a.ZSY_CTX, c.thisYear) << c.year;
    }
}

TEST(InvestRules, TheEarlierCreditNeverExceedsTheCreditable) {
    TInvestAmounts a{"1000", "", "", "", false};
    InvestCreditableChanged(a, 104);
    // Typing too much is reported, not corrected: 1500 of 1000 leaves the remainder at 0 instead
    // of -500, and the check refuses it.
    a.PREV_CTX = "1500";
    InvestPrevChanged(a, 104);
    EXPECT_EQ(a.UN_CTX, "0");
    EXPECT_EQ(CheckInvestPrev(a), std::optional<std::string>("Error_Invest_PREV_CTX"));
    // Lowering the creditable amount does correct the earlier credit: 1500 is cut to 800, so the
    // remainder is 0 and the check passes.
    a.T_CTX = "800";
    InvestCreditableChanged(a, 104);
    EXPECT_EQ(a.PREV_CTX, "800");
    EXPECT_EQ(a.UN_CTX, "0");
    EXPECT_EQ(CheckInvestPrev(a), std::nullopt);
    // The remainder is 0, so even 1 is too much for this year's credit.
    a.ZSY_CTX = "1";
    EXPECT_EQ(CheckInvestThisYear(a), std::optional<std::string>("Error_Invest_ZSY_CTX"));
}

TEST(InvestRules, YearsAfterTheTaxYearAreRefusedAndOldOnesNoted) {
    std::string notice;
    EXPECT_EQ(CheckInvestYear(106, notice), std::optional<std::string>("Error_Invest_GetYR"));
    EXPECT_EQ(CheckInvestYear(100, notice), std::nullopt);
    EXPECT_EQ(notice, "輸入之抵減年度已超過五年，本年度不予計入抵減稅額");
    // The same notice variable is used again to show that an accepted year inside the five-year
    // span clears the text left by year 100.
    EXPECT_EQ(CheckInvestYear(101, notice), std::nullopt);
    EXPECT_EQ(notice, "");
}

// ---- mainland amounts ----

TEST(MainlandRules, CreditableTaxFollowsIncomeAndTaxes) {
    // B 5000 less C 4700 gives D 300. With A still empty, the credit change returns true and sets
    // F to 0; the page shows a hint in that state.
    TMainlandAmounts a{"", "5000", "4700", "", "100", ""};
    MainlandTaxChanged(a);
    EXPECT_EQ(a.D, "300");
    EXPECT_TRUE(MainlandCreditChanged(a));
    EXPECT_EQ(a.F, "0");
    a.A = "1000";
    a.E = "500";
    // Once A has a value, F is the smaller of D and E: 300 against 500 gives 300, and 300 against
    // 200 gives 200.
    EXPECT_FALSE(MainlandCreditChanged(a));
    EXPECT_EQ(a.F, "300");
    a.E = "200";
    MainlandCreditChanged(a);
    EXPECT_EQ(a.F, "200");
    EXPECT_EQ(CheckMainlandC(a), std::nullopt);
    // C may not exceed B: 5001 against 5000 is refused, although the message key names B.
    a.C = "5001";
    EXPECT_EQ(CheckMainlandC(a), std::optional<std::string>("Error_Mainland_B"));
}

// ---- repurchase rules ----

TEST(RehouseRules, ButtonsKeepTheirActionsOnlyForOwnRecordsOfEarlierYears) {
    struct Case {
        const char* sale;
        const char* sequence;
        TRehouseButtons kept;
    };
    // A sale in 105 loses all three actions whatever its sequence. An earlier sale keeps them all
    // with sequence 0, but only append with another sequence such as 3.
    for (const Case& c : {Case{"1050101", "0", {false, false, false}}, Case{"1040101", "0", {true, true, true}},
                          Case{"1040101", "3", {true, false, false}}, Case{"1050615", "2", {false, false, false}}}) {
        const TRehouseButtons kept = RehouseButtonRule(c.sale, c.sequence);
        EXPECT_EQ(kept.append, c.kept.append) << c.sale << " " << c.sequence;
        EXPECT_EQ(kept.update, c.kept.update) << c.sale << " " << c.sequence;
        EXPECT_EQ(kept.del, c.kept.del) << c.sale << " " << c.sequence;
    }
    EXPECT_EQ(RehouseCreditable({"4000", "2500"}), "1500");
    // The second amount may equal the first, which leaves a credit of 0, but may not exceed it.
    EXPECT_EQ(CheckRehouseYearTax({"2500", "4000"}), std::optional<std::string>("Error_Rehouse_PRE_AMT"));
    EXPECT_EQ(CheckRehouseYearTax({"4000", "4000"}), std::nullopt);
}

class RehouseRulesTest : public ModuleFixture {
protected:
    // Starts from an empty module, so the income and repurchase records a rule finds are just
    // those the test appends.
    RehouseRulesTest() {
        CreateModule();
        module->ClearAllRecords();
    }
};

TEST_F(RehouseRulesTest, TheLastFailingOfTheFourRulesIsReported) {
    struct Case {
        TRehouseRecord record;
        std::optional<std::string> refusal;
    };
    // The fields are sale price, repurchase price, sale date and repurchase date. The span may be
    // exactly two years, so 1030101 to 1050101 passes and one day more fails. Equal prices are
    // refused because the new house has to cost more.
    const Case cases[] = {
        {{"100", "200", "1030101", "1050102"}, "Error_Rehouse_SALE_YR2"},
        {{"100", "200", "1030101", "1050101"}, std::nullopt},
        {{"200", "200", "1040101", "1050101"}, "Error_Rehouse_SALE_PRICE"},
        {{"100", "200", "1030101", "1040101"}, "Error_Rehouse_SALE_YR1"},
        // Both a price and a date rule fail: the later rule's message stands.
        {{"300", "200", "1020101", "1050101"}, "Error_Rehouse_SALE_YR2"},
        {{"100", "200", "1050101", "1050301"}, "Error_Rehouse_CheckIncom"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckRehouseRecord(*module, c.record), c.refusal) << c.record.SALE_YR << "-" << c.record.REBUY_YR;
    // The last case above failed only for want of an income record; with this one present the same
    // 1050101 sale passes.
    AppendRecord(module->mpIncom, {{"INCM_CODE0", "9"}, {"IDN", "A123456789"}, {"INCM_AMT", "100"}});
    EXPECT_EQ(CheckRehouseRecord(*module, {"100", "200", "1050101", "1050301"}), std::nullopt);
}

TEST_F(RehouseRulesTest, EarlierYearAmountsNeedARecordOfThatSaleYear) {
    AppendRecord(module->mpRehouse, {{"SALE_YR", "1030301"}, {"REBUY_YR", "1050301"}});
    AppendRecord(module->mpRehouse, {{"SALE_YR", "1020301"}, {"REBUY_YR", "1040301"}});
    // Puts the current record at a known place, so a check that moves through the records without
    // returning would fail the last expectation.
    module->mpRehouse.MoveTo(0);
    // Starts true so that the first expectation proves the check writes false itself.
    bool focus = true;
    // The sale years on file are 103 and 102. The repurchase in 1040301 does not count as a 104
    // sale, so an amount for 104 is refused, without asking for the focus.
    EXPECT_EQ(CheckRehouseSumYear(*module, "104", "5000", focus), std::optional<std::string>("請先在左方輸入104年度資料"));
    EXPECT_FALSE(focus);
    // Here the record exists but the amount is missing, so the focus is wanted on the amount. A
    // blank amount without a record, as for 104 below, is fine.
    EXPECT_EQ(CheckRehouseSumYear(*module, "103", "0", focus),
              std::optional<std::string>("請在右方輸入103年度[出售年度應納稅額]資料"));
    EXPECT_TRUE(focus);
    EXPECT_EQ(CheckRehouseSumYear(*module, "103", "700", focus), std::nullopt);
    EXPECT_EQ(CheckRehouseSumYear(*module, "104", "", focus), std::nullopt);
    // The current record stays where it was.
    EXPECT_EQ(module->mpRehouse.GetRecNo(), 0);
}

// ---- the pages ----

class CreditPagesTest : public PageFixture {
protected:
    // CreditPagesOf gives null before the pages are installed, so the tests call Window() first.
    TZVRCreditPages& Pages() { return *CreditPagesOf(*form); }
    void Shot(const std::string& state) {
        EXPECT_TRUE(HasContent(SaveScreenshot(*form, "CreditPages", state)));
    }
    // Selecting the old year first makes the typed digits replace it instead of being added to it.
    void TypeYear(TJDBDateEdit* date, const QString& year) {
        date->Member(udiYear)->setFocus();
        date->Member(udiYear)->selectAll();
        TypeText(date->Member(udiYear), year);
    }
    // Fills in a record that passes the checks, differing only in its approval number so that two
    // of them are not duplicates. Tests then spoil one field. Typing the year clears the earlier
    // credit, so that field has to be set after this call.
    void FillInvestment(const std::string& docuNo) {
        TZVRCreditPages& p = Pages();
        p.TntInvest_IDN->setCurrentIndex(0);
        TypeYear(p.cdedInvest_GET_DATE, "104");
        Retype("cedtInvest_DOCU_NO", QString::fromStdString(docuNo));
        Retype("cedtInvest_CO", "大華公司");
        Retype("cedtInvest_BAN", kValidBAN);
        Retype("cedtInvest_T_CTX", "1000");
        p.rbNInvestN->SetChecked(true);
    }
};

TEST_F(CreditPagesTest, InvestmentYearLocksTheEarlierCredit) {
    Window();
    Enter(pgPage6);
    TZVRCreditPages& p = Pages();
    ASSERT_GT(p.TntInvest_IDN->count(), 0);
    // Typed before the year, so that the year change already has 1000 to work with.
    Retype("cedtInvest_T_CTX", "1000");
    TypeYear(p.cdedInvest_GET_DATE, "105");
    EXPECT_EQ(p.cedtInvest_PREV_CTX->Text(), "0");
    EXPECT_TRUE(p.cedtInvest_PREV_CTX->isReadOnly());
    EXPECT_EQ(p.cedtInvest_PREV_CTX->palette().color(QPalette::Base), QColor(0, 255, 255));
    EXPECT_EQ(p.cedtInvest_ZSY_CTX->Text(), "1000");
    Shot("investment-year-105");
    TypeYear(p.cdedInvest_GET_DATE, "104");
    EXPECT_EQ(p.cedtInvest_PREV_CTX->Text(), "");
    EXPECT_FALSE(p.cedtInvest_PREV_CTX->isReadOnly());
    Retype("cedtInvest_PREV_CTX", "1500");
    EXPECT_EQ(p.cedtInvest_UN_CTX->Text(), "0");
    // The typed 1500 was kept while the remainder went to 0; lowering the creditable amount now
    // cuts it to 800.
    p.cedtInvest_T_CTX->SetText("800");
    EXPECT_EQ(p.cedtInvest_PREV_CTX->Text(), "800");
}

TEST_F(CreditPagesTest, InvestmentRecordsAreCheckedAndStored) {
    Window();
    Enter(pgPage6);
    TZVRCreditPages& p = Pages();
    FillInvestment("A1");
    TypeYear(p.cdedInvest_GET_DATE, "106");
    ASSERT_FALSE(form->mpnlInvest->AppendRecord());
    EXPECT_TRUE(MessageShown("Error_Invest_GetYR"));
    // Messages pile up, so they are cleared to keep an old one from satisfying a later
    // expectation.
    ui->messages.clear();

    TypeYear(p.cdedInvest_GET_DATE, "100");
    ASSERT_TRUE(form->mpnlInvest->AppendRecord());
    EXPECT_TRUE(MessageShown("輸入之抵減年度已超過五年，本年度不予計入抵減稅額"));
    EXPECT_TRUE(MessageShown("Hint_Invest_NeedDoc"));
    ASSERT_EQ(module->mpInvest.GetRecordCount(), 1);
    // The rule leaves this year's credit empty for year 100; the stored record holds 0.
    EXPECT_EQ(module->mpInvest.GetFieldAsString("ZSY_CTX"), "0");

    // A second record of the same person, company number and approval
    // number is refused, and the record being edited stays current.
    FillInvestment("B2");
    ASSERT_TRUE(form->mpnlInvest->AppendRecord());
    ASSERT_EQ(module->mpInvest.GetRecordCount(), 2);
    const int current = module->mpInvest.GetRecNo();
    ui->messages.clear();
    // Person and company number are already the same, so repeating A1 completes the duplicate. The
    // refusal must change neither the count nor the current record.
    Retype("cedtInvest_DOCU_NO", "A1");
    EXPECT_FALSE(form->mpnlInvest->AppendRecord());
    EXPECT_TRUE(MessageShown(kDuplicate));
    EXPECT_EQ(module->mpInvest.GetRecordCount(), 2);
    EXPECT_EQ(module->mpInvest.GetRecNo(), current);
    Shot("investment-records");

    // The earlier credit above the creditable amount is refused.
    FillInvestment("C3");
    Retype("cedtInvest_PREV_CTX", "1500");
    ui->messages.clear();
    EXPECT_FALSE(form->mpnlInvest->AppendRecord());
    EXPECT_TRUE(MessageShown("Error_Invest_PREV_CTX"));
}

TEST_F(CreditPagesTest, StrategicIndustryNeedsAYearAfterNinety) {
    Window();
    Enter(pgPage6);
    TZVRCreditPages& p = Pages();
    FillInvestment("D4");
    TypeYear(p.cdedInvest_GET_DATE, "090");
    // The click only shows a hint and leaves the button checked; year 090 is judged when the
    // record is appended, and that refusal unchecks the button.
    Click(p.rbNInvestY);
    EXPECT_TRUE(MessageShown("Hint_Invest_Checked"));
    EXPECT_TRUE(p.rbNInvestY->Checked());
    EXPECT_FALSE(form->mpnlInvest->AppendRecord());
    EXPECT_TRUE(MessageShown("資料年度非屬新興重要策略性產業，請檢查!"));
    EXPECT_FALSE(p.rbNInvestY->Checked());
    TypeYear(p.cdedInvest_GET_DATE, "091");
    // The refused append unchecked the button, so it has to be set again. Year 091 is the first
    // one accepted here, and the choice is stored as K.
    p.rbNInvestY->SetChecked(true);
    ASSERT_TRUE(form->mpnlInvest->AppendRecord());
    EXPECT_EQ(module->mpInvest.GetFieldAsString("NEW_INVEST"), "K");
    // Neither choice: the choice is asked for.
    FillInvestment("E5");
    // FillInvestment has checked the "no" button, so both are cleared to reach the state without a
    // choice.
    p.rbNInvestN->SetChecked(false);
    p.rbNInvestY->SetChecked(false);
    ui->messages.clear();
    EXPECT_FALSE(form->mpnlInvest->AppendRecord());
    EXPECT_TRUE(MessageShown("請勾選是否為〔新興重要策略性產業〕!"));
}

TEST_F(CreditPagesTest, RepurchaseButtonsFollowTheSaleYearAndTheSequence) {
    AppendRecord(module->mpRehouse, {{"SALE_YR", "1040101"},
                                     {"REBUY_YR", "1050301"},
                                     {"SALE_PRICE", "100"},
                                     {"REBUY_PRICE", "200"},
                                     {"ImcomSeqno", "0"}});
    Window();
    // The computation keeps records of the tax year's sales with their income
    // items: this one stands for such a record as the page shows it.
    AppendRecord(module->mpRehouse, {{"SALE_YR", "1050101"},
                                     {"REBUY_YR", "1050301"},
                                     {"SALE_PRICE", "100"},
                                     {"REBUY_PRICE", "200"},
                                     {"ImcomSeqno", "0"}});
    TZVRCreditPages& p = Pages();
    form->ShowPageSilently(pgPage7);
    ASSERT_TRUE(module->mpRehouse.Locate({"SALE_YR"}, {"1050101"}, true));
    // Locate only moves the current record; ResetData makes the page read it and set the buttons
    // again.
    form->mpnlRehouse->ResetData();
    EXPECT_EQ(p.cedtRehouse_SALE_Y->Text(), "105");
    EXPECT_EQ(p.cedtRehouse_SALE_M->Text(), "1");
    for (TJDBBitBtn* button : {p.cbtnRehouse_Append, p.cbtnRehouse_Update, p.cbtnRehouse_Delete}) {
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
        // A button that is off also loses its built-in action, so its kind is checked as well as
        // its enabled state.
        EXPECT_EQ(button->Kind(), cbkCustom);
    }
    Shot("repurchase-sold-this-year");
    ASSERT_TRUE(module->mpRehouse.Locate({"SALE_YR"}, {"1040101"}, true));
    form->mpnlRehouse->ResetData();
    EXPECT_TRUE(p.cbtnRehouse_Update->isEnabled());
    EXPECT_EQ(p.cbtnRehouse_Update->Kind(), cbkUpdate);

    // The split date: typing the re-purchase day moves the date edit.
    Retype("cedtRehouse_REBUY_D", "2");
    EXPECT_EQ(p.jdbdRehouse_REBUY_YR->GetDateText(), "1050302");
    // The sale moves to 1030101 and the repurchase from 1050302 to 1050102, one day over two
    // years, so the update is refused. Day 1 below makes it exactly two years, which is accepted.
    // The month typed as 01 is shown as 1.
    p.cedtRehouse_SALE_Y->SetText("103");
    p.cedtRehouse_REBUY_M->SetText("01");
    EXPECT_EQ(p.cedtRehouse_REBUY_M->Text(), "1");
    ASSERT_FALSE(form->mpnlRehouse->UpdateRecord());
    EXPECT_TRUE(MessageShown("Error_Rehouse_SALE_YR2"));
    Retype("cedtRehouse_REBUY_D", "1");
    ASSERT_TRUE(form->mpnlRehouse->UpdateRecord());
    EXPECT_EQ(module->mpRehouse.GetFieldAsString("SALE_YR"), "1030101");
    EXPECT_EQ(module->mpRehouse.GetFieldAsString("REBUY_YR"), "1050101");
}

TEST_F(CreditPagesTest, SaleYearTaxesNeedTheirRecords) {
    SetSingle(module->mpRehouseSum, {{"PRE_HOUSE_AMT_lastYR", "0"}});
    Window();
    TZVRCreditPages& p = Pages();
    form->ShowPageSilently(pgPage7);
    Retype("cedtRehouse_PRE_HOUSE_AMT1", "8000");
    Retype("cedtRehouse_PRE_AMT1", "3000");
    EXPECT_EQ(p.cedtRehouse_AMT1->Text(), "5000");
    // True comes together with a shown message here, unlike AppendRecord, which returns false when
    // it refuses. The amounts themselves are fine (8000 - 3000 = 5000), but no record has a sale
    // in 104.
    EXPECT_TRUE(form->mpnlRehouseSum->CheckData());
    EXPECT_TRUE(MessageShown("請先在左方輸入104年度資料"));
    Shot("repurchase-sale-year-taxes");
}

TEST_F(CreditPagesTest, MainlandCreditFollowsTheAmounts) {
    Window();
    TZVRCreditPages& p = Pages();
    form->ShowPageSilently(pgPage8);
    // The edit handlers recompute F only while this flag is set, as the last part of the test
    // shows by turning it off.
    MainlandPageActive = true;
    p.cedtMainland_Mainland_B->SetText("5000");
    p.cedtMainland_Mainland_A->SetText("");
    p.cedtMainland_Mainland_E->SetText("100");
    EXPECT_EQ(p.cedtMainland_Mainland_F->Text(), "0");
    EXPECT_TRUE(MessageShown("Hint_MainLand_A_IsZero"));
    p.cedtMainland_Mainland_A->SetText("1000");
    Retype("cedtMainland_Mainland_C", "4700");
    EXPECT_EQ(p.cedtMainland_Mainland_D->Text(), "300");
    // E through the renminbi dialog: 103.4 × 4.8357 = 500.01.
    DialogAnswerer answer({}, [&](QWidget& dialog) {
        // The cast to a reference throws if another dialog opens, so the answer cannot go to the
        // wrong one.
        auto& d = dynamic_cast<TfrmYanToNT&>(dialog);
        EXPECT_EQ(d.windowTitle(), "(E)、在大陸地區已繳納所得稅額");
        d.edPassword->selectAll();
        TypeText(d.edPassword, QStringLiteral("103.4"));
        SendKey(d.edPassword, Qt::Key_Return);
    });
    // The answerer has to exist before the click, because the click does not return until the
    // modal dialog is closed.
    Click(p.btnYanToNTE);
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(p.jdbeItemECalc->Text(), "103.4");
    // The edit shows 500.01 without its decimals. F stays 300, as D is smaller than E.
    EXPECT_EQ(p.cedtMainland_Mainland_E->Text(), "500");
    EXPECT_EQ(p.cedtMainland_Mainland_F->Text(), "300");
    Shot("mainland");
    // Away from the page the editors keep F as it is.
    MainlandPageActive = false;
    // A recomputed F would be 50 here, so the unchanged 300 proves that the handler did nothing.
    p.cedtMainland_Mainland_E->SetText("50");
    EXPECT_EQ(p.cedtMainland_Mainland_F->Text(), "300");
    p.cedtMainland_Mainland_C->SetText("5001");
    ui->messages.clear();
    EXPECT_TRUE(form->mpnlMainland->CheckData());
    EXPECT_TRUE(MessageShown("Error_Mainland_B"));
}

} // namespace

namespace {

TEST_F(CreditPagesTest, TabVisitsTheInvestmentEditorsInTheirOrder) {
    Window();
    Enter(pgPage6);
    // The year edit's own part takes the focus, and the checked button
    // stands for its radio group.
    const std::vector<std::string> expected = {"TntInvest_IDN",    "cedtInvest_DOCU_NO", "cedtInvest_CO",
                                               "cedtInvest_BAN",   "cedtInvest_T_CTX",   "cedtInvest_PREV_CTX",
                                               "rbNInvestN",       "cbtnInvest_Append",  "cbtnInvest_Update",
                                               "cbtnInvest_Delete"};
    std::vector<std::string> visited;
    // The chain also holds other widgets and may repeat names, so only the first visit to an
    // expected one is kept. Comparing whole lists catches a missing editor as well as a wrong
    // order.
    for (const std::string& name : FocusChain(*form))
        if (std::find(expected.begin(), expected.end(), name) != expected.end() &&
            std::find(visited.begin(), visited.end(), name) == visited.end())
            visited.push_back(name);
    EXPECT_EQ(visited, expected);
}

} // namespace
