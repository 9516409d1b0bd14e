#pragma once
// TfrmZVRSelectDepnts: which persons of an imported family member's return
// (mpAllDepnts1) bring their income and deduction items into the return.
#include "exchange/ZVRIO.h"

#include <QDialog>

class QLabel;
class TCheckListBox;
class TGradBtn;

class TfrmZVRSelectDepnts : public QDialog {
    Q_OBJECT

public:
    explicit TfrmZVRSelectDepnts(QWidget* parent = nullptr);

    // The persons of mpAllDepnts1, every line checked.
    void Fill();
    void btnSelectAllClick();
    void btnUnselectAllClick();
    void btnOkClick();
    void btnCancelClick();
    void clbDepntMouseDown(TCheckListBox& sender, QPoint at);

    QLabel* labDepnt;
    QLabel* labName;
    QLabel* labIDN;
    TCheckListBox* clbDepnt;
    TGradBtn* btnOk;
    TGradBtn* btnSelectAll;
    TGradBtn* btnUnselectAll;
    TGradBtn* btnCancel;

private:
    void Build();
};

// Fills and shows the dialog (mode unused); true when it closed with OK.
bool ShowSelectDepnts(int mode = 0);

// The choice of persons of the program's imports.
class TSelectDepntsDialog : public TZVRSelectDepntsServices {
public:
    bool ShowSelectDepnts() override { return ::ShowSelectDepnts(0); }
};
// The program's one choice of persons (TdmZVRIO::SelectDepnts).
TZVRSelectDepntsServices& SelectDepntsDialog();
