/*
 * Decides, for each kind of basic income record, which fields the editor shows, how the amounts
 * depend on each other and whether the record may be stored. The ratios read from the two code
 * tables feed both the layout, which locks a calculated cost, and the recalculation after an
 * amount changes. The checks return nothing when the record passes, and otherwise a message key or
 * a finished text. Some of them also open message boxes themselves, so calling them is visible to
 * the user.
 */
#include "mainwindow/pages/basictax/ZVRBasicIncomRules.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/IdentityChecks.h"
#include "helpers/TaxYear.h"
#include "helpers/ZVRLib.h"
#include "mainwindow/ZVRPageNumbers.h"
#include "returndata/CalcSums.h"
#include "returndata/ZVRDataModule.h"


namespace {

const char* const kPerson = "所得人姓名";
const char* const kPayerNumber = "所得發生處所統一編號";
const char* const kPayerName = "所得發生處所名稱";
const char* const kRevenue = "收入總額";
const char* const kCost = "必要費用及成本";
const char* const kOverseasPayer = "所得來源國家及給付單位名稱";
const char* const kLoss = "財產交易損失金額";

std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }

// Text that is no whole number gives an empty result, which the callers turn into 0.
std::optional<int> NumberOf(std::string_view text) {
    const std::optional<long> value = WholeNumber(text);
    return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
}

// Multiplies before dividing, so the percentage loses nothing early: a revenue of 1000 at ratio 30
// gives a cost of 300.
Currency CostByRatio(Currency revenue, int ratio) {
    return CeilCurr(MulDiv(revenue, Currency::FromUnits(ratio), Currency::FromUnits(100)));
}

// Kind 1: specific insurance payments.
void InsuranceLayout(TBasicIncomLayout& l, int c) {
    l.category = "給付類別";
    // For an unknown category only the category caption is set; the other fields keep their
    // defaults. The other layouts with a range check do the same.
    if (c != 1 && c != 2)
        return;
    l.person = kPerson;
    l.number = kPayerNumber;
    l.name = kPayerName;
    l.income = "所得額";
    l.memoKind = TBasicMemoKind::Text;
    l.memo = "保單號碼";
    if (c == 2) {
        l.revenue = "給付金額";
        l.incomeReadOnly = true;
    }
}

// Kind 2: beneficiary certificates of private funds.
void FundLayout(TBasicIncomLayout& l, int c) {
    l.category = "有價證券類別";
    if (c < 1 || c > 6)
        return;
    l.person = kPerson;
    l.number = kPayerNumber;
    l.name = kPayerName;
    // Category 4 is valued by the company's net assets and category 6 by the fund's; the rest,
    // such as 5, use the plain revenue caption.
    l.revenue = c == 4 ? "買賣交割日之公司資產淨值" : c == 6 ? "轉讓日之基金淨資產價值" : kRevenue;
    l.cost = kCost;
    l.income = "所得(損失)額";
    l.incomeReadOnly = true;
    // In categories 1 and 2 the user enters the cost and must choose how it was determined. From 3
    // to 6 the cost is calculated from the category's ratio, so it cannot be typed.
    if (c <= 2) {
        l.memoKind = TBasicMemoKind::Radio;
        l.memo = "成本認定法";
    } else {
        l.costReadOnly = true;
    }
}

// Kind 3: non-cash donations.
void DonationLayout(TBasicIncomLayout& l, int c) {
    l.category = "捐贈類別";
    if (c < 1 || c > 4)
        return;
    l.income = "可扣除金額";
    // Categories 1 to 3 are maintained on the deduction page, so here they are only shown.
    // Category 4 is entered here.
    if (c <= 3) {
        l.incomeReadOnly = true;
        l.actionsOff = true;
        l.note = "(有關非現金捐贈，請至「標準或列舉扣除」之頁籤建檔修改。)";
    }
}

bool IsLossItem(std::string_view item) {
    for (const char* code : {"S1", "S3", "S5", "S7", "S9"})
        if (item == code)
            return true;
    return false;
}

// Kind 6: overseas income.
void OverseasLayout(TBasicIncomLayout& l, int c, std::string_view item) {
    l.category = "所得類別";
    auto payer = [&l] {
        l.person = kPerson;
        l.name = kOverseasPayer;
        l.income = "所得額";
    };
    auto amounts = [&l] {
        l.revenue = kRevenue;
        l.cost = kCost;
        l.incomeReadOnly = true;
    };
    // Handled before the switch, because this item has no revenue and cost: the income is typed
    // directly. In category 7 the loss is typed too, so its memo stays editable, unlike that of
    // the S items below.
    if (item == "F0") {
        payer();
        if (c == 7) {
            l.memoKind = TBasicMemoKind::Loss;
            l.memo = kLoss;
        }
        return;
    }
    switch (c) {
    case 1:
    case 2:
    case 9:
        payer();
        break;
    case 3:
        payer();
        // Within category 3 only this item works with revenue and cost; for others the income is
        // typed.
        if (item == "S3")
            amounts();
        break;
    case 7:
        payer();
        amounts();
        if (IsLossItem(item)) {
            l.memoKind = TBasicMemoKind::Loss;
            l.memo = kLoss;
            // Read-only because BasicIncomAmountsChanged fills the loss in from cost and revenue.
            l.memoReadOnly = true;
        }
        break;
    case 12:
        // Has to come first, since the next lines replace the name and income captions it sets.
        payer();
        l.name = "所得來源國家";
        l.income = "核定所得額";
        l.overseasNote = true;
        break;
    case 4:
    case 5:
    case 6:
    case 8:
    case 10:
    case 11:
        payer();
        amounts();
        break;
    default:
        break;
    }
}

} // namespace

// Unreadable text becomes 0, which is no category in the layouts, so they fall back to their
// defaults.
int BasicIncomCategory(std::string_view text) { return NumberOf(text).value_or(0); }

TBasicIncomLayout BasicIncomLayout(std::string_view kind, int category, std::string_view item,
                                   std::optional<int> itemRatio) {
    TBasicIncomLayout l;
    // Only the first character of the kind counts. Kind 4 has no branch below and keeps the
    // default layout.
    const std::string k = Trimmed(kind).substr(0, 1);
    const std::string i = Trimmed(item);
    if (k == "1")
        InsuranceLayout(l, category);
    else if (k == "2")
        FundLayout(l, category);
    else if (k == "3")
        DonationLayout(l, category);
    else if (k == "5") {
        l.income = "以前年度之有價證券交易損失扣除額";
        l.lossNotes = true;
    } else if (k == "6")
        OverseasLayout(l, category, i);
    // Comes last because a given item ratio overrides the kind's own setting: 30 locks the cost, 0
    // opens it, and no ratio leaves it alone.
    if (itemRatio)
        l.costReadOnly = *itemRatio > 0;
    return l;
}

// A category missing from the table and one without a readable ratio both give 0.
int BasicIncomCategoryRatio(TdmZVRMain& dm, std::string_view kind, std::string_view category) {
    TMemoryParsing& codes = dm.mpCodeBasicIncom1;
    if (!codes.Locate({"KIND", "ID"}, {Trimmed(kind), Trimmed(category)}, true))
        return 0;
    return NumberOf(codes.GetFieldAsString("COST")).value_or(0);
}

// Unlike the category ratio, this keeps two cases apart: no result means there is no such item,
// while 0 means the item exists without a fixed cost ratio.
std::optional<int> BasicIncomItemRatio(TdmZVRMain& dm, std::string_view kind, std::string_view category,
                                       std::string_view item) {
    TMemoryParsing& codes = dm.mpCodeBasicIncom2;
    if (Trimmed(item).empty() ||
        !codes.Locate({"KIND", "ID", "subID"}, {Trimmed(kind), Trimmed(category), Trimmed(item)}, true))
        return std::nullopt;
    return NumberOf(codes.GetFieldAsString("COST")).value_or(0);
}

void BasicIncomAmountsChanged(TBasicIncomAmounts& a, TBasicAmountSender sender, std::string_view kind,
                              int category, int categoryRatio, std::optional<int> itemRatio) {
    std::string& changed = sender == TBasicAmountSender::Revenue ? a.revenue : a.cost;
    // A bad entry such as 12a is set to 0 and nothing else is touched, so the income keeps its
    // previous value until the next change.
    if (!IsAllDigits(changed)) {
        changed = "0";
        return;
    }
    for (std::string* text : {&a.revenue, &a.cost})
        if (text->empty())
            *text = "0";
    const std::string k = Trimmed(kind).substr(0, 1);
    const Currency revenue = StrToAmount(a.revenue);
    Currency cost = StrToAmount(a.cost);
    if (k == "2") {
        // The cost follows from the revenue in these categories whichever field was changed, so a
        // typed cost is overwritten.
        if (category >= 3 && category <= 6) {
            cost = CostByRatio(revenue, categoryRatio);
            a.cost = FormatAmountPlain(cost);
        }
        // Kind 2 may show a loss: revenue 100 and cost 150 give -50. Kinds 4 and 6 stop at 0.
        a.income = FormatAmountPlain(revenue - cost);
    } else if (k == "4") {
        a.income = FormatAmountPlain(MaxCurr(Currency(), revenue - cost));
    } else if (k == "6") {
        if (itemRatio && *itemRatio > 0) {
            cost = CostByRatio(revenue, *itemRatio);
            a.cost = FormatAmountPlain(cost);
        }
        // Revenue 100 and cost 150 give a gain of -50, so the income becomes 0 and the loss 50.
        // Without a loss field on the page the loss text is left as it is; a gain of zero or more
        // resets it to 0.
        const Currency gain = revenue - cost;
        a.income = FormatAmountPlain(MaxCurr(Currency(), gain));
        if (gain >= Currency())
            a.loss = "0";
        else if (a.lossShown)
            a.loss = FormatAmountPlain(cost - revenue);
    }
}

std::optional<std::string> CheckBasicIncomName(bool numberShown, std::string_view name, std::string_view number,
                                               const std::string& nameCaption, const std::string& numberCaption) {
    const std::string n = Trimmed(name);
    const std::string b = Trimmed(number);
    // Without a number field the name is the only way to identify the payer, so it is required.
    if (!numberShown) {
        if (n.empty())
            return FormatMessageText("Error_Incom_LOSN", {nameCaption});
        return std::nullopt;
    }
    // Name or number is enough on its own, but a number that is given must be valid even when
    // there is a name.
    if (n.empty() && b.empty())
        return FormatMessageText("Error_Incom_BAN_LOSN", {nameCaption, numberCaption});
    if (!b.empty() && !IsValidBAN(b))
        return std::string("Error_Incom_BAN");
    return std::nullopt;
}

std::optional<std::string> CheckBasicIncomKind(TMemoryParsing& basicIncom, std::string_view newKind,
                                               std::string_view oldKind) {
    // Only one record of kind 5 may exist. A record that already is of this kind is let through,
    // as the search would find the record itself.
    if (Trimmed(newKind) == "5" && Trimmed(oldKind) != "5" && KeyExists(basicIncom, {"INCM_CODE0"}, {"5"}))
        return std::string("Hint_BasicIncom_StockError3");
    return std::nullopt;
}

namespace {

std::optional<std::string> CheckBonusShares(const TBasicIncomRecord& r) {
    // The date starts with a three-digit year: for tax year 105, 1050701 passes and 1041231 is
    // refused.
    if (std::string_view(r.dateText).substr(0, 3) != std::to_string(TaxYear))
        return "僅可新增" + std::to_string(TaxYear - 1) + "年度取得之員工分紅所得且其可處分日之次日日期為" +
               std::to_string(TaxYear) + "年度之時價所得資料";
    const std::string cost = Trimmed(r.cost);
    // Besides refusing an empty total, this return keeps zero out of the division further down.
    if (StrToAmount(cost).IsZero())
        return std::string("〔股票面額總金額〕內容不可為０，請填入〔股數ｘ面額(１０元)〕後之總金額");
    // At a face value of 10 per share, any whole number of shares gives a total ending in 0.
    if (cost.back() != '0')
        return std::string("〔股票面額總金額〕之內容為〔股數ｘ面額(１０元)〕，其最後一位應為０，請確認");
    // Price over face value above 100 means more than 1000 per share. The question is asked only
    // then, and a No refuses the record.
    if (StrToAmount(r.revenue) / StrToAmount(cost) > Currency::FromUnits(100) &&
        !ShowMsgYesNo("每股時價超過1000元，因金額過高，請問是否確認輸入？"))
        return std::string("〔股票面額總金額〕之內容為〔股數ｘ面額(１０元)〕\r"
                           "〔可處分日次日之股票時價總金額〕之內容為〔股數ｘ可處分日次日之股票時價〕");
    return std::nullopt;
}

std::optional<std::string> CheckEarlierLosses(TdmZVRMain& dm, const TBasicIncomRecord& r) {
    // Earlier losses can be deducted only from the income of kind 2, categories 1 and 2. With a
    // sum of 500 a deduction of 500 passes and 600 is refused.
    const Currency base = GetSUM(dm.mpBasicImcom, {"INCM_CODE0", "INCM_CODE1"}, "INCM_AMT", {"2", "1"}) +
                          GetSUM(dm.mpBasicImcom, {"INCM_CODE0", "INCM_CODE1"}, "INCM_AMT", {"2", "2"});
    if (base <= Currency())
        return std::string("Hint_BasicIncom_StockError1");
    if (base < StrToAmount(r.income))
        return std::string("Hint_BasicIncom_StockError2");
    // Asked only for a new record, since an edited one would find itself.
    if (r.appending && KeyExists(dm.mpBasicImcom, {"INCM_CODE0"}, {"5"}))
        return std::string("Hint_BasicIncom_StockError3");
    ShowMsgInfo("Hint_Incom_NeedBasicIncomDoc5");
    return std::nullopt;
}

} // namespace

// The order of the checks decides which message the user sees first. The reminders about documents
// do not stop the record; only a returned text does.
std::optional<std::string> CheckBasicIncomRecord(TdmZVRMain& dm, const TBasicIncomRecord& r) {
    if (r.personShown && Trimmed(r.person).empty())
        return "請輸入「" + r.personCaption + "」!";
    const std::string k = Trimmed(r.kind).substr(0, 1);
    const bool negative = StrToAmount(r.income) < Currency();
    // Kind 2 is left out on purpose of the code's own arithmetic, which lets its income fall below
    // zero.
    if ((k == "1" || k == "3") && negative)
        return r.incomeCaption + "不可小於0";
    if (k == "2") {
        if ((r.category == 1 || r.category == 2) && !r.radioChosen)
            return std::string("請選擇成本認定法");
        if (r.category == 3 || r.category == 5)
            ShowMsgInfo("Hint_Incom_NeedBasicIncomDoc2");
        else if (r.category == 4)
            ShowMsgInfo("Hint_Incom_NeedBasicIncomDoc3");
        else if (r.category == 6)
            ShowMsgInfo("Hint_Incom_NeedBasicIncomDoc4");
    }
    if (k == "4")
        return CheckBonusShares(r);
    if (k == "5")
        return CheckEarlierLosses(dm, r);
    if (k == "6") {
        // Tested before the reminder, so a refused record does not also bring up the note about
        // documents.
        if (negative)
            return r.incomeCaption + "不可小於0";
        ShowMsgInfo("Hint_Incom_NeedBasicIncomDoc6");
    }
    return std::nullopt;
}

// Works on the current record of the set; an empty set has none to edit, so it returns at once.
void CorrectBasicIncomMemo(TMemoryParsing& set) {
    if (set.GetRecordCount() == 0)
        return;
    set.Edit();
    // Must run before the next step: in kind 6, category 7, a memo of 0000000 is first emptied and
    // then becomes 0, while in other records it stays empty.
    if (Trimmed(set.GetFieldAsString("MEMO")) == "0000000")
        set.SetFieldAsString("MEMO", "");
    if (Trimmed(set.GetFieldAsString("INCM_CODE0")) == "6" &&
        BasicIncomCategory(set.GetFieldAsString("INCM_CODE1")) == 7 && Trimmed(set.GetFieldAsString("MEMO")).empty())
        set.SetFieldAsString("MEMO", "0");
    set.Post();
}

// Turns the stored choice of cost method, 1 or 2, into its name in code page 950. Other memos,
// such as a policy number, come back unchanged and untrimmed.
std::string BasicIncomMemoText(const std::string& memo) {
    const std::string m = Trimmed(memo);
    if (m == "1")
        return Utf8ToCp950("個別辨認法");
    if (m == "2")
        return Utf8ToCp950("加權平均法");
    return memo;
}
