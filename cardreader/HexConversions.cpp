/*
 * Turns upper-case hexadecimal text into bytes and back, and XORs texts or bytes on top of that.
 * HexValue reads one character, PackInto and WriteHex convert whole buffers, and the exported
 * functions wrap them. Pack and Unpack work in place, and so do Pack_Dat and Lrcf through Pack, so
 * the caller's text is overwritten.
 */
#include "cardreader/HexConversions.h"
#include "cardreader/SRX1.h"

#include <cstring>

unsigned char HexValue(char character) {
    auto code = static_cast<unsigned char>(character);
    // 'A' is 65 and gives 10, 'F' is 70 and gives 15.
    return static_cast<unsigned char>(code < ':' ? code - '0' : code - 55);
}

unsigned char HexByteAt(const char* text, int32_t index) {
    return static_cast<unsigned char>(HexValue(text[2 * index]) * 16 + HexValue(text[2 * index + 1]));
}

void PackInto(const char* text, int32_t length, unsigned char* bytes) {
    for (int32_t i = 0; i < length; ++i) {
        unsigned char value = HexValue(text[i]);
        // Byte i / 2 never lies beyond character i, which is already read, so packing in place
        // loses nothing.
        if (i % 2 == 0)
            bytes[i / 2] = static_cast<unsigned char>(value << 4);
        else
            bytes[i / 2] = static_cast<unsigned char>(bytes[i / 2] + value);
    }
}

void WriteHex(const unsigned char* bytes, int32_t count, char* text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    for (int32_t i = count - 1; i >= 0; --i) {
        // The copy matters in place: for i = 0 the first digit overwrites bytes[0] before its low
        // nibble is used.
        unsigned char byte = bytes[i];
        text[2 * i] = digits[byte >> 4];
        text[2 * i + 1] = digits[byte & 0x0F];
    }
}

SRX1_EXPORT int32_t Pack(char* text, int32_t length) {
    PackInto(text, length, reinterpret_cast<unsigned char*>(text));
    return length;
}

SRX1_EXPORT int32_t Pack_Dat(char* text, unsigned char* bytes, int32_t length) {
    Pack(text, length);
    // An odd last character is left out: length 5 copies 2 bytes.
    int32_t count = length > 0 ? length / 2 : 0;
    std::memcpy(bytes, text, static_cast<size_t>(count));
    return count;
}

// The buffer needs room for 2·count characters, though the result is count.
SRX1_EXPORT int32_t Unpack(char* buffer, int32_t count) {
    WriteHex(reinterpret_cast<unsigned char*>(buffer), count, buffer);
    return count;
}

SRX1_EXPORT int32_t Xorf(const char* a, const char* b, char* output) {
    // The local result lets `output` be `a` or `b`.
    unsigned char result[8];
    for (int32_t i = 0; i < 8; ++i)
        result[i] = static_cast<unsigned char>(HexByteAt(a, i) ^ HexByteAt(b, i));
    WriteHex(result, 8, output);
    return 8;
}

SRX1_EXPORT int32_t Lrcf(char* text, int32_t length) {
    Pack(text, length);
    unsigned char check = 0;
    for (int32_t i = 0; i < length / 2; ++i)
        check = static_cast<unsigned char>(check ^ static_cast<unsigned char>(text[i]));
    return check;
}
