/*
 * Lays out all bands once in the constructor and fills them while the report prints. A table of
 * sections is turned into a header band and a row band for each group code. Before printing,
 * groups_ is rebuilt from mpReport. Each row band then asks groups_ whether its group has another
 * record, takes it, and moves mpReport to it, so the fields read afterwards belong to that row.
 * The deduction group also shares two sums and a flag: its header clears the sums, its rows add to
 * them and its total band prints them, so these three must keep that order.
 */
#include "barcode2d/QRRpt2DList.h"

#include "barcode2d/BarcodeReportFrame.h"
#include "helpers/Cp950.h"
#include "helpers/ZVREnvironment.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "printing/FormLayout.h"
#include "printing/PersonNames.h"
#include "printing/PrintSettings.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <vector>

namespace {

QFont Ming(int points, bool bold = false) {
    QFont font = ProgramFont(QStringLiteral("細明體"), points);
    font.setBold(bold);
    return font;
}

QFont AmountFont() { return ProgramFont(QStringLiteral("新細明體"), 9); }

constexpr double NameWidth = 28;
constexpr double RowImageHeight = 5;

// The page number of the report engine as the set prints it: on both sides
// one less on paper and one more in the PDF file.
std::string ShownPageNumber(const std::string& engineNumber) {
    // For engine page "3" on both sides this gives 2 on paper and 4 in the PDF file; without
    // DuplexPrint it stays 3.
    int number = TextToIntDef0(engineNumber);
    if (DuplexPrint)
        number += MakePDF ? 1 : -1;
    return std::to_string(number);
}

} // namespace

TQRRpt2DList::TQRRpt2DList(TdmZVRMain& dm) : dm_(dm) {
    Name = "QRRpt2DList";
    ReportTitle = "應檢送各項證明文件單據申報表";
    Font = Ming(9);
    BeforePrint = [this] { QuickRepBeforePrint(); };
    // The counter is only raised here, never reset; the mailing cover raises the same one.
    OnStartPage = [] { ++ReportPageNo; };
    BuildPageHeader();
    TQRBand& memo = AddBand(TQRBandType::SubDetail, "QRSubDetail1", 8);
    QRMemo1 = &memo.Add<TQRMemo>("QRMemo1", QRectF(0, 1, BarcodePageWidth, 6), Ming(12));
    using C = TDocListSection::TCell;
    const double X = NameWidth; // the item column after the name
    // A cell gives its label, field, wrap column, left edge, width and whether it is an amount.
    // Groups without a name column have no image and start their text at 0. The order of the
    // table, not the code, is the order in which the bands are added: 8 comes before 6, and 9
    // comes first.
    const std::vector<TDocListSection> groups = {
        {'9', "QRSubDetail22", "<夫妻分居>", {{"項目", 0}, {"檢附證明文件", 80}}, "QRSubDetail21", nullptr,
         {C{"QRLabel44", "Item1", 40, 0, 78, false}, C{"QRLabel47", "DocList", 72, 80, 110, false}}},
        {'0', "QRSubDetail2", "<免稅額項目>", {{"姓名", 0}, {"項目", X}, {"免稅額", 56}, {"檢附證明文件", 84}},
         "QRSubDetail3", "ImgC1",
         {C{"qrlC2", "Item1", 14, X, 26, false}, C{"qrlC3", "Item2", 0, 56, 24, true},
          C{"qrlC4", "DocList", 72, 84, 106, false}}},
        {'1', "QRSubDetail6", "<所得額項目>",
         {{"姓名", 0}, {"項目", X}, {"收入總額", 72}, {"必要費用及成本", 96}, {"檢附證明文件", 122}},
         "QRSubDetail7", "ImgE1",
         {C{"qrlE2", "Item1", 24, X, 42, false}, C{"qrlE3", "Item2", 0, 70, 24, true},
          C{"qrlE4", "Item3", 0, 96, 24, true}, C{"qrlE5", "DocList", 50, 122, 68, false}}},
        {'2', "QRSubDetail10", "<所得額項目>",
         {{"姓名", 0}, {"項目", X}, {"收入總額", 72}, {"扣繳稅額", 98}, {"檢附證明文件", 122}},
         "QRSubDetail11", "ImgG1",
         {C{"qrlG2", "Item1", 24, X, 42, false}, C{"qrlG3", "Item2", 0, 70, 24, true},
          C{"qrlG4", "Item3", 0, 96, 24, true}, C{"qrlG5", "DocList", 50, 122, 68, false}}},
        {'3', "QRSubDetail4", "<扣除額項目>",
         {{"姓名", 0}, {"項目", X}, {"實際發生金額", 70}, {"可扣除金額", 98}, {"檢附證明文件", 122}},
         "QRSubDetail5", "ImgD1",
         {C{"qrlD2", "Item1", 24, X, 42, false}, C{"qrlD3", "Item2", 0, 70, 24, true},
          C{"qrlD4", "Item3", 0, 96, 24, true}, C{"qrlD5", "DocList", 50, 122, 68, false}}},
        {'4', "QRSubDetail8", "<抵減項目>", {{"項目", 0}, {"本年抵減稅額", 80}, {"檢附證明文件", 108}},
         "QRSubDetail9", nullptr,
         {C{"qrlF1", "Item0", 36, 0, 76, false}, C{"qrlF2", "Item1", 0, 78, 26, true},
          C{"qrlF3", "DocList", 66, 108, 82, false}}},
        {'5', "QRSubDetail16", "<基本稅額>",
         {{"姓名", 0},
          {"項目", X},
          {"收入總額/ 可扣除稅額", 68},
          {"必要費用及成本", 90},
          {"所得額", 114},
          {"檢附證明文件", 136}},
         "QRSubDetail17", "ImgH1",
         {C{"qrlH2", "Item1", 22, X, 38, false}, C{"qrlH3", "Item2", 0, 66, 22, true},
          C{"qrlH4", "Item3", 0, 66, 22, true}, C{"qrlH6", "Item4", 0, 90, 22, true},
          C{"qrlH5", "DocList", 46, 136, 54, false}}},
        {'8', "QRSubDetail19", "", {}, "QRSubDetail20", nullptr, {}},
        {'6', "QRSubDetail14", "<一般繳稅>", {{"項目", 0}, {"繳納稅額", 80}, {"檢附證明文件", 108}},
         "QRSubDetail15", nullptr,
         {C{"qrlJ1", "Item0", 0, 0, 76, false}, C{"qrlJ2", "Item1", 0, 78, 26, true},
          C{"qrlJ3", "DocList", 66, 108, 82, false}}},
    };
    // The table ends with the constructor, so AddGroup has to copy into its handlers whatever they
    // need at print time.
    for (const TDocListSection& group : groups)
        AddGroup(group);
    AddBand(TQRBandType::SubDetail, "QRSubDetail18", 2 * ScreenPixel);
}

void TQRRpt2DList::BuildPageHeader() {
    TQRBand& header = AddBand(TQRBandType::PageHeader, "QRBand2", 30);
    AddText(header, "QRLabel280", {0, 0, 16, 5}, Ming(9), "列印日期:");
    header.Add<TQRSysData>("QRLabel281", QRectF(16, 0, 50, 5), Ming(9), TQRSysData::DateTime);
    // The office name is read when the label prints, because unit_ is still empty while the header
    // is being built and is filled by QuickRepBeforePrint.
    AddText(header, "LbUnitname", {100, 0, 90, 5}, Ming(9), {}, Qt::AlignRight).OnPrint =
        [this](TQRLabel&, std::string& value) { value = Cp950ToUtf8(unit_[0]); };
    // The caption is emptied as the label prints, so the text given here does not reach the page.
    header.AddLabel("labVer", {0, 5, 30, 5}, Ming(9), "（測試版）").OnPrint = [](TQRLabel&, std::string& value) {
        value.clear();
    };
    AddText(header, "labVersion", {150, 5, 40, 5}, Ming(9), {}, Qt::AlignRight).OnPrint =
        [this](TQRLabel&, std::string& value) { value = GetVersionText(dm_.verMain) + "版"; };
    AddText(header, "QRLabel1", {0, 10, BarcodePageWidth, 7}, Ming(16, true), "105年度綜合所得稅電子結算〔二維條碼〕申報書",
            Qt::AlignHCenter);
    AddText(header, "QRLabel2", {0, 17, BarcodePageWidth, 7}, Ming(16, true), "應檢送各項證明文件單據申報表",
            Qt::AlignHCenter);
    AddText(header, "QRLabel3", {150, 24, 5, 5}, Ming(9), "第");
    auto& page = header.Add<TQRSysData>("QRSysData1", QRectF(155, 24, 10, 5), Ming(9), TQRSysData::PageNumber);
    page.Alignment = Qt::AlignHCenter;
    page.OnPrint = [](TQRLabel&, std::string& value) { value = ShownPageNumber(value); };
    AddText(header, "QRLabel4", {165, 24, 5, 5}, Ming(9), "頁");
    AddText(header, "QRLabel5", {172, 24, 5, 5}, Ming(9), "共");
    // The total is read at print time, so ReportPageTotal has to be set before the first header
    // prints.
    AddText(header, "QRSysData2", {177, 24, 8, 5}, Ming(9), {}, Qt::AlignHCenter).OnPrint =
        [](TQRLabel&, std::string& value) { value = std::to_string(ReportPageTotal); };
    AddText(header, "QRLabel6", {185, 24, 5, 5}, Ming(9), "頁");
    AddHorLine(header, 0, 29.5, BarcodePageWidth);
}

// Everything a run consumes is set up again here, so the same report object can be printed more
// than once. groups_ must be built before any band asks for rows, and mpReport is put back on its
// first record only when it has one.
void TQRRpt2DList::QuickRepBeforePrint() {
    unit_ = GetTaxUnit(dm_, "000000" + TaxOfficeCode);
    DeductRowsPrinted = false;
    DeductActualSum = DeductAllowedSum = Currency();
    groups_.Build(dm_.mpReport);
    if (dm_.mpReport.GetRecordCount() > 0)
        dm_.mpReport.First();
}

// Adds the header and row bands of one group. The deduction group, code '3', differs throughout:
// it has notes above its caption, its own row filling and a total band after its rows.
void TQRRpt2DList::AddGroup(const TDocListSection& group) {
    const char code = group.code;
    const bool deduction = code == '3';
    // The notes of the deduction group push the caption down to 25, the column headings to 31 and
    // the rule to 36.5, which needs a height of 37. In the other groups the same parts stand at 0,
    // 6 and 11.5, within 12.
    TQRBand& header = AddBand(TQRBandType::SubDetail, group.headerBand, deduction ? 37 : 12);
    double top = 0;
    if (deduction) {
        auto& note = AddWrappedText(header, "labShowLst", {0, 0, BarcodePageWidth, 4}, Ming(9));
        note.OnPrint = [this](TQRLabel&, std::string& value) { value = StandardDeductionListNote(dm_); };
        AddWrappedText(header, "QRLabel31", {0, 8.5, BarcodePageWidth, 16}, Ming(9),
                       "＊如與利用網際網路下載或臨櫃查詢之綜合所得稅結算申報扣除額資料參考清單上之 "
                       "　金額不符，或申報之扣除項目於參考清單各扣除額資料欄項中未列示，惟合於所得 "
                       "　稅法規定者，應檢附其捐贈收據、繳費單據、稽徵機關核發災損證明及身心障礙手 "
                       "　冊影本。");
        top = 25;
    }
    // Group '8' has an empty caption and no columns, so it gets neither heading nor rule.
    if (*group.caption)
        AddText(header, "QRLabelGroup", {0, top, 60, 5}, Ming(10, true), group.caption);
    for (const auto& [caption, x] : group.columns)
        AddWrappedText(header, "QRLabelColumn", {x, top + 6, 26, 5}, Ming(9), caption);
    if (!group.columns.empty())
        AddHorLine(header, 0, top + 11.5, BarcodePageWidth);
    // The heading appears only when the group has records. The deduction sums start from zero
    // here, before the first row of the group adds to them.
    header.BeforePrint = [this, code, deduction](TQRBand&, bool& print) {
        print = groups_.Has(code);
        if (deduction)
            DeductActualSum = DeductAllowedSum = Currency();
    };

    TQRBand& rows = AddBand(TQRBandType::SubDetail, group.rowBand, 6);
    TQRImage* image = group.image ? &rows.Add<TQRImage>(group.image, QRectF(0, 0.5, NameWidth - 1, RowImageHeight)) : nullptr;
    // FillDeductionRow draws into this image and changes its size, so it is kept as a member; the
    // images of other groups live only in their row handler.
    if (deduction)
        ImgD1 = image;
    // The labels are paired with copies of their cells, so the row handler does not depend on the
    // section table.
    std::vector<std::pair<TQRLabel*, TDocListSection::TCell>> cells;
    for (const TDocListSection::TCell& cell : group.cells) {
        // The basic tax's two amounts stand one over the other with a rule between them.
        const double y = std::string(cell.label) == "qrlH4" ? 6.5 : 0.5;
        TQRLabel& label = AddWrappedText(rows, cell.label, {cell.x, y, cell.width, 5}, cell.amount ? AmountFont() : Ming(9));
        label.Alignment = cell.amount ? Qt::AlignRight : Qt::AlignLeft;
        // Labels are also filed by name, so that FillDeductionRow can find its own; a renamed qrlD
        // label would make at() throw there.
        labels_[cell.label] = &label;
        cells.emplace_back(&label, cell);
    }
    // Two amounts share one column here: the first from 0.5 to 5.5, the rule at 6, the second from
    // 6.5 to 11.5. This fills the 12 of the doubled row.
    if (code == '5') {
        rows.Height = 12;
        AddHorLine(rows, 66, 6, 22, 0.1);
    }
    // This only asks for a further record; the record itself is taken in BeforePrint. The two must
    // stay paired, one taken for each row granted.
    rows.NeedData = [this, code] { return groups_.HasNext(code); };
    rows.BeforePrint = [this, code, image, cells](TQRBand& band, bool&) {
        TMemoryParsing& report = dm_.mpReport;
        // Moving mpReport comes first, since all the field reads below, including those in
        // FillDeductionRow, use its current record.
        report.MoveTo(groups_.TakeNext(code));
        if (code == '3') {
            FillDeductionRow(band);
            return;
        }
        // Item0 goes into the name image where there is one. Groups '4' and '6' have no image and
        // print Item0 as an ordinary text cell.
        if (image)
            DrawPersonName(dm_, TrimmedField(report, "IDN"), TrimmedField(report, "Item0"), *image, Ming(9));
        for (const auto& [label, cell] : cells)
            label->Caption = DocListField(report, cell.field, cell.wrap);
    };
    if (code == '8') {
        // Securities income is listed no more: its rows are passed over.
        for (TQRBand* band : {&header, &rows})
            band->Enabled = false;
    }
    // The total band is added directly behind the deduction rows, before the next group's bands.
    if (deduction)
        AddDeductionTotal();
}

// Fills a deduction row from the record on which mpReport already stands. Unlike the other groups
// it may show several names, adds the amounts up and can leave out the documents.
void TQRRpt2DList::FillDeductionRow(TQRBand& band) {
    TMemoryParsing& report = dm_.mpReport;
    // The same image serves all rows, so the previous row's names are cleared first.
    ImgD1->Clear();
    const std::string names = TrimmedField(report, "Item0");
    double namesHeight = RowImageHeight;
    // Item0 holding "dis" is drawn as a list of names, whose height may exceed the usual 5;
    // otherwise it is a single person's name.
    if (names.find("dis") == std::string::npos)
        DrawPersonName(dm_, TrimmedField(report, "IDN"), names, *ImgD1, Ming(9));
    else
        namesHeight = std::max(namesHeight, ListedNamesHeight(DrawListedNames(*ImgD1, names, Ming(9), true)));
    // The row is as tall as its names.
    ImgD1->Bounds.setHeight(namesHeight);
    // The canvas must follow the new bounds. Both heights are set on each row, so a row after a
    // tall one shrinks again: names 14 high give a band of 15, a single name gives 6.
    ImgD1->Canvas().size = ImgD1->Bounds.size();
    band.Height = namesHeight + 1;
    // The unwrapped text is kept for the test of the item below, because the wrapped caption may
    // contain inserted blanks.
    const std::string item = DocListField(report, "Item1");
    labels_.at("qrlD2")->Caption = DocListField(report, "Item1", 24);
    const std::string actual = DocListField(report, "Item2");
    const std::string allowed = DocListField(report, "Item3");
    labels_.at("qrlD3")->Caption = actual;
    labels_.at("qrlD4")->Caption = allowed;
    // The sums are taken from the printed texts, so the total agrees with the rows above it. A
    // text that yields no amount is printed but adds nothing.
    if (const auto amount = PrintedAmount(actual))
        DeductActualSum += *amount;
    if (const auto amount = PrintedAmount(allowed))
        DeductAllowedSum += *amount;
    // Under the standard deduction the documents are left blank, except for items that keep them.
    // The item and its amounts are printed and added either way.
    const bool hidden = StandardDeductionApplied(dm_) && !KeepsDocumentsUnderStandardDeduction(item);
    labels_.at("qrlD5")->Caption = hidden ? std::string() : DocListField(report, "DocList", 50);
    DeductRowsPrinted = true;
}

// Adds the total band, whose amounts stand at the same left edges and widths as the two amount
// columns of the rows, 70 and 96.
void TQRRpt2DList::AddDeductionTotal() {
    TQRBand& band = AddBand(TQRBandType::SubDetail, "QRSubDetail12", 7);
    AddHorLine(band, 0, 0.3, BarcodePageWidth);
    AddText(band, "QRLabel12", {NameWidth, 1, 30, 5}, Ming(9), "合         計");
    // The digits are only a placeholder; BeforePrint replaces them with the sums.
    auto& actual = AddText(band, "qrlDeduct1", {70, 1, 24, 5}, AmountFont(), "99,999,999,999", Qt::AlignRight);
    auto& allowed = AddText(band, "qrlDeduct2", {96, 1, 24, 5}, AmountFont(), "99,999,999,999", Qt::AlignRight);
    band.BeforePrint = [this, &actual, &allowed](TQRBand&, bool& print) {
        // The flag is set by the first deduction row and cleared only at the start of a run, so a
        // return without deductions gets no total line.
        print = DeductRowsPrinted;
        actual.Caption = FormatAmount(DeductActualSum);
        allowed.Caption = FormatAmount(DeductAllowedSum);
    };
}
