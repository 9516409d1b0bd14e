#pragma once
// Texts that arrive as UTF-8 bytes written out in hexadecimal, two digits a
// byte (the card holder's name of the security client), turned into CP950.
#include "helpers/Exception.h"

#include <memory>
#include <string>
#include <string_view>

// A malformed hex UTF-8 text.
ZVR_DECLARE_EXCEPTION(WrongFormalException, Exception);

class IHexUTF8Converter {
public:
    virtual ~IHexUTF8Converter() = default;
    // The CP950 text of a hex UTF-8 text (characters CP950 lacks become "?").
    // A malformed text is reported to the user and gives an empty text.
    virtual std::string HexUTF8ToString(std::string_view hexText) = 0;
    // First digit x 16 + second digit; a character that is no hex digit, or
    // one that is missing, counts 0.
    virtual int HexPairToInt(std::string_view text) = 0;
};

class TUTF8toASCII : public IHexUTF8Converter {
public:
    struct HexUnits {
        std::string units; // four upper-case hex digits a UTF-16 unit
        int count = 0;     // the number of units
    };

    std::string HexUTF8ToString(std::string_view hexText) override;
    int HexPairToInt(std::string_view text) override;

    // "0".."9", "A".."F", "a".."f" give 0..15; any other character 0.
    static int HexDigitValue(char c);
    // The UTF-16 units of the one-, two- and three-byte forms of the text.
    // Raises WrongFormalException for an odd length or a malformed form.
    HexUnits HexUTF8ToHexUnits(std::string_view hexText);
};

std::shared_ptr<IHexUTF8Converter> CreateUTF8Converter();
