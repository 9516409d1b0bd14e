/*
 * Drives one file object through streams of unseparated records whose lengths differ by type, with
 * the type held in the first byte. Reading starts from whichever parser was set; opening or
 * advancing may pass control to another one, so the tests ask the file for its current parser
 * after each step. Writing sets a parser, fills its fields and advances, and the target changes
 * only on close. The whole-file read checks the content before handing out a record, whereas
 * stepping by hand accepts a short tail or an unknown type.
 */
#include "recordmodel/RecordParsing.h"
#include "recordmodel/ParsingFiles.h"
#include "recordmodel/tests/RecordTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Four records of 10, 25, 10 and 5 bytes, 50 in all, starting at 0, 10, 35 and 45. The offsets and
// cuts expected below depend on these exact blanks.
const std::string kFile = std::string("AONE      ") + "Bfirst               0012" + "ATWO      " + "T0003";

// The parsers live in a base class, so they are destroyed after the file member that holds
// pointers to them. GoogleTest builds a new fixture for each test, so flags, events and buffers
// changed in one test don't reach the next.
class RecordParsingTest : public ::testing::Test, protected TypedRecordParsers {
protected:
    TFileDynaMultiParsing file;
    TempFolder folder;
};

TEST_F(RecordParsingTest, WritesRecordsOfTwoLengths) {
    file.SetAutoRedirect(false);
    file.OpenForWrite(folder / "ret.dat");
    auto write = [&](TRecordParsing& parser,
                     std::initializer_list<std::pair<const char*, const char*>> values) {
        // The parser has to be current before its fields are filled, because field writes reach
        // the file only through the current parser.
        file.SetRecordParsing(&parser);
        parser.ClearFields();
        for (const auto& [name, value] : values)
            parser.SetFieldAsString(name, value);
        file.Next();
    };
    write(a, {{"TP", "A"}, {"DATA", "ONE"}});
    write(b, {{"TP", "B"}, {"TEXT", "first"}, {"AMT", "12"}});
    write(a, {{"TP", "A"}, {"DATA", "TWO"}});
    // 10 + 25 + 10: the position already stands where the fourth record will begin.
    EXPECT_EQ(file.GetRecordStart(), 45);
    write(t, {{"TP", "T"}, {"COUNT", "3"}});
    file.CloseFile();
    file.CloseFile(); // a second call does nothing
    EXPECT_EQ(ReadFile(folder / "ret.dat"), kFile);
}

TEST_F(RecordParsingTest, ReadingRedirectsByRecordType) {
    WriteFile(folder / "ret.dat", kFile);
    file.SetRecordParsing(&a);
    file.OpenForRead(folder / "ret.dat");
    std::vector<std::string> handled;
    std::vector<int64_t> starts;
    // End of file is already true while the last record is current, so this loop form sees three
    // of the four records. Code that needs the last one must handle it after the loop or test at
    // the bottom.
    while (!file.GetEof()) {
        // Fetched anew on each pass, since Next may have made another parser current.
        TRecordParsing* current = file.GetRecordParsing();
        handled.push_back(Name(current) + ":" + current->GetPlainText());
        starts.push_back(file.GetRecordStart());
        EXPECT_EQ(current->MultiParsing(), &file);
        file.Next();
    }
    // The loop leaves the record that reaches the end of the file: the trailer.
    EXPECT_EQ(handled,
              (std::vector<std::string>{"A:AONE      ", "B:Bfirst               0012", "A:ATWO      "}));
    EXPECT_EQ(starts, (std::vector<int64_t>{0, 10, 35}));
    EXPECT_EQ(file.GetRecordParsing(), &t);
    EXPECT_EQ(t.GetFieldAsString("COUNT"), "3");
    EXPECT_EQ(b.MultiParsing(), nullptr) << "a parser that handed over is no longer current";
    // From offset 35 a 25-byte cut finds only 15 bytes left, so the buffer holds the 10-byte
    // record and the 5-byte one after it.
    EXPECT_EQ(b.GetPlainText(), "ATWO      T0003") << "it cut the next record before A took it over";
    file.CloseFile();
}

TEST_F(RecordParsingTest, ReadAllRecordsHandsTheLastRecordToo) {
    WriteFile(folder / "ret.dat", kFile);
    file.SetRecordParsing(&t); // any parser of the file's types
    std::vector<std::string> handled;
    file.ReadAllRecords(folder / "ret.dat", [&](TRecordParsing& record) {
        handled.push_back(Name(&record) + ":" +
                          record.GetFieldAsString(record.FieldDefs()[1].GetFieldName()));
    });
    EXPECT_EQ(handled, (std::vector<std::string>{"A:ONE", "B:first", "A:TWO", "T:3"}));
    EXPECT_FALSE(file.IsOpen());
    // Without a trailer the last real record is still handed on.
    WriteFile(folder / "short.dat", kFile.substr(0, 45));
    // The first 45 bytes end exactly after the third record, so nothing is short and the file is
    // accepted.
    handled.clear();
    file.SetRecordParsing(&a);
    file.ReadAllRecords(folder / "short.dat",
                        [&](TRecordParsing& record) { handled.push_back(Name(&record)); });
    EXPECT_EQ(handled, (std::vector<std::string>{"A", "B", "A"}));
}

TEST_F(RecordParsingTest, DamagedFilesRaiseBeforeAnyRecordIsHandedOn) {
    struct Case {
        std::string name;
        std::string bytes;
        std::string message;
    };
    // The first case has 6 of the 25 bytes its second record needs, the next has 3 of 10, and the
    // third has none. The unknown type comes last because the check after the loop reads what that
    // case left behind.
    const std::vector<Case> cases = {
        {"cut.dat", "AONE      Bshort", "記錄不完整"},
        {"tiny.dat", "AON", "記錄不完整"},
        {"empty.dat", "", "記錄不完整"},
        {"unknown.dat", "AONE      Xzzzzzzzzz" + std::string("T0002"), "無法辨識的記錄型態"},
    };
    // Without this flag the same X record stays with the current parser, as
    // UnknownTypeStaysWithTheCurrentParser expects; with it the read must raise.
    unknownIsNone = true;
    for (const Case& c : cases) {
        WriteFile(folder / c.name, c.bytes);
        file.SetRecordParsing(&a);
        int handed = 0;
        // Caught by hand rather than with EXPECT_THROW so that the text can be checked for both
        // the reason and the file name.
        try {
            file.ReadAllRecords(folder / c.name, [&](TRecordParsing&) { ++handed; });
            ADD_FAILURE() << c.name << " accepted";
        } catch (const EParsingRecordError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
        }
        // Two of these files begin with a whole, valid record, so a count of zero shows that
        // checking finishes before handling starts.
        EXPECT_EQ(handed, 0) << c.name;
        EXPECT_FALSE(file.IsOpen()) << c.name;
    }
    EXPECT_EQ(file.LastGoodRecord(), "AONE      ") << "the record before the unknown one";
    file.SetRecordParsing(&a);
    EXPECT_THROW(file.ReadAllRecords(folder / "missing.dat", [](TRecordParsing&) {}), EParsingFileError);
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(RecordParsingTest, ACheckRefusesTheFileBeforeAnyRecordIsHandedOn) {
    WriteFile(folder / "ret.dat", kFile);
    file.SetRecordParsing(&a);
    std::vector<std::string> checked;
    int handed = 0;
    // The check runs over the records in file order and refuses by throwing. It passes three and
    // throws on the fourth, so the last good record is the third.
    auto check = [&](TRecordParsing& record) {
        checked.push_back(Name(&record));
        if (&record == &t)
            throw EParsingRecordError("no trailer here");
    };
    auto handle = [&](TRecordParsing&) { ++handed; };
    EXPECT_THROW(file.ReadAllRecords(folder / "ret.dat", handle, check), EParsingRecordError);
    EXPECT_EQ(checked, (std::vector<std::string>{"A", "B", "A", "T"}));
    EXPECT_EQ(handed, 0);
    EXPECT_EQ(file.LastGoodRecord(), "ATWO      ");
    EXPECT_FALSE(file.IsOpen());
}

// The same bytes that ReadAllRecords refuses can be stepped through by hand; the caller then has
// to ask IsShortRecord.
TEST_F(RecordParsingTest, ShortLastRecordIsReadShort) {
    WriteFile(folder / "cut.dat", "AONE      Bshort");
    file.SetRecordParsing(&a);
    file.OpenForRead(folder / "cut.dat");
    EXPECT_FALSE(file.GetEof());
    file.Next();
    EXPECT_TRUE(file.GetEof());
    EXPECT_TRUE(file.IsShortRecord());
    EXPECT_EQ(file.GetRecordParsing(), &b);
    EXPECT_EQ(b.GetPlainText(), "Bshort");
    file.CloseFile();
}

TEST_F(RecordParsingTest, OneRecordFileIsAtEofAtOnce) {
    WriteFile(folder / "one.dat", "T0001");
    file.SetRecordParsing(&a);
    file.OpenForRead(folder / "one.dat");
    EXPECT_TRUE(file.GetEof());
    // The file has 5 bytes and the parser set at first takes 10, so shortness must be judged after
    // the redirect, by the parser that ends up current.
    EXPECT_FALSE(file.IsShortRecord());
    EXPECT_EQ(file.GetRecordParsing(), &t);
    EXPECT_EQ(t.GetFieldAsString("COUNT"), "1");
    file.CloseFile();
}

TEST_F(RecordParsingTest, UnknownTypeStaysWithTheCurrentParser) {
    WriteFile(folder / "odd.dat", "AONE      Xzzzzzzzzz" + std::string("T0002"));
    file.SetRecordParsing(&a);
    file.OpenForRead(folder / "odd.dat");
    // The X record is cut at 10 bytes, which puts the next start at 20, right on the T record.
    file.Next();
    EXPECT_EQ(file.GetRecordParsing(), &a) << "cut with the length of the record before it";
    EXPECT_EQ(a.GetFieldAsString("TP"), "X");
    file.Next();
    EXPECT_EQ(file.GetRecordParsing(), &t);
    EXPECT_TRUE(file.GetEof());
    file.CloseFile();
}

TEST_F(RecordParsingTest, WithoutAutoRedirectEveryRecordKeepsTheCurrentLength) {
    WriteFile(folder / "ret.dat", kFile);
    file.SetAutoRedirect(false);
    file.SetRecordParsing(&a);
    file.OpenForRead(folder / "ret.dat");
    std::vector<std::string> cut;
    // Testing for the end after taking the record includes the last one: 50 bytes in cuts of 10
    // give five entries.
    for (;;) {
        cut.push_back(a.GetPlainText());
        if (file.GetEof())
            break;
        file.Next();
    }
    EXPECT_EQ(cut, (std::vector<std::string>{"AONE      ", "Bfirst    ", "          ", " 0012ATWO ",
                                             "     T0003"}));
    file.CloseFile();
}

TEST_F(RecordParsingTest, ParsersNamingEachOtherRaise) {
    // Both events redirect whatever the record holds, so no parser ever settles and opening has to
    // give up with an error.
    a.ParsingEvent = [this](TRecordParsing&, TParsingFields&, TRecordParsing*& redirect) { redirect = &b; };
    b.ParsingEvent = [this](TRecordParsing&, TParsingFields&, TRecordParsing*& redirect) { redirect = &a; };
    WriteFile(folder / "ret.dat", kFile);
    file.SetRecordParsing(&a);
    try {
        file.OpenForRead(folder / "ret.dat");
        ADD_FAILURE() << "endless redirection accepted";
    } catch (const EParsingError& e) {
        EXPECT_NE(std::string(e.what()).find("互相指向"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(RecordParsingTest, BadCallsRaiseInsteadOfLooping) {
    WriteFile(folder / "ret.dat", kFile);
    EXPECT_THROW(file.OpenForRead(folder / "ret.dat"), EParsingError) << "no parser set";
    EXPECT_FALSE(file.IsOpen());
    file.SetRecordParsing(&a);
    EXPECT_THROW(file.OpenForRead(folder / "missing.dat"), EParsingFileError);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_THROW(file.Next(), EParsingFileError) << "not open";
    // With no fields the record length is zero, so advancing would stay at offset 0 and a read
    // loop would never end.
    TRecordParsing none;
    none.Loaded();
    file.SetAutoRedirect(false);
    file.SetRecordParsing(&none);
    file.OpenForRead(folder / "ret.dat");
    EXPECT_FALSE(file.GetEof());
    EXPECT_THROW(file.Next(), EParsingFileError) << "a record of no bytes never moves on";
    // The refused second open leaves the first one in place, hence the CloseFile that follows.
    EXPECT_THROW(file.OpenForRead(folder / "ret.dat"), EParsingFileError) << "still open";
    file.CloseFile();
}

TEST_F(RecordParsingTest, WritesGoToTheFileOnlyWhenClosed) {
    WriteFile(folder / "ret.dat", "previous");
    file.SetAutoRedirect(false);
    file.OpenForWrite(folder / "ret.dat");
    file.SetRecordParsing(&a);
    a.SetFieldAsString("TP", "A");
    file.Next();
    file.SetRecordParsing(&t); // never written: NUL bytes, not fill characters
    file.Next();
    EXPECT_EQ(ReadFile(folder / "ret.dat"), "previous");
    // Two entries while writing: the untouched target and a second file holding the pending
    // output. After closing, one remains.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);
    file.CloseFile();
    EXPECT_EQ(ReadFile(folder / "ret.dat"), "A         " + std::string(5, '\0'));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);

    file.OpenForWrite(folder / "ret.dat");
    file.SetRecordParsing(&a);
    file.Next();
    file.CancelFile();
    EXPECT_EQ(ReadFile(folder / "ret.dat"), "A         " + std::string(5, '\0'));
    {
        // Destroyed without CloseFile, the object must act like CancelFile: the old content stays
        // and no extra file is left in the folder.
        TFileDynaMultiParsing dropped;
        dropped.SetRecordParsing(&b);
        dropped.OpenForWrite(folder / "ret.dat");
        dropped.Next();
    }
    EXPECT_EQ(ReadFile(folder / "ret.dat"), "A         " + std::string(5, '\0'));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    EXPECT_THROW(file.OpenForWrite(folder / "no-such-folder" / "ret.dat"), EParsingFileError);
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(RecordParsingTest, FieldWritesOfTheCurrentParserGoToTheFileAtOnce) {
    file.SetAutoRedirect(false);
    file.OpenForWrite(folder / "ret.dat");
    file.SetRecordParsing(&a);
    a.ClearFields(); // the record now fills its whole length
    // DATA is written before TP, yet each lands at its own offset, so the order of field writes
    // doesn't matter.
    a.SetFieldAsString("DATA", "X");
    a.SetFieldAsString("TP", "A");
    file.CloseFile(); // without Next: only the field writes put the record there
    EXPECT_EQ(ReadFile(folder / "ret.dat"), "AX        ");
}

TEST_F(RecordParsingTest, FieldWritesOfAParserThatIsNotCurrentStayInItsBuffer) {
    WriteFile(folder / "ret.dat", kFile);
    file.SetRecordParsing(&a);
    file.OpenForRead(folder / "ret.dat");
    t.SetFieldAsString("COUNT", "9");
    // The number is right-aligned and zero-filled to four digits, and the type byte, not set here,
    // shows as a blank.
    EXPECT_EQ(t.GetPlainText(), " 0009");
    EXPECT_EQ(t.MultiParsing(), nullptr);
    file.CloseFile();
    EXPECT_EQ(ReadFile(folder / "ret.dat"), kFile);
}

} // namespace
