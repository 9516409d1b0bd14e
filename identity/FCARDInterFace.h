#pragma once
// The front-end of the financial-card payment server: payment with a
// financial chip card (ICApi), on-line debit of a bank account (IDApi) and
// the authorisation of a credit-card payment (CardApi). Each object is made
// for one payment and released after it; all three are released at exit.
//
// The transaction data for the record set mpFCard come back as a plain
// TFCardFields (platform/components/FCardFields.h); the data module's
// routine (returndata/FCardRecord.h) posts them. A failed call of the
// server raises EOleSysError to the caller.
#include "platform/components/FCardFields.h"

#include <cstdint>
#include <string>

// Fixed values handed to the server.
inline constexpr const char* FCardPaymentType = "15001";
std::string FCardTaxMonth();        // "201605"
std::string FCardDeadline();        // "20170603": chip card and credit card
std::string AccountDebitDeadline(); // "20170601"

// What a chip-card payment or account debit is handed.
struct TPayTaxData {
    std::string cityID;      // HSN of the household
    std::string idn;         // the taxpayer's ID number
    std::string taxOffice;   // the tax-office code of the household address
    std::string townID;      // "00" for some cities
    std::string amount;      // text of the payable tax
    std::string paymentPage; // the tax authority's payment page (https ... "/QNTax.aspx")
};

// What a credit-card authorisation is handed.
struct TCreditCardData {
    std::string cityID, taxOffice, townID, idn;
    std::string extra;  // an empty text
    std::string amount; // padded on the left with spaces to 7 characters
    std::string paymentPage;
    std::string holderIDN;
    std::string cardNo;    // padded on the right with spaces to 16 characters
    std::string validDate; // two-digit year and two-digit month
};

// Registration check ("FCARDTax.ICApi"), then a new object; Release drops it.
void FCardCreate();
void FCardRelease();
// The same with "FCARDTax.CardApi".
void CreditCardCreate();
void CreditCardRelease();
// Without a registration check.
void AccountDebitCreate();
void AccountDebitRelease();

// Pays; empty for results 0 and -1 (the refusal -1 is shown and recorded with
// RCode "1"), "code:text" for result 3, else the server's error text or
// "線上繳稅失敗".
std::string FCardPayTax(const TPayTaxData& data, TFCardStore& store);
std::string AccountDebitPayTax(const TPayTaxData& data, TFCardStore& store);

// Authorises; returns "<msg>command=...&desc=...&approve_no=...
// &approve_datetime=...&amount=...&cid=...</msg>". Results from 0 up fill
// the store; negative results leave it untouched.
std::string CreditCardAuthorize(const TCreditCardData& data, TFCardStore& store);

// The text of an authorisation result, with the server's error text and the
// text of its error code while a CardApi object exists.
std::string CreditCardResultText(int code);

// Program exit: the three references released.
void FCardFinalize();
