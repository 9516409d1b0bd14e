#pragma once
// The rules of the institution and account editors, shared by the filing
// pages, the refund-account dialog and the institution picker: the look-up
// of a kind and code in the bank table, the required account length, and
// the picker's search by city and head office.
#include "recordmodel/DataParsing.h"

#include <optional>
#include <string>

class TdmZVRMain;

// The institution kinds in their order, and whether a kind is one of them.
inline constexpr const char* BankKinds[] = {"B", "C", "F", "P"};
bool IsBankKind(const std::string& kind);

// The code of the post office's transfer accounts (account type "J").
inline constexpr const char* PostalTransferBank = "7011616";
inline constexpr int AccountNoWidth = 14;

// What a found institution gives.
struct TBankEntry {
    std::string code; // BANK_KIND + BANK_ID without fill
    std::string name, kind, connect;
    int accountLength = 0; // ACCT_NO_LEN, 0 when no number
};

// The current record of the bank table as an entry.
TBankEntry CurrentBank(TMemoryParsing& banks);

// Loads the kind's table when another one is loaded (TdmZVRMain::LoadBankTable;
// its failure is shown once and leaves the table empty), then looks kind and
// code up; the record found becomes current. nullopt when either is empty
// or nothing matches.
std::optional<TBankEntry> LookUpBank(TdmZVRMain& dm, const std::string& kind, const std::string& code);
// Loads the kind's table; false when it failed (the error is shown).
bool LoadBankTableShown(TdmZVRMain& dm, const std::string& kind, bool sortedByName = false);
// Loads the kind's table unless it is there already, in either order.
void EnsureBankTable(TdmZVRMain& dm, const std::string& kind);

// The length rule: "H" 7, "J" 8, any other type the institution's length.
int AccountLengthRule(const std::string& accountType, int institutionLength);
// After the account type changed: "H" 7, "J" 8; another type 14 while the
// code is not in the table, else the length stays.
int LengthAfterAccountType(const std::string& accountType, bool bankNotFound, int currentLength);
// The account-number check's length: while the code is not in the table only
// "H" and "J" change it; otherwise the length rule.
int CheckedAccountLength(const std::string& accountType, bool bankNotFound, int currentLength,
                         int institutionLength);
// "帳號需" + n + "位".
std::string AccountLengthCaption(int length);
// True when the account's length breaks a required length above 0.
bool AccountLengthWrong(const std::string& accountNo, int requiredLength);

// The picker's search: up to three attempts (city and head office, head
// office, city), each sorting the table, moving to its first record and
// looking for the first match; each attempt that finds nothing shows
// "Hint_SelectBank_NoBank". Nothing when city and head office are empty.
// True when one attempt found a record (it is current).
bool LocateBank(TMemoryParsing& banks, const std::string& kind, const std::string& city,
                const std::string& headOffice);
