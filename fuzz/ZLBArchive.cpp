// The ZLB archive: any file opens or raises Exception, its entries read
// within bounds, and a file added to an opened archive is found in it after
// the rewrite, the earlier entries unchanged. With the first byte odd the
// trailer's CRC is made to hold, so that the directory itself is tried.
#include "fuzz/FuzzSupport.h"
#include "helpers/CRC32.h"
#include "helpers/ZLIBArchive.h"

#include <filesystem>

namespace {

bool SameEntry(const TZLBEntry& a, const TZLBEntry& b) {
    return a.FileName == b.FileName && a.Folder == b.Folder && a.UncompressedSize == b.UncompressedSize &&
           a.StoredSize == b.StoredSize && a.Offset == b.Offset && a.CRC == b.CRC && a.Stored == b.Stored &&
           a.Level == b.Level;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    bool fixCRC = input.Byte() & 1;
    std::string bytes(input.Rest());
    if (fixCRC && bytes.size() >= TZLBArchive::TrailerSize) {
        uint32_t crc = TZLBArchive::CalcStreamCRC(bytes, TZLBArchive::TrailerSize);
        for (int i = 0; i < 4; ++i)
            bytes[bytes.size() - TZLBArchive::TrailerSize + i] = static_cast<char>(crc >> (8 * i));
    }
    const std::string archivePath = FuzzFolder().Write("archive.zlb", bytes);
    const std::string addedPath = FuzzFolder().Write("added.txt", "added to an opened archive");

    TZLBArchive archive;
    try {
        archive.OpenArchive(archivePath);
    } catch (const Exception&) {
        return 0;
    }
    std::vector<TZLBEntry> entries;
    for (int i = 0; i < archive.Count(); ++i) {
        entries.push_back(archive.GetEntry(i));
        FUZZ_CHECK(entries.back().FileName.size() <= 255 && entries.back().Folder.size() <= 255);
    }
    try {
        archive.GetEntry(archive.Count());
        FUZZ_CHECK(false);
    } catch (const Exception&) {
    }
    try {
        if (archive.IndexOfFile(addedPath) >= 0)
            return 0;
        archive.AddFile(addedPath);
    } catch (const Exception&) {
        return 0;
    }
    FUZZ_CHECK(archive.Count() == static_cast<int>(entries.size()) + 1);
    for (size_t i = 0; i < entries.size(); ++i)
        FUZZ_CHECK(SameEntry(archive.GetEntry(static_cast<int>(i)), entries[i]));
    FUZZ_CHECK(archive.IndexOfFile(addedPath) == static_cast<int>(entries.size()));
    return 0;
}
