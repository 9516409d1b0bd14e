#pragma once
// TfrmReDownloadData: brings back a reference list of downloaded data (the
// income list or the deduction list, by DownloadListKind) of the taxpayer or
// of a family member whose data were downloaded: the saved copy when there
// is one, else the person's data downloaded again (the return stays as it
// is) after the identity proof of the person's first download. A second
// button shows the notes page.
#include "exchange/widgets/ZVRDownldDep.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class TdmZVRMain;
class TGradBtn;
class TJDBCodeComboBox;
class TJDBEdit;

class TfrmReDownloadData : public QDialog {
    Q_OBJECT

public:
    TfrmReDownloadData(TdmZVRMain& dm, TDownldDepServices services, QWidget* parent = nullptr);

    // ---- handlers ----
    void FormShow();
    void tntcbIDNChange();
    void btnOkClick();
    void btnPrintDTitleClick();
    void btnCancelClick();
    void cbCA1Change();
    void cbCA2Change();
    void cbCA3Change();
    void edINQ_Code1KeyUp();
    void ResetAllDepntCode();
    void ResetAllDepntSpeCode();
    // Whether a saved list (the notes page with `notes`) of the person exists.
    bool checkReportExit(const std::string& idn, bool notes) const;
    std::string getReportType() const;
    // Opens the person's saved lists of the kind in the preview.
    void OpenReportData(const std::string& idn, bool notes);

    // ---- steps ----
    void ReDownloadRefresh();
    void ReDownloadStepAdvance();
    bool ReDownloadList(const std::string& idn);

    TDepSteps Steps;

    // ---- components ----
    QLabel* Label1 = nullptr;
    QComboBox* tntcbIDN = nullptr;
    TJDBCodeComboBox* jdbccIDN = nullptr;
    QGroupBox* gbCert = nullptr;
    QComboBox *cbCA1 = nullptr, *cbCA2 = nullptr, *cbCA3 = nullptr;
    QWidget* pnlINQCodeDL = nullptr;
    QLabel* Label2 = nullptr;
    TJDBEdit* jdbeDepHould = nullptr;
    QComboBox* cbYrType = nullptr;
    TJDBEdit* jdbDate = nullptr;
    TJDBEdit *edINQ_Code1 = nullptr, *edINQ_Code2 = nullptr;
    TGradBtn* btnOk = nullptr;
    TGradBtn* btnPrintDTitle = nullptr;
    TGradBtn* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    void CardStep();
    void CertProbeStep();
    void HealthCardStep();
    void QueryCodeStep();
    void DownloadAndOpen();
    const TDepPerson* ChosenPerson() const;

    TdmZVRMain& dm_;
    TDownldDepServices s_;
    std::vector<TDepPerson> persons_;
    TDepChosenIDs chosen_;
};

// Shows the dialog modally; it never ends with the OK result: false.
bool ShowReDownloadData(TDownldDepServices services = {});
