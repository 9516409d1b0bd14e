/*
 * Lays out the receipt of a filed return and saves a copy of it. The constructor adds the bands
 * from top to bottom, and their handlers fill them at print time from the upload, calculation and
 * card records of dm_. STUS, the payment status in the upload record, decides most of what
 * appears: marks, account cells, notices and which bands print at all. The texts come from free
 * functions that work on plain values, so a wording can be checked without a report.
 * MakeReceiptCopy drives the whole: it opens the sets, prepares once to count the pages, reopens
 * the sets and saves.
 */
#include "printing/QRRptBack.h"

#include "helpers/Big5Text.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/LogUtil.h"
#include "helpers/ZVREnvironment.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "printing/ComputationBlocks.h"
#include "printing/PersonNames.h"
#include "printing/QRRptListTitle.h"
#include "printing/ReferenceListCopies.h"
#include "printing/ReportCopies.h"
#include "returndata/CalcLookups.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <memory>

namespace {

// Millimetres from the left to the right edge of the bands; the second payment row, for example,
// ends at 171 + 19 = 190.
constexpr double Width = 190.0;

std::string Amount(Currency value) { return FormatAmount(value); }

// Cuts by bytes, not characters. The test on from is needed because substr throws when the start
// lies past the end: for 9 bytes, Part(text, 11, 6) gives an empty string, and for 14 bytes it
// gives the last 3.
std::string Part(const std::string& text, size_t from, size_t count) {
    return from < text.size() ? text.substr(from, count) : std::string();
}

QFont UnderlinedFont(int points) {
    QFont font = ReceiptFont(points, true);
    font.setUnderline(true);
    return font;
}

// The note of a payment by withdrawal mandate.
std::string MandateNotice() {
    // The first literal is turned into a std::string because two bare literals cannot be added
    // with +.
    return std::string("★存款人同意國稅局於上列填載之金融（郵政）機構存款帳戶內就納稅義務人應自行繳納之綜合所"
                       "得稅額提款繳納 "
                       "　稅款。請將該筆稅款，自") +
           "106" + "年" + "6" + "月" + "1" +
           "日（申報期限）起保留於帳戶內，並請檢視存款餘額，以利提兌；國稅局於 "
           "　申報期間結束後，將進行扣款作業；提兌時如帳戶存款不足，可就存款餘額先行扣款，事後補登存摺（儲金"
           "簿） " +
           "　。提兌結果如屬資料填寫錯誤或存款不足，致無法提兌或就存款餘額先行扣款者，將於提兌時蒐集結算申報"
           "截止 "
           "　日之帳戶存款餘額資料，由國稅局填發繳款通知書通知納稅義務人限期繳納，並依法加計利息，一併徵收。";
}

// Stands alone for STUS "5". DifferenceNotice and ReceiptCardNote hold the same sentence with
// their own breaks, so a change of wording concerns all three places.
const char* const CardFeeNotice =
    "＊納稅義務人採信用卡繳稅取得授權後，如未向發卡機構取消信用卡授權，則該信用卡發卡機構仍會依其所訂之標 "
    "準收取服務費。";

// The note of a general payment of what an earlier card authorisation left.
std::string DifferenceNotice(Currency payed) {
    // A comma ends a piece, while literals that follow each other without one are joined into a
    // single piece. The first piece starts with 元 because it directly follows the amount.
    const char* const pieces[] = {
        "元 ",
        "本次一般繳稅(現金、票據或ATM)"
        "金額為應自行繳納稅額與信用卡授權金額之差額，現金或票據繳稅方式者，請於 ",
        "申報期限內併同結算稅額繳款書向代收稅款機構或便利商店繳納；ATM繳稅方式者，請於繳納期限屆滿後2日24時 ",
        "前（未加徵滯納金前），持中華郵政股份有限公司或開辦自動櫃員機轉帳繳稅作業金融機構之金融卡，至貼有「 ",
        "跨行：提款＋轉帳＋繳稅」標誌之自動櫃員機（提款機）或至各該金融機構之網路ATM繳納差額稅款。逾期繳納者"
        " ",
        "，依法加徵滯納金及滯納利息。 ",
        "但若您有取消授權之情形，請於申報截止日前，再次上傳申報，重新申請授權以信用卡或變更其他繳稅方式【如晶"
        " ",
        "片金融卡、活期（儲蓄）存款帳戶或繳稅取款委託書】繳稅。 ",
        " ",
        " ",
        "＊納稅義務人採信用卡繳稅取得授權後，如未向發卡機構取消信用卡授權，則該信用卡發卡機構仍會依其所訂之標"
        " ",
        "準收取服務費。"};
    std::string text = "★您已信用卡繳稅" + Amount(payed);
    for (const char* piece : pieces)
        text += piece;
    return text;
}

// The refund notice of STUS "3" and "4".
std::string RefundNotice(bool nothingDue) {
    // With neither tax nor refund computed, the text names no refund date; otherwise it gives 31
    // July of year 106.
    if (nothingDue)
        return "＊您已完成網路申報程序，如經國稅局核定符合應退稅額者，退稅款將依您選擇的退稅 "
               "　方式撥入您指定的存款帳戶或寄出退稅憑單至您的府上，屆時請您多加留意。";
    return std::string("＊您已完成網路申報程序，如經國稅局核定符合應退稅額者，退稅日期為") + "106" + "年" +
           "7" + "月" + "31" +
           "日，退稅款將依您選擇的退稅 "
           "　方式撥入您指定的存款帳戶或寄出退稅憑單至您的府上，屆時請您多加留意。";
}

std::string DocumentsNotice(const std::string& flag) {
    // Flag "1" means that documents are still to be sent in, by the date in the text. Every other
    // value, an empty one included, gives the text that nothing has to be sent.
    if (flag == "1")
        return std::string("您已完成申報，請妥善保存此收執聯，作為申報完成之憑證，您尚有相關附件須於") +
               "106" + "年" + "6" + "月" + "12" +
               "日送交各地區國 稅局所屬分局、稽徵所或服務處，請參閱”應檢送各項證明文件單據申報表”";
    return "您已完成申報，請妥善保存此收執聯，作為申報完成之憑證，附件不須送交各地區國稅局、分局、稽徵所";
}

std::string RefundInformation(const std::string& stus) {
    // Statuses other than "2", "3" and "4" give an empty string, which the caller takes as no line
    // at all.
    if (stus == "2")
        return "＊納稅義務人採繳稅取款委託書繳納稅款案件，經國稅局核定後有應退稅款者將直接撥入所 "
               "　選定之帳戶。";
    if (stus == "3" || stus == "4")
        return std::string("您可於當年") + "7" + "月" + "31" +
               "日起至次年5月30日止，透過各局網站首頁『政府資訊公開>業務系統>綜合 "
               "所得稅>綜合所得稅退稅查詢』查詢退稅撥付狀態，國稅局將不再寄發退稅直接劃撥通知單 "
               "，實際退稅金額，仍應以國稅局核定數據為準。";
    return {};
}

// Used as the heading of the refund account band, as the first caption of the refund note and as
// the fallback of RefundNoteText.
const char* const RefundAccountText = "※您已輸入退稅帳號，日後如有核定退稅，將以轉帳方式存入您所填寫的帳戶。";

// The previous receipt, freed when the next is made.
std::unique_ptr<TQRRptBack>& PreviousReceipt() {
    // Holds one receipt at most. It outlives the call of MakeReceiptCopy that made it and goes
    // when the next call resets it or the program ends.
    static std::unique_ptr<TQRRptBack> receipt;
    return receipt;
}

} // namespace

// The amounts are tested before the status: replied comes first, then cardPaid, then pay. The
// first positive one of replied and cardPaid settles the result, and a status without a text there
// gives an empty note instead of trying the next amount. With replied 500, cardPaid 300 and status
// "5", the note names 500.
std::string ReceiptCardNote(const TCardNoteCase& c) {
    const std::string K = "備註:您已信用卡繳稅";
    const std::string M1 = "元，本次委託取款金額為應自行繳納稅額與信用卡授權金額之差額，";
    const std::string M2 = "元,委託取款帳號不需再補繳任何稅額，";
    // X1 and X2 differ only in the closing full stop; X1 goes with a replied amount, X2 with
    // cardPaid.
    const std::string X1 = "但若您有取消授權之情形，系統仍依本次上傳之全部應自行繳納稅額委託取款。";
    const std::string X2 = "但若您有取消授權之情形，系統仍依本次上傳之全部應自行繳納稅額委託取款";
    const std::string F = "  "
                          "＊納稅義務人採信用卡繳稅取得授權後，如未向發卡機構取消信用卡授權，則該信用卡發卡機"
                          "構仍會依其所訂之標準收取服務費。";
    const std::string Q = "元,可退還稅額";
    const std::string O =
        "元, "
        "若超過您應繳金額，且申報時留有退稅帳號，將以轉帳退稅方式退還，如未留退稅帳號，則以憑單退稅方式退還";
    const std::string G = "您曾經採用信用卡繳稅，為免重覆繳納，請確認已完成取消授權作業，系統將產製全額繳款書"
                          "或自動櫃員機操作說明供您辦理稅款繳納。";
    const Currency zero;
    const std::string& s = c.stus;
    if (c.replied > zero) {
        const std::string R = Amount(c.replied);
        // When the paid amount equals the tax, nothing is left to withdraw and M2 says so;
        // otherwise M1 says that the difference is withdrawn. For pay 1000, replied 1000 picks M2
        // and replied 800 picks M1.
        if (s == "2")
            return K + R + (c.pay == c.replied ? M2 : M1) + X1 + F;
        // What was paid by card comes back on top of the computed refund: payBack 200 and replied
        // 500 are shown as 700 refundable.
        if (s == "3")
            return K + R + Q + Amount(c.payBack + c.replied) + "元,需經國稅局核定後,再辦理退稅手續";
        if (s == "4")
            return K + R + Q + Amount(c.payBack + c.replied) +
                   "元,需經國稅局核定後，退款金額將匯入委託取款指定帳號中";
        // Status "I" has texts for INSTANT "1" and "7" only, and only for a replied amount; the
        // cardPaid block below has none for it.
        if (s == "I" && c.instant == "1")
            return "備註:您已晶片金融卡繳稅" + R + O;
        if (s == "I" && c.instant == "7")
            return "備註:您已活期(儲蓄)存款帳戶繳稅" + R +
                   "元, "
                   "若超過您應繳金額，經稽徵機關核定後有應退稅款者，將直接撥入您繳稅的活期（儲蓄）存款帳戶";
        if (s == "5")
            return K + R + O;
        if (s == "6")
            return G;
        return {};
    }
    // Reached only when replied is zero or less. The texts resemble those above but differ in
    // wording and punctuation, so the two blocks can't simply share them.
    if (c.cardPaid > zero) {
        const std::string C = Amount(c.cardPaid);
        if (s == "2")
            return K + C + (c.pay == c.cardPaid ? M2 : M1) + X2 + F;
        if (s == "4")
            return K + C + Q + Amount(c.payBack + c.cardPaid) +
                   "元,需經國稅局核定後，退款金額將匯入委託取款指定帳號中.";
        if (s == "3")
            return K + C + Q + Amount(c.payBack + c.cardPaid) + "元, 若超過您應繳金額, 將採人工退還.";
        if (s == "5")
            return K + C + O;
        if (s == "6")
            return G;
        return {};
    }
    // With no amount in replied or cardPaid, status "5" takes the tax itself as the amount paid by
    // card. A tax below one whole unit gives no note.
    if (c.pay >= Currency::FromUnits(1) && s == "5")
        return K + Amount(c.pay) + O;
    return {};
}

// The mark has three meanings: "1" agrees to go without a refund voucher of 30 or less, an empty
// mark asks for the voucher, and any other value gives the plain account text. The status is
// tested before refStus, so stus "2" with refStus "3" gets the wording for a failed transfer, not
// the voucher wording.
std::string RefundNoteText(const std::string& stus, const std::string& instant, const std::string& refStus,
                           const std::string& mark) {
    if (mark != "1" && !mark.empty())
        return RefundAccountText;
    const bool agreed = mark == "1";
    if (stus == "2" || stus == "4" || (stus == "I" && instant == "7"))
        return agreed
                   ? "您已選擇如經國稅局日後核定有退稅金額30元以下，且無法直撥時，同意不領取退稅憑單(支票)。"
                   : "您已選擇如經國稅局日後核定有退稅金額30元以下，且無法直撥時，要領取退稅憑單(支票)。";
    if (stus == "3" || refStus == "3")
        return agreed ? "您已選擇如經國稅局日後核定有退稅金額30元以下，同意不領取退稅憑單(支票)。"
                      : "您已選擇如經國稅局日後核定有退稅金額30元以下，要領取退稅憑單(支票)。";
    // Reached for the remaining statuses when the refund goes to an account: stus "6", refStus "4"
    // and mark "1" give the agreed text.
    if (refStus == "4")
        return agreed ? "若核定退稅金額30元以下，且無法直撥時，您已同意不領取退稅憑單（支票）。"
                      : "若核定退稅金額30元以下，且無法直撥時，您已同意要領取退稅憑單（支票）。";
    return RefundAccountText;
}

// The codes are "1" for cash, "2" for a cheque and "3" for an ATM; others give no lines. The
// breaks are set by hand, and each continuation line starts with a full-width blank to stand under
// the text after ※, so a changed wording must be broken anew.
std::vector<std::string> PaymentMemoLines(const std::string& bankTp, const std::string& taxPortal) {
    if (bankTp == "1")
        return {"※您選擇以「現金」方式繳稅，請於繳納期間內持結算稅額繳款書至代收稅款處繳納（郵局不代收）；應",
                "　納稅額2萬以下者，可至統一、全家、萊爾富、來來（OK）等便利商店繳納。逾期繳納者，請至代收稅",
                "　款金融機構繳納（郵局不代收），並依法加徵滯納金及滯納利息。"};
    if (bankTp == "2")
        return {
            "※您選擇以「票據」方式繳稅，請於繳納期間內持結算稅額繳款書併同票據向金融機構辦理票據交換（票",
            "　據正面受款人處請填註「限繳稅款」，且發票日未逾申報期限；又票據發票人如非納稅義務人時，納稅",
            "　義務人應於票據背面背書）。逾期繳納者，請至代收稅款金融機構繳納（郵局不代收），並依法加徵滯",
            "　納金及滯納利息。"};
    if (bankTp == "3") {
        // The address breaks after its scheme.
        const size_t scheme = taxPortal.find("://");
        // The 3 steps over "://": with a scheme of five letters it is found at 5 and the split is
        // 8. Without a scheme the split is 0, and the whole address moves to the next line.
        const size_t split = scheme == std::string::npos ? 0 : scheme + 3;
        return {"※您選擇以「自動櫃員機（ATM）」方式繳稅，請於繳納期間屆滿後2日內利用金融機構或郵局貼有「跨行",
                "　：提款+轉帳+繳稅」標籤的自動櫃員機或網路ATM繳納。逾期繳納者，請至Vastel稅務入口網【" +
                    taxPortal.substr(0, split),
                taxPortal.substr(split) +
                    "】自行登錄列印附有條碼之繳款書，或至稽徵機關索取並填妥自行繳納稅額繳",
                "　款書向代收稅款金融機構繳納（郵局不代收），並依法加徵滯納金及滯納利息。"};
    }
    return {};
}

// The order of the calls is the order in which the bands are added. AddFilingLines and
// AddIncomeWarning extend bands that they find by name, so they must come after the calls that
// create these bands.
TQRRptBack::TQRRptBack(TdmZVRMain& dm, std::string taxPortal)
    : TQRReceiptFamily(dm, ReceiptLayout()), taxPortal_(std::move(taxPortal)) {
    Name = "QRRptBack";
    ReportTitle = "回執聯";
    // Counts pages in the global ReportPageNo; MakeReceiptCopy sets it to zero before preparing
    // and then takes it as the page total.
    OnStartPage = [] { ++ReportPageNo; };
    // The tax office is looked up once for a run, before the bands print; the handler in
    // AddFilingLines relies on the texts being there.
    BeforePrint = [this] { taxOfficeTexts_ = GetTaxUnit(dm_, TrimmedField(dm_.mpUploadData, "PFN")); };
    AddPageHeader();
    AddDetailBand(56);
    AddFilingLines();
    AddCalcBlockBands(*this, dm, TCalcSheetKind::Receipt);
    AddPersonsBands();
    AddIncomeBands();
    AddIncomeWarning();
    AddDeductionBands();
    AddBasicTaxBands();
    AddPaymentTable();
    AddPaymentNotices();
    AddPaymentMemo();
    AddRefundAccount();
    AddRefundNote();
}

void TQRRptBack::AddPageHeader() {
    TQRBand& header = AddBand(TQRBandType::PageHeader, "QRBand2", 36);
    // The text is found when the label prints, so it follows the LoginMode of that moment, not the
    // one at construction.
    header.AddLabel("labLoginKind", {0, 0, 80, 5}, ReceiptFont(9)).OnPrint =
        [](TQRLabel&, std::string& value) { value = LoginSelectText(LoginMode); };
    AddVersionLabel(header, {0, 5, 50, 5});
    AddPageNumbers(header);
    AddCentredTitle(header, "QRLabel1", 10, 8, 14, "105年度綜合所得稅電子結算〔網路〕申報");
    AddCentredTitle(header, "QRLabel2", 18, 8, 14, "收執聯");
    TQRLabel& keep = header.AddLabel("labKeep", {25, 28, 140, 6}, ReceiptFont(9, true),
                                     "＊本收執聯請自行留存，為保障權益，請保存７年，以便日後查考＊");
    keep.Alignment = Qt::AlignCenter;
    keep.Frame = frAll;
}

void TQRRptBack::AddFilingLines() {
    // The lines added here start at 30 mm, below the family's part of the band, and reach down to
    // 43 + 12 = 55 mm, within the 56 given to AddDetailBand.
    TQRBand& band = *FindBand("QRBand3");
    const QFont font = ReceiptFont(9);
    band.AddLabel("capPFN", {0, 30, 20, 5}, font, "檔案編號：");
    TQRLabel& pfnHead = band.AddLabel("labPFN1", {20, 30, 32, 5}, ReceiptFont(9, true));
    TQRLabel& pfnTail = band.AddLabel("labPFN2", {52, 30, 30, 5}, ReceiptFont(9, true));
    band.AddLabel("capUploadTime", {100, 30, 20, 5}, font, "申報時間:");
    TQRLabel& time = band.AddLabel("labUploadTime", {120, 30, 70, 5}, font);
    band.AddLabel("capOffice", {0, 37, 70, 5}, UnderlinedFont(9), "所屬分局、稽徵所或服務處");
    band.AddLabel("capOfficeAddr", {70, 37, 85, 5}, UnderlinedFont(9), "地址");
    band.AddLabel("capOfficeTel", {155, 37, 35, 5}, UnderlinedFont(9), "電話");
    TQRLabel& office = band.AddLabel("labOffice", {0, 43, 70, 12}, font);
    TQRLabel& officeAddr = band.AddLabel("labOfficeAddr", {70, 43, 85, 12}, font);
    TQRLabel& officeTel = band.AddLabel("labOfficeTel", {155, 43, 35, 5}, font);
    office.WordWrap = officeAddr.WordWrap = true;
    // Kept before it is replaced and called first by the new handler; without this the family's
    // own fields in the band would stay unfilled.
    auto familyPart = band.BeforePrint;
    band.BeforePrint = [this, familyPart, &pfnHead, &pfnTail, &time, &office, &officeAddr,
                        &officeTel](TQRBand& sender, bool& printBand) {
        familyPart(sender, printBand);
        const std::string pfn = TrimmedField(dm_.mpUploadData, "PFN");
        // The number is cut while still in code page 950, so 11 and 6 count its bytes. A number of
        // 17 bytes fills both labels exactly; bytes after the 17th are not printed.
        pfnHead.Caption = Cp950ToUtf8(Part(pfn, 0, 11));
        pfnTail.Caption = Cp950ToUtf8(Part(pfn, 11, 6));
        time.Caption = FieldUtf8(dm_.mpUploadData, "UploadDateTime");
        office.Caption = Cp950ToUtf8(TrimText(taxOfficeTexts_[0]));
        // The address comes in two parts, which are trimmed and then joined without a blank.
        officeAddr.Caption = Cp950ToUtf8(std::string(TrimText(taxOfficeTexts_[1])) +
                                         std::string(TrimText(taxOfficeTexts_[2])));
        officeTel.Caption = Cp950ToUtf8(TrimText(taxOfficeTexts_[3]));
    };
}

void TQRRptBack::AddIncomeWarning() {
    // Opens a gap of 10 mm at height 20: items from there down slide by Room and the band grows by
    // as much. This has to happen before the warning is added at 20, or the warning would be moved
    // too. The gap stays even when the warning is off.
    constexpr double Room = 10;
    TQRBand& band = *FindBand("QRSubDetail4");
    for (const auto& item : band.Items())
        if (item->Bounds.top() >= 20)
            item->Bounds.translate(0, Room);
    band.Height += Room;
    TQRLabel& warning = band.AddLabel(
        "labIncomeWarning", {0, 20, Width, Room - 1}, ReceiptFont(8),
        "＊上表合計之所得總額，與匯入DAT檔或網路下載之原始所得總金額不相同，如您為未變動所得明細者，建請再次 "
        "　確認申報內容。");
    warning.WordWrap = true;
    auto familyPart = band.BeforePrint;
    band.BeforePrint = [this, familyPart, &warning](TQRBand& sender, bool& printBand) {
        familyPart(sender, printBand);
        const Currency downloaded = DownloadedIncomeTotal;
        // A downloaded total of zero counts as nothing to compare with. With 500000 downloaded and
        // a t1 of 480000 the warning prints; with equal totals it doesn't.
        warning.Enabled = downloaded != Currency() && downloaded != FieldAmount(dm_.mpTestCalc, "t1");
    };
}

void TQRRptBack::AddPaymentTable() {
    TQRBand& band = AddBand(TQRBandType::SubDetail, "QRSubDetail1", 44);
    band.AddLabel("labPayment", {0, 1, 100, 5}, ReceiptFont(10, true), "★繳退稅註記暨帳號金額");
    TQRLabel& authTime = band.AddLabel("labAuthTime", {110, 1, 80, 5}, ReceiptFont(9));
    authTime.Alignment = Qt::AlignRight;
    // The order of the captions fixes the indices of the marks used below: 2 is the credit card, 3
    // the general payment, 5 the refund by transfer and 6 the refund by voucher.
    const TPaymentCells cells =
        AddPaymentCells(band, {"晶片 金融卡 繳稅", "委託 取款", "信用 卡 繳稅", "一般 繳稅",
                               "活期存 款帳戶 繳稅", "轉帳 退稅", "憑單 退稅"});
    // The second row: the manner and the difference of a general payment after a card payment.
    std::vector<TQRLabel*> secondRow;
    // The columns join without gaps: 30 + 26 = 56, 56 + 13 = 69, 69 + 102 = 171. The handler
    // reaches the manner and the amount by position, 2 and 4, so the order matters.
    for (auto [name, x, w] : {std::tuple{"labRow2Name", 0.0, 30.0},
                              {"labRow2Marks", 30.0, 26.0},
                              {"labRow2Manner", 56.0, 13.0},
                              {"labRow2Rest", 69.0, 102.0},
                              {"labRow2Amount", 171.0, 19.0}})
        secondRow.push_back(&AddPaymentCell(band, name, {x, cells.bottom, w, 8}, ""));
    // The cells and the row are copied into the handler because they are locals that are gone when
    // it runs; the labels they point to stay with the band.
    band.BeforePrint = [this, cells, secondRow, &authTime](TQRBand&, bool&) {
        TMemoryParsing& upload = dm_.mpUploadData;
        const std::string stus = TrimmedField(upload, "STUS");
        const std::string refStus = TrimmedField(upload, "REF_STUS");
        const std::string bankTp = TrimmedField(upload, "BANK_TP");
        // True for a general payment that only makes up what an earlier card payment left; both
        // the status and the flag are needed.
        const bool difference = stus == "6" && TrimmedField(dm_.mpPayDiff, "FlgChgPayStus") == "Y";
        TQRLabel* manner2 = secondRow[2];
        TQRLabel* amount2 = secondRow[4];
        // Cleared first because only some branches below fill these captions, and a second
        // preparation would otherwise show what the first one left.
        manner2->Caption.clear();
        amount2->Caption.clear();
        for (TQRLabel* label : secondRow)
            label->Enabled = difference;
        ResetPaymentCells(cells);
        authTime.Caption.clear();
        DrawUploadName(*cells.picture);
        std::array<bool, 7> on = PaymentMarks(stus, TrimmedField(upload, "INSTANT"));
        if (stus == "3" || stus == "4") {
            // With an AMT of zero or less there is nothing to pay or refund now, so the headings
            // speak of a possible later refund.
            if (FieldAmount(upload, "AMT") <= Currency()) {
                cells.refundHead->Caption = "日後核退註記";
                cells.amountHead->Caption = "不繳不退";
            } else {
                cells.amountHead->Caption = "退稅金額";
            }
        } else {
            cells.refundHead->Caption = "日後核退註記";
            // For these statuses the last two marks show how a later refund would be made, so they
            // come from REF_STUS and replace what PaymentMarks set.
            on[5] = refStus == "4";
            on[6] = refStus == "3";
        }
        // Shared by a full card payment and by the card part of a difference payment, which show
        // the same cells.
        auto fillCard = [&] {
            cells.nameHead->Caption = "持卡人姓名";
            const std::string card = TrimmedField(dm_.mpCreditCard, "CARD_NO");
            // Only the first seven bytes of the card number reach the cell; seven stars follow,
            // whatever its length.
            cells.bank->Caption = Cp950ToUtf8(Part(card, 0, 7)) + "*******";
            cells.acct->Caption = FieldUtf8(dm_.mpCreditCard, "AUTHORIZE");
            cells.bankHead->Caption = "信用卡卡號";
            cells.acctHead->Caption = "繳稅授權碼";
            authTime.Caption = "授權時間：" + CreditCardAuthDate;
        };
        if (stus == "2" || stus == "4") {
            FillDepositAccount(cells);
        } else if (stus == "5") {
            // A difference payment also has STUS "6", so it must be tested before the plain "6"
            // below, which would otherwise take it.
            fillCard();
        } else if (difference) {
            // The first row shows the card payment, so the mark moves from the general column to
            // the card column; the general payment goes to the second row.
            on[2] = true;
            on[3] = false;
            fillCard();
            manner2->Caption = GeneralPaymentManner(bankTp);
            amount2->Caption = Amount(FieldAmount(dm_.mpPayDiff, "DiffAmt"));
        } else if (stus == "6") {
            FillGeneralPayment(cells, bankTp);
            DrawTaxpayerName(*cells.picture);
        } else {
            cells.nameHead->Caption = "姓    名";
            DrawTaxpayerName(*cells.picture);
        }
        // Writes a caption for each mark, also for those that are off, so no "V" remains from an
        // earlier run. There may be no more marks than the seven entries of on.
        for (size_t i = 0; i < cells.marks.size(); ++i)
            cells.marks[i]->Caption = on[i] ? "V" : "";
        // In a difference payment the first row shows the part already paid: of 1000 with 600 paid
        // by card, 600 stands here and 400 in the second row.
        cells.amount->Caption =
            Amount(difference ? FieldAmount(dm_.mpPayDiff, "PayedAmt") : FieldAmount(upload, "AMT"));
    };
}

void TQRRptBack::AddPaymentNotices() {
    // The notices under the table: the plain ones, then the card note and
    // the refund information in bold.
    TQRBand& band = AddBand(TQRBandType::SubDetail, "QRSubDetail1Notes", 12);
    auto& plain = band.Add<TQRMemo>("memNotices", QRectF(0, 0, Width, 5), ReceiptFont(8));
    TQRBand& boldBand = AddBand(TQRBandType::SubDetail, "QRSubDetail1Card", 6);
    auto& bold = boldBand.Add<TQRMemo>("memCardNote", QRectF(0, 1, Width, 5), ReceiptFont(8, true));
    band.BeforePrint = [this, &plain](TQRBand&, bool&) {
        TMemoryParsing& upload = dm_.mpUploadData;
        const std::string stus = TrimmedField(upload, "STUS");
        const Currency pay = FieldAmount(dm_.mpCalcAll, "Pay"),
                       payBack = FieldAmount(dm_.mpCalcAll, "PayBack");
        // Stays empty for a status with no notice of its own, such as "I" or a "6" without the
        // difference flag, and then adds no line.
        std::string byWay;
        if (stus == "5")
            byWay = CardFeeNotice;
        else if (stus == "2")
            byWay = MandateNotice();
        else if (stus == "3" || stus == "4")
            byWay = RefundNotice(payBack.Units() == 0 && pay.Units() == 0);
        else if (stus == "6" && TrimmedField(dm_.mpPayDiff, "FlgChgPayStus") == "Y")
            byWay = DifferenceNotice(FieldAmount(dm_.mpPayDiff, "PayedAmt"));
        // Assigning the list drops the lines of an earlier run; the lines pushed below would
        // otherwise pile up.
        plain.Lines = {"＊逾規定截止日，限逕送（寄）戶籍所在稽徵機關。", DocumentsNotice(AttachDocFlag)};
        if (AttachDocFlag == "2")
            plain.Lines.push_back("＊您輸入的列舉扣除項目，經系統計算後採用標準扣除額較有利，且無其他應檢附之"
                                  "證明文件，故無須列印「應檢 "
                                  "　送各項證明文件單據申報表。");
        if (!byWay.empty())
            plain.Lines.push_back(byWay);
    };
    boldBand.BeforePrint = [this, &bold](TQRBand&, bool& printBand) {
        TMemoryParsing& upload = dm_.mpUploadData;
        const std::string stus = TrimmedField(upload, "STUS");
        // Pay and PayBack are brought to whole units first, so that a fraction can't make the tax
        // differ from an equal amount paid by card.
        const std::string note =
            ReceiptCardNote({stus, TrimmedField(upload, "INSTANT"), UploadPaidAmount, CreditCardPayAmount,
                             Currency::FromUnits(FieldAmount(dm_.mpCalcAll, "Pay").Units()),
                             Currency::FromUnits(FieldAmount(dm_.mpCalcAll, "PayBack").Units())});
        bold.Lines.clear();
        // The wrap width of 78 counts bytes of code page 950, where a Chinese character takes two,
        // so a line holds 39 of them. In UTF-8 they take three bytes, hence the conversion there
        // and back.
        if (!note.empty())
            bold.Lines.push_back(Cp950ToUtf8(InsertWrapBlanks(Utf8ToCp950(note), 78)));
        if (std::string info = RefundInformation(stus); !info.empty())
            bold.Lines.push_back(info);
        // The band is dropped when neither text applies, as for STUS "6" with nothing replied or
        // paid by card.
        printBand = !bold.Lines.empty();
    };
}

void TQRRptBack::AddPaymentMemo() {
    TQRBand& band = AddBand(TQRBandType::SubDetail, "QRSubDetail10", 6);
    auto& memo = band.Add<TQRMemo>("memPayWay", QRectF(0, 1, Width, 5), ReceiptFont(8));
    band.BeforePrint = [this, &memo](TQRBand&, bool& printBand) {
        // Difference payments have STUS "6" too, so they also get the instructions for the way
        // chosen in BANK_TP.
        printBand = TrimmedField(dm_.mpUploadData, "STUS") == "6";
        memo.Lines = PaymentMemoLines(TrimmedField(dm_.mpUploadData, "BANK_TP"), taxPortal_);
    };
}

void TQRRptBack::AddRefundAccount() {
    TQRBand& band = AddBand(TQRBandType::SubDetail, "QRSubDetail19", 24);
    band.AddLabel("labRefundAcct", {0, 1, Width, 5}, ReceiptFont(9, true), RefundAccountText);
    const QFont font = ReceiptFont(9);
    auto cell = [&](const char* name, QRectF rect, const char* caption) -> TQRLabel& {
        TQRLabel& label = band.AddLabel(name, rect, font, caption);
        label.Frame = frAll;
        label.Alignment = Qt::AlignCenter;
        label.WordWrap = true;
        return label;
    };
    cell("capRefundName", {0, 8, 50, 6}, "存款人姓名");
    cell("capRefundBank", {50, 8, 80, 6}, "金融機構");
    cell("capRefundAcctNo", {130, 8, 60, 6}, "帳號");
    cell("labRefundNameCell", {0, 14, 50, 8}, "");
    // The name is drawn as a picture over the empty framed cell, 1 mm inside it on each side so
    // that the frame stays visible.
    auto& picture = band.Add<TQRImage>("imgRefundName", QRectF(1, 15, 48, 6));
    TQRLabel& bank = cell("labRefundBank", {50, 14, 80, 8}, "");
    TQRLabel& acct = cell("labRefundAcctNo", {130, 14, 60, 8}, "");
    band.BeforePrint = [this, &picture, &bank, &acct](TQRBand&, bool& printBand) {
        TMemoryParsing& upload = dm_.mpUploadData;
        const std::string stus = TrimmedField(upload, "STUS");
        const std::string instant = TrimmedField(upload, "INSTANT");
        // Printed only for a refund by transfer. STUS "3" and payments from a deposit account
        // (STUS "I" with INSTANT "7") are left out even when REF_STUS is "4".
        printBand =
            TrimmedField(upload, "REF_STUS") == "4" && stus != "3" && !(stus == "I" && instant == "7");
        if (!printBand)
            return;
        // For these statuses the refund uses the account already given for the payment or refund,
        // so the person, bank and number come from the main fields; otherwise they come from the
        // PAYBACK_ fields.
        const bool sameAccount = stus == "2" || stus == "4";
        const std::string person = upload.GetFieldAsString(sameAccount ? "IDN" : "PAYBACK_IDN");
        DrawPersonName(dm_, person,
                       TrimText(LookupField(dm_.mpAllDepnts, {"IDN"}, {std::string(TrimText(person))}, "NM")),
                       picture, ReceiptFont(9));
        if (sameAccount) {
            bank.Caption = InstitutionOfCode(TrimmedField(upload, "BANK_TP"), TrimmedField(upload, "BANK"));
            acct.Caption = FieldUtf8(upload, "ACCT_NO");
            return;
        }
        const std::string kind = TrimmedField(upload, "PAYBACK_BANK_TP");
        const std::string code = TrimmedField(upload, "PAYBACK_BANK");
        // The code splits into three bytes for the institution and four for the branch: "1234567"
        // gives "123" and "4567". Kind "B" has no branch, and an empty kind leaves both parts
        // empty; the whole code is passed along as well.
        const std::string head = kind.empty() ? "" : Part(code, 0, 3);
        const std::string branch = kind.empty() || kind == "B" ? "" : Part(code, 3, 4);
        bank.Caption = InstitutionName(kind, head, branch, code);
        acct.Caption = FieldUtf8(upload, "PAYBACK_ACCT_NO");
    };
}

void TQRRptBack::AddRefundNote() {
    TQRBand& band = AddBand(TQRBandType::SubDetail, "QRSubDetail21", 8);
    TQRLabel& note = band.AddLabel("labRefundNote", {0, 1, Width, 6}, ReceiptFont(9), RefundAccountText);
    note.WordWrap = true;
    // Replaces the caption given above at print time, so the fixed text only serves until then.
    note.OnPrint = [this](TQRLabel&, std::string& value) {
        TMemoryParsing& upload = dm_.mpUploadData;
        value = RefundNoteText(TrimmedField(upload, "STUS"), TrimmedField(upload, "INSTANT"),
                               TrimmedField(upload, "REF_STUS"), TrimmedField(upload, "REF_B_30_MK"));
    };
}

bool MakeReceiptCopy(TdmZVRMain& dm, const std::string& taxPortal) {
    AppendActionLog("產生收執聯檔案");
    // Frees the old receipt before the new one is built. The assignment alone would construct the
    // new one first, and both would exist for a while.
    PreviousReceipt().reset();
    PreviousReceipt() = std::make_unique<TQRRptBack>(dm, taxPortal);
    TQRRptBack& receipt = *PreviousReceipt();
    bool saved = false;
    receipt.OpenOwnSets();
    try {
        // The first preparation serves to count: OnStartPage raises the number from zero on each
        // page, and the end value becomes the total that has to be known before the copy is saved.
        ReportPageNo = 0;
        receipt.Prepare();
        ReportPageTotal = ReportPageNo;
        // The counting run has used the sets, so they are closed and opened again before the copy
        // is made.
        receipt.CloseOwnSets();
        receipt.OpenOwnSets();
        saved = SaveReportCopy(receipt, {ReportCopyFileName(dm, RptKindReceipt),
                                         ReportCopyPassword(dm, RptKindReceipt), LoginOwnerName()});
    } catch (const std::exception& e) {
        // The cause goes to the log only; saved stays false, and the user gets the general message
        // below.
        AppendActionLog(e.what());
    }
    // Reached after success and after a caught exception alike, so the sets don't stay open.
    receipt.CloseOwnSets();
    AppendActionLog(saved ? "收執聯檔案產生完成" : "收執聯檔案產生失敗");
    if (!saved)
        ShowMsgError("Error_Print_CanNotCreateReport");
    return saved;
}
