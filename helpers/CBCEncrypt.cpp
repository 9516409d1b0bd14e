/*
 * Enciphers and deciphers byte streams by XOR chaining with two MD5 keys derived from the
 * password. EncodeStream appends a CRC text and a pad, chains the blocks with key 1, then applies
 * key 2 to every second block; DecodeStream undoes this in reverse order and checks the CRC. The
 * file methods feed these two, and SaveResultToFile writes what they left in result_, which is
 * replaced only when a run has succeeded.
 */
#include "helpers/CBCEncrypt.h"

#include "helpers/CRC32.h"
#include "helpers/CipherSettings.h"
#include "helpers/Cp950.h"
#include "helpers/FileIO.h"
#include "helpers/md5.h"

#include <openssl/crypto.h>

namespace {

const char* const DataErrorText = "Password or Data is error!!";
const char* const PasswordLengthText = "Password of length must At least 8 !!";
const char* const NoFileNameText = "File Name is Empty!!";

constexpr size_t CRCTextSize = 8;

// The two 16-byte keys, wiped when they go out of use.
struct CipherKeys {
    TMD5Digest key1{};
    TMD5Digest key2{};
    // Copying is disabled so that no second copy of the keys is left unwiped.
    CipherKeys(const CipherKeys&) = delete;
    CipherKeys& operator=(const CipherKeys&) = delete;
    CipherKeys() = default;
    ~CipherKeys() {
        OPENSSL_cleanse(key1.data(), key1.size());
        OPENSSL_cleanse(key2.data(), key2.size());
    }
};

// The password's CP950 bytes, checked for length.
std::string PasswordBytes(const std::string& pw) {
    auto bytes = TryUtf8ToCp950(pw);
    if (!bytes)
        throw EStreamError("Password has characters that Big5 cannot hold");
    if (bytes->size() < TCBCEncrypt::MinPasswordLength) {
        OPENSSL_cleanse(bytes->data(), bytes->size());
        throw EStreamError(PasswordLengthText);
    }
    return *bytes;
}

// Key 1 hashes the password and the salt, key 2 the reversed password and the salt: for "abcdefgh"
// the second text begins with "hgfedcba". Another order or salt would make existing files
// undecipherable.
void DeriveKeys(const std::string& pw, CipherKeys& keys) {
    std::string password = PasswordBytes(pw);
    auto salt = TryUtf8ToCp950(CipherSettings().RecordCipherSalt);
    if (!salt)
        throw EStreamError("The record cipher salt has characters that Big5 cannot hold");
    std::string keyText = password + *salt;
    keys.key1 = MD5String(keyText);
    OPENSSL_cleanse(keyText.data(), keyText.size());
    keyText = TCBCEncrypt::ReverseText(password) + *salt;
    keys.key2 = MD5String(keyText);
    OPENSSL_cleanse(keyText.data(), keyText.size());
    OPENSSL_cleanse(password.data(), password.size());
}

void XorBlock(char* block, const unsigned char* with) {
    for (size_t i = 0; i < TCBCEncrypt::BlockSize; ++i)
        block[i] = static_cast<char>(block[i] ^ with[i]);
}

void XorBlock(char* block, const char* with) {
    XorBlock(block, reinterpret_cast<const unsigned char*>(with));
}

// Every block but the first: the initial block depends on the data only.
TMD5Digest InitialBlock(const std::string& data) {
    // The first block is left out because the digest is XORed into it: the decoder must get the
    // same digest from the other blocks before it knows the first.
    return MD5Stream(std::string_view(data).substr(TCBCEncrypt::BlockSize));
}

// Ci ^= key 2 for the even blocks; undoes itself.
void EvenBlockPass(std::string& data, const TMD5Digest& key2) {
    // The step of two blocks touches blocks 0, 2, 4 and so on, counted from 0.
    for (size_t offset = 0; offset < data.size(); offset += 2 * TCBCEncrypt::BlockSize)
        XorBlock(&data[offset], key2.data());
}

// k pad bytes of the value that reads k in decimal when written in hex.
std::string Pad(size_t dataSize) {
    // k runs from 1 to 16, so there is always a pad. For 50 data bytes 58 % 16 = 10 and k = 6,
    // byte 0x06; for 56 bytes 64 % 16 = 0 and k = 16, byte 0x16.
    size_t k = TCBCEncrypt::BlockSize - (dataSize + CRCTextSize) % TCBCEncrypt::BlockSize;
    return std::string(k, static_cast<char>((k / 10) * 16 + k % 10));
}

// The pad count a pad byte stands for; -1 when its hex digits are no decimal digits.
int PadCount(unsigned char value) {
    int high = value >> 4, low = value & 0x0F;
    // 0x16 gives 1 * 10 + 6 = 16, while 0x1A gives -1.
    return high <= 9 && low <= 9 ? high * 10 + low : -1;
}

} // namespace

std::string TCBCEncrypt::ReverseText(std::string_view text) {
    return std::string(text.rbegin(), text.rend());
}

void TCBCEncrypt::EncodeStream(std::string_view stream) {
    if (stream.size() < MinDataSize)
        throw EStreamError("Data is not enough!!");
    CipherKeys keys;
    DeriveKeys(PW, keys);

    std::string data(stream);
    data += TCRC32().CalcStreamCRC(stream);
    data += Pad(stream.size());

    // The digest must be taken before the chaining changes the blocks it covers.
    TMD5Digest iv = InitialBlock(data);
    XorBlock(&data[0], iv.data());
    XorBlock(&data[0], keys.key1.data());
    for (size_t offset = BlockSize; offset < data.size(); offset += BlockSize) {
        // The previous block is already enciphered here, but without key 2, which has to wait
        // until the loop ends because the decoder removes it first.
        XorBlock(&data[offset], &data[offset - BlockSize]);
        XorBlock(&data[offset], keys.key1.data());
    }
    EvenBlockPass(data, keys.key2);
    result_ = std::move(data);
}

void TCBCEncrypt::DecodeStream(std::string_view stream) {
    if (stream.size() % BlockSize != 0)
        throw EStreamError("Encry Data length error!!");
    if (stream.size() < MinDataSize)
        throw EStreamError("Encry Data is not enough!!At least " + std::to_string(MinDataSize) + " bytes !!");
    CipherKeys keys;
    DeriveKeys(PW, keys);

    std::string chained(stream);
    EvenBlockPass(chained, keys.key2);
    // Each block needs its predecessor in enciphered form, so chained stays untouched while data
    // is overwritten.
    std::string data = chained;
    for (size_t offset = BlockSize; offset < data.size(); offset += BlockSize) {
        XorBlock(&data[offset], &chained[offset - BlockSize]);
        XorBlock(&data[offset], keys.key1.data());
    }
    // Only now are the blocks after the first plain again, so the digest equals the one used for
    // enciphering.
    TMD5Digest iv = InitialBlock(data);
    XorBlock(&data[0], iv.data());
    XorBlock(&data[0], keys.key1.data());

    int k = PadCount(static_cast<unsigned char>(data.back()));
    // PadCount can reach 99, more than a short stream holds; the bound keeps the size subtractions
    // below from wrapping.
    if (k < 0 || static_cast<size_t>(k) + CRCTextSize > data.size())
        throw EStreamError(DataErrorText);
    data.resize(data.size() - static_cast<size_t>(k));
    std::string storedCRC = data.substr(data.size() - CRCTextSize);
    data.resize(data.size() - CRCTextSize);
    // A wrong password has no check of its own: it shows as a bad pad count or as this mismatch.
    if (TCRC32().CalcStreamCRC(data) != storedCRC)
        throw EStreamError(DataErrorText);
    result_ = std::move(data);
}

void TCBCEncrypt::EncryptFile(const std::string& fileName) {
    if (fileName.empty())
        throw EStreamError(NoFileNameText);
    // The name is stored before the read, so it changes even when reading fails.
    sourceFileName_ = fileName;
    EncodeStream(ReadFileBytes(fileName));
}

void TCBCEncrypt::DecryptFile(const std::string& fileName) {
    if (fileName.empty())
        throw EStreamError(NoFileNameText);
    DecodeStream(ReadFileBytes(fileName));
}

void TCBCEncrypt::SaveResultToFile(const std::string& fileName) {
    if (fileName.empty())
        throw EStreamError(NoFileNameText);
    resultFileName_ = fileName;
    WriteFileAtomically(fileName, result_);
}
