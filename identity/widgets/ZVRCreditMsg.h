#pragma once
// TfrmCreditMsg "說明": the fixed explanation of paying the tax by credit
// card, three tab sheets; made at program start and shown by the filing
// pages.
#include <QDialog>

class QPlainTextEdit;
class QTabWidget;
class TGradBtn;

class TfrmCreditMsg : public QDialog {
public:
    explicit TfrmCreditMsg(QWidget* parent = nullptr);

    void Button1Click();

    QTabWidget* PageControl1 = nullptr;
    QPlainTextEdit *memScope = nullptr, *memAuthorise = nullptr, *memIssuers = nullptr;
    TGradBtn* Button1 = nullptr;
};

// The instance made at program start (nullptr before).
extern TfrmCreditMsg* frmCreditMsg;
