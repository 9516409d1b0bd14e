/*
 * Downloaded amounts are turned into itemised deductions and into marks and amounts of the
 * dependants and the basic record; ApplyDownloadedData runs the steps in order. For deductions,
 * the source records are added up or collected, the person's rows marked as downloaded are
 * deleted, and new rows are appended. The record sets of dm are shared state with one current
 * record each, and the helpers move them. IDs are therefore copied into strings before other
 * calls, and TKeepRecNo brings some sets back to their record.
 */
#include "returndata/DownloadMerge.h"

#include "helpers/ZVRLib.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcSums.h"
#include "returndata/ZVRDataModule.h"

#include <functional>
#include <optional>
#include <set>

namespace {

// The person's downloaded deduction of the type becomes the amount.
void ReplaceDownloadedDeduction(TdmZVRMain& dm, int type, std::string_view idn, Currency amount,
                                std::optional<Currency> deductAmount = std::nullopt) {
    // The old rows have to go first: the new row carries the same downloaded mark and would be
    // deleted with them.
    RemoveDeductions(dm, type, idn, true);
    AppendDownloadedDeduction(dm, type, idn, amount, deductAmount);
}

// Writes the texts into the current record of the set and posts it.
void MarkRecord(TMemoryParsing& set, std::initializer_list<std::pair<const char*, const char*>> marks) {
    set.Edit();
    try {
        for (const auto& [field, value] : marks)
            PutText(set, field, value);
    } catch (...) {
        // Posting on failure too takes the set out of edit mode; fields written before the failure
        // stay in the record.
        set.Post();
        throw;
    }
    set.Post();
}

bool HasRecordOf(TMemoryParsing& set, const std::string& idn) { return KeyExists(set, {"IDN"}, {idn}); }

// The taxpayer's ID, then the IDs of every other person of mpAllDepnts.
std::vector<std::string> PersonIDs(TdmZVRMain& dm) {
    dm.mpBasic.First();
    const std::string payer = TrimmedField(dm.mpBasic, "IDN");
    std::vector<std::string> ids{payer};
    TKeepRecNo keep(dm.mpAllDepnts);
    for (int i = 0; i < dm.mpAllDepnts.GetRecordCount(); ++i) {
        dm.mpAllDepnts.MoveTo(i);
        std::string id = TrimmedField(dm.mpAllDepnts, "IDN");
        // Records titled "A" are left out, and the taxpayer is not listed twice. Another ID that
        // occurs twice stays twice, which is harmless for the sums per person: the second
        // replacement puts the same amount back.
        if (TrimmedField(dm.mpAllDepnts, "TITLE") != "A" && id != payer)
            ids.push_back(id);
    }
    return ids;
}

// The school fees of a student over 16: the marks and the fee on the
// dependant, and the fee in the education total. The total grows by what
// this merge adds beyond the fee an earlier merge already put there.
void ApplySchoolFee(TdmZVRMain& dm, const std::string& idn) {
    TMemoryParsing& depnt = dm.mpDepnt;
    Currency fee = GetSUM(dm.mpEdu, {"IDN"}, "AMT", {idn});
    if (fee <= Currency())
        return;
    // This has to be read before the edit below overwrites DEP_EDU. With a total of 50000, an
    // earlier downloaded fee of 20000 and a new fee of 25000, the total becomes 55000; running
    // again with 25000 adds nothing.
    Currency earlier =
        TrimmedField(depnt, "EDU_DOWNLOAD") == "Y" ? FieldAmount(depnt, "DEP_EDU") : Currency();
    depnt.Edit();
    try {
        PutText(depnt, "SCHL", "Y");
        PutAmount(depnt, "DEP_EDU", fee);
        PutText(depnt, "EDU_DOWNLOAD", "Y");
    } catch (...) {
        depnt.Post();
        throw;
    }
    depnt.Post();
    TRecordEdit total(dm.mpDeductTotal);
    PutAmount(dm.mpDeductTotal, "EDU", FieldAmount(dm.mpDeductTotal, "EDU") + fee - earlier);
    total.Post();
}

void ApplyToDependants(TdmZVRMain& dm) {
    TMemoryParsing& depnt = dm.mpDepnt;
    for (int i = 0; i < depnt.GetRecordCount(); ++i) {
        depnt.MoveTo(i);
        const std::string idn = TrimmedField(depnt, "IDN");
        const std::string title = TrimmedField(depnt, "TITLE");
        // The limit is exclusive: a result of 17 qualifies, 16 does not.
        if (title == "3" && AgeFromROCYear(FieldText(depnt, "YR")) > 16)
            ApplySchoolFee(dm, idn);
        if (HasRecordOf(dm.mpDisabl, idn))
            MarkRecord(depnt, {{"DEP_DISAB", "Y"}, {"DISAB_DOWNLOAD", "Y"}});
        if (IsOneOf(title, {"0", "1", "3", "5", "7", "9", "C"})) {
            AddOwnDownloadedInsurance(dm, idn, "1");
            AddOwnDownloadedInsurance(dm, idn, "2");
        }
    }
}

void ApplyToPayerOrSpouse(TdmZVRMain& dm, const std::string& idn, const char* disabField,
                          const char* downloadField) {
    AddOwnDownloadedInsurance(dm, idn, "1");
    AddOwnDownloadedInsurance(dm, idn, "2");
    if (HasRecordOf(dm.mpDisabl, idn)) {
        // The marks go to the first record of mpBasic, the one the taxpayer's and spouse's IDs
        // were read from.
        dm.mpBasic.First();
        MarkRecord(dm.mpBasic, {{disabField, "Y"}, {downloadField, "Y"}});
    }
}

// One downloaded deduction per downloaded record; the persons of the
// records get theirs replaced.
void ApplyPerRecord(TdmZVRMain& dm, TMemoryParsing& source, const char* idnField, int type,
                    const std::function<bool(TMemoryParsing&)>& selected, bool withDeductAmount) {
    struct Item {
        std::string idn;
        Currency amount;
    };
    // Collecting, removing and appending are separate passes because a person can have several
    // records. With records of 300 and 500 for one ID, both become rows; removing just before each
    // append would delete the 300 again.
    std::vector<Item> items;
    std::set<std::string> persons;
    for (int i = 0; i < source.GetRecordCount(); ++i) {
        source.MoveTo(i);
        if (!selected(source))
            continue;
        items.push_back({TrimmedField(source, idnField), FieldAmount(source, "AMT")});
        persons.insert(items.back().idn);
    }
    for (const std::string& idn : persons)
        RemoveDeductions(dm, type, idn, true);
    for (const Item& item : items)
        AppendDownloadedDeduction(dm, type, item.idn, item.amount,
                                  withDeductAmount ? std::optional<Currency>(item.amount) : std::nullopt);
}

void ApplyMedical(TdmZVRMain& dm, const std::vector<std::string>& persons) {
    for (const std::string& idn : persons) {
        Currency sum = GetSUM(dm.mpMedici, {"IDN"}, "AMT", {idn});
        // The sum is also written as DEDUCT_AMT, which the donation and insurance rows leave
        // unset.
        if (sum > Currency())
            ReplaceDownloadedDeduction(dm, MedicalType, idn, sum, sum);
    }
}

// Gives one row per person with the sum of the donation type, whereas type "4" goes through
// ApplyPerRecord and keeps a row for each donation.
void ApplyDonationSums(TdmZVRMain& dm, const std::vector<std::string>& persons, const char* donateType,
                       int dedType) {
    for (const std::string& idn : persons) {
        Currency sum = GetSUM(dm.mpDonate, {"DONATE_IDN", "DONATE_TP"}, "AMT", {idn, donateType});
        if (sum > Currency())
            ReplaceDownloadedDeduction(dm, dedType, idn, sum);
    }
}

// Any kind other than "1" ends up as type 3, so callers have to pass "1" or "2".
int DeductionTypeOfInsuranceKind(std::string_view kind) {
    return kind == "1" ? InsuranceType : HealthInsuranceType;
}

// A holder of the household: a dependant (looked up in mpDepnt, which moves
// to the record found), the taxpayer or the spouse.
bool IsHouseholdHolder(TdmZVRMain& dm, const std::string& holder) {
    if (dm.mpDepnt.Locate({"IDN"}, {holder}, true))
        return true;
    dm.mpBasic.First();
    return holder == TrimmedField(dm.mpBasic, "IDN") || holder == TrimmedField(dm.mpBasic, "SPOUS_IDN");
}

// idn is the insured person, while the holder only decides whether a premium counts. Premiums of
// 1200 and 800 held within the household and 500 held by an outsider give one row of 2000. The
// holder test runs for every record and can move mpDepnt even when no premium matches.
void AddInsurance(TdmZVRMain& dm, TMemoryParsing& insure, std::string_view idn, std::string_view kind) {
    Currency sum;
    for (int i = 0; i < insure.GetRecordCount(); ++i) {
        insure.MoveTo(i);
        if (!IsHouseholdHolder(dm, TrimmedField(insure, "Holder_IDN")))
            continue;
        if (TrimmedField(insure, "IDN") != idn || TrimmedField(insure, "INSURE_TP") != kind)
            continue;
        sum += FieldAmount(insure, "AMT");
    }
    if (sum > Currency())
        ReplaceDownloadedDeduction(dm, DeductionTypeOfInsuranceKind(kind), idn, sum);
}

} // namespace

void RemoveDeductions(TdmZVRMain& dm, int type, std::string_view idn, bool downloadedOnly) {
    TMemoryParsing& deduct = dm.mpDeduct;
    int i = 0;
    while (i < deduct.GetRecordCount()) {
        deduct.MoveTo(i);
        // The type is compared as a number, so the unpadded text that AppendDownloadedDeduction
        // writes, such as "3", matches.
        if (FieldInteger(deduct, "DED_TP") == type && TrimmedField(deduct, "IDN") == idn &&
            (!downloadedOnly || TrimmedField(deduct, "ISDOWNLOAD") == "Y"))
            deduct.Delete();
        else
            ++i;
    }
}

void AppendDownloadedDeduction(TdmZVRMain& dm, int type, std::string_view idn, Currency amount,
                               std::optional<Currency> deductAmount) {
    TMemoryParsing& deduct = dm.mpDeduct;
    deduct.Append();
    try {
        PutText(deduct, "DED_TP", std::to_string(type));
        PutText(deduct, "IDN", idn);
        PutAmount(deduct, "AMT", amount);
        if (deductAmount)
            PutAmount(deduct, "DEDUCT_AMT", *deductAmount);
        PutText(deduct, "ISDOWNLOAD", "Y");
    } catch (...) {
        deduct.Post();
        throw;
    }
    deduct.Post();
}

void ApplyDownloadedData(TdmZVRMain& dm) {
    ApplyToDependants(dm);

    dm.mpBasic.First();
    const std::string payer = TrimmedField(dm.mpBasic, "IDN");
    const std::string spouse = TrimmedField(dm.mpBasic, "SPOUS_IDN");
    ApplyToPayerOrSpouse(dm, payer, "PAYER_DISAB", "PAYER_DISAB_DNLD");
    // Without a spouse the ID is empty, and the lookups would search for records with an empty ID.
    if (!spouse.empty())
        ApplyToPayerOrSpouse(dm, spouse, "SPOUS_DISAB", "SPOUS_DISAB_DNLD");

    ApplyPerRecord(
        dm, dm.mpDisast, "IDN", DisasterType, [](TMemoryParsing&) { return true; }, true);
    const std::vector<std::string> persons = PersonIDs(dm);
    ApplyMedical(dm, persons);
    ApplyPerRecord(
        dm, dm.mpDonate, "DONATE_IDN", CharityDonationType,
        [](TMemoryParsing& donate) { return TrimmedField(donate, "DONATE_TP") == "4"; }, false);
    ApplyDonationSums(dm, persons, "3", PoliticalDonationType);
    ApplyDonationSums(dm, persons, "9", GovernmentDonationType);
}

void AddDownloadedInsurance(TdmZVRMain& dm, std::string_view idn, std::string_view kind) {
    AddInsurance(dm, dm.mpInsure1, idn, kind);
}

void AddOwnDownloadedInsurance(TdmZVRMain& dm, std::string_view idn, std::string_view kind) {
    // The holder lookup moves mpDepnt; its record is restored when this goes out of scope, also
    // after an exception.
    TKeepRecNo keep(dm.mpDepnt);
    AddInsurance(dm, dm.mpInsure, idn, kind);
}

Currency SumDownloadedPremiums(TdmZVRMain& dm, std::string_view idn, std::string_view dedType) {
    TKeepRecNo keep(dm.mpAllDepnts);
    Currency sum;
    for (int i = 0; i < dm.mpAllDepnts.GetRecordCount(); ++i) {
        dm.mpAllDepnts.MoveTo(i);
        // Adds up one payer at a time, so premiums paid by someone outside mpAllDepnts are not
        // counted, and an ID listed there twice would count twice. dedType is matched as text
        // here, hence "03" and not "3".
        sum += GetSUM(dm.mpDedDlList, {"DED_TP", "IDN", "INS_IDN"}, "DOWNLOAD_AMT",
                      {std::string(dedType), std::string(idn), TrimmedField(dm.mpAllDepnts, "IDN")});
    }
    return sum;
}
