#pragma once
// TfrmPrintSetting: the print-settings dialog, one- or two-sided printing
// and PDF files instead of paper, kept in "SetPath.ini".
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;
class TGradBtn;

class TfrmPrintSetting : public QDialog {
    Q_OBJECT

public:
    explicit TfrmPrintSetting(QWidget* parent = nullptr);

    // Shows the dialog modally; true when it closed with its OK button
    // (PrintSettingOK). Hide grp1 first to ask only for the sides.
    bool Execute();

    void FormShow();
    void btnOKClick();
    void btnCancleClick();

    // The selected item of rdPrint: 0 "單面列印", 1 "雙面列印".
    int PrintIndex() const;
    void SetPrintIndex(int index);

    QGroupBox* rdPrint;
    QRadioButton* rdPrintSingle;
    QRadioButton* rdPrintDouble;
    QGroupBox* grp1;
    QCheckBox* chkPDF;
    TGradBtn* btnOK;
    TGradBtn* btnCancle;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    QButtonGroup* sides_;
};
