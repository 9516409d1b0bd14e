#pragma once
// The print page "列印收執聯" of the main window: preview, print or save as
// PDF the saved copies of the filed return, print a chosen set of them in
// one go, choose one- or two-sided printing and paper or PDF output, export
// the copies with the return for another computer, and open three web pages
// of the government's notification service and citizen portal, and the
// query whether the filing is complete.
#include "mainwindow/TwoItemGroup.h"
#include "mainwindow/ZVRMain.h"

#include <functional>

class QCheckBox;
class QLabel;
class QRadioButton;
class TGradBtn;
class TJDBLabel;
class TNoticePanel;

class TPrintPage : public IZVRMainPage {
public:
    explicit TPrintPage(TfrmZVRMain& form);

    // ---- IZVRMainPage ----
    void Enter() override { pgPage10Show(); }
    // "執行書面列印", where it can take the focus.
    void Focus(bool accessible) override;

    // ---- handlers ----
    void pgPage10Show();
    void RadioGroup2Click();
    void chkPDFClick();
    void bbPrintBackClick();
    void bbPrintMailClick();
    void bbPrintListClick();
    void bbPrintPayClick();
    void bbPrintFLG_YN_DocClick();
    void btnPrintClick();
    void btnExportClick();
    void cboxPrintMailClick();
    void gbtnPrintSettingClick();
    void GradBtn5Click();
    void GradBtn6Click();
    void Panel378Click();
    void Panel379Click();

    // ---- components ----
    QLabel* labPFN = nullptr;
    TJDBLabel* JDBLabel1 = nullptr;
    TTwoItemGroup* rgPDFPrint = nullptr;
    TTwoItemGroup* RadioGroup2 = nullptr;
    QCheckBox *cboxPrintBack = nullptr, *cboxPrintMail = nullptr, *cboxPrintList = nullptr;
    TGradBtn *bbPrintBack = nullptr, *bbPrintMail = nullptr, *bbPrintList = nullptr, *bbPrintPay = nullptr;
    TGradBtn* bbPrintFLG_YN_Doc = nullptr;
    TGradBtn* btnPrint = nullptr;
    TGradBtn* btnExport = nullptr;
    TGradBtn* GradBtn5 = nullptr;
    TGradBtn* GradBtn6 = nullptr; // "查詢是否完成申報"
    TNoticePanel *Panel378 = nullptr, *Panel379 = nullptr;
    QLabel* Label372 = nullptr; // where the report folder lies

private:
    void BuildPage();
    void BuildNotes(QWidget* panel);
    void BindEvents();
    // Runs a handler; a failure is logged and shown.
    void Run(const std::function<void()>& handler);

    TfrmZVRMain& form_;
};

// Builds the page into the frame's pgPage10 and plugs in its steps.
void InstallPrintPage(TfrmZVRMain& form);
