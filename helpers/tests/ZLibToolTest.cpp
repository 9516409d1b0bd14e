/*
 * Checks zlib compression of single strings and the packing of several files into one bundle file.
 * Strings are compressed and inflated in place and compared with stored fixtures, so both the
 * round trip and the exact bytes are pinned. The bundle tests share a fixture class whose source
 * and target folders sit side by side in a temporary folder: files are written to the first,
 * packed, and unpacked into the second. Handmade bundles with broken sizes, lengths or names show
 * that bad input ends in an exception and leaves the target empty.
 */
#include "helpers/ZLibTool.h"
#include "TestFiles.h"
#include "helpers/FileIO.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The fixture name is built from the length, so adding a value here also needs a file such as
// zlib_13.bin.
const size_t Lengths[] = {0, 1, 7, 8, 13, 4096, 4101};

} // namespace

TEST(ZLibStreams, CompressMatchesFixturesAndInflatesBack) {
    for (size_t n : Lengths) {
        std::string plain = PlainData(n);
        std::string stream = plain;
        CompressStream(stream);
        // Equal bytes are a stricter demand than a round trip: other compression settings could
        // still inflate correctly and yet fail here. Length 0 has a non-empty stream as well,
        // since an empty string is refused as damaged further down.
        EXPECT_EQ(stream, Fixture("zlib_" + std::to_string(n) + ".bin")) << n;
        DecompressStream(stream);
        EXPECT_EQ(stream, plain) << n;
    }
}

TEST(ZLibStreams, BytesAfterTheStreamAreIgnored) {
    std::string stream = Fixture("zlib_13.bin") + "trailing";
    DecompressStream(stream);
    EXPECT_EQ(stream, PlainData(13));
}

TEST(ZLibStreams, DamagedStreamsFail) {
    const std::string good = Fixture("zlib_4101.bin");
    std::string flipped = good;
    // One changed bit in the middle hits the compressed data, while the change to the last byte
    // below hits the checksum that ends a zlib stream.
    flipped[good.size() / 2] ^= 0x20;
    std::string badChecksum = good;
    badChecksum.back() ^= 0x01;
    // The two cut streams lie at the extremes: one lacks just the last checksum byte, the other
    // keeps only the two-byte zlib header.
    const std::string cases[] = {
        "", "not zlib at all", flipped, badChecksum, good.substr(0, good.size() - 1), good.substr(0, 2)};
    for (std::string stream : cases) {
        // DecompressStream works in place, so the copy proves that a failed call leaves the
        // caller's string as it was.
        std::string before = stream;
        EXPECT_THROW_TEXT(DecompressStream(stream), EZipFunctionError, "解壓縮失敗");
        EXPECT_EQ(stream, before);
    }
}

TEST(ZLibStreams, InflatingBeyondTheBoundIsRefused) {
    std::string stream = Fixture("zlib_4096.bin");
    // The bound is inclusive: 4096 bytes of output fail with a bound of 4095 and pass with 4096.
    EXPECT_THROW_TEXT(DecompressStream(stream, 4095), EZipFunctionError, "解壓縮失敗");
    DecompressStream(stream, 4096);
    EXPECT_EQ(stream.size(), 4096u);

    std::string bomb = Fixture("zlib_bomb.bin"); // 64 MiB and one zero bytes
    EXPECT_LT(bomb.size(), 100000u);
    // No bound is passed, so the default one has to stop a small input from growing to 67108865
    // bytes in memory.
    EXPECT_THROW_TEXT(DecompressStream(bomb), EZipFunctionError, "解壓縮失敗");
}

TEST(ZLibStreams, TheHeadOfAStreamIsInflatedAlone) {
    const std::string stream = Fixture("zlib_4101.bin");
    for (size_t count : {size_t{0}, size_t{1}, size_t{532}, size_t{4096}, size_t{4101}})
        EXPECT_EQ(ZLibInflateHead(stream, count), PlainData(4101).substr(0, count)) << count;
    // Asking for one byte more than the 4101 the stream holds is an error, not a shorter result.
    EXPECT_THROW_TEXT(ZLibInflateHead(stream, 4102), EZipFunctionError, "解壓縮失敗");
    // Forty bytes of the stream run out before 4000 bytes are inflated, which must fail instead of
    // returning the part that was reached.
    EXPECT_THROW_TEXT(ZLibInflateHead(stream.substr(0, 40), 4000), EZipFunctionError, "解壓縮失敗");
    EXPECT_THROW_TEXT(ZLibInflateHead("not zlib at all", 4), EZipFunctionError, "解壓縮失敗");
}

class Bundle : public ::testing::Test {
protected:
    // Must stay the first member: source and target are initialised from it, in order of
    // declaration.
    TempFolder temp;
    fs::path source = temp.path() / "source";
    fs::path target = temp.path() / "target";

    void SetUp() override {
        fs::create_directory(source);
        fs::create_directory(target);
    }

    // The three files of the bundle fixture, as full paths.
    std::vector<std::string> WriteSourceFiles() {
        // Each file gets a prefix of the same data, so the unpack tests can rebuild the expected
        // content with substr alone.
        std::string plain = PlainData(70000);
        const std::pair<const char*, size_t> files[] = {
            {"a100.dat", 100}, {"申報資料.NTX", 200}, {"報表.Prx", 70000}};
        std::vector<std::string> paths;
        for (const auto& [name, size] : files) {
            WriteBytes(source / name, plain.substr(0, size));
            paths.push_back((source / name).string());
        }
        return paths;
    }

    // Each call overwrites the same crafted.prn, so loops over many cases leave one bundle beside
    // the two folders.
    std::string WriteBundle(const std::string& bytes) {
        std::string path = temp / "crafted.prn";
        WriteBytes(path, bytes);
        return path;
    }
};

TEST_F(Bundle, PackWritesTheFixtureBytes) {
    std::string bundle = temp / "out.prn";
    PackFiles(WriteSourceFiles(), bundle);
    std::string bytes = ReadBytes(bundle);
    EXPECT_EQ(bytes, Fixture("bundle.prn"));
    // The first entry starts with a tag byte, a length byte and the 8 letters of a100.dat, so its
    // size begins at offset 10. Tag 2 carries one byte, and 0x64 is 100.
    EXPECT_EQ(bytes.substr(10, 2), std::string("\x02\x64", 2));
    // A size of 200 does not fit a signed byte, so tag 3 with two bytes is used, low byte first:
    // C8 00.
    EXPECT_NE(bytes.find(std::string("\x03\xC8\x00", 3)), std::string::npos);
    // 70000 is 0x11170 and needs the four-byte form of tag 4, written as 70 11 01 00.
    EXPECT_NE(bytes.find(std::string("\x04\x70\x11\x01\x00", 5)), std::string::npos);
}

TEST_F(Bundle, UnpackWritesEveryFileWithItsUtf8Name) {
    UnpackFiles(std::string(ZVR_TEST_DATA) + "/bundle.prn", target.string() + "/");
    std::string plain = PlainData(70000);
    // The expected names are in UTF-8 byte order, not bundle order: 報 starts with E5 and 申 with
    // E7.
    EXPECT_EQ(FilesIn(target), (std::vector<std::string>{"a100.dat", "報表.Prx", "申報資料.NTX"}));
    EXPECT_EQ(ReadBytes(target / "a100.dat"), plain.substr(0, 100));
    EXPECT_EQ(ReadBytes(target / "申報資料.NTX"), plain.substr(0, 200));
    EXPECT_EQ(ReadBytes(target / "報表.Prx"), plain);
}

TEST_F(Bundle, UnpackReadsLongStringNamesAndReplacesFiles) {
    // The old text has 26 bytes and the new one 13, so a file that was overwritten without being
    // shortened would show a leftover tail.
    WriteBytes(target / "long.txt", "old content that is longer");
    UnpackFiles(std::string(ZVR_TEST_DATA) + "/bundle_long_string.prn", target.string());
    EXPECT_EQ(ReadBytes(target / "long.txt"), PlainData(13));
}

TEST_F(Bundle, NoFilesIsAnEmptyBundleThatWritesNothing) {
    std::string bundle = temp / "empty.prn";
    PackFiles({}, bundle);
    EXPECT_EQ(ReadBytes(bundle), "");
    UnpackFiles(bundle, target.string());
    EXPECT_TRUE(FilesIn(target).empty());
}

TEST_F(Bundle, CutLastEntryKeepsTheCompleteOnesAndReports) {
    std::string whole = Fixture("bundle.prn");
    std::string bundle = WriteBundle(whole.substr(0, whole.size() - 1));
    EXPECT_THROW(UnpackFiles(bundle, target.string()), EZipFunctionError);
    // The entries before the cut one stay on disk, but of the third, which has 69999 of its 70000
    // bytes, nothing may remain.
    EXPECT_EQ(FilesIn(target), (std::vector<std::string>{"a100.dat", "申報資料.NTX"}));
}

TEST_F(Bundle, DamagedEntriesAreRefusedBeforeWriting) {
    // The literals are split after each escape because the a of a.txt is a hex digit and would be
    // read as part of the escape. The explicit lengths keep the zero bytes inside the strings.
    const std::string cases[] = {
        std::string("\x06\x05"
                    "a.txt"
                    "\x02\xFF",
                    9), // negative size
        std::string("\x06\x05"
                    "a.txt"
                    "\x04\xFF\xFF\xFF\x7F"
                    "abc",
                    15), // size beyond the data
        std::string("\x06\x05"
                    "a.txt"
                    "\x13\x01\0\0\0\0\0\0\0"
                    "x",
                    17), // 64-bit size is never read
        std::string("\x07\x05"
                    "a.txt"
                    "\x02\x01"
                    "x",
                    10), // unknown string tag
        std::string("\x0C\xFF\xFF\xFF\xFF"
                    "a.txt",
                    10), // negative long length
        std::string("\x0C\x00\x00\x00\x10"
                    "a.txt",
                    10), // long length beyond the data
        std::string("\x06\x09"
                    "a.txt",
                    7), // name cut short
        std::string("\x06\x05"
                    "a.txt",
                    7), // size missing
    };
    for (const std::string& bytes : cases) {
        // Each case has a single entry, so the folder must still be empty after the error.
        EXPECT_THROW_TEXT(UnpackFiles(WriteBundle(bytes), target.string()), EZipFunctionError,
                          "匯出檔已損毀或不完整");
        EXPECT_TRUE(FilesIn(target).empty());
    }
}

TEST_F(Bundle, NamesThatLeaveTheFolderAreRefused) {
    const std::string names[] = {"../evil",
                                 "..",
                                 ".",
                                 "",
                                 "/tmp/evil",
                                 "sub/evil",
                                 "sub\\evil",
                                 std::string("a\0b", 3),
                                 "a\x01"
                                 "b",
                                 "a\x7F",
                                 "x..y",
                                 "\xA4"};
    for (const std::string& name : names) {
        // Builds a one-entry bundle: string tag, name length, name, a one-byte size of 1 and the
        // data X. The length goes into one byte, so names here must stay short.
        std::string entry = std::string("\x06") + static_cast<char>(name.size()) + name + "\x02\x01" + "X";
        EXPECT_THROW(UnpackFiles(WriteBundle(entry), target.string()), EZipFunctionError) << name;
        EXPECT_TRUE(FilesIn(target).empty()) << name;
    }
    // Looks one level up as well, where a name such as ../evil would have put its file.
    EXPECT_EQ(FilesIn(temp.path()), (std::vector<std::string>{"crafted.prn", "source", "target"}));
}

TEST_F(Bundle, AChineseNameWithABackslashTrailByteIsAPlainName) {
    // 許 is B3 5C in CP950: its second byte is the ASCII backslash.
    std::string name = "\xB3\x5C.txt";
    std::string entry = std::string("\x06") + static_cast<char>(name.size()) + name + "\x02\x01" + "X";
    UnpackFiles(WriteBundle(entry), target.string());
    EXPECT_EQ(FilesIn(target), std::vector<std::string>{"許.txt"});
}

TEST_F(Bundle, ALinkInTheFolderIsReplacedNotFollowed) {
    fs::path outside = temp.path() / "outside.txt";
    WriteBytes(outside, "keep");
    // Writing through this link would change outside.txt, so the unpacker has to put a new file in
    // place of the link.
    fs::create_symlink(outside, target / "a100.dat");
    UnpackFiles(std::string(ZVR_TEST_DATA) + "/bundle.prn", target.string());
    EXPECT_EQ(ReadBytes(outside), "keep");
    EXPECT_FALSE(fs::is_symlink(target / "a100.dat"));
    EXPECT_EQ(ReadBytes(target / "a100.dat"), PlainData(70000).substr(0, 100));
}

TEST_F(Bundle, PackRefusesUnreadableFilesAndNamesOutsideBig5) {
    std::string bundle = temp / "out.prn";
    WriteBytes(bundle, "previous");
    auto files = WriteSourceFiles();
    // The missing file comes last, after three readable ones, so an existing bundle must survive
    // even when the failure comes late.
    files.push_back((source / "missing.dat").string());
    EXPECT_THROW(PackFiles(files, bundle), EFOpenError);
    EXPECT_EQ(ReadBytes(bundle), "previous");

    WriteBytes(source / "smile\xF0\x9F\x98\x80.dat", "x");
    EXPECT_THROW(PackFiles({(source / "smile\xF0\x9F\x98\x80.dat").string()}, bundle), EZipFunctionError);
    // A backslash is an ordinary file name character on Linux, but unpacking refuses such names,
    // so packing must not produce them.
    WriteBytes(source / "back\\slash", "x");
    EXPECT_THROW(PackFiles({(source / "back\\slash").string()}, bundle), EZipFunctionError);
    EXPECT_EQ(ReadBytes(bundle), "previous");
}
