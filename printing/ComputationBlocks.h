#pragma once
// The tax-computation blocks of the receipt, the trial sheet and the printed
// barcode return: the chosen calculation way written out as formula lines
// over the amounts the computation left in mpTestCalc, mpCalcAll and
// mpBasicImcomTot. Each sheet holds ten blocks, one a way without and with
// the basic-tax lines; the one of the chosen way and basic-tax case prints,
// the others are suppressed.
//
// A value term names its source as "set.field" ("mpTestCalc.t1",
// "mpCalcAll.c1", "mpBasicImcomTot.BASE_INCOM"); two more are
// "mpCalcAll.c4+c5", the withholding and creditable tax as one amount, and
// CalcResultKey, the tax to pay or refund, whose name above it is the
// display label of Hint_7 of mpHint.
#include "helpers/Currency.h"
#include "printing/FormulaLine.h"

#include <string>
#include <string_view>
#include <vector>

class TdmZVRMain;
class TQuickRep;

// BarcodeReturn: the return pages of the barcode return set.
enum class TCalcSheetKind { Receipt, TrialSheet, BarcodeReturn };

// The exemption amount of the basic tax: above it the basic-tax lines print.
inline constexpr int64_t BasicIncomeExemption = 6700000;
bool BasicTaxCase(Currency baseIncom);

inline constexpr const char* CalcResultKey = "Result";
// The field of mpHint whose display label names the result (a field, not a message).
inline constexpr const char* BalanceHintField = "Hint_" "7";

using TCalcBlockLines = std::vector<std::vector<TFormulaTerm>>;

// One block of a sheet.
struct TCalcBlock {
    std::string band; // subdA ... subdE2, QRSubDetail29, QRSubDetail30
    std::string way;  // "A" ... "E"
    bool big = false; // with the basic-tax lines
    std::string heading;
    TCalcBlockLines lines;
};

// The ten blocks of the sheet, in band order (A, B, C, A2, B2, C2, D, E, D2, E2;
// the barcode return's D2 and E2 are QRSubDetail29 and QRSubDetail30).
std::vector<TCalcBlock> CalcBlocks(TCalcSheetKind kind);
// The band that prints for the way (CALC_TP) and case; empty for a way
// outside "A" to "E".
std::string CalcBlockBand(TCalcSheetKind kind, std::string_view way, bool big);

// The text a value term prints: FormatAmount of its source.
std::string CalcBlockValue(TdmZVRMain& dm, const std::string& key);
// Pay of mpCalcAll when above 0, else PayBack.
Currency CalcResultAmount(TdmZVRMain& dm);
// The display label of Hint_7 of mpHint.
std::string CalcResultCaption(TdmZVRMain& dm);

// Adds the ten blocks as sub-detail bands of the report, each printing only
// when it is the one of mpTestCalc's CALC_TP and mpBasicImcomTot's BASE_INCOM.
void AddCalcBlockBands(TQuickRep& report, TdmZVRMain& dm, TCalcSheetKind kind);
