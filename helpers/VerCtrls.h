#pragma once
// The version reader: reads the version record that every deliverable of
// the system carries (an ELF note written at build time, see
// platform/VersionRecord.cmake) from the file, without running it.
#include <cstdint>
#include <optional>
#include <string>

// The version record: an ELF note of owner "ZvrWin" and type 1 whose
// description holds the file version as two 32-bit words (major << 16 |
// minor, release << 16 | build), the mask of the valid flags and the flags.
struct TVersionNote {
    uint32_t nameSize;
    uint32_t descSize;
    uint32_t type;
    char name[8];
    uint32_t versionMS;
    uint32_t versionLS;
    uint32_t flagsMask;
    uint32_t flags;
};

constexpr char VersionNoteOwner[] = "ZvrWin";
constexpr uint32_t VersionNoteType = 1;

// File flags of the record, the standard bits of a version resource.
enum TVersionFlag : uint32_t {
    VersionFlagDebug = 0x01,
    VersionFlagPreRelease = 0x02,
    VersionFlagPatched = 0x04,
    VersionFlagPrivateBuild = 0x08,
    VersionFlagInfoInferred = 0x10,
    VersionFlagSpecialBuild = 0x20,
};

constexpr TVersionNote MakeVersionNote(uint16_t major, uint16_t minor, uint16_t release, uint16_t build,
                                       uint32_t flags) {
    return TVersionNote{sizeof VersionNoteOwner,
                        4 * sizeof(uint32_t),
                        VersionNoteType,
                        {'Z', 'v', 'r', 'W', 'i', 'n', 0, 0},
                        static_cast<uint32_t>(major) << 16 | minor,
                        static_cast<uint32_t>(release) << 16 | build,
                        0x3F,
                        flags};
}

struct TFixedVersionInfo {
    uint32_t versionMS = 0;
    uint32_t versionLS = 0;
    uint32_t flags = 0;
};

// The record of the file; nullopt when it carries none (not an ELF file, or
// an ELF file without the note). Raises Exception "無法讀取檔案"name"的版本資訊."
// when the file cannot be read, and "讀取檔案"name"的版本資訊失敗." for a
// damaged record.
std::optional<TFixedVersionInfo> ReadVersionRecord(const std::string& fileName);

class TVersionControl {
public:
    const std::string& FileName() const { return fileName_; }
    // Stores a changed name and reads its record at once.
    void SetFileName(const std::string& fileName);
    // After creation: an empty name becomes the program's own file; then reads.
    void Loaded();
    // (Re)reads the record of FileName (see ReadVersionRecord).
    void ReadVersionInfo();

    bool HasRecord() const { return record_.has_value(); }
    // 0 major, 1 minor, 2 release, 3 build; 0 without a record or for another index.
    int GetVersionPart(int index) const;
    // 0 debug, 1 special build, 2 pre-release, 3 private build, 4 patched,
    // 5 information inferred; false without a record.
    bool HasFileFlag(int index) const;

private:
    std::string fileName_;
    std::optional<TFixedVersionInfo> record_;
};
