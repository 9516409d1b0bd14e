#pragma once
// Rules of the internet filing page that need no window: the ATM
// instructions for a general payment at a cash machine (the two numbers the
// machine asks for, the amount, the sheet that can be printed).
#include "helpers/Currency.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TdmZVRMain;
class TTextDevice;

// The two-digit number of an ID's first letter by the national ID letter
// table (A "10" ... I "34" ... Z "33"); empty for a character outside A-Z.
std::string AtmLetterNumber(char letter);
// The number for banks, farmers' associations and credit cooperatives: the
// letter number and the ID's characters 2 to 10.
std::string AtmBankNumber(const std::string& idn);
// The number for the post office: the letter's place in the alphabet as two
// digits and the same nine characters.
std::string AtmPostNumber(const std::string& idn);

// What the amount on the ATM instructions depends on.
struct TAtmAmountCase {
    Currency pay;              // Pay of mpCalcAll
    std::string cardPayKind;   // set when a card authorisation was turned into another way
    std::string flgChgPayStus; // FlgChgPayStus of mpPayDiff
    std::string diffAmt;       // DiffAmt of mpPayDiff, as stored (trimmed)
    Currency earlierPaid;      // the amount paid under the earlier authorisation
};
// Pay, or what is left after an earlier card payment, with separators.
std::string AtmPayAmount(const TAtmAmountCase& c);

// The lines of the printed ATM sheet (UTF-8).
std::vector<std::string> AtmSheetLines(const std::string& agency, const std::string& bankNumber,
                                       const std::string& postNumber, const std::string& amount);
// Writes the lines to the device in size 14; the device is ended also when
// writing fails (the failure passes on).
void PrintAtmSheet(TTextDevice& device, const std::vector<std::string>& lines);

// Shows "Hint_ATM_PayTax" with the agency code (TaxOfficeAtmCode), the two
// numbers of the taxpayer's ID and the amount, the buttons "確定" and "列印";
// on "列印" shows "請開啟印表機" and prints the sheet on the device made by
// `makeDevice`, showing a printer failure.
void ShowAtmPayInstructions(TdmZVRMain& dm, const std::function<std::unique_ptr<TTextDevice>()>& makeDevice);
