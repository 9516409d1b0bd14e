#pragma once
// The list of supporting documents that the filer sends to the tax office
// with the return: one row of mpReport per person or item that needs
// documents, with its band, describing texts, amounts and the texts of the
// documents (texts of the message list).
#include <string>
#include <string_view>

class TdmZVRMain;

// "Y" when an income row of the last list asked for the income documents
// of "Hint_Incom_NeedIncomDoc8" (the filing page then offers the form
// download page); "N" otherwise.
extern std::string NeedIncomeDocNotice;
// An income item of the kinds that the printed list and the barcode return
// mark with "◎" exists.
extern bool IncomeMarkFlag;

// Empties mpReport and builds the list from the return in the module. The
// current records of the walked sets are put back after their pass. Texts
// longer than their field are cut at a character boundary, and the cut is
// written to the action log.
void BuildDocList(TdmZVRMain& dm);

// The documents kind of the filed return, after BuildDocList: "1" when the
// list holds rows; else "2" when the standard deduction was taken while
// itemised deductions were entered; else empty.
std::string DocumentsKindOf(TdmZVRMain& dm);

// The document text of a securities income item (UTF-8, two texts joined by
// ","): empty unless checkCost is set and the cost reads as a whole number
// above 0. With showMessages the information message of the item is shown
// first.
std::string GetSecuIncomeHint(std::string_view kind, std::string_view category, std::string_view detail,
                              std::string_view cost, bool checkCost, bool showMessages);
