/*
 * Checks the text rules behind the bound edits without creating a widget, from error messages and
 * check masks to money text and query matching. The tests outside the Criteria fixture call free
 * functions with literal input and compare the result. Text in code page 950 is measured and
 * compared in bytes, so Chinese input to those rules goes through B5 first. The Criteria fixture
 * keeps a map as its record and reads it through a callback at match time, so a test can change
 * the record after adding its criteria.
 */
#include "recordmodel/widgets/JDBEditRules.h"

#include "helpers/Cp950.h"
#include "recordmodel/widgets/JDBFieldError.h"
#include "recordmodel/widgets/JDBQueryCriteria.h"

#include <gtest/gtest.h>

#include <map>

namespace {

std::string B5(const char* utf8) { return Utf8ToCp950(utf8); }

// The flags stand for empty, badly formed and duplicate, and their parts are always joined in that
// order. With no flag set, only the name and the request to enter it again remain.
TEST(FieldError, JoinsTheSetParts) {
    EXPECT_EQ(FormatFieldError("本人姓名", true, true, false),
              "[本人姓名]不可為空白且格式錯誤, 請重新輸入！");
    EXPECT_EQ(FormatFieldError("本人財產交易損失扣除額", true, false, false),
              "[本人財產交易損失扣除額]不可為空白, 請重新輸入！");
    EXPECT_EQ(FormatFieldError("A", true, true, true), "[A]不可為空白且格式錯誤且已有重複, 請重新輸入！");
    EXPECT_EQ(FormatFieldError("A", false, false, true), "[A]已有重複, 請重新輸入！");
    EXPECT_EQ(FormatFieldError("A", false, false, false), "[A], 請重新輸入！");
}

// Letters are upper-cased, and C counts only in pairs: the third C of CCC and the lone C of C9x
// are dropped. The x goes too, as it is no mask character.
TEST(CheckMask, Normalises) {
    EXPECT_EQ(NormalizeCheckMask("cc99"), "CC99");
    EXPECT_EQ(NormalizeCheckMask("CCC"), "CC");
    EXPECT_EQ(NormalizeCheckMask("C9x"), "9");
    EXPECT_EQ(NormalizeCheckMask("e! 9"), "E! 9");
}

// Text and mask must have the same length in bytes, and an empty mask matches nothing, not even
// empty text. CC takes one two-byte character, so 王12 fills CC99 with its four bytes while AB12
// fails. The place of ! accepts a character from the third argument.
TEST(CheckMask, Matches) {
    EXPECT_TRUE(MatchesCheckMask("123", "999", ""));
    EXPECT_FALSE(MatchesCheckMask("12", "999", ""));
    EXPECT_FALSE(MatchesCheckMask("1234", "999", ""));
    EXPECT_FALSE(MatchesCheckMask("", "", ""));
    EXPECT_FALSE(MatchesCheckMask("", "999", ""));
    EXPECT_TRUE(MatchesCheckMask(B5("王") + "12", "CC99", ""));
    EXPECT_FALSE(MatchesCheckMask("AB12", "CC99", ""));
    EXPECT_TRUE(MatchesCheckMask("A-1 ", "E!9 ", "-"));
    EXPECT_FALSE(MatchesCheckMask("A+1 ", "E!9 ", "-"));
}

// The text must convert as a whole. 2147483648 is one more than the largest signed 32-bit integer
// and is refused even for ftLargeint.
TEST(TypeCheck, IntegerAndDecimalFields) {
    struct Case {
        const char* text;
        TFieldType type;
        bool converts;
    } cases[] = {
        {"12", ftInteger, true},
        {"-12", ftSmallint, true},
        {"12a", ftInteger, false},
        {"1.5", ftInteger, false},
        {"2147483648", ftLargeint, false},
        {"12.5", ftCurrency, true},
        {"-0.25", ftFloat, true},
        {"1.2.3", ftCurrency, false},
        {"1,234", ftCurrency, false},
        // Both decimal types store through the money conversion: an
        // exponent or an amount beyond its range would be stored as 0.
        {"1.5E3", ftCurrency, false},
        {"1.5E3", ftFloat, false},
        {"99999999999999999", ftCurrency, false},
        {"abc", ftString, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertsForFieldType(c.text, c.type), c.converts) << c.text << " " << int(c.type);
}

TEST(MoneyText, NormalisesAndFormats) {
    EXPECT_EQ(NormalizeMoneyText("00123"), "123");
    EXPECT_EQ(NormalizeMoneyText("12.50"), "12.5");
    EXPECT_EQ(NormalizeMoneyText(""), "0");
    // Malformed text gives no value here, so a caller can keep what was typed, whereas
    // FormatMoneyDisplay shows 0 for it.
    EXPECT_FALSE(NormalizeMoneyText("1.2.3").has_value());
    EXPECT_EQ(FormatMoneyDisplay("1234567.8"), "1,234,567.8");
    EXPECT_EQ(FormatMoneyDisplay("1234567"), "1,234,567");
    EXPECT_EQ(FormatMoneyDisplay("-1234.5"), "-1,234.5");
    EXPECT_EQ(FormatMoneyDisplay("123"), "123");
    EXPECT_EQ(FormatMoneyDisplay(""), "");
    EXPECT_EQ(FormatMoneyDisplay("x"), "0");
}

TEST(MoneyText, BlankTextIncludesFullWidthSpaces) {
    EXPECT_TRUE(IsBlankText(""));
    // A full-width space takes two bytes in this code page and has to be recognised as a pair.
    EXPECT_TRUE(IsBlankText(B5("　　")));
    EXPECT_TRUE(IsBlankText(" " + B5("　")));
    EXPECT_FALSE(IsBlankText("0"));
}

// Zero, fractions and text that is no number all give an empty query value.
TEST(QueryValue, NumericFieldsKeepOnlyNonZeroIntegers) {
    EXPECT_EQ(NumericQueryValue("12"), "12");
    EXPECT_EQ(NumericQueryValue("12.5"), "");
    EXPECT_EQ(NumericQueryValue("0"), "");
    EXPECT_EQ(NumericQueryValue(""), "");
    EXPECT_EQ(NumericQueryValue("x"), "");
}

class Criteria : public testing::Test {
protected:
    std::map<std::string, std::string> record;
    // Indexing the map adds a missing name with an empty value, so a field the test never set
    // reads as empty.
    TJDBQueryCriteria::FieldTextReader reader = [this](const std::string& name) { return record[name]; };
    TJDBQueryCriteria criteria;
};

TEST_F(Criteria, EmptyCriteriaMatchEverything) { EXPECT_TRUE(criteria.Matches(reader, true)); }

TEST_F(Criteria, ContainsWithoutLetterCase) {
    record["NAME"] = "XABCY";
    // The blanks around the value are trimmed before it is searched for inside the field.
    criteria.Add("NAME", " abc ");
    EXPECT_TRUE(criteria.Matches(reader, false));
    record["NAME"] = "XABY";
    EXPECT_FALSE(criteria.Matches(reader, false));
}

// The second argument of Matches is the query-null switch: without it an empty value sets no
// condition, with it the field must be empty.
TEST_F(Criteria, EmptyValueNeedsEmptyFieldOnlyWithQueryNull) {
    criteria.Add("NAME", "");
    record["NAME"] = "A";
    EXPECT_TRUE(criteria.Matches(reader, false));
    EXPECT_FALSE(criteria.Matches(reader, true));
    record["NAME"] = "";
    EXPECT_TRUE(criteria.Matches(reader, true));
}

TEST_F(Criteria, FirstLineOfAFieldGivesTheValueOfEveryLine) {
    criteria.Add("KIND", "1");
    criteria.Add("KIND", "");
    record["KIND"] = "2";
    EXPECT_FALSE(criteria.Matches(reader, false));
    record["KIND"] = "1";
    // Would fail if the second line used its own empty value, since KIND is not empty and
    // query-null is on.
    EXPECT_TRUE(criteria.Matches(reader, true));
    EXPECT_EQ(criteria.Lines(), (std::vector<std::string>{"KIND=1", "KIND="}));
}

TEST_F(Criteria, TwoByteCharactersMatchWhole) {
    // 兀 is A4 61: its trail byte is no letter to upper-case, and a match
    // may not start on a trail byte.
    record["NAME"] = B5("兀");
    // The byte 61 is also the letter a, so a plain byte search would find it inside the character.
    criteria.Add("NAME", "a");
    EXPECT_FALSE(criteria.Matches(reader, false));
    record["NAME"] = B5("王兀明");
    // Needed because the first line for a field decides its value: the old a would otherwise stay
    // in force.
    criteria.Clear();
    criteria.Add("NAME", B5("兀"));
    EXPECT_TRUE(criteria.Matches(reader, false));
    EXPECT_TRUE(ContainsIgnoringAsciiCase(B5("兀") + "a", "A"));
}

} // namespace
