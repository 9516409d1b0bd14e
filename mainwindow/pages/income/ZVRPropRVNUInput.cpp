/*
 * Two modal dialogs serve a house-and-land sale that was not priced separately. The first reworks
 * a result label on its editors' changes and hands that label's text back to the caller; the
 * second takes only the two assessed values and then runs a callback. Both name the same fields,
 * REPAIR for the house value and LANO_TAX for the land value. Confirming goes through StoreRecord
 * in both, and a dialog closes as accepted only when that succeeds.
 */
#include "mainwindow/pages/income/ZVRPropRVNUInput.h"

#include "helpers/CusDialog.h"
#include "helpers/ZVRLib.h"
#include "mainwindow/pages/income/ZVRIncomeDialogRules.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/ZVRDataModule.h"

#include <QLabel>
#include <QPlainTextEdit>

// ---- TfrmPropRVNUInput ----

TfrmPropRVNUInput::TfrmPropRVNUInput(TdmZVRMain& dm, const std::string& revenueText, QWidget* parent)
    : TIncomeDialog(dm, "frmPropRVNUInput", QStringLiteral("計算收入總額"), {700, 200}, parent),
      result_(revenueText) {
    Label("Label1", {10, 14, 160, 24}, QStringLiteral("房屋及土地實際成交總價"));
    edtTotalTurnover = AmountEdit("edtTotalTurnover", "DEPR", {170, 14, 120, 24});
    Label("Label2", {300, 14, 190, 24}, QStringLiteral("× 出售時之房屋評定現值"));
    edtSaleAsseValue = AmountEdit("edtSaleAsseValue", "REPAIR", {490, 14, 120, 24});
    // The divisor reads in one line: ÷ (land value + house value).
    Label("Label4", {10, 50, 200, 24}, QStringLiteral("÷ （出售時之土地公告現值"));
    edtAnnoLandValue = AmountEdit("edtAnnoLandValue", "LANO_TAX", {210, 50, 120, 24});
    Label3 = Label("Label3", {340, 50, 350, 24}, QStringLiteral("+ 出售時之房屋評定現值 0 ）"));
    Label("Label5", {140, 86, 30, 24}, QStringLiteral("＝"));
    labRVNU = Label("labRVNU", {170, 86, 120, 24}, QString::fromStdString(revenueText));
    labRVNU->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PlaceButtons(140);
    // The handlers are attached after the widgets they touch exist, because edtSaleAsseValueChange
    // uses Label3 without a null test.
    edtTotalTurnover->OnChange = [this](TJDBEdit*) { CalcRevenue(); };
    // The house value stands both in the product and in the divisor, so its handler must refresh
    // Label3 as well as the result.
    edtSaleAsseValue->OnChange = [this](TJDBEdit*) { edtSaleAsseValueChange(); };
    edtAnnoLandValue->OnChange = [this](TJDBEdit*) { CalcRevenue(); };
    connect(btnOk, &QAbstractButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { btnCancelClick(); });
}

// Works on the editors' current text, not on stored fields. By the captions, a total of 10,000,000
// with a house value of 1,000,000 and a land value of 3,000,000 gives 10,000,000 × 1,000,000 ÷
// 4,000,000 = 2,500,000. When HouseShareRevenue yields no value, the label keeps the text it had.
void TfrmPropRVNUInput::CalcRevenue() {
    if (!labRVNU)
        return;
    if (const auto share =
            HouseShareRevenue(edtTotalTurnover->Text(), edtSaleAsseValue->Text(), edtAnnoLandValue->Text()))
        labRVNU->setText(QString::fromStdString(share->ToText()));
}

void TfrmPropRVNUInput::edtSaleAsseValueChange() {
    Label3->setText(QStringLiteral("+ 出售時之房屋評定現值 ") +
                    QString::fromStdString(FormatAmount(EntryAmount(edtSaleAsseValue->Text()))) +
                    QStringLiteral(" ）"));
    CalcRevenue();
}

void TfrmPropRVNUInput::btnOkClick() {
    // The result is taken before the store. If StoreRecord fails the dialog stays open, and
    // result_ is read by ShowHouseShareDialog only after an accepted close.
    result_ = labRVNU->text().toStdString();
    if (StoreRecord())
        accept();
}

void TfrmPropRVNUInput::btnCancelClick() { reject(); }

std::string ShowHouseShareDialog(const std::string& revenueText) {
    TfrmPropRVNUInput form(*dmZVRMain, revenueText);
    return form.exec() == QDialog::Accepted ? form.Result() : revenueText;
}

// ---- TfrmZVRCurrentValue ----

TfrmZVRCurrentValue::TfrmZVRCurrentValue(TdmZVRMain& dm, std::function<void()> revenueChanged, QWidget* parent)
    : TIncomeDialog(dm, "frmZVRCurrentValue", QStringLiteral("房屋/土地公告現值"), {520, 260}, parent),
      revenueChanged_(std::move(revenueChanged)) {
    Memo1 = Place<QPlainTextEdit>(cpnlRentDeduct, "Memo1", {10, 10, 500, 100});
    Memo1->setReadOnly(true);
    Memo1->setAccessibleName(QStringLiteral("說明")); // the note above the values, under no caption
    Memo1->setPlainText(QStringLiteral(
        "房屋及土地之買進、出售未分開計價者，以出售總價減除買進總價及必要費用後之差額，"
        "按出售時房屋評定現值占房屋評定現值與土地公告現值合計數之比例，計算房屋之財產交易所得。"));
    Label("Label1", {10, 124, 250, 24}, QStringLiteral("出售時之房屋評定現值"));
    cedtHouseValue = AmountEdit("cedtHouseValue", "REPAIR", {260, 124, 120, 24});
    Label("Label2", {10, 156, 250, 24}, QStringLiteral("出售時之土地公告現值"));
    cedtLandValue = AmountEdit("cedtLandValue", "LANO_TAX", {260, 156, 120, 24});
    PlaceButtons(200);
    connect(btnOk, &QAbstractButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { btnCancelClick(); });
}

void TfrmZVRCurrentValue::btnOkClick() {
    if (!StoreRecord())
        return;
    // The callback runs after the store, so it can work from the new values, and before the dialog
    // closes. Calling an empty std::function would throw, hence the test.
    if (revenueChanged_)
        revenueChanged_();
    accept();
}

void TfrmZVRCurrentValue::btnCancelClick() { reject(); }

// Every way of closing shows the reminder first.
void TfrmZVRCurrentValue::done(int result) {
    // QDialog's accept() and reject() both end in done(), which is why one override covers them.
    // The base call comes last because it is what hides the dialog and ends exec().
    ShowMsgInfo("Hint_Incom_CalMsg");
    TIncomeDialog::done(result);
}
