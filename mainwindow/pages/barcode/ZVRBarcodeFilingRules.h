#pragma once
// Rules of the barcode filing page that need no window, over the filing
// pages' shared values (FilingPageValues) and view: the page is the internet
// filing page's twin with its own methods (general payment "1" with four
// kinds, no instant debit), the credit card's authorisation code typed into
// the institution-code edit and its date into the date edit, and the checks
// of its generate button that read what the page shows.
#include "mainwindow/ZVRFilingPageRules.h"

#include <string>
#include <vector>

// Where the institution-code edit stands and what it takes.
enum class FilingCodeLayout {
    Unchanged,
    Bank,        // right of its label, 7 digits, must not be empty
    Card,        // at the picker button's place, 6 upper-case letters or digits, may be empty
    CardKeepTop, // as Card, keeping its top edge (the panel's reset)
};

// Whom the barcode page's person lists offer.
enum class FilingPersons2 {
    Unchanged,
    AllPersons,        // ResetAllDepntCode / ResetAllDepntSpeCode
    TaxpayerAndSpouse, // ResetAllDepntCode2 / ResetAllDepntSpeCode2: the card holders
    CheckedPersons,    // ResetAllDepntCode3 / ResetAllDepntSpeCode3: every person whose ID passes
};

// When the name chooser's handler runs after a method change.
enum class NameChooserRun { Never, Always, WhenChosen };

// The barcode page's view: the internet page's with the card editors.
struct FilingPageView2 : FilingPageView {
    bool dateEdit = false;     // JDBDate and labADate shown
    bool dateBound = false;    // JDBDate bound to ACCT_NO, the account-number edit unbound
    bool creditMsg = false;    // labCreditMsg "授權碼不足6碼時，請前補0"
    bool codeEditShown = false; // the code edit shown on its own (card layout)
    FilingCodeLayout codeLayout = FilingCodeLayout::Unchanged;
    bool clearEditors = false;   // the date, the kind's text, the code and the account number emptied
    bool clearKindText = false;  // the kind's text emptied
    bool clearAccountNo = false; // the account number emptied
    FilingPersons2 persons = FilingPersons2::Unchanged;
    NameChooserRun nameChooserRun = NameChooserRun::Never;
};

// The barcode page's method lists: 1 payment ("2", "1", "5"), 2 refund ("4", "3").
std::vector<FilingListItem> FilingMethodList2(int list);
// The general-payment kinds of cccbSelectPay2 ("1" cash ... "4" chip card).
std::vector<FilingListItem> GeneralPaymentList2();

// The panel's reset (mpnlUploadData2BeforeResetData); `values.method` is
// what the method combo reads before the reset.
void ResetFilingPage2(FilingPageView2& view, FilingPageValues& values);
// A method chosen (cccbSelectSTUS2Change, without the notices).
void ChangeFilingMethod2(FilingPageView2& view, FilingPageValues& values);
// The notices of a method, shown whatever the accessible version; the card
// method asks "Hint_CreditPay_start" (cardQuestion).
FilingNotices MethodNotices2(const std::string& method);

// A general-payment kind chosen (cccbSelectPay2Change): its notice, or the
// ATM instructions; an unknown kind changes nothing.
struct GeneralPaymentOutcome2 {
    bool known = false;
    std::string noticeKey; // empty: no notice
    bool atm = false;      // the ATM instructions
};
GeneralPaymentOutcome2 ChangeGeneralPayment2(FilingPageView2& view, const std::string& kind);

// ---- the generate button's checks that read the page ----

// General payment or card with a later refund into an account needs the
// refund account of the refund-account dialog.
bool RefundAccountMissing2(const FilingPageValues& values);
// The consent question before the barcode return (empty: none); asked only
// while the consent is not ticked.
std::string ConsentQuestion2(const FilingPageValues& values);
// REF_STUS as the generate button posts it: the radio group's choice while
// it is shown ("4" account, "3" cheque), else "4".
std::string PostedRefundStatus2(bool refundChoiceShown, int refundItem);
