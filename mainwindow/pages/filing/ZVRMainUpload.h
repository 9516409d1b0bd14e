#pragma once
// btnUploadClick of the internet filing page: the checks of the payment and
// refund choices and of the return, the consents and the final question, the
// save of the return data file, the payment taken before anything is sent,
// the account re-entry, the documents list, the upload under the wait box
// and, once the tax server accepted the return, the thank-you window, the
// records and copies of the filing and the result messages.
//
// The action reads the page's choices from FilingPageValues and hands back
// what the page is to show afterwards.
#include "helpers/DateTime.h"
#include "mainwindow/ZVRFilingPageRules.h"

#include <functional>
#include <optional>
#include <string>

class TfrmZVRMain;

// What the action needs of other parts of the program; an empty one is the
// program's own (tests set single ones).
struct TUploadServices {
    // TdmZVRIO::UploadReturn: raises ENetError on failure.
    std::function<void(std::string& resultText)> UploadReturn;
    // The wait box's abort was pressed during the upload.
    std::function<bool()> UploadCancelled;
    // The tax server's answer on the login's certificate; empty when valid.
    std::function<std::string()> CheckSignValid;
    // The dialogs: the credit-card payment, the household number (entry only
    // or checked on line), the account re-entry.
    std::function<bool()> ShowCreditCardDialog;
    std::function<bool(bool entryOnly)> ShowHouseholdCheck;
    std::function<bool(const std::string& payKindName, const std::string& bankName, const std::string& account,
                       const std::string& depositorName, const std::string& depositorIDN)>
        ShowVerifyBankAcct;
    // The refused health-card password with the server's text.
    std::function<void(const std::string& text)> ShowHealthCardPasswordError;
    // The thank-you window, modal until it closes itself.
    std::function<void()> ShowThanks;
    // The citizen card's certificate validity (yyyymmdd), read and released.
    std::function<std::pair<std::string, std::string>()> CardCertificateDates;
    // Today, for the certificate's expiry.
    std::function<TDateTime()> Today;
};
TUploadServices& UploadServices();

// What the page shows after the action.
struct TUploadPageChanges {
    // The code cccbSelectSTUS is to show: "4" after the taxpayer chose a
    // direct refund, or the kind the credit-card dialog switched to.
    std::optional<std::string> selectSTUS;
    // The consent check boxes as the questions left them.
    std::optional<bool> refB30Mk, certLottery;
    // btnGetPayBackBank's visibility for the credit card and general payment.
    std::optional<bool> getPayBackBankShown;
    // cedtUploadData_BANK is emptied (an institution that takes no transfers).
    bool clearBank = false;
    // The editor that gets the focus: "cedtUploadData_BANK" or "cedtUploadData_ACCT_NO".
    std::string focus;
    // The action reached the upload, and the server accepted the return.
    bool uploadRan = false;
    bool uploaded = false;
};

// What the action reads of the page besides its values: the names shown
// beside the codes (UTF-8) and what the page shows.
struct TUploadPageTexts {
    std::string methodName;    // name part of cccbSelectSTUS
    std::string bankName;      // cedtUploadData_Null: the institution's name
    std::string depositorName; // name part of dbccUploadData_IDN
    bool refundChoiceShown = false; // rgPayBackSelect
    bool chk30ForPayShown = false;  // chk30MK_forPay
};

// The whole action; the window's button is the page's to disable and enable.
// An exception before the upload passes to the caller.
TUploadPageChanges btnUploadClick(TfrmZVRMain& form, const FilingPageValues& page, const TUploadPageTexts& texts);

// Sets the filing page's upload button (the page must be installed): the
// button is disabled while the action runs, and the page shows the action's
// changes afterwards.
void InstallUpload(TfrmZVRMain& form);
