// The record set's sort against a plain QuickSort written step by step as
// the record order defines it: in place, one record exchanged at a time,
// records that compare equal never exchanged, pivot and current record
// following their records. Both must give the same bytes and current record
// for every sequence of changes, ties included.
#include "recordmodel/RecordSort.h"
#include "recordmodel/tests/RecordTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// A number below 10000 as four digits with leading zeros.
std::string FourDigits(int n) {
    std::string digits = std::to_string(n);
    return std::string(4 - std::min<size_t>(4, digits.size()), '0') + digits;
}

class PlainQuickSort {
public:
    PlainQuickSort(std::vector<TSortKeyField> fields, bool descending)
        : fields_(std::move(fields)), descending_(descending) {}

    std::vector<std::string> records;
    int current = -1;

    void Sort() {
        if (records.size() >= 2)
            QuickSort(0, static_cast<int>(records.size()) - 1);
    }

private:
    int Compare(int a, int b) const { return CompareRecords(records[a], records[b], fields_, descending_); }

    void Exchange(int i, int j, int& pivot) {
        if (Compare(i, j) == 0)
            return;
        std::swap(records[i], records[j]);
        if (pivot == i)
            pivot = j;
        else if (pivot == j)
            pivot = i;
        if (current == i)
            current = j;
        else if (current == j)
            current = i;
    }

    void QuickSort(int l, int r) {
        int i, j;
        do {
            i = l;
            j = r;
            int pivot = (l + r) / 2;
            do {
                while (Compare(i, pivot) < 0)
                    ++i;
                while (Compare(j, pivot) > 0)
                    --j;
                if (i <= j) {
                    Exchange(i, j, pivot);
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (l < j)
                QuickSort(l, j);
            l = i;
        } while (i < r);
    }

    std::vector<TSortKeyField> fields_;
    bool descending_;
};

// Keys from small alphabets, so that ties, blanks and fill bytes abound.
const std::vector<FieldDecl> kFields = {
    {"A", 3, ftString, paLeft, ' '},
    {"B", 3, ftString, paRight, '0'},
    {"ID", 4, ftString, paLeft, ' '},
};
const std::vector<TSortKeyField> kKeys = {{0, 3, ' '}, {3, 3, '0'}};
const char* const kTexts[] = {"", "A", "B", "AB", "BA", "ABA", "A A", "0"};
const char* const kNumbers[] = {"", "0", "1", "10", "100", "9", "90", "101"};

// The records as the set reads them, one by one: a record order the set
// keeps apart from its bytes stays as it is.
std::vector<std::string> RecordsOf(TMemoryParsing& set) {
    std::vector<std::string> records;
    for (int n = 0; n < set.GetRecordCount(); ++n)
        records.emplace_back(set.StoredRecord(n));
    return records;
}

// The bytes of the stream with every record in its place.
std::string BytesOf(const std::vector<std::string>& records) {
    std::string bytes;
    for (const std::string& record : records)
        bytes += record;
    return bytes;
}

void WriteRandom(TMemoryParsing& set, std::mt19937& random, int id) {
    set.SetFieldAsString("A", kTexts[random() % std::size(kTexts)]);
    set.SetFieldAsString("B", kNumbers[random() % std::size(kNumbers)]);
    set.SetFieldAsString("ID", std::to_string(id));
}

// A new record with random fields, posted to the set and to the plain sort.
void PostNew(TMemoryParsing& set, PlainQuickSort& plain, std::mt19937& random, int id) {
    set.Append();
    WriteRandom(set, random, id);
    set.Post();
    plain.records.push_back(set.GetPlainText());
    plain.current = static_cast<int>(plain.records.size()) - 1;
}

class RecordSortTest : public ::testing::TestWithParam<std::tuple<unsigned, bool>> {};

TEST_P(RecordSortTest, PostsGiveThePlainQuickSortOrder) {
    auto [seed, descending] = GetParam();
    std::mt19937 random(seed);
    TMemoryParsing set(Decl(kFields));
    set.SetSortFields("A;B");
    set.SetDescending(descending);
    set.Open();
    PlainQuickSort plain(kKeys, descending);
    for (int id = 0; id < 300; ++id) {
        bool update = set.GetRecordCount() > 0 && random() % 3 == 0;
        if (update) {
            // A page update: the current record written back in place.
            int at = static_cast<int>(random() % set.GetRecordCount());
            set.MoveTo(at);
            WriteRandom(set, random, id);
            set.Post();
            plain.records[at] = set.GetPlainText();
            plain.current = at;
        } else {
            PostNew(set, plain, random, id);
        }
        plain.Sort();
        ASSERT_EQ(RecordsOf(set), plain.records) << "after change " << id;
        ASSERT_EQ(set.GetRecNo(), plain.current) << "after change " << id;
    }
    EXPECT_EQ(set.Stream()->Bytes(), BytesOf(plain.records));
}

// Records posted one after another, with no other change between them: the
// set never lays its bytes out meanwhile, and every post gives the plain
// QuickSort's order and current record, ties or not.
TEST_P(RecordSortTest, ManyPostsInARowGiveThePlainQuickSortOrder) {
    auto [seed, descending] = GetParam();
    for (bool distinct : {false, true}) {
        std::mt19937 random(seed);
        TMemoryParsing set(Decl(kFields));
        set.SetSortFields(distinct ? "A;B;ID" : "A;B");
        set.SetDescending(descending);
        set.Open();
        PlainQuickSort plain(distinct ? std::vector<TSortKeyField>{kKeys[0], kKeys[1], {6, 4, ' '}} : kKeys,
                             descending);
        for (int id = 0; id < 1000; ++id) {
            PostNew(set, plain, random, id);
            plain.Sort();
            ASSERT_EQ(set.GetRecNo(), plain.current) << "after post " << id;
            ASSERT_EQ(set.GetPlainText(), plain.records[static_cast<size_t>(plain.current)])
                << "after post " << id;
            if (id % 97 == 0) {
                ASSERT_EQ(RecordsOf(set), plain.records) << "after post " << id;
            }
        }
        EXPECT_EQ(RecordsOf(set), plain.records);
        EXPECT_NE(set.Stream()->DeferredOrder(), nullptr) << "the posts moved no byte";
        // Locating reads the records in the set's order too.
        const std::string& first = plain.records[500];
        ASSERT_TRUE(set.Locate({"A", "B"}, {first.substr(0, 3), first.substr(3, 3)}, true));
        const auto expected =
            std::find_if(plain.records.begin(), plain.records.end(),
                         [&](const std::string& r) { return r.compare(0, 6, first, 0, 6) == 0; });
        EXPECT_EQ(set.GetRecNo(), expected - plain.records.begin());
        EXPECT_EQ(set.Stream()->Bytes(), BytesOf(plain.records));
        // Laid out, the set goes on from there.
        PostNew(set, plain, random, 1000);
        plain.Sort();
        EXPECT_EQ(RecordsOf(set), plain.records);
    }
}

TEST_P(RecordSortTest, LoadedBytesAndKeyChangesGiveThePlainQuickSortOrder) {
    auto [seed, descending] = GetParam();
    std::mt19937 random(seed);
    // Raw bytes, NUL included, in every key position.
    const char bytes[] = {'\0', ' ', '0', '1', 'A', 'B', '\xA4', '\x81'};
    std::string content;
    for (int i = 0; i < 500; ++i) {
        for (int k = 0; k < 6; ++k)
            content += bytes[random() % std::size(bytes)];
        content += FourDigits(i);
    }
    TempFolder folder;
    WriteFile(folder / "raw.dat", content);
    TMemoryParsing set(Decl(kFields));
    set.SetDescending(descending);
    set.Open();
    set.LoadFromFile(folder / "raw.dat");
    set.MoveTo(static_cast<int>(random() % 500));

    PlainQuickSort byA({kKeys[0]}, descending);
    byA.records = RecordsOf(set);
    byA.current = set.GetRecNo();
    byA.Sort();
    PlainQuickSort byAB(kKeys, descending);
    byAB.records = byA.records;
    byAB.current = byA.current;
    byAB.Sort();
    // Each name of the key list sorts once.
    set.SetSortFields("A;B");
    EXPECT_EQ(RecordsOf(set), byAB.records);
    EXPECT_EQ(set.GetRecNo(), byAB.current);

    // Deletions are packed before the sort.
    for (int i = 0; i < 20; ++i) {
        set.MoveTo(static_cast<int>(random() % set.GetRecordCount()));
        int at = set.GetRecNo();
        set.Delete();
        byAB.records.erase(byAB.records.begin() + at);
    }
    int at = set.GetRecNo();
    WriteRandom(set, random, 9999);
    set.Post();
    byAB.records[at] = set.GetPlainText();
    byAB.current = at;
    byAB.Sort();
    EXPECT_EQ(RecordsOf(set), byAB.records);
    EXPECT_EQ(set.GetRecNo(), byAB.current);
}

TEST_P(RecordSortTest, DistinctKeysGiveThePlainQuickSortOrderAcrossTies) {
    auto [seed, descending] = GetParam();
    std::mt19937 random(seed);
    TMemoryParsing set(Decl(kFields));
    set.SetSortFields("A;B;ID");
    set.SetDescending(descending);
    set.Open();
    PlainQuickSort plain({kKeys[0], kKeys[1], {6, 4, ' '}}, descending);
    for (int step = 0; step < 400; ++step) {
        // Unique IDs keep every key different, except in the middle stretch,
        // where IDs repeat and the order of equal keys matters again.
        int id = step >= 150 && step < 250 ? step % 7 : step;
        bool update = set.GetRecordCount() > 0 && random() % 3 == 0;
        int at = update ? static_cast<int>(random() % set.GetRecordCount()) : -1;
        if (update)
            set.MoveTo(at);
        else
            set.Append();
        WriteRandom(set, random, id);
        set.Post();
        if (update) {
            plain.records[at] = set.GetPlainText();
            plain.current = at;
        } else {
            plain.records.push_back(set.GetPlainText());
            plain.current = static_cast<int>(plain.records.size()) - 1;
        }
        plain.Sort();
        ASSERT_EQ(RecordsOf(set), plain.records) << "after step " << step;
        ASSERT_EQ(set.GetRecNo(), plain.current) << "after step " << step;
    }
}

// Every kind of change, in random order, on two sets: one read record by
// record, which lets it keep posted records in an order apart from their
// bytes, and one read whole after every change, which lays them out. Both
// must give the same records, current record and flags at every step.
TEST_P(RecordSortTest, AnySequenceOfChangesReadsTheSameWhetherLaidOutOrNot) {
    auto [seed, descending] = GetParam();
    std::mt19937 random(seed);
    TMemoryParsing kept(Decl(kFields)), laid(Decl(kFields));
    TempFolder folder;
    for (TMemoryParsing* set : {&kept, &laid}) {
        set->SetSortFields("A;B");
        set->SetDescending(descending);
        set->Open();
    }
    int keptApart = 0;
    for (int step = 0; step < 1500; ++step) {
        keptApart += kept.Stream()->DeferredOrder() != nullptr;
        const unsigned op = random() % 20;
        const unsigned pick = random();
        const unsigned fields = random();
        for (TMemoryParsing* set : {&kept, &laid}) {
            std::mt19937 same(fields);
            const int count = set->GetRecordCount();
            if (op < 12 || count == 0) { // mostly posts of new records
                set->Append();
                WriteRandom(*set, same, step);
                set->Post();
            } else if (op < 15) {
                set->MoveTo(static_cast<int>(pick % count));
                set->Edit();
                WriteRandom(*set, same, step);
                if (op == 14)
                    set->Cancel();
                else
                    set->Post();
            } else if (op < 17) {
                set->MoveTo(static_cast<int>(pick % count));
                set->Delete();
            } else if (op == 17) {
                const std::string record(set->StoredRecord(static_cast<int>(pick % count)));
                set->Locate({"A", "B"}, {record.substr(0, 3), record.substr(3, 3)}, pick % 2 == 0);
            } else if (op == 18) {
                set->MoveTo(static_cast<int>(pick % count));
                set->Next();
            } else if (step % 300 == 0) {
                WriteFile(folder / "records.dat", set->Stream()->Bytes());
                set->LoadFromFile(folder / "records.dat");
            } else {
                set->Sort();
            }
        }
        laid.Stream()->Bytes();
        ASSERT_EQ(RecordsOf(kept), RecordsOf(laid)) << "step " << step << ", change " << op;
        ASSERT_EQ(kept.GetRecNo(), laid.GetRecNo()) << "step " << step << ", change " << op;
        ASSERT_EQ(kept.GetBof(), laid.GetBof()) << "step " << step;
        ASSERT_EQ(kept.GetEof(), laid.GetEof()) << "step " << step;
        ASSERT_EQ(kept.GetPlainText(), laid.GetPlainText()) << "step " << step;
    }
    EXPECT_GT(keptApart, 500) << "the set kept its order apart at most steps";
    EXPECT_EQ(kept.Stream()->Bytes(), laid.Stream()->Bytes());
}

// The sorter on its own: several records rewritten between two sorts.
TEST_P(RecordSortTest, ChangesBetweenSortsGiveThePlainQuickSortOrder) {
    auto [seed, descending] = GetParam();
    std::mt19937 random(seed);
    const std::vector<TSortKeyField> keys = {{0, 2, ' '}, {2, 2, '0'}};
    const char alphabet[] = {' ', '0', '1', 'A', 'B', '\0'};
    auto record = [&](int id) {
        std::string r;
        for (int k = 0; k < 4; ++k)
            r += alphabet[random() % std::size(alphabet)];
        return r + FourDigits(id % 10000);
    };
    TMemoryStream stream;
    PlainQuickSort plain(keys, descending);
    TRecordSorter sorter;
    int id = 0;
    for (int round = 0; round < 60; ++round) {
        // Rewrite a few records in place (some only past their key), or
        // many, and add some.
        int rewrites = static_cast<int>(random() % (round % 5 == 0 ? 40 : 4));
        for (int i = 0; i < rewrites && !plain.records.empty(); ++i) {
            size_t at = random() % plain.records.size();
            const std::string key = plain.records[at].substr(0, 4);
            plain.records[at] = record(id++);
            if (random() % 2 == 0)
                plain.records[at].replace(0, 4, key);
            stream.Seek(static_cast<int64_t>(at * 8));
            stream.Write(plain.records[at].data(), 8);
        }
        int added = static_cast<int>(random() % 6);
        for (int i = 0; i < added; ++i) {
            plain.records.push_back(record(id++));
            stream.Seek(stream.Size());
            stream.Write(plain.records.back().data(), 8);
        }
        plain.current = plain.records.empty() ? -1 : static_cast<int>(random() % plain.records.size());
        int64_t current = sorter.Sort(stream, 8, keys, descending, plain.current);
        plain.Sort();
        std::string expected;
        for (const std::string& r : plain.records)
            expected += r;
        ASSERT_EQ(stream.Bytes(), expected) << "round " << round;
        ASSERT_EQ(current, plain.current) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RecordSortTest,
                         ::testing::Combine(::testing::Values(1u, 2u, 105u), ::testing::Bool()));

// Distinct keys that keep falling into the same gap of the order.
TEST(RecordSorter, KeysCrowdingOneGapStayInOrder) {
    const std::vector<TSortKeyField> keys = {{0, 40, ' '}};
    TMemoryStream stream;
    PlainQuickSort plain(keys, false);
    TRecordSorter sorter;
    auto add = [&](std::string key) {
        key.resize(44, 'x');
        plain.records.push_back(key);
        stream.Seek(stream.Size());
        stream.Write(key.data(), 44);
        plain.current = static_cast<int>(plain.records.size()) - 1;
        int64_t current = sorter.Sort(stream, 44, keys, false, plain.current);
        plain.Sort();
        std::string expected;
        for (const std::string& r : plain.records)
            expected += r;
        EXPECT_EQ(stream.Bytes(), expected);
        EXPECT_EQ(current, plain.current);
    };
    add(std::string(40, 'A'));
    add(std::string(40, 'B'));
    for (int k = 1; k < 40; ++k)
        add(std::string(1, 'A').append(k, 'Z').append(39 - k, 'A'));
    add(std::string(40, 'A')); // an equal key at last
    add(std::string(1, 'A').append(39, 'Z'));
}

TEST(CompareRecords, FirstBlankThenBytes) {
    const std::vector<TSortKeyField> left = {{0, 3, ' '}};
    const std::vector<TSortKeyField> right = {{0, 5, '0'}};
    struct Case {
        std::string a, b;
        const std::vector<TSortKeyField>* fields;
        int sign;
    };
    const std::vector<Case> cases = {
        {"B  ", "AB ", &left, -1},
        {"AB ", "AC ", &left, -1},
        {"AC ", "ABC", &left, -1},
        {std::string("\0\0\0", 3), "   ", &left, -1}, // both blank at 0: the bytes decide
        {std::string("A\0 ", 3), "A  ", &left, -1},
        {"21000", "19900", &right, -1},
        {"00099", "00123", &right, -1},
        {"ABC", "ABC", &left, 0},
        {"\xA4"
         "A ",
         "zA ", &left, 1}, // unsigned bytes
    };
    for (const Case& c : cases) {
        int result = CompareRecords(c.a, c.b, *c.fields, false);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b;
        EXPECT_EQ(CompareRecords(c.b, c.a, *c.fields, false) > 0, c.sign < 0) << c.b << " / " << c.a;
        int descending = CompareRecords(c.a, c.b, *c.fields, true);
        EXPECT_EQ((descending > 0) - (descending < 0), -c.sign);
    }
}

} // namespace
