// The downloaded deduction records of the older interchange format
// (insurance, loans, tuition, donations, medical costs, disasters,
// disabilities) and the list of downloaded deduction amounts built from them.
#include "exchange/ZVRIORead87.h"

#include "exchange/ZVRIOReadFields.h"
#include "exchange/ZVRIOWrite.h"
#include "helpers/LogUtil.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcSums.h"
#include "returndata/ZVRDataModule.h"

#include <vector>

using namespace zvrio_read;
using zvrio_write::ForEachRecord;

namespace {

// Carries downloaded deduction records from their file form into the list of deduction amounts.
// One table ties each record type to its main set, its twin set and its fields; the copier and the
// set lookup both work from it. Once the records are copied, BuildDownloadedDeductionList makes
// rows from the main sets, while MergeDownloadedDeductionList replaces rows from the twins. Both
// go through the persons of mpAllDepnts, so that set must be filled before either runs.
struct TDeductionType {
    int type;
    TMemoryParsing TdmZVRMain::*set;
    TMemoryParsing TdmZVRMain::*twin;
    std::initializer_list<const char*> fields;
};

// Each name serves both for reading the record and for writing the set, so it has to exist on both
// sides. Set and twin are member pointers, which lets the table stand without a data module;
// OlderDeductionSet applies them to the one it is given.
const TDeductionType kDeductionTypes[] = {
    {5,
     &TdmZVRMain::mpInsure,
     &TdmZVRMain::mpInsure1,
     {"Holder_IDN", "IDN", "NAME", "AMT", "INSURE_TP", "INSURE_NM"}},
    {6,
     &TdmZVRMain::mpDeb,
     &TdmZVRMain::mpDeb1,
     {"DEBTOR_IDN", "AMT", "DEBT_BANK", "DEBT_ACCOUNT", "HOLDER_IDN", "HOLDER_NM", "DATE", "ADDRESS"}},
    {7, &TdmZVRMain::mpEdu, &TdmZVRMain::mpEdu1, {"IDN", "AMT", "SHL_NM"}},
    {10, &TdmZVRMain::mpDonate, &TdmZVRMain::mpDonate1, {"DONATE_IDN", "IDN", "NAME", "AMT", "DONATE_TP"}},
    {11, &TdmZVRMain::mpMedici, &TdmZVRMain::mpMedici1, {"IDN", "AMT", "HSPT_NM"}},
    {12, &TdmZVRMain::mpDisast, &TdmZVRMain::mpDisast1, {"IDN", "AMT", "DATE", "REASON", "ORG"}},
    {13, &TdmZVRMain::mpDisabl, &TdmZVRMain::mpDisabl1, {"IDN", "ADD", "AMT"}},
};

// A type without an entry, such as 8, gives nullptr, and both callers test for it before use.
const TDeductionType* DeductionTypeOf(int type) {
    for (const TDeductionType& entry : kDeductionTypes)
        if (entry.type == type)
            return &entry;
    return nullptr;
}

// ---- the list of downloaded deduction amounts ----

// The taxpayer first, then every other person of mpAllDepnts in its order.
std::vector<std::string> PersonsTaxpayerFirst(TdmZVRMain& dm) {
    // The payer is read from the current record, so the set is moved to its first record
    // beforehand.
    dm.mpBasic.First();
    const std::string payer = TrimmedField(dm.mpBasic, "IDN");
    std::vector<std::string> persons{payer};
    ForEachRecord(dm.mpAllDepnts, [&] {
        const std::string idn = TrimmedField(dm.mpAllDepnts, "IDN");
        // The payer already heads the list; without this test his sums would be added as rows
        // twice.
        if (idn != payer)
            persons.push_back(idn);
    });
    return persons;
}

std::vector<std::string> AllPersons(TdmZVRMain& dm) {
    std::vector<std::string> persons;
    ForEachRecord(dm.mpAllDepnts, [&] { persons.push_back(TrimmedField(dm.mpAllDepnts, "IDN")); });
    return persons;
}

void AppendListRow(TdmZVRMain& dm, std::string_view dedTp, const std::string& idn, const std::string& amount,
                   const std::string& insIdn = {}) {
    TMemoryParsing& list = dm.mpDedDlList;
    TAppendedRecord added(list);
    Put(list, "DED_TP", dedTp);
    Put(list, "IDN", idn);
    Put(list, "DOWNLOAD_AMT", amount);
    // For insurance rows IDN is the insured and INS_IDN the policy holder; the other kinds leave
    // INS_IDN empty.
    Put(list, "INS_IDN", insIdn);
    added.Post();
}

// One row per person whose sum of AMT (by the key field and kind) is positive.
void AddSumRows(TdmZVRMain& dm, std::string_view dedTp, TMemoryParsing& source,
                const std::string& personField, const std::vector<std::string>& persons,
                std::string_view kindField = {}, std::string_view kind = {}) {
    // Keys and values are parallel lists: the kind is added to both or to neither, otherwise
    // GetSUM would pair a field with the wrong value.
    std::vector<std::string> keys{personField};
    if (!kindField.empty())
        keys.emplace_back(kindField);
    for (const std::string& person : persons) {
        std::vector<std::string> values{person};
        if (!kindField.empty())
            values.emplace_back(kind);
        const Currency sum = GetSUM(source, keys, "AMT", values);
        if (sum > Currency())
            AppendListRow(dm, dedTp, person, FormatAmountPlain(sum));
    }
}

// One row per record of the source (of the kind, when given).
void AddRecordRows(TdmZVRMain& dm, std::string_view dedTp, TMemoryParsing& source, const char* personField,
                   std::string_view kindField = {}, std::string_view kind = {}) {
    // Nothing is summed or filtered by amount here: two tuition records of one person, 100 and
    // 200, give two rows and not one of 300.
    ForEachRecord(source, [&] {
        if (kindField.empty() || TrimmedField(source, kindField) == kind)
            AppendListRow(dm, dedTp, TrimmedField(source, personField), TrimmedField(source, "AMT"));
    });
}

// Deletes the first row of the kind and person, when there is one.
void RemoveListRow(TdmZVRMain& dm, std::string_view dedTp, const std::string& idn) {
    // Locate makes the found row current, and Delete then takes that row; without a match nothing
    // is deleted.
    if (dm.mpDedDlList.Locate({"DED_TP", "IDN"}, {std::string(dedTp), idn}, true))
        dm.mpDedDlList.Delete();
}

// Per person with a positive sum: the earlier row replaced by the sum.
void ReplaceSumRows(TdmZVRMain& dm, std::string_view dedTp, TMemoryParsing& source, const char* personField,
                    const std::vector<std::string>& persons, std::string_view kindField = {},
                    std::string_view kind = {}) {
    for (const std::string& person : persons) {
        std::vector<std::string> keys{personField}, values{person};
        if (!kindField.empty()) {
            keys.emplace_back(kindField);
            values.emplace_back(kind);
        }
        const Currency sum = GetSUM(source, keys, "AMT", values);
        // The removal stands inside the test, so a person with no positive sum in this download
        // keeps the earlier row.
        if (sum > Currency()) {
            RemoveListRow(dm, dedTp, person);
            AppendListRow(dm, dedTp, person, FormatAmountPlain(sum));
        }
    }
}

// The earlier rows of the persons of the source's records removed, then one
// row per record (of the kind, when given).
void ReplaceRecordRows(TdmZVRMain& dm, std::string_view dedTp, TMemoryParsing& source,
                       const char* personField, std::string_view kindField = {}, std::string_view kind = {}) {
    // The list keeps repeats: a person with two matching records is named twice, so up to two
    // earlier rows of that person are removed.
    std::vector<std::string> persons;
    ForEachRecord(source, [&] {
        if (kindField.empty() || TrimmedField(source, kindField) == kind)
            persons.push_back(TrimmedField(source, personField));
    });
    // All removals come before the first new row is added. Taking them in turn would let the
    // second record of a person delete the row just made from the first.
    for (const std::string& person : persons)
        RemoveListRow(dm, dedTp, person);
    AddRecordRows(dm, dedTp, source, personField, kindField, kind);
}

} // namespace

TMemoryParsing* OlderDeductionSet(TdmZVRMain& dm, int type, bool twin) {
    const TDeductionType* entry = DeductionTypeOf(type);
    if (!entry)
        return nullptr;
    return &(dm.*(twin ? entry->twin : entry->set));
}

void CopyOlderDeduction(const TRecordParsing& record, TMemoryParsing& target) {
    // The type is the two digits after the three-letter prefix: "ZVR05" gives "05", hence 5 and
    // the insurance entry. A type outside the table adds no record.
    const TDeductionType* entry = DeductionTypeOf(TextToIntDef0(Field(record, "RecordID").substr(3, 2)));
    if (!entry)
        return;
    TAppendedRecord added(target);
    for (const char* name : entry->fields)
        Put(target, name, Field(record, name));
    added.Post();
}

void AddInsuranceListRows(TdmZVRMain& dm, std::string_view dedTp, const std::string& insured,
                          TMemoryParsing& source) {
    if (insured.empty())
        return;
    // Kind "17" is held as INSURE_TP "1" in the records and "03" as "2"; the pairs in
    // MergeDownloadedDeductionList have to say the same.
    const std::string kind = dedTp == "17" ? "1" : "2";
    TMemoryParsing& list = dm.mpDedDlList;
    for (const std::string& holder : AllPersons(dm)) {
        // Summed per holder, insured and kind: two policies of 300 and 500 with the same three
        // values make one row of 800.
        const Currency sum =
            GetSUM(source, {"Holder_IDN", "IDN", "INSURE_TP"}, "AMT", {holder, insured, kind});
        if (sum <= Currency())
            continue;
        // A row with the same kind, holder and insured has its amount overwritten, not added to,
        // so running this again over the same records does not double it.
        if (list.Locate({"DED_TP", "INS_IDN", "IDN"}, {std::string(dedTp), holder, insured}, true)) {
            TRecordEdit edit(list, false);
            Put(list, "DOWNLOAD_AMT", FormatAmountPlain(sum));
            edit.Post();
        } else {
            AppendListRow(dm, dedTp, insured, FormatAmountPlain(sum), holder);
        }
    }
}

void BuildDownloadedDeductionList(TdmZVRMain& dm) {
    // This order carries into the list: insurance and the summed kinds come out with the taxpayer
    // ahead of the others, while kinds listed by record keep the order of their source.
    const std::vector<std::string> persons = PersonsTaxpayerFirst(dm);
    for (const std::string& person : persons) {
        AddInsuranceListRows(dm, "17", person, dm.mpInsure);
        AddInsuranceListRows(dm, "03", person, dm.mpInsure);
    }
    AddSumRows(dm, "06", dm.mpDeb, "DEBTOR_IDN", persons);
    AddRecordRows(dm, "ED", dm.mpEdu, "IDN");
    // Donations split three ways by DONATE_TP: "4" is listed record by record as "08", while "3"
    // and "9" are summed per person as "02" and "01".
    AddRecordRows(dm, "08", dm.mpDonate, "DONATE_IDN", "DONATE_TP", "4");
    AddSumRows(dm, "02", dm.mpDonate, "DONATE_IDN", persons, "DONATE_TP", "3");
    AddSumRows(dm, "01", dm.mpDonate, "DONATE_IDN", persons, "DONATE_TP", "9");
    AddSumRows(dm, "04", dm.mpMedici, "IDN", persons);
    AddRecordRows(dm, "05", dm.mpDisast, "IDN");
    AddRecordRows(dm, "DS", dm.mpDisabl, "IDN");
}

void MergeDownloadedDeductionList(TdmZVRMain& dm, const TDeductionListKinds& kinds) {
    const std::vector<std::string> persons = AllPersons(dm);
    // The sum over all holders is tested first, so an insured person without a download of that
    // kind keeps the earlier row. The row is removed before the new ones are made, since
    // AddInsuranceListRows only updates a row whose holder matches.
    if (kinds.insurance)
        for (const std::string& person : persons)
            for (const auto& [insureTp, dedTp] : {std::pair{"1", "17"}, std::pair{"2", "03"}})
                if (GetSUM(dm.mpInsure1, {"IDN", "INSURE_TP"}, "AMT", {person, insureTp}) > Currency()) {
                    RemoveListRow(dm, dedTp, person);
                    AddInsuranceListRows(dm, dedTp, person, dm.mpInsure1);
                }
    if (kinds.loans)
        ReplaceSumRows(dm, "06", dm.mpDeb1, "DEBTOR_IDN", persons);
    if (kinds.tuition)
        ReplaceRecordRows(dm, "ED", dm.mpEdu1, "IDN");
    // The same split as in BuildDownloadedDeductionList, read from the twin set; a change to the
    // kinds or codes belongs in both places.
    if (kinds.donations) {
        ReplaceRecordRows(dm, "08", dm.mpDonate1, "DONATE_IDN", "DONATE_TP", "4");
        ReplaceSumRows(dm, "02", dm.mpDonate1, "DONATE_IDN", persons, "DONATE_TP", "3");
        ReplaceSumRows(dm, "01", dm.mpDonate1, "DONATE_IDN", persons, "DONATE_TP", "9");
    }
    if (kinds.medical)
        ReplaceSumRows(dm, "04", dm.mpMedici1, "IDN", persons);
    if (kinds.disasters)
        ReplaceRecordRows(dm, "05", dm.mpDisast1, "IDN");
    ReplaceRecordRows(dm, "DS", dm.mpDisabl1, "IDN");
}
