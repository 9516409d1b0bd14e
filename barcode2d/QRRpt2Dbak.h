#pragma once
// TQRRpt2Dbak: the return pages of the barcode return set, the whole return
// of the household in text beside the two PDF417 symbols. The title band
// holds the identity block, the payment and refund box, the remarks, the
// symbols and the notes; the sections after it list the persons with their
// exemptions, the deductions with their per-person lists, the income items,
// the credits, the basic-tax items and the one computation block of the
// chosen way, and close with the payment and refund instructions.
//
// The report reads the return from the main data module's record sets while
// it is prepared and writes none of them. Every preparation builds its
// rows, totals and counts afresh, so a counting pass and the output pass
// give the same pages.
#include "barcode2d/PaymentTexts.h"
#include "helpers/Currency.h"
#include "printing/QuickRep.h"
#include "recordmodel/DataParsing.h"
#include "returndata/CalcLookups.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

class TdmZVRMain;

// The exemption of a person born in the ROC year: 85,000, or 127,500 for a
// person older than 70.
int64_t PersonExemption(std::string_view birthYear);

// The number "第 n 頁" prints for the job's page number: one lower for
// double-sided paper, one higher for double-sided PDF.
int PrintedPageNumber(int jobPageNumber, bool duplexPrint, bool makePDF);

// A date of seven characters (year, month, day) as its three year digits,
// a line break and its four month and day digits; empty stays empty.
std::string SplitROCDate(std::string_view date);

// The income items of kind "3" whose income (formats "19" and "20") or
// withholding (format "19") lessens the totals and prints negated.
bool IncomeLessensTotal(std::string_view kind, std::string_view item);
bool WithholdingLessensTotal(std::string_view kind, std::string_view item);

class TQRRpt2Dbak : public TQuickRep {
public:
    // `sites` are the web addresses the payment memo names.
    explicit TQRRpt2Dbak(TdmZVRMain& dm, TPaymentSites sites = {});

    // The two symbols, drawn by the generation.
    TQRImage* QRImage1 = nullptr;
    TQRImage* QRImage2 = nullptr;

    // The payment and refund items, printing empty until they are filled:
    // the box of the title band (check marks qrlFlg2 to qrlFlg5 and qrlFlg9,
    // bank qrlFlg6, account qrlFlg7, amount qrlFlg8, the holder's name
    // ImgNM2, the captions QRLabel262 and QRLabel265), the remarks
    // QRLabel327 and the closing section QRSubDetail9 (its memo QRMemo2 and
    // the lines QRLabel252, QRLabel254, QRLabel255, QRLabel284).
    std::array<TQRLabel*, 10> qrlFlg{}; // qrlFlg[n] is qrlFlgn, n = 2 to 9
    TQRImage* ImgNM2 = nullptr;
    TQRLabel* QRLabel262 = nullptr;
    TQRLabel* QRLabel265 = nullptr;
    TQRLabel* QRLabel327 = nullptr;
    TQRMemo* QRMemo2 = nullptr;
    TQRLabel* QRLabel252 = nullptr;
    TQRLabel* QRLabel254 = nullptr;
    TQRLabel* QRLabel255 = nullptr;
    TQRLabel* QRLabel284 = nullptr;

    // The report's own work lists.
    TMemoryParsing mpTmp;       // salary rows, then the disabled, then donations in kind
    TMemoryParsing mpPropTmp;   // property-transaction loss per person
    TMemoryParsing mpSavingTmp; // savings deduction per person
    TMemoryParsing mpDedRent;   // rent records with a landlord
    TMemoryParsing mpDedBuy;    // home-loan records with an owner

    // The row the listing now printing has reached.
    int RowIndex = 0;
    // Running column totals of the listing now printing.
    std::array<Currency, 4> ColumnTotal{};
    int Under70Count = 0; // persons printed with 85,000
    int Over70Count = 0;  // persons printed with 127,500
    TUnitArray TaxUnitInfo{};
    // The bank table file this report last loaded into the data module.
    std::string LoadedBankTable;

    // The salary, property and savings lists, built after the exemptions.
    void BuildDeductionWorkSets();
    // The disabled persons into mpTmp, after the disability line.
    void ListDisabledPersons();
    // Donations in kind into mpTmp, rent and home-loan records into
    // mpDedRent and mpDedBuy, before the itemised deductions.
    void BuildItemisedWorkSets();

private:
    enum class TPersonsStage { Taxpayer, Spouse, Dependants };
    using TRowFill = std::function<void()>;

    void AddPageHeader();
    void AddTitleBand();
    // The identity items; gives what fills them.
    TRowFill AddIdentityBlock(TQRBand& band);
    double AddPaymentBox(TQRBand& band, double top);
    double AddRemarks(TQRBand& band, double top);
    void FillPaymentItems();
    void AddPersonsBands();
    void AddDeductionLineBands();
    void AddPersonListBands();
    void AddItemisedBands();
    void AddRentAndLoanBands();
    void AddIncomeBands();
    void AddRentalExpenseBand();
    void AddInvestmentBands();
    void AddRehouseBands();
    void AddMainlandBand();
    void AddBasicTaxBands();
    void AddPaymentSection();
    void FillPaymentSection();

    // A repeated section over the list: `build` lays its row out and gives
    // what fills the row from the list's current record.
    TQRBand& AddRowBand(const std::string& name, double height, TMemoryParsing& list,
                        const std::function<TRowFill(TQRBand&)>& build);
    // A one-off section printed only when the list holds records.
    TQRBand& AddListSection(const std::string& name, double height, TMemoryParsing& list);
    void ResetListing();
    std::string PersonName(const std::string& idn) const;
    std::string PlaceNames(const std::string& hsn, const std::string& town, const std::string& village) const;

    TdmZVRMain& dm_;
    // The bank tables of the payment items, read once for the kinds the return names.
    TReportBankTables banks_;
    TPaymentSites sites_;
    TPaymentRecord payment_;
    // The account captions of the payment box: name, institution, account.
    TQRLabel *nameCaption_ = nullptr, *institutionCaption_ = nullptr, *accountCaption_ = nullptr;
    TPersonsStage personsStage_ = TPersonsStage::Taxpayer;
    // How far the notes under the symbols have moved down.
    double notesShift_ = 0;
};
