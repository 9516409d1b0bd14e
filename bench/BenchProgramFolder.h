#pragma once
// A program folder for the benchmarks: the built code tables and the
// stand-in signing library, a configuration folder of its own, and ExeDir
// pointing there; removed when it goes.
#include "helpers/ZVRFolders.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

class ProgramFolder {
public:
    ProgramFolder()
        : path_(std::filesystem::temp_directory_path() / ("zvr-bench-" + std::to_string(::getpid()))) {
        namespace fs = std::filesystem;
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
        std::filesystem::remove_all(path_, ec);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};
