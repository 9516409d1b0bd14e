#pragma once
// Bank names from a bank code table "Bank" + kind + ".Dat" (record format
// kCodeBankFormat): a bank is keyed by its kind (BANK_TP), head office
// (BANK_KIND) and branch (BANK_ID). The filing pages read the shared
// mpCodeBank; a report may keep tables of its own.
#include <optional>
#include <string>
#include <string_view>

class TMemoryParsing;

struct TBankKey {
    std::string kind, headOffice, branch;
};
// The head office is the code's first three characters; the branch its next
// four, none for kind "B" (whose table lists head offices only).
TBankKey BankKeyOf(std::string_view kind, std::string_view code);
// Characters 1 to 3 and 4 to 7 of the code for every kind.
TBankKey FullBankKeyOf(std::string_view kind, std::string_view code);

// NAME (trimmed) of the table's bank of the key, which becomes the current
// record; nullopt when the kind or the head office is empty, the table is
// closed or no record matches.
std::optional<std::string> FindBankName(TMemoryParsing& banks, const TBankKey& key);
// The same keyed by BankKeyOf.
std::optional<std::string> FindBankName(TMemoryParsing& banks, std::string_view bankTp, std::string_view bankText);
