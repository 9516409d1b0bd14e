#pragma once
// A line-printer device for tests: keeps every line it is given.
#include "helpers/Cp950.h"
#include "printing/TextListing.h"

#include <algorithm>
#include <string>
#include <vector>

// Records the lines; "<size>" for a font change, "<ff>" for a form feed.
class RecordingDevice : public TTextDevice {
public:
    void Begin(const std::string& title) override { lines.push_back(Utf8ToCp950("<begin " + title + ">")); }
    void SetFontSize(int size) override { lines.push_back("<" + std::to_string(size) + ">"); }
    void WriteLine(const std::string& cp950) override {
        if (failAfter >= 0 && written++ >= failAfter)
            throw ETextDeviceError("印表機錯誤");
        lines.push_back(cp950);
    }
    void FormFeed() override {
        lines.push_back("<ff>");
        ++page;
    }
    int PageNumber() const override { return page; }
    void End() override { lines.push_back("<end>"); }

    // The lines in UTF-8, trailing blanks kept.
    std::vector<std::string> Utf8() const {
        std::vector<std::string> out;
        for (const std::string& line : lines)
            out.push_back(Cp950ToUtf8(line));
        return out;
    }
    int Count(const std::string& utf8) const {
        const std::vector<std::string> all = Utf8();
        return static_cast<int>(std::count(all.begin(), all.end(), utf8));
    }

    std::vector<std::string> lines;
    int page = 1;
    int failAfter = -1;
    int written = 0;
};
