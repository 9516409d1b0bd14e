/*
 * Checks how the return file module imports another person's return file into the open return, and
 * how it passes family download replies on by their year. The import tests first build a real file
 * by entering a household, computing and saving it, then enter the current return and import those
 * bytes. That order matters, because building the file empties the same module that later holds
 * the current return. Doubles stand in for the choice of persons and for the reader of the older
 * format, so the tests can see who was listed and which entry was called.
 */
#include "ZVRIOFixture.h"
#include "helpers/ZVRLoginState.h"
#include "returndata/CalcDriver.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcSums.h"

#include <gtest/gtest.h>

namespace {

const std::string PayerIDN = "A123456789";
const std::string SpouseIDN = "B223456789";
const std::string ChildIDN = "C123456789";
const std::string OtherIDN = "E123456789";

const char* const IncomeQuestion = "在所得資料中已有此匯入者之資料，請問是否要繼續匯入？";
const char* const DeductionQuestion = "在扣除額資料中已有此匯入者之資料，請問是否要繼續匯入？";

// The choice of persons: keeps the list or cancels, and remembers it.
class SelectDouble : public TZVRSelectDepntsServices {
public:
    explicit SelectDouble(TdmZVRMain& dm) : dm_(dm) {}
    // Copies the list and leaves it as it is even on a cancel, so here the return value alone
    // tells the caller to take nothing.
    bool ShowSelectDepnts() override {
        listed = Column(dm_.mpAllDepnts1, "IDN");
        return keep;
    }
    bool keep = true;
    std::vector<std::string> listed;

private:
    TdmZVRMain& dm_;
};

// The module gets plain pointers to the two doubles, which are members here and so last for the
// whole test body.
class ImportFileTest : public ZVRIOFixture {
protected:
    ImportFileTest() : select(*module) {
        io->SelectDepnts = &select;
        io->ZVRIO87 = &reader;
        ImportSkipDedTypes.clear();
        LastIncomSeqno = 0;
    }
    // Cleared again so that a skip list set by one test cannot reach the next.
    ~ImportFileTest() override { ImportSkipDedTypes.clear(); }

    void Income(const std::string& idn, const std::string& amount, const std::string& seqno) {
        AppendRecord(module->mpIncom, {{"IDN", idn}, {"INCM_CODE0", "1"}, {"INCM_CODE1", "1"},
                                       {"INCM_AMT", amount}, {"Seqno", seqno}, {"BAN", "11111111"}});
    }
    void Deduction(const std::string& kind, const std::string& idn, const std::string& amount) {
        AppendRecord(module->mpDeduct, {{"DED_TP", kind}, {"IDN", idn}, {"AMT", amount}, {"DEDUCT_AMT", amount}});
    }

    // The spouse's own return file: the spouse as taxpayer, the child as
    // dependant, a stranger as the spouse of that file, and their items.
    std::string FamilyFile() {
        Person spouse{"A", "S", SpouseIDN, "067"};
        Person other{"B", "O", OtherIDN, "070"};
        EnterHousehold(*module, spouse, &other, {{"1", "C", ChildIDN, "095"}});
        Income(SpouseIDN, "1000", "1");
        Income(SpouseIDN, "2000", "2");
        Income(OtherIDN, "3000", "3");
        Deduction("1", SpouseIDN, "1000");
        Deduction("6", SpouseIDN, "700");
        Deduction("3", ChildIDN, "400");
        RecalculateFully(*module);
        // The file is written by the module's own save, so the import reads what the program
        // really produces.
        TMemoryFile work;
        EXPECT_TRUE(io->SaveFile(work.Path(), false));
        std::string bytes = ReadFileBytes(work.Path());
        // Brings the record sets back to an empty return, so the household entered next does not
        // mix with the file's persons.
        module->ReopenRecordSets();
        module->ClearAllRecords();
        return bytes;
    }

    // The current return: taxpayer, spouse and child.
    void EnterCurrentReturn() {
        Person payer{"A", "P", PayerIDN, "065"};
        Person spouse{"B", "S", SpouseIDN, "067"};
        EnterHousehold(*module, payer, &spouse, {{"1", "C", ChildIDN, "095"}});
        Income(PayerIDN, "50000", "1");
        RecalculateFully(*module);
    }

    // Looks for the text anywhere in a message, so a message with more around it counts too, but
    // once at most.
    int Asked(const char* text) {
        int n = 0;
        for (const std::string& message : Messages())
            n += message.find(text) != std::string::npos;
        return n;
    }

    SelectDouble select;
    RecordingReader reader;
};

TEST_F(ImportFileTest, ItemsOfTheChosenPersonsJoinTheReturn) {
    const std::string path = WriteFile("family.dat", FamilyFile());
    EnterCurrentReturn();
    // Set after both households are entered, so that only the import moves it: the spouse's items
    // get 8 and 9.
    LastIncomSeqno = 7;
    ASSERT_TRUE(io->ImportFile(path));
    std::sort(select.listed.begin(), select.listed.end());
    EXPECT_EQ(select.listed, (std::vector<std::string>{SpouseIDN, ChildIDN})) << "the stranger is not listed";
    // The payer's own 50000 plus the spouse's 1000 and 2000; the stranger's 3000 stays out.
    EXPECT_EQ(module->mpIncom.GetRecordCount(), 3);
    EXPECT_FALSE(KeyExists(module->mpIncom, {"IDN"}, {OtherIDN}));
    ASSERT_TRUE(module->mpIncom.Locate({"IDN", "INCM_AMT"}, {SpouseIDN, "2000"}, true));
    EXPECT_EQ(TextToIntDef0(TrimmedField(module->mpIncom, "Seqno")), 9) << "numbered on from the return";
    // The current return has no deductions of its own, so these are the spouse's two and the
    // child's one.
    EXPECT_EQ(module->mpDeduct.GetRecordCount(), 3);
    EXPECT_EQ(Asked(IncomeQuestion) + Asked(DeductionQuestion), 0) << "nobody chosen had items";
    EXPECT_TRUE(FileLoaded);
    EXPECT_NE(ActionLog().find("讀取資料成功"), std::string::npos);
}

TEST_F(ImportFileTest, EachKindAsksOnceAndNoSkipsTheRestOfThatKind) {
    const std::string path = WriteFile("family.dat", FamilyFile());
    EnterCurrentReturn();
    Income(SpouseIDN, "10", "2");
    Deduction("1", SpouseIDN, "500");
    // The first answer goes to the income question, the second to the one about deductions.
    ui->messageAnswers = {mrNo, mrYes};
    ASSERT_TRUE(io->ImportFile(path));
    EXPECT_EQ(Asked(IncomeQuestion), 1);
    EXPECT_EQ(Asked(DeductionQuestion), 1);
    // The payer's 50000 and the spouse's 10 remain. The file has two items of the spouse, yet one
    // No covers both.
    EXPECT_EQ(module->mpIncom.GetRecordCount(), 2) << "no income taken over";
    ASSERT_TRUE(module->mpDeduct.Locate({"DED_TP", "IDN"}, {"1", SpouseIDN}, true));
    // The 500 already entered and the 1000 from the file share one row, so the three rows are
    // kinds 1, 6 and 3.
    EXPECT_EQ(FieldAmount(module->mpDeduct, "AMT"), Currency::FromUnits(1500)) << "kind 01 added up";
    EXPECT_EQ(module->mpDeduct.GetRecordCount(), 3);
}

TEST_F(ImportFileTest, SkippedKindsAndACancelledChoiceTakeNothingOfThem) {
    const std::string path = WriteFile("family.dat", FamilyFile());
    EnterCurrentReturn();
    // The skip list writes kinds with two digits and a comma after each, while the records hold
    // "6"; the import has to match the two forms.
    ImportSkipDedTypes = "06,17,";
    ASSERT_TRUE(io->ImportFile(path));
    EXPECT_FALSE(KeyExists(module->mpDeduct, {"DED_TP"}, {"6"}));
    EXPECT_TRUE(KeyExists(module->mpDeduct, {"DED_TP"}, {"3"}));

    EnterCurrentReturn();
    select.keep = false;
    // Counted after the household is entered again, so the check does not depend on what the first
    // import left behind.
    const int items = module->mpIncom.GetRecordCount();
    ASSERT_TRUE(io->ImportFile(path));
    EXPECT_EQ(module->mpIncom.GetRecordCount(), items);
}

TEST_F(ImportFileTest, NobodyOfTheFileInTheReturnImportsNothing) {
    const std::string path = WriteFile("family.dat", FamilyFile());
    Person payer{"A", "Q", "F123456789", "060"};
    EnterHousehold(*module, payer, nullptr, {});
    RecalculateFully(*module);
    // Having nobody to choose is no failure: the call returns true and both sets stay empty.
    ASSERT_TRUE(io->ImportFile(path));
    EXPECT_TRUE(select.listed.empty());
    EXPECT_EQ(module->mpIncom.GetRecordCount(), 0);
    EXPECT_EQ(module->mpDeduct.GetRecordCount(), 0);
}

TEST_F(ImportFileTest, ADamagedOrForeignFileLeavesTheReturnAsItWas) {
    std::string file = FamilyFile();
    EnterCurrentReturn();
    const auto before = ReturnSnapshot();
    // Searched from the end to hit the closing record. The new ID has the same length, so the file
    // size stays right and only the record type is wrong.
    const size_t trailer = file.rfind("ZVR00");
    const std::string damaged = file.substr(0, trailer) + "ZVR16" + file.substr(trailer + 5);
    EXPECT_FALSE(io->ImportFile(WriteFile("damaged.dat", damaged)));
    EXPECT_EQ(ReturnSnapshot(), before);
    EXPECT_FALSE(io->ImportFile(WriteFile("short.dat", file.substr(0, file.size() - 3))));
    EXPECT_EQ(ReturnSnapshot(), before);
    EXPECT_NE(ActionLog().find("讀取資料失敗1"), std::string::npos);
    // Overwrites the three digits behind the five-character record ID with an earlier year;
    // everything else is left intact, so the year alone causes the refusal.
    file.replace(5, 3, "104");
    EXPECT_FALSE(io->ImportFile(WriteFile("old.dat", file)));
    EXPECT_EQ(ReturnSnapshot(), before);
    EXPECT_EQ(Asked("讀取資料失敗3：非有效年度之資料!!"), 1);
}

TEST_F(ImportFileTest, FamilyDownloadRepliesGoByTheirYear) {
    const std::string older = WriteFile("older.dat", OlderRecord("ZVR01", {{"YR", "087"}}));
    EXPECT_TRUE(io->LoadDependantsFile(older));
    EXPECT_TRUE(io->LoadRedownloadFile(older));
    // The same file goes to a different entry of the reader depending on which load was called.
    EXPECT_EQ(reader.entries, (std::vector<std::string>{"family", "redownload"}));
    EXPECT_TRUE(reader.paths[0].starts_with("/proc/self/fd/")) << "the repaired copy stays in memory";

    const std::string current = WriteFile("current.dat", Record(1, {{"YR", "105"}}));
    EXPECT_FALSE(io->LoadDependantsFile(current));
    EXPECT_EQ(Asked("此憑證持有人已上傳過申報資料，不可重覆申報"), 1);
    // Year 105 is not passed on here either, but this call adds no message, and neither does the
    // year 104 below; the count of one message covers both.
    EXPECT_FALSE(io->LoadRedownloadFile(current));
    EXPECT_FALSE(io->LoadDependantsFile(WriteFile("other.dat", Record(1, {{"YR", "104"}}))));
    EXPECT_EQ(Messages().size(), 1u);
    // Still the two calls from the year 087 file, so none of the refused files reached the reader.
    EXPECT_EQ(reader.entries.size(), 2u);
}

} // namespace
