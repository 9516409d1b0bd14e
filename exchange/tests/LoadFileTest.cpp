/*
 * Builds return files in memory, loads them, and checks the record sets, messages, action log and
 * global state that result. Whole files go through LoadFile, while single records go straight to
 * ReadReturnRecord where the computation after a load would overwrite the fields of interest. The
 * failure tests enter a return first, take a snapshot of its record sets, and require the same
 * snapshot after a refused load. Because several results of a load are globals, the fixture sets
 * them before a test and clears the login and name texts after it.
 */
#include "ZVRIOFixture.h"
#include "exchange/ZVRIOLoad.h"
#include "helpers/DateTime.h"
#include "helpers/ZVRLoginState.h"
#include "recordmodel/ParsingFiles.h"
#include "returndata/CalcDriver.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ReturnDataFile.h"
#include "returndata/ReturnFileOps.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// These numbers tie the records of a file together: income, name codes and notices find their
// person by them.
const std::string PayerIDN = "A123456789";
const std::string SpouseIDN = "B223456789";
const std::string ChildIDN = "C123456789";

class LoadFileTest : public ZVRIOFixture {
protected:
    // The load state is global and outlives a test. FileLoaded and HouseholdAddrEditable start
    // with the opposite of what a successful load leaves, so the checks cannot pass on leftovers.
    LoadFileTest() {
        FileLoaded = false;
        DownloadIncomeCount = 0;
        LastIncomSeqno = 0;
        HouseholdAddrEditable = true;
    }
    // The login and name texts are global too and would otherwise reach the next test.
    ~LoadFileTest() override {
        TaxpayerName.clear();
        TaxpayerNameCode.clear();
        LoginCardIDN.clear();
    }

    // A household with every readable record type.
    std::string HouseholdFile() {
        // The type 1 record comes first because the file's year is read from it. The income
        // records stand before types 7 and 9, which refer to them: an expense record read while
        // its rental item is absent changes nothing. Several records are there to be refused or
        // altered, such as the income with code 999, the name code for a person outside the
        // household, and the address code that names IDN as its field.
        return Record(1, {{"YR", "105"},
                          {"TAX_PAYER", "王大明"},
                          {"IDN", PayerIDN},
                          {"BIRTH", "065"},
                          {"SPOUS", "林美麗"},
                          {"SPOUS_IDN", SpouseIDN},
                          {"SPOUS_BIRTH", "067"},
                          {"HSN", "A"},
                          {"TOWN", "01"},
                          {"VILL", "02"},
                          {"LIN", "012"},
                          {"ADDR", "台北市中正區 一路"},
                          {"COMU_LIN", "000"},
                          {"COMU", "台北市"},
                          {"TEL_D", "02-23456789#123"},
                          {"TEL_N", "0912-345678"},
                          {"EMAIL", "who?@mail.tw"},
                          {"PFN", "12345678901234567"},
                          {"PAYER_PROC_DED", "5000"},
                          {"FLG_TPS_INCM_T", "999999"},
                          {"PAYER_SALY_DED", "1"}}) +
               Record(2, {{"STUS", "7"},
                          {"AMT", "1200"},
                          {"NM", "王大明"},
                          {"BANK_TP", "B"},
                          {"ACCT_NO", "12345678"},
                          {"TxnNo", "9"}}) +
               Record(3, {{"NM", "陳"},
                          {"IDN", ChildIDN},
                          {"TITLE", "1"},
                          {"YR", "095"},
                          {"PROC_DED", "3000"},
                          {"PROC_AMT", "4000"},
                          {"DISAB_DOWNLOAD", "Y"}}) +
               Income("3", "500", "0", PayerIDN, "公司甲", "600000", "0003") +
               Income("5", "512", "", SpouseIDN, "房屋一012", "100000", "0005") +
               Income("5", "512", "", SpouseIDN, "房屋二０３４", "100000", "0007") +
               Income("5", "512", "", SpouseIDN, "房屋三ABC", "100000", "9001") +
               Income("9", "999", "9", PayerIDN, "不明", "50", "0002") +
               Record(
                   5,
                   {{"DED_TP", "14"}, {"IDN", PayerIDN}, {"AMT", "1000"}, {"LAND_ADD", "12345678某基金會"}}) +
               Record(5, {{"DED_TP", "06"},
                          {"IDN", PayerIDN},
                          {"AMT", "2000"},
                          {"LAND_NO", "1234567A"},
                          {"LAND_HSN", "A"},
                          {"FLG_NOTPROVE", ""}}) +
               Record(6, {{"NM", "王大明"},
                          {"IDN", PayerIDN},
                          {"CO", "公司"},
                          {"GET_DATE", "1030101"},
                          {"NEW_INVEST", "X"},
                          {"ZSY_CTX", "10"}}) +
               Record(7, {{"SALE_YR", "1040501"},
                          {"SALE_PRICE", "9000000"},
                          {"PRE_HOUSE_AMT", "500"},
                          {"PRE_AMT", "300"},
                          {"AMT", "200"},
                          {"INCOMSEQNO", "0003"}}) +
               Record(8, {{"ITEM_A", "1000"}, {"ITEM_E_Calc", "77"}}) +
               Record(9, {{"LOSN", "房屋一012"}, {"DEPR", "100"}, {"OTHER", "7"}}) +
               Record(10, {{"DONATE_AMT", "1"}}) + Record(11, {{"t1", "1"}}) + Record(12) +
               Record(14, {{"IDN", SpouseIDN}, {"type", "5"}}) + Record(14, {{"IDN", "X"}, {"type", "1"}}) +
               Record(15, {{"GENE_DED", "180000"}, {"DISAB_DED", "256000"}, {"CHILD_DED", "25000"}}) +
               Record(17, {{"BASE_OVERSEA_PAIED", "1234"}, {"BASE_TAX", "99"}}) +
               Record(18, {{"INCM_CN", "0"},
                           {"INCM_FMT", "89D"},
                           {"INCM_NO", "11"},
                           {"IDN", PayerIDN},
                           {"INCM_AMT", "500"},
                           {"INCOMSEQNO", "0003"}}) +
               Record(20, {{"IDN", SpouseIDN}, {"NMCODE", "0x6797"}}) +
               Record(20, {{"IDN", ChildIDN}, {"NMCODE", "0x9673"}}) +
               Record(20, {{"IDN", "Z999999999"}, {"NMCODE", "0x0041"}}) +
               Record(21, {{"ADDRNAME", "ADDR"}, {"ADDRCODE", "0x53F0"}}) +
               Record(21, {{"ADDRNAME", "IDN"}, {"ADDRCODE", "Z999999999"}}) +
               Record(23, {{"SEQNO", "0001"},
                           {"SCTS_INCM_DSTG", "1"},
                           {"SCTS_INCM_TP", "2"},
                           {"IDN", PayerIDN},
                           {"SCTS_NM", std::string(29, 'A') + "台灣股份有限公司台灣股份有限公司"},
                           {"INCM_TOT", "0"},
                           {"INCM_LOSS_AMT", "300"}}) +
               Record(24) + Record(26) +
               Record(31, {{"DED_TP", "03"}, {"IDN", PayerIDN}, {"DOWNLOAD_AMT", "900"}}) +
               Record(98, {{"LEVEL", "5"}, {"OPINION", "很好 用"}}) +
               Record(0, {{"FILE_YR", "2017"}, {"zvrCount", "40"}, {"flgDload", "2"}});
    }

    std::string Income(const std::string& cn, const std::string& fmt, const std::string& no,
                       const std::string& idn, const std::string& losn, const std::string& amount,
                       const std::string& seqno) {
        // The last columns are the same for each item, so a later difference comes from another
        // record. COL1 arrives in DEPR: 11 stays there unless an expense record of type 9 replaces
        // it.
        return Record(4, {{"INCM_CN", cn},
                          {"INCM_FMT", fmt},
                          {"INCM_NO", no},
                          {"IDN", idn},
                          {"LOSN", losn},
                          {"INCM_AMT", amount},
                          {"WH_TAX", "10"},
                          {"SEQNO", seqno},
                          {"COL1", "11"},
                          {"COL8", "8"}});
    }

    // A return entered before a load, with its computation.
    void EnterCurrentReturn() {
        // The record sets hold CP950 text, so the UTF-8 literal is converted. This person does not
        // occur in the household file, which makes anything left over from the earlier return easy
        // to recognise.
        Person payer{"A", Utf8ToCp950("舊納稅人"), "D123456789", "060"};
        EnterHousehold(*module, payer, nullptr, {});
        AppendRecord(module->mpIncom, {{"INCM_CODE0", "1"},
                                       {"INCM_CODE1", "1"},
                                       {"IDN", "D123456789"},
                                       {"INCM_AMT", "450000"},
                                       {"Seqno", "1"}});
        // The computed sets must be filled as well, since a snapshot taken afterwards compares
        // them along with the entered ones.
        RecalculateFully(*module);
    }

    std::vector<std::string> Texts() { return Messages(); }

    // After a load that succeeded: the return of before, loaded back from a
    // file of its own sets.
    void EnterCurrentReturnAgain(const std::map<std::string, std::vector<std::string>>& before) {
        // Walks the module's sets and looks each up by name in the snapshot; a set the snapshot
        // does not know is left as it is.
        for (const TModuleRecordSet& entry : module->RecordSets()) {
            auto records = before.find(std::string(entry.decl->name));
            if (records == before.end())
                continue;
            // A closed set appears in the snapshot as this single text. It has to be closed again,
            // not given a record with that text.
            if (records->second == std::vector<std::string>{"(closed)"}) {
                entry.set->Close();
                continue;
            }
            if (!entry.set->GetActive())
                entry.set->Open();
            // The load has put its own records here, and without this they would remain beside the
            // restored ones.
            entry.set->ClearRecords();
            for (const std::string& record : records->second) {
                entry.set->Append();
                // The whole record is set as one text between Append and Post, so no field rule or
                // conversion touches the saved bytes.
                entry.set->SetPlainText(record);
                entry.set->Post();
            }
        }
    }
};

TEST_F(LoadFileTest, AHouseholdFileLoadsByTheFieldRules) {
    // A return already present shows that the load replaces and does not add: the income entered
    // here must be missing from the columns checked below.
    EnterCurrentReturn();
    LoginMode = LoginModeCitizenCard;
    LoginCardIDN = PayerIDN;
    const std::string path = WriteFile("household.dat", HouseholdFile());
    ASSERT_TRUE(io->LoadFile(path));
    EXPECT_EQ(TaxpayerName, Utf8ToCp950("王大明"));
    // Each character gives "0x" and four hexadecimal digits, so the three characters of the name
    // make 18 characters of code.
    EXPECT_EQ(TaxpayerNameCode, "0x738B0x59270x660E");
    EXPECT_TRUE(FileLoaded);
    EXPECT_EQ(LoadedFileYear, 105);
    EXPECT_FALSE(HouseholdAddrEditable);
    EXPECT_EQ(DownloadIncomeCount, 2);
    // The highest number below the item numbered 9001 counts here: items 3, 5 and 7 give 7,
    // although 9001 is loaded as well.
    EXPECT_EQ(LastIncomSeqno, 7);

    TdmZVRMain& dm = *module;
    dm.mpBasic.First();
    EXPECT_EQ(Utf8Field(dm.mpBasic, "TAX_PAYER"), "王大明");
    EXPECT_EQ(Utf8Field(dm.mpBasic, "SPOUS"), "林美麗");
    EXPECT_EQ(Utf8Field(dm.mpBasic, "ADDR"), "台北市中正區 一路");
    EXPECT_EQ(Utf8Field(dm.mpBasic, "COMU_ADDR"), "台北市");
    EXPECT_EQ(Utf8Field(dm.mpBasic, "EMAIL"), "who?@mail.tw");
    // Numbers lose their leading zeros: "065" becomes 65 and "012" becomes 12. A COMU_LIN of "000"
    // becomes empty and not 0.
    EXPECT_EQ(FieldText(dm.mpBasic, "BIRTH"), "65");
    EXPECT_EQ(FieldText(dm.mpBasic, "LIN"), "12");
    EXPECT_EQ(FieldText(dm.mpBasic, "COMU_LIN"), "");
    // The day number "02-23456789#123" is divided among three fields at the dash and the hash
    // sign. The evening number has one field, so its dash is dropped instead.
    EXPECT_EQ(FieldText(dm.mpBasic, "TEL_D1"), "02");
    EXPECT_EQ(FieldText(dm.mpBasic, "TEL_D2"), "23456789");
    EXPECT_EQ(FieldText(dm.mpBasic, "TEL_D3"), "123");
    EXPECT_EQ(FieldText(dm.mpBasic, "TEL_N"), "0912345678");
    // The code comes from the type 20 record whose IDN is the spouse's; the child's goes to the
    // dependant below.
    EXPECT_EQ(FieldText(dm.mpBasic, "SPOUSCODE"), "0x6797");
    EXPECT_EQ(FieldText(dm.mpBasic, "ADDRCODE"), "0x53F0");
    // The second type 21 record names IDN as its address field. It must be refused, or the
    // taxpayer's number would now be Z999999999.
    EXPECT_EQ(FieldText(dm.mpBasic, "IDN"), PayerIDN);
    dm.mpUploadData.First();
    // PFN is read from the type 1 record but kept in the set that also holds the payment of type
    // 2.
    EXPECT_EQ(FieldText(dm.mpUploadData, "PFN"), "12345678901234567");

    ASSERT_EQ(dm.mpDepnt.GetRecordCount(), 1);
    dm.mpDepnt.First();
    EXPECT_EQ(Utf8Field(dm.mpDepnt, "NM"), "陳");
    EXPECT_EQ(FieldText(dm.mpDepnt, "YR"), "95");
    // Two fields change their names on the way in: PROC_DED goes to DEP_PROP and PROC_AMT to
    // PROP_AMT. The "Y" of DISAB_DOWNLOAD is not taken over.
    EXPECT_EQ(FieldAmount(dm.mpDepnt, "DEP_PROP"), 3000_cur);
    EXPECT_EQ(FieldAmount(dm.mpDepnt, "PROP_AMT"), 4000_cur);
    EXPECT_EQ(FieldText(dm.mpDepnt, "DISAB_DOWNLOAD"), "");
    EXPECT_EQ(FieldText(dm.mpDepnt, "NMCODE"), "0x9673");

    // Sorted by rank: the taxpayer's salary first, the spouse's rentals after.
    EXPECT_EQ(Column(dm.mpIncom, "Seqno"), (std::vector<std::string>{"3", "5", "7", "9001"}));
    // A rental's name ends in a three-digit number that moves to RENT_DED_ID: "012" gives 12, and
    // the full-width "０３４" gives 34. "ABC" is no number, so the name stays whole and the id
    // becomes 999. The salary keeps its name and has 0.
    EXPECT_EQ(Column(dm.mpIncom, "LOSN"),
              (std::vector<std::string>{"公司甲", "房屋一", "房屋二", "房屋三ABC"}));
    EXPECT_EQ(Column(dm.mpIncom, "RENT_DED_ID"), (std::vector<std::string>{"0", "12", "34", "999"}));
    // The sale record of type 7 carries the number 0003, which marks item 3 and no other.
    EXPECT_EQ(Column(dm.mpIncom, "RebuyChk"), (std::vector<std::string>{"1", "0", "0", "0"}));
    EXPECT_EQ(Column(dm.mpIncom, "INCM_CODE0"), (std::vector<std::string>{"1", "5", "5", "5"}));
    EXPECT_EQ(Column(dm.mpIncom, "RANK"), (std::vector<std::string>{"1", "2", "2", "2"}));
    // The expense record names "房屋一012", the rental's name before its number was split off, and
    // still finds item 5. Its 100 and 7 replace the values there, while the other items keep the
    // 11 from COL1.
    EXPECT_EQ(Column(dm.mpIncom, "DEPR"), (std::vector<std::string>{"11", "100", "11", "11"}));
    EXPECT_EQ(Column(dm.mpIncom, "OTHER"), (std::vector<std::string>{"0", "7", "0", "0"}));
    // The fifth income record has a code outside the code table. It is logged and left out, which
    // is why the columns above have four entries.
    EXPECT_NE(ActionLog().find("讀取ZVR04資料: 所得代號不在代碼表中"), std::string::npos);

    ASSERT_EQ(dm.mpDeduct.GetRecordCount(), 2);
    // The file has kind 14 before kind 06, and the set returns them ordered by kind.
    EXPECT_EQ(Column(dm.mpDeduct, "DED_TP"), (std::vector<std::string>{"6", "14"}));
    // For kind 6 the eighth character of "1234567A" moves to LAND_REG, and LAND_HSN is dropped.
    // For kind 14 the address field holds a recipient: its first eight characters go to RECER_BAN,
    // the rest to RECER_NM, and the address itself stays empty. An empty FLG_NOTPROVE becomes "N".
    EXPECT_EQ(Column(dm.mpDeduct, "LAND_NO"), (std::vector<std::string>{"1234567", ""}));
    EXPECT_EQ(Column(dm.mpDeduct, "LAND_REG"), (std::vector<std::string>{"A", ""}));
    EXPECT_EQ(Column(dm.mpDeduct, "LAND_HSN"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(Column(dm.mpDeduct, "RECER_BAN"), (std::vector<std::string>{"", "12345678"}));
    EXPECT_EQ(Column(dm.mpDeduct, "RECER_NM"), (std::vector<std::string>{"", "某基金會"}));
    EXPECT_EQ(Column(dm.mpDeduct, "LAND_ADD"), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(Column(dm.mpDeduct, "FLG_NOTPROVE"), (std::vector<std::string>{"N", "N"}));

    dm.mpInvest.First();
    // Only the year of "1030101" is kept. The mark "X" is replaced by "N", whereas a "K" is kept,
    // as a later test shows.
    EXPECT_EQ(FieldText(dm.mpInvest, "GET_DATE"), "103");
    EXPECT_EQ(FieldText(dm.mpInvest, "NEW_INVEST"), "N");
    dm.mpRehouseSum.First();
    // The sale is of year 104 and the file of year 105, so the amounts belong in the columns for
    // last year.
    EXPECT_EQ(FieldAmount(dm.mpRehouseSum, "PRE_HOUSE_AMT_lastYR"), 500_cur);
    EXPECT_EQ(FieldAmount(dm.mpRehouseSum, "AMT_lastYR"), 200_cur);
    dm.mpRehouse.First();
    EXPECT_EQ(FieldText(dm.mpRehouse, "ImcomSeqno"), "3");

    dm.mpBasicImcomTot.First();
    EXPECT_EQ(FieldAmount(dm.mpBasicImcomTot, "BASE_OVERSEA_PAIED"), 1234_cur);
    dm.mpSecuIncm.First();
    EXPECT_EQ(FieldText(dm.mpSecuIncm, "INCM_CODE0"), "1");
    // The record has a total of 0 and a loss of 300, and the loss is stored as a negative income.
    EXPECT_EQ(FieldAmount(dm.mpSecuIncm, "INCM_AMT"), -300_cur);
    // The name has 29 letters and 16 characters of two bytes, 61 bytes together. A cut at 60 would
    // fall inside the last character, so that one is left out whole: 29 + 30 = 59.
    EXPECT_EQ(Utf8Field(dm.mpSecuIncm, "LOSN"),
              std::string(29, 'A') + "台灣股份有限公司台灣股份有限公"); // 59 bytes: no half character
    dm.mpDedDlList.First();
    EXPECT_EQ(FieldAmount(dm.mpDedDlList, "DOWNLOAD_AMT"), 900_cur);
    dm.mpSurvey.First();
    EXPECT_EQ(Utf8Field(dm.mpSurvey, "OPINION"), "很好 用");

    // The notices of type 14 by kind and person.
    EXPECT_EQ(Texts(), (std::vector<std::string>{GetMessageText("Hint_Startup_status_Spous"),
                                                 GetMessageText("Hint_Startup_status")}));
    // This is the log entry for the type 21 record that names IDN; the load goes on after it.
    EXPECT_NE(ActionLog().find("讀取ZVR21資料: 地址名稱不明"), std::string::npos);
    EXPECT_NE(ActionLog().find("讀取資料成功"), std::string::npos);

    // The return is computed again: the persons and the totals of the loaded items.
    EXPECT_EQ(dm.mpAllDepnts.GetRecordCount(), 3);
    // The total is 600000 for the salary and three rentals of 100000. The 50 of the refused item
    // is not in it.
    dm.mpTestCalc.First();
    EXPECT_EQ(FieldAmount(dm.mpTestCalc, "chkIncm"), 900000_cur);
}

// The rules whose fields the computation after a load writes again, read
// record by record.
TEST_F(LoadFileTest, ReadersTakeTheirFieldsByTheRules) {
    TdmZVRMain& dm = *module;
    // Record is called for its effect: it fills the module's parser of that type, and its returned
    // text is not needed. ReadReturnRecord then takes the fields from the same parser, so the two
    // calls must stay together and in this order.
    auto read = [&](int type, FieldTexts fields) {
        Record(type, fields);
        ReadReturnRecord(*io, *io->RecordParser(type));
    };
    read(1, {{"YR", "105"},
             {"IDN", PayerIDN},
             {"SPOUS", "無名"},
             {"SPOUS_BIRTH", "070"},
             {"PAYER_PROC_DED", "5000"},
             {"SPOUS_PROC_DED", "6000"},
             {"PAYER_SALY_DED", "7"},
             {"COMU_LIN", "007"}});
    dm.mpBasic.First();
    EXPECT_EQ(FieldAmount(dm.mpBasic, "PAYER_DEP_PROP"), 5000_cur);
    EXPECT_EQ(FieldAmount(dm.mpBasic, "SPOUS_DEP_PROP"), 6000_cur);
    // Compare "000", which the household test expects to become empty: only a number other than
    // zero is kept.
    EXPECT_EQ(FieldText(dm.mpBasic, "COMU_LIN"), "7");
    EXPECT_EQ(Utf8Field(dm.mpBasic, "SPOUS"), "無名") << "kept without the spouse's ID";
    EXPECT_EQ(FieldText(dm.mpBasic, "SPOUS_BIRTH"), "70");
    EXPECT_EQ(io->FileYear, 105);

    // The first two texts go into the record, and the next three are expected in the set. Status 7
    // becomes "I" with the old status moved to INSTANT. Status 6 becomes 5 and loses its bank only
    // when the change flag is "Y", while status 4 ignores the flag.
    struct Payment {
        std::string stus, changed, wantStus, wantInstant, wantBank;
        int mode = LoginModeHousehold;
    };
    // A barcode return's general payment "1" stays; an internet return's "1" is the chip card's debit.
    for (const Payment& c :
         {Payment{"7", "", "I", "7", "B"}, Payment{"1", "", "I", "1", "B"}, Payment{"6", "Y", "5", "", ""},
          Payment{"6", "N", "6", "", "B"}, Payment{"4", "Y", "4", "", "B"},
          Payment{"1", "", "1", "", "B", LoginMode2D}}) {
        // The login mode is global and decides what status "1" means, so each case sets its own
        // and puts the former one back. The checks between are EXPECTs, which do not leave the
        // loop body when they fail.
        const int savedMode = LoginMode;
        LoginMode = c.mode;
        // Without this, First could land on the record of an earlier case.
        dm.mpUploadData.ClearRecords();
        read(2, {{"STUS", c.stus}, {"FlgChgPayStus", c.changed}, {"BANK_TP", "B"}, {"AMT", "1200"}});
        dm.mpUploadData.First();
        EXPECT_EQ(FieldText(dm.mpUploadData, "STUS"), c.wantStus) << c.stus << c.changed;
        EXPECT_EQ(FieldText(dm.mpUploadData, "INSTANT"), c.wantInstant) << c.stus << c.changed;
        EXPECT_EQ(FieldText(dm.mpUploadData, "BANK_TP"), c.wantBank) << c.stus << c.changed;
        EXPECT_EQ(FieldAmount(dm.mpUploadData, "AMT"), 1200_cur);
        LoginMode = savedMode;
    }

    read(8, {{"ITEM_A", "1000"}, {"ITEM_F", "60"}, {"ITEM_E_Calc", "77"}});
    dm.mpMainland.First();
    EXPECT_EQ(FieldAmount(dm.mpMainland, "Mainland_A"), 1000_cur);
    EXPECT_EQ(FieldAmount(dm.mpMainland, "Mainland_F"), 60_cur);
    EXPECT_EQ(FieldText(dm.mpMainland, "Mainland_E_Calc"), "77");

    read(15, {{"GENE_DED", "180000"}, {"DISAB_DED", "256000"}, {"EDU_DED", "25000"}});
    dm.mpDeductTotal.First();
    // The number of persons is worked out from the amount: 256000 counts as 2, which is 128000 for
    // each.
    EXPECT_EQ(FieldText(dm.mpDeductTotal, "DISAB_NO"), "2");
    EXPECT_EQ(FieldAmount(dm.mpDeductTotal, "COMMON"), 180000_cur);
    EXPECT_EQ(FieldAmount(dm.mpDeductTotal, "EDU"), 25000_cur);

    // The four records are read in another order than the one in which the set returns them, so
    // the expected columns below do not follow the order of these calls.
    read(18, {{"INCM_CN", "0"},
              {"INCM_FMT", "89D"},
              {"INCM_NO", "11"},
              {"INCM_SUB", "02"},
              {"INCOMSEQNO", "0003"}});
    read(18, {{"INCM_CN", "0"}, {"INCM_FMT", "89F"}, {"INCM_NO", "17"}, {"INCOMSEQNO", "0004"}});
    read(18, {{"INCM_CN", "0"}, {"INCM_FMT", "89A"}, {"INCM_NO", "01"}, {"MEMO", "備註"}});
    read(18, {{"INCM_CN", "9"}, {"INCM_FMT", "999"}, {"INCM_NO", "99"}});
    // The set keeps itself sorted by kind; an unknown code is added all the same.
    EXPECT_EQ(Column(dm.mpBasicImcom, "INCM_CODE0"), (std::vector<std::string>{"", "1", "4", "6"}));
    // Read down the columns, the second row is the 89A record, the third the 89D record with its
    // sub-code 02 and number 3, and the fourth the 89F record. That last one does not take over
    // its number 0004, and its memo becomes "0". The first row is the unknown code.
    EXPECT_EQ(Column(dm.mpBasicImcom, "INCM_CODE1"), (std::vector<std::string>{"0", "0", "1", "7"}));
    EXPECT_EQ(Column(dm.mpBasicImcom, "INCM_CODE2"), (std::vector<std::string>{"", "", "02", ""}));
    EXPECT_EQ(Column(dm.mpBasicImcom, "MEMO"), (std::vector<std::string>{"", "備註", "", "0"}));
    EXPECT_EQ(Column(dm.mpBasicImcom, "ImcomSeqno"), (std::vector<std::string>{"0", "0", "3", "0"}));

    // A type no return file holds.
    std::string unknown = Record(9);
    // The parser is still the one for type 9 and only the id differs, so the exception shows that
    // the reader goes by the record's own id and not by the parser it is handed.
    io->RecordParser(9)->SetFieldAsString("RecordID", "ZVR16");
    EXPECT_THROW(ReadReturnRecord(*io, *io->RecordParser(9)), EParsingRecordError);
}

TEST_F(LoadFileTest, AFileOfOneBasicRecordLoadsIt) {
    EnterCurrentReturn();
    // Neither the closing type 0 record nor any other is required for a load to succeed.
    ASSERT_TRUE(io->LoadFile(
        WriteFile("one.dat", Record(1, {{"YR", "105"}, {"TAX_PAYER", "王"}, {"IDN", PayerIDN}}))));
    module->mpBasic.First();
    EXPECT_EQ(Utf8Field(module->mpBasic, "TAX_PAYER"), "王");
    // The income entered before the load is gone even though the file has no income record to
    // replace it.
    EXPECT_EQ(module->mpIncom.GetRecordCount(), 0);
}

TEST_F(LoadFileTest, DeductionKindsAndSaleYearsChooseTheirFields) {
    TdmZVRMain& dm = *module;
    auto read = [&](int type, FieldTexts fields) {
        Record(type, fields);
        ReadReturnRecord(*io, *io->RecordParser(type));
    };
    // The first two members are put into the record and the others are expected in the set. The
    // remaining input is the same for each kind, so a difference in the result comes from the kind
    // alone.
    struct Deduction {
        std::string kind, landNo, wantNo, wantReg, wantHsn, wantAddress;
    };
    // Kind 07 keeps the whole number and the place codes. Kind 06 splits off the eighth character
    // and drops the codes. Kind 04 drops the number too, kind 03 keeps only number and address,
    // and kind 15 keeps the number but not the address.
    for (const Deduction& c : {Deduction{"07", "12345678", "12345678", "", "A", "台北市"},
                               Deduction{"06", "1234567Y", "1234567", "Y", "", "台北市"},
                               Deduction{"04", "12345678", "", "", "", "台北市"},
                               Deduction{"03", "12345678", "12345678", "", "", "台北市"},
                               Deduction{"15", "12345678", "12345678", "", "", ""}}) {
        dm.mpDeduct.ClearRecords();
        read(5, {{"DED_TP", c.kind},
                 {"LAND_NO", c.landNo},
                 {"LAND_HSN", "A"},
                 {"LAND_TOWN", "01"},
                 {"LAND_ADD", "台北市"},
                 {"FLG_NOTPROVE", "Y"}});
        dm.mpDeduct.First();
        EXPECT_EQ(FieldText(dm.mpDeduct, "LAND_NO"), c.wantNo) << c.kind;
        EXPECT_EQ(FieldText(dm.mpDeduct, "LAND_REG"), c.wantReg) << c.kind;
        EXPECT_EQ(FieldText(dm.mpDeduct, "LAND_HSN"), c.wantHsn) << c.kind;
        // The town code is kept or dropped together with LAND_HSN, so its expected value follows
        // from that one.
        EXPECT_EQ(FieldText(dm.mpDeduct, "LAND_TOWN"), c.wantHsn.empty() ? "" : "01") << c.kind;
        EXPECT_EQ(Utf8Field(dm.mpDeduct, "LAND_ADD"), c.wantAddress) << c.kind;
        EXPECT_EQ(FieldText(dm.mpDeduct, "FLG_NOTPROVE"), "Y") << c.kind;
    }
    dm.mpDeduct.ClearRecords();
    // Eight X stand where the recipient's number would be. They are removed and leave RECER_BAN
    // empty, but the name after them is still taken.
    read(5, {{"DED_TP", "16"}, {"LAND_ADD", "XXXXXXXX某協會"}});
    dm.mpDeduct.First();
    EXPECT_EQ(FieldText(dm.mpDeduct, "RECER_BAN"), "");
    EXPECT_EQ(Utf8Field(dm.mpDeduct, "RECER_NM"), "某協會");

    struct Sale {
        std::string year, suffix;
    };
    // Counted from year 105, a sale of 105 fills the plain columns, 104 those of last year and 103
    // those of the year before. A sale of 102 is too old for any of them; its suffix "none"
    // matches no column, so zero is expected in all three.
    for (const Sale& c : {Sale{"1050301", ""}, Sale{"1041231", "_lastYR"}, Sale{"1030101", "_last2YR"},
                          Sale{"1020101", "none"}}) {
        dm.mpRehouseSum.ClearRecords();
        read(7, {{"SALE_YR", c.year}, {"PRE_HOUSE_AMT", "500"}, {"PRE_AMT", "300"}, {"AMT", "200"}});
        dm.mpRehouseSum.First();
        for (const char* suffix : {"", "_lastYR", "_last2YR"}) {
            const Currency want = c.suffix == suffix ? 200_cur : Currency();
            EXPECT_EQ(FieldAmount(dm.mpRehouseSum, std::string("AMT") + suffix), want) << c.year << suffix;
        }
    }

    // Number 0 names an income item only for a sale of this year.
    struct Marked {
        std::string saleYear, rebuy;
    };
    // An earlier sale can mark an item when its number is not 0: in the household file the sale of
    // year 104 marks item 3. Here the item is numbered 0, so only the sale of year 105 may set the
    // mark.
    for (const Marked& c : {Marked{"1041231", "0"}, Marked{"1030101", "0"}, Marked{"1050301", "1"}}) {
        dm.mpIncom.ClearRecords();
        AppendRecord(dm.mpIncom,
                     {{"Seqno", "0"}, {"INCM_CODE0", "9"}, {"INCM_CODE1", "1"}, {"RebuyChk", "0"}});
        read(7, {{"SALE_YR", c.saleYear}, {"INCOMSEQNO", "0"}});
        EXPECT_EQ(Column(dm.mpIncom, "RebuyChk"), std::vector<std::string>{c.rebuy}) << c.saleYear;
    }

    read(6, {{"IDN", PayerIDN}, {"NEW_INVEST", "K"}, {"DED_ORDER", "001"}});
    dm.mpInvest.First();
    EXPECT_EQ(FieldText(dm.mpInvest, "NEW_INVEST"), "K");
    // An expense record without its rental item changes nothing.
    const auto before = ReturnSnapshot();
    read(9, {{"LOSN", "無此房屋001"}, {"DEPR", "100"}});
    EXPECT_EQ(ReturnSnapshot(), before);
}

// Damaged copies of a household file: each loads whole or leaves the return
// exactly as it was.
TEST_F(LoadFileTest, DamagedCopiesNeverLoadHalf) {
    EnterCurrentReturn();
    const auto before = ReturnSnapshot();
    const std::string household = HouseholdFile();
    // The fixed seed repeats the same damage in each run, so the round number in a failure message
    // is enough to find the case again.
    std::mt19937 random(25);
    int refused = 0;
    for (int round = 0; round < 120; ++round) {
        std::string bytes = household;
        // The first eight bytes, the id and year of the first record, are left alone. Otherwise
        // many copies would be refused for their year before a single record was read.
        const size_t at = 8 + random() % (bytes.size() - 8);
        switch (round % 3) {
        case 0:
            bytes.resize(at);
            break; // cut anywhere
        case 1:
            // The new byte may equal the old one or fall into plain text, so a copy of this kind
            // can well load.
            bytes[at] = static_cast<char>(random());
            break; // one byte changed
        default:
            bytes.insert(at, std::string(1 + random() % 7, 'Z')); // bytes slipped in
        }
        ui->messages.clear();
        if (io->LoadFile(WriteFile("damaged.dat", bytes))) {
            // A successful load has replaced the return, and the next round compares with the
            // first snapshot again, so that state has to be put back.
            EnterCurrentReturnAgain(before);
            continue;
        }
        ++refused;
        EXPECT_EQ(ReturnSnapshot(), before) << "round " << round;
    }
    // More than half of the 120 rounds must be refused; otherwise the comparison above would have
    // been made too rarely to mean much.
    EXPECT_GT(refused, 60);
}

// The data module's file operations read real return files through the module.
TEST_F(LoadFileTest, OpeningASavedReturnFileLoadsItThroughTheModule) {
    EnterCurrentReturn();
    const std::string stream = HouseholdFile();
    const std::string sealed = SealReturnFile(stream, "abc12345", ReturnFileTrailer(105, Now(), "X"));
    // The answer is queued before the call because opening the sealed file asks for its password,
    // which must be the one it was sealed with.
    ui->passwordAnswers = {std::string("abc12345")};
    ASSERT_TRUE(OpenReturnFile(*module, WriteFile("saved.NTW", sealed)));
    module->mpBasic.First();
    EXPECT_EQ(Utf8Field(module->mpBasic, "TAX_PAYER"), "王大明");
    // The same four items as in the direct load of this household: the unknown code is left out on
    // this way too.
    EXPECT_EQ(module->mpIncom.GetRecordCount(), 4);
    EXPECT_TRUE(std::filesystem::is_empty(program / "temp")) << "the plain stream is removed after the load";
}

TEST(PhoneTextTest, SplitsAreaNumberAndExtension) {
    struct Case {
        std::string text, area, number, extension;
    };
    // The area is what stands before the first dash, so later dashes stay in the number, and
    // without a dash it is empty. The extension follows the hash sign and may stand alone. Numbers
    // are cut to 50 characters and extensions to 20.
    const Case cases[] = {
        {"02-23456789#123", "02", "23456789", "123"},
        {"0912345678", "", "0912345678", ""},
        {"02-2345-6789", "02", "2345-6789", ""},
        {"#9", "", "", "9"},
        {"", "", "", ""},
        {"1-" + std::string(60, '5'), "1", std::string(50, '5'), ""},
        {"1#" + std::string(30, '7'), "", "1", std::string(20, '7')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PhoneAreaCode(c.text), c.area) << c.text;
        EXPECT_EQ(PhoneNumber(c.text), c.number) << c.text;
        EXPECT_EQ(PhoneExtension(c.text), c.extension) << c.text;
    }
}

TEST_F(LoadFileTest, FailuresLeaveTheReturnAsItWas) {
    EnterCurrentReturn();
    const auto before = ReturnSnapshot();
    const std::string household = HouseholdFile();
    const std::string basic = Record(1, {{"YR", "105"}, {"TAX_PAYER", "王大明"}, {"IDN", PayerIDN}});
    std::string unknown = Record(8);
    // The new id is as long as the old one, so the record keeps its length and only its type is
    // unknown.
    unknown.replace(0, 5, "ZVR16");

    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> messages; // after the year or format error
        const char* logLine;
    };
    const std::string formatError = "讀取資料失敗：檔案格式有誤!!";
    // The details show the basic record, the one before the record that fails. Its text is
    // converted because the message is compared as UTF-8 while the file is CP950; the length
    // counts the bytes of the file.
    const std::string basicDetails = "資料內容：[" + Cp950ToUtf8(basic) + "]\r資料長度：670";
    // The unknown record is filled up from 117 to 670 bytes, the length of a type 1 record, by
    // adding 553 blanks. The refusal then comes from the type and not from a record that ends too
    // early.
    const Case cases[] = {
        {"unknown type",
         basic + unknown + std::string(670 - unknown.size(), ' ') + Record(0),
         {formatError, basicDetails},
         "讀取資料失敗1"},
        {"cut tail", household.substr(0, household.size() - 10), {formatError}, "讀取資料失敗1"},
    };
    for (const Case& c : cases) {
        ui->messages.clear();
        // This answers the first message by asking for the details, which is what brings up the
        // second one.
        ui->messageAnswers = {mrYes};
        const std::string path = WriteFile("bad.dat", c.bytes);
        EXPECT_FALSE(io->LoadFile(path)) << c.what;
        std::vector<std::string> shown = Messages();
        ASSERT_FALSE(shown.empty()) << c.what;
        EXPECT_EQ(shown[0], c.messages[0]) << c.what;
        // For the cut file only the first message is fixed here, since its case lists no details.
        if (c.messages.size() > 1) {
            ASSERT_EQ(shown.size(), 2u) << c.what;
            EXPECT_EQ(shown[1], c.messages[1]) << c.what;
        }
        EXPECT_EQ(ui->messages[0].captions, (std::vector<std::string>{"詳細訊息", "確定"}));
        EXPECT_NE(ActionLog().find(c.logLine), std::string::npos) << c.what;
        EXPECT_EQ(ReturnSnapshot(), before) << c.what;
        EXPECT_FALSE(FileLoaded);
    }

    // Years other than 105 and 87.
    ui->messages.clear();
    // Only the id and the year are exchanged, so the remaining records are good and the refusal
    // comes from the year.
    std::string path104 = WriteFile("y104.dat", "ZVR01104" + household.substr(8));
    EXPECT_FALSE(io->LoadFile(path104));
    EXPECT_EQ(Messages(),
              std::vector<std::string>{FormatMessageText("Error_IO_LoadFile_ErrorYR", {path104})});
    // Year 104 gets the same message as year 99 but not this log entry. The check has to stand
    // before the load of year 99, which writes it.
    EXPECT_EQ(ActionLog().find("讀取資料失敗3"), std::string::npos);
    ui->messages.clear();
    std::string path99 = WriteFile("y99.dat", "ZVR01099" + household.substr(8));
    EXPECT_FALSE(io->LoadFile(path99));
    EXPECT_EQ(Messages(), std::vector<std::string>{FormatMessageText("Error_IO_LoadFile_ErrorYR", {path99})});
    EXPECT_NE(ActionLog().find("讀取資料失敗3：非有效年度之資料!!"), std::string::npos);
    // The year is remembered even though the file is refused. It is a global and not part of the
    // snapshot, which must be unchanged.
    EXPECT_EQ(LoadedFileYear, 99);
    EXPECT_EQ(ReturnSnapshot(), before);

    // An exception inside a reader (here: a set the load does not open, left
    // closed): the details show the record it handled.
    module->mpMainland.Close();
    // Closing the set alters the snapshot, so the one taken at the start can no longer serve for
    // the comparison.
    const auto withClosedSet = ReturnSnapshot();
    ui->messages.clear();
    ui->messageAnswers = {mrYes};
    EXPECT_FALSE(io->LoadFile(WriteFile("household.dat", household)));
    // The record is cut out of the file by its id and its length of 117 bytes. The details must
    // show this record, the one being handled when the exception came, and not the one before it
    // as with an unknown type.
    const std::string mainland = household.substr(household.find("ZVR08"), 117);
    EXPECT_EQ(Messages(), (std::vector<std::string>{formatError, "資料內容：[" + Cp950ToUtf8(mainland) +
                                                                     "]\r資料長度：117"}));
    // The log tells the causes apart: 1 for a format error, 2 for an exception inside a reader,
    // and 3 for the year.
    EXPECT_NE(ActionLog().find("讀取資料失敗2: "), std::string::npos);
    EXPECT_EQ(ReturnSnapshot(), withClosedSet);
    EXPECT_FALSE(FileLoaded);

    // A file that cannot be opened raises before anything changes.
    EXPECT_THROW(io->LoadFile((files / "missing.dat").string()), EFOpenError);
    EXPECT_EQ(ReturnSnapshot(), withClosedSet);
}

} // namespace
