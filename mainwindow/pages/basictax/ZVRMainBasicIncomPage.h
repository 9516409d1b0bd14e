/*
 * Declares the page object that joins the widgets of one panel to the income records. The widget
 * pointers are public and null until the constructor has built them. The Fill methods run from
 * kind to category to item, since each list is looked up by the codes before it, and
 * ArrangeBasicIncomEditors follows them.
 */
#pragma once
// The basic-tax income page of the main window (pgPage13): the items that
// enter the basic tax, with the editors laid out by kind, category and item
// code. The rules live in ZVRBasicIncomRules.
#include <QObject>

#include <string>

class QComboBox;
class QLabel;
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

// Lives as a child of the form and keeps references to form and data module, so both must outlive
// it.
class TZVRBasicIncomPage : public QObject {
    Q_OBJECT
public:
    TZVRBasicIncomPage(TfrmZVRMain& form, TdmZVRMain& dm);

    void FillBasicIncomKinds();
    void FillBasicIncomCategories();
    void FillBasicIncomItems();
    void ArrangeBasicIncomEditors();
    void ClearBasicIncomEditors();

    QLabel *labIncom_BASIC_CODE0 = nullptr, *labIncom_BASIC_CODE1 = nullptr, *labIncom_BASIC_CODE2 = nullptr,
           *labIncom_BASIC_IDN = nullptr, *labIncom_BASIC_BAN = nullptr, *labIncom_BASIC_LOSN = nullptr,
           *labIncom_BASIC_RVNU_AMT = nullptr, *labIncom_BASIC_COST = nullptr, *labIncom_BASIC_INCM_AMT = nullptr,
           *labIncom_BASIC_INCM_MEMO = nullptr;
    TJDBCodeComboBox *cjdbIncom_BASIC_CODE0 = nullptr, *cjdbIncom_BASIC_CODE1 = nullptr,
                     *cjdbIncom_BASIC_CODE2 = nullptr, *cjdbIncom_BASIC_IDN = nullptr;
    // The list the user sees; cjdbIncom_BASIC_IDN holds the code, and both must keep the same row
    // order.
    QComboBox* TntIncom_BASIC_IDN = nullptr;
    TJDBEdit *cedtIncom_BASIC_BAN = nullptr, *cedtIncom_BASIC_LOSN = nullptr, *cedtIncom_BASIC_RVNU_AMT = nullptr,
             *cedtIncom_BASIC_COST = nullptr, *cedtIncom_BASIC_INCM_AMT = nullptr,
             *cedtIncom_BASIC_INCM_MEMO = nullptr, *cedtIncom_BASIC_WH_TAX = nullptr, *jdbeBasicSeq = nullptr;
    TJDBRadioButton *jdbrdIncom_BASIC_INCM_MEMO1 = nullptr, *jdbrdIncom_BASIC_INCM_MEMO2 = nullptr;
    TJDBDateEdit* cdedIncom_BASIC_INCM_MEMO = nullptr;
    QLabel *labBasicIncom = nullptr, *labBasicIncom2 = nullptr, *labBasicIncom3 = nullptr,
           *labBasicIncom4 = nullptr, *labBasicIncom5 = nullptr;
    TJDBBitBtn *cbtnBasicIncom_Append = nullptr, *cbtnBasicIncom_Update = nullptr,
               *cbtnBasicIncom_Delete = nullptr;
    TGradBtn *btnNeedBasicIncm = nullptr, *btnIncom_BASIC_WH_TAX = nullptr;
    TJDBGrid* jdbgBasicIncom = nullptr;

    // Event handlers, called through the bindings made in BindEvents.
    void cjdbIncom_BASIC_CODE0Change();
    void cjdbIncom_BASIC_CODE1Change();
    void cjdbIncom_BASIC_CODE2Change();
    void TntIncom_BASIC_IDNChange();
    void cedtIncom_BASIC_RVNU_AMTChange(TJDBEdit* sender);
    void cedtIncom_BASIC_WH_TAXChange(TJDBEdit* sender);
    void mpnlBasicIncomBeforeWrite(bool appending);
    void mpnlBasicIncomAfterResetData();
    void mpnlBasicIncomActionSuccess(int stateType);
    void mpnlBasicIncomCheckAllData(std::string& errorMsg, bool& hasError);
    void jdbgBasicIncomClick(bool currentRow);

private:
    void Build(TJDBMemoryParsingPanel* panel);
    void BindEvents();
    void ZeroAmounts(bool withLoss);
    void ClearMemoEditors();
    // Takes a TBasicMemoKind as an int, which keeps the rules header out of this one.
    void BindMemo(int kind);
    std::string Kind() const;
    std::string Category() const;
    std::string Item() const;

    TfrmZVRMain& form_;
    TdmZVRMain& dm_;
    // True while derived amounts are written back, so that the amount handler ignores the changes
    // it causes itself.
    bool deriving_ = false;
};

// Builds the page into the frame and plugs in its steps.
void InstallBasicIncomPage(TfrmZVRMain& form);
// Null when the page has not been installed in this form.
TZVRBasicIncomPage* BasicIncomPageOf(TfrmZVRMain& form);
