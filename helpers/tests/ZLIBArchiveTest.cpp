/*
 * Tests the archive class by comparing what it writes with fixture files byte for byte, and by
 * opening archives with altered bytes. An archive holds the data of its entries, then a directory,
 * then a trailer of fixed size that is located from the end. Helpers rewrite trailer fields to
 * reach the checks behind the CRC test. Throughout, a failed call must leave the earlier archive
 * usable or, if opening or creating failed, no archive open.
 */
#include "helpers/ZLIBArchive.h"
#include "TestFiles.h"
#include "helpers/CRC32.h"
#include "helpers/FileIO.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const char* const Corrupted = "The archive file appears to be corrupted";
const char* const FileList = "Unable to read archive file list";

// Writes the lowest byte first whatever the byte order of the machine: 0x01020304 becomes 04 03 02
// 01. The four bytes must already exist in the string.
void PutInt32(std::string& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t GetInt32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    // Reads from the highest byte down. Without the unsigned cast, bytes from 0x80 up could be
    // sign-extended and overwrite the upper bits.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The archive with new trailer fields and a CRC that matches again.
std::string WithTrailer(std::string archive, int32_t count, int32_t offset, char compressed) {
    size_t trailer = archive.size() - TZLBArchive::TrailerSize;
    // The casts keep the bit pattern of negative values, so a count of -1 is written as four FF
    // bytes.
    PutInt32(archive, trailer + 4, static_cast<uint32_t>(count));
    PutInt32(archive, trailer + 16, static_cast<uint32_t>(offset));
    archive[trailer + 20] = compressed;
    // The CRC covers the bytes before the trailer, so the trailer's own fields are outside it and
    // need checks of their own.
    PutInt32(archive, trailer, CRC32(std::string_view(archive).substr(0, trailer)));
    return archive;
}

class ZLBArchive : public ::testing::Test {
protected:
    TempFolder temp;
    TZLBArchive zlb;

    void SetUp() override {
        // The compression level has to stay the one behind the fixtures, since tests compare whole
        // archives. CRC checking is on so that damaged bytes are noticed at opening.
        zlb.CompressionLevel = fcMaximum;
        zlb.CheckCRC = true;
        WriteBytes(temp / "ZVR105.TXT", PlainData(4101));
        WriteBytes(temp / "空白.dat", "");
        WriteBytes(temp / "noise.bin", Fixture("noise_1000.bin"));
    }

    std::string Archive(const std::string& bytes) {
        std::string path = temp / "crafted.zlb";
        WriteBytes(path, bytes);
        return path;
    }

    // Besides the message, this checks that no half-opened archive remains: no name and no
    // entries.
    void ExpectOpenFails(const std::string& bytes, const char* text) {
        EXPECT_THROW_TEXT(zlb.OpenArchive(Archive(bytes)), Exception, text);
        EXPECT_EQ(zlb.FileName(), "");
        EXPECT_EQ(zlb.Count(), 0);
    }
};

} // namespace

TEST_F(ZLBArchive, OneFileArchiveMatchesTheFixture) {
    zlb.CreateArchive(temp / "Upload.TMP");
    // CreateArchive only sets the name; the file appears with the first AddFile.
    EXPECT_FALSE(fs::exists(temp / "Upload.TMP"));
    zlb.AddFile(temp / "ZVR105.TXT");
    EXPECT_EQ(ReadBytes(temp / "Upload.TMP"), Fixture("archive_one.zlb"));
    ASSERT_EQ(zlb.Count(), 1);
    TZLBEntry entry = zlb.GetEntry(0);
    EXPECT_EQ(entry.FileName, "ZVR105.TXT");
    EXPECT_EQ(entry.Offset, 0);
    EXPECT_EQ(entry.UncompressedSize, 4101);
    EXPECT_EQ(entry.Stored, 0);
    EXPECT_EQ(entry.Level, fcMaximum);
}

TEST_F(ZLBArchive, ThreeFileArchiveMatchesTheFixtureAndOpensAgain) {
    zlb.CreateArchive(temp / "three.zlb");
    for (const char* name : {"ZVR105.TXT", "空白.dat", "noise.bin"})
        zlb.AddFile(temp / name);
    EXPECT_EQ(ReadBytes(temp / "three.zlb"), Fixture("archive_three.zlb"));
    // The three source files and the archive.
    EXPECT_EQ(FilesIn(temp.path()).size(), 4u) << "no temporary file is left";

    TZLBArchive other;
    int opened = 0;
    other.OnArchiveOpened = [&] { ++opened; };
    EXPECT_TRUE(other.OpenArchive(std::string(ZVR_TEST_DATA) + "/archive_three.zlb"));
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(other.Count(), 3);
    TZLBEntry empty = other.GetEntry(1);
    EXPECT_EQ(empty.FileName, "\xAA\xC5\xA5\xD5.dat"); // 空白 in CP950
    EXPECT_EQ(empty.Stored, 1);
    EXPECT_EQ(empty.UncompressedSize, 0);
    EXPECT_EQ(empty.StoredSize, 0);
    // The noise gains nothing from compression, so it is stored as it is, with level 0 and its
    // full size of 1000.
    TZLBEntry noise = other.GetEntry(2);
    EXPECT_EQ(noise.Stored, 1);
    EXPECT_EQ(noise.Level, 0);
    EXPECT_EQ(noise.StoredSize, 1000);
    EXPECT_EQ(noise.CRC, CRC32(Fixture("noise_1000.bin")));
    // The lookup ignores letter case and, with paths not saved, the folder as well.
    EXPECT_EQ(other.IndexOfFile("/anywhere/NOISE.BIN"), 2);
    EXPECT_EQ(other.IndexOfFile("absent.bin"), -1);
    EXPECT_THROW_TEXT(other.GetEntry(3), Exception, "Index out of bounds");
    EXPECT_THROW_TEXT(other.GetEntry(-1), Exception, "Index out of bounds");
}

TEST_F(ZLBArchive, AddingToAnOpenedArchiveKeepsTheEarlierData) {
    zlb.CreateArchive(temp / "grow.zlb");
    zlb.AddFile(temp / "ZVR105.TXT");
    zlb.CloseArchive();
    ASSERT_TRUE(zlb.OpenArchive(temp / "grow.zlb"));
    zlb.AddFile(temp / "空白.dat");
    zlb.AddFile(temp / "noise.bin");
    // Adding in two sessions must give the same bytes as adding all three files in one, so nothing
    // of the first directory or trailer may remain in between.
    EXPECT_EQ(ReadBytes(temp / "grow.zlb"), Fixture("archive_three.zlb"));
}

TEST_F(ZLBArchive, NamesDifferingInCaseAreTheSameEntry) {
    zlb.CreateArchive(temp / "case.zlb");
    zlb.AddFile(temp / "ZVR105.TXT");
    // The content differs from the first file, so the refusal rests on the name alone.
    WriteBytes(temp / "zvr105.txt", "other");
    EXPECT_THROW_TEXT(zlb.AddFile(temp / "zvr105.txt"), Exception, "File already exists");
    EXPECT_EQ(zlb.Count(), 1);
}

TEST_F(ZLBArchive, CaseFoldingLeavesDoubleByteCharactersAlone) {
    // 乙 is A4 41 and 兀 is A4 61 in CP950: their second bytes differ as "A" and "a" do.
    zlb.CreateArchive(temp / "big5.zlb");
    WriteBytes(temp / "乙.txt", "1");
    WriteBytes(temp / "兀.txt", "2");
    zlb.AddFile(temp / "乙.txt");
    EXPECT_EQ(zlb.GetEntry(0).FileName, "\xA4\x41.txt");
    // Folding byte by byte would turn A4 61 into A4 41 and refuse this file as a duplicate.
    EXPECT_NO_THROW(zlb.AddFile(temp / "兀.txt"));
    EXPECT_EQ(zlb.Count(), 2);
}

TEST_F(ZLBArchive, CreateOnAnExistingFileLeavesItAndOpensNothing) {
    WriteBytes(temp / "taken.zlb", "keep me");
    EXPECT_THROW_TEXT(zlb.CreateArchive(temp / "taken.zlb"), Exception, "File already exists");
    EXPECT_EQ(zlb.FileName(), "");
    // The failed creation must not leave the name behind, or this call could write into the
    // existing file.
    EXPECT_THROW_TEXT(zlb.AddFile(temp / "ZVR105.TXT"), Exception, "No archive is currently open");
    EXPECT_EQ(ReadBytes(temp / "taken.zlb"), "keep me");
}

TEST_F(ZLBArchive, OperationsNeedAnOpenArchive) {
    EXPECT_THROW_TEXT(zlb.AddFile(temp / "ZVR105.TXT"), Exception, "No archive is currently open");
    EXPECT_THROW_TEXT(zlb.IndexOfFile("x"), Exception, "No archive is currently open");
    // An empty name is no error: opening returns false and creating does nothing. A name without a
    // file behind it raises.
    EXPECT_FALSE(zlb.OpenArchive(""));
    zlb.CreateArchive("");
    EXPECT_EQ(zlb.FileName(), "");
    EXPECT_THROW_TEXT(zlb.OpenArchive(temp / "absent.zlb"), Exception, "Archive file not found");
}

TEST_F(ZLBArchive, UnreadableFileIsReportedAndTheArchiveStays) {
    zlb.CreateArchive(temp / "keep.zlb");
    zlb.AddFile(temp / "ZVR105.TXT");
    // The new file cannot be read, so the count and the bytes on disk must stay those of the
    // one-file archive.
    EXPECT_THROW(zlb.AddFile(temp / "missing.dat"), EFOpenError);
    EXPECT_EQ(zlb.Count(), 1);
    EXPECT_EQ(ReadBytes(temp / "keep.zlb"), Fixture("archive_one.zlb"));

    TZLBArchive fresh;
    fresh.CreateArchive(temp / "never.zlb");
    EXPECT_THROW(fresh.AddFile(temp / "missing.dat"), EFOpenError);
    EXPECT_FALSE(fs::exists(temp / "never.zlb"));
    // The three source files and keep.zlb; the second archive never reached the disk.
    EXPECT_EQ(FilesIn(temp.path()).size(), 4u) << "no temporary file is left";
}

TEST_F(ZLBArchive, NamesOutsideBig5AreRefused) {
    zlb.CreateArchive(temp / "names.zlb");
    WriteBytes(temp / "smile\xF0\x9F\x98\x80", "x");
    // The character has no CP950 form to store as a name, so the file is refused and no entry is
    // added.
    EXPECT_THROW(zlb.AddFile(temp / "smile\xF0\x9F\x98\x80"), Exception);
    EXPECT_EQ(zlb.Count(), 0);
}

TEST_F(ZLBArchive, AnyChangedByteBeforeTheTrailerIsCorruption) {
    const std::string good = Fixture("archive_three.zlb");
    size_t trailer = good.size() - TZLBArchive::TrailerSize;
    // The positions run from the first byte to the last one before the trailer, so both entry data
    // and directory are hit.
    for (size_t at : {size_t{0}, size_t{60}, trailer - 40, trailer - 1}) {
        std::string damaged = good;
        damaged[at] ^= 0x10;
        ExpectOpenFails(damaged, Corrupted);
    }
    std::string badCRC = good;
    // Here the data is intact and the stored CRC is wrong, which must be reported in the same way.
    badCRC[trailer] ^= 0x01;
    ExpectOpenFails(badCRC, Corrupted);
}

TEST_F(ZLBArchive, TruncatedArchivesAreCorrupted) {
    const std::string good = Fixture("archive_three.zlb");
    // The lengths go down to an empty file, which must give the same error and not a read before
    // its start.
    for (size_t keep : {good.size() - 1, size_t{100}, size_t{36}, size_t{35}, size_t{0}})
        ExpectOpenFails(good.substr(0, keep), Corrupted);
}

TEST_F(ZLBArchive, DirectoryFieldsAreBoundedBeforeReading) {
    const std::string good = Fixture("archive_three.zlb");
    size_t trailer = good.size() - TZLBArchive::TrailerSize;
    int32_t offset = static_cast<int32_t>(GetInt32(good, trailer + 16));
    // The rewritten but unchanged fields must open, which shows that the later failures come from
    // the altered values.
    ASSERT_NO_THROW(zlb.OpenArchive(Archive(WithTrailer(good, 3, offset, 1))));
    // A directory longer than its count: the first entries are the directory.
    const std::string second = zlb.GetEntry(1).FileName;
    for (int32_t count : {2, 0}) {
        ASSERT_NO_THROW(zlb.OpenArchive(Archive(WithTrailer(good, count, offset, 1)))) << count;
        EXPECT_EQ(zlb.Count(), count);
    }
    ASSERT_NO_THROW(zlb.OpenArchive(Archive(WithTrailer(good, 2, offset, 1))));
    EXPECT_EQ(zlb.GetEntry(1).FileName, second);
    // The count must be checked against the directory's real size before it is used for reading or
    // allocating. The following calls try a negative count, one entry too many, a compressed
    // directory declared plain, and offsets before, beyond and inside the data.
    ExpectOpenFails(WithTrailer(good, INT32_MAX, offset, 1), FileList);
    ExpectOpenFails(WithTrailer(good, INT32_MAX, offset, 0), FileList);
    ExpectOpenFails(WithTrailer(good, -1, offset, 1), FileList);
    ExpectOpenFails(WithTrailer(good, 4, offset, 1), FileList);
    ExpectOpenFails(WithTrailer(good, 3, offset, 0), FileList);
    ExpectOpenFails(WithTrailer(good, 3, -5, 1), FileList);
    ExpectOpenFails(WithTrailer(good, 3, static_cast<int32_t>(trailer + 1), 1), FileList);
    ExpectOpenFails(WithTrailer(good, 3, 1, 1), FileList); // inside the first entry's stream
}

// With no bytes there is nothing to compress, and the CRC of empty data is 0.
TEST_F(ZLBArchive, ZeroByteFileIsStoredPlain) {
    zlb.CreateArchive(temp / "zero.zlb");
    zlb.AddFile(temp / "空白.dat");
    TZLBEntry entry = zlb.GetEntry(0);
    EXPECT_EQ(entry.Stored, 1);
    EXPECT_EQ(entry.StoredSize, 0);
    EXPECT_EQ(entry.CRC, 0u);
}

TEST_F(ZLBArchive, SavePathsKeepsTheFolderInTheKey) {
    zlb.SavePaths = true;
    zlb.CreateArchive(temp / "paths.zlb");
    zlb.AddFile(temp / "noise.bin");
    TZLBEntry entry = zlb.GetEntry(0);
    // The folder keeps its trailing slash and becomes part of the key, so the same file name under
    // another folder no longer matches, while letter case is still ignored.
    EXPECT_EQ(entry.Folder, temp.path().string() + "/");
    EXPECT_EQ(zlb.IndexOfFile(temp / "NOISE.bin"), 0);
    EXPECT_EQ(zlb.IndexOfFile("/elsewhere/noise.bin"), -1);
}
