/*
 * Prints the income and deduction listings of a small household and checks them line by line.
 * SetUp enters the taxpayer and the spouse, the tests add records, and the print functions write
 * to a recording device whose lines also hold markers such as <begin ...>, <ff> and <end>.
 * Expected lines are built by column width, where a full-width character takes two columns. The
 * last test sends the listing to the real printer device instead and reads the PDF back with
 * pdftotext.
 */
#include "printing/tests/PrintedFormsFixture.h"

#include "helpers/Cp950.h"
#include "helpers/tests/TestFolder.h"
#include "printing/TextListing.h"
#include "printing/tests/RecordingTextDevice.h"
#include "printing/tests/RunCommand.h"

namespace {

using ::testing::ElementsAreArray;

std::string Rep(char c, int n) { return std::string(static_cast<size_t>(n), c); }

class TextListingTest : public PrintedFormsTest {
protected:
    // The base set-up runs first because the household is entered into the module that the base
    // fixture holds.
    void SetUp() override {
        PrintedFormsTest::SetUp();
        EnterHousehold(*module, {"A", "王大明", "A123456789", "060"}, &spouse_, {});
    }
    // Adds one income record. The amount goes into both RVNU_AMT and INCM_AMT, so the cost column
    // between them prints 0, and the tax withheld is the same 100 in each record.
    void Income(const std::string& idn, const std::string& kind, const std::string& format, int amount,
                const std::string& losn = "某公司") {
        AppendRecord(module->mpIncom, {{"IDN", idn},
                                       {"INCM_CODE0", kind},
                                       {"INCM_CODE1", format},
                                       {"BAN", "12345678"},
                                       {"RVNU_AMT", std::to_string(amount)},
                                       {"INCM_AMT", std::to_string(amount)},
                                       {"WH_TAX", "100"},
                                       {"LOSN", losn}});
    }
    Person spouse_{"B", "林美麗", "B223456789", "062"};
    RecordingDevice device;
};

TEST_F(TextListingTest, OneIncomeRecordPrintsHeaderRecordRuleAndCount) {
    Income("A123456789", "1", "1", 1234567);
    ASSERT_TRUE(PrintIncomeListing(*module, device, "2017/05/01"));
    // Each gap is the column width less the text, plus the separator. The first column is 24 wide
    // and its four full-width characters take 8, so 16 spaces of padding and 1 separator give the
    // 17. Amounts are right-aligned in 14 columns: 1,234,567 takes 9, which leaves 5 and the
    // separator, so 6.
    const std::string record = "   薪資所得" + Rep(' ', 17) + "薪資所得（扣繳憑單）" + Rep(' ', 50) + "王大明" +
                               Rep(' ', 5) + "12345678" + Rep(' ', 6) + "1,234,567" + Rep(' ', 14) + "0" +
                               Rep(' ', 6) + "1,234,567" + Rep(' ', 12) + "100" + " 某公司" + Rep(' ', 34);
    // The widths add up to the full rule of 218: 117 columns up to the unit number, 4 times 15 for
    // the amounts, and 41 for the place name with its separator.
    std::string columnRule = "   " + Rep('=', 24) + " " + Rep('=', 69) + " " + Rep('=', 10) + " " + Rep('=', 8);
    for (int i = 0; i < 4; ++i)
        columnRule += " " + Rep('=', 14);
    columnRule += " " + Rep('=', 40);
    const std::vector<std::string> expected = {
        "<begin 所得資料彙總表>",
        "<-12>",
        "",
        "",
        Rep(' ', 32) + "105  年  度  綜  稅  結  算  申  報  所   得   資   料   彙   總   表",
        "<-7>",
        " ",
        "   IDN : A123456789      申報人 : 王大明" + Rep(' ', 108) + "製表日期︰2017/05/01" + Rep(' ', 44) + "頁次︰1",
        Rep('=', 218),
        "   所     得     種     類  所                    得                    格                    式  "
        "所得人姓名 單位統編  收 入 總 額    必要費用成本   所 得 總 額    扣 繳 稅 額     所   得   發   生"
        "   處   所   名   稱 ",
        columnRule,
        record,
        Rep('=', 218),
        "     資料筆數 :  共          1筆",
        "<end>",
    };
    // Compares the whole recording, so an extra, missing or reordered line fails as well as a
    // wrong one.
    EXPECT_THAT(device.Utf8(), ElementsAreArray(expected));
}

TEST_F(TextListingTest, KindsFormGroupsWithTheirSubtotalsAndTheTotalEnds) {
    // Sorted by person first: salary, interest, then salary again of the spouse.
    Income("A123456789", "1", "1", 1000);
    // The kind changes at this record and again at the next. The two salary records are not
    // neighbours, so they form separate groups and three subtotals are due.
    Income("A123456789", "2", "1", 200);
    Income("B223456789", "1", "1", 30);
    ASSERT_TRUE(PrintIncomeListing(*module, device, "2017/05/01"));
    const std::vector<std::string> lines = device.Utf8();
    // Two changes of kind (two rules each) and the closing rule.
    EXPECT_EQ(device.Count(Rep('-', 217)), 5);
    EXPECT_EQ(device.Count("     資料筆數 :  共          3筆"), 1);
    // The first record comes right after the column rule; the name label has a full-width colon.
    EXPECT_NE(lines[11].find("1,000"), std::string::npos);
    EXPECT_NE(lines[7].find("申報人 ："), std::string::npos);
    // The last subtotal holds only its group; the total all three.
    auto amountIn = [](const std::string& line, const std::string& amount) {
        // The space on each side makes the amount match as a whole. Without it, 30 would also be
        // found inside 1,230, and a last subtotal that wrongly ran on from the earlier groups
        // would pass.
        return line.find(" " + amount + " ") != std::string::npos;
    };
    std::vector<std::string> subtotals, totals;
    for (const std::string& line : lines) {
        if (line.find("小計：") != std::string::npos)
            subtotals.push_back(line);
        if (line.find("總計：") != std::string::npos)
            totals.push_back(line);
    }
    // Asserted rather than expected, since the next lines index into the list.
    ASSERT_EQ(subtotals.size(), 3u);
    EXPECT_TRUE(amountIn(subtotals[0], "1,000"));
    EXPECT_TRUE(amountIn(subtotals[1], "200"));
    EXPECT_TRUE(amountIn(subtotals[2], "30"));
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_TRUE(amountIn(totals[0], "1,230"));
}

TEST_F(TextListingTest, APlaceNameLongerThanFortyBytesContinuesOnTheNextLine) {
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD";      // 40 bytes
    // The last character takes two bytes in the code page, so the name is 41 bytes long and a
    // plain cut at 40 would fall in the middle of it.
    const std::string split = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABC" + std::string("中"); // 39 + 2
    Income("A123456789", "1", "1", 10, forty);
    Income("A123456789", "1", "1", 20, split);
    ASSERT_TRUE(PrintIncomeListing(*module, device, "2017/05/01"));
    const std::vector<std::string> lines = device.Utf8();
    // The place name starts after 178 columns. The character takes 2 of its 40 columns, and 38
    // spaces fill the line up to 218.
    const std::string continuation = Rep(' ', 178) + "中" + Rep(' ', 38);
    // Exactly one such line: the name of 40 bytes fits and needs no continuation, only the longer
    // one does.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), continuation), 1);
    // The cut keeps the double-byte character whole on the next line.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        // The 39 letters are followed by one space, which fills the column the whole character
        // could not use.
        return line.ends_with(" ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABC ");
    }));
}

TEST_F(TextListingTest, APageEndsAfterTheRecordThatBringsTheCounterTo31) {
    // One record more than the first page takes, so 31 stay before the feed and the last one needs
    // a second page.
    for (int i = 0; i < 32; ++i)
        Income("A123456789", "1", "1", 100 + i);
    ASSERT_TRUE(PrintIncomeListing(*module, device, "2017/05/01"));
    const std::vector<std::string> lines = device.Utf8();
    const auto feed = std::find(lines.begin(), lines.end(), "<ff>");
    ASSERT_NE(feed, lines.end());
    // 31 records on the first page, each followed by an empty line, then four empty lines.
    int records = 0;
    for (auto line = lines.begin(); line != feed; ++line)
        records += line->find("薪資所得（扣繳憑單）") != std::string::npos;
    EXPECT_EQ(records, 31);
    // Searched from the feed onward, so only a header on the second page can match, and it must
    // carry page number 2.
    EXPECT_NE(std::find(feed, lines.end(), std::string("   IDN : A123456789      申報人 ：王大明") + Rep(' ', 108) +
                                               "製表日期︰2017/05/01" + Rep(' ', 44) + "頁次︰2"),
              lines.end());
}

TEST_F(TextListingTest, TwentySevenDeductionsTakeTwoPages) {
    // The amounts run from 1,000 to 1,026, so the first record can be told from the others by its
    // amount.
    for (int i = 0; i < 27; ++i)
        AppendRecord(module->mpDeduct, {{"DED_TP", "04"}, {"IDN", "B223456789"}, {"AMT", std::to_string(1000 + i)}});
    ASSERT_TRUE(PrintDeductionListing(*module, device, "2017/05/01"));
    const std::vector<std::string> lines = device.Utf8();
    const std::string first = Rep(' ', 10) + " 醫藥及生育費" + Rep(' ', 29) + " 林美麗" + Rep(' ', 13) + " " +
                              Rep(' ', 12) + "1,000";
    EXPECT_EQ(lines[11], first);
    // Two pages give two feeds here, while the income listing of one record ends without any.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "<ff>"), 2);
    const auto feed = std::find(lines.begin(), lines.end(), "<ff>");
    int onFirst = 0;
    for (auto line = lines.begin(); line != feed; ++line)
        onFirst += line->find("醫藥及生育費") != std::string::npos;
    // The other one of the 27 records is past the first feed.
    EXPECT_EQ(onFirst, 26);
    EXPECT_EQ(device.Count("          資料筆數 :  共          27筆"), 1);
    EXPECT_EQ(device.Count(Rep(' ', 8) + Rep('=', 215)), 2);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "列印完成");
}

TEST_F(TextListingTest, AnEmptySetPrintsNothingAndAFailedPrinterLeavesTheSetsRecord) {
    EXPECT_FALSE(PrintIncomeListing(*module, device, "2017/05/01"));
    EXPECT_FALSE(PrintDeductionListing(*module, device, "2017/05/01"));
    // An empty set is found before the device is touched: not even a begin marker is recorded, and
    // each call leaves one message.
    EXPECT_TRUE(device.lines.empty());
    ASSERT_EQ(ui->messages.size(), 2u);
    EXPECT_EQ(ui->messages[0].text, NoIncomeDataText);

    for (int i = 0; i < 3; ++i)
        Income("A123456789", "1", "1", 100 + i);
    // Puts the set on its last record, so that the check below can tell a restored position from
    // one left behind by the printing loop.
    module->mpIncom.MoveTo(2);
    device.failAfter = 12;
    // Cleared so that the last check shows that the failed run itself gave no message.
    ui->messages.clear();
    EXPECT_THROW(PrintIncomeListing(*module, device, "2017/05/01"), ETextDeviceError);
    EXPECT_EQ(module->mpIncom.GetRecNo(), 2);
    // The document is closed even though the printing was broken off by the exception.
    EXPECT_EQ(device.lines.back(), "<end>");
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(TextListingTest, ThePrinterDeviceWritesTheListingAsPages) {
    for (int i = 0; i < 3; ++i)
        Income("A123456789", "1", "1", 1000 * (i + 1));
    TestFolder folder;
    const std::string pdf = folder.Path("listing.pdf");
    auto printer = MakePrinterTextDevice(pdf);
    ASSERT_TRUE(PrintIncomeListing(*module, *printer, "2017/05/01"));
    // The device is destroyed before the PDF is read, so that the file is not looked at while the
    // device still has it in hand.
    printer.reset();
    // The final dash sends the text to standard output, where RunCommand collects it, and -layout
    // keeps the columns side by side.
    auto [text, code] = RunCommand("pdftotext -layout '" + pdf + "' -");
    ASSERT_EQ(code, 0) << text;
    EXPECT_NE(text.find("所 得 總 額"), std::string::npos) << text;
    // The total of 1,000, 2,000 and 3,000, which is not the amount of any single record.
    EXPECT_NE(text.find("6,000"), std::string::npos) << text;
    EXPECT_NE(text.find("資料筆數"), std::string::npos) << text;
}

} // namespace
