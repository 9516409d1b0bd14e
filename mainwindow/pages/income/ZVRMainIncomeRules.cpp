/*
 * Decides, from an item's kind letter and format number, which editors an income item shows, which
 * amounts follow from the typed ones, and whether the item may be stored. The layout and amount
 * functions read plain input structs and fill result structs, while the checks also search the
 * stored items through TdmZVRMain and may put questions to the user. Most decisions test the
 * format against short lists such as "1, 3..7", and the caption table is searched the same way. A
 * check reports its first refusal as a TIncomCheckResult holding a message key or finished text.
 * CheckIncomFormat has to run before CheckIncomPage when a rental item is updated, because it
 * leaves RentFormatSwitched behind for the rental check. The last functions write the records
 * linked to an item, cancelling a started record if filling or posting it throws.
 */
#include "mainwindow/pages/income/ZVRMainIncomeRules.h"

#include "helpers/CusDialog.h"
#include "helpers/IdentityChecks.h"
#include "helpers/TaxYear.h"
#include "helpers/ZVRLib.h"
#include "mainwindow/ZVRRebuyHouseRules.h"
#include "returndata/CalcLookups.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcSums.h"
#include "returndata/ZVRDataModule.h"

#include <charconv>
#include <set>

// Carries a finding from CheckIncomFormat to CheckRental, which acts on it only when an item is
// updated. It is one global for the whole program and keeps its value until the next
// CheckIncomFormat call.
bool RentFormatSwitched = false;

namespace {

std::string Trim(std::string_view text) { return std::string(TrimSpaces(text)); }
Currency Amount(std::string_view text) { return StrToAmount(TrimSpaces(text)); }
Currency Units(int64_t n) { return Currency::FromUnits(n); }
// `rate` per cent of the amount.
Currency Percent(Currency amount, int64_t rate) { return MulDiv(amount, Units(rate), Units(100)); }
// Reads a whole number, and gives 0 for empty, malformed or overflowing text. Callers therefore
// treat 0 as "no number", for example as no fixed cost rate or no format.
int Number(std::string_view text) {
    text = TrimSpaces(text);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test makes trailing text an error: "12" gives 12, but "12a" gives 0 and not 12.
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// Short names keep the table rows below in readable columns. R and W are also compared with the
// captions of a layout in the withholding checks, so changing their text changes which rule or
// message applies there.
const char* const N = "所得人姓名";
const char* const L = "所得發生處所名稱";
const char* const B = "扣繳單位統一編號";
const char* const R = "收入總額";
const char* const C = "必要費用及成本";
const char* const I = "所得總額";
const char* const W = "扣繳稅額";
// A null caption hides the editor of that column.
const char* const _ = nullptr;
const char* const HouseAddress = "出售房屋坐落地址";
const char* const RentedHouse = "出租房屋稅籍編號與坐落";
const char* const RentedLand = "出租土地之地址";

// clang-format off
constexpr TIncomCaptionRow kCaptionRows[] = {
    {'1', "1, 4",                   {N, L, B, _, _, I, W}, false},
    {'1', "2, 3, 5..9",             {N, L, B, _, _, I, _}, false},
    {'2', "1, 2, 4, 5, 7, 8",       {N, L, B, _, _, I, W}, false},
    {'2', "3, 6, 31, 90, 91",       {N, L, B, _, _, I, _}, false},
    {'3', "1, 3, 10",               {N, L, B, _, _, "股利總額", "可扣抵稅額"}, false},
    {'3', "2",                      {N, L, B, _, _, "股利總額", W}, false},
    {'3', "4..6, 9, 11, 13, 51, 52", {N, L, B, _, _, I, _}, false},
    {'3', "7, 14..16, 25, 26, 29",  {N, L, B, _, _, I, W}, false},
    {'3', "8",                      {N, L, B, R, C, I, W}, true},
    {'3', "12, 28",                 {N, L, B, _, _, "股利總額", "扣繳稅額或可扣抵稅額"}, false},
    {'3', "17, 21..24, 27",         {N, L, B, R, C, I, _}, true},
    {'3', "18",                     {N, L, B, "核算之銷售總額", _, I, _}, true},
    {'3', "19",                     {"借券人姓名", "發行公司名稱", "發行公司統一編號", _, _, "股利總額減項", "可扣抵稅額減項"}, false},
    {'3', "20",                     {"借券人姓名", "發行公司名稱", "發行公司統一編號", _, _, "股利或盈餘總額減項", _}, false},
    {'5', "1, 2",                   {N, RentedHouse, B, R, C, I, W}, true},
    {'5', "3",                      {N, RentedLand, B, R, C, I, W}, true},
    {'5', "4, 6",                   {N, RentedHouse, B, R, C, I, _}, true},
    {'5', "5, 8, 9, 11",            {N, L, B, R, C, I, W}, true},
    {'5', "7, 12, 51, 81, 93",      {N, L, B, _, _, I, W}, false},
    {'5', "10",                     {N, "出典財產稅籍編號或坐落", _, R, _, I, _}, true},
    {'5', "31",                     {N, RentedLand, B, _, _, I, W}, false},
    {'5', "91",                     {N, L, B, R, C, I, _}, true},
    {'5', "92",                     {N, L, B, _, _, I, _}, false},
    {'6', "1..3",                   {N, L, B, R, C, I, _}, true},
    {'7', "5, 12, 15, 20, 47, 52, 61..64, 66, 68, 80, 81, 83, 84, 87", {N, L, B, R, C, I, _}, true},
    {'7', "86",                     {N, L, B, _, _, I, W}, false},
    {'7', "88",                     {N, L, B, _, _, I, _}, false},
    {'7', "any",                    {N, L, B, R, C, I, W}, true},
    {'8', "any",                    {N, L, B, R, C, I, W}, true},
    {'9', "1, 5, 17, 18, 24..45, 47..53, 55..67, 69..77, 79..89", {N, HouseAddress, _, "房屋評定現值", _, I, _}, true},
    {'9', "54, 68, 78",             {N, HouseAddress, _, R, _, I, _}, true},
    {'A', "1",                      {N, L, B, R, C, I, W}, true},
    {'A', "2",                      {N, L, B, _, _, I, W}, false},
    {'A', "3",                      {N, L, B, R, C, I, _}, true},
    {'A', "4",                      {N, L, B, _, _, I, _}, false},
    {'B', "1",                      {N, L, B, _, _, I, W}, false},
    {'B', "2",                      {N, L, B, _, _, I, _}, false},
    {'C', "1..6, 8, 12..17",        {N, L, B, R, C, I, W}, true},
    {'C', "7, 10, 11, 18",          {N, L, B, _, _, I, W}, false},
    {'C', "9",                      {N, L, B, R, _, I, W}, true},
    {'C', "71..75, 92",             {N, L, B, _, _, I, _}, false},
    {'C', "91",                     {N, L, B, R, C, I, _}, true},
    {'D', "1, 3..7",                {N, L, B, R, C, I, W}, true},
    {'D', "2",                      {N, L, B, _, _, I, W}, false},
    {'D', "81, 92",                 {N, L, B, _, _, I, _}, false},
    {'D', "82",                     {N, L, B, R, C, I, _}, false},
    {'D', "83, 91",                 {N, L, B, R, C, I, _}, true},
    {'E', "6",                      {N, HouseAddress, _, R, C, I, _}, true},
    {'E', "7",                      {N, HouseAddress, _, R, C, I, _}, true},
    {'E', "8",                      {N, HouseAddress, _, _, _, I, _}, false},
    {'F', "7, 11, 13, 15, 20, 22, 81", {N, L, _, R, C, I, _}, true},
    {'F', "8, 19, 32",              {N, L, "所得發生處所統一編號", _, _, I, _}, false},
    {'F', "31",                     {N, L, B, R, C, I, _}, false},
    {'F', "46",                     {N, L, B, _, _, I, W}, false},
    {'F', "79",                     {N, L, B, R, C, I, _}, true},
    {'F', "82",                     {N, L, _, _, _, I, _}, false},
    {'G', "12, 14, 16, 21..23",     {N, L, _, R, C, I, _}, true},
};
// clang-format on

const char* const kDuplicate = "已有此筆資料，請勿重覆輸入!";

} // namespace

// The order is that of the caption columns in the table rows and of the indexes used on the
// editors array, so a field can only be moved together with both.
const std::array<const char*, IncomEditorCount> IncomEditorFields = {"IDN",  "LOSN",     "BAN",   "RVNU_AMT",
                                                                     "COST", "INCM_AMT", "WH_TAX"};
// Makes the table readable outside this unit; the count beside it is taken from the array, so
// added rows are included without further change.
const TIncomCaptionRow* const IncomCaptionRows = kCaptionRows;
const int IncomCaptionRowCount = static_cast<int>(std::size(kCaptionRows));

// ---- kinds, formats and their code record ----

char IncomKindChar(std::string_view kindText) { return kindText.empty() ? '\0' : kindText.front(); }

// Text that is not a number becomes format 0, which no listed range contains but "any" still
// accepts.
int IncomFormatNo(std::string_view formatText) { return Number(formatText); }

// Tests a format against a comma-separated list of single numbers and inclusive ranges. For format
// 4 and "1, 3..5", the item "1" gives the bounds 1 and 1 and fails, then "3..5" gives 3 and 5 and
// matches. An empty list matches nothing.
bool FormatInList(int format, std::string_view list) {
    if (TrimSpaces(list) == "any")
        return true;
    while (!list.empty()) {
        // Without a further comma the item is the rest of the list, and the list becomes empty,
        // which ends the loop after this item.
        const size_t comma = list.find(',');
        std::string_view item = TrimSpaces(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        const size_t dots = item.find("..");
        const int low = Number(item.substr(0, dots));
        // A single number is its own upper bound; for a range the two dots are skipped before the
        // second number is read.
        const int high = dots == std::string_view::npos ? low : Number(item.substr(dots + 2));
        if (format >= low && format <= high)
            return true;
    }
    return false;
}

// The rates are kept as text and read on demand. An empty or unreadable rate counts as 0, which
// callers that test for a rate above 0 take as no rate.
int TIncomCodeRecord::Cost() const { return Number(cost); }
int TIncomCodeRecord::Withhold() const { return Number(withhold); }
int TIncomCodeRecord::WithholdLim() const { return Number(withholdLim); }

namespace {

// Takes the fields from the record the set currently stands on, so the caller must have located it
// first. The id is read only when hasId is set, because the set of kinds is searched without one.
TIncomCodeRecord CopyCodeRecord(TMemoryParsing& set, bool hasId) {
    TIncomCodeRecord record;
    record.kind = TrimmedField(set, "KIND");
    record.hasId = hasId;
    if (hasId)
        record.id = TrimmedField(set, "ID");
    record.cost = TrimmedField(set, "COST");
    record.withhold = TrimmedField(set, "WITHHOLD");
    record.withholdLim = TrimmedField(set, "WITHHOLD_LIM");
    record.incmSc = TrimmedField(set, "INCM_SC");
    return record;
}

} // namespace

// Keeps the last record found, so repeated questions about the same kind and format need no
// search. The pointer refers into the cache and is good only until a later call asks for another
// code. A search moves the current record of the code set it uses, and a code that was not found
// is searched again on the next call.
const TIncomCodeRecord* TIncomCodeCache::Get(TdmZVRMain& dm, const std::string& kindText,
                                             const std::string& formatText) {
    const std::string kind = Trim(kindText);
    const std::string format = Trim(formatText);
    // A kind's own record stands only for an empty format.
    if (record_ && record_->kind == kind && (record_->hasId ? record_->id == format : format.empty()))
        return &*record_;
    // Cleared before the search, so a failed one answers with null and not with the record of the
    // previous code.
    record_.reset();
    // A given format is looked up only among the formats. When it is not found there is no
    // fallback to the kind's own record, which would bring rates that do not belong to the format.
    if (!format.empty()) {
        if (dm.mpCodeIncom1.Locate({"KIND", "ID"}, {kind, format}, true))
            record_ = CopyCodeRecord(dm.mpCodeIncom1, true);
    } else if (dm.mpCodeIncom0.Locate({"KIND"}, {kind}, true)) {
        record_ = CopyCodeRecord(dm.mpCodeIncom0, false);
    }
    return record_ ? &*record_ : nullptr;
}

// Searches the format directly, without the cache, and returns a copy. The format goes in as a
// number, so an entry typed as "01" is looked up as "1". The current record of mpCodeIncom1 moves.
std::optional<TIncomCodeRecord> FindIncomFormatRecord(TdmZVRMain& dm, std::string_view kind, int format) {
    if (!dm.mpCodeIncom1.Locate({"KIND", "ID"}, {std::string(kind), std::to_string(format)}, true))
        return std::nullopt;
    return CopyCodeRecord(dm.mpCodeIncom1, true);
}

// ---- the caption table ----

TCaptionLookup FindIncomCaptions(char kind, int format, const TIncomCaptionRow*& row) {
    // Tells a kind with no rows at all from a kind whose rows do not list the format. Kind '1'
    // with format 12 is Unlisted, while a letter absent from the table gives HideAll.
    bool kindListed = false;
    for (const TIncomCaptionRow& candidate : kCaptionRows) {
        if (candidate.kind != kind)
            continue;
        kindListed = true;
        // The first matching row wins, so the "any" row of kind '7' has to stay behind that kind's
        // other rows. Format 88 reaches its own row only because "any" comes later.
        if (FormatInList(format, candidate.formats)) {
            row = &candidate;
            return TCaptionLookup::Row;
        }
    }
    row = nullptr;
    return kindListed ? TCaptionLookup::Unlisted : TCaptionLookup::HideAll;
}

// Applies the matching row to the layout. With an unlisted format it returns false and changes
// nothing, so the captions and visibility of the item shown before remain.
bool ApplyIncomCaptionTable(char kind, int format, TIncomLayout& layout) {
    const TIncomCaptionRow* row = nullptr;
    switch (FindIncomCaptions(kind, format, row)) {
    case TCaptionLookup::Unlisted:
        return false;
    case TCaptionLookup::HideAll:
        for (TIncomEditorLook& editor : layout.editors)
            editor.shown = false;
        return true;
    case TCaptionLookup::Row:
        break;
    }
    for (int i = 0; i < IncomEditorCount; ++i) {
        const char* caption = row->captions[static_cast<size_t>(i)];
        // A hidden editor keeps its former caption. Code that reads captions to choose a rule must
        // therefore also look at the shown flag where that matters.
        layout.editors[static_cast<size_t>(i)].shown = caption != nullptr;
        if (caption)
            layout.editors[static_cast<size_t>(i)].caption = caption;
    }
    layout.incomeReadOnly = row->incomeReadOnly;
    // The share and price panel belongs to (E, 6) alone; every other row found switches it off.
    layout.houseLandPanel = kind == 'E' && format == 6;
    return true;
}

// Builds the hint below the place and number editors from their current captions. Formats 23, 24
// and 26 of kind '3' add the reduction item that makes the number compulsory. Formats 19 and 20
// drop the "either one" wording, matching CheckIncomPlaceAndBAN, which insists on the number for
// them.
std::string Label138Text(char kind, int format, const std::string& placeCaption, const std::string& banCaption) {
    const std::string head = "〔\"" + placeCaption + "\" 與 \"" + banCaption + "\" 可擇一登錄";
    if (kind == '3') {
        if (format == 19 || format == 20)
            return "請務必登錄扣繳單位統一編號";
        if (format == 23)
            return head + "，若同時有與此筆營利所得來源相同之【54E】股利憑單營利所得減項時，" +
                   "請務必登錄扣繳單位統一編號〕";
        if (format == 26)
            return head + "，若同時有與此筆營利所得來源相同之【54J】營利所得扣繳暨免扣繳憑單" +
                   "減項時，請務必登錄扣繳單位統一編號〕";
        if (format == 24)
            return head + "，若同時有與此筆營利所得來源相同之【54H】營利所得扣繳暨免扣繳憑單" +
                   "減項時，請務必登錄扣繳單位統一編號〕";
    }
    return head + "〕";
}

std::array<std::string, 6> MainlandNoticeTexts() {
    // The notice is one text cut into six pieces for the page's six labels, so their number and
    // order have to stay as they are. The exchange rate falls between the first and second piece.
    const std::string rate = Currency::FromRaw(RenminbiRateRaw).ToText();
    return {"所得總額請自行換算為新臺幣（" + std::to_string(TaxYear) + "年度綜合所得稅結算申報新臺幣與人民幣之折算率為",
            rate + ":1）；如有在大陸地區已繳納所得稅者",
            "（應取得經財團法人海峽交流基金會驗證",
            "後的大陸地區完納所得稅證明文件）",
            "，請至大陸地區",
            "所得稅扣抵頁籤輸入資料"};
}

// ---- the layout of the page ----

void ArrangeIncomLayout(const TIncomArrangeInput& in, TIncomLayout& layout) {
    // Works on the layout in place, and later steps override earlier ones, so the order of the
    // steps is part of the rules. Values that no step assigns stay as they came in: the button
    // captions, for example, are written only for codes that use the button.
    const char k = in.kind;
    const int f = in.format;
    auto is = [&](char kind, std::string_view formats) { return k == kind && FormatInList(f, formats); };
    const bool houseSale = IsHouseSaleCode(k, f);

    // 1. The mainland notice.
    layout.mainlandNotice = k != '\0' && IsMainlandIncome(std::string(1, k), f);
    // 2.
    layout.revenueReadOnly = false;
    // Cleared here because step 3 can leave without reaching a table row, and the panel of an
    // earlier (E, 6) item would then stay visible.
    layout.houseLandPanel = false;
    // 3. The captions.
    if (in.formatComboShown && in.formatTextEmpty) {
        // While a format is still to be chosen there is no code to take captions from, so all
        // editors stay hidden, even for kinds with an "any" row.
        for (TIncomEditorLook& editor : layout.editors)
            editor.shown = false;
    } else {
        ApplyIncomCaptionTable(k, f, layout);
    }
    // 4. A cost given by a rate cannot be typed.
    if (layout.editors[ieCOST].shown && in.code)
        layout.costReadOnly = in.code->Cost() > 0;
    // 5. Buttons shown.
    layout.costItemsShown = is('5', "2") || is('7', "61..64, 66, 80") || k == '8' || is('E', "6");
    layout.seniorResDes = is('9', "47");
    layout.notProofCost = is('9', "54, 68, 78");
    layout.accMK = is('7', "1") || is('C', "1");
    // 6. Captions and locks, the first rule that applies.
    if (is('5', "2")) {
        layout.costItemsCaption = "輸入必要的損耗及費用";
        // This lock holds even when the code record has no cost rate, because the cost comes from
        // the dialog and IncomCostRule leaves it alone for (5, 2).
        layout.costReadOnly = true;
    } else if (is('7', "61..64, 66, 80")) {
        layout.costItemsCaption = "輸入核定點數公式";
        layout.costReadOnly = true;
    } else if (is('7', "72")) {
        layout.depositCaption = "計算藥費收入";
        layout.revenueReadOnly = true;
    } else if (is('7', "73")) {
        // The revenue of (7, 73) is locked because AppendServiceItem writes it; step 14 marks the
        // same code as having its own record actions.
        layout.revenueReadOnly = true;
    } else if (k == '8') {
        layout.costItemsCaption = "稿費扣抵明細";
    } else if (is('E', "6")) {
        layout.costItemsCaption = "輸入必要的費用及成本";
        layout.costReadOnly = true;
    } else if (is('9', "54, 68, 78")) {
        layout.depositCaption = "計算收入總額";
        layout.revenueReadOnly = true;
    }
    // 7.
    layout.btn9A = (k == '7' && f >= 1 && !FormatInList(f, "21, 34, 36, 38, 44, 87, 88")) || is('C', "1..6, 8, 16");
    layout.lb9A1 = is('7', "1") || is('C', "1");
    // 8. The deposit button.
    layout.depositShown =
        is('5', "4, 6, 10") || is('7', "61..64, 66, 72, 80") || is('9', "54, 68, 78") || is('3', "18");
    // There is no branch here for (7, 72) or for formats 54, 68 and 78 of kind '9'. Their captions
    // were set in step 6 and must pass through this chain unchanged.
    if (is('5', "4, 6"))
        layout.depositCaption = "輸入押金";
    else if (is('5', "10"))
        layout.depositCaption = "輸入典價";
    else if (is('7', "61..64, 66, 80"))
        layout.depositCaption = "輸入收入細項";
    else if (is('3', "18"))
        layout.depositCaption = "說明";
    // Of the codes with this button, (3, 18) keeps its revenue editor open: its button only
    // explains, while the others named here supply the revenue themselves.
    if (layout.depositShown && (is('5', "4, 6, 10") || is('7', "61..64, 66, 80")))
        layout.revenueReadOnly = true;
    // 9. The repurchase of a house sale.
    layout.rebuyShown = houseSale;
    // The second button follows the check box, so the box must be read again and the layout
    // rebuilt when it changes.
    layout.reHousShown = houseSale && in.rebuyChecked;
    // 10. Hint labels.
    layout.labIncom76 = is('9', "9..10") || is('F', "19");
    layout.labIncom320 = is('3', "19..20") || is('1', "4");
    layout.labIncom320Text = is('3', "19..20") ? "請依有價證券借貸交易權益補償轉開專用憑單申報，但僅可扣除同一「發行公司"
                                                 "統一編號」及「借券人姓名」之股利所得"
                                               : "";
    // 12.
    layout.taxiPlace = is('3', "22");
    // 13.
    layout.label138 = layout.editors[ieLOSN].shown && layout.editors[ieBAN].shown;
    // Uses the captions that step 3 put into the layout, so it cannot be moved ahead of the table
    // lookup.
    layout.label138Text = Label138Text(k, f, layout.editors[ieLOSN].caption, layout.editors[ieBAN].caption);
    // 14.
    layout.customActions = is('7', "73");
}

// ---- the amounts worked out while typing ----

TIncomAmountResult IncomCostRule(const TIncomAmountInput& in) {
    // Works out the income, and for a code with a rate also the cost. It fills in only the results
    // it decides, so an empty result means that nothing on the page has to change.
    TIncomAmountResult result;
    // Both amounts must be on the page: a hidden editor may still hold the figure of another item,
    // and a difference built from it would be meaningless.
    if (!in.revenueShown || !in.costShown)
        return result;
    const char k = in.kind;
    const int f = in.format;
    const Currency revenue = Amount(in.revenue);
    Currency cost = Amount(in.cost);
    if (k == 'E' && f == 6) {
        Currency sharePercent;
        if (in.shareAll) {
            sharePercent = Units(100);
        } else if (in.sharePart) {
            // The typed share is also handed back as text, so the page can keep it with the item's
            // temporary record. A share of the whole needs no such entry.
            sharePercent = Amount(in.sharePercent);
            result.shareToTemp = in.sharePercent;
        }
        if (cost < RoundCurr(revenue)) {
            // The share applies to the gain, not to the revenue. With revenue 1,000,000, cost
            // 600,000 and a share of 50, the gain is 400,000 x 50 / 100 = 200,000.
            const Currency gain = MulDiv(revenue - cost, sharePercent, Units(100));
            const Currency values = in.houseValue + in.landValue;
            // When the price was not divided between house and land, only the house's part of the
            // gain is income. A gain of 200,000 with a house value of 300,000 and a land value of
            // 700,000 gives 200,000 x 300,000 / 1,000,000 = 60,000. The zero test prevents a
            // division by zero; without values the whole gain counts.
            if (in.pricesNotDivided && !values.IsZero())
                result.income = FormatAmountPlain(TruncCurr(MulDiv(gain, in.houseValue, values)));
            else
                result.income = FormatAmountPlain(TruncCurr(gain));
        } else {
            // A sale at or below cost gives no negative income.
            result.income = "0";
        }
        // Returning here keeps the percentage rule below away from a house sale, whose cost is the
        // sum of its entered items.
        return result;
    }
    // The two exceptions have their cost worked out in a dialog, and a rate from the code record
    // would overwrite it. For other codes a rate above 0 replaces whatever was typed.
    if (in.code && !(k == '5' && f == 2) && !(k == '7' && FormatInList(f, "61..64, 66, 80")) &&
        in.code->Cost() > 0) {
        // The cost is rounded up to a whole unit: revenue 1,001 at 30 per cent gives 300.3, so the
        // cost is 301 and the income 700.
        cost = CeilCurr(Percent(revenue, in.code->Cost()));
        result.cost = FormatAmountPlain(cost);
    }
    result.income = cost < revenue ? FormatAmountPlain(RoundCurr(revenue) - cost) : "0";
    return result;
}

TIncomAmountResult IncomRevenueChanged(const TIncomAmountInput& in) {
    // Chooses the rule to run after the revenue changed. The codes named here have their own
    // formula or are left alone, and the rest go through IncomCostRule. Without a code record
    // nothing is worked out.
    TIncomAmountResult result;
    if (!in.code)
        return result;
    const char k = in.kind;
    const int f = in.format;
    const Currency revenue = Amount(in.revenue);
    if (k == '5' && f == 4) {
        // The income is 57 per cent, cut to whole units, and the cost is the remainder, so the two
        // add up to the rounded revenue. Revenue 1,001 gives 570.57, hence income 570 and cost
        // 431.
        const Currency income = TruncCurr(revenue * Currency::FromRaw(5700));
        result.income = FormatAmountPlain(income);
        result.cost = FormatAmountPlain(RoundCurr(revenue) - income);
    } else if ((k == '5' && f == 10) || (k == 'C' && f == 9)) {
        // These codes have no cost to deduct, so the typed text is passed on as it is, without
        // being reformatted.
        result.income = in.revenue;
    } else if (k == '3' && f == 18) {
        // The income is 6 per cent of the sales total: 100,000 gives 6,000.
        result.income = FormatAmountPlain(revenue * Currency::FromRaw(600));
    } else if (k == '9') {
        // For kind '9' the COST field of the code record is the share that counts as income, not a
        // share to deduct. With a rate of 20, a value of 10,000 gives an income of 2,000. Formats
        // 9 and 10 keep their typed income.
        if (f != 9 && f != 10)
            result.income = FormatAmountPlain(TruncCurr(Percent(revenue, in.code->Cost())));
    } else if (k == 'F') {
        // Format 7 deducts the typed cost, rounded up, and takes no rate from the code record.
        if (f == 7) {
            const Currency cost = Amount(in.cost);
            result.income = cost < RoundCurr(revenue) ? FormatAmountPlain(revenue - CeilCurr(cost)) : "0";
        } else if (FormatInList(f, "11, 13, 15, 20, 22, 81, 82")) {
            return IncomCostRule(in);
        } else if (f != 8) {
            // The remaining formats of kind 'F' use the record's rate as the income share, as kind
            // '9' does; format 8 is left unchanged.
            result.income = FormatAmountPlain(TruncCurr(Percent(revenue, in.code->Cost())));
        }
    } else if (k == 'G') {
        // Formats of kind 'G' outside this list give an empty result, so their income stays as
        // typed.
        if (FormatInList(f, "12, 14, 16, 21..23"))
            return IncomCostRule(in);
    } else if (k == 'E' && f == 6 && Amount(in.sharePercent) > Units(100)) {
        // A share above 100 gives only the message and no amounts, so the figures on the page stay
        // as they were. A share of exactly 100 is accepted and goes on to the cost rule.
        result.errorKey = "Error_Incom_Per";
    } else {
        return IncomCostRule(in);
    }
    return result;
}

// ---- the checks ----

namespace {

// Fills the result in member order: failed, text, and no request to zero the cost. The text may be
// a message key or a finished sentence.
TIncomCheckResult Error(std::string text) { return {true, std::move(text), false}; }

bool NoNationalID(const std::string& idn) { return IsForeignIDNFormat(idn) || IsARCFormat(idn); }

// The message key by the withheld-tax caption.
std::string RateKey(const TIncomCheckValues& v, const char* taxCaptionKey, const char* otherKey) {
    // The tax column is headed differently for some dividend codes, so the message has to match
    // the caption the user sees. Captions are compared by their text.
    return v.editors[ieWH_TAX].caption == W ? taxCaptionKey : otherKey;
}

std::string LimitText(int rate) { return FormatAmount(Units(rate)); }

// The revenue when its editor shows, else the income.
Currency BaseAmount(const TIncomCheckValues& v) {
    return v.editors[ieRVNU_AMT].shown ? Amount(v.revenue) : Amount(v.income);
}

// Above (base - tax) x 48.15 / 100.
bool AboveDividendShare(Currency base, Currency tax) { return tax > (base - tax) * Currency::FromRaw(4815); }

// Looks among the stored items only; the values being typed are not part of the search.
bool Exists(TdmZVRMain& dm, const std::vector<std::string>& fields, const std::vector<std::string>& values) {
    return KeyExists(dm.mpIncom, fields, values);
}

} // namespace

// Runs when the format of an item is changed, and refuses a format that would repeat a stored
// item. It also notes for the later page check whether format 6 was entered for a rental.
TIncomCheckResult CheckIncomFormat(TdmZVRMain& dm, const TIncomCheckValues& v, const std::string& oldFormat,
                                   const std::string& newFormat) {
    const std::string kind = Trim(v.kind);
    const std::string entered = Trim(newFormat);
    // Assigned before any return, so a call for another kind or format clears an earlier true
    // value. Entering 6 from 2 leaves it false.
    RentFormatSwitched = kind == "5" && entered == "6" && Trim(oldFormat) != "2";
    const bool changed = Trim(oldFormat) != entered;
    // Only a changed format is searched for, since with an unchanged one an item already stored
    // would be found as its own duplicate. Rentals are told apart by person and place.
    if (kind == "5" && changed && (entered == "2" || entered == "6") &&
        Exists(dm, {"INCM_CODE0", "INCM_CODE1", "IDN", "LOSN"}, {kind, entered, Trim(v.idn), Trim(v.place)}))
        return Error(kDuplicate);
    // These two formats are identified by person and issuer number instead of the place.
    if (kind == "3" && changed && (entered == "19" || entered == "20") &&
        Exists(dm, {"INCM_CODE0", "INCM_CODE1", "IDN", "BAN"}, {kind, entered, Trim(v.idn), Trim(v.ban)}))
        return Error(kDuplicate);
    return {};
}

// What is compulsory depends on the layout: the number alone for the issuer captions, either one
// when both editors are offered, and the place alone when the number editor is hidden.
TIncomCheckResult CheckIncomPlaceAndBAN(const TIncomCheckValues& v) {
    const std::string& placeCaption = v.editors[ieLOSN].caption;
    const std::string& banCaption = v.editors[ieBAN].caption;
    const std::string place = Trim(v.place);
    const std::string ban = Trim(v.ban);
    // The caption stands for formats 19 and 20 of kind '3'. This test has to come first, because
    // the general rule below would accept a name without a number.
    if (placeCaption == "發行公司名稱") {
        if (ban.empty())
            return Error(FormatMessageText("Error_Incom_LOSN", {banCaption}));
        if (!IsValidBAN(ban))
            return Error("Error_Incom_BAN");
        return {};
    }
    if (v.editors[ieBAN].shown) {
        if (ban.empty() && place.empty())
            return Error(FormatMessageText("Error_Incom_BAN_LOSN", {placeCaption, banCaption}));
        // A number that was entered must be valid even when the place by itself would have been
        // enough.
        if (!ban.empty() && !IsValidBAN(ban))
            return Error("Error_Incom_BAN");
        return {};
    }
    if (place.empty())
        return Error(FormatMessageText("Error_Incom_LOSN", {placeCaption}));
    return {};
}

// Applies the limits in steps that end at the first one responsible for the item. Later steps
// therefore rely on small amounts, dividends and persons without a national ID having returned
// already.
TIncomCheckResult CheckIncomWithheldTax(TdmZVRMain& dm, const TIncomCheckValues& v) {
    const std::string kind = Trim(v.kind);
    const char k = IncomKindChar(kind);
    const int f = IncomFormatNo(v.format);
    const Currency tax = Amount(v.whTax);
    // Found by kind and format number for its INCM_SC mark, apart from the record in v.code, which
    // supplies the percentage limit.
    const std::optional<TIncomCodeRecord> formatRecord = FindIncomFormatRecord(dm, kind, f);
    const std::string trust = formatRecord ? formatRecord->incmSc : std::string();
    const bool salary = k == '1' && f == 1;
    const bool withheldDividend = k == '3' && f == 2;
    // 1. Not above the revenue or the income.
    if (v.editors[ieRVNU_AMT].caption == R && v.editors[ieRVNU_AMT].shown) {
        // Kind '7' is exempt from this comparison, and as its revenue editor is shown it does not
        // fall through to the comparison with the income either.
        if (k != '7' && tax > Amount(v.revenue))
            return Error("Error_Incom_WH_TAX1");
    } else if (tax > Amount(v.income) && formatRecord && trust != "T" && !withheldDividend && !salary) {
        return Error("Error_Incom_WH_TAX2");
    }
    // 2.
    const Currency base = BaseAmount(v);
    // 0 stands for no limit, including the case of no code record; the steps below then make no
    // comparison with it.
    const int limit = v.code ? v.code->WithholdLim() : 0;
    // 3. Small amounts.
    if (base < Units(100) && trust != "T" && !withheldDividend) {
        // Below 100 a single bound of 33 per cent replaces the later limits. For a base of 90 the
        // bound is 29.7, so a tax of 30 is refused and 29 passes.
        if (tax > Percent(base, 33))
            return Error(FormatMessageText(RateKey(v, "Error_Incom_WH_TAX3", "Error_Incom_WH_TAX4"), {"33"}));
        return {};
    }
    const bool dividend = k == '3' && FormatInList(f, "1, 3, 19");
    if (dividend) {
        // The bound is taken from what is left after the tax. A base of 10,000 with tax 3,500
        // leaves 6,500, of which 48.15 per cent is 3,129.75, so it is refused; tax 3,000 allows
        // 3,370.5 and passes. Amounts below 5,000 are not tested here.
        if (base >= Units(5000) && AboveDividendShare(base, tax))
            return Error("Error_Incom_WH_TAX5");
        return {};
    }
    // 4. A person without a national ID.
    if (NoNationalID(Trim(v.idn))) {
        // For these kinds a fixed 35 per cent replaces the limit of the code record; for the other
        // kinds the record's own limit applies, if it has one.
        if (std::string_view("2578B").find(k) != std::string_view::npos && k != '\0') {
            if (tax > Percent(base, 35))
                return Error(FormatMessageText(RateKey(v, "Error_Incom_WH_TAX3", "Error_Incom_WH_TAX4"), {"35"}));
        } else if (limit > 0 && tax > Percent(base, limit)) {
            return Error(
                FormatMessageText(RateKey(v, "Error_Incom_WH_TAX3", "Error_Incom_WH_TAX4"), {LimitText(limit)}));
        }
        return {};
    }
    // 5. A person with a national ID.
    if (limit > 0 && tax > Percent(base, limit) && k != '1' && f != 1) {
        if (v.editors[ieWH_TAX].caption != W)
            return Error(FormatMessageText("Error_Incom_WH_TAX4", {LimitText(limit)}));
        // The percentage is enforced only for an income above 100. At or below that, the tax is
        // refused only when it exceeds 2,000.
        if (Amount(v.income) > Units(100))
            return Error(FormatMessageText("Error_Incom_WH_TAX3", {LimitText(limit)}));
        if (tax > Units(2000))
            return Error(FormatMessageText("Error_Incom_WH_TAX6", {}));
    }
    return {};
}

// Counts the different persons among all stored items, whatever their kind. Items without an ID
// count together as one person.
int CountIncomPersons(TMemoryParsing& mpIncom) {
    std::set<std::string> persons;
    // The loop moves the current record, which the page may be editing or showing, so its position
    // is remembered and restored. With no valid position, as in an empty set, there is nothing to
    // restore.
    const int current = mpIncom.GetRecNo();
    for (int n = 0; n < mpIncom.GetRecordCount(); ++n) {
        mpIncom.MoveTo(n);
        persons.insert(TrimmedField(mpIncom, "IDN"));
    }
    if (current >= 0 && current < mpIncom.GetRecordCount())
        mpIncom.MoveTo(current);
    return static_cast<int>(persons.size());
}

void WarnTooManyIncomPersons(TdmZVRMain& dm, char kind) {
    // The inexpensive tests come first, so the scan over all items is made only for a salary in a
    // household with more than nine entries in mpAllDepnts.
    if (kind != '1' || dm.mpAllDepnts.GetRecordCount() <= 9)
        return;
    if (CountIncomPersons(dm.mpIncom) >= 10)
        ShowMsgWarning("Warning_Incom_TooManyIncomItem");
}

// Names the hint about the supporting document a code calls for, or gives an empty key when there
// is none. The lists do not overlap, so a new format should be entered in just one of them.
std::string IncomDocumentHint(char k, int f) {
    auto is = [&](char kind, std::string_view formats) { return k == kind && FormatInList(f, formats); };
    if (is('7', "1") || is('C', "1, 16"))
        return "Hint_Incom_NeedIncomDoc8";
    if (is('7', "51"))
        return "Hint_Incom_NeedIncomDoc5";
    if (is('7', "2, 3, 6, 20, 22, 23, 25..36, 39, 41, 42, 44..46, 50, 60, 61, 76") || is('C', "2..6, 8"))
        return "Hint_Incom_NeedIncomDoc10";
    if (is('3', "17, 21, 27") || is('8', "2") || is('D', "1, 4, 6, 82") || is('F', "11, 13, 15, 20, 22, 31") ||
        is('C', "13"))
        return "Hint_Incom_NeedIncomDoc9";
    if (is('5', "2, 3, 6, 9") || is('C', "14, 15"))
        return "Hint_Incom_NeedIncomDoc12";
    if (is('E', "6"))
        return "Hint_Incom_NeedIncomDoc6";
    if (is('E', "7, 8") || is('F', "81, 82"))
        return "Hint_Incom_NeedIncomDoc3";
    return {};
}

namespace {

// Step 4 of the page check: the withheld tax of a person's salaries from one payer.
TIncomCheckResult CheckSalaryWithholding(TdmZVRMain& dm, const TIncomCheckValues& v) {
    // Tests the total for one person and one payer, since several small salaries can pass singly
    // and exceed the limit together. The entered values are added to the stored sums first.
    TMemoryParsing& incom = dm.mpIncom;
    const std::string idn = Trim(v.idn);
    const std::string ban = Trim(v.ban);
    const std::vector<std::string> keys = {"INCM_CODE0", "INCM_CODE1", "IDN", "BAN"};
    // Items of format 7 add to the income, but the tax below is summed from format 1 only.
    Currency income = GetSUM(incom, keys, "INCM_AMT", {"1", "1", idn, ban}) +
                      GetSUM(incom, keys, "INCM_AMT", {"1", "7", idn, ban});
    Currency tax = GetSUM(incom, keys, "WH_TAX", {"1", "1", idn, ban});
    income += Amount(v.income);
    tax += Amount(v.whTax);
    // In an update the current record is the old state of the entered item, so it is taken out
    // again to avoid counting it twice. With 50,000 stored and an item raised from 20,000 to
    // 25,000, the total is 50,000 + 25,000 - 20,000 = 55,000. An old state under another person or
    // payer was not in the sums and is not subtracted.
    if (!v.appending && incom.GetRecNo() >= 0 && TrimmedField(incom, "INCM_CODE0") == "1" &&
        TrimmedField(incom, "INCM_CODE1") == "1" && TrimmedField(incom, "IDN") == idn &&
        TrimmedField(incom, "BAN") == ban) {
        income -= FieldAmount(incom, "INCM_AMT");
        tax -= FieldAmount(incom, "WH_TAX");
    }
    const int limit = v.code ? v.code->WithholdLim() : 0;
    // With no code record the limit is 0, so any tax at all is refused.
    if (tax > MulDiv(Units(limit), income, Units(100))) {
        // The wording depends on whether a salary of this person from this payer is already
        // stored.
        const bool stored = Exists(dm, keys, {"1", "1", idn, ban});
        return Error(FormatMessageText(stored ? "Error_Incom_WH_TAX3" : "Error_Incom_WH_TAX7", {LimitText(limit)}));
    }
    return {};
}

// (c) of step 5: a rental cost below 43 % of the revenue is asked about.
TIncomCheckResult AskRentalCost(const std::string& cost, const std::string& revenue) {
    // The question appears only when the cost is too low: revenue 100,000 gives a bound of 43,000,
    // so a cost of 40,000 asks and 43,000 does not. Declining it stops the action.
    if (Amount(cost) < RoundCurrEven(Percent(Amount(revenue), 43)) && !ShowMsgYesNo("Hint_Incom_Info"))
        return Error("放棄執行");
    return {};
}

// Step 5 for rental items (5, 2) and (5, 6); the cost text may become "0".
TIncomCheckResult CheckRental(TdmZVRMain& dm, const TIncomCheckValues& v, int f, std::string& cost) {
    const std::string place = Trim(v.place);
    const std::string idn = Trim(v.idn);
    // Changes both the caller's cost text, which the document hint looks at afterwards, and the
    // flag by which the page learns to zero its editor.
    auto zeroCost = [&](TIncomCheckResult& result) {
        cost = "0";
        result.costToZero = true;
        ShowMsgInfo("Hint_Incom_WH");
    };
    TIncomCheckResult result;
    // A cost just set to zero is below the 43 per cent bound for any real revenue, so the question
    // is dropped in that case.
    bool ask = true;
    if (v.appending) {
        if (!place.empty()) {
            // Format 2 may repeat a place for another person, but a place can have only one item
            // of format 6, whoever owns it.
            if (f == 2 && Exists(dm, {"INCM_CODE0", "INCM_CODE1", "IDN", "LOSN"}, {"5", "2", idn, place}))
                return Error(kDuplicate);
            if (f == 6 && Exists(dm, {"INCM_CODE0", "INCM_CODE1", "LOSN"}, {"5", "6", place}))
                return Error(kDuplicate);
            // A format 2 item at the same place, of any person, leaves no cost to deduct for
            // format 6.
            if (f == 6 && Exists(dm, {"INCM_CODE0", "INCM_CODE1", "LOSN"}, {"5", "2", place})) {
                zeroCost(result);
                ask = false;
            }
        }
    } else {
        // An update that did not enter format 6 needs neither the search nor the question, so
        // unchanged rentals can be stored without being asked about again.
        if (!RentFormatSwitched)
            return result;
        // In an update only a format 2 item of the same person at this place zeroes the cost,
        // which is narrower than the search for a new item.
        if (!place.empty() && Exists(dm, {"INCM_CODE0", "INCM_CODE1", "IDN", "LOSN"}, {"5", "2", idn, place})) {
            zeroCost(result);
            ask = false;
        }
    }
    if (ask) {
        TIncomCheckResult asked = AskRentalCost(cost, v.revenue);
        if (asked.hasError) {
            asked.costToZero = result.costToZero;
            return asked;
        }
    }
    return result;
}

} // namespace

TIncomCheckResult CheckIncomPage(TdmZVRMain& dm, const TIncomCheckValues& v,
                                 const std::function<void()>& warnTooMany) {
    // Runs the whole check before an item is stored. Some steps show hints or questions and others
    // refuse, so the order decides what the user sees. The captions are taken from the layout so
    // that messages name the fields as the page shows them.
    const std::string& personCaption = v.editors[ieIDN].caption;
    const std::string& incomeCaption = v.editors[ieINCM_AMT].caption;
    // 1. A person.
    if (Trim(v.personText).empty())
        return Error("請輸入「" + personCaption + "」!");
    // 2. The size of the income.
    if (Amount(v.income) > Units(100000000) &&
        !ShowMsgConfirm("「" + incomeCaption + "」欄位金額過大，請確認資料是否正確"))
        return Error("請重新輸入「" + incomeCaption + "」!");
    // 3. The code of the item.
    const char k = v.code ? IncomKindChar(v.code->kind) : '\0';
    // The code comes from the record, not from the typed texts. A record that stands for a kind
    // alone has an empty id and so gives format 0, which none of the format rules below match.
    const int f = v.code ? IncomFormatNo(v.code->id) : 0;
    // The warning is optional and does not affect the result; an empty function is skipped.
    if (warnTooMany)
        warnTooMany();
    // 4. Salaries.
    if (k == '1' && f == 1) {
        TIncomCheckResult salary = CheckSalaryWithholding(dm, v);
        if (salary.hasError)
            return salary;
    }
    // 5. By code.
    TIncomCheckResult result;
    // A working copy, because the rental check may turn the cost to "0" while the values passed in
    // stay constant.
    std::string cost = v.cost;
    const std::string idn = Trim(v.idn);
    if (k == '3' && (f == 19 || f == 20)) {
        // Only a new item is searched for; an item being updated would find itself.
        if (v.appending && Exists(dm, {"INCM_CODE0", "INCM_CODE1", "IDN", "BAN"},
                                  {"3", std::to_string(f), idn, Trim(v.ban)}))
            return Error(kDuplicate);
    } else if (k == '5' && f == 4) {
        // A place that already has an item of format 2 cannot have one of format 4. The person is
        // not compared, and updates are tested as well.
        if (Exists(dm, {"INCM_CODE0", "INCM_CODE1", "LOSN"}, {"5", "2", Trim(v.place)}))
            return Error("Error_Incom1");
    } else if (k == '9' && FormatInList(f, "54, 68, 78")) {
        ShowMsgInfo("Hint_Incom_NeedIncomDoc11");
    } else if (k == 'E' && f == 6) {
        // The refusal is only kept here and returned after step 6, so the document hint still
        // appears. A share that cannot be edited is not tested, as its text is not in use.
        if (v.shareEditable && Amount(v.sharePercent) > Units(100))
            result = Error("Error_Incom_Per");
    } else if (k == '5' && (f == 2 || f == 6)) {
        result = CheckRental(dm, v, f, cost);
        if (result.hasError)
            return result;
    }
    // 6. Document hints.
    if (v.editors[ieCOST].shown && Trim(cost) != "0") {
        const std::string hint = IncomDocumentHint(k, f);
        if (!hint.empty())
            ShowMsgInfo(hint);
    }
    if (result.hasError)
        return result;
    // 7. Withholding rates.
    const Currency base = BaseAmount(v);
    const Currency tax = Amount(v.whTax);
    if (k == '3' && FormatInList(f, "1, 3, 19")) {
        // Unlike CheckIncomWithheldTax, this applies to small dividends too. It is put off while
        // the tax editor has the focus.
        if (AboveDividendShare(base, tax) && !v.whTaxFocused) {
            TIncomCheckResult error = Error("Error_Incom_WH_TAX5");
            // The flag goes along with the refusal, since the user has already been told that the
            // cost becomes zero.
            error.costToZero = result.costToZero;
            return error;
        }
        return result;
    }
    // Here the rate is the normal one and going above it is only questioned, whereas
    // CheckIncomWithheldTax refuses a tax above the limit. Amounts below 100 are passed over.
    if (base >= Units(100) && !v.whTaxFocused) {
        std::optional<int> rate;
        // A person without a national ID gets 20 per cent whatever the code record says. Otherwise
        // the record's rate is used, and without one there is no comparison.
        if (NoNationalID(idn))
            rate = 20;
        else if (v.code && v.code->Withhold() > 0)
            rate = v.code->Withhold();
        // With base 50,000 and a rate of 10, a tax of 5,000 passes silently and 5,001 brings the
        // question. Declining it cancels the action.
        if (rate && tax > Percent(base, *rate) &&
            !ShowMsgWarningConfirm(RateKey(v, "Warning_Incom_WH_TAX3", "Warning_Incom_WH_TAX4"),
                                   {*rate == 20 && NoNationalID(idn) ? std::string("20") : LimitText(*rate)})) {
            TIncomCheckResult error = Error("作業取消");
            error.costToZero = result.costToZero;
            return error;
        }
    }
    return result;
}

// ---- the record actions ----

bool IsHouseSaleCode(char kind, int format) {
    // These are the codes that offer the repurchase check box. Format 46 of kind '9' is left out
    // on purpose of the list, between the ranges 24..45 and 47..89.
    return (kind == '9' && FormatInList(format, "1, 5, 17, 18, 24..45, 47..89")) || (kind == 'E' && format == 6);
}

// Derives the number of the linked service item from that of the drug item: "7" becomes "9007" and
// "123" becomes "9123". From four digits on, the first is dropped and the next three are used, so
// "1234" becomes "9234", the same as for "234".
std::string IncomServiceSeqno(std::string_view seqno) {
    const std::string number = Trim(seqno);
    return "9" + (number.size() < 4 ? PadLeft(number, 3, '0') : number.substr(1, 3));
}

// Finds the first free number after `last`. For a drug item the derived service number must be
// free as well: with last 6 and "9007" already held, 7 is passed over and 8 is tried with "9008".
int NextIncomSeqno(TMemoryParsing& incom, int last, bool drugItem) {
    auto held = [&incom](const std::string& seqno) { return KeyExists(incom, {"Seqno"}, {seqno}); };
    int seqno = last + 1;
    while (held(std::to_string(seqno)) || (drugItem && held(IncomServiceSeqno(std::to_string(seqno)))))
        ++seqno;
    return seqno;
}

// On success the found item becomes the current record, which the deletion below depends on.
bool LocateIncomItem(TMemoryParsing& incom, std::string_view kind, std::string_view format, std::string_view seqno) {
    return incom.Locate({"INCM_CODE0", "INCM_CODE1", "Seqno"}, {Trim(kind), Trim(format), Trim(seqno)}, true);
}

bool DeleteIncomItem(TMemoryParsing& incom, std::string_view kind, std::string_view format, std::string_view seqno) {
    // Without this test a failed search would leave another item current, and that one would be
    // deleted.
    if (!LocateIncomItem(incom, kind, format, seqno))
        return false;
    incom.Delete();
    return true;
}

namespace {

// Writes the record that `fill` fills in an append or edit already started;
// a failure drops it, never stores it half-written.
template <class Fill> void PostFilled(TMemoryParsing& set, Fill fill) {
    // Posting is inside the try block too, so a refused post is cancelled like a failed fill. The
    // exception goes on to the caller, who must not treat the record as stored.
    try {
        fill();
        set.Post();
    } catch (...) {
        set.Cancel();
        throw;
    }
}

} // namespace

// Adds the (7, 73) item that goes with a drug item. The `income` passed in becomes its revenue,
// and the cost comes from the rate in the code table. The number is expected to be free, which
// NextIncomSeqno provides for when it is told of a drug item.
void AppendServiceItem(TdmZVRMain& dm, const TServiceItemSource& source, Currency income, std::string_view seqno) {
    const std::string rateText = Trim(LookupField(dm.mpCodeIncom1, {"KIND", "ID"}, {"7", "73"}, "COST"));
    const Currency rate = Amount(rateText);
    // Rounded up like the cost of a typed item: 1,001 at a rate of 20 gives 200.2, so the cost is
    // 201 and the income 800.
    const Currency cost = CeilCurr(MulDiv(income, rate, Units(100)));
    TMemoryParsing& incom = dm.mpIncom;
    incom.Append();
    PostFilled(incom, [&] {
        PutText(incom, "INCM_CODE0", "7");
        PutText(incom, "INCM_CODE1", "73");
        PutText(incom, "IDN", source.idn);
        PutText(incom, "LOSN", source.losn);
        PutText(incom, "BAN", source.ban);
        PutText(incom, "RANK", source.rank);
        PutAmount(incom, "RVNU_AMT", income);
        PutAmount(incom, "COST", cost);
        PutAmount(incom, "INCM_AMT", income - cost);
        PutAmount(incom, "WH_TAX", Currency());
        PutText(incom, "DocCost", std::to_string(rate.Units()));
        PutText(incom, "Seqno", Trim(seqno));
    });
}

// Packs a repurchase record into the text form the dialog works with. The values are given by
// position, so their order must stay that of the fields DecodeRebuyData returns.
std::string RebuyDataOfRehouse(const TMemoryParsing& rehouse, std::string_view seqno) {
    return EncodeRebuyData({TrimmedField(rehouse, "REBUY_YR"), TrimmedField(rehouse, "REBUY_PRICE"),
                            TrimmedField(rehouse, "REBUY_LOSN"), TrimmedField(rehouse, "SALE_PRICE"),
                            TrimmedField(rehouse, "SALE_ADDR"), TrimmedField(rehouse, "SALE_LOS"),
                            TrimmedField(rehouse, "SALE_YR"), Trim(seqno)});
}

// Writes the repurchase text back to its record, one for each item number. An existing record is
// edited and otherwise a new one appended, so storing the same item again does not add a second
// record.
void StoreRehouseRecord(TMemoryParsing& rehouse, std::string_view rebuyData, std::string_view imcomSeqno) {
    const TRebuyFields f = DecodeRebuyData(rebuyData);
    if (LocateRehouseRecord(rehouse, imcomSeqno))
        rehouse.Edit();
    else
        rehouse.Append();
    PostFilled(rehouse, [&] {
        PutText(rehouse, "REBUY_YR", f.rebuyDate);
        PutAmount(rehouse, "REBUY_PRICE", Amount(f.rebuyPrice));
        PutText(rehouse, "REBUY_LOSN", f.rebuyLosn);
        PutAmount(rehouse, "SALE_PRICE", Amount(f.salePrice));
        PutText(rehouse, "SALE_ADDR", f.saleAddr);
        PutText(rehouse, "SALE_LOS", f.saleLos);
        PutText(rehouse, "SALE_YR", f.saleDate);
        // Written in both cases, since a new record needs it to be found by the next
        // LocateRehouseRecord.
        PutText(rehouse, "ImcomSeqno", Trim(imcomSeqno));
    });
}
