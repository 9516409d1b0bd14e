/*
 * Builds a one-page cover in two parts, an office part and a receipt copy below a cut line, and
 * supplies the texts about login, payment and refund. The constructor creates the bands and binds
 * most variable labels to functions through Printed, so those values are read when the page
 * prints. The tax unit is loaded once per run before printing and shared by the page header and
 * the office part. Names, the mark and the deduction note depend on handlers that run just before
 * their band. Table fields are mostly converted from CP950 to UTF-8 on the way to a label.
 */
#include "printing/QRRptListTitle.h"

#include "helpers/Cp950.h"
#include "helpers/TaxYear.h"
#include "helpers/ZVREnvironment.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "printing/FormLayout.h"
#include "printing/FormTexts.h"
#include "printing/PersonNames.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/DocList.h"
#include "returndata/ZVRDataModule.h"

namespace {

QFont Ming(int pointSize, bool bold = false) {
    QFont font = ProgramFont(QStringLiteral("細明體"), pointSize);
    font.setBold(bold);
    return font;
}

QFont NewMing(int pointSize) { return ProgramFont(QStringLiteral("新細明體"), pointSize); }

// Takes the font by value, so the caller's font is not underlined.
QFont Underlined(QFont font) {
    font.setUnderline(true);
    return font;
}

// The cut line and the right-hand frames are measured against this width: a frame at 125 that is
// 65 wide ends exactly at 190.
constexpr double PageWidth = 190;
// The notes of the receipt copy break at the blanks of their texts.
constexpr double NotesWidth = 175;

const char* const DocumentCount = "●應檢送證明文件共：  ________張";
const char* const BindingHint = "（請填寫張數；附件請依序裝訂）";
const char* const StampField = "此欄由稽徵機關加蓋收件戳記、 日期";
const char* const DeductionNote =
    "台端原選擇採列舉扣除額，惟經計算應採標準扣除額計算稅 額較為有利，台端可自行決定是否檢送列舉扣除項目（包 "
    "括：捐贈、醫藥及生育費、保險費、購屋借款利息、房屋租 金支出、災害損失、競選經費）之 證明文件";

// Turns the status codes into the wording of the payment note. An unlisted combination gives an
// empty string, which the caller then prints as an empty note.
std::string PaymentWay(const TPaymentState& state) {
    const std::string& status = state.Status;
    if (status == "I")
        return state.Instant == "1"   ? "晶片金融卡繳稅"
               : state.Instant == "7" ? "活期（儲蓄）存款帳戶繳稅"
                                      : "";
    if (status == "2")
        return "委託取款";
    // Must come before the branch for "6": when CardTurnedPlain is set, status "6" is worded as a
    // credit card payment and BankType is not looked at.
    if (status == "5" || (status == "6" && state.CardTurnedPlain))
        return "信用卡繳稅";
    if (status == "6") {
        if (state.BankType == "1")
            return "現金繳稅";
        if (state.BankType == "2")
            return "票據繳稅";
        if (state.BankType == "3")
            return "ＡＴＭ繳稅";
    }
    return {};
}

// The refund counterpart of PaymentWay; statuses other than "3" and "4" give an empty string.
std::string RefundWay(const TPaymentState& state) {
    if (state.Status == "3")
        return "憑單退稅";
    if (state.Status == "4")
        return "直撥(轉帳)退稅";
    return {};
}

} // namespace

std::string LoginSelectText(int loginMode) {
    switch (loginMode) {
    case LoginModeInternet:
        return "(使用GCA 憑證登入)";
    case LoginModeHousehold:
        return "(使用<身分證統一編號＋戶號>登入)";
    case LoginModeCitizenCard:
        return "(使用自然人憑證IC卡登入)";
    case LoginModeFinancialCert:
        return "(使用金融憑證登入)";
    case LoginModeHealthCard:
        return "(使用健保IC卡登入)";
    // Callers rely on the empty result: the list report then keeps its label as it was, while the
    // cover prints a blank.
    default:
        return {};
    }
}

// Reads the current record of each table without moving it, so the caller has to have them
// positioned. The result is a copy and does not follow later changes.
TPaymentState ReadPaymentState(TdmZVRMain& dm) {
    TPaymentState state;
    state.Pay = FieldAmount(dm.mpCalcAll, "Pay");
    state.PayBack = FieldAmount(dm.mpCalcAll, "PayBack");
    state.Amount = FieldAmount(dm.mpUploadData, "AMT");
    state.Status = TrimmedField(dm.mpUploadData, "STUS");
    state.Instant = TrimmedField(dm.mpUploadData, "INSTANT");
    state.BankType = TrimmedField(dm.mpUploadData, "BANK_TP");
    state.CardTurnedPlain = TrimmedField(dm.mpPayDiff, "FlgChgPayStus") == "Y";
    return state;
}

// Pay and PayBack merely choose the wording; the figure printed is Amount. Pay is tested first, so
// it wins if both are positive, and the last text is reached when neither is above zero.
std::string PaymentStatusText(const TPaymentState& state) {
    if (state.Pay > Currency())
        return "繳稅（繳稅註記：" + PaymentWay(state) + "；繳稅金額：" + FormatAmount(state.Amount) + "）";
    if (state.PayBack > Currency())
        return "退稅（退稅註記：" + RefundWay(state) + "；退稅金額：" + FormatAmount(state.Amount) + "）";
    return "不退不補";
}

// Looks at the status code alone and not at Pay. A BankType other than "1", "2" or "3" gives no
// notice.
std::string CashNoticeText(const TPaymentState& state) {
    if (state.Status != "6")
        return {};
    const char* way = state.BankType == "1"   ? "現金繳稅"
                      : state.BankType == "2" ? "票據繳稅"
                      : state.BankType == "3" ? "ATM繳稅"
                                              : nullptr;
    if (!way)
        return {};
    // CardTurnedPlain changes the opening words: status "6" with BankType "2" gives "本件使用票據繳稅", or
    // "本件應自行繳納稅額差額使用票據繳稅" when it is set. The status line words that second case as a credit card
    // payment.
    return std::string(state.CardTurnedPlain ? "本件應自行繳納稅額差額使用" : "本件使用") + way;
}

TQRRptListTitle::TQRRptListTitle(TdmZVRMain& dm) : dm_(dm) {
    Name = "QRRptListTitle";
    // Runs ahead of the bands, which matters because several labels read unit_ when they print.
    BeforePrint = [this] { QuickRepBeforePrint(); };
    BuildPageHeader();
    BuildOfficePart();
    BuildReceiptCopy();
}

// The stored function replaces the text at print time, so the caption given at creation is a
// placeholder that does not reach the paper. Returning the label lets callers go on to set its
// alignment.
TQRLabel& TQRRptListTitle::Printed(TQRLabel& label, std::function<std::string()> value) {
    label.OnPrint = [value = std::move(value)](TQRLabel&, std::string& text) { text = value(); };
    return label;
}

std::string TQRRptListTitle::UploadField(const char* field) const {
    return Cp950ToUtf8(FieldText(dm_.mpUploadData, field));
}

void TQRRptListTitle::BuildPageHeader() {
    TQRBand& band = AddBand(TQRBandType::PageHeader, "QRBand2", 31);
    const auto loginText = [] { return LoginSelectText(LoginMode); };
    Printed(AddText(band, "qrlLoginSelect", {0, 0, 100, 6}, Ming(11), "(使用GCA 憑證登入)"), loginText);
    // Prints as blank, since the handler always returns an empty string.
    Printed(AddText(band, "labVer", {100, 0, 40, 6}, Ming(11), "（測試版）"), [] { return std::string(); });
    const QFont pageFont = NewMing(10);
    AddText(band, {}, {150, 0, 4, 6}, pageFont, "第");
    // The number is fixed at "1" whatever the page counter says, in keeping with a cover of a
    // single page.
    Printed(band.Add<TQRSysData>("QRSysData1", QRectF(154, 0, 6, 6), pageFont, TQRSysData::PageNumber), [] {
        return std::string("1");
    }).Alignment = Qt::AlignHCenter;
    AddText(band, {}, {160, 0, 8, 6}, pageFont, "頁／");
    AddText(band, {}, {168, 0, 4, 6}, pageFont, "共");
    // Although a page number item, it shows ReportPageTotal, read at print time; the total has to
    // be known before this page is printed.
    Printed(band.Add<TQRSysData>("QRSysData2", QRectF(172, 0, 8, 6), pageFont, TQRSysData::PageNumber), [] {
        return std::to_string(ReportPageTotal);
    }).Alignment = Qt::AlignHCenter;
    AddText(band, {}, {180, 0, 5, 6}, pageFont, "頁");
    // TaxYear is read here while the report is constructed, unlike the texts bound through
    // Printed, so a later change of the year would not reach this title.
    AddText(band, "QRLabel1", {0, 7, PageWidth, 8}, Ming(16, true),
            std::to_string(TaxYear) + "年度綜合所得稅電子結算〔網路〕申報", Qt::AlignHCenter);
    AddText(band, "QRLabel2", {0, 15, PageWidth, 8}, Ming(16, true), "應檢送各項證明文件單據申報表",
            Qt::AlignHCenter);
    Printed(AddText(band, "labVersion", {150, 24, 40, 6}, Ming(11), "9.99版", Qt::AlignRight),
            [this] { return GetVersionText(dm_.verMain) + "版"; });
    Printed(AddText(band, "LbUnitname", {0, 24, 145, 6}, NewMing(12), "UnitName"),
            [this] { return Cp950ToUtf8(unit_[0]); });
}

void TQRRptListTitle::BuildOfficePart() {
    TQRBand& band = AddBand(TQRBandType::Detail, "QRBand1", 128);
    band.BeforePrint = [this](TQRBand& sender, bool& printBand) { QRBand1BeforePrint(sender, printBand); };
    // Created empty and left for the caller to draw into; no handler of this class touches either
    // of the two images. Stretch fits the picture to the box.
    QRImage3 = &band.Add<TQRImage>("QRImage3", QRectF(0, 1, 95, 12));
    QRImage3->Fit = TQRImage::Stretch;
    QRImage4 = &band.Add<TQRImage>("QRImage4", QRectF(110, 1, 80, 12));
    QRImage4->Fit = TQRImage::Stretch;

    const QFont caption = Ming(13);
    const QFont value = Ming(12);
    AddText(band, {}, {0, 15, 30, 8}, Ming(14), "檔案編號：");
    // Head and tail of PFN are separate labels at fixed positions, and the receipt copy repeats
    // the same pair, so both copies should change together.
    Printed(AddText(band, "i1", {30, 15, 50, 8}, Ming(16, true), "i1"),
            [this] { return FileNumberHead(UploadField("PFN")); });
    Printed(AddText(band, "QRLabel50", {80, 15, 35, 8}, Ming(16, true), "QRLabel50"),
            [this] { return FileNumberTail(UploadField("PFN")); });
    AddText(band, {}, {130, 15, 25, 8}, Ming(14), "服務區：");
    Printed(AddText(band, "labORG", {155, 15, 35, 8}, Ming(14), "labORG"), [this] {
        const TTaxOffice office = HouseholdTaxOffice(dm_);
        return Cp950ToUtf8(office.code + office.ctrl);
    });

    AddText(band, {}, {0, 24, 34, 7}, caption, "身分證字號：");
    Printed(AddText(band, "i5", {34, 24, 50, 7}, value, "A123456789"),
            [this] { return Cp950ToUtf8(FieldText(dm_.mpBasic, "IDN")); });
    AddText(band, {}, {95, 24, 26, 7}, caption, "申報時間:");
    Printed(AddText(band, "QRLabel580", {121, 24, 69, 7}, value, "UploadDateTime"),
            [this] { return UploadField("UploadDateTime"); });
    AddText(band, {}, {0, 31, 46, 7}, caption, "納稅義務人姓名：");
    // Drawn by QRBand1BeforePrint, because the name goes through DrawPersonName as a picture and
    // not through a label.
    QRImage1 = &band.Add<TQRImage>("QRImage1", QRectF(46, 31.5, 90, 6.5));
    AddText(band, {}, {0, 38, 30, 7}, caption, "聯絡電話：");
    Printed(AddText(band, "i6", {30, 38, 100, 7}, value, "TEL"), [this] { return FormTelephone(dm_); });
    AddText(band, {}, {0, 45, 30, 7}, caption, "戶籍地址：");
    Printed(AddText(band, "i3", {30, 45, 160, 7}, value, "Address"),
            [this] { return FormRegisteredAddress(dm_); });
    AddText(band, {}, {0, 52, 50, 7}, caption, "通訊處/住居所地址：");
    Printed(AddText(band, "i4", {50, 52, 140, 7}, value, "Address"),
            [this] { return FormMailingAddress(dm_); });
    AddText(band, {}, {0, 59, 20, 7}, caption, "備註：");
    Printed(AddText(band, "labMemo", {20, 59, 170, 7}, value, "Memo"),
            [this] { return Cp950ToUtf8(FieldText(dm_.mpBasic, "MEMO")); });
    AddText(band, {}, {0, 66, 40, 7}, caption, "繳／退稅狀況：");
    // The payment state is read anew at print time, here and again for the cash notice, so both
    // lines follow the tables as they stand then.
    Printed(AddText(band, "labPay", {40, 66, 150, 7}, value, "Pay"),
            [this] { return PaymentStatusText(ReadPaymentState(dm_)); });

    const QFont office = Underlined(Ming(12));
    AddText(band, {}, {0, 75, 64, 7}, office, "所屬分局、稽徵所或服務處");
    Printed(AddText(band, "QRLabel33", {66, 75, 124, 7}, value, "UnitName"),
            [this] { return Cp950ToUtf8(unit_[0]); });
    AddText(band, {}, {0, 82, 12, 7}, office, "地址");
    // The address is made of two elements of the unit array, joined before the conversion; element
    // 0 is the name and element 3 the telephone.
    Printed(AddText(band, "LbUnitAdd", {14, 82, 176, 7}, value, "UnitAddr"),
            [this] { return Cp950ToUtf8(unit_[1] + unit_[2]); });
    AddText(band, {}, {0, 89, 12, 7}, office, "電話");
    Printed(AddText(band, "LbUnitTel", {14, 89, 100, 7}, value, "UnitTel"),
            [this] { return Cp950ToUtf8(unit_[3]); });

    AddText(band, {}, {0, 98, 100, 7}, caption, DocumentCount);
    AddText(band, {}, {0, 105, 100, 6}, Ming(11), BindingHint);
    // Stays blank unless CashNoticeText finds status "6" with a known BankType.
    Printed(AddText(band, "labCash", {0, 112, 115, 7}, Ming(12, true), "labCash"),
            [this] { return CashNoticeText(ReadPaymentState(dm_)); });
    Printed(AddText(band, "labCashPay", {0, 119, 115, 6}, Ming(12), "labCashPay"),
            [] { return std::string(); });
    // The mark given here is provisional: QRBand1BeforePrint sets or clears it according to
    // IncomeMarkFlag.
    QRLabel9 = &AddText(band, "QRLabel9", {110, 97, 9, 8}, Ming(15, true), "◎", Qt::AlignHCenter);
    AddFrame(band, {125, 97, 65, 30});
    AddWrappedText(band, {}, {126, 98, 63, 12}, Ming(11), StampField);
}

void TQRRptListTitle::BuildReceiptCopy() {
    TQRBand& band = AddBand(TQRBandType::SubDetail, "QRSubDetail15", 118);
    band.BeforePrint = [this](TQRBand& sender, bool& printBand) {
        QRSubDetail15BeforePrint(sender, printBand);
    };
    // The cut line is two rules with the caption between them: 82 + 26 + 82 = 190 fills the page
    // width, so a wider caption needs shorter rules.
    AddHorLine(band, 0, 3, 82);
    AddText(band, {}, {82, 0, 26, 6}, Ming(11), "切割線", Qt::AlignHCenter);
    AddHorLine(band, 108, 3, 82);
    AddText(band, "QRLabel187", {0, 7, PageWidth, 7}, Ming(14, true),
            std::to_string(TaxYear) + "年度綜合所得稅電子結算〔網路〕附件收執聯", Qt::AlignHCenter);

    AddText(band, {}, {0, 15, 28, 7}, Ming(13), "檔案編號：");
    Printed(AddText(band, "QRLabel35", {28, 15, 45, 7}, Ming(14, true), "QRLabel35"),
            [this] { return FileNumberHead(UploadField("PFN")); });
    Printed(AddText(band, "QRLabel46", {73, 15, 30, 7}, Ming(14, true), "QRLabel46"),
            [this] { return FileNumberTail(UploadField("PFN")); });
    Printed(AddText(band, "QRLabel47", {105, 15, 85, 7}, Ming(11), "(使用GCA 憑證登入)", Qt::AlignRight),
            [] { return LoginSelectText(LoginMode); });

    const QFont letter = Ming(12);
    // The six full-width blanks after the first three characters are the space for the taxpayer's
    // name, which is drawn over them as an image. Changing the wording before them or their number
    // shifts that gap.
    Printed(AddWrappedText(band, "QRLabel189", {0, 23, PageWidth, 6}, letter, "QRLabel189"), [this] {
        return "茲收到　　　　　　先生／女士（" + Cp950ToUtf8(FieldText(dm_.mpBasic, "IDN")) + "　" +
               FormMailingAddress(dm_) + "）";
    });
    // The name over the blanks after "茲收到".
    const double em = letter.pointSizeF() * 25.4 / 72;
    // One full-width character is one em: 12 points are 12 * 25.4 / 72, about 4.23 mm. The image
    // therefore starts at 3 em, about 12.7, and is 6 em, about 25.4, wide. It depends on the font
    // of the sentence.
    QRImage2 = &band.Add<TQRImage>("QRImage2", QRectF(3 * em, 23.2, 6 * em, 5.5));
    Printed(AddText(band, "QRLabel193", {0, 36, PageWidth, 7}, letter, "QRLabel193"), [] {
        return std::to_string(TaxYear) +
               "年度綜合所得稅電子結算(網路)申報應檢送各項證明文件單據申報表及附件：";
    });
    AddText(band, {}, {0, 44, 100, 7}, Ming(13), DocumentCount);
    AddText(band, {}, {0, 51, 100, 6}, Ming(11), BindingHint);
    // Has no caption yet; QRSubDetail15BeforePrint supplies the note or an empty text.
    labDeduct = &AddWrappedText(band, "labDeduct", {0, 58, 106, 6}, Ming(11));
    AddFrame(band, {125, 44, 65, 38});
    AddWrappedText(band, {}, {126, 45, 63, 12}, Ming(11), StampField);

    const QFont notes = Ming(11);
    AddText(band, "QRLabel251", {0, 84, PageWidth, 6}, Ming(11, true),
            "一、為保障權益，本收執聯請保存７年，以便日後查考。");
    AddWrappedText(band, "QRLabel252", {0, 90, NotesWidth, 6}, notes,
                   "二、如郵寄請撕下收執聯自存，掛號逕寄戶籍所在地之國稅局所屬分局、稽徵所或服務處，並 "
                   "　　將郵局收據黏貼於收執聯空白處。");
    // Only the year of the deadline is variable, read from FilingYear at print time; month 6 and
    // day 12 are constants in this text.
    Printed(AddWrappedText(band, "QRLabel254", {0, 101, NotesWidth, 6}, notes, "QRLabel254"), [] {
        return "三、應檢附的證明文件、單據，應於" + std::to_string(FilingYear) + "年" + std::to_string(6) +
               "月" + std::to_string(12) +
               "日前逕送(寄)戶籍所在地或就近至任一國稅局 　　所屬分局、稽徵所或服務處；逾期僅得送（寄）"
               "戶籍所在地國稅局所屬分局、稽徵所或服 　　務處受理。";
    });
}

// Fills unit_ for the whole run. Before it has run, the labels that show the office would print
// the array's initial contents.
void TQRRptListTitle::QuickRepBeforePrint() { unit_ = GetTaxUnit(dm_, FieldText(dm_.mpUploadData, "PFN")); }

void TQRRptListTitle::QRBand1BeforePrint(TQRBand&, bool&) {
    DrawPersonName(dm_, FieldText(dm_.mpBasic, "IDN"), FieldText(dm_.mpBasic, "TAX_PAYER"), *QRImage1,
                   Ming(12));
    // Assigned in both cases, so a mark from an earlier run does not remain when the flag is off.
    QRLabel9->Caption = IncomeMarkFlag ? "◎" : "";
}

void TQRRptListTitle::QRSubDetail15BeforePrint(TQRBand&, bool&) {
    DrawPersonName(dm_, FieldText(dm_.mpBasic, "IDN"), FieldText(dm_.mpBasic, "TAX_PAYER"), *QRImage2,
                   Ming(12));
    // Both conditions are needed: the standard deduction was applied and itemized records exist.
    // Without such records there is nothing the taxpayer could choose to send in, and the note is
    // left empty.
    const bool standardWasBetter =
        TrimmedField(dm_.mpDeductTotal, "STD_TP") == "Y" && dm_.mpDeduct.GetRecordCount() > 0;
    labDeduct->Caption = standardWasBetter ? DeductionNote : "";
}
