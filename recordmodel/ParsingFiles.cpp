/*
 * Reads a whole record file into a string, and turns a failed read into an EParsingFileError that
 * names the action, the path and the system's error text.
 */
#include "recordmodel/ParsingFiles.h"

#include "helpers/FileIO.h"

#include <cerrno>
#include <cstring>

void ThrowFileError(const char* action, const std::filesystem::path& path, int error) {
    throw EParsingFileError(std::string(action) + "檔案\"" + path.string() +
                            "\"失敗: " + std::strerror(error));
}

std::string ReadRecordFile(const std::filesystem::path& path) {
    try {
        return ReadFileBytes(path.string());
    } catch (const EFileError& e) {
        ThrowFileError("讀取", path, e.Errno());
    }
}
