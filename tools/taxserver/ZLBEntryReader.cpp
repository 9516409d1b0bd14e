/*
 * Unpacks a ZLB archive held in memory and checks it on the way. ReadZLBEntries works from the
 * back: the trailer gives the entry count and the directory's place, the directory gives each
 * entry's place, and Part bounds every such slice before it is used. The first mismatch throws, so
 * a caller gets all entries or none.
 */
#include "tools/taxserver/ZLBEntryReader.h"

#include "helpers/CRC32.h"
#include "helpers/ZLibTool.h"

#include <cstdint>
#include <stdexcept>

namespace {

constexpr size_t EntrySize = 532;
constexpr size_t TrailerSize = 36;

// Reads little-endian, highest byte first: 14 02 00 00 gives 532. The cast stops bytes above 127
// from being sign-extended.
uint32_t Int32At(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

// A stored part of the archive; an error when it lies outside [0, end).
std::string_view Part(std::string_view archive, uint64_t offset, uint64_t size, uint64_t end, const char* what) {
    // Subtracting avoids a sum that could overflow. With end 100, offset 90 and size 20, 20
    // exceeds the 10 bytes left and is refused.
    if (offset > end || size > end - offset)
        throw std::runtime_error(std::string("zlb: ") + what + " outside the archive");
    return archive.substr(static_cast<size_t>(offset), static_cast<size_t>(size));
}

std::string Inflated(std::string_view stored, const char* what) {
    try {
        return ZLibInflate(stored);
    } catch (const std::exception&) {
        throw std::runtime_error(std::string("zlb: ") + what + " does not inflate");
    }
}

} // namespace

std::vector<TZLBEntryData> ReadZLBEntries(std::string_view archive) {
    if (archive.size() < TrailerSize)
        throw std::runtime_error("zlb: shorter than its trailer");
    const size_t end = archive.size() - TrailerSize;
    if (Int32At(archive, end) != CRC32(archive.substr(0, end)))
        throw std::runtime_error("zlb: the archive's CRC does not match");
    const uint32_t count = Int32At(archive, end + 4);
    const uint32_t directorySize = Int32At(archive, end + 12);
    const uint32_t directoryOffset = Int32At(archive, end + 16);
    const bool compressed = archive[end + 20] != 0;
    std::string directory;
    // The stored directory size matters for a compressed directory; a plain one is sized by the
    // count. The 64-bit product keeps a large count from wrapping.
    if (compressed)
        directory = Inflated(Part(archive, directoryOffset, directorySize, end, "the directory"), "the directory");
    else
        directory = std::string(Part(archive, directoryOffset, uint64_t{count} * EntrySize, end, "the directory"));
    if (directory.size() != uint64_t{count} * EntrySize)
        throw std::runtime_error("zlb: the directory does not hold " + std::to_string(count) + " entries");

    std::vector<TZLBEntryData> entries;
    for (uint32_t i = 0; i < count; ++i) {
        std::string_view entry = std::string_view(directory).substr(i * EntrySize, EntrySize);
        TZLBEntryData data;
        // The first byte is the name's length, at most 255, so the name ends well before the
        // numbers at 512.
        data.name = std::string(entry.substr(1, static_cast<unsigned char>(entry[0])));
        const uint32_t size = Int32At(entry, 512);
        const uint32_t storedSize = Int32At(entry, 516);
        const uint32_t offset = Int32At(entry, 520);
        const uint32_t crc = Int32At(entry, 524);
        // Data must end before the directory starts, not merely before the trailer.
        std::string_view stored = Part(archive, offset, storedSize, directoryOffset, "an entry's data");
        data.level = static_cast<unsigned char>(entry[529]);
        data.data = entry[528] != 0 ? std::string(stored) : Inflated(stored, "an entry's data");
        // Size and CRC describe the data after inflating.
        if (data.data.size() != size || CRC32(data.data) != crc)
            throw std::runtime_error("zlb: the data of " + data.name + " does not match its entry");
        entries.push_back(std::move(data));
    }
    return entries;
}
