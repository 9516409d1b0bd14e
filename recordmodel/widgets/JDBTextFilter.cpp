/*
 * Rewrites CP950 text one character at a time so that it fits the rules of an edit box. FilterText
 * makes a single pass with Filter, which hands two-byte characters to Wide and the rest to Single;
 * both force letter case before they test the character's class. Conversions between half and full
 * width share one table, built on first use. A caret that follows a converted character is
 * recorded during the pass, and the final caret is fitted to the result.
 */
#include "recordmodel/widgets/JDBTextFilter.h"

#include "helpers/Big5Text.h"
#include "helpers/Cp950.h"

#include <array>

namespace {

using FormTable = std::array<std::string, 0x7F - 0x20>;

// The CP950 bytes of the full-width form of every printable ASCII character.
FormTable BuildFormTable() {
    FormTable forms;
    // Covers 0x20 to 0x7E, 95 characters, each stored at its code less 0x20; HalfToFull and
    // FullToHalf rely on that offset.
    for (char c = 0x20; c < 0x7F; ++c)
        forms[c - 0x20] = Utf16ToCp950(FullWidthChar(c));
    return forms;
}

const FormTable& Forms() {
    static const FormTable forms = BuildFormTable();
    return forms;
}

bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// Forces the case of an ASCII letter when only one case is allowed.
char ForceCase(char c, TJDBValidTextType types) {
    // With both cases allowed, or neither, the letter stays as it is and IsAllowed decides. With
    // upper case alone, "a" becomes "A" instead of being refused.
    bool upper = types.Has(ceftUpperCase), lower = types.Has(ceftLowerCase);
    if (upper && !lower && IsLower(c))
        return static_cast<char>(c - 'a' + 'A');
    if (lower && !upper && IsUpper(c))
        return static_cast<char>(c - 'A' + 'a');
    return c;
}

// The same rule on a full-width letter.
std::string ForceCaseWide(std::string form, TJDBValidTextType types) {
    auto half = FullToHalf(form);
    if (half && (IsLower(*half) || IsUpper(*half)))
        return HalfToFull(ForceCase(*half, types));
    return form;
}

bool IsAllowed(char c, const TJDBTextRules& rules) {
    // A byte without a class is refused even when every type is allowed.
    auto cls = CharClass(static_cast<unsigned char>(c), rules.validSymbols);
    return cls && rules.validTextType.Has(*cls);
}

// A full-width form whose character is not allowed.
bool IsRefusedForm(const std::string& form, const TJDBTextRules& rules) {
    auto half = FullToHalf(form);
    // A two-byte character with no ASCII counterpart, such as a Chinese one, is not refused: the
    // type rules reach only full-width forms.
    return half && !IsAllowed(*half, rules);
}

class Filter {
public:
    Filter(std::string_view text, int caret, const TJDBTextRules& rules)
        : text_(text), caret_(caret), rules_(rules) {}

    TFilteredText Run() {
        size_t i = 0;
        while (i < text_.size()) {
            // A lead byte that ends the text has no partner and goes to Single as one byte.
            bool wide = IsCp950LeadByte(static_cast<unsigned char>(text_[i])) && i + 1 < text_.size();
            if (wide) {
                Wide(std::string(text_.substr(i, 2)), i + 2);
                i += 2;
            } else {
                Single(text_[i], i + 1);
                i += 1;
            }
        }
        return {result_, Caret()};
    }

private:
    void Wide(std::string form, size_t end) {
        form = ForceCaseWide(std::move(form), rules_.validTextType);
        if (rules_.useBig5Type == cubNo) {
            // Full-width forms shrink from two bytes to one; two-byte characters without an ASCII
            // counterpart are dropped.
            auto half = FullToHalf(form);
            if (half)
                Append(ForceCase(*half, rules_.validTextType));
            // The caret stood right behind this character, so it goes to the end of what has been
            // written. With two full-width letters and caret 2, it becomes 1.
            if (end == static_cast<size_t>(caret_))
                MoveCaret();
            return;
        }
        if (!IsRefusedForm(form, rules_))
            result_ += form;
    }

    void Single(char c, size_t end) {
        if (rules_.useBig5Type == cubOnly) {
            std::string form = HalfToFull(c);
            // Each accepted byte grows to two, so "ab" with caret 1 yields caret 2. A byte without
            // a full-width form adds nothing.
            if (!form.empty()) {
                form = ForceCaseWide(std::move(form), rules_.validTextType);
                if (!IsRefusedForm(form, rules_))
                    result_ += form;
            }
            if (end == static_cast<size_t>(caret_))
                MoveCaret();
            return;
        }
        Append(ForceCase(c, rules_.validTextType));
    }

    void Append(char c) {
        if (IsAllowed(c, rules_))
            result_ += c;
    }

    void MoveCaret() {
        if (!caretMoved_)
            newCaret_ = static_cast<int>(result_.size());
        caretMoved_ = true;
    }

    int Caret() const {
        int caret = caretMoved_ ? newCaret_ : caret_;
        // Must come before the cut, since CutToByteLength takes 0 as "no limit" and would put the
        // caret at the end.
        if (caret <= 0)
            return 0;
        return static_cast<int>(CutToByteLength(result_, caret).size());
    }

    std::string_view text_;
    int caret_;
    // The rules and the text are only referred to, so both must outlive the Filter; FilterText
    // uses it up within one call.
    const TJDBTextRules& rules_;
    std::string result_;
    bool caretMoved_ = false;
    int newCaret_ = 0;
};

} // namespace

std::optional<TJDBEditFilterType> CharClass(unsigned char c, std::string_view validSymbols) {
    if (c == ' ')
        return ceftSpace;
    if (c >= '0' && c <= '9')
        return ceftNumber;
    if (c >= 'A' && c <= 'Z')
        return ceftUpperCase;
    if (c >= 'a' && c <= 'z')
        return ceftLowerCase;
    // Tested last, so a digit, letter or space listed among validSymbols keeps its own class.
    if (validSymbols.find(static_cast<char>(c)) != std::string_view::npos)
        return ceftSymbol;
    return std::nullopt;
}

std::string HalfToFull(char c) {
    // Also guards the table index: where char is signed, bytes from 0x80 up are negative and fail
    // the first test.
    if (c < 0x20 || c > 0x7E)
        return {};
    return Forms()[c - 0x20];
}

std::optional<char> FullToHalf(std::string_view form) {
    if (form.size() != 2)
        return std::nullopt;
    const auto& forms = Forms();
    for (size_t i = 0; i < forms.size(); ++i)
        if (forms[i] == form)
            return static_cast<char>(i + 0x20);
    return std::nullopt;
}

TFilteredText FilterText(std::string_view text, int caret, const TJDBTextRules& rules) {
    return Filter(text, caret, rules).Run();
}

std::string CutToByteLength(std::string_view text, int maxLength) {
    if (maxLength <= 0 || text.size() <= static_cast<size_t>(maxLength))
        return std::string(text);
    size_t i = 0;
    while (i < text.size()) {
        size_t width = IsCp950LeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        // With two two-byte characters and a limit of 3, the second would end at 4, so the cut
        // falls at 2.
        if (i + width > static_cast<size_t>(maxLength))
            break;
        i += width;
    }
    return std::string(text.substr(0, i));
}
