#pragma once
// The page "扣除額" (pgPage4) of the main window: the household's
// deductions as the computation settled them, read-only, with the list
// dialogs of the disability, tuition and property-loss deductions, the
// explanation of every line and the checks that keep the totals in their limits.
#include "mainwindow/ZVRMain.h"

#include <string>

class QLabel;
class QPlainTextEdit;
class TGradBtn;
class TJDBEdit;

class TDeductTotalPage : public IZVRMainPage {
public:
    TDeductTotalPage(TfrmZVRMain& form, TdmZVRMain& dm);

    void Focus(bool accessible) override;

    // ---- handlers ----
    void mpnlDeductTotalAfterResetData();
    void cedtDeductTotalChange();
    void btnSelectDisabClick();
    void btnSelectEduClick();
    void btnSelectPropClick();
    void btnCommonInfoClick();
    void btnIncomInfoClick();
    void btnPropInfoClick();
    void btnSavingInfoClick();
    void btnDisabInfoClick();
    void btnEduInfoClick();
    void btChildDedInfoClick();
    // The reload the list dialogs run when they close.
    void Refresh();

    // ---- components ----
    QLabel* labFee1 = nullptr;
    TJDBEdit *cedtDeductTotal_COMMON = nullptr, *cedtDeductTotal_INCOM = nullptr,
             *cedtDeductTotal_PROP = nullptr, *cedtDeductTotal_SAVING = nullptr,
             *cedtDeductTotal_DISAB_NO = nullptr, *cedtDeductTotal_DISAB = nullptr,
             *cedtDeductTotal_EDU = nullptr, *cedtDeductTotal_CHILD_DED = nullptr,
             *cedtDeductTotal_TOTAL = nullptr;
    TGradBtn *btnSelectDisab = nullptr, *btnSelectEdu = nullptr, *btnSelectProp = nullptr;
    TGradBtn *btnCommonInfo = nullptr, *btnIncomInfo = nullptr, *btnPropInfo = nullptr,
             *btnSavingInfo = nullptr, *btnDisabInfo = nullptr, *btnEduInfo = nullptr,
             *btChildDedInfo = nullptr;
    QPlainTextEdit* mmFlgDeduct = nullptr;
    QLabel* Label21 = nullptr;
    QLabel* Label64 = nullptr;

private:
    void Build();
    void BindEvents();
    void ShowExplanation(const std::string& text);

    TfrmZVRMain& form_;
    TdmZVRMain& dm_;
};

// Builds pgPage4 into the main window and plugs its steps in.
void InstallDeductTotalPage(TfrmZVRMain& form, TdmZVRMain& dm);
TDeductTotalPage* DeductTotalPageOf(TfrmZVRMain& form);
