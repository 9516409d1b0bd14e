/*
 * Fills the record sets of a main data module with small returns for tests and reads single fields
 * back. The chained THousehold methods turn their arguments into field lists, let the caller's
 * extra fields follow, and pass the result to AppendRecord or SetSingleRecord. Taxpayer and spouse
 * share the one record of mpBasic, while dependants, incomes and deductions each get a record of
 * their own. Income items are numbered by a counter in the object, so the order of the calls
 * decides their Seqno. The ready-made households at the end are built from the same methods.
 */
#include "returndata/tests/Household.h"

#include "returndata/ZVRDataModule.h"

namespace {

// The code must contain a slash: "3/19" gives "3" and "19". Without one, find returns npos, npos +
// 1 wraps to 0, and both halves become the whole text.
std::pair<std::string, std::string> SplitCode(const std::string& code) {
    size_t slash = code.find('/');
    return {code.substr(0, slash), code.substr(slash + 1)};
}

// The extra fields go last and fields are written in list order, so an extra value replaces a
// default of the same name. That is how a caller can override NM or Seqno.
TFieldValues With(TFieldValues values, const TFieldValues& extra) {
    values.insert(values.end(), extra.begin(), extra.end());
    return values;
}

// The income kinds and the royalty rates of the income code tables.
void FillIncomeCodes(TdmZVRMain& dm) {
    for (const char* kind : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "B", "C", "D", "E", "F", "G"})
        AppendRecord(dm.mpCodeIncom0, {{"KIND", kind}});
    // The same royalty kind with three cost rates, 30, 0 and 75, lets tests tell the formats apart
    // by their cost.
    AppendRecord(dm.mpCodeIncom1, {{"KIND", "8"}, {"ID", "1"}, {"COST", "30"}});
    AppendRecord(dm.mpCodeIncom1, {{"KIND", "8"}, {"ID", "2"}, {"COST", "0"}});
    AppendRecord(dm.mpCodeIncom1, {{"KIND", "8"}, {"ID", "3"}, {"COST", "75"}});
}

} // namespace

// The record is finished by Post, so the fields have to be set between Append and Post.
void AppendRecord(TMemoryParsing& set, const TFieldValues& values) {
    set.Append();
    for (const auto& [field, text] : values)
        set.SetFieldAsString(field, text);
    set.Post();
}

// Edits the existing record instead of appending, so the set must already hold one. This lets
// Payer and Spouse fill different fields of the same record.
void SetSingleRecord(TMemoryParsing& set, const TFieldValues& values) {
    set.First();
    set.Edit();
    for (const auto& [field, text] : values)
        set.SetFieldAsString(field, text);
    set.Post();
}

// Moves the set to its first record, so a caller walking through the set loses its place.
int64_t Units(TMemoryParsing& set, const std::string& field) {
    set.First();
    return set.FieldByName(field).GetAsCurrency().Units();
}

std::string Text(TMemoryParsing& set, const std::string& field) {
    set.First();
    return set.GetFieldAsString(field);
}

// The code rows are appended each time, so a second household on the same module would enter them
// twice and start again at Seqno 1.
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

// The counter advances on each call, even if an extra Seqno replaces the number. To link a Rehouse
// record to an item, read NextSeqno before adding that item.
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

// The kind is stored without padding, so 3 becomes "3" and not "03". DEDUCT_AMT is written only
// when given as an extra field.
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

// The second argument is the Seqno of the income item that the sale belongs to. The field name is
// spelled ImcomSeqno and has to stay so to match the record set.
THousehold& THousehold::Rehouse(const std::string& saleDate, int incomeSeqno, const TFieldValues& extra) {
    AppendRecord(dm_.mpRehouse,
                 With({{"SALE_YR", saleDate}, {"ImcomSeqno", std::to_string(incomeSeqno)}}, extra));
    return *this;
}

// Two salaries and 99 rounds of two items make 2 + 2 * 99 = 200 incomes, numbered 1 to 200 if the
// object has added none before.
THousehold& THousehold::LargeHousehold() {
    const std::string payer = "A100000001", spouse = "B200000002";
    Payer(payer, "60").Spouse(spouse, "62");
    const char* dependants[][3] = {{"3", "C300000001", "90"}, {"3", "C300000002", "91"},
                                   {"3", "C300000003", "92"}, {"3", "C300000004", "93"},
                                   {"1", "F100000001", "30"}, {"1", "F100000002", "32"},
                                   {"9", "G900000001", "25"}, {"9", "G900000002", "28"}};
    for (auto& [title, idn, year] : dependants)
        Dependant(title, idn, year);
    Income(payer, "1/1", 2400000, {{"BAN", "11111111"}, {"WH_TAX", "120000"}});
    Income(spouse, "1/1", 1200000, {{"BAN", "22222222"}, {"WH_TAX", "60000"}});
    for (int i = 0; i < 99; ++i) {
        // Each item gets a different BAN, 30000000 to 30000098 here and 40000000 to 40000098
        // below, so no two of them share a payer number.
        Income(payer, "2/1", 1000, {{"BAN", std::to_string(30000000 + i)}});
        Income(spouse, "5/1", 3000, {{"BAN", std::to_string(40000000 + i)}});
    }
    return *this;
}

// The deduction has kind 3 and no DEDUCT_AMT, so only its amount of 30000 is entered.
THousehold& THousehold::SingleTaxpayer() {
    const std::string payer = "A100000001";
    Payer(payer, "70");
    Income(payer, "1/1", 800000, {{"BAN", "11111111"}, {"WH_TAX", "40000"}});
    Income(payer, "2/1", 20000, {{"WH_TAX", "2000"}});
    Deduction(payer, 3, 30000);
    return *this;
}

// The items take the numbers 1 to 4 in a new household: both salaries first, then the interest and
// the spouse's property income. Reordering the calls changes these numbers.
THousehold& THousehold::CoupleWithSalaries() {
    const std::string payer = "A100000001", spouse = "B200000002";
    Payer(payer, "60").Spouse(spouse, "62", {{"SPOUS_PROC_AMT", "40000"}});
    Dependant("3", "C300000003", "95");
    Income(payer, "1/1", 1200000, {{"BAN", "11111111"}, {"WH_TAX", "60000"}});
    Income(spouse, "1/1", 900000, {{"BAN", "22222222"}, {"WH_TAX", "30000"}});
    Income(payer, "2/1", 30000).Income(spouse, "9/1", 100000);
    // The last deduction has an amount of 0 and a deductible amount of 50000, so a computation
    // that reads AMT for kind 4 gives a different result from one that reads DEDUCT_AMT.
    Deduction(payer, 3, 30000).Deduction(spouse, 3, 10000).Deduction(payer, 4, 0, {{"DEDUCT_AMT", "50000"}});
    return *this;
}

// The two items of kind 3 share one BAN and have a tenth withheld, 6000 of 60000 and 4000 of
// 40000. They differ in their format, 1 against 19.
THousehold& THousehold::PreschoolSecondPass() {
    const std::string payer = "A100000001", spouse = "B200000002";
    Payer(payer, "50", {{"PAYER_DISAB", "Y"}}).Spouse(spouse, "40");
    Dependant("C", "C300000003", "102").Dependant("1", "D400000004", "30");
    Income(payer, "1/1", 700000, {{"BAN", "11111111"}, {"WH_TAX", "20000"}});
    Income(payer, "1/7", 100000).Income(spouse, "9/1", 2600000).Income(spouse, "2/1", 200000);
    Income("D400000004", "2/4", 100000);
    Income(payer, "3/1", 60000, {{"BAN", "55555555"}, {"WH_TAX", "6000"}});
    Income(payer, "3/19", 40000, {{"BAN", "55555555"}, {"WH_TAX", "4000"}});
    return *this;
}
