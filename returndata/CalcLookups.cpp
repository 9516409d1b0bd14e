/*
 * Answers look-ups on the record sets of the data module passed in, and exchanges taxpayer and
 * spouse there. Results come from placing a record set on a record and reading that record's
 * fields, so several calls leave a set on a different record. The two day counts draw their
 * periods from one shared collector and differ in how they treat overlaps. The office search
 * builds a code from the village record and hands it to the unit look-up as a padded filing
 * number. The exchange also writes login state outside the data module, and posts the basic record
 * before the persons list is rebuilt.
 */
#include "returndata/CalcLookups.h"

#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "returndata/CalcPersons.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct TMainlandCodes {
    const char* kind;
    int formats[2];
};

// Each kind accepts two formats; a kind with a single format repeats it, as "1" does with 7 and 7.
constexpr TMainlandCodes kMainlandCodes[] = {
    {"1", {7, 7}}, {"2", {90, 91}}, {"3", {51, 52}}, {"5", {91, 92}}, {"6", {3, 3}}, {"7", {87, 88}},
    {"A", {3, 4}}, {"B", {2, 2}},   {"C", {91, 92}}, {"D", {91, 92}}, {"E", {7, 8}}, {"F", {81, 82}},
};

// Returns an owned string, so the argument may be a temporary such as a field text.
std::string TrimmedText(std::string_view text) { return std::string(TrimSpaces(text)); }

constexpr int kLoanKind = 6;
constexpr int kRentKind = 7;

// A period of a rent or loan-interest item as its two date texts.
struct TPeriod {
    std::string start;
    std::string end;
};

// The periods of the deduction items of one kind, the edited one in its
// place, a new one at the end; only those whose both dates are valid.
std::vector<TPeriod> DeductionPeriods(TdmZVRMain& dm, int kind, std::string_view start, std::string_view end,
                                      int index) {
    TMemoryParsing& deduct = dm.mpDeduct;
    std::vector<TPeriod> periods;
    {
        TKeepRecNo keep(deduct);
        // `index` counts records of every kind in mpDeduct, not only those of the wanted kind. If
        // it names an item of another kind, the given dates are ignored, because the kind test
        // comes first.
        for (int i = 0; i < deduct.GetRecordCount(); ++i) {
            deduct.MoveTo(i);
            if (FieldInteger(deduct, "DED_TP") != kind)
                continue;
            TPeriod period{FieldText(deduct, "RENTSDATE"), FieldText(deduct, "RENTEDATE")};
            // The replacement happens before the date check, so an edited item with an invalid
            // date drops out completely and its stored dates are not counted instead.
            if (index != -1 && index == i)
                period = {std::string(start), std::string(end)};
            if (IsValidROCDate(period.start) && IsValidROCDate(period.end))
                periods.push_back(std::move(period));
        }
    }
    // The new period is checked like the stored ones: a date text that is
    // no date would otherwise stand for today.
    if (index == -1 && IsValidROCDate(start) && IsValidROCDate(end))
        periods.push_back({std::string(start), std::string(end)});
    return periods;
}

// The fallback 0 only keeps the result defined: the texts passed in come from DeductionPeriods,
// which has already dropped invalid dates.
TDateTime PeriodDate(const std::string& text) { return DateTextToDate(text).value_or(0); }

// Whole days between the two dates, counted positive, plus the last day.
int DaysCovered(TDateTime start, TDateTime end) {
    // Both end days count: a period from the 1st to the 31st of a month gives 30 + 1 = 31, and one
    // that starts and ends on the same day gives 1. Rounding absorbs any small fraction in the
    // date difference.
    return static_cast<int>(std::lround(std::fabs(end - start))) + 1;
}

} // namespace

// The three codes are the search key and also the output, so they are overwritten only after the
// record is found. Without a match they keep their values.
void MapIncomeCode(TdmZVRMain& dm, std::string& incomeClass, std::string& format, std::string& number) {
    TMemoryParsing& table = dm.mpCodeIncomTns;
    if (!table.Locate({"SrcINCM_CN", "SrcINCM_FMT", "SrcINCM_NO"}, {incomeClass, format, number}, true))
        return;
    incomeClass = FieldText(table, "INCM_CN");
    format = FieldText(table, "INCM_FMT");
    number = FieldText(table, "INCM_NO");
}

bool IsMainlandIncome(std::string_view kind, int format) {
    // The first entry of the kind decides. Kind "2" accepts 90 and 91 but not 92, and a kind that
    // is not in the table, such as "4", is never mainland income.
    for (const TMainlandCodes& codes : kMainlandCodes)
        if (kind == codes.kind)
            return format == codes.formats[0] || format == codes.formats[1];
    return false;
}

// The taxpayer is tested before the spouse and both before the dependants, so mpDepnt is searched
// only when neither ID matches.
std::string GetPersonRank(TdmZVRMain& dm, std::string_view id) {
    if (id == FieldText(dm.mpBasic, "IDN"))
        return "1";
    if (id == FieldText(dm.mpBasic, "SPOUS_IDN"))
        return "2";
    if (!dm.mpDepnt.Locate({"IDN"}, {std::string(id)}, true))
        return "";
    const std::string title = FieldText(dm.mpDepnt, "TITLE");
    // Only the first character of the title counts. An empty title becomes the null character and
    // so ends in the default branch, with no rank.
    switch (title.empty() ? '\0' : title.front()) {
    case '9':
        return "2";
    case '1':
    case '5':
        return "3";
    case '3':
    case '7':
    case 'C':
        return "4";
    case '2':
    case '6':
        return "5";
    case '4':
    case '8':
        return "6";
    case '0':
        return "7";
    default:
        return "";
    }
}

void UpdateIncomeRanks(TdmZVRMain& dm) {
    TMemoryParsing& incom = dm.mpIncom;
    const int saved = incom.GetRecNo();
    // RANK leads the sort key, so each post would move its record and a
    // walk by record number would skip records: the key waits until every
    // rank is written.
    const std::string sortFields = incom.GetSortFields();
    incom.SetSortFields("");
    try {
        for (int i = 0; i < incom.GetRecordCount(); ++i) {
            incom.MoveTo(i);
            // The rank search may move mpDepnt but not mpIncom, so the record chosen by MoveTo is
            // still the one edited below.
            const std::string rank = GetPersonRank(dm, FieldText(incom, "IDN"));
            incom.Edit();
            PutText(incom, "RANK", rank);
            incom.Post();
        }
    } catch (...) {
        // A failure must put the key back too, or the income records would stay without their sort
        // order for later callers.
        incom.SetSortFields(sortFields);
        throw;
    }
    incom.SetSortFields(sortFields);
    incom.MoveTo(saved);
}

int CountRentDays(TdmZVRMain& dm, std::string_view start, std::string_view end, int index) {
    std::vector<TPeriod> periods = DeductionPeriods(dm, kRentKind, start, end, index);
    std::vector<std::string> entries;
    for (const TPeriod& period : periods)
        entries.push_back(period.start + "_" + period.end);
    // Start and end are joined so that one text sort orders by start, then by end. The merge below
    // relies on this text order being date order.
    std::sort(entries.begin(), entries.end());
    std::vector<TPeriod> sorted;
    for (const std::string& entry : entries) {
        size_t bar = entry.find('_');
        sorted.push_back({entry.substr(0, bar), entry.substr(bar + 1)});
    }
    std::vector<bool> merged(sorted.size(), false);
    int days = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (merged[i])
            continue;
        merged[i] = true;
        const TDateTime periodStart = PeriodDate(sorted[i].start);
        TDateTime periodEnd = PeriodDate(sorted[i].end);
        // One forward pass is enough because starts ascend: the period's start stays fixed and
        // only its end grows. For days 1-10, 5-20 and 18-25 of a month the end moves from 10 to 20
        // to 25, giving 25 days. The third period joins only through the second.
        for (size_t j = i + 1; j < sorted.size(); ++j) {
            if (merged[j])
                continue;
            const TDateTime otherStart = PeriodDate(sorted[j].start);
            const TDateTime otherEnd = PeriodDate(sorted[j].end);
            if (DateRangesOverlap(periodStart, periodEnd, otherStart, otherEnd)) {
                merged[j] = true;
                periodEnd = std::max(periodEnd, otherEnd);
            }
        }
        days += DaysCovered(periodStart, periodEnd);
    }
    return days;
}

// Shared days count once per period: 1-31 January with 15 January-14 February gives 31 + 31 = 62,
// where CountRentDays would give 45.
int CountLoanDays(TdmZVRMain& dm, std::string_view start, std::string_view end, int index) {
    int days = 0;
    for (const TPeriod& period : DeductionPeriods(dm, kLoanKind, start, end, index))
        days += DaysCovered(PeriodDate(period.start), PeriodDate(period.end));
    return days;
}

bool HasRehouseSaleYear(TdmZVRMain& dm, std::string_view year) {
    bool found = false;
    for (int i = 0; i < dm.mpRehouse.GetRecordCount(); ++i) {
        dm.mpRehouse.MoveTo(i);
        // The comparison needs exactly three characters in `year`: a SALE_YR beginning "099"
        // matches "099" but not "99".
        if (std::string_view(FieldText(dm.mpRehouse, "SALE_YR")).substr(0, 3) == year)
            found = true;
    }
    return found;
}

TUnitArray GetTaxUnit(TdmZVRMain& dm, std::string_view filingNumber) {
    TMemoryParsing& units = dm.mpTaxUnit;
    TUnitArray unit;
    try {
        dm.LoadCodeTable(units);
        // A number of six characters or fewer gives an empty key instead of an out-of-range
        // substr.
        const std::string key(filingNumber.size() > 6 ? filingNumber.substr(6, 3) : std::string_view());
        if (units.Locate({"UnitID"}, {key}, true))
            unit = {FieldText(units, "UnitName"), FieldText(units, "Zip"), FieldText(units, "Addr"),
                    FieldText(units, "Tel")};
    } catch (...) {
        // The table is closed on failure as well, so an exception does not leave it loaded.
        units.Close();
        throw;
    }
    units.Close();
    return unit;
}

TTaxOffice FindTaxOffice(TdmZVRMain& dm, std::string_view county, std::string_view town,
                         std::string_view village, bool withAtm) {
    TTaxOffice office;
    const std::string hsn = TrimmedText(county), townCode = TrimmedText(town), vill = TrimmedText(village);
    TMemoryParsing& villages = dm.mpCodeAddr2;
    // An empty county skips the village search, leaving ORG and CTRL empty.
    if (!hsn.empty() && villages.Locate({"KIND1", "KIND2", "ID"}, {hsn, townCode, vill}, true)) {
        office.org = TrimmedText(villages.GetFieldAsString("ORG"));
        office.ctrl = TrimmedText(villages.GetFieldAsString("CTRL"));
    }
    office.code = hsn + office.org;
    if (withAtm) {
        const std::string townKey = hsn == "A" || hsn == "E" ? std::string("00") : townCode;
        office.atm = TrimmedText(
            LookupField(dm.mpATM, {"HSN_CD", "DST_CD", "TOWN_CD"}, {hsn, office.org, townKey}, "ATM"));
    }
    // Six zeros move the office code to the position GetTaxUnit reads: "A" with ORG "05" becomes
    // "000000A05", and the key is "A05".
    office.unit = GetTaxUnit(dm, "000000" + office.code);
    office.label = office.unit[0];
    // With code "A05" and CTRL "7" the label ends in "(A057)". A blank office name gets no suffix.
    if (!TrimmedText(office.unit[0]).empty())
        office.label = TrimmedText(office.unit[0]) + "(" + office.code + office.ctrl + ")";
    return office;
}

namespace {

constexpr std::pair<const char*, const char*> kSwappedFields[] = {
    {"TAX_PAYER", "SPOUS"},  {"IDN", "SPOUS_IDN"},           {"BIRTH", "SPOUS_BIRTH"},
    {"NMCODE", "SPOUSCODE"}, {"PAYER_DISAB", "SPOUS_DISAB"}, {"PAYER_DISAB_DNLD", "SPOUS_DISAB_DNLD"},
};

constexpr const char* kAddressAndPhoneFields[] = {
    "HSN",       "TOWN",     "VILL",      "LIN",           "ADDR",   "ADDRCODE", "COMU_HSN", "COMU_TOWN",
    "COMU_VILL", "COMU_LIN", "COMU_ADDR", "COMU_ADDRCODE", "TEL_D1", "TEL_D2",   "TEL_D3",   "TEL_N",
};

constexpr const char* kAccountFields[] = {"IDN", "BANK_TP", "BANK", "ACCT_NO", "ACCT_TP"};

void SwapInBasicRecord(TMemoryParsing& basic) {
    for (auto [payer, spouse] : kSwappedFields) {
        // The payer's text is saved first because the next line overwrites it.
        const std::string payerText = FieldText(basic, payer);
        PutText(basic, payer, FieldText(basic, spouse));
        PutText(basic, spouse, payerText);
    }
    // These reads must follow the loop, since only then do TAX_PAYER and IDN hold the former
    // spouse's values.
    LoginTaxpayerName = FieldText(basic, "TAX_PAYER");
    LoginHouseholdIDN = FieldText(basic, "IDN");
    TaxpayerNameCode.clear();
    for (const char* field : kAddressAndPhoneFields)
        PutText(basic, field, "");
}

} // namespace

void SwapPayerAndSpouse(TdmZVRMain& dm) {
    TMemoryParsing& basic = dm.mpBasic;
    {
        TRecordEdit edit(basic);
        try {
            SwapInBasicRecord(basic);
        } catch (...) {
            // If the exchange fails midway, the fields written so far are still posted and the
            // persons list is rebuilt before the error goes on to the caller.
            edit.Post();
            BuildAllPersons(dm);
            throw;
        }
        edit.Post();
    }
    BuildAllPersons(dm);
    HouseholdChecked = false;
    HouseholdNo.clear();
    TRecordEdit account(dm.mpTmpUpload);
    for (const char* field : kAccountFields)
        PutText(dm.mpTmpUpload, field, "");
    account.Post();
}
