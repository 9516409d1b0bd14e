#pragma once
// Builds a return in the record sets of a main data module from short
// tables, and reads the results back, for the computation's tests.
//
//   THousehold home(dm);
//   home.Payer("A100000001", "60").Spouse("B200000002", "62")
//       .Income("A100000001", "5/1", 600000, {{"WH_TAX", "30000"}})
//       .Deduction("A100000001", 3, 30000);
//
// Texts are ASCII, which CP950 stores unchanged. The code tables the
// computation reads are filled with the rows it needs.
#include "helpers/Currency.h"
#include "recordmodel/DataParsing.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

class TdmZVRMain;

// Amounts in test messages.
inline void PrintTo(const Currency& amount, std::ostream* os) { *os << amount.ToText(); }

// Field values of one record by name, as their texts.
using TFieldValues = std::vector<std::pair<std::string, std::string>>;

void AppendRecord(TMemoryParsing& set, const TFieldValues& values);
// Writes the fields into the one record of a single-record set.
void SetSingleRecord(TMemoryParsing& set, const TFieldValues& values);

// An amount field of the current (first) record, in whole units.
int64_t Units(TMemoryParsing& set, const std::string& field);
std::string Text(TMemoryParsing& set, const std::string& field);

class THousehold {
public:
    explicit THousehold(TdmZVRMain& dm);

    THousehold& Payer(const std::string& idn, const std::string& birth, const TFieldValues& extra = {});
    THousehold& Spouse(const std::string& idn, const std::string& birth, const TFieldValues& extra = {});
    // A dependant; NM defaults to "D" + idn.
    THousehold& Dependant(const std::string& title, const std::string& idn, const std::string& year,
                          const TFieldValues& extra = {});
    // An income item; `code` is "kind/format" ("3/1"); Seqno numbers the items.
    THousehold& Income(const std::string& idn, const std::string& code, int64_t amount,
                       const TFieldValues& extra = {});
    THousehold& Deduction(const std::string& idn, int kind, int64_t amount, const TFieldValues& extra = {});
    THousehold& Invest(const std::string& idn, const std::string& year, const std::string& mark,
                       int64_t unused);
    // A basic-income item; `code` is "kind/sub kind".
    THousehold& BasicItem(const std::string& idn, const std::string& code, int64_t amount,
                          const TFieldValues& extra = {});
    // A securities item; `code` is "kind/category".
    THousehold& SecuItem(const std::string& idn, const std::string& code, int64_t amount,
                         const TFieldValues& extra = {});
    THousehold& Rehouse(const std::string& saleDate, int incomeSeqno, const TFieldValues& extra = {});

    // The Seqno the next income item gets.
    int NextSeqno() const { return seqno_; }

    // Taxpayer and spouse with their salaries, four children, two parents and
    // two grandparents, and 200 income items in all.
    THousehold& LargeHousehold();
    // One taxpayer with a salary, interest and an insurance premium.
    THousehold& SingleTaxpayer();
    // A couple with salaries, interest, the spouse's property income and loss
    // and a school-age child (tests/data/ways_couple_salaries.txt).
    THousehold& CoupleWithSalaries();
    // A couple with a preschool child and a parent, mainland salary, limited
    // income 3/19 and property income that takes way C to 20 %
    // (tests/data/ways_preschool_second_pass.txt).
    THousehold& PreschoolSecondPass();

private:
    TdmZVRMain& dm_;
    int seqno_ = 1;
};
