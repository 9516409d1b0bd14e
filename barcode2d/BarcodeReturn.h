#pragma once
// The barcode return: the barcode record text of the return compressed
// into a one-entry archive, Base64-encoded and split into one or two PDF417
// symbols, and the seven reports of the barcode return set filled with the
// symbols, the payment-slip barcodes and the printed record text.
//
// The plain record text exists on disk only as the archive's input and
// output in the private TempDir, 0600, and both are removed on every path;
// the printed text and the symbols stay in memory.
#include "barcode2d/PaymentTexts.h"
#include "barcode2d/QRRpt2D.h"
#include "barcode2d/QRRpt2DList.h"
#include "barcode2d/QRRpt2DMail.h"
#include "barcode2d/QRRpt2Dbak.h"
#include "helpers/DateTime.h"
#include "platform/components/PDF417_TLB.h"
#include "printing/QRRpt2DBlank.h"
#include "printing/QRRptPay1D2.h"
#include "printing/QRRptSaperTax.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TdmZVRMain;

// Base64 lengths: one symbol up to 600 characters, two up to 1200.
inline constexpr size_t OneSymbolDataLength = 600;
inline constexpr size_t MaxSymbolDataLength = 1200;

// The length of the first half of a text of the length: half of it,
// rounded to the nearest whole number, a tie to the even one.
size_t FirstHalfLength(size_t length);

// The symbol texts: "11" (one symbol) or "12" and "22", then characters 7
// to 10 of the taxpayer's ID, the Base64 text or its half, and the CRC8Text
// of all that. `second` is empty for one symbol; nullopt above 1200.
struct TSymbolTexts {
    std::string first;
    std::string second;
};
std::optional<TSymbolTexts> MakeSymbolTexts(std::string_view base64, std::string_view idn);

// The archive (fcMaximum, the one entry "test.TXT") of the text, as bytes,
// proved by reopening it. Raises ENetError with "Error_IO_Upload_CreateData"
// when it cannot be made; the working files are gone either way.
std::string CompressBarcodeText(std::string_view text);

// The Base64 text of the archive of the barcode text (CP950) converted to
// UTF-8 and followed by CR LF.
std::string EncodeBarcodeText(std::string_view barcodeText);

// Draws the control's current symbol into the picture as rectangles of its
// modules with a quiet zone of two modules: as wide as the picture was
// designed, as high as the symbol's aspect asks. An empty symbol leaves the
// picture blank. Raises EOleSysError when the control cannot encode.
void DrawPDF417Symbol(IPDF& control, TQRImage& picture);

// The control "IDAuto.PDF417" created by its ProgID; EOleSysError when the
// class is not registered or cannot be created.
ComPtr<IPDF> CreatePDF417Control();

// The seven reports of the set and the five print jobs over them.
struct TBarcodeReturnSet {
    explicit TBarcodeReturnSet(TdmZVRMain& dm, TPaymentSites sites = {});

    // The web addresses the payment memo names.
    TPaymentSites Sites;
    TQRRpt2Dbak Rpt2Dbak;
    TQRRpt2DList Rpt2DList;
    TQRRpt2D Rpt2D;
    TQRRptSaperTax RptSaperTax;
    TQRRpt2DMail Rpt2DMail;
    TQRRptPay1D2 RptPay1D2;
    TQRRpt2DBlank Rpt2DBlank;
    // QRCR1 to QRCR5; the caller sets their OnAddReports.
    std::array<TQRCompositeReport, 5> QRCR;
};

// What a run needs of the dialog that starts it.
struct TBarcodeReturnRun {
    // Shows the print-quality notice; empty when the request needs none.
    std::function<void()> ShowQualityNotice;
    // Disables (false) and enables (true) the dialog around the work.
    std::function<void(bool enabled)> EnableDialog;
    // Fills the jobs' report lists of the set.
    std::function<void(TBarcodeReturnSet& set)> AddJobReports;
    // The output of the filled and counted set.
    std::function<void(TBarcodeReturnSet& set)> Output;
    std::function<TDateTime()> Now = ::Now;
    std::function<ComPtr<IPDF>()> CreateControl = CreatePDF417Control;
    // The tax portal and the online tax-payment service (settings of the exchange).
    TPaymentSites Sites;
};

enum class TBarcodeRunEnd {
    Done,        // the set went to the output
    Stopped,     // a repeated person ID: nothing made, the dialog stays
    CloseDialog, // nothing (more) made, the message shown; the dialog closes
};

// One run: empties TempDir, shows the notice, and under the wait box
// builds the person numbers, office codes, documents list and record text,
// the symbols and the set, counts the pages of QRCR1 (ReportPageNo from 0
// into ReportPageTotal) and hands the set to the output. Every failure is
// shown before the run ends.
TBarcodeRunEnd GenerateBarcodeReturn(TdmZVRMain& dm, const TBarcodeReturnRun& run);

// The memo lines of the documents statement around the printed record
// text (CP950): the print date, the notice, rules of 80 "-".
std::vector<std::string> StatementMemoLines(std::string_view printed, TDateTime now);
