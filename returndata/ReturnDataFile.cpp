/*
 * Builds and takes apart the saved return file, and picks single fields out of the plain record
 * stream. Saving compresses the stream, enciphers it, then appends the checksum and the text
 * trailer. Opening goes the other way in two steps: SealedBody checks length and checksum without
 * a password, and UnsealBody then deciphers and inflates. Keeping that order lets callers tell a
 * damaged file from a wrong password. The field readers work on fixed byte offsets and give an
 * empty or zero result when the stream does not fit.
 */
#include "returndata/ReturnDataFile.h"

#include "helpers/CBCEncrypt.h"
#include "helpers/CRC32.h"
#include "helpers/Cp950.h"
#include "helpers/FileIO.h"
#include "helpers/ZLibTool.h"
#include "helpers/ZVRLib.h"
#include "recordmodel/RecordText.h"

#include <openssl/crypto.h>

#include <cctype>
#include <cstdio>

namespace {

// Offsets count from zero: the name fills bytes 8 to 67 and the ID number follows directly at 68
// to 77.
constexpr size_t OwnerIDNOffset = 68;
constexpr size_t OwnerIDNSize = 10;
constexpr size_t TaxpayerNameOffset = 8;
constexpr size_t TaxpayerNameSize = 60;
constexpr size_t TrailerOwnerSize = 20;
constexpr size_t SaveModeOffset = 60;
constexpr size_t TrailerRecordLength = 106;
// The smallest body the record cipher writes: 48 bytes of data, the 8-digit
// CRC text and at least one pad byte, in whole blocks.
constexpr size_t MinBodySize = 64;

// The cipher with the password, which is wiped when it goes.
class PasswordCipher {
public:
    explicit PasswordCipher(const std::string& password) { cipher_.PW = password; }
    ~PasswordCipher() { OPENSSL_cleanse(cipher_.PW.data(), cipher_.PW.size()); }
    PasswordCipher(const PasswordCipher&) = delete;
    PasswordCipher& operator=(const PasswordCipher&) = delete;
    TCBCEncrypt* operator->() { return &cipher_; }

private:
    TCBCEncrypt cipher_;
};

// Shifts fix the byte order whatever the machine's own is: 0x12345678 becomes 78 56 34 12.
std::string LittleEndian(uint32_t value) {
    std::string bytes(4, '\0');
    for (size_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// Needs at least four bytes. The cast to unsigned char keeps bytes from 0x80 up from being
// sign-extended into the higher ones.
uint32_t ReadLittleEndian(std::string_view bytes) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return value;
}

// At most `size` bytes of a CP950 text, never ending inside a double-byte character.
std::string_view CutAtCharacter(std::string_view text, size_t size) {
    size_t end = 0;
    while (end < text.size()) {
        size_t width = IsCp950LeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
        // With size 20, one ASCII letter and ten double-byte characters stop at 19 bytes, since
        // the next character would reach 21.
        if (end + width > size)
            break;
        end += width;
    }
    // A lone lead byte at the end of the text counts as two and carries end past the text, hence
    // the min.
    return text.substr(0, std::min(end, text.size()));
}

std::string SaveTimeText(TDateTime time) {
    DateParts date = DecodeDate(time);
    TimeParts clock = DecodeTime(time);
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", date.year, date.month, date.day,
                  clock.hour, clock.minute, clock.second);
    return text;
}

// A field that is only partly there counts as missing and is not returned cut.
std::string FieldAt(std::string_view stream, size_t offset, size_t size) {
    if (stream.size() < offset + size)
        return {};
    return std::string(TrimBlanks(stream.substr(offset, size)));
}

} // namespace

std::string ReturnFileTrailer(int dataYear, TDateTime saveTime, std::string_view taxpayerName) {
    std::string owner(CutAtCharacter(taxpayerName, TrailerOwnerSize));
    // With a three-digit year the parts add up to 10 + 3 + 10 + 19 + 7 + 20 = 69 bytes; the extra
    // one is for the terminating zero.
    char text[ReturnFileTrailerSize + 1];
    std::snprintf(text, sizeof text, " DataYear:%.03d SaveDate:%-19s Owner:%-20s", dataYear,
                  SaveTimeText(saveTime).c_str(), owner.c_str());
    return text;
}

std::string SealReturnFile(std::string_view recordStream, const std::string& password,
                           std::string_view trailer) {
    std::string compressed(recordStream);
    // Compression must come before the cipher, as enciphered bytes hardly shrink.
    CompressStream(compressed);
    PasswordCipher cipher(password);
    cipher->EncodeStream(compressed);
    const std::string& body = cipher->ResultStream();
    // The checksum covers the enciphered body, so it can be tested before a password is asked for.
    // It does not cover the trailer.
    return body + LittleEndian(CRC32(body)) + std::string(trailer);
}

bool IsPlainRecordStream(std::string_view fileBytes) { return fileBytes.substr(0, 3) == "ZVR"; }

// The result views the caller's bytes, which must outlive it.
std::string_view SealedBody(std::string_view fileBytes) {
    // This test also keeps the subtraction below from wrapping around on a tiny file.
    if (fileBytes.size() < MinBodySize + ReturnFileTailSize)
        throw EReturnFileDamaged("The return data file is too short");
    std::string_view body = fileBytes.substr(0, fileBytes.size() - ReturnFileTailSize);
    if (body.size() % TCBCEncrypt::BlockSize != 0)
        throw EReturnFileDamaged("The return data file is cut");
    if (CRC32(body) != ReadLittleEndian(fileBytes.substr(body.size(), ReturnFileChecksumSize)))
        throw EReturnFileDamaged("The checksum of the return data file does not hold");
    return body;
}

// Expects a body that SealedBody has passed; with the checksum known to hold, a cipher failure is
// put down to the password.
std::string UnsealBody(std::string_view body, const std::string& password) {
    PasswordCipher cipher(password);
    try {
        cipher->DecodeStream(body);
    } catch (const EStreamError& error) {
        throw EReturnFilePassword(error.what());
    }
    std::string stream = cipher->ResultStream();
    try {
        DecompressStream(stream);
    } catch (const EZipFunctionError& error) {
        throw EReturnFileDamaged(error.what());
    }
    return stream;
}

std::string RecordStreamOwnerIDN(std::string_view recordStream) {
    return FieldAt(recordStream, OwnerIDNOffset, OwnerIDNSize);
}

std::string RecordStreamTaxpayerName(std::string_view recordStream) {
    return FieldAt(recordStream, TaxpayerNameOffset, TaxpayerNameSize);
}

int RecordStreamYear(std::string_view recordStream) {
    if (recordStream.size() < 8 || recordStream.substr(0, 5) != "ZVR01")
        return 0;
    std::string_view year = TrimBlanks(recordStream.substr(5, 3));
    // At most three digits remain here, so stoi can neither throw nor overflow: "ZVR01105" gives
    // 105, and "ZVR01 99" gives 99.
    if (year.empty() || !IsAllDigits(year))
        return 0;
    return std::stoi(std::string(year));
}

std::string RecordStream2DFlag(std::string_view recordStream) {
    size_t start = std::string_view::npos;
    // The end is tried first because "ZVR00" might also occur inside earlier data. In a 500-byte
    // stream the record starts at 394 and the flag is byte 454.
    if (recordStream.size() >= TrailerRecordLength &&
        recordStream.substr(recordStream.size() - TrailerRecordLength, 5) == "ZVR00")
        start = recordStream.size() - TrailerRecordLength;
    else
        start = recordStream.find("ZVR00");
    // The fallback search may hit a record cut short before its flag.
    if (start == std::string_view::npos || start + SaveModeOffset >= recordStream.size())
        return {};
    return std::string(1, recordStream[start + SaveModeOffset]);
}

std::string ReadDataFile2DFlag(const std::string& path) {
    try {
        return RecordStream2DFlag(ReadFileBytes(path));
    } catch (const EFOpenError&) {
        return {};
    }
}

std::string ComparableIDN(std::string_view idn) {
    std::string text(TrimBlanks(idn));
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
