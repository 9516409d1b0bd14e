// Bank names by kind and code from the built bank tables.
#include "returndata/BankNames.h"
#include "returndata/tests/ModuleFixture.h"

namespace {

// GoogleTest constructs the fixture anew for each test, so each one starts with its own
// CreateModule call.
class BankNamesTest : public ModuleFixture {
protected:
    BankNamesTest() { CreateModule(); }
};

TEST_F(BankNamesTest, BankNamesFromTheBankTableOfTheKind) {
    for (const char* kind : {"B", "C"}) {
        SCOPED_TRACE(kind);
        module->LoadBankTable(kind);
        EXPECT_EQ(module->LoadedBankTable, std::string("Bank") + kind + ".Dat");
        TMemoryParsing& banks = module->mpCodeBank;
        ASSERT_GT(banks.GetRecordCount(), 0);
        // Takes a sample from the middle, so in a table of several records a search that merely
        // stayed on the first one would be noticed.
        banks.MoveTo(banks.GetRecordCount() / 2);
        const std::string head = banks.GetFieldAsString("BANK_KIND");
        const std::string id = banks.GetFieldAsString("BANK_ID");
        const std::string name = banks.GetFieldAsString("NAME");
        // Kind B is looked up by its head part alone, kind C by head and bank ID joined.
        const std::string bankText = std::string(kind) == "B" ? head : head + id;
        // Moves away from the sample, so the later NAME check shows that the search itself made
        // the record current.
        banks.First();
        EXPECT_EQ(FindBankName(banks, kind, bankText), name);
        EXPECT_EQ(banks.GetFieldAsString("NAME"), name); // the bank found is current
        EXPECT_FALSE(FindBankName(banks, kind, "ZZZ9999"));
        EXPECT_FALSE(FindBankName(banks, "", bankText));
    }
    // A kind without a table empties the set but is still remembered by name.
    module->LoadBankTable("X");
    EXPECT_EQ(module->mpCodeBank.GetRecordCount(), 0);
    EXPECT_EQ(module->LoadedBankTable, "BankX.Dat");
}

TEST_F(BankNamesTest, KindBIsKeyedByItsHeadOfficeAloneUnlessTheFullKeyIsAsked) {
    struct Case {
        const char* kind;
        const char* code;
        const char* head;
        const char* branch;
        const char* fullBranch;
    } cases[] = {{"B", "0040017", "004", "", "0017"},
                 {"C", " 1040018 ", "104", "0018", "0018"},
                 {"P", "70", "70", "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const TBankKey key = BankKeyOf(c.kind, c.code);
        EXPECT_EQ(key.kind, c.kind);
        EXPECT_EQ(key.headOffice, c.head);
        EXPECT_EQ(key.branch, c.branch);
        EXPECT_EQ(FullBankKeyOf(c.kind, c.code).branch, c.fullBranch);
    }
    module->LoadBankTable("B");
    EXPECT_TRUE(FindBankName(module->mpCodeBank, "B", "0040017"));
    // The same code is found above through 004 alone; with branch 0017 required as well, no match
    // is expected.
    EXPECT_FALSE(FindBankName(module->mpCodeBank, FullBankKeyOf("B", "0040017")));
}

} // namespace
