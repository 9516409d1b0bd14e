#pragma once
// The print settings: one- or two-sided printing and PDF files instead of
// paper, kept in "SetPath.ini" beside the program ([SetPrint] PrintType
// "Single"/"Double", [SetPDF] GenPDF "PDF" or empty) and carried through the
// run by four flags.
#include <optional>
#include <string>

extern bool DuplexPrint;     // print on both sides
extern bool MakePDF;         // save PDF files instead of printing or previewing
extern bool PrintTypeStored; // a print type was chosen, in the file or in the dialog
extern bool PrintSettingOK;  // the last print-settings dialog closed with its OK button

// ExeDir + "SetPath.ini".
std::string PrintSettingsPath();

// What the file says, as the readers apply it: `stored` when PrintType is
// not blank; `duplex` only for exactly "Single" (false) or "Double" (true),
// any other value leaves the duplex choice as it was; `pdf` exactly when
// GenPDF is "PDF".
struct TPrintSettingsChoice {
    bool stored = false;
    std::optional<bool> duplex;
    bool pdf = false;
};
TPrintSettingsChoice ReadPrintSettingsChoice(const std::string& printType, const std::string& genPDF);

// Reads the file, creating it empty when it is missing; keys that cannot be
// read count as blank.
TPrintSettingsChoice ReadPrintSettingsFile();

// Applies the file to PrintTypeStored, DuplexPrint and MakePDF and returns
// what it said, for the readers that show the choice in controls of their own.
TPrintSettingsChoice ApplyPrintSettings();

// Writes PrintType "Double" or "Single" and GenPDF "PDF" or an empty value
// (the key stays). Raises EIniFileException when the file cannot be written.
void WritePrintSettings(bool duplex, bool pdf);
// The same of one key each.
void WritePrintType(bool duplex);
void WriteGenPDF(bool pdf);
