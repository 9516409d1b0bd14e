#pragma once
// The barcode painter of the payment barcodes: Code 39 standard with its
// modulo-43 check character, black bars on white, no human-readable text,
// drawn by libzint into a plain bitmap that the printed forms put into their
// pictures.
#include <cstdint>
#include <string>
#include <vector>

struct TBarcodePicture {
    int Width = 0;
    int Height = 0;
    // Width x Height pixels, rows from the top, each 0xFFRRGGBB (the layout
    // of QImage::Format_RGB32).
    std::vector<uint32_t> Pixels;
    // The painter's error for a value it cannot encode (the picture is then
    // blank); empty after a barcode was drawn.
    std::string ErrorText;

    uint32_t Pixel(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

inline constexpr uint32_t BarcodeBarColour = 0xFF000000u;
inline constexpr uint32_t BarcodeBackgroundColour = 0xFFFFFFFFu;

class TBarcodePainter {
public:
    // Makes the picture a square of `side` pixels and draws the value's bars
    // over its whole height, centred, each module a whole number of pixels.
    // When the symbol has more modules than the side has pixels, the square
    // becomes the smallest whole multiple of the side that gives every
    // module a pixel, so that the bars stay readable.
    void Paint(TBarcodePicture& picture, int side, const std::string& value) const;
};
