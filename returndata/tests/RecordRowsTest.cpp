#include "returndata/RecordRows.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/tests/CalcFixture.h"

#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <utility>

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
    EXPECT_EQ(GetSUM(rows, {"KIND"}, "AMT", {"A"}), 7_cur);
    EXPECT_EQ(GetSUM(rows, {"IDN"}, "AMT", {"P1"}), 17_cur);
    EXPECT_EQ(GetSUM(rows, {"KIND", "IDN"}, "AMT", {"A", "P2"}), -3_cur);
    EXPECT_EQ(GetSUM(rows, {"IDN", "KIND"}, "AMT", {"A", "P2"}), 0_cur) << "key order counts";
    EXPECT_EQ(GetSUM(rows, {"KIND"}, "AMT", {"B"}), 7_cur);
    EXPECT_EQ(GetSUM(rows, {"KIND"}, "NOTE", {"A"}), Currency::FromText("12.5").value());
    for (size_t r = 0; r < rows.Count(); ++r) {
        set.MoveTo(static_cast<int>(r));
        for (const char* name : {"KIND", "IDN", "AMT", "NOTE"})
            EXPECT_EQ(rows.Amount(r, rows.Column(name)), set.FieldByName(name).GetAsCurrency())
                << "row " << r << " " << name;
    }
}

constexpr FieldDecl kWideFields[] = {
    {"KIND", 4, ftString, paLeft, ' '},
    {"IDN", 4, ftString, paLeft, ' '},
    {"AMT", 18, ftCurrency, paRight, '0', 0, true, true},
};
constexpr RecordFormatDecl kWideFormat{"Wide", kWideFields};

// What a sum gives: the amount, or the overflow it raises.
struct TOutcome {
    std::optional<Currency> sum;
    std::string overflow;
    bool operator==(const TOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TOutcome& outcome) {
    if (outcome.sum)
        return out << outcome.sum->ToText();
    return out << "overflow \"" << outcome.overflow << "\"";
}

template <typename Sum> TOutcome OutcomeOf(Sum sum) {
    try {
        return {sum(), ""};
    } catch (const EOverflow& e) {
        return {std::nullopt, e.what()};
    }
}

// The records of the set as the live fields give them: the texts of the
// key fields and the amount.
struct TLiveRecord {
    std::vector<std::string> keys;
    Currency amount;
};

std::vector<TLiveRecord> ReadLive(TMemoryParsing& set, const std::vector<std::string>& keyFields) {
    std::vector<TLiveRecord> records;
    for (int i = 0; i < set.GetRecordCount(); ++i) {
        set.MoveTo(i);
        TLiveRecord& record = records.emplace_back();
        for (const std::string& field : keyFields)
            record.keys.push_back(set.FieldByName(field).GetAsString());
        record.amount = set.FieldByName("AMT").GetAsCurrency();
    }
    return records;
}

// The plain walk a keyed sum stands for: the amounts of the records whose
// key texts, trimmed, equal the values, added in record order.
TOutcome WalkSum(const std::vector<TLiveRecord>& records, const std::vector<std::string_view>& values) {
    return OutcomeOf([&] {
        Currency sum;
        for (const TLiveRecord& record : records) {
            bool match = true;
            for (size_t k = 0; k < values.size(); ++k)
                match = match && TrimText(record.keys[k]) == values[k];
            if (match)
                sum += record.amount;
        }
        return sum;
    });
}

TOutcome TableSum(const TRecordRows& rows, const std::vector<std::string>& keyFields,
                  const std::vector<std::string_view>& values) {
    const std::vector<std::string_view> fields(keyFields.begin(), keyFields.end());
    return OutcomeOf([&] { return GetSUM(rows, fields, "AMT", values); });
}

// Every key asked of the tables gives what the walk gives: keys that differ
// only in blanks, empty keys, keys that join to the same text, absent keys,
// a value with a NUL, many keys sharing slots, no key fields at all. The
// pairs of key texts outnumber the rows four times over, so that tables by
// one field and by two are grouped both ways.
TEST(RecordRowsTest, KeyedSumsEqualThePlainWalk) {
    ScopedScriptedUserInterface ui;
    TMemoryParsing set(kWideFormat);
    set.Open();
    const std::pair<const char*, const char*> keys[] = {
        {"A", "P1"}, {" A", "P1"}, {"A ", "P2"}, {"", "P1"},
        {"  ", ""},  {"AB", "C"},  {"A", "BC"},  {"a", "P1"},
    };
    int amount = 1;
    for (auto [kind, id] : keys)
        AppendRecord(set, {{"KIND", kind}, {"IDN", id}, {"AMT", std::to_string(amount *= 3)}});
    for (int i = 0; i < 150; ++i)
        AppendRecord(set, {{"KIND", "K" + std::to_string(i % 75)},
                           {"IDN", "P" + std::to_string(i % 13)},
                           {"AMT", std::to_string(i - 75) + ".25"}});
    const TRecordRows rows(set, {"KIND", "IDN", "AMT"});
    std::set<std::string> asked = {" A", "A ", "Z", "", std::string("A\0", 2), "K75", "P13"};
    for (size_t r = 0; r < rows.Count(); ++r)
        for (int column : {0, 1})
            asked.emplace(rows.Trimmed(r, column));
    const std::vector<std::vector<std::string>> keyLists = {
        {}, {"KIND"}, {"IDN"}, {"KIND", "IDN"}, {"IDN", "KIND"}};
    for (const std::vector<std::string>& keyFields : keyLists) {
        const std::vector<TLiveRecord> live = ReadLive(set, keyFields);
        std::vector<std::vector<std::string_view>> keyValues = {{}};
        for (size_t k = 0; k < keyFields.size(); ++k) {
            std::vector<std::vector<std::string_view>> longer;
            for (const std::vector<std::string_view>& start : keyValues)
                for (const std::string& value : asked) {
                    longer.push_back(start);
                    longer.back().push_back(value);
                }
            keyValues = std::move(longer);
        }
        for (const std::vector<std::string_view>& values : keyValues)
            ASSERT_EQ(TableSum(rows, keyFields, values), WalkSum(live, values))
                << keyFields.size() << " key fields, first value \"" << (values.empty() ? "" : values[0])
                << "\"";
    }
}

// A sum that leaves the range raises for its own key only, each time it is
// asked, whichever key the table is built for: the other keys give their
// sums, as the walk does.
TEST(RecordRowsTest, AnOverflowStaysWithItsKey) {
    ScopedScriptedUserInterface ui;
    TMemoryParsing set(kWideFormat);
    set.Open();
    const std::pair<const char*, const char*> items[] = {
        {"A", "900000000000000"},  {"B", "5"},
        {"A", "900000000000000"},  {"B", "-2"},
        {"A", "-900000000000000"}, {"C", "900000000000000"},
        {"C", "-900000000000000"}, {"C", "900000000000000"},
    };
    for (auto [kind, amount] : items)
        AppendRecord(set, {{"KIND", kind}, {"IDN", "P1"}, {"AMT", amount}});
    const std::vector<TLiveRecord> live = ReadLive(set, {"KIND", "IDN"});
    ASSERT_FALSE(WalkSum(live, {"A", "P1"}).sum) << "the walk overflows for A";
    ASSERT_EQ(WalkSum(live, {"B", "P1"}).sum, 3_cur);
    for (const std::vector<std::string_view>& order :
         {std::vector<std::string_view>{"A", "B", "C"}, {"B", "A", "C"}, {"C", "B", "A"}}) {
        const TRecordRows rows(set, {"KIND", "IDN", "AMT"});
        for (int round = 0; round < 2; ++round)
            for (std::string_view kind : order) {
                EXPECT_EQ(TableSum(rows, {"KIND", "IDN"}, {kind, "P1"}), WalkSum(live, {kind, "P1"}))
                    << "key " << kind << " after " << order[0] << ", round " << round;
                const auto byKind = rows.SumsBy({"KIND"}, "AMT");
                EXPECT_EQ(OutcomeOf([&] { return byKind({kind}); }), WalkSum(live, {kind, "P1"}))
                    << "key " << kind << " after " << order[0] << ", round " << round;
            }
    }
}

// A table whose fields are not all read is not kept half built: it raises
// each time; a wrong number of values raises; rows without records give 0
// without looking for the fields; a derived value whose making raises is
// not kept.
TEST(RecordRowsTest, FailedSumsAndValuesKeepNothing) {
    ScopedScriptedUserInterface ui;
    TMemoryParsing set(kWideFormat);
    set.Open();
    AppendRecord(set, {{"KIND", "A"}, {"IDN", "P1"}, {"AMT", "4"}});
    const TRecordRows rows(set, {"KIND", "AMT"});
    for (int round = 0; round < 2; ++round) {
        EXPECT_THROW(GetSUM(rows, {"KIND", "IDN"}, "AMT", {"A", "P1"}), ECalculationError);
        EXPECT_THROW(GetSUM(rows, {"KIND"}, "IDN", {"A"}), ECalculationError);
    }
    EXPECT_EQ(GetSUM(rows, {"KIND"}, "AMT", {"A"}), 4_cur);
    try {
        rows.SumsBy({"KIND"}, "AMT")({"A", "P1"});
        FAIL() << "no exception";
    } catch (const ECalculationError& e) {
        EXPECT_STREQ(e.what(), "GetSUM: 錯誤的關鍵值欄位數");
    }
    TMemoryParsing empty(kWideFormat);
    empty.Open();
    EXPECT_EQ(TRecordRows(empty, {"AMT"}).SumsBy({"NONE"}, "AMT")({"A"}), 0_cur);

    EXPECT_THROW(rows.Derived<int>("value", []() -> int { throw EOverflow("x"); }), EOverflow);
    EXPECT_EQ(rows.Derived<int>("value", [] { return 7; }), 7);
    EXPECT_EQ(rows.Derived<int>("value", [] { return 8; }), 7);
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

// After a change the tables and key columns of unchanged columns are kept,
// the others built anew: every sum is that of rows read afresh.
TEST(RecordRowsTest, SumsAfterAChangeOfOneColumnEqualAFreshRead) {
    ScopedScriptedUserInterface ui;
    TMemoryParsing set(kRowFormat);
    set.Open();
    for (const char* id : {"P1", "P2", "P3"})
        AppendRecord(set, {{"KIND", "A"}, {"IDN", id}, {"AMT", "4"}, {"NOTE", id + 1}});
    const std::vector<std::string> fields = {"KIND", "IDN", "AMT", "NOTE"};
    TRecordRowsCache cache;
    const auto sums = [](const TRecordRows& rows) {
        std::vector<Currency> all;
        for (const char* id : {"P1", "P2", "P3"})
            all.push_back(GetSUM(rows, {"IDN"}, "NOTE", {id}));
        for (const char* kind : {"A", "B"})
            all.push_back(GetSUM(rows, {"KIND"}, "AMT", {kind}));
        return all;
    };
    EXPECT_EQ(sums(*cache.Peek(set, fields)), (std::vector<Currency>{1_cur, 2_cur, 3_cur, 12_cur, 0_cur}));
    for (auto [field, value] : {std::pair{"AMT", "7"}, {"NOTE", "9"}, {"KIND", "B"}, {"IDN", "P1"}}) {
        ASSERT_TRUE(set.Locate({"IDN"}, {"P2"}, true) || set.Locate({"NOTE"}, {"9"}, true));
        set.Edit();
        set.SetFieldAsString(field, value);
        set.Post();
        SCOPED_TRACE(std::string(field) + " changed");
        EXPECT_EQ(sums(*cache.Peek(set, fields)), sums(TRecordRows::ReadQuietly(set, fields)));
    }
    EXPECT_EQ(sums(*cache.Peek(set, fields)), (std::vector<Currency>{10_cur, 0_cur, 3_cur, 8_cur, 7_cur}));
}

// Kept rows serve only while the read fields are laid out as when they were
// read: after a change of a layout (or of the whole format, the set closed
// and opened again on the same bytes) and of a record, every row is what a
// fresh read gives, not only the changed one.
TEST(RecordRowsTest, KeptRowsFollowTheLayoutsOfTheFields) {
    ScopedScriptedUserInterface ui;
    constexpr FieldDecl kSwappedFields[] = {
        {"KIND", 2, ftString, paLeft, ' '},
        {"NOTE", 6, ftString, paLeft, ' '},
        {"AMT", 8, ftCurrency, paRight, '0', 0, true, true},
        {"IDN", 4, ftString, paLeft, ' '},
    };
    const std::pair<const char*, std::function<void(TMemoryParsing&)>> changes[] = {
        {"amount with two decimals",
         [](TMemoryParsing& set) { set.FieldByName("AMT").Def().SetPercision(2); }},
        {"fill kept", [](TMemoryParsing& set) { set.FieldDefs().GetItem(3).SetAutoFilterFillChar(false); }},
        {"format reopened",
         [&](TMemoryParsing& set) {
             const std::string bytes = set.Stream()->Bytes();
             set.Close();
             set.LoadFormat({"Rows", kSwappedFields});
             set.Open();
             set.Stream()->Assign(bytes);
             set.First();
         }},
    };
    const std::vector<std::string> fields = {"KIND", "IDN", "AMT", "NOTE"};
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        TMemoryParsing set(kRowFormat);
        set.Open();
        for (const char* id : {"P1", "P2", "P3"})
            AppendRecord(set, {{"KIND", "A"}, {"IDN", id}, {"AMT", "1234"}, {"NOTE", "n"}});
        TRecordRowsCache cache;
        cache.Read(set, fields);
        change(set);
        set.MoveTo(0);
        set.Edit();
        set.SetFieldAsString("KIND", "B");
        set.Post();
        const TRecordRows kept = cache.Read(set, fields);
        const TRecordRows fresh(set, fields);
        ASSERT_EQ(kept.Count(), fresh.Count());
        for (size_t r = 0; r < fresh.Count(); ++r)
            for (const std::string& field : fields) {
                const int c = fresh.Column(field);
                EXPECT_EQ(kept.Text(r, c), fresh.Text(r, c)) << "row " << r << " " << field;
                EXPECT_EQ(kept.Amount(r, c), fresh.Amount(r, c)) << "row " << r << " " << field;
            }
        EXPECT_EQ(GetSUM(kept, {"KIND"}, "AMT", {"A"}), GetSUM(fresh, {"KIND"}, "AMT", {"A"}));
    }
}

} // namespace
