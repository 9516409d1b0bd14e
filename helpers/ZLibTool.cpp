/*
 * Wraps zlib for whole strings in memory and packs files into an export bundle. Compression and
 * inflation run zlib in a loop through a small output buffer, with the input handed over in pieces
 * that fit its length type, and inflation is held to a size given by the caller. A bundle is a
 * plain run of records, each a tagged name, a tagged size and the file's bytes, with no count or
 * end mark, so the reader goes on until the data is used up. Names are CP950 in the bundle and
 * UTF-8 outside, and are checked both when packing and when unpacking.
 */
#include "helpers/ZLibTool.h"

#include "helpers/Cp950.h"
#include "helpers/FileIO.h"

#include <climits>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <zlib.h>

namespace {

const char* const CompressFailedText = "壓縮失敗";
const char* const DecompressFailedText = "解壓縮失敗";

// zlib takes lengths as uInt: feed it in pieces of at most this size.
constexpr size_t ZLibPiece = 1u << 30;

// Gives zlib the next piece of the input once it has used up the last one.
void FeedInput(z_stream& z, std::string_view& rest) {
    // Input that zlib has not used yet must stay in place, so a new piece is given only when
    // avail_in is 0. Removing the piece from rest makes an empty rest mean that zlib has been
    // given everything.
    if (z.avail_in != 0 || rest.empty())
        return;
    size_t piece = std::min(rest.size(), ZLibPiece);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(rest.data()));
    z.avail_in = static_cast<uInt>(piece);
    rest.remove_prefix(piece);
}

void SetOutput(z_stream& z, char* buffer, size_t size) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = static_cast<uInt>(size);
}

} // namespace

// Returns one complete zlib stream, also for empty input, where the first call already asks zlib
// to finish.
std::string ZLibCompress(std::string_view bytes, int level) {
    z_stream z{};
    if (deflateInit(&z, level) != Z_OK)
        throw EZipFunctionError(CompressFailedText);
    std::string out;
    char buffer[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        FeedInput(z, bytes);
        SetOutput(z, buffer, sizeof buffer);
        // Z_FINISH may be asked for only once the last piece has been handed over; after that it
        // is repeated until zlib reports Z_STREAM_END.
        status = deflate(&z, bytes.empty() ? Z_FINISH : Z_NO_FLUSH);
        // avail_out is the room left over, so the difference is what this round produced.
        out.append(buffer, sizeof buffer - z.avail_out);
        if (status == Z_BUF_ERROR)
            status = Z_OK; // no progress possible this round: more output room follows
    }
    deflateEnd(&z);
    if (status != Z_STREAM_END)
        throw EZipFunctionError(CompressFailedText);
    return out;
}

namespace {

// Inflates the zlib stream at the start of data. Whole: the stream must end
// within limit bytes. Head: inflating stops after exactly limit bytes, and a
// stream that ends before them fails.
enum class TInflateUpTo { Whole, Head };

std::string Inflate(std::string_view data, size_t limit, TInflateUpTo upTo) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw EZipFunctionError(DecompressFailedText);
    std::string out;
    char buffer[4096];
    int status = Z_OK;
    while (status == Z_OK) {
        if (upTo == TInflateUpTo::Head && out.size() == limit)
            break;
        // In Head mode the room shrinks to what is still wanted. With a limit of 5000 the first
        // round offers 4096 bytes and, once those are filled, the next offers 904.
        const size_t room =
            upTo == TInflateUpTo::Head ? std::min(sizeof buffer, limit - out.size()) : sizeof buffer;
        FeedInput(z, data);
        SetOutput(z, buffer, room);
        status = inflate(&z, Z_NO_FLUSH);
        size_t produced = room - z.avail_out;
        // Only Whole mode can get here, since Head never offers more room than is left. The output
        // is tested before it is appended, so out never grows beyond limit.
        if (produced > limit - out.size()) {
            status = Z_DATA_ERROR;
            break;
        }
        out.append(buffer, produced);
        if (status == Z_BUF_ERROR && z.avail_in == 0 && data.empty())
            break; // the input ended before the stream did
        // With input still at hand this only means that zlib could not go on in this round, so the
        // loop tries again with an emptied buffer.
        if (status == Z_BUF_ERROR)
            status = Z_OK;
    }
    inflateEnd(&z);
    // Head accepts Z_OK because it may stop in the middle of a stream; the checksum at the
    // stream's end is then not reached. Whole needs Z_STREAM_END, which zlib gives only after that
    // checksum has matched. Bytes after the end of the stream are ignored.
    const bool whole = upTo == TInflateUpTo::Whole
                           ? status == Z_STREAM_END
                           : (status == Z_OK || status == Z_STREAM_END) && out.size() == limit;
    if (!whole)
        throw EZipFunctionError(DecompressFailedText);
    return out;
}

} // namespace

std::string ZLibInflate(std::string_view data, size_t limit) {
    return Inflate(data, limit, TInflateUpTo::Whole);
}

std::string ZLibInflateHead(std::string_view data, size_t count) {
    return Inflate(data, count, TInflateUpTo::Head);
}

void CompressStream(std::string& stream) {
    // The result is complete before it is assigned, so stream keeps its old content if compression
    // throws.
    stream = ZLibCompress(stream, 9);
}

void DecompressStream(std::string& stream, size_t limit) {
    stream = ZLibInflate(stream, limit);
}

// Export bundle ------------------------------------------------------------

namespace {

// The tag byte in front of a value tells its type and the width of the number or length that
// follows.
enum ValueTag : unsigned char {
    vaInt8 = 0x02,
    vaInt16 = 0x03,
    vaInt32 = 0x04,
    vaString = 0x06,
    vaLString = 0x0C,
    vaInt64 = 0x13,
};

const char* const BundleDamagedText = "匯出檔已損毀或不完整";
const char* const BundleBadNameText = "匯出檔內含不合法的檔名: ";
const char* const NameNotBig5Text = "檔名含有 Big5 碼無法表示的字元: ";

void AppendLittleEndian(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Up to 255 bytes the length takes one byte, beyond that four: a 300-byte text starts with 0C 2C
// 01 00 00.
void AppendStringValue(std::string& out, std::string_view text) {
    if (text.size() <= 255) {
        out.push_back(static_cast<char>(vaString));
        out.push_back(static_cast<char>(text.size()));
    } else {
        out.push_back(static_cast<char>(vaLString));
        AppendLittleEndian(out, text.size(), 4);
    }
    out.append(text);
}

// Picks the narrowest signed type that holds the value. 100 becomes 02 64, while 200 is above the
// Int8 maximum of 127 and becomes 03 C8 00.
void AppendIntegerValue(std::string& out, int64_t value) {
    if (value >= INT8_MIN && value <= INT8_MAX) {
        out.push_back(static_cast<char>(vaInt8));
        AppendLittleEndian(out, static_cast<uint64_t>(value), 1);
    } else if (value >= INT16_MIN && value <= INT16_MAX) {
        out.push_back(static_cast<char>(vaInt16));
        AppendLittleEndian(out, static_cast<uint64_t>(value), 2);
    } else if (value >= INT32_MIN && value <= INT32_MAX) {
        out.push_back(static_cast<char>(vaInt32));
        AppendLittleEndian(out, static_cast<uint64_t>(value), 4);
    } else {
        out.push_back(static_cast<char>(vaInt64));
        AppendLittleEndian(out, static_cast<uint64_t>(value), 8);
    }
}

// A name that stays a plain file name inside any folder.
bool IsPlainFileName(std::string_view utf8) {
    // Two dots are refused anywhere in the name, so "a..b" fails as well as "..".
    if (utf8.empty() || utf8 == "." || utf8.find("..") != std::string_view::npos)
        return false;
    // The loop variable is unsigned so that the bytes of multi-byte UTF-8 characters, all 0x80 or
    // higher, do not count as control characters.
    for (unsigned char c : utf8)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return false;
    return true;
}

// The name as it may be shown: control characters become "?".
std::string Printable(std::string_view text) {
    std::string shown(text);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return shown;
}

// Reads the values of a bundle; nullopt for anything cut short or unknown.
class BundleReader {
public:
    explicit BundleReader(std::string_view data) : data_(data) {}
    bool AtEnd() const { return data_.empty(); }

    std::optional<std::string_view> Bytes(uint64_t count) {
        // The count is compared in 64 bits before it is narrowed to size_t, so an oversized length
        // cannot wrap to a small one.
        if (count > data_.size())
            return std::nullopt;
        std::string_view bytes = data_.substr(0, static_cast<size_t>(count));
        data_.remove_prefix(static_cast<size_t>(count));
        return bytes;
    }

    std::optional<int64_t> Signed(int bytes) {
        auto raw = Bytes(static_cast<uint64_t>(bytes));
        if (!raw)
            return std::nullopt;
        uint64_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>((*raw)[i]);
        // Moves the value's sign bit to bit 63 and back, which extends the sign: the single byte
        // C8 is read as 200 and comes out as -56.
        int shift = 64 - 8 * bytes;
        return static_cast<int64_t>(value << shift) >> shift;
    }

    std::optional<std::string_view> StringValue() {
        auto tag = Signed(1);
        if (!tag)
            return std::nullopt;
        std::optional<int64_t> length;
        // The cast undoes the sign extension of Signed, so tags compare as plain byte values.
        if (static_cast<unsigned char>(*tag) == vaString) {
            auto raw = Bytes(1);
            // Read as an unsigned byte, not through Signed, so that a length of 200 does not turn
            // into -56.
            if (raw)
                length = static_cast<unsigned char>((*raw)[0]);
        } else if (static_cast<unsigned char>(*tag) == vaLString) {
            length = Signed(4);
        }
        if (!length || *length < 0)
            return std::nullopt;
        return Bytes(static_cast<uint64_t>(*length));
    }

    std::optional<int64_t> IntegerValue() {
        auto tag = Signed(1);
        if (!tag)
            return std::nullopt;
        switch (static_cast<unsigned char>(*tag)) {
        case vaInt8:
            return Signed(1);
        case vaInt16:
            return Signed(2);
        case vaInt32:
            return Signed(4);
        default:
            return std::nullopt;
        }
    }

private:
    std::string_view data_;
};

// Only the last component of the path goes into the bundle. It is checked with the same rule that
// unpacking applies, so a name refused there is refused here already.
std::string BundleNameOf(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    if (!IsPlainFileName(name))
        throw EZipFunctionError(BundleBadNameText + Printable(name));
    auto cp950 = TryUtf8ToCp950(name);
    if (!cp950)
        throw EZipFunctionError(NameNotBig5Text + name);
    return *cp950;
}

std::string FileNameOfEntry(std::string_view cp950) {
    auto utf8 = TryCp950ToUtf8(cp950);
    // The test runs on the UTF-8 form because the second byte of a Big5 character can equal a
    // backslash, which would make valid names fail.
    if (!utf8 || !IsPlainFileName(*utf8))
        throw EZipFunctionError(BundleBadNameText + Printable(utf8 ? *utf8 : Cp950ToUtf8(cp950)));
    return *utf8;
}

} // namespace

// The files follow each other in the order given; an empty list gives an empty bundle, which
// UnpackFiles accepts without writing anything.
std::string PackedFiles(const std::vector<std::string>& files) {
    std::string bundle;
    for (const std::string& path : files) {
        AppendStringValue(bundle, BundleNameOf(path));
        std::string bytes = ReadFileBytes(path);
        AppendIntegerValue(bundle, static_cast<int64_t>(bytes.size()));
        bundle += bytes;
    }
    return bundle;
}

void PackFiles(const std::vector<std::string>& files, const std::string& target) {
    // The bundle is built in full before the write starts, so a source that cannot be read or a
    // refused name leaves the target as it was.
    WriteFileAtomically(target, PackedFiles(files));
}

void UnpackFiles(const std::string& bundle, const std::string& folder) {
    // name and bytes below are views into this string, so it has to live for the whole loop.
    std::string data = ReadFileBytes(bundle);
    BundleReader reader(data);
    while (!reader.AtEnd()) {
        auto name = reader.StringValue();
        if (!name)
            throw EZipFunctionError(BundleDamagedText);
        std::string fileName = FileNameOfEntry(*name);
        auto size = reader.IntegerValue();
        std::optional<std::string_view> bytes;
        // A missing or negative size leaves bytes empty and ends in the same error as data that is
        // cut short.
        if (size && *size >= 0)
            bytes = reader.Bytes(static_cast<uint64_t>(*size));
        if (!bytes)
            throw EZipFunctionError(BundleDamagedText);
        // Written only once the whole record has been read. Files from earlier records stay in the
        // folder when a later one turns out to be damaged.
        WriteFileAtomically((std::filesystem::path(folder) / fileName).string(), *bytes);
    }
}
