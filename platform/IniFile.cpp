/*
 * Keeps an ini text as a list of classified lines, so lookups and edits work on indexes into that
 * list and untouched lines are joined again byte for byte. A lookup goes through FindSection and
 * then FindKey. The TCustomIniFile operations fetch the text through Document(), and the writing
 * ones call Changed() afterwards. For TIniFile, Document() loads the file into document_ and notes
 * a failed read in readError_, and Changed() consults that note before it writes document_ back,
 * so the two must run in this order.
 */
#include "platform/IniFile.h"

#include "helpers/FileIO.h"
#include "platform/ProfileNames.h"

#include <charconv>
#include <sys/stat.h>
#include <system_error>

namespace {

// "\n" is absent because lines are already split at it; "\r" is included so that a stray one never
// becomes part of a name or value.
constexpr std::string_view Blanks = " \t\r\v\f";

// The result is a view into the caller's text and is valid only as long as that text.
std::string_view Trim(std::string_view text) {
    size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

std::string_view Unquote(std::string_view value) {
    // The length test keeps a single quote character from counting as both opening and closing
    // quote. One pair is removed and blanks inside it stay: "' a '" gives " a ".
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool BreaksLines(std::string_view text) {
    // The explicit length 3 puts the NUL into the searched set; a plain literal would end before
    // it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos;
}

void CheckName(std::string_view what, std::string_view name) {
    std::string_view trimmed = Trim(name);
    bool bad = trimmed.empty() || BreaksLines(name);
    // Classify would read such a key back differently: "=" would end the name early, "[" could
    // make the line a section header and ";" a comment. trimmed.front() is reached only when
    // trimmed is not empty, because an empty name has already set bad.
    if (what == "key")
        bad = bad || name.find('=') != name.npos || trimmed.front() == '[' || trimmed.front() == ';';
    if (bad)
        throw EIniFileException("ini 檔的" + std::string(what == "key" ? "鍵名" : "區段名") +
                                "不正確: " + std::string(name));
}

std::optional<int32_t> ParseInteger(std::string_view text) {
    bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    int base = 10;
    // A bare "$" or "0x" is too short for these branches, is tried as decimal and fails below.
    if (text.size() > 1 && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // The whole text must be consumed, so "12a" is refused. A second sign, as in "+-5", fails too,
    // because from_chars takes no minus for an unsigned type.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // Hexadecimal gives the bit pattern of a 32-bit number: "0xFFFFFFFF" is -1 and "-0xFFFFFFFF"
    // is 1. Negating in 64 bits keeps "-0x80000000" from overflowing. Larger hexadecimal numbers
    // fall through to the range check, which refuses them.
    if (base == 16 && magnitude <= 0xFFFFFFFFull) {
        int64_t bits = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
        return static_cast<int32_t>(static_cast<uint32_t>(negative ? -bits : bits));
    }
    // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
    if (magnitude > (negative ? 2147483648ull : 2147483647ull))
        return std::nullopt;
    return static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                         : static_cast<int64_t>(magnitude));
}

} // namespace

// ---- TIniDocument --------------------------------------------------------

TIniDocument::Line TIniDocument::Classify(std::string text, std::string end) {
    Line line;
    line.text = std::move(text);
    line.end = std::move(end);
    std::string_view trimmed = Trim(line.text);
    if (trimmed.empty())
        return line;
    if (trimmed.front() == ';') {
        line.kind = LineKind::Comment;
    } else if (trimmed.front() == '[') {
        // The last "]" closes the name, so "[a]b] note" names the section "a]b". Without a "]" the
        // line stays Other and does not end the section it stands in.
        size_t close = trimmed.rfind(']');
        if (close != std::string_view::npos) {
            line.kind = LineKind::Section;
            line.name = Trim(trimmed.substr(1, close - 1));
        }
    } else if (size_t equals = trimmed.find('='); equals != std::string_view::npos) {
        // The first "=" splits the line: "a=b=c" is key "a" with value "b=c". A line with nothing
        // before the "=" stays Other.
        std::string_view key = Trim(trimmed.substr(0, equals));
        if (!key.empty()) {
            line.kind = LineKind::Key;
            line.name = key;
            line.value = Unquote(Trim(trimmed.substr(equals + 1)));
        }
    }
    return line;
}

TIniDocument::TIniDocument(std::string_view text) {
    bool endSeen = false;
    while (!text.empty()) {
        size_t newline = text.find('\n');
        std::string_view body = text.substr(0, newline);
        std::string end;
        if (newline != std::string_view::npos) {
            // The "\r" moves from the line's text to its end, so that Text() restores it; a "\r"
            // not followed by "\n" stays in the text.
            bool crlf = !body.empty() && body.back() == '\r';
            if (crlf)
                body.remove_suffix(1);
            end = crlf ? "\r\n" : "\n";
            // The first line end found becomes the one for inserted lines; a text without any
            // keeps the default.
            if (!endSeen)
                lineEnd_ = end;
            endSeen = true;
        }
        lines_.push_back(Classify(std::string(body), std::move(end)));
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    }
}

std::string TIniDocument::Text() const {
    std::string text;
    for (const Line& line : lines_)
        text += line.text + line.end;
    return text;
}

size_t TIniDocument::FindSection(std::string_view section) const {
    std::string_view wanted = Trim(section);
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == LineKind::Section && SameName(lines_[i].name, wanted))
            return i;
    return lines_.size();
}

// The header must be a valid index, so callers first rule out the lines_.size() that FindSection
// returns for a missing section.
size_t TIniDocument::SectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != LineKind::Section)
        ++i;
    return i;
}

// A missing key gives SectionEnd(header), not lines_.size(); callers must compare with that.
size_t TIniDocument::FindKey(size_t header, std::string_view key) const {
    std::string_view wanted = Trim(key);
    size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i)
        if (lines_[i].kind == LineKind::Key && SameName(lines_[i].name, wanted))
            return i;
    return end;
}

std::optional<std::string> TIniDocument::Find(std::string_view section, std::string_view key) const {
    size_t header = FindSection(section);
    if (header == lines_.size())
        return std::nullopt;
    size_t at = FindKey(header, key);
    if (at == SectionEnd(header))
        return std::nullopt;
    return lines_[at].value;
}

bool TIniDocument::SectionExists(std::string_view section) const {
    return FindSection(section) < lines_.size();
}

std::vector<std::string> TIniDocument::SectionNames() const {
    std::vector<std::string> names;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == LineKind::Section && FindSection(lines_[i].name) == i)
            names.push_back(lines_[i].name);
    return names;
}

std::vector<std::string> TIniDocument::KeyNames(std::string_view section) const {
    std::vector<std::string> names;
    size_t header = FindSection(section);
    if (header == lines_.size())
        return names;
    size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i)
        if (lines_[i].kind == LineKind::Key && FindKey(header, lines_[i].name) == i)
            names.push_back(lines_[i].name);
    return names;
}

void TIniDocument::Insert(size_t at, std::string text) {
    // Only the last line can lack an end; without this the new text would be glued onto it.
    if (at > 0 && lines_[at - 1].end.empty())
        lines_[at - 1].end = lineEnd_;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Classify(std::move(text), lineEnd_));
}

void TIniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    // All checks come before the first edit, so an exception leaves the lines as they were.
    CheckName("section", section);
    CheckName("key", key);
    if (BreaksLines(value))
        throw EIniFileException("ini 檔的值不可含有換行字元: [" + std::string(section) + "] " +
                                std::string(key));
    size_t header = FindSection(section);
    if (header == lines_.size()) {
        Insert(lines_.size(), "[" + std::string(Trim(section)) + "]");
        Insert(lines_.size(), std::string(Trim(key)) + "=" + std::string(value));
        return;
    }
    size_t at = FindKey(header, key);
    if (at < SectionEnd(header)) {
        Line& line = lines_[at];
        // The file's spelling of the key and its line end are kept, but blanks around "=" are not.
        // Classifying the new line again trims and unquotes the value just as a later reading of
        // the text would.
        line = Classify(line.name + "=" + std::string(value), line.end);
        return;
    }
    // The key goes after the last non-blank line, so blank lines before the next header stay
    // there: with "[A]", "x=1", "", "[B]" it is inserted at index 2.
    size_t last = header;
    for (size_t i = header + 1; i < at; ++i)
        if (!Trim(lines_[i].text).empty())
            last = i;
    Insert(last + 1, std::string(Trim(key)) + "=" + std::string(value));
}

void TIniDocument::EraseSection(std::string_view section) {
    // Erasing shifts the indexes, so each round searches anew until no header of the name is left.
    // Comments standing above the next header go too, as they belong to the erased range.
    for (size_t header = FindSection(section); header < lines_.size(); header = FindSection(section))
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                     lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
}

void TIniDocument::DeleteKey(std::string_view section, std::string_view key) {
    size_t header = FindSection(section);
    if (header == lines_.size())
        return;
    size_t at = FindKey(header, key);
    // If the key occurs again further down in the section, that occurrence is the one found from
    // now on.
    if (at < SectionEnd(header))
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
}

// ---- TCustomIniFile ------------------------------------------------------

std::string TCustomIniFile::ReadString(const std::string& section, const std::string& ident,
                                       const std::string& def) {
    // The default stands in only for a missing key; "key=" gives an empty string.
    return Document().Find(section, ident).value_or(def);
}

void TCustomIniFile::WriteString(const std::string& section, const std::string& ident,
                                 const std::string& value) {
    // If Set throws, Changed() is not reached and nothing is written.
    Document().Set(section, ident, value);
    Changed();
}

int32_t TCustomIniFile::ReadInteger(const std::string& section, const std::string& ident, int32_t def) {
    std::optional<std::string> text = Document().Find(section, ident);
    std::optional<int32_t> value = text ? ParseInteger(*text) : std::nullopt;
    return value.value_or(def);
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& ident, int32_t value) {
    WriteString(section, ident, std::to_string(value));
}

std::vector<std::string> TCustomIniFile::ReadSection(const std::string& section) {
    return Document().KeyNames(section);
}

std::vector<std::string> TCustomIniFile::ReadSections() {
    return Document().SectionNames();
}

bool TCustomIniFile::SectionExists(const std::string& section) {
    return Document().SectionExists(section);
}

bool TCustomIniFile::ValueExists(const std::string& section, const std::string& ident) {
    return Document().Find(section, ident).has_value();
}

void TCustomIniFile::EraseSection(const std::string& section) {
    Document().EraseSection(section);
    // This runs even when no section matched, so a TIniFile writes its file in that case as well.
    Changed();
}

void TCustomIniFile::DeleteKey(const std::string& section, const std::string& ident) {
    Document().DeleteKey(section, ident);
    Changed();
}

// ---- TIniFile ------------------------------------------------------------

TIniFile::TIniFile(std::filesystem::path fileName) : fileName_(std::move(fileName)) {}

TIniDocument& TIniFile::Document() {
    // Cleared on every read, so an earlier failure does not block writing once the file can be
    // read again.
    readError_.clear();
    try {
        document_ = TIniDocument(TryReadFileBytes(fileName_.string()).value_or(std::string()));
    } catch (const EFileError& e) {
        readError_ = e.Code().message();
        // Drops the content of the previous read, which would otherwise be served as current.
        document_ = TIniDocument();
    }
    return document_;
}

void TIniFile::Changed() {
    // After a failed read document_ holds at most the change just made; writing it would lose the
    // file's real content.
    if (!readError_.empty())
        throw EIniFileException("無法讀取 " + fileName_.string() + ", 不寫入: " + readError_);
    struct stat info {};
    // Hands the permission bits of the existing file on to its replacement; 0644 applies when stat
    // fails, as for a file not there yet.
    mode_t mode = ::stat(fileName_.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0644;
    try {
        WriteFileAtomically(fileName_.string(), document_.Text(), mode);
    } catch (const EFileError& e) {
        throw EIniFileException("無法寫入 " + fileName_.string() + ": " + e.Code().message());
    }
}
