#pragma once
// The attachment page "105年度綜合所得稅電子結算〔二維條碼〕申報書(附件明細表)"
// that opens the barcode return set: for the tax office the responsible
// office, the taxpayer's identity and addresses, the payment and refund
// table, the enclosures and the one or two PDF417 symbols; below the cut
// line the receipt copy the taxpayer keeps, with the computation, the table
// again, the remarks and the notes. One A4 page.
#include "barcode2d/PaymentTexts.h"
#include "printing/QuickRep.h"
#include "returndata/CalcLookups.h"

#include <array>

class TdmZVRMain;

class TQRRpt2D : public TQuickRep {
public:
    explicit TQRRpt2D(TdmZVRMain& dm);

    // The symbols, each fitted into its frame with its aspect kept.
    TQRImage* QRImage1 = nullptr;
    TQRImage* QRImage2 = nullptr;

    void QuickRepBeforePrint();
    void QRBand4BeforePrint();

    // The frame of a symbol on the detail band.
    static constexpr double SymbolWidth = 86, SymbolHeight = 57;

private:
    // One payment and refund table: its headings and its row.
    struct TPaymentTable {
        TQRLabel *nameCaption, *refundCaption, *institutionCaption, *accountCaption, *amountCaption;
        std::array<TQRLabel*, 5> marks; // general, debit, card, transfer, cheque
        TQRLabel *institution, *account, *amount;
        TQRImage* name;
    };
    struct TTableNames;

    void BuildPageHeader();
    void BuildOfficePart(TQRBand& band);
    void BuildReceiptPart(TQRBand& band);
    TPaymentTable AddPaymentTable(TQRBand& band, double top, const TTableNames& names);
    void FillPaymentTable(const TPaymentTable& table, const TPaymentBox& box);

    TdmZVRMain& dm_;
    TUnitArray unit_{};
    TReportBankTables banks_;
    TPaymentRecord record_;
    TPaymentTable table1_{}, table2_{};
    TQRImage* ImgNM1 = nullptr;
};

// The computation-way title of the receipt copy by CALC_TP of mpTestCalc.
std::string CalcWayTitle(const std::string& calcTp);
