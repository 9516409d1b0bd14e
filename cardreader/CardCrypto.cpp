// DES, triple DES, the MACs, key parity and the session value of the card
// applications. The block cipher is libgcrypt's; the chaining, the MACs and
// the bare permutations are ours.
#include "cardreader/CardCrypto.h"
#include "cardreader/HexConversions.h"
#include "cardreader/SRX1.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

namespace {

// libgcrypt is started once, and not again when the host has started it.
void StartGcrypt() {
    // A host that has finished the start-up has also chosen its settings, so they are left as they
    // are.
    if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P))
        return;
    // This call has to come first, because it sets up the library itself. Secure memory is then
    // switched off, and the last call declares the start-up finished; settings of this kind belong
    // before it.
    gcry_check_version(nullptr);
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
}

// Called by every cipher's constructor. When several threads arrive at once, pthread_once lets one
// run the start-up and holds the others until it is done.
void InitializeGcrypt() {
    static pthread_once_t once = PTHREAD_ONCE_INIT;
    pthread_once(&once, StartGcrypt);
}

// The MAC functions return a byte count when they succeed, which is not below 0, so this value
// stands apart from it.
constexpr int32_t CipherFailed = -1;

// Eight bytes from 16 hex digits.
void ReadBlock(const char* text, TBlock& block) {
    for (int32_t i = 0; i < 8; ++i)
        block[i] = HexByteAt(text, i);
}

// Takes two digits a byte, so a triple DES key of 24 bytes needs 48 digits in the text.
void ReadKey(const char* text, unsigned char* key, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        key[i] = HexByteAt(text, i);
}

void XorInto(TBlock& target, const TBlock& other) {
    for (int i = 0; i < 8; ++i)
        target[i] = static_cast<unsigned char>(target[i] ^ other[i]);
}

// The message bytes of a MAC, read on demand from where the caller keeps them.
struct TMessage {
    // The form decides which pointer is read: Hex uses text, Bytes uses bytes, and BytesThenHex
    // uses both, which then point to the same buffer.
    enum class Form { Hex, Bytes, BytesThenHex } form;
    const char* text;
    const unsigned char* bytes;
    int32_t count;
    unsigned char fill;

    // An index at or past count gives the fill byte without touching the caller's buffer. This is
    // how a last, partial block gets its padding.
    unsigned char At(int32_t index) const {
        if (index >= count)
            return fill;
        switch (form) {
        case Form::Hex:
            return HexByteAt(text, index);
        case Form::Bytes:
            return bytes[index];
        case Form::BytesThenHex:
            // The hex part is indexed from its own start: byte 61 of the message is the digit pair
            // at offsets 61 and 62, byte 62 the pair at 63 and 64.
            return index < RawBytes ? bytes[index] : HexByteAt(text + RawBytes, index - RawBytes);
        }
        return fill;
    }
    // Rounds up: 0 bytes make no block, 8 make one and 9 make two. A message that is a whole
    // number of blocks gets no extra block of padding.
    int32_t Blocks() const { return (count + 7) / 8; }
    void Block(int32_t number, TBlock& block) const {
        for (int32_t i = 0; i < 8; ++i)
            block[i] = At(number * 8 + i);
    }

    // The buffer of the long message: raw bytes first, then hex digits.
    static constexpr int32_t RawBytes = 61;
};

// The length counts digits, not bytes. An odd last digit is dropped, so 17 digits give 8 bytes; a
// negative length gives an empty message.
TMessage HexMessage(const char* text, int32_t length, unsigned char fill) {
    return {TMessage::Form::Hex, text, nullptr, length > 0 ? length / 2 : 0, fill};
}

TMessage ByteMessage(const unsigned char* bytes, int32_t count, unsigned char fill) {
    return {TMessage::Form::Bytes, nullptr, bytes, count > 0 ? count : 0, fill};
}

// chain := cipher(chain XOR block) over the blocks, starting from the vector.
bool CbcMac(const TBlockCipher& cipher, const char* ivText, const TMessage& message, char* output) {
    // A message without blocks skips the loop, and the vector itself is written out without being
    // enciphered.
    TBlock chain;
    ReadBlock(ivText, chain);
    for (int32_t number = 0; number < message.Blocks(); ++number) {
        TBlock block;
        message.Block(number, block);
        XorInto(chain, block);
        // On failure nothing has been written to the output yet.
        if (!cipher.Encipher(chain))
            return false;
    }
    WriteHex(chain, 8, output);
    return true;
}

// E(key, all blocks XORed together XOR the vector).
bool FoldMac(const char* keyText, const char* ivText, const TMessage& message, char* output) {
    // The cipher runs once, however long the message is. With 10 bytes and a fill of 0xFF, the
    // second block is two message bytes and six of 0xFF, and it is XORed onto the first.
    TBlock key;
    ReadBlock(keyText, key);
    TBlockCipher cipher(GCRY_CIPHER_DES, key, 8);
    TBlock fold{};
    for (int32_t number = 0; number < message.Blocks(); ++number) {
        TBlock block;
        message.Block(number, block);
        XorInto(fold, block);
    }
    TBlock iv;
    ReadBlock(ivText, iv);
    // XOR does not depend on order, so adding the vector last gives the same as starting from it.
    XorInto(fold, iv);
    if (!cipher.Encipher(fold))
        return false;
    WriteHex(fold, 8, output);
    return true;
}

bool DesCbcMac(const char* keyText, const char* ivText, const TMessage& message, char* output) {
    TBlock key;
    ReadBlock(keyText, key);
    TBlockCipher cipher(GCRY_CIPHER_DES, key, 8);
    return CbcMac(cipher, ivText, message, output);
}

// The initial permutation of DES; bit 1 is the most significant bit.
constexpr unsigned char InitialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,  62, 54, 46, 38, 30, 22,
    14, 6,  64, 56, 48, 40, 32, 24, 16, 8,  57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
    27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};

// The first byte becomes the most significant, so bit 1 in the numbering of the permutation table
// is the top bit of block[0].
uint64_t BlockValue(const TBlock& block) {
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = value << 8 | block[i];
    return value;
}

void SetBlockValue(uint64_t value, TBlock& block) {
    for (int i = 7; i >= 0; --i, value >>= 8)
        block[i] = static_cast<unsigned char>(value);
}

// Positions run from 1 to 64: position 1 shifts by 63, position 64 by 0. Position 0 would shift by
// the full width, which is undefined.
bool BitAt(uint64_t value, int position) { return (value >> (64 - position)) & 1; }

// DES without its rounds: the initial permutation, the halves exchanged and
// the final permutation (the inverse of the initial one).
void PermutationsOnly(TBlock& block) {
    // Bit i + 1 of the permuted value comes from the input bit named in the table, so input bit 58
    // becomes bit 1.
    uint64_t input = BlockValue(block);
    uint64_t permuted = 0;
    for (int i = 0; i < 64; ++i)
        permuted |= uint64_t(BitAt(input, InitialPermutation[i])) << (63 - i);
    // DES joins its halves in exchanged order before the final permutation, and that exchange
    // remains when the rounds are left out.
    uint64_t exchanged = permuted << 32 | permuted >> 32;
    uint64_t output = 0;
    // Uses the same table backwards: bit i + 1 goes to the position the table names. Input bit 58,
    // now bit 33, ends at position 57, and bit 57 ends at 58. In all, neighbouring bits change
    // places, so a byte 0x01 becomes 0x02, and a second run restores the block.
    for (int i = 0; i < 64; ++i)
        output |= uint64_t(BitAt(exchanged, i + 1)) << (64 - InitialPermutation[i]);
    SetBlockValue(output, block);
}

// One 8-byte block of 16 hex digits through a cipher, written as 16 digits.
int32_t TripleDesBlock(const char* keyText, const char* dataText, char* output, bool encipher) {
    unsigned char key[24];
    ReadKey(keyText, key, 24);
    TBlock block;
    ReadBlock(dataText, block);
    TBlockCipher cipher(GCRY_CIPHER_3DES, key, sizeof key);
    if (!(encipher ? cipher.Encipher(block) : cipher.Decipher(block)))
        return CipherFailed;
    WriteHex(block, 8, output);
    return 0;
}

bool HasOddParity(unsigned char byte) { return __builtin_popcount(byte) % 2 == 1; }

// The byte whose halves are the two factors of the session value; two hex
// digits in SRX1_SESSION_FACTOR, 11 when unset or not two hex digits.
unsigned char SessionFactor() {
    const char* value = std::getenv("SRX1_SESSION_FACTOR");
    auto isHexDigit = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    };
    // The null test has to come before strlen. Demanding exactly two hex digits also keeps out the
    // signs, blanks and prefixes that strtoul would accept. "3A" gives 0x3A, so the factors are 3
    // and 10.
    if (!value || std::strlen(value) != 2 || !isHexDigit(value[0]) || !isHexDigit(value[1]))
        return 0x11;
    return static_cast<unsigned char>(std::strtoul(value, nullptr, 16));
}

// Reads a 16-bit word with its high byte first; number runs from 0 to 3.
uint32_t WordAt(const TBlock& block, int number) {
    return uint32_t(block[2 * number]) << 8 | block[2 * number + 1];
}

void WriteWord32(uint32_t value, unsigned char* bytes) {
    for (int i = 3; i >= 0; --i, value >>= 8)
        bytes[i] = static_cast<unsigned char>(value);
}

} // namespace

// A constructor cannot return a result, so a failed open or an unusable key shows later, when
// Encipher or Decipher returns false.
TBlockCipher::TBlockCipher(int algorithm, const unsigned char* key, size_t keyLength) {
    InitializeGcrypt();
    if (gcry_cipher_open(&handle_, algorithm, GCRY_CIPHER_MODE_ECB, 0) != 0) {
        handle_ = nullptr;
        return;
    }
    // Lets a DES key that libgcrypt classes as weak be used. Setting such a key still reports the
    // weak-key error, which is why that code counts as ready below.
    gcry_cipher_ctl(handle_, GCRYCTL_SET_ALLOW_WEAK_KEY, nullptr, 1);
    gcry_error_t error = gcry_cipher_setkey(handle_, key, keyLength);
    ready_ = error == 0 || gcry_err_code(error) == GPG_ERR_WEAK_KEY;
}

TBlockCipher::~TBlockCipher() {
    if (handle_)
        gcry_cipher_close(handle_);
}

bool TBlockCipher::Encipher(TBlock& block) const {
    // With no input buffer and a length of 0, libgcrypt works in place on the block. The test of
    // ready_ comes first, so a null handle is not passed on.
    return ready_ && gcry_cipher_encrypt(handle_, block, 8, nullptr, 0) == 0;
}

bool TBlockCipher::Decipher(TBlock& block) const {
    return ready_ && gcry_cipher_decrypt(handle_, block, 8, nullptr, 0) == 0;
}

// The key and data buffers are packed in place, so the caller's digits are overwritten and the
// first eight bytes of each are then read as raw bytes. Mode 1 enciphers and 0 deciphers; any
// other mode uses no key and only permutes. The mode is returned on success.
SRX1_EXPORT int32_t Des(int32_t mode, char* key, char* data, char* output) {
    Pack(key, 16);
    Pack(data, 16);
    TBlock block;
    std::memcpy(block, data, 8);
    if (mode == 0 || mode == 1) {
        TBlockCipher cipher(GCRY_CIPHER_DES, reinterpret_cast<unsigned char*>(key), 8);
        if (!(mode == 1 ? cipher.Encipher(block) : cipher.Decipher(block)))
            return CipherFailed;
    } else {
        PermutationsOnly(block);
    }
    WriteHex(block, 8, output);
    return mode;
}

SRX1_EXPORT int32_t Tdes_Encipher(const char* key, const char* data, char* output) {
    return TripleDesBlock(key, data, output, true);
}

SRX1_EXPORT int32_t Tdes_Decipher(const char* key, const char* data, char* output) {
    return TripleDesBlock(key, data, output, false);
}

// Deciphers the same data block three times with single DES, once under each 16-digit part of the
// key, and writes the results side by side at offsets 0, 16 and 32. They are not chained. If a
// later part fails, the earlier results are already in the output.
SRX1_EXPORT int32_t Tdes_Divert(const char* key, const char* data, char* output) {
    for (int32_t part = 0; part < 3; ++part) {
        TBlock partKey;
        ReadBlock(key + 16 * part, partKey);
        TBlock block;
        // Read again for each part, because Decipher overwrites the block.
        ReadBlock(data, block);
        TBlockCipher cipher(GCRY_CIPHER_DES, partKey, 8);
        if (!cipher.Decipher(block))
            return CipherFailed;
        WriteHex(block, 8, output + 16 * part);
    }
    return 0;
}

// Pads with 0x00 and returns the number of message bytes, not digits: a length of 20 gives 10
// bytes, two blocks and the result 10.
SRX1_EXPORT int32_t Tdes_Mac(const char* key, const char* iv, const char* data, int32_t length,
                             char* output) {
    unsigned char tripleKey[24];
    ReadKey(key, tripleKey, 24);
    TBlockCipher cipher(GCRY_CIPHER_3DES, tripleKey, sizeof tripleKey);
    TMessage message = HexMessage(data, length, 0x00);
    return CbcMac(cipher, iv, message, output) ? message.count : CipherFailed;
}

// Pads with 0xFF where Pmac1 pads with 0x00. The two agree when the message fills its last block,
// since no fill byte is then used.
SRX1_EXPORT int32_t Pmac(const char* key, const char* iv, const char* data, int32_t length, char* output) {
    TMessage message = HexMessage(data, length, 0xFF);
    return DesCbcMac(key, iv, message, output) ? message.count : CipherFailed;
}

SRX1_EXPORT int32_t Pmac1(const char* key, const char* iv, const char* data, int32_t length, char* output) {
    TMessage message = HexMessage(data, length, 0x00);
    return DesCbcMac(key, iv, message, output) ? message.count : CipherFailed;
}

// Here count is in bytes and the data is raw. The bytes 0x31 0x32 give the same MAC as Pmac over
// the digits "3132" with a length of 4.
SRX1_EXPORT int32_t Fmac(const char* key, const char* iv, const unsigned char* data, int32_t count,
                         char* output) {
    TMessage message = ByteMessage(data, count, 0xFF);
    return DesCbcMac(key, iv, message, output) ? message.count : CipherFailed;
}

// With no data the fold is of no block: E(key, vector).
SRX1_EXPORT int32_t Pmac2(const char* key, const char* iv, const unsigned char* data, int32_t count,
                          char* output) {
    TMessage message = ByteMessage(data, count, 0xFF);
    return FoldMac(key, iv, message, output) ? message.count : CipherFailed;
}

// The buffer holds 61 bytes as they are and then 63 bytes as 126 hex digits;
// a count above those 124 bytes folds all of them.
SRX1_EXPORT int32_t Pmac3(const char* key, const char* iv, const char* buffer, int32_t count, char* output) {
    constexpr int32_t MessageBytes = 124;
    // Limits the count at both ends: -5 folds nothing and 200 folds 124 bytes. At 124 there are 16
    // blocks, the last holding four message bytes and four fill bytes.
    int32_t folded = count < 0 ? 0 : (count > MessageBytes ? MessageBytes : count);
    TMessage message{TMessage::Form::BytesThenHex, buffer, reinterpret_cast<const unsigned char*>(buffer),
                     folded, 0xFF};
    // Success is reported as 512 whatever the count, unlike the other MACs, which return the
    // number of bytes.
    return FoldMac(key, iv, message, output) ? 512 : CipherFailed;
}

SRX1_EXPORT int32_t adjparity(const char* key, char* output) {
    TBlock block;
    ReadBlock(key, block);
    for (unsigned char& byte : block) {
        if (HasOddParity(byte))
            continue;
        // The byte below is tried first, and this is not the same as flipping the lowest bit: 0x0C
        // becomes 0x0B, not 0x0D. If the byte below is even in parity too, the one above is taken,
        // so 0x06 becomes 0x07. That step cannot overflow, as 0xFF already settles on 0xFE.
        auto lower = static_cast<unsigned char>(byte - 1);
        byte = HasOddParity(lower) ? lower : static_cast<unsigned char>(byte + 1);
    }
    WriteHex(block, 8, output);
    return 0;
}

SRX1_EXPORT int32_t Session_Auth(const char* a, const char* b, char* output) {
    TBlock first;
    TBlock second;
    ReadBlock(a, first);
    ReadBlock(b, second);
    unsigned char factor = SessionFactor();
    // The arithmetic is unsigned 32-bit and wraps on overflow. With first words 2 and 3 against 4
    // and 5, the sum is 8 + 15 = 23; a high factor of 3 makes it 69, written as 00000045. The
    // second value does the same with words 2 and 3 of each block and the low factor.
    uint32_t x =
        (factor >> 4) * (WordAt(first, 0) * WordAt(second, 0) + WordAt(first, 1) * WordAt(second, 1));
    uint32_t y =
        (factor & 0x0F) * (WordAt(first, 2) * WordAt(second, 2) + WordAt(first, 3) * WordAt(second, 3));
    unsigned char result[8];
    WriteWord32(x, result);
    WriteWord32(y, result + 4);
    WriteHex(result, 8, output);
    return 0;
}
