/*
 * Finds the version record in an ELF file and keeps it for queries by part and by flag.
 * ReadVersionRecord opens the file, lists its note sections from the section header table, loads
 * them one after another and returns the first matching note. TVersionControl holds a file name
 * and the record last read for it; its getters answer from that copy, so they give 0 or false
 * until a read has found a record. A file without a record gives nullopt, while an unreadable file
 * or a matching note of the wrong length raises an Exception.
 */
#include "helpers/VerCtrls.h"

#include "helpers/Exception.h"
#include "helpers/ZVRFolders.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr uint32_t SectionTypeNote = 7;
// Note sections larger than this are not ours.
constexpr uint64_t MaxNoteSection = 1 << 20;

class ElfReader {
public:
    explicit ElfReader(std::ifstream& in) : in_(in) {}

    // Reads `size` bytes at `offset`; false when the file is shorter.
    bool Read(uint64_t offset, void* out, size_t size) {
        // A short read leaves the stream in a failed state in which seekg would do nothing, so the
        // state is cleared first. If the seek itself fails, gcount is 0 and the result is false
        // for any size above 0.
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(static_cast<char*>(out), static_cast<std::streamsize>(size));
        return in_.gcount() == static_cast<std::streamsize>(size);
    }

    // Copies the bytes without swapping, so values come out right for a little-endian file on a
    // little-endian host.
    template <typename T> bool ReadValue(uint64_t offset, T& value) {
        return Read(offset, &value, sizeof value);
    }

private:
    std::ifstream& in_;
};

struct NoteSection {
    uint64_t offset = 0;
    uint64_t size = 0;
    uint64_t align = 4;
};

// The note sections of a little-endian ELF file; nullopt when it is no such file.
std::optional<std::vector<NoteSection>> NoteSections(ElfReader& elf) {
    unsigned char ident[16];
    // The literal is split because the hex escape would otherwise take in the E as a further
    // digit. ident[5] is the byte order, 1 for little-endian; ident[4] is the class, 1 for 32-bit
    // and 2 for 64-bit, and decides the offsets used below.
    if (!elf.Read(0, ident, sizeof ident) ||
        std::memcmp(ident,
                    "\x7f"
                    "ELF",
                    4) != 0 ||
        ident[5] != 1)
        return std::nullopt;
    bool is64 = ident[4] == 2;
    if (!is64 && ident[4] != 1)
        return std::nullopt;
    uint64_t tableOffset = 0;
    uint16_t entrySize = 0, count = 0;
    if (is64) {
        if (!elf.ReadValue(0x28, tableOffset) || !elf.ReadValue(0x3A, entrySize) ||
            !elf.ReadValue(0x3C, count))
            return std::nullopt;
    } else {
        uint32_t offset32 = 0;
        if (!elf.ReadValue(0x20, offset32) || !elf.ReadValue(0x2E, entrySize) || !elf.ReadValue(0x30, count))
            return std::nullopt;
        tableOffset = offset32;
    }
    std::vector<NoteSection> notes;
    for (uint16_t i = 0; i < count; ++i) {
        uint64_t entry = tableOffset + static_cast<uint64_t>(i) * entrySize;
        uint32_t type = 0;
        NoteSection note;
        bool ok = elf.ReadValue(entry + 4, type);
        if (is64) {
            ok = ok && elf.ReadValue(entry + 0x18, note.offset) && elf.ReadValue(entry + 0x20, note.size) &&
                 elf.ReadValue(entry + 0x30, note.align);
        } else {
            uint32_t offset32 = 0, size32 = 0, align32 = 0;
            ok = ok && elf.ReadValue(entry + 0x10, offset32) && elf.ReadValue(entry + 0x14, size32) &&
                 elf.ReadValue(entry + 0x20, align32);
            note = {offset32, size32, align32};
        }
        // One unreadable entry discards the whole list, so a file with a cut-off section table is
        // treated as no ELF file.
        if (!ok)
            return std::nullopt;
        // The size limit also bounds the buffer that ReadVersionRecord allocates for a section.
        if (type == SectionTypeNote && note.size <= MaxNoteSection)
            notes.push_back(note);
    }
    return notes;
}

// Rounds up to a multiple of align, which must not be 0: 7 with align 4 gives (7 + 3) / 4 * 4 = 8.
uint64_t Aligned(uint64_t value, uint64_t align) { return (value + align - 1) / align * align; }

// Uses memcpy because pos need not suit a uint32_t pointer; the caller makes sure that pos + 4
// lies within bytes.
uint32_t Word(const std::vector<char>& bytes, uint64_t pos) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + pos, sizeof value);
    return value;
}

std::string QuotedName(const std::string& fileName) { return "\"" + fileName + "\""; }

// The description of our note within one note section, when it is there.
std::optional<TFixedVersionInfo> FindRecord(const std::vector<char>& bytes, uint64_t align,
                                            const std::string& fileName) {
    // Any alignment but 8 counts as 4, including 0, which Aligned could not divide by.
    align = align == 8 ? 8 : 4;
    uint64_t pos = 0;
    // Each round needs the three header words. A note made by MakeVersionNote at pos 0 has its
    // name at 12, its description at 12 + 8 = 20 and its end at 20 + 16 = 36.
    while (pos + 12 <= bytes.size()) {
        uint32_t nameSize = Word(bytes, pos), descSize = Word(bytes, pos + 4), type = Word(bytes, pos + 8);
        uint64_t name = pos + 12;
        uint64_t desc = name + Aligned(nameSize, align);
        uint64_t next = desc + Aligned(descSize, align);
        // Checked before the name or the description is touched, so the reads below stay inside
        // the section.
        if (next > bytes.size())
            return std::nullopt;
        bool ours = nameSize == sizeof VersionNoteOwner && type == VersionNoteType &&
                    std::memcmp(bytes.data() + name, VersionNoteOwner, sizeof VersionNoteOwner) == 0;
        if (ours) {
            if (descSize != 4 * sizeof(uint32_t))
                throw Exception("讀取檔案" + QuotedName(fileName) + "的版本資訊失敗.");
            // The third word, at desc + 8, is the mask of valid flags and is not kept.
            return TFixedVersionInfo{Word(bytes, desc), Word(bytes, desc + 4), Word(bytes, desc + 12)};
        }
        pos = next;
    }
    return std::nullopt;
}

} // namespace

std::optional<TFixedVersionInfo> ReadVersionRecord(const std::string& fileName) {
    std::error_code ec;
    std::ifstream in;
    // An ifstream may open a directory without an error, so only regular files are tried; the
    // error_code overload keeps the test from throwing.
    if (std::filesystem::is_regular_file(fileName, ec))
        in.open(fileName, std::ios::binary);
    if (!in.is_open() || !in)
        throw Exception("無法讀取檔案" + QuotedName(fileName) + "的版本資訊.");
    ElfReader elf(in);
    std::optional<std::vector<NoteSection>> sections = NoteSections(elf);
    if (!sections)
        return std::nullopt;
    for (const NoteSection& section : *sections) {
        std::vector<char> bytes(section.size);
        if (!elf.Read(section.offset, bytes.data(), bytes.size()))
            continue;
        if (auto record = FindRecord(bytes, section.align, fileName))
            return record;
    }
    return std::nullopt;
}

void TVersionControl::SetFileName(const std::string& fileName) {
    if (fileName == fileName_)
        return;
    // The name is stored before the read, so it stays changed even when ReadVersionInfo throws.
    fileName_ = fileName;
    ReadVersionInfo();
}

void TVersionControl::Loaded() {
    if (fileName_.empty())
        fileName_ = ProgramFile();
    ReadVersionInfo();
}

void TVersionControl::ReadVersionInfo() {
    // Cleared first so that a read that throws leaves no record of an earlier file behind.
    record_.reset();
    record_ = ReadVersionRecord(fileName_);
}

int TVersionControl::GetVersionPart(int index) const {
    if (!record_)
        return 0;
    switch (index) {
    case 0:
        // Each word holds two 16-bit parts: versionMS 0x00020005 gives major 2 and minor 5.
        return static_cast<int>(record_->versionMS >> 16);
    case 1:
        return static_cast<int>(record_->versionMS & 0xFFFF);
    case 2:
        return static_cast<int>(record_->versionLS >> 16);
    case 3:
        return static_cast<int>(record_->versionLS & 0xFFFF);
    default:
        return 0;
    }
}

bool TVersionControl::HasFileFlag(int index) const {
    // The order is that of the public index, not of the bit values: index 1 tests 0x20 and index 2
    // tests 0x02.
    static constexpr uint32_t bits[] = {VersionFlagDebug,      VersionFlagSpecialBuild,
                                        VersionFlagPreRelease, VersionFlagPrivateBuild,
                                        VersionFlagPatched,    VersionFlagInfoInferred};
    if (!record_ || index < 0 || index >= static_cast<int>(std::size(bits)))
        return false;
    return (record_->flags & bits[index]) != 0;
}
