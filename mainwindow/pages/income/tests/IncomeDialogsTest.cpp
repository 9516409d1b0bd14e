// The cost and revenue dialogs of the income page: their arithmetic as
// tables, and each dialog opened from the page's buttons in the real main
// window, typed into and confirmed or cancelled as a user does.
#include "mainwindow/pages/income/ZVRIncomeDialogRules.h"

#include "helpers/ZVRLib.h"
#include "mainwindow/pages/income/ZVRDeposit.h"
#include "mainwindow/pages/income/ZVRDrugCostIncome.h"
#include "mainwindow/pages/income/ZVRIncmCostItems.h"
#include "mainwindow/pages/income/ZVRIncomPoint.h"
#include "mainwindow/pages/income/ZVRMainIncomeDialogs.h"
#include "mainwindow/pages/income/ZVRPropRVNUInput.h"
#include "mainwindow/pages/income/tests/IncomeFixture.h"
#include "recordmodel/widgets/GradBtn.h"
#include "returndata/CalcRecordAccess.h"

#include <QComboBox>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// Passed with a state name to each SaveScreenshot call below, so the pictures of these dialogs
// share one unit name.
const char* const kUnit = "IncomeDialogs";

// Both end days count, so 1 to 31 January is 31 days and a period within one day is 1. A full year
// on 1000000 gives 12000, and shorter periods take their part of the 366 days with the fraction
// cut: 12000 * 31 / 366 = 1016.39 gives 1016, and one day's 32.79 gives 32.
TEST(IncomeDialogRules, DepositInterestOverTheDaysOfTheYear) {
    EXPECT_EQ(DepositYearDays(), 366);
    struct Case {
        int sm, sd, em, ed;
        const char* deposit;
        std::optional<int> days;
        const char* interest;
    };
    // An empty deposit counts as zero, while a day or month that does not exist, such as 30
    // February or month 13, yields no day count at all.
    const Case cases[] = {
        {1, 1, 12, 31, "1000000", 366, "12000"},
        {1, 1, 1, 31, "1000000", 31, "1016"},
        {2, 29, 2, 29, "1000000", 1, "32"},
        {1, 1, 12, 31, "", 366, "0"},
        {2, 30, 12, 31, "1000000", std::nullopt, nullptr},
        {1, 1, 13, 1, "1000000", std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        const auto days = DepositPeriodDays(c.sm, c.sd, c.em, c.ed);
        EXPECT_EQ(days, c.days) << c.sm << "/" << c.sd;
        // Rows with an impossible date carry a null interest, which must not reach the string
        // comparison.
        if (days) {
            EXPECT_EQ(DepositInterest(c.deposit, *days, 366).ToText(), c.interest);
        }
    }
}

TEST(IncomeDialogRules, PointsRevenueDrugSplitAndHouseShare) {
    // Points times the rate, less 780 for the 1000 in the third argument: 100000 * 0.8 - 780 =
    // 79220. The next line shows that the result stops at zero instead of going to -780.
    EXPECT_EQ(IncomPointCost("100000", 0.8_cur, "1000", "0").ToText(), "79220");
    EXPECT_EQ(IncomPointCost("0", 0.8_cur, "1000", "0").ToText(), "0");
    EXPECT_EQ(IncomPointCost("3", 0.7_cur, "", "1000").ToText(), "783"); // 2.1 up to 3, + 780
    // 120.5 is rounded to a whole amount, the half going up.
    EXPECT_EQ(RevenueItemsTotal("100.5", "20").ToText(), "121");

    // The copayment comes off the drug cost first, and the total is then divided by net drug cost
    // and service fee: 600 - 100 = 500 against 500 gives half of 900 to each side.
    const TDrugSplit split = DrugCostSplit("900", "600", "100", "500");
    EXPECT_EQ(split.drugIncome.ToText(), "450");
    EXPECT_EQ(split.serviceIncome.ToText(), "450");
    // Net drug cost and fee are both zero here, so there is no ratio to divide by. The drug part
    // is then 0 and the service part keeps the whole 900.
    const TDrugSplit none = DrugCostSplit("900", "100", "100", "0");
    EXPECT_EQ(none.drugIncome.ToText(), "0");
    EXPECT_EQ(none.serviceIncome.ToText(), "900");
    EXPECT_EQ(DrugCostSplit("1000", "2", "0", "1").drugIncome.ToText(), "666"); // cut toward zero

    // The house's part of house plus land value is applied to the total: 10000000 * 1000000 /
    // 4000000 = 2500000. When both values are zero or unreadable the result is empty, so callers
    // must test it before use.
    EXPECT_EQ(HouseShareRevenue("10000000", "1000000", "3000000")->ToText(), "2500000");
    EXPECT_FALSE(HouseShareRevenue("10000000", "0", "0"));
    EXPECT_FALSE(HouseShareRevenue("10000000", "abc", ""));

    // Negative items are subtracted and unreadable ones count as nothing: 100.5 + 200 - 50 + 0.4 =
    // 250.9, given as 251.
    EXPECT_EQ(CostItemsTotal({"100.5", "200", "-50", "x", "0.4"}), "251");
}

TEST(IncomeDialogRules, PartnerShare) {
    // A null costText means that the calculation leaves the cost editor's text alone; a set one is
    // the new text for it.
    struct Case {
        const char *revenue, *cost, *share;
        int rate;
        bool points;
        bool refused;
        const char *shareText, *costText, *revenueOut, *costOut, *incomeOut;
    };
    // The share is rounded to two places before use: 12.3456 becomes 12.35, so 1000 gives 123.5
    // and then 124. The cost part goes up, 300 * 12.35% = 37.05 giving 38, and the income is 124 -
    // 38 = 86. A rate of 20 fills in a cost of 200 for revenue 1000, but with points set the typed
    // 70 stays. Income does not go below zero, as 50 against 250 shows.
    const Case cases[] = {
        {"10", "0", "33.33", 0, false, false, "33.33", nullptr, "3", "0", "3"},
        {"15", "0", "33.33", 0, false, false, "33.33", nullptr, "5", "0", "5"},
        {"1000", "300", "12.3456", 0, false, false, "12.35", nullptr, "124", "38", "86"},
        {"1000", "0", "50", 20, false, false, "50", "200", "500", "100", "400"},
        {"1000", "70", "50", 20, true, false, "50", nullptr, "500", "35", "465"},
        {"1000", "0", "abc", 0, false, true, "", nullptr, "0", "0", "0"},
        {"100", "500", "50", 0, false, false, "50", nullptr, "50", "250", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.share);
        const TPartnerShareResult r =
            PartnerShare({c.revenue, c.cost, c.share, Currency::FromUnits(c.rate), c.points});
        EXPECT_EQ(r.shareRefused, c.refused);
        EXPECT_EQ(r.shareText, std::optional<std::string>(c.shareText));
        EXPECT_EQ(r.costText, c.costText ? std::optional<std::string>(c.costText) : std::nullopt);
        EXPECT_EQ(r.partnerRevenue.ToText(), c.revenueOut);
        EXPECT_EQ(r.partnerCost.ToText(), c.costOut);
        EXPECT_EQ(r.partnerIncome.ToText(), c.incomeOut);
    }
    // A share above 100 is refused like unreadable text: its text is emptied and the result is
    // marked as not computed.
    const TPartnerShareResult over = PartnerShare({"1000", "0", "101", {}, false});
    EXPECT_TRUE(over.shareRefused);
    EXPECT_FALSE(over.computed);
    EXPECT_EQ(over.shareText, "");
}

// Adds to the page fixture the means to open a dialog from its button, work in it and compare what
// the page and the scratch record hold before and after.
class IncomeDialogsTest : public IncomeFixture {
protected:
    // DrugServiceIncome lives outside the fixture, so it is cleared before and after each test to
    // keep one test's split from reaching the next.
    IncomeDialogsTest() { DrugServiceIncome = 0; }
    ~IncomeDialogsTest() override { DrugServiceIncome = 0; }

    // The fields of the scratch record.
    std::vector<std::string> Temp() {
        TMemoryParsing& temp = module->mpRentDeductTemp;
        std::vector<std::string> values;
        // Without a record the list is empty. Two empty lists still compare equal after a Cancel,
        // but tests that index the result need a record to be there.
        if (temp.GetRecordCount() == 0)
            return values;
        temp.First();
        // The tests index the result by this order: 1 is REPAIR, 2 LANO_TAX, 4 INSTEREST and 7
        // TOTAL. Moving a name breaks those checks.
        for (const char* f : {"DEPR", "REPAIR", "LANO_TAX", "HOUSE_TAX", "INSTEREST", "INSURANCE", "OTHER", "TOTAL",
                              "COL8", "COL9", "COL10", "COL11", "COL12", "COL13"})
            values.push_back(TrimmedField(temp, f));
        return values;
    }
    std::vector<std::string> PageAmounts() {
        return {TextOf(page->cedtIncom_RVNU_AMT), TextOf(page->cedtIncom_COST), TextOf(page->cedtIncom_INCM_AMT)};
    }

    // Clicks the page's button; `work` runs in the dialog that opens.
    template <class D>
    void Open(QWidget* button, const std::function<void(D&)>& work) {
        // A failed ASSERT leaves only this helper or the lambda it stands in; the calling test
        // goes on with its next line.
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
        // Must exist before the click, because the dialog is handled while Click is still running.
        DialogAnswerer answer({}, [&](QWidget& dialog) {
            auto* d = dynamic_cast<D*>(&dialog);
            ASSERT_TRUE(d) << dialog.metaObject()->className();
            // Qt gives keyboard focus only within the active window, and the dialogs' checks on
            // leaving an editor depend on focus really moving.
            dialog.activateWindow();
            QApplication::setActiveWindow(&dialog);
            work(*d);
            // Closes a dialog that `work` left open, for instance after a failed ASSERT inside it.
            if (d->isVisible())
                d->reject();
        });
        Click(button);
        EXPECT_TRUE(answer.Answered());
        // The main window gets activation back, since later choices and typing on the page need
        // focus there.
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
    }
    // Hides the fixture's Type, which sets the whole text at once. This one selects the old text
    // and types over it, so the editor's handling of single keys, such as its length limit, takes
    // part.
    static void Type(TJDBEdit* edit, const QString& text) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        TypeText(edit, text);
    }
    // Every Cancel leaves the scratch record and the page's editors as they were.
    template <class D>
    void ExpectCancelKeeps(QWidget* button, const std::function<void(D&)>& type) {
        // Both snapshots are taken before the dialog opens, so changes made on opening it would
        // show up as well as those made by typing.
        const auto temp = Temp();
        const auto amounts = PageAmounts();
        Open<D>(button, [&](D& d) {
            type(d);
            Click(d.btnCancel);
            EXPECT_FALSE(d.isVisible());
        });
        EXPECT_EQ(Temp(), temp);
        EXPECT_EQ(PageAmounts(), amounts);
    }
};

TEST_F(IncomeDialogsTest, RentalCostItemsAddUpIntoTheCost) {
    Choose("5", 2);
    ChoosePerson(0);
    // Entered before the dialog opens, because the dialog's second label repeats this address.
    Type(page->cedtIncom_LOSN, "臺北市中正區仁愛路１號");
    ASSERT_EQ(page->btnIncmCostItems->text(), "輸入必要的損耗及費用");
    ExpectCancelKeeps<TfrmZVRIncmCostItems>(page->btnIncmCostItems, [&](TfrmZVRIncmCostItems& d) {
        Type(d.entries[0], "999");
    });
    Open<TfrmZVRIncmCostItems>(page->btnIncmCostItems, [&](TfrmZVRIncmCostItems& d) {
        EXPECT_EQ(d.labData1->text(), "所得人姓名: 王大明");
        EXPECT_EQ(d.labData2->text(), "出租房屋坐落地址: 臺北市中正區仁愛路１號");
        // The sum is 2200.5 with the -30 subtracted, and is shown rounded as 2201.
        const char* typed[] = {"1000.5", "200", "-30", "400", "500", "60", "70"};
        for (size_t i = 0; i < d.entries.size(); ++i)
            Type(d.entries[i], QString::fromLatin1(typed[i]));
        EXPECT_EQ(d.cedtRentDeduct_TOTAL->Text(), "2201");
        EXPECT_TRUE(d.cedtRentDeduct_TOTAL->isReadOnly());
        SaveScreenshot(d, kUnit, "rental_cost_items");
        Click(d.btnOk);
    });
    EXPECT_EQ(Temp()[7], "2201");
    EXPECT_EQ(TextOf(page->cedtIncom_COST), "2201");
}

TEST_F(IncomeDialogsTest, SaleCostsLockTheLandTaxWhilePricesAreDivided) {
    Choose("E", 6);
    ASSERT_EQ(page->btnIncmCostItems->text(), "輸入必要的費用及成本");
    ASSERT_TRUE(page->rbYes->isChecked());
    Open<TfrmZVRIncmCostForTrans>(page->btnIncmCostItems, [&](TfrmZVRIncmCostForTrans& d) {
        EXPECT_TRUE(d.cedtCOL13->isReadOnly());
        // Clicking the locked editor brings up a hint, and it is the only message so far.
        Click(d.cedtCOL13);
        EXPECT_EQ(Messages(), std::vector<std::string>{"Hint_Incom_CostForLandTax"});
        Type(d.entries[0], "3000000.6");
        Type(d.entries[2], "100");
        Type(d.entries[8], "50");
        // 3000000.6 + 100 + 50 = 3000150.6, rounded to 3000151.
        EXPECT_EQ(d.cedtRentDeduct_TOTAL->Text(), "3000151");
        SaveScreenshot(d, kUnit, "sale_costs");
        Click(d.btnOk);
    });
    // Only the last message is compared, since the land tax hint from inside the dialog is still
    // in the list.
    EXPECT_EQ(Messages().back(), "Hint_Incom_CalMsg");
    EXPECT_EQ(TextOf(page->cedtIncom_COST), "3000151");
    ui->messages.clear();
    ExpectCancelKeeps<TfrmZVRIncmCostForTrans>(page->btnIncmCostItems, [&](TfrmZVRIncmCostForTrans& d) {
        Type(d.entries[0], "1");
    });
    // The calculation hint appears once even when the dialog is cancelled.
    EXPECT_EQ(Messages(), std::vector<std::string>{"Hint_Incom_CalMsg"});
}

TEST_F(IncomeDialogsTest, DepositInterestForTheDaysGivesTheRevenue) {
    Choose("5", 4);
    ASSERT_EQ(page->btnIncmDeposit->text(), "輸入押金");
    Open<TfrmDeposit>(page->btnIncmDeposit, [&](TfrmDeposit& d) {
        EXPECT_EQ(d.windowTitle(), "輸入押金");
        EXPECT_EQ(d.Label4->text(), "租賃期間 105 年");
        EXPECT_EQ(d.Label12->text(), "/366)天");
        EXPECT_EQ(d.jdbeBeginDate->Text(), "01");
        EXPECT_EQ(d.cbbEndMonth->currentText(), "12");
        EXPECT_EQ(d.jdbeEndDate->Text(), "31");
        Type(d.edtDeposit, "1000000");
        EXPECT_EQ(d.labSumDeposit->text(), "12,000");
        EXPECT_EQ(d.Label13->text(), "366");
        // Index 0 is January, so the period shrinks to 31 days and the interest to 1,016.
        d.cbbEndMonth->setCurrentIndex(0);
        EXPECT_EQ(d.labSumDeposit->text(), "1,016");
        SaveScreenshot(d, kUnit, "deposit_january");
        // 30 February
        d.cbbBeginMonth->setCurrentIndex(1);
        ui->messages.clear();
        // The bad date is reported already while typing; leaving the editor then gives a different
        // message that names the start date.
        Type(d.jdbeBeginDate, "30");
        EXPECT_EQ(Messages().back(), "日期錯誤!!");
        ui->messages.clear();
        d.edtDeposit->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(Messages(), std::vector<std::string>{"起始日期錯誤!!"});
        // Restores 1 January as the start, so that the empty deposit is the only thing OK can
        // object to.
        Type(d.jdbeBeginDate, "1");
        d.cbbBeginMonth->setCurrentIndex(0);
        d.edtDeposit->setFocus(Qt::OtherFocusReason);
        ui->messages.clear();
        d.edtDeposit->SetText("");
        // OK with an empty deposit shows the message and keeps the dialog open, so the same dialog
        // can be corrected and confirmed.
        Click(d.btnOk);
        EXPECT_EQ(Messages(), std::vector<std::string>{"總額不能為空白!!"});
        EXPECT_TRUE(d.isVisible());
        Type(d.edtDeposit, "1000000");
        ui->messages.clear();
        Click(d.btnOk);
        EXPECT_EQ(Messages(), std::vector<std::string>{});
        EXPECT_EQ(Temp()[4], "1000000");
    });
    EXPECT_EQ(TextOf(page->cedtIncom_RVNU_AMT), "1016");
    EXPECT_EQ(Temp()[4], "1000000");
    ExpectCancelKeeps<TfrmDeposit>(page->btnIncmDeposit, [&](TfrmDeposit& d) { Type(d.edtDeposit, "5"); });
}

TEST_F(IncomeDialogsTest, PointsAndRevenueItemsOfAPractice) {
    // Set before the code is chosen and the dialog opened; the row's 80 is a percentage, which the
    // dialog shows as 0.8.
    SetCodeRow("7", "61", "COST", "80");
    Choose("7", 61);
    ASSERT_EQ(page->btnIncmCostItems->text(), "輸入核定點數公式");
    Open<TfrmIncomPoint>(page->btnIncmCostItems, [&](TfrmIncomPoint& d) {
        EXPECT_EQ(d.Label7->text(), "0.8");
        Type(d.edtIncomPoint21, "100000");
        Type(d.edtIncomPoint22, "1000");
        EXPECT_EQ(d.labSumIncomPoint2->text(), "79220");
        SaveScreenshot(d, kUnit, "points");
        Click(d.btnOk);
    });
    EXPECT_EQ(TextOf(page->cedtIncom_COST), "79220");
    ExpectCancelKeeps<TfrmIncomPoint>(page->btnIncmCostItems, [&](TfrmIncomPoint& d) {
        Type(d.edtIncomPoint21, "0");
        EXPECT_EQ(d.labSumIncomPoint2->text(), "0");
    });

    // The same button serves different dialogs depending on the chosen code, so its caption is
    // checked before each use.
    ASSERT_EQ(page->btnIncmDeposit->text(), "輸入收入細項");
    Open<TfrmRVNUInput>(page->btnIncmDeposit, [&](TfrmRVNUInput& d) {
        Type(d.edtIncomPoint21, "1000.5");
        Type(d.edtIncomPoint22, "300");
        EXPECT_EQ(d.labSumIncomPoint2->text(), "1301");
        SaveScreenshot(d, kUnit, "revenue_items");
        Click(d.btnOk);
    });
    EXPECT_EQ(TextOf(page->cedtIncom_RVNU_AMT), "1301");
    ExpectCancelKeeps<TfrmRVNUInput>(page->btnIncmDeposit, [&](TfrmRVNUInput& d) {
        Type(d.edtIncomPoint21, "7");
    });
}

TEST_F(IncomeDialogsTest, PartnerShareWritesThePagesAmounts) {
    Choose("7", 1);
    ASSERT_TRUE(page->btn9A->isVisible());
    ExpectCancelKeeps<TfrmCorporation>(page->btn9A, [&](TfrmCorporation& d) { Type(d.cedtRVNU_AMT, "1"); });
    Open<TfrmCorporation>(page->btn9A, [&](TfrmCorporation& d) {
        EXPECT_FALSE(d.btnIncomPoint->isVisible());
        Type(d.cedtRVNU_AMT, "1000");
        Type(d.cedtCOST, "300");
        // One entry is not a number and the other is above 100. Both are checked on leaving the
        // editor, which is then emptied and given the focus back.
        for (const char* bad : {"1.2.3", "101"}) {
            ui->messages.clear();
            Type(d.jdbeCorp, QString::fromLatin1(bad));
            d.cedtRVNU_AMT->setFocus(Qt::OtherFocusReason);
            EXPECT_EQ(Messages(), std::vector<std::string>{"百分比資料輸入錯誤，請重新輸入"}) << bad;
            EXPECT_EQ(d.jdbeCorp->Text(), "");
            EXPECT_EQ(QApplication::focusWidget(), d.jdbeCorp);
        }
        // The sixth character is not accepted, so typing cannot reach the rounding. SetText below
        // gets past that limit, and leaving the editor turns 12.3456 into 12.35.
        Type(d.jdbeCorp, "12.346");
        EXPECT_EQ(d.jdbeCorp->Text(), "12.34") << "five characters";
        d.jdbeCorp->SetText("12.3456");
        d.cedtRVNU_AMT->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(d.jdbeCorp->Text(), "12.35");
        EXPECT_EQ(d.labSum->text(), "86");
        SaveScreenshot(d, kUnit, "partner_share");
        Click(d.btnOk);
    });
    EXPECT_EQ(PageAmounts(), (std::vector<std::string>{"124", "38", "86"}));
}

TEST_F(IncomeDialogsTest, PharmacySplitKeepsTheServiceIncome) {
    Choose("7", 72);
    ASSERT_EQ(page->btnIncmDeposit->text(), "計算藥費收入");
    ExpectCancelKeeps<TfrmDrugCostIncome>(page->btnIncmDeposit, [&](TfrmDrugCostIncome& d) {
        Type(d.edtTotal, "900");
    });
    // A cancelled split must not touch this variable either, which ExpectCancelKeeps does not look
    // at.
    EXPECT_EQ(DrugServiceIncome, 0);
    Open<TfrmDrugCostIncome>(page->btnIncmDeposit, [&](TfrmDrugCostIncome& d) {
        Type(d.edtTotal, "900");
        Type(d.edtDrugCost, "600");
        Type(d.edtCopayment, "100");
        Type(d.edtServiceFee, "500");
        EXPECT_EQ(d.labDrugIncome->text(), "450");
        EXPECT_EQ(d.labServiceIncome->text(), "450");
        SaveScreenshot(d, kUnit, "drug_cost");
        Click(d.btnOk);
    });
    // OK writes to two places: the page's revenue and DrugServiceIncome, each 450 here because 600
    // - 100 equals the fee of 500.
    EXPECT_EQ(TextOf(page->cedtIncom_RVNU_AMT), "450");
    EXPECT_EQ(DrugServiceIncome, 450);
}

TEST_F(IncomeDialogsTest, HouseShareAndCurrentValues) {
    Choose("9", 54);
    // A known earlier revenue, so that the dialog can be seen to keep it while no share can be
    // computed.
    page->cedtIncom_RVNU_AMT->SetText("777");
    ASSERT_EQ(TextOf(page->cedtIncom_RVNU_AMT), "777");
    ASSERT_EQ(page->btnIncmDeposit->text(), "計算收入總額");
    Open<TfrmPropRVNUInput>(page->btnIncmDeposit, [&](TfrmPropRVNUInput& d) {
        Type(d.edtTotalTurnover, "10000000");
        EXPECT_EQ(d.labRVNU->text(), "777") << "values 0 leave the revenue";
        Type(d.edtSaleAsseValue, "1000000");
        Type(d.edtAnnoLandValue, "3000000");
        EXPECT_EQ(d.labRVNU->text(), "2500000");
        EXPECT_EQ(d.Label3->text(), "+ 出售時之房屋評定現值 1,000,000 ）");
        SaveScreenshot(d, kUnit, "house_share");
        Click(d.btnOk);
    });
    EXPECT_EQ(TextOf(page->cedtIncom_RVNU_AMT), "2500000");
    ExpectCancelKeeps<TfrmPropRVNUInput>(page->btnIncmDeposit, [&](TfrmPropRVNUInput& d) {
        Type(d.edtAnnoLandValue, "1");
    });

    Choose("E", 6);
    ui->messages.clear();
    // Here a radio button opens the dialog: choosing No asks for the current house and land
    // values.
    Open<TfrmZVRCurrentValue>(page->rbNo, [&](TfrmZVRCurrentValue& d) {
        Type(d.cedtHouseValue, "1000000");
        Type(d.cedtLandValue, "3000000");
        SaveScreenshot(d, kUnit, "current_values");
        Click(d.btnOk);
    });
    EXPECT_EQ(Messages(), std::vector<std::string>{"Hint_Incom_CalMsg"});
    EXPECT_TRUE(page->btnHouseLandValue->isEnabled());
    // For this dialog REPAIR holds the house value and LANO_TAX the land value, the latter read
    // back with two decimals.
    EXPECT_EQ(Temp()[1], "1000000");
    EXPECT_EQ(Temp()[2], "3000000.00");
}

} // namespace
