// UTF-8 bytes of outside texts: UTF8ToWide takes any bytes, and a well-formed
// text without NUL comes out as exactly its characters; the hex UTF-8 form of
// the security client's names gives CP950 text or, reported, nothing.
#include "fuzz/FuzzSupport.h"
#include "helpers/ScriptedUserInterface.h"
#include "helpers/TextEncodings.h"
#include "helpers/UTF8toASCII.h"

namespace {

// The UTF-8 form of UTF-16 units that are whole characters.
std::string Utf8Of(std::u16string_view wide) {
    std::string out;
    for (size_t i = 0; i < wide.size(); ++i) {
        uint32_t c = wide[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size())
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScopedScriptedUserInterface ui;
    ui->messages.clear();
    FuzzInput input(data, size);
    size_t maxLength = input.Byte() < 16 ? input.Byte() : std::string::npos;
    const std::string bytes(input.Rest());

    std::u16string wide;
    UTF8ToWide(wide, bytes, maxLength);
    if (maxLength >= bytes.size() && IsValidUtf8(bytes) && bytes.find('\0') == std::string::npos)
        FUZZ_CHECK(Utf8Of(wide) == bytes);

    // A malformed hex text is reported once and gives nothing.
    TUTF8toASCII converter;
    std::string cp950 = converter.HexUTF8ToString(bytes);
    bool wellFormed = true;
    try {
        converter.HexUTF8ToHexUnits(bytes);
    } catch (const WrongFormalException&) {
        wellFormed = false;
    }
    FUZZ_CHECK(ui->messages.size() == (wellFormed ? 0u : 1u));
    FUZZ_CHECK(wellFormed || cp950.empty());
    return 0;
}
