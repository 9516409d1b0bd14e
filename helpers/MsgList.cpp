/*
 * Reads the "key=text" list into a map and turns stored texts into what is shown. LoadFromFile
 * brings the bytes to UTF-8 and hands them to LoadFromText, which replaces the earlier content.
 * RawValue returns a text with its comment and "\n" marks still in it; MessageTextOfValue is the
 * separate step that resolves them.
 */
#include "helpers/MsgList.h"

#include "helpers/Cp950.h"
#include "helpers/Exception.h"
#include "helpers/FileIO.h"
#include "helpers/TextEncodings.h"

namespace {

const char* const UnreadableListText = "無法讀取訊息資料檔.";

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

void TMessageList::LoadFromFile(const std::string& path) {
    std::optional<std::string> read;
    try {
        read = TryReadFileBytes(path);
    } catch (const EFOpenError&) {
        // Thrown before anything is cleared, so a list loaded earlier survives an unreadable file.
        throw Exception(UnreadableListText);
    }
    if (!read) {
        Clear();
        return;
    }
    std::string content = std::move(*read);
    if (content.starts_with("\xEF\xBB\xBF"))
        content.erase(0, 3);
    else if (!IsValidUtf8(content))
        content = Cp950ToUtf8(content);
    LoadFromText(content);
}

void TMessageList::LoadFromText(std::string_view text) {
    Clear();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        std::string_view line =
            text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        size_t equals = line.find('=');
        // try_emplace keeps the entry already there, which makes the first line of a key win.
        // Lines without "=" are dropped, and blanks around the key remain part of it.
        if (equals != std::string_view::npos)
            values_.try_emplace(LowerAscii(line.substr(0, equals)), line.substr(equals + 1));
        if (end == std::string_view::npos)
            break;
        // CR LF is passed as one break, a lone CR or LF as one too.
        pos = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
}

std::optional<std::string> TMessageList::RawValue(std::string_view key) const {
    auto it = values_.find(LowerAscii(key));
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

std::string MessageTextOfValue(std::string_view value) {
    size_t cut = 0;
    while ((cut = value.find("//", cut)) != std::string_view::npos) {
        if (cut == 0 || IsBlank(value[cut - 1]))
            break;
        cut += 2;
    }
    std::string_view kept = value.substr(0, cut);
    std::string out;
    out.reserve(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i] == '\\' && i + 1 < kept.size() && kept[i + 1] == 'n') {
            out += "\r\n";
            ++i;
        } else {
            out += kept[i];
        }
    }
    return out;
}
