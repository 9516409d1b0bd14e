/*
 * Draws a payment slip whose three copies are stacked in a single title band with cut lines
 * between them. The constructor places everything once: BuildCopy makes the first two copies from
 * one layout, BuildCollectionCopy the third with its barcodes. Labels that depend on the return
 * get a handler through Printed, and the copies share these handlers, so the same item reads alike
 * on each. LoadPaymentBarcodes has to run before printing; then the report's hook fetches the
 * office into unit_, the band's hook draws the names, and the label handlers supply their texts.
 */
#include "printing/QRRptPay1D2.h"

#include "helpers/Cp950.h"
#include "helpers/TaxYear.h"
#include "helpers/ZVREnvironment.h"
#include "helpers/ZVRLoginState.h"
#include "printing/FormLayout.h"
#include "printing/FormTexts.h"
#include "printing/PaymentBarcodes.h"
#include "printing/PersonNames.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "returndata/BarcodePainter.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

namespace {

QFont Kai(int pointSize) { return ProgramFont(QStringLiteral("標楷體"), pointSize); }

// Where the copies lie on the page, from the top of the band.
constexpr double ReceiptTop = 0;
// Each cut must clear the copy above it, and the next copy starts 3 lower. The receipt's last
// item, the explanation, ends at 78 + 30 = 108, before the cut at 117; the proof's amount table
// ends at 188, just before the cut at 189.
constexpr double FirstCut = 117;
constexpr double ProofTop = 120;
constexpr double SecondCut = 189;
constexpr double CollectionTop = 192;
constexpr double PageWidth = 190;

// Frames of the barcode pictures, as the form gives them in pixels.
const QSizeF Barcode1Frame(142 * ScreenPixel, 40 * ScreenPixel);
const QSizeF Barcode2Frame(272 * ScreenPixel, 40 * ScreenPixel);
const QSizeF Barcode3Frame(220 * ScreenPixel, 40 * ScreenPixel);

// Each element is one line of the memo. Neighbouring literals without a comma between them join
// into one element, so a comma added there would break a paragraph in two.
const std::vector<std::string> ExplanatoryNote = {
    "說明：",
    "一、繳款前請詳細核對本繳款書各項資料，如有錯誤請重新列印，切勿自行塗改，以免資料與條碼不符。",
    "二、採網路申報者免寄送證明聯；其他申報者請將證明聯連同結算申報書向稽徵機關申報。",
    "三、繳納期間末日如遇假日順延。逾期繳納者，每逾2日按滯納數額加徵1%滯納金，至30日止；逾30日仍未繳納者，"
    "另按郵政儲金1年期定期儲金1月1日之固定利率按日加計利息。",
    "四、納稅義務人對核定稅額如有不服，應依稅捐稽徵法規定之期間申請復查。",
    "五、繳納方式：持本繳款書至代收稅款金融機構（郵局除外）繳納；稅額在2萬元以下者，亦得以現金至便利商店繳納"
    "，"
    "其代收期限為繳納期間截止後2日，於該2日內繳納者雖屬逾期，但免加徵滯納金。",
};

} // namespace

// The items of the receipt copy and their counterparts on the proof copy.
struct TQRRptPay1D2::TCopyNames {
    // The constructor fills these by position and they share one type, so a changed order still
    // compiles but gives items the wrong names. Keep the order in step with both lists there.
    const char* taxArea;
    const char* version;
    const char* printTime;
    const char* paymentNo;
    const char* title;
    const char* note;
    const char* name;
    const char* idn;
    const char* tel;
    const char* address;
    const char* startYear;
    const char* endYear;
    const char* endDate;
    const char* tax;
    const char* total;
};

TQRRptPay1D2::TQRRptPay1D2(TdmZVRMain& dm) : dm_(dm) {
    Name = "QRRptPay1D2";
    ReportTitle = "邀款書";
    BeforePrint = [this] { QuickRepBeforePrint(); };
    // Takes the full height between the margins, since the three copies are placed by fixed
    // offsets from the top of this one band.
    v = &AddBand(TQRBandType::Title, "v", PaperSize.height() - Margins.top() - Margins.bottom());
    v->ForceNewPage = true;
    v->BeforePrint = [this](TQRBand& sender, bool& printBand) { vBeforePrint(sender, printBand); };

    BuildCopy(ReceiptTop,
              {"qrlTaxArea_1", "QRLabel123", "QRLabel267", "QRLabel48", "qrlTitle_1", "QRMemo1", "ImgNM1",
               "qrlIDN_1", "qrlTEL_1", "qrlADD_1", "qlbSystemDefineYear2", "qlbSystemDefineYear3",
               "QRLabel103", "qrlTax_1_1", "qrlTax_1_2"},
              true);
    AddHorLine(*v, 0, FirstCut, PageWidth);
    BuildCopy(ProofTop,
              {"qrlTaxArea_2", "QRLabel42", "QRLabel43", "QRLabel49", "qrlTitle_2", "QRMemo3", "ImgNM2",
               "QRLabel26", "QRLabel28", "QRLabel27", "QRLabel30", "QRLabel31", "QRLabel32", "qrlTax_2_1",
               "qrlTax_2_2"},
              false);
    AddHorLine(*v, 0, SecondCut, PageWidth);
    BuildCollectionCopy(CollectionTop);
}

TQRLabel& TQRRptPay1D2::Printed(TQRLabel& label, void (TQRRptPay1D2::*handler)(TQRLabel&, std::string&)) {
    // The handler receives the text by reference and replaces it, so what AddText was given does
    // not reach the paper. Capturing this ties the label to this report object, which must outlive
    // it and not move.
    label.OnPrint = [this, handler](TQRLabel& sender, std::string& value) {
        (this->*handler)(sender, value);
    };
    return label;
}

void TQRRptPay1D2::BuildSlipHeader(double top, const char* taxArea, const char* version,
                                   const char* printTime) {
    // Three columns share the header: the tax box up to 24, the office title from 28 to 146, and
    // version over print time from 150 to the right edge.
    TQRLabel& box = AddText(*v, {}, {0, top, 24, 9}, Kai(14), "國　稅", Qt::AlignHCenter);
    box.Frame = frAll;
    box.FrameWidth = 0.4;
    Printed(AddText(*v, taxArea, {28, top + 0.5, 118, 8}, Kai(16), "（稽徵機關全銜）", Qt::AlignHCenter),
            &TQRRptPay1D2::qrlTaxArea_1Print);
    Printed(AddText(*v, version, {150, top, 40, 4}, ProgramFont(QStringLiteral("細明體"), 9), "9.99版",
                    Qt::AlignRight),
            &TQRRptPay1D2::QRLabel123Print);
    Printed(AddText(*v, printTime, {150, top + 4, 40, 3.5}, ProgramFont(QStringLiteral("新細明體"), 7),
                    "PrintTime", Qt::AlignRight),
            &TQRRptPay1D2::QRLabel267Print);
}

void TQRRptPay1D2::BuildCopy(double top, const TCopyNames& names, bool receipt) {
    const QFont text = Kai(10);
    BuildSlipHeader(top, names.taxArea, names.version, names.printTime);
    // Sits under the print time, which ends at 7.5 in the same right-hand column. The collection
    // copy prints its number at the foot instead.
    Printed(AddText(*v, names.paymentNo, {150, top + 7.5, 40, 4.5}, text, "PaymentNo", Qt::AlignRight),
            &TQRRptPay1D2::QRLabel48Print);
    Printed(AddText(*v, names.title, {0, top + 11, PageWidth, 6}, Kai(12), "Title", Qt::AlignHCenter),
            &TQRRptPay1D2::qrlPayTitlePrint);
    // Starts at 136 beside the payer's rows, whose name picture ends at 124. The rows reaching
    // further right must therefore begin below the memo's end at 26.5, or they would overlap it.
    TQRMemo& note = v->Add<TQRMemo>(names.note, QRectF(136, top + 17.5, 54, 9), text);
    note.Lines =
        receipt ? std::vector<std::string>{"收據聯：本聯經收款蓋章後，交納", "稅義務人收執，作納稅憑證。"}
                : std::vector<std::string>{"證明聯：本聯經收款蓋章後，交納", "稅義務人連同綜合所得稅結算申報",
                                           "書，向稽徵機關按期申報，採網路", "申報者免寄(遞)送稽徵機關。"};

    // The payer.
    const double step = receipt ? 6 : 5.3;
    // The copies hold the same five rows, but the proof has less room, so its rows are 5.3 high
    // instead of 6. Everything below follows from this running position.
    double row = top + 18;
    AddText(*v, {}, {0, row, 24, step}, text, "納稅義務人：");
    // The picture stays empty until vBeforePrint draws the name into it; the next statement stores
    // its address in the member belonging to this copy.
    TQRImage& name = v->Add<TQRImage>(names.name, QRectF(24, row, 100, step));
    (receipt ? ImgNM1 : ImgNM2) = &name;
    row += step;
    AddText(*v, {}, {0, row, 24, step}, text, "統一編號： ");
    Printed(AddText(*v, names.idn, {24, row, 60, step}, text, "A123456789"), &TQRRptPay1D2::qrlIDN_1Print);
    row += step;
    AddText(*v, {}, {0, row, 24, step}, text, "聯絡電話：");
    Printed(AddText(*v, names.tel, {24, row, 100, step}, text, "TEL"), &TQRRptPay1D2::qrlTEL_1Print);
    row += step;
    AddText(*v, {}, {0, row, 24, step}, text, "地　　　址：");
    Printed(AddText(*v, names.address, {24, row, PageWidth - 24, step}, text, "BusinessAdd"),
            &TQRRptPay1D2::qrlADD_1Print);
    row += step;
    AddText(*v, {}, {0, row, 24, step}, text, "繳 納期 間：");
    AddText(*v, {}, {24, row, 5, step}, text, "自");
    // The year is a label of its own between fixed texts, so that one handler can serve the start
    // and the end of the period.
    Printed(AddText(*v, names.startYear, {29, row, 8, step}, text, "999"),
            &TQRRptPay1D2::qlbSystemDefineYear2Print);
    AddText(*v, {}, {37, row, 31, step}, text, "年 05月 01日起");
    AddText(*v, {}, {68, row, 5, step}, text, "至");
    Printed(AddText(*v, names.endYear, {73, row, 8, step}, text, "999"),
            &TQRRptPay1D2::qlbSystemDefineYear2Print);
    Printed(AddText(*v, names.endDate, {81, row, 31, step}, text, "年 99月 99日止"),
            &TQRRptPay1D2::qrlEndDatePrint);

    // For the receipt, row is 42 here, so the table starts at 42 + 6 + 1.5 = 49.5 and ends 9 + 2 ×
    // 8 lower, at 74.5, above the explanation at 78. For the proof, row is 159.2, the table starts
    // at 166 and ends at 166 + 9 + 2 × 6.5 = 188.
    BuildAmountTable(row + step + 1.5, names.tax, names.total, receipt ? 8 : 6.5);
    if (receipt) {
        TQRMemo& explanation = v->Add<TQRMemo>("QRMemo2", QRectF(0, top + 78, PageWidth, 30), text);
        explanation.Lines = ExplanatoryNote;
    }
}

void TQRRptPay1D2::BuildAmountTable(double top, const char* tax1, const char* tax2, double rowHeight) {
    const QFont text = Kai(10);
    const QFont small = Kai(9);
    const double head = 9;
    // A heading row and two rows of rowHeight; the frame and the full-height lines are measured
    // from this.
    const double bottom = top + head + 2 * rowHeight;
    AddFrame(*v, {0, top, PageWidth, bottom - top});
    AddHorLine(*v, 0, top + head, PageWidth);
    // Stops at 130, which leaves the stamp area on the right as one undivided cell below the
    // heading line.
    AddHorLine(*v, 0, top + head + rowHeight, 130);
    AddVertLine(*v, 30, top, bottom - top);
    // The two lower rows are divided differently. This line ends with the amount row; the treasury
    // row below has its own lines at 63 and 98, so its cells run 30 to 63, 63 to 98 and 98 to 130.
    AddVertLine(*v, 80, top, head + rowHeight);
    AddVertLine(*v, 130, top, bottom - top);
    AddVertLine(*v, 63, top + head + rowHeight, rowHeight);
    AddVertLine(*v, 98, top + head + rowHeight, rowHeight);

    AddText(*v, {}, {0, top, 30, head}, text, "項      目", Qt::AlignHCenter);
    AddText(*v, {}, {30, top, 50, head}, text, "本　　　　　  稅", Qt::AlignHCenter);
    AddText(*v, {}, {80, top, 50, head}, text, "應 繳 金 額 合 計", Qt::AlignHCenter);
    TQRLabel& stamp = AddText(*v, {}, {131, top + 0.3, 58, head}, text,
                              "便利商店蓋章或 收款公庫及經收人員蓋章", Qt::AlignHCenter);
    stamp.WordWrap = true;
    const double amountTop = top + head;
    // Tax and total share a handler and so show the same amount. Surcharge and interest are left
    // blank in the row beneath for the treasury to work out.
    Printed(AddText(*v, tax1, {31, amountTop, 47, rowHeight}, text, "Tax", Qt::AlignRight),
            &TQRRptPay1D2::qrlTax_1_1Print);
    Printed(AddText(*v, tax2, {81, amountTop, 47, rowHeight}, text, "Tax", Qt::AlignRight),
            &TQRRptPay1D2::qrlTax_1_1Print);
    const double treasuryTop = amountTop + rowHeight;
    AddText(*v, {}, {0, treasuryTop, 30, rowHeight}, small, "由公庫計算", Qt::AlignHCenter);
    AddText(*v, {}, {30, treasuryTop, 33, rowHeight}, small, "逾 天加徵滯納金  ﹪", Qt::AlignHCenter);
    AddText(*v, {}, {63, treasuryTop, 35, rowHeight}, small, "逾滯納期加計利息 天", Qt::AlignHCenter);
    AddText(*v, {}, {98, treasuryTop, 32, rowHeight}, small, "總   計  （  元  ）", Qt::AlignHCenter);
}

void TQRRptPay1D2::BuildCollectionCopy(double top) {
    BuildSlipHeader(top, "qrlTaxArea_3", "QRLabel47", "QRLabel46");
    Printed(AddText(*v, "QRLabel16", {0, top + 10, PageWidth, 6}, Kai(12), "Title", Qt::AlignHCenter),
            &TQRRptPay1D2::qrlPayTitlePrint);
    AddText(*v, {}, {0, top + 16, PageWidth, 5}, Kai(10), "收款機構留存聯", Qt::AlignHCenter);
    // Barcodes on the left and details on the right start at the same height and both end 59
    // lower.
    BuildBarcodes(top + 22);
    BuildCollectionDetails(top + 22);
}

void TQRRptPay1D2::BuildBarcodes(double top) {
    const double width = 94;
    AddFrame(*v, {0, top, width, 59});
    AddText(*v, {}, {0, top, width, 5}, Kai(10), "條碼區", Qt::AlignHCenter);
    const QFont caption = ProgramFont(QStringLiteral("Consolas"), 12);
    // Holds the addresses of the pointer members, so the loop can set each picture and caption
    // that LoadPaymentBarcodes fills later.
    const struct {
        const char* picture;
        const char* label;
        QSizeF frame;
        TQRImage** image;
        TQRLabel** text;
    } barcodes[] = {
        {"qrimgBarcode1", "qrlbBarcode1", Barcode1Frame, &qrimgBarcode1, &qrlbBarcode1},
        {"qrimgBarcode2", "qrlbBarcode2", Barcode2Frame, &qrimgBarcode2, &qrlbBarcode2},
        {"qrimgBarcode3", "qrlbBarcode3", Barcode3Frame, &qrimgBarcode3, &qrlbBarcode3},
    };
    double y = top + 6;
    for (const auto& barcode : barcodes) {
        // Centres the picture in the area. The frames differ in width, so each barcode gets its
        // own left edge.
        const double left = (width - barcode.frame.width()) / 2;
        *barcode.image = &v->Add<TQRImage>(barcode.picture, QRectF(QPointF(left, y), barcode.frame));
        (*barcode.image)->Fit = TQRImage::Stretch;
        // Moves past the picture to its caption, then by 6 past the caption, which is 5.2 high.
        // Taller frames would push the last caption towards the area's lower edge at 59.
        y += barcode.frame.height();
        *barcode.text = &AddText(*v, barcode.label, {2, y, width - 4, 5.2}, caption, {}, Qt::AlignHCenter);
        y += 6;
    }
}

void TQRRptPay1D2::BuildCollectionDetails(double top) {
    const QFont text = Kai(9);
    const double left = 96;
    const double valueLeft = 118;
    const double side = 160;
    const double right = PageWidth;
    // The frame ends at 54, which leaves 0.5 of space and 4.5 for the payment number, so this side
    // ends level with the barcode area.
    const double bottom = top + 54;
    AddText(*v, {}, {left, top, right - left, 5}, Kai(10), "代收明細", Qt::AlignHCenter);
    AddFrame(*v, {left, top + 5, right - left, bottom - top - 5});
    AddVertLine(*v, side, top + 5, bottom - top - 5);
    // Divides captions from values for the first three rows only, 3 × 6 = 18; the period beneath
    // needs the full width.
    AddVertLine(*v, valueLeft, top + 5, 18);
    double row = top + 5;
    AddText(*v, {}, {left + 1, row, 21, 6}, text, "納稅義務人");
    ImgNM3 = &v->Add<TQRImage>("ImgNM3", QRectF(valueLeft + 1, row + 0.5, side - valueLeft - 2, 5.5));
    row += 6;
    // The row lines stop at side, because the treasury column on the right has its own divisions
    // at 11, 23 and 35.
    AddHorLine(*v, left, row, side - left);
    AddText(*v, {}, {left + 1, row, 21, 6}, text, "稅 　　　目");
    AddText(*v, {}, {valueLeft + 1, row, 20, 6}, text, "15G");
    row += 6;
    AddHorLine(*v, left, row, side - left);
    AddText(*v, {}, {left + 1, row, 21, 6}, text, "應繳金額合計");
    Printed(
        AddText(*v, "qlbTax06_8", {valueLeft + 1, row, side - valueLeft - 3, 6}, text, "Tax", Qt::AlignRight),
        &TQRRptPay1D2::qrlTax_1_1Print);
    row += 6;
    AddHorLine(*v, left, row, side - left);
    AddText(*v, {}, {left + 1, row, 20, 5}, text, "繳納期間：");
    row += 5;
    AddText(*v, {}, {left + 4, row, 4, 5}, text, "自");
    Printed(AddText(*v, "qlbSystemDefineYear12", {left + 8, row, 7, 5}, text, "999"),
            &TQRRptPay1D2::qlbSystemDefineYear2Print);
    AddText(*v, {}, {left + 15, row, 28, 5}, text, "年 05月 01日起");
    row += 5;
    AddText(*v, {}, {left + 4, row, 4, 5}, text, "至");
    Printed(AddText(*v, "qlbSystemDefineYear13", {left + 8, row, 7, 5}, text, "999"),
            &TQRRptPay1D2::qlbSystemDefineYear2Print);
    Printed(AddText(*v, "QRLabel230", {left + 15, row, 28, 5}, text, "年 99月 99日止"),
            &TQRRptPay1D2::qrlEndDatePrint);
    // The period block ends here, 38.5 below the top. From the caption that follows down to the
    // frame at 54, the space stays free for the stamp.
    row += 5.5;
    AddHorLine(*v, left, row, side - left);
    AddText(*v, {}, {left + 1, row, side - left - 2, 5}, text, "便利商店蓋章或收款公庫及經收人員蓋章");

    const double sideWidth = right - side;
    AddText(*v, {}, {side, top + 5, sideWidth, 6}, text, "由 公 庫 計 算", Qt::AlignHCenter);
    AddHorLine(*v, side, top + 11, sideWidth);
    AddWrappedText(*v, {}, {side + 1, top + 12, sideWidth - 2, 10}, text, "逾期　天 加徵滯納 金  　﹪");
    AddHorLine(*v, side, top + 23, sideWidth);
    AddWrappedText(*v, {}, {side + 1, top + 24, sideWidth - 2, 10}, text, "逾滯納期 加計利息       天");
    AddHorLine(*v, side, top + 35, sideWidth);
    AddText(*v, {}, {side + 1, top + 36, sideWidth - 2, 5}, text, "總計(元)");

    Printed(AddText(*v, "QRLabel50", {left, bottom + 0.5, right - left, 4.5}, Kai(10), "PaymentNo",
                    Qt::AlignRight),
            &TQRRptPay1D2::QRLabel48Print);
}

void TQRRptPay1D2::LoadPaymentBarcodes(const TPaymentBarcodes& codes) {
    // QRLabel48Print reads this when the labels are printed, for the number on all three copies.
    // The codes must therefore be loaded before printing starts.
    PaymentNo = codes.PaymentNo;
    // One picture serves all three codes, so each must be loaded into its image before the next is
    // painted over it. The images exist once the constructor has run.
    TBarcodePicture picture;
    dm_.PaintBarcodeSized(picture, 1, codes.Code1);
    LoadBarcodePicture(*qrimgBarcode1, picture);
    qrlbBarcode1->Caption = codes.Code1;
    // The second code goes through the painter that takes no number; the first and third pass 1
    // and 3 to the sized one.
    dm_.PaintBarcode(picture, codes.Code2);
    LoadBarcodePicture(*qrimgBarcode2, picture);
    qrlbBarcode2->Caption = codes.Code2;
    dm_.PaintBarcodeSized(picture, 3, codes.Code3);
    LoadBarcodePicture(*qrimgBarcode3, picture);
    qrlbBarcode3->Caption = codes.Code3;
}

// ---- events ----

void TQRRptPay1D2::QuickRepBeforePrint() { unit_ = GetTaxUnit(dm_, "000000" + TaxOfficeCode); }

void TQRRptPay1D2::vBeforePrint(TQRBand&, bool&) {
    // The names are drawn as pictures, not printed as labels, so they are made here for each copy.
    // The point sizes match the text beside them: 10 on the first two copies, 9 in the collection
    // details.
    const std::string idn = FieldText(dm_.mpBasic, "IDN");
    const std::string name = FieldText(dm_.mpBasic, "TAX_PAYER");
    DrawPersonName(dm_, idn, name, *ImgNM1, Kai(10));
    DrawPersonName(dm_, idn, name, *ImgNM2, Kai(10));
    DrawPersonName(dm_, idn, name, *ImgNM3, Kai(9));
}

void TQRRptPay1D2::qrlTaxArea_1Print(TQRLabel&, std::string& value) {
    // Uses the office fetched by QuickRepBeforePrint, which therefore has to run before any header
    // label prints.
    value = TaxOfficeTitle(Cp950ToUtf8(unit_[0]));
}

void TQRRptPay1D2::QRLabel267Print(TQRLabel&, std::string& value) {
    value = PrintDateTime().toString(QStringLiteral("yyyy/M/d HH:mm:ss")).toStdString();
}

void TQRRptPay1D2::qrlIDN_1Print(TQRLabel&, std::string& value) {
    // The number goes on paper in the form FormMaskedIDN gives it, not as the record holds it.
    value = FormMaskedIDN(FieldText(dm_.mpBasic, "IDN"));
}

void TQRRptPay1D2::qrlADD_1Print(TQRLabel&, std::string& value) { value = FormRegisteredAddress(dm_); }

void TQRRptPay1D2::qrlTEL_1Print(TQRLabel&, std::string& value) { value = FormTelephone(dm_); }

void TQRRptPay1D2::qrlTax_1_1Print(TQRLabel&, std::string& value) {
    // The amount is asked for anew for each label that uses this handler, so the return must not
    // change while the page is printing.
    value = FormDollarAmount(PaymentAmount(dm_));
}

void TQRRptPay1D2::QRLabel123Print(TQRLabel&, std::string& value) {
    value = GetVersionText(dm_.verMain) + "版";
}

void TQRRptPay1D2::qlbSystemDefineYear2Print(TQRLabel&, std::string& value) {
    // Serves both ends of the period, so a period running over a year's end cannot be shown. The
    // slip's title uses TaxYear instead.
    value = std::to_string(FilingYear);
}

void TQRRptPay1D2::QRLabel48Print(TQRLabel&, std::string& value) { value = PaymentNo; }

void TQRRptPay1D2::qrlPayTitlePrint(TQRLabel&, std::string& value) {
    value = std::to_string(TaxYear) + "年度綜合所得稅結算稅額繳款書(自行繳納15G)";
}

// Begins with "年" because the year is printed by the label to its left. The first day is fixed
// text in BuildCopy and BuildCollectionDetails, so a changed period may need edits in all three
// places.
void TQRRptPay1D2::qrlEndDatePrint(TQRLabel&, std::string& value) { value = "年 06月 01日止"; }
