/*
 * Builds the bands of a tax receipt report and fills them from the data module's record lists
 * while the report prints. The Add methods lay out labels once and attach handlers; the handlers
 * read the data later, as the bands come up. Row bands share one RowIndex, so a band printed
 * earlier sets it to zero before a list starts. RunningTotals gathers column sums from printed
 * rows, and later bands print or clear them. The detail band has to print first, since it resets
 * this state and sorts the dependants, and the deduction lists are built between two bands.
 */
#include "printing/ReceiptFamily.h"

#include "helpers/Big5Text.h"
#include "helpers/Cp950.h"
#include "helpers/LogUtil.h"
#include "helpers/ZVREnvironment.h"
#include "helpers/ZVRLib.h"
#include "printing/PersonNames.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcSums.h"
#include "returndata/ReturnFormats.h"
#include "returndata/ZVRDataModule.h"

#include <algorithm>

namespace {

// The column widths of the tables here add up to this, for example 40+25+30+20+20+20+35 for the
// persons table. A changed column has to be made up for in another one.
constexpr double Width = 190.0;
constexpr double RowHeight = 6.0;

// mpDepntSort: the dependant's fields and the sort key.
const RecordFormatDecl& DepntSortFormat() {
    // The field list and the format are function statics, so the list outlives the format built on
    // it and the returned reference stays valid after the call.
    static const std::vector<FieldDecl> fields = [] {
        std::vector<FieldDecl> all(kDepntFormat.fields.begin(), kDepntFormat.fields.end());
        // The key is two characters wide, which fits the values "00" to "12" that TitleSortOrder
        // gives.
        all.push_back({"Sort", 2, ftCurrency, paRight, '0', 0, false, true, "排序"});
        return all;
    }();
    static const RecordFormatDecl format{"DepntSort", fields};
    return format;
}

// One layout serves both the salary list and the savings list: sum1 holds the person's income and
// sum2 the deduction allowed against it.
constexpr FieldDecl kTmpFields[] = {
    {"idn", 10, ftString, paLeft, ' ', -1, false, true, "身分證字號"},
    {"nm", 60, ftString, paLeft, ' ', -1, false, true, "姓名"},
    {"sum1", 11, ftCurrency, paRight, '0', 0, true, true, "金額一"},
    {"sum2", 11, ftCurrency, paRight, '0', 0, true, true, "金額二"},
};
constexpr RecordFormatDecl kTmpFormat{"Tmp", kTmpFields};

// OrderColumn is there for sorting and is not printed. TypeName holds CP950 text, like the name
// copied from the data module, and is turned into UTF-8 when the row prints.
constexpr FieldDecl kPropTmpFields[] = {
    {"idn", 10, ftString, paLeft, ' ', -1, false, true, "身分證字號"},
    {"nm", 60, ftString, paLeft, ' ', -1, false, true, "姓名"},
    {"sum1", 11, ftCurrency, paRight, '0', 0, true, true, "財產交易損失"},
    {"sum2", 11, ftCurrency, paRight, '0', 0, true, true, "財產交易所得"},
    {"sum3", 11, ftCurrency, paRight, '0', 0, true, true, "可扣除額"},
    {"OrderColumn", 11, ftCurrency, paRight, '0', 0, true, true, "順序"},
    {"TypeName", 50, ftString, paLeft, ' ', -1, false, true, "種類"},
};
constexpr RecordFormatDecl kPropTmpFormat{"PropTmp", kPropTmpFields};

// The position in this array is the sort key. The dependants are sorted in descending order, so
// the last entry, "A" with key 12, prints first and "C" with key 0 comes at the end.
const char* const kTitleOrder[] = {"C", "9", "8", "7", "6", "5", "4", "0", "3", "2", "1", "B", "A"};

// The '\r' marks the line break inside the cell; the property row band turns it into '\n' before
// it sets the caption.
const char* const kPropTypeOwn = "3.1各類所得分開計稅\r  者可扣除額";
const char* const kPropTypeOther = "3.2各類所得分開計稅者之他\r方及受扶養親屬之可扣除額";

std::string Amount(Currency value) { return FormatAmount(value); }
std::string Amount(int64_t units) { return FormatAmount(Currency::FromUnits(units)); }

// A row of labels from x = 0 with the widths; returns the labels.
std::vector<TQRLabel*> AddRow(TQRBand& band, const std::string& prefix, double top,
                              const std::vector<double>& widths, const std::vector<std::string>& captions,
                              const QFont& font, bool framed) {
    std::vector<TQRLabel*> labels;
    double x = 0;
    // The widths decide how many labels are made. Captions may be fewer, or none at all for data
    // rows, and the labels left over start out empty.
    for (size_t i = 0; i < widths.size(); ++i) {
        TQRLabel& label = band.AddLabel(prefix + std::to_string(i), {x, top, widths[i], RowHeight}, font,
                                        i < captions.size() ? captions[i] : std::string());
        // Wrapping together with stretching lets a long text grow its cell downwards, so RowHeight
        // is the starting height and not a fixed one.
        label.WordWrap = true;
        label.AutoStretch = true;
        if (framed)
            label.Frame = frAll;
        labels.push_back(&label);
        x += widths[i];
    }
    return labels;
}

// Amounts stand at the right of their cells.
void AlignAmounts(const std::vector<TQRLabel*>& cells, std::initializer_list<size_t> columns) {
    // The numbers are positions within the row, counted from 0. at() throws std::out_of_range for
    // a column the row does not have, so a wrong number shows up when the report is built.
    for (size_t column : columns)
        cells.at(column)->Alignment = Qt::AlignRight | Qt::AlignVCenter;
}

// Sets a fixed text. An OnPrint handler can supply a label's text at print time, so it is dropped
// here to leave the caption as the text that prints.
void SetText(TQRLabel* label, std::string text) {
    label->OnPrint = nullptr;
    label->Caption = std::move(text);
}

// The blanks go in while the text is still CP950, where a Chinese character takes two bytes, not
// three as in UTF-8. The conversion therefore comes last, and callers must pass CP950.
std::string Wrapped(const std::string& cp950, int columns) {
    return Cp950ToUtf8(InsertWrapBlanks(cp950, columns));
}

// "合 計" spread over the name columns.
const char* const kTotalCaption = "合      計";

} // namespace

// Lists handed to the BuildDeductionLists overload with list parameters need this layout for
// salary and savings, because that method writes idn, nm, sum1 and sum2 by name.
const RecordFormatDecl& PersonAmountsFormat() { return kTmpFormat; }

const RecordFormatDecl& PropertyListFormat() { return kPropTmpFormat; }

// Gives the left and right half of the itemised table, with nine and eight entries. The two names
// in an entry are the fields of mpDeductCalcDetail that hold the actual and the deductible amount.
// AddDeductionBands puts the total line right below nine rows, so a tenth entry in a half would
// run into it.
std::array<std::vector<TItemisedDeduction>, 2> ItemisedDeductions(const TReceiptLayout& layout) {
    return {{{{"以土地對政府之捐贈", "r1_1", "s1_1"},
              {"對政府除土地外之捐贈、國 防、 勞軍、古蹟等(捐贈現金)", "r1_2", "s1_2"},
              {"對政府除土地外之捐贈、國 防、勞軍、古蹟等(捐贈實物)", "r1_4", "s1_4"},
              {"對機關或團體之捐贈 (捐贈現金)  ", "r1_3", "s1_3"},
              {"對機關或團體之捐贈 (捐贈實物)", "r1_5", "s1_5"},
              {"人身保險費-非健保之保費", "r2", "s2"},
              {"人身保險費-健保費  ", "r13", "s13"},
              {"醫藥及生育費", "r3", "s3"},
              {"依總統副總統選罷法規定 候選人之競選經費", "r11", "s11"}},
             {{"災害損失", "r4", "s4"},
              {layout.itemHouseLoan, "r5", "s5"},
              {"房屋租金支出", "r6", "s6"},
              {"依政治獻金法對 擬參選人之捐贈", "r7", "s7"},
              {"依政治獻金法對 政黨之捐贈", "r8", "s8"},
              {"依政治獻金法對政治 團體之捐贈", "r10", "s10"},
              {layout.itemCampaign, "r9", "s9"},
              {layout.itemSchool, "r12", "s12"}}}};
}

// Fills in the long texts and leaves the other layout settings, such as wrap widths and band
// names, at the values TReceiptLayout starts with. The blanks inside the texts are places where a
// line can break.
TReceiptLayout ReceiptLayout() {
    TReceiptLayout layout;
    layout.separateNote = "非屬所得稅法規定之情形，而無法合併申報之分居夫妻(不含工作因素分隔兩地或戶 "
                          "籍地不同)，如須申請分別開單計稅者，請另附申請書。";
    layout.deductionNote =
        "*若選擇各類所得分開計算稅額者，其財產交易損失僅得減除其個人之財產交易所得，不得減 "
        "除其他人之財產交易所得。 *若選擇各類所得分開計算稅額者，如全戶利息所得超過27萬元，由分開計稅者之他"
        "方及受扶養親屬得 就其利息所得在27萬元限額內先予減除，減除後如有剩餘，再由分開計稅者減除；如全戶利息"
        "所得在 27萬元以下，則各自就其利息所得部分減除。";
    layout.itemCampaign = "依公職人員選罷法規 定候選人之競選經費";
    layout.itemHouseLoan = "自用住宅購屋 借款利息";
    layout.itemSchool = "私立學校法第62條 規定之捐贈";
    return layout;
}

// Turns a title code into the two-digit key for SortDependants: "A" is at index 12 and gives "12",
// "0" is at index 7 and gives "07". The match is exact, so the title must come in trimmed. An
// unknown or empty title gives "00", the same key as "C".
std::string TitleSortOrder(std::string_view title) {
    for (size_t i = 0; i < std::size(kTitleOrder); ++i)
        if (title == kTitleOrder[i])
            return (i < 10 ? "0" : "") + std::to_string(i);
    return "00";
}

// Sets the sort fields once, as SortDependants and BuildDeductionLists just call Sort. The
// handlers added later read dm_ while printing, so the data module has to live as long as the
// report.
TQRReceiptFamily::TQRReceiptFamily(TdmZVRMain& dm, TReceiptLayout layout)
    : mpDepntSort(DepntSortFormat()), mpTmp(kTmpFormat), mpSavingTmp(kTmpFormat), mpPropTmp(kPropTmpFormat),
      dm_(dm), layout_(std::move(layout)) {
    Font = ReceiptFont(9);
    mpDepntSort.SetSortFields("Sort");
    mpDepntSort.SetDescending(true);
    mpPropTmp.SetSortFields("OrderColumn");
}

// BuildDeductionLists clears and fills three of these lists without opening them, so they should
// be open before printing starts. SortDependants reopens mpDepntSort on its own.
void TQRReceiptFamily::OpenOwnSets() {
    for (TMemoryParsing* set : {&mpDepntSort, &mpTmp, &mpSavingTmp, &mpPropTmp})
        set->Open();
}

void TQRReceiptFamily::CloseOwnSets() {
    for (TMemoryParsing* set : {&mpDepntSort, &mpTmp, &mpSavingTmp, &mpPropTmp})
        set->Close();
}

// Adds a band that prints one row for each record of the list. build runs once, right here, to
// create the labels, and returns the function that fills them for the current record. rowIndex and
// list are captured by reference and must outlive the report. Nothing here sets rowIndex back, so
// an earlier band has to zero it, or the list starts in the middle or prints nothing.
TQRBand& AddListRowBand(TQuickRep& report, const std::string& name, double height, TMemoryParsing& list,
                        int& rowIndex, const std::function<std::function<void()>(TQRBand&)>& build) {
    TQRBand& band = report.AddBand(TQRBandType::SubDetail, name, height);
    std::function<void()> fill = build(band);
    // rowIndex counts the rows already printed. With three records, the values 0, 1 and 2 ask for
    // another row and 3 ends the band.
    band.NeedData = [&rowIndex, &list] { return rowIndex < list.GetRecordCount(); };
    band.BeforePrint = [&rowIndex, &list, fill](TQRBand&, bool& printBand) {
        if (!list.GetActive())
            list.Open();
        // With no records the band is suppressed and the handler leaves before MoveTo, as there is
        // no record to stand on. rowIndex stays as it was.
        if (list.GetRecordCount() == 0) {
            printBand = false;
            return;
        }
        // fill reads the list's current record, so the move has to come first. The index goes up
        // last, ready for the next NeedData.
        list.MoveTo(rowIndex);
        fill();
        ++rowIndex;
    };
    return band;
}

TQRBand& TQRReceiptFamily::AddRowBand(const std::string& name, double height, TMemoryParsing& list,
                                      const std::function<TRowFill(TQRBand&)>& build) {
    // Ties the band to the report's shared RowIndex. The bands made this way can therefore not run
    // side by side; one has to finish before the next begins.
    return AddListRowBand(*this, name, height, list, RowIndex, build);
}

void TQRReceiptFamily::AddPageNumbers(TQRBand& header) {
    // The page number, the separator and the page total stand side by side from x = 140 to the
    // right edge at 190.
    auto& page =
        header.Add<TQRSysData>("sysPage", QRectF(140, 0, 25, 5), ReceiptFont(9), TQRSysData::PageNumber);
    page.Text = "第";
    page.Alignment = Qt::AlignRight;
    header.AddLabel("labPageOf", {165, 0, 8, 5}, ReceiptFont(9), "頁／");
    // The total is read when the label prints, not when the band is built, so ReportPageTotal has
    // to be set by then.
    header.AddLabel("labPageTotal", {173, 0, 17, 5}, ReceiptFont(9)).OnPrint =
        [](TQRLabel&, std::string& value) { value = "共" + std::to_string(ReportPageTotal) + "頁"; };
}

TQRLabel& TQRReceiptFamily::AddCentredTitle(TQRBand& header, const char* name, double top, double height,
                                            int points, const char* text) {
    TQRLabel& label = header.AddLabel(name, {0, top, 190, height}, ReceiptFont(points, true), text);
    label.Alignment = Qt::AlignHCenter;
    return label;
}

void TQRReceiptFamily::AddVersionLabel(TQRBand& header, const QRectF& bounds) {
    header.AddLabel("labVersion", bounds, ReceiptFont(9)).OnPrint = [this](TQRLabel&, std::string& value) {
        value = GetVersionText(dm_.verMain) + "版";
    };
}

// ---- the payment table ----

TQRLabel& TQRReceiptFamily::AddPaymentCell(TQRBand& band, const std::string& name, const QRectF& bounds,
                                           const char* caption) {
    TQRLabel& label = band.AddLabel(name, bounds, ReceiptFont(8), caption);
    label.Frame = frAll;
    label.WordWrap = true;
    label.Alignment = Qt::AlignCenter;
    return label;
}

// Builds the payment table and returns pointers to the cells that change from payment to payment.
// Across, it is 30 for the name, seven marks of 13 up to x = 121, then 25, 25 and 19 up to 190.
// Down, it starts at 7 and takes 6, 10 and 10, so bottom is 33, where a caller can go on.
TQRReceiptFamily::TPaymentCells TQRReceiptFamily::AddPaymentCells(TQRBand& band,
                                                                  const std::array<const char*, 7>& markCaptions) {
    const double top = 7, head = 6, sub = 10, row = 10;
    TPaymentCells cells{};
    cells.nameHead = &AddPaymentCell(band, "labNameHead", {0, top, 30, head + sub}, "姓    名");
    // The payment heading is 65 wide and spans the first five mark columns; the refund heading is
    // 26 wide and spans the last two. PaymentMarks depends on this split.
    AddPaymentCell(band, "labPayHead", {30, top, 65, head}, "繳稅註記");
    cells.refundHead = &AddPaymentCell(band, "labRefundHead", {95, top, 26, head}, "退稅註記");
    for (int i = 0; i < 7; ++i) {
        AddPaymentCell(band, "labMarkHead" + std::to_string(i), {30 + 13.0 * i, top + head, 13, sub},
                       markCaptions[i]);
        cells.marks.push_back(
            &AddPaymentCell(band, "labMark" + std::to_string(i), {30 + 13.0 * i, top + head + sub, 13, row}, ""));
    }
    cells.bankHead = &AddPaymentCell(band, "labBankHead", {121, top, 25, head + sub}, "金  融  機  構");
    cells.acctHead = &AddPaymentCell(band, "labAcctHead", {146, top, 25, head + sub}, "帳     號");
    cells.amountHead = &AddPaymentCell(band, "labAmountHead", {171, top, 19, head + sub}, "繳稅金額");
    // This empty cell supplies the frame. The name itself is drawn into the picture, which sits 1
    // in from the sides and 2 in from the top and bottom so that it does not cover the lines.
    AddPaymentCell(band, "labNameCell", {0, top + head + sub, 30, row}, "");
    cells.picture = &band.Add<TQRImage>("imgPayName", QRectF(1, top + head + sub + 2, 28, 6));
    cells.bank = &AddPaymentCell(band, "labBank", {121, top + head + sub, 25, row}, "");
    cells.acct = &AddPaymentCell(band, "labAcct", {146, top + head + sub, 25, row}, "");
    cells.amount = &AddPaymentCell(band, "labAmount", {171, top + head + sub, 19, row}, "");
    cells.bottom = top + head + sub + row;
    return cells;
}

// Undoes what FillGeneralPayment does to the bank and account headings, so call it before filling
// the cells for another payment. It does not touch nameHead, which both Fill methods set, nor the
// amount and the marks, which are left to the caller.
void TQRReceiptFamily::ResetPaymentCells(const TPaymentCells& cells) {
    cells.amountHead->Caption = "繳稅金額";
    cells.refundHead->Caption = "退稅註記";
    cells.bankHead->Caption = "金  融  機  構";
    cells.acctHead->Caption = "帳     號";
    cells.bank->Caption.clear();
    cells.acct->Caption.clear();
}

// The result follows the column order of AddPaymentCells: entries 0 to 4 are payment marks, 5 and
// 6 refund marks. Status "4" sets entry 5, the first refund column. Status "I" needs the second
// code as well: "1" sets entry 0, "7" sets entry 4, and another value sets none. No more than one
// entry is true.
std::array<bool, 7> TQRReceiptFamily::PaymentMarks(const std::string& stus, const std::string& instant) {
    return {stus == "I" && instant == "1", stus == "2", stus == "5", stus == "6",
            stus == "I" && instant == "7", stus == "4", stus == "3"};
}

// Works on the current record of mpUploadData, so the caller must have moved to the right one.
// Bank and account headings are left as they are.
void TQRReceiptFamily::FillDepositAccount(const TPaymentCells& cells) {
    TMemoryParsing& upload = dm_.mpUploadData;
    cells.nameHead->Caption = "存款人姓名";
    cells.bank->Caption = InstitutionOfCode(TrimmedField(upload, "BANK_TP"), TrimmedField(upload, "BANK"));
    cells.acct->Caption = FieldUtf8(upload, "ACCT_NO");
}

// The manner of payment goes into the account cell and the heading above it changes to match. The
// bank heading is emptied, but the bank cell is not, so ResetPaymentCells should run first to
// clear an earlier bank name.
void TQRReceiptFamily::FillGeneralPayment(const TPaymentCells& cells, const std::string& bankTp) {
    cells.nameHead->Caption = "姓    名";
    cells.acct->Caption = GeneralPaymentManner(bankTp);
    cells.bankHead->Caption.clear();
    cells.acctHead->Caption = "一般繳稅方式";
}

void TQRReceiptFamily::DrawUploadName(TQRImage& picture) {
    // The IDN is passed on as stored but trimmed for the lookup in mpAllDepnts. The name found
    // there goes along as the text for DrawPersonName.
    const std::string idn = dm_.mpUploadData.GetFieldAsString("IDN");
    DrawPersonName(dm_, idn, TrimText(LookupField(dm_.mpAllDepnts, {"IDN"}, {std::string(TrimText(idn))}, "NM")),
                   picture, ReceiptFont(8));
}

void TQRReceiptFamily::DrawTaxpayerName(TQRImage& picture) {
    DrawPersonName(dm_, dm_.mpBasic.GetFieldAsString("IDN"), TrimmedField(dm_.mpBasic, "TAX_PAYER"), picture,
                   ReceiptFont(8));
}

// ---- identity and addresses ----

// The place names of the county, town and village codes (the village only
// when `withEmptyVillage` or it is given), the neighbourhood and the address.
std::string TQRReceiptFamily::AddressText(const char* prefix, bool withEmptyVillage) const {
    TMemoryParsing& basic = dm_.mpBasic;
    // The prefix picks one of two sets of fields in the same record: "" reads HSN and "COMU_"
    // reads COMU_HSN.
    auto field = [&](const char* name) { return TrimmedField(basic, std::string(prefix) + name); };
    // The lower codes are looked up together with the ones above them: a town by county and town,
    // a village by all three.
    const std::string hsn = field("HSN"), town = field("TOWN"), vill = field("VILL"), lin = field("LIN");
    std::string text = LookupField(dm_.mpCodeAddr0, {"ID"}, {hsn}, "NAME") +
                       LookupField(dm_.mpCodeAddr1, {"KIND", "ID"}, {hsn, town}, "NAME");
    if (withEmptyVillage || !vill.empty())
        text += LookupField(dm_.mpCodeAddr2, {"KIND1", "KIND2", "ID"}, {hsn, town, vill}, "NAME");
    // Trimming here drops blanks around the place names before the neighbourhood and the address
    // are joined on.
    text = std::string(TrimText(text));
    // The text is CP950 up to this point, so the UTF-8 literal is converted before it is added.
    // Wrapped turns the whole into UTF-8 at the end.
    if (!lin.empty())
        text += lin + Utf8ToCp950("鄰");
    text += field("ADDR");
    return Wrapped(text, layout_.addressWrap);
}

// The household address looks the village up even when its code is empty; the communication
// address leaves it out in that case.
std::string TQRReceiptFamily::HouseholdAddress() const { return AddressText("", true); }

std::string TQRReceiptFamily::CommunicationAddress() const { return AddressText("COMU_", false); }

// Joins the parts as in "02", "111", "5" giving "02-111#5", without the "#" part if there is no
// extension. If the first two parts are both empty, an extension alone does not count and the
// undivided number in TEL_N is used.
std::string TQRReceiptFamily::TelephoneText() const {
    const std::string d1 = FieldUtf8(dm_.mpBasic, "TEL_D1");
    const std::string d2 = FieldUtf8(dm_.mpBasic, "TEL_D2");
    const std::string d3 = FieldUtf8(dm_.mpBasic, "TEL_D3");
    if (!(d1 + d2).empty())
        return d1 + "-" + d2 + (d3.empty() ? "" : "#" + d3);
    return FieldUtf8(dm_.mpBasic, "TEL_N");
}

// The flag for a separation under the tax law wins if both are set. With neither flag the result
// is empty and the memo line stays blank.
std::string TQRReceiptFamily::SeparationNote() const {
    if (TrimmedField(dm_.mpBasic, "FLG_LAW_SEPARATE") == "Y")
        return "夫妻分居，屬所得稅法規定得各自辦理申報及計算稅額者";
    if (TrimmedField(dm_.mpBasic, "FLG_YN_SEPARATE") == "Y")
        return layout_.separateNote;
    return {};
}

// Copies the dependants into mpDepntSort, adds the sort key and sorts. The detail band calls this
// each time it prints, so the list is closed and reopened before any row is added.
void TQRReceiptFamily::SortDependants() {
    mpDepntSort.Close();
    mpDepntSort.Open();
    TMemoryParsing& depnt = dm_.mpDepnt;
    if (depnt.GetRecordCount() > 0) {
        // mpDepnt belongs to the data module and the loop moves its cursor, so the position is
        // kept and put back afterwards.
        const int saved = depnt.GetRecNo();
        // The count comes from kDepntFormat, which lacks the added Sort field. Only fields that
        // mpDepnt has are read from it.
        const int count = static_cast<int>(kDepntFormat.fields.size());
        for (int n = 0; n < depnt.GetRecordCount(); ++n) {
            depnt.MoveTo(n);
            mpDepntSort.Append();
            for (int i = 0; i < count; ++i) {
                const std::string name(kDepntFormat.fields[size_t(i)].name);
                mpDepntSort.SetFieldAsString(name, depnt.GetFieldAsString(name));
            }
            // With descending order, title "A" with key 12 goes ahead of "1" with key 10.
            mpDepntSort.SetFieldAsString("Sort", TitleSortOrder(TrimmedField(depnt, "TITLE")));
            mpDepntSort.Post();
        }
        // The bounds check covers a saved position that is not on a record, such as a negative
        // one.
        if (saved >= 0 && saved < depnt.GetRecordCount())
            depnt.MoveTo(saved);
    }
    mpDepntSort.Sort();
}

void TQRReceiptFamily::AddDetailBand(double height) {
    TQRBand& band = AddBand(TQRBandType::Detail, "QRBand3", height);
    const QFont font = ReceiptFont(9);
    auto line = [&](const char* name, double top, double left, const char* caption, double width) {
        band.AddLabel(std::string("cap") + name, {left, top, width, 5}, font, caption);
    };
    line("Name", 0, 0, "納稅義務人姓名：", 30);
    band.Add<TQRImage>("imgTaxPayer", QRectF(30, 0, 60, 5));
    line("Idn", 0, 100, "身分證字號：", 24);
    TQRLabel& idn = band.AddLabel("labIDN", {124, 0, 40, 5}, font);
    line("Tel", 6, 0, "聯絡電話：", 30);
    TQRLabel& tel = band.AddLabel("labTel", {30, 6, 60, 5}, font);
    line("Rent", 6, 100, "房屋是否為承租:", 30);
    TQRLabel& rent = band.AddLabel("labRent", {130, 6, 20, 5}, font);
    line("Addr", 12, 0, "戶籍地址：", 30);
    TQRLabel& addr = band.AddLabel("labAddr", {30, 12, 160, 5}, font);
    line("ComuAddr", 18, 0, "通訊處/住居所地址：", 30);
    TQRLabel& comu = band.AddLabel("labComuAddr", {30, 18, 160, 5}, font);
    line("Memo", 24, 0, "備註：", 30);
    TQRLabel& memo = band.AddLabel("labMemo", {30, 24, 160, 5}, font);
    // Addresses and the memo can be longer than one line, so these three labels wrap and stretch.
    for (TQRLabel* label : {&addr, &comu, &memo}) {
        label->WordWrap = true;
        label->AutoStretch = true;
    }
    // Starts a printing pass by putting the shared state back before the persons and income bands
    // use it. The handler holds references to labels, so it relies on those staying valid while
    // further labels are added.
    band.BeforePrint = [this, &idn, &tel, &rent, &addr, &comu, &memo](TQRBand& sender, bool&) {
        personsStage_ = TPersonsStage::Taxpayer;
        RowIndex = 0;
        // The picture is found by name, so this must match the name given when it was added above.
        // static_cast does not check the type of the item.
        auto* picture = static_cast<TQRImage*>(sender.FindItem("imgTaxPayer"));
        DrawPersonName(dm_, dm_.mpBasic.GetFieldAsString("IDN"), TrimmedField(dm_.mpBasic, "TAX_PAYER"),
                       *picture, ReceiptFont(9));
        // The income rows add to these sums as they print. Without the clearing, a second pass
        // would start from the sums of the first.
        RunningTotals.fill(Currency());
        SortDependants();
        SetText(&idn, FieldUtf8(dm_.mpBasic, "IDN"));
        SetText(&tel, TelephoneText());
        SetText(&rent, YNToYesNoText(TrimmedField(dm_.mpBasic, "RENT")));
        SetText(&addr, HouseholdAddress());
        SetText(&comu, CommunicationAddress());
        SetText(&memo, SeparationNote());
    };
}

// ---- persons ----

void TQRReceiptFamily::AddPersonsBands() {
    const std::vector<double> widths{40, 25, 30, 20, 20, 20, 35};
    TQRBand& heading = AddBand(TQRBandType::SubDetail, "QRSubDetail8", 13);
    // The heading takes the first lines of the band and the column captions start at 7, so the 13
    // high band ends level with the first data row.
    heading.AddLabel("labPersons", {0, 1, Width, 5}, ReceiptFont(10, true),
                     "★納稅義務人暨扶養親屬個人基本資料：");
    AddRow(heading, "colPersons", 7, widths,
           {"姓名", "稱謂(關係)", "身分證字號", "出生年", "在學", "同居", "免稅額"}, ReceiptFont(9), true);

    // One band prints the taxpayer, the spouse and the dependants in turn, with personsStage_
    // telling which comes next. AddRowBand does not fit here because the first two rows come from
    // mpBasic and not from a list.
    TQRBand& rows = AddBand(TQRBandType::SubDetail, "qrbDepnt", RowHeight);
    auto cells = AddRow(rows, "depnt", 0, widths, {}, ReceiptFont(9), true);
    AlignAmounts(cells, {6});
    rows.Add<TQRImage>("imgDepnt", QRectF(1, 0.5, widths[0] - 2, RowHeight - 1));
    // A row is due as long as the stage has not reached the dependants. After that RowIndex is
    // compared with the sorted list, so a household without dependants ends here at once.
    rows.NeedData = [this] {
        return personsStage_ != TPersonsStage::Dependants || RowIndex < mpDepntSort.GetRecordCount();
    };
    rows.BeforePrint = [this, cells](TQRBand& sender, bool&) {
        auto& picture = *static_cast<TQRImage*>(sender.FindItem("imgDepnt"));
        picture.Clear();
        // Fills a row for any of the three stages. idn, fallback and year arrive as CP950, while
        // title, school, resident and exemption are already UTF-8.
        auto fill = [&](const std::string& title, const std::string& idn, const std::string& fallback,
                        const std::string& year, const std::string& school, const std::string& resident,
                        const std::string& exemption) {
            DrawPersonName(dm_, idn, fallback, picture, ReceiptFont(9));
            const std::string texts[] = {
                title, Cp950ToUtf8(TrimText(idn)), Cp950ToUtf8(year), school, resident, exemption};
            // Cell 0 is skipped since the name is drawn into the picture lying over it; the six
            // texts go to cells 1 to 6.
            for (size_t i = 0; i < std::size(texts); ++i)
                SetText(cells[i + 1], texts[i]);
        };
        // Works out the exemption for the taxpayer and the spouse from the birth text: an age of
        // 71 gives 127500, an age of 70 gives 85000. Dependants use the stored EXEMP amount
        // instead.
        auto exemption = [](const std::string& birth) {
            return Amount(AgeFromROCYear(birth) > 70 ? 127500 : 85000);
        };
        TMemoryParsing& basic = dm_.mpBasic;
        switch (personsStage_) {
        case TPersonsStage::Taxpayer:
            fill("本人", basic.GetFieldAsString("IDN"), TrimmedField(basic, "TAX_PAYER"),
                 TrimmedField(basic, "BIRTH"), "-", "-", exemption(TrimmedField(basic, "BIRTH")));
            // The next stage is set only after this row is filled. An empty SPOUS_IDN skips the
            // spouse's row altogether.
            personsStage_ =
                TrimmedField(basic, "SPOUS_IDN").empty() ? TPersonsStage::Dependants : TPersonsStage::Spouse;
            RowIndex = 0;
            break;
        case TPersonsStage::Spouse:
            fill("配偶", basic.GetFieldAsString("SPOUS_IDN"), TrimmedField(basic, "SPOUS"),
                 TrimmedField(basic, "SPOUS_BIRTH"), "-", "-", exemption(TrimmedField(basic, "SPOUS_BIRTH")));
            // From here on RowIndex counts dependants, so it has to start at 0 for the first
            // sorted record.
            personsStage_ = TPersonsStage::Dependants;
            RowIndex = 0;
            break;
        case TPersonsStage::Dependants: {
            mpDepntSort.MoveTo(RowIndex);
            // The stored title is a code; its name is looked up and converted here because fill
            // takes the title as UTF-8.
            const std::string title = Cp950ToUtf8(
                LookupField(dm_.mpCodeDepntTtl, {"ID"}, {TrimmedField(mpDepntSort, "TITLE")}, "NAME"));
            fill(std::string(TrimText(title)), mpDepntSort.GetFieldAsString("IDN"),
                 TrimmedField(mpDepntSort, "NM"), TrimmedField(mpDepntSort, "YR"),
                 YNToYesNoText(TrimmedField(mpDepntSort, "SCHL")),
                 YNToYesNoText(TrimmedField(mpDepntSort, "RESD")), Amount(FieldAmount(mpDepntSort, "EXEMP")));
            ++RowIndex;
            break;
        }
        }
    };
}

// ---- income ----

void TQRReceiptFamily::AddIncomeBands() {
    const std::vector<double> widths{22, 22, 24, 24, 18, 20, 20, 20, 20};
    TQRBand& head = AddBand(TQRBandType::SubDetail, "QRSubDetail2", 20);
    // This row closes the persons table above: 155 is the width of its first six columns, which
    // puts the total under the exemption column.
    auto total = AddRow(head, "totExemp", 0, {155, 35}, {kTotalCaption}, ReceiptFont(9), true);
    AlignAmounts(total, {1});
    head.AddLabel("labIncome", {0, 8, Width, 5}, ReceiptFont(10, true),
                  "★納稅義務人暨扶養親屬所得資料※依所得類別分類列出※");
    AddRow(head, "colIncome", 14, widths,
           {"所得人", "所得類別", "格式代號", "所得發生 處所名稱", "統一編號", "收入總額", "必要費用及成本",
            "所得總額", "扣繳稅額"},
           ReceiptFont(8), true);
    // Prints the exemption total from the calculated record and sets RowIndex back, as the persons
    // band leaves it at the number of dependants.
    head.BeforePrint = [this, total](TQRBand&, bool&) {
        SetText(total[1], Amount(FieldAmount(dm_.mpTestCalc, "t2")));
        RowIndex = 0;
    };

    // The handler below keeps a reference to this list and reads whatever record AddListRowBand
    // has moved it to.
    TMemoryParsing& incom = dm_.mpIncom;
    AddRowBand("qrbIncm", RowHeight, incom, [this, widths, &incom](TQRBand& rows) -> TRowFill {
        auto cells = AddRow(rows, "incm", 0, widths, {}, ReceiptFont(8), true);
        AlignAmounts(cells, {5, 6, 7, 8});
        auto* image = &rows.Add<TQRImage>("imgIncm", QRectF(1, 0.5, widths[0] - 2, RowHeight - 1));
        return [this, &incom, cells, image] {
            const std::string idn = incom.GetFieldAsString("IDN");
            const std::string kind = TrimmedField(incom, "INCM_CODE0");
            const std::string item = TrimmedField(incom, "INCM_CODE1");
            auto& picture = *image;
            picture.Clear();
            DrawPersonName(
                dm_, idn, TrimText(LookupField(dm_.mpAllDepnts, {"IDN"}, {std::string(TrimText(idn))}, "NM")),
                picture, ReceiptFont(8));
            // The income kind is looked up by its own code, but the item needs kind and item
            // together. Both names are broken up to fit their narrow columns.
            SetText(cells[1],
                    Wrapped(std::string(TrimText(LookupField(dm_.mpCodeIncom0, {"KIND"}, {kind}, "NAME"))),
                            layout_.incomeKindWrap));
            SetText(cells[2], Wrapped(std::string(TrimText(LookupField(dm_.mpCodeIncom1, {"KIND", "ID"},
                                                                       {kind, item}, "NAME"))),
                                      layout_.incomeItemWrap));
            SetText(cells[3], Wrapped(TrimmedField(incom, "LOSN"), 12));
            SetText(cells[4], FieldUtf8(incom, "BAN"));
            const Currency revenue = FieldAmount(incom, "RVNU_AMT"), cost = FieldAmount(incom, "COST");
            const Currency amount = FieldAmount(incom, "INCM_AMT"), withheld = FieldAmount(incom, "WH_TAX");
            SetText(cells[5], Amount(revenue));
            SetText(cells[6], Amount(cost));
            // Each printed row adds its amounts here, so the totals band has to come after the
            // rows.
            RunningTotals[0] += revenue;
            RunningTotals[1] += cost;
            // Kind "3" with item "19" or "20" is a deduction from income and shows a minus sign,
            // but the withheld tax turns negative for item "19" alone. An item "20" row with
            // income 1000 and tax 50 thus changes the sums by -1000 and +50.
            const bool lessIncome = kind == "3" && (item == "19" || item == "20");
            const bool lessWithheld = kind == "3" && item == "19";
            SetText(cells[7], (lessIncome ? "-" : "") + Amount(amount));
            RunningTotals[2] += lessIncome ? -amount : amount;
            SetText(cells[8], (lessWithheld ? "-" : "") + Amount(withheld));
            RunningTotals[3] += lessWithheld ? -withheld : withheld;
        };
    });

    TQRBand& totals = AddBand(TQRBandType::SubDetail, "QRSubDetail4", 34);
    // The caption cell is 110 wide, the sum of the first five income columns, so the four totals
    // stand under their amounts.
    auto sums = AddRow(totals, "totIncome", 0, {110, 20, 20, 20, 20}, {kTotalCaption}, ReceiptFont(8), true);
    AlignAmounts(sums, {1, 2, 3, 4});
    TQRLabel& note = totals.AddLabel("labDividendNote", {0, 7, Width, 12}, ReceiptFont(8),
                                     "＊「54E股利憑單營利所得（股利或盈餘）減項」之股利總額減項及可扣抵稅額減"
                                     "項最多只能扣除「54C股利憑單」 "
                                     "　的值；「54J營利所得扣繳暨免扣繳憑單("
                                     "86年度或以前年度之股利或盈餘減項）」股利總額最多只能扣除「54各 "
                                     "　類所得扣(免)繳憑單(86年度或以前年度之股利或盈餘)」的值");
    note.WordWrap = true;
    note.AutoStretch = true;
    totals.AddLabel("labDeductions", {0, 21, Width, 5}, ReceiptFont(10, true), "★扣除額：");
    AddRow(totals, "colDeduct", 27, {150, 40}, {"扣除種類", "扣除額"}, ReceiptFont(9), true);
    // Revenue and cost come from the printed rows, while income and withheld tax come from the
    // calculated records. RowIndex is zeroed for the salary rows, the next list to print.
    totals.BeforePrint = [this, sums](TQRBand&, bool&) {
        SetText(sums[1], Amount(RunningTotals[0]));
        SetText(sums[2], Amount(RunningTotals[1]));
        SetText(sums[3], Amount(FieldAmount(dm_.mpTestCalc, "t1")));
        SetText(sums[4], Amount(FieldAmount(dm_.mpCalcAll, "c4") + FieldAmount(dm_.mpCalcAll, "c5")));
        RowIndex = 0;
    };
}

// ---- deductions ----

void TQRReceiptFamily::BuildDeductionLists() { BuildDeductionLists(dm_, mpTmp, mpSavingTmp, mpPropTmp); }

// Fills the salary, savings and property lists from the data module. The parameters hide the
// members of the same names, so the work is done on the lists passed in.
void TQRReceiptFamily::BuildDeductionLists(TdmZVRMain& dm, TMemoryParsing& mpTmp, TMemoryParsing& mpSavingTmp,
                                           TMemoryParsing& mpPropTmp) {
    // The lists are emptied first so that building them again for another pass does not double the
    // rows.
    for (TMemoryParsing* set : {&mpTmp, &mpSavingTmp, &mpPropTmp})
        set->ClearRecords();
    const Currency prop = FieldAmount(dm.mpDeductTotal, "PROP");
    // The code compares this with "D" and "E". Under "E" the taxpayer gets the separately taxed
    // person's share, under "D" the spouse does; other values make no such split.
    const std::string way = TrimmedField(dm.mpTestCalc, "CALC_TP");
    TMemoryParsing& basic = dm.mpBasic;
    const std::string payer = TrimmedField(basic, "IDN"), spouse = TrimmedField(basic, "SPOUS_IDN");
    const Currency zero;
    auto addProp = [&](const std::string& idn, const std::string& nm, Currency loss, Currency income,
                       Currency sum3, int order, const std::string& type) {
        mpPropTmp.Append();
        mpPropTmp.SetFieldAsString("idn", idn);
        mpPropTmp.SetFieldAsString("nm", nm);
        PutAmount(mpPropTmp, "sum1", loss);
        PutAmount(mpPropTmp, "sum2", income);
        PutAmount(mpPropTmp, "sum3", sum3);
        PutAmount(mpPropTmp, "OrderColumn", Currency::FromUnits(order));
        // The type texts are UTF-8 literals, but the other strings in the record are CP950, so
        // this one is converted to match.
        mpPropTmp.SetFieldAsString("TypeName", Utf8ToCp950(type));
        mpPropTmp.Post();
    };
    if (prop > zero) {
        // Under "E" the taxpayer's own share counts; under "D" it is the household deduction less
        // the spouse's share, never below zero. With a household figure of 100 and a spouse's
        // share of 30 that gives 70, and with a share of 120 it gives 0.
        const Currency own = FieldAmount(basic, "PAYER_DEP_PROP");
        const Currency other = MaxCurr(prop - FieldAmount(basic, "SPOUS_DEP_PROP"), zero);
        const Currency sum3 = way == "E" ? own : way == "D" ? other : prop;
        // The separately taxed person comes first: the taxpayer has order 2 under "D" and 1
        // otherwise, and the spouse's row below takes the other number.
        addProp(payer, TrimmedField(basic, "TAX_PAYER"), FieldAmount(basic, "PAYER_PROC_AMT"),
                FieldAmount(basic, "PAYER_PROC_INCM"), sum3, way == "D" ? 2 : 1,
                way == "E"   ? kPropTypeOwn
                : way == "D" ? kPropTypeOther
                             : " ");
    }
    // The spouse gets a row only with a loss or an income from property. The taxpayer's row needs
    // nothing more than a household deduction above zero.
    if (!spouse.empty() && prop > zero &&
        (FieldAmount(basic, "SPOUS_PROC_AMT") > zero || FieldAmount(basic, "SPOUS_PROC_INCM") > zero)) {
        const Currency own = FieldAmount(basic, "SPOUS_DEP_PROP");
        const Currency other = MaxCurr(prop - FieldAmount(basic, "PAYER_DEP_PROP"), zero);
        // The mirror image of the taxpayer's choice. Without "D" or "E" the amount is zero,
        // because the taxpayer's row already carries the whole household figure.
        const Currency sum3 = way == "D" ? own : way == "E" ? other : zero;
        addProp(spouse, TrimmedField(basic, "SPOUS"), FieldAmount(basic, "SPOUS_PROC_AMT"),
                FieldAmount(basic, "SPOUS_PROC_INCM"), sum3, way == "D" ? 1 : 2,
                way == "D"   ? kPropTypeOwn
                : way == "E" ? kPropTypeOther
                             : " ");
    }
    auto addTmp = [](TMemoryParsing& set, const std::string& idn, const std::string& nm, Currency sum1,
                     Currency sum2) {
        set.Append();
        set.SetFieldAsString("idn", idn);
        set.SetFieldAsString("nm", nm);
        PutAmount(set, "sum1", sum1);
        PutAmount(set, "sum2", sum2);
        set.Post();
    };
    // The savings limit of 270000 is for the whole household and is used up person by person.
    // Interest of 200000 and then 100000 gives deductions of 200000 and 70000, and a third person
    // with interest still gets a row, with 0. The order of mpAllDepnts therefore affects the
    // result.
    Currency allowance = Currency::FromUnits(270000);
    TMemoryParsing& persons = dm.mpAllDepnts;
    // The loop moves the cursor of a list shared through the data module, so its position is
    // restored at the end.
    const int saved = persons.GetRecNo();
    for (int i = 0; i < persons.GetRecordCount(); ++i) {
        persons.MoveTo(i);
        // Trimmed like payer and spouse above, so that the comparisons further down are not upset
        // by padding.
        const std::string idn = TrimmedField(persons, "IDN");
        const std::string nm = TrimmedField(persons, "NM");
        const Currency salary = GetSUM(dm.mpIncom, {"IDN", "INCM_CODE0"}, "INCM_AMT", {idn, "1"});
        // The salary deduction is the salary itself up to 128000: 100000 gives 100000 and 500000
        // gives 128000. People without salary get no row.
        if (salary > zero)
            addTmp(mpTmp, idn, nm, salary, MinCurr(salary, Currency::FromUnits(128000)));
        const Currency procIncome = FieldAmount(persons, "PROC_INCM"),
                       propAmt = FieldAmount(persons, "PROP_AMT");
        // The taxpayer and the spouse already have their rows. The others get i + 3, which puts
        // them after orders 1 and 2 and keeps their sequence; the record at index 2 gets 5.
        if (idn != payer && idn != spouse && prop > zero && (procIncome > zero || propAmt > zero))
            addProp(idn, nm, propAmt, procIncome, zero, i + 3, " ");
        const Currency interest = GetSavingIncome(dm, idn);
        if (interest > zero) {
            Currency deduction = MinCurr(interest, allowance);
            // The separately taxed person's deduction comes from the calculated record and not
            // from what is left of the limit. It is still taken off the limit, which stops at
            // zero, so people later in the list have less to draw on.
            if (way == "D" && !spouse.empty() && idn == spouse)
                deduction = FieldAmount(dm.mpTestCalc, "d5");
            else if (way == "E" && idn == payer)
                deduction = FieldAmount(dm.mpTestCalc, "e5");
            addTmp(mpSavingTmp, idn, nm, interest, deduction);
            allowance = MaxCurr(allowance - deduction, zero);
        }
    }
    if (saved >= 0 && saved < persons.GetRecordCount())
        persons.MoveTo(saved);
    // Sort goes by the sort fields the list was given. The constructor sets OrderColumn on the
    // report's own list; a caller that passes another list has to do the same.
    mpPropTmp.Sort();
}

void TQRReceiptFamily::AddDeductionBands() {
    // The handlers capture this alias by reference. That binds them to the data module itself, so
    // they still work after this method has returned.
    TdmZVRMain& dm = dm_;
    const QFont font = ReceiptFont(9);
    auto amountLine = [&](TQRBand& band, const char* name, double top, const char* caption) {
        auto cells = AddRow(band, name, top, {150, 40}, {caption}, font, true);
        AlignAmounts(cells, {1});
        return cells;
    };
    TQRBand& general = AddBand(TQRBandType::SubDetail, "QRSubDetail5", 2 * RowHeight);
    auto common = amountLine(general, "common", 0, "1.一般扣除額");
    auto salaryLine = amountLine(general, "salary", RowHeight, "2.薪資所得特別扣除額");
    general.BeforePrint = [&dm, common, salaryLine](TQRBand&, bool&) {
        SetText(common[1], Amount(FieldAmount(dm.mpDeductTotal, "COMMON")));
        SetText(salaryLine[1], Amount(FieldAmount(dm.mpDeductTotal, "INCOM")));
    };
    // The row bands below read the lists built here, so this has to happen before they are asked
    // for their first row.
    general.AfterPrint = [this](TQRBand&, bool) { BuildDeductionLists(); };

    const std::vector<double> personWidths{60, 65, 65};
    // Makes a band with a name picture and two amounts, for both the salary and the savings list.
    // The outer captures by reference are used just while the band is built; the returned fill
    // function keeps copies, apart from the reference to the list, which is a member.
    auto nameRow = [&](const char* band, const char* prefix, TMemoryParsing& list, std::vector<double> widths,
                       std::function<void(const std::vector<TQRLabel*>&)> fill) {
        AddRowBand(band, RowHeight, list, [&, prefix, widths, fill](TQRBand& rows) -> TRowFill {
            auto cells = AddRow(rows, prefix, 0, widths, {}, font, true);
            AlignAmounts(cells, {1, 2});
            auto* picture = &rows.Add<TQRImage>(std::string("img") + prefix,
                                                QRectF(1, 0.5, widths[0] - 2, RowHeight - 1));
            return [this, &list, cells, picture, fill] {
                picture->Clear();
                DrawPersonName(dm_, list.GetFieldAsString("idn"), TrimmedField(list, "nm"), *picture,
                               ReceiptFont(9));
                fill(cells);
            };
        });
    };
    nameRow("QRSubDetail6", "salary", mpTmp, personWidths, [this](const std::vector<TQRLabel*>& cells) {
        SetText(cells[1], Amount(FieldAmount(mpTmp, "sum1")));
        SetText(cells[2], Amount(FieldAmount(mpTmp, "sum2")));
    });

    TQRBand& property = AddBand(TQRBandType::SubDetail, "QRSubDetail18", 2 * RowHeight);
    auto propLine =
        AddRow(property, "prop", 0, {110, 40, 40}, {"3.財產交易損失扣除額", "全戶可扣除額"}, font, true);
    AlignAmounts(propLine, {2});
    AddRow(property, "colProp", RowHeight, {40, 40, 35, 35, 40},
           {"", "姓名", "財產交易 損失", "全年財產 交易所得", ""}, font, true);
    // Zeroes RowIndex, which the salary rows have left at their record count, before the property
    // rows start.
    property.BeforePrint = [this, propLine](TQRBand&, bool&) {
        SetText(propLine[2], Amount(FieldAmount(dm_.mpDeductTotal, "PROP")));
        RowIndex = 0;
    };
    {
        // The last two widths, 15 and 25, share the 40 wide last column of the heading.
        const std::vector<double> widths{40, 40, 35, 35, 15, 25};
        AddRowBand(layout_.propertyRowsBand, 2 * RowHeight, mpPropTmp, [&](TQRBand& rows) -> TRowFill {
            auto cells = AddRow(rows, "propRow", 0, widths, {}, font, true);
            AlignAmounts(cells, {2, 3, 5});
            // AddRow makes cells one row high, but the type text and the deduction caption take
            // two lines, so the cells are raised to the height of the band.
            for (TQRLabel* cell : cells)
                cell->Bounds.setHeight(2 * RowHeight);
            // In this table the name is in the second column, from x = 40 to 80, as the first
            // holds the type.
            auto* picture = &rows.Add<TQRImage>("imgProp", QRectF(41, 0.5, 38, RowHeight - 1));
            return [this, cells, picture] {
                {
                    picture->Clear();
                    const std::string idn = mpPropTmp.GetFieldAsString("idn");
                    DrawPersonName(dm_, idn, TrimmedField(mpPropTmp, "nm"), *picture, ReceiptFont(9));
                    std::string type = FieldUtf8(mpPropTmp, "TypeName");
                    std::replace(type.begin(), type.end(), '\r', '\n');
                    SetText(cells[0], type);
                    SetText(cells[2], Amount(FieldAmount(mpPropTmp, "sum1")));
                    SetText(cells[3], Amount(FieldAmount(mpPropTmp, "sum2")));
                    const std::string way = TrimmedField(dm_.mpTestCalc, "CALC_TP");
                    const std::string trimmed(TrimText(idn));
                    // An empty idn must not match an empty SPOUS_IDN, or a row without an idn
                    // would pass for the spouse.
                    const bool couple =
                        trimmed == TrimmedField(dm_.mpBasic, "IDN") ||
                        (!trimmed.empty() && trimmed == TrimmedField(dm_.mpBasic, "SPOUS_IDN"));
                    // The personal share means something only when one of the couple is taxed
                    // separately. In other cases, and for dependants, the last two cells stay
                    // empty.
                    const bool shown = couple && (way == "D" || way == "E");
                    SetText(cells[4], shown ? "可扣\n除額" : "");
                    SetText(cells[5], shown ? Amount(FieldAmount(mpPropTmp, "sum3")) : "");
                }
            };
        });
    }

    TQRBand& saving = AddBand(TQRBandType::SubDetail, "QRSubDetail16", 2 * RowHeight);
    auto savingLine = amountLine(saving, "saving", 0, "4.儲蓄投資特別扣除額(註)");
    AddRow(saving, "colSaving", RowHeight, personWidths, {"姓名", "全年利息所得 總額", "儲蓄投資扣除額"},
           font, true);
    // The rows that follow start again from the first record, so the index left by the property
    // rows is cleared.
    saving.BeforePrint = [this, savingLine](TQRBand&, bool&) {
        SetText(savingLine[1], Amount(FieldAmount(dm_.mpDeductTotal, "SAVING")));
        RowIndex = 0;
    };
    nameRow("QRSubDetail17", "savingRow", mpSavingTmp, personWidths,
            [this](const std::vector<TQRLabel*>& cells) {
                SetText(cells[1], Amount(FieldAmount(mpSavingTmp, "sum1")));
                SetText(cells[2], Amount(FieldAmount(mpSavingTmp, "sum2")));
            });

    TQRBand& rest = AddBand(TQRBandType::SubDetail, "QRSubDetail7", 4 * RowHeight + 16);
    auto disab = amountLine(rest, "disab", 0, "5.身心障礙特別扣除額");
    auto edu = amountLine(rest, "edu", RowHeight, "6.教育學費特別扣除額");
    auto child = amountLine(rest, "child", 2 * RowHeight, "7.幼兒學前特別扣除額");
    auto totalLine = amountLine(rest, "deductTotal", 3 * RowHeight, kTotalCaption);
    rest.AddLabel("capNote", {0, 4 * RowHeight + 1, 10, 5}, font, "註：");
    TQRLabel& note = rest.AddLabel("labNote", {10, 4 * RowHeight + 1, Width - 10, 14}, ReceiptFont(8),
                                   layout_.deductionNote);
    note.WordWrap = true;
    note.AutoStretch = true;
    rest.BeforePrint = [&dm, disab, edu, child, totalLine](TQRBand&, bool&) {
        SetText(disab[1], Amount(FieldAmount(dm.mpDeductTotal, "DISAB")));
        SetText(edu[1], Amount(FieldAmount(dm.mpDeductTotal, "EDU")));
        SetText(child[1], Amount(FieldAmount(dm.mpDeductTotal, "CHILD_DED")));
        SetText(totalLine[1], Amount(FieldAmount(dm.mpDeductTotal, "TOTAL")));
    };
    // The basic tax rows come next and use the same RowIndex and the same total slots. The income
    // sums have been printed by now, so this is the place to clear them.
    rest.AfterPrint = [this](TQRBand&, bool) {
        RowIndex = 0;
        RunningTotals.fill(Currency());
    };

    // The itemised deductions, two halves side by side.
    const auto halves = ItemisedDeductions(layout_);
    constexpr double ItemHeight = 9;
    // The height is 12 for the headings, ten item heights and 6 spare, 108 in all. Nine are item
    // rows and the tenth makes room for the total line.
    TQRBand& itemised = AddBand(TQRBandType::SubDetail, "QRSubDetail14", 12 + 10 * ItemHeight + 6);
    itemised.AddLabel("labItemised", {0, 0, Width, 5}, ReceiptFont(10, true), "★列舉扣除額明細：");
    const QFont small = ReceiptFont(7);
    const std::vector<double> half{40, 18, 18, 19};
    for (int side = 0; side < 2; ++side) {
        // Each half is 95 wide, the sum of 40, 18, 18 and 19, so the second one starts where the
        // first ends.
        const double x0 = side * 95.0;
        const std::vector<TItemisedDeduction>& items = halves[size_t(side)];
        std::vector<std::string> heads{"項目", "實際發生金額", "可扣除金額", "稽徵機關 審核欄位"};
        double x = x0;
        for (size_t c = 0; c < half.size(); ++c) {
            auto& label = itemised.AddLabel("itemHead" + std::to_string(side) + std::to_string(c),
                                            {x, 6, half[c], 6}, small, heads[c]);
            label.Frame = frAll;
            label.WordWrap = true;
            x += half[c];
        }
        for (size_t r = 0; r < items.size(); ++r) {
            const double top = 12 + double(r) * ItemHeight;
            // Lines up with the four columns: the empty names are the caption and the column left
            // blank on the receipt, the other two are record fields.
            const std::string fields[] = {"", items[r].actual, items[r].allowed, ""};
            x = x0;
            for (size_t c = 0; c < half.size(); ++c) {
                auto& label = itemised.AddLabel(
                    "item" + std::to_string(side) + "_" + std::to_string(r) + "_" + std::to_string(c),
                    {x, top, half[c], ItemHeight}, small, c == 0 ? items[r].caption : "");
                label.Frame = frAll;
                label.WordWrap = true;
                if (!fields[c].empty()) {
                    label.Alignment = Qt::AlignRight | Qt::AlignVCenter;
                    // The field name is copied into the handler, because the fields array is gone
                    // by the time the label prints.
                    label.OnPrint = [&dm, field = fields[c]](TQRLabel&, std::string& value) {
                        value = Amount(FieldAmount(dm.mpDeductCalcDetail, field));
                    };
                }
                x += half[c];
            }
        }
    }
    // Stands at 12 + 9 * 9 + 1 = 94, just below the ninth row of the left half.
    itemised.AddLabel("capTotalS", {0, 12 + 9 * ItemHeight + 1, 58, 5}, font, "可扣除金額合計：");
    itemised.AddLabel("labTotalS", {58, 12 + 9 * ItemHeight + 1, 18, 5}, font).OnPrint =
        [&dm](TQRLabel&, std::string& value) {
            value = Amount(FieldAmount(dm.mpDeductCalcDetail, "TotalS"));
        };
}

// ---- basic tax ----

void TQRReceiptFamily::AddBasicTaxBands() {
    const std::vector<double> widths{22, 26, 28, 18, 22, 22, 22, 30};
    TQRBand& head = AddBand(TQRBandType::SubDetail, "QRSubDetail11", 13);
    head.AddLabel("labBasic", {0, 1, Width, 5}, ReceiptFont(10, true), "★基本稅額申報內容");
    AddRow(head, "colBasic", 7, widths,
           {"所得人姓名", "所得項目", "類別", "統一編號", "收入總額", "必要費用及成本", "所得額", "備註"},
           ReceiptFont(8), true);

    TMemoryParsing& items = dm_.mpBasicImcom;
    // Follows the pattern of the income rows, with its own code tables and with the totals
    // starting from zero after the deduction bands.
    AddRowBand(layout_.basicRowsBand, RowHeight, items, [this, widths, &items](TQRBand& rows) -> TRowFill {
        auto cells = AddRow(rows, "basic", 0, widths, {}, ReceiptFont(8), true);
        AlignAmounts(cells, {4, 5, 6});
        auto* picture = &rows.Add<TQRImage>("imgBasic", QRectF(1, 0.5, widths[0] - 2, RowHeight - 1));
        return [this, &items, cells, picture] {
            {
                const std::string idn = items.GetFieldAsString("IDN");
                const std::string kind = TrimmedField(items, "INCM_CODE0");
                const std::string item = TrimmedField(items, "INCM_CODE1");
                picture->Clear();
                DrawPersonName(
                    dm_, idn,
                    TrimText(LookupField(dm_.mpAllDepnts, {"IDN"}, {std::string(TrimText(idn))}, "NM")),
                    *picture, ReceiptFont(8));
                SetText(cells[1], Wrapped(std::string(TrimText(
                                              LookupField(dm_.mpCodeBasicIncom0, {"KIND"}, {kind}, "NAME"))),
                                          layout_.basicKindWrap));
                SetText(cells[2], Wrapped(std::string(TrimText(LookupField(
                                              dm_.mpCodeBasicIncom1, {"KIND", "ID"}, {kind, item}, "NAME"))),
                                          18));
                SetText(cells[3], FieldUtf8(items, "BAN"));
                const Currency revenue = FieldAmount(items, "RVNU_AMT"), cost = FieldAmount(items, "COST");
                const Currency amount = FieldAmount(items, "INCM_AMT");
                SetText(cells[4], FormatAmountComma(revenue));
                SetText(cells[5], FormatAmountComma(cost));
                RunningTotals[0] += revenue;
                RunningTotals[1] += cost;
                // Kind "5" counts as a deduction: its amount prints with a minus sign and is taken
                // off the sum.
                SetText(cells[6], (kind == "5" ? "-" : "") + FormatAmountComma(amount));
                RunningTotals[2] += kind == "5" ? -amount : amount;
                const std::string memo = TrimmedField(items, "MEMO");
                std::string remark;
                // The meaning of MEMO depends on the kind. For "2" it is a code for the valuation
                // method, and an unknown code leaves the cell empty. For "4" it is a date of seven
                // digits, so "0951231" becomes 095年12月31日, and a shorter text prints as it stands.
                // For other kinds it is free text, wrapped at 14.
                if (kind == "2")
                    remark = memo == "1" ? "個別辨認法" : memo == "2" ? "加權平均法" : "";
                else if (kind == "4")
                    remark = memo.size() >= 7 ? memo.substr(0, 3) + "年" + memo.substr(3, 2) + "月" +
                                                    memo.substr(5, 2) + "日"
                                              : Cp950ToUtf8(memo);
                else
                    remark = Wrapped(memo, 14);
                SetText(cells[7], remark);
            }
        };
    });

    TQRBand& totals = AddBand(TQRBandType::SubDetail, layout_.basicTotalsBand, RowHeight);
    // The caption cell is 94 wide, the sum of the first four columns, so the totals stand under
    // their amounts.
    auto sums = AddRow(totals, "totBasic", 0, {94, 22, 22, 22, 30}, {kTotalCaption}, ReceiptFont(8), true);
    AlignAmounts(sums, {1, 2, 3});
    totals.BeforePrint = [this, sums](TQRBand&, bool&) {
        const bool any = dm_.mpBasicImcom.GetRecordCount() > 0;
        // Without any basic tax items the amounts are left blank and the last cell says that
        // nothing was declared, unless the layout asks for the totals in every case.
        if (any || layout_.basicTotalsAlways) {
            SetText(sums[1], Amount(RunningTotals[0]));
            SetText(sums[2], Amount(RunningTotals[1]));
            // The income total is worked out from two calculated records, BASE_INCOM less t4, and
            // not from the rows printed above.
            SetText(sums[3], Amount(FieldAmount(dm_.mpBasicImcomTot, "BASE_INCOM") -
                                    FieldAmount(dm_.mpTestCalc, "t4")));
            SetText(sums[4], "");
        } else {
            for (int i = 1; i <= 3; ++i)
                SetText(sums[size_t(i)], "");
            SetText(sums[4], "無申報資料");
        }
        // Leaves RowIndex at zero for a list band that may be added after this one.
        RowIndex = 0;
    };
}

// ---- payment ----

std::string GeneralPaymentManner(const std::string& bankTp) {
    // Translates the codes "1", "2" and "3"; another code gives an empty text, which leaves the
    // cell blank.
    if (bankTp == "1")
        return "現金";
    if (bankTp == "2")
        return "票據";
    if (bankTp == "3")
        return "ATM 繳稅";
    return {};
}

std::string TQRReceiptFamily::InstitutionName(const std::string& bankTp, const std::string& bankKind,
                                              const std::string& bankId, const std::string& fallback) {
    // A failed load is logged and does not stop the receipt. The lookup then works with what
    // mpCodeBank holds, and the fallback below covers a name that is not found.
    try {
        dm_.LoadBankTable(bankTp);
    } catch (const std::exception& e) {
        AppendActionLog(e.what());
    }
    const std::string name(
        TrimText(LookupField(dm_.mpCodeBank, {"BANK_TP", "BANK_KIND", "BANK_ID"}, {bankTp, bankKind, bankId}, "NAME")));
    // Both the name and the fallback are CP950, so the one conversion serves either.
    return Cp950ToUtf8(name.empty() ? fallback : name);
}

// Splits the code into three characters for the institution and up to four for the branch:
// "1234567" gives "123" and "4567", while "12" gives "12" and an empty branch. The whole code is
// passed as the fallback, so it prints when no name is found.
std::string TQRReceiptFamily::InstitutionOfCode(const std::string& bankTp, const std::string& code) {
    return InstitutionName(bankTp, code.substr(0, std::min<size_t>(3, code.size())),
                           code.size() > 3 ? code.substr(3, 4) : "", code);
}
