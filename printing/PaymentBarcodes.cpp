/*
 * Builds the texts of the payment slip's barcodes from the return's basic record, and redraws a
 * painted barcode as vector bars. MakePaymentBarcodes joins fixed-width parts; the third code
 * comes last because its check character is worked out over the other two. LoadBarcodePicture
 * measures the bars of a pixel picture through BarRuns and draws them again in units of the
 * narrowest one, so the result scales to the item without blurred edges.
 */
#include "printing/PaymentBarcodes.h"

#include "helpers/PaymentNumber.h"
#include "helpers/TaxYear.h"
#include "helpers/ZVRLib.h"
#include "printing/FormTexts.h"
#include "printing/QuickRep.h"
#include "returndata/BarcodePainter.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// The form code of the self-paid balance of the income tax.
constexpr const char* FormCode = "15G";
// Code 39 asks for a quiet zone of ten narrow bars.
constexpr int QuietModules = 10;

// Keeps the last two digits and pads with zero: 5 gives "05" and 105 gives "05" as well.
std::string TwoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n % 100);
    return text;
}

std::string UpperCased(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Runs of bars in a row of the picture: first pixel and width.
std::vector<std::pair<int, int>> BarRuns(const TBarcodePicture& picture) {
    // Only the top row is read, which is enough because the bars of a Code 39 symbol run the full
    // height.
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < picture.Width;) {
        if (picture.Pixel(x, 0) != BarcodeBarColour) {
            ++x;
            continue;
        }
        const int start = x;
        while (x < picture.Width && picture.Pixel(x, 0) == BarcodeBarColour)
            ++x;
        runs.emplace_back(start, x - start);
    }
    return runs;
}

} // namespace

TPaymentBarcodes MakePaymentBarcodes(TdmZVRMain& dm) {
    // Upper-cased first, so that a county stored as "a" takes the same branches below as "A".
    const std::string county = UpperCased(FieldText(dm.mpBasic, "HSN"));
    const bool ownPeriod = county == "A" || county == "E";
    TPaymentBarcodes codes;
    codes.PaymentNo = MakePaymentNo(std::to_string(FilingYear), FormCode, FieldText(dm.mpBasic, "IDN"));
    codes.Code1 = TwoDigits(FilingYear) + "0603" + "6AE";
    const std::string office = county == "A" ? "A05" : VillageTaxOffice(dm).Code;
    const std::string officePart = office + (ownPeriod ? "00" : FieldText(dm.mpBasic, "TOWN"));
    const std::string periodPart = TwoDigits(TaxYear) + (ownPeriod ? "00" : "01");
    codes.Code2 = officePart + codes.PaymentNo + periodPart;
    const std::string amount = PadLeft(FormatAmountPlain(PaymentAmount(dm)), 10, '0');
    const std::string item = std::string(FormCode) + "1";
    // The check is taken over the third code without its check character, which is then put
    // between the item and the amount. An amount of 12345 enters as "0000012345", and Code3 is 4 +
    // 1 + 10 = 15 characters long.
    const char check = CalcPayBarcodeCheck({codes.Code1, codes.Code2, item + amount});
    codes.Code3 = item + check + amount;
    return codes;
}

void LoadBarcodePicture(TQRImage& image, const TBarcodePicture& picture) {
    image.Clear();
    const std::vector<std::pair<int, int>> runs = BarRuns(picture);
    if (runs.empty())
        return;
    // The narrowest bar or gap is one module.
    int narrow = runs.front().second;
    for (size_t i = 0; i < runs.size(); ++i) {
        narrow = std::min(narrow, runs[i].second);
        if (i > 0)
            narrow = std::min(narrow, runs[i].first - (runs[i - 1].first + runs[i - 1].second));
    }
    const int first = runs.front().first;
    const int modules = (runs.back().first + runs.back().second - first) / narrow;
    TQRDrawing& canvas = image.Canvas();
    const double moduleWidth = canvas.size.width() / (modules + 2 * QuietModules);
    const double height = canvas.size.height();
    for (const auto& [start, width] : runs) {
        // Positions are counted in modules from the first bar. Runs (5, 2) and (9, 4) give a
        // narrowest width of 2 and 4 modules, 24 with the quiet zones; the second bar starts at
        // module 10 + (9 - 5) / 2 = 12 and is 2 modules wide.
        const double left = (QuietModules + double(start - first) / narrow) * moduleWidth;
        canvas.DrawRect(QRectF(left, 0, double(width) / narrow * moduleWidth, height), Qt::black);
    }
}
