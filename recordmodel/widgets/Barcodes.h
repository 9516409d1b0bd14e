#pragma once
// Code 39 barcode painter: the element pattern of a text, the width it needs
// and the symbol painted at the origin of a painter, optionally with the text
// under the bars. A wide element is twice a narrow one; no quiet zone is
// drawn.
#include "helpers/Exception.h"

#include <QString>

#include <optional>

class QPainter;

// A text holds a character that Code 39 cannot encode.
ZVR_DECLARE_EXCEPTION(EBarcodeError, Exception);

enum TBarCodeShowType { bcoNone, bcoBoth };

class TBarcode {
public:
    int FontSize() const { return fontSize_; }
    void SetFontSize(int value) { fontSize_ = value; }
    // Lower-case letters are taken as capitals; the text is kept that way.
    const QString& Text() const { return text_; }
    // Raises EBarcodeError for a character outside the 43 data characters
    // (the start and stop character "*" included) and keeps the old text.
    void SetText(const QString& value);
    int LineHeight() const { return lineHeight_; }
    void SetLineHeight(int value) { lineHeight_ = value; }
    int LineWidth() const { return lineWidth_; }
    void SetLineWidth(int value) { lineWidth_ = value; }
    TBarCodeShowType ShowType() const { return showType_; }
    void SetShowType(TBarCodeShowType value) { showType_ = value; }
    int BarcodeWidth() const { return GetBarcodeWidth(); }
    QString Version() const { return QStringLiteral("20090116-001"); }

    // The text as it is encoded, nullopt when a character cannot be.
    static std::optional<QString> Code39Text(const QString& text);

    // Nine elements a character, "0" narrow and "1" wide, bar first, a narrow
    // space between characters.
    QString EncodePattern() const;
    int GetBarcodeWidth() const;
    void DrawBarcode(QPainter& canvas) const;

private:
    int fontSize_ = 10;
    QString text_ = QStringLiteral("123456789");
    int lineHeight_ = 20;
    int lineWidth_ = 1;
    TBarCodeShowType showType_ = bcoNone;

    int BarHeight() const;
    void DrawCaption(QPainter& canvas) const;
};
