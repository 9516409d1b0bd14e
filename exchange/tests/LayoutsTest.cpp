/*
 * Compares record layouts with tab-separated listings from the test data directory, then checks
 * how a record's id selects its parser and how a file's year is read from its first bytes.
 * ListedFields turns a listing into rows, and ExpectLayoutsAsListed groups them by layout and asks
 * a callback for the format to compare, so the return formats and the older formats share one
 * comparison. The dispatch tests need no listing: they put ids into a parser, or bytes into a
 * file, and look at the choice made.
 */
#include "ZVRIOFixture.h"
#include "exchange/ZVRIOFormats.h"
#include "exchange/ZVRIOFormats_87.h"
#include "helpers/UploadChecks.h"
#include "returndata/CalcRecordAccess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

struct TListedField {
    std::string layout, name;
    int offset, size;
};

// The layouts as their tables give them: layout, field, offset and size a line.
std::vector<TListedField> ListedFields(const std::string& file) {
    std::ifstream in(std::string(ZVR_TEST_DATA) + "/" + file);
    std::vector<TListedField> fields;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream row(line);
        TListedField field;
        // Both texts end at a tab and not at a blank, because field names may contain blanks, as
        // "HOU _DAYS" does. Only the two numbers are read with the blank-skipping operator.
        std::getline(row, field.layout, '\t');
        std::getline(row, field.name, '\t');
        row >> field.offset >> field.size;
        fields.push_back(field);
    }
    return fields;
}

// Each layout holds exactly the listed fields, in that order, at their
// offsets and sizes, and its record is as long as the fields together.
void ExpectLayoutsAsListed(const std::vector<TListedField>& listed,
                           const std::function<const RecordFormatDecl*(const std::string&)>& find) {
    // The map sorts layouts by name, but within a layout the rows keep the order of the listing.
    // The comparison by index below depends on that.
    std::map<std::string, std::vector<TListedField>> byLayout;
    for (const TListedField& field : listed)
        byLayout[field.layout].push_back(field);
    for (const auto& [layout, fields] : byLayout) {
        const RecordFormatDecl* format = find(layout);
        // The format is dereferenced on the next line, so a missing one must stop here. A failed
        // ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_NE(format, nullptr) << layout;
        TRecordParsing parser(*format);
        ASSERT_EQ(parser.FieldDefs().Count(), static_cast<int>(fields.size())) << layout;
        for (size_t i = 0; i < fields.size(); ++i) {
            const TParsingFieldDef& def = parser.FieldDefs()[static_cast<int>(i)];
            EXPECT_EQ(def.GetFieldName(), fields[i].name) << layout;
            EXPECT_EQ(def.GetOffset(), fields[i].offset) << layout << " " << fields[i].name;
            EXPECT_EQ(def.GetSize(), static_cast<uint32_t>(fields[i].size))
                << layout << " " << fields[i].name;
        }
        // A group exists only once a row has been added to it, so back() has an element. The
        // record must end where its last field ends, with no filler after it.
        const TListedField& last = fields.back();
        EXPECT_EQ(parser.GetRecordLength(), static_cast<uint32_t>(last.offset + last.size)) << layout;
    }
}

// Reads the two digits after the three-letter prefix, so "ZVR04" gives 4. std::stoi throws if no
// number stands there.
int TypeOfLayout(const std::string& layout) { return std::stoi(layout.substr(3, 2)); }

TEST(ReturnLayoutsTest, EveryFieldStandsWhereTheTablesPutIt) {
    const std::vector<TListedField> listed = ListedFields("return_layouts.txt");
    ExpectLayoutsAsListed(listed,
                          [](const std::string& layout) { return ReturnRecordFormat(TypeOfLayout(layout)); });
    // The length is also available from ReturnRecordLength without a parser, and the two sources
    // must agree for each type.
    for (int type : ReturnRecordTypes()) {
        TRecordParsing parser(*ReturnRecordFormat(type));
        EXPECT_EQ(parser.GetRecordLength(), ReturnRecordLength(type)) << type;
    }
    // Types 0 to 31 without 16 and 25 are 30, and type 98 makes 31.
    EXPECT_EQ(ReturnRecordTypes().size(), 31u);
    EXPECT_EQ(ReturnRecordFormat(16), nullptr);
    EXPECT_EQ(ReturnRecordFormat(25), nullptr);
}

TEST(ReturnLayoutsTest, SpotOffsetsAndFieldKinds) {
    struct Spot {
        int type;
        const char* field;
        int offset;
    };
    for (Spot spot : {Spot{1, "PFN", 421}, Spot{5, "RENT_DAYS", 510}, Spot{0, "saveMode", 60},
                      Spot{10, "HOU _DAYS", 509}, Spot{12, "c11", 103}}) {
        TRecordParsing parser(*ReturnRecordFormat(spot.type));
        EXPECT_EQ(parser.FieldByName(spot.field).Def().GetOffset(), spot.offset) << spot.field;
    }
    // The two numbers are right-aligned and filled with zeros; all else is blank-filled text.
    TRecordParsing basic(*ReturnRecordFormat(1));
    basic.ClearFields();
    basic.FieldByName("YR").SetAsInteger(87);
    basic.SetFieldAsString("TAX_PAYER", "AB");
    // The five bytes of the record id come first, so the text from position 5 is the three-digit
    // year, 87 filled up to "087", followed directly by the name.
    EXPECT_EQ(basic.GetPlainText().substr(5, 5), "087AB");
    TRecordParsing card(*ReturnRecordFormat(13));
    card.FieldByName("AMOUNT").SetAsInteger(1200);
    EXPECT_EQ(card.FieldByName("AMOUNT").GetRawText(), "00000000001200");
    TRecordParsing income(*ReturnRecordFormat(4));
    income.ClearFields();
    // This amount is a text field: the sign stays in front and the blanks follow on the right,
    // unlike the zero-filled AMOUNT above.
    income.SetFieldAsString("INCM_AMT", "-1200");
    EXPECT_EQ(income.FieldByName("INCM_AMT").GetRawText(), "-1200         ");
}

TEST(OlderLayoutsTest, EveryFieldStandsWhereTheTablesPutIt) {
    ExpectLayoutsAsListed(ListedFields("older_layouts.txt"),
                          [](const std::string& layout) { return OlderRecordFormat(layout); });
    EXPECT_EQ(OlderRecordFormats().size(), 18u);
    TRecordParsing received(*OlderRecordFormat("ZVR01DL")), read(*OlderRecordFormat("ZVR01"));
    // Two layouts exist for type 1, and the one named "ZVR01" is 800 bytes longer than "ZVR01DL".
    EXPECT_EQ(read.GetRecordLength() - received.GetRecordLength(), 800u);
    EXPECT_EQ(read.FieldByName("YR").Def().GetAlignment(), paRight);
    EXPECT_EQ(read.FieldByName("YR").Def().GetFillChar(), '0');
    EXPECT_EQ(read.FieldByName("TAX_PAYER").Def().GetDisplayLabel(), "本人姓名");
}

class DispatchTest : public ZVRIOFixture {};

TEST_F(DispatchTest, KnownTypesChooseTheirParserOthersLeaveIt) {
    TRecordParsing& start = *io->RecordParser(1);
    for (int type = 0; type <= 99; ++type) {
        // Ids have two digits, so 7 becomes "ZVR07" and 16 stays "ZVR16".
        const std::string id = (type < 10 ? "ZVR0" : "ZVR") + std::to_string(type);
        start.ClearFields();
        start.SetFieldAsString("RecordID", id);
        // The event changes this pointer only when it knows the type. Starting from the current
        // parser makes "left alone" visible as an unchanged address.
        TRecordParsing* redirect = &start;
        io->rcpZVRParsingEvent(start, start.Fields(), redirect);
        bool known = (type <= 31 && type != 16 && type != 25) || type == 98;
        EXPECT_EQ(redirect, known ? io->RecordParser(type) : &start) << id;
        if (known) {
            EXPECT_EQ(redirect->GetRecordFormatName(), id);
        }
    }
    // Each id breaks the pattern in another way: a letter among the digits, another prefix, one
    // digit too few, and lower case.
    for (const char* id : {"ZVRx1", "ABC01", "ZVR1", "zvr01"}) {
        start.SetFieldAsString("RecordID", id);
        TRecordParsing* redirect = &start;
        io->rcpZVRParsingEvent(start, start.Fields(), redirect);
        EXPECT_EQ(redirect, &start) << id;
    }
}

TEST_F(DispatchTest, OlderFormatTypeFourteenIsTheSixteenByteNotice) {
    std::string file = OlderRecord("ZVR97", {{"IDN", "A123456789"}, {"type", "5"}}) +
                       OlderRecord("ZVR13", {{"IDN", "A123456789"}, {"AMT", "200000"}});
    // The new id is as long as the old one, so the bytes after it keep their positions. The reader
    // must still choose the layout named ZVR97 for it and then find the ZVR13 record at the right
    // place.
    file.replace(0, 5, "ZVR14");
    std::vector<std::pair<std::string, std::string>> read;
    older->fdmpMain.ReadAllRecords(WriteFile("older.dat", file), [&](TRecordParsing& record) {
        read.emplace_back(record.GetRecordFormatName(), TrimmedField(record, "IDN"));
    });
    EXPECT_EQ(read, (std::vector<std::pair<std::string, std::string>>{{"ZVR97", "A123456789"},
                                                                      {"ZVR13", "A123456789"}}));
}

TEST_F(DispatchTest, ReadFileYear) {
    struct Case {
        std::string bytes;
        int year;
    };
    // The year stands in the three bytes after the id, and a leading blank is accepted, so " 87"
    // gives 87. A result of 0 means that no year could be read; only a file that cannot be opened
    // raises.
    const Case cases[] = {
        {"ZVR01 87" + std::string(100, ' '), 87},
        {"ZVR01087", 87},
        {"ZVR01105TAXPAYER", 105},
        {"ZVR01104", 104},
        {"ZVR0110", 0},  // shorter than eight bytes
        {"ZVR04105", 0}, // another first type
        {"ZVR01ABC", 0}, // no number
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(io->ReadFileYear(WriteFile("year.dat", c.bytes)), c.year) << c.bytes;
    EXPECT_THROW(io->ReadFileYear((files / "missing.dat").string()), EFOpenError);
}

} // namespace
