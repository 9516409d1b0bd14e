// The persons of the pick lists and the person-wide changes, on the real
// data module.
#include "mainwindow/ZVRMainPersons.h"

#include "helpers/TextEncodings.h"
#include "mainwindow/ZVRMain.h"
#include "mainwindow/tests/PersonIds.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/JDBText.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// Fills a real data module with a small household and runs the pick lists, the person-wide rename
// and delete, and the paired combo boxes on it. The rename and delete tests append records to
// several sets, put the current record somewhere telling, run one change over all the sets, and
// compare how many records each ID owns and where the set stands. What they guard is that posting
// can re-sort a set under the running loop, and that record numbers, panels and combo signals show
// none of the work afterwards.
class PersonsTest : public ModuleFixture {
protected:
    PersonsTest() {
        CreateModule();
        module->ClearAllRecords();
    }

    // The IDs of a set's records, and how many each person owns.
    std::map<std::string, int> Owners(TMemoryParsing& set) {
        // Counting per ID makes the comparison independent of the sort order, which a rename is
        // expected to change.
        std::map<std::string, int> owners;
        for (const std::string& idn : Column(set, "IDN"))
            ++owners[idn];
        return owners;
    }

    std::vector<std::string> Ids(const std::vector<TPersonEntry>& entries) {
        std::vector<std::string> ids;
        for (const TPersonEntry& e : entries)
            ids.push_back(e.idn);
        return ids;
    }

    void Person(const std::string& title, const std::string& name, const std::string& idn,
                const std::string& year, const std::string& school = "") {
        // The record is posted with an empty school flag when none is given. The IDs are plain
        // text, while the names are written here as UTF-8 literals.
        AppendRecord(module->mpAllDepnts,
                     {{"TITLE", title}, {"NM", name}, {"IDN", idn}, {"YR", year}, {"SCHL", school}});
    }

    // The tests address these sets by index, so repeated calls must return them in the same order.
    std::vector<TMemoryParsing*> Sets() { return PersonRecordSets(*module); }

    const std::string payer = ValidIDN("A12345678");
    const std::string spouse = ValidIDN("B22345678");
    const std::string child = ValidIDN("C13456789");
};

TEST_F(PersonsTest, RenameReachesEveryRecordThoughThePostReSorts) {
    // This ID sorts between the spouse's and the later "Z" one. Renaming the first of the two
    // spouse records to "Z" moves it behind this one, and the second slides into the place just
    // left; a loop that simply stepped on would miss it.
    const std::string other = ValidIDN("D12222222");
    // Deductions sort by kind, then ID: two of the spouse's kind-3 items lie
    // together before another person's.
    for (const std::string& idn : {spouse, spouse, other})
        AppendRecord(module->mpDeduct, {{"DED_TP", "3"}, {"IDN", idn}, {"DEDUCT_AMT", "100"}});
    for (const std::string& idn : {spouse, other})
        AppendRecord(module->mpDeduct, {{"DED_TP", "4"}, {"IDN", idn}, {"DEDUCT_AMT", "200"}});
    for (const std::string& idn : {spouse, other, spouse})
        AppendRecord(module->mpIncom, {{"INCM_CODE0", "5"}, {"INCM_CODE1", "1"}, {"IDN", idn}});
    AppendRecord(module->mpInvest, {{"IDN", spouse}});
    AppendRecord(module->mpBasicImcom, {{"INCM_CODE0", "1"}, {"IDN", spouse}});
    AppendRecord(module->mpSecuIncm, {{"IDN", spouse}});
    AppendRecord(module->mpSecuIncm, {{"IDN", other}});

    // A new ID that sorts after the other person's moves each record down,
    // and back to one that sorts before moves each up.
    const std::string last = ValidIDN("Z12345678"), first = ValidIDN("A10000000");
    // The second round starts from the ID the first one wrote, so the records travel in both
    // directions.
    for (const auto& [from, to] : {std::pair{spouse, last}, std::pair{last, first}}) {
        SCOPED_TRACE(to);
        // Snapshots of the five sets, taken before the rename and indexed in the order of
        // PersonRecordSets.
        std::map<std::string, int> before[5];
        for (int i = 0; i < 5; ++i)
            before[i] = Owners(*Sets()[i]);
        // Both sets are placed away from their first record, so that a rename which leaves them at
        // the start or the end is noticed.
        module->mpDeduct.MoveTo(3);
        module->mpIncom.MoveTo(1);
        RenamePersonRecords(Sets(), {}, from, to);
        // It is the record number that is kept, not the record: after re-sorting another record
        // may stand at number 3.
        EXPECT_EQ(module->mpDeduct.GetRecNo(), 3);
        EXPECT_EQ(module->mpIncom.GetRecNo(), 1);
        for (int i = 0; i < 5; ++i) {
            std::map<std::string, int> expected = before[i];
            // A set that holds the old ID must show its whole count under the new one; a set
            // without it must be unchanged.
            if (expected.count(from)) {
                expected[to] = expected[from];
                expected.erase(from);
            }
            EXPECT_EQ(Owners(*Sets()[i]), expected) << i;
        }
    }
}

TEST_F(PersonsTest, RenameKeepsRecordNumbersAndLeavesRecordsWithoutAPerson) {
    // Two records have no owner. An empty old ID would match them, so renaming from "" must be
    // treated as nothing to do and not as a person to look for.
    for (const std::string& idn : {std::string(), spouse, std::string(), spouse})
        AppendRecord(module->mpDeduct, {{"DED_TP", "3"}, {"IDN", idn}});
    module->mpDeduct.MoveTo(2);
    // A spouse ID entered where there was none changes nobody's records.
    RenamePersonRecords(Sets(), {}, "", child);
    EXPECT_EQ(Owners(module->mpDeduct), (std::map<std::string, int>{{"", 2}, {spouse, 2}}));
    // The position is set again, so that the check below concerns the second rename alone.
    module->mpDeduct.MoveTo(2);
    RenamePersonRecords(Sets(), {}, spouse, child);
    EXPECT_EQ(module->mpDeduct.GetRecNo(), 2);
    EXPECT_EQ(Owners(module->mpDeduct), (std::map<std::string, int>{{"", 2}, {child, 2}}));
}

TEST_F(PersonsTest, DeleteRemovesConsecutiveRecordsAndComesBackToTheRecordNumber) {
    const std::string other = ValidIDN("D12222222");
    // The child's three records lie together. Deleting one pulls the next into its place, so
    // stepping on after a deletion would leave the middle one behind.
    for (const std::string& idn : {payer, child, child, child, other})
        AppendRecord(module->mpIncom, {{"INCM_CODE0", "5"}, {"INCM_CODE1", "1"}, {"IDN", idn}});
    for (const std::string& idn : {child, other})
        AppendRecord(module->mpDeduct, {{"DED_TP", "3"}, {"IDN", idn}});
    AppendRecord(module->mpSecuIncm, {{"IDN", child}});
    module->mpIncom.MoveTo(4);
    module->mpDeduct.MoveTo(0);

    // An empty ID deletes nothing; the five income records are still there.
    DeletePersonRecords(Sets(), {}, "");
    EXPECT_EQ(module->mpIncom.GetRecordCount(), 5);

    DeletePersonRecords(Sets(), {}, child);
    // Record 4 is beyond the end now: the last record.
    EXPECT_EQ(module->mpIncom.GetRecNo(), 1);
    // Here the deleted record was the one at number 0. The number is still valid and now belongs
    // to the other person's record.
    EXPECT_EQ(module->mpDeduct.GetRecNo(), 0);
    EXPECT_EQ(Owners(module->mpIncom), (std::map<std::string, int>{{payer, 1}, {other, 1}}));
    EXPECT_EQ(Owners(module->mpDeduct), (std::map<std::string, int>{{other, 1}}));
    EXPECT_EQ(module->mpSecuIncm.GetRecordCount(), 0);
}

TEST_F(PersonsTest, PanelsFollowTheirSetsAgainAfterAFailureMidway) {
    AppendRecord(module->mpIncom, {{"INCM_CODE0", "5"}, {"INCM_CODE1", "1"}, {"IDN", spouse}});
    AppendRecord(module->mpIncom, {{"INCM_CODE0", "5"}, {"INCM_CODE1", "1"}, {"IDN", payer}});
    AppendRecord(module->mpDeduct, {{"DED_TP", "3"}, {"IDN", spouse}});
    AppendRecord(module->mpDeduct, {{"DED_TP", "4"}, {"IDN", payer}});
    module->mpIncom.MoveTo(1);
    module->mpDeduct.MoveTo(1);

    // A panel is attached to each set and counts its redraws. This vector owns the panels, and
    // kernels holds plain pointers to them in the same order as the sets, so the panels have to
    // outlive the calls that use the pointers.
    std::vector<std::unique_ptr<TJDBMemoryParsingPanel>> panels;
    std::vector<TJDBKernel*> kernels;
    std::vector<int> resets(Sets().size(), 0);
    for (size_t i = 0; i < Sets().size(); ++i) {
        auto panel = std::make_unique<TJDBMemoryParsingPanel>();
        panel->SetMemoryParsing(Sets()[i]);
        panel->AfterResetData = [&resets, i](TJDBKernel*) { ++resets[i]; };
        kernels.push_back(panel.get());
        panels.push_back(std::move(panel));
    }
    // The deductions fail on writing. The income records are renamed by then, so the exception
    // arrives in the middle of the work.
    module->mpDeduct.OnWritePlainText = [](TCustomInfoParsing&, std::string&) {
        throw Exception("寫入失敗");
    };
    // Attaching the panels may already have redrawn them; counting starts from zero here.
    std::fill(resets.begin(), resets.end(), 0);
    EXPECT_THROW(RenamePersonRecords(Sets(), kernels, spouse, child), Exception);
    // The hook has to go before the records appended below, which would otherwise throw as well.
    module->mpDeduct.OnWritePlainText = nullptr;

    // While the change ran no panel redrew for its many moves.
    const std::vector<int> duringChange = resets;
    EXPECT_EQ(duringChange, std::vector<int>(Sets().size(), 0));
    EXPECT_EQ(module->mpIncom.GetRecNo(), 1);
    EXPECT_EQ(module->mpDeduct.GetRecNo(), 1);
    // The set that failed must not stay in its edit state, and both sets are back on record 1.
    EXPECT_EQ(module->mpDeduct.GetState(), dsBrowse);
    // Nothing is rolled back: the income keeps the new ID although the deductions could not be
    // written.
    EXPECT_EQ(Owners(module->mpIncom), (std::map<std::string, int>{{payer, 1}, {child, 1}}));
    for (size_t i = 0; i < Sets().size(); ++i) {
        // Appending a record and moving to the first must redraw the panel again. A panel left
        // detached by the exception would stay at its earlier count.
        AppendRecord(*Sets()[i], {{"IDN", payer}});
        Sets()[i]->MoveTo(0);
        EXPECT_GT(resets[i], duringChange[i]) << "panel " << i << " follows its set";
    }
}

TEST_F(PersonsTest, ListsOfferThePersonsEachMemberNames) {
    const std::string arc = ValidARC("AC1234567");
    // The persons differ in title, kind of ID, year and school flag, so that each list has someone
    // to leave out.
    Person("A", "王大明", payer, "060");
    Person("B", "陳美麗", "9800101", "062");
    Person("3", "王小明", child, "088", "Y");
    Person("3", "王小弟", ValidIDN("C14444444"), "095", "Y"); // 10 years old
    Person("C", "林同學", arc, "085", "Y");
    Person("7", "王孫子", ValidIDN("C15555555"), "080", "Y");
    Person("3", "王大姊", BadCheckARC("AD1234567"), "080", "N");

    // The pair of payer and spouse is built from these editor values, not from the records: the
    // record of the spouse keeps "9800101" while the editors change below.
    TBasicPersonEditors editors{payer, Utf8ToCp950("王大明"), Utf8ToCp950("陳美麗"), "9800101"};
    // Mainland and foreigner spouses are in neither the pair of the payer and
    // spouse nor the acceptable persons.
    for (const std::string& spouseId : {std::string("9800101"), std::string("19800101AB")}) {
        SCOPED_TRACE(spouseId);
        editors.SPOUS_IDN = spouseId;
        EXPECT_EQ(Ids(PersonEntries(*module, TPersonList::PayerAndSpouse, editors)),
                  std::vector<std::string>{payer});
    }
    editors.SPOUS_IDN = spouse;
    EXPECT_EQ(Ids(PersonEntries(*module, TPersonList::PayerAndSpouse, editors)),
              (std::vector<std::string>{payer, spouse}));
    // The ID is still filled in, but without a name the spouse is not offered.
    editors.SPOUS.clear();
    EXPECT_EQ(Ids(PersonEntries(*module, TPersonList::PayerAndSpouse, editors)),
              std::vector<std::string>{payer});

    const std::vector<std::string> all = Ids(PersonEntries(*module, TPersonList::All, editors));
    EXPECT_EQ(all.size(), 7u);
    // Walking through the persons must leave the set on its last record, number 6 of 0 to 6.
    EXPECT_EQ(module->mpAllDepnts.GetRecNo(), 6);
    const std::vector<std::string> acceptable = Ids(PersonEntries(*module, TPersonList::Acceptable, editors));
    EXPECT_EQ(acceptable.size(), 5u);
    EXPECT_NE(std::find(acceptable.begin(), acceptable.end(), arc), acceptable.end());
    EXPECT_EQ(std::find(acceptable.begin(), acceptable.end(), "9800101"), acceptable.end());
    // Acceptable persons keep the order of all persons.
    std::vector<std::string> filtered;
    // Keeps from the full list just the acceptable IDs. If the result equals the acceptable list,
    // the relative order is the same.
    std::copy_if(all.begin(), all.end(), std::back_inserter(filtered), [&](const std::string& id) {
        return std::find(acceptable.begin(), acceptable.end(), id) != acceptable.end();
    });
    EXPECT_EQ(filtered, acceptable);

    std::vector<std::string> school = Ids(PersonEntries(*module, TPersonList::Education, editors));
    // Both sides are sorted because only membership matters here. The ten-year-old is left out in
    // spite of the flag "Y", and so are the person of title "7" and the one with the flag "N".
    std::sort(school.begin(), school.end());
    std::vector<std::string> expected{child, arc};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(school, expected);
}

TEST_F(PersonsTest, ExactNamesComeFromTheNameCodes) {
    const std::u16string rare = u"王\U00020BB7明";
    SetSingle(module->mpBasic,
              {{"TAX_PAYER", "王□明"}, {"IDN", payer}, {"SPOUS", "陳美麗"}, {"SPOUS_IDN", spouse}});
    SetSingle(module->mpBasic, {{"NMCODE", WideToHexText(rare)}});
    Person("A", "王□明", payer, "060");
    Person("B", "陳美麗", spouse, "062");
    AppendRecord(
        module->mpAllDepnts,
        {{"TITLE", "3"}, {"NM", "王小□"}, {"IDN", child}, {"NMCODE", WideToHexText(u"王小\U00020BB7")}});
    Person("3", "王小弟", ValidIDN("C14444444"), "095");
    AppendRecord(module->mpAllDepnts,
                 {{"TITLE", "3"}, {"NM", "王小妹"}, {"IDN", ValidIDN("C16666666")}, {"NMCODE", "0xZZZZ"}});

    std::map<std::string, std::u16string> shown;
    // The editors are empty, so what is shown has to come from the records.
    for (const TPersonEntry& e : PersonEntries(*module, TPersonList::All, {}))
        shown[e.idn] = e.shown;
    // The payer's own person record has no name code; the exact name is found through the code in
    // the basic record.
    EXPECT_EQ(shown[payer], rare);
    EXPECT_EQ(shown[spouse], u"陳美麗"); // no spouse code: the Big5 name
    EXPECT_EQ(shown[child], u"王小\U00020BB7");
    EXPECT_EQ(shown[ValidIDN("C14444444")], u"王小弟");
    EXPECT_EQ(shown[ValidIDN("C16666666")], u"王小妹"); // a damaged code
}

TEST_F(PersonsTest, PairedCombosMatchItemForItemAndKeepTheirIndex) {
    SetSingle(module->mpBasic,
              {{"TAX_PAYER", "王大明"}, {"IDN", payer}, {"SPOUS", "陳美麗"}, {"SPOUS_IDN", spouse}});
    Person("A", "王大明", payer, "060");
    Person("B", "陳美麗", spouse, "062");
    Person("3", "王小明", child, "088");
    TfrmZVRMain form(*module);
    QWidget page;
    auto* codes = new TJDBCodeComboBox(&page);
    auto* names = new QComboBox(&page);
    int changes = 0;
    // Counts index changes, which is how a choice by the user would be noticed.
    QObject::connect(names, &QComboBox::currentIndexChanged, [&changes] { ++changes; });
    // The code is set while the list is still empty. Filling the list must keep it and find its
    // name, as checked after the loop.
    codes->SetCode(child);
    // Two separate functions fill the two boxes. A person's code and name are tied together only
    // by the index, so both must list the persons in record order.
    ResetAllDepntCode(form, codes);
    ResetAllDepntSpeCode(form, names);
    ASSERT_EQ(codes->CodeIDList().size(), 3);
    ASSERT_EQ(names->count(), 3);
    for (int i = 0; i < 3; ++i) {
        module->mpAllDepnts.MoveTo(i);
        EXPECT_EQ(QStringToCp950(codes->CodeIDList()[i]), module->mpAllDepnts.GetFieldAsString("IDN"));
        EXPECT_EQ(codes->CodeNameList()[i], names->itemText(i));
    }
    EXPECT_EQ(codes->GetCodeName(), QString("王小明"));

    // Choosing the item fires the signal itself, so the counter is cleared afterwards.
    names->setCurrentIndex(2);
    changes = 0;
    // The person at index 2 changes; the list shows index 2 again, and the
    // refill is no choice of the user.
    Person("3", "王小華", ValidIDN("C14444444"), "090");
    ResetAllDepntSpeCode(form, names);
    EXPECT_EQ(names->count(), 4);
    EXPECT_EQ(names->currentIndex(), 2);
    EXPECT_EQ(changes, 0);

    // These two variants offer just the payer and the spouse. They too must stay in step, now with
    // two items each.
    ResetAllDepntCode2(form, codes);
    ResetAllDepntSpeCode4(form, names);
    EXPECT_EQ(codes->CodeIDList(),
              (QStringList{QString::fromStdString(payer), QString::fromStdString(spouse)}));
    EXPECT_EQ(names->count(), 2);
    // The added person goes to the end at index 2. With an empty fourth argument the given Big5
    // name is what is shown.
    InsertSpeCode(form, names, child, "", Utf8ToCp950("王小明"));
    EXPECT_EQ(names->itemText(2), QString("王小明"));
}

} // namespace
