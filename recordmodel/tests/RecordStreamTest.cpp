/*
 * Pins down how a cursor over an in-memory stream of fixed-length records moves, edits, deletes
 * and packs. Most tests put bytes into a stream, attach a cursor to it, drive the cursor, then
 * compare its flags, record number, count and buffer, and often the raw bytes as well. Record
 * length, read-only and text line settings go in before the stream is attached, because an
 * attached cursor refuses or ignores them. Deleting marks a record and packing takes its bytes
 * out, so many expectations hold two views apart: live records and stored bytes. The last two
 * tests leave the cursor aside and drive the stream's deferred record order and the sorted
 * position list directly.
 */
#include "recordmodel/RecordStream.h"
#include "recordmodel/RecordText.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// These texts are compared in full with what() of the thrown error, so a change of wording or
// source encoding on either side fails the tests.
constexpr const char* kReadOnly = "RecordStream錯誤: ReadOnly屬性被設定, 不允許刪除、修改或新增.";
constexpr const char* kNotBrowse = "RecordStream錯誤: State不是在dsBrowse中.";
constexpr const char* kNotInactive = "RecordStream錯誤: State不是在dsInactive中.";

// Overwrites the start of the buffer in place rather than assigning it, so a text shorter than the
// record leaves the buffer at full length. "CC" in a record of 4 is posted as "CC" and two NULs.
void PostRecord(TRecordStream& rs, const std::string& text) {
    rs.Append();
    rs.Buffer().replace(0, text.size(), text);
    rs.Post();
}

// Cuts the padding off. With no NUL in the buffer, find gives npos and substr returns the whole
// record.
std::string Current(const TRecordStream& rs) {
    const std::string& b = rs.Buffer();
    return b.substr(0, b.find('\0'));
}

// ADD_FAILURE records a failure and goes on, so a missing exception does not hide the checks after
// it. An exception of another type is not caught here and ends the test.
void ExpectThrowText(const std::function<void()>& action, const char* text) {
    try {
        action();
        ADD_FAILURE() << "no exception, expected " << text;
    } catch (const ERecordStreamError& e) {
        EXPECT_STREQ(e.what(), text);
    }
}

// A stream of the content with a cursor of the record length attached.
struct AttachedStream {
    // The length comes before the stream: once a stream is attached, SetRecordLength is ignored.
    AttachedStream(uint16_t length, const std::string& content) {
        stream.Assign(content);
        cursor.SetRecordLength(length);
        cursor.SetStream(&stream);
    }
    // Declared before the cursor so that it is destroyed after it, and the cursor still has its
    // stream while it is torn down.
    TMemoryStream stream;
    TRecordStream cursor;
};

// One action and the flags, record number and live count expected right after it.
struct Step {
    const char* name;
    std::function<void(TRecordStream&)> action;
    bool bof, eof;
    int recNo, count;
};

class RecordStreamTest : public ::testing::Test {
protected:
    // A test that wants read-only or text line mode sets it before calling this, since both
    // setters throw once the stream is attached.
    void Attach(uint16_t length, std::string content = {}) {
        stream.Assign(std::move(content));
        rs.SetRecordLength(length);
        rs.SetStream(&stream);
    }
    // The steps share one cursor, so each row starts where the one before it ended. After a first
    // failing row, later rows may fail merely as a consequence.
    void Run(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            s.action(rs);
            EXPECT_EQ(rs.GetBOF(), s.bof) << s.name;
            EXPECT_EQ(rs.GetEOF(), s.eof) << s.name;
            EXPECT_EQ(rs.GetRecNo(), s.recNo) << s.name;
            EXPECT_EQ(rs.GetRecordCount(), s.count) << s.name;
        }
    }
    TMemoryStream stream;
    TRecordStream rs;
};

// RecNo and count speak of live records. After "delete last" the count is 1 while "BBBB" still
// lies in the stream, so "post third" writes to the third slot, at offset 8, and yet gets RecNo 1.
// Packing then closes the gap without changing either number.
TEST_F(RecordStreamTest, FlagsAndRecNoThroughAScriptedSequence) {
    Attach(4);
    Run({
        {"attach empty", [](TRecordStream&) {}, true, false, 0, 0},
        {"next on empty", [](TRecordStream& r) { r.Next(); }, true, true, 0, 0},
        {"post first", [](TRecordStream& r) { PostRecord(r, "AAAA"); }, true, true, 0, 1},
        {"post second", [](TRecordStream& r) { PostRecord(r, "BBBB"); }, false, true, 1, 2},
        {"first", [](TRecordStream& r) { r.First(); }, true, false, 0, 2},
        {"next", [](TRecordStream& r) { r.Next(); }, false, false, 1, 2},
        {"next past the end", [](TRecordStream& r) { r.Next(); }, false, true, 1, 2},
        // Moving back clears EOF but leaves BOF: the flags only change at the ends.
        {"prior", [](TRecordStream& r) { r.Prior(); }, false, false, 0, 2},
        {"prior past the start", [](TRecordStream& r) { r.Prior(); }, true, false, 0, 2},
        {"last", [](TRecordStream& r) { r.Last(); }, false, true, 1, 2},
        {"delete last", [](TRecordStream& r) { r.Delete(); }, false, true, 0, 1},
        {"post third", [](TRecordStream& r) { PostRecord(r, "CCCC"); }, false, true, 1, 2},
        {"pack", [](TRecordStream& r) { r.Pack(); }, false, true, 1, 2},
        {"first again", [](TRecordStream& r) { r.First(); }, true, false, 0, 2},
    });
    EXPECT_EQ(stream.Bytes(), "AAAACCCC");
    EXPECT_EQ(Current(rs), "AAAA");
}

// Next on the last record sets EOF without moving, and as record 0 is still current, BOF stays set
// too. With a single record both flags can thus be true at once.
TEST_F(RecordStreamTest, FlagsAreSticky) {
    Attach(2, "AA");
    Run({
        {"attach one record", [](TRecordStream&) {}, true, false, 0, 1},
        {"next", [](TRecordStream& r) { r.Next(); }, true, true, 0, 1},
        // First moves nowhere (record 0 is current), so EOF stays set.
        {"first", [](TRecordStream& r) { r.First(); }, true, true, 0, 1},
        {"move to 0", [](TRecordStream& r) { r.MoveTo(0); }, true, true, 0, 1},
    });
    EXPECT_EQ(Current(rs), "AA");
}

// Deleting record 1 of "AABBCC" makes "CC" current with RecNo still 1, because one live record
// remains before it. Deleting the last record steps back instead.
TEST_F(RecordStreamTest, DeleteMovesToTheFollowingRecord) {
    struct Case {
        std::string content;
        int deleteAt;
        std::string current;
        int recNo, count;
    };
    const std::vector<Case> cases = {
        {"AABBCC", 2, "BB", 1, 2}, // the last: the new last is current
        {"AABBCC", 0, "BB", 0, 2}, {"AABBCC", 1, "CC", 1, 2},
        {"AA", 0, "", -1, 0}, // the deleted position is still current: no live record up to it
        {"", 0, "", 0, 0},    // nothing to delete: nothing marked
    };
    for (const Case& c : cases) {
        AttachedStream attached(2, c.content);
        TRecordStream& r = attached.cursor;
        // Attaching leaves the cursor on record 0, so the move matters for the rows that delete
        // further on. On the empty stream it has nowhere to go and must not throw.
        r.MoveTo(c.deleteAt);
        r.Delete();
        EXPECT_EQ(Current(r), c.current) << c.content << " delete " << c.deleteAt;
        EXPECT_EQ(r.GetRecNo(), c.recNo) << c.content << " delete " << c.deleteAt;
        EXPECT_EQ(r.GetRecordCount(), c.count) << c.content << " delete " << c.deleteAt;
        EXPECT_EQ(attached.stream.Bytes(), c.content) << "marked, not removed";
    }
}

// A move notes the record; its copy is taken when it is first asked for or
// before the stream's content changes, so it is the record as it was at the move.
TEST_F(RecordStreamTest, TheBufferHoldsTheRecordAsItWasAtTheMove) {
    Attach(4, "AAAABBBBCCCC");
    rs.MoveTo(1);
    EXPECT_EQ(rs.BufferText(), "BBBB");
    // Written straight to the stream, past the cursor. Offset 4 is the start of the current
    // record, so a buffer that merely pointed into the stream would now show "XXXX".
    stream.Seek(4);
    stream.Write("XXXX", 4);
    EXPECT_EQ(Current(rs), "BBBB") << "written over";
    rs.MoveTo(2);
    // Content() hands out writable bytes and the change comes after the call returns, so the copy
    // of "CCCC" has to be taken during the call.
    stream.Content()[8] = 'Z';
    EXPECT_EQ(Current(rs), "CCCC") << "rewritten in place";
    rs.MoveTo(0);
    stream.SetSize(2);
    EXPECT_EQ(Current(rs), "AAAA") << "cut short";
    // Moving to the same record again takes it afresh. Two bytes are left of it: the buffer pads
    // them with NULs to the record length, while the text form stops at the first NUL.
    rs.MoveTo(0);
    EXPECT_EQ(rs.BufferText(), "AA");
    EXPECT_EQ(rs.Buffer(), std::string("AA\0\0", 4));
    stream.Assign("DDDDEEEE");
    // The content was swapped outside the cursor, which is told so before it moves by record
    // number again.
    rs.ContentReplaced();
    rs.MoveTo(1);
    {
        // Another cursor over the same stream: each keeps its own record.
        TRecordStream other;
        other.SetRecordLength(4);
        other.SetStream(&stream);
        other.MoveTo(0);
        // Neither cursor has asked for its noted record yet, so this one call must make both take
        // their copies, "DDDD" and "EEEE", before the bytes go.
        stream.Assign("FFFFGGGG");
        EXPECT_EQ(Current(other), "DDDD");
        EXPECT_EQ(Current(rs), "EEEE");
        other.SetStream(nullptr);
    }
    // Declared outside the inner scope so that the stream is destroyed first. The noted record has
    // to be copied at that moment, and the cursor's own destructor later runs without a stream.
    TRecordStream gone;
    {
        TMemoryStream short_lived;
        short_lived.Assign("HHHHIIII");
        gone.SetRecordLength(4);
        gone.SetStream(&short_lived);
        gone.MoveTo(1);
    }
    EXPECT_EQ(Current(gone), "IIII") << "the stream went first";
}

TEST_F(RecordStreamTest, TheBufferTextEndsAtTheFirstNulWhateverPutItThere) {
    using namespace std::string_literals;
    struct Change {
        const char* what;
        std::function<void(TMemoryStream&)> change;
    };
    // The rows carry no expected text; it is worked out below from the stream's bytes. Each change
    // starts from "AAAABBBB", two full records without a NUL.
    const std::vector<Change> changes = {
        {"nothing", [](TMemoryStream&) {}},
        {"a NUL written",
         [](TMemoryStream& s) {
             s.Seek(1);
             s.Write("\0", 1);
         }},
        {"a NUL assigned", [](TMemoryStream& s) { s.Assign("AA\0ABBBB"s); }},
        {"grown", [](TMemoryStream& s) { s.SetSize(10); }},
        {"written past the end",
         [](TMemoryStream& s) {
             s.Seek(10);
             s.Write("CC", 2);
         }},
        {"rewritten in place", [](TMemoryStream& s) { s.Content()[5] = '\0'; }},
        {"cut shorter", [](TMemoryStream& s) { s.SetSize(6); }},
        {"a NUL written over",
         [](TMemoryStream& s) {
             // The s suffix keeps the embedded NUL, which a plain literal would end at. Writing
             // "X" over it leaves "AAXA", so the text must grow back to all four characters.
             s.Assign("AA\0ABBBB"s);
             s.Seek(2);
             s.Write("X", 1);
         }},
        {"grown, then written over as a new record is",
         [](TMemoryStream& s) {
             // The record gained by growing is filled completely, so its text runs to the full
             // four characters.
             s.SetSize(12);
             s.Seek(8);
             s.Write("CCCC", 4);
         }},
        {"grown, then written over in part",
         [](TMemoryStream& s) {
             // Six bytes fill the third record and half of the fourth, so one write leaves a full
             // record and a partly written one.
             s.SetSize(16);
             s.Seek(8);
             s.Write("CCCCDD", 6);
         }},
    };
    Attach(4);
    for (const Change& c : changes) {
        stream.Assign("AAAABBBB");
        c.change(stream);
        // The same cursor stays attached through all the changes, so it has to be told of each
        // before its count and moves can be relied on.
        rs.ContentReplaced();
        for (int n = 0; n < rs.GetRecordCount(); ++n) {
            rs.MoveTo(n);
            // At size 10 the third record is partial: substr from offset 8 yields the two bytes
            // there are.
            const std::string expected(TextUpToNul(stream.Bytes().substr(static_cast<size_t>(n) * 4, 4)));
            EXPECT_EQ(rs.BufferText(), expected) << c.what << ", record " << n;
            EXPECT_EQ(Current(rs), expected) << c.what << ", record " << n;
            // Asked again because Current has called Buffer() in between: the text must be the
            // same before and after the record is copied.
            EXPECT_EQ(rs.BufferText(), expected) << c.what << ", record " << n << ", copied";
        }
    }
}

TEST_F(RecordStreamTest, DeletedRecordsAreSkippedUntilPack) {
    Attach(2, "AABBCCDD");
    rs.MoveTo(1);
    rs.Delete();
    // Record numbers skip deleted records, so after "BB" is gone number 1 means "CC". The two
    // deletes mark two different records.
    rs.MoveTo(1);
    rs.Delete();
    EXPECT_EQ(rs.DeletedList().Count(), 2);
    std::vector<std::string> seen;
    // Next on the last record sets EOF without moving, so "DD" is seen once before the loop ends.
    // First clears EOF when it really moves; with record 0 already current and EOF set, such a
    // loop would see nothing.
    for (rs.First(); !rs.GetEOF(); rs.Next())
        seen.push_back(Current(rs));
    EXPECT_EQ(seen, (std::vector<std::string>{"AA", "DD"}));
    EXPECT_EQ(rs.GetRecNo(), 1);
    rs.Pack();
    EXPECT_EQ(stream.Bytes(), "AADD");
    EXPECT_EQ(rs.DeletedList().Count(), 0);
    EXPECT_EQ(rs.GetRecNo(), 1);
    EXPECT_EQ(Current(rs), "DD");
}

// Eleven bytes at length 4 count as three records: two whole ones and a tail of three bytes, which
// can be visited like the others. Packing after a delete carries over whole live records, so the
// tail goes along with "AAAA".
TEST_F(RecordStreamTest, PartialTailCountsAndPackDropsIt) {
    Attach(4, "AAAABBBBCCC");
    EXPECT_EQ(rs.GetRecordCount(), 3);
    rs.Last();
    EXPECT_EQ(rs.GetRecNo(), 2);
    EXPECT_EQ(Current(rs), "CCC");
    rs.First();
    rs.Delete();
    EXPECT_EQ(rs.GetRecordCount(), 2);
    rs.Pack();
    EXPECT_EQ(stream.Bytes(), "BBBB");
    EXPECT_EQ(rs.GetRecordCount(), 1);
    EXPECT_EQ(Current(rs), "BBBB");
}

// With length zero there is no record to compute a position or count from. Delete and Pack then do
// nothing, rather than throw or touch the bytes.
TEST_F(RecordStreamTest, StreamOfLengthZeroHoldsNoRecordToDeleteOrPack) {
    Attach(0, "ABCDEF");
    EXPECT_EQ(rs.GetRecordCount(), 0);
    rs.Delete();
    EXPECT_EQ(rs.DeletedList().Count(), 0);
    rs.Pack();
    EXPECT_EQ(stream.Bytes(), "ABCDEF");
    EXPECT_EQ(rs.GetState(), dsBrowse);
}

TEST_F(RecordStreamTest, PackKeepsTheRecNoAndSetsTheFlagsOfWhereTheCursorEnds) {
    // The cursor keeps its RecNo; where records before it went, it moved back,
    // and EOF tells whether it now stands on the last record.
    struct Case {
        const char* what;
        std::string content;
        std::function<void(TRecordStream&)> before;
        std::string current;
        bool bof, eof;
        int recNo, count;
    };
    const std::vector<Case> cases = {
        {"the first deleted, the cursor on the last", "AAAABBBBCCCCDDDD",
         [](TRecordStream& r) {
             // Attaching left the cursor on "AAAA". Once it is marked, the live records are
             // "BBBB", "CCCC" and "DDDD", so number 2 is the last. Packing moves its bytes from
             // offset 12 to 8 and the number stays.
             r.Delete();
             r.MoveTo(2);
         },
         "DDDD", false, true, 2, 3},
        {"the first deleted, the partial tail dropped", "AAAABBBBCC", [](TRecordStream& r) { r.Delete(); },
         "BBBB", true, true, 0, 1},
        {"the first deleted, the cursor in the middle", "AAAABBBBCCCCDDDD",
         [](TRecordStream& r) {
             r.Delete();
             r.MoveTo(1);
         },
         "CCCC", false, false, 1, 3},
        {"the last deleted, the cursor before it", "AAAABBBBCCCC",
         [](TRecordStream& r) {
             r.Last();
             r.Delete();
             r.First();
         },
         "AAAA", true, false, 0, 2},
        {"the last deleted, the cursor on the new last", "AAAABBBBCCCC",
         [](TRecordStream& r) {
             // Deleting the last record has already moved the cursor back to "BBBB", so Pack finds
             // it on a live record and keeps it there.
             r.Last();
             r.Delete();
         },
         "BBBB", false, true, 1, 2},
        {"every record deleted", "AAAABBBB",
         [](TRecordStream& r) {
             // The first delete makes "BBBB" record 0 and the second marks that too. No live
             // record is left to stand on, and Pack brings the cursor to RecNo 0 with both flags
             // set.
             r.Delete();
             r.Delete();
         },
         "", true, true, 0, 0},
    };
    for (const Case& c : cases) {
        AttachedStream attached(4, c.content);
        TRecordStream& r = attached.cursor;
        c.before(r);
        r.Pack();
        EXPECT_EQ(Current(r), c.current) << c.what;
        EXPECT_EQ(r.GetBOF(), c.bof) << c.what;
        EXPECT_EQ(r.GetEOF(), c.eof) << c.what;
        EXPECT_EQ(r.GetRecNo(), c.recNo) << c.what;
        EXPECT_EQ(r.GetRecordCount(), c.count) << c.what;
    }
}

TEST_F(RecordStreamTest, PackOfEveryRecordLeavesTheCursorAtTheStartOfTheEmptyStream) {
    Attach(2, "AABB");
    rs.Delete();
    rs.Delete();
    rs.Pack();
    EXPECT_EQ(stream.Bytes(), "");
    // Edit and Post write at the cursor's position, unlike Append, so a position left behind at a
    // deleted record would show in the bytes below.
    EXPECT_EQ(rs.GetPosition(), 0);
    EXPECT_EQ(rs.GetRecNo(), 0);
    // A record posted now is the first one, with no NUL records before it.
    rs.Edit();
    rs.Buffer() = "CC";
    rs.Post();
    EXPECT_EQ(stream.Bytes(), "CC");
}

TEST_F(RecordStreamTest, PackThatDropsTheCurrentPartialRecordMovesToTheLastRecord) {
    Attach(4, "AAAABBBBCC");
    rs.Delete();
    rs.Last();
    EXPECT_EQ(Current(rs), "CC");
    // The current record is the tail that packing drops, so the cursor cannot keep its place and
    // falls back to "BBBB", now at offset 0. The edit that follows proves it: it rewrites those
    // four bytes instead of adding a record.
    rs.Pack();
    EXPECT_EQ(stream.Bytes(), "BBBB");
    EXPECT_EQ(rs.GetRecNo(), 0);
    EXPECT_EQ(Current(rs), "BBBB");
    rs.Edit();
    rs.Buffer() = "XXXX";
    rs.Post();
    EXPECT_EQ(stream.Bytes(), "XXXX");
}

TEST_F(RecordStreamTest, PostAppendsInInsertAndRewritesInBrowse) {
    Attach(4, "AAAABBBB");
    rs.First();
    rs.Buffer() = "XXXX";
    rs.Post(); // browse: in place
    EXPECT_EQ(stream.Bytes(), "XXXXBBBB");
    rs.Edit();
    rs.Buffer() = "YYYY";
    // Cancel throws the edited buffer away and takes the record from the stream again, so "XXXX"
    // from the earlier Post comes back.
    rs.Cancel();
    EXPECT_EQ(Current(rs), "XXXX");
    EXPECT_EQ(rs.GetState(), dsBrowse);
    PostRecord(rs, "CC");
    // The length is given explicitly because the expected bytes hold NULs, at which a plain
    // literal would end.
    EXPECT_EQ(stream.Bytes(), std::string("XXXXBBBBCC\0\0", 12));
    EXPECT_EQ(rs.GetRecNo(), 2);
}

// The stream ends at offset 6, but a record must start at a multiple of 4. The tail is filled up
// with two NULs and the new record goes to offset 8, or later records would be read shifted.
TEST_F(RecordStreamTest, PostAfterAPartialTailKeepsRecordsAligned) {
    Attach(4, "AAAABB");
    PostRecord(rs, "CCCC");
    EXPECT_EQ(stream.Bytes(), std::string("AAAABB\0\0CCCC", 12));
    EXPECT_EQ(rs.GetRecordCount(), 3);
    EXPECT_EQ(rs.GetRecNo(), 2);
}

// Without Append the state is browse and there is no record to rewrite, so Post writes at offset 0
// and makes one. As the sole record it is both first and last.
TEST_F(RecordStreamTest, PostInBrowseOnAnEmptyStreamCreatesARecord) {
    Attach(3);
    rs.Buffer() = "ABC";
    rs.Post();
    EXPECT_EQ(stream.Bytes(), "ABC");
    EXPECT_EQ(rs.GetRecordCount(), 1);
    EXPECT_TRUE(rs.GetEOF());
    EXPECT_TRUE(rs.GetBOF());
}

TEST_F(RecordStreamTest, StateErrors) {
    Attach(2, "AABB");
    // One Edit serves all six refusals below: a refused call must leave the edit open, and the
    // Post after them still has to succeed.
    rs.Edit();
    ExpectThrowText([&] { rs.Next(); }, kNotBrowse);
    ExpectThrowText([&] { rs.First(); }, kNotBrowse);
    ExpectThrowText([&] { rs.Append(); }, kNotBrowse);
    ExpectThrowText([&] { rs.Delete(); }, kNotBrowse);
    ExpectThrowText([&] { rs.Pack(); }, kNotBrowse);
    ExpectThrowText([&] { rs.SetStream(nullptr); }, kNotBrowse);
    rs.Post();
    EXPECT_EQ(rs.GetState(), dsBrowse);
    ExpectThrowText([&] { rs.SetReadOnly(true); }, kNotInactive);
    ExpectThrowText([&] { rs.SetTextLineMode(true); }, kNotInactive);
    TMemoryStream other;
    // Changing streams takes a detach first; a second stream is refused even when no edit is open.
    ExpectThrowText([&] { rs.SetStream(&other); }, kNotInactive);
    rs.SetRecordLength(9); // ignored while attached
    EXPECT_EQ(rs.GetRecordLength(), 2);
    // Detached, the cursor reports both flags set, no record number and no records, so a loop that
    // runs until EOF ends at once.
    rs.SetStream(nullptr);
    EXPECT_EQ(rs.GetState(), dsInactive);
    EXPECT_TRUE(rs.GetBOF());
    EXPECT_TRUE(rs.GetEOF());
    EXPECT_EQ(rs.GetRecNo(), -1);
    EXPECT_EQ(rs.GetRecordCount(), 0);
    // Post checks no state, but with no stream there is nothing to write to.
    ExpectThrowText([&] { rs.Post(); }, kNotBrowse);
    EXPECT_EQ(rs.GetState(), dsInactive);
}

TEST_F(RecordStreamTest, ReadOnlyRefusesChanges) {
    // Set before attaching, while the cursor is inactive; afterwards the setter would throw.
    rs.SetReadOnly(true);
    Attach(2, "AABB");
    for (auto action :
         std::vector<std::function<void()>>{[&] { rs.Append(); }, [&] { rs.Edit(); }, [&] { rs.Post(); },
                                            [&] { rs.Delete(); }, [&] { rs.Pack(); }})
        ExpectThrowText(action, kReadOnly);
    // The refusals come before any change of state: Append and Edit were tried, and the cursor is
    // still browsing.
    EXPECT_EQ(rs.GetState(), dsBrowse);
    EXPECT_EQ(stream.Bytes(), "AABB");
}

TEST_F(RecordStreamTest, TextLineModeIndexesLines) {
    struct Case {
        std::string content;
        std::vector<std::string> lines;
    };
    // CR LF, a lone LF and a lone CR each end a line, empty lines get no record, and byte 0x1A
    // ends the text, so "EF" after it is not read. The literals are split after \x1A because a hex
    // escape would swallow the letters A to F that follow as further digits.
    const std::vector<Case> cases = {
        {"AB\r\n\r\nCD\x1A"
         "EF",
         {"AB", "CD"}},
        {"\n\nAB\nCD\n", {"AB", "CD"}},
        {"AB\rCD\r\n", {"AB", "CD"}},
        {"ABCDEFGHIJKLMN\r\nX",
         {"ABCDEFGH"}}, // cut to the record length; a last line of one byte is not indexed
        {"AB\r\nCD", {"AB", "CD"}},
        {"\x1A"
         "AB",
         {}},
        {"\r\n", {}},
    };
    for (const Case& c : cases) {
        TMemoryStream s;
        s.Assign(c.content);
        TRecordStream r;
        r.SetRecordLength(8);
        r.SetTextLineMode(true);
        // Text line mode brings read-only with it, without a call to SetReadOnly.
        EXPECT_TRUE(r.GetReadOnly());
        r.SetStream(&s);
        std::vector<std::string> lines;
        for (int n = 0; n < r.GetRecordCount(); ++n) {
            r.MoveTo(n);
            lines.push_back(Current(r));
            EXPECT_EQ(r.GetRecNo(), n);
        }
        EXPECT_EQ(lines, c.lines) << c.content;
    }
}

// The record length of 4 is a maximum here: the lines are two characters long and the steps follow
// the line ends, not multiples of 4. The flags behave as with fixed records, EOF coming with the
// Next that fails to move.
TEST_F(RecordStreamTest, TextLineNavigationAndReadOnly) {
    rs.SetTextLineMode(true);
    Attach(4, "AB\r\nCD\r\nEF\r\n");
    EXPECT_EQ(rs.GetRecordCount(), 3);
    EXPECT_EQ(Current(rs), "AB");
    rs.Next();
    rs.Next();
    EXPECT_EQ(Current(rs), "EF");
    EXPECT_FALSE(rs.GetEOF());
    rs.Next();
    EXPECT_TRUE(rs.GetEOF());
    EXPECT_EQ(Current(rs), "EF");
    rs.First();
    EXPECT_TRUE(rs.GetBOF());
    ExpectThrowText([&] { rs.Append(); }, kReadOnly);
}

// A fixed order of records for the stream to follow: reversed.
class ReversedOrder final : public TRecordOrder {
public:
    // For a count of 3 the slots are 2, 1, 0: record 0 is found in the last slot of the stored
    // bytes.
    explicit ReversedOrder(int64_t count) {
        for (int64_t i = count - 1; i >= 0; --i)
            slots_.push_back(static_cast<uint32_t>(i));
    }
    int64_t Count() const override { return static_cast<int64_t>(slots_.size()); }
    // The index is not checked, so the stream may ask for records below Count() alone. A record
    // added after the order was made has no entry here.
    int64_t SlotOf(int64_t record) const override { return slots_[static_cast<size_t>(record)]; }
    const std::vector<uint32_t>& Slots() const override { return slots_; }
    // Keeps one entry per call, so a test sees whether the order was released, how often, and
    // whether the bytes were laid out.
    void Released(bool laidOut) override { released.push_back(laidOut); }
    std::vector<bool> released;

private:
    std::vector<uint32_t> slots_;
};

TEST(MemoryStream, ADeferredOrderPlacesRecordsUntilTheBytesAreReadWhole) {
    TMemoryStream stream;
    stream.Assign("AAABBBCCC");
    ReversedOrder order(3);
    // The second argument is the record length. Stored as "AAABBBCCC", the content now reads as
    // "CCCBBBAAA".
    stream.DeferOrder(&order, 3);
    // Records are read and written where the order puts them.
    EXPECT_EQ(stream.RecordView(0, 3), "CCC");
    // Nine bytes are asked for and two come back: a view is one contiguous piece, and the next
    // record in order lies elsewhere in the store.
    EXPECT_EQ(stream.RecordView(4, 9), "BB");
    // One byte more than is read, zeroed, so that the text stays terminated. Read, unlike a view,
    // goes on across records.
    char read[7] = {};
    stream.Seek(2);
    EXPECT_EQ(stream.Read(read, 6), 6u);
    EXPECT_EQ(std::string(read), "CBBBAA");
    stream.Seek(2);
    stream.Write("xyz", 3);
    // Offset 2 is the last byte of record 0, stored at 8, and offsets 3 and 4 begin record 1,
    // stored at 3 and 4. So "x" lands at the end and "yz" in the middle. StoredBytes shows the
    // store without laying it out.
    EXPECT_EQ(stream.StoredBytes(), "AAAyzBCCx");
    // A whole record more keeps the order; the new one lies in its own slot.
    stream.SetSize(12);
    stream.Seek(9);
    stream.Write("DDD", 3);
    EXPECT_EQ(stream.RecordView(9, 3), "DDD");
    EXPECT_TRUE(order.released.empty());
    // Asking for the whole content rearranges the store into record order and releases the order,
    // so later access needs no mapping.
    EXPECT_EQ(stream.Bytes(), "CCxyzBAAADDD");
    EXPECT_EQ(order.released, std::vector<bool>{true});
    EXPECT_EQ(stream.DeferredOrder(), nullptr);

    // Content replaced, cut short or gone: the order is released, laid out
    // first where the content stays.
    for (int ending = 0; ending < 3; ++ending) {
        auto followed = std::make_unique<TMemoryStream>();
        followed->Assign("AAABBB");
        // Destroyed before the stream at the end of a pass, so the stream must have let go of it
        // by then.
        ReversedOrder other(2);
        followed->DeferOrder(&other, 3);
        if (ending == 0)
            followed->Assign("ZZZ");
        else if (ending == 1)
            followed->SetSize(4);
        else
            followed.reset();
        // Comparing with a one-element list also proves a single release. Cutting to 4 bytes lays
        // out "BBBAAA" first and keeps "BBBA"; cutting the stored bytes directly would have kept
        // "AAAB".
        EXPECT_EQ(other.released, std::vector<bool>{ending == 1}) << ending;
        if (ending == 1) {
            EXPECT_EQ(followed->Bytes(), "BBBA");
        }
    }
}

// Added out of order and with 10 twice, the positions end up as 10, 20, 30, 40. An index outside
// the list yields -1 instead of failing.
TEST(PosList, KeepsDistinctPositionsInOrder) {
    TPosList list;
    for (int64_t p : {40, 10, 30, 10, 20})
        list.Add(p);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Items(0), 10);
    EXPECT_EQ(list.Items(3), 40);
    EXPECT_EQ(list.Items(4), -1);
    EXPECT_EQ(list.Items(-1), -1);
    // Starts at a value no lookup here can produce, so an index left unset would show.
    int index = 99;
    EXPECT_TRUE(list.Find(30, index));
    EXPECT_EQ(index, 2);
    // On a miss the index is that of the nearest smaller position: 35 gives 2, the place of 30,
    // and 5 gives -1 because nothing lies below it. A new position therefore belongs at index + 1.
    EXPECT_FALSE(list.Find(35, index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(list.Find(5, index));
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(list.Find(50, index));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(list.IndexOf(20), 1);
    EXPECT_EQ(list.IndexOf(25), -1);
    // The bound itself counts: 10, 20 and 30.
    EXPECT_EQ(list.CountUpTo(30), 3);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
