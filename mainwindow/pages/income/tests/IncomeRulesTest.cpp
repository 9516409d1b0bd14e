// The rules of the income page without a window: the code record, the
// layout rules, the amounts worked out while typing and the checks of an
// item, on the real data module and its code tables.
#include "mainwindow/pages/income/ZVRMainIncomeRules.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// Builds a code record from texts, as the code table holds them. hasId is derived: an empty id
// stands for the record of the kind itself, which belongs to no format.
TIncomCodeRecord Code(const std::string& kind, const std::string& id, const std::string& cost,
                      const std::string& withhold = "", const std::string& limit = "",
                      const std::string& trust = "") {
    return {kind, id, !id.empty(), cost, withhold, limit, trust};
}

// Both ends of a range belong to it, and 46 falls into the gap between two ranges. Texts that are
// no number give format 0 and an empty kind gives the null character, which the layout rules take
// as nothing chosen.
TEST(IncomeFormats, ListsOfFormatsAndRanges) {
    EXPECT_TRUE(FormatInList(4, "1, 4"));
    EXPECT_FALSE(FormatInList(3, "1, 4"));
    EXPECT_TRUE(FormatInList(45, "24..45, 47..53"));
    EXPECT_FALSE(FormatInList(46, "24..45, 47..53"));
    EXPECT_TRUE(FormatInList(47, "24..45, 47..53"));
    EXPECT_TRUE(FormatInList(99, "any"));
    EXPECT_EQ(IncomFormatNo(" 12 "), 12);
    EXPECT_EQ(IncomFormatNo("x"), 0);
    EXPECT_EQ(IncomFormatNo(""), 0);
    EXPECT_EQ(IncomKindChar(""), '\0');
    EXPECT_EQ(IncomKindChar("E"), 'E');
}

// ---- layout ----

TIncomLayout Arranged(char kind, int format, const TIncomCodeRecord* code = nullptr, TIncomLayout layout = {}) {
    TIncomArrangeInput in;
    in.kind = kind;
    in.format = format;
    in.formatComboShown = true;
    in.formatTextEmpty = format == 0;
    in.code = code;
    ArrangeIncomLayout(in, layout);
    return layout;
}

// Writes some rows of the caption table out by hand, as the user sees them. A test that read its
// expectations from the table could not notice a wrong entry in it.
TEST(IncomeLayout, CaptionsOfSomeRowsAsWritten) {
    struct Case {
        char kind;
        int format;
        std::array<const char*, IncomEditorCount> captions; // "" hidden
        bool incomeReadOnly;
    } cases[] = {
        {'3', 19, {"借券人姓名", "發行公司名稱", "發行公司統一編號", "", "", "股利總額減項", "可扣抵稅額減項"}, false},
        {'5', 10, {"所得人姓名", "出典財產稅籍編號或坐落", "", "收入總額", "", "所得總額", ""}, true},
        {'9', 30, {"所得人姓名", "出售房屋坐落地址", "", "房屋評定現值", "", "所得總額", ""}, true},
        {'C', 9, {"所得人姓名", "所得發生處所名稱", "扣繳單位統一編號", "收入總額", "", "所得總額", "扣繳稅額"}, true},
        {'D', 82, {"所得人姓名", "所得發生處所名稱", "扣繳單位統一編號", "收入總額", "必要費用及成本", "所得總額", ""}, false},
        {'F', 8, {"所得人姓名", "所得發生處所名稱", "所得發生處所統一編號", "", "", "所得總額", ""}, false},
        {'7', 99, {"所得人姓名", "所得發生處所名稱", "扣繳單位統一編號", "收入總額", "必要費用及成本", "所得總額", "扣繳稅額"}, true},
        {'3', 12, {"所得人姓名", "所得發生處所名稱", "扣繳單位統一編號", "", "", "股利總額", "扣繳稅額或可扣抵稅額"}, false},
    };
    for (const Case& c : cases) {
        const TIncomLayout layout = Arranged(c.kind, c.format);
        for (int i = 0; i < IncomEditorCount; ++i) {
            const std::string expected = c.captions[static_cast<size_t>(i)];
            EXPECT_EQ(layout.editors[static_cast<size_t>(i)].shown, !expected.empty()) << c.kind << c.format << " " << i;
            // The caption is compared only for a shown editor, since what a hidden one still holds
            // is not seen.
            if (!expected.empty()) {
                EXPECT_EQ(layout.editors[static_cast<size_t>(i)].caption, expected) << c.kind << c.format;
            }
        }
        EXPECT_EQ(layout.incomeReadOnly, c.incomeReadOnly) << c.kind << c.format;
    }
}

// Each case starts from the full layout of 5/2. With an empty start hidden editors would prove
// nothing, and a layout left as it was could not be told from a cleared one.
TEST(IncomeLayout, KindsOutsideTheTableAndMissingFormats) {
    TIncomLayout shown = Arranged('5', 2);
    ASSERT_TRUE(shown.editors[ieCOST].shown);
    // The inner loop runs over a member of the returned layout; binding the range to it keeps the
    // whole temporary alive until the loop ends.
    for (char kind : {'4', 'H', '\0'})
        for (const TIncomEditorLook& editor : Arranged(kind, 1, nullptr, shown).editors)
            EXPECT_FALSE(editor.shown) << kind;
    // A kind with formats: nothing until a format is chosen.
    for (const TIncomEditorLook& editor : Arranged('5', 0, nullptr, shown).editors)
        EXPECT_FALSE(editor.shown);
    // A format the table does not name leaves the editors as they were.
    const TIncomLayout unlisted = Arranged('5', 13, nullptr, shown);
    for (int i = 0; i < IncomEditorCount; ++i) {
        EXPECT_EQ(unlisted.editors[static_cast<size_t>(i)].shown, shown.editors[static_cast<size_t>(i)].shown);
        EXPECT_EQ(unlisted.editors[static_cast<size_t>(i)].caption, shown.editors[static_cast<size_t>(i)].caption);
    }
}

// The label says that place and business number can stand for each other, and for some dividend
// formats that the number is required.
TEST(IncomeLayout, Label138ByKindAndFormat) {
    // The opening bracket is left open here, because each case adds its own ending and then closes
    // it.
    const std::string plain = "〔\"所得發生處所名稱\" 與 \"扣繳單位統一編號\" 可擇一登錄";
    struct Case {
        char kind;
        int format;
        std::string text;
    } cases[] = {
        {'3', 19, "請務必登錄扣繳單位統一編號"},
        {'3', 20, "請務必登錄扣繳單位統一編號"},
        {'3', 23, plain + "，若同時有與此筆營利所得來源相同之【54E】股利憑單營利所得減項時，請務必登錄扣繳單位統一編號〕"},
        {'3', 24, plain + "，若同時有與此筆營利所得來源相同之【54H】營利所得扣繳暨免扣繳憑單減項時，請務必登錄扣繳單位統一編號〕"},
        {'3', 26, plain + "，若同時有與此筆營利所得來源相同之【54J】營利所得扣繳暨免扣繳憑單減項時，請務必登錄扣繳單位統一編號〕"},
        {'2', 1, plain + "〕"},
    };
    for (const Case& c : cases) {
        const TIncomLayout layout = Arranged(c.kind, c.format);
        EXPECT_TRUE(layout.label138) << c.kind << c.format;
        EXPECT_EQ(layout.label138Text, c.text) << c.kind << c.format;
    }
    // The place without a BAN editor shows no Label138.
    EXPECT_FALSE(Arranged('9', 1).label138);
}

// Covers the parts of the layout beside the captions, mostly in pairs of a format that has the
// part and a neighbour that does not.
TEST(IncomeLayout, ButtonsLocksAndHints) {
    struct Case {
        char kind;
        int format;
        bool deposit;
        const char* depositCaption;
        bool revenueReadOnly;
    } deposits[] = {
        {'5', 4, true, "輸入押金", true},
        {'5', 10, true, "輸入典價", true},
        {'7', 61, true, "輸入收入細項", true},
        {'3', 18, true, "說明", false},
        {'7', 72, true, "計算藥費收入", true},
        {'9', 54, true, "計算收入總額", true},
        {'5', 2, false, "", false},
    };
    // A button through which the revenue is entered locks the revenue editor, so the amount cannot
    // differ from its details. 3/18 is the exception in the list: its button only explains, and
    // the user types the revenue.
    for (const Case& c : deposits) {
        const TIncomLayout layout = Arranged(c.kind, c.format);
        EXPECT_EQ(layout.depositShown, c.deposit) << c.kind << c.format;
        if (c.deposit) {
            EXPECT_EQ(layout.depositCaption, c.depositCaption) << c.kind << c.format;
        }
        EXPECT_EQ(layout.revenueReadOnly, c.revenueReadOnly) << c.kind << c.format;
    }

    // The same split holds for the cost: for 5/2 the button takes the cost items and the editor is
    // locked, for 8/3 it only shows details and the editor stays open.
    const TIncomLayout rental = Arranged('5', 2);
    EXPECT_TRUE(rental.costItemsShown);
    EXPECT_EQ(rental.costItemsCaption, "輸入必要的損耗及費用");
    EXPECT_TRUE(rental.costReadOnly);
    EXPECT_EQ(Arranged('8', 3).costItemsCaption, "稿費扣抵明細");
    EXPECT_FALSE(Arranged('8', 3).costReadOnly);

    // The cost rate of the code record locks the cost editor; 0 lets the user type it.
    const TIncomCodeRecord rate = Code("5", "4", "43");
    const TIncomCodeRecord typed = Code("5", "5", "0");
    EXPECT_TRUE(Arranged('5', 4, &rate).costReadOnly);
    // Starts from the layout that the rate has locked. From a fresh layout the check would pass
    // even if the rule never released the lock.
    EXPECT_FALSE(Arranged('5', 5, &typed, Arranged('5', 4, &rate)).costReadOnly);

    // 7/73 takes away the page's usual actions, while 7/72 beside it locks only the revenue.
    const TIncomLayout drugService = Arranged('7', 73);
    EXPECT_TRUE(drugService.customActions);
    EXPECT_TRUE(drugService.revenueReadOnly);
    EXPECT_FALSE(Arranged('7', 72).customActions);
    EXPECT_TRUE(Arranged('3', 22).taxiPlace);
    EXPECT_FALSE(Arranged('3', 21).taxiPlace);

    EXPECT_TRUE(Arranged('7', 1).btn9A);
    EXPECT_TRUE(Arranged('7', 1).lb9A1);
    EXPECT_TRUE(Arranged('7', 1).accMK);
    EXPECT_FALSE(Arranged('7', 21).btn9A);
    EXPECT_TRUE(Arranged('C', 16).btn9A);
    EXPECT_FALSE(Arranged('C', 7).btn9A);

    // Built by hand because Arranged has no parameter for the rebuy box, and this case needs it
    // checked.
    TIncomArrangeInput sale;
    sale.kind = 'E';
    sale.format = 6;
    sale.rebuyChecked = true;
    TIncomLayout house;
    ArrangeIncomLayout(sale, house);
    EXPECT_TRUE(house.houseLandPanel);
    EXPECT_TRUE(house.rebuyShown);
    EXPECT_TRUE(house.reHousShown);
    EXPECT_FALSE(Arranged('9', 46).rebuyShown);
    EXPECT_TRUE(Arranged('9', 47).seniorResDes);
    EXPECT_TRUE(Arranged('9', 68).notProofCost);

    EXPECT_TRUE(Arranged('3', 19).labIncom320);
    EXPECT_FALSE(Arranged('3', 19).labIncom320Text.empty());
    // Shown and having a text are two things: 3/19 brings its own words for the label, 1/4 shows
    // it with an empty text.
    EXPECT_TRUE(Arranged('1', 4).labIncom320);
    EXPECT_TRUE(Arranged('1', 4).labIncom320Text.empty());
    EXPECT_TRUE(Arranged('F', 19).labIncom76);
    EXPECT_TRUE(Arranged('1', 7).mainlandNotice);
    EXPECT_FALSE(Arranged('1', 1).mainlandNotice);
}

// The notice comes in six pieces, one for each label. Joining them checks the wording and the rate
// but leaves open where the text is broken.
TEST(IncomeLayout, MainlandNoticeNamesTheRate) {
    const std::array<std::string, 6> texts = MainlandNoticeTexts();
    std::string joined;
    for (const std::string& text : texts)
        joined += text;
    EXPECT_EQ(joined, "所得總額請自行換算為新臺幣（105年度綜合所得稅結算申報新臺幣與人民幣之折算率為"
                      "4.8357:1）；如有在大陸地區已繳納所得稅者（應取得經財團法人海峽交流基金會驗證"
                      "後的大陸地區完納所得稅證明文件），請至大陸地區所得稅扣抵頁籤輸入資料");
}

// ---- amounts ----

TEST(IncomeAmounts, RevenueAndCostRules) {
    struct Case {
        char kind;
        int format;
        std::string rate; // COST of the code record
        std::string revenue, cost;
        const char* income;   // expected; nullptr: unchanged
        const char* newCost;  // expected; nullptr: unchanged
    } cases[] = {
        {'5', 4, "43", "100001", "0", "57000", "43001"},
        {'3', 18, "0", "1000", "0", "60", nullptr},
        {'9', 1, "15", "123457", "0", "18518", nullptr},
        {'9', 9, "15", "123457", "0", nullptr, nullptr},
        {'8', 1, "3", "1001", "0", "970", "31"},
        {'5', 2, "0", "10000", "4000", "6000", nullptr},
        {'5', 2, "43", "10000", "4000", "6000", nullptr}, // the dialog's cost stays
        {'5', 10, "", "1234", "0", "1234", nullptr},
        {'F', 7, "0", "1000", "100.2", "899", nullptr},
        {'F', 7, "0", "1000", "1000", "0", nullptr},
        {'F', 8, "0", "1000", "0", nullptr, nullptr},
        {'F', 1, "20", "1000", "0", "200", nullptr},
        {'G', 12, "0", "1000", "1500", "0", nullptr},
        {'G', 1, "0", "1000", "100", nullptr, nullptr},
        {'2', 1, "", "1000", "100", "900", nullptr},
    };
    // Some cases traced: 1000 less 100.2 for F/7 is 899.8 and becomes 899; a rate of 20 for F/1
    // gives the income itself, 200 of 1000; for 5/2 the entered cost of 4000 leaves 6000 even
    // where the record has a rate of 43, which would have made 5700.
    for (const Case& c : cases) {
        // The input holds only a pointer to this record, so the record is made in the same round
        // and lives until the call is over.
        const TIncomCodeRecord code = Code(std::string(1, c.kind), std::to_string(c.format), c.rate);
        TIncomAmountInput in;
        in.kind = c.kind;
        in.format = c.format;
        in.code = &code;
        in.revenue = c.revenue;
        in.cost = c.cost;
        in.revenueShown = in.costShown = true;
        const TIncomAmountResult result = IncomRevenueChanged(in);
        EXPECT_EQ(result.income.has_value(), c.income != nullptr) << c.kind << c.format;
        // Both sides are tested before the value is read: a missing result has been reported
        // above, and reading an empty optional would be undefined.
        if (c.income && result.income) {
            EXPECT_EQ(*result.income, c.income) << c.kind << c.format;
        }
        EXPECT_EQ(result.cost.has_value(), c.newCost != nullptr) << c.kind << c.format;
        if (c.newCost && result.cost) {
            EXPECT_EQ(*result.cost, c.newCost) << c.kind << c.format;
        }
    }
}

// The two entry points differ here: a changed revenue needs the code record to know the rule,
// while a changed cost is simply taken off, 1000 - 300 = 700. A hidden cost editor stops that too.
TEST(IncomeAmounts, NothingWithoutCodeRecordOrHiddenEditors) {
    TIncomAmountInput in;
    in.kind = '5';
    in.format = 4;
    in.revenue = "1000";
    in.revenueShown = in.costShown = true;
    EXPECT_FALSE(IncomRevenueChanged(in).income);
    // Without a code record a cost change still sets the income.
    in.cost = "300";
    EXPECT_EQ(IncomCostRule(in).income.value_or(""), "700");
    in.costShown = false;
    EXPECT_FALSE(IncomCostRule(in).income);
}

// One input is changed from step to step, so each step rests on the values of those before it. The
// gain is 4000000 throughout, until the last step raises the cost to the revenue.
TEST(IncomeAmounts, HouseSaleShares) {
    const TIncomCodeRecord code = Code("E", "6", "0");
    TIncomAmountInput in;
    in.kind = 'E';
    in.format = 6;
    in.code = &code;
    in.revenue = "10000000";
    in.cost = "6000000";
    in.revenueShown = in.costShown = true;
    in.shareAll = true;
    in.pricesNotDivided = true;
    // Only the proportion of the two values counts: 1 and 3 give the house a quarter of the gain,
    // 1000000.
    in.houseValue = Currency::FromUnits(1);
    in.landValue = Currency::FromUnits(3);
    EXPECT_EQ(IncomRevenueChanged(in).income.value_or(""), "1000000");
    // Divided prices take the whole difference.
    in.pricesNotDivided = false;
    EXPECT_EQ(IncomRevenueChanged(in).income.value_or(""), "4000000");
    // A share of the house, stored in the scratch record.
    in.shareAll = false;
    in.sharePart = true;
    // 33.3333 % of 4000000 is exactly 1333332. The prices are divided now, so the quarter no
    // longer applies, and the share is passed on as text with its decimals kept.
    in.sharePercent = "33.3333";
    TIncomAmountResult part = IncomRevenueChanged(in);
    EXPECT_EQ(part.income.value_or(""), "1333332");
    EXPECT_EQ(part.shareToTemp.value_or(""), "33.3333");
    // Above 100 % nothing is worked out and the error is shown.
    in.sharePercent = "100.5";
    part = IncomRevenueChanged(in);
    EXPECT_EQ(part.errorKey, "Error_Incom_Per");
    // The result carries the error in place of an income, so the caller has nothing to write over
    // the amount shown.
    EXPECT_FALSE(part.income);
    // Neither share chosen: nothing of it.
    in.sharePart = false;
    in.sharePercent = "50";
    // Without a chosen share the 50 in the percentage is ignored and the income is "0", a written
    // value and not a missing one.
    EXPECT_EQ(IncomCostRule(in).income.value_or(""), "0");
    in.shareAll = true;
    in.cost = "10000000";
    EXPECT_EQ(IncomCostRule(in).income.value_or(""), "0");
}

// ---- checks on the data module ----

class IncomeChecksTest : public ModuleFixture {
protected:
    // The module has to exist before its tables can be cleared and the household entered.
    // RentFormatSwitched is put back as well, so that a test does not start with what another one
    // left in it.
    IncomeChecksTest() {
        CreateModule();
        module->ClearAllRecords();
        const Person payer{"A", "王大明", "A123456789", "060"};
        const Person spouse{"B", "林美麗", "B223456780", "062"};
        EnterHousehold(*module, payer, &spouse, {});
        RentFormatSwitched = false;
    }

    void Income(FieldTexts fields) { AppendRecord(module->mpIncom, fields); }

    // The values of an item as the page holds them, captions by the table.
    TIncomCheckValues Item(char kind, int format, const std::string& idn = "A123456789") {
        TIncomCheckValues v;
        v.kind = std::string(1, kind);
        v.format = std::to_string(format);
        v.idn = idn;
        v.personText = "王大明";
        TIncomLayout layout;
        ApplyIncomCaptionTable(kind, format, layout);
        v.editors = layout.editors;
        v.appending = true;
        // The record found is local to this function, so a copy goes into codes and the values
        // point to that copy. If the table has no such format, code keeps its default.
        if (std::optional<TIncomCodeRecord> found = FindIncomFormatRecord(*module, v.kind, format))
            v.code = &codes.emplace_back(*found);
        return v;
    }

    // The code records of the items made, kept while the test runs.
    std::deque<TIncomCodeRecord> codes;
};

// The limit applies to all salaries one payer paid to one person together, and the error key tells
// whether the item alone or the sum went over it.
TEST_F(IncomeChecksTest, SalaryWithholdingOfOnePayer) {
    TIncomCheckValues v = Item('1', 1);
    ASSERT_TRUE(v.code);
    ASSERT_EQ(v.code->WithholdLim(), 30);
    v.ban = "04595257";
    v.income = "1000000";
    v.whTax = "300000";
    EXPECT_FALSE(CheckIncomPage(*module, v, {}).hasError);
    // 30 % of 1000000 is 300000, so one more is too much for a single item.
    v.whTax = "300001";
    EXPECT_EQ(CheckIncomPage(*module, v, {}).errorMsg, "Error_Incom_WH_TAX7");
    // Another item of that person and payer is stored.
    Income({{"INCM_CODE0", "1"}, {"INCM_CODE1", "1"}, {"IDN", "A123456789"}, {"BAN", "04595257"},
            {"INCM_AMT", "1000000"}, {"WH_TAX", "300000"}});
    v.income = "1000000";
    // With the stored item the incomes make 2000000 and the limit 600000. 300000 and 300001
    // together are one above it, while 300000 twice is just allowed.
    v.whTax = "300001";
    EXPECT_EQ(CheckIncomPage(*module, v, {}).errorMsg, "Error_Incom_WH_TAX3");
    v.whTax = "300000";
    EXPECT_FALSE(CheckIncomPage(*module, v, {}).hasError);
    // Another payer's salaries do not count.
    v.ban = "22099131";
    v.whTax = "300001";
    // The key is again that of a single item, which shows that the stored salary was left out of
    // the sum.
    EXPECT_EQ(CheckIncomPage(*module, v, {}).errorMsg, "Error_Incom_WH_TAX7");
}

// When an item is updated, its entered amounts must take the place of its stored ones. If both
// were counted, the incomes would be 3000000 and the limit 900000, and the 600001 at the end would
// pass.
TEST_F(IncomeChecksTest, UpdatingASalaryCountsItsEnteredAmounts) {
    for (const char* tax : {"300000", "0"})
        Income({{"INCM_CODE0", "1"}, {"INCM_CODE1", "1"}, {"IDN", "A123456789"}, {"BAN", "04595257"},
                {"INCM_AMT", "1000000"}, {"WH_TAX", tax}, {"Seqno", tax[0] == '0' ? "2" : "1"}});
    TMemoryParsing& incom = module->mpIncom;
    // The current record is the item being updated, so the cursor must stand on number 2 before
    // the check.
    ASSERT_TRUE(incom.Locate({"Seqno"}, {"2"}, true));
    TIncomCheckValues v = Item('1', 1);
    v.appending = false;
    v.ban = "04595257";
    v.income = "1000000";
    v.whTax = "300000"; // 600000 of 2000000: at the limit
    EXPECT_FALSE(CheckIncomPage(*module, v, {}).hasError);
    v.whTax = "300001";
    EXPECT_EQ(CheckIncomPage(*module, v, {}).errorMsg, "Error_Incom_WH_TAX3");
}

// Calls the tax check alone, so place, number and person need not be filled. Most limits come in
// pairs, one amount that passes and one that is refused.
TEST_F(IncomeChecksTest, WithheldTaxRates) {
    struct Case {
        char kind;
        int format;
        const char* idn;
        const char* revenue;
        const char* income;
        const char* tax;
        const char* error; // "" passes
    } cases[] = {
        {'1', 4, "A123456789", "", "99", "34", "Error_Incom_WH_TAX3"},
        {'1', 4, "A123456789", "", "99", "32", ""},
        {'1', 4, "A123456789", "", "100", "34", ""},
        {'3', 2, "A123456789", "", "99", "34", ""}, // withheld dividends have no small-amount rule
        {'5', 2, "AC12345678", "10000", "5700", "3501", "Error_Incom_WH_TAX3"},
        {'5', 2, "AC12345678", "10000", "5700", "3500", ""},
        {'3', 1, "A123456789", "", "5000", "2000", "Error_Incom_WH_TAX5"},
        {'3', 1, "A123456789", "", "4999", "2000", ""},
        {'3', 1, "AC12345678", "", "5000", "1444", ""},
        {'5', 2, "A123456789", "10000", "5700", "10001", "Error_Incom_WH_TAX1"},
        {'2', 1, "A123456789", "", "1000", "1001", "Error_Incom_WH_TAX2"},
        {'2', 2, "A123456789", "", "1000", "301", "Error_Incom_WH_TAX3"},
        {'2', 2, "A123456789", "", "1000", "300", ""},
        {'2', 1, "A123456789", "", "1000", "301", ""}, // no limit when kind or format is 1
    };
    // The base differs: for 5/2 the tax is set against the revenue, where 35 % of 10000 allows
    // 3500, and not against the income of 5700. For 2/2 it is the income, where 30 % of 1000
    // allows 300.
    for (const Case& c : cases) {
        TIncomCheckValues v = Item(c.kind, c.format, c.idn);
        v.revenue = c.revenue;
        v.income = c.income;
        v.whTax = c.tax;
        const TIncomCheckResult result = CheckIncomWithheldTax(*module, v);
        // A case that passes must have no error and an empty message too, so a text left in the
        // result would be noticed.
        EXPECT_EQ(result.hasError, *c.error != '\0') << c.kind << c.format << " " << c.tax;
        EXPECT_EQ(result.errorMsg, c.error) << c.kind << c.format << " " << c.tax;
    }
}

TEST_F(IncomeChecksTest, WithheldTaxMessagesNameTheRate) {
    // With the list loaded, errors come as full sentences and no longer as keys, and the rate of
    // 35 is put into the text.
    LoadMessageList(std::string(ZVR_BIN_DIR) + "/MsgList.Txt");
    TIncomCheckValues v = Item('5', 2, "AC12345678");
    v.revenue = "10000";
    v.whTax = "3501";
    EXPECT_EQ(CheckIncomWithheldTax(*module, v).errorMsg, "扣繳稅額超過所得之35%，請確認資料是否正確!");
    // Loads a list that does not exist, so messages are keys again as the other tests expect. A
    // failed EXPECT above does not end the test, so this line is still reached.
    LoadMessageList(std::string(ZVR_BIN_DIR) + "/no-message-list");
}

// Place and number can stand for each other, but a number that is given must be valid even when
// the place is filled in.
TEST_F(IncomeChecksTest, PlaceAndBusinessNumber) {
    TIncomCheckValues v = Item('2', 1);
    EXPECT_EQ(CheckIncomPlaceAndBAN(v).errorMsg, "Error_Incom_BAN_LOSN");
    // The checks get the text as the editors hold it, in CP950, while the source is UTF-8.
    v.place = Utf8ToCp950("台灣銀行");
    EXPECT_FALSE(CheckIncomPlaceAndBAN(v).hasError);
    v.ban = "12345678";
    EXPECT_EQ(CheckIncomPlaceAndBAN(v).errorMsg, "Error_Incom_BAN");
    v.ban = "04595257";
    EXPECT_FALSE(CheckIncomPlaceAndBAN(v).hasError);
    // The issuing company needs its number.
    TIncomCheckValues lent = Item('3', 19);
    lent.place = Utf8ToCp950("台積電");
    // Having the place is not enough for 3/19, and the error has the same key as a missing place,
    // although here the number is missing.
    EXPECT_EQ(CheckIncomPlaceAndBAN(lent).errorMsg, "Error_Incom_LOSN");
    // Without a BAN editor the place is needed.
    TIncomCheckValues sale = Item('9', 1);
    EXPECT_EQ(CheckIncomPlaceAndBAN(sale).errorMsg, "Error_Incom_LOSN");
}

// The flag goes with the latest check and not with the item: the pair 4 and 6 sets it and the pair
// 2 and 6 clears it again. The pair 2 and 2 finds the stored item at the same place and yet
// reports no duplicate.
TEST_F(IncomeChecksTest, FormatChangesToAStoredRental) {
    Income({{"INCM_CODE0", "5"}, {"INCM_CODE1", "2"}, {"IDN", "A123456789"}, {"LOSN", "中山路１號"}});
    TIncomCheckValues v = Item('5', 2);
    v.place = Utf8ToCp950("中山路１號");
    EXPECT_EQ(CheckIncomFormat(*module, v, "1", "2").errorMsg, "已有此筆資料，請勿重覆輸入!");
    EXPECT_FALSE(CheckIncomFormat(*module, v, "2", "2").hasError);
    EXPECT_FALSE(RentFormatSwitched);
    EXPECT_FALSE(CheckIncomFormat(*module, v, "4", "6").hasError);
    EXPECT_TRUE(RentFormatSwitched);
    EXPECT_FALSE(CheckIncomFormat(*module, v, "2", "6").hasError);
    EXPECT_FALSE(RentFormatSwitched);
}

// The rental cost is measured against 43 % of the revenue, 4300 of 10000. One less brings a
// question, and the answer No ends the check with an error.
TEST_F(IncomeChecksTest, RentalCostQuestionAndDepositAtAListedPlace) {
    TIncomCheckValues v = Item('5', 2);
    v.place = Utf8ToCp950("中山路１號");
    v.revenue = "10000";
    v.income = "5701";
    v.cost = "4299";
    ui->messageAnswers = {mrNo};
    EXPECT_EQ(CheckIncomPage(*module, v, {}).errorMsg, "放棄執行");
    ASSERT_FALSE(ui->messages.empty());
    EXPECT_EQ(ui->messages.front().text, "Hint_Incom_Info");
    ui->messages.clear();
    v.cost = "4300";
    v.income = "5700";
    EXPECT_FALSE(CheckIncomPage(*module, v, {}).hasError);
    // Other messages may come; only the question about the cost must be absent.
    for (const std::string& text : Messages())
        EXPECT_NE(text, "Hint_Incom_Info");

    // The same place is stored for the spouse. A deposit for the payer is then allowed but loses
    // its cost.
    Income({{"INCM_CODE0", "5"}, {"INCM_CODE1", "2"}, {"IDN", "B223456780"}, {"LOSN", "中山路１號"}});
    ui->messages.clear();
    TIncomCheckValues deposit = Item('5', 6);
    deposit.place = v.place;
    deposit.revenue = "10000";
    deposit.cost = "100";
    const TIncomCheckResult result = CheckIncomPage(*module, deposit, {});
    EXPECT_FALSE(result.hasError);
    // The check reports this as a flag beside a result without error, so a caller that looks at
    // hasError alone would store the cost of 100.
    EXPECT_TRUE(result.costToZero);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Hint_Incom_WH"});
    // The same place twice for the same person is refused.
    v.idn = "B223456780";
    EXPECT_EQ(CheckIncomPage(*module, v, {}).errorMsg, "已有此筆資料，請勿重覆輸入!");
}

// The question starts above 100000000 and not at it. Cancel turns the question into an error that
// asks for the amount again.
TEST_F(IncomeChecksTest, SizeQuestionAndPerson) {
    TIncomCheckValues v = Item('2', 1);
    v.income = "100000000";
    EXPECT_FALSE(CheckIncomPage(*module, v, {}).hasError);
    EXPECT_TRUE(ui->messages.empty());
    v.income = "100000001";
    ui->messageAnswers = {mrCancel};
    EXPECT_EQ(CheckIncomPage(*module, v, {}).errorMsg, "請重新輸入「所得總額」!");
    EXPECT_EQ(Messages(), std::vector<std::string>{"「所得總額」欄位金額過大，請確認資料是否正確"});
    v.personText.clear();
    // The amount is still too large here, yet the missing person is what gets reported.
    EXPECT_EQ(CheckIncomPage(*module, v, {}).errorMsg, "請輸入「所得人姓名」!");
}

TEST_F(IncomeChecksTest, PageRatesAskOrRefuse) {
    // A dividend credit above its share, whoever the person is.
    TIncomCheckValues dividend = Item('3', 1);
    dividend.income = "5000";
    dividend.whTax = "2000";
    EXPECT_EQ(CheckIncomPage(*module, dividend, {}).errorMsg, "Error_Incom_WH_TAX5");
    // The same amounts pass while the tax editor has the focus, so this flag alone turns the
    // refusal off.
    dividend.whTaxFocused = true;
    EXPECT_FALSE(CheckIncomPage(*module, dividend, {}).hasError);
    // Above the usual rate: a question, Cancel refuses.
    TIncomCheckValues interest = Item('2', 1);
    interest.income = "1000";
    // One above a tenth of the income. Unlike the dividend this only asks, and the same values
    // pass once the answer is OK.
    interest.whTax = "101";
    ui->messageAnswers = {mrCancel};
    EXPECT_EQ(CheckIncomPage(*module, interest, {}).errorMsg, "作業取消");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Warning_Incom_WH_TAX3"});
    ui->messageAnswers = {mrOk};
    EXPECT_FALSE(CheckIncomPage(*module, interest, {}).hasError);
}

// Persons are counted, not items, and over all kinds: nine with kind 1 give no warning, and a
// tenth with kind 2 does.
TEST_F(IncomeChecksTest, TenPersonsWithIncomeAreWarnedAbout) {
    module->mpAllDepnts.ClearRecords();
    for (int i = 0; i < 11; ++i) {
        const std::string idn = "A1000000" + std::to_string(10 + i);
        AppendRecord(module->mpAllDepnts, {{"TITLE", "3"}, {"NM", "D" + idn}, {"IDN", idn}});
        if (i < 9)
            Income({{"INCM_CODE0", "1"}, {"INCM_CODE1", "1"}, {"IDN", idn}, {"INCM_AMT", "100"}});
    }
    WarnTooManyIncomPersons(*module, '1');
    EXPECT_TRUE(ui->messages.empty());
    Income({{"INCM_CODE0", "2"}, {"INCM_CODE1", "1"}, {"IDN", "A100000019"}, {"INCM_AMT", "100"}});
    // The count has to go through the income table, so the cursor is put on a record in the middle
    // to see that it is there again afterwards.
    module->mpIncom.MoveTo(3);
    // Ten persons have income now, but the warning is not given for an item of kind 2.
    WarnTooManyIncomPersons(*module, '2');
    EXPECT_TRUE(ui->messages.empty());
    WarnTooManyIncomPersons(*module, '1');
    EXPECT_EQ(Messages(), std::vector<std::string>{"Warning_Incom_TooManyIncomItem"});
    EXPECT_EQ(module->mpIncom.GetRecNo(), 3);
    // An eleventh person still warns, so the limit is ten or more and not exactly ten.
    Income({{"INCM_CODE0", "1"}, {"INCM_CODE1", "1"}, {"IDN", "A100000020"}, {"INCM_AMT", "100"}});
    ui->messages.clear();
    WarnTooManyIncomPersons(*module, '1');
    EXPECT_EQ(Messages(), std::vector<std::string>{"Warning_Incom_TooManyIncomItem"});
}

// The cache must give the row that was asked for, whatever the code table's cursor does and
// whatever was asked before. Each record is read before the next Get, so the test does not rely on
// older pointers staying valid.
TEST_F(IncomeChecksTest, CodeCacheKeepsACopyOfTheRow) {
    TIncomCodeCache cache;
    const TIncomCodeRecord* rental = cache.Get(*module, "5", "4");
    ASSERT_TRUE(rental);
    EXPECT_EQ(rental->Cost(), 43);
    module->mpCodeIncom1.First(); // the table moves on
    EXPECT_EQ(cache.Get(*module, "5", "4")->Cost(), 43);
    // An empty id asks for the record of the kind itself, which has no id of its own.
    const TIncomCodeRecord* kind = cache.Get(*module, "5", "");
    ASSERT_TRUE(kind);
    EXPECT_FALSE(kind->hasId);
    // The kind's record does not stand for one of its formats.
    const TIncomCodeRecord* format = cache.Get(*module, "5", "4");
    ASSERT_TRUE(format);
    EXPECT_TRUE(format->hasId);
    // Kinds and formats without a row give a null pointer, so a caller has to test the result
    // before using it.
    EXPECT_EQ(cache.Get(*module, "4", ""), nullptr);
    EXPECT_EQ(cache.Get(*module, "5", "77"), nullptr);
}

} // namespace
