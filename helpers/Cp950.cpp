/*
 * Converts between CP950 and UTF-8 or UTF-16 through iconv, but maps the user-defined areas to the
 * private use area by its own arithmetic. FromCp950 and ToCp950 hand a text to ConvertAround,
 * which picks out the user-defined characters and passes the runs between them to a Converter. A
 * UnicodeForm holds what differs between the two Unicode encodings. The Try functions give nullopt
 * at a bad sequence; the others put "?" in its place.
 */
#include "helpers/Cp950.h"

#include <cerrno>
#include <iconv.h>
#include <map>
#include <memory>

namespace {

class Converter {
public:
    // A failed iconv_open is not reported here: the descriptor stays -1 and Run returns false,
    // even in lenient mode.
    Converter(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // Converts all of `in` onto `out`; on a bad sequence either fails or
    // writes `replacement` and skips `skip(in)` bytes.
    bool Run(std::string_view in, std::string &out, bool lenient, size_t (*skip)(std::string_view),
             std::string_view replacement) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return false;
        // Returns the descriptor to its initial state, so that nothing left by an earlier,
        // broken-off conversion affects this text.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buffer[1024];
        char *src = const_cast<char *>(in.data());
        size_t left = in.size();
        while (left > 0) {
            char *dst = buffer;
            size_t room = sizeof buffer;
            size_t rc = iconv(cd_, &src, &left, &dst, &room);
            // The output is taken over before the result is examined, because iconv may have
            // converted good characters ahead of a bad one.
            out.append(buffer, dst - buffer);
            if (rc != static_cast<size_t>(-1))
                continue;
            // The buffer is full, but src and left have moved on, so the next round continues from
            // there. Other errors mean a bad or cut-off sequence at src.
            if (errno == E2BIG)
                continue;
            if (!lenient)
                return false;
            // skip can return more than is left, as SkipUtf16 does for a single byte; the minimum
            // keeps left from wrapping. It must return at least 1, or the loop would not end.
            size_t n = std::min(left, skip(std::string_view(src, left)));
            src += n;
            left -= n;
            out += replacement;
        }
        return true;
    }

private:
    iconv_t cd_;
};

// --- The user-defined areas of the Windows code page ---

struct EudcArea {
    unsigned char firstLead, lastLead;
    char32_t firstCodePoint;
};
// The areas follow each other without a gap in the private use area: 5 leads * 157 trails = 0x311,
// so the second starts at 0xE311; 19 * 157 = 0xBA7 more gives 0xEEB8. The last one ends at 0xF6B0.
constexpr EudcArea kEudcAreas[] = {{0xFA, 0xFE, 0xE000}, {0x8E, 0xA0, 0xE311}, {0x81, 0x8D, 0xEEB8}};
constexpr int kLowTrails = 0x7E - 0x40 + 1; // 0x40-0x7E, then 0xA1-0xFE
constexpr int kTrailsPerLead = kLowTrails + (0xFE - 0xA1 + 1);

int TrailIndex(unsigned char trail) {
    if (trail >= 0x40 && trail <= 0x7E)
        return trail - 0x40;
    // The second range continues the numbering: 0x7E has index 62 and 0xA1 index 63.
    if (trail >= 0xA1 && trail <= 0xFE)
        return trail - 0xA1 + kLowTrails;
    return -1;
}

std::optional<char32_t> EudcToPua(unsigned char lead, unsigned char trail) {
    int t = TrailIndex(trail);
    if (t < 0)
        return std::nullopt;
    // 0xFAA1 gives 0xE000 + 0 * 157 + 63 = 0xE03F.
    for (const EudcArea &area : kEudcAreas)
        if (lead >= area.firstLead && lead <= area.lastLead)
            return area.firstCodePoint + (lead - area.firstLead) * kTrailsPerLead + t;
    return std::nullopt;
}

std::optional<std::string> PuaToEudc(char32_t cp) {
    for (const EudcArea &area : kEudcAreas) {
        char32_t count = (area.lastLead - area.firstLead + 1) * kTrailsPerLead;
        if (cp < area.firstCodePoint || cp >= area.firstCodePoint + count)
            continue;
        // The reverse of EudcToPua: 0xE09D has index 157, so the lead is 0xFA + 1 and the trail
        // index 0, which makes 0xFB40.
        int index = static_cast<int>(cp - area.firstCodePoint);
        int t = index % kTrailsPerLead;
        char lead = static_cast<char>(area.firstLead + index / kTrailsPerLead);
        char trail = static_cast<char>(t < kLowTrails ? 0x40 + t : 0xA1 + t - kLowTrails);
        return std::string{lead, trail};
    }
    return std::nullopt;
}

// --- The Unicode side: UTF-8 bytes or UTF-16LE bytes ---

struct UnicodeForm {
    const char *iconvName;
    std::string_view replacement;
    size_t unit;                                          // bytes a step of the scan
    void (*append)(std::string &, char32_t);              // a private-use code point
    size_t (*privateUseAt)(std::string_view, char32_t &); // its length at the front, or 0
    size_t (*skip)(std::string_view);                     // a bad sequence at the front
};

void AppendUtf8(std::string &out, char32_t cp) { // cp is in U+0800..U+FFFF
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

size_t Utf8PrivateUseAt(std::string_view s, char32_t &cp) {
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    // The leads 0xEE and 0xEF cover U+E000 to U+FFFF, more than the user-defined areas; PuaToEudc
    // refuses the rest, which then goes through iconv.
    if (s.size() < 3 || (b(0) != 0xEE && b(0) != 0xEF) || (b(1) & 0xC0) != 0x80 || (b(2) & 0xC0) != 0x80)
        return 0;
    cp = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return 3;
}

// Takes one byte and the continuation bytes after it, so an unconvertible character gives one
// replacement whatever its length.
size_t SkipUtf8(std::string_view rest) {
    size_t n = 1;
    while (n < rest.size() && (static_cast<unsigned char>(rest[n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

void AppendUtf16(std::string &out, char32_t cp) { // cp is one unit
    out += static_cast<char>(cp & 0xFF);
    out += static_cast<char>(cp >> 8);
}

char16_t Utf16UnitAt(std::string_view s, size_t i) {
    return static_cast<char16_t>(static_cast<unsigned char>(s[i]) | static_cast<unsigned char>(s[i + 1])
                                                                        << 8);
}

size_t Utf16PrivateUseAt(std::string_view s, char32_t &cp) {
    if (s.size() < 2)
        return 0;
    // Every unit is reported as a candidate; PuaToEudc decides whether it is a user-defined
    // character.
    cp = Utf16UnitAt(s, 0);
    return 2;
}

size_t SkipUtf16(std::string_view rest) {
    // A surrogate pair is skipped as one character and gives one "?", not two.
    bool pair = rest.size() >= 4 && Utf16UnitAt(rest, 0) >= 0xD800 && Utf16UnitAt(rest, 0) <= 0xDBFF &&
                Utf16UnitAt(rest, 2) >= 0xDC00 && Utf16UnitAt(rest, 2) <= 0xDFFF;
    return pair ? 4 : 2;
}

constexpr UnicodeForm kUtf8{"UTF-8", "?", 1, AppendUtf8, Utf8PrivateUseAt, SkipUtf8};
// The length is given because the replacement holds a zero byte, where a plain literal would end.
constexpr UnicodeForm kUtf16{"UTF-16LE",  std::string_view("?\0", 2), 2,
                             AppendUtf16, Utf16PrivateUseAt,          SkipUtf16};

size_t SkipCp950(std::string_view rest) { return Cp950CharLength(rest, 0); }

// One thread's iconv descriptor for a pair of encodings, opened on first use.
Converter &ConverterFor(const char *to, const char *from) {
    // An iconv descriptor carries conversion state, so threads must not use one at the same time.
    // A converter whose opening failed is kept as well and not tried again in this thread.
    thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<Converter>> converters;
    std::unique_ptr<Converter> &converter = converters[{to, from}];
    if (!converter)
        converter = std::make_unique<Converter>(to, from);
    return *converter;
}

struct Pass {
    Converter &converter;
    size_t (*skip)(std::string_view); // a bad sequence at the front
    std::string_view replacement;
};

// Converts `in` through iconv, except the characters that `special` converts
// itself: it appends their form to its second argument and returns their
// length, or returns 0 for an ordinary character, whose length `step` gives.
template <class Special, class Step>
std::optional<std::string> ConvertAround(std::string_view in, const Pass &pass, bool lenient, Special special,
                                         Step step) {
    std::string out;
    size_t runStart = 0, i = 0;
    // The run is the ordinary text from runStart up to i. It must be flushed before a special
    // character's form is appended, or the output would change order.
    auto flushRun = [&] {
        return pass.converter.Run(in.substr(runStart, i - runStart), out, lenient, pass.skip,
                                  pass.replacement);
    };
    while (i < in.size()) {
        std::string converted;
        size_t length = special(in.substr(i), converted);
        if (length == 0) {
            i += step(in.substr(i));
            continue;
        }
        if (!flushRun())
            return std::nullopt;
        out += converted;
        i += length;
        runStart = i;
    }
    if (!flushRun())
        return std::nullopt;
    return out;
}

bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// ASCII, which both encodings hold unchanged, in the Unicode form.
std::string AsciiInForm(std::string_view ascii, const UnicodeForm &form) {
    if (form.unit == 1)
        return std::string(ascii);
    std::string out;
    out.reserve(ascii.size() * 2);
    for (char c : ascii)
        AppendUtf16(out, static_cast<unsigned char>(c));
    return out;
}

// CP950 to the Unicode form, user-defined characters to the private use area.
// Most field texts are ASCII: they need no converter.
std::optional<std::string> FromCp950(std::string_view in, const UnicodeForm &form, bool lenient) {
    if (IsAscii(in))
        return AsciiInForm(in, form);
    auto userDefined = [&](std::string_view rest, std::string &out) -> size_t {
        // Only two-byte characters can be user-defined; a pair outside the areas is left to iconv.
        if (SkipCp950(rest) != 2)
            return 0;
        auto pua = EudcToPua(static_cast<unsigned char>(rest[0]), static_cast<unsigned char>(rest[1]));
        if (!pua)
            return 0;
        form.append(out, *pua);
        return 2;
    };
    Pass pass{ConverterFor(form.iconvName, "CP950"), SkipCp950, form.replacement};
    // The steps must cover whole CP950 characters, or a trail byte such as 0xFA could be taken for
    // a lead byte.
    return ConvertAround(in, pass, lenient, userDefined, SkipCp950);
}

// The Unicode form to CP950, the private use area to the user-defined characters.
std::optional<std::string> ToCp950(std::string_view in, const UnicodeForm &form, bool lenient) {
    // The shortcut is for UTF-8 only: U+4E00 in UTF-16LE is 0x00 0x4E, two bytes below 0x80 that
    // are no ASCII text.
    if (form.unit == 1 && IsAscii(in))
        return std::string(in);
    auto privateUse = [&](std::string_view rest, std::string &out) -> size_t {
        char32_t cp = 0;
        size_t length = form.privateUseAt(rest, cp);
        auto eudc = length > 0 ? PuaToEudc(cp) : std::nullopt;
        if (!eudc)
            return 0;
        out += *eudc;
        return length;
    };
    Pass pass{ConverterFor("CP950", form.iconvName), form.skip, "?"};
    // Stepping through UTF-8 by single bytes is enough, as a continuation byte is never 0xEE or
    // 0xEF.
    return ConvertAround(in, pass, lenient, privateUse, [&](std::string_view) { return form.unit; });
}

// Writes the low byte first on every machine, as the encoding name "UTF-16LE" demands.
std::string Utf16Bytes(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text)
        AppendUtf16(bytes, unit);
    return bytes;
}

std::u16string Utf16FromBytes(std::string_view bytes) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += Utf16UnitAt(bytes, i);
    return text;
}

} // namespace

std::optional<std::string> TryCp950ToUtf8(std::string_view cp950) {
    return FromCp950(cp950, kUtf8, false);
}

std::optional<std::string> TryUtf8ToCp950(std::string_view utf8) {
    return ToCp950(utf8, kUtf8, false);
}

std::optional<std::u16string> TryCp950ToUtf16(std::string_view cp950) {
    auto bytes = FromCp950(cp950, kUtf16, false);
    if (!bytes)
        return std::nullopt;
    return Utf16FromBytes(*bytes);
}

std::optional<std::string> TryUtf16ToCp950(std::u16string_view utf16) {
    return ToCp950(Utf16Bytes(utf16), kUtf16, false);
}

std::string Cp950ToUtf8(std::string_view cp950) {
    // A lenient conversion fails only when iconv could not open the converter; a text that is not
    // ASCII then gives an empty string.
    return FromCp950(cp950, kUtf8, true).value_or(std::string());
}

std::string Utf8ToCp950(std::string_view utf8) {
    return ToCp950(utf8, kUtf8, true).value_or(std::string());
}

std::u16string Cp950ToUtf16(std::string_view cp950) {
    return Utf16FromBytes(FromCp950(cp950, kUtf16, true).value_or(std::string()));
}

std::string Utf16ToCp950(std::u16string_view utf16) {
    return ToCp950(Utf16Bytes(utf16), kUtf16, true).value_or(std::string());
}
