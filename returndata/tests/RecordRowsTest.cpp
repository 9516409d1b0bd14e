#include "returndata/RecordRows.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/tests/CalcFixture.h"

namespace {

constexpr FieldDecl kRowFields[] = {
    {"KIND", 2, ftString, paLeft, ' '},
    {"IDN", 4, ftString, paLeft, ' '},
    {"AMT", 8, ftCurrency, paRight, '0', 0, true, true},
    {"NOTE", 6, ftString, paLeft, ' '},
};
constexpr RecordFormatDecl kRowFormat{"Rows", kRowFields};

// Sums over several key lists, asked in turns, each answered from its own
// table; amounts of any column read as GetAsCurrency reads that field.
TEST(RecordRowsTest, InterleavedKeyListsAndAmountsOfAnyColumn) {
    ScopedScriptedUserInterface ui;
    TMemoryParsing set(kRowFormat);
    set.Open();
    AppendRecord(set, {{"KIND", "A"}, {"IDN", "P1"}, {"AMT", "10"}, {"NOTE", "12.5"}});
    AppendRecord(set, {{"KIND", "A"}, {"IDN", "P2"}, {"AMT", "-3"}, {"NOTE", "x"}});
    AppendRecord(set, {{"KIND", "B"}, {"IDN", "P1"}, {"AMT", "7"}, {"NOTE", ""}});
    const TRecordRows rows(set, {"KIND", "IDN", "AMT", "NOTE"});
    const int kind = rows.Column("KIND"), idn = rows.Column("IDN"), amt = rows.Column("AMT");
    EXPECT_EQ(rows.KeyedSum({kind}, amt, {"A"}), 7_cur);
    EXPECT_EQ(rows.KeyedSum({idn}, amt, {"P1"}), 17_cur);
    EXPECT_EQ(rows.KeyedSum({kind, idn}, amt, {"A", "P2"}), -3_cur);
    EXPECT_EQ(rows.KeyedSum({idn, kind}, amt, {"A", "P2"}), 0_cur) << "key order counts";
    EXPECT_EQ(rows.KeyedSum({kind}, amt, {"B"}), 7_cur);
    EXPECT_EQ(rows.KeyedSum({kind}, rows.Column("NOTE"), {"A"}), Currency::FromText("12.5").value());
    for (size_t r = 0; r < rows.Count(); ++r) {
        set.MoveTo(static_cast<int>(r));
        for (const char* name : {"KIND", "IDN", "AMT", "NOTE"})
            EXPECT_EQ(rows.Amount(r, rows.Column(name)), set.FieldByName(name).GetAsCurrency())
                << "row " << r << " " << name;
    }
}

// The cache gives the rows read before while the set is unchanged (a Post
// of the same bytes included), and reads afresh after any change: an edited
// amount, a deleted record, an appended one.
TEST(RecordRowsTest, CacheKeepsRowsUntilTheSetChanges) {
    ScopedScriptedUserInterface ui;
    TMemoryParsing set(kRowFormat);
    set.Open();
    AppendRecord(set, {{"KIND", "A"}, {"IDN", "P1"}, {"AMT", "10"}});
    AppendRecord(set, {{"KIND", "A"}, {"IDN", "P2"}, {"AMT", "5"}});
    AppendRecord(set, {{"KIND", "B"}, {"IDN", "P1"}, {"AMT", "7"}});
    TRecordRowsCache cache;
    int reads = 0;
    const auto sumOfA = [&] {
        const TRecordRows rows = cache.Read(set, {"KIND", "AMT"});
        rows.Derived<int>("reads", [&] { return ++reads; });
        return GetSUM(rows, {"KIND"}, "AMT", {"A"});
    };
    EXPECT_EQ(sumOfA(), 15_cur);
    set.MoveTo(1);
    set.Edit();
    set.Post();
    EXPECT_EQ(sumOfA(), 15_cur);
    EXPECT_EQ(reads, 1) << "unchanged set read again";

    ASSERT_TRUE(set.Locate({"IDN", "KIND"}, {"P2", "A"}, true));
    set.Edit();
    set.FieldByName("AMT").SetAsCurrency(8_cur);
    set.Post();
    EXPECT_EQ(sumOfA(), 18_cur);
    ASSERT_TRUE(set.Locate({"IDN", "KIND"}, {"P1", "A"}, true));
    set.Delete();
    EXPECT_EQ(sumOfA(), 8_cur);
    AppendRecord(set, {{"KIND", "A"}, {"IDN", "P3"}, {"AMT", "1"}});
    EXPECT_EQ(sumOfA(), 9_cur);
    EXPECT_EQ(cache.Read(set, {"KIND", "IDN", "AMT"}).Count(), 3u) << "another field list";
    EXPECT_EQ(reads, 4);
}

// A read from the cache leaves the set as a fresh read does: on the same
// record, and a set that is not browsing raises as before.
TEST(RecordRowsTest, CachedReadMovesTheSetAsAFreshRead) {
    ScopedScriptedUserInterface ui;
    TMemoryParsing set(kRowFormat);
    set.Open();
    for (const char* id : {"P1", "P2", "P3"})
        AppendRecord(set, {{"KIND", "A"}, {"IDN", id}, {"AMT", "1"}});
    TRecordRowsCache cache;
    cache.Read(set, {"IDN"});
    for (int recNo : {0, 2, 1}) {
        set.MoveTo(recNo);
        const TRecordRows rows = cache.Read(set, {"IDN"});
        EXPECT_EQ(set.GetRecNo(), recNo);
        EXPECT_EQ(FieldText(set, "IDN"), rows.Text(static_cast<size_t>(recNo), 0));
        EXPECT_FALSE(set.GetBof());
        EXPECT_FALSE(set.GetEof());
    }
    set.Edit();
    EXPECT_THROW(cache.Read(set, {"IDN"}), Exception);
    set.Cancel();
}

// Rows read again in place where records changed answer as rows read
// afresh; a copy that someone still holds keeps what it read.
TEST(RecordRowsTest, ChangedRecordsReadAgainAsAFreshRead) {
    ScopedScriptedUserInterface ui;
    TMemoryParsing set(kRowFormat);
    set.Open();
    for (const char* id : {"P1", "P2", "P3"})
        AppendRecord(set, {{"KIND", "A"}, {"IDN", id}, {"AMT", "4"}, {"NOTE", "n"}});
    const std::vector<std::string> fields = {"KIND", "IDN", "AMT", "NOTE"};
    TRecordRowsCache cache;
    const auto sums = [](const TRecordRows& rows) {
        return std::vector<Currency>{GetSUM(rows, {"KIND"}, "AMT", {"A"}), GetSUM(rows, {"KIND"}, "AMT", {"B"}),
                                     rows.Amount(1, rows.Column("AMT"))};
    };
    EXPECT_EQ(sums(*cache.Peek(set, fields)), (std::vector<Currency>{12_cur, 0_cur, 4_cur}));
    const auto change = [&](const char* id, const char* kind, const char* amount) {
        ASSERT_TRUE(set.Locate({"IDN"}, {id}, true));
        set.Edit();
        set.SetFieldAsString("KIND", kind);
        set.SetFieldAsString("AMT", amount);
        set.Post();
    };
    change("P2", "B", "9");
    const TRecordRows held = *cache.Peek(set, fields);
    EXPECT_EQ(sums(held), sums(TRecordRows::ReadQuietly(set, fields)));
    EXPECT_EQ(sums(held), (std::vector<Currency>{8_cur, 9_cur, 9_cur}));
    EXPECT_EQ(held.Text(1, held.Column("KIND")), "B");
    change("P2", "A", "1");
    EXPECT_EQ(sums(*cache.Peek(set, fields)), (std::vector<Currency>{9_cur, 0_cur, 1_cur}));
    EXPECT_EQ(sums(held), (std::vector<Currency>{8_cur, 9_cur, 9_cur})) << "the held copy is not changed";
}

} // namespace
