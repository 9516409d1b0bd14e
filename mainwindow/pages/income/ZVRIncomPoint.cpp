/*
 * Three modal dialogs turn entered amounts into a cost, a revenue or a partner's share, each
 * through a result label that is recalculated from the entries. On confirm the label is read, the
 * bound entries are stored in the temporary record, and the dialog is accepted only if that store
 * succeeded. The run routines then return the result, or the caller's own text when the dialog was
 * not accepted. The partner dialog can open the other two above itself; all three work on the same
 * record but bind different fields of it. The arithmetic itself lies in the rules functions.
 */
#include "mainwindow/pages/income/ZVRIncomPoint.h"

#include "helpers/CusDialog.h"
#include "helpers/Currency.h"
#include "helpers/ZVRLib.h"
#include "mainwindow/pages/income/ZVRIncomeDialogRules.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/ZVRDataModule.h"

#include <QEvent>
#include <QLabel>

namespace {

const QColor kAqua(0, 255, 255);

// Sets both states in full, so a call with false also undoes an earlier lock. Base is the palette
// role behind the entry text.
void SetAqua(TJDBEdit* edit, bool readOnly) {
    edit->setReadOnly(readOnly);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, readOnly ? kAqua : QColor(Qt::white));
    edit->setPalette(palette);
}

// Editors whose stored value is negative start at "0"; empty ones become "0".
void ZeroNegative(std::initializer_list<TJDBEdit*> edits) {
    // Text that is no number counts as 0 here and so stays as it is; ZeroEmpty deals with the
    // empty editors afterwards.
    for (TJDBEdit* e : edits)
        if (EntryAmount(e->Text()) < Currency())
            e->SetText("0");
}
// Runs inside the change handlers. If SetText raises OnChange again, the nested pass finds this
// editor filled, so the recursion ends once no editor is empty.
void ZeroEmpty(std::initializer_list<TJDBEdit*> edits) {
    for (TJDBEdit* e : edits)
        if (e->Text().empty())
            e->SetText("0");
}

} // namespace

// ---- TfrmIncomPoint ----

TfrmIncomPoint::TfrmIncomPoint(TdmZVRMain& dm, int64_t rateRaw, QWidget* parent)
    : TIncomeDialog(dm, "frmIncomPoint", QStringLiteral("輸入核定點數"), {760, 200}, parent), rateRaw_(rateRaw) {
    // Without the close button the user leaves through the two buttons or Escape, and QDialog
    // turns Escape into a reject, the same as btnCancel.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    Label("Label1", {10, 14, 250, 24}, QStringLiteral("（健保署核定後點數（含部分負擔）"));
    // The field names are columns of the shared temporary record and need not describe the entry.
    // A nested dialog must not bind a field that TfrmCorporation uses, or the two would overwrite
    // each other's entries.
    edtIncomPoint21 = AmountEdit("edtIncomPoint21", "INSURANCE", {260, 14, 110, 24});
    Label("Label2", {374, 14, 20, 24}, QStringLiteral("Ｘ"));
    Label7 = Label("Label7", {394, 14, 60, 24});
    Label("Label3", {454, 14, 50, 24}, QStringLiteral("元）－"));
    Label("Label4", {10, 46, 250, 24}, QStringLiteral("（94年度或以前年度健保署追扣醫療款"));
    edtIncomPoint22 = AmountEdit("edtIncomPoint22", "OTHER", {260, 46, 110, 24});
    Label("Label5", {374, 46, 20, 24}, QStringLiteral("Ｘ"));
    Label("Label6", {394, 46, 50, 24}, QStringLiteral("78％"));
    Label("Label8", {454, 46, 50, 24}, QStringLiteral("）＋"));
    Label("Label9", {10, 78, 250, 24}, QStringLiteral("（94年度或以前年度健保署補付醫療款"));
    edtIncomPoint23 = AmountEdit("edtIncomPoint23", "COL8", {260, 78, 110, 24});
    Label("Label10", {374, 78, 20, 24}, QStringLiteral("Ｘ"));
    Label("Label11", {394, 78, 50, 24}, QStringLiteral("78％"));
    Label("Label12", {454, 78, 20, 24}, QStringLiteral("）"));
    Label("Label13", {504, 46, 20, 24}, QStringLiteral("＝"));
    labSumIncomPoint2 = Label("labSumIncomPoint2", {524, 46, 100, 24}, QStringLiteral("0"));
    labSumIncomPoint2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label("Label14", {626, 46, 130, 24}, QStringLiteral("（必要費用及成本）"));
    PlaceButtons(140);
    // The handlers are attached after the result label exists; edtIncomPoint21Change also tests
    // the label for null, so a change during construction would do no harm.
    for (TJDBEdit* e : {edtIncomPoint21, edtIncomPoint22, edtIncomPoint23})
        e->OnChange = [this](TJDBEdit*) { edtIncomPoint21Change(); };
    connect(btnOk, &QAbstractButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { btnCancelClick(); });
}

// Runs after the panel has loaded the record into the editors, so the values corrected here are
// the stored ones. The explicit recalculation fills the label even when no editor had to be
// changed.
void TfrmIncomPoint::FormShow() {
    Label7->setText(QString::fromStdString(Currency::FromRaw(rateRaw_).ToText()));
    ZeroNegative({edtIncomPoint21, edtIncomPoint22, edtIncomPoint23});
    edtIncomPoint21Change();
}

void TfrmIncomPoint::edtIncomPoint21Change() {
    if (!labSumIncomPoint2)
        return;
    ZeroEmpty({edtIncomPoint21, edtIncomPoint22, edtIncomPoint23});
    const Currency cost =
        IncomPointCost(edtIncomPoint21->Text(), Currency::FromRaw(rateRaw_), edtIncomPoint22->Text(), edtIncomPoint23->Text());
    labSumIncomPoint2->setText(QString::fromStdString(cost.ToText()));
}

void TfrmIncomPoint::btnOkClick() {
    // The label holds plain ToText digits, so it can serve as the result without conversion. When
    // the store is refused the dialog stays open, and the result is set again at the next confirm.
    result_ = labSumIncomPoint2->text().toStdString();
    if (StoreRecord())
        accept();
}

void TfrmIncomPoint::btnCancelClick() { reject(); }

std::string ShowIncomPointDialog(const std::string& costText, const Currency& costRate) {
    // The caller's rate is a percentage while the dialog multiplies by a factor: 78 becomes 0.78,
    // which is raw 7800 in steps of 1/10000.
    TfrmIncomPoint form(*dmZVRMain, MulDiv(costRate, Currency::FromUnits(1), Currency::FromUnits(100)).Raw());
    return form.exec() == QDialog::Accepted ? form.Result() : costText;
}

// ---- TfrmRVNUInput ----

TfrmRVNUInput::TfrmRVNUInput(TdmZVRMain& dm, QWidget* parent)
    : TIncomeDialog(dm, "frmRVNUInput", QStringLiteral("輸入收入細項"), {560, 170}, parent) {
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    Label("Label1", {10, 14, 300, 24}, QStringLiteral("全民健康保險收入（扣繳憑單給付總額）"));
    edtIncomPoint21 = AmountEdit("edtIncomPoint21", "HOUSE_TAX", {310, 14, 110, 24});
    Label("Label2", {424, 14, 20, 24}, QStringLiteral("＋"));
    Label("Label3", {10, 46, 300, 24}, QStringLiteral("部分負擔收入"));
    edtIncomPoint22 = AmountEdit("edtIncomPoint22", "INSTEREST", {310, 46, 110, 24});
    Label("Label4", {424, 46, 20, 24}, QStringLiteral("＝"));
    labSumIncomPoint2 = Label("labSumIncomPoint2", {444, 46, 100, 24}, QStringLiteral("0"));
    labSumIncomPoint2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PlaceButtons(110);
    for (TJDBEdit* e : {edtIncomPoint21, edtIncomPoint22})
        e->OnChange = [this](TJDBEdit*) { edtIncomPoint21Change(); };
    connect(btnOk, &QAbstractButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { btnCancelClick(); });
}

void TfrmRVNUInput::FormShow() {
    // Same order as in TfrmIncomPoint: negative stored amounts are cleared first, then the label
    // is worked out from what the editors now show.
    ZeroNegative({edtIncomPoint21, edtIncomPoint22});
    edtIncomPoint21Change();
}

void TfrmRVNUInput::edtIncomPoint21Change() {
    if (!labSumIncomPoint2)
        return;
    ZeroEmpty({edtIncomPoint21, edtIncomPoint22});
    labSumIncomPoint2->setText(
        QString::fromStdString(RevenueItemsTotal(edtIncomPoint21->Text(), edtIncomPoint22->Text()).ToText()));
}

void TfrmRVNUInput::btnOkClick() {
    // Taken from the label, so the page receives exactly the total the user saw on confirming.
    result_ = labSumIncomPoint2->text().toStdString();
    if (StoreRecord())
        accept();
}

void TfrmRVNUInput::btnCancelClick() { reject(); }

std::string ShowRevenueItemsDialog(const std::string& revenueText) {
    TfrmRVNUInput form(*dmZVRMain);
    return form.exec() == QDialog::Accepted ? form.Result() : revenueText;
}

// ---- TfrmCorporation ----

TfrmCorporation::TfrmCorporation(TdmZVRMain& dm, int64_t costRateRaw, bool pointsMode, TPartnerTargets targets,
                                 QWidget* parent)
    : TIncomeDialog(dm, "frmCorporation", QStringLiteral("執業(其他)所得合夥人依所得處所收入計算個人所得"),
                    {600, 230}, parent),
      costRateRaw_(costRateRaw), pointsMode_(pointsMode), targets_(targets) {
    Label("Label1", {10, 14, 200, 24}, QStringLiteral("執行業務收入"));
    cedtRVNU_AMT = AmountEdit("cedtRVNU_AMT", "DEPR", {210, 14, 120, 24});
    btnIncomInt = Place<TGradBtn>(cpnlRentDeduct, "btnIncomInt", {340, 12, 150, 28}, {.caption = "輸入收入細項"});
    Label("Label2", {10, 46, 200, 24}, QStringLiteral("必要費用及成本"));
    cedtCOST = AmountEdit("cedtCOST", "REPAIR", {210, 46, 120, 24});
    btnIncomPoint =
        Place<TGradBtn>(cpnlRentDeduct, "btnIncomPoint", {340, 44, 150, 28}, {.caption = "輸入核定點數公式"});
    Label("Label3", {10, 78, 200, 24}, QStringLiteral("合夥人分配比例（％）"));
    // Five characters are enough for "33.33" or "100"; PartnerShare checks the range and cuts the
    // share to two decimals.
    jdbeCorp = AmountEdit("jdbeCorp", "LANO_TAX", {210, 78, 120, 24}, 5);
    Label("Label4", {10, 110, 200, 24}, QStringLiteral("合夥人所得"));
    labSum = Label("labSum", {210, 110, 120, 24}, QStringLiteral("0"));
    labSum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PlaceButtons(170);
    // These editors are recalculated when they lose the focus, not on each keystroke, so a
    // half-typed share is not judged or rewritten under the user's hands.
    for (TJDBEdit* e : {cedtRVNU_AMT, cedtCOST, jdbeCorp})
        e->installEventFilter(this);
    connect(btnIncomPoint, &QAbstractButton::clicked, this, [this] { btnIncomPointClick(); });
    connect(btnIncomInt, &QAbstractButton::clicked, this, [this] { btnIncomIntClick(); });
    connect(btnOk, &QAbstractButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { btnCancelClick(); });
}

void TfrmCorporation::FormShow() {
    // With a rate above 0 the cost is not typed: PartnerShare derives it from the revenue, or in
    // points mode it comes from the points dialog. In points mode the revenue is locked too and is
    // entered through its two parts.
    SetAqua(cedtCOST, costRateRaw_ > 0);
    SetAqua(cedtRVNU_AMT, pointsMode_);
    btnIncomPoint->setVisible(pointsMode_);
    btnIncomInt->setVisible(pointsMode_);
    cedtRVNU_AMTExit();
}

bool TfrmCorporation::eventFilter(QObject* watched, QEvent* event) {
    // Focus changes while the window is hidden are ignored. The event is only observed and still
    // passed on, because the editor needs its own FocusOut handling.
    if (event->type() == QEvent::FocusOut && isVisible() &&
        (watched == cedtRVNU_AMT || watched == cedtCOST || watched == jdbeCorp))
        cedtRVNU_AMTExit();
    return TIncomeDialog::eventFilter(watched, event);
}

void TfrmCorporation::cedtRVNU_AMTExit() {
    // PartnerShare only calculates; this method carries its answer into the editors, the message
    // and the label. It runs at opening, on leaving an editor, after the points dialog and on
    // confirm, so it has to be repeatable with its own output as input.
    const TPartnerShareResult r =
        PartnerShare({cedtRVNU_AMT->Text(), cedtCOST->Text(), jdbeCorp->Text(), Currency::FromRaw(costRateRaw_), pointsMode_});
    if (r.shareText)
        jdbeCorp->SetText(*r.shareText);
    // The refused share has already been emptied above. Should the message box move the focus and
    // trigger another pass, that pass meets an empty share, which is not refused, and no second
    // message appears.
    if (r.shareRefused) {
        ShowMsgInfo("百分比資料輸入錯誤，請重新輸入");
        jdbeCorp->setFocus(Qt::OtherFocusReason);
    }
    if (!r.computed)
        return;
    // Set only when the cost was worked out from the rate; otherwise the user's own cost text
    // stays untouched.
    if (r.costText)
        cedtCOST->SetText(*r.costText);
    // Revenue and cost of the partner are not displayed here; they wait as plain text until
    // btnOkClick hands them to the page.
    partnerRevenue_ = r.partnerRevenue.ToText();
    partnerCost_ = r.partnerCost.ToText();
    labSum->setText(QString::fromStdString(FormatAmountComma(r.partnerIncome)));
}

void TfrmCorporation::btnIncomPointClick() {
    // The rate is passed on as a percentage, since ShowIncomPointDialog does the division by 100.
    // A cancel returns the same cost text. The recalculation is called directly because setting
    // the text is not a focus change.
    cedtCOST->SetText(ShowIncomPointDialog(cedtCOST->Text(), Currency::FromRaw(costRateRaw_)));
    cedtRVNU_AMTExit();
}

void TfrmCorporation::btnIncomIntClick() { cedtRVNU_AMT->SetText(ShowRevenueItemsDialog(cedtRVNU_AMT->Text())); }

void TfrmCorporation::btnOkClick() {
    cedtRVNU_AMTExit();
    // The label groups the digits with commas for reading, so these are taken out before the
    // income goes into the page's editor.
    const std::string income = StripChar(labSum->text().toStdString(), ',', 1);
    // The store comes before any write to the page: if it is refused, the page's editors are
    // unchanged and the dialog stays open for correction.
    if (!StoreRecord())
        return;
    // All three target pointers must be set by the caller, as each is written here. Income goes
    // last, so it stands even if a change of revenue or cost makes the page work out an income of
    // its own.
    targets_.revenue->SetText(partnerRevenue_);
    targets_.cost->SetText(partnerCost_);
    targets_.income->SetText(income);
    accept();
}

void TfrmCorporation::btnCancelClick() { reject(); }

bool ShowPartnerShareDialog(const Currency& costRate, bool pointsMode, TPartnerTargets targets) {
    TfrmCorporation form(*dmZVRMain, costRate.Raw(), pointsMode, targets);
    return form.exec() == QDialog::Accepted;
}
