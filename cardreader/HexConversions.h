#pragma once
// The hexadecimal text rules shared by the reader and cryptography units.
#include <cstdint>

// The value of one text character: a character below ':' counts as itself
// minus '0', any other as itself minus 55, so only 0-9 and A-F give their
// hexadecimal values.
unsigned char HexValue(char character);
// The byte that characters 2·index and 2·index + 1 of `text` give.
unsigned char HexByteAt(const char* text, int32_t index);
// Converts `length` characters to length / 2 bytes; an odd last character
// sets the high nibble of the byte after them. `bytes` may be `text`.
void PackInto(const char* text, int32_t length, unsigned char* bytes);
// Writes `count` bytes as 2·count upper-case hex digits, no terminator,
// from the last byte backwards, so `text` may be `bytes`.
void WriteHex(const unsigned char* bytes, int32_t count, char* text);
