#pragma once
// The page "標準或列舉扣除" (pgPage3) of the main window: the choice between
// the standard and the itemised deduction, the data panel of the deduction
// items whose editors follow the chosen type, the grid of the items and the
// calculation panel with the explanation of every deduction line.
#include "mainwindow/TwoItemGroup.h"
#include "mainwindow/ZVRMain.h"
#include "mainwindow/pages/deductions/ZVRDeductRules.h"
#include "recordmodel/widgets/JDBKernel.h"

#include <QGroupBox>

#include <functional>
#include <string>
#include <type_traits>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class TGradBtn;
class TJDBBitBtn;
class TJDBCheckBox;
class TJDBCodeComboBox;
class TJDBEdit;
class TJDBGrid;
class TJDBKernel;

// What the deduction pages call of dialogs that other units build; an
// empty hook is not available and does nothing.
struct TDeductPageHooks {
    // The loan-interest picker: runs modally and calls `takeOver` with mpDeb
    // on the loan chosen; true when one was taken over.
    std::function<bool(const std::function<void()>& takeOver)> ShowSelectDeb;
    // The notes window on downloaded deduction data.
    std::function<void()> ShowIdsMsg;
    // The three list dialogs of the totals page; `refresh` reloads the page.
    std::function<void(const std::function<void()>&refresh)> ShowSelectDisab, ShowSelectEdu, ShowSelectProp;
    // Prints the list of downloaded deduction data.
    std::function<void()> PrintDownloadedDeductions;
};
TDeductPageHooks& DeductPageHooks();

// A handler of a control of the deduction pages: a failure is shown, never
// let out of the event.
template <class F> auto GuardedHandler(F handler) {
    return [handler](auto&&... args) {
        try {
            // A signal's arguments the handler does not take (clicked's checked) are dropped.
            if constexpr (std::is_invocable_v<const F&, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else
                handler();
        } catch (const std::exception& e) {
            JDBShowException(e);
        }
    };
}

class TDeductPage : public IZVRMainPage {
public:
    TDeductPage(TfrmZVRMain& form, TdmZVRMain& dm);

    // ---- IZVRMainPage ----
    void FillLists() override { FillDeductTypes(); }
    void Enter() override;
    void Focus(bool accessible) override;
    void Complete() override;

    // ---- operations ----
    void FillDeductTypes();
    void ClearDeductEditors();
    void ArrangeDeductEditors();
    void SetDeductionChoice(int index);
    // What the editors hold, for the record check.
    TDeductEntry ReadEntry() const;
    // The loan of the current record of mpDeb put into the editors as a type-6 item.
    void TakeOverLoan();
    int CurrentType() const;

    // ---- handlers ----
    void cjdbDeduct_DED_TPChange();
    void mpnlDeductCheckAllData(std::string& errorMsg, bool& hasError);
    void mpnlDeductBeforeUpdate(bool& allowAction, bool update);
    void mpnlDeductActionSuccess(TJDBKernel* sender, int state);
    void mpnlDeductAfterResetData();
    void jdbgDeductClick();
    void TntDeduct_IDNChange(int index);
    void TntLandloadNMChange(int index);
    void cjdbLandloadNMChange();
    void cjdbLand_HSNChange();
    void cjdbLand_TOWNChange();
    void btnAddrClick();
    void btnAddr2Click();
    void PeriodDateExit(TJDBEdit* date);
    void RadioGroup1Click();
    void btnDebClick();
    void btnDedMsgClick();
    void btnDeductCalcClick(const std::string& field);
    void DeductCalcEnter(const std::string& rowCaption, const std::string& columnCaption);

    // ---- components ----
    TTwoItemGroup* RadioGroup1 = nullptr; // "使用標準扣除" or "使用列舉扣除"
    QLabel* Label128 = nullptr;
    TGradBtn* btnDldDeduct = nullptr;
    TGradBtn* btnDedMsg = nullptr;
    TJDBCodeComboBox* cjdbDeduct_DED_TP = nullptr;
    QLabel* DeductMsg = nullptr;
    QLabel* labDeduct_IDN = nullptr;
    QComboBox* TntDeduct_IDN = nullptr;
    TJDBCodeComboBox* cjdbDeduct_IDN = nullptr;
    TJDBEdit* cedtDeduct_AMT = nullptr;
    QWidget* plDeduct_AMT_2 = nullptr;
    TJDBEdit* cedtDeduct_AMT_2 = nullptr;
    QLabel* labMsgDeduct_AMT_2 = nullptr;
    TJDBCheckBox* jdbcFLG_NOTPROVE = nullptr;
    QLabel* labFLG_NOTPROVE = nullptr;
    QLabel* msgInsure = nullptr;
    QWidget* PanelRent = nullptr;
    QLabel *Label153 = nullptr, *Label155 = nullptr, *Label154 = nullptr, *Label127 = nullptr;
    TJDBEdit* cedtLandloadNM = nullptr;
    QComboBox* TntLandloadNM = nullptr;
    TJDBCodeComboBox* cjdbLandloadNM = nullptr;
    TJDBEdit* cedtLandloadIDN = nullptr;
    TJDBCodeComboBox *cjdbLand_HSN = nullptr, *cjdbLand_TOWN = nullptr, *cjdbLand_VILL = nullptr;
    TJDBEdit* cedtLandlAdd = nullptr;
    QLabel* msgAddr = nullptr;
    TGradBtn *btnAddr = nullptr, *btnAddr2 = nullptr;
    TJDBEdit* cedtLandNO = nullptr;
    TJDBCheckBox* jdbcLandReg = nullptr;
    TGradBtn* btnDeb = nullptr;
    QLabel *LabelRentDate = nullptr, *LabelStart = nullptr, *LabelEnd = nullptr, *labLandNO = nullptr;
    TJDBEdit *jdbeSdate = nullptr, *jdbeEdate = nullptr;
    QLabel *Label197 = nullptr, *Label198 = nullptr;
    TJDBEdit *cedtRecerNM = nullptr, *cedtRecerBan = nullptr;
    TJDBEdit* flgDownload = nullptr;
    TJDBEdit* jdbeRENT_DAYS = nullptr;
    TJDBBitBtn *btnDeductAppend = nullptr, *btnDeductUpdate = nullptr, *btnDeductDelete = nullptr;
    TJDBGrid* jdbgDeduct = nullptr;

private:
    void FitPanels(int pageHeight);
    void BuildPage();
    void BuildChoice(QWidget* page);
    void BuildDeductPanel();
    void BuildRentPanel();
    void BuildGrid();
    void BuildCalcPanel();
    void BindEvents();
    void FillPersonList();
    void FillOwnerLists();
    void ApplyLandNoRules(TLandNoKind kind);
    void EmptyTypeEditors();
    void SyncPickLists();
    void FillTownList();
    void FillVillList();
    void SetRequired(QWidget* editor, bool required);

    TfrmZVRMain& form_;
    TdmZVRMain& dm_;
    // The period checks of the record under edit follow its type (see the record check).
    bool deductPeriodCheck_ = false;
};

// Builds pgPage3 into the main window and plugs its steps in.
void InstallDeductPage(TfrmZVRMain& form, TdmZVRMain& dm);
// The page of a main window once installed, else none.
TDeductPage* DeductPageOf(TfrmZVRMain& form);
