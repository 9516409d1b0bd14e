/*
 * Carries the downloaded reference sets into the return, one person at a time. Both public merges
 * go through MergeEveryPerson, which takes a backup, rebuilds the list of persons, runs
 * MergePerson for each, then sets the education total and recalculates. The steps share the data
 * module's record sets and move their cursors, so positions and values are collected before
 * anything is changed. A kind for which the download holds nothing leaves the person's existing
 * records of that kind alone.
 */
#include "exchange/FamilyDownloadMerge.h"

#include "exchange/ZVRIOLoad.h"
#include "helpers/ZVRLib.h"
#include "returndata/CalcDriver.h"
#include "returndata/CalcPersons.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcSums.h"
#include "returndata/DownloadMerge.h"
#include "returndata/ZVRDataModule.h"

#include <initializer_list>
#include <vector>

namespace {

struct TPerson {
    std::string idn, title, year;
};

// Copies the persons out of the set, because the merge of each one locates and edits records in
// that same set and would disturb a loop running on its cursor.
std::vector<TPerson> Persons(TMemoryParsing& all) {
    std::vector<TPerson> persons;
    for (int i = 0; i < all.GetRecordCount(); ++i) {
        all.MoveTo(i);
        persons.push_back({TrimmedField(all, "IDN"), TrimmedField(all, "TITLE"), FieldText(all, "YR")});
    }
    return persons;
}

// The positions of the records whose field holds the person's ID.
std::vector<int> RecordsOf(TMemoryParsing& set, const char* field, const std::string& idn) {
    std::vector<int> found;
    for (int i = 0; i < set.GetRecordCount(); ++i) {
        set.MoveTo(i);
        if (TrimmedField(set, field) == idn)
            found.push_back(i);
    }
    return found;
}

void DeleteRecordsOf(TMemoryParsing& set, const char* field, const std::string& idn) {
    // Runs backwards so that a deletion does not shift positions still to be visited: with matches
    // at 1 and 2, deleting 1 first would move the other to 1 and the loop would step over it.
    for (int i = set.GetRecordCount() - 1; i >= 0; --i) {
        set.MoveTo(i);
        if (TrimmedField(set, field) == idn)
            set.Delete();
    }
}

// Replaces the person's records of the target by copies of the fields of
// the person's downloaded records, when the downloaded amounts sum above 0.
void ReplaceRecordsOf(TMemoryParsing& target, TMemoryParsing& source, const char* idnField, const std::string& idn,
                      std::initializer_list<const char*> fields) {
    const std::vector<int> downloaded = RecordsOf(source, idnField, idn);
    Currency sum;
    for (int i : downloaded) {
        source.MoveTo(i);
        sum += FieldAmount(source, "AMT");
    }
    // Checked before the deletion: with no downloaded records, or amounts adding up to 0, the
    // person's present records stay.
    if (sum <= Currency())
        return;
    DeleteRecordsOf(target, idnField, idn);
    for (int i : downloaded) {
        source.MoveTo(i);
        target.Append();
        try {
            for (const char* field : fields)
                target.FieldByName(field).SetAsString(source.FieldByName(field).GetAsString());
        } catch (...) {
            // Drops the half-filled record, so that the set is not left in the middle of an append
            // when the exception goes on.
            target.Cancel();
            throw;
        }
        target.Post();
    }
}

// Writes marks and the school fee into the person's record of the set, when
// it has one.
void MarkPerson(TMemoryParsing& set, const std::string& idn,
                std::initializer_list<std::pair<const char*, const char*>> marks, const Currency* fee = nullptr) {
    if (!set.Locate({"IDN"}, {idn}, true))
        return;
    set.Edit();
    try {
        for (const auto& [field, value] : marks)
            PutText(set, field, value);
        if (fee != nullptr)
            PutAmount(set, "DEP_EDU", *fee);
    } catch (...) {
        set.Cancel();
        throw;
    }
    set.Post();
}

void MarkDownloadKind(TdmZVRMain& dm, const std::string& idn, const std::string& certTp) {
    dm.mpBasic.First();
    // The spouse is looked for first and ends the search. The test for an empty ID keeps it from
    // matching a basic record whose SPOUS_IDN is blank.
    if (!idn.empty() && idn == TrimmedField(dm.mpBasic, "SPOUS_IDN")) {
        TRecordEdit edit(dm.mpBasic);
        PutText(dm.mpBasic, "SPOUS_DL_CERTTP", certTp);
        edit.Post();
        return;
    }
    TMemoryParsing& depnt = dm.mpDepnt;
    for (int i = 0; i < depnt.GetRecordCount(); ++i) {
        depnt.MoveTo(i);
        // No stop at the first match: if the ID stands in several dependant records, each gets the
        // mark.
        if (TrimmedField(depnt, "IDN") != idn)
            continue;
        depnt.Edit();
        PutText(depnt, "DL_CERTTP", certTp);
        depnt.Post();
    }
}

void MergeTuition(TdmZVRMain& dm, const TPerson& p) {
    // Only title "3" with an age of at least 17 passes; 16 is still refused.
    if (p.title != "3" || AgeFromROCYear(p.year) <= 16)
        return;
    const Currency fee = GetSUM(dm.mpEdu1, {"IDN"}, "AMT", {p.idn});
    if (fee <= Currency())
        return;
    // Both sets get the same marks and fee, and MarkPerson skips a set without the person. The
    // copy in mpAllDepnts is the one MergeEveryPerson adds up for the education total.
    for (TMemoryParsing* set : {&dm.mpAllDepnts, &dm.mpDepnt})
        MarkPerson(*set, p.idn, {{"SCHL", "Y"}, {"EDU_DOWNLOAD", "Y"}}, &fee);
}

// The disability marks; the taxpayer's and the spouse's are kept in the
// basic record, from which the list of persons is rebuilt.
void MergeDisability(TdmZVRMain& dm, const TPerson& p) {
    if (!KeyExists(dm.mpDisabl1, {"IDN"}, {p.idn}))
        return;
    for (TMemoryParsing* set : {&dm.mpAllDepnts, &dm.mpDepnt})
        MarkPerson(*set, p.idn, {{"DEP_DISAB", "Y"}, {"DISAB_DOWNLOAD", "Y"}});
    if (p.title != "A" && p.title != "B")
        return;
    const bool payer = p.title == "A";
    TRecordEdit edit(dm.mpBasic);
    PutText(dm.mpBasic, payer ? "PAYER_DISAB" : "SPOUS_DISAB", "Y");
    PutText(dm.mpBasic, payer ? "PAYER_DISAB_DNLD" : "SPOUS_DISAB_DNLD", "Y");
    edit.Post();
}

// The downloaded records of one kind become the person's downloaded
// deductions of the type, replacing those an earlier download gave.
void AppendEachAsDeduction(TdmZVRMain& dm, TMemoryParsing& source, const char* idnField, const std::string& idn,
                           const char* donateType, int type, bool withDeductAmount) {
    // One deduction per record, not a sum: amounts of 100 and 250 give two deductions. A record
    // with amount 0 counts too, unlike in ReplaceBySum. A null donateType takes every record of
    // the person.
    std::vector<Currency> amounts;
    for (int i : RecordsOf(source, idnField, idn)) {
        source.MoveTo(i);
        if (donateType == nullptr || TrimmedField(source, "DONATE_TP") == donateType)
            amounts.push_back(FieldAmount(source, "AMT"));
    }
    if (amounts.empty())
        return;
    RemoveDeductions(dm, type, idn, true);
    for (const Currency& amount : amounts)
        AppendDownloadedDeduction(dm, type, idn, amount,
                                  withDeductAmount ? std::optional<Currency>(amount) : std::nullopt);
}

// A positive sum replaces every deduction of the person of the type.
void ReplaceBySum(TdmZVRMain& dm, const std::string& idn, int type, Currency sum, bool withDeductAmount) {
    // Medical costs of 300 and 200 become a single deduction of 500, while a sum of 0 returns
    // before the removal and so keeps what was there.
    if (sum <= Currency())
        return;
    RemoveDeductions(dm, type, idn, false);
    AppendDownloadedDeduction(dm, type, idn, sum, withDeductAmount ? std::optional<Currency>(sum) : std::nullopt);
}

// The flags hold back only the school fees and the premium deductions; the insurance records
// themselves and all other kinds are merged whatever the user accepted.
void MergePerson(TdmZVRMain& dm, const TPerson& p, TFamilyMergeFlags flags) {
    if (flags.tuition)
        MergeTuition(dm, p);
    MergeDisability(dm, p);
    ReplaceRecordsOf(dm.mpInsure, dm.mpInsure1, "IDN", p.idn,
                     {"Holder_IDN", "IDN", "NAME", "AMT", "INSURE_TP", "INSURE_NM"});
    if (flags.insurance && IsOneOf(p.title, {"0", "1", "3", "5", "7", "9", "A", "B", "C"})) {
        AddDownloadedInsurance(dm, p.idn, "1");
        AddDownloadedInsurance(dm, p.idn, "2");
    }
    AppendEachAsDeduction(dm, dm.mpDisast1, "IDN", p.idn, nullptr, DisasterType, true);
    // The donations share one reference set, told apart by DONATE_TP: "4" and "9" are taken record
    // by record, "3" as one sum.
    AppendEachAsDeduction(dm, dm.mpDonate1, "DONATE_IDN", p.idn, "4", CharityDonationType, false);
    AppendEachAsDeduction(dm, dm.mpDonate1, "DONATE_IDN", p.idn, "9", GovernmentDonationType, false);
    ReplaceBySum(dm, p.idn, PoliticalDonationType,
                 GetSUM(dm.mpDonate1, {"DONATE_IDN", "DONATE_TP"}, "AMT", {p.idn, "3"}), false);
    ReplaceBySum(dm, p.idn, MedicalType, GetSUM(dm.mpMedici1, {"IDN"}, "AMT", {p.idn}), true);
    ReplaceRecordsOf(dm.mpDeb, dm.mpDeb1, "DEBTOR_IDN", p.idn,
                     {"DEBTOR_IDN", "AMT", "DEBT_BANK", "DEBT_ACCOUNT", "HOLDER_IDN", "HOLDER_NM", "DATE", "ADDRESS"});
}

} // namespace

namespace {

// The merge of every person; with a person, that person's download kind is
// marked first.
void MergeEveryPerson(TdmZVRMain& dm, const std::string* idn, const std::string& certTp,
                      TFamilyMergeFlags flags) {
    // Taken before the first change, so that a failure while marking the download kind is undone
    // as well.
    TReturnBackup backup(dm);
    try {
        if (idn)
            MarkDownloadKind(dm, *idn, certTp);
        BuildAllPersons(dm);
        for (const TPerson& p : Persons(dm.mpAllDepnts))
            MergePerson(dm, p, flags);
        {
            // Comes after the loop because it sums the DEP_EDU values MergeTuition has just
            // written. Fees of persons without a new download are in the sum too, as far as the
            // rebuilt list holds them. The block ends this edit before the recalculation starts.
            TRecordEdit total(dm.mpDeductTotal);
            PutAmount(dm.mpDeductTotal, "EDU", SumField(dm.mpAllDepnts, "DEP_EDU"));
            total.Post();
        }
        RecalculateFully(dm);
    } catch (...) {
        backup.Restore();
        throw;
    }
}

} // namespace

void MergeFamilyDownload(TdmZVRMain& dm, const std::string& idn, const std::string& certTp,
                         TFamilyMergeFlags flags) {
    MergeEveryPerson(dm, &idn, certTp, flags);
}

// The null ID skips MarkDownloadKind, the only reader of the certificate type, so that one can be
// empty.
void MergeTaxOfficeData(TdmZVRMain& dm, TFamilyMergeFlags flags) { MergeEveryPerson(dm, nullptr, {}, flags); }

// Goes by the presence of records, not by their amounts: a single record of amount 0 is enough for
// true.
bool AnyDownloadedDeductions(TdmZVRMain& dm) {
    for (TMemoryParsing* set : {&dm.mpInsure1, &dm.mpDeb1, &dm.mpEdu1, &dm.mpDonate1, &dm.mpMedici1, &dm.mpDisast1,
                                &dm.mpDisabl1})
        if (set->GetRecordCount() > 0)
            return true;
    return false;
}
