#pragma once
// What the two statements of supporting documents (of the internet road
// and of the barcode return) share over the documents list mpReport: its
// rows grouped by section code, the texts of a row's fields, the amounts of
// the deduction rows, the names of a row for several persons and the rules
// of the standard deduction.
#include "helpers/Currency.h"

#include <QFont>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TdmZVRMain;
class TMemoryParsing;
class TQRImage;

// The rows of mpReport by their section code (BandID), each group in record
// order, so that a group prints whole wherever its rows lie and a section
// that does not print stops no other one.
class TDocListGroups {
public:
    void Build(TMemoryParsing& report);
    // Every group starts again at its first row.
    void Rewind() { next_.clear(); }
    bool Has(char code) const { return !Rows(code).empty(); }
    bool HasNext(char code) const;
    // The record number of the group's next row; the group moves past it.
    int TakeNext(char code);

private:
    const std::vector<int>& Rows(char code) const;
    std::map<char, std::vector<int>> groups_;
    std::map<char, size_t> next_;
};

// One section of a statement: its code, bands, caption and column captions,
// and the row's items (label name, record field, wrap width; the image takes
// the person's name, none when the row has no name).
struct TDocListSection {
    char code;
    const char* headerBand;
    const char* caption;
    std::vector<std::pair<const char*, double>> columns; // caption, x
    const char* rowBand;
    const char* image;
    struct TCell {
        const char* label;
        const char* field;
        int wrap;
        double x, width;
        bool amount;
    };
    std::vector<TCell> cells;
};

// A record text for a label: each line (ended by CR) broken with blanks
// after every n columns (none for 0), the lines joined by LF, in UTF-8.
std::string DocListText(std::string_view cp950, int wrap);
// The trimmed field of the current row so.
std::string DocListField(TMemoryParsing& report, const char* field, int wrap = 0);

// The amount of a printed amount text ("12,345"); nothing for a blank.
std::optional<Currency> PrintedAmount(const std::string& text);

// Draws the persons of an Item0 "dis" + names each ended by "," (a name
// holding "0x" is a hex-coded wide text) one under the other, 14 pixels
// apart; a last name without its "," is drawn only `withUnended`. Gives the
// number of names drawn.
int DrawListedNames(TQRImage& image, std::string_view item0, const QFont& font, bool withUnended);
// The height (mm) the names take.
double ListedNamesHeight(int names);

// The standard deduction was applied (STD_TP of mpDeductTotal "Y").
bool StandardDeductionApplied(TdmZVRMain& dm);
// Items (UTF-8) whose documents are listed even then.
bool KeepsDocumentsUnderStandardDeduction(const std::string& item);
// The note over the deductions when the standard deduction was applied to
// itemised deductions; empty otherwise.
std::string StandardDeductionListNote(TdmZVRMain& dm);
