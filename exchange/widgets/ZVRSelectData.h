#pragma once
// TfrmZVRSelectData: which of the basic data, the dependants and the
// withholding and dividend income items that a file of the older format
// brought into the return stay; what is left unchecked is removed.
#include "exchange/SelectDataRules.h"

#include <QDialog>

class QLabel;
class TCheckListBox;
class TGradBtn;

class TfrmZVRSelectData : public QDialog {
    Q_OBJECT

public:
    explicit TfrmZVRSelectData(QWidget* parent = nullptr);

    // The lists of the return, sorting mpIncom for them.
    void Fill();
    void FormShow();
    void btnSelectAllClick();
    void btnUnselectAllClick();
    void btnOkClick();
    void btnCancelClick();
    void clbBasicMouseDown(TCheckListBox& sender, QPoint at);

    QLabel* labName;
    QLabel* labID;
    QLabel* labHint;
    TCheckListBox* clbBasic;
    QLabel* labDepnt;
    TCheckListBox* clbDepnt;
    QLabel* labIncm;
    QLabel* labIncmNote;
    TCheckListBox* clbIncm;
    TGradBtn* btnOk;
    TGradBtn* btnSelectAll;
    TGradBtn* btnUnselectAll;
    TGradBtn* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    std::vector<TCheckListBox*> Lists() const { return {clbBasic, clbDepnt, clbIncm}; }

    TSelectDataLists lists_;
};

// Fills and shows the dialog (mode unused); true when it closed with OK.
// Any other close drops the whole return, as Cancel does.
bool ShowSelectData(int mode = 0);
