/*
 * Drives TRecordParsing through Google Test, checking how typed values are laid into a fixed-width
 * byte record and read back. Write tests set a field by name and inspect the raw bytes. Read tests
 * load raw bytes first and then ask for the decoded text. The table-driven tests build a fresh
 * parser per case, so no buffer state leaks from one row to the next. Later tests keep one parser
 * and depend on the order of their writes, because each write acts on the record the previous one
 * left.
 */
#include "helpers/Cp950.h"
#include "recordmodel/RecordParsing.h"
#include "recordmodel/tests/RecordTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

// A field under test between two text fields, so that every write also
// rebuilds its neighbours.
struct FieldCase {
    // Named "F" in the table-driven tests, since they address the field by that name.
    FieldDecl decl;
    // For write cases this is the text handed to the setter. For read cases it is the raw slice,
    // and it must be exactly decl.size bytes long or TAIL would shift.
    std::string input;
    // Raw slice bytes in write cases, decoded text in read cases.
    std::string expected;
};

// HEAD takes 2 bytes and TAIL 3, so the tested field has index 1 and starts at offset 2. Read
// tests rely on this when they wrap the input in "hh" and three "t" bytes.
std::vector<FieldDecl> Surround(const FieldDecl& decl) {
    return {{"HEAD", 2, ftString, paLeft, ' '}, decl, {"TAIL", 3, ftString, paLeft, ' '}};
}

// Takes the slice straight from the record text, so a write is checked without the read path
// stripping fill or decoding a sign. Index 1 is the middle field of Surround, so this works only
// with that layout.
std::string Stored(const TRecordParsing& parser, const FieldDecl& decl) {
    const TParsingFieldDef& def = parser.FieldDefs().GetItem(1);
    // GetPlainText cannot be called on a const parser, hence the cast. The length comes from the
    // declaration and the offset from the parser's own definition.
    return const_cast<TRecordParsing&>(parser).GetPlainText().substr(def.GetOffset(), decl.size);
}

// Right-aligned, zero-filled amount named "F". A percision of -1 means unlimited decimals, where
// the point stays in the data. With hideDot the point is implied by percision, so "1250" at 2
// decimals stands for 12.50. Tests with a second field must rename the result.
constexpr FieldDecl Money(uint32_t size, int percision, bool signBit = false, bool hideDot = true) {
    return {"F", size, ftCurrency, paRight, '0', percision, signBit, hideDot};
}

// The fill goes on the side opposite the alignment, but a cut always drops the trailing bytes,
// even for right-aligned fields. Two-byte CP950 characters are kept whole.
TEST(ParsingField, WritesPadAndCutToTheField) {
    const std::string zhong = Utf8ToCp950("中"), wen = Utf8ToCp950("文");
    // With 4 bytes, "A" plus two characters needs 5. The cut leaves "A", one whole character and
    // half of the next, so that half goes and one fill byte takes its place, on the right for
    // paLeft and on the left for paRight.
    const std::vector<FieldCase> cases = {
        {{"F", 5, ftString, paLeft, ' '}, "AB", "AB   "},
        {{"F", 5, ftString, paRight, '0'}, "12", "00012"},
        {{"F", 3, ftString, paRight, '0'}, "12345", "123"}, // leading bytes kept
        {{"F", 3, ftString, paLeft, ' '}, "ABCDE", "ABC"},
        {{"F", 4, ftString, paLeft, ' '}, "ABCD", "ABCD"},
        {{"F", 3, ftString, paLeft, ' '}, "A" + zhong + wen, "A" + zhong},
        // A cut through a two-byte character drops its lead byte and fills.
        {{"F", 4, ftString, paLeft, ' '}, "A" + zhong + wen, "A" + zhong + " "},
        {{"F", 4, ftString, paRight, '*'}, "A" + zhong + wen, "*A" + zhong},
        {{"F", 1, ftString, paLeft, ' '}, zhong, " "},
        {{"F", 0, ftString, paLeft, ' '}, "AB", ""},
    };
    for (const FieldCase& c : cases) {
        std::vector<FieldDecl> fields = Surround(c.decl);
        TRecordParsing parser(Decl(fields));
        parser.SetFieldAsString("F", c.input);
        EXPECT_EQ(Stored(parser, c.decl), c.expected) << c.input << " size " << c.decl.size;
        // The total length must hold whatever was written, including for the zero-size field,
        // where the record is just the 5 bytes of HEAD and TAIL.
        EXPECT_EQ(parser.GetPlainText().size(), parser.GetRecordLength());
    }
}

// Fill is stripped from the padded side only: leading for paRight, trailing for paLeft. A numeric
// field made up wholly of zeros keeps one "0", while a text field with the same bytes reads empty.
TEST(ParsingField, ReadsStripFillByAlignment) {
    const std::vector<FieldCase> cases = {
        {{"F", 4, ftInteger, paRight, '0'}, "0000", "0"},
        {{"F", 4, ftString, paRight, '0'}, "0000", ""},
        {{"F", 4, ftString, paRight, '0'}, "0100", "100"},
        // Only the trailing run of a left-aligned field goes: names keep their blanks.
        {{"F", 5, ftString, paLeft, ' '}, "A B  ", "A B"},
        {{"F", 5, ftString, paLeft, ' '}, " A B ", " A B"},
        {{"F", 5, ftString, paRight, ' '}, "  A B", "A B"},
        {{"F", 5, ftString, paRight, ' '}, "A B  ", "A B  "},
        {{"F", 6, ftInteger, paRight, '0'}, "00-120", "-120"},
    };
    for (const FieldCase& c : cases) {
        std::vector<FieldDecl> fields = Surround(c.decl);
        TRecordParsing parser(Decl(fields));
        parser.SetPlainText("hh" + c.input + "ttt");
        EXPECT_EQ(parser.GetFieldAsString("F"), c.expected) << c.input;
    }
}

// Decoding turns an overpunched last byte into a digit and a minus sign, strips the zeros and then
// restores the implied point. "0000000000125!" has '!' for a negative 0, giving -1250 and, with 2
// decimals, "-12.50".
TEST(ParsingField, ReadsImpliedDecimalsAndOverpunch) {
    // '!' stands for a negative 0, 'J' for -1, 'L' for -3 and 'P' for -7. Without the sign flag
    // the letter is plain data, so "0000P" loses only its zeros and reads "P".
    const std::vector<FieldCase> cases = {
        {Money(14, 2, true), "0000000000125!", "-12.50"},
        {Money(14, 2, true), "00000000001250", "12.50"},
        {Money(8, 2), "00000005", "0.05"},
        {Money(8, 2), "0000-005", "-0.05"},
        {Money(8, 3, true), "0000000J", "-0.001"},
        {Money(7, 2, false, false), "0012.50", "12.50"},
        {Money(6, -1), "0012.5", "12.5"},
        {Money(6, 0, true), "00000L", "-3"},
        {{"F", 5, ftInteger, paRight, '0', -1, true}, "0000P", "-7"},
        {{"F", 5, ftInteger, paRight, '0', -1, true}, "0012!", "-120"},
        {{"F", 5, ftInteger, paRight, '0', -1, false}, "0000P", "P"},
        {{"F", 5, ftString, paRight, '0', 2, true}, "0012!", "12!"}, // text fields decode nothing
    };
    for (const FieldCase& c : cases) {
        std::vector<FieldDecl> fields = Surround(c.decl);
        TRecordParsing parser(Decl(fields));
        parser.SetPlainText("hh" + c.input + std::string(3, 't'));
        EXPECT_EQ(parser.GetFieldAsString("F"), c.expected) << c.input;
    }
}

// Amounts are rounded to the field's decimals, lose the point when it is hidden, have the sign
// overpunched when the flag is set, and are then padded. Without the flag the minus sign takes a
// column of its own, after the zeros: -2.5 at 0 decimals gives "000-3".
TEST(ParsingField, WritesEncodeDecimalsRoundingAndSign) {
    // A double holds 2.675 as slightly less than that and would round to 2.67, so the expected
    // "00268" pins decimal rounding. -0.004 rounds to zero and must lose its sign, or the slice
    // would read "000-0".
    const std::vector<FieldCase> cases = {
        // '-12.5' -> '-12.50' -> '12.5!' -> '125!'.
        {Money(14, 2, true), "-12.5", "0000000000125!"},
        {Money(5, 0), "2.5", "00003"},
        {Money(5, 0), "-2.5", "000-3"},
        {Money(5, 0, true), "-2.5", "0000L"},
        // Halves away from zero on the amount itself, never through a double.
        {Money(5, 2), "2.675", "00268"},
        {Money(5, 2, false, false), "2.675", "02.68"},
        {Money(5, 2), "-2.675", "0-268"},
        {Money(5, 2), "1.005", "00101"},
        {Money(5, 2), "-0.004", "00000"},
        {Money(8, 3, true), "-0.0015", "0000000K"},
        {Money(6, -1), "12.50", "0012.5"}, // unlimited decimals keep the point
        {Money(6, 5), "1.5", "150000"},
        {Money(5, 2), "1,234", "00000"}, // no number: 0
        {Money(5, 2), "", "00000"},
        {{"F", 5, ftInteger, paRight, '0', -1, true}, "-7", "0000P"},
        {{"F", 5, ftInteger, paRight, '0', -1, true}, "-120", "0012!"},
        {{"F", 5, ftInteger, paRight, '0'}, "12a", "0012a"}, // integers are not checked
        {{"F", 3, ftString, paRight, '0', 2, true}, "-1", "0-1"},
    };
    for (const FieldCase& c : cases) {
        std::vector<FieldDecl> fields = Surround(c.decl);
        TRecordParsing parser(Decl(fields));
        parser.SetFieldAsString("F", c.input);
        EXPECT_EQ(Stored(parser, c.decl), c.expected) << c.input;
    }
}

// The text read back is "-12.50" rather than "-12.5", because reading yields the field's full
// decimals. Currency counts ten-thousandths, so -12.5 is raw -125000.
TEST(ParsingField, WorkedExampleRoundTrips) {
    std::vector<FieldDecl> fields = {Money(14, 2, true)};
    TRecordParsing parser(Decl(fields));
    parser.SetFieldAsString("F", "-12.5");
    EXPECT_EQ(parser.GetPlainText(), "0000000000125!");
    EXPECT_EQ(parser.GetFieldAsString("F"), "-12.50");
    EXPECT_EQ(parser.FieldByName("F").GetAsCurrency(), Currency::FromRaw(-125000));
    EXPECT_DOUBLE_EQ(parser.FieldByName("F").GetAsFloat(), -12.5);
}

// With the filter off, the slice comes back with its zeros, its overpunched sign and no restored
// point. The typed getters then parse that text: "00012" is still 12, while "0125!" fails and
// gives zero.
TEST(ParsingField, AutoFilterFillCharOffReadsTheRawSlice) {
    std::vector<FieldDecl> fields = {{"N", 5, ftInteger, paRight, '0'}, Money(5, 2, true)};
    // The flag is set after construction of the declarations but before the parser is built from
    // them.
    fields[0].autoFilterFillChar = false;
    fields[1].name = "M";
    fields[1].autoFilterFillChar = false;
    TRecordParsing parser(Decl(fields));
    // The first five bytes, "00012", belong to N and the last five, "0125!", to M.
    parser.SetPlainText("000120125!");
    EXPECT_EQ(parser.GetFieldAsString("N"), "00012");
    EXPECT_EQ(parser.GetFieldAsString("M"), "0125!");
    EXPECT_EQ(parser.FieldByName("N").GetAsInteger(), 12);
    EXPECT_EQ(parser.FieldByName("M").GetAsCurrency(), Currency()); // "0125!" is no number
}

// Shows that an unwritten record differs from one holding only fill. Before any write AMT reads
// ""; afterwards its "0000" reads "0", which counts as a value.
TEST(ParsingField, EmptyRecordRule) {
    std::vector<FieldDecl> fields = {{"NAME", 4, ftString, paLeft, ' '},
                                     {"AMT", 4, ftCurrency, paRight, '0', 0},
                                     {"MK", 1, ftBoolean, paLeft, ' '}};
    TRecordParsing parser(Decl(fields));
    // A numeric field of an empty record reads empty, so the record is empty.
    EXPECT_EQ(parser.GetFieldAsString("AMT"), "");
    EXPECT_TRUE(parser.IsEmptyRecord());
    // One write fills every other field with its fill byte.
    parser.SetFieldAsString("MK", "Y");
    EXPECT_EQ(parser.GetPlainText(), "    0000Y");
    // MK is blank again and NAME was never set, yet the record does not go back to empty, because
    // AMT now reads "0".
    parser.SetFieldAsString("MK", "");
    EXPECT_EQ(parser.GetFieldAsString("AMT"), "0");
    EXPECT_FALSE(parser.FieldByName("AMT").IsEmpty());
    EXPECT_TRUE(parser.FieldByName("NAME").IsEmpty());
    EXPECT_FALSE(parser.IsEmptyRecord());
    parser.FieldByName("AMT").SetAsString("12");
    // Clear restores the field's own fill, so "0012" becomes "0000" and not four blanks.
    parser.FieldByName("AMT").Clear();
    EXPECT_EQ(parser.GetPlainText(), "    0000 ");
}

// A typed getter gives zero when the whole text does not parse; it neither throws nor keeps a
// valid prefix. "12.5" as an integer is therefore 0, not 12.
TEST(ParsingField, TypedReadsGiveZeroForBadText) {
    std::vector<FieldDecl> fields = {{"T", 12, ftString, paLeft, ' '}};
    TRecordParsing parser(Decl(fields));
    TParsingField& field = parser.FieldByName("T");
    struct Case {
        std::string text;
        int32_t integer;
        double real;
        int64_t currencyRaw;
    };
    // 9999999999 is beyond the int32_t maximum of 2147483647, so the integer read gives 0 and does
    // not wrap, while the double and the currency still hold it. The same field is reused, so each
    // write must also erase the longer text before it.
    const std::vector<Case> cases = {
        {"42", 42, 42, 420000}, {"-7", -7, -7, -70000}, {"12.5", 0, 12.5, 125000},
        {"1,234", 0, 0, 0},     {"abc", 0, 0, 0},       {"9999999999", 0, 9999999999.0, 99999999990000},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        field.SetAsString(c.text);
        EXPECT_EQ(field.GetAsInteger(), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(field.GetAsFloat(), c.real) << c.text;
        EXPECT_EQ(field.GetAsCurrency().Raw(), c.currencyRaw) << c.text;
    }
    field.SetAsString("2016/12/31");
    EXPECT_EQ(field.GetAsDateTime(), EncodeDate(2016, 12, 31));
    // Month 13 does not exist, and the date is refused as a whole instead of rolling over into the
    // next year.
    field.SetAsString("2016/13/31");
    EXPECT_EQ(field.GetAsDateTime(), 0);
}

// Any text starting with T or t is true, so "Tx" passes, but Y must stand alone, which makes "YES"
// false. Two Chinese words are also accepted, compared as CP950 bytes because that is what the
// record holds.
TEST(ParsingField, BooleanReadsAndWrites) {
    std::vector<FieldDecl> fields = {{"B", 4, ftBoolean, paLeft, ' '}};
    TRecordParsing parser(Decl(fields));
    TParsingField& field = parser.FieldByName("B");
    const std::vector<std::pair<std::string, bool>> cases = {
        {"Y", true},
        {"y", true},
        {"T", true},
        {"true", true},
        {"Tx", true},
        {"YES", false},
        {"N", false},
        {"", false},
        {"1", false},
        {"F", false},
        {Utf8ToCp950("是"), true},
        {Utf8ToCp950("對"), true},
        {Utf8ToCp950("否"), false},
    };
    for (const auto& [text, expected] : cases) {
        field.SetAsString(text);
        EXPECT_EQ(field.GetAsBoolean(), expected) << text;
    }
    // Writing uses the single letters "Y" and "N", which the read rules above map back to the same
    // values.
    field.SetAsBoolean(true);
    EXPECT_EQ(parser.GetPlainText(), "Y   ");
    field.SetAsBoolean(false);
    EXPECT_EQ(field.GetAsString(), "N");
}

// Each write is converted to the field's own type, and each read returns a variant of that type,
// whatever was written: S is given the integer 12 and returns the string "12".
TEST(ParsingField, VariantAccessFollowsTheFieldType) {
    std::vector<FieldDecl> fields = {
        {"S", 6, ftString, paLeft, ' '},       {"I", 5, ftInteger, paRight, '0', -1, true},
        {"C", 8, ftCurrency, paRight, '0', 2}, {"F", 8, ftFloat, paRight, '0', -1},
        {"B", 1, ftBoolean, paLeft, ' '},      {"D", 10, ftDate, paLeft, ' '},
    };
    TRecordParsing parser(Decl(fields));
    parser.SetFieldAsVariant("S", Variant(int32_t{12}));
    parser.SetFieldAsVariant("I", Variant("-34"));
    // Two decimals fit in C, so 1.2345 is stored as "00000123" and comes back as raw 12300. The
    // last two decimals are lost for good.
    parser.SetFieldAsVariant("C", Variant(Currency::FromRaw(12345))); // 1.2345
    parser.SetFieldAsVariant("F", Variant(0.25));
    parser.SetFieldAsVariant("B", Variant(true));
    parser.SetFieldAsVariant("D", Variant::FromDateTime(EncodeDate(2017, 5, 31)));
    // Slices in order: "12    ", "0003M" (-34 with 'M' for a negative 4), "00000123", "00000.25"
    // (F keeps its point), "Y" and the date.
    EXPECT_EQ(parser.GetPlainText(), "12    0003M0000012300000.25Y2017/05/31");

    EXPECT_EQ(parser.GetFieldAsVariant("S"), Variant(std::string("12")));
    EXPECT_EQ(parser.GetFieldAsVariant("I"), Variant(int32_t{-34}));
    EXPECT_EQ(parser.GetFieldAsVariant("C"), Variant(Currency::FromRaw(12300)));
    EXPECT_EQ(parser.GetFieldAsVariant("F"), Variant(0.25));
    EXPECT_EQ(parser.GetFieldAsVariant("B"), Variant(true));
    EXPECT_EQ(parser.GetFieldAsVariant("D"), Variant::FromDateTime(EncodeDate(2017, 5, 31)));

    // A large float must be written as plain digits; an exponent form such as 1e+05 would not be
    // the text expected here.
    parser.FieldByName("F").SetAsFloat(100000);
    EXPECT_EQ(parser.GetFieldAsString("F"), "100000");
    // C has no sign flag, so -0.50 is stored with a literal minus as "00000-50".
    parser.FieldByName("C").SetAsCurrency(Currency::FromRaw(-5000));
    EXPECT_EQ(parser.GetFieldAsString("C"), "-0.50");
    parser.FieldByName("I").SetAsInteger(-5);
    EXPECT_EQ(parser.GetFieldAsString("I"), "-5");
}

// TrySetAsString reports a status where the plain setter would cut the text or store zero. The
// check is made on the encoded form, so the length that counts is the one after scaling and sign
// handling.
TEST(ParsingField, CheckedWriteRefusesWhatDoesNotFit) {
    std::vector<FieldDecl> fields = {
        {"S", 3, ftString, paLeft, ' '}, Money(5, 2, true), {"I", 3, ftInteger, paRight, '0', -1, true}};
    fields[1].name = "M";
    TRecordParsing parser(Decl(fields));
    // Splits into "abc", "00001" and "007". All bytes are non-fill somewhere in each field, so a
    // refused write that still touched the buffer would show.
    parser.SetPlainText("abc00001007");
    struct Case {
        const char* field;
        std::string text;
        TFieldWriteStatus status;
    };
    // "1000" has four characters but becomes 100000 at 2 decimals, six digits for five columns, so
    // it is TooLong. "7a" is refused here although the unchecked setter stores such text in an
    // integer field.
    const std::vector<Case> cases = {
        {"S", "ABCD", TFieldWriteStatus::TooLong},  {"M", "1,234", TFieldWriteStatus::NotANumber},
        {"M", "1000", TFieldWriteStatus::TooLong},  {"M", "x", TFieldWriteStatus::NotANumber},
        {"I", "7a", TFieldWriteStatus::NotANumber}, {"I", "1234", TFieldWriteStatus::TooLong},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parser.FieldByName(c.field).TrySetAsString(c.text), c.status) << c.field << " " << c.text;
        EXPECT_EQ(parser.GetPlainText(), "abc00001007") << "refused writes store nothing";
    }
    EXPECT_EQ(parser.FieldByName("S").TrySetAsString("XY"), TFieldWriteStatus::Ok);
    // The overpunched sign needs no column, which is why -999.99 just fits in five bytes.
    EXPECT_EQ(parser.FieldByName("M").TrySetAsString("-999.99"), TFieldWriteStatus::Ok); // 99999 overpunched
    EXPECT_EQ(parser.FieldByName("I").TrySetAsString("-12"), TFieldWriteStatus::Ok);
    // Empty text is accepted for a numeric field and stores zeros, replacing the -999.99 written
    // before.
    EXPECT_EQ(parser.FieldByName("M").TrySetAsString(""), TFieldWriteStatus::Ok);
    EXPECT_EQ(parser.GetPlainText(), "XY 0000001K");
}

// Lookup ignores case and the first match wins, so "NAME" finds index 0 although index 1 has that
// exact spelling. FindField returns null for an unknown name, while access by name or index
// throws.
TEST(ParsingFields, ErrorTextsAndLookups) {
    std::vector<FieldDecl> fields = {{"Name", 2}, {"NAME", 3}, {"id", 1}};
    TRecordParsing parser(Decl(fields));
    EXPECT_EQ(parser.FindField("name")->GetIndex(), 0);
    EXPECT_EQ(parser.FindField("NAME")->GetIndex(), 0);
    EXPECT_EQ(parser.FindField("ID")->GetIndex(), 2);
    EXPECT_EQ(parser.FindField("nope"), nullptr);
    try {
        parser.GetFieldAsString("AMT");
        ADD_FAILURE() << "unknown name accepted";
    } catch (const EParsingError& e) {
        EXPECT_STREQ(e.what(), "錯誤的欄位名稱\"AMT\".");
    }
    try {
        parser.Fields().GetField(3);
        ADD_FAILURE() << "index 3 accepted";
    } catch (const EParsingError& e) {
        EXPECT_STREQ(e.what(), "錯誤的欄位索引\"3\".");
    }
    EXPECT_THROW(parser.Fields().GetField(-1), EParsingError);
}

// A refused layout must leave the current one whole. The bad type comes second, after a valid
// field, so a loader that replaced definitions as it went would be caught by the count.
TEST(ParsingFieldDefs, RefusesFieldTypesOutsideTheTable) {
    const std::string refusal = "您僅可於TParsingFieldDef中定義欄位型態為ftString, ftWideString, ftBoolean, "
                                "ftCurrency, ftDate, ftTime, "
                                "ftDateTime, ftFloat, ftWord, ftSmallint, ftInteger, ftLargeInt.";
    std::vector<FieldDecl> good = {{"A", 2}};
    TRecordParsing parser(Decl(good));
    // The value 40 covers types that are not named in the table at all, such as one read from a
    // damaged stream.
    for (TFieldType bad : {ftBCD, ftUnknown, static_cast<TFieldType>(40)}) {
        std::vector<FieldDecl> fields = {{"X", 2}, {"AMT", 4, bad}};
        try {
            parser.LoadFormat(Decl(fields, "Bad"));
            ADD_FAILURE() << "type " << int(bad) << " accepted";
        } catch (const EParsingError& e) {
            EXPECT_EQ(e.what(), refusal);
        }
        EXPECT_EQ(parser.FieldDefs().Count(), 1) << "layouts unchanged";
        EXPECT_EQ(parser.FieldDefs()[0].GetFieldName(), "A");
    }
    TParsingFieldDef& def = parser.FieldDefs()[0];
    EXPECT_THROW(def.SetFieldType(ftBCD), EParsingError);
    EXPECT_EQ(def.GetFieldType(), ftString);
}

// Choosing a type changes fill and alignment only while designing: numeric types get '0' and
// paRight, dates get a blank and paLeft. Outside that mode the stored settings must survive a type
// change.
TEST(ParsingFieldDefs, DesignedTypesSetFillAndAlignment) {
    TRecordParsing parser;
    TParsingFieldDef& def = parser.FieldDefs().Add();
    def.SetFieldType(ftCurrency); // not designing: nothing else changes
    EXPECT_EQ(def.GetFillChar(), ' ');
    EXPECT_EQ(def.GetAlignment(), paLeft);
    parser.SetDesigning(true);
    def.SetFieldType(ftLargeint);
    EXPECT_EQ(def.GetFillChar(), '0');
    EXPECT_EQ(def.GetAlignment(), paRight);
    def.SetFieldType(ftDate);
    EXPECT_EQ(def.GetFillChar(), ' ');
    EXPECT_EQ(def.GetAlignment(), paLeft);
    // A declaration is read as stored even while designing.
    std::vector<FieldDecl> fields = {{"AMT", 4, ftCurrency, paLeft, '*'}};
    parser.LoadFormat(Decl(fields));
    EXPECT_EQ(parser.FieldDefs()[0].GetFillChar(), '*');
    EXPECT_EQ(parser.FieldDefs()[0].GetAlignment(), paLeft);
}

// An offset is the sum of the sizes before it, and resizing, moving and deleting must each
// recompute it. Sizes 3, 5, 2 give 0, 3, 8; growing the first to 4 gives 0, 4, 9.
TEST(ParsingFieldDefs, OffsetsFollowEveryChange) {
    TRecordParsing parser;
    parser.SetRecordFormatName("Basic");
    TParsingFieldDefs& defs = parser.FieldDefs();
    defs.Add().SetSize(3);
    defs.Add().SetSize(5);
    defs.Add().SetSize(2);
    parser.Loaded();
    auto offsets = [&] {
        std::vector<int> result;
        for (int i = 0; i < defs.Count(); ++i)
            result.push_back(defs[i].GetOffset());
        return result;
    };
    EXPECT_EQ(defs[1].GetFieldName(), "Basic_1");
    EXPECT_EQ(offsets(), (std::vector<int>{0, 3, 8}));
    EXPECT_EQ(parser.GetRecordLength(), 10u);
    defs[0].SetSize(4);
    EXPECT_EQ(offsets(), (std::vector<int>{0, 4, 9}));
    // Moving the last definition to the front makes the sizes 2, 4, 5. Its name travels with it
    // and is not renumbered.
    defs[2].SetIndex(0);
    EXPECT_EQ(defs[0].GetFieldName(), "Basic_2");
    EXPECT_EQ(offsets(), (std::vector<int>{0, 2, 6}));
    // Removes the 4-byte definition, leaving sizes 2 and 5 and a 7-byte record.
    defs.Delete(1);
    EXPECT_EQ(offsets(), (std::vector<int>{0, 2}));
    EXPECT_EQ(parser.Fields().GetCount(), 2);
    // Compares addresses: after the deletion, field 1 must refer to the definition now in slot 1,
    // not to a copy or to the removed one.
    EXPECT_EQ(&parser.Fields().GetField(1).Def(), &defs[1]);
    // The buffer follows the record length.
    parser.SetFieldAsString("Basic_1", "ABCDE");
    EXPECT_EQ(parser.GetPlainText(), "  ABCDE");
}

// Default names are rebuilt from the format name and the definition's index, so the last one
// becomes "Basic_3" even though the two before it keep their own names.
TEST(ParsingFieldDefs, RecordFormatNameRenamesDefaultNames) {
    TRecordParsing parser;
    for (int i = 0; i < 4; ++i)
        parser.FieldDefs().Add().SetSize(1);
    parser.FieldDefs()[1].SetFieldName("NAME");
    parser.FieldDefs()[2].SetFieldName("untitled_2");
    parser.SetRecordFormatName("Basic");
    EXPECT_EQ(parser.FieldDefs()[0].GetFieldName(), "Basic_0");
    EXPECT_EQ(parser.FieldDefs()[1].GetFieldName(), "NAME");
    EXPECT_EQ(parser.FieldDefs()[2].GetFieldName(), "untitled_2"); // compared case-sensitively
    EXPECT_EQ(parser.FieldDefs()[3].GetFieldName(), "Basic_3");
}

// Positions are shown as inclusive ranges, so 14 bytes from offset 10 give "10-23", and a
// zero-size field shows "---". A blank or control fill byte appears as '#' and its decimal code,
// since it could not be seen otherwise.
TEST(ParsingFieldDefs, ListsTenColumns) {
    std::vector<FieldDecl> fields = {
        {"NAME", 10, ftString, paLeft, ' ', -1, false, true, " 姓名 "},
        {"AMT", 14, ftCurrency, paRight, '0', 2, true, false, "金額"},
        {"GAP", 0, ftLargeint, paRight, '\x1A'},
    };
    TRecordParsing parser(Decl(fields));
    const TParsingFieldDefs& defs = parser.FieldDefs();
    std::vector<std::string> titles;
    for (int c = 0; c < TParsingFieldDefs::ColumnCount(); ++c)
        titles.push_back(TParsingFieldDefs::ColumnTitle(c));
    EXPECT_EQ(titles, (std::vector<std::string>{"欄位名稱", "大小", "位置", "欄位型態", "對齊", "填充",
                                                "標籤", "小數", "負號文字", "隱藏小數點"}));
    auto row = [&](int index) {
        std::vector<std::string> cells;
        // Runs one past the ten columns on purpose; the extra cell must be an empty string.
        for (int c = 0; c <= 10; ++c)
            cells.push_back(defs.CellText(index, c));
        return cells;
    };
    EXPECT_EQ(row(0), (std::vector<std::string>{"NAME", "10", "0-9", "String", "Left", "#32", " 姓名 ",
                                                "不限", "False", "True", ""}));
    EXPECT_EQ(row(1), (std::vector<std::string>{"AMT", "14", "10-23", "Currency", "Right", "0", "金額", "2",
                                                "True", "False", ""}));
    EXPECT_EQ(row(2), (std::vector<std::string>{"GAP", "0", "---", "Largeint", "Right", "#26", "", "不限",
                                                "False", "True", ""}));
    // The display name trims the label, whereas the table cell keeps its blanks. The hyphen stays
    // even when the label is empty.
    EXPECT_EQ(defs[0].DisplayName(), "姓名-NAME");
    EXPECT_EQ(defs[2].DisplayName(), "-GAP");
}

// Field read hooks get one slice, the field write hook gets the whole rebuilt record, and the
// parser's read hook gets the whole record before slicing.
TEST(ParsingField, HooksSeeSlicesAndWholeRecords) {
    std::vector<FieldDecl> fields = {{"A", 3}, {"B", 3}};
    TRecordParsing parser(Decl(fields));
    parser.SetPlainText("abcdef");
    TParsingFieldDef& a = parser.FieldDefs()[0];
    TParsingFieldDef& b = parser.FieldDefs()[1];
    a.OnReadPlainText = [](TParsingField& sender, std::string& value) {
        EXPECT_EQ(sender.GetFieldName(), "A");
        // toupper is undefined for negative values other than EOF, so bytes above 127 must pass
        // through unsigned char.
        for (char& c : value)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    };
    EXPECT_EQ(parser.GetFieldAsString("A"), "ABC");
    EXPECT_EQ(parser.FieldByName("A").GetRawText(), "ABC");
    // A write of B rebuilds A from its hooked slice.
    b.OnWritePlainText = [](TParsingField&, std::string& record) { record += "!"; };
    parser.SetFieldAsString("B", "x");
    EXPECT_EQ(parser.GetPlainText(), "ABCx  "); // the added byte is beyond the record length
    // The record hook runs first: "ABCx  " loses its first byte, A then slices "BCx", and A's own
    // hook raises it to "BCX".
    parser.OnReadPlainText = [](TCustomInfoParsing&, std::string& value) { value = value.substr(1); };
    EXPECT_EQ(parser.GetFieldAsString("A"), "BCX");
}

// Without a record buffer even the numeric field reads "" instead of "0", and a write is dropped
// without an exception.
TEST(ParsingField, NoBufferReadsEmptyAndStoresNothing) {
    std::vector<FieldDecl> fields = {{"A", 3}, {"N", 3, ftInteger, paRight, '0'}};
    TMemoryParsing set(Decl(fields));
    EXPECT_FALSE(set.HasRecordBuffer());
    EXPECT_EQ(set.GetFieldAsString("A"), "");
    EXPECT_EQ(set.GetFieldAsString("N"), "");
    set.SetFieldAsString("A", "xyz");
    EXPECT_EQ(set.GetPlainText(), "");
}

} // namespace
