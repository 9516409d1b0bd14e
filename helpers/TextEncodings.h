#pragma once
// Text encodings: UTF-8 bytes to wide text, the hex-code form of wide texts,
// Base64 of texts and files, and the decoder of hex-pair files.
#include "helpers/Exception.h"

#include <cstdint>
#include <string>
#include <string_view>

// A file of the converters cannot be read or written.
ZVR_DECLARE_EXCEPTION(EFileConvertError, Exception);

// The value 0-15 of a hex digit ("0"-"9", "A"-"F", "a"-"f"), -1 for any other character.
int HexDigit(char c);
// Two upper-case hex digits for each byte ("\x0A\xFF" gives "0AFF").
std::string UpperHexText(std::string_view bytes);

// Well-formed UTF-8 (no overlong forms, surrogates or code points above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Appends the characters of the UTF-8 bytes (at most maxLength of them, up to
// a 0 byte) to `out`. Decoding stops at a byte that cannot begin a character
// (0x80-0xBF) and at a code point above U+10FFFF. A character cut short by
// another byte becomes U+FFFD and that byte begins the next character; one
// cut short by the end of the input is left out. Never raises.
void UTF8ToWide(std::u16string &out, std::string_view bytes, size_t maxLength);

// The UTF-16 text of UTF-8 bytes, every byte that begins no well-formed
// sequence decoded as U+FFFD; NUL bytes are kept. Never raises.
std::u16string Utf8ToUtf16Replacing(std::string_view bytes);

// Appends the UTF-8 form of a code point (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t code);
// The UTF-8 text of UTF-16 units; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// Each UTF-16 unit as "0x" and four upper-case hex digits ("0x4E2D").
std::string WideToHexText(std::u16string_view text);
// The inverse: one unit a six-character group (the count is length / 6,
// rounded half to even). A group that is no number ("0x" for hexadecimal,
// else decimal) or above 0xFFFF raises EConvertError.
std::u16string HexTextToWide(std::string_view text);

// Position of the pair that made the last HexTextFileToBinary fail (0 when
// it was the first pair or nothing failed).
extern int64_t HexTextErrorPos;
// Decodes a file of hex pairs, each followed by one separator character, and
// writes the bytes and CR LF to `target` (atomically). A bad pair gives false
// and leaves no target; one after the first is also reported to the user.
// A source that cannot be read raises EFileConvertError.
bool HexTextFileToBinary(const std::string &source, const std::string &target);

enum TBase64Mode : int { b64Encode = 0, b64Decode = 1 };
// Encodes or decodes `source` (the text itself when sourceIsText, else the
// file of that name; a missing file gives an empty result and does nothing).
// With a target the result is written there atomically, encoded text as one
// line ended by CR LF, decoded bytes exactly, and the target name is
// returned; otherwise the converted text. With deleteSource a source file
// other than the target is deleted afterwards. File errors raise
// EFileConvertError, a bad Base64 text EConvertError.
std::string Base64FileConvert(const std::string &source, const std::string &target, int mode,
                              bool sourceIsText, bool deleteSource);
