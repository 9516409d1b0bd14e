// The return pages of the barcode return set: the per-person splits of the
// work lists, the signs and totals of the income table, the sections that
// print only with their records, the computation block of each way and
// case, the page numbers of the three output kinds, repeated preparation,
// and whole households run through the barcode generation, with a picture
// of every page.
#include "barcode2d/QRRpt2Dbak.h"

#include "barcode2d/tests/BarcodeReturnFixture.h"
#include "helpers/ZVRLoginState.h"
#include "printing/PrintSettings.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <gmock/gmock.h>

#include <regex>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

// Expected rows and counts are matched by these two ids. The dependants' ids begin with F, so a
// prefix test picks them out without catching the couple.
const char* const Payer = "A123456789";
const char* const Spouse = "B223456789";

// The page counter, the output switches and the tax office codes are globals that the report
// reads. The fixture sets them before each test and clears them afterwards, so no test inherits
// another's output kind or office.
class Rpt2DbakTest : public BarcodeReturnFixture {
protected:
    Rpt2DbakTest() {
        ReportPageNo = ReportPageTotal = 0;
        DuplexPrint = MakePDF = false;
        // The two codes print joined, so tests that leave them alone expect the text "A0301".
        TaxOfficeCode = "A03";
        TaxOfficeCtrlCode = "01";
    }
    ~Rpt2DbakTest() override {
        ReportPageNo = ReportPageTotal = 0;
        DuplexPrint = MakePDF = false;
        TaxOfficeCode.clear();
        TaxOfficeCtrlCode.clear();
    }

    // Taxpayer and spouse in mpBasic and mpAllDepnts, in name order.
    void Couple(const char* payerBirth = "60", const char* spouseBirth = "62") {
        // Birth years count in the ROC calendar against the filing year 106. The defaults 60 and
        // 62 give ages 46 and 44, so neither of the couple gets the raised exemption unless a test
        // passes an older year.
        SetSingle(dm().mpBasic, {{"TAX_PAYER", "王大明"},
                                 {"IDN", Payer},
                                 {"BIRTH", payerBirth},
                                 {"SPOUS", "林美麗"},
                                 {"SPOUS_IDN", Spouse},
                                 {"SPOUS_BIRTH", spouseBirth}});
        AppendRecord(dm().mpAllDepnts, {{"TITLE", "A"}, {"IDN", Payer}, {"NM", "王大明"}});
        AppendRecord(dm().mpAllDepnts, {{"TITLE", "B"}, {"IDN", Spouse}, {"NM", "林美麗"}});
    }
    // A record of the fields and the further ones, posted at once (the set
    // may sort it in).
    static void Append(TMemoryParsing& set, const std::vector<std::pair<std::string, std::string>>& fields,
                       FieldTexts more) {
        // Everything has to be put in between Append and Post. After posting, the sort may have
        // moved the record, and a later write could need it to be found again.
        set.Append();
        for (const auto& [field, value] : fields)
            set.SetFieldAsString(field, Utf8ToCp950(value));
        PutFields(set, more);
        set.Post();
    }
    // The dependant goes into both sets, but the further fields reach only mpAllDepnts. Property
    // amounts and the disability mark given here are therefore absent from mpDepnt, which holds
    // the exemption.
    void Dependant(const std::string& idn, const std::string& name, FieldTexts more = {}) {
        AppendRecord(dm().mpDepnt,
                     {{"TITLE", "3"}, {"NM", name}, {"IDN", idn}, {"YR", "95"}, {"EXEMP", "85000"}});
        Append(dm().mpAllDepnts, {{"TITLE", "3"}, {"IDN", idn}, {"NM", name}}, more);
    }
    // The amount is passed as text so that a test can store a negative one. Kind and item together
    // choose how the report signs the row, as with 3/19 and 3/20.
    void Income(const std::string& idn, const char* kind, const char* item, const std::string& amount,
                FieldTexts more = {}) {
        Append(dm().mpIncom, {{"IDN", idn}, {"INCM_CODE0", kind}, {"INCM_CODE1", item}, {"INCM_AMT", amount}},
               more);
    }

    // A household of the given dependants (their names in name order) with
    // salaries, interest and `moreItems` further income items, computed.
    void EnterWholeHousehold(int dependants, int moreItems = 0) {
        const Person payer{"A", "王大明", Payer, "60"}, spouse{"B", "林美麗", Spouse, "62"};
        std::vector<Person> persons;
        // One title for each possible dependant, so at most eight may be asked for.
        const char* titles[] = {"3", "3", "1", "1", "3", "0", "2", "4"};
        // The names end in 1 to 8, which keeps name order equal to entry order. Indexes 2 and 3
        // are born in year 35 and so are 71 in the filing year; the others are born in year 95 and
        // are 11.
        for (int n = 0; n < dependants; ++n)
            persons.push_back({titles[n], "親屬" + std::to_string(n + 1), "F1000000" + std::to_string(10 + n),
                               n < 2 || n > 3 ? "95" : "35"});
        // Without dependants no spouse is entered either, so a count of 0 stands for a single
        // person and a count of 1 already means three people.
        EnterHousehold(dm(), payer, dependants ? &spouse : nullptr, persons);
        SetSingle(dm().mpBasic, {{"HSN", "A"},
                                 {"TOWN", "03"},
                                 {"VILL", "01"},
                                 {"LIN", "5"},
                                 {"ADDR", "復興南路一段100號5樓"},
                                 {"TEL_D1", "02"},
                                 {"TEL_D2", "27696211"},
                                 {"TEL_N", "0912345678"},
                                 {"EMAIL", "wang@example.tw"},
                                 {"RENT", "Y"}});
        Income(Payer, "1", "1", "900000",
               {{"BAN", "11111111"}, {"LOSN", "好公司"}, {"RVNU_AMT", "900000"}, {"WH_TAX", "27000"}});
        Income(Payer, "2", "1", "12000", {{"BAN", "22222222"}, {"LOSN", "好銀行"}, {"RVNU_AMT", "12000"}});
        // These two items belong to the spouse and the first dependant, who exist only when
        // dependants were asked for; persons[0] would be out of range otherwise.
        if (dependants) {
            Income(Spouse, "1", "1", "600000",
                   {{"BAN", "33333333"}, {"LOSN", "大公司"}, {"RVNU_AMT", "600000"}});
            Income(persons[0].idn, "2", "1", "3000",
                   {{"BAN", "22222222"}, {"LOSN", "好銀行"}, {"RVNU_AMT", "3000"}});
        }
        // Amounts run from 1000 upwards, so each further row differs, while the payer number
        // cycles through ten values.
        for (int n = 0; n < moreItems; ++n)
            Income(Payer, "7", "1", std::to_string(1000 + n), {{"BAN", "4444444" + std::to_string(n % 10)}});
        // Last, because the computation has to see all the records entered above.
        RecalculateFully(dm());
    }

    // Both passes, as the dialog runs them; the texts of every page.
    std::vector<std::string> Prepare(TQRRpt2Dbak& report) {
        // The first pass only finds the number of pages. Its final ReportPageNo becomes the total
        // that the second pass prints, and the counter goes back to 0 before each pass so that
        // both number alike.
        ReportPageNo = 0;
        report.Prepare();
        ReportPageTotal = ReportPageNo;
        ReportPageNo = 0;
        report.Prepare();
        return Texts(report);
    }
    // Flattens the pages in printing order, which lets tests compare the order of texts across
    // page breaks.
    static std::vector<std::string> Texts(const TQRRpt2Dbak& report) {
        std::vector<std::string> texts;
        for (const TQRPage& page : report.QRPrinter().pages)
            for (const std::string& text : page.Texts())
                texts.push_back(text);
        return texts;
    }
    // Looks for a piece inside a text, where the Contains matcher needs the whole text to be
    // equal. Use it for headings that print with something around them.
    static bool Shows(const std::vector<std::string>& texts, const std::string& piece) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& t) { return t.find(piece) != std::string::npos; });
    }
    // What an item of a band printed last.
    static std::string Printed(const TQRRpt2Dbak& report, const char* band, const char* item) {
        // A band that repeats for each record keeps the caption of its last record, so for lists
        // this gives the final row. A missing band or item records a failure and returns an empty
        // string, so an expectation of "" cannot pass unnoticed on a wrong name.
        const TQRBand* found = report.FindBand(band);
        EXPECT_TRUE(found) << band;
        auto* label = found ? dynamic_cast<TQRLabel*>(found->FindItem(item)) : nullptr;
        EXPECT_TRUE(label) << item;
        return label ? label->Caption : std::string();
    }
    // The text drawn at the point of the page (millimetres).
    static std::string TextAt(const TQRPage& page, QPointF point) {
        for (const TQROp& op : page.ops)
            if (op.kind == TQROp::Text && op.rect.contains(point))
                return op.text.toStdString();
        return "<none>";
    }
    // Walks the set with its own cursor, which is left on the last record. Each row becomes its
    // trimmed fields joined by "|".
    static std::vector<std::string> Rows(TMemoryParsing& set, const std::vector<const char*>& fields) {
        std::vector<std::string> rows;
        for (int i = 0; i < set.GetRecordCount(); ++i) {
            set.MoveTo(i);
            std::string row;
            for (const char* field : fields) {
                std::string text = Cp950ToUtf8(TrimText(set.GetFieldAsString(field)));
                // Zero-filled amounts as their number.
                if (!text.empty() && std::all_of(text.begin(), text.end(), ::isdigit))
                    text = std::to_string(std::stoll(text));
                row += (row.empty() ? "" : "|") + text;
            }
            rows.push_back(row);
        }
        return rows;
    }
};

// Checks the plain rule functions without a report. Age 70 still gets 85,000 and 71 gets 127,500.
// Page 5 stays 5 on single sides, becomes 4 when printed in duplex and 6 as a duplex PDF.
TEST(Rpt2DbakRules, ExemptionsPageNumbersAndDates) {
    EXPECT_EQ(PersonExemption("36"), 85000);  // 70 in the filing year
    EXPECT_EQ(PersonExemption("35"), 127500); // 71
    struct Case {
        bool duplex, pdf;
        int printed;
    };
    for (const Case& c :
         {Case{false, false, 5}, Case{false, true, 5}, Case{true, false, 4}, Case{true, true, 6}})
        EXPECT_EQ(PrintedPageNumber(5, c.duplex, c.pdf), c.printed) << c.duplex << c.pdf;
    // The last four digits, month and day, go to a second line. An empty date gives an empty text
    // with no line break.
    EXPECT_EQ(SplitROCDate("1050315"), "105\n0315");
    EXPECT_EQ(SplitROCDate(""), "");
    // Items 3/19 and 3/20 both lessen the income total, but only 3/19 also lessens the withholding
    // total. The income test below relies on this difference.
    EXPECT_TRUE(IncomeLessensTotal("3", "19") && IncomeLessensTotal("3", "20"));
    EXPECT_TRUE(WithholdingLessensTotal("3", "19"));
    EXPECT_FALSE(WithholdingLessensTotal("3", "20") || IncomeLessensTotal("5", "19"));
}

// The three dependants get 85,000, 127,500 and 100,000. The last matches neither exemption, so it
// prints in its own row and is left out of both counts.
TEST_F(Rpt2DbakTest, PersonsCountTheirExemptionsAndOtherAmountsInNeitherLine) {
    Couple("35", "36");
    Dependant("F100000010", "子甲");
    Dependant("F100000011", "父乙");
    Dependant("F100000012", "母丙");
    SetSingle(dm().mpDepnt, {{"EXEMP", "85000"}});
    // Record indexes start at 0, so 1 and 2 are the second and third dependants.
    dm().mpDepnt.MoveTo(1);
    dm().mpDepnt.Edit();
    dm().mpDepnt.SetFieldAsString("EXEMP", "127500");
    dm().mpDepnt.Post();
    dm().mpDepnt.MoveTo(2);
    dm().mpDepnt.Edit();
    dm().mpDepnt.SetFieldAsString("EXEMP", "100000");
    dm().mpDepnt.Post();
    // The persons' amounts add up to 255,000 + 170,000 + 100,000 = 525,000. The computed t2 is set
    // to 522,500 on purpose, so the printed total shows which of the two it came from.
    SetSingle(dm().mpTestCalc, {{"CALC_TP", "A"}, {"t2", "522500"}});
    TQRRpt2Dbak report(dm());
    const auto texts = Prepare(report);
    EXPECT_EQ(report.Over70Count, 2);  // the taxpayer of 71 and 127,500
    EXPECT_EQ(report.Under70Count, 2); // the spouse of 70 and 85,000
    EXPECT_EQ(Printed(report, "QRSubDetail2", "qrlDepnt12"), "2");
    EXPECT_EQ(Printed(report, "QRSubDetail2", "qrlDepnt10"), "255,000");
    EXPECT_EQ(Printed(report, "QRSubDetail2", "qrlDepnt13"), "2");
    EXPECT_EQ(Printed(report, "QRSubDetail2", "qrlDepnt11"), "170,000");
    EXPECT_EQ(Printed(report, "QRSubDetail2", "qrlDepnt9"), "522,500"); // t2, not the sum of the lines
    EXPECT_THAT(texts, Contains("財政部臺北國稅局松山分局"));
    EXPECT_THAT(texts, Contains("A0301"));
    EXPECT_THAT(texts, Contains("100,000"));
    // Taxpayer, spouse, then the dependants in their order.
    std::vector<std::string> relations;
    // Keeps only the relation texts, in printing order. All three dependants have title 3 and
    // therefore print as children, whatever their names say.
    for (const std::string& text : texts)
        if (text == "本人" || text == "配偶" || text == "子女")
            relations.push_back(text);
    EXPECT_THAT(relations, ElementsAre("本人", "配偶", "子女", "子女", "子女"));
    // An office missing from the table prints no name.
    TaxOfficeCode = "Z99";
    EXPECT_THAT(Prepare(report), Not(Contains("財政部臺北國稅局松山分局")));
}

// Runs the work list building alone, without laying out pages, for one household under several
// ways of computing. The salary list is the same in each case; the property and savings lists
// depend on the way.
TEST_F(Rpt2DbakTest, SalarySavingsAndPropertyListsSplitByWay) {
    Couple();
    Dependant("F100000010", "子甲", {{"PROP_AMT", "5000"}, {"PROC_INCM", "3000"}});
    // The amounts entered for the couple exceed the household's 15,000, so the limit and not the
    // amounts decides the shares. The two DEP_PROP fields matter only in ways D and E.
    SetSingle(dm().mpBasic, {{"PAYER_PROC_AMT", "40000"},
                             {"PAYER_PROC_INCM", "10000"},
                             {"SPOUS_PROC_AMT", "20000"},
                             {"PAYER_DEP_PROP", "8000"},
                             {"SPOUS_DEP_PROP", "6000"}});
    Income(Payer, "1", "1", "200000");
    Income(Spouse, "1", "1", "90000");
    Income(Payer, "2", "1", "210000");
    Income(Spouse, "2", "1", "150000");
    Income("F100000010", "2", "1", "50000");
    // This second child has interest but no property, so it takes part in the savings list and
    // must be missing from the property rows.
    Dependant("F100000011", "親丁");
    Income("F100000011", "2", "1", "10000");
    struct Case {
        const char* way;
        const char* prop;
        std::vector<std::string> property; // idn|sum3|OrderColumn
        std::string savings;               // idn|sum1|sum2, separated by blanks
    };
    // mpAllDepnts keeps the persons in name order: 子甲, 親丁, 王大明, 林美麗.
    const std::string children = "F100000010|50000|50000 F100000011|10000|10000 ";
    // Way D gives the spouse 6,000 of the 15,000 property deduction and the taxpayer the other
    // 9,000; way E gives the taxpayer 8,000 and the spouse 7,000. For savings in way E, 60,000 and
    // 54,321 leave 155,679 of 270,000, so the spouse's 150,000 fits whole.
    const Case cases[] = {
        // Way A: the limit served in name order down to 0.
        {"A",
         "15000",
         {"A123456789|15000|1", "B223456789|0|2", "F100000010|0|3"},
         children + "A123456789|210000|210000 B223456789|150000|0"},
        // Way D: the spouse's d5 wherever the spouse stands.
        {"D",
         "15000",
         {"B223456789|6000|1", "A123456789|9000|2", "F100000010|0|3"},
         children + "A123456789|210000|210000 B223456789|150000|12345"},
        // Way E: the taxpayer's e5, and it still uses the limit.
        {"E",
         "15000",
         {"A123456789|8000|1", "B223456789|7000|2", "F100000010|0|3"},
         children + "A123456789|210000|54321 B223456789|150000|150000"},
        // No property rows without a household property deduction.
        {"A", "0", {}, children + "A123456789|210000|210000 B223456789|150000|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.way) + " " + c.prop);
        // The module is shared by all the cases, so each one sets the way and the property
        // deduction again. Both d5 and e5 are present every time, so a way that picked the wrong
        // one would show up by its distinctive figure.
        SetSingle(dm().mpTestCalc, {{"CALC_TP", c.way}, {"d5", "12345"}, {"e5", "54321"}});
        SetSingle(dm().mpDeductTotal, {{"PROP", c.prop}});
        TQRRpt2Dbak report(dm());
        report.BuildDeductionWorkSets();
        // The second sum is the salary cut at 128,000: 200,000 becomes 128,000, while 90,000 is
        // below the cap and stays.
        EXPECT_THAT(Rows(report.mpTmp, {"idn", "sum1", "sum2"}),
                    ElementsAre("A123456789|200000|128000", "B223456789|90000|90000"));
        EXPECT_EQ(Rows(report.mpPropTmp, {"idn", "sum3", "OrderColumn"}), c.property);
        std::string savings;
        // Joined into one line so that the expectation can share the children's part between the
        // cases.
        for (const std::string& row : Rows(report.mpSavingTmp, {"idn", "sum1", "sum2"}))
            savings += (savings.empty() ? "" : " ") + row;
        EXPECT_EQ(savings, c.savings);
    }
}

// The spouse has no property amount and so gets no row, which leaves the taxpayer's row and the
// dependant's. The dependant prints its amount but no share of the deduction.
TEST_F(Rpt2DbakTest, PropertyRowsPrintTheAllowedColumnOnlyForTheCouple) {
    Couple();
    Dependant("F100000010", "子甲", {{"PROP_AMT", "5000"}});
    SetSingle(dm().mpBasic, {{"PAYER_PROC_AMT", "40000"}});
    SetSingle(dm().mpTestCalc, {{"CALC_TP", "A"}});
    SetSingle(dm().mpDeductTotal, {{"PROP", "15000"}});
    TQRRpt2Dbak report(dm());
    const auto texts = Prepare(report);
    // Asserted because the checks below take the last printed row to be the dependant's, which
    // holds only with these two rows.
    ASSERT_EQ(report.mpPropTmp.GetRecordCount(), 2);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "可扣"), 1); // the caption of the taxpayer's row
    EXPECT_THAT(texts, Contains("15,000"));
    // The dependant's row prints last, its allowed column empty.
    EXPECT_EQ(Printed(report, "QRSubDetail26", "QRLabel249"), "");
    EXPECT_EQ(Printed(report, "QRSubDetail26", "QRLabel250"), "");
    EXPECT_EQ(Printed(report, "QRSubDetail26", "QRLabel1160"), "5,000");
}

// One report object is prepared three times while records are added between the preparations, so
// each section is seen both absent and present.
TEST_F(Rpt2DbakTest, IncomeRowsSignTheLimitedItemsAndTotalsComeFromTheComputation) {
    Couple();
    // The four items net to 90,000 + 30,000 - 1,000 - 2,000 = 117,000, the t1 set below. Their
    // withholding nets to 300 + 200 - 100 = 400, the c4 set below.
    Income(Payer, "3", "19", "1000", {{"WH_TAX", "100"}, {"RVNU_AMT", "1000"}});
    Income(Payer, "3", "20", "-2000", {{"WH_TAX", "200"}});
    Income(Spouse, "5", "2", "30000",
           {{"WH_TAX", "300"}, {"RVNU_AMT", "50000"}, {"DEPR", "1500"}, {"OTHER", "25"}});
    // A depreciation on a salary item, which must stay out of the rental cost section; its odd
    // figure would show in the sums checked at the end.
    Income(Spouse, "1", "1", "90000", {{"DEPR", "7777"}});
    SetSingle(dm().mpTestCalc, {{"CALC_TP", "A"}, {"t1", "117000"}});
    SetSingle(dm().mpCalcAll, {{"c4", "400"}, {"c5", "50"}});
    // Mainland_A alone does not bring up the mainland section. It is still absent here with 1000
    // in it, and appears once Mainland_D is above 0.
    SetSingle(dm().mpMainland, {{"Mainland_A", "1000"}, {"Mainland_D", "0"}});
    TQRRpt2Dbak report(dm());
    auto texts = Prepare(report);
    // The report turns the stored sign around: 1000 prints as -1,000 and -2000 prints as 2,000.
    // Putting a minus in front of the text would give "--2,000" for the second.
    EXPECT_THAT(texts, Contains("-1,000")); // 3/19 income
    EXPECT_THAT(texts, Contains("-100"));   // and withholding
    EXPECT_THAT(texts, Contains("2,000"));  // 3/20 stored negative: no double minus
    EXPECT_THAT(texts, Contains("200"));    // 3/20 withholding as it is
    EXPECT_THAT(texts, Not(Contains("--2,000")));
    // The gross amounts of 1,000 and 50,000. The other two items carry no RVNU_AMT and add
    // nothing.
    EXPECT_EQ(Printed(report, "QRSubDetail4", "QRLabel40"), "51,000");
    EXPECT_EQ(Printed(report, "QRSubDetail4", "QRLabel42"), "117,000"); // t1
    EXPECT_EQ(Printed(report, "QRSubDetail4", "QRLabel43"), "450");     // c4 + c5
    EXPECT_FALSE(Shows(texts, "＊租賃收入必要損耗及費用明細"));
    EXPECT_FALSE(Shows(texts, "★大陸地區已納所得稅可扣抵稅額明細："));
    EXPECT_THAT(texts, Contains("無申報資料"));

    // A record without values is enough to bring up the rental cost section. The figures in it
    // come from the 5/2 income item instead.
    AppendRecord(dm().mpRentDeductTemp, {});
    SetSingle(dm().mpMainland, {{"Mainland_D", "10"}});
    // A basic-tax item of kind "5" lessens the income column; the total is the computation's.
    AppendRecord(dm().mpBasicImcom,
                 {{"IDN", Payer}, {"INCM_CODE0", "5"}, {"INCM_CODE1", "1"}, {"INCM_AMT", "-3000"}});
    AppendRecord(dm().mpBasicImcom, {{"IDN", Payer},
                                     {"INCM_CODE0", "2"},
                                     {"INCM_CODE1", "1"},
                                     {"MEMO", "2"},
                                     {"RVNU_AMT", "8000"},
                                     {"INCM_AMT", "8000"}});
    // 7,000 less the t4 of 2,000 gives the 5,000 checked below.
    SetSingle(dm().mpBasicImcomTot, {{"BASE_INCOM", "7000"}});
    SetSingle(dm().mpTestCalc, {{"t4", "2000"}});
    texts = Prepare(report);
    EXPECT_THAT(texts, Contains("3,000")); // no double minus
    EXPECT_THAT(texts, Contains("加權平均法"));
    EXPECT_EQ(Printed(report, "QRSubDetail19", "qrlIncmBackT4"), "8,000");
    EXPECT_EQ(Printed(report, "QRSubDetail19", "qrlIncmBackT6"), "5,000"); // BASE_INCOM - t4
    EXPECT_EQ(Printed(report, "QRSubDetail19", "qrlIncmBackT7"), "");
    EXPECT_TRUE(Shows(texts, "★大陸地區已納所得稅可扣抵稅額明細："));

    // Credits: investment rows numbered from 1 with their totals, repurchase
    // dates year over month and day.
    for (const char* credit : {"1000", "2000"})
        AppendRecord(dm().mpInvest, {{"IDN", Payer},
                                     {"CO", "好公司"},
                                     {"BAN", "12345678"},
                                     {"DOCU_NO", "經字001"},
                                     {"GET_DATE", "103"},
                                     {"T_CTX", credit},
                                     {"ZSY_CTX", "500"}});
    AppendRecord(dm().mpRehouse, {{"REBUY_YR", "1050315"},
                                  {"REBUY_LOSN", "臺北市大安區復興南路一段100號"},
                                  {"REBUY_PRICE", "9000000"},
                                  {"SALE_YR", "1041201"},
                                  {"SALE_PRICE", "8000000"},
                                  {"AMT", "40000"}});
    texts = Prepare(report);
    EXPECT_EQ(Printed(report, "QRSubDetail8", "qrlInvest1"), "2");
    EXPECT_EQ(Printed(report, "QRSubDetail10", "QRLabel46"), "3,000");
    EXPECT_EQ(Printed(report, "QRSubDetail10", "QRLabel49"), "1,000");
    // Each line of a caption is drawn as a text of its own, so the page holds "0315" separately
    // while the label still keeps both lines with the break between them.
    EXPECT_THAT(texts, Contains("0315")); // the line under "105"
    EXPECT_EQ(Printed(report, "QRSubDetail15", "qrlhouse1"), "105\n0315");
    // Pictures are taken after the third preparation, when the pages hold all the sections this
    // test brings up.
    for (int p = 0; p < report.QRPrinter().PageCount(); ++p)
        SaveScreenshot(RenderPage(report.QRPrinter().pages[size_t(p)], 100), "Rpt2Dbak",
                       "income-credits-page" + std::to_string(p + 1));
    EXPECT_TRUE(Shows(texts, "＊租賃收入必要損耗及費用明細"));
    // 1,500 of depreciation and 25 of other costs make 1,525. The 7,777 of the salary item is in
    // neither column.
    EXPECT_EQ(Printed(report, "QRSubDetail11", "qrlIncmCI1"), "1500"); // only the 5/2 item
    EXPECT_EQ(Printed(report, "QRSubDetail11", "qrlIncmCI7"), "25");
    EXPECT_EQ(Printed(report, "QRSubDetail11", "qrlIncmCITot"), "1525");
}

// Five ways times two basic incomes, one exactly at 6,700,000 and one just above it. The threshold
// itself does not yet print the basic income block.
TEST_F(Rpt2DbakTest, OneBlockPrintsForEachWayAndBasicIncome) {
    Couple();
    // e11 and c11 get figures that occur nowhere else, so finding "765,432" or "4,321" on a page
    // tells which line was printed.
    SetSingle(dm().mpTestCalc, {{"t1", "900000"}, {"e11", "765432"}});
    SetSingle(dm().mpCalcAll, {{"c11", "4321"}, {"Pay", "100"}});
    struct Case {
        const char* way;
        const char* heading;
    };
    const Case ways[] = {{"A", "★稅額計算方式(單身或夫妻所得採合併計稅)："},
                         {"B", "★稅額計算方式(配偶薪資所得採分開計稅)："},
                         {"C", "★稅額計算方式(本人薪資所得採分開計稅)："},
                         {"D", "★稅額計算方式(配偶各類所得採分開計稅)："},
                         {"E", "★稅額計算方式(本人各類所得採分開計稅)："}};
    for (const Case& c : ways)
        for (const char* base : {"6700000", "6700001"}) {
            SCOPED_TRACE(std::string(c.way) + " " + base);
            const bool big = std::string(base) == "6700001";
            SetSingle(dm().mpTestCalc, {{"CALC_TP", c.way}});
            SetSingle(dm().mpBasicImcomTot, {{"BASE_INCOM", base}});
            TQRRpt2Dbak report(dm());
            const auto texts = Prepare(report);
            // Counts the headings of all five ways together. A total of 1 rules out a second way's
            // block printing beside the expected one.
            int headings = 0;
            for (const Case& other : ways)
                headings += int(std::count(texts.begin(), texts.end(), other.heading));
            EXPECT_EQ(headings, 1);
            EXPECT_THAT(texts, Contains(c.heading));
            EXPECT_EQ(Shows(texts, "基本所得額"), big);
            // The securities line needs both way E and a basic income above the threshold; the
            // other nine combinations must leave it out.
            const bool securities = big && std::string(c.way) == "E";
            EXPECT_EQ(Shows(texts, "證券交易"), securities);
            EXPECT_EQ(Shows(texts, "4,321"), securities) << ::testing::PrintToString(texts);
            // Way E at or below the threshold starts its third line from e11.
            EXPECT_EQ(Shows(texts, "765,432"), std::string(c.way) == "E" && !big);
        }
}

// Each kind of deduction has a record that belongs in its list and one that does not, or a
// computed amount that switches the list off.
TEST_F(Rpt2DbakTest, WorkListsAndDonationsFillFromTheDeductionRecords) {
    Couple();
    Dependant("F100000010", "子甲", {{"DEP_DISAB", "Y"}});
    AppendRecord(dm().mpDeduct, {{"IDN", Payer},
                                 {"DED_TP", "15"},
                                 {"LANDLORD_NM", "賣方甲"},
                                 {"LANDLORD_IDN", "C123456789"},
                                 {"LAND_NO", "3000"}});
    // A donation whose LAND_NO holds only blanks is kept out of the list, so only the first one
    // remains, with 3000 as its amount.
    AppendRecord(dm().mpDeduct,
                 {{"IDN", Payer}, {"DED_TP", "16"}, {"LANDLORD_NM", "賣方乙"}, {"LAND_NO", "  "}});
    AppendRecord(dm().mpDeduct,
                 {{"IDN", Spouse}, {"DED_TP", "7"}, {"LANDLORD_NM", "房東"}, {"AMT", "120000"}});
    // A rent record with a blank landlord name is dropped from the printed list even though it has
    // an amount.
    AppendRecord(dm().mpDeduct, {{"IDN", Spouse}, {"DED_TP", "7"}, {"LANDLORD_NM", " "}, {"AMT", "5000"}});
    AppendRecord(dm().mpDeduct, {{"IDN", Payer}, {"DED_TP", "6"}, {"LANDLORD_NM", "屋主"}, {"AMT", "80000"}});
    SetSingle(dm().mpTestCalc, {{"CALC_TP", "A"}});
    // s6 belongs to the rent list and s5 to the home loan interest list. With s5 at 0 the interest
    // list stays empty although mpDeduct holds a matching record of 80,000.
    SetSingle(dm().mpDeductCalcDetail, {{"s6", "120000"}, {"s5", "0"}, {"TotalS", "123000"}});
    TQRRpt2Dbak report(dm());
    const auto texts = Prepare(report);
    // In a donation row sum1 carries the seller's id and sum2 the amount. The id keeps its letter,
    // so the comparison does not turn it into a number.
    EXPECT_THAT(Rows(report.mpTmp, {"tp", "idn", "nm", "sum1", "sum2"}),
                ElementsAre("15|A123456789|賣方甲|C123456789|3000"));
    EXPECT_THAT(Rows(report.mpDedRent, {"IDN", "LANDLORD_NM", "AMT"}), ElementsAre("B223456789|房東|120000"));
    EXPECT_EQ(report.mpDedBuy.GetRecordCount(), 0); // s5 is 0
    EXPECT_EQ(Printed(report, "QRSubDetail22", "qrlDebT4"), "3,000");
    EXPECT_EQ(Printed(report, "QRSubDetail6", "QRLabel279"), "可扣除金額合計：123,000");
    EXPECT_THAT(texts, Contains("※實物捐贈取得來源"));
    EXPECT_THAT(texts, Contains("★房屋租金支出"));
    EXPECT_THAT(texts, Not(Contains("★自用住宅購屋借款利息")));
    EXPECT_THAT(texts, Contains("F100000010")); // the disabled dependant's row

    for (int p = 0; p < report.QRPrinter().PageCount(); ++p)
        SaveScreenshot(RenderPage(report.QRPrinter().pages[size_t(p)], 100), "Rpt2Dbak",
                       "deductions-page" + std::to_string(p + 1));

    // Only the records go; s6 still holds 120,000. The rent heading disappears all the same, so a
    // computed amount without records is not enough to print the list.
    dm().mpDeduct.ClearRecords();
    Prepare(report);
    EXPECT_EQ(Printed(report, "QRSubDetail6", "QRLabel33"), ""); // no donations: the heading prints empty
    EXPECT_THAT(Texts(report), Not(Contains("★房屋租金支出")));
}

TEST_F(Rpt2DbakTest, PreparingTwiceGivesTheSamePagesAndPageNumbersFollowTheOutput) {
    // Eight dependants and 64 income items spread the return over at least two pages, so numbering
    // and page breaks are exercised as well.
    EnterWholeHousehold(8, 60);
    TQRRpt2Dbak report(dm());
    TQuickRep before; // a page before the return pages, as the attachment page
    before.AddBand(TQRBandType::Title, "QRBand1", 20).AddLabel("lbl", {0, 0, 50, 5}, QFont(), "附件");
    // The job holds pointers to the two reports, which therefore have to live as long as it is
    // being prepared.
    TQRCompositeReport job;
    job.OnAddReports = [&](TQRCompositeReport& sender) { sender.Reports = {&before, &report}; };
    // The printing time may change between two preparations, so texts of exactly this form are
    // taken out before pages are compared.
    const std::regex printDate(R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d$)");
    auto withoutDate = [&](std::vector<std::string> texts) {
        std::erase_if(texts, [&](const std::string& t) { return std::regex_match(t, printDate); });
        return texts;
    };
    // A copy of the record sets the report reads from, taken before the first preparation and
    // compared after the last.
    auto returnRecords = [this] {
        std::vector<std::vector<std::string>> all;
        for (TMemoryParsing* set : {&dm().mpBasic, &dm().mpDepnt, &dm().mpAllDepnts, &dm().mpIncom,
                                    &dm().mpDeduct, &dm().mpTestCalc, &dm().mpCalcAll})
            all.push_back(Records(*set));
        return all;
    };
    const auto stored = returnRecords();
    ReportPageNo = 0;
    // This preparation supplies the page total. The two after it both print with that total and
    // can be compared text by text.
    job.Prepare();
    ReportPageTotal = ReportPageNo;
    const int counted = job.QRPrinter().PageCount();
    job.Prepare();
    // A copy and not a reference, because the next preparation builds the job's pages anew.
    const auto first = job.QRPrinter();
    const int under = report.Under70Count, over = report.Over70Count,
              salaries = report.mpTmp.GetRecordCount();
    job.Prepare();
    ASSERT_EQ(first.PageCount(), counted);
    ASSERT_EQ(job.QRPrinter().PageCount(), first.PageCount());
    ASSERT_GE(first.PageCount(), 3);
    // The attachment page in front does not add to the total; only the return pages do.
    EXPECT_EQ(ReportPageTotal, first.PageCount() - 1);
    for (int p = 0; p < first.PageCount(); ++p)
        EXPECT_EQ(withoutDate(job.QRPrinter().pages[size_t(p)].Texts()),
                  withoutDate(first.pages[size_t(p)].Texts()))
            << p;
    EXPECT_EQ(report.Under70Count, under);
    EXPECT_EQ(report.Over70Count, over);
    EXPECT_EQ(report.mpTmp.GetRecordCount(), salaries);
    EXPECT_EQ(returnRecords(), stored); // the report writes none of the return's records

    // "第" n "頁" on the first return page (the job's second), and "共" total "頁".
    struct Case {
        bool duplex, pdf;
        const char* number;
    };
    // The first return page is the job's second, so it shows 2 on single sides, 2 - 1 = 1 in
    // duplex and 2 + 1 = 3 as a duplex PDF. The printed total is the same in all three.
    for (const Case& c : {Case{false, false, "2"}, Case{true, false, "1"}, Case{true, true, "3"}}) {
        SCOPED_TRACE(c.number);
        DuplexPrint = c.duplex;
        MakePDF = c.pdf;
        job.Prepare();
        const TQRPage& page = job.QRPrinter().pages.at(1);
        // The number and the total stand between "第" and "頁" and between "共" and "頁".
        EXPECT_EQ(TextAt(page, {161, 33.5}), c.number);
        EXPECT_EQ(TextAt(page, {189, 33.5}), std::to_string(ReportPageTotal));
        EXPECT_EQ(TextAt(page, {152.5, 33.5}), "第");
        EXPECT_EQ(TextAt(page, {178.5, 33.5}), "共");
    }
}

// Adds the full generation to the fixture, so the pages tested carry real symbols and the tax
// office found from the address, not the codes set in the constructor.
class Rpt2DbakHouseholdTest : public Rpt2DbakTest {
protected:
    // The household through the generation; the return pages of its output.
    TQRPreparedPages Generate(int dependants) {
        EnterWholeHousehold(dependants);
        TQRPreparedPages pages;
        TBarcodeReturnRun run;
        run.EnableDialog = [](bool) {};
        // The first job gets just the return pages, which keeps the other reports of the set out
        // of this run.
        run.AddJobReports = [](TBarcodeReturnSet& set) {
            set.QRCR[0].OnAddReports = [&set](TQRCompositeReport& job) { job.Reports = {&set.Rpt2Dbak}; };
        };
        // Output receives the finished set. The pages are prepared once more and copied out here,
        // while the set is at hand.
        run.Output = [&pages](TBarcodeReturnSet& set) {
            set.Rpt2Dbak.Prepare();
            pages = set.Rpt2Dbak.QRPrinter();
        };
        // A fixed clock keeps the printed time the same in every run. Its year 2017 is ROC year
        // 106, the filing year of the ages above.
        run.Now = [] { return EncodeDate(2017, 5, 12) + EncodeTime(14, 30, 5); };
        // On failure the messages shown to the user are printed with it. The caller still gets the
        // pages, possibly none, and asserts that there is at least one.
        EXPECT_EQ(GenerateBarcodeReturn(dm(), run), TBarcodeRunEnd::Done)
            << ::testing::PrintToString(Messages());
        return pages;
    }
};

TEST_F(Rpt2DbakHouseholdTest, HouseholdsOfNoneOneAndEightDependantsPrintWholeWithTheirSymbols) {
    for (int dependants : {0, 1, 8}) {
        SCOPED_TRACE(dependants);
        // A new module for each household, since the records of the previous one would otherwise
        // be added to.
        CreateModule();
        const TQRPreparedPages pages = Generate(dependants);
        ASSERT_GE(pages.PageCount(), 1);
        std::vector<std::string> texts;
        for (int p = 0; p < pages.PageCount(); ++p) {
            const auto& page = pages.pages[size_t(p)];
            const std::vector<std::string> pageTexts = page.Texts();
            texts.insert(texts.end(), pageTexts.begin(), pageTexts.end());
            EXPECT_TRUE(HasContent(
                SaveScreenshot(RenderPage(page, 100), "Rpt2Dbak",
                               std::to_string(dependants) + "-dependants-page" + std::to_string(p + 1))));
        }
        // The constructor set A03, so A04 shows that the generation replaced the code with the one
        // for the address.
        EXPECT_EQ(TaxOfficeCode, "A04"); // the office of village A-03-01
        EXPECT_THAT(texts, Contains(TaxOfficeCode + TaxOfficeCtrlCode));
        EXPECT_THAT(texts, Contains(Payer));
        EXPECT_THAT(texts, Contains("02-27696211"));
        EXPECT_TRUE(Shows(texts, "臺北市"));
        EXPECT_THAT(texts, Contains("是")); // a rented home
        EXPECT_THAT(texts, Contains("財政部臺北國稅局大安分局"));
        // The couple count by their relation text and the dependants by their id prefix. This
        // gives 1, 3 and 10 for 0, 1 and 8 dependants, and an id printed twice would break the
        // count.
        int persons = 0;
        for (const std::string& text : texts)
            persons += text == "本人" || text == "配偶" || text.starts_with("F1000000");
        EXPECT_EQ(persons, 1 + (dependants ? 1 : 0) + dependants);
        std::vector<std::string> printedIds, depntIds;
        std::copy_if(texts.begin(), texts.end(), std::back_inserter(printedIds),
                     [](const std::string& t) { return t.starts_with("F1000000"); });
        for (const std::string& idn : Column(dm().mpDepnt, "IDN"))
            depntIds.emplace_back(TrimText(idn));
        EXPECT_EQ(printedIds, depntIds); // in the order the return keeps them
        EXPECT_TRUE(Shows(texts, "★稅額計算方式("));
        EXPECT_TRUE(Shows(texts, "★繳退稅："));
        // The first page has to carry at least one symbol that can be read back from its picture.
        const std::vector<std::string> symbols = DecodeSymbols(pages.pages[0]);
        EXPECT_FALSE(symbols.empty());
    }
}

} // namespace
