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

#include <string>
#include <string_view>

class TdmZVRMain;
class TMemoryParsing;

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

// The downloaded premiums of deduction type "03" or "17" insured for the
// person and paid by holders who are persons of the return (mpDedDlList).
Currency SumDownloadedPremiums(TdmZVRMain& dm, std::string_view idn, std::string_view dedType);
