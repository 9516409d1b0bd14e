/*
 * Lays out and fills a multi-section report whose bands are all created in the constructor and
 * whose values arrive later through print handlers. BeforePrint loads the tax unit and groups the
 * records of mpReport by section code; the handlers of a section then draw record numbers from
 * that grouping, move mpReport there and copy fields into labels. Bands print in the order they
 * were added, so the order of the AddSection calls is the order on paper. The handlers share
 * labels_, images_, the deduction sums and the walk state of the persons list, which makes the
 * reset steps before a run essential.
 */
#include "printing/QRRptList.h"

#include "helpers/Big5Text.h"
#include "helpers/Cp950.h"
#include "helpers/TextEncodings.h"
#include "helpers/VerCtrls.h"
#include "helpers/ZVREnvironment.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "printing/DocListRows.h"
#include "printing/PersonNames.h"
#include "printing/QRRptListTitle.h"
#include "recordmodel/DataParsing.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "returndata/CalcLookups.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <QString>

namespace {

// Same unit as all band coordinates here; the columns, rules and full-width labels below are laid
// out against this width.
constexpr double PageWidth = 190.0;

QFont Ming(int points, bool bold = false) {
    QFont font = ProgramFont(QStringLiteral("細明體"), points);
    font.setBold(bold);
    return font;
}

Currency Exemption(std::string_view birth) {
    // The comparison is strict: age 70 still gets 85000, age 71 gets 127500, which is 85000 plus
    // one half.
    return Currency::FromUnits(AgeFromROCYear(birth) > 70 ? 127500 : 85000);
}

} // namespace

namespace {
// ItemX is shared by the name image and the item column: the image is ItemX - 1 = 29 wide, so a
// gap of 1 stays before the text at 30.
constexpr double ItemX = 30, DocX = 120;
} // namespace

TQRRptList::TQRRptList(TdmZVRMain& dm) : dm_(dm) {
    ReportTitle = "應檢送各項證明文件單據申報表";
    Font = Ming(12);
    PrintIfEmpty = true;
    // These handlers capture this, so the report object must stay at its address for as long as it
    // can print.
    BeforePrint = [this] { QRRptListBeforePrint(); };
    AfterPrint = [this] { QuickRepAfterPrint(); };
    OnStartPage = [] { ++ReportPageNo; };
    BuildPageHeader();
    using C = TDocListSection::TCell;
    // An entry holds the section code, the header band with caption and column heads, the row
    // band, the name image or nullptr, and the cells. A cell lists label name, field of mpReport,
    // wrap value for DocListField, x, width and whether it is an amount, which aligns it right.
    // The codes are not in numeric order: '9' comes first and '6' last, and this sequence decides
    // the printed order.
    const std::vector<TDocListSection> sections = {
        {'9', "QRSubDetail22", "<夫妻分居>", {{"項目", 0}, {"檢附證明文件", 80}}, "QRSubDetail21", nullptr,
         {C{"QRLabel41", "Item1", 40, 0, 78, false}, C{"QRLabel47", "DocList", 72, 80, 110, false}}},
        {'0', "QRSubDetail2", "<免稅額項目>", {{"姓名", 0}, {"項目", ItemX}, {"免稅額", 60}, {"檢附證明文件", 90}},
         "QRSubDetail3", "ImgC1",
         {C{"qrlC2", "Item1", 14, ItemX, 30, false}, C{"qrlC3", "Item2", 0, 60, 26, true},
          C{"qrlC4", "DocList", 72, 90, 100, false}}},
        {'1', "QRSubDetail6", "<所得項目>",
         {{"姓名", 0}, {"項目", ItemX}, {"收入總額", 74}, {"必要費用及成本", 96}, {"檢附證明文件", DocX}},
         "QRSubDetail7", "ImgE1",
         {C{"qrlE2", "Item1", 22, ItemX, 42, false}, C{"qrlE3", "Item2", 0, 72, 22, true},
          C{"qrlE4", "Item3", 0, 96, 22, true}, C{"qrlE5", "DocList", 46, DocX, 70, false}}},
        {'2', "QRSubDetail10", "<所得項目>",
         {{"姓名", 0}, {"項目", ItemX}, {"收入總額", 74}, {"扣繳稅額", 98}, {"檢附證明文件", DocX}},
         "QRSubDetail11", "ImgG1",
         {C{"qrlG2", "Item1", 22, ItemX, 42, false}, C{"qrlG3", "Item2", 0, 72, 22, true},
          C{"qrlG4", "Item3", 0, 96, 22, true}, C{"qrlG5", "DocList", 46, DocX, 70, false}}},
        {'3', "QRSubDetail4", "<扣除項目>",
         {{"姓名", 0}, {"項目", ItemX}, {"實際金額", 64}, {"可扣除金額", 86}, {"檢附證明文件", 110}},
         "QRSubDetail5", "ImgD1",
         {C{"qrlD2", "Item1", 16, ItemX, 32, false}, C{"qrlD3", "Item2", 0, 62, 22, true},
          C{"qrlD4", "Item3", 0, 86, 22, true}, C{"qrlD5", "DocList", 52, 110, 80, false}}},
        {'4', "QRSubDetail1", "<抵減項目>", {{"項目", 0}, {"本年抵減稅額", 70}, {"檢附證明文件", 100}},
         "QRSubDetail9", nullptr,
         {C{"qrlF1", "Item0", 34, 0, 68, false}, C{"qrlF2", "Item1", 0, 70, 26, true},
          C{"qrlF3", "DocList", 64, 100, 90, false}}},
        {'5', "QRSubDetail16", "<基本稅額>",
         {{"姓名", 0},
          {"項目", ItemX},
          {"收入總額/ 可扣除稅額", 74},
          {"必要費用及成本", 96},
          {"所得額", 118},
          {"檢附證明文件", 140}},
         "QRSubDetail17", "ImgH1",
         {C{"qrlH2", "Item1", 22, ItemX, 42, false}, C{"qrlH3", "Item2", 0, 72, 22, true},
          C{"qrlH4", "Item3", 0, 96, 22, true}, C{"qrlH6", "Item4", 0, 118, 20, true},
          C{"qrlH5", "DocList", 46, 140, 50, false}}},
        {'8', "QRSubDetail25", "<證券交易所得>",
         {{"姓名", 0}, {"區分", ItemX}, {"類別", 50}, {"收入總額", 74}, {"必要費用及成本", 96}, {"檢附證明文件", DocX}},
         "QRSubDetail20", nullptr, {}},
        {'6', "QRSubDetail18", "<一般繳稅>", {{"項目", 0}, {"繳納稅額", 70}, {"檢附證明文件", 100}}, "QRSubDetail19",
         nullptr,
         {C{"qrlJ1", "Item0", 0, 0, 68, false}, C{"qrlJ2", "Item1", 0, 70, 26, true},
          C{"qrlJ3", "DocList", 64, 100, 90, false}}},
    };
    for (const TDocListSection& section : sections)
        AddSection(section);
    // Added after the sections so that the persons list closes the report.
    AddPersons();
}

void TQRRptList::BuildPageHeader() {
    TQRBand& header = AddBand(TQRBandType::PageHeader, "QRBand2", 30);
    header.AddLabel("QRLabel1", {0, 0, PageWidth, 7}, Ming(14, true), "105年度綜合所得稅電子結算〔網路〕申報")
        .Alignment = Qt::AlignHCenter;
    header.AddLabel("QRLabel2", {0, 8, PageWidth, 7}, Ming(14, true), "應檢送各項證明文件單據申報表").Alignment =
        Qt::AlignHCenter;
    header.AddLabel("labVer", {0, 0, 30, 5}, Ming(9)).OnPrint = [](TQRLabel&, std::string& value) { value.clear(); };
    header.AddLabel("labVersion", {160, 0, 30, 5}, Ming(9)).OnPrint = [this](TQRLabel&, std::string& value) {
        value = GetVersionText(dm_.verMain) + "版";
    };
    auto& way = header.AddLabel("QRLabel268", {0, 16, PageWidth, 5}, Ming(10));
    way.Alignment = Qt::AlignHCenter;
    way.OnPrint = [](TQRLabel&, std::string& value) {
        // With no text for the login mode the incoming value is left as it is, which is the empty
        // caption of this label.
        if (std::string text = LoginSelectText(LoginMode); !text.empty())
            value = text;
    };
    auto& page = header.Add<TQRSysData>("QRSysData1", QRectF(150, 22, 40, 5), Ming(10), TQRSysData::PageNumber);
    page.Alignment = Qt::AlignRight;
    page.OnPrint = [](TQRLabel&, std::string& value) {
        // The incoming text must be a number, since std::stoi throws otherwise. In mode "N" the
        // number is lowered by one, so an incoming "3" prints as page 2; the total is taken from
        // ReportPageTotal unchanged.
        int number = std::stoi(value);
        if (DocListMode == "N")
            --number;
        value = "第" + std::to_string(number) + "頁／" + "共" + std::to_string(ReportPageTotal) + "頁";
    };
    header.AddLabel("QRLabel40", {0, 22, 22, 5}, Ming(10), "檔案編號：");
    header.AddLabel("i1", {22, 22, 30, 5}, Ming(10)).OnPrint = [this](TQRLabel&, std::string& value) {
        // The file number is split over two labels: the first 11 characters go here and up to 6
        // more go into the bold label beside it.
        value = TrimmedField(dm_.mpUploadData, "PFN").substr(0, 11);
    };
    header.AddLabel("QRLabel50", {52, 22, 16, 5}, Ming(10, true)).OnPrint = [this](TQRLabel&, std::string& value) {
        const std::string pfn = TrimmedField(dm_.mpUploadData, "PFN");
        // The length test is needed because substr throws when the start lies beyond the end of
        // the string; a PFN of 11 characters or fewer leaves this label empty.
        value = pfn.size() > 11 ? pfn.substr(11, 6) : std::string();
    };
    header.AddLabel("LbUnitname", {70, 22, 80, 5}, Ming(10)).OnPrint = [this](TQRLabel&, std::string& value) {
        value = Cp950ToUtf8(unitInfo_[0]);
    };
    header.Add<TQRShape>("QRShape1", QRectF(0, 28.5, PageWidth, 0), TQRShape::HorLine);
}

// Puts the state of a run back to its start. DeductTotalsShown must be cleared here because
// FillDeductionRow only ever sets it; otherwise a second run without deduction rows would still
// print the totals band.
void TQRRptList::QRRptListBeforePrint() {
    DeductTotalsShown = false;
    {
        // PFN is read from the first upload record whatever record is current, and the guard's
        // scope ends before the grouping is built. An empty table skips First().
        TKeepRecNo keep(dm_.mpUploadData);
        if (dm_.mpUploadData.GetRecordCount() > 0)
            dm_.mpUploadData.First();
        unitInfo_ = GetTaxUnit(dm_, TrimmedField(dm_.mpUploadData, "PFN"));
    }
    groups_.Build(dm_.mpReport);
    personStep_ = TPersonStep::Taxpayer;
    dependant_ = 0;
}

// Rewinds the row cursors and the persons walk but leaves DeductTotalsShown and both sums alone,
// so their values can still be read after the run.
void TQRRptList::QuickRepAfterPrint() {
    groups_.Rewind();
    personStep_ = TPersonStep::Taxpayer;
    dependant_ = 0;
}

// Creates one header band and one row band for a section. The handlers outlive the constructor's
// local table, so they copy code, image and cells and must not capture the section reference
// itself.
void TQRRptList::AddSection(const TDocListSection& section) {
    const bool deduction = section.code == '3';
    const char code = section.code;
    // The deduction header carries two notes of heights 9 and 12 above its caption, so its content
    // starts at 21 and the band is 21 + 13 = 34 high.
    TQRBand& header = AddBand(TQRBandType::SubDetail, section.headerBand, deduction ? 34 : 13);
    double top = 0;
    if (deduction) {
        auto& show = header.AddLabel("labShowLst", {0, 0, PageWidth, 9}, Ming(9));
        show.WordWrap = true;
        show.OnPrint = [this](TQRLabel&, std::string& value) { value = StandardDeductionListNote(dm_); };
        auto& note = header.AddLabel(
            "QRLabel3", {0, 9, PageWidth, 12}, Ming(9, true),
            "＊如與利用網際網路下載或臨櫃查詢之綜合所得稅結算申報扣除額資料參考清單上 "
            "　之金額相符，且合於所得稅法規定者，可免檢附相關單據：如金額不符，或申報 "
            "　之扣除項目於參考清單各扣除額資料欄項中未列示，惟合於所得稅法規定者，應 "
            "　檢附其捐贈收據、繳費單據、稽徵機關核發災損證明及身心障礙手冊影本。");
        note.WordWrap = true;
        top = 21;
    }
    header.AddLabel("QRLabelSection", {0, top, 60, 6}, Ming(11, true), section.caption);
    for (const auto& [caption, x] : section.columns)
        header.AddLabel("QRLabelColumn", {x, top + 6.5, 40, 5}, Ming(9, true), caption);
    header.Add<TQRShape>("QRShapeColumns", QRectF(0, top + 12, PageWidth, 0), TQRShape::HorLine);
    // A section without records prints no heading. For '3' this is also where the sums restart, so
    // it has to run before the first deduction row.
    header.BeforePrint = [this, code](TQRBand&, bool& print) {
        print = groups_.Has(code);
        if (code == '3')
            DeductActualSum = DeductAllowedSum = Currency();
    };

    TQRBand& rows = AddBand(TQRBandType::SubDetail, section.rowBand, 6);
    TQRImage* image = section.image ? &rows.Add<TQRImage>(section.image, QRectF(0, 0.5, ItemX - 1, 5)) : nullptr;
    if (image)
        images_[section.image] = image;
    std::vector<std::pair<TQRLabel*, TDocListSection::TCell>> cells;
    for (const TDocListSection::TCell& cell : section.cells) {
        TQRLabel& label = rows.AddLabel(cell.label, {cell.x, 0.5, cell.width, 5}, Ming(9));
        label.WordWrap = true;
        label.AutoStretch = true;
        label.Alignment = cell.amount ? Qt::AlignRight : Qt::AlignLeft;
        // Registered by name because FillDeductionRow fetches its labels with at(), which throws
        // for an unknown name; renaming a label in the table means renaming it there too.
        labels_[cell.label] = &label;
        cells.emplace_back(&label, cell);
    }
    if (deduction) {
        auto& count = rows.AddLabel("qrlbTP67Count", {0, 6, ItemX - 1, 5}, Ming(8));
        labels_["qrlbTP67Count"] = &count;
    }
    // NeedData just asks whether a record is left; the cursor advances in BeforePrint through
    // TakeNext. The two must alternate, or the section would skip rows or never end.
    rows.NeedData = [this, code] { return groups_.HasNext(code); };
    rows.BeforePrint = [this, code, image, cells](TQRBand&, bool& print) {
        TMemoryParsing& report = dm_.mpReport;
        // The record is taken before anything can suppress the row, so a row that is not printed
        // is still consumed and the loop moves on.
        report.MoveTo(groups_.TakeNext(code));
        // Deduction rows need their own rules, and the early return keeps the generic loop below
        // from overwriting those captions, for instance a document text that was blanked on
        // purpose.
        if (code == '3') {
            FillDeductionRow(print);
            return;
        }
        if (image)
            DrawPersonName(dm_, TrimmedField(report, "IDN"), TrimmedField(report, "Item0"), *image, Ming(9));
        for (const auto& [label, cell] : cells)
            label->Caption = DocListField(report, cell.field, cell.wrap);
    };
    // Both bands of section '8' are switched off, and its table entry has no cells.
    if (code == '8') {
        header.Enabled = false;
        rows.Enabled = false;
    }
    if (deduction)
        AddDeductionTotals();
}

void TQRRptList::FillDeductionRow(bool& print) {
    TMemoryParsing& report = dm_.mpReport;
    const std::string docList = TrimmedField(report, "DocList");
    // A deduction that lists no documents is dropped before its amounts are added, so the totals
    // match the rows that are printed.
    if (docList.empty()) {
        print = false;
        return;
    }
    TQRImage& image = *images_.at("ImgD1");
    image.Clear();
    const std::string idn = TrimmedField(report, "IDN");
    const std::string names = TrimmedField(report, "Item0");
    // Item0 is normally passed on as one person's name; when it contains "dis" it is drawn as a
    // list of names instead, without the IDN.
    if (names.find("dis") == std::string::npos)
        DrawPersonName(dm_, idn, names, image, Ming(9));
    else
        DrawListedNames(image, names, Ming(9), false);
    // Converted to UTF-8 because it is compared with the UTF-8 literals below. The text goes back
    // to CP950 before DocListText wraps it.
    const std::string kind = Cp950ToUtf8(TrimmedField(report, "Item1"));
    const std::string actual = DocListField(report, "Item2");
    const std::string allowed = DocListField(report, "Item3");
    labels_.at("qrlD3")->Caption = actual;
    labels_.at("qrlD4")->Caption = allowed;
    // The sums are built from the amounts as printed, and a text that yields no amount adds
    // nothing.
    if (auto amount = PrintedAmount(actual))
        DeductActualSum += *amount;
    if (auto amount = PrintedAmount(allowed))
        DeductAllowedSum += *amount;
    // Under the standard deduction the document text is blanked for kinds that need not keep it,
    // while the row itself still prints and its amounts still count.
    const bool hidden = StandardDeductionApplied(dm_) && !KeepsDocumentsUnderStandardDeduction(kind);
    labels_.at("qrlD5")->Caption = hidden ? std::string() : DocListText(docList, 52);
    std::string item = kind;
    const std::string healthInsurance = "人身保險費-健保費";
    // The longer wording changes item alone; kind keeps the original text for the type test
    // further down.
    if (const size_t at = item.find(healthInsurance); at != std::string::npos)
        item.replace(at, healthInsurance.size(), "人身保險費-健保費及補充保險費");
    labels_.at("qrlD2")->Caption = DocListText(Utf8ToCp950(item), 16);
    TQRLabel& count = *labels_.at("qrlbTP67Count");
    const char* type = kind == "自用住宅購屋借款利息" ? "6" : kind == "房屋租金支出" ? "7" : nullptr;
    // The label is reused for every row of the section, so its state and caption are set anew each
    // time.
    count.Enabled = type != nullptr;
    count.Caption.clear();
    if (type) {
        // Counts the mpDeduct records of the same type as this row. With DED_TP values 6, 7, 6, a
        // housing loan interest row gets "等，共2筆" and a rent row "等，共1筆".
        TKeepRecNo keep(dm_.mpDeduct);
        int records = 0;
        for (int i = 0; i < dm_.mpDeduct.GetRecordCount(); ++i) {
            dm_.mpDeduct.MoveTo(i);
            records += TextToIntDef0(TrimmedField(dm_.mpDeduct, "DED_TP")) == std::stoi(type);
        }
        count.Caption = "等，共" + std::to_string(records) + "筆";
    }
    DeductTotalsShown = true;
}

void TQRRptList::AddDeductionTotals() {
    TQRBand& band = AddBand(TQRBandType::SubDetail, "QRSubDetail12", 7);
    band.Add<TQRShape>("QRShape12", QRectF(0, 0.3, PageWidth, 0), TQRShape::HorLine);
    band.AddLabel("QRLabel12", {ItemX, 1, 30, 5}, Ming(9, true), "合         計");
    auto& actual = band.AddLabel("qrlDeduct1", {62, 1, 22, 5}, Ming(9, true));
    auto& allowed = band.AddLabel("qrlDeduct2", {86, 1, 22, 5}, Ming(9, true));
    actual.Alignment = allowed.Alignment = Qt::AlignRight;
    // The captions are read from the sums when the band is about to print, not when it is built.
    // The band depends on DeductTotalsShown, so it stays out when no deduction row got through.
    band.BeforePrint = [this, &actual, &allowed](TQRBand&, bool& print) {
        print = DeductTotalsShown;
        actual.Caption = FormatAmount(DeductActualSum);
        allowed.Caption = FormatAmount(DeductAllowedSum);
    };
}

void TQRRptList::AddPersons() {
    TQRBand& header = AddBand(TQRBandType::SubDetail, "QRSubDetail14", 14);
    header.AddLabel("QRLabel70", {0, 1, PageWidth, 6}, Ming(11, true), "★納稅義務人暨扶養親屬個人基本資料：");
    const std::pair<const char*, double> columns[] = {{"姓名", 0},  {"稱謂(關係)", 32}, {"身分證字號", 80},
                                                      {"在學", 110}, {"同居", 130},      {"免稅額", 150}};
    for (const auto& [caption, x] : columns)
        header.AddLabel("QRLabelColumn", {x, 7.5, 38, 5}, Ming(9, true), caption);
    header.Add<TQRShape>("QRShape14", QRectF(0, 13, PageWidth, 0), TQRShape::HorLine);
    // Restarts the walk so that the rows below begin with the taxpayer; NeedData and FillPersonRow
    // both depend on these two values.
    header.BeforePrint = [this](TQRBand&, bool&) {
        personStep_ = TPersonStep::Taxpayer;
        dependant_ = 0;
    };

    TQRBand& rows = AddBand(TQRBandType::SubDetail, "qrbDepnt", 6);
    images_["ImgDepnt1"] = &rows.Add<TQRImage>("ImgDepnt1", QRectF(0, 0.5, 30, 5));
    const std::tuple<const char*, double, double> cells[] = {{"qrlDepnt2", 32, 46},  {"qrlDepnt3", 80, 28},
                                                             {"qrlDepnt6", 110, 18}, {"qrlDepnt7", 130, 18},
                                                             {"qrlDepnt8", 150, 25}};
    for (const auto& [name, x, width] : cells) {
        TQRLabel& label = rows.AddLabel(name, {x, 0.5, width, 5}, Ming(9));
        label.WordWrap = true;
        label.AutoStretch = true;
        // The exact comparison of doubles works because x is the literal 150 from the table;
        // moving the exemption column means changing both places.
        if (x == 150)
            label.Alignment = Qt::AlignRight;
        labels_[name] = &label;
    }
    rows.NeedData = [this] {
        // The taxpayer and spouse steps always have a row to give; afterwards the dependant index
        // decides. A single taxpayer with two dependants gets three rows, and one with none gets
        // one.
        return personStep_ != TPersonStep::Dependants || dependant_ < dm_.mpDepnt.GetRecordCount();
    };
    rows.BeforePrint = [this](TQRBand&, bool&) { FillPersonRow(); };
    TQRBand& closing = AddBand(TQRBandType::SubDetail, "QRSubDetail8", 2);
    closing.Add<TQRShape>("QRShape8", QRectF(0, 1, PageWidth, 0), TQRShape::HorLine);
}

// Fills one row and moves the walk one step on, so it must run once for each row that NeedData
// announces.
void TQRRptList::FillPersonRow() {
    TMemoryParsing& basic = dm_.mpBasic;
    std::string name, relation, idn, school = "-", residence = "-";
    Currency exemption;
    switch (personStep_) {
    case TPersonStep::Taxpayer:
        name = TrimmedField(basic, "TAX_PAYER");
        relation = "本人";
        idn = TrimmedField(basic, "IDN");
        exemption = Exemption(TrimmedField(basic, "BIRTH"));
        // An empty SPOUS_IDN skips the spouse row, even if a spouse name is present.
        personStep_ = TrimmedField(basic, "SPOUS_IDN").empty() ? TPersonStep::Dependants : TPersonStep::Spouse;
        break;
    case TPersonStep::Spouse:
        name = TrimmedField(basic, "SPOUS");
        relation = "配偶";
        idn = TrimmedField(basic, "SPOUS_IDN");
        exemption = Exemption(TrimmedField(basic, "SPOUS_BIRTH"));
        personStep_ = TPersonStep::Dependants;
        break;
    case TPersonStep::Dependants: {
        TMemoryParsing& depnt = dm_.mpDepnt;
        // Uses the current index and then advances it; NeedData has already checked that the
        // record exists.
        depnt.MoveTo(dependant_++);
        name = TrimmedField(depnt, "NM");
        idn = TrimmedField(depnt, "IDN");
        {
            TKeepRecNo keep(dm_.mpCodeDepntTtl);
            relation = Cp950ToUtf8(
                LookupField(dm_.mpCodeDepntTtl, {"ID"}, {TrimmedField(depnt, "TITLE")}, "NAME"));
        }
        school = YNToYesNoText(TrimmedField(depnt, "SCHL"));
        residence = YNToYesNoText(TrimmedField(depnt, "RESD"));
        // Taken from the stored EXEMP field, whereas the amounts for taxpayer and spouse are
        // worked out from the birth date.
        exemption = FieldAmount(depnt, "EXEMP");
        break;
    }
    }
    labels_.at("qrlDepnt2")->Caption = relation;
    // Converted just for the label; DrawPersonName below receives idn and name as read from the
    // tables. The relation is UTF-8 already in every branch.
    labels_.at("qrlDepnt3")->Caption = Cp950ToUtf8(idn);
    labels_.at("qrlDepnt6")->Caption = school;
    labels_.at("qrlDepnt7")->Caption = residence;
    labels_.at("qrlDepnt8")->Caption = FormatAmount(exemption);
    DrawPersonName(dm_, idn, name, *images_.at("ImgDepnt1"), Ming(9));
}
