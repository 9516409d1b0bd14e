#pragma once
// TfrmZVRMain: the maximised main window in which the user edits the
// return. A top bar with the logo and the hint panel of running totals, the
// page control with the seventeen pages and their data panels, and the
// bottom bar with help, printing, page and file buttons. Page changes are
// gated by the page checks of the data module, leaving a page checks and
// writes back its panel, and every accepted change is recomputed.
//
// The contents of the pages come with their own units: each page plugs in
// an IZVRMainPage whose steps the frame calls on entering the page.
#include "helpers/DateTime.h"
#include "mainwindow/ZVRMainRules.h"

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QScrollArea;
class TdmZVRMain;
class TGradBtn;
class TJDBKernel;
class TJDBLabel;
class TJDBMemoryParsingPanel;
class TPageControl;

// The steps of one page that the frame runs when the page is entered; a
// page that does not plug one in does nothing there.
class IZVRMainPage {
public:
    virtual ~IZVRMainPage() = default;
    // Fills the page's code lists when the window is shown.
    virtual void FillLists() {}
    // The page's own entry steps, after the frame re-read its panels.
    virtual void Enter() {}
    // Puts the focus on the page's first input (or, accessible, its caption).
    virtual void Focus(bool accessible) { (void)accessible; }
    // The completion steps after the focus.
    virtual void Complete() {}
};

// What the window needs of other parts of the program; the program entry
// gives the real ones, tests give doubles. An empty one is not available.
struct TZVRMainServices {
    // The start-up dialog shown modally; true when a new login completed.
    std::function<bool()> RunStartUp;
    // The household-number dialog (entry only or checked on line).
    std::function<bool(bool entryOnly)> ShowHouseholdCheck;
    // Deletes the taxpayer's saved report copies.
    std::function<void()> DeleteReportFiles;
    // Reads "SetPath.ini" into the print settings.
    std::function<void()> ApplyPrintSettings;
    // Today, for the correction date.
    std::function<TMonthDay()> Today;
    // The entry's clock, for the barcode filing's deadline and records.
    std::function<TDateTime()> Now;
    // Opens a file or web address (the desktop's handler when not given).
    std::function<void(const std::string& url)> OpenUrl;
};

// State of the main window shared with the pages.
// The repurchase text of a house sale, kept by the income page.
extern std::string RebuyData;
extern int DrugServiceIncome;
extern bool HouseFirstHint;
extern bool MainlandPageActive;

class TfrmZVRMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmZVRMain(TdmZVRMain& dm, TZVRMainServices services = {}, QWidget* parent = nullptr);
    ~TfrmZVRMain() override;

    // ---- operations of the pages and of other parts ----
    void DisablePanels();
    void EnablePanels();
    void UpdatePageButtons();
    void pgcMainChange();
    void pgcMainChanging(bool& allowChange);
    void SetBusy(bool value);
    void Recalculate();
    void ApplySkin();
    bool Busy() const { return busy_; }
    // The data module the window works on.
    TdmZVRMain& DataModule() const { return dm_; }
    bool QuietUpdate() const { return quietUpdate_; }
    void SetQuietUpdate(bool value) { quietUpdate_ = value; }

    // A page plugs in its steps (page index of TMainPage).
    void SetPage(int page, std::unique_ptr<IZVRMainPage> steps);
    IZVRMainPage* PageSteps(int page) const;
    // The page of a page index, and the one whose panels EnablePanels re-reads.
    QWidget* PageWidget(int page) const;
    QWidget* CurrentPage() const { return currentPage_; }
    int LeftTabIndex() const { return leftTabIndex_; }
    // The control of ControlNameList, none when its page lacks it.
    QWidget* NamedControl(const std::string& name) const;
    // Opens a web address or a file through the program's link opener.
    void OpenUrl(const std::string& target) { services_.OpenUrl(target); }
    // The entry's clock, the system's when none was given.
    TDateTime Now() const { return services_.Now ? services_.Now() : ::Now(); }

    // Makes a page active as a click on its tab does (leave, then enter).
    bool SelectPage(int page);
    // Makes a page active without the change events.
    void ShowPageSilently(int page);

    // ---- handlers ----
    void FormCreate();
    void FormShow();
    // The caption with the login's taxpayer (the return's when the login has no name).
    void ShowLoginCaption();
    void FormCloseQuery(bool& canClose);
    void FormClose();
    void btnPriorPageClick();
    void btnNextPageClick();
    void btnCloseClick();
    void btnHelpClick();
    void acHelpExecute();
    void labURL1Click();
    void pnlLogoResize();
    void BtnCheckNoClick();
    void GradBtn2Click();
    // After an append, update or delete of mpnlDepnt the deductions of kinds
    // 3, 7 and 17 of that dependant go when its title is 2, 4, 6 or 8; the
    // frame notes the record a delete removes in mpnlDepnt's BeforeDelete, so
    // a page that handles BeforeDelete too calls the frame's first.
    void mpnlActionSuccess(TJDBKernel* sender, int stateType);
    void mpnlDepntBeforeDelete();
    void mpnlCheckErrorResult(TJDBKernel* sender, QWidget* control, const std::string& fieldName,
                              const std::string& errorMsg, bool& allowAction);
    void DoWarningHint(QWidget* control, const std::string& errorMsg);
    void ConfirmDelete(TJDBKernel* sender, bool& canDelete);
    void mpnlHintAfterResetData();
    void cedtHint_Hint_0ResetData(QWidget* sender, const std::string& fieldName, std::string& value);
    void BackgroundPaint(TJDBKernel* sender, QPainter& painter);

    // Fills the four Unicode editors of the basic page from the name and
    // address codes of mpBasic, each with its plain field as fall-back;
    // `nameCode` stands in for a blank NMCODE.
    void FillUnicodeEditors(const std::string& nameCode = {});
    // Asks where to save the return, offering `suggestedName` (by default
    // "105年度-" + the login's name + "." + DataFileExt), and saves it.
    TSaveOutcome SaveReturn(const std::string& suggestedName = {});

    // Hooks of the file actions (Ctrl+O, Ctrl+S), which the return-file unit sets.
    std::function<void()> OnLoadFile;
    std::function<void()> OnSaveFile;

    // ---- components ----
    QWidget* pnlTop = nullptr;
    QWidget* pnlLogo = nullptr;
    QLabel* imgTitle = nullptr;
    QLabel* labVersion1 = nullptr;
    QLabel* labVersion2 = nullptr;
    QLabel* labDate = nullptr;
    QLabel* labURL1 = nullptr;
    QLabel* labURL2 = nullptr;
    QLabel* labTel1 = nullptr;
    QLabel* labTel2 = nullptr;
    QLabel* labIsTest = nullptr;
    TJDBMemoryParsingPanel* mpnlHint = nullptr;
    std::array<TJDBLabel*, 11> cedtHint{}; // by field number; Hint_10 is not shown
    TPageControl* pgcMain = nullptr;
    QWidget* pnlControl = nullptr;
    TGradBtn* btnHelp = nullptr;
    TGradBtn* gbtnPrintSetting = nullptr;
    TGradBtn* btnPrintThis = nullptr;
    TGradBtn* btnPrintThisOne = nullptr;
    TGradBtn* GradBtn2 = nullptr;
    TGradBtn* BtnCheckNo = nullptr;
    TGradBtn* btnPriorPage = nullptr;
    TGradBtn* btnNextPage = nullptr;
    TGradBtn* btnLoad = nullptr;
    TGradBtn* btnSave = nullptr;
    TGradBtn* btnClose = nullptr;
    QAction* acHelp = nullptr;
    QAction* acLoadFile = nullptr;
    QAction* acSaveFile = nullptr;

    // Data panels.
    TJDBMemoryParsingPanel *mpnlBasic = nullptr, *mpnlDepnt = nullptr, *mpnlIncom = nullptr,
                           *mpnlDeduct = nullptr, *mpnlDeductCalcDetail = nullptr, *mpnlDeductTotal = nullptr,
                           *mpnlTestCalc = nullptr, *mpnlInvest = nullptr, *mpnlRehouse = nullptr,
                           *mpnlRehouseSum = nullptr, *mpnlMainland = nullptr, *mpnlBasicIncom = nullptr,
                           *mpnlBasicIncomTot = nullptr, *mpnlSecu = nullptr, *mpnlSecuCalc = nullptr,
                           *mpnlCalcAll = nullptr, *mpnlUploadData = nullptr, *mpnlCalcAll2 = nullptr,
                           *mpnlUploadData2 = nullptr, *mpnlUploadDataPrnt = nullptr;
    TJDBMemoryParsingPanel* pnlCalcSheets = nullptr; // the buttons of "列印計算表"

    // Set by the filing pages' entry.
    bool BankNotFound = false;

    // The save dialog's title and filter, set by FormShow per login mode.
    std::string sdSaveTitle = "儲存申報資料檔";
    std::string sdSaveFilter;
    std::string odOpenFilter;
    std::string DefaultExt;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class CloseActions;
    void BuildForm();
    void BuildTopBar(QWidget* parent);
    void BuildHintPanel(QWidget* parent);
    void BuildPages(QWidget* parent);
    void BuildBottomBar(QWidget* parent);
    TJDBMemoryParsingPanel* AddPanel(QWidget* page, const char* name, TMemoryParsing& set);
    void BindPanelEvents();

    // The steps of a page change and of leaving a page.
    void EnterPage(int page, bool& skipped);
    void EnterFilingPage(bool barcode);
    void FocusAndComplete(int page);
    // Leaves the page by its rules; false when a rule ended them early.
    bool LeavePage(int page);
    TBasicPageValues ReadBasicPageValues() const;
    TTabVisibility TabsShown() const;
    void FocusControl(const std::string& name);
    // A failure inside a handler, shown as an error.
    void ShowFailure(const std::exception& e);

    bool ReturnToLogin();
    TMonthDay Today() const;
    bool IsOnPage(QWidget* control, QWidget* page) const;
    template <class T = QWidget> T* Control(const char* name) const {
        return findChild<T*>(QString::fromLatin1(name));
    }
    void SetControlShown(const char* name, bool shown);

    TdmZVRMain& dm_;
    TZVRMainServices services_;
    std::array<QWidget*, MainPageCount> pages_{};
    std::array<std::unique_ptr<IZVRMainPage>, MainPageCount> steps_;
    std::vector<TJDBMemoryParsingPanel*> switchedPanels_;
    std::map<std::string, QPointer<QWidget>> controlNameList_;
    QPointer<QWidget> currentPage_;
    int leftTabIndex_ = 0;
    bool busy_ = false;
    bool quietUpdate_ = false;
    bool cursorOverridden_ = false;
    QPixmap skin_;
    bool leftAllowed_ = true;
    std::string focusAfterLeaving_;
    // A delete of mpnlDepnt: the title and ID of the record before it went.
    std::string deletedTitle_, deletedIdn_;
};

// The one main window, set by the program entry.
extern TfrmZVRMain* frmZVRMain;
