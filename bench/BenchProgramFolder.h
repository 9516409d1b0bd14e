#pragma once
// A program folder for the benchmarks that create the main data module: the
// built code tables, the message list and the stand-in signing library lie
// beside the program as they do for a user, with a configuration folder of
// its own, so that the module starts without a load error.
#include "helpers/ZVRFolders.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

class TBenchProgramFolder {
public:
    explicit TBenchProgramFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
        namespace fs = std::filesystem;
        fs::create_directories(path_ / "config");
        for (const auto& entry : fs::directory_iterator(ZVR_BIN_DIR)) {
            const fs::path file = entry.path().filename();
            if (file.extension() == ".Dat" || file == "MsgList.Txt" || file == "libMivsec.so")
                fs::copy_file(entry.path(), path_ / file, fs::copy_options::overwrite_existing);
        }
        ::setenv("XDG_CONFIG_HOME", (path_ / "config").c_str(), 1);
        ExeDir = path_.string() + "/";
    }
    ~TBenchProgramFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TBenchProgramFolder(const TBenchProgramFolder&) = delete;
    TBenchProgramFolder& operator=(const TBenchProgramFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};
