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

} // namespace
