#include "returndata/tests/Household.h"

#include "returndata/ZVRDataModule.h"

namespace {

std::pair<std::string, std::string> SplitCode(const std::string& code) {
    size_t slash = code.find('/');
    return {code.substr(0, slash), code.substr(slash + 1)};
}

TFieldValues With(TFieldValues values, const TFieldValues& extra) {
    values.insert(values.end(), extra.begin(), extra.end());
    return values;
}

// The income kinds and the royalty rates of the income code tables.
void FillIncomeCodes(TdmZVRMain& dm) {
    for (const char* kind : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F", "G"})
        AppendRecord(dm.mpCodeIncom0, {{"KIND", kind}});
    AppendRecord(dm.mpCodeIncom1, {{"KIND", "8"}, {"ID", "1"}, {"COST", "30"}});
    AppendRecord(dm.mpCodeIncom1, {{"KIND", "8"}, {"ID", "2"}, {"COST", "0"}});
    AppendRecord(dm.mpCodeIncom1, {{"KIND", "8"}, {"ID", "3"}, {"COST", "75"}});
}

} // namespace

void AppendRecord(TMemoryParsing& set, const TFieldValues& values) {
    set.Append();
    for (const auto& [field, text] : values)
        set.SetFieldAsString(field, text);
    set.Post();
}

void SetSingleRecord(TMemoryParsing& set, const TFieldValues& values) {
    set.First();
    set.Edit();
    for (const auto& [field, text] : values)
        set.SetFieldAsString(field, text);
    set.Post();
}

int64_t Units(TMemoryParsing& set, const std::string& field) {
    set.First();
    return set.FieldByName(field).GetAsCurrency().Units();
}

std::string Text(TMemoryParsing& set, const std::string& field) {
    set.First();
    return set.GetFieldAsString(field);
}

THousehold::THousehold(TdmZVRMain& dm) : dm_(dm) { FillIncomeCodes(dm); }

THousehold& THousehold::Payer(const std::string& idn, const std::string& birth, const TFieldValues& extra) {
    SetSingleRecord(dm_.mpBasic, With({{"TAX_PAYER", "P" + idn}, {"IDN", idn}, {"BIRTH", birth}}, extra));
    return *this;
}

THousehold& THousehold::Spouse(const std::string& idn, const std::string& birth, const TFieldValues& extra) {
    SetSingleRecord(dm_.mpBasic,
                    With({{"SPOUS", "S" + idn}, {"SPOUS_IDN", idn}, {"SPOUS_BIRTH", birth}}, extra));
    return *this;
}

THousehold& THousehold::Dependant(const std::string& title, const std::string& idn, const std::string& year,
                                  const TFieldValues& extra) {
    AppendRecord(dm_.mpDepnt, With({{"NM", "D" + idn}, {"IDN", idn}, {"TITLE", title}, {"YR", year}}, extra));
    return *this;
}

THousehold& THousehold::Income(const std::string& idn, const std::string& code, int64_t amount,
                               const TFieldValues& extra) {
    auto [kind, format] = SplitCode(code);
    AppendRecord(dm_.mpIncom, With({{"INCM_CODE0", kind},
                                    {"INCM_CODE1", format},
                                    {"IDN", idn},
                                    {"INCM_AMT", std::to_string(amount)},
                                    {"Seqno", std::to_string(seqno_++)}},
                                   extra));
    return *this;
}

THousehold& THousehold::Deduction(const std::string& idn, int kind, int64_t amount,
                                  const TFieldValues& extra) {
    AppendRecord(
        dm_.mpDeduct,
        With({{"DED_TP", std::to_string(kind)}, {"IDN", idn}, {"AMT", std::to_string(amount)}}, extra));
    return *this;
}

THousehold& THousehold::Invest(const std::string& idn, const std::string& year, const std::string& mark,
                               int64_t unused) {
    AppendRecord(
        dm_.mpInvest,
        {{"IDN", idn}, {"GET_DATE", year}, {"NEW_INVEST", mark}, {"UN_CTX", std::to_string(unused)}});
    return *this;
}

THousehold& THousehold::BasicItem(const std::string& idn, const std::string& code, int64_t amount,
                                  const TFieldValues& extra) {
    auto [kind, sub] = SplitCode(code);
    AppendRecord(
        dm_.mpBasicImcom,
        With({{"INCM_CODE0", kind}, {"INCM_CODE1", sub}, {"IDN", idn}, {"INCM_AMT", std::to_string(amount)}},
             extra));
    return *this;
}

THousehold& THousehold::SecuItem(const std::string& idn, const std::string& code, int64_t amount,
                                 const TFieldValues& extra) {
    auto [kind, category] = SplitCode(code);
    AppendRecord(dm_.mpSecuIncm, With({{"INCM_CODE0", kind},
                                       {"INCM_CODE1", category},
                                       {"IDN", idn},
                                       {"INCM_AMT", std::to_string(amount)}},
                                      extra));
    return *this;
}

THousehold& THousehold::Rehouse(const std::string& saleDate, int incomeSeqno, const TFieldValues& extra) {
    AppendRecord(dm_.mpRehouse,
                 With({{"SALE_YR", saleDate}, {"ImcomSeqno", std::to_string(incomeSeqno)}}, extra));
    return *this;
}
