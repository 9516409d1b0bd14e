/*
 * Runs CheckAllPages over a filled-in tax return and compares the page index and message text it
 * gives back. The fixture enters a return that passes, and the tests then spoil chosen fields of
 * the shared module and run the check again. The address, title, income kind and deduction type
 * codes come from the first rows of the code tables, so they are codes the tables hold. Page
 * indexes count from 0 while the message keys count from 1: index 3 goes with Error_Check_Page4_1.
 */
#include "returndata/PageChecks.h"

#include "ModuleFixture.h"
#include "ReturnHousehold.h"
#include "helpers/CusDialog.h"
#include "helpers/ZVRLib.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class PageChecksTest : public ModuleFixture {
protected:
    // The codes must be read before EnterCompleteReturn writes them into the records; called
    // earlier, it would enter empty strings.
    PageChecksTest() {
        CreateModule();
        module->ClearAllRecords();
        // Address codes that the code tables hold.
        TMemoryParsing& villages = module->mpCodeAddr2;
        villages.First();
        // The three address codes are taken from one row, so they belong together; values from
        // different rows could form a combination the table lacks.
        hsn = villages.GetFieldAsString("KIND1");
        town = villages.GetFieldAsString("KIND2");
        vill = villages.GetFieldAsString("ID");
        TMemoryParsing& titles = module->mpCodeDepntTtl;
        titles.First();
        title = titles.GetFieldAsString("ID");
        module->mpCodeIncom0.First();
        incomeKind = module->mpCodeIncom0.GetFieldAsString("KIND");
        module->mpCodeDeduct.First();
        dedType = module->mpCodeDeduct.GetFieldAsString("ID");
        EnterCompleteReturn();
    }

    // Appends the item records, so the item sets must be empty before the call; a second call
    // without ClearAllRecords would leave four dependants.
    void EnterCompleteReturn() {
        SetSingle(module->mpBasic, {{"TAX_PAYER", "王大明"},
                                    {"IDN", "A123456789"},
                                    {"BIRTH", "060"},
                                    {"HSN", hsn},
                                    {"TOWN", town},
                                    {"VILL", vill},
                                    {"ADDR", "中山路1號"},
                                    {"COMU_HSN", hsn},
                                    {"COMU_TOWN", town},
                                    {"COMU_ADDR", "中山路1號"}});
        AppendRecord(module->mpDepnt,
                     {{"NM", "王小明"}, {"IDN", "A134567890"}, {"TITLE", title}, {"YR", "090"}});
        AppendRecord(module->mpDepnt,
                     {{"NM", "王小華"}, {"IDN", "A145678901"}, {"TITLE", title}, {"YR", "092"}});
        AppendRecord(
            module->mpIncom,
            {{"INCM_CODE0", incomeKind}, {"INCM_CODE1", "1"}, {"IDN", "A123456789"}, {"INCM_AMT", "100"}});
        AppendRecord(module->mpDeduct, {{"DED_TP", dedType}, {"IDN", "A123456789"}, {"AMT", "100"}});
    }

    // Edits the record of the set at the index.
    void Edit(TMemoryParsing& set, int index, FieldTexts fields) {
        // The position comes first because the edit applies to the current record, and Post closes
        // that edit.
        set.MoveTo(index);
        set.Edit();
        PutFields(set, fields);
        set.Post();
    }

    // Kept as members because the fault loop enters the return again for each case and needs the
    // same codes.
    std::string hsn, town, vill, title, incomeKind, dedType;
};

TEST_F(PageChecksTest, CompleteReturnAndEmptyItemPagesPass) {
    std::string message;
    EXPECT_EQ(CheckAllPages(*module, message), AllPagesPassed);
    EXPECT_EQ(message, "");
    // The basic record stays filled, since a missing birth year or address there would already
    // fail page 0.
    module->mpDepnt.ClearRecords();
    module->mpIncom.ClearRecords();
    module->mpDeduct.ClearRecords();
    EXPECT_EQ(CheckAllPages(*module, message), AllPagesPassed);
}

TEST_F(PageChecksTest, EachFaultGivesItsPageAndMessage) {
    struct Case {
        const char* what;
        // Called after the return has been entered afresh, so it changes a complete return and
        // adds exactly one fault.
        std::function<void()> spoil;
        int page;
        const char* key;
    };
    const Case cases[] = {
        {"no birth year",
         [this] {
             SetSingle(module->mpBasic, {{"BIRTH", ""}});
         },
         0, "Error_Check_Page1_1"},
        {"spouse without birth year",
         [this] {
             // The complete return has no spouse and passes without a spouse's birth year; naming
             // one makes that year required.
             SetSingle(module->mpBasic, {{"SPOUS", "林美麗"}, {"SPOUS_IDN", "B223456789"}});
         },
         0, "Error_Check_Page1_2"},
        {"unknown village",
         [this] {
             SetSingle(module->mpBasic, {{"VILL", "@@"}});
         },
         0, "Error_Check_Page1_3"},
        {"no household address",
         [this] {
             SetSingle(module->mpBasic, {{"ADDR", ""}});
         },
         0, "Error_Check_Page1_3"},
        {"unknown contact town",
         [this] {
             SetSingle(module->mpBasic, {{"COMU_TOWN", "@@"}});
         },
         0, "Error_Check_Page1_4"},
        {"e-mail without at sign",
         [this] {
             SetSingle(module->mpBasic, {{"EMAIL", "someone.example.com"}});
         },
         0, "Error_Check_Page1_6"},
        {"dependant without name",
         [this] {
             // The second dependant stays complete, so one bad record is enough to fail the page.
             Edit(module->mpDepnt, 0, {{"NM", ""}});
         },
         1, "Error_Check_Page2_1"},
        {"income without person",
         [this] {
             Edit(module->mpIncom, 0, {{"IDN", ""}});
         },
         2, "Error_Check_Page3_1"},
        {"unknown income kind",
         [this] {
             Edit(module->mpIncom, 0, {{"INCM_CODE0", "@"}});
         },
         2, "Error_Check_Page3_2"},
        {"deduction without person",
         [this] {
             Edit(module->mpDeduct, 0, {{"IDN", ""}});
         },
         3, "Error_Check_Page4_1"},
        {"unknown deduction type",
         [this] {
             Edit(module->mpDeduct, 0, {{"DED_TP", "99"}});
         },
         3, "Error_Check_Page4_2"},
    };
    for (const Case& c : cases) {
        // Undoes the previous case. Without it the missing birth year of the first case would
        // still give page 0 when the dependant case expects 1.
        module->ClearAllRecords();
        EnterCompleteReturn();
        c.spoil();
        std::string message;
        EXPECT_EQ(CheckAllPages(*module, message), c.page) << c.what;
        EXPECT_EQ(message, GetMessageText(c.key)) << c.what;
    }
}

TEST_F(PageChecksTest, LastFailingDependantGivesTheMessageAndRecordsStay) {
    // The first dependant has no name, the second a title the table lacks.
    Edit(module->mpDepnt, 0, {{"NM", ""}});
    // The nameless first dependant alone gives Error_Check_Page2_1; expecting Page2_2 shows that
    // the later record's message replaces it.
    Edit(module->mpDepnt, 1, {{"TITLE", "@"}});
    module->mpDepnt.MoveTo(1);
    module->mpIncom.MoveTo(0);
    std::string message;
    EXPECT_EQ(CheckAllPages(*module, message), 1);
    EXPECT_EQ(message, GetMessageText("Error_Check_Page2_2"));
    EXPECT_EQ(module->mpDepnt.GetRecNo(), 1);
}

TEST_F(PageChecksTest, FirstFailingPageWinsAndAGivenMessageStopsTheCheck) {
    SetSingle(module->mpBasic, {{"EMAIL", "no-at-sign"}});
    // This fault stays in place for all three checks. It is hidden while page 0 fails and gives
    // index 3 once the basic record passes.
    Edit(module->mpDeduct, 0, {{"IDN", ""}});
    std::string message;
    EXPECT_EQ(CheckAllPages(*module, message), 0);
    EXPECT_EQ(message, GetMessageText("Error_Check_Page1_6"));
    // The e-mail is tested only after the addresses.
    SetSingle(module->mpBasic, {{"ADDR", ""}});
    // Emptied so that the text compared next comes from this call and not from the one before.
    message.clear();
    EXPECT_EQ(CheckAllPages(*module, message), 0);
    EXPECT_EQ(message, GetMessageText("Error_Check_Page1_3"));
    // The contact village is not tested.
    SetSingle(module->mpBasic, {{"ADDR", "中山路1號"}, {"EMAIL", ""}, {"COMU_VILL", "@@"}});
    message.clear();
    EXPECT_EQ(CheckAllPages(*module, message), 3);
}

} // namespace
