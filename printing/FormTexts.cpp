/*
 * Turns fields of the return into the texts and amounts that forms print. Addresses take two
 * steps: the codes in mpBasic are looked up in the county, town and village tables to give CP950
 * parts, then the Form functions join the parts and convert the whole to UTF-8. The tax office
 * comes from the same village record, and SetTaxOfficeCodes leaves it in two shared variables.
 */
#include "printing/FormTexts.h"

#include "helpers/Cp950.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

namespace {

std::string CountyName(TdmZVRMain& dm, const std::string& county) {
    return LookupField(dm.mpCodeAddr0, {"ID"}, {county}, "NAME");
}

std::string TownName(TdmZVRMain& dm, const std::string& county, const std::string& town) {
    return LookupField(dm.mpCodeAddr1, {"KIND", "ID"}, {county, town}, "NAME");
}

// A village is looked up under its county and town as well as its own code. The field varies: NAME
// for addresses, ORG and CTRL for the tax office.
std::string VillageField(TdmZVRMain& dm, const std::string& county, const std::string& town,
                         const std::string& village, const std::string& field) {
    return LookupField(dm.mpCodeAddr2, {"KIND1", "KIND2", "ID"}, {county, town, village}, field);
}

// The literal is converted so that it can be joined to CP950 record text.
std::string Neighbourhood(const std::string& lin) {
    return lin.empty() ? std::string() : lin + Utf8ToCp950("鄰");
}

} // namespace

std::string FormTelephone(TdmZVRMain& dm) {
    const TMemoryParsing& basic = dm.mpBasic;
    const std::string area = FieldText(basic, "TEL_D1");
    const std::string number = FieldText(basic, "TEL_D2");
    // An extension alone does not count: without area and number, TEL_N is used. 02, 1234 and 5
    // give 02-1234#5.
    if (!(area + number).empty()) {
        const std::string extension = FieldText(basic, "TEL_D3");
        return Cp950ToUtf8(area + "-" + number + (extension.empty() ? "" : "#" + extension));
    }
    return Cp950ToUtf8(FieldText(basic, "TEL_N"));
}

TAddressParts RegisteredAddressParts(TdmZVRMain& dm) {
    const std::string county = FieldText(dm.mpBasic, "HSN");
    const std::string town = FieldText(dm.mpBasic, "TOWN");
    const std::string village = FieldText(dm.mpBasic, "VILL");
    return {CountyName(dm, county) + TownName(dm, county, town) +
                VillageField(dm, county, town, village, "NAME"),
            Neighbourhood(FieldText(dm.mpBasic, "LIN")), FieldText(dm.mpBasic, "ADDR")};
}

TAddressParts MailingAddressParts(TdmZVRMain& dm) {
    const std::string county = FieldText(dm.mpBasic, "COMU_HSN");
    const std::string town = FieldText(dm.mpBasic, "COMU_TOWN");
    const std::string village = FieldText(dm.mpBasic, "COMU_VILL");
    std::string places = CountyName(dm, county) + TownName(dm, county, town);
    if (!village.empty())
        places += VillageField(dm, county, town, village, "NAME");
    return {places, Neighbourhood(FieldText(dm.mpBasic, "COMU_LIN")), FieldText(dm.mpBasic, "COMU_ADDR")};
}

std::string FormRegisteredAddress(TdmZVRMain& dm) { return Cp950ToUtf8(RegisteredAddressParts(dm).Joined()); }

std::string FormMailingAddress(TdmZVRMain& dm) { return Cp950ToUtf8(MailingAddressParts(dm).Joined()); }

TVillageOffice VillageTaxOffice(TdmZVRMain& dm) {
    const std::string county = FieldText(dm.mpBasic, "HSN");
    const std::string town = FieldText(dm.mpBasic, "TOWN");
    const std::string village = FieldText(dm.mpBasic, "VILL");
    // With HSN A and ORG 05 the code is A05; without a village record it is the county code alone.
    return {county + VillageField(dm, county, town, village, "ORG"),
            VillageField(dm, county, town, village, "CTRL")};
}

void SetTaxOfficeCodes(TdmZVRMain& dm) {
    const TVillageOffice office = VillageTaxOffice(dm);
    // Both values are snapshots: after a change of HSN, TOWN or VILL the call has to be repeated.
    TaxOfficeCode = office.Code;
    TaxOfficeCtrlCode = office.CtrlCode;
}

std::string TaxOfficeTitle(std::string_view officeName) {
    static const std::string bureau = "國稅局";
    const size_t at = officeName.find(bureau);
    if (at == std::string_view::npos)
        return std::string(officeName);
    return std::string(officeName.substr(0, at + bureau.size()));
}

std::string FileNumberHead(std::string_view pfn) { return std::string(pfn.substr(0, 11)); }

std::string FileNumberTail(std::string_view pfn) {
    // The length check is needed because substr throws when its start lies beyond the end. A
    // number of 17 characters splits into 11 and 6.
    return pfn.size() > 11 ? std::string(pfn.substr(11, 6)) : std::string();
}

// ABCDEFGHIJ gives ABCDEF****; an ID shorter than six characters stands whole before the stars.
std::string FormMaskedIDN(std::string_view idn) { return std::string(idn.substr(0, 6)) + "****"; }

Currency PaymentAmount(TdmZVRMain& dm) {
    // With "Y" the amount rests on DiffAmt alone: if that cannot be read, the result is zero, not
    // Pay.
    if (TrimmedField(dm.mpPayDiff, "FlgChgPayStus") == "Y")
        return RoundCurr(StrToAmountDef(FieldText(dm.mpPayDiff, "DiffAmt"), Currency()));
    return RoundCurr(FieldAmount(dm.mpCalcAll, "Pay"));
}

std::string FormDollarAmount(Currency amount) { return "$" + FormatAmount(amount); }
