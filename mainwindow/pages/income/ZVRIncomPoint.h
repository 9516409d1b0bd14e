#pragma once
// The dialogs of a medical practice's amounts: TfrmIncomPoint "輸入核定點數"
// (cost from the approved points), TfrmRVNUInput "輸入收入細項" (revenue of
// two parts) and TfrmCorporation (a partner's share of the practice), with
// their run routines. Cancel ends each with Cancel and writes nothing.
#include "mainwindow/pages/income/ZVRIncomeDialog.h"

#include <cstdint>

class Currency;

class TfrmIncomPoint : public TIncomeDialog {
    Q_OBJECT
public:
    // `rateRaw`: the rate in 1/10000.
    TfrmIncomPoint(TdmZVRMain& dm, int64_t rateRaw, QWidget* parent = nullptr);

    void edtIncomPoint21Change();
    void btnOkClick();
    void btnCancelClick();
    const std::string& Result() const { return result_; }

    TJDBEdit *edtIncomPoint21 = nullptr, *edtIncomPoint22 = nullptr, *edtIncomPoint23 = nullptr;
    QLabel *Label7 = nullptr, *labSumIncomPoint2 = nullptr;

protected:
    void FormShow() override;

private:
    int64_t rateRaw_;
    std::string result_;
};

class TfrmRVNUInput : public TIncomeDialog {
    Q_OBJECT
public:
    explicit TfrmRVNUInput(TdmZVRMain& dm, QWidget* parent = nullptr);

    void edtIncomPoint21Change();
    void btnOkClick();
    void btnCancelClick();
    const std::string& Result() const { return result_; }

    TJDBEdit *edtIncomPoint21 = nullptr, *edtIncomPoint22 = nullptr;
    QLabel* labSumIncomPoint2 = nullptr;

protected:
    void FormShow() override;

private:
    std::string result_;
};

// The page's editors the partner dialog writes into.
struct TPartnerTargets {
    TJDBEdit* revenue = nullptr;
    TJDBEdit* cost = nullptr;
    TJDBEdit* income = nullptr;
};

class TfrmCorporation : public TIncomeDialog {
    Q_OBJECT
public:
    TfrmCorporation(TdmZVRMain& dm, int64_t costRateRaw, bool pointsMode, TPartnerTargets targets,
                    QWidget* parent = nullptr);

    void cedtRVNU_AMTExit();
    void btnIncomPointClick();
    void btnIncomIntClick();
    void btnOkClick();
    void btnCancelClick();

    TJDBEdit *cedtRVNU_AMT = nullptr, *cedtCOST = nullptr, *jdbeCorp = nullptr;
    TGradBtn *btnIncomPoint = nullptr, *btnIncomInt = nullptr;
    QLabel* labSum = nullptr;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int64_t costRateRaw_;
    bool pointsMode_;
    TPartnerTargets targets_;
    std::string partnerRevenue_, partnerCost_;
};

// The cost from the points dialog, or the caller's cost text when cancelled.
std::string ShowIncomPointDialog(const std::string& costText, const Currency& costRate);
// The two-part revenue, or the caller's revenue text when cancelled.
std::string ShowRevenueItemsDialog(const std::string& revenueText);
// True when confirmed; the dialog then has written the page's editors.
bool ShowPartnerShareDialog(const Currency& costRate, bool pointsMode, TPartnerTargets targets);
