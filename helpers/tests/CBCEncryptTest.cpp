/*
 * Pins the enciphered format of TCBCEncrypt to stored fixtures and checks how it refuses bad
 * input. A cipher takes its password from PW, then EncodeStream or DecodeStream leaves the output
 * in ResultStream; EncryptFile and DecryptFile do the same from a file, and SaveResultToFile
 * writes that output to disk. The salt comes from the shared CipherSettings, so a test that
 * changes it must put it back. Refusals arrive as EStreamError with a fixed text, which tells the
 * tests which check stopped the call.
 */
#include "helpers/CBCEncrypt.h"
#include "TestFiles.h"
#include "helpers/CipherSettings.h"
#include "helpers/FileIO.h"

#include <gtest/gtest.h>

namespace {

const char* const Password = "A123456789";
const char* const DataError = "Password or Data is error!!";
const char* const PasswordLength = "Password of length must At least 8 !!";

// 48 is the shortest input EncodeStream accepts. 55 and 56, then 63 and 64, lie on both sides of a
// multiple of 8 or 16, and 4101 is 4096 plus 5, so full and partly filled last blocks are both
// covered. A new length needs its own fixture, named like cbc_48.bin.
const size_t Lengths[] = {48, 55, 56, 63, 64, 1000, 4096, 4101};

std::string Encoded(size_t n) {
    return Fixture("cbc_" + std::to_string(n) + ".bin");
}

TCBCEncrypt WithPassword(const std::string& pw) {
    TCBCEncrypt cipher;
    cipher.PW = pw;
    return cipher;
}

} // namespace

TEST(CBCEncrypt, EncodeMatchesFixturesAndDecodeGivesThePlainDataBack) {
    for (size_t n : Lengths) {
        TCBCEncrypt cipher = WithPassword(Password);
        cipher.EncodeStream(PlainData(n));
        EXPECT_EQ(cipher.ResultStream(), Encoded(n)) << n;
        // Decoding starts from the fixture, not from the cipher's own output, so an error that
        // cancels itself out between the two directions still shows.
        cipher.DecodeStream(Encoded(n));
        EXPECT_EQ(cipher.ResultStream(), PlainData(n)) << n;
    }
}

TEST(CBCEncrypt, BlockCountsOfTheShortestInputs) {
    TCBCEncrypt cipher = WithPassword(Password);
    cipher.EncodeStream(PlainData(48));
    // Output comes in multiples of 16. 48 bytes grow by 16, of which 8 are padding. With 56 bytes
    // the other 8 added bytes already fill 64, so the padding needs a further block and the result
    // is 80.
    EXPECT_EQ(cipher.ResultStream().size(), 64u);
    cipher.EncodeStream(PlainData(56));
    EXPECT_EQ(cipher.ResultStream().size(), 80u);
}

TEST(CBCEncrypt, ChinesePasswordIsHashedAsItsCp950Bytes) {
    // Four Chinese characters at two bytes each plus "Pw12" make 12 bytes in CP950, but 16 in
    // UTF-8. Hashing the other form would give another key and miss the fixture.
    TCBCEncrypt cipher = WithPassword("報稅密碼Pw12");
    cipher.EncodeStream(PlainData(4101));
    EXPECT_EQ(cipher.ResultStream(), Fixture("cbc_zhpw_4101.bin"));
    cipher.DecodeStream(Fixture("cbc_zhpw_4101.bin"));
    EXPECT_EQ(cipher.ResultStream(), PlainData(4101));
}

TEST(CBCEncrypt, TooLittleDataIsRefused) {
    TCBCEncrypt cipher = WithPassword(Password);
    for (size_t n : {0, 1, 7, 8, 13})
        EXPECT_THROW_TEXT(cipher.EncodeStream(PlainData(n)), EStreamError, "Data is not enough!!");
    // 47 bytes is one short of the accepted minimum, so this pins the exact limit.
    EXPECT_THROW_TEXT(cipher.EncodeStream(PlainData(64).substr(0, 47)), EStreamError, "Data is not enough!!");
}

TEST(CBCEncrypt, EncipheredLengthsAreCheckedBeforeThePassword) {
    // Five characters are too few for a password, yet the length errors below are the ones raised.
    // Moving the password check to the front would change what the caller sees.
    TCBCEncrypt cipher = WithPassword("short");
    // 50 is no multiple of 16. The 32 and 0 bytes tried next are multiples, so they pass that
    // check and fail on the 48-byte minimum instead.
    EXPECT_THROW_TEXT(cipher.DecodeStream(Encoded(1000).substr(0, 50)), EStreamError,
                      "Encry Data length error!!");
    EXPECT_THROW_TEXT(cipher.DecodeStream(Encoded(1000).substr(0, 32)), EStreamError,
                      "Encry Data is not enough!!At least 48 bytes !!");
    EXPECT_THROW_TEXT(cipher.DecodeStream(""), EStreamError,
                      "Encry Data is not enough!!At least 48 bytes !!");
}

TEST(CBCEncrypt, ShortPasswordIsRefusedBothWays) {
    // Seven characters, one below the minimum of 8 that the error text states.
    TCBCEncrypt cipher = WithPassword("A123456");
    EXPECT_THROW_TEXT(cipher.EncodeStream(PlainData(48)), EStreamError, PasswordLength);
    EXPECT_THROW_TEXT(cipher.DecodeStream(Encoded(48)), EStreamError, PasswordLength);
}

TEST(CBCEncrypt, WrongPasswordFailsAndKeepsThePreviousResult) {
    TCBCEncrypt cipher = WithPassword(Password);
    cipher.EncodeStream(PlainData(48));
    const std::string previous = cipher.ResultStream();
    for (const char* wrong : {"a123456789", "A1234567890", "B123456789"}) {
        // The same object encoded with the right password just before, so this also shows that the
        // key follows the current PW and is not kept from the earlier call.
        cipher.PW = wrong;
        EXPECT_THROW_TEXT(cipher.DecodeStream(Encoded(1000)), EStreamError, DataError) << wrong;
        // A failed decode must leave ResultStream alone: output may replace the old result once
        // the data has been accepted, not before.
        EXPECT_EQ(cipher.ResultStream(), previous);
    }
}

TEST(CBCEncrypt, AnyFlippedByteIsDetected) {
    TCBCEncrypt cipher = WithPassword(Password);
    const std::string good = Encoded(1000);
    // Positions cover both ends of the first 16 bytes, the start of the second 16, the middle, and
    // the last bytes of the final two blocks.
    for (size_t at : {size_t{0}, size_t{15}, size_t{16}, size_t{500}, good.size() - 17, good.size() - 9,
                      good.size() - 1}) {
        std::string damaged = good;
        damaged[at] ^= 0x04;
        EXPECT_THROW_TEXT(cipher.DecodeStream(damaged), EStreamError, DataError) << at;
    }
}

TEST(CBCEncrypt, CutTailIsDetected) {
    TCBCEncrypt cipher = WithPassword(Password);
    const std::string good = Encoded(1000);
    // Dropping a whole block keeps the length a multiple of 16, so the length check passes and the
    // content check has to notice. Dropping one byte is already caught by the length.
    EXPECT_THROW_TEXT(cipher.DecodeStream(good.substr(0, good.size() - 16)), EStreamError, DataError);
    EXPECT_THROW_TEXT(cipher.DecodeStream(good.substr(0, good.size() - 1)), EStreamError,
                      "Encry Data length error!!");
}

TEST(CBCEncrypt, PadCountsThatDoNotFitAreRefused) {
    // The last plain byte is the pad value 0x08; a flip of the last enciphered
    // byte flips the same bits of it.
    TCBCEncrypt cipher = WithPassword(Password);
    for (unsigned char pad : {0x99, 0x64, 0x57, 0x1A, 0xF0}) {
        std::string damaged = Encoded(48);
        // XOR with 0x08 cancels the real pad value and XOR with pad puts the new one in its place.
        // For 0x1A the last plain byte becomes 0x08 ^ 0x08 ^ 0x1A = 26, more than the 16 bytes
        // that encoding added.
        damaged.back() = static_cast<char>(damaged.back() ^ 0x08 ^ pad);
        EXPECT_THROW_TEXT(cipher.DecodeStream(damaged), EStreamError, DataError) << int(pad);
    }
}

TEST(CBCEncrypt, SaltIsReadFromTheSettings) {
    TCBCEncrypt cipher = WithPassword(Password);
    std::string saved = CipherSettings().RecordCipherSalt;
    // The cipher object already exists here, so the salt must be read at each call for this change
    // to have an effect.
    CipherSettings().RecordCipherSalt = "OtherSalt";
    cipher.EncodeStream(PlainData(64));
    std::string other = cipher.ResultStream();
    EXPECT_THROW_TEXT(cipher.DecodeStream(Encoded(64)), EStreamError, DataError);
    // The settings are shared by the whole test program; leaving the other salt in place would
    // break later comparisons with fixtures.
    CipherSettings().RecordCipherSalt = saved;
    EXPECT_NE(other, Encoded(64));
    // The reverse case: data enciphered under the other salt is refused once the usual salt is
    // back.
    EXPECT_THROW_TEXT(cipher.DecodeStream(other), EStreamError, DataError);
}

TEST(CBCEncrypt, FilesRoundTripThroughTheResultBuffer) {
    TempFolder folder;
    WriteBytes(folder / "plain.dat", PlainData(4101));
    TCBCEncrypt cipher = WithPassword(Password);
    cipher.EncryptFile(folder / "plain.dat");
    cipher.SaveResultToFile(folder / "enc.dat");
    EXPECT_EQ(ReadBytes(folder / "enc.dat"), Encoded(4101));
    // The source name is the last file read and the result name the last file written.
    EXPECT_EQ(cipher.SourceFileName(), folder / "plain.dat");
    EXPECT_EQ(cipher.ResultFileName(), folder / "enc.dat");

    cipher.DecryptFile(folder / "enc.dat");
    cipher.SaveResultToFile(folder / "dec.dat");
    EXPECT_EQ(ReadBytes(folder / "dec.dat"), PlainData(4101));
}

TEST(CBCEncrypt, FileOperationsNeedANameAndAReadableFile) {
    TCBCEncrypt cipher = WithPassword(Password);
    EXPECT_THROW_TEXT(cipher.EncryptFile(""), EStreamError, "File Name is Empty!!");
    EXPECT_THROW_TEXT(cipher.DecryptFile(""), EStreamError, "File Name is Empty!!");
    EXPECT_THROW_TEXT(cipher.SaveResultToFile(""), EStreamError, "File Name is Empty!!");
    TempFolder folder;
    // A missing file raises the file-opening error, not the EStreamError used for an empty name.
    EXPECT_THROW(cipher.DecryptFile(folder / "missing.dat"), EFOpenError);
}
