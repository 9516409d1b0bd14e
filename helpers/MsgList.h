#pragma once
// The message list "MsgList.Txt": lines "key=text", looked up by key
// without regard to letter case; the first line of a key wins.
//
// The file is UTF-8 (a byte-order mark is skipped); a file that is not valid
// UTF-8 is read as CP950, the form of older lists.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

class TMessageList {
public:
    // A missing file leaves the list empty. A file that is there but cannot
    // be read raises Exception "無法讀取訊息資料檔.".
    void LoadFromFile(const std::string& path);
    void LoadFromText(std::string_view text);
    void Clear() { values_.clear(); }

    // The text after the first "=" of the key's line, as it stands.
    std::optional<std::string> RawValue(std::string_view key) const;

private:
    std::unordered_map<std::string, std::string> values_; // by lower-case key
};

// A stored text as shown: a "//" at the start or after a blank opens a
// comment that is cut off (the blanks before it stay; a "//" inside a word,
// as in "https://", is text); each "\n" becomes CR LF.
std::string MessageTextOfValue(std::string_view value);
