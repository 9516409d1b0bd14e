#pragma once
// The tax server's replies: key=value items, each ended by ">" (the items
// inside an upload reply's result_data by "]"), the result-code texts and
// the server's time stamp as a ROC date text.
//
// Replies are CP950 bytes as received; values are returned as such.
#include <cstddef>
#include <string>
#include <string_view>

// Terminators of ReplyValue.
enum TReplyMode : int {
    ReplyItem = 0,   // ">"
    ReplyDetail = 1, // "]"
};

// The 1-based position of `key` (with its "=") where an item begins: at the
// start of the text or after the mode's terminator, blanks and line ends
// between items allowed; the first such place counts. 0 when there is none,
// so a key inside another item's value is never taken.
size_t FindReplyKey(std::string_view reply, std::string_view key, int mode);

// The value of the item whose key stands at the 1-based `keyPos`: the bytes
// after the first "=" from there up to the mode's terminator (any other mode
// has none) or the end of the text. Empty when keyPos is 0 or beyond the text.
std::string ReplyValue(size_t keyPos, std::string_view reply, int mode);

struct TDownloadReply {
    std::string result_id, result_data, date_time, idn, ktq;
};
struct TUploadReply {
    std::string result_id, result_data, date_time, url, idn, success_times;
};
struct TUploadDetails {
    std::string PFN, MESSAGE, AMT;
};

// False for a blank reply, and for one without a non-blank result_id (then
// written to the action log, "回傳訊息：" and its first 1,000 bytes); the
// outputs then stay empty. Never raises.
bool ParseDownloadReply(std::string_view reply, TDownloadReply& out);
bool ParseUploadReply(std::string_view reply, TUploadReply& out);
// The "]"-ended items PFN, MESSAGE and AMT; a missing one is empty.
void ParseUploadDetails(std::string_view text, TUploadDetails& out);

// The text shown for a result code (UTF-8). `data` is the reply's
// result_data: the text of code 0, the 50-byte items of -6 and -5.
std::string ResultCodeText(int code, std::string_view data);

// "yyyymmddhhnnss" (Gregorian) as "%d年%s月%s日 %s:%s:%s" with the ROC year;
// a year that is no number counts as 0, missing parts stay empty.
std::string ServerTimeToRocText(std::string_view time);

// What the log keeps of an unreadable reply: its first 1,000 bytes (never
// ending inside a character), as UTF-8.
std::string ReplyLogExcerpt(std::string_view reply);
