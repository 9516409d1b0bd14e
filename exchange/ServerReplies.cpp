/*
 * Reads the tax server's text replies and turns result codes, server times and raw replies into
 * text to show or log. A reply is a run of key=value items closed by a terminator that depends on
 * the mode. FindReplyKey locates a key at the start of an item, ReplyValue cuts out its value, and
 * the Parse functions fill their structures through both. A download or upload reply counts as
 * usable only when its result_id is not blank. Replies arrive in CP950, and the texts made for
 * display or the log are UTF-8.
 */
#include "exchange/ServerReplies.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/LogUtil.h"
#include "helpers/ZVRLib.h"
#include "recordmodel/RecordText.h"

#include <charconv>

namespace {

// '\0' stands for no terminator: the key must then open the text, and its value runs to the end.
char Terminator(int mode) {
    switch (mode) {
    case ReplyItem:
        return '>';
    case ReplyDetail:
        return ']';
    default:
        return '\0';
    }
}

bool IsItemGap(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Only blanks and line ends lie between `pos` and the previous terminator or
// the start of the text.
bool BeginsItem(std::string_view reply, size_t pos, char terminator) {
    // Keeps a key that occurs inside a value from being taken for an item. In "result_data=url=5>"
    // the "url=" follows a "=" and is refused; in "result_id=0> url=5>" it follows ">" and a blank
    // and is accepted.
    while (pos > 0 && IsItemGap(reply[pos - 1]))
        --pos;
    return pos == 0 || (terminator != '\0' && reply[pos - 1] == terminator);
}

std::string Value(std::string_view reply, std::string_view key, int mode) {
    return ReplyValue(FindReplyKey(reply, key, mode), reply, mode);
}

bool IsBlank(std::string_view text) { return TrimBlanks(text).empty(); }

// The result_id of the reply when it is usable; otherwise logs the reply.
bool TakeResultId(std::string_view reply, std::string& resultId) {
    // A blank reply fails without a log entry; only a reply that has text but no result_id is
    // logged.
    if (IsBlank(reply))
        return false;
    std::string id = Value(reply, "result_id=", ReplyItem);
    if (IsBlank(id)) {
        AppendActionLog("回傳訊息：" + ReplyLogExcerpt(reply));
        return false;
    }
    resultId = std::move(id);
    return true;
}

// The itemised text of -6 and -5: 50-byte items of a 4-byte code and 46
// bytes of text.
std::string ItemisedText(int code, std::string_view data) {
    struct Fixed {
        const char* code;
        const char* text;
    };
    // Item codes that replace the whole message, for result -6 only. They are separate from the
    // result codes in ResultCodeText, where the same number can have another text.
    static constexpr Fixed kEnding[] = {
        {"-126", "此申報與上一次申報的戶籍地址不一致.\r"},   {"-125", "已用線上繳稅不可再用委託取款.\r"},
        {"-131", "已用線上繳稅不可再用信用卡繳稅.\r"},       {"-132", "已用信用卡繳稅不可再用線上繳稅.\r"},
        {"-133", "已用信用卡繳過稅，不可再用信用卡繳稅.\r"}, {"0010", "版本已過期請下載新程式,重新上傳.\r"},
    };
    if (IsBlank(data))
        return "上傳檔案失敗.";
    std::string result = "\r";
    // The last item may be short: 110 bytes give items at 0, 50 and 100, the last with 4 bytes of
    // code and 6 of text. An item of 4 bytes or fewer adds an empty line.
    for (size_t at = 0; at < data.size(); at += 50) {
        std::string_view item = data.substr(at, 50);
        std::string_view itemCode = item.substr(0, 4);
        // A match returns its fixed text alone and drops the items collected so far.
        if (code == -6)
            for (const Fixed& f : kEnding)
                if (itemCode == f.code)
                    return f.text;
        result += Cp950ToUtf8(item.size() > 4 ? item.substr(4) : std::string_view()) + "\r";
    }
    return result;
}

} // namespace

// The position returned counts from 1, so that 0 can mean not found; ReplyValue expects the same
// counting.
size_t FindReplyKey(std::string_view reply, std::string_view key, int mode) {
    if (key.empty())
        return 0;
    const char terminator = Terminator(mode);
    // Goes on one byte after a refused hit, so a key inside an earlier value does not hide the
    // real item behind it.
    for (size_t pos = reply.find(key); pos != std::string_view::npos; pos = reply.find(key, pos + 1))
        if (BeginsItem(reply, pos, terminator))
            return pos + 1;
    return 0;
}

std::string ReplyValue(size_t keyPos, std::string_view reply, int mode) {
    std::string result;
    if (keyPos == 0 || keyPos > reply.size())
        return result;
    const char terminator = Terminator(mode);
    // For "result_id=0>" the key position is 1, the "=" is found at index 9 and the value is "0".
    // If the terminator is missing, the value is the whole rest.
    size_t equals = reply.find('=', keyPos - 1);
    if (equals == std::string_view::npos)
        return result;
    std::string_view rest = reply.substr(equals + 1);
    size_t end = terminator == '\0' ? std::string_view::npos : rest.find(terminator);
    result.assign(rest.substr(0, end));
    return result;
}

bool ParseDownloadReply(std::string_view reply, TDownloadReply& out) {
    // Emptied first, so a failed parse leaves no values of an earlier reply. Apart from result_id,
    // an item the reply lacks is simply an empty string.
    out = {};
    if (!TakeResultId(reply, out.result_id))
        return false;
    out.result_data = Value(reply, "result_data=", ReplyItem);
    out.date_time = Value(reply, "date_time=", ReplyItem);
    out.idn = Value(reply, "idn=", ReplyItem);
    out.ktq = Value(reply, "ktq=", ReplyItem);
    return true;
}

bool ParseUploadReply(std::string_view reply, TUploadReply& out) {
    out = {};
    if (!TakeResultId(reply, out.result_id))
        return false;
    out.result_data = Value(reply, "result_data=", ReplyItem);
    out.date_time = Value(reply, "date_time=", ReplyItem);
    out.url = Value(reply, "url=", ReplyItem);
    out.idn = Value(reply, "idn=", ReplyItem);
    out.success_times = Value(reply, "success_times=", ReplyItem);
    return true;
}

void ParseUploadDetails(std::string_view text, TUploadDetails& out) {
    out.PFN = Value(text, "PFN=", ReplyDetail);
    out.MESSAGE = Value(text, "MESSAGE=", ReplyDetail);
    out.AMT = Value(text, "AMT=", ReplyDetail);
}

std::string ResultCodeText(int code, std::string_view data) {
    switch (code) {
    case 0:
        // The server's own text wins over the fixed one when it sends any, and needs converting
        // from CP950.
        return data.empty() ? "申報資料上傳/下載成功." : Cp950ToUtf8(data);
    case 1:
        return "無申報成功資料可供下載.";
    case 100:
        return "申報資料上傳需線上繳稅.";
    case -745:
        return "您今日已上傳成功超過五次,今日已不可再上傳,請明日再試.";
    case -744:
        return "戶號+身分證字號比對錯誤.";
    case -132:
        return GetMessageText("Error_Startup_CertInvalidDate");
    case -131:
        return GetMessageText("Error_Startup_certIDN_Fail");
    case -127:
        return GetMessageText("Error_IO_Cert_Invalid");
    case -126:
        return "您已使用線上繳稅申報成功，不可再使用委託取款方式申報.";
    case -125:
        return "與上次申報成功之申報時戶籍地不吻合，請於下載申報資料後，重新更正申報.";
    case -124:
    case -121:
    case -120:
        return "與財金連線失敗";
    case -123:
        return "本日超過3,000,000元, 請於次日再次申報.";
    case -122:
        return "本次交易超過2,000,000元，請重新申報.";
    case -116:
        return "上傳檔案解壓縮失敗";
    case -7:
        return "取得PFN失敗.";
    case -6:
    case -5:
        return ItemisedText(code, data);
    default:
        // Covers -115 to -110; -116 has its own case above.
        if (code >= -115 && code <= -110)
            return "主機解讀檔案失敗.";
        return "上傳檔案失敗.";
    }
}

// Takes digits by position: "20240515093005" gives month 05, day 15 and 09:30:05, with the year
// reduced by ROCYearOffset. Parts past the end of a short text stay empty, and a year that does
// not parse whole counts as 0 before the offset is taken.
std::string ServerTimeToRocText(std::string_view time) {
    auto part = [&](size_t from, size_t length) {
        return from < time.size() ? std::string(time.substr(from, length)) : std::string();
    };
    std::string yearText = part(0, 4);
    int year = 0;
    auto [end, error] = std::from_chars(yearText.data(), yearText.data() + yearText.size(), year);
    if (error != std::errc() || end != yearText.data() + yearText.size())
        year = 0;
    return std::to_string(year - ROCYearOffset) + "年" + part(4, 2) + "月" + part(6, 2) + "日 " + part(8, 2) +
           ":" + part(10, 2) + ":" + part(12, 2);
}

std::string ReplyLogExcerpt(std::string_view reply) {
    constexpr size_t kLimit = 1000;
    size_t end = 0;
    while (end < reply.size()) {
        // Moves by whole characters so that the cut never splits one: a two-byte character at byte
        // 999 would end at 1001, so the excerpt stops at 999 bytes.
        size_t next = end + Cp950CharLength(reply, end);
        if (next > kLimit)
            break;
        end = next;
    }
    return Cp950ToUtf8(reply.substr(0, end));
}
