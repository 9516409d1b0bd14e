#pragma once
// The cost-item dialogs of the income page: TfrmZVRIncmCostItems
// "必要的耗損及費用" (rental costs) and TfrmZVRIncmCostForTrans
// "必要的費用及成本" (costs of a property sale). Each adds its entries into
// TOTAL while the user types; the page takes TOTAL as the item's cost.
#include "mainwindow/pages/income/ZVRIncomeDialog.h"

#include <vector>

class TfrmZVRIncmCostItems : public TIncomeDialog {
    Q_OBJECT
public:
    explicit TfrmZVRIncmCostItems(TdmZVRMain& dm, QWidget* parent = nullptr);

    void cpnlRentDeductPaint(QPainter& painter);
    void cpnlRentDeductAfterResetData();
    void cedtRentDeduct_DEPRChange();
    void btnOkClick();
    void btnCancelClick();

    QLabel *labData1 = nullptr, *labData2 = nullptr;
    std::vector<TJDBEdit*> entries; // DEPR .. OTHER
    TJDBEdit* cedtRentDeduct_TOTAL = nullptr;
};

class TfrmZVRIncmCostForTrans : public TIncomeDialog {
    Q_OBJECT
public:
    explicit TfrmZVRIncmCostForTrans(TdmZVRMain& dm, QWidget* parent = nullptr);

    void cpnlRentDeductAfterResetData();
    void cedtCOL3Change();
    void cedtCOL11Click();
    void btnOkClick();
    void btnCancelClick();
    // The land value increment tax editor while the prices are divided.
    void SetLandTaxLocked(bool locked);

    QLabel *labData1 = nullptr, *labData2 = nullptr;
    std::vector<TJDBEdit*> entries; // HOUSE_TAX, INSTEREST, .. COL11, COL13
    TJDBEdit *cedtCOL13 = nullptr, *cedtRentDeduct_TOTAL = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    bool landTaxLocked_ = false;
    bool hinted_ = false;
};

// Tiles the skin picture over the widget and frames it in blue.
void PaintSkinFrame(QWidget& widget, QPainter& painter);
