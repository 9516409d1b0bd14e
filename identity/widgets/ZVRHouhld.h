#pragma once
// TfrmHouHld: asks for the household number of the taxpayer's household
// register and, unless only the number is wanted, has the tax server check
// it against the login's ID number.
#include "identity/HouseholdCheck.h"

#include <QDialog>

class QLabel;
class TJDBEdit;
class TGradBtn;

class TfrmHouHld : public QDialog {
    Q_OBJECT

public:
    explicit TfrmHouHld(bool entryOnly, QWidget* parent = nullptr);
    ~TfrmHouHld() override;

    THouHldState State() const { return view_.state; }

    void FormShow();
    void btnOKClick();

    QLabel* labHouhldCheck;
    QLabel* Label1;
    QLabel* labHouhld;
    TJDBEdit* edtHouhld;
    QLabel* Label3;
    QLabel* Label2;
    TGradBtn* btnOK;
    TGradBtn* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    void ShowView();
    void ShowEntry();
    void RunCheck();

    bool entryOnly_;
    bool shown_ = false;
    THouHldView view_;
};

// Shows the household dialog modally; true when it closed with OK. With
// `entryOnly` the typed number is only stored in HouseholdNo.
bool ShowHouseholdCheck(bool entryOnly, QWidget* owner = nullptr);
