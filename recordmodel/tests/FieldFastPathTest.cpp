// Field reads and writes without hooks take shortcuts (the slice cut from the
// record buffer in place, a write spliced into a full record, cached name and
// hook look-ups). These tests hold them to the plain rules: a write rebuilds
// the record from every field's padded raw slice, a read cuts the slice from
// the record text up to its first NUL.
#include "recordmodel/RecordParsing.h"
#include "recordmodel/tests/RecordTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <limits>

namespace {

// A parser whose buffer a test can fill with any bytes, NUL included.
class BufferParsing : public TRecordParsing {
public:
    explicit BufferParsing(const RecordFormatDecl& format) : TRecordParsing(format) {}
    // The buffer is set to NULs first and then overwritten from its start, with as many bytes
    // taken out as put in, so its size stays the same. Bytes beyond that size are dropped, and a
    // shorter text has NULs behind it. Without the first step the tail of a longer record set
    // earlier would be read as part of the new one.
    void SetBuffer(std::string_view bytes) {
        std::string& buffer = RecordBuffer();
        buffer.assign(buffer.size(), '\0');
        buffer.replace(0, std::min(bytes.size(), buffer.size()), bytes.substr(0, buffer.size()));
    }
    const std::string& Buffer() { return RecordBuffer(); }
};

// The sizes put NAME at 0, AMT at 4, CODE at 10, and both EMPTY and CNT at 13, 16 bytes in all.
// EMPTY takes no bytes, so it checks that a field of size zero neither shifts its neighbour nor
// upsets a read. The tests below use literal records and field indexes, so a change of this layout
// means changing them too.
const std::vector<FieldDecl> kFields = {
    {"NAME", 4, ftString, paLeft, ' '},  {"AMT", 6, ftCurrency, paRight, '0', 2, true},
    {"CODE", 3, ftString, paRight, '*'}, {"EMPTY", 0, ftString, paLeft, ' '},
    {"CNT", 3, ftInteger, paRight, '0'},
};

// The two identity kinds alter no text; they turn a parser away from its shortcuts. UpperName does
// alter what a read gives, so writing some other field must store the altered NAME.
enum class Hooks { None, IdentityField, IdentityParser, UpperName };

// Index 2 is CODE and index 0 is NAME. Hooks::None leaves the parser as it is and does not remove
// hooks set earlier.
void SetHooks(BufferParsing& parser, Hooks hooks) {
    auto identity = [](TParsingField&, std::string&) {};
    switch (hooks) {
    case Hooks::None:
        return;
    case Hooks::IdentityField:
        parser.FieldDefs()[2].OnReadPlainText = identity;
        return;
    case Hooks::IdentityParser:
        parser.OnReadPlainText = [](TCustomInfoParsing&, std::string&) {};
        return;
    case Hooks::UpperName:
        parser.FieldDefs()[0].OnReadPlainText = [](TParsingField&, std::string& value) {
            // toupper is defined for values of an unsigned char and EOF, so a negative char has to
            // be cast before the call.
            for (char& c : value)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        };
        return;
    }
}

// The written record by the rule itself: this field's text padded, every
// other field's raw slice of the record text (through its read hook) padded
// or cut to its size; the parser then keeps it up to its first NUL and at
// most the record length.
std::string RecordByTheRule(BufferParsing& parser, int written, const std::string& padded) {
    const std::string plain = parser.GetPlainText();
    std::string record;
    for (int i = 0; i < parser.Fields().GetCount(); ++i) {
        TParsingField& field = parser.Fields().GetField(i);
        const TParsingFieldDef& def = field.Def();
        if (i == written) {
            record += padded;
            continue;
        }
        const size_t offset = static_cast<size_t>(def.GetOffset());
        // substr throws when it starts past the end of the text, so a field out there gets an
        // empty slice, which PadField turns into pure fill. With "ab cd0", AMT at 4 gets "d0",
        // while CODE at 10 lies past the six bytes and gets nothing.
        std::string slice = offset < plain.size() ? plain.substr(offset, def.GetSize()) : std::string();
        // The hook works on the raw slice before the padding, so a value it makes longer or
        // shorter is still brought to the field's size and the fields behind it keep their places.
        if (def.OnReadPlainText)
            def.OnReadPlainText(field, slice);
        record += PadField(def, slice);
    }
    // A NUL within a padded slice ends the record here, even though the slices of later fields
    // were appended behind it.
    return std::string(TextUpToNul(record).substr(0, parser.GetRecordLength()));
}

struct WriteCase {
    const char* what;
    std::string buffer;
    Hooks hooks;
    const char* field;
    std::string value;
};

// Each case predicts the record with RecordByTheRule, makes the same write through the parser and
// compares the two. The cases vary what could rule a shortcut out: a text shorter than the record,
// a NUL in the buffer, and hooks on the parser or on one field.
TEST(FieldFastPath, WritesRebuildTheRecordAsTheRuleSays) {
    using namespace std::string_literals;
    // The NUL is written as a literal of its own because "\025" would be read as one octal escape.
    // The s suffix keeps it, as a plain literal turned into a string would end there.
    const std::vector<WriteCase> cases = {
        {"full record", "abcd00125J**X007", Hooks::None, "CODE", "Q"},
        {"full record, first field", "abcd00125J**X007", Hooks::None, "NAME", "zyxwv"},
        {"full record, last field", "abcd00125J**X007", Hooks::None, "CNT", "42"},
        {"short record: the cut field and those past the end are padded", "ab cd0", Hooks::None, "CNT", "1"},
        {"short record ending inside a right-aligned field", "abcd001", Hooks::None, "NAME", "N"},
        {"empty record", "", Hooks::None, "AMT", "-3.5"},
        {"NUL inside the buffer ends the record text", "abcd00\0"s + "25J**X007", Hooks::None, "CODE", "Q"},
        {"NUL at the start", "\0"s + "bcd00125J**X007", Hooks::None, "NAME", "A"},
        {"identity field hook", "abcd00125J**X007", Hooks::IdentityField, "NAME", "B"},
        {"identity parser hook", "ab cd0", Hooks::IdentityParser, "CNT", "7"},
        {"a field hook changes its neighbour", "abcd00125J**X007", Hooks::UpperName, "AMT", "1"},
        {"a field hook on a short record", "ab", Hooks::UpperName, "CODE", "Z"},
    };
    for (const WriteCase& c : cases) {
        BufferParsing parser(Decl(kFields));
        parser.SetBuffer(c.buffer);
        SetHooks(parser, c.hooks);
        TParsingField& field = parser.FieldByName(c.field);
        // A second parser, without hooks, turns the value into the field's bytes, and the slice is
        // cut from its record. That keeps decimals and signs out of RecordByTheRule: -3.5 written
        // to AMT, for example, arrives there as 00035! already.
        BufferParsing encoder(Decl(kFields));
        encoder.FieldByName(c.field).SetAsString(c.value);
        const std::string padded = encoder.GetPlainText().substr(static_cast<size_t>(field.Def().GetOffset()),
                                                                 field.Def().GetSize());
        // This has to come before the write below, because the rule reads the other fields from
        // the record as it stands now.
        const std::string expected = RecordByTheRule(parser, field.GetIndex(), padded);

        field.SetAsString(c.value);
        EXPECT_EQ(std::string(TextUpToNul(parser.Buffer())), expected) << c.what;
        // A write into a short or empty record still leaves a full one, 16 bytes here, since the
        // fields not written are padded as well. This holds because no fill in kFields and no
        // value in the cases contains a NUL.
        EXPECT_EQ(TextUpToNul(parser.Buffer()).size(), parser.GetRecordLength()) << c.what;
    }
}

TEST(FieldFastPath, ClearingEveryFieldAtOnceGivesWhatClearingEachGives) {
    using namespace std::string_literals;
    // A layout with a NUL fill: clearing it ends the record text, so the
    // fields after it are padded from a shorter text.
    const std::vector<FieldDecl> nulFill = {
        {"NAME", 4, ftString, paLeft, ' '},
        {"GAP", 2, ftString, paLeft, '\0'},
        {"CODE", 3, ftString, paRight, '*'},
    };
    struct Case {
        const char* what;
        const std::vector<FieldDecl>* layout;
        std::string buffer;
        Hooks hooks;
    };
    const std::vector<Case> cases = {
        {"full record", &kFields, "abcd00125J**X007", Hooks::None},
        {"short record", &kFields, "ab cd0", Hooks::None},
        {"empty record", &kFields, "", Hooks::None},
        {"NUL inside the buffer", &kFields, "abcd00\0"s + "25J**X007", Hooks::None},
        {"identity field hook", &kFields, "abcd00125J**X007", Hooks::IdentityField},
        {"identity parser hook", &kFields, "abcd00125J**X007", Hooks::IdentityParser},
        {"a field hook changes its neighbour", &kFields, "abcd00125J**X007", Hooks::UpperName},
        {"a NUL fill", &nulFill, "abcdefXYZ", Hooks::None},
    };
    for (const Case& c : cases) {
        // An identity write hook of the parser clears each field the long
        // way, through the whole record.
        BufferParsing atOnce(Decl(*c.layout)), each(Decl(*c.layout));
        each.OnWritePlainText = [](TCustomInfoParsing&, std::string&) {};
        for (BufferParsing* parser : {&atOnce, &each}) {
            parser->SetBuffer(c.buffer);
            SetHooks(*parser, c.hooks);
        }
        // With the NUL fill, clearing GAP cuts the text down to NAME's four blanks. CODE is
        // cleared after that, but its three stars land behind GAP's NUL and are dropped again.
        // ClearFields must therefore stop at the first NUL too, and not just lay the fills side by
        // side.
        for (int i = 0; i < each.Fields().GetCount(); ++i)
            each.Fields().GetField(i).Clear();
        atOnce.ClearFields();
        // The buffers are compared as a whole and not just up to the first NUL, so old bytes left
        // behind the text would show.
        EXPECT_EQ(atOnce.Buffer(), each.Buffer()) << c.what;
    }
}

TEST(FieldFastPath, ANulInAWrittenTextEndsTheRecordText) {
    using namespace std::string_literals;
    struct Case {
        const char* field;
        std::string value;
        const char* text;
    };
    // NAME is left-aligned, so x comes first and the NUL after it cuts off y and the 12 bytes of
    // the later fields. CODE and CNT are right-aligned, so their fill goes before the NUL: CODE
    // becomes two stars and a NUL, CNT becomes 00 and a NUL, and the fill stays in the text.
    const std::vector<Case> cases = {
        {"NAME", "x\0"s + "y", "x"},
        {"CODE", "\0"s, "abcd00125J**"},
        {"CNT", "\0"s, "abcd00125J**X00"},
    };
    for (const Case& c : cases) {
        // An identity write hook of the parser takes the long way.
        BufferParsing direct(Decl(kFields)), hooked(Decl(kFields));
        hooked.OnWritePlainText = [](TCustomInfoParsing&, std::string&) {};
        for (BufferParsing* parser : {&direct, &hooked}) {
            parser->SetBuffer("abcd00125J**X007");
            parser->SetFieldAsString(c.field, c.value);
            EXPECT_EQ(parser->GetPlainText(), c.text) << c.field;
        }
        EXPECT_EQ(direct.Buffer(), hooked.Buffer()) << c.field << ": every byte after the NUL is NUL";
    }
}

TEST(FieldFastPath, ShortRecordsPadEveryFieldOnWrite) {
    using namespace std::string_literals;
    // The record text ends inside AMT: its two bytes go to the right of its
    // fill; CODE, past the end, is all fill.
    BufferParsing parser(Decl(kFields));
    parser.SetBuffer("ab cd0");
    parser.SetFieldAsString("CNT", "1");
    EXPECT_EQ(parser.GetPlainText(), "ab c0000d0***001");
    // The text now ends after abcd00. AMT has its two zeros and gets four more, and CNT becomes
    // 000 although the buffer held 007 at its place: bytes behind the NUL must not come back when
    // a later write makes the record full again.
    parser.SetBuffer("abcd00\0"s + "25J**X007");
    parser.SetFieldAsString("CODE", "Q");
    EXPECT_EQ(parser.GetPlainText(), "abcd000000**Q000");
}

TEST(FieldFastPath, ReadsEqualTheHookedReadOfTheSameBytes) {
    using namespace std::string_literals;
    // An identity hook does not change what a read gives, but makes the
    // read go the long way through a copy of the record text.
    const std::vector<std::string> buffers = {
        "abcd00125J**X007",        "ab cd0",           "abcd001", "", "\0"s + "bcd00125J**X007",
        "abcd00\0"s + "25J**X007", "    000000***000",
    };
    for (const std::string& bytes : buffers) {
        BufferParsing plain(Decl(kFields)), hooked(Decl(kFields));
        plain.SetBuffer(bytes);
        hooked.SetBuffer(bytes);
        hooked.OnReadPlainText = [](TCustomInfoParsing&, std::string&) {};
        // Text fields are asked for numbers and booleans too. What "abcd" gives as an amount does
        // not matter here, as long as both ways of reading agree on it.
        for (int i = 0; i < plain.Fields().GetCount(); ++i) {
            TParsingField& a = plain.Fields().GetField(i);
            TParsingField& b = hooked.Fields().GetField(i);
            // This comes on top of the parser's hook, so the second parser has a hook at both
            // levels while the first has none.
            b.Def().OnReadPlainText = [](TParsingField&, std::string&) {};
            EXPECT_EQ(a.GetRawText(), b.GetRawText()) << bytes << " field " << i;
            EXPECT_EQ(a.GetAsString(), b.GetAsString()) << bytes << " field " << i;
            // The scratch strings start with a text in them because a view may point into its
            // scratch string or elsewhere. Old contents must not show up in the result, least of
            // all for an empty field.
            std::string scratchA = "left over", scratchB = "left over";
            EXPECT_EQ(a.GetAsStringView(scratchA), b.GetAsString()) << bytes << " field " << i;
            EXPECT_EQ(b.GetAsStringView(scratchB), b.GetAsString()) << bytes << " field " << i;
            EXPECT_EQ(a.IsEmpty(), b.IsEmpty()) << bytes << " field " << i;
            EXPECT_EQ(a.GetAsCurrency(), b.GetAsCurrency()) << bytes << " field " << i;
            EXPECT_EQ(a.GetAsInteger(), b.GetAsInteger()) << bytes << " field " << i;
            EXPECT_EQ(a.GetAsFloat(), b.GetAsFloat()) << bytes << " field " << i;
            EXPECT_EQ(a.GetAsBoolean(), b.GetAsBoolean()) << bytes << " field " << i;
        }
    }
}

TEST(FieldFastPath, AmountWritesStoreWhatTheirShortestTextWould) {
    // Every kind of field a value may be written to: decimals hidden or
    // shown, overpunched signs, no fixed decimals, more than four, an integer
    // field and a text field.
    const std::vector<FieldDecl> fields = {
        {"P0", 14, ftCurrency, paRight, '0', 0, true, true},
        {"P2", 10, ftCurrency, paRight, '0', 2, true, true},
        {"P2DOT", 10, ftFloat, paRight, ' ', 2, false, false},
        {"FREE", 12, ftCurrency, paLeft, ' ', -1},
        {"P6", 14, ftCurrency, paRight, '0', 6, true, true},
        {"SHORT", 3, ftCurrency, paRight, '0', 0, true},
        {"INT", 6, ftInteger, paRight, '0', -1, true},
        {"TEXT", 8, ftString, paLeft, ' '},
    };
    // Raw amounts count ten-thousandths, so 125000 is 12.5. The values -2.6755 and 9.9995 have
    // more decimals than P2 holds, and -123456 has more digits than SHORT has bytes. The smallest
    // int64_t has no positive counterpart, so code that drops the sign by negating would overflow
    // on it.
    const Currency values[] = {Currency(),
                               Currency::FromRaw(1),
                               Currency::FromRaw(-1),
                               Currency::FromRaw(125000),
                               Currency::FromRaw(-125000),
                               Currency::FromRaw(-26755),
                               Currency::FromRaw(99995),
                               Currency::FromUnits(-123456),
                               Currency::FromRaw(std::numeric_limits<int64_t>::min())};
    for (const FieldDecl& decl : fields)
        for (Currency value : values) {
            // New parsers for each field and value start from equal, untouched records, so nothing
            // left by an earlier value can cause or hide a difference. The records are compared
            // first and then the amounts read back from them.
            TRecordParsing direct(Decl(fields)), byText(Decl(fields));
            direct.FieldByName(decl.name).SetAsCurrency(value);
            byText.FieldByName(decl.name).SetAsString(value.ToText());
            EXPECT_EQ(direct.GetPlainText(), byText.GetPlainText()) << decl.name << " " << value.ToText();
            EXPECT_EQ(direct.FieldByName(decl.name).GetAsCurrency(),
                      byText.FieldByName(decl.name).GetAsCurrency())
                << decl.name << " " << value.ToText();
        }
}

TEST(FieldFastPath, FillIsStrippedWhateverItsLength) {
    // Fill runs of every length, across and inside the eight-byte steps of
    // the scan, before a text with fill bytes of its own inside.
    const std::vector<FieldDecl> fields = {
        {"RIGHT", 19, ftString, paRight, '0'},
        {"LEFT", 19, ftString, paLeft, ' '},
    };
    const std::string texts = "x0 0 yy 00 zz 0 0 w";
    for (size_t fills = 0; fills <= 19; ++fills) {
        // The text shrinks as the fill grows, so each field stays exactly 19 bytes: with 16 fills
        // the text is "x0 ", and with 19 it is empty and both fields are nothing but fill. The x
        // in front stops the scan of RIGHT, so the zeros behind it have to survive.
        const std::string text = texts.substr(0, 19 - fills);
        BufferParsing parser(Decl(fields));
        parser.SetBuffer(std::string(fills, '0') + text + text + std::string(fills, ' '));
        EXPECT_EQ(parser.GetFieldAsString("RIGHT"), text) << fills;
        // A cut text may itself end in a blank, which in a left-aligned field cannot be told from
        // fill and goes with it: "x0 " reads back as "x0". For an empty text find_last_not_of
        // gives npos, and npos + 1 wraps to 0, which makes the expected text empty.
        EXPECT_EQ(parser.GetFieldAsString("LEFT"), text.substr(0, text.find_last_not_of(' ') + 1)) << fills;
    }
}

TEST(FieldFastPath, ReadsCutAtTheFirstNul) {
    using namespace std::string_literals;
    BufferParsing parser(Decl(kFields));
    parser.SetBuffer("abcd00\0"s + "25J**X007");
    EXPECT_EQ(parser.FieldByName("AMT").GetRawText(), "00");
    EXPECT_EQ(parser.GetFieldAsString("AMT"), "0") << "an empty numeric field of a non-empty record";
    EXPECT_EQ(parser.GetFieldAsString("CODE"), "") << "past the NUL";
    EXPECT_EQ(parser.GetFieldAsString("CNT"), "0");
    parser.SetBuffer("\0"s + "bcd00125J**X007");
    // The field's own slice is empty here just as it was for CNT above, yet the answer differs: 0
    // in a record that has some text, nothing in one that has none. A shortcut for reading must
    // therefore look at the start of the record as well as at the field.
    EXPECT_EQ(parser.GetFieldAsString("CNT"), "") << "a numeric field of an empty record";
    EXPECT_EQ(parser.GetFieldAsString("EMPTY"), "");
    parser.SetBuffer("abcd00125J**X007");
    // In 00125J the last byte carries both the digit 1 and the minus sign, so the digits are
    // -1251, and two decimals make that -12.51.
    EXPECT_EQ(parser.GetFieldAsString("AMT"), "-12.51");
    EXPECT_EQ(parser.GetFieldAsString("CODE"), "X");
}

TEST(FieldFastPath, HooksSetAfterAWriteTakeEffect) {
    BufferParsing parser(Decl(kFields));
    parser.SetBuffer("abcd00125J**X007");
    // If the parser remembers from this write that there are no hooks, it has to forget it when
    // SetHooks changes a definition. Otherwise the next write would splice 009 into the record and
    // leave NAME as abcd.
    parser.SetFieldAsString("CNT", "8"); // a write without hooks first
    SetHooks(parser, Hooks::UpperName);
    parser.SetFieldAsString("CNT", "9");
    EXPECT_EQ(parser.GetPlainText(), "ABCD00125J**X009");
    // The upper-case letters are in the record by now, so the buffer has to be filled again before
    // the next write can show that the hook no longer runs.
    parser.FieldDefs()[0].OnReadPlainText = nullptr;
    parser.SetBuffer("abcd00125J**X007");
    parser.SetFieldAsString("CNT", "9");
    EXPECT_EQ(parser.GetPlainText(), "abcd00125J**X009") << "the hook is gone again";
}

TEST(FieldFastPath, FieldWriteHookAndParserWriteHookStillSeeTheRecord) {
    BufferParsing parser(Decl(kFields));
    parser.SetBuffer("abcd00125J**X007");
    std::vector<std::string> seen;
    // Index 4 is CNT. The field's hook gets the whole record with 005 already in it, not just its
    // own bytes, and the parser's hook runs after it, so the # put in here is in the second text
    // seen and in the stored record.
    parser.FieldDefs()[4].OnWritePlainText = [&](TParsingField&, std::string& record) {
        seen.push_back(record);
        record[0] = '#';
    };
    parser.OnWritePlainText = [&](TCustomInfoParsing&, std::string& record) { seen.push_back(record); };
    parser.SetFieldAsString("CNT", "5");
    EXPECT_EQ(seen, (std::vector<std::string>{"abcd00125J**X005", "#bcd00125J**X005"}));
    EXPECT_EQ(parser.GetPlainText(), "#bcd00125J**X005");
}

// The first field whose name equals `name` but for the case of ASCII letters.
int FirstNamed(TCustomInfoParsing& parser, std::string_view name) {
    // The letters are raised by hand because toupper depends on the locale; bytes outside a to z
    // are compared as they are.
    auto upper = [](std::string_view text) {
        std::string result(text);
        for (char& c : result)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - ('a' - 'A'));
        return result;
    };
    // A plain walk from the front uses no index, so it can serve as the yardstick for the look-ups
    // and settles which of several equal names wins.
    for (int i = 0; i < parser.Fields().GetCount(); ++i)
        if (upper(parser.Fields().GetField(i).GetFieldName()) == upper(name))
            return i;
    return -1;
}

TEST(FieldFastPath, NameLookUpsFindTheFirstFieldOfTheNameInAnyCase) {
    // Names of every length class of the exact index, names alike in all
    // but their middle bytes, names equal but for case, a name twice.
    std::vector<FieldDecl> fields;
    // Order matters in this list: "Abc" comes after "ABC", so asking for either must give index 2,
    // and "DUP" in any case must give the first of its three places, index 9.
    const std::vector<std::string> names = {"A",
                                            "AB",
                                            "ABC",
                                            "ABD",
                                            "ABCD",
                                            "ABDC",
                                            "ABCDEFG",
                                            "ABCDEFGH",
                                            "Abc",
                                            "DUP",
                                            "DUP",
                                            "dup",
                                            "A_LONG_NAME_1_OF_MANY",
                                            "A_LONG_NAME_2_OF_MANY",
                                            "SIXTEEN_BYTES_XY",
                                            "SIXTEEN_BYTES_YX",
                                            "ABCDEFGHIJKLMNOPQ"};
    for (const std::string& name : names)
        fields.push_back({name, 1});
    TRecordParsing parser(Decl(fields));
    std::vector<std::string> asked = names;
    for (const std::string& name : names) {
        std::string lower = name, mixed = name;
        for (size_t i = 0; i < name.size(); ++i) {
            lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
            if (i % 2 == 1)
                mixed[i] = lower[i];
        }
        // Besides the small and mixed spellings, each name is asked for with one byte more and one
        // byte less. A few of these are names of other fields, but most should not be found; for
        // "A" the shorter one is the empty name.
        asked.insert(asked.end(), {lower, mixed, name + "X", name.substr(1)});
    }
    // The two long names differ by a single byte from declared ones, one in the middle and one at
    // the very end, so a look-up that compares just the length and some of the bytes would find a
    // wrong field.
    asked.insert(asked.end(), {"", "A_LONG_NAME_3_OF_MANY", "ABCDEFGHIJKLMNOPR"});
    for (const std::string& name : asked) {
        const int expected = FirstNamed(parser, name);
        TParsingField* found = parser.FindField(name);
        EXPECT_EQ(found ? found->GetIndex() : -1, expected) << "[" << name << "]";
        if (expected < 0)
            EXPECT_THROW(parser.FieldByName(name), EParsingError) << "[" << name << "]";
        else
            EXPECT_EQ(&parser.FieldByName(name), found) << "[" << name << "]";
    }
}

TEST(FieldFastPath, NameLookUpsFollowRenames) {
    std::vector<FieldDecl> fields = {{"", 2}, {"Amt", 3}, {"AMT", 3}};
    TRecordParsing parser(Decl(fields, "Fmt"));
    EXPECT_EQ(parser.FindField("amt")->GetIndex(), 1) << "the first of two names equal but for case";
    // A field declared without a name answers to the format's name and its index, so its name
    // depends on both and has to follow changes of either.
    EXPECT_EQ(parser.FindField("fmt_0")->GetIndex(), 0);
    // With the first of the two equal names gone, the look-up must fall through to the second at
    // index 2 and not report the name as missing.
    parser.FieldDefs()[1].SetFieldName("OTHER");
    EXPECT_EQ(parser.FindField("AMT")->GetIndex(), 2);
    EXPECT_EQ(parser.FindField("other")->GetIndex(), 1);
    parser.SetRecordFormatName("Basic");
    EXPECT_EQ(parser.FindField("Fmt_0"), nullptr);
    EXPECT_EQ(parser.FindField("BASIC_0")->GetIndex(), 0);
    // The move puts AMT in front, so the same name must now give index 0. An index remembered for
    // the name would point at the wrong field.
    parser.FieldDefs().Move(2, 0);
    EXPECT_EQ(parser.FindField("AMT")->GetIndex(), 0);
    EXPECT_THROW(parser.FieldByName("Fmt_0"), EParsingError);
}

// Every field of the parser read as an amount equals its decoded text read
// as one, as a parser that never read the record before gives it.
void ExpectAmountsAsTheirTexts(TCustomInfoParsing& parser, const std::string& where) {
    for (int i = 0; i < parser.Fields().GetCount(); ++i) {
        TParsingField& field = parser.Fields().GetField(i);
        const std::string text = field.GetAsString();
        // A text that FromText refuses counts as an amount of zero. GetStoredAmount still has a
        // value for it, as it lacks one just for an empty text.
        EXPECT_EQ(field.GetAsCurrency(), Currency::FromText(text).value_or(Currency())) << where << " field " << i;
        EXPECT_EQ(field.GetStoredAmount().has_value(), !text.empty()) << where << " field " << i;
    }
}

// The changes run in order on one parser, each starting from what the one before left, so their
// order is part of the test. They cover the three things an amount depends on: the record's bytes,
// the field's definition and the read hooks.
TEST(FieldFastPath, AmountsReadEarlierFollowEveryChangeOfTheRecord) {
    BufferParsing parser(Decl(kFields));
    parser.SetBuffer("abcd00125J**X007");
    TParsingFieldDef& amount = parser.FieldDefs()[1];
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"the field written", [&] { parser.SetFieldAsString("AMT", "3.5"); }},
        {"the same amount written", [&] { parser.FieldByName("AMT").SetAsCurrency(Currency::FromRaw(35000)); }},
        {"another field written", [&] { parser.SetFieldAsString("CNT", "12"); }},
        {"every field cleared", [&] { parser.ClearFields(); }},
        {"a field written after the clearing", [&] { parser.SetFieldAsString("AMT", "-1.25"); }},
        {"the buffer changed", [&] { parser.SetBuffer("wxyz98765R**Y001"); }},
        {"the whole text stored", [&] { parser.SetPlainText("abcd004321**Z002"); }},
        {"a short text stored", [&] { parser.SetPlainText("ab"); }},
        {"the full text again", [&] { parser.SetPlainText("abcd004321**Z002"); }},
        {"the decimals changed", [&] { amount.SetPercision(1); }},
        {"the point shown", [&] { amount.SetHideDot(false); }},
        {"the sign kept as a letter", [&] { amount.SetSignBit(false); }},
        {"the fill changed", [&] { amount.SetFillChar('4'); }},
        {"the fill kept", [&] { amount.SetAutoFilterFillChar(false); }},
        {"the type changed", [&] { amount.SetFieldType(ftString); }},
        {"the size changed", [&] { amount.SetSize(5); }},
        {"a field read hook", [&] {
             parser.FieldDefs()[1].OnReadPlainText = [](TParsingField&, std::string& value) { value = "77"; };
         }},
        {"the field hook gone", [&] { parser.FieldDefs()[1].OnReadPlainText = nullptr; }},
        {"a parser read hook", [&] {
             parser.OnReadPlainText = [](TCustomInfoParsing&, std::string& text) { text = "abcd000099"; };
         }},
        {"the parser hook gone", [&] { parser.OnReadPlainText = nullptr; }},
    };
    ExpectAmountsAsTheirTexts(parser, "at first");
    for (const auto& [what, change] : changes) {
        // Reading the amounts before the change is what gives the parser something to remember;
        // without this call a stale amount could never show up.
        ExpectAmountsAsTheirTexts(parser, std::string("before ") + what);
        change();
        ExpectAmountsAsTheirTexts(parser, what);
    }
}

TEST(FieldFastPath, AmountsReadEarlierFollowTheCurrentRecordOfASet) {
    TMemoryParsing set(Decl(kFields));
    set.Open();
    for (const char* text : {"aaaa00100A**X001", "bbbb00200B**X002", "cccc00300C**X003"}) {
        set.Append();
        set.SetPlainText(text);
        set.Post();
    }
    ExpectAmountsAsTheirTexts(set, "after the appends");
    const std::vector<std::pair<const char*, std::function<void()>>> moves = {
        {"first", [&] { set.First(); }},
        {"next", [&] { set.Next(); }},
        {"move to the last", [&] { set.MoveTo(2); }},
        {"each record read", [&] { set.ReadEach([&](int, std::string_view) { ExpectAmountsAsTheirTexts(set, "inside"); }); }},
        {"edit", [&] { set.Edit(); }},
        {"a write in the edit", [&] { set.SetFieldAsString("AMT", "-7"); }},
        {"cancel", [&] { set.Cancel(); }},
        {"edit and post", [&] {
             set.MoveTo(0);
             set.Edit();
             set.SetFieldAsString("AMT", "9");
             set.Post();
         }},
        {"delete", [&] { set.Delete(); }},
        {"close", [&] { set.Close(); }},
        {"open again", [&] { set.Open(); }},
    };
    for (const auto& [what, move] : moves) {
        ExpectAmountsAsTheirTexts(set, std::string("before ") + what);
        move();
        ExpectAmountsAsTheirTexts(set, what);
    }
}

TEST(FieldFastPath, WritingTheStoredBytesAgainLeavesTheRecordAsItWas) {
    BufferParsing parser(Decl(kFields));
    parser.SetBuffer("abcd00125J**X007");
    const uint64_t stamp = parser.RecordStamp();
    ASSERT_NE(stamp, 0u);
    // The three writes encode to bytes already in the record: -12.51 is 00125J, abcd fills NAME,
    // and 7 becomes 007. A write that finds its bytes in place must not count as a change.
    parser.SetFieldAsString("AMT", "-12.51");
    parser.SetFieldAsString("NAME", "abcd");
    parser.FieldByName("CNT").SetAsInteger(7);
    parser.FormatRecord();
    EXPECT_EQ(parser.RecordStamp(), stamp) << "nothing was changed";
    parser.SetFieldAsString("CNT", "8");
    EXPECT_NE(parser.RecordStamp(), stamp);
    EXPECT_EQ(parser.GetPlainText(), "abcd00125J**X008");
}

TEST(FieldFastPath, HandlesFindTheFieldsByNameAgainAfterTheLayoutsChange) {
    std::vector<FieldDecl> fields = {{"A", 2}, {"Amt", 3}, {"AMT", 3}};
    TRecordParsing one(Decl(fields, "One")), other(Decl({{"AMT", 4}, {"X", 1}}, "Other"));
    // One handle is used with two sets in turn, so what it found in one layout must not be applied
    // to the other. The checks compare addresses with FieldByName, which also catches a right
    // index into an outdated field object.
    const TFieldHandle amt("AMT");
    EXPECT_EQ(one.Field(amt).GetIndex(), 1) << "the first of the names equal but for case";
    EXPECT_EQ(&other.Field(amt), &other.FieldByName("AMT")) << "used with another set";
    EXPECT_EQ(&one.Field(amt), &one.FieldByName("AMT")) << "and with the first again";

    one.FieldDefs()[1].SetFieldName("GONE");
    EXPECT_EQ(one.Field(amt).GetIndex(), 2) << "renamed";
    one.FieldDefs().Move(2, 0);
    EXPECT_EQ(one.Field(amt).GetIndex(), 0) << "moved";
    EXPECT_EQ(&one.Field(amt), &one.FieldByName("AMT"));
    one.FieldDefs()[0].SetSize(5);
    EXPECT_EQ(&one.Field(amt), &one.FieldByName("AMT")) << "the accessors rebuilt";
    one.SetFieldAsString("AMT", "x");
    EXPECT_EQ(one.Field(amt).GetAsString(), "x");
    // No field of the first set has the name any more, so the handle must raise and not fall back
    // on the place it found last. The other set still has its AMT, and the failure must leave the
    // handle usable there.
    one.FieldDefs()[0].SetFieldName("NONE");
    EXPECT_THROW(one.Field(amt), EParsingError);
    EXPECT_EQ(&other.Field(amt), &other.FieldByName("AMT"));
}

TEST(FieldFastPath, NameLookUpsByTheSameAddressFollowItsBytes) {
    // A name asked for from the same buffer with other bytes in it.
    TRecordParsing parser(Decl(kFields));
    std::string name = "NAME";
    EXPECT_EQ(parser.FieldByName(name).GetIndex(), 0);
    // The new name has the same length and stays in the same memory, so a look-up that recognises
    // a name by its address and length would give NAME again. The bytes themselves have to be
    // compared.
    name.replace(0, 4, "CODE");
    EXPECT_EQ(parser.FieldByName(name).GetIndex(), 2);
    name.replace(0, 4, "code");
    EXPECT_EQ(parser.FieldByName(name).GetIndex(), 2);
    name.replace(0, 4, "NOPE");
    EXPECT_EQ(parser.FindField(name), nullptr);
    name.replace(0, 4, "NAME");
    EXPECT_EQ(parser.FieldByName(name).GetIndex(), 0);
    // A shorter name fits the memory the string already has, so here just the length and bytes
    // change, and with CNT below just the bytes.
    name = "AMT";
    EXPECT_EQ(parser.FieldByName(name).GetIndex(), 1);
    name = "CNT";
    EXPECT_EQ(parser.FieldByName(name).GetIndex(), 4);
}

} // namespace
