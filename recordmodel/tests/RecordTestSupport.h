#pragma once
// Small fixtures shared by the record model tests.
#include "helpers/ScriptedUserInterface.h"
#include "recordmodel/DataParsing.h"
#include "recordmodel/RecordParsing.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// A format declared from a vector of rows (the rows are copied on load).
inline RecordFormatDecl Decl(const std::vector<FieldDecl>& fields, std::string_view name = "Test") {
    return RecordFormatDecl{name, std::span<const FieldDecl>(fields)};
}

// A folder of its own under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zvr-recordmodel-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Records every notice with the record number current when it arrived. Like
// a real panel it unbinds itself before it goes.
class RecordingPanel : public TParsingListener {
public:
    RecordingPanel() = default;
    explicit RecordingPanel(TCustomInfoParsing& set) { Bind(set); }
    ~RecordingPanel() override { Bind(nullptr); }
    void Bind(TCustomInfoParsing* set) {
        if (bound_)
            bound_->BindPanel(nullptr);
        bound_ = set;
        if (set)
            set->BindPanel(this);
    }
    void Bind(TCustomInfoParsing& set) { Bind(&set); }

    struct Notice {
        uint32_t message;
        TCustomInfoParsing* sender;
        int recNo;
    };
    std::vector<Notice> notices;
    std::function<void(uint32_t)> onNotice;

    void ParsingNotify(uint32_t message, TCustomInfoParsing& sender) override {
        auto* stream = dynamic_cast<TStreamParsing*>(&sender);
        notices.push_back({message, &sender, stream ? stream->GetRecNo() : -1});
        if (onNotice)
            onNotice(message);
    }

    // "D" for data changed, "R" for record changed, in order.
    std::string Letters() const {
        std::string letters;
        for (const Notice& n : notices)
            letters += n.message == WM_PARSINGDATACHANGED ? 'D' : 'R';
        return letters;
    }

private:
    TCustomInfoParsing* bound_ = nullptr;
};

// A user interface whose pending events are a callback of the test.
class PumpingUserInterface : public ScriptedUserInterface {
public:
    std::function<void()> pending;
    void ProcessPendingEvents() override {
        ScriptedUserInterface::ProcessPendingEvents();
        if (pending)
            pending();
    }
};

// Installs a PumpingUserInterface for the lifetime of the guard.
class ScopedPumpingUserInterface {
public:
    ScopedPumpingUserInterface() {
        auto ui = std::make_unique<PumpingUserInterface>();
        ui_ = ui.get();
        previous_ = InstallUserInterface(std::move(ui));
    }
    ~ScopedPumpingUserInterface() { InstallUserInterface(std::move(previous_)); }
    PumpingUserInterface* operator->() { return ui_; }

private:
    PumpingUserInterface* ui_;
    std::unique_ptr<UserInterface> previous_;
};

// Parsers of a file of three record types, each picked by the record's first
// byte: "A" (10 bytes), "B" (25, with an amount) and "T" (5, a count). A
// record of another type stays with the current parser, or with
// unknownIsNone is named no parser's.
class TypedRecordParsers {
public:
    TypedRecordParsers() {
        for (TRecordParsing* parser : {&a, &b, &t})
            parser->ParsingEvent = [this](TRecordParsing&, TParsingFields& fields, TRecordParsing*& redirect) {
                std::string type = fields.GetFieldAsString("TP");
                if (type == "A")
                    redirect = &a;
                else if (type == "B")
                    redirect = &b;
                else if (type == "T")
                    redirect = &t;
                else if (unknownIsNone)
                    redirect = nullptr;
            };
    }
    TypedRecordParsers(const TypedRecordParsers&) = delete;
    TypedRecordParsers& operator=(const TypedRecordParsers&) = delete;

    std::string Name(const TRecordParsing* parser) const {
        return parser == &a ? "A" : parser == &b ? "B" : parser == &t ? "T" : "?";
    }

private:
    inline static const std::vector<FieldDecl> ShortType = {{"TP", 1}, {"DATA", 9}};
    inline static const std::vector<FieldDecl> LongType = {
        {"TP", 1}, {"TEXT", 20}, {"AMT", 4, ftCurrency, paRight, '0', 0}};
    inline static const std::vector<FieldDecl> TrailerType = {{"TP", 1}, {"COUNT", 4, ftInteger, paRight, '0'}};

public:
    TRecordParsing a{Decl(ShortType, "A")}, b{Decl(LongType, "B")}, t{Decl(TrailerType, "T")};
    bool unknownIsNone = false;
};
