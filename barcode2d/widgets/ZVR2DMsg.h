#pragma once
// Tfrm2DMsg: the barcode filing dialog. The taxpayer who files on paper
// previews, prints or saves as PDF the barcode return set: the attachment
// page, the return pages with the symbols and the documents statement, the
// payment slip, the mailing cover and the separate-assessment application;
// or switches to internet filing with ID and household number.
#include "barcode2d/BarcodeOutput.h"
#include "barcode2d/BarcodeReturn.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class TGradBtn;
class TdmZVRMain;

// What the dialog needs of the program around it.
struct T2DMsgServices {
    // The main window's part of the switch to internet filing.
    std::function<void()> SwitchToInternetFiling;
    // The print-quality notice; the default shows Tfrm2DMsg2 modally.
    std::function<void()> ShowQualityNotice;
    // The generation's clock and PDF417 control.
    std::function<TDateTime()> Now;
    std::function<ComPtr<IPDF>()> CreateControl;
    // Where the output goes; tests may wrap the PDF writer.
    T2DOutputSinks Sinks;
    // The web addresses the payment memo of the return pages names.
    TPaymentSites Sites;
};

class Tfrm2DMsg : public QDialog {
    Q_OBJECT

public:
    Tfrm2DMsg(TdmZVRMain& dm, T2DMsgServices services, QWidget* parent = nullptr);

    void FormShow();
    void FormClose();
    void RadioGroup2Click();
    void chkPDFClick();
    void bbPrint2DBack1Click();
    void bbPrint2DBackClick();
    void bbPrint2DPayClick();
    void bbPrint2DMailClick();
    void bbPrintFLG_YN_DocClick();
    void Button1Click();
    void Button2Click();
    void ResetPrintDisplay();
    void initClick();
    void doGenReport();

    // The output kind (0 print, 1 PDF) and sides (0 single, 1 double).
    int RadioGroup1Index() const;
    int RadioGroup2Index() const;
    void SetRadioGroup1Index(int index);
    void SetRadioGroup2Index(int index);

    // The request flags of the run under way.
    const TPrintRequest& PrintRequest() const { return request_; }

    QLabel* Label1 = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QGroupBox* RadioGroup2 = nullptr;
    TGradBtn* bbPrint2DBack1 = nullptr;
    QLabel* lb2DBack1 = nullptr;
    TGradBtn* bbPrint2DBack = nullptr;
    QCheckBox* ckb2DBack = nullptr;
    QLabel* lb2DBack = nullptr;
    TGradBtn* bbPrint2DPay = nullptr;
    QCheckBox* ckb2DPay = nullptr;
    QLabel* lb2DPay = nullptr;
    TGradBtn* bbPrint2DMail = nullptr;
    QCheckBox* ckb2DMail = nullptr;
    QLabel* lb2DMail = nullptr;
    TGradBtn* bbPrintFLG_YN_Doc = nullptr;
    TGradBtn* Button1 = nullptr;
    TGradBtn* Button2 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void Build();
    QGroupBox* BuildRadioGroup(const char* name, int top, const char* first, const char* second, int tab,
                               QButtonGroup*& group);
    void BuildRow(int top, int tab, TGradBtn*& button, const char* buttonName, QCheckBox** check,
                  const char* checkName, QLabel*& label, const char* labelName, const char* caption);
    T2DOutputState OutputState() const;
    bool SeparateAssessment() const;
    void Request(bool TPrintRequest::*flag);

    TdmZVRMain& dm_;
    T2DMsgServices s_;
    TPrintRequest request_;
    QButtonGroup* group1_ = nullptr;
    QButtonGroup* group2_ = nullptr;
    bool closeAfterRun_ = false;
};
