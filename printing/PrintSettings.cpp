/*
 * Reads and writes the print settings file and mirrors it in the global flags.
 * ReadPrintSettingsFile fetches the two keys, ReadPrintSettingsChoice interprets them without
 * touching any state, and ApplyPrintSettings copies the outcome to the flags. The Write functions
 * change only the file, so a caller that wants the running program to follow must set the flags
 * too.
 */
#include "printing/PrintSettings.h"

#include "helpers/FileIO.h"
#include "helpers/ZVRFolders.h"
#include "platform/IniFile.h"

bool DuplexPrint = false;
bool MakePDF = false;
bool PrintTypeStored = false;
bool PrintSettingOK = false;

namespace {

const char* const kFileName = "SetPath.ini";

bool HasNonBlank(const std::string& text) { return text.find_first_not_of(" \t") != std::string::npos; }

} // namespace

std::string PrintSettingsPath() { return ProgramDir() + kFileName; }

TPrintSettingsChoice ReadPrintSettingsChoice(const std::string& printType, const std::string& genPDF) {
    TPrintSettingsChoice choice;
    // Being stored and being understood are separate: "Triple" gives stored true with no duplex
    // value, and a text of spaces or tabs gives neither.
    choice.stored = HasNonBlank(printType);
    if (printType == "Single")
        choice.duplex = false;
    else if (printType == "Double")
        choice.duplex = true;
    choice.pdf = genPDF == "PDF";
    return choice;
}

TPrintSettingsChoice ReadPrintSettingsFile() {
    const std::string path = PrintSettingsPath();
    CreateFileWhenMissing(path);
    TIniFile ini(path);
    return ReadPrintSettingsChoice(ini.ReadString("SetPrint", "PrintType", ""),
                                   ini.ReadString("SetPDF", "GenPDF", ""));
}

TPrintSettingsChoice ApplyPrintSettings() {
    const TPrintSettingsChoice choice = ReadPrintSettingsFile();
    PrintTypeStored = choice.stored;
    // DuplexPrint keeps its value when the file names no known print type, while MakePDF is
    // overwritten every time.
    if (choice.stored && choice.duplex)
        DuplexPrint = *choice.duplex;
    MakePDF = choice.pdf;
    return choice;
}

void WritePrintType(bool duplex) {
    TIniFile ini(PrintSettingsPath());
    ini.WriteString("SetPrint", "PrintType", duplex ? "Double" : "Single");
}

void WriteGenPDF(bool pdf) {
    TIniFile ini(PrintSettingsPath());
    ini.WriteString("SetPDF", "GenPDF", pdf ? "PDF" : "");
}

void WritePrintSettings(bool duplex, bool pdf) {
    WritePrintType(duplex);
    WriteGenPDF(pdf);
}
