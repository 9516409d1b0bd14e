#pragma once
// Reading the Code 39 barcodes of a printed form back (zxing-cpp), their
// check character verified and removed.
#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8 // zxing-cpp: results as UTF-8 text
#endif
#include <QImage>

#include <ZXing/ReadBarcode.h>

#include <string>
#include <vector>

inline ZXing::DecodeHints Code39Hints() {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code39);
    hints.setValidateCode39CheckSum(true);
    hints.setTryHarder(true);
    return hints;
}

inline ZXing::ImageView GreyView(const QImage& grey) {
    return {grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine())};
}

// The one barcode of the picture; "<none>" without one.
inline std::string ReadCode39(const QImage& picture) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::Result result = ZXing::ReadBarcode(GreyView(grey), Code39Hints());
    return result.isValid() ? result.text() : std::string("<none>");
}

// Every barcode of the picture, top to bottom.
inline std::vector<std::string> ReadCode39Barcodes(const QImage& picture) {
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    std::vector<std::string> texts;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(GreyView(grey), Code39Hints()))
        texts.push_back(result.text());
    return texts;
}
