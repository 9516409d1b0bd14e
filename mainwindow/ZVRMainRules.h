#pragma once
// The rules of the main window that need no window: its pages and which
// tabs each login mode shows, the prior and next buttons, the file dialogs
// and caption of a login, the checks on leaving the basic page, the
// repurchase carry-over, the disability count, the bank name of a filing
// page, the report copies of the taxpayer and the questions asked on closing.
// Messages and questions go through the message routines (UI()).
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class TdmZVRMain;
class TMemoryParsing;

// ---- pages ----

// The pages of the page control in page order.
enum TMainPage : int {
    pgPage0 = 0,    // 基本資料
    pgPage1 = 1,    // 扶養親屬
    pgPage2 = 2,    // 所得資料
    pgPage3 = 3,    // 標準或列舉扣除
    pgPage4 = 4,    // 扣除額
    pgPage5 = 5,    // 應納稅額計算
    pgPage6 = 6,    // 投資抵減稅額
    pgPage7 = 7,    // 重購自用住宅
    pgPage8 = 8,    // 大陸地區所得稅扣抵
    pgPage13 = 9,   // 基本稅額
    pgPage14 = 10,  // 基本稅額計算
    TabSheet1 = 11, // 證券交易所得
    TabSheet2 = 12, // 證券交易所得計算
    pgPage11 = 13,  // 列印計算表
    pgPage9 = 14,   // 計算及上傳
    pgPage12 = 15,  // 二維申報
    pgPage10 = 16,  // 列印收執聯
};
inline constexpr int MainPageCount = 17;

struct TMainPageInfo {
    const char* name;    // component name
    const char* caption; // tab caption
};
const TMainPageInfo& MainPageInfo(int page);

using TTabVisibility = std::array<bool, MainPageCount>;

// The pages whose tab shows in the login mode; the receipt page only while a
// saved report copy exists.
TTabVisibility VisibleTabs(int loginMode, bool receiptsShown);
// The tab index of a page (visible tabs counted), -1 for a hidden page.
int TabIndexOfPage(const TTabVisibility& visible, int page);
// The page of a tab index, -1 when there is none.
int PageOfTabIndex(const TTabVisibility& visible, int tabIndex);

struct TPageButtons {
    bool prior = false;
    bool next = false;
};
// btnPriorPage above page 0; btnNextPage below page 15, or 16 while the
// receipt page's tab shows.
TPageButtons PageButtonStates(int page, bool receiptsShown);
// The page btnNextPage goes to: the next visible one, after the last going
// on with the first; the same page when none is visible.
int NextVisiblePage(const TTabVisibility& visible, int page);
// The page btnPriorPage goes to: the previous visible one, -1 when none.
int PriorVisiblePage(const TTabVisibility& visible, int page);

// ---- a login ----

// Default extension and the open and save filters (Qt form) of a login mode;
// nullopt for a mode that keeps the dialogs as they are.
struct TModeFiles {
    std::string ext;
    std::string openFilter;
    std::string saveFilter;
    bool checkNoShown = false; // BtnCheckNo "檢核戶號"
};
std::optional<TModeFiles> FilesOfMode(int loginMode);
// "desc|*.EXT|desc|*.EXT" as Qt filters "desc (*.EXT *.ext);;...".
std::string QtFileFilter(std::string_view vclFilter);

// The names a login leaves; the caption takes the one of its mode.
struct TLoginNames {
    std::string certificateHolder; // holder text of gcaMain
    std::string loginName;         // LoginTaxpayerName
    std::string taxpayerName;      // TaxpayerName
    std::string certLoginName;     // CertLoginName
    std::string returnName;        // TAX_PAYER of the return
};
// "105年度Nomira - " and the taxpayer's name of the login, the return's when
// the login has none; nullopt for a mode that leaves the caption as it is.
std::optional<std::string> WindowCaption(int loginMode, const TLoginNames& names);
// "1060518" as "106年05月18日製".
std::string ReleaseDateText(std::string_view releaseDate);

// ---- report copies ----

// "-RptA", "-RptB", "-RptC".
extern const std::array<const char*, 3> ReportCopyKinds;
// Characters 1 to 4 of the ID, "XXX", characters 8 to 10, "-" and the birth
// year; nullopt unless the ID is letters and digits and the birth year
// digits with an optional leading "-" (such a name could leave the folder).
std::optional<std::string> ReportCopyStem(std::string_view idn, std::string_view birth);
// prnDataDir + "105-" + stem + kind + ".Prx".
std::string ReportCopyPath(const std::string& prnDataDir, const std::string& stem, const char* kind);
// The copy of that kind exists for the taxpayer of mpBasic.
bool ReportCopyExists(TdmZVRMain& dm, const std::string& prnDataDir, const char* kind);
// Any of the three copies exists (tested in order A, B, C).
bool AnyReportCopyExists(TdmZVRMain& dm, const std::string& prnDataDir);

// ---- leaving the basic page ----

// What the basic page's editors hold when it is left. Names and addresses
// are the Unicode editors (UTF-8); the other texts are the bound editors'
// (CP950 bytes).
struct TBasicPageValues {
    std::string teNM, teSpousNM, teADDR, teCOMU_ADDR;
    std::string IDN, SPOUS, SPOUS_IDN, SPOUS_BIRTH, BIRTH;
    int birthType = 0;           // cbxBIRTH_TYPE: 0 "民國", 1 "民國前"
    bool flgLawSeparate = false; // jdbcFLG_LAW_SEPARATE
    bool flgYNSeparate = false;  // jdbcFLG_YN_SEPARATE
    std::string TEL_D1, TEL_D2, TEL_N1;
    bool updateDateShown = false; // edtUpdateDate visible (barcode filing)
    bool updateChecked = false;   // cbUpdate
    std::string updateDateText;   // "000" + month + day
};

// Month and day of today, for the correction date.
struct TMonthDay {
    int month = 1;
    int day = 1;
};

struct TLeaveResult {
    bool allow = true;
    // A rule refused and ended the checks at once (LeftTabIndex is not written).
    bool endedEarly = false;
    // The control to focus, by component name; empty: the focus stays.
    std::string focus;
};

// The rules in their order. panelCheckFails runs the panel's own check
// (true when it found an error); cmpIDN holds the pairs of ID middle parts.
TLeaveResult BasicPageLeavingRules(const TBasicPageValues& values, TMemoryParsing& cmpIDN,
                                   const std::function<bool()>& panelCheckFails, TMonthDay today);
// The age rule of the basic page: age = tax year - birth year; the ID's
// second character "1" asks at 18 and 19 and refuses below, "2" asks at 16 to
// 19 and refuses below; with a spouse name a hint case passes.
bool CheckTaxpayerAge(int birthYear, int taxYear, bool spouseNamed, std::string_view idn);
// The previous filing date "000MMDD" lies from 1 May to 1 June and not after today.
bool CorrectionDateAccepted(std::string_view dateText, TMonthDay today);

// ---- other pages ----

// The repurchase carry-over: each record of mpRehouse takes the amounts of
// mpRehouseSum of its sale year (105, 104 "_lastYR", 103 "_last2YR"); the
// record current before stays current.
void CarryOverRehouseAmounts(TdmZVRMain& dm);
// Persons with a disability: taxpayer, spouse and dependants marked "Y".
int CountDisabledPersons(TdmZVRMain& dm);
// Writes DISAB_NO = count and DISAB = count x 128,000 into mpDeductTotal
// when `shownCount` (the editor's text) differs from the count; true when written.
bool UpdateDisabilityDeduction(TdmZVRMain& dm, std::string_view shownCount);
// The preschool deduction does not apply in the way of CALC_TP of mpTestCalc.
bool PreschoolNotApplicable(TdmZVRMain& dm);
// Removes the deductions of kinds 3, 7 and 17 of a dependant whose title is
// 2, 4, 6 or 8; the current record of mpDeduct stays at its number. True
// when one was removed.
bool DeleteDependantDeductions(TdmZVRMain& dm, std::string_view title, std::string_view idn);

// ---- filing pages ----

// Pay and PayBack of mpCalcAll are both 0 or below.
bool NothingToPayOrRefund(TdmZVRMain& dm);
// The "愛心叮嚀！" notice, nine lines joined by CR LF.
std::string NoPaymentNotice();
// The accessible information text of a filing page.
std::string FilingInfoText(TdmZVRMain& dm, bool barcode);
// The question on entering a page in the accessible version; empty: none.
std::string AccessibleEntryQuestion(TdmZVRMain& dm, int page);

// ---- closing ----

enum class TSaveOutcome { Saved, Cancelled, Failed };

// What closing does besides asking.
class ICloseQueryActions {
public:
    virtual ~ICloseQueryActions() = default;
    // Makes a page active, with or without the page change events.
    virtual void ShowPage(int page, bool withEvents) = 0;
    virtual TSaveOutcome SaveReturn() = 0;
    virtual void DeleteReportFiles() = 0;
    // Runs the start-up dialog again; true when a new login completed.
    virtual bool ReturnToLogin() = 0;
};

struct TCloseQueryState {
    int loginMode = 0;
    bool loanInterestReminder = false; // loan data, itemised, no mortgage deduction
    bool filed = false;                // "PfnAddr-" setting of the taxpayer
    bool receiptCopyC = false;         // "-RptC" copy exists
    bool reportCopyA = false;          // "-RptA" copy exists
};

// The closing questions; true when the window may close.
bool CloseQuery(const TCloseQueryState& state, ICloseQueryActions& actions);
