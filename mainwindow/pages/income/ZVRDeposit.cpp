#include "mainwindow/pages/income/ZVRDeposit.h"

#include "helpers/CusDialog.h"
#include "helpers/TaxYear.h"
#include "helpers/ZVRLib.h"
#include "mainwindow/pages/income/ZVRIncomeDialogRules.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/Placement.h"

#include <QComboBox>
#include <algorithm>
#include <QEvent>
#include <QLabel>

namespace {

using ChangeEvent = std::function<void(TJDBEdit*)>;

int Number(const std::string& text) {
    const Currency value = EntryAmount(text);
    return static_cast<int>(value.Units());
}

QComboBox* MonthCombo(QWidget* parent, const char* name, const QRect& geometry, int tab) {
    auto* combo = Place<QComboBox>(parent, name, geometry, {.tab = tab});
    for (int month = 1; month <= 12; ++month)
        combo->addItem(QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
    return combo;
}

} // namespace

TfrmDeposit::TfrmDeposit(TdmZVRMain& dm, TJDBEdit* revenue, QWidget* parent)
    : TIncomeDialog(dm, "frmDeposit", QStringLiteral("輸入押金"), {620, 250}, parent), revenue_(revenue) {
    const QString year = QString::number(TaxYear);
    Label4 = Label("Label4", {16, 14, 120, 24}, QStringLiteral("租賃期間 ") + year + QStringLiteral(" 年"));
    cbbBeginMonth = MonthCombo(cpnlRentDeduct, "cbbBeginMonth", {136, 14, 56, 24}, tab_++);
    jdbeBeginMonth = AmountEdit("jdbeBeginMonth", "DEPR", {0, 0, 30, 24}, 2, "");
    jdbeBeginMonth->hide();
    Label("Label7", {196, 14, 24, 24}, QStringLiteral("月"));
    jdbeBeginDate = AmountEdit("jdbeBeginDate", "REPAIR", {220, 14, 40, 24}, 2, "");
    Label6 = Label("Label6", {264, 14, 90, 24});
    cbbEndMonth = MonthCombo(cpnlRentDeduct, "cbbEndMonth", {354, 14, 56, 24}, tab_++);
    jdbeEndMonth = AmountEdit("jdbeEndMonth", "LANO_TAX", {0, 0, 30, 24}, 2, "");
    jdbeEndMonth->hide();
    Label("Label8", {414, 14, 24, 24}, QStringLiteral("月"));
    jdbeEndDate = AmountEdit("jdbeEndDate", "HOUSE_TAX", {438, 14, 40, 24}, 2, "");
    Label("Label9", {482, 14, 24, 24}, QStringLiteral("日"));
    // The period's parts stand between unit labels: each is named by the period and its part.
    cbbBeginMonth->setAccessibleName(QStringLiteral("租賃期間 起 月"));
    jdbeBeginDate->setAccessibleName(QStringLiteral("租賃期間 起 日"));
    cbbEndMonth->setAccessibleName(QStringLiteral("租賃期間 迄 月"));
    jdbeEndDate->setAccessibleName(QStringLiteral("租賃期間 迄 日"));
    Label10 = Label("Label10", {16, 44, 590, 24});
    Label1 = Label("Label1", {16, 84, 100, 24}, QStringLiteral("押金總額"));
    edtDeposit = AmountEdit("edtDeposit", "INSTEREST", {116, 84, 120, 24});
    Label2 = Label("Label2", {240, 84, 80, 24});
    Label("Label11", {320, 84, 24, 24}, QStringLiteral("×("));
    Label13 = Label("Label13", {344, 84, 40, 24});
    Label12 = Label("Label12", {384, 84, 80, 24});
    Label("Label3", {464, 84, 24, 24}, QStringLiteral("＝"));
    labSumDeposit = Label("labSumDeposit", {488, 84, 110, 24}, QStringLiteral("0"));
    labSumDeposit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label5 = Label("Label5", {488, 110, 110, 24}, QStringLiteral("（收入總額）"));
    PlaceButtons(190);
    for (TJDBEdit* e : {jdbeBeginDate, jdbeEndDate})
        e->installEventFilter(this);
    cbbBeginMonth->installEventFilter(this);
    connect(cbbBeginMonth, &QComboBox::currentTextChanged, this,
            [this](const QString& text) {
                jdbeBeginMonth->SetText(text.toStdString());
                Recompute();
            });
    connect(cbbEndMonth, &QComboBox::currentTextChanged, this, [this] { cbbEndMonthChange(); });
    cpnlRentDeduct->OnCheckAllData = [this](TJDBKernel*, std::string& errorMsg, bool& hasError) {
        JDBMemoryParsingPanel1CheckAllData(errorMsg, hasError);
    };
    connect(btnOk, &QAbstractButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { btnCancelClick(); });
}

void TfrmDeposit::Attach(bool on) {
    jdbeBeginDate->OnChange = on ? [this](TJDBEdit*) { jdbeEndDateChange(); } : ChangeEvent{};
    jdbeEndDate->OnChange = jdbeBeginDate->OnChange;
    edtDeposit->OnChange = on ? [this](TJDBEdit*) { edtDepositChange(); } : ChangeEvent{};
}

void TfrmDeposit::FormShow() {
    Attach(false);
    auto orDefault = [](TJDBEdit* e, const char* text) {
        if (Number(e->Text()) == 0)
            e->SetText(text);
    };
    orDefault(jdbeBeginMonth, "01");
    orDefault(jdbeBeginDate, "01");
    orDefault(jdbeEndMonth, "12");
    orDefault(jdbeEndDate, "31");
    cbbBeginMonth->setCurrentIndex(std::clamp(Number(jdbeBeginMonth->Text()), 1, 12) - 1);
    cbbEndMonth->setCurrentIndex(std::clamp(Number(jdbeEndMonth->Text()), 1, 12) - 1);
    Attach(true);
    const QString year = QString::number(TaxYear);
    Label6->setText(QStringLiteral("日　至 ") + year + QStringLiteral(" 年"));
    Label2->setText(QStringLiteral("× 1.2％"));
    yearDays_ = DepositYearDays();
    Label12->setText(QStringLiteral("/") + QString::number(yearDays_) + QStringLiteral(")天"));
    Recompute();
}

bool TfrmDeposit::Recompute() {
    const auto days = DepositPeriodDays(Number(jdbeBeginMonth->Text()), Number(jdbeBeginDate->Text()),
                                        Number(jdbeEndMonth->Text()), Number(jdbeEndDate->Text()));
    if (!days)
        return false;
    Label13->setText(QString::number(*days));
    labSumDeposit->setText(
        QString::fromStdString(FormatAmount(DepositInterest(edtDeposit->Text(), *days, yearDays_))));
    return true;
}

// The interest follows a month chosen as it follows a day typed.
void TfrmDeposit::cbbEndMonthChange() {
    jdbeEndMonth->SetText(cbbEndMonth->currentText().toStdString());
    Recompute();
}

void TfrmDeposit::jdbeEndDateChange() {
    cbbEndMonthChange();
    const bool filled = !TrimSpaces(jdbeBeginDate->Text()).empty() && !TrimSpaces(jdbeEndDate->Text()).empty();
    if (!filled || !Recompute())
        ShowMsgInfo("日期錯誤!!");
}

void TfrmDeposit::edtDepositChange() { Recompute(); }

void TfrmDeposit::jdbeBeginDateExit(QWidget* sender) {
    const bool beginEmpty = TrimSpaces(jdbeBeginDate->Text()).empty();
    if (beginEmpty || TrimSpaces(jdbeEndDate->Text()).empty()) {
        if (beginEmpty && sender == jdbeBeginDate)
            jdbeBeginDate->setFocus(Qt::OtherFocusReason);
        ShowMsgInfo("日期不能為空白!!");
    } else if (!IsDepositDate(Number(jdbeBeginMonth->Text()), Number(jdbeBeginDate->Text()))) {
        ShowMsgInfo("起始日期錯誤!!");
    } else if (!IsDepositDate(Number(jdbeEndMonth->Text()), Number(jdbeEndDate->Text()))) {
        ShowMsgInfo("結束日期錯誤!!");
    }
}

bool TfrmDeposit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && isVisible() &&
        (watched == jdbeBeginDate || watched == jdbeEndDate || watched == cbbBeginMonth))
        jdbeBeginDateExit(static_cast<QWidget*>(watched));
    return TIncomeDialog::eventFilter(watched, event);
}

void TfrmDeposit::JDBMemoryParsingPanel1CheckAllData(std::string&, bool&) {
    if (TrimSpaces(jdbeBeginDate->Text()).empty() || TrimSpaces(jdbeEndDate->Text()).empty())
        ShowMsgInfo("日期不能為空白!!");
}

void TfrmDeposit::btnOkClick() {
    for (TJDBEdit* day : {jdbeBeginDate, jdbeEndDate})
        if (TrimSpaces(day->Text()).empty()) {
            day->setFocus(Qt::OtherFocusReason);
            ShowMsgInfo("日期不能為空白!!");
            return;
        }
    const std::string deposit(TrimSpaces(edtDeposit->Text()));
    if (deposit.empty()) {
        edtDeposit->setFocus(Qt::OtherFocusReason);
        ShowMsgInfo("總額不能為空白!!");
        return;
    }
    // The record is written first: the page's amounts rewrite it and so reload these edits.
    const std::string interest =
        deposit == "0" ? std::string("0") : StripChar(labSumDeposit->text().toStdString(), ',', 1);
    if (!StoreRecord())
        return;
    revenue_->SetText(interest);
    accept();
}

void TfrmDeposit::btnCancelClick() { reject(); }
