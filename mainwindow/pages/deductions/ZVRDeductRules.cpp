/*
 * Decides what the editor of a deduction item shows and demands for each type, which persons it
 * offers and whether a record may be saved. The checks of single fields run during typing, so they
 * read the stored items through TRecordRows without moving mpDeduct. CheckDeductRecord judges the
 * whole entry at saving. There loan interest (type 6) and rent (type 7) are tied together: their
 * periods are compared with the stored ones and their days share one yearly limit. Errors travel
 * as text that is either a message key or the literal message.
 */
#include "mainwindow/pages/deductions/ZVRDeductRules.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/IdentityChecks.h"
#include "helpers/TaxYear.h"
#include "helpers/ZVRLib.h"
#include "mainwindow/ZVRMainPersons.h"
#include "returndata/CalcLookups.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcSums.h"
#include "returndata/RecordRows.h"
#include "returndata/ZVRDataModule.h"

#include <QString>

#include <algorithm>

namespace {

// Compared as text with the first three characters of a date, so it has to keep the three-digit
// form of the year.
const std::string kYear = std::to_string(TaxYear);

bool IsOneOfTypes(int type, std::initializer_list<int> types) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

bool IsDonationInKind(int type) { return IsOneOfTypes(type, {14, 15, 16}); }

std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }

// The duplicate keys of the types that take one record per person.
std::optional<std::string> DuplicateKey(int type) {
    // These five types are the ones the duplicate checks name in their own lists. Callers
    // dereference the result, so a type added to one of those lists needs a key here first.
    switch (type) {
    case 4:
        return "Error_Deduct_DED_TP2";
    case 1:
        return "Error_Deduct_DED_TP4";
    case 2:
        return "Error_Deduct_DED_TP6";
    case 3:
        return "Error_Deduct_DED_TP8";
    case 17:
        return "Error_Deduct_DED_TP9";
    default:
        return std::nullopt;
    }
}

int TypeOf(std::string_view text) { return TextToIntDef0(text); }

// The error may be a message key or a finished sentence; focus asks for the cursor to go back to
// the field.
TCheckOutcome Failed(std::string error, bool focus = false) { return {true, std::move(error), focus}; }

bool IsSevenDigitDate(std::string_view text) { return text.size() == 7 && IsValidROCDate(text); }

// Expects a date already accepted by IsSevenDigitDate. With a tax year of 113, "1130505" is inside
// and "1120505" is not.
bool InTaxYear(std::string_view date) { return date.substr(0, 3) == kYear; }

struct TStoredPeriod {
    int recNo;
    TDateTime start, end;
};

// The stored periods of one type with readable dates, except the record
// under edit. Read without moving the set, so that no panel reloads.
std::vector<TStoredPeriod> StoredPeriods(TMemoryParsing& deduct, int type, int except) {
    const TRecordRows rows = TRecordRows::ReadQuietly(deduct, {"DED_TP", "RENTSDATE", "RENTEDATE"});
    std::vector<TStoredPeriod> periods;
    for (size_t i = 0; i < rows.Count(); ++i) {
        // The row index serves as the record number here. On an append `except` is negative and
        // matches no row, so every record of the type is considered.
        if (static_cast<int>(i) == except || TextToIntDef0(rows.Trimmed(i, 0)) != type)
            continue;
        auto start = DateTextToDate(rows.Trimmed(i, 1));
        auto end = DateTextToDate(rows.Trimmed(i, 2));
        // A stored record with an unreadable date is left out rather than reported, so it cannot
        // block the saving of another one.
        if (start && end)
            periods.push_back({static_cast<int>(i), *start, *end});
    }
    return periods;
}

bool AnyOverlap(const std::vector<TStoredPeriod>& periods, TDateTime start, TDateTime end) {
    return std::any_of(periods.begin(), periods.end(),
                       [&](const TStoredPeriod& p) { return DateRangesOverlap(p.start, p.end, start, end); });
}

// The type stored in the record under edit, 0 on append.
int StoredType(TMemoryParsing& deduct, int recNo) {
    const TRecordRows rows = TRecordRows::ReadQuietly(deduct, {"DED_TP"});
    // 0 matches neither 6 nor 7, so DaysWithEdited then counts the edited period as an additional
    // one.
    if (recNo < 0 || static_cast<size_t>(recNo) >= rows.Count())
        return 0;
    return TextToIntDef0(rows.Trimmed(static_cast<size_t>(recNo), 0));
}

// Days of one kind with the edited period in place of the record under edit
// (when that record is of the kind) or besides the stored ones.
int DaysWithEdited(TdmZVRMain& dm, int kind, const TDeductEntry& entry, int editedRecNo, int storedType) {
    // The index tells the counters which stored record the edited period replaces. If a stored
    // loan item is being changed into rent, no rent record is replaced: the index is -1 and the
    // period counts on top of the stored rents.
    const int index = editedRecNo >= 0 && storedType == kind ? editedRecNo : -1;
    return kind == 7 ? CountRentDays(dm, entry.start, entry.end, index)
                     : CountLoanDays(dm, entry.start, entry.end, index);
}

// Days of one kind of the stored records, without the record under edit.
int StoredDays(TdmZVRMain& dm, int kind, int editedRecNo) {
    return kind == 7 ? CountRentDays(dm, "", "", editedRecNo) : CountLoanDays(dm, "", "", editedRecNo);
}

bool IsDependantOfTitle(TdmZVRMain& dm, std::string_view idn, std::initializer_list<const char*> titles) {
    const TRecordRows rows = TRecordRows::ReadQuietly(dm.mpDepnt, {"IDN", "TITLE"});
    // Goes on after a record with the right ID but another title, so a person entered more than
    // once matches if one of the entries has a listed title.
    for (size_t i = 0; i < rows.Count(); ++i) {
        if (rows.Trimmed(i, 0) != idn)
            continue;
        for (const char* t : titles)
            if (rows.Trimmed(i, 1) == t)
                return true;
    }
    return false;
}

} // namespace

// ---- layout ----

std::string LandNoExampleText() { return "請輸入民國年(三位),月,日，例：" + kYear + "0505"; }

// Starts from the defaults of TDeductLayout and sets what the type needs; a type without a branch
// below, such as 1, keeps the defaults. One land number field serves three purposes, told apart by
// landNoKind: tax number for rent, acquisition date for loan interest, amount for donations in
// kind. CheckLandNo has to follow the same division.
TDeductLayout DeductLayout(int type, bool loanData, bool insureData) {
    TDeductLayout l;
    l.ownerRequired = l.landlordIdRequired = l.landNoRequired = type == 6;
    l.landlordNameRequired = type == 7;
    l.addressRequired = type == 6 || type == 7;
    l.insureNoteShown = type == 3 && insureData;
    if (type == 7 || type == 6 || IsDonationInKind(type)) {
        l.panelRent = true;
        // Donations in kind use the same panel but have no period, so they also get no date
        // example.
        l.periodShown = type == 6 || type == 7;
        l.landNoExample = l.periodShown ? LandNoExampleText() : std::string();
    }
    if (type == 7) {
        l.nameCaption = "出租人姓名";
        l.nameEditShown = true;
        l.idShown = true;
        l.idCaption = "出租人身分證統一編號";
        l.addressShown = true;
        l.addressCaption = "承租房屋坐落地址";
        l.countyShown = true;
        // Rent shows the county boxes and so has a narrower address field; both forms end at the
        // same right edge, 358 + 211 = 569 here and 139 + 430 = 569 for loan interest.
        l.addressLeft = 358;
        l.addressWidth = 211;
        l.btnAddrShown = l.btnAddr2Shown = true;
        l.landNoCaption = "承租房屋稅籍編號";
        l.landNoKind = TLandNoKind::TaxNumber;
        l.periodCaption = "承租期間：自";
    } else if (type == 6) {
        l.nameCaption = "所有權人姓名";
        l.ownerListShown = true;
        l.addressShown = true;
        l.addressCaption = "房屋坐落地址";
        l.addressLeft = 139;
        l.addressWidth = 430;
        l.btnAddr2Shown = true;
        l.landNoCaption = "房屋取得日期";
        l.landNoKind = TLandNoKind::AcquisitionDate;
        l.landRegShown = true;
        // The button for picking a loan appears only when the caller reports that loan data
        // exists.
        l.debShown = loanData;
        l.periodCaption = "繳息期間：自";
    } else if (IsDonationInKind(type)) {
        l.nameCaption = "出售人姓名";
        l.nameEditShown = true;
        l.idShown = true;
        l.idCaption = "統一編號或身分證統一編號";
        l.landNoCaption = "金額";
        l.landNoKind = TLandNoKind::Amount;
        l.recipientShown = true;
    } else if (type == 4 || type == 5) {
        l.deductibleShown = true;
        // Types 4 and 5 both ask for a deductible amount beside the actual one, but the "not
        // proved" box belongs to type 4 alone.
        l.notProveShown = type == 4;
        l.deductibleNote = type == 4
                               ? "醫藥和生育費用，以給付與公立醫院、全民健康保險特約醫院及診所或經Vastel認定"
                                 "其會計紀錄完備正確的醫院為限，"
                                 "請以上方「實際發生金額」減除退費、受領保險給付及非屬醫療性質(例：醫學美容) "
                                 "部分後之餘額填列「可扣除金額」。"
                               : "如受有保險賠償或救濟金，請以上方之「實際發生金額」減除賠償或救濟金後之餘額"
                                 "填列「可扣除金額」";
    }
    return l;
}

std::string DeductTypeNote(int type) {
    switch (type) {
    case 4:
        return "請以個人全年合計數填入「實際發生金額」欄項 。";
    case 1:
        return "若有[對政府除土地外之捐贈、國防、勞軍、古蹟等(捐贈現金)]"
               "，請以個人全年合計數填入〔實際發生金額〕欄項。";
    case 2:
        return "若有[對機關或團體(現金捐贈)]，請以個人全年合計數填入〔實際發生金額〕欄項。";
    case 3:
        return "要保人與被保險人應在同一申報戶，同一人之人身保險費－非健保之保費，請合計一筆申報";
    case 14:
        return "若有[以土地對政府之捐贈]，且土地取得來源為買賣者，請填出售人資料";
    case 15:
    case 16:
        return "捐贈實物取得來源為買入者，請輸入下列欄位：";
    case 17:
        return "要保人與被保險人應在同一申報戶，同一人之人身保險費－健保之保費，請合計一筆申報";
    case 6:
        return "自用住宅購屋借款利息因僅以1屋為限，如有同一屋之不同繳息清單金額，請加總後予以登錄，惟不同房屋"
               "者，請勿併入計算";
    case 7:
        return "如符合同一課稅年度併同列自用住宅購屋借款利息列舉扣除要件，請注意各筆房屋租金支出之承租期間與"
               "各筆自用住宅購屋借款利息之繳息期間不得重複，並請按日換算房屋租金支出實際發生金額，以免重複扣"
               "除。";
    // A type without a note, such as 5, gives an empty text.
    default:
        return {};
    }
}

// ---- persons ----

namespace {

enum class TPersonRule { Insured, Everyone, Political };

// Turns a type into the rule for its person list; a type not named here offers everyone.
TPersonRule PersonRuleOf(int type) {
    if (IsOneOfTypes(type, {3, 17, 7}))
        return TPersonRule::Insured;
    if (IsOneOfTypes(type, {4, 1, 2}))
        return TPersonRule::Everyone;
    if (IsOneOfTypes(type, {8, 9, 11}))
        return TPersonRule::Political;
    return TPersonRule::Everyone;
}

bool PersonOffered(TPersonRule rule, std::string_view title, std::string_view idn, std::string_view yr) {
    switch (rule) {
    case TPersonRule::Insured: {
        // Titles 2, 4, 6 and 8 are missing on purpose of the rule: CheckDeductRecord refuses
        // dependants with these four when an insurance item is appended. Keep the two lists
        // complementary.
        static const std::vector<std::string> kTitles = {"0", "1", "3", "5", "7", "9", "A", "B", "C"};
        return IsOneOf(title, kTitles);
    }
    case TPersonRule::Political:
        // Foreign, resident-certificate and mainland ID formats are excluded, and the age must
        // exceed 20: 21 is offered, 20 is not.
        return !IsForeignIDNFormat(idn) && !IsARCFormat(idn) && !IsMainlandIDNFormat(idn) &&
               AgeFromROCYear(yr) > 20;
    default:
        return true;
    }
}

std::vector<TDeductPerson> PersonsBy(TdmZVRMain& dm, TPersonRule rule) {
    std::vector<TDeductPerson> persons;
    TMemoryParsing& all = dm.mpAllDepnts;
    // Moves mpAllDepnts itself and does not move it back, so callers must not count on its current
    // record afterwards.
    for (int i = 0; i < all.GetRecordCount(); ++i) {
        all.MoveTo(i);
        const std::string title = TrimmedField(all, "TITLE");
        const std::string idn = TrimmedField(all, "IDN");
        if (!PersonOffered(rule, title, idn, TrimmedField(all, "YR")))
            continue;
        const std::string name = FieldText(all, "NM");
        // The taxpayer and the spouse show the name codes of mpBasic, which
        // their titles A and B stand for.
        const std::u16string shown = PersonDisplayName(dm, idn, FieldText(all, "NMCODE"), name);
        // The display name is handed over as UTF-8, converted from UTF-16, while the name in the
        // middle keeps the bytes of the record.
        persons.push_back({idn, Trimmed(name), QString::fromStdU16String(shown).toStdString()});
    }
    return persons;
}

} // namespace

std::vector<TDeductPerson> DeductPersons(TdmZVRMain& dm, int type) {
    return PersonsBy(dm, PersonRuleOf(type));
}

// ---- field checks ----

bool DeductRecordExists(TdmZVRMain& dm, int type, std::string_view idn, int except) {
    // Read without moving the set: a field check runs while the editors hold
    // what the user typed, and a move would reload them.
    const TRecordRows rows = TRecordRows::ReadQuietly(dm.mpDeduct, {"DED_TP", "IDN"});
    const std::string id = Trimmed(idn);
    // `except` lets the record under edit be passed over, so that it does not count as its own
    // duplicate.
    for (size_t i = 0; i < rows.Count(); ++i)
        if (static_cast<int>(i) != except && TextToIntDef0(rows.Trimmed(i, 0)) == type &&
            rows.Trimmed(i, 1) == id)
            return true;
    return false;
}

// Looks for a duplicate only when the type really changes; otherwise the stored record itself
// would be found. The flag periodCheck is set on each call, whether the check fails or not.
TCheckOutcome CheckDeductType(TdmZVRMain& dm, std::string_view oldType, std::string_view newType,
                              std::string_view idn, bool& periodCheck) {
    periodCheck = false;
    const int type = TypeOf(newType);
    TCheckOutcome outcome;
    // The person matters as much as the type: changing an item to type 4 fails only if this ID
    // already has a type 4 item.
    if (TypeOf(oldType) != type && IsOneOfTypes(type, {4, 1, 2, 3, 17}) && DeductRecordExists(dm, type, idn))
        outcome = Failed(*DuplicateKey(type));
    if (type == 6 || type == 7)
        periodCheck = true;
    return outcome;
}

// The counterpart of CheckDeductType for a changed person; an unchanged ID passes at once, as the
// record would otherwise meet itself.
TCheckOutcome CheckDeductPerson(TdmZVRMain& dm, int type, std::string_view oldIdn, std::string_view newIdn) {
    if (Trimmed(oldIdn) == Trimmed(newIdn) || !IsOneOfTypes(type, {3, 17, 4, 1, 2}))
        return {};
    if (!DeductRecordExists(dm, type, newIdn))
        return {};
    // Type 3 shows this notice in addition to the error returned below.
    if (type == 3)
        ShowMsgInfo("已有此筆資料，請勿重覆輸入!");
    return Failed(*DuplicateKey(type));
}

TCheckOutcome CheckLandlordIdn(int type, std::string_view value, bool recipient) {
    const std::string id = Trimmed(value);
    if (id.empty())
        return {};
    // A recipient or the seller of a donated object gets other messages than a landlord; the tests
    // are the same.
    const bool seller = recipient || IsDonationInKind(type);
    const char* formKey = seller ? "Error_Deduct_IDN3" : "Error_Deduct_IDN";
    const char* checkKey = seller ? "Error_Deduct_IDN4" : "Error_Deduct_IDN2";
    // It is enough to look like either a personal ID or a business number. A wrong format is
    // refused outright, with no question asked.
    if (!IsIDNFormat(id) && !IsBANFormat(id))
        return Failed(formKey, true);
    // A number of the right format that fails both validity checks is left to the user: confirming
    // the warning accepts it, declining sends the cursor back to the field.
    if (!IsValidIDN(id) && !IsValidBAN(id) && !ShowMsgWarningConfirm(checkKey))
        return Failed("請重新輸入", true);
    return {};
}

TCheckOutcome CheckLandlordName(std::string_view idn, std::string_view name) {
    // With the ID or the name still blank there is nothing to compare, so the two fields can be
    // filled in either order.
    if (Trimmed(idn).empty() || Trimmed(name).empty() || IsSampleIDNameOK(idn, name))
        return {};
    return Failed("此姓名與身分證統一編號不符，請重新輸入", true);
}

TCheckOutcome CheckLandNo(int type, std::string_view value) {
    const std::string text = Trimmed(value);
    if (type == 7) {
        // The tax number of a rented house may stay blank, whereas the acquisition date for type 6
        // below may not.
        if (text.empty())
            return {};
        if (text.size() < 12)
            return Failed("稅籍編號位數不足", true);
        if (!IsUpperLetter(text[0]))
            return Failed("稅籍編號錯誤", true);
        return {};
    }
    if (type == 6) {
        if (text.empty())
            return Failed("房屋取得日期不能為空白", true);
        if (text.size() <= 6)
            return Failed("房屋取得日期位數不足", true);
        if (!IsAllDigits(text))
            return Failed("日期格式應為數字", true);
        // The length and digit tests above make these cuts possible: "1130505" gives year 113,
        // month 5 and day 5, and the offset turns the year into a Western one for the calendar
        // check.
        const int year = TextToIntDef0(text.substr(0, 3));
        if (!IsValidYMD(year + ROCYearOffset, TextToIntDef0(text.substr(3, 2)),
                        TextToIntDef0(text.substr(5, 2))))
            return Failed("日期格式有誤", true);
        // Comparing the year is enough, because the limit is the last day of the tax year; an
        // earlier year is accepted.
        if (year > TaxYear)
            return Failed("房屋所有權取得日應為" + kYear + "年12月31日（含）之前", true);
        return {};
    }
    if (IsDonationInKind(type) && !IsAllDigits(text))
        return Failed("金額應為數字", true);
    return {};
}

std::string PeriodLabel(int type) { return type == 6 ? "繳息期間" : "承租期間"; }

// Checks one date as soon as it is entered. Whether start and end fit together is left to
// PeriodError, which sees both.
std::string PeriodDateError(int type, std::string_view date) {
    const std::string label = PeriodLabel(type);
    const std::string text = Trimmed(date);
    if (!IsSevenDigitDate(text))
        return GetMessageText("Error_DateFormat");
    if (!InTaxYear(text))
        return FormatMessageText("Error_DatePeriod", {label, kYear, label});
    return {};
}

// ---- whole-record check ----

namespace {

// Step 5: the period's dates; the error text or empty.
std::string PeriodError(int type, const std::string& start, const std::string& end) {
    const std::string label = PeriodLabel(type);
    if (start.empty() || end.empty())
        return label + "不可為空白";
    // Must stay ahead of the comparison below, which dereferences the converted dates without
    // testing them; CheckDeductRecord does the same after this function has returned no error.
    if (!IsSevenDigitDate(start) || !IsSevenDigitDate(end))
        return label + GetMessageText("Error_DateFormat");
    if (!InTaxYear(start) || !InTaxYear(end))
        return label + FormatMessageText("Error_DatePeriod", {label, kYear, label});
    // Equal dates pass, so a period of one day is allowed.
    if (*DateTextToDate(start) > *DateTextToDate(end))
        return label + "起日不可大於迄日";
    return {};
}

} // namespace

// Checks an entry before it is saved; a negative editedRecNo means an append. Some failures return
// at once, while others are only noted so that the remaining checks still run, and a later failure
// then replaces the noted text.
TDeductCheck CheckDeductRecord(TdmZVRMain& dm, const TDeductEntry& entry, int editedRecNo,
                               bool& periodCheck) {
    TDeductCheck check;
    // Records the failure and also returns a copy of the result, so it can be used with or without
    // `return`.
    auto fail = [&check](std::string error) {
        check.failed = true;
        check.error = std::move(error);
        return check;
    };
    TMemoryParsing& deduct = dm.mpDeduct;
    TKeepRecNo keep(deduct);
    const int type = entry.type;
    const bool append = editedRecNo < 0;
    // The period checks follow the type being saved, whatever ran before.
    periodCheck = type == 6 || type == 7;

    if (entry.deductibleShown && StrToAmount(entry.deductAmt) > StrToAmount(entry.amt))
        fail("〔可扣除金額〕不可大於〔實際發生金額〕");

    // These notices tell the user that downloaded data exists for the type; they set no error and
    // do not stop the saving.
    if (type == 4 && dm.mpMedici.GetRecordCount() > 0)
        ShowMsgInfo("Hint_Deduct_InfoS3_Download");
    else if (type == 5 && dm.mpDisast.GetRecordCount() > 0)
        ShowMsgInfo("Hint_Deduct_InfoS4_Download");
    else if (type == 1 && GetSUM(dm.mpDonate, {"DONATE_TP"}, "AMT", {"3"}) > Currency())
        ShowMsgInfo("Hint_Deduct_InfoS1_Download");

    if (!entry.personPicked)
        return fail("請輸入「姓名」!");
    if (type == 6 && !entry.ownerPicked)
        return fail("請輸入「所有權人姓名」!");

    if (type == 6 || type == 7) {
        const std::string start = Trimmed(entry.start);
        const std::string end = Trimmed(entry.end);
        if (std::string error = PeriodError(type, start, end); !error.empty())
            return fail(error);
        if (append || periodCheck) {
            const TDateTime from = *DateTextToDate(start);
            const TDateTime to = *DateTextToDate(end);
            // Loan interest may not overlap stored loan interest, and neither may rent. The record
            // under edit is excluded, so its old period does not collide with its new one.
            if (AnyOverlap(StoredPeriods(deduct, 6, editedRecNo), from, to))
                return fail(type == 6 ? "Error_Deduct_TP6_OVERLAP" : "Error_Deduct_TP7_OVERLAP");
            // Only loan interest is compared with the stored rents; two rents may cover the same
            // days as far as this test goes.
            if (type == 6 && AnyOverlap(StoredPeriods(deduct, 7, editedRecNo), from, to))
                return fail("Error_Deduct_TP7_OVERLAP");
        }
        // The type before the edit, which may differ from entry.type; it decides whether the
        // edited period replaces a stored one or is added.
        const int storedType = StoredType(deduct, editedRecNo);
        const int other = type == 6 ? 7 : 6;
        const int own = DaysWithEdited(dm, type, entry, editedRecNo, storedType);
        const int others = StoredDays(dm, other, editedRecNo);
        // Handed back before the limit is tested, so the caller has the number of days even when
        // the record is refused.
        check.days = own;
        // Both kinds share the days of one year. If the year has 366 days, 200 days of rent and
        // 166 of loan interest still pass, and one day more is refused.
        if (own + others > GetDaysOfYear()) {
            periodCheck = true;
            return fail(FormatMessageText("Error_Deduct_TP67_OVERDAY", {GetDaysOfYear()}));
        }
    }

    // On an edit these searches are skipped, since they do not exclude the record being edited; a
    // changed type or person is the business of CheckDeductType and CheckDeductPerson.
    if (append) {
        if (IsOneOfTypes(type, {4, 1, 2}) && DeductRecordExists(dm, type, entry.idn))
            fail(*DuplicateKey(type));
        if (type == 3 || type == 17) {
            if (IsDependantOfTitle(dm, Trimmed(entry.idn), {"2", "4", "6", "8"}))
                fail("Error_Deduct_DED_TP10");
            // Searched only if nothing has failed so far, so the message about the dependant's
            // title is not replaced by the one about a duplicate.
            if (!check.failed && DeductRecordExists(dm, type, entry.idn))
                fail(*DuplicateKey(type));
        }
    }

    // Comes last, so a missing amount takes precedence over the failures noted above without a
    // return.
    if (StrToAmount(entry.amt) <= Currency())
        fail("〔實際發生金額〕不可為０");
    return check;
}
