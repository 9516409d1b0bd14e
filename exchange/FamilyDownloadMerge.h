#pragma once
// The merge of a spouse's or dependant's downloaded data into the return:
// the downloaded reference sets (mpEdu1, mpDisabl1, mpInsure1, mpDisast1,
// mpDonate1, mpMedici1, mpDeb1) become marks, amounts, insurance, loan and
// deduction records of each person of the household. The family download
// and the import of a tax-office data file share it.
#include <string>

class TdmZVRMain;

// The kinds the user accepted while the downloaded file was read.
struct TFamilyMergeFlags {
    bool tuition = true;   // school fees of students over 16
    bool insurance = true; // premiums as deductions of types 17 and 03
};

// Marks the person's download kind (SPOUS_DL_CERTTP of the basic record for
// the spouse, DL_CERTTP of the dependant's records otherwise), rebuilds the
// list of persons, then per person of mpAllDepnts replaces that person's
// records by the downloaded ones: school fees, disability, insurance
// records and premiums, disaster losses (05), donations (08, 01 and the sum
// of the political ones as 02), medical costs (04) and loan interest
// records. Running it again on the same data gives the same return. Then
// the education total and the whole computation. On any failure the return
// is put back as it was and the exception goes on.
void MergeFamilyDownload(TdmZVRMain& dm, const std::string& idn, const std::string& certTp,
                         TFamilyMergeFlags flags);
// The same merge after a tax-office data file was read into the reference
// sets: no download kind is marked.
void MergeTaxOfficeData(TdmZVRMain& dm, TFamilyMergeFlags flags);

// Whether the downloaded reference sets hold deduction data (insurance,
// loans, tuition, donations, medical costs, disasters, disability).
bool AnyDownloadedDeductions(TdmZVRMain& dm);
