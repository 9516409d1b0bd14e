/*
 * Lays out and fills the attachment page of the barcode return: an office part above a cut line
 * and a receipt part below it, both on one detail band. The constructor places the items and hangs
 * print hooks on them; the hooks fetch their values at print time, so building the layout needs no
 * filing data. Before a pass QuickRepBeforePrint reads the tax office, the payment record and the
 * bank tables, and QRBand4BeforePrint then turns record and tables into one payment box written to
 * both parts. That order matters, because the hooks and the box use unit_, record_ and banks_
 * without loading them.
 */
#include "barcode2d/QRRpt2D.h"

#include "barcode2d/BarcodeReportFrame.h"
#include "helpers/Cp950.h"
#include "helpers/ZVREnvironment.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "printing/ComputationBlocks.h"
#include "printing/FormLayout.h"
#include "printing/FormTexts.h"
#include "printing/FormulaLine.h"
#include "printing/PersonNames.h"
#include "printing/PrintSettings.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/DocList.h"
#include "returndata/ZVRDataModule.h"

namespace {

// Many positions below are plain numbers that assume a width of 190, such as the table columns (36
// + 60 + 40 + 30 + 24 = 190). Changing the page width moves only what is computed from W.
constexpr double W = BarcodePageWidth;
constexpr double Row = 4.0;        // the pitch of the 9 pt lines
constexpr double NoteRow = 3.5;    // of the 8 pt notes
// Fixed, not derived from the rows above it, so a change to the office part must be checked
// against it.
constexpr double SymbolTop = 73;   // the symbols' frames on the detail band
constexpr double CutTop = 130.5;   // the cut line
// The two heading rows take 4.5 and 6.5 of this, which leaves 4.5 for the row of values.
constexpr double TableHeight = 15.5;

QFont Ming(int points, bool bold = false) {
    QFont font = ProgramFont(QStringLiteral("細明體"), points);
    font.setBold(bold);
    return font;
}
QFont NewMing(int points) { return ProgramFont(QStringLiteral("新細明體"), points); }
QFont Text() { return Ming(9); }
QFont Underlined() {
    QFont font = Text();
    font.setUnderline(true);
    return font;
}

using TOnPrint = std::function<void(TQRLabel&, std::string&)>;

// The label starts with no caption; its text comes from the hook at print time. A caller that
// needs another alignment or font sets it on the returned reference.
TQRLabel& Field(TQRBand& band, std::string name, const QRectF& bounds, TOnPrint onPrint, QFont font = Text()) {
    TQRLabel& label = AddText(band, std::move(name), bounds, font);
    label.OnPrint = std::move(onPrint);
    return label;
}

// Table cells are centred, wrapped and framed on four sides, so neighbours share an edge and the
// cells form the grid without separate lines.
TQRLabel& Cell(TQRBand& band, std::string name, const QRectF& bounds, const QFont& font, std::string caption = {}) {
    TQRLabel& label = AddText(band, std::move(name), bounds, font, std::move(caption), Qt::AlignCenter);
    label.WordWrap = true;
    label.Frame = frAll;
    label.FrameWidth = 0.15;
    return label;
}

// Reads the first record and leaves the set on the record it had before, so printing does not
// disturb other users of mpBasic. The text stays CP950, which is what DrawPersonName takes as its
// fallback name; labels need BasicUtf8.
std::string Basic(TdmZVRMain& dm, const char* field) {
    TKeepRecNo keep(dm.mpBasic);
    if (dm.mpBasic.GetRecordCount() > 0)
        dm.mpBasic.First();
    return TrimmedField(dm.mpBasic, field);
}
std::string BasicUtf8(TdmZVRMain& dm, const char* field) { return Cp950ToUtf8(Basic(dm, field)); }

// TEL_D1 "-" TEL_D2, with "#" and TEL_D3 when there is an extension; the
// hyphen also between two empty parts.
std::string Telephone(TdmZVRMain& dm) {
    // The parts are joined as CP950 and converted once at the end. For example "02", "1234" and
    // "5" give "02-1234#5", and without the extension "02-1234".
    std::string tel = Basic(dm, "TEL_D1") + "-" + Basic(dm, "TEL_D2");
    if (const std::string extension = Basic(dm, "TEL_D3"); !extension.empty())
        tel += "#" + extension;
    return Cp950ToUtf8(tel);
}

// Both parts of the page print the number through this function, so the taxpayer's receipt and the
// office's half agree.
std::string OfficeFileNumber() { return Cp950ToUtf8(TaxOfficeCode + TaxOfficeCtrlCode); }

const char* const FirstEnclosure = "１．結算稅額繳款書(自行繳納)證明聯、自動櫃員機轉帳繳納交易明 　　細表：";
const char* const SecondEnclosure = "２．其他證明文件(屬國外文件應自行節譯註記)　　　　　　   ：   ";
const char* const Sheets = "________張";
const char* const StampCaption = "稽徵機關收件戳記、日期";

// The three notes share one signature because BuildReceiptPart passes them as function pointers.
// Status "2" prints all three, "5" prints only this one, and any other status leaves the three
// places blank.
std::string NoteFour(const std::string& stus) {
    if (stus == "5")
        return "四、納稅義務人採信用卡繳稅取得授權後，如未向發卡機構取消信用卡授權，則該信用卡發卡機構仍會依其所訂之標準收"
               "取服務費。";
    if (stus == "2")
        return "四、納稅義務人採繳稅取款委託書繳納稅款案件，經稽徵機關核定後有應退稅款者將直接撥入所選定之帳戶。";
    return {};
}

std::string NoteFive(const std::string& stus) {
    if (stus != "2")
        return {};
    return "五、存款人同意國稅局於上列填載之金融（郵政）機構存款帳戶內就納稅義務人應自行繳納之綜合所得稅額提款繳納稅款。";
}

// The deadline is written out here and again in the first note of the office part, and the tax
// year stands in several titles; a change of year has to reach every one of them.
std::string NoteSix(const std::string& stus) {
    if (stus != "2")
        return {};
    return std::string("六、請將該筆稅款，自") + "106" + "年" + "6" + "月" + "1" +
           "日（申報期限）起保留於帳戶內，並請檢視存款餘額，以利提兌；提兌結果如屬資料填寫錯誤或存款 　　不足" +
           "，致無法提兌或就存款餘額先行扣款者，將於提兌時蒐集結算申報截止日之帳戶存款餘額資料，由國稅局填發繳款通知書通知 "
           "　　納稅義務人限期繳納，並依法加計利息，一併徵收。";
}

// Prints only when the first total record has STD_TP "Y" and mpDeduct holds at least one record,
// that is when itemised deductions were entered but the standard deduction was applied. Otherwise
// the text is empty.
std::string ItemisedDeductionNote(TdmZVRMain& dm) {
    TKeepRecNo keep(dm.mpDeductTotal);
    if (dm.mpDeductTotal.GetRecordCount() > 0)
        dm.mpDeductTotal.First();
    if (TrimmedField(dm.mpDeductTotal, "STD_TP") != "Y" || dm.mpDeduct.GetRecordCount() == 0)
        return {};
    return "台端原選擇採列舉扣除額，惟經計算應採標準扣除額計算稅額較為有利，台端可自行決 "
           "定是否檢送列舉扣除項目（包括：捐贈、醫藥及生育費、保險費、購屋借款利息、房屋 "
           "租金支出、災害損失、競選經費）之 證明文件";
}

// The formula row of the receipt: its items and the mpCalcAll values they show.
const std::vector<TFormulaTerm>& ReceiptFormula() {
    // Built on the first call and shared afterwards. The item ids tie each term to its branch in
    // FormulaValueText, and they stand in printing order, not number order: i15 comes before i13.
    static const std::vector<TFormulaTerm> terms = {
        FormulaValue("i11", "應納稅額"),
        FormulaOperator("－"),
        FormulaValue("i12", "投資抵減稅額"),
        FormulaOperator("＋"),
        FormulaValue("i15", "基本稅額與一般所得 稅額之差額扣抵海外 已繳納所得稅可扣抵 稅額後之餘額"),
        FormulaOperator("－"),
        FormulaValue("i13", " 重購自用住 宅扣抵稅額"),
        FormulaOperator("－"),
        FormulaValue("i14", " 扣繳稅額及 可扣抵稅額"),
        FormulaOperator("－"),
        FormulaValue("i16", " 大陸地區已納所 得稅可扣抵稅額"),
        FormulaOperator("＝"),
        FormulaValue("i17", "應自行繳納稅額"),
    };
    return terms;
}

// An id without a branch here prints the formatted default Currency value, so a term added to
// ReceiptFormula needs its own branch.
std::string FormulaValueText(TdmZVRMain& dm, const std::string& item) {
    TMemoryParsing& all = dm.mpCalcAll;
    TKeepRecNo keep(all);
    if (all.GetRecordCount() > 0)
        all.First();
    auto amount = [&all](const char* field) { return FieldAmount(all, field); };
    Currency value;
    // Two items are not plain copies of a field. i14 adds c4 and c5, so 3000 and 200 print as
    // 3200. i17 shows Pay when it is above zero and PayBack otherwise: Pay 0 with PayBack 1200
    // prints 1200.
    if (item == "i11")
        value = amount("c1");
    else if (item == "i12")
        value = amount("c2");
    else if (item == "i15")
        value = amount("c7");
    else if (item == "i13")
        value = amount("c3");
    else if (item == "i14")
        value = amount("c4") + amount("c5");
    else if (item == "i16")
        value = amount("c6");
    else if (item == "i17")
        value = amount("Pay") > Currency() ? amount("Pay") : amount("PayBack");
    return FormatAmount(value);
}

} // namespace

// An empty or unknown code falls through to the last title, the one for single persons and joint
// calculation, so the line never prints blank.
std::string CalcWayTitle(const std::string& calcTp) {
    if (calcTp == "C")
        return "稅額計算方式(本人薪資所得採分開計稅)：";
    if (calcTp == "B")
        return "稅額計算方式(配偶薪資所得採分開計稅)：";
    if (calcTp == "D")
        return "稅額計算方式(配偶各類所得採分開計稅)：";
    if (calcTp == "E")
        return "稅額計算方式(本人各類所得採分開計稅)：";
    return "稅額計算方式(單身或夫妻所得採合併計稅)：";
}

// The item names of one copy of the payment and refund table.
struct TQRRpt2D::TTableNames {
    // Filled by position in the two AddPaymentTable calls, so reordering these members silently
    // swaps item names. The two copies sit on the same band and therefore carry different names.
    const char *image, *nameCaption, *payCaption, *refundCaption, *institutionCaption, *accountCaption,
        *amountCaption;
    std::array<const char*, 5> columns; // captions over the marks
    // In the order general payment, debit, card, transfer refund, cheque refund, which the column
    // captions and FillPaymentTable also follow. The names do not count up: the card mark is third
    // but is called qrlFlg9 or qrlFlg29.
    std::array<const char*, 5> marks;
    const char *institution, *account, *amount;
};

// The load hook holds a reference to the data module, as dm_ does, so the module must outlive the
// report.
TQRRpt2D::TQRRpt2D(TdmZVRMain& dm)
    : dm_(dm), banks_([&dm](TMemoryParsing& sender) { dm.ExtractCodeStream(sender); }) {
    Name = "QRRpt2D";
    // Must be set before BuildPageHeader runs, which copies it into the heading label.
    ReportTitle = "105年度綜合所得稅電子結算〔二維條碼〕申報書(附件明細表)";
    Font = Text();
    BeforePrint = [this] { QuickRepBeforePrint(); };
    // The counter is a global that this class raises at every page start and does not reset.
    OnStartPage = [] { ++ReportPageNo; };
    BuildPageHeader();
    TQRBand& band = AddBand(TQRBandType::Detail, "QRBand4", 263);
    band.BeforePrint = [this](TQRBand&, bool&) { QRBand4BeforePrint(); };
    BuildOfficePart(band);
    BuildReceiptPart(band);
}

// The last row starts at 9.5 and is 4 high, which uses up the header's 13.5 exactly; another row
// needs a higher band.
void TQRRpt2D::BuildPageHeader() {
    TQRBand& header = AddBand(TQRBandType::PageHeader, "QRBand2", 13.5);
    AddText(header, "QRLabel2", {0, 0, 120, 4}, Ming(8), "裝訂線  附件請妥為裝訂於申報資料最後1頁後面，避免脫落");
    Field(header, "labVersion", {150, 0, 40, 4}, [this](TQRLabel&, std::string& value) {
        value = GetVersionText(dm_.verMain) + "版";
    }).Alignment = Qt::AlignRight;
    AddText(header, "QRLabel1", {0, 4, W, 6}, Ming(14, true), ReportTitle, Qt::AlignHCenter);
    AddText(header, "labVer", {0, 4, 24, 5}, Text(), "（測試版）").OnPrint = [](TQRLabel&, std::string& value) {
        value.clear();
    };
    Field(header, "QRLabel35", {0, 9.5, 80, 4}, [this](TQRLabel&, std::string& value) {
        value = CorrectionNotice(dm_);
    }).Font = Ming(9, true);
    const QFont counter = NewMing(9);
    AddText(header, "QRLabel60", {158, 9.5, 4, 4}, counter, "第");
    auto& page = header.Add<TQRSysData>("QRSysData1", QRectF(162, 9.5, 8, 4), counter, TQRSysData::PageNumber);
    page.Alignment = Qt::AlignHCenter;
    // With DuplexPrint on, the page number is replaced by 1 whatever the report has counted. The
    // total beside it is not affected.
    page.OnPrint = [](TQRLabel&, std::string& value) {
        if (DuplexPrint)
            value = "1";
    };
    AddText(header, "QRLabel61", {170, 9.5, 4, 4}, counter, "頁");
    AddText(header, "QRLabel62", {176, 9.5, 4, 4}, counter, "共");
    // The total is read when the page prints, so ReportPageTotal must hold the final count by
    // then.
    Field(header, "QRSysData2", {180, 9.5, 6, 4}, [](TQRLabel&, std::string& value) {
        value = std::to_string(ReportPageTotal);
    }, counter).Alignment = Qt::AlignHCenter;
    AddText(header, "QRLabel63", {186, 9.5, 4, 4}, counter, "頁");
}

// Places one copy of the table and returns pointers to the items that change with the record. They
// point at items the band holds, so they are good only as long as those items exist. The payment
// heading is not among them because its caption is fixed.
TQRRpt2D::TPaymentTable TQRRpt2D::AddPaymentTable(TQRBand& band, double top, const TTableNames& n) {
    // name 36 | three payment marks 12 each | two refund marks 12 each | institution 40 | account 30 | amount 24
    const QFont head = Ming(7), cell = Text();
    const double markW = 12, headH = 4.5, subH = 6.5, rowH = TableHeight - headH - subH;
    const double rowTop = top + headH + subH;
    TPaymentTable t{};
    // The captions given to the returned cells are starting values; FillPaymentTable overwrites
    // them with the wording of the box before the band prints.
    t.nameCaption = &Cell(band, n.nameCaption, {0, top, 36, headH + subH}, cell, "姓    名");
    Cell(band, n.payCaption, {36, top, 3 * markW, headH}, cell, "繳稅註記");
    t.refundCaption = &Cell(band, n.refundCaption, {72, top, 2 * markW, headH}, cell, "退稅註記");
    const char* const columnCaptions[] = {"一般 繳稅", "委託 取款", "信用卡 繳稅", "轉帳 退稅", "憑單 退稅"};
    // Column i starts at 36 + 12 * i. The fourth one, i = 3, therefore starts at 72, right under
    // the refund heading, and the fifth ends at 96, where the institution column begins.
    for (size_t i = 0; i < 5; ++i) {
        Cell(band, n.columns[i], {36 + markW * i, top + headH, markW, subH}, head, columnCaptions[i]);
        t.marks[i] = &Cell(band, n.marks[i], {36 + markW * i, rowTop, markW, rowH}, cell);
    }
    t.institutionCaption = &Cell(band, n.institutionCaption, {96, top, 40, headH + subH}, cell, "金  融  機  構");
    t.accountCaption = &Cell(band, n.accountCaption, {136, top, 30, headH + subH}, cell, "帳     號");
    t.amountCaption = &Cell(band, n.amountCaption, {166, top, 24, headH + subH}, cell, "繳(退)稅金額");
    // The name is drawn as an image, not as a framed cell, so it gets its own frame. The image is
    // inset by 1 at the sides and 0.5 above and below, to keep the drawing off the lines.
    AddFrame(band, {0, rowTop, 36, rowH}, 0.15);
    t.name = &band.Add<TQRImage>(n.image, QRectF(1, rowTop + 0.5, 34, rowH - 1));
    t.institution = &Cell(band, n.institution, {96, rowTop, 40, rowH}, cell);
    t.account = &Cell(band, n.account, {136, rowTop, 30, rowH}, cell);
    t.amount = &Cell(band, n.amount, {166, rowTop, 24, rowH}, cell);
    // Replaces the centring that Cell sets, so that amounts line up on the right.
    t.amount->Alignment = Qt::AlignRight | Qt::AlignVCenter;
    return t;
}

void TQRRpt2D::BuildOfficePart(TQRBand& band) {
    // Makes a hook that prints one mpBasic field. The hook keeps the pointer, not a copy of the
    // name, so pass string literals only.
    auto basic = [this](const char* field) {
        return [this, field](TQRLabel&, std::string& value) { value = BasicUtf8(dm_, field); };
    };
    // The responsible office and the file number.
    AddText(band, "QRLabel10", {0, 0, 44, Row}, Underlined(), "所屬分局、稽徵所或服務處");
    // unit_ is still empty while the layout is built; capturing this lets the hook read what
    // QuickRepBeforePrint stores later. Element 0 is the office, 1 and 2 together its address, 3
    // its telephone.
    Field(band, "QRLabel45", {44, 0, 74, Row}, [this](TQRLabel&, std::string& v) { v = Cp950ToUtf8(unit_[0]); },
          NewMing(9));
    AddText(band, "QRLabel11", {0, Row, 8, Row}, Text(), "地址");
    Field(band, "LbUnitAdd", {8, Row, 110, Row},
          [this](TQRLabel&, std::string& v) { v = Cp950ToUtf8(unit_[1] + unit_[2]); }, NewMing(9));
    AddText(band, "QRLabel12", {120, Row, 8, Row}, Text(), "電話");
    Field(band, "LbUnitTel", {128, Row, 62, Row}, [this](TQRLabel&, std::string& v) { v = Cp950ToUtf8(unit_[3]); },
          NewMing(9));
    AddText(band, "QRLabel13", {120, 0, 18, Row}, Text(), "檔案編號：");
    Field(band, "i1", {138, 0, 52, Row}, [](TQRLabel&, std::string& v) { v = OfficeFileNumber(); });
    // The taxpayer.
    const double y = 2 * Row + 1;
    AddText(band, "QRLabel18", {0, y, 20, Row}, Text(), "身分證字號：");
    Field(band, "i5", {20, y, 26, Row}, basic("IDN"));
    AddText(band, "QRLabel21", {48, y, 26, Row}, Text(), "納稅義務人姓名：");
    ImgNM1 = &band.Add<TQRImage>("ImgNM1", QRectF(74, y, 44, Row));
    AddText(band, "QRLabel22", {120, y, 15, Row}, Text(), "列印日期:");
    band.Add<TQRSysData>("QRLabel135", QRectF(135, y, 55, Row), Text(), TQRSysData::DateTime);
    AddText(band, "QRLabel23", {0, y + Row, 16, Row}, Text(), "戶籍地址：");
    Field(band, "i3", {16, y + Row, W - 16, Row}, [this](TQRLabel&, std::string& v) { v = FormRegisteredAddress(dm_); });
    AddText(band, "QRLabel32", {0, y + 2 * Row, 24, Row}, Text(), "通訊處/住居所：");
    Field(band, "i4", {24, y + 2 * Row, W - 24, Row},
          [this](TQRLabel&, std::string& v) { v = FormMailingAddress(dm_); });
    AddText(band, "QRLabel27", {0, y + 3 * Row, 16, Row}, Text(), "聯絡電話：");
    Field(band, "i6", {16, y + 3 * Row, 44, Row}, [this](TQRLabel&, std::string& v) { v = Telephone(dm_); });
    AddText(band, "QRLabel39", {62, y + 3 * Row, 16, Row}, Text(), "行動電話：");
    Field(band, "QRLabel20", {78, y + 3 * Row, 40, Row}, basic("TEL_N"));
    AddText(band, "QRLabel50", {120, y + 3 * Row, 24, Row}, Text(), "房屋是否為承租:");
    Field(band, "qrlRent", {144, y + 3 * Row, 20, Row},
          [this](TQRLabel&, std::string& v) { v = YNToYesNoText(Basic(dm_, "RENT")); });
    AddText(band, "QRLabel41", {0, y + 4 * Row, 22, Row}, Text(), "電子郵件信箱：");
    Field(band, "QRLabel28", {22, y + 4 * Row, W - 22, Row}, basic("EMAIL"));
    // The payment and refund table.
    const double tableTop = y + 5 * Row + 0.8;
    table1_ = AddPaymentTable(band, tableTop,
                              {"ImgNM2", "QRLabel3", "QRLabel4", "QRLabel5", "QRLabel6", "QRLabel7", "QRLabel8",
                               {"QRLabel51", "QRLabel52", "QRLabel53", "QRLabel54", "QRLabel55"},
                               {"qrlFlg2", "qrlFlg3", "qrlFlg9", "qrlFlg4", "qrlFlg5"},
                               "qrlFlg6", "qrlFlg7", "qrlFlg8"});
    // The enclosures, the stamp field and the signature.
    const double enclosures = tableTop + TableHeight + 1;
    // The flag is looked up at print time. Its mark is set in 15 pt and spans both enclosure rows,
    // in the margin of 5 left free before them.
    AddText(band, "QRLabel49", {0, enclosures, 5, 2 * Row}, Ming(15, true)).OnPrint =
        [](TQRLabel&, std::string& v) { v = IncomeMarkFlag ? "◎" : ""; };
    AddText(band, "QRLabel24", {5, enclosures, 132, Row}, Text(), FirstEnclosure);
    AddText(band, "QRLabel56", {137, enclosures, 20, Row}, Text(), Sheets);
    AddText(band, "QRLabel26", {5, enclosures + Row, 132, Row}, Text(), std::string(SecondEnclosure) + Sheets);
    AddFrame(band, {158, enclosures - 0.5, 32, 12}, 0.15);
    AddText(band, "QRLabel25", {158, enclosures, 32, Row}, Ming(8), StampCaption, Qt::AlignHCenter);
    // The 16 pt line is taller than the rows around it: its box holds the
    // whole line and starts a little higher, so that it keeps clear of the
    // enclosures above and the notes below.
    AddText(band, "QRLabel34", {5, enclosures + 2 * Row - 0.7, 140, 8.2}, Ming(16, true),
            "納稅人簽章 ________________");
    // The notes.
    const double notes = enclosures + 2 * Row + 6.5;
    // The rows above add up to a start of 60.8: table at 29.8, enclosures at 46.3, then 14.5 more.
    // Three notes of 4 end at 72.8, just above SymbolTop at 73, so a fourth note or a taller table
    // would run into the symbols.
    AddText(band, "QRLabel84", {0, notes, W, Row}, Text(),
            "一、申報書及附件須於105年度綜合所得稅申報截止日（106年6月1日）前送達或郵寄至稽徵機關，始完成申報手續。");
    AddText(band, "QRLabel44", {0, notes + Row, W, Row}, Ming(9, true),
            "二、逾繳納期間截止日者，僅能以現金方式繳稅，並請改以人工填寫申報書。");
    AddText(band, "QRLabel47", {0, notes + 2 * Row, W, Row}, Text(),
            "三、納稅義務採繳稅取款委託書繳納稅款案件，經稽徵機關核定後有應退稅款者，將直接撥入所選定之帳戶。");
    // The symbols, side by side.
    QRImage1 = &band.Add<TQRImage>("QRImage1", QRectF(4, SymbolTop, SymbolWidth, SymbolHeight));
    // Mirrors the left symbol's margin of 4 at the right edge. The pair fits side by side only
    // while twice SymbolWidth plus 8 stays within W.
    QRImage2 = &band.Add<TQRImage>("QRImage2", QRectF(W - 4 - SymbolWidth, SymbolTop, SymbolWidth, SymbolHeight));
    // The cut line.
    AddHorLine(band, 0, CutTop + 3, W, 0.1);
    AddText(band, "QRLabel29", {50, CutTop, 20, 3}, Ming(7), "切割線", Qt::AlignHCenter);
    AddText(band, "QRLabel30", {120, CutTop, 20, 3}, Ming(7), "切割線", Qt::AlignHCenter);
    AddText(band, "QRLabel57", {0, CutTop, 12, 3}, Ming(7), "列印日期:");
    band.Add<TQRSysData>("QRLabel42", QRectF(12, CutTop, 36, 3), Ming(7), TQRSysData::DateTime);
    Field(band, "QRLabel43", {150, CutTop, 40, 3}, [this](TQRLabel&, std::string& v) {
        v = GetVersionText(dm_.verMain) + "版";
    }, Ming(7)).Alignment = Qt::AlignRight;
}

// y runs down the receipt, and each step reserves the room of the block just placed. A block that
// grows needs a larger step, or the next one prints over it.
void TQRRpt2D::BuildReceiptPart(TQRBand& band) {
    double y = CutTop + 4.5;
    AddText(band, "QRLabel31", {0, y, W, 6}, Ming(14, true), "105年度綜合所得稅電子結算〔二維條碼〕申報書收執聯",
            Qt::AlignHCenter);
    y += 6.5;
    // Given one row of height but followed by a step of two, because a long name and address may
    // wrap onto a second line.
    AddWrappedText(band, "QRLabel38", {0, y, W, Row}, Text()).OnPrint = [this](TQRLabel&, std::string& v) {
        v = "茲收到　" + BasicUtf8(dm_, "TAX_PAYER") + "　先生／女士（" + BasicUtf8(dm_, "IDN") + "　" +
            FormMailingAddress(dm_) + "）";
    };
    y += 2 * Row;
    Field(band, "QRLabel37", {0, y, W, Row}, [](TQRLabel&, std::string& v) {
        v = std::string("105") + "年度綜合所得結算申報書（" + OfficeFileNumber() + "）及附件：";
    });
    y += Row;
    AddText(band, "QRLabel14", {5, y, 132, Row}, Text(), FirstEnclosure);
    AddText(band, "QRLabel16", {137, y, 20, Row}, Text(), Sheets);
    AddText(band, "QRLabel15", {5, y + Row, 132, Row}, Text(), SecondEnclosure);
    AddText(band, "QRLabel33", {137, y + Row, 20, Row}, Text(), Sheets);
    AddText(band, "QRLabel17", {158, y, 32, Row}, Ming(8), StampCaption, Qt::AlignHCenter);
    y += 2 * Row;
    // Its two rows stay reserved when the note is empty, so the lines below keep their place.
    AddWrappedText(band, "labDeduct", {0, y, W, Row}, Text()).OnPrint = [this](TQRLabel&, std::string& v) {
        v = ItemisedDeductionNote(dm_);
    };
    y += 2 * Row;
    AddText(band, "QRLabel40", {0, y, 20, Row}, Text(), "★計算方式：");
    // Reads the first calculation record and restores the position of mpTestCalc afterwards, as it
    // is shared with other code.
    Field(band, "QRLabel19", {20, y, W - 20, Row}, [this](TQRLabel&, std::string& v) {
        TKeepRecNo keep(dm_.mpTestCalc);
        if (dm_.mpTestCalc.GetRecordCount() > 0)
            dm_.mpTestCalc.First();
        v = CalcWayTitle(TrimmedField(dm_.mpTestCalc, "CALC_TP"));
    });
    y += Row;
    // Returns the height the formula took, which moves everything below it; there is no fixed
    // position to adjust when terms change.
    const double formula = AddFormulaLine(band, y, ReceiptFormula(),
                                          [this](const std::string& item) { return FormulaValueText(dm_, item); });
    // The long name over the overseas credit in a smaller size, to fit its box.
    if (auto* name = dynamic_cast<TQRLabel*>(band.FindItem("lbli15")))
        name->Font = Ming(6);
    // The fixed caption names only an amount to pay, while the value under it can be PayBack, so
    // the caption is replaced at print time. After the renaming the label can no longer be found
    // as "lbli17".
    if (auto* caption = dynamic_cast<TQRLabel*>(band.FindItem("lbli17"))) {
        caption->Name = "QRLabel71";
        caption->OnPrint = [this](TQRLabel&, std::string& v) { v = CalcResultCaption(dm_); };
    }
    y += formula - 1;
    AddText(band, "QRLabel80", {0, y, 20, Row}, Text(), "★帳戶：");
    y += Row;
    table2_ = AddPaymentTable(band, y,
                              {"ImgNM3", "QRLabel85", "QRLabel107", "QRLabel86", "QRLabel87", "QRLabel88", "QRLabel89",
                               {"QRLabel90", "QRLabel91", "QRLabel106", "QRLabel92", "QRLabel93"},
                               {"qrlFlg22", "qrlFlg23", "qrlFlg29", "qrlFlg24", "qrlFlg25"},
                               "qrlFlg26", "qrlFlg27", "qrlFlg28"});
    y += TableHeight + 0.8;
    AddText(band, "QRLabel326", {0, y, 14, Row}, Text(), "備    註");
    AddWrappedText(band, "QRLabel327", {14, y, W - 14, Row}, Text()).OnPrint = [this](TQRLabel&, std::string& v) {
        // Each part on a line of its own.
        v = PaymentRemarks(dm_, record_, banks_, TPaymentForm::AttachmentPage);
        // Turns "A\n\rB" into "A\nB". The search restarts from the beginning every time, yet it
        // ends because each replacement shortens the text by one character.
        for (size_t at; (at = v.find("\n\r")) != std::string::npos;)
            v.replace(at, 2, "\n");
    };
    // Five rows are kept for the remarks; more lines than that would run into the notes below.
    y += 5 * Row;
    AddText(band, "QRLabel81", {0, y, W, NoteRow}, Ming(8, true), "一、為保障權益，本收執聯請保存７年，以便日後查考。");
    AddText(band, "QRLabel82", {0, y + NoteRow, W, NoteRow}, Ming(8),
            "二、如郵寄申報請撕下收執聯自存，掛號逕寄戶籍所在地之國稅局所屬分局、稽徵所或服務處，並將郵局收據黏貼於收執聯空"
            "白處。");
    AddText(band, "QRLabel36", {0, y + 2 * NoteRow, W, NoteRow}, Ming(8),
            "三、逾繳納期間截止日者，僅能以現金方式繳稅，並請改以人工填寫申報書。");
    // The outer lambda may capture by reference because it is used only inside this function. The
    // inner hook outlives it and so keeps copies of this and the function pointer; it reads the
    // status at print time, after record_ has been filled.
    auto note = [&](const char* name, double top, std::string (*text)(const std::string&)) {
        AddWrappedText(band, name, {0, top, W, NoteRow}, Ming(8)).OnPrint = [this, text](TQRLabel&, std::string& v) {
            v = text(record_.stus);
        };
    };
    note("QRLabel46", y + 3 * NoteRow, NoteFour);
    note("msgCredit", y + 4 * NoteRow, NoteFive);
    // The longest note comes last, with nothing under it, so it can wrap freely. The two above it
    // have a single line of 3.5 each.
    note("QRLabel48", y + 5 * NoteRow, NoteSix);
}

// Runs before every pass. The record must be read before the tables are loaded, since it names the
// bank kinds; kinds loaded in an earlier pass are not read again.
void TQRRpt2D::QuickRepBeforePrint() {
    unit_ = GetTaxUnit(dm_, "000000" + TaxOfficeCode);
    record_ = ReadPaymentRecord(dm_);
    banks_.Load(PaymentBankKinds(record_));
    for (TQRImage* symbol : {QRImage1, QRImage2}) {
        // Sets only the size back to the full frame; the top left corner stays where the layout
        // put it. Keeping the aspect ratio avoids distorting the symbol, whose modules must stay
        // readable to a scanner.
        symbol->Bounds.setSize({SymbolWidth, SymbolHeight});
        symbol->Fit = TQRImage::KeepAspect;
    }
}

// Overwrites every changing item, also with empty text, so nothing from an earlier pass remains.
void TQRRpt2D::FillPaymentTable(const TPaymentTable& t, const TPaymentBox& box) {
    t.nameCaption->Caption = box.nameCaption;
    t.refundCaption->Caption = box.refundCaption;
    t.institutionCaption->Caption = box.institutionCaption;
    t.accountCaption->Caption = box.accountCaption;
    t.amountCaption->Caption = box.amountCaption;
    // Must match the order of the marks in TTableNames; a swap would put the "V" under the wrong
    // payment way without any error.
    const std::array<const std::string*, 5> marks = {&box.general, &box.debit, &box.card, &box.transfer, &box.cheque};
    for (size_t i = 0; i < marks.size(); ++i)
        t.marks[i]->Caption = *marks[i];
    t.institution->Caption = box.institution;
    t.account->Caption = box.account;
    t.amount->Caption = box.amount;
    // Without a name the image has to be cleared explicitly, or a name drawn in an earlier pass
    // would still show.
    if (box.name)
        DrawPersonName(dm_, box.name->idn, box.name->fallback, *t.name, Text());
    else
        t.name->Clear();
}

// The box is built once and used for both tables, so the receipt cannot differ from the office's
// half. The name at the top is always the taxpayer's, whereas the one in the tables is the person
// the box chose, or blank.
void TQRRpt2D::QRBand4BeforePrint() {
    DrawPersonName(dm_, Basic(dm_, "IDN"), Basic(dm_, "TAX_PAYER"), *ImgNM1, Text());
    const TPaymentBox box = PaymentBox(dm_, record_, banks_, TPaymentForm::AttachmentPage);
    FillPaymentTable(table1_, box);
    FillPaymentTable(table2_, box);
}
