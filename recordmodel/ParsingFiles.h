#pragma once
// File access of the record model: whole-file reads and the errors of the
// file system as exceptions with the file's name.
#include "recordmodel/ParsingFields.h"

#include <filesystem>
#include <string>

ZVR_DECLARE_EXCEPTION(EParsingFileError, EParsingError);

// "<action>檔案\"<path>\"失敗: <system text>".
[[noreturn]] void ThrowFileError(const char* action, const std::filesystem::path& path, int error);

// The whole content of a record file; EParsingFileError when it cannot be read.
std::string ReadRecordFile(const std::filesystem::path& path);
