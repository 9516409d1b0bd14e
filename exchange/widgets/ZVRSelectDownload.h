#pragma once
// TfrmZVRSelectDownload: which of the basic data, the dependants and the
// income items a download or a tax-office data file brought into the return
// stay; the downloaded deduction records are listed for reference. What is
// left unchecked is removed; a household-number login may exchange
// taxpayer and spouse.
#include "exchange/SelectDataRules.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QScrollArea;
class TCheckListBox;
class TGradBtn;

// The mode of the current call: 1 after a download, 0 after a tax-office import.
extern int SelectDownloadMode;
// Whether the dialog may close: false after the user refused the income warning.
extern bool SelectDownloadCanClose;

class TfrmZVRSelectDownload : public QDialog {
    Q_OBJECT

public:
    explicit TfrmZVRSelectDownload(QWidget* parent = nullptr);

    // The lists of the return (mpIncom sorted for them), all basic,
    // dependant and income lines checked but those without a person name;
    // sets DownloadedIncomeTotal.
    void Fill();
    void FormShow();
    void btnOkClick();
    void btnSelectAllClick();
    void btnUnselectAllClick();
    void btnCancelClick();
    // True when the form may close; then the survey is offered.
    bool FormCloseQuery();
    void clbBasicMouseDown(TCheckListBox& sender, QPoint at);

    QScrollArea* sbClient;
    QWidget* pnlClient; // what the form scrolls
    QLabel* labName;
    QLabel* labID;
    TCheckListBox* clbBasic;
    QCheckBox* chkChangePayer;
    TCheckListBox* clbDepnt;
    TCheckListBox* clbIncm;
    QListWidget* clbDeb;
    QListWidget* clbInsure;
    QListWidget* clbEdu;
    QListWidget* clbDonate;
    QListWidget* clbMedici;
    QListWidget* clbDisast;
    QListWidget* clbDisab;
    TGradBtn* btnOk;
    TGradBtn* btnSelectAll;
    TGradBtn* btnUnselectAll;
    TGradBtn* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Escape is Cancel.
    void reject() override;

private:
    void Build();
    void CloseWith(int result);
    void AskChangePayer();
    std::vector<TCheckListBox*> Lists() const { return {clbBasic, clbDepnt, clbIncm}; }

    TSelectDownloadLists lists_;
};

// Fills and shows the dialog; true when it closed with OK. Cancel (or the
// window closed) empties the whole return.
bool ShowSelectDownload(int mode);
