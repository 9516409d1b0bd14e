#include "printing/tests/PrintedFormsFixture.h"

#include "helpers/Exception.h"
#include "printing/PersonNames.h"

namespace {

class PersonNamesTest : public PrintedFormsTest {
protected:
    std::string Name(const std::string& idn, const std::string& fallback) {
        return PersonNameText(*module, idn, Utf8ToCp950(fallback));
    }
};

TEST_F(PersonNamesTest, TheNameCodeOfTheIDElseThePlainName) {
    // A name CP950 cannot hold, and two dependants who share an ID.
    AppendRecord(module->mpAllDepnts,
                 {{"NM", "陳一"}, {"IDN", "C100000001"}, {"NMCODE", WideToHexText(u"陳一")}});
    AppendRecord(module->mpAllDepnts,
                 {{"NM", "陳二"}, {"IDN", "C100000001"}, {"NMCODE", WideToHexText(u"陳𠀋")}});
    AppendRecord(module->mpAllDepnts, {{"NM", "陳三"}, {"IDN", "C100000003"}});
    module->mpAllDepnts.MoveTo(1);

    EXPECT_EQ(Name("A123456789", "王大明"), "王小明");
    EXPECT_EQ(Name("B223456789", "林美麗"), "林美麗"); // the spouse has no name code
    EXPECT_EQ(Name("C100000001", "陳某"), "陳𠀋");     // the last record with the ID
    EXPECT_EQ(Name("C100000003", "陳三"), "陳三");
    EXPECT_EQ(Name("Z999999999", "某人"), "某人");
    EXPECT_EQ(Name("A12345678", "短號"), "短號"); // compared exactly
    EXPECT_EQ(module->mpAllDepnts.GetRecNo(), 1);

    // An empty ID is the spouse's when the return has none.
    SetSingle(module->mpBasic, {{"SPOUS_IDN", ""}, {"SPOUSCODE", WideToHexText(u"林美麗")}});
    EXPECT_EQ(Name("", ""), "林美麗");
}

TEST_F(PersonNamesTest, DrawsTheNameAtTheTopLeftOfThePicture) {
    TQRImage picture("ImgNM1", QRectF(0, 0, 40, 6));
    picture.Canvas().DrawText({5, 5}, "舊", QFont());
    DrawPersonNameSized(*module, "A123456789", Utf8ToCp950("王大明"), picture, QFont(), 14);
    ASSERT_EQ(picture.Drawing.ops.size(), 1u);
    EXPECT_EQ(picture.Drawing.ops[0].text, QStringLiteral("王小明"));
    EXPECT_EQ(picture.Drawing.ops[0].rect.topLeft(), QPointF(0, 0));
    EXPECT_EQ(picture.Drawing.ops[0].font.pointSize, 14);

    // An empty fallback of nobody draws nothing.
    DrawPersonName(*module, "Z999999999", "", picture, QFont());
    EXPECT_TRUE(picture.Drawing.IsEmpty());
}

TEST_F(PersonNamesTest, ANameCodeThatDoesNotDecodeDrawsThePlainName) {
    TQRImage picture("ImgNM1", QRectF(0, 0, 40, 6));
    for (const std::string code : {"0x4E2D0xZZZZ",          // a group that is no number
                                   "0x4E2D0x65870x4E2D0x0", // a partial group (21 characters)
                                   "0x4E2D0x65",            // less than two groups
                                   "0x4E2D999999"}) {       // a decimal group above 0xFFFF
        SetSingle(module->mpBasic, {{"NMCODE", code}});
        EXPECT_EQ(Name("A123456789", "王大明"), "王大明") << code;
        EXPECT_NO_THROW(DrawPersonName(*module, "A123456789", Utf8ToCp950("王大明"), picture, QFont()))
            << code;
        ASSERT_EQ(picture.Drawing.ops.size(), 1u) << code;
        EXPECT_EQ(picture.Drawing.ops[0].text, QStringLiteral("王大明")) << code;
    }
}

} // namespace
