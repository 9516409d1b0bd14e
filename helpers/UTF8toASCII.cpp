/*
 * Turns hexadecimal UTF-8 text into a CP950 string in two stages: HexUTF8ToHexUnits decodes the
 * bytes into UTF-16 units written as four hex digits each, then HexUTF8ToString reads those groups
 * back into a wide string for Utf16ToCp950. Conversion failures are caught there, shown through
 * UI() in a system box and answered with an empty string.
 */
#include "helpers/UTF8toASCII.h"

#include "helpers/Cp950.h"
#include "helpers/TextEncodings.h"
#include "helpers/UserInterface.h"

#include <cstdio>

namespace {

void ShowConversionError(const char *title, const std::string &text) {
    MessageRequest request;
    request.style = MessageStyle::SystemBox;
    request.kind = MessageKindError;
    request.title = title;
    request.text = text;
    UI().ShowMessage(request);
}

} // namespace

int TUTF8toASCII::HexDigitValue(char c) {
    int value = HexDigit(c);
    return value < 0 ? 0 : value;
}

int TUTF8toASCII::HexPairToInt(std::string_view text) {
    int high = text.size() > 0 ? HexDigitValue(text[0]) : 0;
    int low = text.size() > 1 ? HexDigitValue(text[1]) : 0;
    return high * 16 + low;
}

TUTF8toASCII::HexUnits TUTF8toASCII::HexUTF8ToHexUnits(std::string_view hexText) {
    if (hexText.size() % 2 != 0)
        throw WrongFormalException("十六進位字串表達長度必須是為2的倍數");
    auto malformed = [&] {
        return WrongFormalException("\"" + std::string(hexText) + "\" 不是正確表達的UTF8字串");
    };
    HexUnits result;
    std::string_view rest = hexText;
    while (rest.size() >= 2) {
        int lead = HexPairToInt(rest);
        int value;
        // The longest form is tested first, because a lead such as E4 also passes the C0 test
        // below. Example: "E4B8AD" gives 4 << 12 | 38 << 6 | 2D, which is 4E2D.
        if ((lead & 0xE0) == 0xE0) {
            if (rest.size() < 6)
                throw malformed();
            value = (lead & 0x0F) << 12 | (HexPairToInt(rest.substr(2)) & 0x3F) << 6 |
                    (HexPairToInt(rest.substr(4)) & 0x3F);
            rest.remove_prefix(6);
        } else if ((lead & 0xC0) == 0xC0) {
            if (rest.size() < 4)
                throw malformed();
            value = (lead & 0x1F) << 6 | (HexPairToInt(rest.substr(2)) & 0x3F);
            rest.remove_prefix(4);
        } else if (lead & 0x80) {
            // A byte from 80 to BF can only continue a character, never begin one.
            throw malformed();
        } else {
            value = lead;
            rest.remove_prefix(2);
        }
        char unit[16];
        // The padding to four digits lets HexUTF8ToString cut the units at multiples of 4; "41"
        // becomes "0041".
        std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(value));
        result.units += unit;
        ++result.count;
    }
    return result;
}

std::string TUTF8toASCII::HexUTF8ToString(std::string_view hexText) {
    try {
        HexUnits hex = HexUTF8ToHexUnits(hexText);
        std::u16string wide;
        for (int i = 0; i < hex.count; ++i) {
            std::string_view group = std::string_view(hex.units).substr(static_cast<size_t>(i) * 4, 4);
            // HexPairToInt reads just the first two digits of its view, so the whole group gives
            // the high byte: "4E2D" is 4E << 8 | 2D.
            wide += static_cast<char16_t>(HexPairToInt(group) << 8 | HexPairToInt(group.substr(2)));
        }
        return Utf16ToCp950(wide);
    } catch (const WrongFormalException &e) {
        ShowConversionError("字串格式錯誤", e.what());
    } catch (const std::exception &e) {
        ShowConversionError("專換發生錯誤", e.what());
    }
    return {};
}

std::shared_ptr<IHexUTF8Converter> CreateUTF8Converter() {
    return std::make_shared<TUTF8toASCII>();
}
