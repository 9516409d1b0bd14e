/*
 * Draws a value as a Code 39 barcode into a square pixel buffer. zint encodes it at one pixel a
 * module, BarModules turns that bitmap into bars and gaps, and Paint widens each module by a whole
 * number of pixels and repeats the row down the picture. If encoding fails, the picture is blank
 * and ErrorText holds zint's message.
 */
#include "returndata/BarcodePainter.h"

#include <zint.h>

#include <memory>

namespace {

struct ZintDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using ZintSymbol = std::unique_ptr<zint_symbol, ZintDeleter>;

// zint draws one pixel a module at half its default scale.
constexpr float OnePixelPerModule = 0.5f;

void MakeBlank(TBarcodePicture& picture, int side) {
    picture.Width = side;
    picture.Height = side;
    picture.Pixels.assign(static_cast<size_t>(side) * side, BarcodeBackgroundColour);
}

// The modules of the symbol's bar row (true for a bar), read from a bitmap
// of one pixel a module.
std::vector<bool> BarModules(const zint_symbol& symbol) {
    std::vector<bool> modules(static_cast<size_t>(symbol.bitmap_width));
    // The bitmap has three bytes a pixel, hence the step of 3.
    for (int x = 0; x < symbol.bitmap_width; ++x)
        modules[x] = symbol.bitmap[3 * x] < 128; // first row, red channel
    return modules;
}

} // namespace

void TBarcodePainter::Paint(TBarcodePicture& picture, int side, const std::string& value) const {
    picture.ErrorText.clear();
    // The unique_ptr frees the symbol on the early return too.
    ZintSymbol symbol(ZBarcode_Create());
    symbol->symbology = BARCODE_CODE39;
    symbol->option_2 = 1; // modulo-43 check character
    symbol->show_hrt = 0;
    symbol->scale = OnePixelPerModule;
    symbol->height = 1;
    int status =
        ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(value.data()),
                                   static_cast<int>(value.size()), 0);
    // Statuses below ZINT_ERROR are warnings, and the symbol is still drawn.
    if (status >= ZINT_ERROR) {
        MakeBlank(picture, side);
        picture.ErrorText = symbol->errtxt;
        return;
    }
    std::vector<bool> modules = BarModules(*symbol);
    const int count = static_cast<int>(modules.size());
    // Rounds up to the smallest multiple of side that gives each module at least one pixel; side
    // must be above 0. For side 100 and 250 modules the picture is 300 wide, a module 1 pixel, and
    // the left margin 25.
    const int scaledSide = side * ((count + side - 1) / side);
    MakeBlank(picture, scaledSide);
    const int moduleWidth = scaledSide / count;
    const int left = (scaledSide - moduleWidth * count) / 2;
    for (int y = 0; y < scaledSide; ++y) {
        uint32_t* row = picture.Pixels.data() + static_cast<size_t>(y) * scaledSide;
        for (int m = 0; m < count; ++m)
            if (modules[m])
                std::fill_n(row + left + m * moduleWidth, moduleWidth, BarcodeBarColour);
    }
}
