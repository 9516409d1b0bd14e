#pragma once
// zlib streams (RFC 1950) and the export bundle: files one after another,
// each as its name (CP950 bytes), its size and its bytes.
#include "helpers/Exception.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

ZVR_DECLARE_EXCEPTION(EZipFunctionError, Exception);

// The most bytes a zlib stream of the program's files may inflate to.
constexpr size_t MaxInflatedSize = size_t{64} << 20;

// The bytes as one zlib stream at a zlib level (0..9 or Z_DEFAULT_COMPRESSION);
// EZipFunctionError "壓縮失敗" on failure.
std::string ZLibCompress(std::string_view bytes, int level);
// The inflated bytes of the zlib stream at the start of data (bytes after
// its end are ignored); EZipFunctionError "解壓縮失敗" for data that is no
// whole zlib stream or that inflates to more than limit bytes.
std::string ZLibInflate(std::string_view data, size_t limit = MaxInflatedSize);
// The first count bytes that the zlib stream at the start of data inflates
// to (the rest of the stream is not inflated); EZipFunctionError when the
// stream is damaged or ends before count bytes.
std::string ZLibInflateHead(std::string_view data, size_t count);

// Replaces the content by its zlib stream at level 9.
void CompressStream(std::string& stream);
// Replaces the content by its inflated form (at most limit bytes).
void DecompressStream(std::string& stream, size_t limit = MaxInflatedSize);

// Writes a bundle of the listed files (full paths, UTF-8) to target,
// replacing it atomically. A listed file that cannot be read raises
// EFOpenError; a file name that CP950 cannot hold, or that could not be
// unpacked safely (see UnpackFiles), raises EZipFunctionError. Nothing is
// written to target then.
void PackFiles(const std::vector<std::string>& files, const std::string& target);
// The bytes PackFiles writes, with the same exceptions.
std::string PackedFiles(const std::vector<std::string>& files);

// Writes every entry of a bundle as a file in folder, replacing existing
// files (each atomically), in the order of the bundle. The first entry that
// is damaged or cut short (EZipFunctionError), whose name is not plain
// (empty, ".", holding "..", "/", "\", NUL or another control character, or
// no valid CP950: EZipFunctionError), or that cannot be written
// (EFCreateError) ends the unpacking with that exception; the entries
// written before it stay. An empty bundle writes nothing.
void UnpackFiles(const std::string& bundle, const std::string& folder);
