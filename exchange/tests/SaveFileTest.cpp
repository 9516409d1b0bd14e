/*
 * Saves return data through io, cuts the written bytes back into typed records and checks their
 * order, count and fields. The fixture fills the module's record sets, and its helpers lead from a
 * save to a single trimmed field. Expected texts are UTF-8 while the records hold CP950, so fields
 * are converted before they are compared. Other tests compare whole files with golden files, load
 * saved files back, make a save fail half-way and measure how its reading of income items grows.
 * Login mode and several counters and lists are globals, so the fixture sets them before each
 * test.
 */
#include "ZVRIOFixture.h"
#include "helpers/UploadChecks.h"
#include "helpers/VerCtrls.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "platform/OSInfo.h"
#include "returndata/CalcDriver.h"
#include "returndata/ReturnFileOps.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

const std::string PayerIDN = "A123456789";
const std::string SpouseIDN = "B223456789";
const std::string Child1IDN = "C123456789";
const std::string Child2IDN = "D123456789";

// One record of a written file: its type and bytes.
struct Written {
    int type;
    // The raw bytes, still in CP950 and with their padding.
    std::string bytes;
};

class SaveFileTest : public ZVRIOFixture {
protected:
    // Globals left by another test would change what is saved or loaded, so each test starts from
    // these values.
    SaveFileTest() {
        LoginMode = LoginModeCitizenCard;
        DownloadIncomeCount = 0;
        AttachDocFlag.clear();
        ImportSkipDedTypes.clear();
        LastIncomSeqno = 0;
    }
    // The two counters are not touched here; the constructor sets them to zero for the next test
    // of this fixture.
    ~SaveFileTest() override {
        LoginMode = LoginModeInternet;
        ImportSkipDedTypes.clear();
        AttachDocFlag.clear();
    }

    // A failed save is reported but does not stop the test. The bytes are read while the memory
    // file still exists, because it goes away on return.
    std::string Save(bool upload = false) {
        TMemoryFile work;
        EXPECT_TRUE(io->SaveFile(work.Path(), upload));
        return ReadFileBytes(work.Path());
    }

    // The records of a file, cut by the lengths of their types.
    std::vector<Written> Split(const std::string& bytes) {
        std::vector<Written> records;
        size_t at = 0;
        while (at < bytes.size()) {
            // The first five bytes of a record tell its type, and the type gives the length, so
            // there is no separator to look for.
            const int type = ReturnRecordType(bytes.substr(at, 5));
            EXPECT_GE(type, 0) << "at " << at;
            // Without a type there is no length to move on by. The records cut so far are
            // returned.
            if (type < 0)
                break;
            const size_t length = ReturnRecordLength(type);
            // A last record that is cut short is kept with the bytes it has, as substr stops at
            // the end; the step below then passes the end and closes the loop.
            records.push_back({type, bytes.substr(at, length)});
            at += length;
        }
        return records;
    }
    std::vector<int> Types(const std::string& bytes) {
        std::vector<int> types;
        for (const Written& r : Split(bytes))
            types.push_back(r.type);
        return types;
    }
    // The n-th record of the type (0 first).
    std::string RecordOf(const std::string& bytes, int type, int n = 0) {
        // The counter goes down only on records of the wanted type, because the type is tested
        // first. For n = 1 the first match lowers it to 0 and the second is returned.
        for (const Written& r : Split(bytes))
            if (r.type == type && n-- == 0)
                return r.bytes;
        // Empty means there is no such record, which FieldOf turns into a text of its own.
        return {};
    }
    // A field of a written record, trimmed, in UTF-8.
    std::string FieldOf(const std::string& record, const char* field) {
        // Keeps a missing record apart from an empty field, so an expected "" cannot pass when the
        // record was never written.
        if (record.empty())
            return "(no record)";
        // The parser belongs to io and is used again for the next record of the type, so the value
        // is copied out as a string before returning.
        TRecordParsing& parser = *io->RecordParser(ReturnRecordType(record.substr(0, 5)));
        parser.SetPlainText(record);
        return Cp950ToUtf8(std::string(TrimBlanks(parser.GetFieldAsString(field))));
    }
    // Splits the whole file on each call. The last argument picks the record among those of the
    // same type, counted from 0.
    std::string Field(const std::string& bytes, int type, const char* field, int n = 0) {
        return FieldOf(RecordOf(bytes, type, n), field);
    }

    // Items added without a number all get Seqno "1", so pass one where a test has to tell them
    // apart.
    void Income(const std::string& idn, const std::string& code0, const std::string& code1,
                const std::string& amount, const std::string& losn = "", const std::string& seqno = "1") {
        AppendRecord(module->mpIncom, {{"IDN", idn},
                                       {"INCM_CODE0", code0},
                                       {"INCM_CODE1", code1},
                                       {"INCM_AMT", amount},
                                       {"LOSN", losn},
                                       {"BAN", "12345678"},
                                       {"Seqno", seqno}});
    }

    // The household of the tests: taxpayer, spouse, two dependants, and
    // items of every kind the file carries.
    void EnterFullHousehold() {
        // The order and values of these entries are part of the expectations: tests address
        // records by their place, and the golden household files hold the same data. A change here
        // has to be carried through to both.
        Person payer{"A", "王大明", PayerIDN, "065"};
        Person spouse{"B", "林美麗", SpouseIDN, "067"};
        EnterHousehold(*module, payer, &spouse,
                       {{"1", "王小明", Child1IDN, "095"}, {"1", "王小華", Child2IDN, "098"}});
        SetSingle(module->mpBasic, {{"HSN", "A"}, {"TEL_D1", "02"}, {"TEL_D2", "23456789"}, {"TEL_D3", "12"}});
        Income(PayerIDN, "1", "1", "150000", "公司甲", "1");
        Income(PayerIDN, "2", "1", "30000", "銀行", "2");
        // Two rentals of the same owner and code, for the numbering added to LOSN.
        Income(SpouseIDN, "5", "2", "100000", "房屋一", "3");
        Income(SpouseIDN, "5", "2", "120000", "房屋二", "4");
        AppendRecord(module->mpDeduct, {{"DED_TP", "6"}, {"IDN", PayerIDN}, {"AMT", "2000"},
                                        {"LAND_NO", "1234567"}, {"LAND_REG", "A"}});
        AppendRecord(module->mpDeduct, {{"DED_TP", "7"}, {"IDN", PayerIDN}, {"AMT", "3000"},
                                        {"LAND_ADD", "台北市"}, {"LAND_HSN", "A"}});
        AppendRecord(module->mpDeduct, {{"DED_TP", "15"}, {"IDN", PayerIDN}, {"AMT", "1000"},
                                        {"RECER_BAN", "1234"}, {"RECER_NM", "某基金會"}});
        AppendRecord(module->mpInvest, {{"IDN", PayerIDN}, {"CO", "公司"}, {"GET_DATE", "104"},
                                        {"NEW_INVEST", "N"}});
        AppendRecord(module->mpRehouse, {{"SALE_YR", "1040501"}, {"SALE_PRICE", "9000000"}, {"ImcomSeqno", "0"}});
        AppendRecord(module->mpBasicImcom, {{"IDN", PayerIDN}, {"INCM_CODE0", "1"}, {"INCM_AMT", "700"},
                                            {"ImcomSeqno", "0"}});
        // The taxpayer's two items stand on either side of the spouse's, so the summaries have to
        // gather them by person and not by neighbouring records. The negative amount gives the
        // loss case.
        for (const auto& [idn, amount] : {std::pair{PayerIDN, "1000"}, std::pair{SpouseIDN, "-500"},
                                          std::pair{PayerIDN, "200"}})
            AppendRecord(module->mpSecuIncm, {{"IDN", idn}, {"INCM_CODE0", "1"}, {"INCM_CODE1", "1"},
                                              {"INCM_AMT", amount}, {"LOSN", "股票"}});
        AppendRecord(module->mpDedDlList, {{"DED_TP", "02"}, {"IDN", PayerIDN}, {"DOWNLOAD_AMT", "900"}});
        SetSingle(module->mpSurvey, {{"LEVEL", "5"}, {"OPINION", "很好"}});
        // Runs before the repurchase sums are set, so the values entered below are the ones a
        // following save finds. The 9 in the field without suffix is there to show that a sale of
        // year 104 does not use it.
        RecalculateFully(*module);
        // What the computation keeps of earlier years' sales.
        SetSingle(module->mpRehouseSum, {{"PRE_HOUSE_AMT_lastYR", "500"}, {"PRE_AMT_lastYR", "300"},
                                         {"AMT_lastYR", "200"}, {"PRE_HOUSE_AMT", "9"}});

    }
};

// The golden file of the tests' data folder with the trailer of this build:
// its version flags and parts, the program file's time and the system text.
std::string Golden(const std::string& name, const TVersionControl& version) {
    std::string bytes = ReadFileBytes(std::string(ZVR_TEST_DATA) + "/" + name);
    constexpr size_t TrailerLength = 106;
    // Reported, then returned early: the unsigned subtraction below would wrap for a file shorter
    // than the trailer.
    EXPECT_GE(bytes.size(), TrailerLength);
    if (bytes.size() < TrailerLength)
        return bytes;
    const size_t trailer = bytes.size() - TrailerLength;
    std::string build;
    // The flags are written in this order, not by number, so the first letter belongs to flag 3.
    for (int flag : {3, 0, 2, 1})
        build += version.HasFileFlag(flag) ? 'Y' : 'N';
    char parts[32];
    std::snprintf(parts, sizeof parts, "%03d.%03d.%03d.%03d", version.GetVersionPart(0), version.GetVersionPart(1),
                  version.GetVersionPart(2), version.GetVersionPart(3));
    build += parts;
    struct stat info {};
    std::tm local{};
    char time[16] = "";
    // The link leads to the running test program, so its modification time is used, in local time.
    // If it can't be read, the text stays empty and blanks take its place.
    if (::stat("/proc/self/exe", &info) == 0 && ::localtime_r(&info.st_mtime, &local))
        std::strftime(time, sizeof time, "%Y%m%d%H%M%S", &local);
    build += time;
    // Four flags, 15 characters of version and 14 digits of time make 33. The fixed width keeps
    // the bytes behind it in place.
    build.resize(33, ' ');
    // Covers bytes 10 to 42 of the trailer. The system text starts at 44, so byte 43 stays as the
    // golden file has it.
    bytes.replace(trailer + 10, build.size(), build);
    // Cut to 15 characters and filled with blanks when shorter, so the replacement never changes
    // the file's length.
    std::string system = GetOSVersionText(0).substr(0, 15);
    system.resize(15, ' ');
    bytes.replace(trailer + 44, system.size(), system);
    return bytes;
}

// The written file equals the golden file byte for byte; a difference is
// shown record by record, and the written file is kept beside the tests.
void ExpectGolden(const std::string& written, const std::string& name, const TVersionControl& version) {
    const std::string golden = Golden(name, version);
    if (written == golden)
        return;
    WriteFileAtomically((std::filesystem::current_path() / (name + ".written")).string(), written);
    size_t at = 0;
    // The cuts follow the golden file's records. An extra or missing record in the written file
    // therefore shifts what comes after it, and the first difference shown is the one to look at.
    while (at < golden.size() && at < written.size()) {
        const int type = ReturnRecordType(golden.substr(at, 5));
        // Where the golden bytes show no known type, the whole rest is compared as one piece,
        // which also ends the loop.
        const size_t length = type < 0 ? golden.size() - at : ReturnRecordLength(type);
        EXPECT_EQ(Cp950ToUtf8(written.substr(at, length)), Cp950ToUtf8(golden.substr(at, length)))
            << name << ": record at " << at;
        at += length;
    }
    // The loop ends with the shorter file, so a surplus at the end of either one is caught only
    // here.
    EXPECT_EQ(written.size(), golden.size()) << name;
}

TEST_F(SaveFileTest, AnEmptyReturnIsWrittenAsItsGoldenFile) {
    RecalculateFully(*module);
    ExpectGolden(Save(), "golden_empty.dat", module->verMain);
}

TEST_F(SaveFileTest, AHouseholdIsWrittenAsItsGoldenFiles) {
    EnterFullHousehold();
    // Both golden files come from the same record sets. The card data is entered before both
    // saves, so the first also shows that an ordinary save is written with it present.
    SetSingle(module->mpCreditCard, {{"IDN", PayerIDN}, {"CARD_NO", "4311123412341234"}, {"VALID_DATE", "1228"},
                                     {"TAX_NO", "T01"}, {"AMOUNT", "5000"}, {"AUTHORIZE", "123456"},
                                     {"AUTH_DATE", "1060501"}, {"CityID", "A"}, {"TownID", "01"}, {"OrgID", "2"}});
    SetSingle(module->mpFCard, {{"TxnNo", "T1"}, {"PaymentType", "1"}, {"LastStan", "000123"},
                                {"TaxMonth", "10605"}, {"CityID", "A"}, {"OrgID", "2"}, {"TownID", "01"},
                                {"IdnBan", PayerIDN}, {"PayedAmount", "5000"}, {"TxnAmount", "5000"},
                                {"RCode", "0"}, {"PaymentDeadline", "1060531"}, {"VER", "1"}});
    ExpectGolden(Save(), "golden_household.dat", module->verMain);
    ExpectGolden(Save(true), "golden_household_upload.dat", module->verMain);
}

TEST_F(SaveFileTest, AnEmptyReturnWritesTheOneRecordTypesAndCountsThem) {
    RecalculateFully(*module);
    const std::string file = Save();
    // Record types in file order, with type 0 as the last record and type 21 written twice.
    EXPECT_EQ(Types(file), (std::vector<int>{1, 2, 8, 10, 11, 12, 15, 17, 20, 21, 21, 22, 26, 27, 28, 29, 30, 0}));
    // The count includes the closing record itself: the list above has 18 entries.
    EXPECT_EQ(Field(file, 0, "zvrCount"), "18");
    EXPECT_EQ(Field(file, 0, "FILE_YR"), "2017");
    EXPECT_EQ(Field(file, 0, "FILE_TP"), "I");
    EXPECT_EQ(Field(file, 0, "OS_TP"), "W");
    EXPECT_EQ(Field(file, 0, "saveMode"), "N");
    EXPECT_EQ(Field(file, 0, "STOCK_MK1"), "1");
    EXPECT_EQ(Field(file, 1, "YR"), "105");
    // The separators are written even when the three parts of the telephone number are empty.
    EXPECT_EQ(Field(file, 1, "TEL_D"), "-#");
    EXPECT_EQ(Field(file, 21, "ADDRNAME", 0), "ADDR");
    EXPECT_EQ(Field(file, 21, "ADDRNAME", 1), "COMU");
    EXPECT_EQ(Field(file, 17, "INS_PAYMENT"), "0");
    // A NUL byte would mean that part of a record was never filled with a value or blanks.
    EXPECT_EQ(file.find('\0'), std::string::npos) << "every record is filled to its length";
    EXPECT_EQ(Save(true), file) << "without card payments the upload copy is the same";
}

TEST_F(SaveFileTest, AHouseholdIsWrittenByTheFieldRules) {
    EnterFullHousehold();
    const std::string file = Save();
    // Entries of one type stand together: two dependants, four income items, three deductions, and
    // three securities followed by two summaries. With the closing record there are 40, as
    // zvrCount says.
    EXPECT_EQ(Types(file), (std::vector<int>{1, 2, 3, 3, 4, 4, 4, 4, 5, 5, 5, 6, 7, 8, 9, 9, 10, 11, 12, 15, 17, 18,
                                             18, 20, 21, 21, 22, 23, 23, 23, 24, 24, 26, 27, 28, 29, 30, 31, 98, 0}))
        << "the computation adds a basic-tax item of the investment";
    EXPECT_EQ(Field(file, 0, "zvrCount"), "40");
    EXPECT_EQ(Field(file, 1, "PAYER_SALY_AMT"), "150000");
    EXPECT_EQ(Field(file, 1, "PAYER_SALY_DED"), "128000");
    // The spouse has only rentals, so no salary is written for her.
    EXPECT_EQ(Field(file, 1, "SPOUS_SALY_AMT"), "0");
    EXPECT_EQ(Field(file, 1, "PAYER_SAVING_AMT"), "30000");
    EXPECT_EQ(Field(file, 1, "TEL_D"), "02-23456789#12");
    // The taxpayer's salary of 150000 and savings of 30000 added together.
    EXPECT_EQ(Field(file, 1, "FLG_TPS_INCM_T"), "180000");
    // The mark was left empty on entry and is written as N.
    EXPECT_EQ(Field(file, 3, "DEP_DISAB"), "N");
    EXPECT_EQ(Field(file, 3, "IDN", 1), Child2IDN);
    // The rentals numbered in both record types.
    EXPECT_EQ(Field(file, 4, "LOSN", 2), "房屋一000");
    EXPECT_EQ(Field(file, 4, "LOSN", 3), "房屋二001");
    EXPECT_EQ(Field(file, 4, "LOSN", 0), "公司甲");
    EXPECT_EQ(Field(file, 9, "LOSN", 0), "房屋一000");
    EXPECT_EQ(Field(file, 9, "LOSN", 1), "房屋二001");
    // Deductions by kind.
    EXPECT_EQ(Field(file, 5, "DED_TP", 0), "06");
    // The register kind follows the seven characters of the number: 1234567 and A.
    EXPECT_EQ(Field(file, 5, "LAND_NO", 0), "1234567A");
    EXPECT_EQ(Field(file, 5, "LAND_HSN", 0), "");
    EXPECT_EQ(Field(file, 5, "LAND_HSN", 1), "A");
    EXPECT_EQ(Field(file, 5, "LAND_ADD", 1), "台北市");
    // For kind 15 the receiver's number and name share the address field. The number is filled
    // with X to eight places, so 1234 becomes 1234XXXX before the name.
    EXPECT_EQ(Field(file, 5, "LAND_ADD", 2), "1234XXXX某基金會");
    EXPECT_EQ(Field(file, 5, "FLG_NOTPROVE", 2), "N");
    // Credits.
    EXPECT_EQ(Field(file, 6, "GET_DATE"), "1040101");
    EXPECT_EQ(Field(file, 6, "NEW_INVEST"), "");
    // The investment was entered with an ID only, so the name has to come from the household.
    EXPECT_EQ(Field(file, 6, "NM"), "王大明");
    EXPECT_EQ(Field(file, 6, "DED_ORDER"), "1");
    // The sale is of year 104, so it takes the amounts entered with the suffix _lastYR: 500 and
    // 200.
    EXPECT_EQ(Field(file, 7, "PRE_HOUSE_AMT"), "500");
    EXPECT_EQ(Field(file, 7, "AMT"), "200");
    // Securities: a loss, and one summary per person, taxpayer first.
    EXPECT_EQ(Field(file, 23, "SEQNO", 1), "1");
    EXPECT_EQ(Field(file, 23, "INCM_TOT", 1), "0");
    EXPECT_EQ(Field(file, 23, "INCM_LOSS_AMT", 1), "500");
    EXPECT_EQ(Field(file, 23, "INCM_LOSS_AMT", 0), "0");
    EXPECT_EQ(Field(file, 24, "IDN", 0), PayerIDN);
    EXPECT_EQ(Field(file, 24, "SEQNO", 0), "0");
    EXPECT_EQ(Field(file, 24, "IDN", 1), SpouseIDN);
    // The amount of the basic-tax item entered with code 1.
    EXPECT_EQ(Field(file, 17, "INS_PAYMENT"), "700");
    EXPECT_EQ(Field(file, 31, "DOWNLOAD_AMT"), "900");
    EXPECT_EQ(Field(file, 98, "LEVEL"), "5");
    EXPECT_EQ(Field(file, 20, "IDN", 0), PayerIDN);
}

TEST_F(SaveFileTest, TheUploadCopyAloneCarriesTheCardPayments) {
    EnterFullHousehold();
    SetSingle(module->mpCreditCard, {{"IDN", PayerIDN}, {"CARD_NO", "4311123412341234"}, {"AUTHORIZE", "123456"},
                                     {"CityID", "A"}, {"TownID", "01"}, {"OrgID", "2"}});
    SetSingle(module->mpFCard, {{"TxnNo", "T1"}});
    const std::vector<int> save = Types(Save());
    const std::string upload = Save(true);
    std::vector<int> expected = save;
    // Both payment records go in just before the last record, since type 0 must stay at the end.
    expected.insert(expected.end() - 1, {13, 19});
    EXPECT_EQ(Types(upload), expected);
    // City, town and office joined: A, 01 and 2.
    EXPECT_EQ(Field(upload, 13, "CITY_CODE"), "A012");
    // Two more than in the ordinary save, so the count is made from what was really written.
    EXPECT_EQ(Field(upload, 0, "zvrCount"), std::to_string(expected.size()));
}

TEST_F(SaveFileTest, SavingsDeductionsFollowTheCalculationWay) {
    Person payer{"A", "P", PayerIDN, "065"};
    Person spouse{"B", "S", SpouseIDN, "067"};
    EnterHousehold(*module, payer, &spouse, {{"1", "C", Child1IDN, "095"}});
    Income(PayerIDN, "2", "1", "300000");
    Income(SpouseIDN, "2", "1", "10000");
    Income(Child1IDN, "2", "1", "5000");
    // Computed once, before the loop. The cases then overwrite the chosen way and two of its
    // figures, and no computation runs between that and the save.
    RecalculateFully(*module);
    struct Case {
        const char* way;
        const char *payerDed, *spouseDed, *dependantDed;
    };
    // 777 and 888 occur nowhere else in the data, so they show which figure was taken. Way D gives
    // the spouse d5, way E gives the taxpayer e5, and any other figure comes from the items:
    // 270000 of the taxpayer's 300000, or the full 10000 and 5000.
    for (const Case& c : {Case{"D", "270000", "777", "0"}, Case{"E", "888", "10000", "5000"},
                          Case{"X", "270000", "0", "0"}}) {
        SetSingle(module->mpTestCalc, {{"CALC_TP", c.way}, {"d5", "777"}, {"e5", "888"}});
        const std::string file = Save();
        // The income amounts stay the same whichever way is chosen; only the deductions follow it.
        EXPECT_EQ(Field(file, 1, "PAYER_SAVING_AMT"), "300000") << c.way;
        EXPECT_EQ(Field(file, 1, "PAYER_SAVING_DED"), c.payerDed) << c.way;
        EXPECT_EQ(Field(file, 1, "SPOUS_SAVING_DED"), c.spouseDed) << c.way;
        EXPECT_EQ(Field(file, 3, "SAVING_AMT"), "5000") << c.way;
        EXPECT_EQ(Field(file, 3, "SAVING_DED"), c.dependantDed) << c.way;
    }
}

TEST_F(SaveFileTest, PaymentKindsChooseThePayerAndRefundFields) {
    Person payer{"A", "王大明", PayerIDN, "065"};
    EnterHousehold(*module, payer, nullptr, {});
    SetSingle(module->mpCreditCard, {{"CARD_NO", "4311123412341234"}, {"AUTHORIZE", "AB1234"}});
    // The first line holds what is entered, the rest what the record must contain.
    struct Case {
        const char *stus, *instant, *refStus;
        const char *written, *nm, *idn, *bank, *acct, *payback;
    };
    const Case cases[] = {
        {"2", "", "", "2", "王大明", PayerIDN.c_str(), "004", "111", ""},
        {"4", "", "", "4", "王大明", PayerIDN.c_str(), "004", "111", ""},
        {"5", "", "", "5", "王大明", PayerIDN.c_str(), "AB1234", "11123412341234", "999"},
        {"6", "", "", "6", "", "", "", "", "999"},
        {"6", "", "3", "6", "", "", "", "", ""},
        {"I", "7", "", "7", "王大明", PayerIDN.c_str(), "", "", ""},
        {"I", "1", "", "1", "", "", "", "", "999"},
        {"3", "", "", "3", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        // Each case enters every field, so nothing is left over from the case before. Bank and
        // account are filled in all of them, which means a blank in the file was left out on
        // purpose by kind.
        SetSingle(module->mpUploadData, {{"STUS", c.stus}, {"INSTANT", c.instant}, {"REF_STUS", c.refStus},
                                         {"IDN", PayerIDN}, {"BANK_TP", "B"}, {"BANK", "004"},
                                         {"ACCT_NO", "111"}, {"PAYBACK_ACCT_NO", "999"}});
        const std::string file = Save();
        // Joins the inputs to name the failing case, for example "63" for kind 6 with REF_STUS 3.
        const std::string label = std::string(c.stus) + c.instant + c.refStus;
        EXPECT_EQ(Field(file, 2, "STUS"), c.written) << label;
        EXPECT_EQ(Field(file, 2, "NM"), c.nm) << label;
        EXPECT_EQ(Field(file, 2, "IDN"), c.idn) << label;
        EXPECT_EQ(Field(file, 2, "BANK"), c.bank) << label;
        EXPECT_EQ(Field(file, 2, "ACCT_NO"), c.acct) << label;
        EXPECT_EQ(Field(file, 2, "PAYBACK_ACCT_NO"), c.payback) << label;
    }
}

TEST_F(SaveFileTest, FieldsNeverCarryTheValuesOfAnEarlierRecord) {
    Person payer{"A", "P", PayerIDN, "065"};
    EnterHousehold(*module, payer, nullptr, {});
    const std::string place(98, 'x');
    Income(PayerIDN, "5", "2", "100", place);
    RecalculateFully(*module);
    // Two sales are needed: the first has amounts to write, the second has none and would show any
    // value left in a record used again.
    AppendRecord(module->mpRehouse, {{"SALE_YR", "1050101"}});
    AppendRecord(module->mpRehouse, {{"SALE_YR", "1020101"}});
    SetSingle(module->mpRehouseSum, {{"PRE_HOUSE_AMT", "500"}, {"PRE_AMT", "300"}, {"AMT", "200"}});
    const std::string file = Save();
    // The order in which the two sales are written is not assumed. This finds the place of the 105
    // sale, and 1 minus it is the other one.
    const int sale105 = Field(file, 7, "SALE_YR", 0) == "1050101" ? 0 : 1;
    EXPECT_EQ(Field(file, 7, "AMT", sale105), "200");
    EXPECT_EQ(Field(file, 7, "SALE_YR", 1 - sale105), "1020101");
    for (const char* field : {"PRE_HOUSE_AMT", "PRE_AMT", "AMT"})
        EXPECT_EQ(Field(file, 7, field, 1 - sale105), "") << field;
    // The text is cut to 97 characters to leave room for the rental number, 100 in all. Cutting
    // after the number was added would lose part of it.
    EXPECT_EQ(Field(file, 4, "LOSN"), std::string(97, 'x') + "000");
}

TEST_F(SaveFileTest, AKindSixDeductionKeepsItsRegisterKindInTheEighthByte) {
    struct Case {
        std::string landNo, reg, written;
    };
    // The number fills the first seven bytes and the register kind is the eighth: "1" and Y need
    // six blanks between them, and an empty number needs seven before N. Without a register kind
    // only the number is written.
    for (const Case& c : {Case{"1050301", "Y", "1050301Y"}, Case{"1", "Y", "1      Y"},
                          Case{"", "N", "       N"}, Case{"105", "", "105"}}) {
        // Emptied for each case, so record 5 at place 0 is the one entered here.
        module->ClearAllRecords();
        EnterHousehold(*module, {"A", "王大明", PayerIDN, "065"}, nullptr, {});
        AppendRecord(module->mpDeduct, {{"DED_TP", "6"},
                                        {"IDN", PayerIDN},
                                        {"AMT", "2000"},
                                        {"LAND_NO", c.landNo},
                                        {"LAND_REG", c.reg}});
        const std::string file = Save();
        TRecordParsing& parser = *io->RecordParser(5);
        parser.SetPlainText(RecordOf(file, 5));
        // The raw text is compared, because the trimmed value could not show in which byte the
        // register kind stands. The field is 14 bytes wide.
        EXPECT_EQ(parser.FieldByName("LAND_NO").GetRawText(), PadRight(c.written, 14, " ")) << c.landNo;
        module->ClearAllRecords();
        TMemoryFile work(file);
        ASSERT_TRUE(io->LoadFile(work.Path()));
        module->mpDeduct.First();
        // Reading has to split the eight bytes again, with the filling blanks belonging to neither
        // part.
        EXPECT_EQ(TrimBlanks(module->mpDeduct.GetFieldAsString("LAND_NO")), c.landNo);
        EXPECT_EQ(TrimBlanks(module->mpDeduct.GetFieldAsString("LAND_REG")), c.reg) << c.landNo;
    }
}

TEST_F(SaveFileTest, TheComputationRecordFollowsItsSetFieldByField) {
    // The record has one field more than the set. Adding a field to one side only breaks this; the
    // check compares counts, not names.
    EXPECT_EQ(io->RecordParser(12)->Fields().GetCount(), module->mpCalcAll.Fields().GetCount() + 1);
}

TEST_F(SaveFileTest, TwoOfThreePersonsDisabledGiveTwoDisabilityDeductions) {
    Person payer{"A", "P", PayerIDN, "065"};
    Person spouse{"B", "S", SpouseIDN, "067"};
    EnterHousehold(*module, payer, &spouse, {{"1", "C", Child1IDN, "095"}});
    // Marks the first and third of the three persons, so the count cannot depend on the marked
    // ones being next to each other.
    for (int n : {0, 2}) {
        module->mpAllDepnts.MoveTo(n);
        // The record is put into edit state before the change and posted after it, which is what
        // stores the value.
        module->mpAllDepnts.Edit();
        module->mpAllDepnts.SetFieldAsString("DEP_DISAB", "Y");
        module->mpAllDepnts.Post();
    }
    // Twice 128000. No computation is called after the marks are set, so the save has to reach
    // this figure by itself.
    EXPECT_EQ(Field(Save(), 15, "DISAB_DED"), "256000");
}

TEST_F(SaveFileTest, ASavedFileLoadsBackAndSavesTheSameRecords) {
    EnterFullHousehold();
    RecalculateFully(*module);
    // The count is a global that travels in the file. It is set to zero before the load, so the 3
    // afterwards can only have been read back.
    DownloadIncomeCount = 3;
    const std::string first = Save();
    DownloadIncomeCount = 0;
    TMemoryFile work(first);
    ASSERT_TRUE(io->LoadFile(work.Path()));
    EXPECT_EQ(DownloadIncomeCount, 3);
    const std::string second = Save();
    // Types with computed figures. No full computation runs between the load and the second save,
    // so their bytes are not compared, though the records must still be there in the same order.
    const std::set<int> computed = {1, 3, 10, 11, 12, 15, 17, 22, 24, 26, 27, 28, 29, 30};
    const std::vector<Written> a = Split(first), b = Split(second);
    // Equal type lists also mean equally many records, which the indexing of b below depends on.
    ASSERT_EQ(Types(first), Types(second));
    for (size_t i = 0; i < a.size(); ++i) {
        if (!computed.contains(a[i].type)) {
            EXPECT_EQ(Cp950ToUtf8(a[i].bytes), Cp950ToUtf8(b[i].bytes)) << "record " << i;
        }
    }
}

// Every field of the records of the sets, as "set[n] FIELD=value" (UTF-8).
std::vector<std::string> FieldTexts(TdmZVRMain& dm, std::initializer_list<const char*> sets) {
    std::vector<std::string> texts;
    for (const char* name : sets) {
        // The name must be that of an existing set, as the result is used without a test.
        TMemoryParsing& set = *dm.FindRecordSet(name);
        for (int i = 0; i < set.GetRecordCount(); ++i) {
            // Moves the set's current record, so callers must place it again before reading. An
            // empty set adds no texts.
            set.MoveTo(i);
            for (int f = 0; f < set.FieldDefs().Count(); ++f) {
                const std::string& field = set.FieldDefs()[f].GetFieldName();
                texts.push_back(std::string(name) + "[" + std::to_string(i) + "] " + field + "=" +
                                Cp950ToUtf8(std::string(TrimBlanks(set.GetFieldAsString(field)))));
            }
        }
    }
    return texts;
}

// What differs between two lists of field texts: "before -> after".
std::vector<std::string> Changes(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    std::vector<std::string> changes;
    // Lists are compared by place up to the longer one, and a missing entry shows as "(none)". A
    // lost record therefore also shifts the entries behind it.
    for (size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
        const std::string a = i < before.size() ? before[i] : "(none)", b = i < after.size() ? after[i] : "(none)";
        if (a != b)
            changes.push_back(a + " -> " + b.substr(b.find(' ') + 1));
    }
    return changes;
}

TEST_F(SaveFileTest, ASavedFileLoadsBackIntoTheSameRecordSets) {
    EnterFullHousehold();
    DownloadIncomeCount = 2;
    const std::string file = Save();
    const auto sets = {"mpBasic",    "mpDepnt",      "mpIncom",     "mpDeduct",    "mpInvest",
                       "mpRehouse",  "mpRehouseSum", "mpMainland",  "mpBasicImcom", "mpSecuIncm",
                       "mpDedDlList", "mpSurvey",    "mpAllDepnts", "mpDeductTotal"};
    // Taken after the save, so changes the save itself makes in the sets are not mistaken for
    // effects of loading.
    const std::vector<std::string> before = FieldTexts(*module, sets);
    module->ClearAllRecords();
    DownloadIncomeCount = 0;
    TMemoryFile work(file);
    // Loading does not undo each written form. Years come back without their leading zero, empty
    // marks as N, and a short receiver number with its X filling, so the expected list below names
    // each such field exactly.
    ASSERT_TRUE(io->LoadFile(work.Path()));
    // Only what the reading rules derive or normalise differs.
    EXPECT_EQ(Changes(before, FieldTexts(*module, sets)),
              (std::vector<std::string>{
                  "mpBasic[0] BIRTH=065 -> BIRTH=65",
                  "mpBasic[0] SPOUS_BIRTH=067 -> SPOUS_BIRTH=67",
                  "mpDepnt[0] YR=095 -> YR=95",
                  "mpDepnt[0] DEP_DISAB= -> DEP_DISAB=N",
                  "mpDepnt[1] YR=098 -> YR=98",
                  "mpDepnt[1] DEP_DISAB= -> DEP_DISAB=N",
                  "mpIncom[0] RANK= -> RANK=1",
                  "mpIncom[0] RebuyChk= -> RebuyChk=0",
                  "mpIncom[1] RANK= -> RANK=1",
                  "mpIncom[1] RebuyChk= -> RebuyChk=0",
                  "mpIncom[2] RANK= -> RANK=2",
                  "mpIncom[2] RebuyChk= -> RebuyChk=0",
                  "mpIncom[3] RENT_DED_ID=0 -> RENT_DED_ID=1",
                  "mpIncom[3] RANK= -> RANK=2",
                  "mpIncom[3] RebuyChk= -> RebuyChk=0",
                  "mpDeduct[0] FLG_NOTPROVE= -> FLG_NOTPROVE=N",
                  "mpDeduct[1] FLG_NOTPROVE= -> FLG_NOTPROVE=N",
                  "mpDeduct[2] RECER_BAN=1234 -> RECER_BAN=1234XXXX",
                  "mpDeduct[2] FLG_NOTPROVE= -> FLG_NOTPROVE=N",
                  "mpRehouse[0] PRE_HOUSE_AMT=0 -> PRE_HOUSE_AMT=500",
                  "mpRehouse[0] PRE_AMT=0 -> PRE_AMT=300",
                  "mpRehouse[0] AMT=0 -> AMT=200",
                  // The file carries only the amounts of the year of sale.
                  "mpRehouseSum[0] PRE_HOUSE_AMT=9 -> PRE_HOUSE_AMT=0",
                  "mpSecuIncm[1] SEQNO=0 -> SEQNO=1",
                  "mpSecuIncm[2] SEQNO=0 -> SEQNO=2",
                  "mpAllDepnts[0] YR=065 -> YR=65",
                  "mpAllDepnts[1] YR=095 -> YR=95",
                  "mpAllDepnts[1] DEP_DISAB= -> DEP_DISAB=N",
                  "mpAllDepnts[2] YR=098 -> YR=98",
                  "mpAllDepnts[2] DEP_DISAB= -> DEP_DISAB=N",
                  "mpAllDepnts[3] YR=067 -> YR=67",
              }));
    EXPECT_EQ(DownloadIncomeCount, 2);
}

TEST_F(SaveFileTest, AFailedSaveLeavesTheOldFile) {
    const std::string path = WriteFile("return.dat", "old");
    ::chmod(path.c_str(), 0444);
    // The file exists but may not be written, so the save has to report failure and keep its
    // bytes.
    EXPECT_FALSE(io->SaveFile(path, false));
    EXPECT_EQ(ReadFileBytes(path), "old");
    ::chmod(path.c_str(), 0600);
    {
        // Every write beyond the first 1000 bytes of a file fails.
        struct rlimit saved {};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // By default this signal ends the process. Ignored, it leaves the oversized write to fail
        // with an error that the save can handle.
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        // Only the soft limit is lowered, so it can be raised again without special rights.
        small.rlim_cur = 1000;
        ::setrlimit(RLIMIT_FSIZE, &small);
        // The result is kept and checked after the limit and the signal handling are restored, so
        // that the test's own output is not written under the limit.
        const bool saved_ok = io->SaveFile(path, false);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_FALSE(saved_ok) << "a write that fails half-way";
    }
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_NE(ActionLog().find("寫入資料失敗: "), std::string::npos);
    // The folder may hold the target alone. Anything else would be a partly written file that the
    // failed save left behind.
    for (const auto& entry : std::filesystem::directory_iterator(files.path()))
        EXPECT_EQ(entry.path().filename(), "return.dat") << "no temporary is left";
    ASSERT_TRUE(io->SaveFile(path, false));
    // The type of the first record, ZVR01, followed by the year 105.
    EXPECT_EQ(ReadFileBytes(path).substr(0, 8), "ZVR01105");
    // A successful save keeps the owner-only access set above and does not fall back to the
    // default rights of a new file.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(SaveFileTest, ASavedReturnDataFileOpensAsTheSameReturn) {
    EnterFullHousehold();
    const std::string before = Save();
    // The one answer prepared for the password question equals FilePassword, so the file opens
    // with what it was saved with.
    ui->passwordAnswers = {std::string("abc12345x1")};
    FilePassword = "abc12345x1";
    LoginCardIDN = PayerIDN;
    const std::string path = (files / "family.NTW").string();
    ASSERT_TRUE(SaveReturnFile(*module, path));
    module->ClearAllRecords();
    ASSERT_TRUE(OpenReturnFile(*module, path));
    // Only the order of the types is compared here, with one numbered rental as a sample of the
    // contents.
    EXPECT_EQ(Types(Save()), Types(before));
    EXPECT_EQ(Field(Save(), 4, "LOSN", 3), "房屋二001");
    // The fixture's destructor does not reset these two globals, so the test clears them itself.
    FilePassword.clear();
    LoginCardIDN.clear();
}

// Counts the notices of the record set it is bound to while it lives.
class NoticeCounter : public TParsingListener {
public:
    explicit NoticeCounter(TMemoryParsing& set) : set_(set) { set_.BindPanel(this); }
    // Unbinds before the object goes, so the set keeps no pointer to a dead listener. The set must
    // outlive the counter.
    ~NoticeCounter() override { set_.BindPanel(nullptr); }
    void ParsingNotify(uint32_t, TCustomInfoParsing&) override { ++count; }
    int count = 0;

private:
    TMemoryParsing& set_;
};

TEST_F(SaveFileTest, TheIncomeItemsAreNotWalkedAgainForEachPerson) {
    // The save reads the income items for every person it writes; what more
    // items cost it must not grow with the persons.
    Person payer{"A", "王大明", PayerIDN, "065"};
    Person spouse{"B", "林美麗", SpouseIDN, "067"};
    EnterHousehold(*module, payer, &spouse, {{"1", "王小明", Child1IDN, "095"}});
    for (int i = 0; i < 10; ++i)
        Income(i % 2 ? PayerIDN : Child1IDN, "2", "1", "1000", "銀行", std::to_string(i + 1));
    RecalculateFully(*module);
    const std::string fewPersons = Save();
    // The counter is bound only while one save runs, so entering and deleting items elsewhere in
    // the test is not counted. The count is copied out before the counter is destroyed.
    auto noticesOfASave = [&] {
        NoticeCounter counter(module->mpIncom);
        Save();
        return counter.count;
    };
    const int base = noticesOfASave();
    // Numbers beyond the first ten items, so that exactly these can be found and deleted again
    // later.
    const std::vector<std::string> added = {"11", "12", "13", "14", "15", "16", "17", "18", "19", "20"};
    for (const std::string& seqno : added)
        Income(Child1IDN, "1", "1", "2000", "公司", seqno);
    const int moreItems = noticesOfASave();
    for (const char* idn : {"E123456789", "F123456789", "G123456789", "H123456789"}) {
        // Added to both sets of persons, as a dependant has a record in each.
        AppendRecord(module->mpDepnt, {{"TITLE", "1"}, {"NM", "王小" + std::string(idn, 1)}, {"IDN", idn},
                                       {"YR", "099"}});
        AppendRecord(module->mpAllDepnts, {{"TITLE", "1"}, {"NM", "王小" + std::string(idn, 1)}, {"IDN", idn},
                                           {"YR", "099"}});
    }
    const int morePersonsAndItems = noticesOfASave();
    // Takes the ten items out again, which leaves the four new persons with the first ten items
    // for the last measurement.
    for (const std::string& seqno : added) {
        ASSERT_TRUE(module->mpIncom.Locate({"Seqno"}, {seqno}, true));
        module->mpIncom.Delete();
    }
    const int morePersons = noticesOfASave();
    // Guards the next check: if no notices were counted at all, both differences would be 0 and
    // equal.
    EXPECT_GT(moreItems, base);
    // The ten added items must cost the same with seven persons as with three. A walk for each
    // person would visit them 70 times instead of 30.
    EXPECT_EQ(morePersonsAndItems - morePersons, moreItems - base);
    // Items with an even i belong to the child, five of the ten at 1000 each.
    EXPECT_EQ(Field(fewPersons, 3, "SAVING_AMT"), "5000");
}

} // namespace
