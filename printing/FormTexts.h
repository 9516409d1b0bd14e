#pragma once
// Texts that several printed forms build alike from the return: the
// telephone, the registered and the mailing address, the responsible tax
// office of the household's village, the office's title and the masked ID.
// Record texts are CP950; what a form prints is UTF-8.
#include "helpers/Currency.h"

#include <string>
#include <string_view>

class TdmZVRMain;

// TEL_D1 "-" TEL_D2, with "#" TEL_D3 when there is an extension, when
// TEL_D1 and TEL_D2 are not both empty; else the mobile TEL_N; else empty.
std::string FormTelephone(TdmZVRMain& dm);

// An address in its parts (CP950): the county, town and village names, the
// neighbourhood with "鄰" (empty without one) and the street address.
struct TAddressParts {
    std::string Places;
    std::string Neighbourhood;
    std::string Street;

    std::string Joined() const { return Places + Neighbourhood + Street; }
};
// The registered address of mpBasic (HSN, TOWN, VILL, LIN, ADDR); names the
// code tables lack are left out.
TAddressParts RegisteredAddressParts(TdmZVRMain& dm);
// The mailing address (COMU_HSN, COMU_TOWN, COMU_VILL, COMU_LIN,
// COMU_ADDR); the village only when COMU_VILL is given.
TAddressParts MailingAddressParts(TdmZVRMain& dm);
// The two joined, in UTF-8.
std::string FormRegisteredAddress(TdmZVRMain& dm);
std::string FormMailingAddress(TdmZVRMain& dm);

// The responsible tax office of the registered address: HSN and the ORG of
// the village record, and the village's CTRL; parts the code table lacks
// are empty.
struct TVillageOffice {
    std::string Code;     // HSN + ORG
    std::string CtrlCode; // CTRL
};
TVillageOffice VillageTaxOffice(TdmZVRMain& dm);
// TaxOfficeCode and TaxOfficeCtrlCode from VillageTaxOffice: what the
// filing roads do before the forms that print the office are prepared.
void SetTaxOfficeCodes(TdmZVRMain& dm);

// The office name (UTF-8) up to and with the first "國稅局" (a branch
// behind it is dropped); a name without it whole.
std::string TaxOfficeTitle(std::string_view officeName);

// Characters 1 to 11 and 12 to 17 of a file number (PFN).
std::string FileNumberHead(std::string_view pfn);
std::string FileNumberTail(std::string_view pfn);

// The first six characters of the ID followed by "****".
std::string FormMaskedIDN(std::string_view idn);

// The amount the taxpayer pays himself: DiffAmt of mpPayDiff when
// FlgChgPayStus is "Y" (a card payment turned into an ordinary one), else
// Pay of mpCalcAll; whole units.
Currency PaymentAmount(TdmZVRMain& dm);
// "$" and the amount with thousands separators.
std::string FormDollarAmount(Currency amount);
