/*
 * Converts text between UTF-8, UTF-16 and hex forms, and whole files from hex pairs or to and from
 * Base64. The strict UTF-8 check and the replacing decoder share Utf8SequenceLength, while
 * UTF8ToWide decodes by looser rules of its own. The file converters read the source completely,
 * convert in memory and write last, so a failed conversion never leaves a half-written target.
 * Their file errors pass through errno into ThrowFileError.
 */
#include "helpers/TextEncodings.h"

#include "helpers/Base64.h"
#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

int64_t HexTextErrorPos = 0;

std::string UpperHexText(std::string_view bytes) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    // The unsigned type matters: with a signed char a byte from 0x80 up would shift to a negative
    // index.
    for (unsigned char byte : bytes) {
        text += Digits[byte >> 4];
        text += Digits[byte & 0x0F];
    }
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

namespace {

// Length of the UTF-8 sequence starting at `i`, 0 when it is not valid.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    if (c < 0x80)
        return 1;
    // 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could begin only overlong forms, so
    // none of them is accepted as a first byte.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        // Narrowing the second byte rules out whole ranges: after 0xE0 and 0xF0 the overlong
        // forms, after 0xED the surrogates, after 0xF4 everything above U+10FFFF.
        if (c == 0xE0)
            low = 0xA0;
        if (c == 0xED)
            high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end is invalid; testing this first keeps the loop inside the text.
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        unsigned char next = static_cast<unsigned char>(text[i + k]);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

namespace fs = std::filesystem;

[[noreturn]] void ThrowFileError(const char *what, const std::string &path) {
    throw EFileConvertError(std::string(what) + path + " (" + std::strerror(errno) + ")");
}

std::string ReadWholeFile(const std::string &path) {
    try {
        return ReadFileBytes(path);
    } catch (const EFileError &e) {
        // ThrowFileError builds its message from errno, so the number carried by the exception is
        // put back first.
        errno = e.Errno();
        ThrowFileError("無法讀取檔案: ", path);
    }
}

void WriteTarget(const std::string &path, std::string_view bytes) {
    try {
        WriteFileAtomically(path, bytes);
    } catch (const EFileError &e) {
        errno = e.Errno();
        ThrowFileError("無法寫入檔案: ", path);
    }
}

void RemoveFile(const std::string &path) {
    // A file that does not exist is no error for this overload, so removing an absent target
    // passes quietly.
    std::error_code error;
    fs::remove(path, error);
    if (error) {
        errno = error.value();
        ThrowFileError("無法刪除檔案: ", path);
    }
}

// A six-character group of a hex-code text: "0x" and hex digits, or decimal digits.
char16_t HexGroupUnit(std::string_view group) {
    // "0x4E2D" is read as hexadecimal, "020013" as decimal, and both give the same unit. A bare
    // "0x" has no digits after it, so it counts as decimal and fails on the "x".
    const bool hex = group.size() > 2 && group[0] == '0' && (group[1] == 'x' || group[1] == 'X');
    const std::string_view digits = hex ? group.substr(2) : group;
    auto bad = [&] { return EConvertError("\"" + std::string(group) + "\" 不是有效的字碼"); };
    if (digits.empty())
        throw bad();
    uint32_t value = 0;
    for (char c : digits) {
        int digit = hex ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0)
            throw bad();
        value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
        // Tested after each digit, so the value cannot overflow however many digits follow.
        if (value > 0xFFFF)
            throw bad();
    }
    return static_cast<char16_t>(value);
}

// length / 6 rounded half to even.
size_t HexGroupCount(size_t length) {
    // 10 gives 2 groups. At exactly half the even count wins: 9 lies between 1 and 2 and gives 2,
    // 15 lies between 2 and 3 and gives 2.
    size_t whole = length / 6, rest = length % 6;
    return whole + (rest > 3 || (rest == 3 && whole % 2 == 1) ? 1 : 0);
}

void ReportHexFileError(int64_t pos) { ShowMsgInfo("所得資料檔案解密失敗：" + std::to_string(pos)); }

} // namespace

bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t length = Utf8SequenceLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

void UTF8ToWide(std::u16string &out, std::string_view bytes, size_t maxLength) {
    const size_t end = std::min(maxLength, bytes.size());
    auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    size_t i = 0;
    while (i < end && at(i) != 0) {
        unsigned char b = at(i++);
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            continue;
        }
        if (b < 0xC0)
            return;
        // Lead bytes of the old five- and six-byte forms are accepted too; their bytes are
        // consumed together and the value is checked afterwards.
        int follow = b < 0xE0 ? 1 : b < 0xF0 ? 2 : b < 0xF8 ? 3 : b < 0xFC ? 4 : 5;
        static constexpr unsigned char kLeadBase[] = {0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
        // Subtracting the base leaves the payload bits of the lead byte. For E4 B8 AD this is 4,
        // then 4 * 64 + 0x38 = 0x138, then 0x138 * 64 + 0x2D = 0x4E2D.
        uint64_t value = b - kLeadBase[follow];
        int read = 0;
        while (read < follow && i < end && at(i) != 0 && (at(i) & 0xC0) == 0x80) {
            value = value * 64 + (at(i++) - 0x80);
            ++read;
        }
        if (read < follow) {
            if (i < end && at(i) != 0)
                out += u'\uFFFD';
            continue;
        }
        if (value > 0x10FFFF)
            return;
        if (value > 0xFFFF) {
            // U+1F600 becomes 0xD83D 0xDE00. The low half can use the value itself, since
            // subtracting 0x10000 does not change the lowest ten bits.
            out += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + (value & 0x3FF));
        } else {
            out += static_cast<char16_t>(value);
        }
    }
}

std::u16string Utf8ToUtf16Replacing(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        size_t length = Utf8SequenceLength(bytes, i);
        if (length == 0) {
            out += u'\uFFFD';
            // Only one byte is passed, so the rest of a broken sequence is tried again: E4 B8 41
            // gives U+FFFD twice and "A", where UTF8ToWide gives it once.
            ++i;
            continue;
        }
        // Indexed by the sequence length; strips the length marker from the lead byte.
        static constexpr unsigned char kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
        char32_t value = static_cast<unsigned char>(bytes[i]) & kLeadMask[length];
        for (size_t k = 1; k < length; ++k)
            value = value << 6 | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        if (value > 0xFFFF) {
            out += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + (value & 0x3FF));
        } else {
            out += static_cast<char16_t>(value);
        }
        i += length;
    }
    return out;
}

std::string WideToHexText(std::u16string_view text) {
    std::string hex;
    char group[8];
    for (char16_t unit : text) {
        std::snprintf(group, sizeof group, "0x%4.4X", static_cast<unsigned>(unit));
        hex += group;
    }
    return hex;
}

std::u16string HexTextToWide(std::string_view text) {
    std::u16string wide;
    size_t groups = HexGroupCount(text.size());
    // The last group may be shorter than six characters when the count was rounded up; when it was
    // rounded down, the remaining characters are ignored. Nine characters are read as a group of
    // six and one of three.
    for (size_t g = 0; g < groups; ++g)
        wide += HexGroupUnit(text.substr(g * 6, 6));
    return wide;
}

bool HexTextFileToBinary(const std::string &source, const std::string &target) {
    // Reset before reading, so a position from an earlier call does not survive when the source
    // cannot be read.
    HexTextErrorPos = 0;
    const std::string text = ReadWholeFile(source);
    std::string bytes;
    // The third character of each step is skipped without a check, and the last pair may lack it.
    // A single leftover character is ignored, and an empty source still produces a target holding
    // CR LF.
    for (size_t pos = 0; pos + 1 < text.size(); pos += 3) {
        int high = HexDigit(text[pos]), low = HexDigit(text[pos + 1]);
        if (high < 0 || low < 0) {
            if (pos > 0) {
                HexTextErrorPos = static_cast<int64_t>(pos);
                ReportHexFileError(HexTextErrorPos);
            }
            // Also takes away a target left by an earlier run, so its old content cannot pass for
            // the result of this one.
            RemoveFile(target);
            return false;
        }
        bytes += static_cast<char>(high * 16 + low);
    }
    bytes += "\r\n";
    WriteTarget(target, bytes);
    return true;
}

std::string Base64FileConvert(const std::string &source, const std::string &target, int mode,
                              bool sourceIsText, bool deleteSource) {
    if (mode != b64Encode && mode != b64Decode)
        throw EConvertError("未知的 Base64 轉換方式");
    std::error_code error;
    if (!sourceIsText && !fs::exists(source, error))
        return {};
    const std::string input = sourceIsText ? source : ReadWholeFile(source);
    // Done before anything is written or deleted, so a bad Base64 text leaves both files as they
    // were.
    const std::string converted = mode == b64Encode ? Base64Encode(input) : Base64Decode(input);
    // Compares the files, not their names, so two spellings of one path count as the same file and
    // deleteSource cannot remove the fresh result.
    const bool sourceIsTarget = !sourceIsText && !target.empty() && fs::equivalent(source, target, error);
    std::string result = converted;
    if (!target.empty()) {
        WriteTarget(target, mode == b64Encode ? converted + "\r\n" : converted);
        result = target;
    }
    // Reached only after the target was written, since a failed write throws; the source is not
    // lost with it.
    if (deleteSource && !sourceIsText && !sourceIsTarget)
        RemoveFile(source);
    return result;
}

// The lead byte tells the length and each further byte carries six bits: U+4E2D gives E4 B8 AD.
// Surrogates are not tested here; Utf16ToUtf8 replaces unpaired ones beforehand.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // The next unit is looked at only when there is one, so a high surrogate at the very end
        // falls to the branch for unpaired ones.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}
