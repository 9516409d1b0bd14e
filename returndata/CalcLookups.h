#pragma once
// Small services of the main data module shared by the file readers, the
// pages and the computation: income codes of other formats, mainland-source
// income, the rank of a person, the day counts of rent and loan-interest
// periods and the test for a house-repurchase record of a year.
#include <array>
#include <string>
#include <string_view>

class TdmZVRMain;

// Replaces the three codes by the program's own when mpCodeIncomTns maps them.
void MapIncomeCode(TdmZVRMain& dm, std::string& incomeClass, std::string& format, std::string& number);

// Mainland-source income by kind (INCM_CODE0) and format (INCM_CODE1).
bool IsMainlandIncome(std::string_view kind, int format);

// "1" taxpayer, "2" spouse, a dependant's rank by title; empty for nobody.
// Leaves mpDepnt on the dependant found.
std::string GetPersonRank(TdmZVRMain& dm, std::string_view id);
// The rank of the income item's person into RANK of every income record.
void UpdateIncomeRanks(TdmZVRMain& dm);

// Office name, postal code, address and telephone of a tax office (record texts).
using TUnitArray = std::array<std::string, 4>;
// The tax office of a filing number (its characters 7 to 9) from the
// tax-office table, which is loaded for each look-up and closed after it;
// four empty texts when the office is not in the table.
TUnitArray GetTaxUnit(TdmZVRMain& dm, std::string_view filingNumber);

// The tax office of a household address: the village record's ORG and CTRL
// (mpCodeAddr2), the office code (county + ORG), the office of that code
// and the label the basic-data page shows (CP950). The payment code (mpATM)
// is looked up only `withAtm`; its town key is "00" for the counties "A"
// and "E". Parts the code tables lack are empty.
struct TTaxOffice {
    std::string org;  // ORG of the village, empty when none
    std::string code; // county + ORG
    std::string ctrl; // CTRL of the village
    std::string atm;  // payment code, looked up only `withAtm`
    TUnitArray unit{};
    std::string label; // the office name with "(" code ctrl ")", or the empty name
};
TTaxOffice FindTaxOffice(TdmZVRMain& dm, std::string_view county, std::string_view town,
                         std::string_view village, bool withAtm);

// Days covered by the rent items (DED_TP 7), overlapping periods merged, and
// by the loan-interest items (DED_TP 6), each period counted by itself.
// `index` names the stored item that `start`-`end` replaces while it is
// edited; with -1, a given period is counted besides the stored ones.
int CountRentDays(TdmZVRMain& dm, std::string_view start, std::string_view end, int index);
int CountLoanDays(TdmZVRMain& dm, std::string_view start, std::string_view end, int index);

// Some repurchase record's SALE_YR begins with the three-digit year; leaves
// mpRehouse on its last record.
bool HasRehouseSaleYear(TdmZVRMain& dm, std::string_view year);

// Exchanges taxpayer and spouse in mpBasic (names, IDs, birth years, name
// codes, disability marks), empties the addresses and phones, rebuilds the
// persons list, and clears the household-number state and the account of
// mpTmpUpload. The login names and IDs follow the new taxpayer.
void SwapPayerAndSpouse(TdmZVRMain& dm);
