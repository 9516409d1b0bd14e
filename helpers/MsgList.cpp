#include "helpers/MsgList.h"

#include "helpers/Cp950.h"
#include "helpers/Exception.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

const char* const UnreadableListText = "無法讀取訊息資料檔.";

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t trailing;
        if (c < 0x80)
            trailing = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            trailing = 1;
        else if ((c & 0xF0) == 0xE0)
            trailing = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            trailing = 3;
        else
            return false;
        if (i + trailing >= text.size() && trailing > 0)
            return false;
        for (size_t k = 1; k <= trailing; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += trailing + 1;
    }
    return true;
}

std::string ReadWholeFile(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        throw Exception(UnreadableListText);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Exception(UnreadableListText);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw Exception(UnreadableListText);
    return content;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

} // namespace

void TMessageList::LoadFromFile(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 && errno == ENOENT) {
        Clear();
        return;
    }
    std::string content = ReadWholeFile(path);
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
        if (equals != std::string_view::npos)
            values_.try_emplace(LowerAscii(line.substr(0, equals)), line.substr(equals + 1));
        if (end == std::string_view::npos)
            break;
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
