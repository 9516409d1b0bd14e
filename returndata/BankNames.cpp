/*
 * Splits a bank code into the key of a bank table and finds the bank's name by that key. Looking
 * up by kind and code text goes through BankKeyOf, so kind "B" is searched with an empty branch.
 */
#include "returndata/BankNames.h"

#include "recordmodel/DataParsing.h"
#include "returndata/CalcRecordAccess.h"

namespace {

std::string Part(std::string_view text, size_t from, size_t count) {
    // substr throws when the start lies past the end, so a short code gives an empty part instead.
    return from < text.size() ? std::string(text.substr(from, count)) : std::string();
}

} // namespace

TBankKey BankKeyOf(std::string_view kind, std::string_view code) {
    TBankKey key = FullBankKeyOf(kind, code);
    if (key.kind == "B")
        key.branch.clear();
    return key;
}

TBankKey FullBankKeyOf(std::string_view kind, std::string_view code) {
    const std::string_view trimmed = TrimText(code);
    // "0081234" gives head office "008" and branch "1234"; "00812" gives branch "12".
    return {std::string(TrimText(kind)), Part(trimmed, 0, 3), Part(trimmed, 3, 4)};
}

std::optional<std::string> FindBankName(TMemoryParsing& banks, const TBankKey& key) {
    // The tests run left to right, so a closed table is never searched.
    if (key.kind.empty() || key.headOffice.empty() || !banks.GetActive() ||
        !banks.Locate({"BANK_TP", "BANK_KIND", "BANK_ID"}, {key.kind, key.headOffice, key.branch}, true))
        return std::nullopt;
    return std::string(TrimText(banks.GetFieldAsString("NAME")));
}

std::optional<std::string> FindBankName(TMemoryParsing& banks, std::string_view bankTp, std::string_view bankText) {
    return FindBankName(banks, BankKeyOf(bankTp, bankText));
}
