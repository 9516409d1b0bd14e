#pragma once
// File access of the record model: whole-file reads and the errors of the
// file system as exceptions with the file's name.
#include "recordmodel/ParsingFields.h"

#include <filesystem>
#include <string>

ZVR_DECLARE_EXCEPTION(EParsingFileError, EParsingError);
// A record file whose records do not follow their layouts: a record cut
// short by the end of the file, or of a type no parser reads.
ZVR_DECLARE_EXCEPTION(EParsingRecordError, EParsingFileError);

// "<action>檔案\"<path>\"失敗: <system text>".
[[noreturn]] void ThrowFileError(const char* action, const std::filesystem::path& path, int error);

// The whole content of a record file; EParsingFileError when it cannot be read.
std::string ReadRecordFile(const std::filesystem::path& path);
