#pragma once
// The income page pgPage2 "所得資料": the income items of the household by
// kind and format, with the editors, captions and buttons each one shows,
// the amounts worked out while the user types and the checks of an item.
// The rules live in ZVRMainIncomeRules; this unit builds the controls,
// reads them into the rules' structs and shows what the rules decide.
#include "mainwindow/ZVRMain.h"
#include "mainwindow/pages/income/ZVRMainIncomeRules.h"
#include "recordmodel/widgets/JDBKernel.h"

#include <QObject>

#include <array>
#include <functional>
#include <initializer_list>
#include <utility>
#include <string>

class QComboBox;
class QLabel;
class QRadioButton;
class QWidget;
class TGradBtn;
class TJDBBitBtn;
class TJDBCheckBox;
class TJDBCodeComboBox;
class TJDBEdit;
class TJDBGrid;
class TJDBKernel;

class TZVRMainIncomePage : public QObject, public IZVRMainPage {
    Q_OBJECT
public:
    explicit TZVRMainIncomePage(TfrmZVRMain& form);
    ~TZVRMainIncomePage() override;

    // ---- IZVRMainPage ----
    void FillLists() override;
    void Enter() override;
    void Focus(bool accessible) override;
    void Complete() override;

    // ---- routines of the page ----
    void ClearIncomEditors();
    void FillIncomKinds();
    void FillIncomFormats();
    // The code-table record of the chosen kind and format, or none.
    const TIncomCodeRecord* GetIncomCodeRecord();
    char GetIncomKindChar() const;
    int GetIncomFormatNo() const;
    void ArrangeIncomEditors();
    // The caption table for the chosen kind and format.
    void SetIncomCaptions();
    // Fills the person lists (cjdbIncom_IDN and TntIncom_IDN).
    void FillPersonLists();
    // The editors as the rules read them, and the layout they show.
    TIncomCheckValues ReadCheckValues();
    TIncomLayout ReadLayout() const;
    void ShowLayout(const TIncomLayout& layout);
    TIncomAmountInput ReadAmountInput();

    // ---- handlers ----
    void cjdbIncom_INCM_CODE0Change();
    void cjdbIncom_INCM_CODE1Change();
    void cjdbIncom_IDNChange();
    void TntIncom_IDNChange();
    void cedtIncom_RVNU_AMTChange();
    void cedtIncom_COSTChange();
    void rbCheckHouldALLClick();
    void rbYesClick();
    // The share is shown from a record.
    void cedDividPartResetData(const std::string& share);
    void btnIncmCostItemsClick();
    void btnIncmDepositClick();
    void btnNotProofCostClick();
    void btnSeniorResDesClick();
    void mpnlIncomAfterResetData();
    void mpnlIncomBeforeRewriteData();
    void mpnlIncomAfterClear();
    void mpnlIncomBeforeAppend(bool& allowAction);
    void mpnlIncomBeforeUpdate(bool& allowAction);
    void mpnlIncomBeforeDelete(bool& allowAction);
    void mpnlIncomCheckAllData(std::string& errorMsg, bool& hasError);
    void mpnlIncomActionSuccess(TJDBStateType state);
    void cjdbIncom_INCM_SeqnoChange();
    void jdbcRebuyClick();
    void btnReHousClick();
    void WarnTooManyIncomPersons();

    // Hooks of the cost and revenue dialogs and the record actions, which
    // their unit sets; a button whose hook is empty does nothing.
    std::function<void()> OnCostItemsDialog;   // btnIncmCostItems but "稿費扣抵明細"
    std::function<void()> OnDepositDialog;     // btnIncmDeposit but "說明"
    std::function<void()> On9AClick;           // btn9A
    std::function<void()> OnHouseLandValue;    // btnHouseLandValue and the price division "否"
    // The repurchase dialog over RebuyData: the new text, empty when it was
    // not confirmed.
    std::function<std::string()> ShowRebuyDialog;

    // ---- state of the record actions ----
    std::string EditIncomSeqno; // Seqno of the item appended or updated, shown again after it
    std::string PrevIncomCode0; // the item's kind and format before an update or delete
    int PrevIncomCode1 = 0;
    std::string PrevIncomSeqno; // Seqno of the item being deleted
    bool RebuyCheckedAtAppend = false;

    // ---- components ----
    QLabel* labIncom_INCM_CODE0 = nullptr;
    TJDBCodeComboBox* cjdbIncom_INCM_CODE0 = nullptr;
    QLabel* labIncom_INCM_CODE1 = nullptr;
    TJDBCodeComboBox* cjdbIncom_INCM_CODE1 = nullptr;
    QLabel* labIncom_IDN = nullptr;
    QComboBox* TntIncom_IDN = nullptr;
    TJDBCodeComboBox* cjdbIncom_IDN = nullptr;
    TJDBEdit* cedtIncom_LOSN = nullptr;
    TJDBEdit* cedtIncom_BAN = nullptr;
    TJDBEdit* cedtIncom_RVNU_AMT = nullptr;
    TJDBEdit* cedtIncom_COST = nullptr;
    TJDBEdit* cedtIncom_INCM_AMT = nullptr;
    TJDBEdit* cedtIncom_WH_TAX = nullptr;
    QLabel *labIncom_LOSN = nullptr, *labIncom_BAN = nullptr, *labIncom_RVNU_AMT = nullptr,
           *labIncom_COST = nullptr, *labIncom_INCM_AMT = nullptr, *labIncom_WH_TAX = nullptr;
    TJDBEdit* cjdbIncom_INCM_RANK = nullptr;
    TJDBEdit* cjdbIncom_INCM_Seqno = nullptr;
    TJDBGrid* jdbgIncom = nullptr;
    TJDBBitBtn *cbtnIncom_Append = nullptr, *cbtnIncom_Update = nullptr, *cbtnIncom_Delete = nullptr;
    TGradBtn *btnIncmCostItems = nullptr, *btnIncmDeposit = nullptr, *btn9A = nullptr, *btnReHous = nullptr,
             *btnNotProofCost = nullptr, *btnSeniorResDes = nullptr;
    TJDBCheckBox *jdbcRebuy = nullptr, *JDBChkAccMK = nullptr;
    QWidget* plHouseLandDivid = nullptr;
    QRadioButton *rbCheckHouldALL = nullptr, *rbCheckHouldPart = nullptr, *rbYes = nullptr, *rbNo = nullptr;
    TJDBEdit* cedDividPart = nullptr;
    TGradBtn* btnHouseLandValue = nullptr;
    QLabel *labIncom76 = nullptr, *labIncom320 = nullptr, *Label138 = nullptr, *lb9A1 = nullptr;
    std::array<QLabel*, 6> pnlMLIncmMsg{};

private:
    void Build();
    void BuildEditors(QWidget* panel);
    void BuildButtons(QWidget* panel);
    void BuildHouseLandPanel(QWidget* panel);
    void BuildGrid(QWidget* panel);
    void BindEvents();
    // The editor and the caption of a column of the caption table.
    QWidget* Editor(int editor) const;
    QLabel* Caption(int editor) const;
    void ApplyAmounts(const TIncomAmountResult& result);
    void SetEditorReadOnly(TJDBEdit* edit, bool readOnly);
    // The share rule of (E, 6), with or without the amounts after it.
    void ApplyShareRule(bool recompute);
    void ZeroRentDeductTemp();
    // The item's mpIncom record and mpRentDeductTemp, both ways.
    void CopyItemToTemp();
    void CopyTempToItem();
    // Kind and format of the code record of the editors ('\0' and 0 without one).
    std::pair<char, int> ItemCode();
    bool IsDrugCostItem() { return ItemCode() == std::pair<char, int>('7', 72); }
    // The linked records of the item after an action.
    void KeepServiceItem(TJDBStateType state, std::pair<char, int> code);
    void KeepRehouseRecord(TJDBStateType state, std::pair<char, int> code);
    void RecalculateWithActionsOff();
    void ShowItemAgain();
    // The one record of mpRentDeductTemp in edit (made when missing).
    TMemoryParsing& EditTemp();
    // Fields of the one record of mpRentDeductTemp (made when missing).
    void SetTempFields(std::initializer_list<const char*> fields, const std::string& text);
    bool HasFocus(QWidget* control) const;

    TfrmZVRMain& form_;
    TdmZVRMain& dm_;
    TJDBMemoryParsingPanel* panel_;
    TIncomCodeCache codeCache_;
    std::string gridKind_; // the kind of the grid row being read
    bool computing_ = false;
    bool actionsEnabled_ = true; // what the layout gives the action buttons
};

// Builds the page into the main window and plugs in its steps.
void InstallIncomePage(TfrmZVRMain& form);
// The page unit of a main window that has it installed.
TZVRMainIncomePage* IncomePage(TfrmZVRMain& form);
