// The bank tables' one loader and the payment's transaction record.
#include "helpers/ZVRLib.h"
#include "platform/ComObj.h"
#include "returndata/CodeTableStream.h"
#include "returndata/FCardRecord.h"
#include "returndata/tests/ModuleFixture.h"

#include <algorithm>
#include <filesystem>

namespace {

// Adds no setup of its own, so each test calls CreateModule before it touches the module.
class PaymentRecordsTest : public ModuleFixture {};

TEST_F(PaymentRecordsTest, ABankTableIsLoadedOnceAndAFailingFileReportedOnce) {
    CreateModule();
    // The flag selects BankBSort.Dat; without it kind B comes from BankB.Dat. Both go into
    // mpCodeBank, so a load replaces the table held before.
    module->LoadBankTable("B", true);
    EXPECT_EQ(module->LoadedBankTable, "BankBSort.Dat");
    TMemoryParsing& banks = module->mpCodeBank;
    // With a single record the two orders compared below could not differ.
    ASSERT_GT(banks.GetRecordCount(), 1);
    // Holds the set by reference, so a call lists the table loaded at that moment; it leaves the
    // set on its last record.
    auto order = [&] {
        std::vector<std::string> kinds;
        for (int n = 0; n < banks.GetRecordCount(); ++n) {
            banks.MoveTo(n);
            kinds.push_back(banks.GetFieldAsString("BANK_KIND"));
        }
        return kinds;
    };
    const std::vector<std::string> byName = order();
    module->LoadBankTable("B");
    EXPECT_EQ(module->LoadedBankTable, "BankB.Dat");
    const std::vector<std::string> byCode = order();
    EXPECT_TRUE(std::is_sorted(byCode.begin(), byCode.end()));
    EXPECT_NE(byName, byCode) << "the sorted table is another order";

    // Forces the next load to fail. The set and LoadedBankTable must then be empty, so that the
    // rows of kind B are not taken for kind C.
    std::filesystem::remove(ProgramFile("BankC.Dat"));
    EXPECT_THROW(module->LoadBankTable("C"), ECodeTableError);
    EXPECT_EQ(banks.GetRecordCount(), 0);
    EXPECT_EQ(module->LoadedBankTable, "");
    EXPECT_NO_THROW(module->LoadBankTable("C")) << "reported once a run";
    EXPECT_EQ(banks.GetRecordCount(), 0);
    // The failure of kind C does not stop another kind from loading.
    module->LoadBankTable("P");
    EXPECT_GT(banks.GetRecordCount(), 0);
}

TEST_F(PaymentRecordsTest, TheTransactionIsPostedAlsoWhenThePaymentFailsPartWay) {
    CreateModule();
    TMemoryParsing& fcard = module->mpFCard;
    fcard.ClearRecords();
    EXPECT_EQ(PayIntoFCard(fcard,
                           [](TFCardStore& store) {
                               // Marks the payment as begun. The last call below leaves the store
                               // untouched, and the record then keeps TX2.
                               store.started = true;
                               store.fields.TxnNo = "TX1";
                               store.fields.RCode = "1";
                               store.fields.TxnAmount = "0";
                               return std::string();
                           }),
              "");
    ASSERT_EQ(fcard.GetRecordCount(), 1);
    EXPECT_EQ(std::string(TrimSpaces(fcard.GetFieldAsString("TxnNo"))), "TX1");
    EXPECT_EQ(std::string(TrimSpaces(fcard.GetFieldAsString("RCode"))), "1");

    EXPECT_THROW(PayIntoFCard(fcard,
                              [](TFCardStore& store) -> std::string {
                                  // The return type is spelled out because a body that only throws
                                  // would be deduced as void.
                                  store.started = true;
                                  store.fields.TxnNo = "TX2";
                                  throw EOleSysError(E_FAIL, "failed");
                              }),
                 EOleSysError);
    // Still one record: TX2 has replaced TX1 although the callback threw before returning.
    ASSERT_EQ(fcard.GetRecordCount(), 1);
    EXPECT_EQ(std::string(TrimSpaces(fcard.GetFieldAsString("TxnNo"))), "TX2");

    PayIntoFCard(fcard, [](TFCardStore&) { return std::string("9998:https://pay"); });
    EXPECT_EQ(std::string(TrimSpaces(fcard.GetFieldAsString("TxnNo"))), "TX2")
        << "nothing read, nothing posted";
}

} // namespace
