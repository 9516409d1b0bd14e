#include "recordmodel/widgets/JDBText.h"

#include "helpers/Cp950.h"

#include <algorithm>

namespace {

// The CP950 bytes of the character that starts at i, and its length in QChars.
std::string CharBytes(const QString& text, int i, int& units) {
    units = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
    std::u16string unit(reinterpret_cast<const char16_t*>(text.constData() + i), units);
    return TryUtf16ToCp950(unit).value_or(std::string());
}

} // namespace

QString Cp950ToQString(std::string_view cp950) {
    // ASCII is itself in both, and most texts shown are amounts and codes.
    if (std::all_of(cp950.begin(), cp950.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(cp950.data(), static_cast<qsizetype>(cp950.size()));
    return QString::fromStdU16String(Cp950ToUtf16(cp950));
}

std::string QStringToCp950(const QString& text) {
    if (auto whole = TryUtf16ToCp950(text.toStdU16String()))
        return *whole;
    std::string bytes;
    for (int i = 0, units = 1; i < text.size(); i += units)
        bytes += CharBytes(text, i, units);
    return bytes;
}

int ByteCaret(const QString& text, int position) {
    return static_cast<int>(QStringToCp950(text.left(position)).size());
}

int CharCaret(const QString& text, int byteOffset) {
    int bytes = 0, i = 0;
    for (int units = 1; i < text.size() && bytes < byteOffset; i += units)
        bytes += static_cast<int>(CharBytes(text, i, units).size());
    return i;
}
