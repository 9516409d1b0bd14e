#pragma once
// The checks of the barcode filing page's generate button that read only the
// return and the values the page's editors hold, in the order the button
// runs them; the page shows their messages and stops at the first.
#include "helpers/Currency.h"
#include "helpers/DateTime.h"

#include <string>
#include <string_view>

class TdmZVRMain;

// A payable tax above 100,000,000 is asked about first.
bool PayNeedsConfirmation(Currency pay);

// The return holds income: income items whose income or revenue adds up
// above 0, or basic-income or securities items.
bool ReturnHoldsIncome(TdmZVRMain& dm);

// The barcode return is no longer accepted after 1 June 2017; the message's
// argument is that day ("106年6月1日").
bool AfterBarcodeDeadline(TDateTime now);
std::string BarcodeDeadlineText();

// An account number of one and the same character throughout ("無此帳號").
// An empty one passes.
bool AccountOfOneCharacter(std::string_view account);

// The credit card's authorisation code and date (ROC YYYMMDD): the message
// of the first fault, empty when both pass; `focusDate` tells which editor
// gets the focus.
struct TCardCheck {
    std::string message;
    bool focusDate = false;
};
TCardCheck CheckCardAuthorisation(std::string_view code, std::string_view date);

// The institution code of a transfer: 7 characters for kind "B" of a bank
// without connection, 3 for the other "B", at least 7 for every other kind.
bool InstitutionCodeFits(std::string_view kind, std::string_view code, bool connected);

// The stored payment status when no method was chosen: "0" when nothing is
// paid or refunded; empty (ask for a method) otherwise.
std::string StatusWithoutMethod(Currency pay, Currency payBack);
