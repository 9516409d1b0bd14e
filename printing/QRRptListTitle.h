#pragma once
// The cover page of the documents statement of an internet filing: the part
// that goes to the tax office with the documents (file number and its
// barcodes, identity, addresses, filing time, payment or refund status) and,
// below the cut line, the taxpayer's receipt copy. Always one page; the
// caller draws the barcodes of PFN and IDN into QRImage3 and QRImage4 and
// sets ReportPageTotal.
#include "helpers/Currency.h"
#include "printing/QuickRep.h"
#include "returndata/CalcLookups.h"

#include <string>

class TdmZVRMain;

// The login line of a login mode: "(使用GCA 憑證登入)" and so on; empty
// for the modes without one.
std::string LoginSelectText(int loginMode);

// What the status line and the cash notice are made of.
struct TPaymentState {
    Currency Pay;         // Pay of mpCalcAll
    Currency PayBack;     // PayBack of mpCalcAll
    Currency Amount;      // AMT of mpUploadData
    std::string Status;   // STUS of mpUploadData
    std::string Instant;  // INSTANT of mpUploadData
    std::string BankType; // BANK_TP of mpUploadData
    bool CardTurnedPlain; // FlgChgPayStus of mpPayDiff is "Y"
};
TPaymentState ReadPaymentState(TdmZVRMain& dm);
// "繳稅（繳稅註記：…；繳稅金額：…）", "退稅（退稅註記：…；退稅金額：…）"
// or "不退不補".
std::string PaymentStatusText(const TPaymentState& state);
// "本件使用現金繳稅" and the like for an ordinary payment; else empty.
std::string CashNoticeText(const TPaymentState& state);

class TQRRptListTitle : public TQuickRep {
public:
    explicit TQRRptListTitle(TdmZVRMain& dm);

    TQRImage* QRImage3 = nullptr; // Code 39 of PFN
    TQRImage* QRImage4 = nullptr; // Code 39 of IDN

private:
    void BuildPageHeader();
    void BuildOfficePart();
    void BuildReceiptCopy();

    void QuickRepBeforePrint();
    void QRBand1BeforePrint(TQRBand& sender, bool& printBand);
    void QRSubDetail15BeforePrint(TQRBand& sender, bool& printBand);

    // A label whose print handler sets the value.
    TQRLabel& Printed(TQRLabel& label, std::function<std::string()> value);
    std::string UploadField(const char* field) const;

    TdmZVRMain& dm_;
    TUnitArray unit_;
    TQRImage* QRImage1 = nullptr;
    TQRImage* QRImage2 = nullptr;
    TQRLabel* QRLabel9 = nullptr;
    TQRLabel* labDeduct = nullptr;
};
