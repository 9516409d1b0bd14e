// The hex-code form of wide texts ("0x4E2D" a unit): any text decodes or
// raises EConvertError, and every wide text comes back from its hex form.
#include "fuzz/FuzzSupport.h"
#include "helpers/Exception.h"
#include "helpers/TextEncodings.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string units(size / 2, u'\0');
    std::memcpy(units.data(), data, units.size() * 2);
    FUZZ_CHECK(HexTextToWide(WideToHexText(units)) == units);

    std::u16string wide;
    try {
        wide = HexTextToWide(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const EConvertError&) {
        return 0;
    }
    FUZZ_CHECK(HexTextToWide(WideToHexText(wide)) == wide);
    return 0;
}
