#pragma once
// The house share of a house-and-land sale: TfrmPropRVNUInput "計算收入總額"
// works the house's share of the total price out from the assessed values,
// and TfrmZVRCurrentValue "房屋/土地公告現值" takes the two values for the
// page's share rule.
#include "mainwindow/pages/income/ZVRIncomeDialog.h"

#include <functional>

class QPlainTextEdit;

class TfrmPropRVNUInput : public TIncomeDialog {
    Q_OBJECT
public:
    TfrmPropRVNUInput(TdmZVRMain& dm, const std::string& revenueText, QWidget* parent = nullptr);

    void CalcRevenue();
    void edtSaleAsseValueChange();
    void btnOkClick();
    void btnCancelClick();
    const std::string& Result() const { return result_; }

    TJDBEdit *edtTotalTurnover = nullptr, *edtSaleAsseValue = nullptr, *edtAnnoLandValue = nullptr;
    QLabel *Label3 = nullptr, *labRVNU = nullptr;

private:
    std::string result_;
};

class TfrmZVRCurrentValue : public TIncomeDialog {
    Q_OBJECT
public:
    // `revenueChanged` reruns the page's amounts after confirm.
    TfrmZVRCurrentValue(TdmZVRMain& dm, std::function<void()> revenueChanged, QWidget* parent = nullptr);

    void btnOkClick();
    void btnCancelClick();

    QPlainTextEdit* Memo1 = nullptr;
    TJDBEdit *cedtHouseValue = nullptr, *cedtLandValue = nullptr;

protected:
    void done(int result) override;

private:
    std::function<void()> revenueChanged_;
};

// The house share, or the caller's revenue text when cancelled.
std::string ShowHouseShareDialog(const std::string& revenueText);
