#include "platform/ProfileNames.h"

#include "helpers/Cp950.h"

namespace {

// Length of the UTF-8 sequence starting at `i`, 0 when it is not valid.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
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
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        unsigned char next = static_cast<unsigned char>(text[i + k]);
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t length = Utf8SequenceLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::vector<bool> SingleByteCharacters(std::string_view text) {
    std::vector<bool> single(text.size(), true);
    bool utf8 = IsValidUtf8(text);
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (utf8) {
            single[i] = c < 0x80;
        } else if (IsCp950LeadByte(c) && i + 1 < text.size()) {
            single[i] = single[i + 1] = false;
            ++i;
        }
    }
    return single;
}

std::string FoldNameCase(std::string_view name) {
    std::string folded(name);
    std::vector<bool> single = SingleByteCharacters(name);
    for (size_t i = 0; i < folded.size(); ++i)
        if (single[i])
            folded[i] = LowerAscii(folded[i]);
    return folded;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && FoldNameCase(a) == FoldNameCase(b);
}
