#pragma once
// The lines of the downloaded mortgage-interest loans (mpDeb) in the loan
// picker: five columns of fixed byte widths of the Big5 text, joined
// without separators, for a font in which a double-byte character takes two
// cells.
#include <string>
#include <string_view>
#include <vector>

class TdmZVRMain;

// The text cut to `width` bytes at a character boundary (no double-byte
// character split) and padded with blanks to `width`.
std::string FitColumn(std::string_view text, size_t width);

// The line of the current loan: borrower's name (the person of mpAllDepnts
// with DEBTOR_IDN, blank when none) 10, DEBTOR_IDN 15, DEBT_BANK 14, AMT
// with separators right-aligned 13, ADDRESS 40 (CP950). mpAllDepnts comes
// back to its record.
std::string DebLine(TdmZVRMain& dm);

// The lines of every loan in stored order (line i is record i); mpDeb's sort
// fields are emptied first and it is left on its first record.
std::vector<std::string> DebLines(TdmZVRMain& dm);
