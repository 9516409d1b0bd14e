// The flows of the own download and of damaged input:
//   download-health-card  the health-card login over the card stand-in, the
//                         own download, the notes, the lists and the items
//                         all chosen; the main window shows the return
//                         computed (ZVR_E2E_CARD_PASSWORD: the card's
//                         registration password)
//   damaged-input         a return data file cut short (ZVR_E2E_CUT_FILE), a
//                         tax-office file of another year
//                         (ZVR_E2E_OTHER_YEAR_FILE), garbage from the
//                         household check and silence from the download, a
//                         save where the disk takes nothing
//                         (ZVR_E2E_FULL_FILE), then the save that holds
// Each message box a flow meets is the system's own and lies uncovered.
#include "e2e/E2ESteps.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// A message box of the system that holds `part`: its text is the system's
// own and no wait box lies over it; the user reads it and confirms.
void Expect(TSteps& steps, const QString& part) {
    Answer(steps, part, QStringLiteral("OK"));
    steps.back().act = [](QWidget& box) {
        ExpectSystemMessage(box);
        Consent(box);
    };
}

// The start-up dialog back at its action page, taking clicks again.
std::function<QWidget*()> ActionPageBack() {
    return [] {
        QWidget* form = StartUpAt("btnLoadFile")();
        return form && Control(*form, QStringLiteral("btnLoadFile"))->isEnabled() ? form : nullptr;
    };
}

void PressOnActionPage(TSteps& steps, const char* button, const std::string& what) {
    Add(steps, "start-up: " + what, ActionPageBack(),
        [button](QWidget& form) { ClickOn(form, QString::fromLatin1(button)); });
}

// The query code's first panel sent; the household check answers.
void QueryCodeLogin(TSteps& steps, const std::string& what) {
    Add(steps, "start-up: ID number, household number, picture code (" + what + ")", PictureCodeDrawn(),
        TypeLoginAndPictureCode);
}

// The main window, taking input, still holds what FillBasicPage entered.
void ShowsWhatWasEntered(TSteps& steps) {
    Add(steps, "main window: what was entered is kept", QuietMainWindow(), [](QWidget& window) {
        EXPECT_EQ(EditText(window, "cedtBasic_IDN"), Env("ZVR_E2E_IDN"));
        EXPECT_EQ(EditText(window, "cedtBasic_BIRTH"), QStringLiteral("60"));
        EXPECT_EQ(EditText(window, "teADDR"), QStringLiteral("敦化北路１號"));
        EXPECT_EQ(EditText(window, "cedtBasic_TEL_D2"), QStringLiteral("23456789"));
    });
}

// Internet filing chosen, at the login methods.
void ToLoginMethods(TSteps& steps) {
    Answer(steps, QStringLiteral("系統開放課稅資料查詢期間"), QStringLiteral("OK"));
    Add(steps, "start-up: internet filing", StartUpAt("GradBtn2"),
        [](QWidget& form) { ClickOn(form, QStringLiteral("GradBtn2")); });
    Answer(steps, QStringLiteral("網路申報【須於106年6月1日前"), QStringLiteral("OK"));
}

// The health card's login: the card read, the holder's ID typed, the terms agreed.
void HealthCardLogin(TSteps& steps) {
    Add(steps, "start-up: health card", StartUpAt("GradBtn6"),
        [](QWidget& form) { ClickOn(form, QStringLiteral("GradBtn6")); });
    Answer(steps, QStringLiteral("申報期間已於106年6月1日截止"), QStringLiteral("OK"));
    Answer(steps, QStringLiteral("是否已完成註冊"), QStringLiteral("是"));
    Answer(steps, QStringLiteral("請確定已插入申報人本人的健保IC卡"), QStringLiteral("OK"));
    Enter(steps, "edPassword", Env("ZVR_E2E_IDN"));
    Add(steps, "terms of use, agreed", ModalNamed(QStringLiteral("frmStartDoc")),
        [](QWidget& terms) { ClickOn(terms, QStringLiteral("btnOk")); });
}

} // namespace

TSteps DownloadByHealthCard() {
    TSteps steps;
    ToStartUp(steps, false);
    ToLoginMethods(steps);
    HealthCardLogin(steps);
    Add(steps, "start-up: 2. download", StartUpAt("btnDownLoad"),
        [](QWidget& form) { ClickOn(form, QStringLiteral("btnDownLoad")); });
    Add(steps, "the card's registration password", ModalNamed(QStringLiteral("fmInputPassword")),
        [](QWidget& dialog) {
            TypeOver(dialog, QStringLiteral("edPassword"), Env("ZVR_E2E_CARD_PASSWORD"));
            ClickOn(dialog, QStringLiteral("btConfirm"));
        });
    Add(steps, "the download's notes, read", ModalNamed(QStringLiteral("frmDownloadMsg")),
        [](QWidget& notes) { ClickOn(notes, QStringLiteral("btnOK")); });
    Expect(steps, QStringLiteral("所得及扣除額資料帶入申報書後"));
    Add(steps, "the reference lists, passed by", ModalNamed(QStringLiteral("fmrDLRptSelect")),
        [](QWidget& lists) { ClickOn(lists, QStringLiteral("btnNext")); });
    Add(steps, "the items of the download, all chosen", ModalNamed(QStringLiteral("frmZVRSelectDownload")),
        [](QWidget& selection) {
            ClickOn(selection, QStringLiteral("btnSelectAll"));
            Driver().Picture(selection, "all chosen");
            ClickOn(selection, QStringLiteral("btnOk"));
        });
    Expect(steps, QStringLiteral("下載資料已帶入申報資料"));
    Add(steps, "the survey, answered", ModalNamed(QStringLiteral("frmServey")), [](QWidget& survey) {
        ClickOn(survey, QStringLiteral("rgServey0"));
        ClickOn(survey, QStringLiteral("rgNHICC0"));
        ClickOn(survey, QStringLiteral("GradBtn1"));
    });
    // The salary chosen is computed: the exemptions of the taxpayer and the
    // dependant, the standard and the salary deduction, 5 % of what is left.
    Add(steps, "main window: the downloaded return, computed", QuietMainWindow(), [](QWidget& window) {
        const QString figures = WindowText(window);
        Driver().Note("  main window: " + figures.left(400).toStdString());
        EXPECT_EQ(EditText(window, "cedtBasic_IDN"), Env("ZVR_E2E_IDN"));
        EXPECT_EQ(EditText(window, "cedtBasic_TEL_D2"), QStringLiteral("23456789"));
        for (const char* shown : {"綜合所得總額 | 480,000", "全部免稅額 | 170,000", "全部扣除額 | 218,000",
                                  "綜合所得淨額 | 92,000", "應納稅額 | 4,600"})
            EXPECT_TRUE(figures.contains(QString::fromUtf8(shown))) << shown;
        window.close();
    });
    Answer(steps, QStringLiteral("本案尚未完成網路申報，是否要上傳後再離開"), QStringLiteral("No"));
    Answer(steps, QStringLiteral("請選擇離開方式"), QStringLiteral("不儲存直接離開"));
    return steps;
}

TSteps DamagedInput() {
    TSteps steps;
    ToStartUp(steps, false);
    ToActionPage(steps);
    // A return data file cut short.
    PressOnActionPage(steps, "btnLoadFile", "6. open a cut return file");
    ChooseFile(steps, "ZVR_E2E_CUT_FILE", "a cut return file");
    Expect(steps, QStringLiteral("已損毀或不完整"));
    // A tax-office record file of another year.
    PressOnActionPage(steps, "btnLoadIWI", "5. a tax-office file of another year");
    Expect(steps, QStringLiteral("所得及扣除額資料帶入申報書後"));
    ChooseFile(steps, "ZVR_E2E_OTHER_YEAR_FILE", "the file of another year");
    Expect(steps, QStringLiteral("此檔案不是本年度稽徵機關查詢之資料檔，無法匯入。"));
    // The server answers garbage to the household check; the panel stays
    // with a new picture code, typed again; then the download answers nothing.
    PressOnActionPage(steps, "btnSelCodeDownload", "3. download with the query code");
    QueryCodeLogin(steps, "garbage");
    Expect(steps, QStringLiteral("網路連線失敗"));
    QueryCodeLogin(steps, "silence");
    Expect(steps, QStringLiteral("戶號檢核正確。"));
    Add(steps, "start-up: birth date and query code (silence)", StartUpAt("edCode1"), TypeBirthAndQueryCode);
    Expect(steps, QStringLiteral("下載失敗:網路連線失敗"));
    Add(steps, "start-up: the query code given up", StartUpAt("edCode1"),
        [](QWidget& form) { ClickOn(form, QStringLiteral("btnCancel")); });
    // Back at the first screen: the login again; the notice of the query period may come again.
    const size_t again = steps.size();
    ToActionPage(steps);
    steps[again].optional = true;
    // A new return, saved first where the disk takes nothing.
    PressOnActionPage(steps, "btnNoAction", "7. new return");
    Answer(steps, QStringLiteral("將建立新的申報資料，是否確定？"), QStringLiteral("Yes"));
    Enter(steps, "edPassword", Env("ZVR_E2E_IDN"));
    Enter(steps, "edNM", Env("ZVR_E2E_NAME"));
    Answer(steps, QStringLiteral("是否輸入戶號進行線上檢核"), QStringLiteral("No"));
    Add(steps, "terms of use, agreed", ModalNamed(QStringLiteral("frmStartDoc")),
        [](QWidget& terms) { ClickOn(terms, QStringLiteral("btnOk")); });
    FillBasicPage(steps);
    LeaveToSave(steps, "ZVR_E2E_FULL_FILE", "a folder that takes nothing");
    Answer(steps, QStringLiteral("是否要為申報資料檔設定保護密碼"), QStringLiteral("No"));
    Answer(steps, QStringLiteral("作為保護密碼"), QStringLiteral("OK"));
    Expect(steps, QStringLiteral("儲存失敗"));
    ShowsWhatWasEntered(steps);
    // The password was settled at the first save.
    LeaveToSave(steps, "ZVR_E2E_RETURN_FILE", "the return file");
    return steps;
}
