#pragma once
// The list dialogs of the disabled persons, the children's tuition and the
// property-transaction losses: one dialog in three configurations, opened
// from the deduction totals page window-modal over the main window. The
// user adds persons, changes their amounts and removes them; the records
// are written at once, and closing writes the totals (or recomputes the
// return) and calls the opener's refresh.
#include "mainwindow/pages/deductions/ZVRDeductPersonListsRules.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QTableWidget;
class TfrmZVRMain;
class TGradBtn;
class TJDBCodeComboBox;
class TJDBEdit;
class TJDBMemoryParsingPanel;

class TfrmSelectSpecial : public QDialog {
    Q_OBJECT
public:
    TfrmSelectSpecial(TfrmZVRMain& form, TSpecialList kind, std::function<void()> afterClose);
    ~TfrmSelectSpecial() override;

    TSpecialList Kind() const { return rows_->Kind(); }
    const TSpecialListRows& Rows() const { return *rows_; }

    // ---- handlers ----
    void FormShow();
    void FormClose();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void TntDisab_IDNChange();
    void StringGrid1Click(int row);

    // ---- components ----
    TJDBMemoryParsingPanel* mpnlAllDepnts = nullptr;
    TJDBCodeComboBox* cjdbIDN = nullptr; // cjdbDisab_IDN, cjdbEdu_IDN or cjdbProp_IDN
    QComboBox* TntDisab_IDN = nullptr;    // disability only
    TJDBEdit* edtNM = nullptr;
    TJDBEdit* cjdbAmount = nullptr; // cjdbEdu or cjdbProp; none for disability
    QTableWidget* StringGrid1 = nullptr;
    QLabel* Label2 = nullptr;
    TGradBtn *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr, *btnClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    void ShowRows();
    int SelectedRow() const;
    void Inform(const std::string& message);

    TfrmZVRMain& form_;
    std::unique_ptr<TSpecialListRows> rows_;
    std::function<void()> afterClose_;
    bool closed_ = false;
};

// The one dialog of each kind shown now, none when closed.
extern QPointer<TfrmSelectSpecial> frmSelectDisab, frmSelectEdu, frmSelectProp;

// Opens a list over the main window; `afterClose` runs once the list closed
// and its totals are written (or the return recomputed).
TfrmSelectSpecial* ShowSelectSpecial(TfrmZVRMain& form, TSpecialList kind, std::function<void()> afterClose);
// The deduction pages open the three lists, the loan picker and the notes
// on downloaded data over this window (the program's one main window).
void InstallDeductionDialogs(TfrmZVRMain& form);
