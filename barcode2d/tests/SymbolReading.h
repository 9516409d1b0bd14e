#pragma once
// Reading the barcode return's symbols back as the tax office does: the
// PDF417 texts of a picture (zxing-cpp), and the Base64 data they carry.
#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8 // zxing-cpp: results as UTF-8 text
#endif
#include <QImage>

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <string>
#include <vector>

// The PDF417 texts in a picture, sorted.
inline std::vector<std::string> ReadPDF417Symbols(const QImage& picture) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::PDF417);
    hints.setTryHarder(true);
    std::vector<std::string> texts;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(
             {grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine())},
             hints))
        texts.push_back(result.text());
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The Base64 data of symbol texts in their order: the prefix, the ID
// characters and the check number of each dropped.
inline std::string SymbolData(const std::vector<std::string>& symbols, size_t idLength = 4) {
    std::string data;
    for (const std::string& symbol : symbols)
        data += symbol.substr(2 + idLength, symbol.size() - 2 - idLength - 3);
    return data;
}
