// The family download and the re-download read from files of the older
// format into an open return.
#include "ZVRIOFixture.h"
#include "exchange/ZVRIOLoad.h"
#include "exchange/ZVRIORead87.h"
#include "helpers/ZVRLoginState.h"
#include "returndata/CalcDriver.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcSums.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::string PayerIDN = "A123456789";
const std::string SpouseIDN = "B223456789";
const std::string ChildIDN = "C123456789";
const std::string OutsiderIDN = "Z199999999";

using Fields = std::initializer_list<std::pair<const char*, std::string>>;

// The choice of persons: remembers who was offered, keeps them or cancels
// as the dialog does (all persons removed).
class ChoiceDouble : public TZVRSelectDepntsServices {
public:
    // Only a reference is kept, so the module has to outlive this object.
    explicit ChoiceDouble(TdmZVRMain& dm) : dm_(dm) {}
    // Notes the IDs before any clearing, because a cancel empties mpAllDepnts1 and the tests still
    // want to see who was on it.
    bool ShowSelectDepnts() override {
        offered = Column(dm_.mpAllDepnts1, "IDN");
        if (!keep)
            dm_.mpAllDepnts1.ClearRecords();
        return keep;
    }
    bool keep = true;
    std::vector<std::string> offered;

private:
    TdmZVRMain& dm_;
};

// Before a test body runs, the return already holds payer A, spouse B and child C, three income
// items numbered 1 to 3 and two rows in the download list. The tests then read a file such as the
// spouse would have downloaded, and look at the return, at the twin sets whose names end in 1, and
// at the counters and switches.
class FamilyReadTest : public ZVRIOFixture {
protected:
    FamilyReadTest() : choice(*module) {
        older->SelectDepnts = &choice;
        LoginMode = LoginModeHousehold;
        DownloadIncomeCount = 0;
        // Agrees with the three items entered below, so the next item read gets number 4.
        LastIncomSeqno = 3;
        DownloadDeductRead = false;
        Person payer{"A", "王大明", PayerIDN, "065"};
        Person spouse{"B", "林美麗", SpouseIDN, "067"};
        EnterHousehold(*module, payer, &spouse, {{"3", "王小明", ChildIDN, "088"}});
        // The taxpayer's own download: a masked item of the spouse, one of nobody.
        Income(PayerIDN, "500000", "1");
        // The asterisk hides the first character. *223456789 fits the spouse's B223456789, so the
        // ID can be restored, while *999999999 fits nobody in this household.
        Income("*223456789", "3000", "2");
        Income("*999999999", "40", "3");
        // The file brings tuition for this same child, so this row has to give way. The next row
        // is of a kind the file brings for the spouse but not for the payer, so it has to stay.
        AppendRecord(module->mpDedDlList, {{"DED_TP", "ED"}, {"IDN", ChildIDN}, {"DOWNLOAD_AMT", "5"}});
        AppendRecord(module->mpDedDlList, {{"DED_TP", "04"}, {"IDN", PayerIDN}, {"DOWNLOAD_AMT", "9"}});
    }
    // A test that answers No turns these switches off. They are put back here so that the next
    // test doesn't start from its answers.
    ~FamilyReadTest() override {
        DownloadDeductRead = false;
        DownloadInsuranceOn = DownloadTuitionOn = true;
    }

    // Leaves LastIncomSeqno alone: a test that adds an item numbered 4 still has the counter at 3.
    void Income(const std::string& idn, const std::string& amount, const std::string& seqno) {
        AppendRecord(module->mpIncom, {{"IDN", idn},
                                       {"INCM_CODE0", "1"},
                                       {"INCM_CODE1", "1"},
                                       {"INCM_AMT", amount},
                                       {"Seqno", seqno},
                                       {"BAN", "11111111"}});
    }

    // A record of the read shape (texts in Big5), or as the tax server sends
    // it (`received`: texts in UTF-8).
    std::string Rec(const std::string& layout, Fields fields, bool received = false) {
        std::vector<std::pair<const char*, std::string>> big5;
        for (const auto& [field, value] : fields)
            big5.emplace_back(field, received ? value : Utf8ToCp950(value));
        // The parser belongs to the reader, so it is cleared first. Otherwise a value from an
        // earlier record could show up in one that leaves the field out, as the second ZVR05
        // record does with NAME.
        TRecordParsing& parser = *older->RecordParser(layout);
        parser.ClearFields();
        // The layout name is not always the record ID: ZVR97 records carry ZVR14, and ZVR01DL and
        // ZVR03DL are cut to ZVR01 and ZVR03.
        parser.SetFieldAsString("RecordID", layout == "ZVR97" ? "ZVR14" : layout.substr(0, 5));
        for (const auto& [field, value] : big5)
            parser.SetFieldAsString(field, value);
        std::string text = parser.GetPlainText();
        // Records are joined without separators, so each must have its full length. A shorter one
        // would shift the start of the record behind it.
        text.resize(parser.GetRecordLength(), ' ');
        return text;
    }
    std::string Salary(const std::string& idn, const std::string& amount) {
        return Rec("ZVR04", {{"INCM_CN", "3"},
                             {"INCM_FMT", "500"},
                             {"INCM_NO", "0"},
                             {"IDN", idn},
                             {"LOSN", "公司甲"},
                             {"BAN", "12345678"},
                             {"INCM_AMT", amount}});
    }

    // The spouse's download: the spouse as taxpayer with the taxpayer as
    // spouse, the child and a stranger as dependants, and their records.
    std::string SpouseFile() {
        // The stranger's amounts, 777 and 99, occur nowhere else in this file, so one that slips
        // through is easy to spot. Tuition and donations come twice for the same person to show
        // how the list treats repeats: tuition keeps two rows, donations are added up.
        std::string bytes =
            Rec("ZVR00", {{"FILE_YR", "2017"}}) +
            Rec("ZVR01", {{"YR", "105"},
                          {"TAX_PAYER", "林美麗"},
                          {"IDN", SpouseIDN},
                          {"SPOUS", "王大明"},
                          {"SPOUS_IDN", PayerIDN}}) +
            Rec("ZVR02", {{"IDN", SpouseIDN}, {"ACCT_NO", "1234"}}) +
            Rec("ZVR03", {{"NM", "王小明"}, {"IDN", ChildIDN}, {"TITLE", "3"}, {"YR", "088"}}) +
            Rec("ZVR03", {{"NM", "陌生人"}, {"IDN", OutsiderIDN}, {"TITLE", "4"}, {"YR", "050"}}) +
            Salary(SpouseIDN, "320000") + Salary(SpouseIDN, "1000") + Salary(OutsiderIDN, "777") +
            Rec("ZVR05", {{"Holder_IDN", SpouseIDN},
                          {"IDN", SpouseIDN},
                          {"NAME", "林美麗"},
                          {"AMT", "1200"},
                          {"INSURE_TP", "1"}}) +
            Rec("ZVR05",
                {{"Holder_IDN", OutsiderIDN}, {"IDN", OutsiderIDN}, {"AMT", "99"}, {"INSURE_TP", "1"}}) +
            Rec("ZVR06", {{"DEBTOR_IDN", SpouseIDN}, {"AMT", "20000"}, {"DEBT_BANK", "銀行"}}) +
            Rec("ZVR07", {{"IDN", ChildIDN}, {"AMT", "10000"}, {"SHL_NM", "大學"}}) +
            Rec("ZVR07", {{"IDN", ChildIDN}, {"AMT", "12000"}, {"SHL_NM", "大學"}}) +
            Rec("ZVR10", {{"DONATE_IDN", SpouseIDN}, {"AMT", "100"}, {"DONATE_TP", "3"}}) +
            Rec("ZVR10", {{"DONATE_IDN", SpouseIDN}, {"AMT", "50"}, {"DONATE_TP", "3"}}) +
            Rec("ZVR11", {{"IDN", SpouseIDN}, {"AMT", "800"}, {"HSPT_NM", "醫院"}}) +
            Rec("ZVR12", {{"IDN", SpouseIDN}, {"AMT", "900"}, {"DATE", "1050801"}, {"REASON", "颱風"}}) +
            Rec("ZVR13", {{"IDN", ChildIDN}, {"ADD", "A"}, {"AMT", "218000"}}) +
            Rec("ZVR97", {{"IDN", SpouseIDN}, {"type", "5"}});
        // A single line end closes the whole file, not each record. Tests that insert or cut at
        // the end have to allow for these two bytes.
        return bytes + "\r\n";
    }
    bool ReadFamily(const std::string& bytes) {
        return older->ReadFamilyDownloadFile(WriteFile("family.dat", bytes));
    }

    // Walks the set with its own cursor, so the current record of mpDedDlList is a different one
    // afterwards.
    std::vector<std::string> List() {
        std::vector<std::string> rows;
        TMemoryParsing& list = module->mpDedDlList;
        for (int i = 0; i < list.GetRecordCount(); ++i) {
            list.MoveTo(i);
            // An empty INS_IDN still leaves the blank before it, so expected rows without one end
            // in a space, as in "ED C123456789 5 ".
            rows.push_back(TrimmedField(list, "DED_TP") + " " + TrimmedField(list, "IDN") + " " +
                           TrimmedField(list, "DOWNLOAD_AMT") + " " + TrimmedField(list, "INS_IDN"));
        }
        // Sorting keeps the comparisons independent of the order in which the reader rewrites
        // rows.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Counts messages that equal the whole text stored under the key, so a message with anything
    // added to it is not counted.
    int Asked(const std::string& key) {
        const std::string text = GetMessageText(key);
        const std::vector<std::string> shown = Messages();
        return static_cast<int>(std::count(shown.begin(), shown.end(), text));
    }
    // Adds up the income question and the six deduction questions. Zero therefore means that none
    // of these seven was shown, whatever other messages there were.
    int Questions() {
        int n = Asked(ImportIncomeQuestion);
        for (const char* kind : {"Insure", "Deb", "Edu", "Donate", "Medici", "Disast"})
            n += Asked(std::string("Hint_DownloadDeduct_") + kind);
        return n;
    }

    ChoiceDouble choice;
};

TEST_F(FamilyReadTest, TheChosenPersonsBringTheirItemsAndTheListIsBroughtUpToDate) {
    // Emptied first, so that records found here after the read can only come from a new
    // computation.
    module->mpCalcAll.ClearRecords();
    ASSERT_TRUE(ReadFamily(SpouseFile())) << ActionLog();

    // The order of offering is not part of the check. Sorted, the IDs stand as A, B, C.
    std::sort(choice.offered.begin(), choice.offered.end());
    EXPECT_EQ(choice.offered, (std::vector<std::string>{PayerIDN, SpouseIDN, ChildIDN}))
        << "the persons of the file who are persons of the return, the stranger not";
    EXPECT_EQ(Questions(), 0) << "nobody chosen had data of any kind";

    // The spouse's two salaries joined the return, numbered on; masked IDs
    // got their person or none.
    EXPECT_EQ(GetSUM(module->mpIncom, {"IDN"}, "INCM_AMT", {SpouseIDN}), Currency::FromUnits(324000));
    EXPECT_FALSE(KeyExists(module->mpIncom, {"IDN"}, {OutsiderIDN}));
    EXPECT_FALSE(KeyExists(module->mpIncom, {"IDN"}, {"*223456789"}));
    EXPECT_FALSE(KeyExists(module->mpIncom, {"IDN"}, {"*999999999"}))
        << "cleared, and dropped by the computation as nobody's";
    // The two salaries follow the three items already there and become 4 and 5. The spouse's sum
    // of 324000 is 320000 + 1000 from the file plus 3000 from the item that was masked.
    ASSERT_TRUE(module->mpIncom.Locate({"IDN", "INCM_AMT"}, {SpouseIDN, "1000"}, true));
    EXPECT_EQ(TrimmedField(module->mpIncom, "Seqno"), "5");
    EXPECT_EQ(LastIncomSeqno, 5) << "the stranger's item is not read";

    // The file also has an insurance record of 99 for the stranger; one row means it was filtered
    // out.
    EXPECT_EQ(Column(module->mpInsure1, "AMT"), (std::vector<std::string>{"1200"}));
    EXPECT_EQ(module->mpEdu1.GetRecordCount(), 2);
    EXPECT_EQ(module->mpDisabl1.GetRecordCount(), 1);
    for (TMemoryParsing* set : {&module->mpDeb1, &module->mpMedici1, &module->mpDisast1})
        EXPECT_EQ(set->GetRecordCount(), 1);
    // The twin set keeps both donation records, while the list below has them as one row of 100 +
    // 50 = 150.
    EXPECT_EQ(module->mpDonate1.GetRecordCount(), 2);
    EXPECT_TRUE(DownloadDeductRead);
    EXPECT_TRUE(DownloadInsuranceOn);
    EXPECT_TRUE(DownloadTuitionOn);

    // The earlier tuition row of the child gives way to the two downloaded.
    EXPECT_EQ(List(), (std::vector<std::string>{
                          "02 " + SpouseIDN + " 150 ", "04 " + PayerIDN + " 9 ", "04 " + SpouseIDN + " 800 ",
                          "05 " + SpouseIDN + " 900 ", "06 " + SpouseIDN + " 20000 ",
                          "17 " + SpouseIDN + " 1200 " + SpouseIDN, "DS " + ChildIDN + " 218000 ",
                          "ED " + ChildIDN + " 10000 ", "ED " + ChildIDN + " 12000 "}));
    EXPECT_GT(module->mpCalcAll.GetRecordCount(), 0) << "recomputed";
    EXPECT_NE(ActionLog().find("讀取資料成功"), std::string::npos);

    // The same download once more gives the same return.
    const std::vector<std::string> list = List();
    // Counted after the first read, when the masked item of nobody has already gone, so the second
    // read can only add.
    const int items = module->mpIncom.GetRecordCount();
    ui->messageAnswers = {mrYes};
    ASSERT_TRUE(ReadFamily(SpouseFile()));
    // The downloaded rows replace those of the same kind and person instead of adding to them:
    // donations stay at 150 and do not become 300.
    EXPECT_EQ(List(), list);
    EXPECT_EQ(module->mpIncom.GetRecordCount(), items + 2) << "income items are added again after Yes";
}

// A kind asks when a chosen person already has data of that kind in the return. The rows added
// here therefore decide which questions come up and in which order the scripted answers are used.
TEST_F(FamilyReadTest, EachKindAsksOnceAndNoStopsOnlyThatKind) {
    Income(SpouseIDN, "10", "4");
    // These go into the sets without the 1, the return's own data. The twin sets stay empty until
    // the file is read, so their counts below show just what the file brought.
    AppendRecord(module->mpInsure, {{"IDN", SpouseIDN}, {"AMT", "1"}, {"INSURE_TP", "1"}});
    AppendRecord(module->mpEdu, {{"IDN", ChildIDN}, {"AMT", "1"}});
    AppendRecord(module->mpMedici, {{"IDN", SpouseIDN}, {"AMT", "1"}});
    RecalculateFully(*module);
    // Taken after the computation, with the masked item of nobody still present, which explains
    // the count of one less below.
    const int items = module->mpIncom.GetRecordCount();
    // Income: No. Insurance: No. Tuition: No. Medical: Yes.
    ui->messageAnswers = {mrNo, mrNo, mrNo, mrYes};
    ASSERT_TRUE(ReadFamily(SpouseFile()));

    // The file has two salaries of the spouse and two tuition records of the child, so a question
    // per record would show up here as 2.
    EXPECT_EQ(Asked(ImportIncomeQuestion), 1);
    for (const char* key :
         {"Hint_DownloadDeduct_Insure", "Hint_DownloadDeduct_Edu", "Hint_DownloadDeduct_Medici"})
        EXPECT_EQ(Asked(key), 1) << key;
    EXPECT_EQ(Questions(), 4) << "loans, donations and disasters had no data: no question";
    EXPECT_EQ(GetSUM(module->mpIncom, {"IDN"}, "INCM_AMT", {SpouseIDN}), Currency::FromUnits(3010))
        << "no income record of the file taken; the masked item found its person";
    EXPECT_EQ(module->mpIncom.GetRecordCount(), items - 1) << "the masked item of nobody went";
    // The declined kinds leave their twin sets empty, while medical, answered with Yes, and loans,
    // which had nothing to ask about, get their record.
    EXPECT_EQ(module->mpInsure1.GetRecordCount(), 0);
    EXPECT_EQ(module->mpEdu1.GetRecordCount(), 0);
    EXPECT_EQ(module->mpMedici1.GetRecordCount(), 1);
    EXPECT_EQ(module->mpDeb1.GetRecordCount(), 1);
    EXPECT_FALSE(DownloadInsuranceOn);
    EXPECT_FALSE(DownloadTuitionOn);
    // Tuition was declined, so the child's earlier row of 5 must still be there and must not be
    // replaced by 10000 and 12000.
    const std::vector<std::string> list = List();
    EXPECT_NE(std::find(list.begin(), list.end(), "ED " + ChildIDN + " 5 "), list.end())
        << "a declined kind keeps its rows";
    // Rows of kind 17 come from the insurance records, and insurance was declined.
    EXPECT_EQ(
        std::count_if(list.begin(), list.end(), [](const std::string& row) { return row.starts_with("17"); }),
        0);
}

// Cancelling is not a failure: the read returns true, and the steps after the import still run.
TEST_F(FamilyReadTest, ACancelledChoiceTakesNothingButStillRestoresMaskedIDsAndRecomputes) {
    choice.keep = false;
    module->mpCalcAll.ClearRecords();
    const std::vector<std::string> list = List();
    ASSERT_TRUE(ReadFamily(SpouseFile()));
    EXPECT_EQ(choice.offered.size(), 3u);
    // Three items become two: the masked spouse item gets its full ID, and the one that fits
    // nobody is gone.
    EXPECT_EQ(Column(module->mpIncom, "IDN"), (std::vector<std::string>{PayerIDN, SpouseIDN}));
    EXPECT_TRUE(KeyExists(module->mpIncom, {"IDN", "INCM_AMT"}, {SpouseIDN, "3000"}));
    // These numbers are the deduction records that SpouseFile writes, ZVR05 to ZVR07 and ZVR10 to
    // ZVR13.
    for (int type : {5, 6, 7, 10, 11, 12, 13})
        EXPECT_EQ(OlderDeductionSet(*module, type, true)->GetRecordCount(), 0) << type;
    EXPECT_FALSE(DownloadDeductRead);
    EXPECT_EQ(List(), list);
    EXPECT_GT(module->mpCalcAll.GetRecordCount(), 0);
    EXPECT_EQ(Questions(), 0);
}

TEST_F(FamilyReadTest, ADamagedFileLeavesTheReturnAsItWas) {
    // Computing first settles the return, so the snapshot holds results too and a partial read or
    // a stray computation would show.
    RecalculateFully(*module);
    const auto before = ReturnSnapshot();
    std::string file = SpouseFile();
    // The last record cut short.
    file = file.substr(0, file.size() - 30) + "\r\n";
    // The damage sits in the very last record, behind many good ones. An unchanged snapshot
    // therefore shows that nothing is taken over before the whole file has been checked.
    EXPECT_FALSE(ReadFamily(file));
    EXPECT_EQ(ReturnSnapshot(), before);
    EXPECT_NE(ActionLog().find("讀取資料失敗: "), std::string::npos);
    EXPECT_TRUE(Messages().empty()) << "the caller reports the failure";

    // With nobody to show the choice of persons, even a good file is refused and the return stays
    // as it is.
    older->SelectDepnts = nullptr;
    EXPECT_FALSE(ReadFamily(SpouseFile()));
    EXPECT_EQ(ReturnSnapshot(), before);
}

TEST_F(FamilyReadTest, TheReplyOfAFamilyDownloadReachesTheReaderThroughTheReturnFileModule) {
    // Puts the real reader behind the return file module, so the call below runs the whole path
    // from the reply to the record sets.
    io->ZVRIO87 = older.get();
    const std::string reply =
        Rec("ZVR01DL", {{"YR", "87"}, {"TAX_PAYER", "林美麗"}, {"IDN", SpouseIDN}}, true) +
        Rec("ZVR03DL", {{"NM", "王小明"}, {"IDN", ChildIDN}, {"TITLE", "3"}, {"YR", "088"}}, true) +
        Rec("ZVR04",
            {{"INCM_CN", "3"},
             {"INCM_FMT", "500"},
             {"INCM_NO", "0"},
             {"IDN", SpouseIDN},
             {"LOSN", "公司甲"},
             {"INCM_AMT", "320000"}},
            true) +
        Rec("ZVR07", {{"IDN", ChildIDN}, {"AMT", "10000"}, {"SHL_NM", "大學"}}, true);
    ASSERT_TRUE(io->LoadDependantsFile(WriteFile("reply.dat", reply))) << ActionLog();
    // This reply names neither the payer nor a stranger, so two persons are offered and not three
    // as with SpouseFile.
    std::sort(choice.offered.begin(), choice.offered.end());
    EXPECT_EQ(choice.offered, (std::vector<std::string>{SpouseIDN, ChildIDN}));
    ASSERT_TRUE(module->mpIncom.Locate({"IDN", "INCM_AMT"}, {SpouseIDN, "320000"}, true));
    // Three characters of three bytes each in UTF-8 make the 9 bytes compared; whatever follows
    // them in the field is ignored.
    EXPECT_EQ(Utf8Field(module->mpIncom, "LOSN").substr(0, 9), "公司甲");
    EXPECT_EQ(Column(module->mpEdu1, "SHL_NM"), (std::vector<std::string>{"大學"}));
}

TEST_F(FamilyReadTest, AReDownloadFillsOnlyTheTwinSetsAndTheIncomeList) {
    RecalculateFully(*module);
    // Computed first and copied before the read, so that any change to the items, the list or the
    // results comes from the read itself.
    const auto incom = Records(module->mpIncom);
    const auto list = Records(module->mpDedDlList);
    const auto calc = Records(module->mpCalcAll);
    // Belongs to the spouse, so it passes the check on persons and can be left out of the list
    // only for want of a table row.
    const std::string dividend = Rec("ZVR04", {{"INCM_CN", "1"},
                                               {"INCM_FMT", "54X"},
                                               {"IDN", SpouseIDN},
                                               {"BAN", "44444444"},
                                               {"INCM_AMT", "777"}});
    std::string file = SpouseFile();
    // Goes in before the closing line end, which makes it the last record of the file.
    file.insert(file.size() - 2, dividend);
    // An undivided dividend that no table names.
    while (module->mpCodeIncom1.Locate({"INCM_CN", "INCM_FMT"}, {"1", "54X"}, true))
        module->mpCodeIncom1.Delete();

    ASSERT_TRUE(older->ReadReDownloadFile(WriteFile("again.dat", file)));
    EXPECT_EQ(Records(module->mpIncom), incom);
    EXPECT_EQ(Records(module->mpDedDlList), list);
    EXPECT_EQ(Records(module->mpCalcAll), calc) << "no computation";
    EXPECT_EQ(Questions(), 0);
    EXPECT_EQ(Column(module->mpIncomRpt, "IDN"), (std::vector<std::string>{SpouseIDN, SpouseIDN}))
        << "the stranger is not listed, nor the dividend without a table row";
    // Only the two listed salaries count here.
    EXPECT_EQ(DownloadIncomeCount, 2);
    // The counter starts at 3 and moves for 320000, 1000 and the dividend, giving 6. The dividend
    // uses up a number although it is not listed, so this is one more than the count above
    // suggests.
    EXPECT_EQ(LastIncomSeqno, 6) << "three items of persons of the return, the stranger's not read";
    EXPECT_EQ(Column(module->mpInsure1, "IDN"), (std::vector<std::string>{SpouseIDN}));
    EXPECT_EQ(module->mpEdu1.GetRecordCount(), 2);
    EXPECT_EQ(module->mpDisabl1.GetRecordCount(), 1);
    EXPECT_TRUE(DownloadDeductRead);
    EXPECT_NE(ActionLog().find("讀取資料成功"), std::string::npos);

    // Takes off the line end and 28 bytes of the dividend, now the last record, then closes the
    // file again.
    file = file.substr(0, file.size() - 30) + "\r\n";
    EXPECT_FALSE(older->ReadReDownloadFile(WriteFile("short.dat", file)));
    EXPECT_NE(ActionLog().find("讀取資料失敗: "), std::string::npos);
}

} // namespace
