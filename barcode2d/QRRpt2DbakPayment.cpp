// The return pages' payment and refund items: the box and the remarks of
// the title band and the closing section "★繳退稅：", filled with the texts
// of the payment kind (PaymentTexts.h).
#include "barcode2d/QRRpt2Dbak.h"
#include "barcode2d/QRRpt2DbakLayout.h"
#include "printing/PersonNames.h"

using namespace rpt2dbak;

// Draws the box downwards from top and returns its lower edge, top + 21, where the next block can
// start. Labels that FillPaymentItems writes to are kept in members; the fixed captions are not.
double TQRRpt2Dbak::AddPaymentBox(TQRBand& band, double top) {
    const QFont font = Ming(8);
    auto cell = [&](const std::string& name, const QRectF& rect, const char* caption) -> TQRLabel* {
        TQRLabel& label = band.AddLabel(name, rect, font, caption);
        label.Frame = frAll;
        label.WordWrap = true;
        label.Alignment = Qt::AlignCenter;
        return &label;
    };
    const double head = 5, sub = 8, row = 8;
    nameCaption_ = cell("QRLabel260", {0, top, 30, head + sub}, "姓    名");
    cell("QRLabel261", {30, top, 45, head}, "繳稅註記");
    QRLabel262 = cell("QRLabel262", {75, top, 30, head}, "退稅註記");
    // The numbers are indexes into qrlFlg and part of the cell names, while the list order is the
    // order on paper, so 9 stands between 3 and 4. Five cells of 15 fill the 75 under the two
    // captions above, from 30 to 105.
    const std::pair<int, const char*> marks[] = {
        {2, "一般 繳稅"}, {3, "委託 取款"}, {9, "信用卡 繳稅"}, {4, "轉帳 退稅"}, {5, "憑單 退稅"}};
    double x = 30;
    for (const auto& [n, caption] : marks) {
        cell("capFlg" + std::to_string(n), {x, top + head, 15, sub}, caption);
        qrlFlg[size_t(n)] = cell("qrlFlg" + std::to_string(n), {x, top + head + sub, 15, row}, "");
        x += 15;
    }
    institutionCaption_ = cell("QRLabel263", {105, top, 35, head + sub}, "金  融  機  構");
    accountCaption_ = cell("QRLabel264", {140, top, 28, head + sub}, "帳     號");
    QRLabel265 = cell("QRLabel265", {168, top, 22, head + sub}, "繳(退)稅金額");
    // An empty framed cell carries the border; the name's picture lies inside it, set in by 1 at
    // each side so that it does not cover the frame.
    cell("QRLabel266", {0, top + head + sub, 30, row}, "");
    ImgNM2 = &band.Add<TQRImage>("ImgNM2", QRectF(1, top + head + sub + 1.5, 28, 5));
    qrlFlg[6] = cell("qrlFlg6", {105, top + head + sub, 35, row}, "");
    qrlFlg[7] = cell("qrlFlg7", {140, top + head + sub, 28, row}, "");
    qrlFlg[8] = cell("qrlFlg8", {168, top + head + sub, 22, row}, "");
    return top + head + sub + row;
}

// Returns the lower edge of the remarks, 20 below top, in the same way as AddPaymentBox.
double TQRRpt2Dbak::AddRemarks(TQRBand& band, double top) {
    band.AddLabel("QRLabel326", {0, top, 16, 5}, Ming(9), "備    註");
    QRLabel327 = &band.AddLabel("QRLabel327", {16, top, PageWidth - 16, 20}, Ming(8));
    QRLabel327->WordWrap = true;
    return top + 20;
}

// The order matters: the payment record determines which bank kinds are loaded, and the box texts
// need both. FillPaymentSection reads the same payment_ and banks_, so this must have run before
// the closing section prints.
void TQRRpt2Dbak::FillPaymentItems() {
    payment_ = ReadPaymentRecord(dm_);
    banks_.Load(PaymentBankKinds(payment_));
    const TPaymentBox box = PaymentBox(dm_, payment_, banks_, TPaymentForm::ReturnPages);
    SetText(nameCaption_, box.nameCaption);
    SetText(institutionCaption_, box.institutionCaption);
    SetText(accountCaption_, box.accountCaption);
    SetText(QRLabel262, box.refundCaption);
    SetText(QRLabel265, box.amountCaption);
    SetText(qrlFlg[2], box.general);
    SetText(qrlFlg[3], box.debit);
    SetText(qrlFlg[9], box.card);
    SetText(qrlFlg[4], box.transfer);
    SetText(qrlFlg[5], box.cheque);
    SetText(qrlFlg[6], box.institution);
    SetText(qrlFlg[7], box.account);
    SetText(qrlFlg[8], box.amount);
    // The name is optional. Without one the picture is cleared, or a name drawn earlier would
    // remain.
    if (box.name)
        DrawPersonName(dm_, box.name->idn, box.name->fallback, *ImgNM2, Ming(8));
    else
        ImgNM2->Clear();
    // Each part of the remarks on a line of its own.
    std::string remarks = PaymentRemarks(dm_, payment_, banks_, TPaymentForm::ReturnPages);
    // Each pass turns one "\n\r" into "\n", which shortens the text, so the loop ends once no pair
    // is left.
    for (size_t at; (at = remarks.find("\n\r")) != std::string::npos;)
        remarks.replace(at, 2, "\n");
    SetText(QRLabel327, remarks);
}

void TQRRpt2Dbak::AddPaymentSection() {
    TQRBand& band = AddBand(TQRBandType::SubDetail, "QRSubDetail9", 7 + 4 * RowHeight);
    AddHeading(band, "QRLabel253", 0, "★繳退稅：");
    QRMemo2 = &band.Add<TQRMemo>("QRMemo2", QRectF(0, 7, PageWidth, 1), Ming(9));
    auto line = [&](const char* name, double top) {
        return &band.AddLabel(name, {0, top, PageWidth, 5}, Ming(9));
    };
    // These positions are provisional; FillPaymentSection moves the four labels once the memo's
    // length is known.
    QRLabel252 = line("QRLabel252", 7 + 1 * RowHeight);
    QRLabel254 = line("QRLabel254", 7 + 2 * RowHeight);
    QRLabel255 = line("QRLabel255", 7 + 3 * RowHeight);
    QRLabel284 = line("QRLabel284", 7 + 4 * RowHeight);
    band.BeforePrint = [this](TQRBand&, bool&) { FillPaymentSection(); };
}

void TQRRpt2Dbak::FillPaymentSection() {
    // The memo gets its lines before PrepareLines measures them, as the labels are placed by that
    // height.
    QRMemo2->Lines = PaymentInstructionLines(dm_, payment_, banks_, sites_);
    const std::array<std::string, 4> lines = PaymentClosingLines(payment_, banks_);
    const std::array<TQRLabel*, 4> labels = {QRLabel252, QRLabel254, QRLabel255, QRLabel284};
    // The lines stand under the memo, however long it is.
    const double top = QRMemo2->Bounds.top() + QRMemo2->PrepareLines({*this, PageNumber()});
    // Labels and lines pair up by index. With the memo's top at 7 and a measured height of 30, the
    // labels stand at 37, 43, 49 and 55.
    for (size_t i = 0; i < labels.size(); ++i) {
        SetText(labels[i], lines[i]);
        labels[i]->Bounds.moveTop(top + RowHeight * double(i));
    }
}
