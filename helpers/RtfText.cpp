/*
 * Reads RTF text in one forward pass and gathers it as paragraphs of runs that share bold and font
 * size. Read walks the input with pos_, keeps a stack of formatting states, one per open group,
 * and hands each backslash to ControlWord. Plain and "\'hh" bytes collect in bytes_ until Flush
 * decodes them as a whole, so whatever changes the state or adds other text must flush first.
 * ReadRtfText drives one Reader for each call, and RtfPlainText joins its result into a single
 * string.
 */
#include "helpers/RtfText.h"

#include "helpers/Cp950.h"
#include "helpers/TextEncodings.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

// Formatting in force inside one group. An opening brace copies the outer state and the closing
// brace drops the copy, so a change lasts only to the end of its group.
struct State {
    bool bold = false;
    int halfPoints = 24;
    int unicodeSkip = 1; // fallback characters after \uN (\ucN)
    // Set for a group whose text is not shown. Nested groups inherit it with the copy, so the
    // whole subtree stays silent.
    bool skipped = false;
};

// Compared with the whole control word, case included, which is why "headerl" and "headerr" need
// entries beside "header". The array size must follow the list: too small does not compile, too
// large leaves empty entries.
constexpr std::array<std::string_view, 26> kSkippedDestinations = {"fonttbl",
                                                                   "colortbl",
                                                                   "stylesheet",
                                                                   "info",
                                                                   "pict",
                                                                   "object",
                                                                   "header",
                                                                   "headerl",
                                                                   "headerr",
                                                                   "headerf",
                                                                   "footer",
                                                                   "footerl",
                                                                   "footerr",
                                                                   "footerf",
                                                                   "footnote",
                                                                   "listtable",
                                                                   "listoverridetable",
                                                                   "rsidtbl",
                                                                   "generator",
                                                                   "themedata",
                                                                   "colorschememapping",
                                                                   "datastore",
                                                                   "latentstyles",
                                                                   "xmlnstbl",
                                                                   "filetbl",
                                                                   "revtbl"};

class Reader {
public:
    explicit Reader(std::string_view rtf) : rtf_(rtf) {}

    std::vector<TRtfParagraph> Read() {
        // Makes sure that the first character opens a group, so states_ is filled before any text
        // or control word asks for Current().
        if (rtf_.substr(0, 5) != "{\\rtf")
            Fail("不是 RTF 文件");
        while (pos_ < rtf_.size()) {
            const char c = rtf_[pos_];
            if (c == '{') {
                // Bytes gathered so far belong to the outer group and must be decoded before its
                // state is covered by the new one.
                Flush();
                ++pos_;
                states_.push_back(states_.empty() ? State() : states_.back());
                groupStart_ = true;
                continue;
            }
            if (states_.empty())
                Fail("文件結束後仍有內容");
            if (c == '}') {
                // Must come before pop_back: Append takes bold and size from Current(), which here
                // is still the group being closed.
                Flush();
                ++pos_;
                states_.pop_back();
                groupStart_ = false;
                if (states_.empty())
                    EndOfDocument();
                continue;
            }
            // Taken and cleared before the character is handled, so only what directly follows the
            // opening brace can name a destination.
            const bool atGroupStart = groupStart_;
            groupStart_ = false;
            if (c == '\\')
                ControlWord(atGroupStart);
            else if (c == '\r' || c == '\n')
                ++pos_;
            else {
                Byte(static_cast<unsigned char>(c));
                ++pos_;
            }
        }
        if (!states_.empty())
            Fail("群組未結束");
        // The result is moved out of the member, so a Reader serves for one Read only.
        return std::move(paragraphs_);
    }

private:
    [[noreturn]] void Fail(const std::string& why) const {
        throw ERtfFormatError("RTF 文件無法讀取: " + why + " (位置 " + std::to_string(pos_) + ")");
    }

    State& Current() { return states_.back(); }

    void EndOfDocument() {
        // Whatever follows the outer group (line ends, NULs) is not read.
        pos_ = rtf_.size();
    }

    // Splits a control word into its letters, an optional signed number and an optional delimiter,
    // leaving pos_ on the first character after them. "\fs28 Text" gives the word "fs", the
    // parameter 28, and pos_ on the "T".
    void ControlWord(bool atGroupStart) {
        ++pos_; // the backslash
        if (pos_ >= rtf_.size())
            Fail("控制字不完整");
        const char c = rtf_[pos_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            ControlSymbol(c, atGroupStart);
            return;
        }
        const size_t start = pos_;
        while (pos_ < rtf_.size() && std::isalpha(static_cast<unsigned char>(rtf_[pos_])))
            ++pos_;
        const std::string_view word = rtf_.substr(start, pos_ - start);
        bool hasParam = false;
        long param = 0;
        bool negative = false;
        if (pos_ < rtf_.size() && rtf_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        while (pos_ < rtf_.size() && std::isdigit(static_cast<unsigned char>(rtf_[pos_]))) {
            hasParam = true;
            // The cap keeps a long row of digits from overflowing while all of them are still
            // consumed: 9999999 becomes 1000000.
            param = std::min(param * 10 + (rtf_[pos_] - '0'), 1000000L);
            ++pos_;
        }
        if (negative && !hasParam)
            Fail("控制字參數不完整");
        if (negative)
            param = -param;
        // One space after a control word only ends it and is not text; a second space would be
        // shown.
        if (pos_ < rtf_.size() && rtf_[pos_] == ' ')
            ++pos_;
        Word(word, hasParam, param, atGroupStart);
    }

    // Handles a backslash followed by a non-letter; pos_ is already past that character.
    void ControlSymbol(char c, bool atGroupStart) {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            Byte(static_cast<unsigned char>(c));
            break;
        case '\'': {
            // The length is tested first, so the two digits are read only when both lie inside the
            // input.
            if (pos_ + 2 > rtf_.size() || HexDigit(rtf_[pos_]) < 0 || HexDigit(rtf_[pos_ + 1]) < 0)
                Fail("\\' 之後不是兩位十六進位數");
            Byte(static_cast<unsigned char>(HexDigit(rtf_[pos_]) * 16 + HexDigit(rtf_[pos_ + 1])));
            pos_ += 2;
            break;
        }
        case '~':
            Text("\u00a0");
            break;
        case '*':
            if (atGroupStart)
                Current().skipped = true;
            break;
        // A backslash at a line end counts as "\par". With CR LF the CR makes the paragraph and
        // Read then passes over the LF, so only one results.
        case '\r':
        case '\n':
            Paragraph();
            break;
        case '\t':
            Text("\t");
            break;
        default: // \- \_ \| \: and the like show nothing of their own
            break;
        }
    }

    void Word(std::string_view word, bool hasParam, long param, bool atGroupStart) {
        // These words switch off output only as the first thing in a group; elsewhere they fall
        // through and are ignored like an unknown word.
        if (atGroupStart && std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), word) !=
                                kSkippedDestinations.end()) {
            Current().skipped = true;
            return;
        }
        if (word == "par") {
            Paragraph();
        } else if (word == "line") {
            Text("\n");
        } else if (word == "tab") {
            Text("\t");
        } else if (word == "b") {
            // "\b" and "\b1" turn bold on, "\b0" turns it off.
            SetBold(!hasParam || param != 0);
        } else if (word == "fs") {
            // Text gathered so far keeps the old size, so it is decoded before the size changes. A
            // missing, zero or negative parameter falls back to 24, which is 12 points.
            Flush();
            Current().halfPoints = hasParam && param > 0 ? static_cast<int>(param) : 24;
        } else if (word == "plain") {
            Flush();
            Current().bold = false;
            Current().halfPoints = 24;
        } else if (word == "uc") {
            Current().unicodeSkip = hasParam && param >= 0 ? static_cast<int>(param) : 1;
        } else if (word == "u") {
            if (!hasParam)
                Fail("\\u 沒有字碼");
            Unicode(param);
        }
    }

    void SetBold(bool bold) {
        Flush();
        Current().bold = bold;
    }

    void Unicode(long value) {
        if (value < 0)
            value += 65536;
        Flush();
        const bool inRange = value >= 0 && value <= 0xFFFF;
        const char16_t unit = inRange ? static_cast<char16_t>(value) : u'\uFFFD';
        // Any unit but a low surrogate leaves a waiting high one without its partner, so that one
        // is written out first to keep the order.
        if (!(unit >= 0xDC00 && unit <= 0xDFFF))
            EndSurrogate();
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            highSurrogate_ = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            const char32_t code =
                highSurrogate_ ? 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00) : 0xFFFD;
            highSurrogate_ = 0;
            Text(Utf8Of(code));
        } else {
            highSurrogate_ = 0;
            Text(Utf8Of(unit));
        }
        SkipFallback(Current().unicodeSkip);
    }

    // A high surrogate that no low one follows shows as U+FFFD.
    void EndSurrogate() {
        if (!highSurrogate_)
            return;
        highSurrogate_ = 0;
        Text(Utf8Of(0xFFFD));
    }

    // Skips the fallback characters after \uN: a "\'hh" or a plain character
    // counts one; a group or another control word ends the skipping.
    void SkipFallback(int count) {
        while (count > 0 && pos_ < rtf_.size()) {
            const char c = rtf_[pos_];
            if (c == '{' || c == '}')
                return;
            if (c == '\\') {
                if (pos_ + 1 < rtf_.size() && rtf_[pos_ + 1] == '\'') {
                    // Backslash, quote and two digits make four characters. The digits are not
                    // tested, so pos_ may pass the end of a truncated input; the clamp after the
                    // loop brings it back.
                    pos_ += 4;
                    --count;
                    continue;
                }
                return;
            }
            // Line ends in the source are no characters of the text, so they are passed over
            // without being counted.
            if (c != '\r' && c != '\n')
                --count;
            ++pos_;
        }
        pos_ = std::min(pos_, rtf_.size());
    }

    static std::string Utf8Of(char32_t code) {
        std::string out;
        AppendUtf8(out, code);
        return out;
    }

    // Bytes are only collected here because a code page 950 character may take two of them:
    // "\'a4\'a4" is one character and could not be decoded byte by byte.
    void Byte(unsigned char byte) {
        if (Current().skipped)
            return;
        EndSurrogate();
        bytes_ += static_cast<char>(byte);
    }

    // Decodes the code-page bytes gathered so far.
    void Flush() {
        // Nothing gathered means no run is touched, so callers may flush freely. When decoding
        // fails, the reported position is where the gathering ended, not where the bad byte
        // stands.
        if (bytes_.empty())
            return;
        std::optional<std::string> text = TryCp950ToUtf8(bytes_);
        if (!text)
            Fail("無法解讀的中文字碼");
        bytes_.clear();
        Append(*text);
    }

    // Adds text that is already UTF-8. Flushing first puts the earlier code-page bytes in front of
    // it.
    void Text(const std::string& text) {
        if (Current().skipped)
            return;
        Flush();
        Append(text);
    }

    void Append(const std::string& text) {
        // Paragraphs begin with the first text, so a document that shows nothing yields an empty
        // list.
        if (paragraphs_.empty())
            paragraphs_.emplace_back();
        std::vector<TRtfRun>& runs = paragraphs_.back().runs;
        const State& state = Current();
        // A new run starts only when bold or size differs from the last one, so text split by
        // control words without effect stays in one run.
        if (runs.empty() || runs.back().bold != state.bold || runs.back().halfPoints != state.halfPoints)
            runs.push_back({{}, state.bold, state.halfPoints});
        runs.back().text += text;
    }

    void Paragraph() {
        if (Current().skipped)
            return;
        EndSurrogate();
        Flush();
        // A "\par" ahead of any text must still count as an empty first paragraph, so that one is
        // made before the next is opened.
        if (paragraphs_.empty())
            paragraphs_.emplace_back();
        paragraphs_.emplace_back();
    }

    std::string_view rtf_;
    size_t pos_ = 0;
    std::vector<State> states_;
    bool groupStart_ = false;
    std::string bytes_;
    // First half of a surrogate pair waiting for its partner; 0 means none, which no real high
    // surrogate can equal.
    char16_t highSurrogate_ = 0;
    std::vector<TRtfParagraph> paragraphs_;
};

} // namespace

std::vector<TRtfParagraph> ReadRtfText(std::string_view rtf) {
    std::vector<TRtfParagraph> paragraphs = Reader(rtf).Read();
    // A final "\par" leaves an empty paragraph behind: it shows nothing.
    if (!paragraphs.empty() && paragraphs.back().runs.empty())
        paragraphs.pop_back();
    return paragraphs;
}

// Separators go between paragraphs, not after the last. A line break inside a run is "\n" too, so
// the two cannot be told apart in the result.
std::string RtfPlainText(const std::vector<TRtfParagraph>& paragraphs) {
    std::string text;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            text += '\n';
        for (const TRtfRun& run : paragraphs[i].runs)
            text += run.text;
    }
    return text;
}
