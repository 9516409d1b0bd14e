#pragma once
// The computation pages of the main window: "應納稅額計算" (the five
// calculation ways and the best one, with the worksheet of each way),
// "基本稅額計算" (the basic-tax comparison with the overseas tax paid as its
// only input) and "列印計算表" (the trial sheet for checking).
#include <QObject>

#include <array>
#include <memory>
#include <string>

class QLabel;
class TfrmZVRMain;
class TGradBtn;
class TJDBEdit;
class TPageControl;
class TQRRptCalc;
class QWidget;

class TZVRCalcPages : public QObject {
public:
    explicit TZVRCalcPages(TfrmZVRMain& form);
    ~TZVRCalcPages() override;

    // ---- handlers ----
    void mpnlTestCalcAfterResetData();
    void cedtTestCalcRateResetData(std::string& value);
    void gBtnPrintClick(char way);
    void printCalcFun();
    void mpnlBasicIncomTotAfterResetData();
    void mpnlBasicIncomTotBeforeUpdate();
    void btnOverseaCntClick();
    void Button2Click();
    void GradBtn1Click();

    // ---- components ----
    // pgPage5
    QLabel *labHint1 = nullptr, *labHint2 = nullptr, *labHint3 = nullptr, *Label131 = nullptr;
    TPageControl* pgcFormula = nullptr;
    std::array<QWidget*, 5> pgFormula{};
    QLabel *Label89 = nullptr, *Label95 = nullptr;
    std::array<TGradBtn*, 5> gBtnPrint{}; // gBtnPrintA .. gBtnPrintE
    // pgPage14
    TJDBEdit* cedtBaseOverseaPaid = nullptr;
    TGradBtn* btnOverseaCnt = nullptr;
    TGradBtn* Button2 = nullptr;
    // pgPage11
    QLabel* Label119 = nullptr;
    TGradBtn* GradBtn1 = nullptr;

private:
    void BuildTestCalcPage();
    void BuildWayPage(int way);
    void BuildBasicTaxPage();
    void BuildSheetPage();
    void BindEvents();
    void SuspendIncomeNotices();
    void ResumeIncomeNotices();

    TfrmZVRMain& form_;
    std::unique_ptr<TQRRptCalc> calcSheet_;
};

// Builds the three pages into the frame and plugs in their steps.
void InstallCalcPages(TfrmZVRMain& form);
