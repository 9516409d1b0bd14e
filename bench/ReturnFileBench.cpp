// Loading a large household's return file into the return (every record
// checked, read by its type's reader, then the return computed), writing it
// back as a return record file, and reading a large download of the older
// interchange format; and the save and open of the data file of the large
// household as the user meets them (sealed, compressed and encrypted).
#include "BenchProgramFolder.h"
#include "CountedWork.h"
#include "exchange/ZVRIO.h"
#include "exchange/ZVRIODataModule_87.h"
#include "helpers/Cp950.h"
#include "helpers/FileIO.h"
#include "helpers/ScriptedUserInterface.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLoginState.h"
#include "returndata/ReturnFileOps.h"
#include "returndata/ZVRDataModule.h"
#include "returndata/tests/Household.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

namespace {

using Fields = std::initializer_list<std::pair<const char*, std::string>>;

// Makes one record as text through the parser that io holds for the type. The parser is used again
// for the next record of that type, so the text is taken out before returning.
std::string Record(TdmZVRIO& io, int type, Fields fields) {
    TRecordParsing& parser = *io.RecordParser(type);
    // Without this, a field that the caller leaves out would keep its value from the previous
    // record of the type.
    parser.ClearFields();
    parser.SetFieldAsString("RecordID", parser.GetRecordFormatName());
    for (const auto& [field, value] : fields)
        parser.SetFieldAsString(field, value);
    std::string text = parser.GetPlainText();
    // Brings the text to the layout's full length. The records are joined with no separator added,
    // so a short one would shift everything after it.
    text.resize(parser.GetRecordLength(), ' ');
    return text;
}

// Gives a letter and nine digits: Id('C', 7) is "C100000007". Adding 100000000 keeps the leading
// zeros of small numbers in place. n must not be negative, since the sum would then have fewer
// than nine digits and the start position for substr would wrap round.
std::string Id(char letter, int n) {
    std::string digits = std::to_string(100000000 + n);
    return letter + digits.substr(digits.size() - 9);
}

// A taxpayer, a spouse, 10 dependants, 2000 income items (a quarter of them
// rentals with their expenses), 600 deductions, 300 basic-tax and 500
// securities items and the records every return has.
std::string LargeHousehold(TdmZVRIO& io) {
    const std::string payer = "A100000001", spouse = "B200000002";
    std::string file = Record(io, 1,
                              {{"YR", "105"},
                               {"TAX_PAYER", Utf8ToCp950("王大明")},
                               {"IDN", payer},
                               {"BIRTH", "065"},
                               {"SPOUS", Utf8ToCp950("林美麗")},
                               {"SPOUS_IDN", spouse},
                               {"SPOUS_BIRTH", "067"},
                               {"TEL_D", "02-23456789#1"}});
    file += Record(io, 2, {{"STUS", "4"}});
    // The order matters below: index 0 is the taxpayer, 1 the spouse and 2 to 11 the dependants,
    // and the items are dealt out by remainder.
    std::vector<std::string> persons = {payer, spouse};
    for (int d = 0; d < 10; ++d) {
        persons.push_back(Id('C', d));
        file += Record(io, 3,
                       {{"NM", Utf8ToCp950("陳小") + std::to_string(d)},
                        {"IDN", persons.back()},
                        {"TITLE", "1"},
                        {"YR", "095"}});
    }
    for (int i = 0; i < 2000; ++i) {
        // True for i = 0, 4, 8 and so on, which makes 500 rentals out of the 2000 items.
        const bool rental = i % 4 == 0;
        char ordinal[8];
        // Numbers the rentals in three digits: i = 8 gives "002" and i = 1996 gives "499". The
        // remainder holds the number to three digits should the loop grow past 4000 items. Other
        // items compute it too but do not use it.
        std::snprintf(ordinal, sizeof ordinal, "%03d", (i / 4) % 1000);
        // With twelve persons, item 13 goes to index 1, the spouse. A rental's LOSN ends in its
        // ordinal, so item 8 has the number 8 followed by 002.
        file += Record(io, 4,
                       {{"INCM_CN", rental ? "5" : "3"},
                        {"INCM_FMT", rental ? "512" : "500"},
                        {"INCM_NO", rental ? "" : "0"},
                        {"IDN", persons[static_cast<size_t>(i) % persons.size()]},
                        {"LOSN", Utf8ToCp950("公司") + std::to_string(i) + (rental ? ordinal : "")},
                        {"INCM_AMT", std::to_string(10000 + i)},
                        {"WH_TAX", "100"},
                        {"SEQNO", std::to_string(i + 1)}});
        // The expense record repeats the LOSN of the rental just written, character for character,
        // so the two expressions have to be changed together.
        if (rental)
            file +=
                Record(io, 9, {{"LOSN", Utf8ToCp950("公司") + std::to_string(i) + ordinal}, {"DEPR", "10"}});
    }
    // Only the first four persons get deductions. As i % 2 and i % 4 move together, the taxpayer
    // and the first dependant get the "05" records, the spouse and the second dependant the "03"
    // ones, 150 each.
    for (int i = 0; i < 600; ++i)
        file += Record(
            io, 5,
            {{"DED_TP", i % 2 ? "03" : "05"}, {"IDN", persons[static_cast<size_t>(i) % 4]}, {"AMT", "2400"}});
    for (int i = 0; i < 300; ++i)
        file += Record(
            io, 18,
            {{"INCM_CN", "0"}, {"INCM_FMT", "89F"}, {"INCM_NO", "11"}, {"IDN", payer}, {"INCM_AMT", "100"}});
    for (int i = 0; i < 500; ++i)
        file += Record(io, 23,
                       {{"SEQNO", std::to_string(i + 1)},
                        {"SCTS_INCM_DSTG", "1"},
                        {"SCTS_INCM_TP", "1"},
                        {"IDN", payer},
                        {"SCTS_NM", "STOCK" + std::to_string(i)},
                        {"INCM_TOT", "50"}});
    // These types are written once each with nothing but their RecordID set; the other fields stay
    // as ClearFields left them.
    for (int type : {8, 10, 11, 12, 15, 17, 22, 26, 27, 28, 29, 30})
        file += Record(io, type, {});
    file += Record(io, 20, {{"IDN", payer}, {"NMCODE", "0x738B0x5927"}});
    file += Record(io, 21, {{"ADDRNAME", "ADDR"}, {"ADDRCODE", "0x53F0"}});
    file += Record(io, 21, {{"ADDRNAME", "COMU"}, {"ADDRCODE", "0x53F0"}});
    // The record of type 0 goes last, although its number is the lowest.
    return file + Record(io, 0, {{"FILE_YR", "2017"}});
}

// A main data module and the return-file module over it, with the large
// household's file written to a program folder.
struct TBenchReturn {
    // The order of the members matters: io is built from module and older, and path from folder,
    // so those come first. Destruction runs the other way, so io goes before the modules it was
    // given.
    TBenchProgramFolder folder{"zvr-bench-return-file"};
    TdmZVRMain module;
    TdmZVRIO_87 older;
    TdmZVRIO io{module, older};
    std::string path = (folder.Path() / "household.dat").string();
    std::string file;

    TBenchReturn() {
        // The global is set before the records are built, so code that reaches the module through
        // it finds this one.
        dmZVRMain = &module;
        // The text is also kept in memory, because the load benchmark reports its size.
        file = LargeHousehold(io);
        WriteFileAtomically(path, file);
    }
    // The body of a destructor runs before the members are destroyed, so the global never points
    // to a module that is already gone.
    ~TBenchReturn() { dmZVRMain = nullptr; }
};

// Building the household and writing its file happen in the constructor, outside the timing. Every
// pass loads the same path into the same module, so from the second pass on the load meets a
// module that is already filled.
void BM_LoadLargeReturnFile(benchmark::State& state) {
    TBenchReturn b;
    for (auto _ : state) {
        bool loaded = b.io.LoadFile(b.path);
        benchmark::DoNotOptimize(loaded);
        if (!loaded)
            state.SkipWithError("the file was not loaded");
    }
    state.counters["income items"] = b.module.mpIncom.GetRecordCount();
    state.counters["bytes"] = static_cast<double>(b.file.size());
}
BENCHMARK(BM_LoadLargeReturnFile)->Unit(benchmark::kMillisecond);

// Writing the same household back as a return record file, once loaded.
void BM_SaveLargeReturnFile(benchmark::State& state) {
    TBenchReturn b;
    // The load is preparation and is not timed. An error reported before the loop makes the loop
    // run no passes.
    if (!b.io.LoadFile(b.path))
        state.SkipWithError("the file was not loaded");
    TMemoryFile work;
    for (auto _ : state) {
        // Every pass writes to the same path, so later passes meet the result of the one before.
        bool saved = b.io.SaveFile(work.Path(), false);
        benchmark::DoNotOptimize(saved);
        if (!saved)
            state.SkipWithError("the file was not written");
    }
    state.counters["records"] = b.io.WrittenRecordCount;
}
BENCHMARK(BM_SaveLargeReturnFile)->Unit(benchmark::kMillisecond);

// A download of the older format: the taxpayer, a spouse, 10 dependants,
// 600 income items of several kinds and 200 deduction records, on one line.
std::string LargeDownload(TdmZVRIO_87& older) {
    // Does for the older format what Record does for the other one, but finds the parser by layout
    // name instead of by type number.
    auto record = [&older](const char* layout, Fields fields) {
        TRecordParsing& parser = *older.RecordParser(layout);
        parser.ClearFields();
        // The record ID is the first five characters of the layout name, so "ZVR01" is used whole
        // and a longer name would be cut.
        parser.SetFieldAsString("RecordID", std::string(layout).substr(0, 5));
        for (const auto& [field, value] : fields)
            parser.SetFieldAsString(field, value);
        std::string text = parser.GetPlainText();
        text.resize(parser.GetRecordLength(), ' ');
        return text;
    };
    const std::string payer = "A100000001", spouse = "B200000002";
    std::string file = record("ZVR01", {{"YR", "087"}, {"TAX_PAYER", Utf8ToCp950("王大明")}, {"IDN", payer},
                                        {"SPOUS", Utf8ToCp950("林美麗")}, {"SPOUS_IDN", spouse},
                                        {"TEL_D", "02-2345678#12"}});
    std::vector<std::string> persons = {payer, spouse};
    for (int d = 0; d < 10; ++d) {
        persons.push_back(Id('C', d));
        file += record("ZVR03", {{"NM", Utf8ToCp950("陳小") + std::to_string(d)}, {"IDN", persons.back()},
                                 {"TITLE", "1"}, {"YR", "095"}});
    }
    struct Kind {
        const char *cn, *fmt, *no, *tp;
    };
    // Each kind comes up 100 times in the 600 items; item 8, for instance, takes index 2. Because
    // 6 divides the twelve persons, each person gets items of one kind only: the taxpayer, at
    // index 0, has just the first.
    const Kind kinds[] = {{"3", "500", "0", ""}, {"1", "54A", "", ""}, {"2", "9A", "", "10"},
                          {"5", "512", "", ""},  {"3", "503", "0", ""}, {"1", "54X", "", ""}};
    for (int i = 0; i < 600; ++i) {
        const Kind& k = kinds[i % 6];
        file += record("ZVR04", {{"INCM_CN", k.cn}, {"INCM_FMT", k.fmt}, {"INCM_NO", k.no}, {"INCM_TP", k.tp},
                                 {"IDN", persons[static_cast<size_t>(i) % persons.size()]},
                                 {"LOSN", Utf8ToCp950("公司") + std::to_string(i)}, {"BAN", "12345678"},
                                 {"RVNU_AMT", std::to_string(20000 + i)}, {"INCM_AMT", std::to_string(10000 + i)},
                                 {"WH_TAX", "100"}, {"EMPL_DIVD_FV", "10"}, {"EMPL_DIVD_STK_VOLUME", "100"},
                                 {"EMPL_DIVD_TIME_PRC", "50"}, {"EMPL_DIVD_EXEC_DATE", "1050601"}});
    }
    for (int i = 0; i < 200; ++i)
        file += record("ZVR05", {{"Holder_IDN", payer}, {"IDN", persons[static_cast<size_t>(i) % 4]},
                                 {"AMT", "1200"}, {"INSURE_TP", i % 2 ? "1" : "2"}});
    // Inside the line only the padded record lengths mark where one record ends and the next
    // begins; the single line end closes the file.
    return file + "\r\n";
}

void BM_ReadLargeDownloadFile(benchmark::State& state) {
    // The fixture also writes its household file, but this benchmark does not load it; only the
    // download is read.
    TBenchReturn b;
    const std::string path = (b.folder.Path() / "download.dat").string();
    WriteFileAtomically(path, LargeDownload(b.older));
    for (auto _ : state) {
        bool read = b.older.LoadDownloadFile(path);
        benchmark::DoNotOptimize(read);
        if (!read)
            state.SkipWithError("the download was not read");
    }
    state.counters["income items"] = b.module.mpIncom.GetRecordCount();
    state.counters["list rows"] = b.module.mpDedDlList.GetRecordCount();
}
BENCHMARK(BM_ReadLargeDownloadFile)->Unit(benchmark::kMillisecond);

// The large household of the computation's benches (ten persons, 200 income
// items) in a module with its return-file module, logged in by citizen card
// as its taxpayer, with a password for the data file.
struct TBenchDataFile {
    // Declared in the order of need, as io takes the two modules and path the folder. The raw
    // pointers set in the constructor are cleared again in the destructor's body, while the
    // members still exist.
    TBenchProgramFolder folder{"zvr-bench-data-file"};
    TdmZVRMain module;
    TdmZVRIO_87 older;
    TdmZVRIO io{module, older};
    ScopedScriptedUserInterface ui;
    std::string path = (folder.Path() / "household.NTW").string();
    static constexpr const char* Password = "abc12345x1";

    TBenchDataFile() {
        dmZVRMain = &module;
        module.ZVRIO = &io;
        // The path ends in a slash, so a file name can be put straight after it. The directory
        // lies inside the benchmark's own folder.
        TempDir = (folder.Path() / "temp").string() + "/";
        std::filesystem::create_directories(TempDir);
        // This replaces the permissions instead of adding to them, leaving the directory to its
        // owner alone.
        std::filesystem::permissions(TempDir, std::filesystem::perms::owner_all);
        LoginMode = LoginModeCitizenCard;
        LoginCardIDN = "A100000001";
        // The same constant answers the password question in the open benchmark, so saving and
        // opening agree.
        FilePassword = Password;
        THousehold(module).LargeHousehold();
    }
    // These globals outlive the object. TempDir and LoginMode keep their values and are set again
    // by the next object's constructor.
    ~TBenchDataFile() {
        FilePassword.clear();
        LoginCardIDN.clear();
        module.ZVRIO = nullptr;
        dmZVRMain = nullptr;
    }
};

void BM_SaveLargeHouseholdDataFile(benchmark::State& state) {
    TBenchDataFile b;
    TCountedWork counted;
    for (auto _ : state) {
        // Begin and End enclose the save alone, so the checks of the result stay out of the
        // counted work, though the benchmark's own timer covers the whole body of the loop.
        counted.Begin();
        bool saved = SaveReturnFile(b.module, b.path);
        counted.End();
        benchmark::DoNotOptimize(saved);
        if (!saved)
            state.SkipWithError("the data file was not saved");
    }
    state.counters["income items"] = b.module.mpIncom.GetRecordCount();
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(b.path));
}
BENCHMARK(BM_SaveLargeHouseholdDataFile)->Apply(CountAfterWarmUp)->Unit(benchmark::kMillisecond);

void BM_OpenLargeHouseholdDataFile(benchmark::State& state) {
    TBenchDataFile b;
    // The file to open has to exist first; it is saved once, before the counting and the timing.
    if (!SaveReturnFile(b.module, b.path))
        state.SkipWithError("the data file was not saved");
    TCountedWork counted;
    for (auto _ : state) {
        // The answer is put back before each open, so that every pass starts with exactly one,
        // whatever the pass before left.
        b.ui->passwordAnswers = {std::string(TBenchDataFile::Password)};
        counted.Begin();
        // The open goes into the module the file was saved from, which already holds the same
        // household.
        bool opened = OpenReturnFile(b.module, b.path);
        counted.End();
        benchmark::DoNotOptimize(opened);
        if (!opened)
            state.SkipWithError("the data file was not opened");
    }
    state.counters["income items"] = b.module.mpIncom.GetRecordCount();
}
BENCHMARK(BM_OpenLargeHouseholdDataFile)->Apply(CountAfterWarmUp)->Unit(benchmark::kMillisecond);

} // namespace
