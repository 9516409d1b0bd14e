#pragma once
// The merge of downloaded deduction and dependant data into the return:
// school fees and disability certificates become marks and amounts of the
// dependants and the basic record, insurance premiums, disaster losses,
// medical expenses and donations become itemised deductions marked as
// downloaded (ISDOWNLOAD "Y").
//
// Every merge replaces the downloaded deductions it writes instead of adding
// to them, so running it again on the same data gives the same return; the
// deductions that the user typed (ISDOWNLOAD other than "Y") stay untouched.
#include "helpers/Currency.h"

#include <optional>
#include <string>
#include <string_view>

class TdmZVRMain;
class TMemoryParsing;

// The deduction types (DED_TP) that downloaded data become.
inline constexpr int InsuranceType = 17;      // premiums of kind "1"
inline constexpr int HealthInsuranceType = 3; // premiums of kind "2"
inline constexpr int MedicalType = 4;
inline constexpr int DisasterType = 5;
inline constexpr int CharityDonationType = 8;    // DONATE_TP "4"
inline constexpr int PoliticalDonationType = 2;  // DONATE_TP "3"
inline constexpr int GovernmentDonationType = 1; // DONATE_TP "9"

// Turns the household's own download sets (mpEdu, mpDisabl, mpDisast,
// mpMedici, mpDonate, mpInsure) into entries of the return. The record sets
// stay on the records touched last; the caller recomputes.
void ApplyDownloadedData(TdmZVRMain& dm);

// The premiums of kind "1" (deduction type 17) or "2" (type 03) insured for
// the person and paid by a holder of the household, from mpInsure1 (the
// download for a spouse or dependant) or mpInsure (the household's own; this
// variant puts mpDepnt back on its current record). A sum above 0 replaces
// the person's downloaded deduction of that type; a sum of 0 changes nothing.
void AddDownloadedInsurance(TdmZVRMain& dm, std::string_view idn, std::string_view kind);
void AddOwnDownloadedInsurance(TdmZVRMain& dm, std::string_view idn, std::string_view kind);

// Deletes the person's deductions of the type: only the downloaded ones
// (ISDOWNLOAD "Y") or, without downloadedOnly, every one.
void RemoveDeductions(TdmZVRMain& dm, int type, std::string_view idn, bool downloadedOnly);
// Appends a downloaded deduction (ISDOWNLOAD "Y") of the type for the
// person; DEDUCT_AMT stays empty without a deductAmount.
void AppendDownloadedDeduction(TdmZVRMain& dm, int type, std::string_view idn, Currency amount,
                               std::optional<Currency> deductAmount);

// The downloaded premiums of deduction type "03" or "17" insured for the
// person and paid by holders who are persons of the return (mpDedDlList).
Currency SumDownloadedPremiums(TdmZVRMain& dm, std::string_view idn, std::string_view dedType);
