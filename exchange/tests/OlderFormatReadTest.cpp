/*
 * Builds download files of the older format record by record, reads them and compares the record
 * sets, counters, messages and log that result. Rec lays out one record with the reader's own
 * parser, Line joins records into a file's bytes, and Read stores them and starts the read; Rows
 * and Row then turn a record set into text that can be compared. One large file covers the normal
 * path, and smaller ones cover code translation, notices, a file with the basic record alone and
 * failures. A failed read must leave both the record sets and the global counters as they were, so
 * those tests enter a return first and compare snapshots.
 */
#include "ZVRIOFixture.h"
#include "exchange/ZVRIORead87.h"
#include "helpers/ZVRLoginState.h"
#include "returndata/CalcRecordAccess.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::string PayerIDN = "A123456789";
const std::string SpouseIDN = "B223456789";
const std::string Child1IDN = "C123456789";
const std::string Child2IDN = "D123456789";
// Appears in no basic or dependant record, so an income record with this ID belongs to nobody in
// the household.
const std::string OutsiderIDN = "Z199999999";

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

using Fields = std::initializer_list<std::pair<const char*, std::string>>;

// The expected texts are UTF-8 while the records and the sets hold CP950, so the helpers convert
// in both directions: Rec and Basic on the way in, Rows on the way out.
class OlderFormatReadTest : public ZVRIOFixture {
protected:
    // Reading changes these globals, and the expected sequence numbers and counts hold only from
    // this start. The login mode matters too: the test with the basic record alone switches it to
    // see the taxpayer's name taken over.
    OlderFormatReadTest() {
        LoginMode = LoginModeInternet;
        DownloadIncomeCount = 0;
        LastIncomSeqno = 0;
    }

    // A record of the read shape; field texts in UTF-8.
    std::string Rec(const std::string& layout, Fields fields) {
        // The parser comes from the reader and may still hold an earlier record of this layout, so
        // it is cleared first. Otherwise a field that the caller leaves out could keep an old
        // value.
        TRecordParsing& parser = *older->RecordParser(layout);
        parser.ClearFields();
        // The layout name and the record's own ID differ for ZVR97, whose records begin with
        // ZVR14. For the other layouts the first five characters of the name are the ID.
        parser.SetFieldAsString("RecordID", layout == "ZVR97" ? "ZVR14" : layout.substr(0, 5));
        for (const auto& [field, value] : fields)
            parser.SetFieldAsString(field, Utf8ToCp950(value));
        std::string text = parser.GetPlainText();
        // Brings the text to the full record length with blanks. The records follow one another
        // without a separator, so a short one would shift the start of each record after it.
        text.resize(parser.GetRecordLength(), ' ');
        return text;
    }
    // The read shape: the records on one line ended by CR LF.
    std::string Line(std::initializer_list<std::string> records) {
        // Only the end of the file has a line break. The reader has to find the borders between
        // the records from their types and lengths.
        std::string bytes;
        for (const std::string& r : records)
            bytes += r;
        return bytes + "\r\n";
    }
    bool Read(const std::string& bytes) { return older->LoadDownloadFile(WriteFile("download.dat", bytes)); }

    std::string Basic(Fields extra = {}) {
        TRecordParsing& parser = *older->RecordParser("ZVR01");
        // Several values are written in a form that the read has to change, such as numbers with
        // leading zeros and a telephone number with an area code and an extension. NMCODE covers
        // only two of the three characters of the name, which tells a copied code from one built
        // from the name.
        std::string r = Rec("ZVR01", {{"YR", "105"},
                                      {"TAX_PAYER", "王大明"},
                                      {"IDN", PayerIDN},
                                      {"BIRTH", "065"},
                                      {"SPOUS", "林美麗"},
                                      {"SPOUS_IDN", SpouseIDN},
                                      {"SPOUS_BIRTH", "067"},
                                      {"HSN", "A"},
                                      {"TOWN", "01"},
                                      {"LIN", "005"},
                                      {"ADDR", "台北市中山路1號"},
                                      {"COMU", "台北市信義路2號"},
                                      {"COMU_LIN", "000"},
                                      {"TEL_D", "02-2345678#12"},
                                      {"TEL_N", "0912-345678"},
                                      {"EMAIL", "a@b.tw"},
                                      {"PFN", "A1050000001"},
                                      {"PROP", "100"},
                                      {"SAVING", "200"},
                                      {"DISAB", "300"},
                                      {"EDU", "400"},
                                      {"NMCODE", "0x738B0x5927"},
                                      {"PAYER_DISAB", "Y"}});
        // The finished record is parsed back so that extra can overwrite single defaults. An empty
        // value blanks its field: {"SPOUS_IDN", ""} gives a record with a spouse's name and birth
        // year but no ID.
        parser.SetPlainText(r);
        for (const auto& [field, value] : extra)
            parser.SetFieldAsString(field, Utf8ToCp950(value));
        r = parser.GetPlainText();
        r.resize(parser.GetRecordLength(), ' ');
        return r;
    }
    // DEP_DISAB is Y in each dependant built here, so the blank expected in mpDepnt shows that the
    // read does not take it over.
    std::string Dependant(const std::string& name, const std::string& idn, const std::string& year) {
        return Rec("ZVR03", {{"NM", name},
                             {"IDN", idn},
                             {"TITLE", "1"},
                             {"YR", year},
                             {"SCHL", "Y"},
                             {"RESD", "Y"},
                             {"EXEMP", "85000"},
                             {"DEP_DISAB", "Y"}});
    }
    std::string Income(Fields fields) { return Rec("ZVR04", fields); }

    // Every record of the set as "FIELD=value;..." of the named fields, trimmed.
    std::vector<std::string> Rows(TMemoryParsing& set, std::initializer_list<const char*> fields) {
        // Walks the set from the first record to the last and leaves it there, so a caller must
        // not count on the position it had before. An empty field still gives its name and the
        // equals sign, which keeps a blank value visible in a comparison.
        std::vector<std::string> rows;
        for (int i = 0; i < set.GetRecordCount(); ++i) {
            set.MoveTo(i);
            std::string row;
            for (const char* field : fields)
                row += std::string(row.empty() ? "" : " ") + field + "=" +
                       Cp950ToUtf8(std::string(TrimBlanks(set.GetFieldAsString(field))));
            rows.push_back(row);
        }
        return rows;
    }
    // For sets that must hold exactly one record. With none or several it returns the count
    // instead, for example "(0 records)", so the comparison fails with a useful text and nothing
    // is indexed out of range.
    std::string Row(TMemoryParsing& set, std::initializer_list<const char*> fields) {
        std::vector<std::string> rows = Rows(set, fields);
        return rows.size() == 1 ? rows[0] : "(" + std::to_string(rows.size()) + " records)";
    }

    // Sets a field of the code-table row found by the keys.
    void EditCodeRow(TMemoryParsing& table, const std::vector<std::string>& keys,
                     const std::vector<std::string>& values, const char* field, const char* value) {
        // A failed ASSERT leaves only this helper, not the test that called it. The row must be
        // found before Edit, since the change goes to the current record, and Post completes it.
        ASSERT_TRUE(table.Locate(keys, values, true));
        table.Edit();
        table.SetFieldAsString(field, value);
        table.Post();
    }
};

TEST_F(OlderFormatReadTest, AFileOfEveryKindReadsIntoTheReturn) {
    // A securities kind without a code row, and the rate 3 % of a practice kind.
    EditCodeRow(module->mpCodeIncomSecu2, {"INCM_FMT"}, {"55Q"}, "TRUST_TP", "Q");
    // With this rate the revenue of 1001 gives a cost of 30.03, rounded up to 31, and an income of
    // 1001 - 31 = 970. The record's own income of 1001 is not used for the item.
    EditCodeRow(module->mpCodeIncom1, {"KIND", "ID"}, {"7", "2"}, "COST", "3");
    // The order of the income records matters. They are numbered as they are read, from 2 for the
    // salary to 15 for the outsider's, so the Seqno of an expected item tells which record it came
    // from. The three records that give no entry in mpIncom by kind, 7, 8 and 14, leave gaps in
    // the numbers.
    const std::string file = Line({
        Rec("ZVR00", {{"FILE_YR", "2017"}}),
        Basic(),
        Rec("ZVR02", {{"STUS", "1"},
                      {"AMT", "99"},
                      {"NM", "王大明"},
                      {"IDN", PayerIDN},
                      {"BANK_TP", "B"},
                      {"BANK", "0040000"},
                      {"ACCT_NO", "12345678901234"},
                      {"ACCT_TP", "1"},
                      {"CERT_LOTTERY", "Y"}}),
        Dependant("王小明", Child1IDN, "095"),
        Dependant("王小華", Child2IDN, "098"),
        // Salary, through the format table.
        Income({{"INCM_CN", "3"},
                {"INCM_FMT", "500"},
                {"INCM_NO", "0"},
                {"IDN", PayerIDN},
                {"LOSN", "公司甲"},
                {"BAN", "11111111"},
                {"INCM_AMT", "500000"},
                {"WH_TAX", "1000"}}),
        // Dividends with a credit, codes translated first.
        Income({{"INCM_CN", "1"},
                {"INCM_FMT", "54A"},
                {"IDN", SpouseIDN},
                {"LOSN", "股份公司"},
                {"BAN", "22222222"},
                {"INCM_AMT", "3000"},
                {"WH_TAX", "50"}}),
        // Practice income at 3 %, and one whose cost is the file's.
        Income({{"INCM_CN", "2"},
                {"INCM_FMT", "9A"},
                {"INCM_TP", "10"},
                {"IDN", PayerIDN},
                {"LOSN", "事務所"},
                {"BAN", "33333333"},
                {"RVNU_AMT", "1001"},
                {"INCM_AMT", "1001"}}),
        Income({{"INCM_CN", "2"},
                {"INCM_FMT", "9A"},
                {"INCM_TP", "90"},
                {"IDN", PayerIDN},
                {"LOSN", "診所"},
                {"BAN", "33333334"},
                {"RVNU_AMT", "5000"},
                {"COST", "1200"},
                {"INCM_AMT", "9"}}),
        Income({{"INCM_CN", "1"},
                {"INCM_FMT", "54X"},
                {"IDN", PayerIDN},
                {"BAN", "44444444"},
                {"INCM_AMT", "777"}}),
        // Trust securities with and without a code row.
        Income({{"INCM_CN", "7"},
                {"INCM_FMT", "55M"},
                {"INCM_SC", "P"},
                {"IDN", PayerIDN},
                {"LOSN", "信託股票"},
                {"BAN", "55555555"},
                {"INCM_AMT", "0"},
                {"INCM_LOSS_AMT", "300"},
                {"EMPL_DIVD_STK_VOLUME", "1000"}}),
        Income({{"INCM_CN", "7"},
                {"INCM_FMT", "55Q"},
                {"INCM_SC", "P"},
                {"IDN", SpouseIDN},
                {"LOSN", "其他證券"},
                {"BAN", "55555556"},
                {"INCM_AMT", "400"}}),
        // Bonus shares that may be sold in 105 and in 106.
        Income({{"INCM_CN", "3"},
                {"INCM_FMT", "503"},
                {"INCM_NO", "0"},
                {"IDN", PayerIDN},
                {"LOSN", "科技公司"},
                {"BAN", "66666666"},
                {"INCM_AMT", "2000"},
                {"EMPL_DIVD_FV", "10"},
                {"EMPL_DIVD_STK_VOLUME", "1000"},
                {"EMPL_DIVD_TIME_PRC", "50"},
                {"EMPL_DIVD_EXEC_DATE", "1050601"}}),
        Income({{"INCM_CN", "3"},
                {"INCM_FMT", "503"},
                {"INCM_NO", "0"},
                {"IDN", SpouseIDN},
                {"LOSN", "科技公司"},
                {"BAN", "66666666"},
                {"INCM_AMT", "0"},
                {"EMPL_DIVD_FV", "10"},
                {"EMPL_DIVD_STK_VOLUME", "100"},
                {"EMPL_DIVD_TIME_PRC", "50"},
                {"EMPL_DIVD_EXEC_DATE", "1060301"}}),
        // Rent whose name ends in no number, a taxi, a lending compensation.
        Income({{"INCM_CN", "5"},
                {"INCM_FMT", "512"},
                {"IDN", PayerIDN},
                {"LOSN", "房東王A01"},
                {"BAN", "77777777"},
                {"INCM_AMT", "120000"}}),
        Income({{"INCM_CN", "1"},
                {"INCM_FMT", "54O"},
                {"INCM_NO", "0"},
                {"IDN", PayerIDN},
                {"LOSN", "A" + Repeat("車行", 8)},
                {"BAN", "88888888"},
                {"INCM_AMT", "60000"}}),
        Income({{"INCM_CN", "1"},
                {"INCM_FMT", "54L"},
                {"INCM_NO", "0"},
                {"IDN", PayerIDN},
                {"LOSN", "券商"},
                {"BAN", "99999999"},
                {"INCM_AMT", "500"},
                {"INCM_LOSS_AMT", "120"},
                {"WH_TAX", "30"},
                {"WH_TAX_SUB", "10"}}),
        // A kind in no table, and a person outside the household.
        Income(
            {{"INCM_CN", "9"}, {"INCM_FMT", "ZZZ"}, {"IDN", PayerIDN}, {"LOSN", "不明"}, {"INCM_AMT", "5"}}),
        Income({{"INCM_CN", "3"},
                {"INCM_FMT", "500"},
                {"INCM_NO", "0"},
                {"IDN", OutsiderIDN},
                {"LOSN", "公司乙"},
                {"BAN", "12121212"},
                {"INCM_AMT", "1000"}}),
        Rec("ZVR05", {{"Holder_IDN", PayerIDN},
                      {"IDN", PayerIDN},
                      {"NAME", "王大明"},
                      {"AMT", "1000"},
                      {"INSURE_TP", "1"},
                      {"INSURE_NM", "人壽"}}),
        Rec("ZVR05", {{"Holder_IDN", PayerIDN}, {"IDN", PayerIDN}, {"AMT", "500"}, {"INSURE_TP", "1"}}),
        Rec("ZVR05", {{"Holder_IDN", SpouseIDN}, {"IDN", PayerIDN}, {"AMT", "300"}, {"INSURE_TP", "1"}}),
        Rec("ZVR05", {{"Holder_IDN", PayerIDN}, {"IDN", Child1IDN}, {"AMT", "200"}, {"INSURE_TP", "2"}}),
        Rec("ZVR06",
            {{"DEBTOR_IDN", PayerIDN}, {"AMT", "20000"}, {"DEBT_BANK", "銀行"}, {"DATE", "1000101"}}),
        Rec("ZVR07", {{"IDN", Child1IDN}, {"AMT", "10000"}, {"SHL_NM", "大學"}}),
        Rec("ZVR10", {{"DONATE_IDN", PayerIDN},
                      {"IDN", "1234"},
                      {"NAME", "基金會"},
                      {"AMT", "100"},
                      {"DONATE_TP", "3"}}),
        Rec("ZVR10", {{"DONATE_IDN", PayerIDN}, {"AMT", "50"}, {"DONATE_TP", "3"}}),
        Rec("ZVR10", {{"DONATE_IDN", PayerIDN}, {"AMT", "70"}, {"DONATE_TP", "4"}}),
        Rec("ZVR10", {{"DONATE_IDN", SpouseIDN}, {"AMT", "30"}, {"DONATE_TP", "9"}}),
        Rec("ZVR11", {{"IDN", PayerIDN}, {"AMT", "800"}, {"HSPT_NM", "醫院"}}),
        Rec("ZVR12",
            {{"IDN", PayerIDN}, {"AMT", "900"}, {"DATE", "1050801"}, {"REASON", "颱風"}, {"ORG", "A01"}}),
        Rec("ZVR13", {{"IDN", Child1IDN}, {"ADD", "A"}, {"AMT", "218000"}}),
        Rec("ZVR97", {{"IDN", PayerIDN}, {"type", "5"}}),
    });
    // Some income items do not simply repeat their record. The 54L compensation takes
    // INCM_LOSS_AMT 120 and WH_TAX_SUB 10 instead of 500 and 30. The practice record with its own
    // cost gets 5000 - 1200 = 3800 in place of the 9 in the file. The rent loses the A01 at the
    // end of its name and gets RENT_DED_ID 999, and the taxi's payer is replaced by a general
    // name.
    ASSERT_TRUE(Read(file));

    // Numbers lose their leading zeros, so 065 becomes 65 and 005 becomes 5. The day telephone
    // 02-2345678#12 is split at the hyphen and the hash sign into three fields, and the evening
    // one only loses its hyphen. COMU ends up in COMU_ADDR. PAYER_DISAB stays blank although the
    // record has Y.
    EXPECT_EQ(
        Row(module->mpBasic, {"TAX_PAYER", "IDN", "BIRTH", "SPOUS", "SPOUS_IDN", "SPOUS_BIRTH", "HSN", "TOWN",
                              "LIN", "ADDR", "COMU_ADDR", "COMU_LIN", "TEL_D1", "TEL_D2", "TEL_D3", "TEL_N",
                              "EMAIL", "NMCODE", "PAYER_DISAB"}),
        "TAX_PAYER=王大明 IDN=A123456789 BIRTH=65 SPOUS=林美麗 SPOUS_IDN=B223456789 SPOUS_BIRTH=67 HSN=A "
        "TOWN=01 LIN=5 ADDR=台北市中山路1號 COMU_ADDR=台北市信義路2號 COMU_LIN=0 TEL_D1=02 TEL_D2=2345678 "
        "TEL_D3=12 TEL_N=0912345678 EMAIL=a@b.tw NMCODE=0x738B0x5927 PAYER_DISAB=");
    // The number is taken because the record's year is 105; with 104 it stays out, as the test of
    // the lone basic record shows.
    EXPECT_EQ(Row(module->mpUploadData, {"PFN"}), "PFN=A1050000001");
    // The bank number is text and keeps its leading zeros, unlike the numeric fields of the basic
    // record.
    EXPECT_EQ(Row(module->mpTmpUpload, {"IDN", "BANK_TP", "BANK", "ACCT_NO", "ACCT_TP"}),
              "IDN=A123456789 BANK_TP=B BANK=0040000 ACCT_NO=12345678901234 ACCT_TP=1");
    EXPECT_EQ(Rows(module->mpDepnt, {"NM", "IDN", "TITLE", "YR", "SCHL", "RESD", "EXEMP", "DEP_DISAB"}),
              (std::vector<std::string>{
                  "NM=王小明 IDN=C123456789 TITLE=1 YR=95 SCHL=Y RESD=Y EXEMP=85000 DEP_DISAB=",
                  "NM=王小華 IDN=D123456789 TITLE=1 YR=98 SCHL=Y RESD=Y EXEMP=85000 DEP_DISAB="}));
    // Sorted by rank, person, kind, format, payer and amount; the computation
    // drops the item of the person outside the household.
    EXPECT_EQ(
        Rows(module->mpIncom, {"IDN", "INCM_CODE0", "INCM_CODE1", "LOSN", "RVNU_AMT", "COST", "INCM_AMT",
                               "WH_TAX", "RENT_DED_ID", "RANK", "Seqno"}),
        (std::vector<std::string>{
            "IDN=A123456789 INCM_CODE0=1 INCM_CODE1=1 LOSN=公司甲 RVNU_AMT=0 COST=0 INCM_AMT=500000 "
            "WH_TAX=1000 RENT_DED_ID=0 RANK=1 Seqno=2",
            "IDN=A123456789 INCM_CODE0=1 INCM_CODE1=4 LOSN=科技公司 RVNU_AMT=0 COST=0 INCM_AMT=2000 WH_TAX=0 "
            "RENT_DED_ID=0 RANK=1 Seqno=9",
            "IDN=A123456789 INCM_CODE0=3 INCM_CODE1=19 LOSN=券商 RVNU_AMT=0 COST=0 INCM_AMT=120 WH_TAX=10 "
            "RENT_DED_ID=0 RANK=1 Seqno=13",
            "IDN=A123456789 INCM_CODE0=3 INCM_CODE1=22 LOSN=個人計程車 RVNU_AMT=0 COST=0 INCM_AMT=60000 "
            "WH_TAX=0 RENT_DED_ID=0 RANK=1 Seqno=12",
            "IDN=A123456789 INCM_CODE0=3 INCM_CODE1=28 LOSN= RVNU_AMT=0 COST=0 INCM_AMT=777 WH_TAX=0 "
            "RENT_DED_ID=0 RANK=1 Seqno=6",
            "IDN=A123456789 INCM_CODE0=5 INCM_CODE1=2 LOSN=房東王 RVNU_AMT=0 COST=0 INCM_AMT=120000 WH_TAX=0 "
            "RENT_DED_ID=999 RANK=1 Seqno=11",
            "IDN=A123456789 INCM_CODE0=7 INCM_CODE1=1 LOSN=診所 RVNU_AMT=5000 COST=1200 INCM_AMT=3800 "
            "WH_TAX=0 RENT_DED_ID=0 RANK=1 Seqno=5",
            "IDN=A123456789 INCM_CODE0=7 INCM_CODE1=2 LOSN=事務所 RVNU_AMT=1001 COST=31 INCM_AMT=970 "
            "WH_TAX=0 RENT_DED_ID=0 RANK=1 Seqno=4",
            "IDN=B223456789 INCM_CODE0=3 INCM_CODE1=1 LOSN=股份公司 RVNU_AMT=0 COST=0 INCM_AMT=3000 "
            "WH_TAX=50 RENT_DED_ID=0 RANK=2 Seqno=3",
        }));
    // The revenue of a bonus share is volume times price, 1000 * 50 = 50000. The 2000 already
    // taxed as salary is its cost, which leaves 48000, and ImcomSeqno 9 points to that salary
    // item. The share dated 1060301 falls after year 105: it keeps its row and its date, but has
    // zero amounts and no linked item.
    EXPECT_EQ(
        Rows(module->mpBasicImcom,
             {"INCM_CODE0", "IDN", "BAN", "MEMO", "RVNU_AMT", "COST", "INCM_AMT", "ImcomSeqno"}),
        (std::vector<std::string>{
            "INCM_CODE0=4 IDN=A123456789 BAN=66666666 MEMO=1050601 RVNU_AMT=50000 COST=2000 INCM_AMT=48000 "
            "ImcomSeqno=9",
            "INCM_CODE0=4 IDN=B223456789 BAN=66666666 MEMO=1060301 RVNU_AMT=0 COST=0 INCM_AMT=0 "
            "ImcomSeqno=0",
        }));
    // The trust record has an amount of 0 and a loss of 300, which becomes -300, and its share
    // volume goes to STOCK_NUM. After the edit of TRUST_TP the 55Q record finds no code row; it is
    // kept with blank codes instead of being dropped. These rows have a numbering of their own
    // that starts at 1.
    EXPECT_EQ(
        Rows(module->mpSecuIncm,
             {"INCM_CODE0", "INCM_CODE1", "INCM_CODE2", "IDN", "LOSN", "INCM_AMT", "STOCK_NUM", "SEQNO"}),
        (std::vector<std::string>{
            "INCM_CODE0=1 INCM_CODE1=4 INCM_CODE2=1 IDN=A123456789 LOSN=信託股票 INCM_AMT=-300 "
            "STOCK_NUM=1000 SEQNO=1",
            "INCM_CODE0= INCM_CODE1=0 INCM_CODE2= IDN=B223456789 LOSN=其他證券 INCM_AMT=400 STOCK_NUM=0 "
            "SEQNO=2",
        }));
    // A file without income already leaves the number at 1, so the 14 income records take 2 to 15.
    EXPECT_EQ(LastIncomSeqno, 15) << "every income record uses a number";
    // 14 records less these three make 11. Nine of the 11 are in mpIncom above; the other two are
    // the outsider's salary, dropped by the computation, and the spouse's bonus share with an
    // amount of 0.
    EXPECT_EQ(DownloadIncomeCount, 11) << "the two securities records and the unknown kind are not counted";
    EXPECT_TRUE(HouseholdAddrEditable);

    // One report row a record, the unknown kind and the outsider too.
    const std::vector<std::string> report =
        Rows(module->mpIncomRpt, {"INCM_CODE0", "INCM_CODE1", "IDN", "NAME", "LOSN", "INCM_AMT", "WH_TAX1",
                                  "WH_TAX2", "FLAG", "RANK", "EMPL_DIVD_FV", "EMPL_DIVD_EXEC_DATE"});
    EXPECT_EQ(report.size(), 14u);
    // The rows are searched for, so their order in the report is left open. They show the amounts
    // of the file, not of the items: the practice income is 1001 here and 970 in mpIncom, and the
    // trust record has 0 and not -300. The long place name has 1 + 16 * 2 = 33 bytes in CP950. Its
    // 32nd byte would be half a character, so 31 bytes remain. The outsider has neither name nor
    // rank.
    for (const char* row : {
             "INCM_CODE0=薪資所得 INCM_CODE1=500 IDN=A123456789 NAME=王大明 LOSN=公司甲 INCM_AMT=500000 "
             "WH_TAX1=1000 WH_TAX2=0 FLAG= RANK=1 EMPL_DIVD_FV=0 EMPL_DIVD_EXEC_DATE=",
             "INCM_CODE0=營利所得 INCM_CODE1=54A IDN=B223456789 NAME=林美麗 LOSN=股份公司 INCM_AMT=3000 "
             "WH_TAX1=0 WH_TAX2=50 FLAG= RANK=2 EMPL_DIVD_FV=0 EMPL_DIVD_EXEC_DATE=",
             "INCM_CODE0=執行業務所 INCM_CODE1=9A IDN=A123456789 NAME=王大明 LOSN=事務所 INCM_AMT=1001 "
             "WH_TAX1=0 WH_TAX2=0 FLAG= RANK=1 EMPL_DIVD_FV=0 EMPL_DIVD_EXEC_DATE=",
             "INCM_CODE0=薪資所得 INCM_CODE1=503 IDN=A123456789 NAME=王大明 LOSN=科技公司 INCM_AMT=2000 "
             "WH_TAX1=0 WH_TAX2=0 FLAG= RANK=1 EMPL_DIVD_FV=10 EMPL_DIVD_EXEC_DATE=1050601",
             "INCM_CODE0= INCM_CODE1=55M IDN=A123456789 NAME=王大明 LOSN=信託股票 INCM_AMT=0 WH_TAX1=0 "
             "WH_TAX2=0 FLAG=P RANK=1 EMPL_DIVD_FV=0 EMPL_DIVD_EXEC_DATE=",
             // Kind names cut to 10 bytes, places to 32, never half a character.
             "INCM_CODE0=營利所得 INCM_CODE1=54O IDN=A123456789 NAME=王大明 "
             "LOSN=A車行車行車行車行車行車行車行車 "
             "INCM_AMT=60000 WH_TAX1=0 WH_TAX2=0 FLAG= RANK=1 EMPL_DIVD_FV=0 EMPL_DIVD_EXEC_DATE=",
             "INCM_CODE0= INCM_CODE1=ZZZ IDN=A123456789 NAME=王大明 LOSN=不明 INCM_AMT=5 WH_TAX1=0 WH_TAX2=0 "
             "FLAG= RANK=1 EMPL_DIVD_FV=0 EMPL_DIVD_EXEC_DATE=",
             "INCM_CODE0=薪資所得 INCM_CODE1=500 IDN=Z199999999 NAME= LOSN=公司乙 INCM_AMT=1000 WH_TAX1=0 "
             "WH_TAX2=0 FLAG= RANK= EMPL_DIVD_FV=0 EMPL_DIVD_EXEC_DATE=",
         })
        EXPECT_NE(std::find(report.begin(), report.end(), row), report.end()) << row;

    // The deduction records, copied.
    EXPECT_EQ(Rows(module->mpInsure, {"Holder_IDN", "IDN", "AMT", "INSURE_TP", "INSURE_NM"}).size(), 4u);
    EXPECT_EQ(Row(module->mpDeb, {"DEBTOR_IDN", "AMT", "DEBT_BANK", "DATE"}),
              "DEBTOR_IDN=A123456789 AMT=20000 DEBT_BANK=銀行 DATE=1000101");
    EXPECT_EQ(Row(module->mpEdu, {"IDN", "AMT", "SHL_NM"}), "IDN=C123456789 AMT=10000 SHL_NM=大學");
    // Only the first of the four donation records is compared here, but all four count in the
    // download list. There the payer's two of type 3 are added up to 100 + 50 = 150, while types 4
    // and 9 get rows of their own.
    EXPECT_EQ(Rows(module->mpDonate, {"DONATE_IDN", "IDN", "NAME", "AMT", "DONATE_TP"})[0],
              "DONATE_IDN=A123456789 IDN=1234 NAME=基金會 AMT=100 DONATE_TP=3");
    EXPECT_EQ(Row(module->mpMedici, {"IDN", "AMT", "HSPT_NM"}), "IDN=A123456789 AMT=800 HSPT_NM=醫院");
    EXPECT_EQ(Row(module->mpDisast, {"IDN", "AMT", "DATE", "REASON", "ORG"}),
              "IDN=A123456789 AMT=900 DATE=1050801 REASON=颱風 ORG=A01");
    EXPECT_EQ(Row(module->mpDisabl, {"IDN", "ADD", "AMT"}), "IDN=C123456789 ADD=A AMT=218000");

    // The downloaded amounts, kind after kind; one insurance row per holder.
    EXPECT_EQ(Rows(module->mpDedDlList, {"DED_TP", "IDN", "DOWNLOAD_AMT", "INS_IDN"}),
              (std::vector<std::string>{
                  "DED_TP=17 IDN=A123456789 DOWNLOAD_AMT=1500 INS_IDN=A123456789",
                  "DED_TP=17 IDN=A123456789 DOWNLOAD_AMT=300 INS_IDN=B223456789",
                  "DED_TP=03 IDN=C123456789 DOWNLOAD_AMT=200 INS_IDN=A123456789",
                  "DED_TP=06 IDN=A123456789 DOWNLOAD_AMT=20000 INS_IDN=",
                  "DED_TP=ED IDN=C123456789 DOWNLOAD_AMT=10000 INS_IDN=",
                  "DED_TP=08 IDN=A123456789 DOWNLOAD_AMT=70 INS_IDN=",
                  "DED_TP=02 IDN=A123456789 DOWNLOAD_AMT=150 INS_IDN=",
                  "DED_TP=01 IDN=B223456789 DOWNLOAD_AMT=30 INS_IDN=",
                  "DED_TP=04 IDN=A123456789 DOWNLOAD_AMT=800 INS_IDN=",
                  "DED_TP=05 IDN=A123456789 DOWNLOAD_AMT=900 INS_IDN=",
                  "DED_TP=DS IDN=C123456789 DOWNLOAD_AMT=218000 INS_IDN=",
              }));
    // Rows of the kind again, after a change of the records: replaced, not added.
    AppendRecord(module->mpInsure,
                 {{"Holder_IDN", SpouseIDN}, {"IDN", PayerIDN}, {"AMT", "50"}, {"INSURE_TP", "1"}});
    // The list has one row for each kind, insured person and holder. The spouse's policies for the
    // payer now come to 300 + 50 = 350. Adding to the old row instead of replacing it would give
    // 650, and a second row would raise the count above 11.
    AddInsuranceListRows(*module, "17", PayerIDN, module->mpInsure);
    AddInsuranceListRows(*module, "17", "", module->mpInsure);
    EXPECT_EQ(Rows(module->mpDedDlList, {"DED_TP", "IDN", "DOWNLOAD_AMT", "INS_IDN"})[1],
              "DED_TP=17 IDN=A123456789 DOWNLOAD_AMT=350 INS_IDN=B223456789");
    EXPECT_EQ(module->mpDedDlList.GetRecordCount(), 11);
    // The ZVR97 record of type 5 names the payer and causes this one message. Nothing else in the
    // file may show a box, not even the unknown income kind.
    EXPECT_EQ(Messages(), std::vector<std::string>{FormatMessageText("Hint_Startup_status_Payer", {})});
    // The return is computed: the persons and the tax of the items.
    EXPECT_EQ(module->mpAllDepnts.GetRecordCount(), 4);
    EXPECT_NE(TrimmedField(module->mpCalcAll, "c1"), "");
    // Each text is looked for anywhere in the log, so their order is not checked.
    const std::string log = ActionLog();
    for (const char* line : {"讀取下載或匯入格式申報資料檔\"", "讀取ZVR01資料", "讀取ZVR04資料",
                             "讀取資料完成，資料處理開始", "資料重新計算", "讀取資料成功"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

} // namespace

namespace {

// Kept apart from the base fixture because it starts from a return that is already filled in. On
// an empty one, a failed read that cleared everything would go unnoticed.
class OlderFormatFailureTest : public OlderFormatReadTest {
protected:
    // A return entered before the read, which every failure must leave as it was.
    void EnterReturn() {
        // A payer who appears in none of the files, without spouse or dependants, so data that
        // slips in from a failed read is easy to tell from the data entered here.
        Person payer{"A", "李四", "E123456789", "070"};
        EnterHousehold(*module, payer, nullptr, {});
        AppendRecord(module->mpIncom, {{"IDN", "E123456789"},
                                       {"INCM_CODE0", "1"},
                                       {"INCM_CODE1", "1"},
                                       {"INCM_AMT", "100"},
                                       {"Seqno", "5"}});
        // Matches the Seqno of the item just added. Both counters get values that differ from
        // their start of 0, so a failed read that resets them is noticed.
        LastIncomSeqno = 5;
        DownloadIncomeCount = 7;
    }
};

TEST_F(OlderFormatFailureTest, AFailedReadLeavesTheReturnAsItWas) {
    const std::string basic = Basic();
    const std::string salary = Income(
        {{"INCM_CN", "3"}, {"INCM_FMT", "500"}, {"INCM_NO", "0"}, {"IDN", PayerIDN}, {"INCM_AMT", "1000"}});
    // In the file, ZVR08 takes the place of the first five characters, so the record stays 852
    // bytes long.
    const std::string opaque(852, 'x');
    // The volume times the price is close to 10 to the power of 28, far beyond the 9.2 * 10^18
    // that a signed 64-bit number can hold. The read has to refuse the record instead of storing a
    // wrapped amount.
    const std::string overflow = Income({{"INCM_CN", "3"},
                                         {"INCM_FMT", "503"},
                                         {"INCM_NO", "0"},
                                         {"IDN", PayerIDN},
                                         {"BAN", "66666666"},
                                         {"EMPL_DIVD_FV", "10"},
                                         {"EMPL_DIVD_STK_VOLUME", "99999999999999"},
                                         {"EMPL_DIVD_TIME_PRC", "99999999999999"},
                                         {"EMPL_DIVD_EXEC_DATE", "1050601"}});
    struct Case {
        const char* what;
        std::string bytes;
        const char* text;    // the error box
        std::string details; // what "詳細訊息" shows, from its start
        const char* logLine;
    };
    // The cases below keep pointers into these strings, so both must be declared before the table
    // and live as long as it does.
    const std::string error1 = "讀取資料失敗1：檔案格式有誤!!", error2 = "讀取資料失敗2：檔案格式有誤!!";
    // The first two files fail on the record type, and the details show the record that came
    // before: the salary of 341 bytes or the basic record of 1294. The other two fail with a
    // reason, which follows the length. For the file cut short, where the salary has 300 of its
    // 341 bytes, the details show no record at all; for the bonus share they show the record that
    // failed.
    const Case cases[] = {
        {"an opaque record in the middle", Line({basic, salary, "ZVR08" + opaque.substr(5), salary}),
         error1.c_str(), "資料內容：[" + Cp950ToUtf8(salary) + "]\r資料長度：341", "讀取資料失敗1: "},
        {"a record of no type, read with the length of the one before",
         Line({basic, "ZVR16" + basic.substr(5)}), error1.c_str(),
         "資料內容：[" + Cp950ToUtf8(basic) + "]\r資料長度：1294", "讀取資料失敗1: "},
        {"a record cut short", basic + salary.substr(0, 300), error2.c_str(),
         "資料內容：[]\r資料長度：0錯誤:記錄不完整", "讀取資料失敗2: 記錄不完整"},
        {"a bonus share beyond the range of amounts", Line({basic, salary, overflow}), error2.c_str(),
         "資料內容：[" + Cp950ToUtf8(overflow) + "]\r資料長度：341錯誤:員工紅利金額超出範圍",
         "讀取資料失敗2: 員工紅利金額超出範圍"},
    };
    EnterReturn();
    // Taken once and compared after each case, so a small change left behind by one failure also
    // shows in the cases after it.
    const auto before = ReturnSnapshot();
    for (const Case& c : cases) {
        ui->messages.clear();
        // Yes is the answer of the first button, 詳細訊息. It opens a second box with the details,
        // which is why two messages are expected for one failure.
        ui->messageAnswers = {mrYes};
        EXPECT_FALSE(Read(c.bytes)) << c.what;
        const std::vector<std::string> shown = Messages();
        // Must be an ASSERT, because the lines after it index both messages.
        ASSERT_EQ(shown.size(), 2u) << c.what;
        EXPECT_EQ(shown[0], c.text) << c.what;
        // Only the beginning is compared, so further text may follow in the details.
        EXPECT_EQ(shown[1].substr(0, c.details.size()), c.details) << c.what;
        EXPECT_EQ(ui->messages[0].captions, (std::vector<std::string>{"詳細訊息", "確定"})) << c.what;
        EXPECT_NE(ActionLog().find(c.logLine), std::string::npos) << c.what;
        EXPECT_EQ(ReturnSnapshot(), before) << c.what;
        // The counters are globals outside the record sets, so they are checked separately from
        // the snapshot.
        EXPECT_EQ(LastIncomSeqno, 5) << c.what;
        EXPECT_EQ(DownloadIncomeCount, 7) << c.what;
    }
    EXPECT_NE(ActionLog().find("[ZVR08]"), std::string::npos) << "the log names the type seen";

    // A record set that fails while the file is read.
    module->mpIncomRpt.Close();
    ui->messages.clear();
    ui->messageAnswers = {mrYes};
    // The test has closed mpIncomRpt, so the report row of the salary cannot be written. The read
    // therefore fails after the basic record was processed, and the details name the salary
    // record.
    EXPECT_FALSE(Read(Line({basic, salary})));
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0], error2);
    EXPECT_NE(Messages()[1].find("資料內容：[" + Cp950ToUtf8(salary) + "]\r資料長度：341錯誤:"),
              std::string::npos);
    auto closed = before;
    // The restore must bring back the other sets and leave this one closed, as it was when the
    // read began.
    closed["mpIncomRpt"] = {"(closed)"};
    EXPECT_EQ(ReturnSnapshot(), closed);
}

TEST_F(OlderFormatReadTest, IncomeCodesGiveTheKindTheCostAndTheTaxColumn) {
    struct Case {
        const char *cn, *fmt, *no, *tp;
        const char* item; // the income item: kind, format, cost, income (as the file's without a rate)
        const char* tax;  // the report row's tax columns
    };
    // The same format can lead to different items: 54A with the number 0 gives INCM_CODE1 12 here,
    // while in the large file it has no number and gives 1. Kinds without a rate keep the file's
    // cost of 1 and income of 1000. For 9A the revenue of 2001 is used: 30 % is 600.3, rounded up
    // to 601, which leaves 1400, and 35 % is 700.35, rounded up to 701, which leaves 1300.
    const Case cases[] = {
        {"1", "54C", "", "", "INCM_CODE0=3 INCM_CODE1=1 COST=1 INCM_AMT=1000", "WH_TAX1=0 WH_TAX2=40"},
        {"1", "540", "0", "", "INCM_CODE0=3 INCM_CODE1=2 COST=1 INCM_AMT=1000", "WH_TAX1=0 WH_TAX2=40"},
        {"1", "541", "0", "", "INCM_CODE0=3 INCM_CODE1=3 COST=1 INCM_AMT=1000", "WH_TAX1=0 WH_TAX2=40"},
        {"1", "548", "0", "", "INCM_CODE0=3 INCM_CODE1=10 COST=1 INCM_AMT=1000", "WH_TAX1=0 WH_TAX2=40"},
        {"1", "54A", "0", "", "INCM_CODE0=3 INCM_CODE1=12 COST=1 INCM_AMT=1000", "WH_TAX1=0 WH_TAX2=40"},
        {"1", "549", "0", "", "INCM_CODE0=3 INCM_CODE1=11 COST=1 INCM_AMT=1000", "WH_TAX1=40 WH_TAX2=0"},
        // Practice income at the rates of its formats, the cost rounded up.
        {"2", "9A", "", "10", "INCM_CODE0=7 INCM_CODE1=2 COST=601 INCM_AMT=1400", "WH_TAX1=40 WH_TAX2=0"},
        {"2", "9A", "", "12", "INCM_CODE0=7 INCM_CODE1=5 COST=701 INCM_AMT=1300", "WH_TAX1=40 WH_TAX2=0"},
    };
    // Each round reads a complete file into the same module. The read has to replace the return of
    // the round before, or Row would report two records instead of the expected text.
    for (const Case& c : cases) {
        ASSERT_TRUE(Read(Line({Basic(), Income({{"INCM_CN", c.cn},
                                                {"INCM_FMT", c.fmt},
                                                {"INCM_NO", c.no},
                                                {"INCM_TP", c.tp},
                                                {"IDN", PayerIDN},
                                                {"BAN", "12345678"},
                                                {"RVNU_AMT", "2001"},
                                                {"COST", "1"},
                                                {"INCM_AMT", "1000"},
                                                {"WH_TAX", "40"}})})))
            << c.fmt;
        EXPECT_EQ(Row(module->mpIncom, {"INCM_CODE0", "INCM_CODE1", "COST", "INCM_AMT"}), c.item)
            << c.fmt << c.tp;
        // The tax of 40 must be in exactly one of the two columns. 549 goes to the first one,
        // although the other 54 formats of this table go to the second.
        EXPECT_EQ(Row(module->mpIncomRpt, {"WH_TAX1", "WH_TAX2"}), c.tax) << c.fmt << c.tp;
    }
}

TEST_F(OlderFormatReadTest, RestrictionNoticesNameThePerson) {
    struct Case {
        const char *type, *idn;
        std::vector<std::string> keys;
    };
    // Type 1 uses one text for the payer and the spouse and another for anybody else, type 5 has a
    // text for each of the three, and type 3 shows nothing. The files have no dependant record, so
    // C123456789 counts as a dependant merely by being neither payer nor spouse.
    const Case cases[] = {
        {"1", "A123456789", {"Hint_Startup_status"}},
        {"1", "B223456789", {"Hint_Startup_status"}},
        {"1", "C123456789", {"Hint_Startup_status2"}},
        {"5", "A123456789", {"Hint_Startup_status_Payer"}},
        {"5", "B223456789", {"Hint_Startup_status_Spous"}},
        {"5", "C123456789", {"Hint_Startup_status_Depnt"}},
        {"3", "A123456789", {}},
        {"3", "C123456789", {}},
    };
    for (const Case& c : cases) {
        // Messages add up from one read to the next, so without this a case would also see those
        // of the cases before it.
        ui->messages.clear();
        ASSERT_TRUE(Read(Line({Basic(), Rec("ZVR97", {{"IDN", c.idn}, {"type", c.type}})})));
        std::vector<std::string> expected;
        for (const std::string& key : c.keys)
            expected.push_back(FormatMessageText(key, {}));
        EXPECT_EQ(Messages(), expected) << c.type << " " << c.idn;
    }
}

TEST_F(OlderFormatReadTest, ABasicRecordAloneGivesTheBasicDataAlone) {
    // The old return has a dependant and an income item, so the zero counts further down prove
    // that the read removed them and did not just add nothing.
    Person payer{"A", "李四", "E123456789", "070"};
    EnterHousehold(*module, payer, nullptr, {{"1", "李五", "F123456789", "100"}});
    AppendRecord(module->mpIncom, {{"IDN", "E123456789"}, {"INCM_CODE0", "1"}, {"INCM_CODE1", "1"}});
    LoginMode = LoginModeHousehold;
    // The record still has the spouse's name and birth year. The missing ID alone makes the read
    // drop both.
    ASSERT_TRUE(Read(Line({Basic({{"SPOUS_IDN", ""}})})));
    LoginMode = LoginModeInternet;
    EXPECT_EQ(Row(module->mpBasic, {"TAX_PAYER", "SPOUS", "SPOUS_IDN", "SPOUS_BIRTH"}),
              "TAX_PAYER=王大明 SPOUS= SPOUS_IDN= SPOUS_BIRTH=")
        << "a spouse without an ID is none";
    EXPECT_EQ(module->mpDepnt.GetRecordCount(), 0);
    EXPECT_EQ(module->mpIncom.GetRecordCount(), 0);
    EXPECT_EQ(module->mpIncomRpt.GetRecordCount(), 0);
    EXPECT_EQ(module->mpDedDlList.GetRecordCount(), 0);
    EXPECT_EQ(module->mpAllDepnts.GetRecordCount(), 1);
    // This is why the first income record of a full file gets the number 2.
    EXPECT_EQ(LastIncomSeqno, 1);
    EXPECT_EQ(Cp950ToUtf8(LoginTaxpayerName), "王大明");
    // The record's NMCODE has two codes and this has three, one for each character of the name, so
    // the value is built from the name and not copied from the record.
    EXPECT_EQ(TaxpayerNameCode, "0x738B0x59270x660E");
    // These globals outlive the test, so they are emptied for the tests that run after it.
    LoginTaxpayerName.clear();
    TaxpayerNameCode.clear();

    // Of another year the household number stays out.
    ASSERT_TRUE(Read(Line({Basic({{"YR", "104"}})})));
    EXPECT_EQ(Row(module->mpUploadData, {"PFN"}), "PFN=");
}

TEST_F(OlderFormatReadTest, AReceivedFileReadsOnlyAfterTheRepair) {
    const std::string received = ReadFileBytes(std::string(ZVR_TEST_DATA) + "/repair_received.dat");
    // Declines the details offered by the error box, so this read ends without the second box.
    ui->messageAnswers = {mrNo};
    EXPECT_FALSE(Read(received)) << "the short records of the received shape are no read shape";
    // The same bytes load through LoadFile, so the first refusal comes from the record shape that
    // the older reader expects and not from damaged content.
    ASSERT_TRUE(io->LoadFile(WriteFile("received.dat", received)));
    // The middle character of the name is stored as □, but NMCODE keeps it as the UTF-16 surrogate
    // pair 0xD842 0xDFB7. That is why three characters have four codes.
    EXPECT_EQ(Row(module->mpBasic, {"TAX_PAYER", "NMCODE", "IDN", "TEL_D1", "TEL_D2", "EMAIL"}),
              "TAX_PAYER=王□明 NMCODE=0x738B0xD8420xDFB70x660E IDN=A123456789 TEL_D1=02 TEL_D2=23456789 "
              "EMAIL=a?b@x.tw");
    EXPECT_EQ(Rows(module->mpDepnt, {"NM", "IDN", "YR"}),
              (std::vector<std::string>{"NM=陳一 IDN=C123456789 YR=95", "NM=陳二二 IDN=C223456789 YR=97"}));
    EXPECT_EQ(Rows(module->mpIncomRpt, {"IDN", "INCM_AMT", "WH_TAX1"}),
              std::vector<std::string>{"IDN=*12345678 INCM_AMT=600000 WH_TAX1=30000"});
    // Guards against a repair that writes its result back to the file it was given.
    EXPECT_EQ(ReadFileBytes((files / "received.dat").string()), received) << "the user's file is only read";
}

} // namespace
