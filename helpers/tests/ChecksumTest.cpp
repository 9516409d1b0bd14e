/*
 * Checks the CRC-32 and MD5 helpers against published values and stored fixtures. TCRC32 works on
 * text in memory, while TCRC32Calc takes an open file descriptor and also owns a buffer that a
 * hook can fill. Hex and CRC32Text turn binary results into the text form of the expected values.
 * OpenFile keeps a descriptor open for as long as a test needs it.
 */
#include "TestFiles.h"
#include "helpers/CRC32.h"
#include "helpers/md5.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

std::string Hex(const TMD5Digest& digest) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : digest) {
        // The high half comes first and both halves are written, so 0x0c gives "0c" and a digest
        // keeps its 32 characters.
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// "n CRC" lines written by the fixture script.
std::vector<std::pair<size_t, std::string>> ExpectedCRCs() {
    std::istringstream lines(Fixture("crc32.txt"));
    std::vector<std::pair<size_t, std::string>> expected;
    size_t n;
    std::string crc;
    // Reading stops at the first pair that does not parse, so a missing or malformed list shows up
    // as too few entries, not as an error.
    while (lines >> n >> crc)
        expected.emplace_back(n, crc);
    return expected;
}

// Owns the descriptor and closes it at the end of the scope. A failed open leaves fd at -1, which
// the destructor skips.
class OpenFile {
public:
    explicit OpenFile(const std::string& path) : fd(::open(path.c_str(), O_RDONLY)) {}
    ~OpenFile() {
        if (fd >= 0)
            ::close(fd);
    }
    int fd;
};

} // namespace

TEST(CRC32, CheckValueAndEmpty) {
    EXPECT_EQ(TCRC32().CalcStreamCRC("123456789"), "CBF43926");
    EXPECT_EQ(CRC32("123456789"), 0xCBF43926u);
    EXPECT_EQ(TCRC32().CalcStreamCRC(""), "00000000");
}

TEST(CRC32, StreamTextMatchesFixturesIncludingLongStreams) {
    auto expected = ExpectedCRCs();
    // Without this an empty list would let the loop below pass with nothing compared.
    ASSERT_FALSE(expected.empty());
    for (const auto& [n, crc] : expected)
        EXPECT_EQ(TCRC32().CalcStreamCRC(PlainData(n)), crc) << n << " bytes";
}

TEST(CRC32, TextKeepsLeadingZeros) {
    EXPECT_EQ(CRC32Text(0x00ABCDEFu), "00ABCDEF");
}

TEST(CRC32Calc, FileCRCMatchesFixtureWhateverThePosition) {
    OpenFile file(std::string(ZVR_TEST_DATA) + "/plain_70000.bin");
    ASSERT_GE(file.fd, 0);
    // Moves the file offset away from the start. A calculation that read on from there would skip
    // 12345 bytes and miss the expected value.
    ASSERT_EQ(::lseek(file.fd, 12345, SEEK_SET), 12345);
    TCRC32Calc calc;
    EXPECT_EQ(CRC32Text(calc.CalcFileCRC(file.fd)), "25F5A258");
}

TEST(CRC32Calc, EmptyFileCannotBeMappedAndLeavesTheCalculatorFree) {
    TempFolder folder;
    WriteBytes(folder / "empty", "");
    OpenFile empty(folder / "empty");
    TCRC32Calc calc;
    // mmap refuses a length of zero, so an empty file ends in an error and not in the CRC 00000000
    // that the empty text gives.
    EXPECT_THROW_TEXT(calc.CalcFileCRC(empty.fd), EFileMappingError, "CreateHandleError");
    // The failed call must release the busy state. The new buffer size and the CRC of a second
    // file then show that the same object is still usable.
    EXPECT_NO_THROW(calc.CheckBusy());
    calc.SetBufferSize(8192);
    EXPECT_EQ(calc.BufferSize(), 8192);

    OpenFile full(std::string(ZVR_TEST_DATA) + "/plain_13.bin");
    EXPECT_EQ(CRC32Text(calc.CalcFileCRC(full.fd)), "34140083");
}

TEST(CRC32Calc, NoDescriptorIsInvalidParams) {
    TCRC32Calc calc;
    EXPECT_THROW_TEXT(calc.CalcFileCRC(-1), EFileMappingError, "InvalidParams");
}

TEST(CRC32Calc, BufferSizeOutsideRangeChangesNothing) {
    TCRC32Calc calc;
    EXPECT_EQ(calc.BufferSize(), 4096);
    // Both limits, 4096 and 1048576, are allowed. One step outside either is ignored without an
    // exception, so a caller has to read BufferSize to notice.
    calc.SetBufferSize(4095);
    EXPECT_EQ(calc.BufferSize(), 4096);
    calc.SetBufferSize(1048577);
    EXPECT_EQ(calc.BufferSize(), 4096);
    calc.SetBufferSize(1048576);
    EXPECT_EQ(calc.BufferSize(), 1048576);
}

TEST(CRC32Calc, GetDataFillsTheBufferThroughTheHook) {
    TCRC32Calc calc;
    // With no hook set there is no data, and the result is 0.
    EXPECT_EQ(calc.GetData(), 0);
    calc.SetOnGetData([](void* data, int size) {
        EXPECT_EQ(size, 4096);
        static_cast<char*>(data)[0] = 'Z';
        return 1;
    });
    EXPECT_EQ(calc.GetData(), 1);
    // The hook wrote through the pointer it was given; finding the byte here shows that the
    // pointer is the calculator's own buffer.
    EXPECT_EQ(calc.Buffer()[0], 'Z');
}

TEST(MD5, Rfc1321Suite) {
    // The lengths matter for padding: 62 bytes leave no room in a 64-byte block for the end mark
    // and the length, and 80 bytes span two blocks.
    const std::pair<const char*, const char*> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : suite) {
        EXPECT_EQ(Hex(MD5String(text)), digest) << text;
        EXPECT_EQ(Hex(MD5Stream(text)), digest) << text;
    }
}
