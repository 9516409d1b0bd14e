/*
 * Checks the rows BuildDocList leaves in the module's mpReport, and the texts GetSecuIncomeHint
 * returns, against expected values. The fixture creates a data module and puts its sets in a known
 * state; a test then enters a household and the records it is about, calls BuildDocList, and reads
 * the report back through Rows. Document texts are expected by key through D, so a test fixes
 * which text is chosen and in what order, not its wording. The globals NeedIncomeDocNotice,
 * IncomeMarkFlag and LoginMode also carry state between a test and the code it runs, so LoginMode
 * has to be set before the list is built.
 */
#include "returndata/DocList.h"

#include "ModuleFixture.h"
#include "ReturnHousehold.h"
#include "helpers/CusDialog.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Income and deduction records are tied to the payer by this ID. The first field is the title "A",
// which the disability test uses to tell the payer from the dependants.
const Person Payer{"A", "王大明", "A123456789", "060"};

// A row of the list in UTF-8: band, ID, Item0 to Item4, documents.
using Row = std::vector<std::string>;

// Blanks only (the documents end in CR) removed at both ends.
std::string WithoutBlanks(const std::string& text) {
    // A text that is empty or all blanks gives npos, and substr with that start would throw, hence
    // the test. For " AB " first is 1 and the last non-blank is 2, so 2 characters are taken.
    size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The text of a document key.
std::string D(const char* key) { return GetMessageText(key); }

// Edits the record of one person, found by ID. The assertion needs a void function and on a
// missing ID leaves only this helper: the calling test is marked failed but goes on.
void Change(TMemoryParsing& set, const std::string& idn, FieldTexts fields) {
    ASSERT_TRUE(set.Locate({"IDN"}, {idn}, true)) << idn;
    set.Edit();
    PutFields(set, fields);
    set.Post();
}

class DocListTest : public ModuleFixture {
protected:
    // CreateModule has to come first because Reset works through module.
    DocListTest() {
        CreateModule();
        Reset();
    }

    // Brings the module back to a household with nothing to report, so that one test can run
    // several households in turn. It does not touch LoginMode or the two income globals.
    // mpAllDepnts is cleared by a call of its own.
    void Reset() {
        module->ClearAllRecords();
        module->mpAllDepnts.ClearRecords();
        // The single records go in after the clearing, so they are present when BuildDocList runs:
        // no standard deduction chosen, and zero amounts.
        SetSingle(module->mpDeductTotal, {{"STD_TP", ""}});
        SetSingle(module->mpDeductCalcDetail, {{"r1", "0"}});
        SetSingle(module->mpMainland, {{"Mainland_F", "0"}});
    }

    // Reads the report in its own order, moving its cursor to the last row. Blanks are cut while
    // the text is still CP950, which is sound because a blank is never the second byte of a CP950
    // character. A CR at the end is kept, so expected texts must include it.
    std::vector<Row> Rows() {
        std::vector<Row> rows;
        TMemoryParsing& report = module->mpReport;
        for (int i = 0; i < report.GetRecordCount(); ++i) {
            report.MoveTo(i);
            Row row;
            // The order here fixes the indexes the tests use: 0 is the band, 2 to 6 are Item0 to
            // Item4, and 7 is the documents.
            for (const char* field :
                 {"BandID", "IDN", "Item0", "Item1", "Item2", "Item3", "Item4", "DocList"})
                row.push_back(Cp950ToUtf8(WithoutBlanks(report.GetFieldAsString(field))));
            rows.push_back(row);
        }
        return rows;
    }

public:
    // Public because the lambdas of the table below call it through a DocListTest reference, which
    // a protected member would not allow from a derived test class.
    std::string TitleName(const std::string& id) {
        return Cp950ToUtf8(LookupField(module->mpCodeDepntTtl, {"ID"}, {id}, "NAME"));
    }
    // The kind's name, "-" and the format's name.
    std::string IncomeKind(const char* kind, const char* format) {
        // A format is looked up within its kind, so both keys are needed for the second name. If
        // that name is empty, the kind's name stands alone without the "-".
        std::string text = Cp950ToUtf8(LookupField(module->mpCodeIncom0, {"KIND"}, {kind}, "NAME"));
        std::string name =
            Cp950ToUtf8(LookupField(module->mpCodeIncom1, {"KIND", "ID"}, {kind, format}, "NAME"));
        return name.empty() ? text : text + "-" + name;
    }
};

// One case of the table. The expected rows are a function, not a value, because they need the
// fixture's code lookups; they are worked out after BuildDocList has run.
struct Household {
    const char* what;
    std::function<void(TdmZVRMain&)> enter;
    std::function<std::vector<Row>(DocListTest&)> expected;
};

TEST_F(DocListTest, RowsForATableOfHouseholds) {
    const Household households[] = {
        {"mainland spouse, separate filing",
         [](TdmZVRMain& dm) {
             Person spouse{"B", "李華", "9040229", "060"};
             EnterHousehold(dm, Payer, &spouse, {});
             // This flag accounts for the second row, in band 9, which names no person. Its text
             // has no CR at the end, while each text of a dependant or spouse row ends in one.
             SetSingle(dm.mpBasic, {{"FLG_LAW_SEPARATE", "Y"}});
         },
         [](DocListTest&) {
             return std::vector<Row>{{"0", "9040229", "李華", "配偶", "85,000", "", "",
                                      D("Hint_Depnt_NeedMainLandDepntDoc3") + "\r"},
                                     {"9", "", "", "屬所得稅法規定得各自辦理申報及計算稅額者", "", "", "",
                                      D("Hint_Main_Need_FLG_LAW_SEPARATE_Doc")}};
         }},
        {"dependants by title, age and living ability",
         [](TdmZVRMain& dm) {
             // 丁 is the only one of the six expected to have no row: the same SCHL flag as 丙, but
             // born a year later. 庚 gets no flag at all, so that row comes from the title and the
             // form of the ID alone.
             EnterHousehold(dm, Payer, nullptr,
                            {{"0", "甲", "A234567890", "070"},
                             {"1", "己", "A789012345", "041"},
                             {"2", "丙", "A456789012", "084"},
                             {"3", "丁", "A567890123", "085"},
                             {"4", "庚", "19800101AB", "069"},
                             {"7", "乙", "A345678901", "080"}});
             Change(dm.mpDepnt, "A234567890", {{"NOML", "Y"}});
             Change(dm.mpDepnt, "A789012345", {{"NOML", "Y"}});
             Change(dm.mpDepnt, "A456789012", {{"SCHL", "Y"}});
             Change(dm.mpDepnt, "A567890123", {{"SCHL", "Y"}});
             // Both flags are set to show that title "7" gets neither the school text nor the one
             // for living ability.
             Change(dm.mpDepnt, "A345678901", {{"SCHL", "Y"}, {"NOML", "Y"}});
             // One above 85,000, and the parent gets a row; the next household has the same parent
             // with exactly 85,000 and gets none. The two cases together fix the limit.
             AppendRecord(
                 dm.mpIncom,
                 {{"INCM_CODE0", "5"}, {"INCM_CODE1", "1"}, {"IDN", "A789012345"}, {"INCM_AMT", "85001"}});
             // Each dependant gets the amount that the rows show as "85,000" in Item2.
             for (int i = 0; i < dm.mpDepnt.GetRecordCount(); ++i) {
                 dm.mpDepnt.MoveTo(i);
                 dm.mpDepnt.Edit();
                 PutFields(dm.mpDepnt, {{"EXEMP", "85000"}});
                 dm.mpDepnt.Post();
             }
         },
         [](DocListTest& t) {
             // Aged 22 ("084") gets the school text, 21 ("085") does not; the
             // mainland title gets its own text only.
             return std::vector<Row>{
                 {"0", "A234567890", "甲", t.TitleName("0"), "85,000", "", "",
                  D("Hint_Depnt_NeedOtherDepntDoc") + "\r" + D("Hint_Depnt_NeedNOMLDoc") + "\r"},
                 {"0", "A789012345", "己", t.TitleName("1"), "85,000", "", "",
                  D("Hint_Depnt_NeedNOMLDoc60") + "\r"},
                 {"0", "A456789012", "丙", t.TitleName("2"), "85,000", "", "",
                  D("Hint_Depnt_NeedSCHLDoc") + "\r"},
                 {"0", "19800101AB", "庚", t.TitleName("4"), "85,000", "", "",
                  D("Hint_Depnt_NeedOtherDepntDoc") + "\r" + D("Hint_Depnt_FRGDoc") + "\r"},
                 {"0", "A345678901", "乙", t.TitleName("7"), "85,000", "", "",
                  D("Hint_Depnt_NeedMainLandDepntDoc2") + "\r"}};
         }},
        {"a parent with an income of exactly 85,000",
         [](TdmZVRMain& dm) {
             EnterHousehold(dm, Payer, nullptr, {{"1", "己", "A789012345", "041"}});
             Change(dm.mpDepnt, "A789012345", {{"NOML", "Y"}});
             AppendRecord(
                 dm.mpIncom,
                 {{"INCM_CODE0", "5"}, {"INCM_CODE1", "1"}, {"IDN", "A789012345"}, {"INCM_AMT", "85000"}});
         },
         [](DocListTest&) { return std::vector<Row>{}; }},
        {"income items with costs",
         [](TdmZVRMain& dm) {
             EnterHousehold(dm, Payer, nullptr, {});
             // Entered first, yet its row follows that of 7/1, so the list does not depend on the
             // order of entry. Without a COST field the row shows "0".
             AppendRecord(dm.mpIncom, {{"INCM_CODE0", "9"},
                                       {"INCM_CODE1", "54"},
                                       {"IDN", Payer.idn},
                                       {"RVNU_AMT", "1000"},
                                       {"INCM_AMT", "1000"}});
             // The row shows the revenue and the cost, "50,000" and "1,200", and not the income of
             // 50000 - 1200 = 48800.
             AppendRecord(dm.mpIncom, {{"INCM_CODE0", "7"},
                                       {"INCM_CODE1", "1"},
                                       {"IDN", Payer.idn},
                                       {"RVNU_AMT", "50000"},
                                       {"COST", "1200"},
                                       {"INCM_AMT", "48800"}});
             AppendRecord(dm.mpIncom, {{"INCM_CODE0", "7"},
                                       {"INCM_CODE1", "2"},
                                       {"IDN", Payer.idn},
                                       {"RVNU_AMT", "9000"},
                                       {"INCM_AMT", "9000"}});
             // With no RVNU_AMT here, the row shows the income and the tax withheld. It belongs to
             // band 2 and so comes last, although 3/8 is first in the set.
             AppendRecord(dm.mpIncom, {{"INCM_CODE0", "3"},
                                       {"INCM_CODE1", "8"},
                                       {"IDN", Payer.idn},
                                       {"INCM_AMT", "3000"},
                                       {"WH_TAX", "300"}});
         },
         [](DocListTest& t) {
             // In the set's order: 3/8, 7/1, 7/2 (no costs, no row), 9/54 (with or
             // without costs).
             return std::vector<Row>{{"1", Payer.idn, Payer.name, t.IncomeKind("7", "1"), "50,000", "1,200",
                                      "", D("Hint_Incom_NeedIncomDoc8")},
                                     {"1", Payer.idn, Payer.name, t.IncomeKind("9", "54"), "1,000", "0", "",
                                      D("Hint_Incom_NeedIncomDoc11")},
                                     {"2", Payer.idn, Payer.name, t.IncomeKind("3", "8"), "3,000", "300", "",
                                      D("Hint_Incom_NeedIncomDoc7")}};
         }},
    };
    // All households use the same module, so Reset must precede each one or records would carry
    // over. EXPECT lets the remaining households run after a mismatch, and the name tells which
    // one failed.
    for (const Household& household : households) {
        Reset();
        household.enter(*module);
        BuildDocList(*module);
        EXPECT_EQ(Rows(), household.expected(*this)) << household.what;
    }
}

// Builds the list three times on one module to show that both globals are set anew by each run: a
// cost of 0 gives "N" with the mark set, a cost of 5 gives "Y", and no income at all brings back
// "N" with the mark cleared.
TEST_F(DocListTest, IncomeNoticeAndMarkFlag) {
    EnterHousehold(*module, Payer, nullptr, {});
    AppendRecord(
        module->mpIncom,
        {{"INCM_CODE0", "7"}, {"INCM_CODE1", "1"}, {"IDN", Payer.idn}, {"COST", "0"}, {"INCM_AMT", "10"}});
    BuildDocList(*module);
    EXPECT_EQ(NeedIncomeDocNotice, "N");
    EXPECT_TRUE(IncomeMarkFlag);
    EXPECT_TRUE(Rows().empty());
    // Goes to the only income explicitly, so the edit does not depend on where BuildDocList left
    // the cursor.
    module->mpIncom.First();
    module->mpIncom.Edit();
    module->mpIncom.SetFieldAsString("COST", "5");
    module->mpIncom.Post();
    BuildDocList(*module);
    EXPECT_EQ(NeedIncomeDocNotice, "Y");
    module->mpIncom.ClearRecords();
    BuildDocList(*module);
    EXPECT_EQ(NeedIncomeDocNotice, "N");
    EXPECT_FALSE(IncomeMarkFlag);
}

// Covers rows for single deduction items, for an item shared by several persons, and for the
// totals, then the effect of the standard deduction on them.
TEST_F(DocListTest, DeductionItemsAndTotals) {
    EnterHousehold(*module, Payer, nullptr, {{"3", "丙", "A456789012", "084"}});
    TdmZVRMain& dm = *module;
    // These are the amounts of the type 8 row, "3,000" and "2,500". The first agrees with the two
    // records below, 1000 + 2000, which share one row under the payer's name with "等..." added.
    SetSingle(dm.mpDeductCalcDetail, {{"r7", "3000"}, {"s7", "2500"}});
    AppendRecord(dm.mpDeduct, {{"DED_TP", "8"}, {"IDN", Payer.idn}, {"AMT", "1000"}});
    AppendRecord(dm.mpDeduct, {{"DED_TP", "8"}, {"IDN", "A456789012"}, {"AMT", "2000"}});
    AppendRecord(dm.mpDeduct, {{"DED_TP", "2"}, {"IDN", Payer.idn}, {"AMT", "500"}});
    // Being marked as downloaded, this record gets no row, while the payer's 500 of the same type
    // does. The 400 entered next in mpDedDlList does not reduce that 500.
    AppendRecord(dm.mpDeduct, {{"DED_TP", "2"}, {"IDN", "A456789012"}, {"AMT", "700"}, {"ISDOWNLOAD", "Y"}});
    AppendRecord(dm.mpDedDlList, {{"DED_TP", "02"}, {"IDN", Payer.idn}, {"DOWNLOAD_AMT", "400"}});
    SetSingle(dm.mpDeductTotal, {{"PROP", "100"}, {"EDU", "30000"}});
    // The total EDU leads to a row for a person, so the amount must also stand in that person's
    // record. The row shows 30,000 and, next to it, 25,000.
    dm.mpAllDepnts.Locate({"IDN"}, {"A456789012"}, true);
    dm.mpAllDepnts.Edit();
    PutFields(dm.mpAllDepnts, {{"DEP_EDU", "30000"}});
    dm.mpAllDepnts.Post();

    std::string dedName2 = Cp950ToUtf8(LookupField(dm.mpCodeDeduct, {"ID"}, {"2"}, "NAME"));
    std::string dedName8 = Cp950ToUtf8(LookupField(dm.mpCodeDeduct, {"ID"}, {"8"}, "NAME"));
    BuildDocList(dm);
    EXPECT_EQ(Rows(), (std::vector<Row>{
                          {"3", Payer.idn, Payer.name, dedName2, "500", "500", "", D("Hint_Deduct_NeedDoc2")},
                          {"3", Payer.idn, Payer.name + "等...", dedName8, "3,000", "2,500", "",
                           D("Hint_Deduct_NeedDoc8")},
                          {"3", "", "", "財產交易損失扣除額", "", "100", "", D("Hint_DeductTotal_NeedDoc1")},
                          {"3", "A456789012", "丙", "教育學費特別扣除額", "30,000", "25,000", "",
                           D("Hint_DeductTotal_NeedDoc3")},
                      }));

    // With the standard deduction the items go, the totals stay.
    SetSingle(dm.mpDeductTotal, {{"STD_TP", "Y"}});
    // Two rows, not six, also shows that the list is rebuilt and not added to. Both rows rest on
    // PROP and EDU still being in the record after STD_TP was set. The size is asserted first
    // because the next line reads a row.
    BuildDocList(dm);
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Rows()[0][3], "財產交易損失扣除額");
}

// The three credits come in band 4 without an ID, with their name in Item0 and the amount in
// Item1, and ahead of the securities in band 8.
TEST_F(DocListTest, CreditsAndSecurities) {
    EnterHousehold(*module, Payer, nullptr, {});
    TdmZVRMain& dm = *module;
    AppendRecord(dm.mpInvest, {{"IDN", Payer.idn}, {"ZSY_CTX", "1000"}});
    AppendRecord(dm.mpRehouse, {{"AMT", "2000"}});
    SetSingle(dm.mpMainland, {{"Mainland_F", "300"}});
    AppendRecord(dm.mpSecuIncm, {{"INCM_CODE0", "1"},
                                 {"INCM_CODE1", "2"},
                                 {"INCM_CODE2", "1"},
                                 {"IDN", Payer.idn},
                                 {"RVNU_AMT", "900"},
                                 {"COST", "100"}});
    // Same codes and person as the record before, but with no cost. The two leave a single row,
    // whose texts are joined by ",".
    AppendRecord(dm.mpSecuIncm, {{"INCM_CODE0", "1"},
                                 {"INCM_CODE1", "2"},
                                 {"INCM_CODE2", "1"},
                                 {"IDN", Payer.idn},
                                 {"RVNU_AMT", "900"},
                                 {"COST", "0"}});
    BuildDocList(dm);
    std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (Row{"4", "", "投資抵減稅額", "1,000", "", "", "", D("Hint_Invest_NeedDoc")}));
    EXPECT_EQ(rows[1],
              (Row{"4", "", "重購自用住宅之扣抵稅額", "2,000", "", "", "", D("Hint_Rehouse_NeesDoc")}));
    EXPECT_EQ(rows[2],
              (Row{"4", "", "大陸地區所得稅扣抵稅額", "300", "", "", "", D("Hint_MainLand_NeedDoc")}));
    EXPECT_EQ(rows[3][0], "8");
    EXPECT_EQ(rows[3][7], D("Hint_NeedSecuIncomDoc1001") + "," + D("Hint_NeedSecuIncomDoc1002"));
}

// Calls the function directly, so no module is needed. The scripted user interface records the
// messages it shows, for the test to inspect.
TEST(SecuIncomeHint, ByKindCategoryDetailAndCost) {
    ScopedScriptedUserInterface ui;
    EXPECT_EQ(GetSecuIncomeHint("2", "2", "1", "10", true, true),
              D("Hint_NeedSecuIncomDoc2201") + "," + D("Hint_NeedSecuIncomDoc2001"));
    EXPECT_EQ(GetSecuIncomeHint("2", "1", "3", "10", true, false), D("Hint_NeedSecuIncomDoc2003"));
    EXPECT_EQ(GetSecuIncomeHint("2", "3", "1", "10", true, true), "");
    // One message after three calls: the category "3" call just above both returned nothing and
    // showed it, and the two earlier calls were silent.
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, D("Hint_NeedSecuIncomMsg221"));
    // A cost gives a text only if it is a whole number above zero; zero, negative, fractional,
    // empty and non-numeric texts give none.
    for (const char* cost : {"0", "-5", "10.5", "", "x"})
        EXPECT_EQ(GetSecuIncomeHint("1", "1", "1", cost, true, false), "") << cost;
    EXPECT_EQ(GetSecuIncomeHint("1", "1", "1", "10", false, false), "");
}

} // namespace

// Seven names qualify but the field has room for six, so the seventh has to be left out whole
// instead of being cut.
TEST_F(DocListTest, DisabilityNamesOnlyWholeOnesThatFit) {
    std::vector<Person> dependants;
    const char* names[] = {"一一一一", "二二二二", "三三三三", "四四四四",
                           "五五五五", "六六六六", "七七七七"};
    // The digit at the end keeps the IDs distinct, from A234567890 to A234567896.
    for (int i = 0; i < 7; ++i)
        dependants.push_back({"3", names[i], "A23456789" + std::to_string(i), "080"});
    EnterHousehold(*module, Payer, nullptr, dependants);
    TMemoryParsing& persons = module->mpAllDepnts;
    std::string expected = "dis";
    int listed = 0;
    for (int i = 0; i < persons.GetRecordCount(); ++i) {
        persons.MoveTo(i);
        if (std::string(TrimBlanks(persons.GetFieldAsString("TITLE"))) == "A")
            continue;
        persons.Edit();
        PutFields(persons, {{"DEP_DISAB", "Y"}});
        persons.Post();
        // Goes back to the record before reading its name, so the expected text does not depend on
        // where Post leaves the cursor.
        persons.MoveTo(i);
        // Every dependant is counted, but only those counted 0 to 5 are expected by name. The
        // seventh would take the text from 57 to 66 bytes.
        if (listed++ < 6)
            expected += Cp950ToUtf8(TrimBlanks(persons.GetFieldAsString("NM"))) + ",";
    }
    SetSingle(module->mpDeductTotal, {{"DISAB", "1400000"}});
    BuildDocList(*module);
    std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    // 6 names of 8 bytes, each with its ",", after "dis": 57 of the 60 bytes.
    EXPECT_EQ(rows[0], (Row{"3", "", expected, "身心障礙特別扣除額", "", "1,400,000", "",
                            D("Hint_DeductTotal_NeedDoc2")}));
}

TEST_F(DocListTest, TextTooLongForItsFieldIsCutAtACharacter) {
    // 1 + 29 x 2 = 59 bytes: "等" would end at byte 61, so it goes whole.
    std::string name = "A";
    for (int i = 0; i < 29; ++i)
        name += "王";
    EnterHousehold(*module, {"A", name, "A123456789", "060"}, nullptr, {});
    SetSingle(module->mpDeductCalcDetail, {{"r7", "3000"}, {"s7", "2500"}});
    AppendRecord(module->mpDeduct, {{"DED_TP", "8"}, {"IDN", "A123456789"}, {"AMT", "3000"}});
    BuildDocList(*module);
    std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][2], name);
    // Counted in CP950, the encoding of the field; in UTF-8 the same name has 1 + 29 x 3 = 88
    // bytes. A plain cut at 60 bytes would keep the first half of "等" and give 60 here.
    EXPECT_EQ(Utf8ToCp950(rows[0][2]).size(), 59u);
}

namespace {

// A payment row is expected only for LoginMode2D with STUS "1", and BANK_TP then chooses its name
// and document. The other cases vary the status or the login mode and expect none.
TEST_F(DocListTest, TheBarcodeReturnsGeneralPaymentListsItsMeansOfPayment) {
    struct Case {
        int loginMode;
        const char* stus;
        const char* bankTp;
        std::vector<std::string> row; // empty: no payment row
    } cases[] = {
        {LoginMode2D, "1", "1", {"6", "", "現金繳稅", "12,345", "", "", "", D("Hint_Cash_NeedUpload1")}},
        {LoginMode2D, "1", "3", {"6", "", "ATM繳稅", "12,345", "", "", "", D("Hint_Cash_NeedUpload2")}},
        {LoginMode2D, "1", "4", {"6", "", "晶片金融卡繳稅", "12,345", "", "", "", D("Hint_Cash_NeedUpload3")}},
        {LoginMode2D, "2", "B", {}},
        {LoginMode2D, "I", "1", {}},
        {LoginModeInternet, "1", "1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stus) + c.bankTp + std::to_string(c.loginMode));
        Reset();
        EnterHousehold(*module, Payer, nullptr, {});
        SetSingle(module->mpUploadData, {{"STUS", c.stus}, {"BANK_TP", c.bankTp}, {"AMT", "12345"}});
        // A global that Reset leaves alone, so it is set for each case, and before BuildDocList.
        LoginMode = c.loginMode;
        BuildDocList(*module);
        const std::vector<Row> rows = Rows();
        // The payment row, if there is one, is expected at the end of the list, so only the last
        // row is looked at. Rows of other bands are allowed.
        if (c.row.empty()) {
            EXPECT_TRUE(rows.empty() || rows.back()[0] != "6");
        } else {
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(rows.back(), c.row);
        }
    }
}

} // namespace
