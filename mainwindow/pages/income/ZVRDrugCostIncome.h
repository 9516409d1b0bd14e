#pragma once
// TfrmDrugCostIncome "計算藥費及計算藥事服務費收入": splits a pharmacy's
// insurance payments into drug-cost income (the item's revenue) and
// dispensing-service income (kept in DrugServiceIncome for the service item).
#include "mainwindow/pages/income/ZVRIncomeDialog.h"

class TfrmDrugCostIncome : public TIncomeDialog {
    Q_OBJECT
public:
    // `revenue` is the page's revenue editor.
    TfrmDrugCostIncome(TdmZVRMain& dm, TJDBEdit* revenue, QWidget* parent = nullptr);

    void edtCalculateDrugCostIncomeChange();
    void btnOkClick();
    void btnCancelClick();

    TJDBEdit *edtTotal = nullptr, *edtDrugCost = nullptr, *edtServiceFee = nullptr, *edtCopayment = nullptr;
    QLabel *labFormula1 = nullptr, *labFormula2 = nullptr, *labDrugIncome = nullptr, *labServiceIncome = nullptr;

protected:
    void FormShow() override;

private:
    TJDBEdit* revenue_;
};
