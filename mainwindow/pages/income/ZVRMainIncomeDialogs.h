#pragma once
// The income page's cost and revenue dialogs, opened from its buttons by
// their current captions, and the kept dialog forms.
#include <QObject>

#include <memory>

class TZVRMainIncomePage;
class TfrmZVRMain;
class TfrmZVRIncmCostItems;
class TfrmZVRIncmCostForTrans;
class TfrmDrugCostIncome;
class TdmZVRMain;

class TZVRMainIncomeDialogs : public QObject {
    Q_OBJECT
public:
    TZVRMainIncomeDialogs(TfrmZVRMain& form, TZVRMainIncomePage& page);
    ~TZVRMainIncomeDialogs() override;

    void btnIncmCostItemsClick();
    void btnIncmDepositClick();
    void btn9AClick();
    void btnHouseLandValueClick();

    // Kept for the life of the window.
    TfrmZVRIncmCostItems* frmZVRIncmCostItems = nullptr;
    TfrmZVRIncmCostForTrans* frmZVRIncmCostForTrans = nullptr;
    TfrmDrugCostIncome* frmDrugCostIncome = nullptr;

private:
    TfrmZVRMain& form_;
    TZVRMainIncomePage& page_;
    TdmZVRMain& dm_;
};

// Plugs the dialogs into the installed income page.
void InstallIncomeDialogs(TfrmZVRMain& form);
// The dialogs of a main window that has them installed.
TZVRMainIncomeDialogs* IncomeDialogs(TfrmZVRMain& form);
