/*
 * Stores a tree of registry keys as a checksummed text file and reads it back. SerializeHive
 * writes a header, K lines for the keys, each followed by its values, and a trailer with the
 * CRC-32 of all before it; HiveParser accepts only that shape and raises ERROR_BADDB otherwise.
 * HiveFile::Read goes through ParsedHive, which keeps the last tree of each file, while
 * HiveFile::Update holds a lock file from reading to writing. Subkeys stay sorted by case-folded
 * name, which the binary searches need; values keep the order in which they were added.
 */
#include "platform/RegistryHive.h"

#include "helpers/FileIO.h"
#include "platform/ProfileNames.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr std::string_view HiveHeader = "ZvrRegistryHive 1";
constexpr std::string_view HiveTrailer = "End";
constexpr char HexDigits[] = "0123456789abcdef";

// The order of subKeys, by folded name. Changing the name of a stored key in place would break the
// searches that rely on it.
bool NameLess(const RegistryKey& key, std::string_view name) {
    return FoldNameCase(key.name) < FoldNameCase(name);
}

// ---- text form -----------------------------------------------------------

// Bytes that would break the line and field structure are written as %XX.
std::string Escape(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        unsigned char u = static_cast<unsigned char>(c);
        // Tab and newline separate fields and lines, the backslash separates path steps, and "%"
        // starts an escape, so "A%B" becomes "A%25B". A backslash byte inside a CP950 character is
        // escaped too, which lets the parser split paths byte by byte.
        if (u < 0x20 || u == 0x7F || c == '%' || c == '\\') {
            out += '%';
            out += HexDigits[u >> 4];
            out += HexDigits[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string Hex(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        unsigned char u = static_cast<unsigned char>(c);
        out += HexDigits[u >> 4];
        out += HexDigits[u & 15];
    }
    return out;
}

uint32_t Checksum(std::string_view text) {
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

std::string ChecksumText(uint32_t crc) {
    std::string out(8, '0');
    // Fills from the last digit and keeps the leading zeros: 0x1a2b gives "00001a2b".
    for (int i = 7; i >= 0; --i, crc >>= 4)
        out[i] = HexDigits[crc & 15];
    return out;
}

void SerializeKey(const RegistryKey& key, const std::string& path, std::string& out) {
    // The root gets a line, with an empty path, only when it has values. Parents are written
    // before their subkeys, as the parser requires.
    if (!path.empty() || !key.values.empty())
        out += "K\t" + path + "\n";
    for (const RegistryValue& value : key.values) {
        switch (value.type) {
        case rdString:
            out += "S\t" + Escape(value.name) + "\t" + Escape(value.bytes) + "\n";
            break;
        case rdInteger:
            out += "I\t" + Escape(value.name) + "\t" + std::to_string(value.integer) + "\n";
            break;
        case rdBinary:
            out += "B\t" + Escape(value.name) + "\t" + Hex(value.bytes) + "\n";
            break;
        case rdUnknown:
            break;
        }
    }
    for (const RegistryKey& sub : key.subKeys)
        SerializeKey(sub, path.empty() ? Escape(sub.name) : path + "\\" + Escape(sub.name), out);
}

class HiveParser {
public:
    HiveParser(std::string_view text, const std::string& source) : text_(text), source_(source) {}

    RegistryKey Parse() {
        // Starts the search before the final newline to find the one that ends the body. With that
        // newline at 19 in a text of 33 bytes, the trailer is 33 - 19 - 2 = 12 characters: "End",
        // a tab and eight digits.
        size_t end = text_.rfind('\n', text_.size() >= 2 ? text_.size() - 2 : 0);
        if (text_.empty() || text_.back() != '\n' || end == std::string_view::npos)
            Fail("檔案不完整");
        std::string_view body = text_.substr(0, end + 1);
        std::string_view trailer = text_.substr(end + 1, text_.size() - end - 2);
        lineCount_ = static_cast<int>(std::count(body.begin(), body.end(), '\n')) + 1;
        // Checked before any line is read, so a cut or altered file is reported as such and not as
        // a syntax error.
        if (trailer != std::string(HiveTrailer) + "\t" + ChecksumText(Checksum(body)))
            Fail("檢查碼不符", lineCount_);
        ParseBody(body);
        return std::move(root_);
    }

private:
    std::string_view text_;
    // Held by reference: the caller's string must outlive the parser, as it does in ParseHive.
    const std::string& source_;
    RegistryKey root_;
    RegistryKey* current_ = nullptr;
    int line_ = 0;
    int lineCount_ = 0;

    [[noreturn]] void Fail(const std::string& why, int line = 0) const {
        std::string where = line > 0 ? ", 第 " + std::to_string(line) + " 行" : "";
        throw ERegistryException(ERROR_BADDB, "登錄資料檔已損毀 (" + source_ + where + "): " + why);
    }

    void ParseBody(std::string_view body) {
        size_t start = 0;
        while (start < body.size()) {
            size_t stop = body.find('\n', start);
            std::string_view line = body.substr(start, stop - start);
            ++line_;
            if (line_ == 1) {
                if (line != HiveHeader)
                    Fail("不是登錄資料檔", line_);
            } else {
                ParseLine(line);
            }
            start = stop + 1;
        }
    }

    // Gives at least one field, even for an empty line, so fields[0] can be read. Tabs inside
    // names and texts are escaped and cannot add fields.
    std::vector<std::string_view> Fields(std::string_view line) const {
        std::vector<std::string_view> fields;
        size_t start = 0;
        for (;;) {
            size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab - start));
            if (tab == std::string_view::npos)
                return fields;
            start = tab + 1;
        }
    }

    void ParseLine(std::string_view line) {
        std::vector<std::string_view> fields = Fields(line);
        if (fields[0] == "K" && fields.size() == 2)
            OpenKey(fields[1]);
        else if ((fields[0] == "S" || fields[0] == "I" || fields[0] == "B") && fields.size() == 3)
            AddValue(fields[0][0], Unescape(fields[1]), fields[2]);
        else
            Fail("無法辨識的內容", line_);
    }

    void OpenKey(std::string_view path) {
        RegistryKey* key = &root_;
        if (path.empty()) {
            // The root's line can only follow the header directly; this also rules out a second
            // one.
            if (line_ != 2)
                Fail("根機碼位置錯誤", line_);
        } else {
            std::vector<std::string> steps;
            size_t start = 0;
            for (;;) {
                size_t slash = path.find('\\', start);
                // Splits before unescaping, as a "%5c" in a name must not act as a separator.
                steps.push_back(Unescape(path.substr(start, slash - start)));
                if (slash == std::string_view::npos)
                    break;
                start = slash + 1;
            }
            std::string last = steps.back();
            steps.pop_back();
            // Searched from the root each time, since adding a subkey can move its siblings in
            // memory and spoil kept pointers.
            RegistryKey* parent = root_.Find(steps);
            if (!parent || last.empty() || parent->FindSubKey(last))
                Fail("機碼重複或缺少上層機碼", line_);
            key = &parent->AddSubKey(last);
        }
        current_ = key;
    }

    void AddValue(char kind, std::string name, std::string_view data) {
        if (!current_ || current_->FindValue(name))
            Fail("資料值重複或不屬於任何機碼", line_);
        RegistryValue value;
        value.name = std::move(name);
        if (kind == 'S') {
            value.type = rdString;
            value.bytes = Unescape(data);
        } else if (kind == 'I') {
            value.type = rdInteger;
            auto [end, ec] = std::from_chars(data.data(), data.data() + data.size(), value.integer);
            // The whole text must be one number: "12x" stops early and is refused, as is a number
            // out of range.
            if (ec != std::errc() || end != data.data() + data.size() || data.empty())
                Fail("整數值錯誤", line_);
        } else {
            value.type = rdBinary;
            value.bytes = Unhex(data);
        }
        current_->values.push_back(std::move(value));
    }

    // Takes lower-case digits only, the form HexDigits writes.
    int HexValue(char c) const {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        Fail("編碼錯誤", line_);
    }

    std::string Unescape(std::string_view text) const {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '%') {
                out += text[i];
                continue;
            }
            // Both digits must be there: "%4" at the end of a text is refused.
            if (i + 2 >= text.size())
                Fail("編碼錯誤", line_);
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        }
        return out;
    }

    std::string Unhex(std::string_view text) const {
        if (text.size() % 2 != 0)
            Fail("二進位值錯誤", line_);
        std::string out;
        for (size_t i = 0; i < text.size(); i += 2)
            out += static_cast<char>(HexValue(text[i]) * 16 + HexValue(text[i + 1]));
        return out;
    }
};

// ---- files ---------------------------------------------------------------

int ErrorCodeOf(int error, int otherwise) {
    return error == EACCES || error == EPERM || error == EROFS ? ERROR_ACCESS_DENIED : otherwise;
}

[[noreturn]] void RaiseFileError(const std::error_code& code, int otherwise, const std::string& what,
                                 const std::filesystem::path& path) {
    throw ERegistryException(ErrorCodeOf(code.value(), otherwise), what + " (" + path.string() + "): " + code.message());
}

// Holds an flock for its lifetime. Each object opens the file itself, so it also shuts out other
// threads of this process; taking a second one for the same path while holding the first would
// wait forever.
class ExclusiveLock {
public:
    explicit ExclusiveLock(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ < 0)
            throw std::system_error(errno, std::generic_category());
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                // close can change errno, and the destructor does not run when a constructor
                // throws, so the descriptor is closed by hand.
                int error = errno;
                ::close(fd_);
                throw std::system_error(error, std::generic_category());
            }
        }
    }
    ~ExclusiveLock() { ::close(fd_); } // closing releases the lock
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

private:
    int fd_;
};

void MakeFolder(const std::filesystem::path& folder, mode_t mode) {
    std::error_code ec;
    // A folder that exists keeps its own permissions; only a new one gets mode, and parents made
    // along the way do not.
    if (std::filesystem::is_directory(folder, ec))
        return;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        throw std::system_error(ec);
    std::filesystem::permissions(folder, static_cast<std::filesystem::perms>(mode), ec);
}

} // namespace

// ---- keys ----------------------------------------------------------------

RegistryKey* RegistryKey::FindSubKey(std::string_view keyName) {
    auto it = std::lower_bound(subKeys.begin(), subKeys.end(), keyName, NameLess);
    return it != subKeys.end() && SameName(it->name, keyName) ? &*it : nullptr;
}

const RegistryKey* RegistryKey::FindSubKey(std::string_view keyName) const {
    return const_cast<RegistryKey*>(this)->FindSubKey(keyName);
}

// Inserts at the sorted place without looking for an equal name, so call FindSubKey first.
// Insertion can move the siblings, which ends the use of earlier pointers to them.
RegistryKey& RegistryKey::AddSubKey(std::string_view keyName) {
    auto it = std::lower_bound(subKeys.begin(), subKeys.end(), keyName, NameLess);
    RegistryKey key;
    key.name = std::string(keyName);
    return *subKeys.insert(it, std::move(key));
}

bool RegistryKey::RemoveSubKey(std::string_view keyName) {
    auto it = std::lower_bound(subKeys.begin(), subKeys.end(), keyName, NameLess);
    if (it == subKeys.end() || !SameName(it->name, keyName))
        return false;
    subKeys.erase(it);
    return true;
}

RegistryValue* RegistryKey::FindValue(std::string_view valueName) {
    auto it = std::find_if(values.begin(), values.end(),
                           [&](const RegistryValue& v) { return SameName(v.name, valueName); });
    return it != values.end() ? &*it : nullptr;
}

const RegistryValue* RegistryKey::FindValue(std::string_view valueName) const {
    return const_cast<RegistryKey*>(this)->FindValue(valueName);
}

void RegistryKey::SetValue(RegistryValue value) {
    if (RegistryValue* existing = FindValue(value.name)) {
        // An existing value keeps its place and the case of its name; type and data are replaced.
        value.name = existing->name;
        *existing = std::move(value);
    } else {
        values.push_back(std::move(value));
    }
}

bool RegistryKey::RemoveValue(std::string_view valueName) {
    auto it = std::find_if(values.begin(), values.end(),
                           [&](const RegistryValue& v) { return SameName(v.name, valueName); });
    if (it == values.end())
        return false;
    values.erase(it);
    return true;
}

// An empty path gives this key itself.
RegistryKey* RegistryKey::Find(const std::vector<std::string>& path) {
    RegistryKey* key = this;
    for (const std::string& step : path)
        if (!(key = key->FindSubKey(step)))
            return nullptr;
    return key;
}

const RegistryKey* RegistryKey::Find(const std::vector<std::string>& path) const {
    return const_cast<RegistryKey*>(this)->Find(path);
}

// ---- text form -----------------------------------------------------------

std::string SerializeHive(const RegistryKey& root) {
    std::string body = std::string(HiveHeader) + "\n";
    SerializeKey(root, "", body);
    return body + std::string(HiveTrailer) + "\t" + ChecksumText(Checksum(body)) + "\n";
}

RegistryKey ParseHive(std::string_view text, const std::string& source) {
    return HiveParser(text, source).Parse();
}

// ---- files ---------------------------------------------------------------

HiveFile::HiveFile(std::filesystem::path path, mode_t fileMode, mode_t folderMode)
    : path_(std::move(path)), fileMode_(fileMode), folderMode_(folderMode) {}

namespace {

// The hive of `text`, the file's content. A start reads the same files
// again and again: the last hive parsed of each file is kept, and given
// again while the file holds the very same bytes.
RegistryKey ParsedHive(const std::string& text, const std::filesystem::path& path) {
    struct TParsed {
        std::string text;
        RegistryKey root;
    };
    static std::mutex mutex;
    static std::map<std::string, TParsed> parsed;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = parsed.find(path.string());
    if (it == parsed.end() || it->second.text != text) {
        // Parsed before the map is touched: a damaged file raises here and leaves the earlier
        // entry as it was.
        RegistryKey root = ParseHive(text, path.string());
        it = parsed.insert_or_assign(path.string(), TParsed{text, std::move(root)}).first;
    }
    // A copy, made under the mutex, so callers can change their tree without altering the kept
    // one.
    return it->second.root;
}

} // namespace

RegistryKey HiveFile::Read() const {
    std::optional<std::string> text;
    try {
        text = TryReadFileBytes(path_);
    } catch (const EFileError& e) {
        RaiseFileError(e.Code(), ERROR_READ_FAULT, "無法讀取登錄資料檔", path_);
    }
    // No file text gives an empty root, so a hive need not exist before its first use.
    return text ? ParsedHive(*text, path_) : RegistryKey{};
}

void HiveFile::Update(const std::function<bool(RegistryKey& root)>& change) {
    try {
        // The lock file lies in this folder, so the folder has to exist first.
        MakeFolder(path_.parent_path(), folderMode_);
        ExclusiveLock lock(path_.string() + ".lock");
        // Read only once the lock is held: two writers that both read first would each save a tree
        // lacking the other's change. A damaged hive raises here, before anything is written.
        RegistryKey root = Read();
        // change runs under the lock, so it must not call Update on the same hive. On false the
        // file stays as it is.
        if (change(root))
            WriteFileAtomically(path_.string(), SerializeHive(root), fileMode_);
    } catch (const EFileError& e) {
        RaiseFileError(e.Code(), ERROR_WRITE_FAULT, "無法寫入登錄資料檔", path_);
    } catch (const std::system_error& e) {
        RaiseFileError(e.code(), ERROR_WRITE_FAULT, "無法寫入登錄資料檔", path_);
    }
}
