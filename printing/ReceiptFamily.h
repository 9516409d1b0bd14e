#pragma once
// The bands the receipt of a filed return and the trial sheet share: the
// identity and addresses, the persons with their exemptions, the income
// items, the deduction sections with their three per-person lists, the
// itemised deductions and the basic-tax items. A form of the family adds
// its page header, its computation blocks and its payment bands around them.
//
// Row bands share one pattern: the need-data test asks for more rows while
// RowIndex is below the count of the band's list; the band moves the list to
// record RowIndex, fills the row and counts RowIndex on. An empty list
// prints no row.
#include "helpers/Currency.h"
#include "printing/QuickRep.h"
#include "printing/ReferenceListBands.h"
#include "recordmodel/DataParsing.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class TdmZVRMain;

// What the members of the family print differently.
struct TReceiptLayout {
    int addressWrap = 44;
    int incomeKindWrap = 12;
    int incomeItemWrap = 14;
    int basicKindWrap = 16;
    std::string separateNote; // FLG_YN_SEPARATE "Y"
    std::string deductionNote;
    std::string itemCampaign;  // "依公職人員選罷法規 定候選人之競選經費"
    std::string itemHouseLoan; // "自用住宅購屋 借款利息"
    std::string itemSchool;    // "私立學校法第62條 規定之捐贈"
    std::string propertyRowsBand = "QRSubDetail20";
    std::string basicRowsBand = "QRSubDetail12";
    std::string basicTotalsBand = "QRSubDetail13";
    // The basic-tax totals print their sums also without items (else "無申報資料").
    bool basicTotalsAlways = false;
};

// The receipt's layout.
TReceiptLayout ReceiptLayout();

// The formats of the per-person lists that BuildDeductionLists fills: a
// person and two amounts (salary and savings), and the property list.
const RecordFormatDecl& PersonAmountsFormat();
const RecordFormatDecl& PropertyListFormat();

// The itemised deductions of the table's left and right halves: caption,
// actual and allowed field of mpDeductCalcDetail; the house-loan, campaign
// and school items take the layout's captions.
struct TItemisedDeduction {
    std::string caption;
    const char* actual;
    const char* allowed;
};
std::array<std::vector<TItemisedDeduction>, 2> ItemisedDeductions(const TReceiptLayout& layout);

// "C", "9", ..., "A": the position of the title code as two digits.
std::string TitleSortOrder(std::string_view title);

class TQRReceiptFamily : public TQuickRep {
public:
    TQRReceiptFamily(TdmZVRMain& dm, TReceiptLayout layout);

    // The form's own record sets.
    TMemoryParsing mpDepntSort; // the dependants in print order
    TMemoryParsing mpTmp;       // salary deduction per person
    TMemoryParsing mpSavingTmp; // savings deduction per person
    TMemoryParsing mpPropTmp;   // property-transaction loss per person
    void OpenOwnSets();
    void CloseOwnSets();

    // The row the row band now printing has reached.
    int RowIndex = 0;
    // Revenue, cost, income and withholding summed by the income rows and,
    // after a reset, by the basic-tax rows.
    std::array<Currency, 4> RunningTotals{};

    // Fills the three per-person lists of the deduction sections.
    void BuildDeductionLists();
    // Empties and fills lists of the same fields for another form: salary
    // (idn, nm, sum1 salary, sum2 allowed), savings (idn, nm, sum1 interest,
    // sum2 allowed, the household's limit served in mpAllDepnts order) and
    // property (idn, nm, sum1 loss, sum2 income, sum3 allowed, OrderColumn,
    // TypeName), the property list sorted by its sort fields.
    static void BuildDeductionLists(TdmZVRMain& dm, TMemoryParsing& salary, TMemoryParsing& savings,
                                    TMemoryParsing& property);

    // The NAME of the institution in the bank table of the kind (loaded
    // through the data module), else the fallback (CP950); UTF-8.
    std::string InstitutionName(const std::string& bankTp, const std::string& bankKind,
                                const std::string& bankId, const std::string& fallback);
    // The institution of a seven-character code (3 institution, 4 branch),
    // else the code itself.
    std::string InstitutionOfCode(const std::string& bankTp, const std::string& code);

protected:
    // "第 n 頁／共 N 頁" at the top right of the page header.
    void AddPageNumbers(TQRBand& header);
    // A bold line of the page header centred across the page.
    TQRLabel& AddCentredTitle(TQRBand& header, const char* name, double top, double height, int points,
                              const char* text);
    // The program's version ("<version>版") in the page header.
    void AddVersionLabel(TQRBand& header, const QRectF& bounds);

    // The payment table's cells that both forms print: the heads, the seven
    // marks, the name picture, the institution, the account and the amount;
    // `bottom` is where a further row of the table starts.
    struct TPaymentCells {
        TQRLabel *nameHead, *refundHead, *bankHead, *acctHead, *amountHead;
        std::vector<TQRLabel*> marks;
        TQRImage* picture;
        TQRLabel *bank, *acct, *amount;
        double bottom;
    };
    // Lays the cells out in the band under the marks' captions.
    static TPaymentCells AddPaymentCells(TQRBand& band, const std::array<const char*, 7>& markCaptions);
    // A framed, wrapped and centred cell of the payment table.
    static TQRLabel& AddPaymentCell(TQRBand& band, const std::string& name, const QRectF& bounds,
                                    const char* caption);
    // The heads as every payment starts, the institution and account empty.
    static void ResetPaymentCells(const TPaymentCells& cells);
    // The marks of STUS and INSTANT in the table's order.
    static std::array<bool, 7> PaymentMarks(const std::string& stus, const std::string& instant);
    // A payment by bank account: the depositor's head, institution and account.
    void FillDepositAccount(const TPaymentCells& cells);
    // A general payment: its manner where the account stands (the name is
    // drawn by the form).
    static void FillGeneralPayment(const TPaymentCells& cells, const std::string& bankTp);
    // The name of the upload record's IDN, and the taxpayer's name.
    void DrawUploadName(TQRImage& picture);
    void DrawTaxpayerName(TQRImage& picture);
    // The bands in print order; the computation blocks go between the
    // detail band and the persons.
    void AddDetailBand(double height);
    void AddPersonsBands();
    void AddIncomeBands();
    void AddDeductionBands();
    void AddBasicTaxBands();

    // Sorts the dependants into mpDepntSort.
    void SortDependants();
    std::string AddressText(const char* prefix, bool withEmptyVillage) const;
    std::string HouseholdAddress() const;
    std::string CommunicationAddress() const;
    std::string TelephoneText() const;
    std::string SeparationNote() const;

    TdmZVRMain& dm_;
    TReceiptLayout layout_;

private:
    enum class TPersonsStage { Taxpayer, Spouse, Dependants };
    TPersonsStage personsStage_ = TPersonsStage::Taxpayer;
    // A row band over the list: `build` lays its row out and gives what
    // fills the row from the list's current record.
    using TRowFill = std::function<void()>;
    TQRBand& AddRowBand(const std::string& name, double height, TMemoryParsing& list,
                        const std::function<TRowFill(TQRBand&)>& build);
};

// A repeated sub-detail band of the report over the list, in the row band
// pattern above with `rowIndex` as the row reached: `build` lays the row
// out and gives what fills it from the list's current record. A closed
// list is opened first.
TQRBand& AddListRowBand(TQuickRep& report, const std::string& name, double height, TMemoryParsing& list,
                        int& rowIndex, const std::function<std::function<void()>(TQRBand&)>& build);

// The manner of a general payment by BANK_TP: "現金", "票據", "ATM 繳稅".
std::string GeneralPaymentManner(const std::string& bankTp);

// The font of the family's labels.
inline QFont ReceiptFont(int points, bool bold = false) { return ListFont(points, bold); }
