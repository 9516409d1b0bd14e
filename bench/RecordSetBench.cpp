// Record set speed: posting records one by one into a sorted set, sorting by
// three fields, locating keys. Records are 300 bytes; a downloaded income or
// securities list of one household can hold thousands.
#include "recordmodel/DataParsing.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The widths add up to the 300 bytes of a record: 2 + 10 + 12 + 60 + 120 + 80 + 6 + 7 + 3.
constexpr FieldDecl kBenchFields[] = {
    {"KIND", 2, ftString, paLeft, ' ', -1, false, true, "種類"},
    {"IDN", 10, ftString, paLeft, ' ', -1, false, true, "身分證號"},
    {"AMT", 12, ftCurrency, paRight, '0', 0, true, true, "金額"},
    {"NAME", 60, ftString, paLeft, ' ', -1, false, true, "姓名"},
    {"ADDR", 120, ftString, paLeft, ' ', -1, false, true, "地址"},
    {"MEMO", 80, ftString, paLeft, ' ', -1, false, true, "備註"},
    {"CODE", 6, ftString, paLeft, ' ', -1, false, true, "代號"},
    {"DATE", 7, ftString, paLeft, ' ', -1, false, true, "日期"},
    {"MK", 3, ftString, paLeft, ' ', -1, false, true, "註記"},
};
constexpr RecordFormatDecl kBenchFormat{"Bench", kBenchFields};
// Order counts here: KIND and IDN come first, and they are also the two fields the Locate
// benchmark searches by.
constexpr const char* kSortFields = "KIND;IDN;AMT";

// Holds just the values that vary between records; PostRows supplies constants for ADDR and CODE
// and leaves the remaining fields unset.
struct Row {
    std::string kind, idn, amount, name;
};

// Deterministic rows: five kinds, about n/3 ID numbers, amounts that rarely
// repeat; with `ties`, three kinds, n/50 ID numbers and five amounts, so that
// most keys occur several times.
std::vector<Row> MakeRows(int count, bool ties = false) {
    // The fixed seed gives the same rows in every run, so timings of different runs compare the
    // same work.
    std::mt19937 random(105);
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i) {
        Row row;
        row.kind = std::to_string(random() % (ties ? 3 : 5) + 1);
        // One letter and nine digits fill the ten characters of IDN. For 1,000 rows the divisor is
        // 334, or 21 with ties; the added 1 keeps it from being zero for small counts.
        row.idn =
            std::string(1, 'A').append(std::to_string(100000000 + random() % (count / (ties ? 50 : 3) + 1)));
        // With ties the amounts are 0 to 4000 in steps of 1000, so 1,000 rows share at most 3 * 21
        // * 5 = 315 keys. Otherwise they run from -20000 to 179999; the cast comes before the
        // subtraction because the generator's result is unsigned and would wrap below zero.
        row.amount = ties ? std::to_string(random() % 5 * 1000)
                          : std::to_string(static_cast<int>(random() % 200000) - 20000);
        // The row number makes each name unique, so records with equal sort keys still differ.
        row.name = std::string(1, 'N').append(std::to_string(i));
        rows.push_back(row);
    }
    return rows;
}

// 1,000, 10,000 and 100,000 records, with keys that rarely or often repeat.
void RecordsAndTies(benchmark::internal::Benchmark* b) {
    b->ArgNames({"records", "ties"});
    // Gives six runs, three sizes without ties and then three with them; the benchmarks read the
    // size as range(0) and the ties flag as range(1).
    for (int ties : {0, 1})
        for (int records : {1000, 10000, 100000})
            b->Args({records, ties});
    b->Unit(benchmark::kMillisecond);
}

// Leaves the order to the set: with sort fields set beforehand the rows go into a sorted set,
// without them they stay as generated.
void PostRows(TMemoryParsing& set, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        set.Append();
        set.SetFieldAsString("KIND", row.kind);
        set.SetFieldAsString("IDN", row.idn);
        set.SetFieldAsString("AMT", row.amount);
        set.SetFieldAsString("NAME", row.name);
        set.SetFieldAsString("ADDR", "臺北市中正區");
        set.SetFieldAsString("CODE", "105");
        set.Post();
    }
}

void BM_PostIntoSortedSet(benchmark::State& state) {
    std::vector<Row> rows = MakeRows(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        // Each iteration starts with a new, empty set, so creating and destroying it is part of
        // the measured time.
        TMemoryParsing set(kBenchFormat);
        set.SetSortFields(kSortFields);
        set.Open();
        PostRows(set, rows);
        benchmark::DoNotOptimize(set.GetRecordCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PostIntoSortedSet)->Apply(RecordsAndTies);

// The unsorted records of `rows` written to a file once.
std::filesystem::path UnsortedFile(const std::vector<Row>& rows) {
    // No sort fields are set, so the file keeps the generated order. The caller has to remove the
    // file.
    TMemoryParsing set(kBenchFormat);
    set.Open();
    PostRows(set, rows);
    auto path = std::filesystem::temp_directory_path() /
                ("record_set_bench_" + std::to_string(::getpid()) + "_" + std::to_string(rows.size()));
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(path, std::ios::binary) << set.Stream()->Bytes();
    return path;
}

void BM_SortByThreeFields(benchmark::State& state) {
    std::vector<Row> rows = MakeRows(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::filesystem::path file = UnsortedFile(rows);
    TMemoryParsing set(kBenchFormat);
    set.Open();
    for (auto _ : state) {
        state.PauseTiming();
        // The previous iteration left the set sorted. Clearing the fields and reloading the file,
        // both untimed, gives the next timed call unsorted records again.
        set.SetSortFields("");
        set.LoadFromFile(file);
        state.ResumeTiming();
        set.SetSortFields(kSortFields);
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_SortByThreeFields)->Apply(RecordsAndTies);

void BM_Locate1000Keys(benchmark::State& state) {
    std::vector<Row> rows = MakeRows(static_cast<int>(state.range(0)));
    std::filesystem::path file = UnsortedFile(rows);
    TMemoryParsing set(kBenchFormat);
    set.SetSortFields(kSortFields);
    set.Open();
    set.LoadFromFile(file);
    std::filesystem::remove(file);
    // A separate generator picks the keys, so their choice does not depend on how many numbers
    // MakeRows has drawn.
    std::mt19937 random(7);
    std::vector<std::vector<std::string>> keys;
    for (int i = 0; i < 1000; ++i) {
        const Row& row = rows[random() % rows.size()];
        // One key in ten is absent and scans the whole set.
        keys.push_back({row.kind, i % 10 == 0 ? "Z000000000" : row.idn});
    }
    const std::vector<std::string> fields = {"KIND", "IDN"};
    for (auto _ : state) {
        int found = 0;
        for (const auto& key : keys)
            found += set.Locate(fields, key, true) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    // Counts lookups, not records, so the reported rate is keys located per second.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Locate1000Keys)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
