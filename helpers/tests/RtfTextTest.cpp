/*
 * Checks the RTF reader: the plain text it extracts, the bold and size it keeps in runs, and the
 * input it refuses. ReadRtfText yields paragraphs made of runs, and RtfPlainText joins them into
 * text for comparison. The last test covers characters given as UTF-16 halves.
 */
#include "helpers/RtfText.h"

#include <gtest/gtest.h>

TEST(RtfText, ReadsTheTextOfTheShippedSubset) {
    struct Case {
        const char* rtf;
        const char* text;
    };
    const Case cases[] = {
        {R"({\rtf1\ansi Hello\par World})", "Hello\nWorld"},
        // CP950 bytes: 中文 is A4 A4 A4 E5.
        {R"({\rtf1\ansi\ansicpg950 \'a4\'a4\'a4\'e5\par})", "中文"},
        {R"({\rtf1 \u20013?\u25991?x})", "中文x"},
        {R"({\rtf1\uc2 \u20013\'a4\'a4\u25991??y})", "中文y"},
        {R"({\rtf1{\fonttbl{\f0\fnil 細明體;}}{\colortbl;\red0\green0\blue0;}{\*\generator Us;}A\tab B\line C})",
         "A\tB\nC"},
        {R"({\rtf1 a\{b\}c\\d {\*\unknowndest skipped} {\unknownword e}})", "a{b}c\\d  e"},
        {R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})", "link"},
        {"{\\rtf1 one\\par\\par three}\r\n}", "one\n\nthree"}, // what follows the document is not read
        {R"({\rtf1 \u-3?})", "\xef\xbf\xbd"},                  // -3 is U+FFFD
    };
    for (const Case& c : cases)
        EXPECT_EQ(RtfPlainText(ReadRtfText(c.rtf)), c.text) << c.rtf;
}

TEST(RtfText, KeepsBoldAndSizeAsRuns) {
    // The blank ending a control word is not text, so the first paragraph is "T" and "itle". Sizes
    // are in half points: \fs28 is 14 points, and \plain returns to 24.
    std::vector<TRtfParagraph> paragraphs =
        ReadRtfText(R"({\rtf1\fs28 T\b itle\b0 \par\plain body {\b x}y})");
    // The counts are asserted first because the lines below index into the lists.
    ASSERT_EQ(paragraphs.size(), 2u);
    ASSERT_EQ(paragraphs[0].runs.size(), 2u);
    EXPECT_EQ(paragraphs[0].runs[0].text, "T");
    EXPECT_FALSE(paragraphs[0].runs[0].bold);
    EXPECT_EQ(paragraphs[0].runs[0].halfPoints, 28);
    EXPECT_EQ(paragraphs[0].runs[1].text, "itle");
    EXPECT_TRUE(paragraphs[0].runs[1].bold);
    ASSERT_EQ(paragraphs[1].runs.size(), 3u);
    EXPECT_EQ(paragraphs[1].runs[0].text, "body ");
    EXPECT_EQ(paragraphs[1].runs[0].halfPoints, 24);
    EXPECT_TRUE(paragraphs[1].runs[1].bold);
    EXPECT_FALSE(paragraphs[1].runs[2].bold) << "a group's bold ends with the group";
}

TEST(RtfText, WhatItCannotReadIsRefused) {
    for (const char* rtf : {"", "plain text", "{\\rtf1 never closed", "{\\rtf1 \\'zz}", "{\\rtf1 \\'a4}",
                            "{\\rtf1 \\u}", "{\\rtf1 \\"})
        EXPECT_THROW(ReadRtfText(rtf), ERtfFormatError) << rtf;
}

TEST(RtfText, UnpairedSurrogatesShowAsReplacementCharacters) {
    const char* const replacement = "\xef\xbf\xbd";
    // Negative numbers are 16-bit values written as signed: -10179 is D83D and -8704 is DE00,
    // which together form one character.
    EXPECT_EQ(RtfPlainText(ReadRtfText(R"({\rtf1 \u-10179?\u-8704?})")), "\xf0\x9f\x98\x80"); // U+1F600
    EXPECT_EQ(RtfPlainText(ReadRtfText(R"({\rtf1 \u-8704?x})")), std::string(replacement) + "x");
    // The x between the halves breaks the pair, so each half is replaced on its own.
    EXPECT_EQ(RtfPlainText(ReadRtfText(R"({\rtf1 \u-10179?x\u-8704?})")),
              std::string(replacement) + "x" + replacement);
    // 70000 does not fit in 16 bits.
    EXPECT_EQ(RtfPlainText(ReadRtfText(R"({\rtf1 \u70000?})")), replacement);
}
