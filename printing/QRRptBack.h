#pragma once
// TQRRptBack: the receipt "收執聯" of a return filed over the internet, the
// taxpayer's proof of filing. It restates the return as filed (file number,
// filing time, tax office, the computation of the chosen way, persons,
// income, deductions, basic tax) and ends with the arrangement for paying
// or being refunded and its notices.
#include "helpers/Currency.h"
#include "printing/ReceiptFamily.h"

#include <array>
#include <string>

class TQRRptBack : public TQRReceiptFamily {
public:
    // `taxPortal` is the address of the tax portal the ATM memo names.
    TQRRptBack(TdmZVRMain& dm, std::string taxPortal);

private:
    void AddPageHeader();
    void AddFilingLines();
    void AddIncomeWarning();
    void AddPaymentTable();
    void AddPaymentNotices();
    void AddPaymentMemo();
    void AddRefundAccount();
    void AddRefundNote();

    std::string taxPortal_;
    // Name, postal code, address and telephone of the tax office (CP950).
    std::array<std::string, 4> taxOfficeTexts_;
};

// What the card note of the payment block is made of.
struct TCardNoteCase {
    std::string stus;    // STUS of mpUploadData
    std::string instant; // INSTANT
    Currency replied;    // the amount the upload's reply names as paid by card
    Currency cardPaid;   // the amount of this run's card authorisation
    Currency pay;        // Pay of mpCalcAll
    Currency payBack;    // PayBack of mpCalcAll
};
// The card note (UTF-8, before wrapping); empty when none applies.
std::string ReceiptCardNote(const TCardNoteCase& c);

// The note on refunds of 30 yuan or less for STUS, INSTANT, REF_STUS and
// REF_B_30_MK (trimmed).
std::string RefundNoteText(const std::string& stus, const std::string& instant, const std::string& refStus,
                           const std::string& mark);

// The lines of the general-payment memo for BANK_TP; the ATM memo names the portal.
std::vector<std::string> PaymentMemoLines(const std::string& bankTp, const std::string& taxPortal);

// Builds the receipt and saves it as the "-RptA" copy of the return's
// taxpayer: its own record sets opened, a counting pass that sets
// ReportPageTotal, the sets reopened, the kept pass into the copy, the sets
// closed. Logs "產生收執聯檔案" and then "收執聯檔案產生完成" or
// "收執聯檔案產生失敗" (then shows "Error_Print_CanNotCreateReport").
bool MakeReceiptCopy(TdmZVRMain& dm, const std::string& taxPortal);
