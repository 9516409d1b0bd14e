/*
 * Declares one object that keeps pointers to the widgets of the three pages next to the handlers
 * that work on them. InstallCreditPages sets the pages up, and CreditPagesOf gives the object
 * back, or null before that. Investment amounts travel as one TInvestAmounts value, returned by
 * ReadInvestAmounts and taken by ShowInvestAmounts. Currency conversion goes through the
 * replaceable ShowYanToNTDialog member, so this class needs no dialog type.
 */
#pragma once
// The three credit pages of the main window: investment credits (pgPage6),
// the house-repurchase credit with the sale-year taxes (pgPage7) and the
// mainland-area tax credit (pgPage8). The rules live in ZVRCreditRules.
#include <QObject>

#include <functional>
#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class TdmZVRMain;
class TfrmZVRMain;
class TGradBtn;
class TJDBBitBtn;
class TJDBCodeComboBox;
class TJDBDateEdit;
class TJDBEdit;
class TJDBGrid;
class TJDBKernel;
class TJDBMemoryParsingPanel;
class TJDBRadioButton;
// A forward declaration is enough for the return type and the reference parameter below, but code
// that defines or calls those methods needs the full structure.
struct TInvestAmounts;

// As a QObject it cannot be copied. No destructor is declared and the widget pointers are plain,
// so this class does not delete the widgets itself.
class TZVRCreditPages : public QObject {
    Q_OBJECT
public:
    // Both references are kept as members, so the form and the data module have to outlive this
    // object.
    TZVRCreditPages(TfrmZVRMain& form, TdmZVRMain& dm);

    // Operations the page change calls.
    void ClearInvestEditors();
    void ClearRehouseFields();
    void UpdateRehouseButtons();

    // The currency dialog: the item's caption and its renminbi edit in, the
    // converted amount out (empty when not confirmed). The installed pages
    // open the renminbi dialog.
    std::function<std::string(const std::string& caption, TJDBEdit* calcEdit)> ShowYanToNTDialog;

    // ---- investment ----
    QLabel* Label67 = nullptr;
    QComboBox* TntInvest_IDN = nullptr;
    TJDBCodeComboBox* cjdbInvest_IDN = nullptr;
    TJDBDateEdit* cdedInvest_GET_DATE = nullptr;
    TJDBEdit *cedtInvest_DOCU_NO = nullptr, *cedtInvest_CO = nullptr, *cedtInvest_BAN = nullptr,
             *cedtInvest_T_CTX = nullptr, *cedtInvest_PREV_CTX = nullptr, *cedtInvest_UN_CTX = nullptr,
             *cedtInvest_ZSY_CTX = nullptr, *cedtInvest_PAY_DIVD = nullptr;
    // Both buttons can be unchecked at once; the append check then asks for a choice.
    TJDBRadioButton *rbNInvestY = nullptr, *rbNInvestN = nullptr;
    TJDBBitBtn *cbtnInvest_Append = nullptr, *cbtnInvest_Update = nullptr, *cbtnInvest_Delete = nullptr;
    TJDBGrid* cgrdInvest = nullptr;

    // ---- repurchase ----
    TJDBDateEdit *jdbdRehouse_SALE_YR = nullptr, *jdbdRehouse_REBUY_YR = nullptr;
    // Year, month and day parts of the two date edits above. Typing a part moves its date edit:
    // day 2 turns 1050301 into 1050302.
    TJDBEdit *cedtRehouse_SALE_Y = nullptr, *cedtRehouse_SALE_M = nullptr, *cedtRehouse_SALE_D = nullptr,
             *cedtRehouse_REBUY_Y = nullptr, *cedtRehouse_REBUY_M = nullptr, *cedtRehouse_REBUY_D = nullptr;
    TJDBEdit *cedtRehouse_SALE_PRICE = nullptr, *cedtRehouse_REBUY_PRICE = nullptr, *cedtRehouse_SALE_LOS = nullptr,
             *cedtRehouse_SALE_ADDR = nullptr, *cedtRehouse_REBUY_LOSN = nullptr, *jdbeRehouseSeq = nullptr;
    TJDBBitBtn *cbtnRehouse_Append = nullptr, *cbtnRehouse_Update = nullptr, *cbtnRehouse_Delete = nullptr;
    TJDBGrid* cgrdRehouse = nullptr;
    QLabel* Label36 = nullptr;
    TJDBEdit *cedtRehouse_PRE_HOUSE_AMT = nullptr, *cedtRehouse_PRE_AMT = nullptr, *cedtRehouse_AMT = nullptr,
             *cedtRehouse_PRE_HOUSE_AMT1 = nullptr, *cedtRehouse_PRE_AMT1 = nullptr, *cedtRehouse_AMT1 = nullptr,
             *cedtRehouse_PRE_HOUSE_AMT2 = nullptr, *cedtRehouse_PRE_AMT2 = nullptr, *cedtRehouse_AMT2 = nullptr;

    // ---- mainland ----
    QLabel* Label66 = nullptr;
    // D is B less C. F is the smaller of D and E, or 0 while A is empty: with A 1000, D 300 and E
    // 200, F is 200.
    TJDBEdit *cedtMainland_Mainland_A = nullptr, *cedtMainland_Mainland_B = nullptr,
             *cedtMainland_Mainland_C = nullptr, *cedtMainland_Mainland_D = nullptr,
             *cedtMainland_Mainland_E = nullptr, *cedtMainland_Mainland_F = nullptr;
    TJDBEdit *jdbeItemACalc = nullptr, *jdbeItemECalc = nullptr;
    TGradBtn *btnYanToNTA = nullptr, *btnYanToNTE = nullptr;

    // ---- handlers ----
    void TntInvest_IDNChange();
    void cdedInvest_GET_DATEChange();
    void cedtInvest_T_CTXChange();
    void cedtInvest_PREV_CTXChange();
    void rbNInvestYClick();
    void mpnlInvestAfterAppend();
    void mpnlInvestCheckAllData(std::string& errorMsg, bool& hasError);
    void cgrdInvestClick(bool currentRow);
    void cedtRehouse_SALE_YChange();
    void mpnlRehouseBeforeAppend();
    void mpnlRehouseAfterResetData();
    void mpnlRehouseActionSuccess(TJDBKernel* sender, int stateType);
    void mpnlRehouseCheckAllData(std::string& errorMsg, bool& hasError);
    void mpnlRehouseSumCheckAllData(std::string& errorMsg, bool& hasError);
    void cgrdRehouseClick(bool currentRow);
    void cedtRehouse_PRE_HOUSE_AMT1Change();
    void cedtRehouse_PRE_HOUSE_AMT2Change();
    void cedtMainland_Mainland_BChange();
    void cedtMainland_Mainland_DChange();
    void btnYanToNTAClick();
    void btnYanToNTEClick();

private:
    void BuildInvestPage(TJDBMemoryParsingPanel* panel);
    void BuildRehousePage(TJDBMemoryParsingPanel* panel, TJDBMemoryParsingPanel* sum);
    void BuildRehouseSum(TJDBMemoryParsingPanel* sum);
    void BuildMainlandPage(TJDBMemoryParsingPanel* panel);
    void BindInvestEvents();
    void BindRehouseEvents();
    void BindMainlandEvents();
    TInvestAmounts ReadInvestAmounts() const;
    void ShowInvestAmounts(const TInvestAmounts& amounts);
    int InvestYearShown() const;
    // Both edits have the same pointer type, so swapping them compiles silently. After 103.4 is
    // entered at a rate of 4.8357, calcEdit holds 103.4 and target holds 500.
    void ConvertYanToNT(TJDBEdit* target, TJDBEdit* calcEdit, const std::string& caption);

    TfrmZVRMain& form_;
    TdmZVRMain& dm_;
    bool updatingInvest_ = false;
};

// Builds the three pages into the frame and plugs in their steps.
void InstallCreditPages(TfrmZVRMain& form);
// The credit pages of the frame, none before they are installed.
TZVRCreditPages* CreditPagesOf(TfrmZVRMain& form);
