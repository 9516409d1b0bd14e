// The rules of the institution and account editors on the built bank tables.
#include "identity/widgets/BankAccountRules.h"

#include "helpers/CusDialog.h"
#include "helpers/ZVRLib.h"
#include "returndata/tests/ModuleFixture.h"

namespace {

// Each test gets its own module, because googletest builds a new fixture object for every test. A
// record that one test makes current is therefore never seen by the next.
class BankRules : public ModuleFixture {
protected:
    BankRules() { CreateModule(); }
    // Reads from the record the bank table stands on, so it shows where a lookup left the table,
    // not just what the lookup returned.
    std::string Current(const char* field) {
        return std::string(TrimSpaces(module->mpCodeBank.GetFieldAsString(field)));
    }
};

TEST_F(BankRules, ABankIsFoundByItsHeadOfficeABranchNeedsAllSevenDigits) {
    struct Case {
        const char* kind;
        const char* code;
        const char* found; // BANK_KIND + BANK_ID, or nullptr
    } cases[] = {
        {"B", "0121234", "012"},  {"B", "012", "012"},       {"C", "1040029", "1040029"},
        {"C", "104", nullptr},    {"C", "1049999", nullptr}, {"P", "7011616", "7011616"},
        {"", "0121234", nullptr}, {"B", "", nullptr},        {"F", "9520019", "9520019"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.code);
        const std::optional<TBankEntry> bank = LookUpBank(*module, c.kind, c.code);
        // Fatal on purpose: the lines below dereference the result and must not run on an empty
        // one.
        ASSERT_EQ(bank.has_value(), c.found != nullptr);
        if (c.found) {
            EXPECT_EQ(bank->code, c.found);
            EXPECT_EQ(Current("BANK_KIND") + Current("BANK_ID"), c.found) << "the record found is current";
        }
    }
    module->LoadBankTable("C");
    ASSERT_TRUE(LookUpBank(*module, "B", "101"));
    EXPECT_EQ(LookUpBank(*module, "B", "101")->connect, "N")
        << "another kind's table loaded: the kind's own is read";
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(BankRules, RequiredAccountLengths) {
    struct Case {
        const char* type;
        bool notFound;
        int current, institution;
        // A typed account fixes both lengths: H gives 7 and J gives 8. Otherwise an institution
        // not found gives 14 after the type is chosen, but the check uses the current length. With
        // 12 and 13 and nothing found, the results are 14 and 12; when found, they are 12 and 13.
        int afterType, checked;
    } cases[] = {
        {"H", false, 12, 12, 7, 7}, {"J", true, 12, 12, 8, 8}, {"", false, 12, 13, 12, 13},
        {"", true, 12, 13, 14, 12}, {"X", true, 9, 0, 14, 9},  {"", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.notFound ? " not found" : " found"));
        EXPECT_EQ(LengthAfterAccountType(c.type, c.notFound, c.current), c.afterType);
        EXPECT_EQ(CheckedAccountLength(c.type, c.notFound, c.current, c.institution), c.checked);
    }
    EXPECT_EQ(AccountLengthCaption(14), "帳號需14位");
    EXPECT_TRUE(AccountLengthWrong("123", 7));
    EXPECT_FALSE(AccountLengthWrong("1234567", 7));
    // A required length of 0 means there is no rule, so even one digit passes.
    EXPECT_FALSE(AccountLengthWrong("1", 0));
}

TEST_F(BankRules, LocateFallsBackFromCityAndHeadOfficeToEachAlone) {
    struct Case {
        const char* city;
        const char* headOffice;
        const char* found; // CITY_ID BANK_KIND BANK_ID, or "" for none
        // One message for each failed attempt. G with 130 fails as a pair, then 130 fails alone,
        // and city G alone finds G6000015, which makes two.
        size_t messages;
    } cases[] = {
        {"D", "952", "D9520019", 0},
        {"G", "952", "D9520019", 1},
        {"G", "130", "G6000015", 2},
        {"A", "130", "", 3},
        {"A", "", "", 1},
        {"T", "", "T9520020", 0},
        {"", "", "", 0},
    };
    // LocateBank searches the table it is handed, so the table of kind F has to be loaded first.
    module->LoadBankTable("F");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.city) + "/" + c.headOffice);
        // The recorded messages are shared by the whole loop, so they are emptied to count those
        // of this case alone.
        ui->messages.clear();
        const bool found = LocateBank(module->mpCodeBank, "F", c.city, c.headOffice);
        EXPECT_EQ(found, *c.found != '\0');
        if (found) {
            EXPECT_EQ(Current("CITY_ID") + Current("BANK_KIND") + Current("BANK_ID"), c.found);
        }
        ASSERT_EQ(ui->messages.size(), c.messages);
        for (const MessageRequest& message : ui->messages)
            EXPECT_EQ(message.text, "Hint_SelectBank_NoBank");
    }
}

} // namespace
