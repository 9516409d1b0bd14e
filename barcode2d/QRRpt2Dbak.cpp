// The frame of the return pages: the work lists, the page header, the
// title band with the identity block and the symbols, the section helpers
// and the work lists' filling. The sections themselves are in
// QRRpt2DbakDeductions.cpp, QRRpt2DbakIncome.cpp and QRRpt2DbakPayment.cpp.
#include "barcode2d/QRRpt2Dbak.h"

#include "barcode2d/QRRpt2DbakLayout.h"
#include "helpers/Big5Text.h"
#include "helpers/Cp950.h"
#include "helpers/ZVREnvironment.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "printing/ComputationBlocks.h"
#include "printing/FormTexts.h"
#include "printing/PersonNames.h"
#include "printing/PrintSettings.h"
#include "printing/ReceiptFamily.h"
#include "printing/ReferenceListBands.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ReturnFormats.h"
#include "returndata/ZVRDataModule.h"

#include <algorithm>
#include <vector>

namespace {

// The names as wide as the per-person lists keep them.
constexpr FieldDecl kTmpFields[] = {
    {"nm", 60, ftString, paLeft, ' ', -1, false, true, "姓名"},
    {"sum1", 11, ftString, paLeft, ' ', -1, false, true, "欄一"},
    {"sum2", 11, ftString, paLeft, ' ', -1, false, true, "欄二"},
    {"tp", 2, ftString, paLeft, ' ', -1, false, true, "種類"},
    {"idn", 10, ftString, paLeft, ' ', -1, false, true, "身分證字號"},
};
// The columns change meaning with the list being built. For disabled persons sum1 holds the
// identity number; for the itemised deductions nm and sum1 hold the LANDLORD_NM and LANDLORD_IDN
// fields, and sum2 holds LAND_NO.
constexpr RecordFormatDecl kTmpFormat{"Untitled", kTmpFields};

// Fourteen fields of the deduction records, as mpDeduct declares them.
const char* const kDedCopyNames[] = {"IDN",        "AMT",        "LANDLORD_NM", "LANDLORD_IDN", "LAND_HSN",
                                     "LAND_TOWN",  "LAND_VILL",  "LAND_ADD",    "LAND_NO",      "LAND_REG",
                                     "ISDOWNLOAD", "DEDUCT_AMT", "RENTSDATE",   "RENTEDATE"};

// Takes the declarations from kDeductFormat, so widths and types stay those of mpDeduct. The order
// is that of kDedCopyNames, and a name kDeductFormat lacks is silently left out. Both objects are
// static, so the format is built once and its field list outlives the call.
const RecordFormatDecl& DedCopyFormat() {
    static const std::vector<FieldDecl> fields = [] {
        std::vector<FieldDecl> chosen;
        for (const char* name : kDedCopyNames)
            for (const FieldDecl& field : kDeductFormat.fields)
                if (field.name == name)
                    chosen.push_back(field);
        return chosen;
    }();
    static const RecordFormatDecl format{"Untitled", fields};
    return format;
}

const char* const kFormTitle = "105年度綜合所得稅電子結算〔二維條碼〕申報書";

// Leaves the list open and empty, ready for Append, whatever it held before.
void Reopen(TMemoryParsing& set) {
    set.Close();
    set.Open();
    set.ClearRecords();
}

} // namespace

// ---- shared helpers of the sections ----

namespace rpt2dbak {

QFont Ming(int points, bool bold) {
    QFont font = ProgramFont(QStringLiteral("細明體"), points);
    font.setBold(bold);
    return font;
}

QFont Arial(int points) { return ProgramFont(QStringLiteral("Arial"), points); }

// A handler left on the label could replace the caption as it prints, so it is removed before the
// text is set.
void SetText(TQRLabel* label, std::string text) {
    label->OnPrint = nullptr;
    label->Caption = std::move(text);
}

// The wrap blanks are put in while the text is still CP950; the conversion to UTF-8 must come
// last.
std::string Wrapped(std::string_view cp950, int columns) {
    return Cp950ToUtf8(InsertWrapBlanks(std::string(TrimText(cp950)), columns));
}

std::string Amount(Currency value) { return FormatAmount(value); }

// Adds a framed cell at the current left edge and moves the edge on by its width, so the order of
// the calls is the order of the columns. Cells of 20 and 30 starting at 0 stand at 0 and 20 and
// leave the edge at 50.
TQRLabel& TCellRow::Cell(const std::string& name, double width, const std::string& caption, bool amount) {
    TQRLabel& label = band_.AddLabel(name, {x_, top_, width, height_}, amount ? Arial(9) : font_, caption);
    label.Frame = frAll;
    label.WordWrap = true;
    label.AutoStretch = true;
    label.Alignment = amount ? Qt::AlignRight : Qt::AlignLeft;
    x_ += width;
    return label;
}

TQRImage& TCellRow::Picture(const std::string& name, double width) {
    Cell(std::string(), width);
    // Cell has already moved the edge, so the width is taken off again. A picture 28 wide starting
    // at 10 leaves the edge at 38 and is drawn from 10.8, 26.4 wide, which keeps it inside the
    // frame.
    TQRImage& image = band_.Add<TQRImage>(name, QRectF(x_ - width + 0.8, top_ + 0.6, width - 1.6, 4.8));
    return image;
}

TQRLabel& AddHeading(TQRBand& band, const std::string& name, double top, const std::string& text) {
    return band.AddLabel(name, {0, top, PageWidth, 6}, Ming(10, true), text);
}

} // namespace rpt2dbak

using namespace rpt2dbak;

// The higher amount starts above 70: an age of 70 gives 85000, an age of 71 gives 127500.
int64_t PersonExemption(std::string_view birthYear) {
    return AgeFromROCYear(birthYear) > 70 ? 127500 : 85000;
}

// Job page 5 is shown as 4 on duplex paper, as 6 in a duplex PDF and as 5 when not duplex.
int PrintedPageNumber(int jobPageNumber, bool duplexPrint, bool makePDF) {
    if (duplexPrint && !makePDF)
        return jobPageNumber - 1;
    if (duplexPrint && makePDF)
        return jobPageNumber + 1;
    return jobPageNumber;
}

// Puts the year above month and day: "1050301" becomes "105", a line break and "0301". An empty
// date gives an empty text without a break.
std::string SplitROCDate(std::string_view date) {
    if (date.empty())
        return {};
    // The start of the second part is capped at the length, since substr throws when it starts
    // beyond the end. "10" therefore gives "10" and a break; anything after the seventh character
    // is dropped.
    return std::string(date.substr(0, 3)) + "\n" +
           std::string(date.substr(std::min<size_t>(3, date.size()), 4));
}

TQRRpt2Dbak::TQRRpt2Dbak(TdmZVRMain& dm, TPaymentSites sites)
    : mpTmp(kTmpFormat), mpPropTmp(PropertyListFormat()), mpSavingTmp(PersonAmountsFormat()),
      mpDedRent(DedCopyFormat()), mpDedBuy(DedCopyFormat()), dm_(dm),
      banks_([&dm](TMemoryParsing& sender) { dm.ExtractCodeStream(sender); }), sites_(std::move(sites)) {
    Name = "QRRpt2Dbak";
    ReportTitle = kFormTitle;
    Font = Arial(10);
    PrintIfEmpty = true;
    mpPropTmp.SetSortFields("OrderColumn");
    mpTmp.Open();
    // The tax office is looked up at the start of printing, not here, and the page header reads it
    // from TaxUnitInfo.
    BeforePrint = [this] { TaxUnitInfo = GetTaxUnit(dm_, "000000" + TaxOfficeCode); };
    OnStartPage = [] { ++ReportPageNo; };
    // The order of these calls is the order in which the bands are added. The title band has to
    // precede the persons bands, because its AfterPrint sets the state they start from.
    AddPageHeader();
    AddTitleBand();
    AddPersonsBands();
    AddDeductionLineBands();
    AddItemisedBands();
    AddRentAndLoanBands();
    AddIncomeBands();
    AddRentalExpenseBand();
    AddInvestmentBands();
    AddRehouseBands();
    AddMainlandBand();
    AddBasicTaxBands();
    AddCalcBlockBands(*this, dm, TCalcSheetKind::BarcodeReturn);
    AddPaymentSection();
}

// ---- page header ----

void TQRRpt2Dbak::AddPageHeader() {
    TQRBand& header = AddBand(TQRBandType::PageHeader, "QRBand2", 27);
    header.AddLabel("QRLabel3", {0, 0, PageWidth, 5}, Ming(8),
                    "裝訂線 附件請妥為裝訂於申報資料最後1頁後面，避免脫落");
    AddHorLine(header, 0, 5, PageWidth, 0.2);
    header.AddLabel("LbUnitname", {0, 6.5, 90, 5}, Ming(10)).OnPrint = [this](TQRLabel&, std::string& value) {
        value = Cp950ToUtf8(TrimText(TaxUnitInfo[0]));
    };
    header.AddLabel("QRLabel134", {120, 6.5, 18, 5}, Ming(9), "列印日期:");
    header.Add<TQRSysData>("QRLabel135", QRectF(138, 6.5, 52, 5), Arial(9), TQRSysData::DateTime);
    TQRLabel& title = header.AddLabel("QRLabel1", {0, 12, PageWidth, 8}, Ming(16, true), kFormTitle);
    title.Alignment = Qt::AlignHCenter;
    header.AddLabel("labVersion", {0, 21, 50, 5}, Ming(9)).OnPrint = [this](TQRLabel&, std::string& value) {
        value = GetVersionText(dm_.verMain) + "版";
    };
    header.AddLabel("QRLabel4", {140, 21, 5, 5}, Ming(9), "第");
    auto& page =
        header.Add<TQRSysData>("QRSysData1", QRectF(145, 21, 12, 5), Arial(9), TQRSysData::PageNumber);
    page.Alignment = Qt::AlignHCenter;
    page.OnPrint = [](TQRLabel&, std::string& value) {
        // The engine's number arrives as text and is replaced by the one shown for this kind of
        // output.
        value = std::to_string(PrintedPageNumber(TextToIntDef0(value), DuplexPrint, MakePDF));
    };
    header.AddLabel("QRLabel5", {157, 21, 5, 5}, Ming(9), "頁");
    header.AddLabel("QRLabel6", {168, 21, 5, 5}, Ming(9), "共");
    TQRLabel& total = header.AddLabel("QRSysData2", {173, 21, 12, 5}, Arial(9));
    total.Alignment = Qt::AlignHCenter;
    total.OnPrint = [](TQRLabel&, std::string& value) { value = std::to_string(ReportPageTotal); };
    header.AddLabel("QRLabel7", {185, 21, 5, 5}, Ming(9), "頁");
}

// ---- title band ----

void TQRRpt2Dbak::AddTitleBand() {
    // The band starts with height 0 and gets its real height at the end, once the parts have been
    // stacked: identity block, payment box, remarks, symbols, notes and the headings of the
    // persons table.
    TQRBand& band = AddBand(TQRBandType::Title, "QRBand3", 0);
    // The block only creates its labels here and hands back the function that fills them, which
    // BeforePrint calls later.
    const TRowFill fillIdentity = AddIdentityBlock(band);
    double top = AddPaymentBox(band, IdentityHeight + 1);
    top = AddRemarks(band, top + 1);
    // The symbols, each designed 325 × 236 screen pixels; the generation
    // scales each to that width with its aspect kept.
    const QRectF designed(0, top + 1, 325 * ScreenPixel, 236 * ScreenPixel);
    QRImage1 = &band.Add<TQRImage>("QRImage1", designed);
    // The second symbol is moved right until its right edge meets the page width.
    QRImage2 = &band.Add<TQRImage>("QRImage2", designed.translated(PageWidth - designed.width(), 0));
    // This is where the notes stand with symbols of the designed size. BeforePrint measures all
    // later moves from it.
    const double notesTop = designed.bottom() + 1;
    const QFont bold = Ming(9, true);
    // As wide as the note's blanks break it into its three lines.
    AddWrappedText(
        band, "QRLabel282", {0, notesTop, 165, 12}, bold,
        "一、上列條碼係供電腦讀取，『請儘量以雷射印表機列印』，並應避免缺漏、污損、模糊不清、扭曲變形 "
        "　　等情形。如因印表機列印申報書條碼模糊不清時，請將申報檔案存於磁片中，再攜磁片至就近稽徵機 "
        "　　關列印申報書。 ");
    AddWrappedText(band, "QRLabel280", {0, notesTop + 14, PageWidth, 8}, bold,
                   "二、本申報書不得塗改，如申報內容尚須更正，請修改檔案後重新列印申報書，以避免申報內容與條"
                   "碼不一致之情形。");
    const double headingTop = notesTop + 21;
    AddHeading(band, "QRLabel8", headingTop, "★納稅義務人本人、配偶暨扶養親屬個人基本資料及免稅額：");
    TCellRow captions(band, headingTop + 6, RowHeight, Ming(9));
    for (size_t i = 0; i < PersonColumns.size(); ++i)
        captions.Cell("capDepnt" + std::to_string(i), PersonColumns[i].width, PersonColumns[i].caption);
    band.Height = headingTop + 6 + RowHeight;

    // Fills the band and then fits it to the symbols, which may have been drawn taller or shorter
    // than designed.
    band.BeforePrint = [this, &band, fillIdentity, notesTop](TQRBand&, bool&) {
        fillIdentity();
        FillPaymentItems();
        // What follows the symbols stands below them as they were drawn.
        double bottom = 0;
        // A symbol may be held as a drawing or as a picture; one with neither is ignored. The
        // lower of the two sets the line, plus a gap of 2.
        for (const TQRImage* symbol : {QRImage1, QRImage2})
            if (!symbol->Drawing.IsEmpty() || !symbol->Picture.isNull())
                bottom = std::max(bottom, symbol->Bounds.bottom() + 2);
        if (bottom == 0) // no symbol: the designed room
            bottom = notesTop;
        // The shift is the difference from the earlier passes, so printing again does not move the
        // notes twice. With notesTop 100 and symbols ending at 118, bottom is 120 and the shift
        // 20; the next pass gives 120 - 100 - 20 = 0. If the symbols are then gone, it gives -20
        // and the notes return.
        const double shift = bottom - notesTop - notesShift_;
        if (shift != 0) {
            for (const auto& item : band.Items())
                if (item->Bounds.top() >= notesTop + notesShift_ - 0.01)
                    item->Bounds.translate(0, shift);
            band.Height += shift;
            notesShift_ += shift;
        }
    };
    // Sets the starting state for the persons table that follows: the taxpayer comes first, with
    // row index, column totals and both age counts at zero.
    band.AfterPrint = [this](TQRBand&, bool) {
        personsStage_ = TPersonsStage::Taxpayer;
        RowIndex = 0;
        ColumnTotal.fill(Currency());
        Under70Count = Over70Count = 0;
    };
}

// Creates the labels and returns a function holding pointers to them. The data is read only when
// that function runs, so each printing shows the current record of mpBasic.
TQRRpt2Dbak::TRowFill TQRRpt2Dbak::AddIdentityBlock(TQRBand& band) {
    const QFont font = Ming(10);
    auto caption = [&](const char* name, double left, double top, double width, const char* text) {
        band.AddLabel(name, {left, top, width, 5}, font, text);
    };
    auto value = [&](const char* name, double left, double top, double width) -> TQRLabel* {
        return &band.AddLabel(name, {left, top, width, 5}, font);
    };
    caption("QRLabel10", 0, 0, 22, "檔案編號：");
    TQRLabel* i1 = value("i1", 22, 0, 60);
    caption("QRLabel11", 100, 0, 26, "身分證字號：");
    TQRLabel* i5 = value("i5", 126, 0, 64);
    caption("QRLabel12", 0, 6, 34, "納稅義務人姓名：");
    TQRImage* name = &band.Add<TQRImage>("ImgNM1", QRectF(34, 6, 62, 5));
    caption("QRLabel13", 100, 6, 22, "聯絡電話：");
    TQRLabel* i6 = value("i6", 122, 6, 68);
    caption("QRLabel14", 0, 12, 22, "行動電話：");
    TQRLabel* mobile = value("QRLabel251", 22, 12, 74);
    caption("QRLabel15", 100, 12, 30, "電子郵件信箱：");
    TQRLabel* email = value("QRLabel325", 130, 12, 60);
    caption("QRLabel16", 0, 18, 22, "戶籍地址：");
    TQRLabel* i3 = value("i3", 22, 18, 168);
    caption("QRLabel17", 0, 24, 32, "通訊處/住居所：");
    TQRLabel* i4 = value("i4", 32, 24, 158);
    caption("QRLabel18", 0, 30, 32, "房屋是否為承租:");
    TQRLabel* rent = value("qrlRent", 32, 30, 20);
    return [this, i1, i5, name, i6, mobile, email, i3, i4, rent] {
        TMemoryParsing& basic = dm_.mpBasic;
        SetText(i1, TaxOfficeCode + TaxOfficeCtrlCode);
        SetText(i5, FieldUtf8(basic, "IDN"));
        DrawPersonName(dm_, basic.GetFieldAsString("IDN"), TrimmedField(basic, "TAX_PAYER"), *name, Ming(10));
        const std::string d3 = FieldUtf8(basic, "TEL_D3");
        // The extension is added only when present: "02", "1234" and "56" give "02-1234#56", and
        // without the last "02-1234". The dash is printed even if both parts are empty.
        SetText(i6,
                FieldUtf8(basic, "TEL_D1") + "-" + FieldUtf8(basic, "TEL_D2") + (d3.empty() ? "" : "#" + d3));
        SetText(mobile, FieldUtf8(basic, "TEL_N"));
        SetText(email, FieldUtf8(basic, "EMAIL"));
        SetText(i3, Cp950ToUtf8(RegisteredAddressParts(dm_).Joined()));
        SetText(i4, Cp950ToUtf8(MailingAddressParts(dm_).Joined()));
        SetText(rent, YNToYesNoText(TrimmedField(basic, "RENT")));
    };
}

// ---- section helpers ----

TQRBand& TQRRpt2Dbak::AddRowBand(const std::string& name, double height, TMemoryParsing& list,
                                 const std::function<TRowFill(TQRBand&)>& build) {
    // All row bands built this way count with the same RowIndex, so it has to be set back to 0
    // before each new list begins.
    return AddListRowBand(*this, name, height, list, RowIndex, build);
}

TQRBand& TQRRpt2Dbak::AddListSection(const std::string& name, double height, TMemoryParsing& list) {
    TQRBand& band = AddBand(TQRBandType::SubDetail, name, height);
    // The count is taken at print time, so the list must be filled before this band is reached.
    // The list is held by reference and has to live as long as the band.
    band.BeforePrint = [&list](TQRBand&, bool& printBand) { printBand = list.GetRecordCount() > 0; };
    return band;
}

// Row index and totals are shared by the sections, so a listing that skipped this would start in
// the middle and carry over the previous amounts.
void TQRRpt2Dbak::ResetListing() {
    RowIndex = 0;
    ColumnTotal.fill(Currency());
}

std::string TQRRpt2Dbak::PersonName(const std::string& idn) const {
    return std::string(TrimText(LookupField(dm_.mpAllDepnts, {"IDN"}, {std::string(TrimText(idn))}, "NM")));
}

std::string TQRRpt2Dbak::PlaceNames(const std::string& hsn, const std::string& town,
                                    const std::string& village) const {
    // Each level is looked up with the codes of the levels above it, so a town is matched within
    // its HSN code and a village within both. The names are joined without a separator, and an
    // empty one adds nothing.
    return std::string(TrimText(LookupField(dm_.mpCodeAddr0, {"ID"}, {hsn}, "NAME"))) +
           std::string(TrimText(LookupField(dm_.mpCodeAddr1, {"KIND", "ID"}, {hsn, town}, "NAME"))) +
           std::string(TrimText(
               LookupField(dm_.mpCodeAddr2, {"KIND1", "KIND2", "ID"}, {hsn, town, village}, "NAME")));
}

// ---- work lists ----

void TQRRpt2Dbak::BuildDeductionWorkSets() {
    // The lists are emptied first so that a second build does not add to the first. This also
    // discards whatever mpTmp held for another section.
    for (TMemoryParsing* set : {&mpTmp, &mpPropTmp, &mpSavingTmp})
        Reopen(*set);
    TQRReceiptFamily::BuildDeductionLists(dm_, mpTmp, mpSavingTmp, mpPropTmp);
}

void TQRRpt2Dbak::ListDisabledPersons() {
    // mpTmp is used again here, so the rows of the earlier list must have been printed by now.
    // RowIndex goes back to 0 with it.
    Reopen(mpTmp);
    RowIndex = 0;
    TMemoryParsing& persons = dm_.mpAllDepnts;
    TKeepRecNo keep(persons);
    for (int i = 0; i < persons.GetRecordCount(); ++i) {
        persons.MoveTo(i);
        // Only an exact "Y" puts a person on the list.
        if (TrimmedField(persons, "DEP_DISAB") != "Y")
            continue;
        mpTmp.Append();
        mpTmp.SetFieldAsString("nm", TrimmedField(persons, "NM"));
        mpTmp.SetFieldAsString("sum1", TrimmedField(persons, "IDN"));
        mpTmp.Post();
    }
}

void TQRRpt2Dbak::BuildItemisedWorkSets() {
    // Replaces the rows of mpTmp once more, so this must run after the disabled persons have been
    // printed and before the itemised bands are.
    for (TMemoryParsing* set : {&mpTmp, &mpDedRent, &mpDedBuy})
        Reopen(*set);
    TMemoryParsing& deduct = dm_.mpDeduct;
    TKeepRecNo keep(deduct);
    // These two amounts decide whether the detail lists are filled at all: with s6 at zero no
    // record of kind "7" is copied, with s5 at zero none of kind "6".
    const bool rent = FieldAmount(dm_.mpDeductCalcDetail, "s6") > Currency();
    const bool loan = FieldAmount(dm_.mpDeductCalcDetail, "s5") > Currency();
    for (int i = 0; i < deduct.GetRecordCount(); ++i) {
        deduct.MoveTo(i);
        const std::string kind = TrimmedField(deduct, "DED_TP");
        // Kinds 14 to 16 are listed only with a LAND_NO; the kind is stored in tp so the rows can
        // be told apart later.
        if ((kind == "14" || kind == "15" || kind == "16") && !TrimmedField(deduct, "LAND_NO").empty()) {
            mpTmp.Append();
            mpTmp.SetFieldAsString("tp", kind);
            mpTmp.SetFieldAsString("idn", deduct.GetFieldAsString("IDN"));
            mpTmp.SetFieldAsString("nm", deduct.GetFieldAsString("LANDLORD_NM"));
            mpTmp.SetFieldAsString("sum1", deduct.GetFieldAsString("LANDLORD_IDN"));
            mpTmp.SetFieldAsString("sum2", deduct.GetFieldAsString("LAND_NO"));
            mpTmp.Post();
        }
        // A record has one kind, so it reaches at most one of the lists: "7" goes to mpDedRent,
        // "6" to mpDedBuy, and kinds 14 to 16 get no copy. Records without a LANDLORD_NM are
        // passed over too.
        TMemoryParsing* copy = kind == "7" && rent ? &mpDedRent : kind == "6" && loan ? &mpDedBuy : nullptr;
        if (!copy || TrimmedField(deduct, "LANDLORD_NM").empty())
            continue;
        copy->Append();
        // The same name list defined the format of the copies, so each field is copied to its
        // namesake.
        for (const char* field : kDedCopyNames)
            copy->SetFieldAsString(field, deduct.GetFieldAsString(field));
        copy->Post();
    }
}
