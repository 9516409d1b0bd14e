#pragma once
// The readers of the records of the older interchange format into the
// return: basic data and refund account, dependants, income items, the
// downloaded deduction records, the restriction notices, and the list of
// downloaded deduction amounts built from them. The reads of family
// downloads fill twin record sets with the same income reader and copier.
#include <string>
#include <string_view>

class TdmZVRMain;
class TMemoryParsing;
class TRecordParsing;

// The record sets an income record of the older format fills.
struct TOlderIncomeTargets {
    TMemoryParsing& incom;
    TMemoryParsing& basicImcom;
    TMemoryParsing& secuIncm;
    TMemoryParsing& incomRpt;
};
TOlderIncomeTargets ReturnIncomeTargets(TdmZVRMain& dm);

// "ZVR01": the basic data into mpBasic, the household number into
// mpUploadData when the record's year (returned) is 105, the special
// deductions into mpDeductTotal.
int ReadOlderBasicData(TdmZVRMain& dm, const TRecordParsing& record);
// "ZVR02": the refund account into mpTmpUpload.
void ReadOlderAccount(TdmZVRMain& dm, const TRecordParsing& record);
// "ZVR03": one dependant appended to mpDepnt.
void ReadOlderDependant(TdmZVRMain& dm, const TRecordParsing& record);

// "ZVR04": raises LastIncomSeqno, takes the item into the income, basic-tax
// or securities set by its codes (DownloadIncomeCount counts the records
// whose income kind was found) and lists it in the report set. Raises
// Exception when a bonus-share amount leaves the range of an amount.
void ReadOlderIncomeItem(TdmZVRMain& dm, const TRecordParsing& record, const TOlderIncomeTargets& to);

// "ZVR04" of a re-download: raises LastIncomSeqno and, when its income kind
// is found (an undivided dividend of category "1" only through the tables),
// raises DownloadIncomeCount and lists it in `incomRpt`; no item is made.
void ReadOlderIncomeReference(TdmZVRMain& dm, const TRecordParsing& record, TMemoryParsing& incomRpt);

// The record set of a deduction record of the type (5, 6, 7, 10 to 13);
// its twin when `twin`; nullptr for another type.
TMemoryParsing* OlderDeductionSet(TdmZVRMain& dm, int type, bool twin);
// Appends the record to the set with the fields of its type copied as text.
void CopyOlderDeduction(const TRecordParsing& record, TMemoryParsing& target);

// "ZVR14": the restriction notice of the person, by its kind.
void ShowOlderRestriction(TdmZVRMain& dm, const TRecordParsing& record);

// The rows of one insurance kind ("17" or "03") for one insured person in
// mpDedDlList: one per policy holder of mpAllDepnts with a positive sum.
void AddInsuranceListRows(TdmZVRMain& dm, std::string_view dedTp, const std::string& insured,
                          TMemoryParsing& source);
// mpDedDlList from the downloaded deduction records, kind after kind.
void BuildDownloadedDeductionList(TdmZVRMain& dm);

// The kinds a family download merges into mpDedDlList.
struct TDeductionListKinds {
    bool insurance = true, loans = true, disasters = true, medical = true, donations = true, tuition = true;
};
// Brings mpDedDlList up to date from the twin record sets (mpInsure1 ...):
// for each kind asked and each person of mpAllDepnts with a download, the
// earlier row of the person is replaced; the disability rows always.
void MergeDownloadedDeductionList(TdmZVRMain& dm, const TDeductionListKinds& kinds);
