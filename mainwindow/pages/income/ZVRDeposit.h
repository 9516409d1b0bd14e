#pragma once
// TfrmDeposit "輸入押金" / "輸入典價": the deemed interest on a rental deposit
// or a pledge price for the days of the data year it was held.
#include "mainwindow/pages/income/ZVRIncomeDialog.h"

class QComboBox;

class TfrmDeposit : public TIncomeDialog {
    Q_OBJECT
public:
    // `revenue` is the page's revenue editor, which the interest goes to.
    TfrmDeposit(TdmZVRMain& dm, TJDBEdit* revenue, QWidget* parent = nullptr);

    void edtDepositChange();
    void jdbeEndDateChange();
    void jdbeBeginDateExit(QWidget* sender);
    void cbbEndMonthChange();
    void JDBMemoryParsingPanel1CheckAllData(std::string& errorMsg, bool& hasError);
    void btnOkClick();
    void btnCancelClick();

    QComboBox *cbbBeginMonth = nullptr, *cbbEndMonth = nullptr;
    TJDBEdit *jdbeBeginMonth = nullptr, *jdbeBeginDate = nullptr, *jdbeEndMonth = nullptr, *jdbeEndDate = nullptr;
    TJDBEdit* edtDeposit = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label4 = nullptr, *Label5 = nullptr, *Label6 = nullptr,
           *Label10 = nullptr, *Label12 = nullptr, *Label13 = nullptr, *labSumDeposit = nullptr;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Period days and interest from the editors; false when a date is invalid.
    bool Recompute();
    void Attach(bool on);

    TJDBEdit* revenue_;
    int yearDays_ = 0;
};
