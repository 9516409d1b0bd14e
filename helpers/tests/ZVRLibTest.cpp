/*
 * Pins the results of the small helper functions for texts, amounts, dates, padding and paths,
 * mostly through tables of inputs and expected outputs. Amounts are given as text and turned into
 * Currency by one helper, which keeps their four decimals exact. Each loop prints the failing
 * input, so a broken row can be found from the test output. Several rows fix unusual results, such
 * as an empty text that counts as all digits, and callers may depend on them.
 */
#include "helpers/ZVRLib.h"
#include "helpers/Cp950.h"

#include <gtest/gtest.h>

namespace {

// The parse result is dereferenced without a check, so pass only text that is a valid amount.
Currency Amount(const char *text) {
    return *Currency::FromText(text);
}

} // namespace

TEST(ZVRLib, CharacterTests) {
    struct Case {
        const char *text;
        bool allDigits, mixedPassword;
    };
    // Blanks at the ends are ignored and an empty text counts as all digits. A mixed password
    // needs a digit and something that is not one, so "1 2" and "-1" qualify through the inner
    // blank and the minus sign, while abcdefgh does not.
    const Case cases[] = {
        {"", true, false},         {" 12", true, false},       {"1 2", false, true},
        {"12 ", true, false},      {"abcdefgh", false, false}, {"12345678", true, false},
        {"abc12345", false, true}, {" abc1 ", false, true},    {"-1", false, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsAllDigits(c.text), c.allDigits) << '"' << c.text << '"';
        EXPECT_EQ(IsMixedPassword(c.text), c.mixedPassword) << '"' << c.text << '"';
    }
    EXPECT_TRUE(IsUpperLetter('A'));
    EXPECT_TRUE(IsUpperLetter('Z'));
    EXPECT_FALSE(IsUpperLetter('a'));
    // The characters @ and [ are the direct neighbours of A and Z in ASCII, so they catch a range
    // that is off by one.
    EXPECT_FALSE(IsUpperLetter('@'));
    EXPECT_FALSE(IsUpperLetter('['));
}

TEST(ZVRLib, ListTests) {
    EXPECT_TRUE(IsOneOf("02", {"01", "02"}));
    // Whole items are compared, so 2 does not match 02, and case counts.
    EXPECT_FALSE(IsOneOf("2", {"01", "02"}));
    EXPECT_FALSE(IsOneOf("y", {"Y"}));
    EXPECT_FALSE(IsOneOf("", {}));

    EXPECT_TRUE(ContainsAny("abc", {"x", "bc"}));
    EXPECT_FALSE(ContainsAny("abc", {"", "d"})); // an empty item matches nothing
    EXPECT_FALSE(ContainsAny("", {"a"}));
    // 功 is A5 5C, 許 is B3 5C: the trail byte 0x5C is no backslash of its own.
    EXPECT_FALSE(ContainsAny(Utf8ToCp950("功許"), {"\\"}));
    EXPECT_TRUE(ContainsAny(Utf8ToCp950("功\\"), {"\\"}));
    // 中 is A4 A4; in B1A4 A441 the bytes A4 A4 straddle two characters.
    const std::string zhong = Utf8ToCp950("中");
    EXPECT_FALSE(ContainsAny("\xB1\xA4\xA4\x41", {zhong}));
    EXPECT_TRUE(ContainsAny("\xB1\xA4" + zhong, {zhong}));
    // One matching item is enough: the text has no ２, but the second item, １, is found.
    EXPECT_TRUE(ContainsAny(Utf8ToCp950("王１明"), {Utf8ToCp950("２"), Utf8ToCp950("１")}));
}

TEST(ZVRLib, FlagTexts) {
    EXPECT_EQ(YNToYesNoText("Y"), "是");
    EXPECT_EQ(YNToYesNoText("N"), "否");
    // Anything but a capital Y means no, including the empty text.
    EXPECT_EQ(YNToYesNoText("y"), "否");
    EXPECT_EQ(YNToYesNoText(""), "否");
    EXPECT_EQ(BoolToYN(true), "Y");
    EXPECT_EQ(BoolToYN(false), "N");
}

TEST(ZVRLib, RoundingToWholeUnits) {
    struct Case {
        const char *amount;
        const char *round;
        const char *trunc;
        const char *ceil;
    };
    // Rounding moves halves away from zero, so -2.5 gives -3, and truncation drops the fraction.
    // The third function raises a positive fraction to the next unit but returns negative amounts
    // unchanged, so -1.7 stays -1.7. An empty expected text means overflow: 922337203685477.4999
    // still rounds down, but its next unit, 922337203685478, is beyond the range of Currency.
    const Case cases[] = {
        {"0.4999", "0", "0", "1"},
        {"0.5", "1", "0", "1"},
        {"-0.4999", "0", "0", "-0.4999"},
        {"-0.5", "-1", "0", "-0.5"},
        {"2.5", "3", "2", "3"},
        {"-2.5", "-3", "-2", "-2.5"},
        {"-1.7", "-2", "-1", "-1.7"},
        {"1.0001", "1", "1", "2"},
        {"2", "2", "2", "2"},
        {"-1.5", "-2", "-1", "-1.5"},
        {"0", "0", "0", "0"},
        {"-3", "-3", "-3", "-3"},
        {"922337203685477.4999", "922337203685477", "922337203685477", ""},
        {"-922337203685477.5808", "", "-922337203685477", "-922337203685477.5808"},
    };
    for (const auto &c : cases) {
        Currency a = Amount(c.amount);
        if (*c.round)
            EXPECT_EQ(RoundCurr(a), Amount(c.round)) << c.amount;
        else
            EXPECT_THROW(RoundCurr(a), EOverflow) << c.amount;
        EXPECT_EQ(TruncCurr(a), Amount(c.trunc)) << c.amount;
        if (*c.ceil)
            EXPECT_EQ(CeilCurr(a), Amount(c.ceil)) << c.amount;
        else
            EXPECT_THROW(CeilCurr(a), EOverflow) << c.amount;
    }
}

TEST(ZVRLib, RoundingHalvesToEvenUnits) {
    // Exact halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. 2.5001 is already past
    // the half and gives 3.
    const std::pair<const char *, const char *> cases[] = {
        {"2.5", "2"},   {"3.5", "4"},   {"-2.5", "-2"}, {"-3.5", "-4"}, {"4299.5", "4300"},
        {"4300.5", "4300"}, {"2.5001", "3"}, {"-0.4999", "0"}, {"0.5", "0"}, {"1.5", "2"},
    };
    for (const auto &[amount, even] : cases)
        EXPECT_EQ(RoundCurrEven(Amount(amount)), Amount(even)) << amount;
}

TEST(ZVRLib, MinAndMaxGiveTheSecondWhenEqual) {
    EXPECT_EQ(MinCurr(1_cur, 2_cur), 1_cur);
    // The sign counts, so -2 is smaller than 2.
    EXPECT_EQ(MinCurr(2_cur, -2_cur), -2_cur);
    EXPECT_EQ(MaxCurr(1_cur, 2_cur), 2_cur);
    EXPECT_EQ(MaxCurr(-1_cur, -2_cur), -1_cur);
    EXPECT_EQ(MinCurr(3_cur, 3_cur), 3_cur);
    EXPECT_EQ(MaxCurr(3_cur, 3_cur), 3_cur);
}

TEST(ZVRLib, FormatsAmountsAsRoundedWholeUnits) {
    struct Case {
        const char *amount;
        const char *plain;
        const char *commas;
    };
    // Amounts are rounded before they are written, so 999.5 gains a digit and a comma as 1,000,
    // and -0.4999 becomes 0 without a minus sign. The sign is not counted when grouping: -1234567
    // is written -1,234,567.
    const Case cases[] = {
        {"1234567.5", "1234568", "1,234,568"},
        {"-12.5", "-13", "-13"},
        {"0", "0", "0"},
        {"-0.4999", "0", "0"},
        {"999.5", "1000", "1,000"},
        {"-1234567.4", "-1234567", "-1,234,567"},
        {"100000", "100000", "100,000"},
        {"922337203685477.4999", "922337203685477", "922,337,203,685,477"},
        {"-922337203685477", "-922337203685477", "-922,337,203,685,477"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FormatAmountPlain(Amount(c.amount)), c.plain) << c.amount;
        EXPECT_EQ(FormatAmount(Amount(c.amount)), c.commas) << c.amount;
        EXPECT_EQ(FormatAmountComma(Amount(c.amount)), c.commas) << c.amount;
    }
}

TEST(ZVRLib, ReadsAmountsOrGivesTheDefault) {
    const Currency fallback = Amount("-7");
    struct Case {
        const char *text;
        const char *amount; // nullptr: the default
    };
    // The fifth decimal is rounded half away from zero, so 1.23455 gives 1.2346 and 1.23454 gives
    // 1.2345. Blanks at the ends are accepted, but inner blanks and commas are not, so text made
    // by FormatAmount with commas cannot be read back.
    const Case cases[] = {
        {"12", "12"},          {" -12.5 ", "-12.5"},    {"+3.25", "3.25"},
        {"1.23455", "1.2346"}, {"-1.23455", "-1.2346"}, {"1.23454", "1.2345"},
        {"", nullptr},         {"12a", nullptr},        {"1,000", nullptr},
        {"  ", nullptr},       {"1 000", nullptr},      {"--1", nullptr},
    };
    for (const auto &c : cases) {
        // The default is -7, which no row has as its amount, so a fallback cannot be mistaken for
        // a parsed value.
        Currency expected = c.amount ? Amount(c.amount) : fallback;
        EXPECT_EQ(StrToAmountDef(c.text, fallback), expected) << '"' << c.text << '"';
    }
    // Without a default, bad text silently becomes zero.
    EXPECT_EQ(StrToAmount("12a"), Currency());
    EXPECT_EQ(StrToAmount("8"), 8_cur);
}

TEST(ZVRLib, ValidatesDateTexts) {
    struct Case {
        const char *text;
        bool roc, ad;
    };
    // The length tells how much is given: 3, 5 or 7 digits for an ROC year, month and day, and 4,
    // 6 or 8 for an AD date. An ROC year is the AD year less 1911, so 1050229 is 29 February 2016
    // and valid, while 1060229 falls in 2017 and is not.
    const Case cases[] = {
        {"1050229", true, false},  {"1060229", false, false}, {"000", false, false},
        {"001", true, false},      {"105", true, false},      {"10513", false, false},
        {"10512", true, false},    {"105123", false, false},  {"2016", false, true},
        {"201613", false, false},  {"201612", false, true},   {"20160230", false, false},
        {"20160229", false, true}, {"2016022", false, false}, {" 1051231 ", true, false},
        {"1a5", false, false},     {"0000", false, false},    {"", false, false},
        {"1051200", false, false}, {"10 0101", false, false}, {"99991231", false, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsValidROCDate(c.text), c.roc) << '"' << c.text << '"';
        EXPECT_EQ(IsValidADDate(c.text), c.ad) << '"' << c.text << '"';
    }
    EXPECT_TRUE(IsValidYMD(2016, 2, 29));
    // Years divisible by 100 are leap years only when divisible by 400, so 1900 fails and 2000
    // passes.
    EXPECT_FALSE(IsValidYMD(1900, 2, 29));
    EXPECT_TRUE(IsValidYMD(2000, 2, 29));
    EXPECT_FALSE(IsValidYMD(0, 1, 1));
    EXPECT_FALSE(IsValidYMD(10000, 1, 1));
    EXPECT_FALSE(IsValidYMD(2016, 4, 31));
}

TEST(ZVRLib, DateTextToDateGivesNothingForBadText) {
    struct Case {
        const char *text;
        int year, month, day;
    };
    // A missing month or day becomes 1, so 10502 is 1 February 2016. The number of digits picks
    // the calendar: 105 and 2016 both give 1 January 2016. Year 0 marks rows that must give no
    // date.
    const Case cases[] = {
        {"1051231", 2016, 12, 31}, {"105", 2016, 1, 1},      {"10502", 2016, 2, 1},  {"2016", 2016, 1, 1},
        {"201603", 2016, 3, 1},    {"20160305", 2016, 3, 5}, {"-01", 0, 0, 0},       {"", 0, 0, 0},
        {"1051232", 0, 0, 0},      {"abc", 0, 0, 0},         {"123456789", 0, 0, 0},
    };
    for (const auto &c : cases) {
        auto date = DateTextToDate(c.text);
        if (c.year == 0) {
            EXPECT_FALSE(date) << '"' << c.text << '"';
            continue;
        }
        ASSERT_TRUE(date) << c.text;
        EXPECT_EQ(*date, EncodeDate(c.year, c.month, c.day)) << c.text;
    }
}

TEST(ZVRLib, DateRangesOverlapByCalendarDay) {
    // Dates are numbers with the time as a fraction of a day, so adding 0.3 moves the time but not
    // the day.
    auto d = [](int month, int day, double time = 0) { return EncodeDate(2016, month, day) + time; };
    // Both ends belong to a range, so sharing the single day 31 January is an overlap, while
    // starting on 1 February is not.
    EXPECT_TRUE(DateRangesOverlap(d(1, 1), d(1, 31), d(1, 31), d(2, 5)));
    EXPECT_FALSE(DateRangesOverlap(d(1, 1), d(1, 31), d(2, 1), d(2, 5)));
    EXPECT_TRUE(DateRangesOverlap(d(1, 1), d(1, 31), d(1, 10), d(1, 12)));
    EXPECT_TRUE(DateRangesOverlap(d(1, 10), d(1, 12), d(1, 1), d(1, 31)));
    EXPECT_FALSE(DateRangesOverlap(d(2, 1), d(2, 5), d(1, 1), d(1, 31)));
    // Times of day are ignored: the end at 08:00 and the start at 20:00 share 31 January.
    EXPECT_TRUE(DateRangesOverlap(d(1, 1), d(1, 31, 0.3), d(1, 31, 0.8), d(2, 5)));
}

TEST(ZVRLib, AgeInTheFilingYear) {
    struct Case {
        const char *year;
        int age;
    };
    // The filing year is ROC 105, and the year of birth counts as one: 105 - 89 + 1 = 17. Zero,
    // empty and unreadable years count as year 1 and give 105. There is no year 0, so for year -1
    // the extra one is dropped: 105 + 1 = 106.
    const Case cases[] = {{"89", 17}, {"0", 105},  {"abc", 105}, {"", 105},
                          {"1", 105}, {"-1", 106}, {" 70 ", 36}, {"105", 1}};
    for (const auto &c : cases)
        EXPECT_EQ(AgeFromROCYear(c.year), c.age) << '"' << c.year << '"';
    // ROC 105 is 2016, a leap year.
    EXPECT_EQ(GetDaysOfYear(), 366);
}

TEST(ZVRLib, Padding) {
    EXPECT_EQ(PadLeft("7", 3, '0'), "007");
    // Text that is already longer comes back whole, as padding does not cut.
    EXPECT_EQ(PadLeft("1234", 3, '0'), "1234");
    EXPECT_EQ(PadLeft("", 2, ' '), "  ");

    EXPECT_EQ(PadRight("ab", 5, "*"), "ab***");
    EXPECT_EQ(PadRight("ab", 5, "xy"), "abxyxy"); // a longer pad overshoots
    EXPECT_EQ(PadRight("abcdef", 5, "*"), "abcdef");

    struct Case {
        const char *text;
        const char *pad;
        size_t length;
        bool right, cut;
        const char *result;
    };
    // Whole pads are added until the length is reached, so ab with xy grows from 4 to 6
    // characters. Cutting then brings it to 5 and keeps the side that holds the text: the start
    // when padding on the right, the end when padding on the left, so xyxyab becomes yxyab and
    // abcdefg becomes cdefg.
    const Case cases[] = {
        {"ab", "xy", 5, true, false, "abxyxy"},      {"ab", "xy", 5, true, true, "abxyx"},
        {"ab", "xy", 5, false, false, "xyxyab"},     {"ab", "xy", 5, false, true, "yxyab"},
        {"abcdefg", " ", 5, true, true, "abcde"},    {"abcdefg", " ", 5, false, true, "cdefg"},
        {"abcdefg", " ", 5, true, false, "abcdefg"}, {"", "0", 3, false, true, "000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PadString(c.text, c.pad, c.length, c.right, c.cut), c.result)
            << c.text << " " << c.length << " " << c.right << c.cut;
}

TEST(ZVRLib, AnEmptyPadIsRefused) {
    // Adding an empty pad would not bring the text any closer to the wanted length, so it is an
    // error with and without cutting.
    EXPECT_THROW(PadRight("ab", 5, ""), EEmptyPadString);
    EXPECT_THROW(PadString("ab", "", 5, true, false), EEmptyPadString);
    EXPECT_THROW(PadString("ab", "", 5, false, true), EEmptyPadString);
}

TEST(ZVRLib, StripCharModes) {
    struct Case {
        int mode;
        const char *result;
    };
    // Mode 2 strips the front, mode 3 the back, and mode 5 changes nothing here. Modes 0, 1 and 6
    // agree on this text because its zeros are at the ends.
    const Case cases[] = {{1, "12"}, {2, "120"}, {3, "0012"}, {6, "12"}, {0, "12"}, {4, "120"}, {5, "00120"}};
    for (const auto &c : cases)
        EXPECT_EQ(StripChar("00120", '0', c.mode), c.result) << c.mode;
    EXPECT_EQ(StripChar("0000", '0', 0), "");
    // Mode 1 also takes the blank between the letters, not just those at the ends.
    EXPECT_EQ(StripChar("  a b  ", ' ', 1), "ab");
}

TEST(ZVRLib, CommaFieldNeedsAFollowingComma) {
    EXPECT_EQ(GetCommaField("a,b,c", 1), "a");
    EXPECT_EQ(GetCommaField("a,b,c", 2), "b");
    // Fields count from 1 and end at a comma, so the last one is found only if a comma follows it.
    // A missing field and an empty one both give an empty text.
    EXPECT_EQ(GetCommaField("a,b,c", 3), "");
    EXPECT_EQ(GetCommaField("a,b,c,", 3), "c");
    EXPECT_EQ(GetCommaField("a,,c,", 2), "");
    EXPECT_EQ(GetCommaField("a,b,c,", 4), "");
    EXPECT_EQ(GetCommaField("a,b,", 0), "");
    EXPECT_EQ(GetCommaField("", 1), "");
}

TEST(ZVRLib, PathParts) {
    struct Case {
        const char *path;
        const char *parts[5];
    };
    // The parts are, in order of mode: file name, name without extension, extension, folder, and
    // path without extension. The extension starts at the first dot of the file name, so
    // name.ext.bak gives ext.bak, and a dot in a folder such as dir.d does not count. The folder
    // comes without its closing separator.
    const Case cases[] = {
        {"C:\\dir\\name.ext.bak", {"name.ext.bak", "name", "ext.bak", "C:\\dir", "C:\\dir\\name"}},
        {"/home/user/name.ext.bak", {"name.ext.bak", "name", "ext.bak", "/home/user", "/home/user/name"}},
        {"/home/user\\old/Data.NTX", {"Data.NTX", "Data", "NTX", "/home/user\\old", "/home/user\\old/Data"}},
        {"name", {"name", "name", "", "", "name"}},
        {"dir.d/name", {"name", "name", "", "dir.d", "dir.d/name"}},
        {"dir/", {"", "", "", "dir", "dir/"}},
    };
    for (const auto &c : cases)
        for (int mode = 0; mode < 5; ++mode)
            EXPECT_EQ(ExtractPathPart(c.path, mode), c.parts[mode]) << c.path << " mode " << mode;
}

TEST(ZVRLib, AddBackslashAcceptsEitherSeparator) {
    EXPECT_EQ(AddBackslash("/tmp/dir"), "/tmp/dir/");
    EXPECT_EQ(AddBackslash("/tmp/dir/"), "/tmp/dir/");
    EXPECT_EQ(AddBackslash("C:\\dir\\"), "C:\\dir\\");
    // An empty path stays empty, as a separator added to it would name the root folder.
    EXPECT_EQ(AddBackslash(""), "");
}

TEST(ZVRLib, URLEscapeWideEscapesEveryValueFully) {
    // Base64 values: exactly CR, LF, "+", "/" and "=" change.
    EXPECT_EQ(URLEscapeWide(u"QUJD+/9=\r\n"), "QUJD%2B%2F9%3D%0D%0A");
    EXPECT_EQ(URLEscapeWide(u"AZaz09"), "AZaz09");
    // Free text cannot add form fields.
    EXPECT_EQ(URLEscapeWide(u"a&b=c%d#e f"), "a%26b%3Dc%25d%23e%20f");
    // Other characters go as their bytes in the code page of request bodies.
    EXPECT_EQ(URLEscapeWide(u"中"), "%A4%A4");
    EXPECT_EQ(URLEscapeWide(u""), "");
    // The explicit length keeps the zero byte in the string, and the escape must go on past it to
    // the b.
    EXPECT_EQ(URLEscape(std::string("a\0b", 3)), "a%00b");
}
