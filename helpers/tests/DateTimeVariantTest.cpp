/*
 * Checks the date helpers and the conversions of Variant. A TDateTime counts days from 1899-12-30
 * with the time of day as the fraction, which is why a date and a time can simply be added. The
 * Try functions and TextToDateTime report bad input through an empty result, while EncodeDate and
 * Variant throw.
 */
#include "helpers/DateTime.h"
#include "helpers/Exception.h"
#include "helpers/Variant.h"

#include <gtest/gtest.h>

TEST(DateTime, EncodesDaysSince1899_12_30) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    // 1900 was no leap year: January 1 is day 2, February 1 day 33, and 28 days later comes 61.
    EXPECT_EQ(EncodeDate(1900, 3, 1), 61);
    EXPECT_EQ(EncodeDate(2016, 12, 31), 42735);
    EXPECT_FALSE(TryEncodeDate(2017, 2, 29));
    EXPECT_THROW(EncodeDate(2016, 13, 1), EConvertError);
    DateParts d = DecodeDate(42735.75);
    EXPECT_EQ(d.year, 2016);
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.day, 31);
    // The fraction 0.75 of 24 hours is 18.
    EXPECT_EQ(DecodeTime(42735.75).hour, 18);
}

TEST(DateTime, TextRoundTrip) {
    TDateTime value = EncodeDate(2016, 2, 29) + EncodeTime(13, 5, 9);
    EXPECT_EQ(DateTimeToText(value), "2016/02/29 13:05:09");
    // Midnight drops the time from the text, but the stamp below keeps its 14 digits.
    EXPECT_EQ(DateTimeToText(EncodeDate(2016, 2, 29)), "2016/02/29");
    EXPECT_EQ(DateTimeToStamp(value), "20160229130509");
    EXPECT_EQ(DateTimeToStamp(EncodeDate(2016, 2, 29)), "20160229000000");
    // The comparison is exact, so parsing has to arrive at the same number as the sum above.
    EXPECT_EQ(TextToDateTime("2016/02/29 13:05:09"), value);
    EXPECT_EQ(TextToDateTime("2016-2-29"), EncodeDate(2016, 2, 29));
    for (const char* bad : {"", "2017/02/29", "2016/02", "2016/02/29 25:00", "2016/02/29x", "abc"})
        EXPECT_FALSE(TextToDateTime(bad)) << bad;
}

TEST(Variant, ConvertsBetweenTypes) {
    EXPECT_EQ(Variant(int32_t{42}).AsString(), "42");
    EXPECT_EQ(Variant("17").AsInteger(), 17);
    EXPECT_EQ(Variant(Currency::FromRaw(125000)).AsString(), "12.5");
    // 2.5 goes to 2 and 3.5 to 4.
    EXPECT_EQ(Variant(Currency::FromRaw(25000)).AsInteger(), 2);  // halves to even
    EXPECT_EQ(Variant(Currency::FromRaw(35000)).AsInteger(), 4);
    EXPECT_EQ(Variant("12.5").AsCurrency(), Currency::FromRaw(125000));
    EXPECT_DOUBLE_EQ(Variant(0.1).AsDouble(), 0.1);
    EXPECT_EQ(Variant(0.1).AsString(), "0.1");
    EXPECT_TRUE(Variant("True").AsBoolean());
    EXPECT_TRUE(Variant().IsEmpty());
    EXPECT_EQ(Variant::FromDateTime(EncodeDate(2016, 1, 1)).AsString(), "2016/01/01");
    EXPECT_THROW(Variant("x1").AsInteger(), EVariantError);
    EXPECT_THROW(Variant("1,000").AsCurrency(), EVariantError);
}
