/*
 * Checks the two dialogs in which the user picks which data and which persons a return keeps. A
 * test fills the module's tables, lets Fill() turn the records into check-list lines, presses
 * lines, then accepts or cancels and reads the tables back. Presses belong between Fill() and
 * btnOkClick(), since the checks at that moment decide which records stay. Lines are laid out in
 * columns counted in CP950 bytes, so expected texts go through PadColumns and back to UTF-8. Where
 * a dialog is run by a single Show call, a DialogAnswerer must exist before that call.
 */
#include "CheckListTest.h"
#include "exchange/SelectDataRules.h"
#include "exchange/widgets/CheckListBox.h"
#include "exchange/widgets/ZVRSelectData.h"
#include "exchange/widgets/ZVRSelectDepnts.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <gmock/gmock.h>

#include <QLabel>
#include <QListWidget>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const Person Payer{"A", "王大明", "A123456789", "065"};
// The minus sign marks a year before the ROC era; the spouse line below shows it as 民國前 01 年.
const Person Spouse{"B", "林美麗", "B223456780", "-01"};
const Person Child{"0", "王小明", "A133456781", "095"};

class SelectData : public ModuleFixture {
protected:
    SelectData() { CreateModule(); }

    // The first district and village of the code tables.
    void EnterAddress() {
        // The codes come from the tables themselves, so no test depends on a certain district. A
        // village belongs to a county and a town, so both keys are needed to find one. The codes
        // stay in the members for building the expected address text.
        TMemoryParsing& towns = module->mpCodeAddr1;
        towns.First();
        hsn = std::string(TrimBlanks(towns.GetFieldAsString("KIND")));
        town = std::string(TrimBlanks(towns.GetFieldAsString("ID")));
        ASSERT_TRUE(module->mpCodeAddr2.Locate({"KIND1", "KIND2"}, {hsn, town}, true));
        vill = std::string(TrimBlanks(module->mpCodeAddr2.GetFieldAsString("ID")));
        SetSingle(module->mpBasic, {{"HSN", hsn},
                                    {"TOWN", town},
                                    {"VILL", vill},
                                    {"LIN", "012"},
                                    {"ADDR", "中正路1號"},
                                    {"ADDRCODE", "0x4E2D"}});
    }
    // All lines share INCM_CODE1 and BAN, which leaves the kind and the ID to decide their order.
    void Income(const char* kind, const std::string& idn, const std::string& losn) {
        AppendRecord(
            module->mpIncom,
            {{"INCM_CODE0", kind}, {"INCM_CODE1", "0"}, {"IDN", idn}, {"LOSN", losn}, {"BAN", "12345678"}});
    }
    // Returns UTF-8 although the tables hold CP950, so the result must be converted back before it
    // goes into PadColumns.
    std::string Name(TMemoryParsing& table, std::vector<std::string> keys, std::vector<std::string> values) {
        EXPECT_TRUE(table.Locate(keys, values, true));
        return Cp950ToUtf8(std::string(TrimBlanks(table.GetFieldAsString("NAME"))));
    }

    std::string hsn, town, vill;
};

// Two bytes make one Chinese character: 王大明 needs 6, so a width of 5 keeps two characters (4
// bytes) and one blank, and "AB" is filled up to 3.
TEST_F(SelectData, TheTextHelpersCountCp950Bytes) {
    // A two-byte character that does not fit leaves a blank, never half of it.
    EXPECT_EQ(Cp950ToUtf8(PadColumns({Utf8ToCp950("王大明"), "AB"}, {5, 3})), "王大 AB ");
    // There are three texts but two widths; the text without a width is added as it is, with no
    // padding.
    EXPECT_EQ(PadColumns({"A", "B", "tail"}, {2, 2}), "A B tail");
    EXPECT_EQ(Cp950ToUtf8(RocYearText("065")), "民國 065 年");
    // Only the sign is interpreted. The rest, "01x", is passed on without a check that it is a
    // number.
    EXPECT_EQ(Cp950ToUtf8(RocYearText("-01x")), "民國前 01x 年");

    EnterHousehold(*module, Payer, &Spouse, {});
    AppendRecord(module->mpAllDepnts, {{"TITLE", "0"}, {"NM", "甲"}, {"IDN", "C123456789"}});
    // Two persons share the last nine characters: the first in the set wins.
    const std::string first = [&] {
        // The payer's A123456789 and the added C123456789 differ only in the letter. Which one
        // comes first depends on the order of the table, so the expected ID is read from it
        // instead of being written down.
        module->mpAllDepnts.First();
        for (int i = 0; i < module->mpAllDepnts.GetRecordCount(); ++i) {
            module->mpAllDepnts.MoveTo(i);
            std::string idn(TrimBlanks(module->mpAllDepnts.GetFieldAsString("IDN")));
            // substr(1) drops the letter; it would throw on an empty ID, so every person in the
            // table needs one.
            if (idn.substr(1) == "123456789")
                return idn;
        }
        return std::string();
    }();
    EXPECT_EQ(FindPersonByMaskedIDN(*module, "123456789"), first);
    EXPECT_EQ(FindPersonByMaskedIDN(*module, "223456780"), "B223456780");
    // No match gives an empty string, not an error.
    EXPECT_EQ(FindPersonByMaskedIDN(*module, "999999999"), "");
}

TEST_F(SelectData, TheUncheckedDataLeavesTheReturnAndMaskedIDsAreRestored) {
    EnterHousehold(*module, Payer, &Spouse, {Child});
    EnterAddress();
    Income("1", Payer.idn, "甲公司");
    Income("5", "*223456780", "乙公司"); // the spouse's, masked
    Income("5", Payer.idn, "丙公司");
    Income("6", "*999999999", "丁公司"); // nobody of the return
    AppendRecord(module->mpDeduct, {{"DED_TP", "01"}, {"IDN", Payer.idn}});

    TfrmZVRSelectData form;
    form.Fill();
    form.show();
    EXPECT_EQ(form.windowTitle(), "綜合所得稅電子結算申報 - 所得資料");
    EXPECT_EQ(form.labName->text(), "王大明");
    EXPECT_EQ(form.labID->text(), "A123456789");

    // The spouse and the address each take one line; the child has a list of its own.
    ASSERT_EQ(form.clbBasic->count(), 2);
    EXPECT_EQ(form.clbBasic->item(0)->text(),
              "配偶資料: 姓名:林美麗 國民身分證統一編號:B223456780 出生年次: 民國前 01 年");
    EXPECT_EQ(form.clbBasic->item(1)->text().toStdString(),
              "申報時戶籍地: " + Name(module->mpCodeAddr0, {"ID"}, {hsn}) +
                  Name(module->mpCodeAddr1, {"KIND", "ID"}, {hsn, town}) +
                  Name(module->mpCodeAddr2, {"KIND1", "KIND2", "ID"}, {hsn, town, vill}) + "012鄰中正路1號");
    ASSERT_EQ(form.clbDepnt->count(), 1);
    EXPECT_EQ(form.clbDepnt->item(0)->text().toStdString(),
              Cp950ToUtf8(PadColumns({Utf8ToCp950("王小明"), "    A133456781",
                                      Utf8ToCp950(Name(module->mpCodeDepntTtl, {"ID"}, {"0"})),
                                      Utf8ToCp950(" 民國 095 年")},
                                     {10, 19, 33, 16})));

    // Income lines by kind, format and ID; masked and unknown persons start unchecked.
    ASSERT_EQ(form.clbIncm->count(), 4);
    const std::string kind5 = Name(module->mpCodeIncom0, {"KIND"}, {"5"});
    // The line shows the spouse's full ID where the record has *223456780, while the name column
    // stays blank: ten spaces.
    EXPECT_EQ(form.clbIncm->item(1)->text().toStdString(),
              Cp950ToUtf8(PadColumns({std::string(10, ' '), "B223456780", Utf8ToCp950(kind5), "  ",
                                      Utf8ToCp950("乙公司"), " 12345678"},
                                     {10, 15, 10, 2, 40, 16})));
    // '*' sorts before 'A', so within kind 5 the masked line comes first, at index 1, and the
    // payer's line follows at index 2.
    EXPECT_EQ(form.clbIncm->Checks(), (std::vector<bool>{true, false, true, false}));
    SaveScreenshot(form, "select-data", "data-masked-line");

    // The user checks the masked line with the press beside its box, drops
    // the line above it and the payer's kind-5 line, and tries to check the
    // line of nobody.
    PressLine(*form.clbIncm, 1);
    PressLine(*form.clbIncm, 0);
    PressLine(*form.clbIncm, 2);
    // No person matches *999999999, so there is no ID to restore and the press leaves the line
    // unchecked.
    PressLine(*form.clbIncm, 3);
    EXPECT_EQ(form.clbIncm->Checks(), (std::vector<bool>{false, true, false, false}));
    // A click on the box is the list's own: it toggles once, not twice.
    PressLine(*form.clbDepnt, 0, 5);
    EXPECT_FALSE(form.clbDepnt->Checked(0));
    PressLine(*form.clbBasic, 0);
    SaveScreenshot(form, "select-data", "data-chosen");
    // At this point the address line and the masked income line are the only ones still checked.
    form.btnOkClick();

    EXPECT_EQ(ui->messages.at(0).text,
              "如欲先列印所得資料，可至所得資料頁籤直接點選左下方列印功能鍵先行列印參考核對");
    // The restored ID sorts before the deleted record's: still the right one stays.
    EXPECT_THAT(Trimmed(module->mpIncom, "LOSN"), ElementsAre("乙公司"));
    // The record now holds the full ID in place of the mask.
    EXPECT_THAT(Trimmed(module->mpIncom, "IDN"), ElementsAre("B223456780"));
    EXPECT_EQ(module->mpIncom.GetSortFields(), "RANK;IDN;INCM_CODE0;INCM_CODE1;BAN;INCM_AMT");
    EXPECT_EQ(module->mpDepnt.GetRecordCount(), 0);
    // Unchecking the spouse clears her fields in the basic record but does not touch the address
    // in the same record.
    EXPECT_THAT(Trimmed(module->mpBasic, "SPOUS_IDN"), ElementsAre(""));
    EXPECT_THAT(Trimmed(module->mpBasic, "HSN"), ElementsAre(hsn));
    // The deduction had no line in this dialog, yet it does not survive the OK; neither do the
    // collected persons checked next.
    EXPECT_EQ(module->mpDeduct.GetRecordCount(), 0);
    EXPECT_EQ(module->mpAllDepnts.GetRecordCount(), 0);
}

TEST_F(SelectData, ASingleAddressLineWithoutSpouseAndCancel) {
    EnterHousehold(*module, Payer, nullptr, {});
    EnterAddress();
    Income("5", Payer.idn, "甲公司");
    {
        TfrmZVRSelectData form;
        form.Fill();
        form.show();
        // With no spouse the address moves up to index 0, so the meaning of an index depends on
        // which lines exist.
        ASSERT_EQ(form.clbBasic->count(), 1);
        EXPECT_TRUE(form.clbBasic->item(0)->text().startsWith("申報時戶籍地: "));
        SaveScreenshot(form, "select-data", "data-address-only");
        form.btnUnselectAllClick();
        EXPECT_EQ(form.clbIncm->Checks(), std::vector<bool>{false});
        form.btnSelectAllClick();
        // Select all has checked both lines again, so this press unchecks the address alone.
        PressLine(*form.clbBasic, 0);
        form.btnOkClick();
    }
    for (const char* field : {"HSN", "TOWN", "VILL", "LIN", "ADDR", "ADDRCODE"})
        EXPECT_THAT(Trimmed(module->mpBasic, field), ElementsAre("")) << field;
    // The address fields are emptied one by one; the record itself and the taxpayer in it remain.
    EXPECT_THAT(Trimmed(module->mpBasic, "TAX_PAYER"), ElementsAre("王大明"));
    EXPECT_EQ(module->mpIncom.GetRecordCount(), 1);

    // Cancel drops the whole return.
    Income("1", Payer.idn, "乙公司");
    // Must stand before ShowSelectData, which returns only after the dialog has been answered.
    DialogAnswerer cancel("btnCancel");
    EXPECT_FALSE(ShowSelectData());
    EXPECT_TRUE(cancel.Answered());
    EXPECT_EQ(module->mpBasic.GetRecordCount(), 0);
    EXPECT_EQ(module->mpIncom.GetRecordCount(), 0);
    // The sort order is set even when the table has been emptied.
    EXPECT_EQ(module->mpIncom.GetSortFields(), "RANK;IDN;INCM_CODE0;INCM_CODE1;BAN;INCM_AMT");
}

TEST_F(SelectData, TheImportKeepsTheCheckedPersons) {
    for (const Person& p : {Payer, Spouse, Child})
        AppendRecord(module->mpAllDepnts1, {{"NM", p.name}, {"IDN", p.idn}});
    // Read back from the table, because its order need not be the order of the appends above.
    const std::vector<std::string> names = Trimmed(module->mpAllDepnts1, "NM");
    {
        TfrmZVRSelectDepnts form;
        form.Fill();
        form.show();
        ASSERT_EQ(form.clbDepnt->count(), 3);
        EXPECT_EQ(form.clbDepnt->item(0)->text().toStdString(),
                  Cp950ToUtf8(PadColumns({Utf8ToCp950(names[0]), Trimmed(module->mpAllDepnts1, "IDN")[0]},
                                         {20, 19})));
        EXPECT_EQ(form.clbDepnt->Checks(), (std::vector<bool>{true, true, true}));
        PressLine(*form.clbDepnt, 1);
        SaveScreenshot(form, "select-data", "persons");
        form.btnOkClick();
        EXPECT_EQ(form.result(), mrOk);
    }
    // The press on index 1 removed the middle person; the outer two keep their order.
    EXPECT_THAT(Trimmed(module->mpAllDepnts1, "NM"), ElementsAre(names[0], names[2]));

    // All kept; Cancel takes over nobody; an empty list changes nothing.
    {
        DialogAnswerer ok("btnOk");
        EXPECT_TRUE(TSelectDepntsDialog().ShowSelectDepnts());
    }
    EXPECT_EQ(module->mpAllDepnts1.GetRecordCount(), 2);
    {
        DialogAnswerer cancel("btnCancel");
        EXPECT_FALSE(ShowSelectDepnts());
    }
    // Cancelling does not restore the former list: the two persons still there are removed as
    // well.
    EXPECT_EQ(module->mpAllDepnts1.GetRecordCount(), 0);
    DialogAnswerer ok("btnOk");
    // With no persons the answer is true, unlike the cancel above, although both end with an empty
    // table.
    EXPECT_TRUE(ShowSelectDepnts());
    EXPECT_EQ(module->mpAllDepnts1.GetRecordCount(), 0);
}

} // namespace
