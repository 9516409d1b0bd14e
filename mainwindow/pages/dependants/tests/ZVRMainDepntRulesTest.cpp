// The rules of the dependants page as tables: IDs by title group, the boxes
// by title and age, the whole-record rules with their reminders, the name
// checks, the tuition kept on an update and the grid's texts.
#include "mainwindow/pages/dependants/ZVRMainDepntRules.h"

#include "helpers/Big5Text.h"
#include "helpers/Cp950.h"
#include "mainwindow/tests/PersonIds.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Birth years of ages in the filing year.
std::string YearOfAge(int age) { return std::to_string(106 - age); }

// Starts from a module without records, so the persons known to the checks are those a test
// appends itself. The title table is still found afterwards, as GridTextsAndTitleList needs.
class DepntRulesTest : public ModuleFixture {
protected:
    DepntRulesTest() {
        CreateModule();
        module->ClearAllRecords();
    }
    const std::string payer = ValidIDN("A12345678");
    const std::string spouse = ValidIDN("A22345678");
};

// First the form rules with no other persons present, then the duplicate rule with IDs whose form
// is good, so each part can fail for one reason.
TEST_F(DepntRulesTest, IDsByTitleGroupAndDuplicates) {
    const std::string arcAB = ValidARC("AA1234567"), arcC = ValidARC("AC1234567");
    // Titles "1" and "4" take a national ID or a resident certificate, while "5", "6", "9" and "C"
    // want the mainland group's forms. A wrong shape is refused outright; a doubtful one asks, and
    // the answer decides: the same bad check digit passes on OK and gives Error_Depnt_IDN2 on
    // Cancel. With an empty title even "12345" passes.
    struct Case {
        std::string idn, title;
        bool answer; // OK to the warning question
        const char* error;
        const char* question; // asked, or ""
    } cases[] = {
        {ValidIDN("B12345678"), "1", true, "", ""},
        {BadCheckIDN("B12345678"), "1", true, "", "Warning_Depnt_IDN"},
        {BadCheckIDN("B12345678"), "1", false, "Error_Depnt_IDN2", "Warning_Depnt_IDN"},
        {"12345", "1", true, "Error_Depnt_IDN", ""},
        {arcC, "4", true, "", ""},
        {ValidIDN("B12345678"), "5", true, "Error_Depnt_MainLandIDN", ""},
        {"9800101", "5", true, "", ""},
        {"9010229", "6", false, "Error_Depnt_MainLandIDN2", "Warning_Depnt_MainLandIDN"},
        {arcAB, "C", true, "", ""},
        {arcC, "9", true, "Error_Depnt_MainLandIDN", ""},
        {"12345", "", true, "", ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> asked;
        // The callback stands in for the warning box: it notes each key and gives the answer of
        // the case.
        const std::string error = CheckDepntIDN(*module, {c.idn, c.title, true, {}}, [&](const std::string& key) {
            asked.push_back(key);
            return c.answer;
        });
        EXPECT_EQ(error, c.error) << c.idn << " " << c.title;
        // An empty question means that nothing may have been asked; otherwise exactly one question
        // with that key is expected.
        EXPECT_EQ(asked, c.question[0] ? std::vector<std::string>{c.question} : std::vector<std::string>{})
            << c.idn << " " << c.title;
    }

    AppendRecord(module->mpAllDepnts, {{"IDN", payer}, {"TITLE", "A"}});
    AppendRecord(module->mpAllDepnts, {{"IDN", spouse}, {"TITLE", "B"}});
    const std::string child = ValidIDN("B12345678");
    AppendRecord(module->mpAllDepnts, {{"IDN", child}, {"TITLE", "3"}});
    // Row 1 is the middle of three, so a search that left the cursor on the first or last row
    // would be noticed by the GetRecNo check below.
    module->mpAllDepnts.MoveTo(1);
    // IDs of good form raise no question, so being asked at all is a failure here. The return type
    // is spelled out because a body that just throws would give void.
    auto never = [](const std::string& key) -> bool { throw std::logic_error("asked " + key); };
    EXPECT_EQ(CheckDepntIDN(*module, {payer, "3", true, {}}, never), "Error_Depnt_IDNDup");
    EXPECT_EQ(CheckDepntIDN(*module, {spouse, "3", true, {}}, never), "Error_Depnt_IDNDup");
    // While updating, the stored ID is the child's own, so finding it in mpAllDepnts is no
    // duplicate; changing it to the spouse's ID in the next line is one.
    EXPECT_EQ(CheckDepntIDN(*module, {child, "3", false, child}, never), "");
    EXPECT_EQ(CheckDepntIDN(*module, {spouse, "3", false, child}, never), "Error_Depnt_IDNDup");
    EXPECT_EQ(module->mpAllDepnts.GetRecNo(), 1);

    // Leaving the edit: the resident certificate is not consulted.
    EXPECT_EQ(DepntIDNExitWarning(arcC, "1"), "Warning_Depnt_IDN");
    EXPECT_EQ(DepntIDNExitWarning(child, "1"), "");
    // The same certificate passes CheckDepntIDN under title "C" without a question, so a balloon
    // on leaving the edit does not mean that the record will be refused.
    EXPECT_EQ(DepntIDNExitWarning(arcAB, "7"), "Warning_Depnt_MainLandIDN");
    EXPECT_EQ(DepntIDNExitWarning("9800101", "7"), "");
    EXPECT_EQ(DepntIDNExitWarning(arcC, ""), "");
}

TEST(DepntRules, BoxesByTitleAndAge) {
    // The rows sit on the limits: title "1" shows the no-livelihood box at 60 and "5" hides it at
    // 61; "2" and "3" hide it at 21 while "6" and "C" show it at 22. An empty optional means that
    // the box stays as it is, which the comparison tells apart from false.
    struct Case {
        const char* title;
        int age;
        std::optional<bool> noml, schl;
    } cases[] = {
        {"", 30, false, std::nullopt}, {"0", 5, true, true},     {"8", 40, true, true},
        {"1", 60, true, false},        {"5", 61, false, false},  {"2", 21, false, true},
        {"6", 22, true, true},         {"3", 21, false, true},   {"C", 22, true, true},
        {"9", 70, false, true},        {"X", 30, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const TDepntBoxes boxes = DepntBoxesFor(c.title, c.age);
        EXPECT_EQ(boxes.noml, c.noml) << c.title << " " << c.age;
        EXPECT_EQ(boxes.schl, c.schl) << c.title << " " << c.age;
    }
}

TEST(DepntRules, WholeRecordByTitleAgeAndBoxes) {
    const std::string national = ValidIDN("B12345678"), arc = ValidARC("AC1234567");
    using Keys = std::vector<std::string>;
    // The table holds both sides of each limit: title "1" fails at 11 and passes at 12 with no
    // livelihood, and needs that box at 60 but not at 61; title "3" needs a box from 22 on. Title
    // "4" is refused at 10 and 70 alike without the residence box. The reminders are compared with
    // their order.
    struct Case {
        const char* title;
        int age;
        bool schl, resd, noml;
        const char* error;
        Keys reminders;
        std::string idn = {};
    } cases[] = {
        {"1", 61, false, false, false, "", {}},
        {"1", 60, false, false, false, "Error_Depnt_NoSupport1", {}},
        {"1", 60, false, false, true, "", {"Hint_Depnt_NeedNOMLDoc60"}},
        {"5", 60, false, false, true, "", {"Hint_Depnt_NeedMainLandDepntDoc"}},
        {"1", 11, false, false, true, "Error_Depnt_YR", {}},
        {"1", 12, false, false, true, "", {"Hint_Depnt_NeedNOMLDoc60"}},
        {"3", 21, false, false, false, "", {}},
        {"3", 22, false, false, false, "Error_Depnt_NoSupport2", {}},
        {"3", 22, true, false, false, "", {"Hint_Depnt_NeedSCHLDoc"}},
        {"3", 22, false, false, true, "", {"Hint_Depnt_NeedNOMLDoc"}},
        {"3", 0, false, false, false, "Error_Depnt_YR", {}},
        {"7", 22, true, false, true, "", {"Hint_MainLand_Depnt_NeedSCHLDoc", "Hint_Depnt_NeedMainLandDepntDoc"}},
        {"2", 22, false, false, false, "Error_Depnt_NoSupport7", {}},
        {"2", 30, true, false, true, "", {"Hint_Depnt_NeedSCHLDoc", "Hint_Depnt_NeedNOMLDoc"}},
        {"6", 22, true, false, false, "", {"Hint_MainLand_Depnt_NeedSCHLDoc", "Hint_Depnt_NeedMainLandDepntDoc"}},
        {"4", 10, true, false, true, "Error_Depnt_NoSupport5", {}},
        {"4", 70, true, false, true, "Error_Depnt_NoSupport5", {}},
        {"0", 21, false, true, false, "", {"Hint_Depnt_NeedOtherDepntDoc"}},
        {"0", 22, false, true, false, "Error_Depnt_NoSupport9", {}},
        {"4", 22, true, true, true, "", {"Hint_Depnt_NeedOtherDepntDoc", "Hint_Depnt_NeedNOMLDoc", "Hint_Depnt_NeedSCHLDoc"}},
        {"8", 21, false, true, false, "", {"Hint_Depnt_NeedMainLandDepntDoc"}},
        {"8", 22, true, true, false, "", {"Hint_MainLand_Depnt_NeedSCHLDoc", "Hint_Depnt_NeedMainLandDepntDoc"}},
        {"9", 1, false, false, false, "", {"Hint_Depnt_NeedMainLandDepntDoc"}},
        {"1", 61, false, false, false, "", {"Hint_Depnt_FRGDoc"}, arc},
        {"1", 61, false, false, false, "", {"Hint_Depnt_FRGDoc"}, "19800101AB"},
        {"", 0, false, false, false, "", {}, arc},
    };
    for (const Case& c : cases) {
        // Rows without an ID get the national one, so the foreigner reminder can appear just in
        // the rows that bring their own ID.
        const TDepntCheckResult result =
            CheckDepntRecord({c.title, c.idn.empty() ? national : c.idn, c.age, c.schl, c.resd, c.noml});
        EXPECT_EQ(result.error, c.error) << c.title << " " << c.age;
        // For a refused record the key alone counts; what the reminders hold then is left open by
        // this test.
        if (result.error.empty()) {
            EXPECT_EQ(result.reminders, c.reminders) << c.title << " " << c.age;
        }
    }
}

TEST(DepntRules, NameChecks) {
    const std::string full = "扶養親屬姓名需為全形字，請重新輸入", refused = "扶養親屬姓名錯誤，請重新輸入";
    using Errors = std::vector<std::string>;
    // A half-width letter breaks the first rule, a full-width digit or bracket the second. "王a１"
    // breaks both and must give both messages, the width message first.
    struct Case {
        std::u16string name;
        Errors errors;
    } cases[] = {
        {u"王小明", {}},
        {u"王１明", {refused}},
        {u"王（明）", {refused}},
        {u"王A明", {full}},
        {u"王a１", {full, refused}},
        // What Big5 cannot hold is passed over and kept in the name code.
        {u"王\U00020BB7明", {}},
    };
    for (const Case& c : cases) {
        // The box that takes the place of a character missing from Big5 is part of this name, so
        // the last row also shows that the box is not among the refused characters.
        const std::string big5 = Utf16ToBig5Boxed(c.name);
        EXPECT_EQ(DepntNameErrors(c.name, big5), c.errors) << Cp950ToUtf8(big5);
    }
}

// Age 16 is year 90 and loses the amount even while in school; age 17 is year 89 and keeps it.
// Title "C" at 20 loses it for not being in school, and title "1" is outside the rule whatever its
// age.
TEST(DepntRules, TuitionOnUpdate) {
    EXPECT_TRUE(DepntTuitionCleared("3", YearOfAge(16), true));
    EXPECT_FALSE(DepntTuitionCleared("3", YearOfAge(17), true));
    EXPECT_TRUE(DepntTuitionCleared("C", YearOfAge(20), false));
    EXPECT_FALSE(DepntTuitionCleared("7", YearOfAge(20), true));
    EXPECT_FALSE(DepntTuitionCleared("1", YearOfAge(10), false));
}

TEST_F(DepntRulesTest, GridTextsAndTitleList) {
    // Title texts come back as CP950 and are converted before comparing, while the flag texts
    // below are already UTF-8.
    EXPECT_EQ(Cp950ToUtf8(DepntTitleText(*module, "3")), "子女");
    EXPECT_EQ(Cp950ToUtf8(DepntTitleText(*module, "Z")), "資料錯誤");
    // A single blank counts as empty here and in DepntFlagText, so a field filled with spaces does
    // not show as an error or as "否".
    EXPECT_EQ(DepntTitleText(*module, " "), "");
    EXPECT_EQ(DepntFlagText("Y"), "是");
    EXPECT_EQ(DepntFlagText("N"), "否");
    EXPECT_EQ(DepntFlagText("X"), "否");
    EXPECT_EQ(DepntFlagText(" "), "-");
    const std::vector<TCodeAndName> titles = DepntTitleList(*module);
    ASSERT_FALSE(titles.empty());
    bool hasChild = false;
    for (const TCodeAndName& title : titles)
        hasChild = hasChild || (title.code == "3" && Cp950ToUtf8(title.name) == "子女");
    EXPECT_TRUE(hasChild);
}

// With era 0 the age is 106 less the year: 106 gives 0 and 107 gives -1, which is refused. With
// era 1 the years count backwards and there is no year 0, so the age is 105 plus the year: 15
// gives 120 and 16 gives 121, one too many.
TEST(DepntRules, BirthYearField) {
    EXPECT_EQ(CheckDepntYR("0", 0), "Error_Depnt_YR");
    EXPECT_EQ(CheckDepntYR("000", 0), "Error_Depnt_YR");
    EXPECT_EQ(CheckDepntYR("15", 1), ""); // aged 120
    EXPECT_EQ(CheckDepntYR("16", 1), "Error_Depnt_YR");
    EXPECT_EQ(CheckDepntYR("106", 0), "");
    EXPECT_EQ(CheckDepntYR("107", 0), "Error_Depnt_YR");
}

TEST(DepntRules, DeleteQuestionNamesTheRecordsThatGo) {
    // Reads the message list itself, not GetMessageText. If the file cannot be opened or lacks the
    // key, question stays empty and the check fails.
    std::ifstream list(std::string(ZVR_BIN_DIR) + "/MsgList.Txt");
    std::string line, question;
    // rfind with position 0 matches only at the start of the line, so the key inside another
    // message's text is not taken.
    while (std::getline(list, line))
        if (line.rfind("Hint_Depnt_Delete=", 0) == 0)
            question = line;
    EXPECT_NE(question.find("所得、扣除額"), std::string::npos) << question;
}

} // namespace
