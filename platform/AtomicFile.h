#pragma once
// Whole-file reads and atomic whole-file writes.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// The bytes of the file; nullopt when it does not exist. Other failures
// raise std::system_error.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path);

// Replaces the file with the bytes: a temporary file in the same folder is
// written with the mode, flushed to disk and renamed over the target, so a
// reader sees the old or the new content, never a part. Failures raise
// std::system_error and leave the old file as it was.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode);
