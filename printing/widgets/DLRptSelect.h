#pragma once
// TfmrDLRptSelect "列印所得/扣除額下載清單": after a download it writes the
// household's three reference lists as saved copies and lets the user
// preview or print each, or save it as a PDF file, before going on.
#include <QDialog>

#include <array>

class QLabel;
class QWidget;
class TdmZVRMain;
class TGradBtn;

class TfmrDLRptSelect : public QDialog {
    Q_OBJECT

public:
    explicit TfmrDLRptSelect(TdmZVRMain& dm, QWidget* parent = nullptr);

    void FormShow();
    void btnPrintDLTitleClick() { PreviewRow(0); }
    void btnPrintDLIncmClick() { PreviewRow(1); }
    void btnPrintDLDeductClick() { PreviewRow(2); }
    void btnPDFDLTitleClick() { printTitle(true); }
    void btnPDFDLIncmClick() { printIncm(true); }
    void btnPDFDLDeductClick() { printDeduct(true); }
    void printTitle(bool pdf) { RunRow(0, pdf); }
    void printIncm(bool pdf) { RunRow(1, pdf); }
    void printDeduct(bool pdf) { RunRow(2, pdf); }
    bool OpenReportData(int row, bool pdf);
    // Enables or disables the three PDF buttons together.
    void setBtnOpen(bool enabled);
    void btnNextClick() { accept(); }
    void btnCancleClick() { reject(); }

    QWidget *pnlDldTitle, *pnlDLIncm, *pnlDLDeduct;
    TGradBtn *btnPrintDLTitle, *btnPrintDLIncm, *btnPrintDLDeduct;
    TGradBtn *btnPDFDLTitle, *btnPDFDLIncm, *btnPDFDLDeduct;
    TGradBtn *btnNext, *btnCancle;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    void PreviewRow(int row);
    void RunRow(int row, bool pdf);

    TdmZVRMain& dm_;
};
