// Creation of the main data module with its code tables loaded, in a program
// folder holding the built code tables and the stand-in signing library.
#include "helpers/ZVRFolders.h"
#include "returndata/ZVRDataModule.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class ProgramFolder {
public:
    ProgramFolder() : path_(fs::temp_directory_path() / ("zvr-bench-" + std::to_string(::getpid()))) {
        fs::create_directories(path_ / "config");
        for (const auto& entry : fs::directory_iterator(ZVR_BIN_DIR))
            if (entry.path().extension() == ".Dat" || entry.path().filename() == "libMivsec.so")
                fs::copy_file(entry.path(), path_ / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
        ::setenv("XDG_CONFIG_HOME", (path_ / "config").c_str(), 1);
        ExeDir = path_.string() + "/";
    }
    ~ProgramFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }

private:
    fs::path path_;
};

void BM_CreateDataModule(benchmark::State& state) {
    ProgramFolder folder;
    int64_t codeRecords = 0;
    for (auto _ : state) {
        TdmZVRMain module;
        codeRecords = module.mpCodeIncom1.GetRecordCount();
        benchmark::DoNotOptimize(codeRecords);
    }
    state.counters["Incom1 records"] = static_cast<double>(codeRecords);
}
BENCHMARK(BM_CreateDataModule)->Unit(benchmark::kMillisecond);

} // namespace
