// The record stream over any bytes: a record length (0 included), the
// text-line and read-only modes, then a script of cursor and edit
// operations. Every operation ends or raises ERecordStreamError, and after
// each the cursor stays within the records there are, each live record
// reads as a whole record, and a Pack of deleted records leaves whole
// records only, with the cursor and its BOF and EOF where the Pack says.
#include "fuzz/FuzzSupport.h"
#include "recordmodel/RecordStream.h"

#include <algorithm>

namespace {

void CheckRecords(const TRecordStream& rs) {
    const int count = rs.GetRecordCount();
    FUZZ_CHECK(count >= 0);
    FUZZ_CHECK(rs.GetRecNo() >= -1 && rs.GetRecNo() <= count);
    for (int n = 0; n < count; ++n) {
        if (!rs.GetTextLineMode())
            FUZZ_CHECK(rs.ReadRecord(n).size() == rs.GetRecordLength());
        FUZZ_CHECK(rs.StoredRecord(n).size() <= rs.GetRecordLength());
    }
    FUZZ_CHECK(rs.ReadRecord(count).empty() && rs.ReadRecord(-1).empty());
}

// Whether the cursor stands on or after a deleted record or on the partial record
// at the end: a Pack then moves it back.
bool PackMovesBack(const TRecordStream& rs, const TMemoryStream& stream) {
    const int64_t position = rs.GetPosition();
    const int64_t length = rs.GetRecordLength();
    if (position + length > stream.Size())
        return true;
    return rs.DeletedList().Count() > 0 && rs.DeletedList().Items(0) <= position;
}

// With nothing deleted Pack leaves the stream as it is, a partial last
// record too. Else only whole records stay, the cursor keeps its RecNo or
// goes to the last record, and the flags tell where it ends: EOF whether it
// is on the last record when it moved back, BOF and EOF as they were when
// it stayed, both in an emptied stream.
void Pack(TRecordStream& rs, TMemoryStream& stream) {
    const bool deleted = rs.DeletedList().Count() > 0;
    const bool fixed = !rs.GetTextLineMode() && rs.GetRecordLength() > 0;
    const bool movesBack = fixed && deleted && PackMovesBack(rs, stream);
    const int recNo = rs.GetRecNo();
    const bool bof = rs.GetBOF(), eof = rs.GetEOF();
    rs.Pack();
    FUZZ_CHECK(rs.DeletedList().Count() == 0);
    if (!deleted || !fixed)
        return;
    FUZZ_CHECK(stream.Size() % rs.GetRecordLength() == 0);
    const int count = rs.GetRecordCount();
    if (count == 0) {
        FUZZ_CHECK(rs.GetBOF() && rs.GetEOF() && rs.GetRecNo() == 0);
        return;
    }
    if (recNo >= 0)
        FUZZ_CHECK(rs.GetRecNo() == std::min(recNo, count - 1));
    if (movesBack) {
        FUZZ_CHECK(rs.GetEOF() == (rs.GetRecNo() == count - 1));
        FUZZ_CHECK(rs.GetBOF() == bof);
    } else {
        FUZZ_CHECK(rs.GetBOF() == bof && rs.GetEOF() == eof);
    }
}

void Step(TRecordStream& rs, TMemoryStream& stream, FuzzInput& input) {
    switch (input.Byte() % 20) {
    case 0: rs.First(); break;
    case 1: rs.Prior(); break;
    case 2: rs.Next(); break;
    case 3: rs.Last(); break;
    case 4: rs.MoveTo(static_cast<int8_t>(input.Byte())); break;
    case 5: rs.Reposition(static_cast<int8_t>(input.Byte())); break;
    case 6: rs.Append(); break;
    case 7: rs.Edit(); break;
    case 8: rs.Post(); break;
    case 9: rs.Cancel(); break;
    case 10: rs.Delete(); break;
    case 11: Pack(rs, stream); break;
    case 12: rs.ReadBuffer(); break;
    case 13: rs.WriteBuffer(); break;
    case 14: rs.ClearBuffer(); break;
    case 15: {
        std::string text(input.Text(64));
        std::string& buffer = rs.Buffer();
        buffer.replace(0, std::min(text.size(), buffer.size()), text.substr(0, buffer.size()));
        break;
    }
    case 16: (void)rs.BufferText(); break;
    case 17:
        stream.Assign(std::string(input.Text(128)));
        rs.ContentReplaced();
        break;
    case 18: rs.SetReadOnly(input.Byte() & 1); break;
    case 19: rs.SetRecordLength(input.Byte() % 24); break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    TMemoryStream stream;
    TRecordStream rs;
    rs.SetRecordLength(input.Byte() % 24);
    uint8_t modes = input.Byte();
    rs.SetTextLineMode(modes & 1);
    rs.SetReadOnly(modes & 2);
    stream.Assign(std::string(input.Text(255)));
    rs.SetStream(&stream);
    for (int steps = 0; steps < 64 && !input.Empty(); ++steps) {
        try {
            Step(rs, stream, input);
        } catch (const ERecordStreamError&) {
        }
        CheckRecords(rs);
    }
    try {
        if (rs.GetState() != dsBrowse)
            rs.Cancel();
        rs.SetStream(nullptr);
    } catch (const ERecordStreamError&) {
    }
    return 0;
}
