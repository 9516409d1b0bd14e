/*
 * Checks that creating the data module leaves each record set as the catalogue says, that the code
 * tables hold the codes the program works with, and that failures are reported without stopping
 * creation. The code tables are loaded during creation, so a test that needs a missing or damaged
 * file changes the program folder before calling CreateModule. Results are read from the record
 * sets, from the messages the test user interface collects and from the action log. Table text is
 * in code page 950, while the expected texts are UTF-8, so lookups convert between them.
 */
#include "helpers/CipherSettings.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "returndata/CodeTableStream.h"
#include "returndata/tests/ModuleFixture.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using enum RecordSetStart;

// The code-table files that creation loads.
const std::vector<std::string> kLoadedFiles = {
    "Addr0.Dat",       "Addr1.Dat",       "Addr2.Dat",       "DepntTtl.Dat",   "Incom0.Dat",
    "Incom1.Dat",      "IncomTns.Dat",    "IncomSecu0.Dat",  "IncomSecu1.Dat", "IncomSecu2.Dat",
    "Deduct.Dat",      "BankKind.Dat",    "IncomDownld.Dat", "ATM.Dat",        "CmpIDN.Dat",
    "BasicIncom0.Dat", "BasicIncom1.Dat", "BasicIncom2.Dat"};

// A log that was never written counts as an empty one instead of failing the test.
std::string ActionLog() { return TryReadFileBytes(ActionLogPath()).value_or(""); }

// Counts matches that do not overlap: "aa" is found twice in "aaaa". The part must not be empty,
// because the search goes on by its length.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Every record set is made from the catalogue and left as it says: open and
// empty, open and loaded, or closed.
void ExpectCatalogueStates(const TdmZVRMain& module, const std::string& failedFile = {}) {
    // The walk below goes over the module's sets, so a set missing there would go unnoticed
    // without this count. A failed ASSERT ends only this helper, not the test that called it.
    ASSERT_EQ(module.RecordSets().size(), RecordSetCatalogue().size());
    for (const TModuleRecordSet& entry : module.RecordSets()) {
        const RecordSetDecl& decl = *entry.decl;
        TMemoryParsing& set = *entry.set;
        // Adds the name of the set to a failure message; otherwise each turn of the loop would
        // report the same text.
        SCOPED_TRACE(std::string(decl.name));
        EXPECT_EQ(set.GetRecordFormatName(), decl.format->name);
        EXPECT_EQ(set.GetSortFields(), decl.sortFields);
        EXPECT_EQ(set.GetActive(), decl.atCreation != LeftClosed);
        // The format name of a code table is also its file name, so failedFile can be compared
        // with it. A table whose file failed must be open all the same, which the check above
        // covers, but hold no records.
        if (decl.atCreation == Loaded && set.GetRecordFormatName() != failedFile)
            EXPECT_GT(set.GetRecordCount(), 0);
        else
            EXPECT_EQ(set.GetRecordCount(), 0);
    }
}

class DataModuleTest : public ModuleFixture {};

TEST_F(DataModuleTest, CreationOpensAndLoadsEveryRecordSetAsTheCatalogueSays) {
    CreateModule();

    ExpectCatalogueStates(*module);
    // The text after << is evaluated only when the check fails, and then there is at least one
    // message for front to return.
    EXPECT_TRUE(ui->messages.empty()) << Messages().front();
    EXPECT_TRUE(module->CodeTableErrors().empty());
    EXPECT_TRUE(module->gcaMain.GetActive());
    EXPECT_TRUE(module->gcaDepnt.GetActive());
    // The name stays that of the Windows library, although the file in the program folder is
    // libMivsec.so.
    EXPECT_EQ(module->gcaMain.GetDLLFileName(), "Mivsec.dll");
    // Still set after creation: the one report of a failed registry write has not been used up
    // yet.
    EXPECT_TRUE(module->RegistryErrorPending());
    // Comparing addresses shows that the lookup gives the module's own member and not a copy.
    EXPECT_EQ(module->FindRecordSet("mpCodeAddr0"), &module->mpCodeAddr0);
    EXPECT_EQ(module->FindRecordSet("mpPayDiff"), &module->mpPayDiff);
    // An unknown name gives a null pointer, no exception.
    EXPECT_EQ(module->FindRecordSet("mpNothing"), nullptr);
}

TEST_F(DataModuleTest, OnlyTheBankHeadOfficesAreSortedAfterLoading) {
    CreateModule();

    // Reads the types in the order of the set and compares them as plain strings, which is enough
    // for codes of one letter.
    TMemoryParsing& kinds = module->mpCodeBankKind;
    std::vector<std::string> types;
    for (kinds.First(); !kinds.GetEof(); kinds.Next())
        types.push_back(kinds.GetFieldAsString("BANK_TP"));
    EXPECT_TRUE(std::is_sorted(types.begin(), types.end()));
    // The source lists the head offices by code, so sorting moved the banks of codes 8xx forward.
    EXPECT_EQ(types.front(), "B");
    EXPECT_EQ(types.back(), "P");

    // The other tables keep the order of their file.
    module->mpCodeIncom1.First();
    EXPECT_EQ(module->mpCodeIncom1.GetFieldAsString("KIND"), "1");
    module->mpCodeIncom1.Last();
    EXPECT_EQ(module->mpCodeIncom1.GetFieldAsString("KIND"), "G");
    module->mpCodeAddr0.Last();
    EXPECT_EQ(module->mpCodeAddr0.GetFieldAsString("ID"), "Z");
}

// keys and values belong together by position: the record wanted has values[0] in keys[0],
// values[1] in keys[1] and so on. The field named last is read from that record.
struct Lookup {
    const char* set;
    std::vector<std::string> keys;
    std::vector<std::string> values; // UTF-8
    const char* field;
    const char* expected; // UTF-8
};
// Test output names the case, not its bytes.
void PrintTo(const Lookup& c, std::ostream* os) { *os << c.set; }

// Each lookup is a test of its own with a newly created module, so one missing code does not hide
// the others.
class CodeTableLookupTest : public ModuleFixture, public ::testing::WithParamInterface<Lookup> {};

TEST_P(CodeTableLookupTest, FindsTheRecordByItsKey) {
    const Lookup& c = GetParam();
    CreateModule();
    TMemoryParsing* set = module->FindRecordSet(c.set);
    // Stops the test here, since the set is dereferenced below.
    ASSERT_NE(set, nullptr);
    std::vector<std::string> values;
    // The sets hold the bytes of their files, so the values searched for are converted to code
    // page 950 and the field found is converted back.
    for (const std::string& value : c.values)
        values.push_back(Utf8ToCp950(value));
    EXPECT_EQ(Cp950ToUtf8(LookupField(*set, c.keys, values, c.field)), c.expected);
}

// One case for each table loaded at creation. The last argument names a case after its record set,
// and test names must be unique, so a second lookup in the same set needs another way of naming.
INSTANTIATE_TEST_SUITE_P(
    EveryTable, CodeTableLookupTest,
    ::testing::Values(
        Lookup{"mpCodeAddr0", {"ID"}, {"A"}, "NAME", "臺北市"},
        Lookup{"mpCodeAddr1", {"KIND", "ID"}, {"A", "03"}, "ZIP", "106"},
        Lookup{"mpCodeAddr2", {"KIND1", "KIND2", "ID"}, {"A", "03", "02"}, "NAME", "光武里"},
        Lookup{"mpCodeDepntTtl", {"ID"}, {"3"}, "NAME", "子女"},
        Lookup{"mpCodeIncom0", {"KIND"}, {"9"}, "NAME", "財產交易所得（出售房屋依房屋評定現值計算）"},
        Lookup{"mpCodeIncom1", {"KIND", "ID"}, {"8", "3"}, "COST", "75"},
        Lookup{"mpCodeIncomTns",
               {"SrcINCM_CN", "SrcINCM_FMT", "SrcINCM_NO"},
               {"5", "511", ""},
               "INCM_FMT",
               "512"},
        Lookup{"mpCodeIncomSecu0", {"KIND"}, {"2"}, "NAME", "無法提示原始取得成本之證券交易所得"},
        Lookup{"mpCodeIncomSecu1", {"KIND", "ID"}, {"2", "6"}, "COST", "25"},
        Lookup{"mpCodeIncomSecu2", {"INCM_CN", "INCM_FMT", "TRUST_TP"}, {"7", "55N", "P"}, "DETAILS", "2"},
        Lookup{"mpCodeDeduct", {"ID"}, {"17"}, "NAME", "全民健康保險費"},
        Lookup{"mpCodeBankKind", {"BANK_TP", "BANK_KIND"}, {"P", "700"}, "NAME", "中華郵政"},
        Lookup{"mpCodeIncomDownld", {"IWI_CN", "IWI_FMT", "IWI_TP"}, {"2", "9B", "01"}, "INCM_FMT", "9B2"},
        Lookup{"mpATM", {"HSN_CD", "DST_CD", "TOWN_CD"}, {"A", "04", "00"}, "ATM", "307"},
        Lookup{"mpCodeCmpIDN", {"IDN1"}, {"100200"}, "IDN2", "200100"},
        Lookup{"mpCodeBasicIncom0", {"KIND"}, {"6"}, "NAME", "海外所得"},
        Lookup{"mpCodeBasicIncom1", {"KIND", "ID"}, {"2", "6"}, "COST", "25"},
        Lookup{"mpCodeBasicIncom2", {"KIND", "ID", "subID"}, {"6", "7", "F0"}, "NAME", "出售海外房屋土地"}),
    [](const auto& info) { return std::string(info.param.set); });

// Codes that the computation looks up or selects by, with the values it reads.
TEST_F(DataModuleTest, CodesTheComputationReliesOnAreInTheTables) {
    CreateModule();
    struct Code {
        const char* set;
        std::vector<std::string> keys;
        std::vector<std::string> values;
        const char* field;
        const char* expected; // nullptr: the record only has to be there
    };
    // The three rates of kind 8 are those the royalty computation uses: 30, 75, and 0 for the
    // format with costs of its own. For mpCodeBasicIncom1 the field read is the key itself, so
    // getting it back only shows that the record exists.
    const Code codes[] = {
        {"mpCodeIncom1", {"KIND", "ID"}, {"8", "1"}, "COST", "30"},
        {"mpCodeIncom1", {"KIND", "ID"}, {"8", "3"}, "COST", "75"},
        {"mpCodeIncom1", {"KIND", "ID"}, {"8", "2"}, "COST", "0"},
        {"mpCodeBasicIncom1", {"KIND", "ID"}, {"1", "2"}, "KIND", "1"},
        {"mpCodeBasicIncom1", {"KIND", "ID"}, {"3", "2"}, "KIND", "3"},
        {"mpCodeBasicIncom1", {"KIND", "ID"}, {"3", "3"}, "KIND", "3"},
        {"mpCodeBasicIncom1", {"KIND", "ID"}, {"4", "1"}, "KIND", "4"},
        {"mpCodeBasicIncom1", {"KIND", "ID"}, {"5", "1"}, "KIND", "5"},
        {"mpCodeBasicIncom1", {"KIND", "ID"}, {"6", "10"}, "KIND", "6"},
    };
    for (const Code& c : codes) {
        TMemoryParsing* set = module->FindRecordSet(c.set);
        ASSERT_NE(set, nullptr) << c.set;
        // The failure text reads two values, so each row above needs at least two keys.
        EXPECT_EQ(LookupField(*set, c.keys, c.values, c.field), c.expected)
            << c.set << " " << c.values[0] << "/" << c.values[1];
    }
    // Every income code pair the computation sums by.
    for (const char* pair : {"1/1", "2/1", "2/4", "2/7", "3/1", "3/2", "3/3", "3/4", "3/6", "3/10", "3/11",
                             "3/12", "3/19", "3/20"}) {
        // Split at the slash, so that a format of two digits such as "3/10" becomes "3" and "10".
        std::string text(pair);
        size_t slash = text.find('/');
        EXPECT_TRUE(module->mpCodeIncom1.Locate({"KIND", "ID"}, {text.substr(0, slash), text.substr(slash + 1)},
                                                false))
            << pair;
    }
    for (const char* kind : {"1", "8", "9", "E", "F", "G"})
        EXPECT_TRUE(module->mpCodeIncom0.Locate({"KIND"}, {kind}, false)) << kind;
    // Asks with two digits, "01" to "18". TheCodeTablesHoldEveryCodeTheProgramNames asks for the
    // same codes without the zero, and both forms have to be found.
    for (int kind = 1; kind <= 18; ++kind) {
        std::string id = (kind < 10 ? "0" : "") + std::to_string(kind);
        EXPECT_TRUE(module->mpCodeDeduct.Locate({"ID"}, {id}, false)) << id;
    }
}

TEST_F(DataModuleTest, BankListsAndTaxOfficesLoadThroughTheirHandlers) {
    CreateModule();

    TMemoryParsing& banks = module->mpCodeBank;
    // Bank lists are not loaded at creation. One set serves several files, and each load puts the
    // records of its file in place of those before.
    banks.LoadFromFile(ExeDir + "BankP.Dat");
    EXPECT_EQ(Utf8Field(banks, "NAME"), "臺北郵局");
    EXPECT_EQ(LookupField(banks, {"BANK_TP", "BANK_KIND", "BANK_ID"}, {"P", "700", "0021"}, "ACCT_NO_LEN"),
              "14");

    // The banks listed by name come from their own file into the same set,
    // in the order the record set's sort by NAME gives.
    auto names = [&banks] {
        std::vector<std::string> list;
        for (banks.First(); !banks.GetEof(); banks.Next())
            list.push_back(banks.GetFieldAsString("NAME"));
        return list;
    };
    banks.LoadFromFile(ExeDir + "BankBSort.Dat");
    std::vector<std::string> fileOrder = names();
    // Guards the comparison below, which would prove little with a handful of names.
    EXPECT_GT(fileOrder.size(), 5u);
    // Sorting by NAME must change nothing, which shows that the file already has that order.
    banks.SetSortFields("NAME");
    EXPECT_EQ(names(), fileOrder);
    // The sort is taken off again so that the next file shows the order it was written in.
    banks.SetSortFields("");
    banks.LoadFromFile(ExeDir + "BankB.Dat");
    // The same kind of list from BankB.Dat does not come in name order, so the two files cannot
    // stand in for each other.
    EXPECT_NE(names(), fileOrder);
    banks.LoadFromFile(ExeDir + "BankBSort.Dat");
    EXPECT_EQ(LookupField(banks, {"BANK_TP", "BANK_KIND"}, {"B", "114"}, "NAME"), "");
    EXPECT_EQ(LookupField(banks, {"BANK_TP", "BANK_KIND"}, {"B", "822"}, "ACCT_NO_LEN"), "12");

    TMemoryParsing& units = module->mpTaxUnit;
    // This set is opened for the lookup and closed again after it, so loading has to work outside
    // creation as well.
    units.Open();
    // The format name is also the name of the file.
    units.LoadFromFile(ExeDir + units.GetRecordFormatName());
    EXPECT_EQ(Cp950ToUtf8(LookupField(units, {"UnitID"}, {"A04"}, "UnitName")), "財政部臺北國稅局大安分局");
    units.Close();
    EXPECT_FALSE(units.GetActive());
}

// The codes the program names in its rules are in the tables.
TEST_F(DataModuleTest, TheCodeTablesHoldEveryCodeTheProgramNames) {
    CreateModule();
    // Looks a format up by kind and number; the number is turned into text without leading zeros.
    auto hasFormat = [this](const std::string& kind, int format) {
        return module->mpCodeIncom1.Locate({"KIND", "ID"}, {kind, std::to_string(format)}, false);
    };
    // Sale income of the repurchase credit, format 46 of kind 9 included as an item of its own.
    std::vector<std::pair<std::string, int>> pairs = {{"9", 1},  {"9", 5},  {"E", 6},
                                                      {"9", 17}, {"9", 18}, {"9", 46}};
    // The range includes 46, which is then checked twice. The table has to hold it, although the
    // repurchase credit does not count sales of format 9/46.
    for (int f = 24; f <= 89; ++f)
        pairs.push_back({"9", f});
    // Mainland-source income.
    for (auto [kind, format] : std::vector<std::pair<std::string, int>>{
             {"1", 7},  {"2", 90}, {"2", 91}, {"3", 51}, {"3", 52}, {"5", 91}, {"5", 92},
             {"6", 3},  {"7", 87}, {"7", 88}, {"A", 3},  {"A", 4},  {"B", 2},  {"C", 91},
             {"C", 92}, {"D", 91}, {"D", 92}, {"E", 7},  {"E", 8},  {"F", 81}, {"F", 82}})
        pairs.push_back({kind, format});
    // Items the income page and the computation treat apart.
    for (auto [kind, format] : std::vector<std::pair<std::string, int>>{
             {"1", 1}, {"1", 4}, {"3", 8},  {"3", 18}, {"3", 19}, {"3", 20}, {"3", 22}, {"3", 28},
             {"5", 2}, {"5", 4}, {"5", 10}, {"7", 1},  {"7", 72}, {"7", 73}, {"8", 1},  {"8", 2},
             {"8", 3}, {"9", 9}, {"9", 10}, {"C", 1},  {"C", 9},  {"F", 46}, {"G", 23}})
        pairs.push_back({kind, format});
    // The pairs are collected first and checked in one place. A missing one is reported as
    // kind/format, and the rest are still checked.
    for (auto [kind, format] : pairs)
        EXPECT_TRUE(hasFormat(kind, format)) << kind << "/" << format;

    // The cost rates the computation reads: royalties at the standard and the self-publishing rate.
    EXPECT_EQ(LookupField(module->mpCodeIncom1, {"KIND", "ID"}, {"8", "1"}, "COST"), "30");
    EXPECT_EQ(LookupField(module->mpCodeIncom1, {"KIND", "ID"}, {"7", "73"}, "COST"), "20");
    // Downloaded dividends of the split kinds and the rental details.
    for (const char* format : {"54E", "54J", "54X"})
        EXPECT_TRUE(module->mpCodeIncom1.Locate({"INCM_CN", "INCM_FMT"}, {"1", format}, false)) << format;
    // Downloaded items carry another set of codes than the tables' own KIND and ID. For rentals
    // the format alone is not enough here, so INCM_NO is part of the key; the record found gives
    // the kind, E.
    EXPECT_EQ(
        LookupField(module->mpCodeIncom1, {"INCM_CN", "INCM_FMT", "INCM_NO"}, {"7", "76F", "B"}, "KIND"),
        "E");

    for (const char* title : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "C"})
        EXPECT_TRUE(module->mpCodeDepntTtl.Locate({"ID"}, {title}, false)) << title;
    for (int type = 1; type <= 18; ++type)
        EXPECT_TRUE(module->mpCodeDeduct.Locate({"ID"}, {std::to_string(type)}, false)) << type;
    for (const char* bankType : {"B", "C", "F", "P"})
        EXPECT_TRUE(module->mpCodeBankKind.Locate({"BANK_TP"}, {bankType}, false)) << bankType;
    // A record of this table has a third key, DETAILS, and all three values have to exist for
    // format 4 of kind 1.
    for (int detail = 1; detail <= 3; ++detail)
        EXPECT_TRUE(module->mpCodeIncomSecu2.Locate({"KIND", "ID", "DETAILS"},
                                                    {"1", "4", std::to_string(detail)}, false));
    for (const char* item : {"S1", "S3", "S5", "S7", "S9", "F0"})
        EXPECT_TRUE(module->mpCodeBasicIncom2.Locate({"KIND", "ID", "subID"}, {"6", "7", item}, false))
            << item;
}

TEST_F(DataModuleTest, AMissingCodeTableLeavesTheRestReadyAndIsReportedByName) {
    // Removed before creation, because that is when the file is read.
    std::filesystem::remove(ProgramFile("Incom1.Dat"));
    CreateModule();

    ExpectCatalogueStates(*module, "Incom1.Dat");
    // The set is open though empty, so a lookup in it finds no record instead of meeting a closed
    // set.
    EXPECT_TRUE(module->mpCodeIncom1.GetActive());
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].kind, MessageKindError);
    // The message gives the full path of the file as well as the reason, so the user can tell
    // which one is missing.
    EXPECT_NE(ui->messages[0].text.find(ProgramFile("Incom1.Dat").string()), std::string::npos);
    EXPECT_NE(ui->messages[0].text.find("檔案不存在"), std::string::npos);
    EXPECT_EQ(module->CodeTableErrors().size(), 1u);
    // The text shown to the user is also written to the log.
    EXPECT_NE(ActionLog().find(ui->messages[0].text), std::string::npos);
}

// damage is a plain function pointer, so the lambdas given for it cannot capture anything; each
// works only on the bytes it is handed. reason is the text expected in the message.
struct Damage {
    const char* label;
    std::string (*damage)(std::string bytes);
    const char* reason;
};
// Test output names the case, not its bytes.
void PrintTo(const Damage& c, std::ostream* os) { *os << c.label; }

class DamagedCodeTableTest : public ModuleFixture, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedCodeTableTest, GivesAClearErrorAndAnEmptyTable) {
    const Damage& c = GetParam();
    const std::string file = ProgramFile("Addr1.Dat").string();
    // The bytes are read in full before the same file is written, because the argument is
    // evaluated before the call.
    WriteFileAtomically(file, c.damage(ReadFileBytes(file)));
    CreateModule();

    ExpectCatalogueStates(*module, "Addr1.Dat");
    ASSERT_EQ(ui->messages.size(), 1u);
    // The whole text is compared, so the message names this file and this reason and nothing else.
    EXPECT_EQ(ui->messages[0].text, CodeTableErrorText(file, c.reason));
}

// The first three files fail while they are being unpacked. The last one is sealed properly and
// gets past that step, but its record does not fit the layout of the table, which gives a
// different reason.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedCodeTableTest,
    ::testing::Values(
        Damage{"CutShort", [](std::string b) { return b.substr(0, b.size() / 2); }, "解壓縮失敗"},
        Damage{"ByteChanged",
               [](std::string b) {
                   // Exclusive or with a value other than zero changes the byte whatever it was,
                   // so the file is sure to differ.
                   b[b.size() / 3] ^= 0x5A;
                   return b;
               },
               "解壓縮失敗"},
        Damage{"Empty", [](std::string) { return std::string(); }, "解壓縮失敗"},
        Damage{"RecordsOfAnotherLayout", [](std::string) { return SealCodeTable("A01松山區105\r\n"); },
               "代碼表格式錯誤"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DataModuleTest, AWrongPassPhraseNamesEveryFileInOneMessage) {
    // The settings are shared by the whole process, so the phrase is put back right after
    // creation. It has to happen before the first ASSERT, which would leave the test early and
    // pass the wrong phrase on to later tests.
    const std::string savedPhrase = CipherSettings().CodeTablePassPhrase;
    CipherSettings().CodeTablePassPhrase = "錯誤的代碼表密語";
    CreateModule();
    CipherSettings().CodeTablePassPhrase = savedPhrase;

    // All tables fail, yet the user gets one message that lists them, while CodeTableErrors keeps
    // one entry for each file.
    ASSERT_EQ(ui->messages.size(), 1u);
    for (const std::string& file : kLoadedFiles)
        EXPECT_NE(ui->messages[0].text.find(ProgramFile(file).string()), std::string::npos) << file;
    EXPECT_EQ(module->CodeTableErrors().size(), kLoadedFiles.size());
    for (const TModuleRecordSet& entry : module->RecordSets())
        EXPECT_EQ(entry.set->GetRecordCount(), 0) << entry.decl->name;
    // Sets that are not filled from a file are not affected and are open for use.
    EXPECT_TRUE(module->mpBasic.GetActive());
}

TEST_F(DataModuleTest, AMissingSigningLibraryLeavesTheModuleCompleteAndIsShownOnce) {
    std::filesystem::remove(ProgramFile("libMivsec.so"));
    CreateModule();

    // No failed file is named, so the code tables must have loaded as usual without the library.
    ExpectCatalogueStates(*module);
    EXPECT_FALSE(module->gcaMain.GetActive());
    EXPECT_FALSE(module->gcaDepnt.GetActive());
    // Both controls fail for the same reason. The user is told once, while the log has an entry
    // for each.
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].kind, MessageKindError);
    EXPECT_EQ(ui->messages[0].text, "無法取得DLL位置.");
    // Each control logs why it failed.
    EXPECT_EQ(Occurrences(ActionLog(), "無法取得DLL位置. " + ProgramFile("libMivsec.so").string()), 2u);
}

TEST_F(DataModuleTest, SettingsAreReadAndWrittenThroughTheSettingsKey) {
    CreateModule();
    EXPECT_EQ(module->ReadSetting("UploadLog-A123456789"), "");
    module->WriteSetting("UploadLog-A123456789", "1060501123000");
    // Written, read and read again in three spellings: the name of a setting is found without
    // regard to case.
    EXPECT_EQ(module->ReadSetting("uploadlog-a123456789"), "1060501123000");
    // The first module is destroyed before the second is made, so the value has to come from the
    // store and not from memory.
    module.reset();
    CreateModule();
    EXPECT_EQ(module->ReadSetting("UPLOADLOG-A123456789"), "1060501123000");
}

TEST_F(DataModuleTest, ARegistryThatCannotBeWrittenIsReportedOnce) {
    CreateModule();
    module->WriteSetting("TLSMsg", "True"); // the user's hive exists now
    {
        // The folder is locked only inside these braces; it is released at the closing one, before
        // the results are read.
        ReadOnlyFolder locked(config.path() / "Ovex");
        module->WriteSetting("firstUpload-A123456789", "Yes");
        // The second failed write adds no message, because the first one used up the report; the
        // flag checked below is what keeps track of that.
        module->WriteSetting("OnlinePayTax-A123456789", "Yes");
    }
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "Error_IO_CanNotWriteRegistry");
    EXPECT_FALSE(module->RegistryErrorPending());
    EXPECT_EQ(module->ReadSetting("firstUpload-A123456789"), "");
}

} // namespace
