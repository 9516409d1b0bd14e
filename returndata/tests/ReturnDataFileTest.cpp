/*
 * Checks the sealed return file from the outside in: a body of deflated and enciphered records, a
 * checksum over that body, and a readable trailer of fixed length. SealedBody tests the checksum
 * and hands out the body, which UnsealBody then deciphers and inflates with the password. Because
 * the checksum covers the enciphered bytes, damage is found without the password and is reported
 * by a different exception than a wrong password. The remaining tests read single values straight
 * from the plain record stream, including streams that are short or incomplete.
 */
#include "returndata/ReturnDataFile.h"

#include "ReturnStreams.h"
#include "helpers/CBCEncrypt.h"
#include "helpers/CRC32.h"
#include "helpers/ZLibTool.h"
#include "helpers/ZVRLib.h"

#include <gtest/gtest.h>

namespace {

const std::string Name = "\xa4\xfd\xa4\x6a\xa9\xfa"; // 王大明 in CP950
const std::string Password = "secret123";

// A small but complete stream: the basic record first, one record each of kinds 3 and 4, and the
// trailer record last, with its flag set to N.
std::string SampleStream() {
    return BasicRecord("105", Name, "A123456789") + ReturnRecord(3, {{5, "child"}, {65, "B123456789"}}) +
           ReturnRecord(4, {{198, "123456"}, {226, "100"}}) + TrailerRecord("N");
}

TDateTime SaveTime() { return EncodeDate(2017, 5, 1) + EncodeTime(13, 4, 5); }

} // namespace

TEST(ReturnDataFile, SealedFileHasBodyChecksumAndTrailer) {
    std::string trailer = ReturnFileTrailer(105, SaveTime(), Name);
    // The text before the name takes 49 bytes and the owner field 20, here 6 bytes of name and 14
    // blanks, which gives 69 in total.
    EXPECT_EQ(trailer, " DataYear:105 SaveDate:2017/05/01 13:04:05 Owner:" + Name + std::string(14, ' '));
    ASSERT_EQ(trailer.size(), ReturnFileTrailerSize);

    std::string file = SealReturnFile(SampleStream(), Password, trailer);
    // Guards the subtraction below, which would wrap around for a file shorter than its tail.
    ASSERT_GT(file.size(), ReturnFileTailSize);
    std::string body = file.substr(0, file.size() - ReturnFileTailSize);
    EXPECT_EQ(body.size() % 16, 0u);
    EXPECT_GE(body.size(), 64u);
    uint32_t crc = CRC32(body);
    // The checksum follows the body directly, least significant byte first, whatever the byte
    // order of the machine.
    EXPECT_EQ(file.substr(body.size(), 4),
              std::string({static_cast<char>(crc), static_cast<char>(crc >> 8), static_cast<char>(crc >> 16),
                           static_cast<char>(crc >> 24)}));
    EXPECT_EQ(file.substr(file.size() - ReturnFileTrailerSize), trailer);
    EXPECT_FALSE(IsPlainRecordStream(file));

    // The body is the record cipher of the zlib stream, as other tools read it.
    TCBCEncrypt cipher;
    cipher.PW = Password;
    cipher.DecodeStream(body);
    EXPECT_EQ(ZLibInflate(cipher.ResultStream()), SampleStream());

    EXPECT_EQ(UnsealBody(SealedBody(file), Password), SampleStream());
}

TEST(ReturnDataFile, TrailerNeverSplitsACharacterOfTheName) {
    std::string longName;
    for (int i = 0; i < 12; ++i)
        longName += "\xa4\xa4";
    // One byte plus 24 makes 25. The field holds 20: the letter and nine characters fill 19, the
    // tenth would need bytes 20 and 21, so it is dropped and a blank fills the gap.
    std::string oddStart = "A" + longName; // 20 bytes would end inside a character
    std::string trailer = ReturnFileTrailer(105, SaveTime(), oddStart);
    EXPECT_EQ(trailer.size(), ReturnFileTrailerSize);
    EXPECT_EQ(trailer.substr(ReturnFileTrailerSize - 20), "A" + longName.substr(0, 18) + " ");
}

TEST(ReturnDataFile, DamageIsToldApartFromAWrongPassword) {
    std::string file = SealReturnFile(SampleStream(), Password, ReturnFileTrailer(105, SaveTime(), Name));

    std::string flipped = file;
    flipped[10] = static_cast<char>(flipped[10] ^ 0x01);
    std::string cutTail = file.substr(0, file.size() - 1);
    // Dropping exactly 16 bytes leaves a length that is still a multiple of 16, so the length
    // alone does not give this damage away.
    std::string cutBody = file.substr(16);
    std::string badChecksum = file;
    badChecksum[file.size() - ReturnFileTailSize] ^= 0x40;
    for (const std::string& damaged : {flipped, cutTail, cutBody, badChecksum, std::string("short")})
        EXPECT_THROW(SealedBody(damaged), EReturnFileDamaged);

    // A change in the trailer is no damage: nothing reads it.
    std::string trailerEdited = file;
    trailerEdited.back() = 'x';
    EXPECT_EQ(UnsealBody(SealedBody(trailerEdited), Password), SampleStream());

    // The body is a view into file, so file has to stay alive and unchanged while it is used.
    std::string_view body = SealedBody(file);
    // Differs from the right password only in the case of its first letter.
    EXPECT_THROW(UnsealBody(body, "Secret123"), EReturnFilePassword);
    EXPECT_THROW(UnsealBody(body, "short"), EReturnFilePassword);
}

TEST(ReturnDataFile, ContentThatDoesNotInflateIsDamaged) {
    // Enciphered correctly, but no zlib stream inside: written by a faulty tool.
    TCBCEncrypt cipher;
    cipher.PW = Password;
    cipher.EncodeStream(std::string(100, 'x'));
    EXPECT_THROW(UnsealBody(cipher.ResultStream(), Password), EReturnFileDamaged);
}

TEST(ReturnDataFile, PartsOfTheRecordStream) {
    std::string stream = SampleStream();
    EXPECT_TRUE(IsPlainRecordStream(stream));
    EXPECT_EQ(RecordStreamOwnerIDN(stream), "A123456789");
    EXPECT_EQ(RecordStreamTaxpayerName(stream), Name);
    EXPECT_EQ(RecordStreamYear(stream), 105);
    EXPECT_EQ(RecordStreamYear(BasicRecord(" 87", Name, "A1")), 87);
    // A year with a character that is not a digit gives 0, as does a stream without a basic
    // record; a leading blank, as above, is accepted.
    EXPECT_EQ(RecordStreamYear(BasicRecord("1x5", Name, "A1")), 0);
    EXPECT_EQ(RecordStreamYear(ReturnRecord(3)), 0);
    // The stream ends before the number field, which gives an empty string and not a read past the
    // end.
    EXPECT_EQ(RecordStreamOwnerIDN("ZVR01105"), "");
}

TEST(ReturnDataFile, TwoDFlagOfTheTrailerRecord) {
    EXPECT_EQ(RecordStream2DFlag(BasicRecord("105", Name, "A1") + TrailerRecord("Y")), "Y");
    EXPECT_EQ(RecordStream2DFlag(BasicRecord("105", Name, "A1") + TrailerRecord("N")), "N");
    // A name holding "ZVR00" does not hide the trailer record.
    EXPECT_EQ(
        RecordStream2DFlag(BasicRecord("105", "ZVR00" + std::string(70, 'Q'), "A1") + TrailerRecord("Y")),
        "Y");
    // Without a whole trailer at the end, the first "ZVR00" counts.
    EXPECT_EQ(RecordStream2DFlag(BasicRecord("105", Name, "A1") + TrailerRecord("Y") + "ZVR"), "Y");
    EXPECT_EQ(RecordStream2DFlag(BasicRecord("105", Name, "A1")), "");
}

TEST(ReturnDataFile, MaskedAndComparableIDN) {
    // The first three and last three characters stay and the four between are masked; a number of
    // five characters is returned as it is.
    EXPECT_EQ(MaskedIDN("A123456789"), "A12XXXX789");
    EXPECT_EQ(MaskedIDN("A1234"), "A1234");
    EXPECT_EQ(ComparableIDN(" a123456789 "), "A123456789");
}
