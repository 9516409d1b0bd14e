#pragma once
// Report output: saved pages are loaded into the one shared report
// TQRBlank, then shown in the preview window, printed, or written as a
// password-protected PDF file.
//
// PDF files hold every page as a grey image at the asked resolution (300
// dots per inch by default), drawn in memory onto QPdfWriter and enciphered
// by qpdf with AES-256 (the password opens the file and is its owner
// password as well); the file is written beside its target and renamed
// into place, so a failure leaves no file. Printing goes through QPrinter to
// the default printer; with DuplexPrint both sides, bound at the long edge.
#include "printing/QRPages.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QPrinter;

// The choices an output follows.
struct TReportOutputSettings {
    bool MakePDF = false;     // write a PDF file in place of preview or print
    bool DuplexPrint = false; // print on both sides
    std::string OwnerName;    // the taxpayer's name in the proposed PDF file name
    std::string TaxpayerIDN;  // the PDF password when the user gives none
};

// The shared report of the output routines: the pages loaded last and the
// printer settings they go out with.
class TQRBlank {
public:
    TQRPreparedPages Pages;
    bool Duplex = false;
};
TQRBlank& QRBlank();

// Shows the pages in the preview window with the caption; installed by the
// program (printing/widgets), replaced by tests.
using TReportPreviewer = std::function<void(const TQRPreparedPages& pages, const std::string& caption)>;
void SetReportPreviewer(TReportPreviewer previewer);
// Gives the printer that prints go to; the default one makes a printer of
// the system's default printer, or nullptr when there is none.
using TReportPrinterFactory = std::function<std::unique_ptr<QPrinter>()>;
void SetReportPrinterFactory(TReportPrinterFactory factory);

// Loads a saved-pages file into TQRBlank with the duplex setting: false and
// no message when the file does not exist; "Error_Print_FileNotFound" for a
// file that cannot be read or is no saved pages.
bool LoadReportFile(const std::string& fileName, bool duplexPrint);
// The same for saved pages in memory (a copy opened by OpenReportCopy).
bool LoadReportBytes(std::string_view savedPages, bool duplexPrint);

// Loads the file, then shows it in the preview window (PreviewReportFile)
// or prints it (PrintReportFile); with MakePDF it offers the PDF name
// "105年度-" + owner + "-" + caption + ".pdf" in the folder of
// CurrentDataFile, settles the password and writes the PDF (the preview's
// variant under the wait box "產製PDF中，請稍候...").
void PreviewReportFile(const std::string& fileName, const std::string& caption,
                       const TReportOutputSettings& settings);
void PrintReportFile(const std::string& fileName, const std::string& caption,
                     const TReportOutputSettings& settings);
// The same of saved pages in memory.
void PreviewReportBytes(std::string_view savedPages, const std::string& caption,
                        const TReportOutputSettings& settings);
void PrintReportBytes(std::string_view savedPages, const std::string& caption,
                      const TReportOutputSettings& settings);

// The save dialog of a PDF file with the title, starting in the folder of
// CurrentDataFile with the file name; ".pdf" is added to a chosen name
// without extension. nullopt when no name was chosen.
std::optional<std::string> AskPDFFileName(const std::string& title, const std::string& fileName);

// The PDF name offered for a document.
std::string ProposedPDFName(const std::string& ownerName, const std::string& caption);

// The password of a PDF file, the same for every PDF writer: FilePassword
// while it is strong; else asked in the password dialog (mode 2), after
// "Hint_password_Choice" when there is none, after the strength message
// when it is weak; no answer gives the ID number ("Hint_password_IDN").
// An empty FilePassword becomes the answer; a weak one stays and the
// answer protects this PDF only. nullopt: the user cancelled, write nothing.
std::optional<std::string> SettlePDFPassword(std::string_view taxpayerIDN);

// Writes the pages as a PDF protected by the password (none when empty):
// true when the file was made; else "Error_Print_CanNotCreateReport" is
// shown and no file is left.
bool SaveReportAsPDF(const TQRPreparedPages& pages, const std::string& fileName, const std::string& password,
                     int dpi = 300);

// Shows prepared pages in the installed preview window (nothing without one).
void PreviewPages(const TQRPreparedPages& pages, const std::string& caption);

// Prints the pages as one job named by the caption; false with a message
// when there is no printer or the job fails.
bool PrintPages(const TQRPreparedPages& pages, const std::string& caption, bool duplex);
