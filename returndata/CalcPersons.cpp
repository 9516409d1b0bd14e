/*
 * Turns the household's raw records into a consistent base for the sums. The dependants are marked
 * in place in mpDepnt, then copied to mpAllDepnts, where the taxpayer and the spouse are appended
 * from mpBasic. The removals come last because they look up IDs in mpAllDepnts; against an
 * outdated or empty list they would delete the wrong records. The passes work by moving the
 * current record of a set, and TKeepRecNo puts the place back afterwards.
 */
#include "returndata/CalcPersons.h"

#include "helpers/ZVRLib.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcState.h"
#include "returndata/CalcSums.h"
#include "returndata/ZVRDataModule.h"

#include <map>
#include <string>
#include <utility>

namespace {

// A blank year counts as age 0, so such a dependant falls under the rules for the young.
int AgeOf(std::string_view year) { return TrimText(year).empty() ? 0 : AgeFromROCYear(year); }

void PutExemption(TMemoryParsing& set, int amount) {
    PutText(set, "EXEMP", Currency::FromUnits(amount).ToText());
}

// The exemption and marks of the current dependant by the first character of its title.
void NormalizeCurrentDependant(TMemoryParsing& depnt) {
    const int age = AgeOf(FieldText(depnt, "YR"));
    const std::string title = FieldText(depnt, "TITLE");
    depnt.Edit();
    // The standard amount is written first; the branches below raise it only where age matters, so
    // a title without a branch still gets an exemption.
    PutExemption(depnt, kExemption);
    switch (title.empty() ? '\0' : title.front()) {
    case '0':
    case '4':
    case '8':
        // Ages 22 to 60 match neither test and leave RESD and NOML as they were.
        if (age <= 21) {
            PutText(depnt, "RESD", "Y");
        } else if (age >= 61) {
            PutText(depnt, "NOML", "Y");
            PutText(depnt, "RESD", "Y");
        }
        break;
    case '1':
    case '5':
        // NOML is written either way here, so a mark from an earlier run is cleared once the age
        // passes 60.
        PutText(depnt, "NOML", age <= 60 ? "Y" : "");
        // The limit is strict: at 70 the exemption is still 85000, at 71 it is 127500.
        if (age > 70)
            PutExemption(depnt, kElderExemption);
        break;
    case '2':
    case '6':
    case '3':
    case '7':
    case 'C':
        // SCHL "Y" lifts the mark at any age; without it, age 21 gives an empty NOML and age 22
        // gives "Y".
        PutText(depnt, "NOML", age >= 22 && FieldText(depnt, "SCHL") != "Y" ? "Y" : "");
        break;
    case '9':
        if (age > 70)
            PutExemption(depnt, kElderExemption);
        break;
    default:
        break;
    }
    depnt.Post();
}

// Which fields of mpBasic make the taxpayer's or the spouse's person record.
struct TPersonSource {
    const char* title;
    const char* name;
    const char* idn;
    const char* year;
    const char* disab;
    const char* disabDownload;
    const char* depProp;
    const char* procIncome;
    const char* propAmount;
    const char* certType;
    const char* nameCode;
};

constexpr TPersonSource kPayer = {"A",
                                  "TAX_PAYER",
                                  "IDN",
                                  "BIRTH",
                                  "PAYER_DISAB",
                                  "PAYER_DISAB_DNLD",
                                  "PAYER_DEP_PROP",
                                  "PAYER_PROC_INCM",
                                  "PAYER_PROC_AMT",
                                  "PAYER_DL_CERTTP",
                                  "NMCODE"};
constexpr TPersonSource kSpouse = {"B",
                                   "SPOUS",
                                   "SPOUS_IDN",
                                   "SPOUS_BIRTH",
                                   "SPOUS_DISAB",
                                   "SPOUS_DISAB_DNLD",
                                   "SPOUS_DEP_PROP",
                                   "SPOUS_PROC_INCM",
                                   "SPOUS_PROC_AMT",
                                   "SPOUS_DL_CERTTP",
                                   "SPOUSCODE"};

// Appends the person to mpAllDepnts; returns the exemption given.
int AppendPerson(TdmZVRMain& dm, const TPersonSource& source) {
    TMemoryParsing& all = dm.mpAllDepnts;
    const TMemoryParsing& basic = dm.mpBasic;
    all.Append();
    PutText(all, "TITLE", source.title);
    // Pairs of target field in mpAllDepnts and source field in mpBasic. A field added to
    // TPersonSource reaches the person record only when it is also listed here.
    const std::pair<const char*, const char*> copies[] = {
        {"NM", source.name},
        {"IDN", source.idn},
        {"YR", source.year},
        {"DEP_DISAB", source.disab},
        {"DISAB_DOWNLOAD", source.disabDownload},
        {"DEP_PROP", source.depProp},
        {"PROC_INCM", source.procIncome},
        {"PROP_AMT", source.propAmount},
        {"DL_CERTTP", source.certType},
        {"NMCODE", source.nameCode},
    };
    for (auto [target, field] : copies)
        PutText(all, target, FieldText(basic, field));
    // The year is read back from the new record, so the age test uses the value that was stored.
    const std::string year = FieldText(all, "YR");
    const int exemption = !year.empty() && AgeFromROCYear(year) > 70 ? kElderExemption : kExemption;
    PutExemption(all, exemption);
    all.Post();
    return exemption;
}

bool IsPerson(TdmZVRMain& dm, const std::string& id) { return KeyExists(dm.mpAllDepnts, {"IDN"}, {id}); }

// A kind found in mpCodeIncom0 is enough by itself, whatever the format; otherwise kind and format
// must stand together in mpCodeIncom1.
bool HasIncomeCode(TdmZVRMain& dm, const std::string& kind, const std::string& format) {
    return KeyExists(dm.mpCodeIncom0, {"KIND"}, {kind}) ||
           KeyExists(dm.mpCodeIncom1, {"KIND", "ID"}, {kind, format});
}

// Deletes, from the last record to the first, the records the test refuses.
template <typename Keep> void DeleteRecordsUnless(TMemoryParsing& set, Keep keep) {
    TKeepRecNo saved(set);
    // Going backwards, a deletion cannot shift a record that is still to be visited.
    for (int i = set.GetRecordCount() - 1; i >= 0; --i) {
        set.MoveTo(i);
        if (!keep())
            set.Delete();
    }
}

} // namespace

void PrepareCalculation(TdmZVRMain& dm) {
    // The marks must be set before BuildAllPersons, which copies EXEMP, RESD and NOML as they
    // stand at that moment.
    NormalizeDependants(dm);
    BuildAllPersons(dm);
    DropOrphanIncome(dm);
    DropOrphanDeductions(dm);
    DropOrphanInvestments(dm);
}

void NormalizeDependants(TdmZVRMain& dm) {
    TKeepRecNo saved(dm.mpDepnt);
    for (int i = dm.mpDepnt.GetRecordCount() - 1; i >= 0; --i) {
        dm.mpDepnt.MoveTo(i);
        NormalizeCurrentDependant(dm.mpDepnt);
    }
}

void BuildAllPersons(TdmZVRMain& dm) {
    TMemoryParsing& all = dm.mpAllDepnts;
    all.ClearRecords();
    // Pack comes before the count and the copy, so both work on the packed records.
    dm.mpDepnt.Pack();
    if (dm.mpDepnt.GetRecordCount() > 0)
        all.Stream()->Assign(dm.mpDepnt.Stream()->Bytes());
    all.First();
    TCalcState& state = CalcState(dm);
    state.PayerExemption = AppendPerson(dm, kPayer);
    // The spouse's name decides, not the ID. Without a name SpouseExemption is not touched here
    // and keeps its earlier value.
    if (FieldText(dm.mpBasic, "SPOUS").empty())
        return;
    state.SpouseExemption = AppendPerson(dm, kSpouse);
}

void DropOrphanIncome(TdmZVRMain& dm) {
    TMemoryParsing& incom = dm.mpIncom;
    // The persons and code tables do not change during the pass: each ID and
    // code pair is looked up once. Items of one person and code come one
    // after the other, so the last answers are tried first.
    std::map<std::string, bool> persons;
    std::map<std::pair<std::string, std::string>, bool> codes;
    const std::pair<const std::string, bool>* lastPerson = nullptr;
    const std::pair<const std::pair<std::string, std::string>, bool>* lastCode = nullptr;
    // True when the item may stay. The person is tested before the code, so an item of an unknown
    // person costs no code lookup.
    const auto keep = [&](const std::string& id, const std::string& kind, const std::string& format) {
        // An ID that begins with '*' skips the person test, but its income code must still be
        // known.
        if (id.rfind('*', 0) != 0) {
            if (!lastPerson || lastPerson->first != id) {
                // try_emplace inserts only a new ID, and only then is the set searched. The
                // pointer kept in lastPerson stays valid because later insertions into a std::map
                // do not move its nodes.
                auto [person, fresh] = persons.try_emplace(id);
                if (fresh)
                    person->second = IsPerson(dm, id);
                lastPerson = &*person;
            }
            if (!lastPerson->second)
                return false;
        }
        if (!lastCode || lastCode->first.first != kind || lastCode->first.second != format) {
            auto [code, fresh] = codes.try_emplace({kind, format});
            if (fresh)
                code->second = HasIncomeCode(dm, code->first.first, code->first.second);
            lastCode = &*code;
        }
        return lastCode->second;
    };
    // The income rows, kept or read without moving the set, tell whether an
    // item is an orphan; when none is, only the moves of the walk are left.
    if (const TRecordRows* rows = PeekIncomeRows(CalcState(dm).Rows, incom)) {
        const int idn = rows->Column("IDN"), code0 = rows->Column("INCM_CODE0"),
                  code1 = rows->Column("INCM_CODE1");
        bool orphans = false;
        // The scan stops at the first orphan. Answers found so far stay in the maps and serve the
        // deleting pass below.
        for (size_t r = 0; r < rows->Count() && !orphans; ++r)
            orphans = !keep(rows->Text(r, idn), rows->Text(r, code0), rows->Text(r, code1));
        if (!orphans) {
            TKeepRecNo saved(incom);
            // The walk goes from the last record to the first, as DeleteRecordsUnless would, but
            // without reading a field.
            incom.PassOver(incom.GetRecordCount() - 1, 0);
            return;
        }
    }
    // The fields are looked up by name once, before the walk; the lambda then reads the values of
    // whichever record is current.
    const TParsingField& idField = incom.FieldByName("IDN");
    const TParsingField& kindField = incom.FieldByName("INCM_CODE0");
    const TParsingField& formatField = incom.FieldByName("INCM_CODE1");
    DeleteRecordsUnless(incom, [&] {
        return keep(idField.GetAsString(), kindField.GetAsString(), formatField.GetAsString());
    });
}

void DropOrphanDeductions(TdmZVRMain& dm) {
    // Unlike income, a deduction gets no exception for an ID with '*': it must be found in
    // mpAllDepnts.
    DeleteRecordsUnless(dm.mpDeduct, [&] { return IsPerson(dm, FieldText(dm.mpDeduct, "IDN")); });
}

void DropOrphanInvestments(TdmZVRMain& dm) {
    DeleteRecordsUnless(dm.mpInvest, [&] { return IsPerson(dm, FieldText(dm.mpInvest, "IDN")); });
}
