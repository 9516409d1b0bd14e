/*
 * Turns a login mode, page number, editor texts or table fields into answers for the window to act
 * on: flags, page numbers, captions, messages or a refusal. The page functions share the numbering
 * of kPages, and the flags VisibleTabs builds feed the tab index and stepping functions. Names and
 * addresses from the editors arrive in UTF-8 and are converted to CP950 for checking, while table
 * fields go the other way for display. BasicPageLeavingRules and CloseQuery put questions to the
 * user while they run, so the order of their steps is the order the user meets.
 */
#include "mainwindow/ZVRMainRules.h"

#include "identity/widgets/BankAccountRules.h"

#include "helpers/Big5Text.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/IdentityChecks.h"
#include "helpers/TColor.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "returndata/CalcState.h"
#include "returndata/ZVRDataModule.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace {

// Indexed by page number, so the rows must keep the order of TMainPage, not of the names: pgPage9
// is row 14. MainPageInfo reads it through at(), which throws for a number outside 0 to 16.
constexpr std::array<TMainPageInfo, MainPageCount> kPages{{
    {"pgPage0", "基本資料"},
    {"pgPage1", "扶養親屬"},
    {"pgPage2", "所得資料"},
    {"pgPage3", "標準或列舉扣除"},
    {"pgPage4", "扣除額"},
    {"pgPage5", "應納稅額計算"},
    {"pgPage6", "投資抵減稅額"},
    {"pgPage7", "重購自用住宅"},
    {"pgPage8", "大陸地區所得稅扣抵"},
    {"pgPage13", "基本稅額"},
    {"pgPage14", "基本稅額計算"},
    {"TabSheet1", "證券交易所得"},
    {"TabSheet2", "證券交易所得計算"},
    {"pgPage11", "列印計算表"},
    {"pgPage9", "計算及上傳"},
    {"pgPage12", "二維申報"},
    {"pgPage10", "列印收執聯"},
}};

// Used for the age rule and the report copy names. WindowCaption and the sale years in
// CarryOverRehouseAmounts spell out their years as literals and do not follow this constant.
constexpr int kTaxYear = 105;

std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }

// Full-width symbols as CP950 texts.
std::vector<std::string> Cp950List(std::initializer_list<const char*> utf8) {
    std::vector<std::string> list;
    for (const char* item : utf8)
        list.push_back(Utf8ToCp950(item));
    return list;
}

const std::vector<std::string>& AddressSymbols() {
    // "－" must stay the last item, because NameSymbols drops the last one to allow it in names.
    // Full-width digits are missing here because an address may contain them.
    static const std::vector<std::string> symbols =
        Cp950List({"～", "！", "＠", "＃", "＄", "％", "︿", "＆", "＊", "（", "）", "〔", "〕", "｛",
                   "｝", "｜", "＼", "／", "；", "’",  "”",  "：", "＜", "＞", "？", "，", "－"});
    return symbols;
}

const std::vector<std::string>& NameSymbols() {
    static const std::vector<std::string> symbols = [] {
        // Names refuse full-width digits as well as the symbols. The list is built once, on the
        // first call, and callers keep references to it.
        std::vector<std::string> list =
            Cp950List({"１", "２", "３", "４", "５", "６", "７", "８", "９", "０"});
        // The address symbols without "－".
        list.insert(list.end(), AddressSymbols().begin(), AddressSymbols().end() - 1);
        return list;
    }();
    return symbols;
}

// A Unicode editor's text in the code page, every "?" (also the characters
// the code page lacks) removed.
std::string CodePageWithoutUnknown(const std::string& utf8) {
    std::string text = Utf8ToCp950(utf8);
    // Removing single bytes cannot split a double-byte character, since "?" (0x3F) lies below the
    // range of CP950 trail bytes.
    text.erase(std::remove(text.begin(), text.end(), '?'), text.end());
    return text;
}

// The full-width rule and the symbol rule of a name or an address; the
// message of the first that fails.
std::optional<std::string> TextRuleFault(const std::string& utf8, const std::vector<std::string>& symbols,
                                         const char* notFullWidth, const char* hasSymbol) {
    const std::string text = CodePageWithoutUnknown(utf8);
    // The width test comes first, so a text that breaks both rules reports only the width message.
    if (!IsAllFullWidth(text))
        return notFullWidth;
    if (ContainsAny(text, symbols))
        return hasSymbol;
    return std::nullopt;
}

// A number is at fault only when it has the shape of one of the four kinds and fails that kind's
// check. Text that fits none of the shapes returns false here.
bool HasNumberFault(std::string_view id) {
    return (IsIDNFormat(id) && !IsValidIDN(id)) || (IsForeignIDNFormat(id) && !IsValidForeignIDN(id)) ||
           (IsARCFormat(id) && !IsValidARC(id)) || (IsMainlandIDNFormat(id) && !IsValidMainlandIDN(id));
}

// The pair of ID middle parts is listed in the code table, either way round.
bool CmpIDNPairListed(TMemoryParsing& cmpIDN, std::string_view idn, std::string_view spousIdn) {
    // The middle part is characters 3 to 8, so "A123456789" gives "234567". A shorter ID has no
    // such part and counts as not listed; the size test also keeps substr in range.
    if (idn.size() < 8 || spousIdn.size() < 8)
        return false;
    const std::string a(idn.substr(2, 6));
    const std::string b(spousIdn.substr(2, 6));
    return cmpIDN.Locate({"IDN1", "IDN2"}, {a, b}, false) || cmpIDN.Locate({"IDN1", "IDN2"}, {b, a}, false);
}

// Gives 0 for blank text, text that is no number, a value too large for int and a number with
// anything after it. "12a" gives 0 because stoi used only 2 of its 3 characters. Callers cannot
// tell these cases from a real 0.
int TextToInt(std::string_view text) {
    const std::string trimmed = Trimmed(text);
    if (trimmed.empty())
        return 0;
    try {
        size_t used = 0;
        int value = std::stoi(trimmed, &used);
        return used == trimmed.size() ? value : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

std::string TwoDigits(int n) { return PadLeft(std::to_string(n), 2, '0'); }

Currency FieldAmount(TMemoryParsing& set, const char* field) {
    return StrToAmount(set.GetFieldAsString(field));
}

std::string FieldText(TMemoryParsing& set, const char* field) {
    return Cp950ToUtf8(set.GetFieldAsString(field));
}

// The cast is needed because isalnum is undefined for negative values, which bytes of CP950
// characters have where char is signed.
bool IsAsciiAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

} // namespace

// ---- pages ----

const TMainPageInfo& MainPageInfo(int page) { return kPages.at(static_cast<size_t>(page)); }

TTabVisibility VisibleTabs(int loginMode, bool receiptsShown) {
    // All flags start false and the loop ends at pgPage14 (10), so TabSheet1 and TabSheet2 stay
    // hidden in every mode. The loop relies on the pages up to pgPage14 being numbered without
    // gaps.
    TTabVisibility visible{};
    for (int page = pgPage0; page <= pgPage14; ++page)
        visible[page] = true;
    const bool barcode = loginMode == LoginMode2D;
    visible[pgPage11] = !barcode;
    visible[pgPage9] = !barcode;
    visible[pgPage12] = barcode;
    // Barcode mode hides the receipt page even when receiptsShown is true.
    visible[pgPage10] = !barcode && receiptsShown;
    return visible;
}

// The index is the number of visible pages before this one. In barcode mode pgPage12 is page 15
// with pages 0 to 10 visible before it, so its tab index is 11. A page number out of range also
// gives -1.
int TabIndexOfPage(const TTabVisibility& visible, int page) {
    if (page < 0 || page >= MainPageCount || !visible[page])
        return -1;
    return static_cast<int>(std::count(visible.begin(), visible.begin() + page, true));
}

int PageOfTabIndex(const TTabVisibility& visible, int tabIndex) {
    // The inverse of TabIndexOfPage. The tab counter advances only on visible pages, because &&
    // skips the increment for hidden ones; moving it into the loop header would count hidden pages
    // too.
    for (int page = 0, tab = 0; page < MainPageCount; ++page)
        if (visible[page] && tab++ == tabIndex)
            return page;
    return -1;
}

TPageButtons PageButtonStates(int page, bool receiptsShown) {
    // Looks at the page number alone, not at which tabs are visible: MainPageCount - 2 is 15, and
    // the receipt page raises the limit to 16.
    return {page > 0, page < MainPageCount - 2 + (receiptsShown ? 1 : 0)};
}

int NextVisiblePage(const TTabVisibility& visible, int page) {
    // Steps 1 to 16 try every other page once, and the modulo wraps the count: from page 16 the
    // first candidate is 17 % 17 = 0. The starting page is never a candidate, so it comes back
    // when no other page is visible.
    for (int step = 1; step < MainPageCount; ++step) {
        int candidate = (page + step) % MainPageCount;
        if (visible[candidate])
            return candidate;
    }
    return page;
}

int PriorVisiblePage(const TTabVisibility& visible, int page) {
    // Unlike NextVisiblePage this does not wrap, so a caller has to handle -1 on the first visible
    // page.
    for (int candidate = page - 1; candidate >= 0; --candidate)
        if (visible[candidate])
            return candidate;
    return -1;
}

// ---- a login ----

std::string QtFileFilter(std::string_view vclFilter) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The test is <= so that an empty piece after a final "|" is still collected. After the last
    // piece start becomes size + 1, which ends the loop.
    while (start <= vclFilter.size()) {
        size_t bar = vclFilter.find('|', start);
        if (bar == std::string_view::npos)
            bar = vclFilter.size();
        parts.emplace_back(vclFilter.substr(start, bar - start));
        start = bar + 1;
    }
    std::string result;
    // Pieces are taken in pairs of description and pattern; a last description without a pattern
    // is dropped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        // Only the pattern is lowered, never the description: "*.NTH" becomes "(*.NTH *.nth)",
        // which covers both spellings where file names are matched by case.
        std::string lower = parts[i + 1];
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (!result.empty())
            result += ";;";
        result += parts[i] + " (" + parts[i + 1] + " " + lower + ")";
    }
    return result;
}

std::optional<TModeFiles> FilesOfMode(int loginMode) {
    const char* nth = "綜所稅網路申報資料檔(健保卡)|*.NTH";
    const char* ntx = "綜所稅網路申報資料檔(憑證)|*.NTX";
    const char* ntw = "綜所稅網路申報資料檔(戶號)|*.NTW";
    const char* nty = "綜所稅二維申報資料檔|*.NTY";
    // The open filter lists the mode's own type first and then the other types it can open, while
    // the save filter holds the own type only. The check number button is on for the household
    // mode alone.
    auto files = [](const char* ext, const std::string& open, const char* save, bool checkNo) {
        return TModeFiles{ext, QtFileFilter(open), QtFileFilter(save), checkNo};
    };
    switch (loginMode) {
    case LoginModeHealthCard:
        return files("NTH", std::string(nth) + "|" + ntw + "|" + nty, nth, false);
    case LoginModeInternet:
    case LoginModeCitizenCard:
    case LoginModeFinancialCert:
        return files("NTX", std::string(ntx) + "|" + ntw + "|" + nty, ntx, false);
    case LoginModeHousehold:
        return files("NTW", std::string(ntw) + "|" + nty, ntw, true);
    case LoginMode2D:
        return files("NTY", nty, nty, false);
    default:
        return std::nullopt;
    }
}

std::optional<std::string> WindowCaption(int loginMode, const TLoginNames& names) {
    const std::string prefix = "105年度Nomira - ";
    // A login that asked no name (a query code, a return opened from a file)
    // shows the taxpayer of the return.
    auto orReturnName = [&](const std::string& name) {
        return prefix + (TrimSpaces(name).empty() ? names.returnName : name);
    };
    switch (loginMode) {
    // This mode has no fallback: a blank certificate holder leaves only the prefix, while the
    // other modes go on to the return's name.
    case LoginModeInternet:
        return prefix + names.certificateHolder;
    case LoginModeHousehold:
    case LoginMode2D:
    case LoginModeHealthCard:
        return orReturnName(names.loginName);
    case LoginModeCitizenCard:
        return orReturnName(names.taxpayerName);
    case LoginModeFinancialCert:
        return orReturnName(names.certLoginName);
    default:
        return std::nullopt;
    }
}

// The first three characters are the year, the next two the month and the rest the day. The year
// passes through TextToInt and loses leading zeros, so "0990101" becomes "99年01月01日製"; month and
// day are copied as they are. The size tests keep substr from throwing on short text.
std::string ReleaseDateText(std::string_view releaseDate) {
    std::string_view year = releaseDate.substr(0, std::min<size_t>(3, releaseDate.size()));
    std::string_view month = releaseDate.size() > 3 ? releaseDate.substr(3, 2) : std::string_view();
    std::string_view day = releaseDate.size() > 5 ? releaseDate.substr(5) : std::string_view();
    return std::to_string(TextToInt(year)) + "年" + std::string(month) + "月" + std::string(day) + "日製";
}

// ---- report copies ----

const std::array<const char*, 3> ReportCopyKinds{"-RptA", "-RptB", "-RptC"};

std::optional<std::string> ReportCopyStem(std::string_view idn, std::string_view birth) {
    if (idn.empty() || !std::all_of(idn.begin(), idn.end(), IsAsciiAlnum))
        return std::nullopt;
    // Only one leading "-" is skipped for the digit test; the stem below still gets the birth text
    // with its sign. An empty birth year passes and leaves the stem ending in "-".
    std::string_view birthDigits = !birth.empty() && birth.front() == '-' ? birth.substr(1) : birth;
    if (!std::all_of(birthDigits.begin(), birthDigits.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
        return std::nullopt;
    // ID "A123456789" with birth year "60" gives "A123XXX789-60". An ID of seven characters or
    // fewer has no part after "XXX".
    std::string stem(idn.substr(0, 4));
    stem += "XXX";
    if (idn.size() > 7)
        stem += idn.substr(7, 3);
    return stem + "-" + std::string(birth);
}

// The folder is joined without a separator, so prnDataDir must already end with one. The example
// stem gives a file name of "105-A123XXX789-60-RptA.Prx".
std::string ReportCopyPath(const std::string& prnDataDir, const std::string& stem, const char* kind) {
    return prnDataDir + std::to_string(kTaxYear) + "-" + stem + kind + ".Prx";
}

bool ReportCopyExists(TdmZVRMain& dm, const std::string& prnDataDir, const char* kind) {
    std::optional<std::string> stem = ReportCopyStem(Trimmed(dm.mpBasic.GetFieldAsString("IDN")),
                                                     Trimmed(dm.mpBasic.GetFieldAsString("BIRTH")));
    if (!stem)
        return false;
    // With the error_code overload a failed lookup does not throw but reads as "no copy".
    std::error_code error;
    return std::filesystem::exists(ReportCopyPath(prnDataDir, *stem, kind), error);
}

bool AnyReportCopyExists(TdmZVRMain& dm, const std::string& prnDataDir) {
    for (const char* kind : ReportCopyKinds)
        if (ReportCopyExists(dm, prnDataDir, kind))
            return true;
    return false;
}

// ---- leaving the basic page ----

bool CheckTaxpayerAge(int birthYear, int taxYear, bool spouseNamed, std::string_view idn) {
    // Counted in whole years, without regard to the birthday. With tax year 105 and birth year 88
    // the age is 17: an ID with second character "1" is refused outright, one with "2" goes on to
    // the question unless a spouse is named.
    const int age = taxYear - birthYear;
    const char second = idn.size() > 1 ? idn[1] : '\0';
    int hintFrom = 0;
    if (second == '1')
        hintFrom = 18;
    else if (second == '2')
        hintFrom = 16;
    else
        return true;
    // Tested before the spouse name, so a named spouse does not lift the lower limit.
    if (age < hintFrom) {
        ShowMsgError("Error_Basic_BIRTH_Less20");
        return false;
    }
    if (age > 19 || spouseNamed)
        return true;
    if (ShowMsgYesNo("Hint_Basic_BIRTH_Less20"))
        return true;
    ShowMsgError("Error_Basic_BIRTH_Less20");
    return false;
}

bool CorrectionDateAccepted(std::string_view dateText, TMonthDay today) {
    // All the texts have seven digits with the month before the day, so comparing them as strings
    // compares the dates. On 20 May the latest is "0000520": "0000519" passes and "0000521" is
    // refused. An empty text sorts below "0000501" and is refused.
    const std::string latest = "000" + TwoDigits(today.month) + TwoDigits(today.day);
    return !(dateText < "0000501" || dateText > "0000601" || dateText > latest);
}

// Works in two stages. Up to the addresses, the first broken rule returns at once with endedEarly
// set. From the panel's check on, a fault mostly just clears allow and the remaining questions are
// still asked; only the telephone rule returns early there. A new rule has to pick its stage by
// whether later questions should still appear.
TLeaveResult BasicPageLeavingRules(const TBasicPageValues& v, TMemoryParsing& cmpIDN,
                                   const std::function<bool()>& panelCheckFails, TMonthDay today) {
    TLeaveResult result;
    // Changes the shared result through the reference capture and returns a copy of it.
    auto refuse = [&](const std::string& focus) {
        result.allow = false;
        result.endedEarly = true;
        result.focus = focus;
        return result;
    };
    auto warnAndRefuse = [&](const std::string& text, const std::string& focus) {
        ShowMsgWarning(text);
        return refuse(focus);
    };

    // Names and addresses.
    struct TTextRule {
        // The references point into the caller's values and the static symbol lists, so a rule
        // must not outlive this call.
        const std::string& text;
        const std::vector<std::string>& symbols;
        const char* notFullWidth;
        const char* hasSymbol;
        const char* focus;
    };
    const TTextRule nameRules[] = {
        {v.teNM, NameSymbols(), "納稅義務人本人姓名需為全形字，請重新輸入",
         "納稅義務人本人姓名錯誤，請重新輸入", "teNM"},
        {v.teSpousNM, NameSymbols(), "配偶姓名需為全形字，請重新輸入", "納稅義務人配偶姓名錯誤，請重新輸入",
         "teSpousNM"},
    };
    for (const TTextRule& rule : nameRules)
        if (auto fault = TextRuleFault(rule.text, rule.symbols, rule.notFullWidth, rule.hasSymbol))
            return warnAndRefuse(*fault, rule.focus);

    // Same second character of the two ID numbers.
    const std::string spousIdn = Trimmed(v.SPOUS_IDN);
    const std::string idn = Trimmed(v.IDN);
    // The format and size tests must stay ahead of the [1] lookups, and the table is searched only
    // when the second characters agree. Both conditions are needed before the user is asked.
    if (!spousIdn.empty() && IsIDNFormat(spousIdn) && idn.size() > 1 && spousIdn[1] == idn[1] &&
        CmpIDNPairListed(cmpIDN, idn, spousIdn)) {
        if (!ShowMsgConfirm("納稅義務人與配偶之國民身分證統一編號第二碼相同，若需修改請按「取消」。"))
            return refuse("");
        result.allow = true;
    }

    // Separate filing and separate computation.
    const std::string spouseFields[] = {Trimmed(v.SPOUS), spousIdn, Trimmed(v.SPOUS_BIRTH)};
    const char* spouseFocus[] = {"teSpousNM", "cedtBasic_SPOUS_IDN", "cedtBasic_SPOUS_BIRTH"};
    // Separate filing demands that all three spouse fields are empty, separate computation below
    // that all three are filled. With both flags set one of the two loops always refuses.
    if (v.flgLawSeparate)
        for (int i = 0; i < 3; ++i)
            if (!spouseFields[i].empty())
                return warnAndRefuse("Warning_Basic_FlgLaw1", spouseFocus[i]);
    if (v.flgYNSeparate)
        for (int i = 0; i < 3; ++i)
            if (spouseFields[i].empty()) {
                ShowMsgError("Warning_Basic_FlgYN1");
                return refuse(spouseFocus[i]);
            }

    const TTextRule addressRules[] = {
        {v.teADDR, AddressSymbols(), "申報時戶籍地址需為全形字，請重新輸入",
         "申報時戶籍地址錯誤，地址中不可包含符號！", "teADDR"},
        {v.teCOMU_ADDR, AddressSymbols(), "通訊處/住居所地址需為全形字，請重新輸入",
         "通訊處/住居所地址錯誤，地址中不可包含符號！", "teCOMU_ADDR"},
    };
    for (const TTextRule& rule : addressRules)
        if (auto fault = TextRuleFault(rule.text, rule.symbols, rule.notFullWidth, rule.hasSymbol))
            return warnAndRefuse(*fault, rule.focus);

    // Age; an empty birth year of the ROC era is reported by the panel's check.
    bool ageAccepted = true;
    // Other birth types skip the age rule, and ageAccepted stays true.
    if (v.birthType == 0) {
        const std::string birth = Trimmed(v.BIRTH);
        ageAccepted =
            !birth.empty() && CheckTaxpayerAge(TextToInt(birth), kTaxYear, !Trimmed(v.SPOUS).empty(), idn);
    }
    // The panel's check stands first so that it runs even when the age was refused; swapped, &&
    // would skip it and its messages. Plain assignment loses nothing, because every earlier
    // refusal has already returned.
    result.allow = !panelCheckFails() && ageAccepted;

    // The questions below are asked whatever the checks above found.
    if (HasNumberFault(spousIdn) && !ShowMsgConfirm("Warning_Basic_SpousIDN")) {
        result.focus = "cedtBasic_SPOUS_IDN";
        result.allow = false;
    }
    // Searched in UTF-8, where no character can match across two others.
    if ((v.teADDR.find("號") == std::string::npos || v.teCOMU_ADDR.find("號") == std::string::npos) &&
        !ShowMsgConfirm("Warning_Basic_AddrNumber")) {
        // Replaces a focus set by the ID question, so when both are declined the address gets it.
        result.focus = "teADDR";
        result.allow = false;
    }
    // Satisfied by TEL_D1 and TEL_D2 together or by TEL_N1 alone; one half of the pair is not
    // enough. A refusal returns before the correction date is looked at.
    if ((Trimmed(v.TEL_D1).empty() || Trimmed(v.TEL_D2).empty()) && Trimmed(v.TEL_N1).empty()) {
        ShowMsgWarning("Warning_Basic_PhoneMobileNotEmpty");
        TLeaveResult refused = refuse("");
        refused.focus = result.focus;
        return refused;
    }
    // Checked only while the date editor is shown and the box is ticked. A refusal here names no
    // new control to focus.
    if (v.updateDateShown && v.updateChecked && !CorrectionDateAccepted(v.updateDateText, today)) {
        ShowMsgInfo("Hint_main_preDate");
        result.allow = false;
    }
    return result;
}

// ---- other pages ----

void CarryOverRehouseAmounts(TdmZVRMain& dm) {
    TMemoryParsing& rehouse = dm.mpRehouse;
    TMemoryParsing& sum = dm.mpRehouseSum;
    const int count = rehouse.GetRecordCount();
    if (count == 0)
        return;
    const int current = rehouse.GetRecNo();
    static const char* const kFields[] = {"PRE_HOUSE_AMT", "PRE_AMT", "AMT"};
    for (int n = 0; n < count; ++n) {
        rehouse.MoveTo(n);
        rehouse.Edit();
        // The first three characters of SALE_YR pick the source columns: a sale in 104 fills
        // PRE_AMT from PRE_AMT_lastYR. Any other year leaves the record's amounts as they were.
        // The sums are read from whichever record of mpRehouseSum is current, as this loop never
        // moves it.
        const std::string year = rehouse.GetFieldAsString("SALE_YR").substr(0, 3);
        const char* suffix = year == "105"   ? ""
                             : year == "104" ? "_lastYR"
                             : year == "103" ? "_last2YR"
                                             : nullptr;
        if (suffix)
            for (const char* field : kFields)
                rehouse.SetFieldAsString(field, sum.GetFieldAsString(std::string(field) + suffix));
        rehouse.Post();
    }
    // The walk leaves the last record current, so the old position is put back, clamped to the
    // numbers that exist.
    rehouse.MoveTo(std::clamp(current, 0, count - 1));
}

int CountDisabledPersons(TdmZVRMain& dm) {
    int count = 0;
    if (Trimmed(dm.mpBasic.GetFieldAsString("PAYER_DISAB")) == "Y")
        ++count;
    if (Trimmed(dm.mpBasic.GetFieldAsString("SPOUS_DISAB")) == "Y")
        ++count;
    // The callback ignores its arguments and reads the field from mpDepnt itself, so it relies on
    // ReadEach making each record current before the call.
    dm.mpDepnt.ReadEach([&](int, std::string_view) {
        if (Trimmed(dm.mpDepnt.GetFieldAsString("DEP_DISAB")) == "Y")
            ++count;
    });
    return count;
}

bool UpdateDisabilityDeduction(TdmZVRMain& dm, std::string_view shownCount) {
    const int count = CountDisabledPersons(dm);
    // Compared as text, so an empty editor differs from "0" and leads to a write even when nobody
    // is counted. On a match mpDeductTotal is not touched.
    if (Trimmed(shownCount) == std::to_string(count))
        return false;
    TMemoryParsing& total = dm.mpDeductTotal;
    // The totals live in record 0, which is created when the table is empty and is left current
    // afterwards.
    if (total.GetRecordCount() == 0)
        total.Append();
    else {
        total.MoveTo(0);
        total.Edit();
    }
    total.SetFieldAsString("DISAB_NO", std::to_string(count));
    // Three persons give 384000. Widening the count to int64_t makes the multiplication 64-bit.
    total.SetFieldAsString("DISAB", FormatAmountPlain(Currency::FromUnits(int64_t{count} * 128000)));
    total.Post();
    return true;
}

bool PreschoolNotApplicable(TdmZVRMain& dm) {
    const std::string way = Trimmed(dm.mpTestCalc.GetFieldAsString("CALC_TP"));
    // Only a single capital letter B to E selects another way ("C" gives 2); empty, longer or
    // other text counts as way A. HighRateWay must therefore be ordered by these letters.
    int index = WayA;
    if (way.size() == 1 && way[0] >= 'B' && way[0] <= 'E')
        index = way[0] - 'A';
    const TCalcState& state = CalcState(dm);
    // ChildDedBarred rules the deduction out in every way, the second flag only in the chosen one.
    return state.ChildDedBarred || state.HighRateWay[index];
}

bool DeleteDependantDeductions(TdmZVRMain& dm, std::string_view title, std::string_view idn) {
    TMemoryParsing& deduct = dm.mpDeduct;
    if (!IsOneOf(Trimmed(title), {"2", "4", "6", "8"}) || deduct.GetRecordCount() == 0)
        return false;
    const std::string person = Trimmed(idn);
    const int current = deduct.GetRecNo();
    bool removed = false;
    // Runs backwards because deleting a record moves the later ones down; the numbers still to be
    // visited stay valid.
    for (int n = deduct.GetRecordCount() - 1; n >= 0; --n) {
        deduct.MoveTo(n);
        if (IsOneOf(Trimmed(deduct.GetFieldAsString("DED_TP")), {"3", "7", "17"}) &&
            Trimmed(deduct.GetFieldAsString("IDN")) == person) {
            deduct.Delete();
            removed = true;
        }
    }
    // What is restored is the position, not the same row. With 5 records, current 4 and two
    // removed, the clamp gives 2, the new last record. An emptied table has no position to
    // restore.
    if (deduct.GetRecordCount() > 0)
        deduct.MoveTo(std::clamp(current, 0, deduct.GetRecordCount() - 1));
    return removed;
}

// ---- filing pages ----

bool NothingToPayOrRefund(TdmZVRMain& dm) {
    return FieldAmount(dm.mpCalcAll, "Pay") <= Currency() &&
           FieldAmount(dm.mpCalcAll, "PayBack") <= Currency();
}

std::string NoPaymentNotice() {
    // Lines are broken by hand and continued with full-width spaces, so rewording one may mean
    // rewrapping those after it.
    static const char* const kLines[] = {
        "愛心叮嚀！",
        "一、您今年結算申報結果屬不須補稅或退稅案件，但日後",
        "　　如經國稅局核定有應退稅款時，國稅局將主動辦理退",
        "　　稅，為便利您日後領取退稅款，建議您點選「直撥　",
        "　　(轉帳)退稅」方式並填報金融機構或郵局之存款帳號",
        "　　，國稅局會將退稅款以媒體轉帳方式撥入依您指定的",
        "　　帳戶。",
        "二、如不提供金融機構或郵局之存款帳號，請選取「憑單",
        "　　退稅」並繼續執行上傳或列印申報書作業。",
    };
    std::string text;
    for (const char* line : kLines)
        text += (text.empty() ? "" : "\r\n") + std::string(line);
    return text;
}

std::string FilingInfoText(TdmZVRMain& dm, bool barcode) {
    TMemoryParsing& calc = dm.mpCalcAll;
    std::string text = barcode ? "您選擇了二維申報頁籤, 於此頁可產出二維條碼稅額計算結果為應納稅額"
                               : "您選擇了計算及上傳頁籤, 於此頁可上傳申報資料稅額計算結果為應納稅額";
    // Reads out the formula c1 - c2 + c7 - c3 - c4 - c5 - c6; c7 comes third because it is added
    // before the remaining credits are taken off.
    text += FieldText(calc, "c1") + "元減投資抵減稅額" + FieldText(calc, "c2") +
            "元加基本稅額與一般所得稅額之差額扣抵海外已繳納所得稅可扣抵稅額後之餘額" + FieldText(calc, "c7") +
            "元減重購自用住宅扣抵稅額" + FieldText(calc, "c3") + "元減扣繳稅額" + FieldText(calc, "c4") +
            "元減可扣抵稅額" + FieldText(calc, "c5") + "元減大陸地區已繳納所得稅可扣抵稅額" +
            FieldText(calc, "c6") + "元等於";
    // Pay is tested first, so a single closing phrase is added even if both amounts are positive.
    // The last branch is the case in which NothingToPayOrRefund is true.
    if (FieldAmount(calc, "Pay") > Currency())
        text += "應自行繳納稅額" + FieldText(calc, "Pay") + "元";
    else if (FieldAmount(calc, "PayBack") > Currency())
        text += "應退還稅額" + FieldText(calc, "PayBack") + "元";
    else
        text += "稅額計算結果為不退不補,無需繳納稅額";
    return text;
}

std::string AccessibleEntryQuestion(TdmZVRMain& dm, int page) {
    switch (page) {
    case pgPage1:
        return "您進入了扶養親屬頁籤，若您需要增修扶養親屬之基本資料，請按是，若不需增修，請按否進入下一個頁"
               "籤";
    case pgPage2:
        return "您進入了所得資料頁籤，若您需要增修所得資料，請按是，若不需增修，請按否進入下一個頁籤";
    case pgPage3:
        return "您進入了標準或列舉扣除頁籤，若您有需要增修列舉扣除資料，請按是，若要使用標準扣除，而不需增修"
               "列舉扣除資料，"
               "請按否進入下一個頁籤";
    case pgPage4:
        return "您進入了扣除額頁籤，若您需要增修扣除額資料，請按是，若不需增修，請按否";
    case pgPage5: {
        // The sentence takes t3 (deductions) before t2 (exemptions), so the fields do not appear
        // in number order.
        TMemoryParsing& tc = dm.mpTestCalc;
        return "您進入了應納稅額計算頁籤，稅額試算結果為綜合所得總額" + FieldText(tc, "t1") +
               "元減全部扣除額" + FieldText(tc, "t3") + "元減全部免稅額" + FieldText(tc, "t2") +
               "元等於綜合所得淨額" + FieldText(tc, "t4") + "元計算出之應納稅額為" + FieldText(tc, "TOTAL") +
               "元，欲看詳細計算訊息請按是，若不需要，請按否";
    }
    case pgPage6:
        return "您進入了投資抵減稅額頁籤，若您需要增修投資抵減稅額資料，請按是，若不需增修，請按否";
    case pgPage7:
        return "您進入了重購自用住宅頁籤，若您需要增修重購自用住宅資料，請按是，若不需增修，請按否";
    case pgPage8:
        return "您進入了大陸地區所得稅扣抵頁籤，若您需要增修大陸地區所得稅扣抵資料，請按是，若不需增修，請按"
               "否";
    case pgPage13:
        return "您進入了基本稅額頁籤，若您需要增修基本稅額資料，請按是，若不需增修，請按否";
    case pgPage14:
        return "您進入了本頁為基本稅額計算頁籤，欲看基本稅額詳細計算訊息請按是，若不需要，請按否";
    case pgPage11:
        return "您進入了印列試算表頁籤，若您需要印列試算表，請按是，若不需印列，請按否";
    // Reached for pgPage0, pgPage9, pgPage10, pgPage12 and both TabSheet pages, which are entered
    // without a question.
    default:
        return {};
    }
}

// ---- closing ----

bool CloseQuery(const TCloseQueryState& state, ICloseQueryActions& actions) {
    const bool barcode = state.loginMode == LoginMode2D;
    // Yes takes the user to the deduction page and keeps the window open; No goes on to the
    // remaining questions.
    if (state.loanInterestReminder && ShowMsgYesNo("Hint_main_CloseApp")) {
        actions.ShowPage(pgPage3, true);
        return false;
    }
    if (!barcode && !state.filed) {
        if (ShowMsgYesNo("本案尚未完成網路申報，是否要上傳後再離開"))
            return false;
    } else if (!barcode && state.receiptCopyC) {
        // The captions follow the order of the buttons, so mrYes means "移至列印收執聯". Every other
        // answer continues with closing.
        if (ShowMsgButtons("請確認已列印「應檢送各項證明文件單據申報表」", {}, clNavy,
                           ButtonSet({mbYes, mbNo}), {"移至列印收執聯", "確定"}) == mrYes) {
            actions.ShowPage(pgPage10, false);
            return false;
        }
    }
    if (!barcode && state.reportCopyA) {
        switch (ShowMsgButtons("Warning_file_delete", {}, clNavy, ButtonSet({mbYes, mbNo, mbCancel}),
                               {"保留報表檔", "刪除報表檔案", "返回匯出功能頁"})) {
        case mrYes:
            break;
        case mrNo:
            // Deletes at once, before the last question; going back to the system there does not
            // bring the files back.
            actions.DeleteReportFiles();
            break;
        default: // "返回匯出功能頁", Esc or the close box
            actions.ShowPage(pgPage10, false);
            return false;
        }
    }
    switch (ShowMsgButtons("Hint_Main_CloseQuery", {}, clNavy, ButtonSet({mbYes, mbNo, mbCancel, mbRetry}),
                           {"儲存後離開", "不儲存直接離開", "回到系統", "回到登入方式"})) {
    case mrNo:
        return true;
    case mrYes:
        // A cancelled save keeps the window open just as a failed one does.
        return actions.SaveReturn() == TSaveOutcome::Saved;
    case mrRetry:
        // Only a failed save stops here; after a cancelled one the login dialog still opens. The
        // result is negated because a completed login means the window goes on being used, while
        // leaving the dialog without one lets it close.
        if (actions.SaveReturn() == TSaveOutcome::Failed)
            return false;
        return !actions.ReturnToLogin();
    default: // "回到系統", Esc or the close box
        return false;
    }
}
