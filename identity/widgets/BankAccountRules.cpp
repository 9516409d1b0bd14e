/*
 * Finds institutions in the bank table and derives the required length of an account number. The
 * table holds one kind at a time and has a current record, so a look-up first makes sure of the
 * kind, then moves to the record and copies it into an entry. The length functions are pure and
 * work on the values passed in.
 */
#include "identity/widgets/BankAccountRules.h"

#include "helpers/CusDialog.h"
#include "helpers/ZVRLib.h"
#include "returndata/BankNames.h"
#include "returndata/ZVRDataModule.h"

#include <algorithm>

namespace {

std::string Trim(const std::string& text) { return std::string(TrimSpaces(text)); }

// Only plain digits count, so an empty text, "-5" or "12a" gives 0, which AccountLengthWrong takes
// as no required length.
int NumberOr0(const std::string& text) {
    const std::string trimmed = Trim(text);
    if (trimmed.empty() ||
        !std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoi(trimmed);
}

} // namespace

bool IsBankKind(const std::string& kind) {
    return std::any_of(std::begin(BankKinds), std::end(BankKinds), [&](const char* k) { return kind == k; });
}

TBankEntry CurrentBank(TMemoryParsing& banks) {
    TBankEntry entry;
    entry.code = Trim(banks.GetFieldAsString("BANK_KIND")) + Trim(banks.GetFieldAsString("BANK_ID"));
    entry.name = Trim(banks.GetFieldAsString("NAME"));
    entry.kind = Trim(banks.GetFieldAsString("BANK_TP"));
    entry.connect = Trim(banks.GetFieldAsString("CONNECT"));
    entry.accountLength = NumberOr0(banks.GetFieldAsString("ACCT_NO_LEN"));
    return entry;
}

bool LoadBankTableShown(TdmZVRMain& dm, const std::string& kind, bool sortedByName) {
    try {
        dm.LoadBankTable(Trim(kind), sortedByName);
        return true;
    } catch (const std::exception& e) {
        ShowMsgError(e.what());
        return false;
    }
}

void EnsureBankTable(TdmZVRMain& dm, const std::string& kind) {
    const std::string trimmed = Trim(kind);
    // Either sort order will do for a look-up, so a table sorted by name is kept and not loaded
    // again.
    if (dm.LoadedBankTable != TdmZVRMain::BankTableName(trimmed) &&
        dm.LoadedBankTable != TdmZVRMain::BankTableName(trimmed, true))
        LoadBankTableShown(dm, trimmed);
}

std::optional<TBankEntry> LookUpBank(TdmZVRMain& dm, const std::string& kind, const std::string& code) {
    const TBankKey key = BankKeyOf(kind, code);
    // Leaves before the table is touched, so an incomplete key neither loads anything nor shows an
    // error.
    if (key.kind.empty() || key.headOffice.empty())
        return std::nullopt;
    EnsureBankTable(dm, key.kind);
    if (!FindBankName(dm.mpCodeBank, key))
        return std::nullopt;
    return CurrentBank(dm.mpCodeBank);
}

int AccountLengthRule(const std::string& accountType, int institutionLength) {
    const std::string type = Trim(accountType);
    if (type == "H")
        return 7;
    if (type == "J")
        return 8;
    return institutionLength;
}

int LengthAfterAccountType(const std::string& accountType, bool bankNotFound, int currentLength) {
    const std::string type = Trim(accountType);
    // The 0 is never used, as "H" and "J" have fixed lengths. For another type with a current
    // length of 7, an unknown code gives 14 and a known one keeps 7.
    if (type == "H" || type == "J")
        return AccountLengthRule(type, 0);
    return bankNotFound ? AccountNoWidth : currentLength;
}

int CheckedAccountLength(const std::string& accountType, bool bankNotFound, int currentLength,
                         int institutionLength) {
    const std::string type = Trim(accountType);
    // Without a record there is no institution length to apply. With current length 14 and
    // institution length 12, an empty type gives 14 for an unknown code and 12 for a known one.
    if (bankNotFound && type != "H" && type != "J")
        return currentLength;
    return AccountLengthRule(type, institutionLength);
}

std::string AccountLengthCaption(int length) { return "帳號需" + std::to_string(length) + "位"; }

bool AccountLengthWrong(const std::string& accountNo, int requiredLength) {
    // A required length of 0 switches the check off. The size is in bytes, which equals the number
    // of digits for plain digits.
    return requiredLength != 0 && static_cast<int>(Trim(accountNo).size()) != requiredLength;
}

bool LocateBank(TMemoryParsing& banks, const std::string& kind, const std::string& city,
                const std::string& headOffice) {
    if (city.empty() && headOffice.empty())
        return false;
    // Keys and values pair up by position, so both lists of an attempt need the same length.
    struct Attempt {
        bool applies;
        const char* sortFields;
        std::vector<std::string> keys, values;
    } attempts[] = {
        {!city.empty() && !headOffice.empty(),
         "BANK_KIND;CITY_ID;BANK_ID",
         {"BANK_TP", "CITY_ID", "BANK_KIND"},
         {kind, city, headOffice}},
        {!headOffice.empty(), "BANK_KIND;BANK_ID", {"BANK_TP", "BANK_KIND"}, {kind, headOffice}},
        {!city.empty(), "CITY_ID;BANK_KIND;BANK_ID", {"BANK_TP", "CITY_ID"}, {kind, city}},
    };
    // Runs from the narrowest search to the widest. With only a city given, the first two attempts
    // are skipped without a message and the third alone decides.
    for (const Attempt& attempt : attempts) {
        if (!attempt.applies)
            continue;
        // Sorted before the search, since the order decides which of several matches comes first.
        banks.SetSortFields(attempt.sortFields);
        banks.First();
        if (banks.Locate(attempt.keys, attempt.values, true))
            return true;
        ShowMsgInfo("Hint_SelectBank_NoBank");
    }
    return false;
}
