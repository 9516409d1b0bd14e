/*
 * Takes in-memory record sets through opening, appending, posting, sorting, searching, loading and
 * closing, and checks the outcome both through the set and in the raw bytes of its stream. Records
 * are added by Append, field writes and then Post, and a set with sort fields sorts as part of
 * Post. Delete marks a record at first and the bytes go later, so the stream can be longer than
 * the record count suggests. A RecordingPanel bound to a set collects its notices, which lets
 * tests fix their order as a string of letters.
 */
#include "recordmodel/ParsingFiles.h"
#include "recordmodel/tests/RecordTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// These texts are compared in full with the messages raised, so a change of wording in the library
// has to be made here as well.
constexpr const char* kNotActive = "尚未啟動StreamParsing!";
constexpr const char* kReadOnly = "RecordStream錯誤: ReadOnly屬性被設定, 不允許刪除、修改或新增.";

// A record has 10 bytes: KEY at 0, AMT at 3 and ID at 8. The helpers below and the literal files
// rely on these numbers; "C  0000001", for instance, is key C, amount 00000 and ID 01.
const std::vector<FieldDecl> kFields = {
    {"KEY", 3, ftString, paLeft, ' '},
    {"AMT", 5, ftCurrency, paRight, '0', 0},
    {"ID", 2, ftString, paLeft, ' '},
};

void AddRecord(TMemoryParsing& set, const std::string& key, const std::string& id,
               const std::string& amount = "0") {
    set.Append();
    set.SetFieldAsString("KEY", key);
    set.SetFieldAsString("AMT", amount);
    set.SetFieldAsString("ID", id);
    set.Post();
}

// The ID of every record in stream order.
std::vector<std::string> Ids(TMemoryParsing& set) {
    std::vector<std::string> ids;
    // The IDs are cut straight from the stream, which moves no record and sends no notice. Records
    // marked as deleted but not yet packed away would be listed too.
    const std::string& bytes = set.Stream()->Bytes();
    for (size_t at = 0; at + 10 <= bytes.size(); at += 10)
        ids.push_back(bytes.substr(at + 8, 2));
    return ids;
}

std::vector<std::string> Keys(TMemoryParsing& set) {
    std::vector<std::string> keys;
    // Unlike Ids this goes through the set, so it sees just the records the set counts, but it has
    // to move to each one. The place is saved first and restored at the end so that callers can go
    // on from where they were.
    int saved = set.GetRecNo();
    for (int n = 0; n < set.GetRecordCount(); ++n) {
        set.MoveTo(n);
        keys.push_back(set.FieldByName("KEY").GetRawText());
    }
    set.MoveTo(saved);
    return keys;
}

template <typename E = Exception>
void ExpectThrowText(const std::function<void()>& action, const std::string& text) {
    // An exception of a type other than E is not caught here and fails the test by itself, so the
    // type is checked along with the text.
    try {
        action();
        ADD_FAILURE() << "no exception, expected " << text;
    } catch (const E& e) {
        EXPECT_EQ(e.what(), text);
    }
}

class MemoryParsingTest : public ::testing::Test {
protected:
    // Each test gets a new set, closed and without sort fields, and a folder of its own. The name
    // Items is part of the log line one of the tests looks for.
    MemoryParsingTest() : set(Decl(kFields, "Items")) {}
    TMemoryParsing set;
    TempFolder folder;
};

TEST_F(MemoryParsingTest, NoticeOrderSeenByTheBoundPanel) {
    RecordingPanel panel;
    set.SetSortFields("KEY");
    panel.Bind(set);
    WriteFile(folder / "three.dat", "C  0000001B  0000002A  0000003");
    struct Step {
        const char* name;
        std::function<void()> action;
        const char* letters;
    };
    // The steps build on each other: the first post finds a single record and sends no sort
    // notices, while the second finds two and does. SetActive sends two notices more than Open or
    // Close alone, RDRDR against RDR and DRDR against DR.
    const std::vector<Step> steps = {
        {"open", [&] { set.Open(); }, "RDR"},
        {"append", [&] { set.Append(); }, "DR"},
        {"post alone", [&] { set.Post(); }, "DR"},
        {"append", [&] { set.Append(); }, "DR"},
        // Posting into two records sorts: its notices, then the move back to the record.
        {"post and sort", [&] { set.Post(); }, "DRDRR"},
        {"edit", [&] { set.Edit(); }, "DR"},
        {"cancel", [&] { set.Cancel(); }, "DR"},
        {"first", [&] { set.First(); }, "R"},
        {"next", [&] { set.Next(); }, "R"},
        {"move", [&] { set.MoveTo(0); }, "R"},
        {"delete", [&] { set.Delete(); }, "DR"},
        {"load", [&] { set.LoadFromFile(folder / "three.dat"); }, "DRRRDR"},
        {"clear", [&] { set.ClearRecords(); }, "RR"},
        {"close", [&] { set.Close(); }, "DR"},
        {"activate", [&] { set.SetActive(true); }, "RDRDR"},
        {"deactivate", [&] { set.SetActive(false); }, "DRDR"},
    };
    for (const Step& step : steps) {
        // Clearing before each step keeps the notices of one step out of the next. It also
        // explains the count checked at the end: the four notices are those of the last step, and
        // the Open after unbinding adds none.
        panel.notices.clear();
        step.action();
        EXPECT_EQ(panel.Letters(), step.letters) << step.name;
        for (const auto& notice : panel.notices)
            EXPECT_EQ(notice.sender, &set) << step.name;
    }
    panel.Bind(nullptr);
    set.Open();
    EXPECT_EQ(panel.notices.size(), 4u) << "an unbound panel hears nothing more";
}

TEST_F(MemoryParsingTest, PostedRecordStaysCurrentThroughItsSort) {
    RecordingPanel panel;
    set.SetSortFields("KEY");
    set.Open();
    AddRecord(set, "B", "01");
    AddRecord(set, "C", "02");
    AddRecord(set, "D", "03");
    panel.Bind(set);
    set.Append();
    set.SetFieldAsString("KEY", "A");
    set.SetFieldAsString("ID", "04");
    set.Post();
    // Key A sorts in front of B, C and D, so the new record goes from the last place to 0. The set
    // must follow the record there and not stay at the place where it was appended.
    EXPECT_EQ(set.GetRecNo(), 0);
    EXPECT_EQ(set.GetFieldAsString("ID"), "04");
    ASSERT_FALSE(panel.notices.empty());
    EXPECT_EQ(panel.notices.back().recNo, 0) << "the panel saw the record at its new place";
    // A changed key moves its record too.
    set.MoveTo(1); // B
    // The field is written without a call of Edit before it, and Post stores the change all the
    // same. With E as its key the record goes behind A, C and D to place 3.
    set.SetFieldAsString("KEY", "E");
    set.Post();
    EXPECT_EQ(set.GetRecNo(), 3);
    EXPECT_EQ(set.GetFieldAsString("ID"), "01");
    EXPECT_EQ(Ids(set), (std::vector<std::string>{"04", "02", "03", "01"}));
}

TEST_F(MemoryParsingTest, PanelErrorsAreSwallowedAndLogged) {
    RecordingPanel panel;
    // The process number and the time make the text unique, so a line left in the log by an
    // earlier run cannot pass for this one.
    std::string marker = "panel failure " + std::to_string(::getpid()) + "-" + std::to_string(Now());
    panel.onNotice = [&](uint32_t) { throw EParsingError(marker); };
    panel.Bind(set);
    set.Open();
    AddRecord(set, "A", "01");
    EXPECT_EQ(set.GetRecordCount(), 1);
    // The log is looked for beside the running program, whose path Linux gives through
    // /proc/self/exe.
    std::string log = ReadFile(std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Action.Log");
    EXPECT_NE(log.find("資料集Items通知畫面失敗: " + marker), std::string::npos);
}

TEST_F(MemoryParsingTest, ClosedSetRefusesChangesAndIgnoresMoves) {
    // Calls that would change a record raise on a closed set, while the moves and the calls after
    // them quietly do nothing. A closed set also counts as being at both its beginning and its
    // end, with -1 as the record number.
    for (auto action :
         std::vector<std::function<void()>>{[&] { set.Append(); }, [&] { set.Delete(); }, [&] { set.Edit(); },
                                            [&] { set.Post(); }, [&] { set.LoadRecord(); }})
        ExpectThrowText<EParsingError>(action, kNotActive);
    set.First();
    set.Next();
    set.Prior();
    set.Last();
    set.MoveTo(3);
    set.Cancel();
    set.ClearRecords();
    set.Sort();
    set.LoadFromFile(folder / "missing.dat"); // closed: not even read
    EXPECT_FALSE(set.Locate({"KEY"}, {"A"}, true));
    EXPECT_FALSE(set.GetActive());
    EXPECT_EQ(set.GetRecordCount(), 0);
    EXPECT_EQ(set.GetRecNo(), -1);
    EXPECT_TRUE(set.GetBof());
    EXPECT_TRUE(set.GetEof());
}

TEST_F(MemoryParsingTest, OpenFailureLeavesTheSetClosed) {
    // Two fields of 40000 bytes make a record of 80000, which Open refuses. The failed call must
    // leave nothing half done: the set is not active and has no record buffer.
    std::vector<FieldDecl> huge = {{"A", 40000}, {"B", 40000}};
    TMemoryParsing big(Decl(huge));
    ExpectThrowText<EParsingError>([&] { big.Open(); }, "無法開啟記憶體空間.");
    EXPECT_FALSE(big.GetActive());
    EXPECT_FALSE(big.HasRecordBuffer());
}

TEST_F(MemoryParsingTest, PostAfterAppendStoresFillCharacters) {
    set.Open();
    set.Append();
    EXPECT_EQ(set.GetPlainText(), "") << "a new record reads empty until written";
    set.Post();
    // The three blanks, five zeros and two blanks are the fills of KEY, AMT and ID. Post pads
    // fields that were never written, so no NUL gets into the stream.
    EXPECT_EQ(set.Stream()->Bytes(), "   00000  ");
    EXPECT_FALSE(set.IsEmptyRecord()) << "AMT reads 0";
}

TEST_F(MemoryParsingTest, ReadOnlySetIsFilledByLoadingOnly) {
    WriteFile(folder / "codes.dat", "B  0000101A  0000202");
    // Read-only has to be set before Open, since an open set ignores the change. Loading is the
    // one way left to fill the set.
    set.SetReadOnly(true);
    set.Open();
    set.SetReadOnly(false); // ignored while open
    EXPECT_TRUE(set.GetReadOnly());
    set.LoadFromFile(folder / "codes.dat");
    EXPECT_EQ(set.GetRecordCount(), 2);
    for (auto action : std::vector<std::function<void()>>{[&] { set.Append(); }, [&] { set.Edit(); },
                                                          [&] { set.Post(); }, [&] { set.Delete(); }})
        ExpectThrowText<ERecordStreamError>(action, kReadOnly);
    // Sorting and closing a read-only set do not pack, so they do not fail.
    set.SetSortFields("KEY");
    // Setting the sort fields of an open set sorts it at once: the file has B with ID 01 before A
    // with ID 02, and no call of Sort is needed to turn them round.
    EXPECT_EQ(Ids(set), (std::vector<std::string>{"02", "01"}));
    EXPECT_TRUE(set.Locate({"ID"}, {"01"}, true));
    set.Close();
    EXPECT_FALSE(set.GetActive());
}

TEST_F(MemoryParsingTest, SortOrderOfTheRawBytes) {
    struct Case {
        FieldDecl key;
        std::vector<std::string> values;
        bool descending;
        std::vector<std::string> expected;
    };
    // At the first place where just one of two keys has its fill byte, that key comes first,
    // whatever the bytes before it are. For 21000 and 19900 this is the third byte, 0 against 9,
    // so 21000 goes first although 2 is greater than 1. Where the fill agrees, the bytes decide,
    // as with AB and AC.
    const std::vector<Case> cases = {
        // A shorter left-aligned text sorts first whatever its letters.
        {{"K", 3, ftString, paLeft, ' '}, {"ABC", "AC", "B", "AB"}, false, {"B  ", "AB ", "AC ", "ABC"}},
        {{"K", 3, ftString, paLeft, ' '}, {"ABC", "AC", "B", "AB"}, true, {"ABC", "AC ", "AB ", "B  "}},
        // The first fill byte decides before the digits do.
        {{"K", 5, ftString, paRight, '0'},
         {"19900", "21000", "123", "99"},
         false,
         {"00099", "00123", "21000", "19900"}},
        {{"K", 4, ftInteger, paRight, '0'},
         {"5", "10", "100", "1000"},
         false,
         {"0005", "0010", "0100", "1000"}},
    };
    for (const Case& c : cases) {
        std::vector<FieldDecl> fields = {c.key, {"ID", 2}};
        TMemoryParsing sorted(Decl(fields));
        sorted.SetSortFields("K");
        sorted.SetDescending(c.descending);
        sorted.Open();
        for (size_t i = 0; i < c.values.size(); ++i) {
            sorted.Append();
            sorted.SetFieldAsString("K", c.values[i]);
            sorted.SetFieldAsString("ID", std::to_string(i));
            sorted.Post();
        }
        std::vector<std::string> keys;
        for (int n = 0; n < sorted.GetRecordCount(); ++n) {
            sorted.MoveTo(n);
            keys.push_back(sorted.FieldByName("K").GetRawText());
        }
        EXPECT_EQ(keys, c.expected) << c.values[0] << (c.descending ? " descending" : "");
    }
}

TEST_F(MemoryParsingTest, NeverWrittenKeysSortWithTheBlankOnes) {
    // The three NULs need an explicit length, as a plain literal would end at the first one. The
    // result 2314 has the NUL key and the blank key side by side in front, then B and then AB,
    // which is longer.
    WriteFile(folder / "raw.dat", std::string("   000000") + "3" + std::string("\0\0\0", 3) + "0000002" +
                                      "B  0000001" + "AB 0000004");
    // The last byte of each record tells the records apart.
    set.Open();
    set.LoadFromFile(folder / "raw.dat");
    set.SetSortFields("KEY");
    const std::string& bytes = set.Stream()->Bytes();
    std::string order;
    for (size_t at = 9; at < bytes.size(); at += 10)
        order += bytes[at];
    EXPECT_EQ(order, "2314");
}

TEST_F(MemoryParsingTest, EqualKeysKeepTheirPlaces) {
    WriteFile(folder / "ties.dat", "A  0000001A  0000002A  0000003B  0000004A  0000005");
    set.Open();
    set.LoadFromFile(folder / "ties.dat");
    set.SetSortFields("KEY");
    // The B record with ID 04 changes places with 05, and the other records stay where they are.
    EXPECT_EQ(Ids(set), (std::vector<std::string>{"01", "02", "03", "05", "04"}));
    set.SetDescending(true);
    set.Sort();
    // This is not what a stable sort gives, which would be 04, 01, 02, 03, 05. Record 04 changes
    // places with 01 and the three between them stay, so replacing the sort by a stable one would
    // break this order.
    EXPECT_EQ(Ids(set), (std::vector<std::string>{"04", "02", "03", "05", "01"}));
}

TEST_F(MemoryParsingTest, SortFieldsSkipsUnknownAndEmptyNames) {
    // Names are trimmed and matched in any case, and the list reads back with the names as
    // declared. A blank entry or one that names no field is dropped without an error.
    set.SetSortFields("KEY; ;NOPE; amt ");
    EXPECT_EQ(set.GetSortFields(), "KEY;AMT");
    set.SetSortFields("");
    EXPECT_EQ(set.GetSortFields(), "");
    set.Open();
    AddRecord(set, "B", "01", "5");
    AddRecord(set, "A", "02", "7");
    AddRecord(set, "A", "03", "6");
    EXPECT_EQ(Ids(set), (std::vector<std::string>{"01", "02", "03"})) << "no key: no order";
    set.SetSortFields("KEY;AMT");
    EXPECT_EQ(Ids(set), (std::vector<std::string>{"03", "02", "01"}));
}

TEST_F(MemoryParsingTest, LocateComparesStoredBytes) {
    std::vector<FieldDecl> fields = {
        {"KEY", 3, ftString, paLeft, ' '},
        {"NUM", 5, ftString, paRight, '0'},
        {"AMT", 8, ftCurrency, paRight, '0', 2, true},
    };
    TMemoryParsing found(Decl(fields));
    found.Open();
    auto add = [&](const char* key, const char* num, const char* amount) {
        found.Append();
        found.SetFieldAsString("KEY", key);
        found.SetFieldAsString("NUM", num);
        found.SetFieldAsString("AMT", amount);
        found.Post();
    };
    add("AAA", "99", "1");
    add("BBB", "7", "3");
    add("AAA", "123", "-12.5");
    // The value is padded like the field before the search, so 123 is looked for as 00123. It is
    // handled as text and not as an amount, which is why -12.5 is not found below while 125! is,
    // being padded to 0000125!.
    EXPECT_TRUE(found.Locate({"NUM"}, {"123"}, true));
    EXPECT_EQ(found.GetRecNo(), 2);
    found.First();
    EXPECT_TRUE(found.Locate({"key", "NUM"}, {"BBB", "7"}, false));
    EXPECT_EQ(found.GetRecNo(), 0) << "MoveTo false leaves the current record";
    EXPECT_TRUE(found.Locate({"KEY"}, {"AAA"}, true));
    EXPECT_EQ(found.GetRecNo(), 0) << "the first match";
    EXPECT_FALSE(found.Locate({"AMT"}, {"-12.5"}, true)) << "stored as 0000125!";
    EXPECT_TRUE(found.Locate({"AMT"}, {"125!"}, true));
    EXPECT_EQ(found.GetRecNo(), 2);
    // A value longer than the field loses its end: of 0012399 the first five bytes, 00123, are
    // compared.
    EXPECT_TRUE(found.Locate({"NUM"}, {"0012399"}, true)) << "cut to the field's first bytes";
    // No keys at all, or a number of values that differs from the number of keys, is answered with
    // false. An unknown field name raises instead, and the message has the name as the caller
    // spelled it.
    EXPECT_FALSE(found.Locate({}, {}, true));
    EXPECT_FALSE(found.Locate({"KEY"}, {"AAA", "x"}, true));
    ExpectThrowText<EParsingError>(
        [&] {
            found.Locate({"KEY", "nope"}, {"AAA", "1"}, true);
        },
        "搜尋錯誤: 無法取得鍵值欄位[nope]");
}

TEST_F(MemoryParsingTest, LocateAfterDeletePacksFirst) {
    set.Open();
    AddRecord(set, "A", "01");
    AddRecord(set, "B", "02");
    AddRecord(set, "C", "03");
    AddRecord(set, "B", "04");
    set.MoveTo(1);
    set.Delete();
    EXPECT_EQ(set.Stream()->Size(), 40) << "marked only";
    // Both B records are still in the stream at this point, and the search must not stop at the
    // deleted one. Packing first leaves A, C and the second B, so the match is at place 2 and not
    // at 3, where it stood before.
    EXPECT_TRUE(set.Locate({"KEY"}, {"B"}, true));
    EXPECT_EQ(set.Stream()->Size(), 30) << "packed";
    EXPECT_EQ(set.GetRecNo(), 2);
    EXPECT_EQ(set.GetFieldAsString("ID"), "04");
    EXPECT_TRUE(set.Locate({"ID"}, {"03"}, true));
    EXPECT_EQ(set.GetRecNo(), 1);
    EXPECT_FALSE(set.Locate({"ID"}, {"02"}, true));
}

TEST_F(MemoryParsingTest, ClearRecordsEmptiesTheSet) {
    RecordingPanel panel;
    set.Open();
    AddRecord(set, "A", "01");
    AddRecord(set, "B", "02");
    set.MoveTo(1);
    // The deletion leaves a mark without packing. ClearRecords has to drop the mark along with the
    // records, or the count of the record added at the end could be wrong.
    set.Delete();
    panel.Bind(set);
    set.ClearRecords();
    EXPECT_EQ(set.GetRecordCount(), 0);
    EXPECT_EQ(set.Stream()->Size(), 0);
    EXPECT_EQ(set.GetPlainText(), "   00000  ") << "a record of fill characters";
    EXPECT_EQ(panel.Letters(), "RR");
    AddRecord(set, "C", "03");
    EXPECT_EQ(set.GetRecordCount(), 1);
}

TEST_F(MemoryParsingTest, LoadFromFileReplacesEveryRecord) {
    set.SetSortFields("KEY");
    set.Open();
    AddRecord(set, "Z", "09");
    AddRecord(set, "Y", "08");
    set.First();
    set.Delete(); // a mark that must not survive the load
    WriteFile(folder / "items.dat", "C  0000001A  0000002B  0000003");
    set.LoadFromFile(folder / "items.dat");
    EXPECT_EQ(Ids(set), (std::vector<std::string>{"02", "03", "01"}));
    EXPECT_EQ(set.GetRecordCount(), 3);
    EXPECT_EQ(set.GetRecNo(), 0);
    EXPECT_EQ(set.GetFieldAsString("KEY"), "A");

    // The hook rewrites the loaded bytes before the sort.
    set.OnLoadFromFile = [](TMemoryParsing& sender) {
        std::string& bytes = sender.Stream()->Content();
        // The new key is taken from the last digit of the ID: 01 gives b, 02 gives c and 03 gives
        // d. The record appended afterwards has key a, so it can come first only if the sort runs
        // after the hook, and the count must take in the record the hook added.
        for (size_t at = 0; at < bytes.size(); at += 10)
            bytes[at] = static_cast<char>('a' + (bytes[at + 9] - '0'));
        bytes += "a  0000004";
    };
    set.LoadFromFile(folder / "items.dat");
    EXPECT_EQ(Keys(set), (std::vector<std::string>{"a  ", "b  ", "c  ", "d  "}));
    EXPECT_EQ(Ids(set), (std::vector<std::string>{"04", "01", "02", "03"}));

    set.OnLoadFromFile = nullptr;
    std::string before = set.Stream()->Bytes();
    // A load that fails must leave the old records alone, first for a file that does not exist and
    // then for a set in the middle of an edit.
    EXPECT_THROW(set.LoadFromFile(folder / "missing.dat"), EParsingFileError);
    EXPECT_EQ(set.Stream()->Bytes(), before);
    set.Edit();
    EXPECT_THROW(set.LoadFromFile(folder / "items.dat"), ERecordStreamError);
    EXPECT_EQ(set.Stream()->Bytes(), before);
}

TEST_F(MemoryParsingTest, TextLineLoadingMakesFixedRecords) {
    struct Case {
        std::string file;
        std::string records;
    };
    // The cases show that a run of CR and LF bytes ends one line, so "\r\n\n" after AB adds no
    // blank record. A lone CR ends a line too, as does the end of the file. Lines are cut or
    // padded to three bytes, a NUL becomes a blank, and everything from \x1A on is dropped. The
    // literal with CD is split because C and D would be taken into the hex escape.
    const std::vector<Case> cases = {
        {"AB\r\n\nCDE\x1A", "AB \r\nCDE\r\n"},
        {"AB\nCD", "AB \r\nCD \r\n"},
        {"ABCDEFG\rH", "ABC\r\nH  \r\n"},
        {std::string("A\0B\xFF\r\n", 6), "A B\r\n"},
        {"AB\r\n\x1A"
         "CD",
         "AB \r\n"},
        {"\r\n\r\n", "   \r\n"},
        {"", ""},
    };
    std::vector<FieldDecl> fields = {{"CODE", 3}, {"NL", 2}};
    for (const Case& c : cases) {
        TMemoryParsing lines(Decl(fields, "Code.Dat"));
        lines.SetTextLineMode(true);
        lines.Open();
        lines.SetTextLineMode(false); // ignored while open
        EXPECT_TRUE(lines.GetTextLineMode());
        WriteFile(folder / "lines.txt", c.file);
        lines.LoadFromFile(folder / "lines.txt");
        EXPECT_EQ(lines.Stream()->Bytes(), c.records) << c.file;
        // CODE and NL together make 5 bytes for each record.
        EXPECT_EQ(lines.GetRecordCount(), static_cast<int>(c.records.size() / 5));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1)
        << "no working file left";
}

TEST_F(MemoryParsingTest, TextLinePostEndsFullRecordsWithCrLf) {
    std::vector<FieldDecl> fields = {{"CODE", 3}, {"NL", 2}};
    TMemoryParsing lines(Decl(fields, "Code.Dat"));
    lines.SetTextLineMode(true);
    lines.Open();
    lines.Append();
    lines.SetFieldAsString("CODE", "AB");
    lines.Post();
    lines.Append();
    lines.Post(); // still empty: nothing to end
    // The written record gets its CR LF in NL, which the test never sets. The second record was
    // posted without a write and holds just the five blanks of its fill.
    EXPECT_EQ(lines.Stream()->Bytes(), "AB \r\n     ");
}

TEST_F(MemoryParsingTest, PendingEventsMayNotChangeTheSortingSet) {
    ScopedPumpingUserInterface ui;
    TMemoryParsing other(Decl(kFields, "Other"));
    other.Open();
    set.SetSortFields("KEY");
    set.Open();
    AddRecord(set, "B", "01");
    AddRecord(set, "C", "02");
    int runs = 0;
    // The interface runs this while a set sorts, which puts the calls below in the middle of a
    // Post. A change let through here would alter the records being sorted, so each one has to
    // raise.
    ui->pending = [&] {
        ++runs;
        for (auto change : std::vector<std::function<void()>>{
                 [&] { set.Append(); }, [&] { set.Post(); }, [&] { set.Delete(); }, [&] { set.Edit(); },
                 [&] { set.Cancel(); }, [&] { set.SetSortFields("ID"); }, [&] { set.ClearRecords(); },
                 [&] { set.Close(); }, [&] { set.SetActive(false); }, [&] { set.Sort(); },
                 [&] { set.LoadFromFile(folder / "x"); }})
            EXPECT_THROW(change(), EParsingBusy);
        // Reading and moving are allowed; the sort puts the record back afterwards.
        set.First();
        // The record being posted is already counted, although its Post has not returned.
        EXPECT_EQ(set.GetRecordCount(), 3);
        EXPECT_TRUE(set.Locate({"ID"}, {"02"}, false));
        if (other.GetRecordCount() == 0)
            AddRecord(other, "X", "09"); // another set may change (and sort) meanwhile
    };
    // The pending work was set after the first two records, so this Post is the first whose sort
    // runs it.
    AddRecord(set, "A", "03");
    EXPECT_EQ(runs, 1);
    // The pending work moved the set by calling First, so the current record is right again only
    // because the sort puts it back.
    EXPECT_EQ(set.GetRecNo(), 0);
    EXPECT_EQ(set.GetFieldAsString("ID"), "03");
    EXPECT_EQ(other.GetRecordCount(), 1);
    // The work has to be taken away before the next record, since it expects a count of three and
    // would now find four.
    ui->pending = nullptr;
    AddRecord(set, "D", "04");
    EXPECT_EQ(Ids(set), (std::vector<std::string>{"03", "01", "02", "04"}));
}

// A pass over records ends where the same moves one by one end: place,
// sticky flags and record; the panel hears only the last move.
TEST(MemoryParsingPassOver, EndsAsTheMovesOneByOne) {
    const std::vector<std::pair<const char*, std::function<void(TMemoryParsing&)>>> starts = {
        {"first", [](TMemoryParsing& s) { s.First(); }},
        {"last", [](TMemoryParsing& s) { s.Last(); }},
        {"next past the last", [](TMemoryParsing& s) { s.Last(); s.Next(); }},
        {"prior before the first", [](TMemoryParsing& s) { s.First(); s.Prior(); }},
        {"second deleted", [](TMemoryParsing& s) { s.MoveTo(1); s.Delete(); }},
    };
    for (int count = 1; count <= 6; ++count)
        for (const auto& [startName, start] : starts)
            for (int from = 0; from < count; ++from)
                for (int to = 0; to < count; ++to) {
                    TMemoryParsing oneByOne(Decl(kFields, "Items")), passed(Decl(kFields, "Items"));
                    for (TMemoryParsing* set : {&oneByOne, &passed}) {
                        set->Open();
                        for (int i = 0; i < count; ++i)
                            AddRecord(*set, std::string(1, char('A' + i)), std::string{'0', char('0' + i)});
                        start(*set);
                    }
                    const int live = oneByOne.GetRecordCount();
                    // A start that deletes a record leaves fewer than count, so places that no
                    // longer exist are left out.
                    if (from >= live || to >= live)
                        continue;
                    // The moves include both ends and go down when from is greater than to: from 3
                    // to 1 they are 3, 2, 1. Equal ends still make one move, which is why the
                    // check for the end comes after the move.
                    for (int n = from;; n += from <= to ? 1 : -1) {
                        oneByOne.MoveTo(n);
                        if (n == to)
                            break;
                    }
                    // The panel is bound after the start has been made, so the single R it must
                    // hear comes from PassOver alone.
                    RecordingPanel panel(passed);
                    passed.PassOver(from, to);
                    SCOPED_TRACE(std::to_string(count) + " records, " + startName + ", " +
                                 std::to_string(from) + " to " + std::to_string(to));
                    EXPECT_EQ(passed.GetRecNo(), oneByOne.GetRecNo());
                    EXPECT_EQ(passed.GetBof(), oneByOne.GetBof());
                    EXPECT_EQ(passed.GetEof(), oneByOne.GetEof());
                    EXPECT_EQ(passed.GetFieldAsString("ID"), oneByOne.GetFieldAsString("ID"));
                    EXPECT_EQ(panel.Letters(), "R");
                }
}

// Reading each record leaves the set as it found it, an unposted change of
// the buffer included, and sees what moves there would load.
TEST(MemoryParsingReadEach, ReadsWhatMovesLoadAndLeavesNoTrace) {
    TMemoryParsing set(Decl(kFields, "Items"));
    set.Open();
    for (const char* key : {"A", "B", "C", "D"})
        AddRecord(set, key, key, "12");
    // Deleting B leaves a marked record in the stream for the reads to skip. Last and Next then
    // set the end flag, and the write of zz leaves a change that is not posted; these are the
    // traces a careless pass would wipe out.
    set.MoveTo(1);
    set.Delete();
    set.Last();
    set.Next();
    set.SetFieldAsString("ID", "zz");
    const bool bof = set.GetBof(), eof = set.GetEof();
    const int recNo = set.GetRecNo();
    RecordingPanel panel(set);
    std::vector<std::string> read;
    // Each entry joins the number, the key read through the fields and the first byte of the
    // record passed in, so 1CC shows that all three speak of the same record. The numbers run 0,
    // 1, 2 without a gap for the deleted B.
    set.ReadEach([&](int n, std::string_view record) {
        std::string seen = std::to_string(n);
        seen += set.GetFieldAsString("KEY");
        seen += record.substr(0, 1);
        read.push_back(seen);
        EXPECT_EQ(set.StoredRecord(n), record);
    });
    EXPECT_EQ(read, (std::vector<std::string>{"0AA", "1CC", "2DD"}));
    read.clear();
    // With a list of numbers the records are read in the order of the list, here D before A.
    set.ReadEach({2, 0}, [&](int n, std::string_view) { read.push_back(set.GetFieldAsString("KEY") + char('0' + n)); });
    EXPECT_EQ(read, (std::vector<std::string>{"D2", "A0"}));
    EXPECT_EQ(set.StoredRecord(3), "") << "no such record";
    EXPECT_EQ(panel.Letters(), "");
    EXPECT_EQ(set.GetRecNo(), recNo);
    EXPECT_EQ(set.GetBof(), bof);
    EXPECT_EQ(set.GetEof(), eof);
    EXPECT_EQ(set.GetFieldAsString("ID"), "zz");
    // The exception has to reach the caller, and the unposted buffer must be put back on the way
    // out.
    EXPECT_THROW(set.ReadEach([](int, std::string_view) { throw EParsingError("stop"); }), EParsingError);
    EXPECT_EQ(set.GetFieldAsString("ID"), "zz") << "the buffer is put back when a read raises";
}

} // namespace
