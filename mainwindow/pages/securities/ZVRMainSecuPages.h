#pragma once
// The two securities income pages of the main window (TabSheet1 with the
// income items, TabSheet2 with the tax on them); both are declared with
// hidden tabs. The rules live in ZVRSecuRules.
#include <QObject>

#include <memory>
#include <string>

class QComboBox;
class QLabel;
class TdmZVRMain;
class TfrmZVRMain;
class TGradBtn;
class TJDBBitBtn;
class TJDBCodeComboBox;
class TJDBEdit;
class TJDBGrid;
class TJDBKernel;
class TJDBMemoryParsingPanel;
class TSecuCodeCache;
struct TSecuCodeRecord;
enum class TSecuExplanation;

class TZVRSecuPages : public QObject {
    Q_OBJECT
public:
    TZVRSecuPages(TfrmZVRMain& form, TdmZVRMain& dm);
    ~TZVRSecuPages() override;

    void FillSecuKinds();
    void FillSecuCategories();
    void FillSecuDetails();
    // The code record of the current codes, or none.
    const TSecuCodeRecord* GetSecuCodeRecord();
    void ArrangeSecuEditors();

    QLabel *plSecu_INCM_CODE0 = nullptr, *plSecu_INCM_CODE1 = nullptr, *plSecu_INCM_CODE2 = nullptr,
           *plSecu_IDN = nullptr, *plSecu_LOSN = nullptr, *plSecu_BAN = nullptr, *plSecu_RVNU_AMT = nullptr,
           *plSecu_COST = nullptr, *plSecu_INCM_AMT = nullptr, *plSecu_INCM_AMT_S = nullptr,
           *plSecu_STOCK_NUM = nullptr, *Label33 = nullptr, *lbSecu_StockNumDesc = nullptr;
    TJDBCodeComboBox *cjdb_SECU_CODE0 = nullptr, *cjdb_SECU_CODE1 = nullptr, *cjdb_SECU_CODE2 = nullptr,
                     *cjdbSecu_IDN = nullptr;
    QComboBox* TntSecu_IDN = nullptr;
    TJDBEdit *cedtSecu_LOSN = nullptr, *cedtSecu_BAN = nullptr, *cedtSecu_RVNU_AMT = nullptr,
             *cedtSecu_COST = nullptr, *cedtSecu_INCM_AMT = nullptr, *cedtSecu_INCM_AMT_S = nullptr,
             *cedtSecu_STOCK_NUM = nullptr;
    TJDBBitBtn *cbtnSecu_Append = nullptr, *cbtnSecu_Update = nullptr, *cbtnSecu_Delete = nullptr;
    TGradBtn *btnDesc_RvnuAmt = nullptr, *btnDesc_Cost = nullptr, *btnDesc_IncmAmt = nullptr,
             *btnHoldPeriodDesc = nullptr, *btnNeedSecuIncmDesc = nullptr;
    TJDBGrid* jdbgSecu = nullptr;
    TJDBEdit *JDBEdit70 = nullptr, *JDBEdit68 = nullptr, *JDBEdit67 = nullptr;
    TGradBtn *BitBtn_Pg19_1 = nullptr, *BitBtn_Pg19_2 = nullptr, *GradBtn3 = nullptr;

    void cjdb_SECU_CODE0Change();
    void cjdb_SECU_CODE1Change();
    void cjdb_SECU_CODE2Change();
    void TntSecu_IDNChange();
    void cedtSecu_COSTChange();
    void mpnlSecuAfterResetData();
    void mpnlSecuCheckAllData(std::string& errorMsg, bool& hasError);
    void mpnlSecuCheckErrorResult(const std::string& errorMsg, bool& allowAction);
    void mpnlSecuBeforeDelete(bool& allowAction);
    void mpnlSecuActionSuccess(int stateType);
    void jdbgSecuClick(bool currentRow);
    void ShowExplanation(TSecuExplanation button);
    void btnDesc_SecuCalcClick();

private:
    void BuildIncomePage(TJDBMemoryParsingPanel* panel);
    void BuildCalcPage(TJDBMemoryParsingPanel* panel);
    void BindEvents();
    bool KindTagIsZero() const;
    // Kind and category of the code record of the current codes, when one
    // was found before (empty and 0 otherwise).
    void CachedKindAndCategory(std::string& kind, int& category);
    void ZeroAmounts();
    void EmptyCodesAfterFocusedChange(const TJDBCodeComboBox* combo);
    std::string Kind() const;
    std::string Category() const;
    std::string Detail() const;

    TfrmZVRMain& form_;
    TdmZVRMain& dm_;
    // The code record found last.
    std::unique_ptr<TSecuCodeCache> FSecuCodeCache;
    bool deriving_ = false;
};

// Builds both pages into the frame and plugs in their steps.
void InstallSecuPages(TfrmZVRMain& form);
TZVRSecuPages* SecuPagesOf(TfrmZVRMain& form);
