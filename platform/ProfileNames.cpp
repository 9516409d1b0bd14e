/*
 * Compares names by folding only the bytes that SingleByteCharacters marks as characters of their
 * own, so FoldNameCase and SameName leave multi-byte characters untouched.
 */
#include "platform/ProfileNames.h"

#include "helpers/Cp950.h"
#include "helpers/TextEncodings.h"

namespace {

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
        } else if (Cp950CharLength(text, i) == 2) {
            // Marks both bytes and skips the second, which could otherwise pass for a letter or a
            // lead byte.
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
    // Folding keeps the length, so differing sizes settle it cheaply.
    return a.size() == b.size() && FoldNameCase(a) == FoldNameCase(b);
}
