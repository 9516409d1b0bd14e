#pragma once
// Ini files read and written by the rules of the Windows profile functions:
// section and key names compared without regard to the case of ASCII
// letters; the first section of a name and the first key of a name in it
// win; values trimmed of blanks and of one pair of enclosing quotes; lines
// beginning with ";" are comments; every line not changed stays byte for
// byte in its place. Texts are byte strings (CP950 as read).
#include "helpers/Exception.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

ZVR_DECLARE_EXCEPTION(EIniFileException, Exception);

// An ini text in memory.
class TIniDocument {
public:
    explicit TIniDocument(std::string_view text = {});

    std::string Text() const;
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    bool SectionExists(std::string_view section) const;
    // Names in file order, each once, spelled as at their first occurrence.
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view section) const;

    // Replaces the first occurrence of the key, or adds it at the end of the
    // section, or adds the section at the end of the text. Names and values
    // that would break the line structure raise EIniFileException.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes every section of the name with all its lines.
    void EraseSection(std::string_view section);
    // Removes the first occurrence of the key.
    void DeleteKey(std::string_view section, std::string_view key);

private:
    enum class LineKind { Other, Comment, Section, Key };
    struct Line {
        std::string text; // without its line end
        std::string end;  // "\r\n", "\n" or "" for a last line without one
        LineKind kind = LineKind::Other;
        std::string name;  // section or key name
        std::string value; // key value
    };
    std::vector<Line> lines_;
    std::string lineEnd_ = "\r\n";

    static Line Classify(std::string text, std::string end);
    // Index of the first section header of the name, lines_.size() when none.
    size_t FindSection(std::string_view section) const;
    // One past the last line of the section starting at `header`.
    size_t SectionEnd(size_t header) const;
    size_t FindKey(size_t header, std::string_view key) const;
    void Insert(size_t at, std::string text);
};

// The operations the program uses on an ini file or text.
class TCustomIniFile {
public:
    virtual ~TCustomIniFile() = default;

    std::string ReadString(const std::string& section, const std::string& ident, const std::string& def);
    void WriteString(const std::string& section, const std::string& ident, const std::string& value);
    // Decimal, or hexadecimal written "0x..." or "$..."; `def` when the value
    // is missing or not a 32-bit number.
    int32_t ReadInteger(const std::string& section, const std::string& ident, int32_t def);
    void WriteInteger(const std::string& section, const std::string& ident, int32_t value);
    std::vector<std::string> ReadSection(const std::string& section);
    std::vector<std::string> ReadSections();
    bool SectionExists(const std::string& section);
    bool ValueExists(const std::string& section, const std::string& ident);
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& ident);

protected:
    // The current content (a file is read again for each operation).
    virtual TIniDocument& Document() = 0;
    // Called after Document() was changed.
    virtual void Changed() = 0;
};

// An ini file on disk. A missing or unreadable file reads as empty; every
// change replaces the file atomically. Write failures raise
// EIniFileException; a file that exists but cannot be read is never
// overwritten.
class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(std::filesystem::path fileName);
    const std::filesystem::path& FileName() const { return fileName_; }

protected:
    TIniDocument& Document() override;
    void Changed() override;

private:
    std::filesystem::path fileName_;
    TIniDocument document_;
    std::string readError_;
};

// An ini text held in memory only (for a file deciphered in memory).
class TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(std::string_view text = {}) : document_(text) {}
    std::string Text() const { return document_.Text(); }
    void SetText(std::string_view text) { document_ = TIniDocument(text); }

protected:
    TIniDocument& Document() override { return document_; }
    void Changed() override {}

private:
    TIniDocument document_;
};
