#include "mainwindow/pages/income/ZVRDrugCostIncome.h"

#include "helpers/ZVRLib.h"
#include "mainwindow/ZVRMain.h"
#include "mainwindow/pages/income/ZVRIncomeDialogRules.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBEdit.h"

#include <QLabel>

namespace {

QString Amount(Currency value) { return QString::fromStdString(FormatAmount(value)); }

} // namespace

TfrmDrugCostIncome::TfrmDrugCostIncome(TdmZVRMain& dm, TJDBEdit* revenue, QWidget* parent)
    : TIncomeDialog(dm, "frmDrugCostIncome", QStringLiteral("計算藥費及計算藥事服務費收入"), {720, 330}, parent),
      revenue_(revenue) {
    auto* note = Label("Label1", {10, 8, 700, 24},
                       QStringLiteral("註：「分列項目表」之藥費是含藥費部分負擔，申報時請依下列計算式減除"));
    note->setStyleSheet(QStringLiteral("color: #c00000;"));
    Label("Label2", {10, 40, 250, 24}, QStringLiteral("扣繳憑單給付總額"));
    edtTotal = AmountEdit("edtTotal", "HOUSE_TAX", {260, 40, 120, 24});
    Label("Label3", {10, 70, 250, 24}, QStringLiteral("分列項目表之藥費"));
    edtDrugCost = AmountEdit("edtDrugCost", "INSTEREST", {260, 70, 120, 24});
    Label("Label4", {10, 100, 250, 24}, QStringLiteral("分列項目表之藥事服務費"));
    edtServiceFee = AmountEdit("edtServiceFee", "OTHER", {260, 100, 120, 24});
    Label("Label5", {10, 130, 250, 24}, QStringLiteral("藥費部分負擔"));
    edtCopayment = AmountEdit("edtCopayment", "INSURANCE", {260, 130, 120, 24});
    Label("Label6", {10, 170, 130, 24}, QStringLiteral("藥費收入＝"));
    labFormula1 = Label("labFormula1", {140, 170, 440, 24});
    labDrugIncome = Label("labDrugIncome", {580, 170, 120, 24}, QStringLiteral("0"));
    Label("Label7", {10, 204, 130, 24}, QStringLiteral("藥事服務費收入＝"));
    labFormula2 = Label("labFormula2", {140, 204, 440, 24});
    labServiceIncome = Label("labServiceIncome", {580, 204, 120, 24}, QStringLiteral("0"));
    for (QLabel* l : {labDrugIncome, labServiceIncome})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PlaceButtons(260);
    for (TJDBEdit* e : {edtTotal, edtDrugCost, edtServiceFee, edtCopayment})
        e->OnChange = [this](TJDBEdit*) { edtCalculateDrugCostIncomeChange(); };
    connect(btnOk, &QAbstractButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { btnCancelClick(); });
}

void TfrmDrugCostIncome::FormShow() { edtCalculateDrugCostIncomeChange(); }

void TfrmDrugCostIncome::edtCalculateDrugCostIncomeChange() {
    const Currency total = EntryAmount(edtTotal->Text()), drugs = EntryAmount(edtDrugCost->Text()),
                   fees = EntryAmount(edtServiceFee->Text()), copay = EntryAmount(edtCopayment->Text());
    labFormula1->setText(Amount(total) + QStringLiteral(" × (") + Amount(drugs) + QStringLiteral(" − ") +
                         Amount(copay) + QStringLiteral(") ÷ (") + Amount(drugs) + QStringLiteral(" − ") +
                         Amount(copay) + QStringLiteral(" ＋ ") + Amount(fees) + QStringLiteral(")"));
    labFormula2->setText(Amount(total) + QStringLiteral(" − 藥費收入"));
    const TDrugSplit split =
        DrugCostSplit(edtTotal->Text(), edtDrugCost->Text(), edtCopayment->Text(), edtServiceFee->Text());
    labDrugIncome->setText(Amount(split.drugIncome));
    labServiceIncome->setText(Amount(split.serviceIncome));
}

void TfrmDrugCostIncome::btnOkClick() {
    const TDrugSplit split =
        DrugCostSplit(edtTotal->Text(), edtDrugCost->Text(), edtCopayment->Text(), edtServiceFee->Text());
    if (!StoreRecord())
        return;
    revenue_->SetText(FormatAmountPlain(split.drugIncome));
    DrugServiceIncome = static_cast<int>(split.serviceIncome.Units());
    accept();
}

void TfrmDrugCostIncome::btnCancelClick() { reject(); }
