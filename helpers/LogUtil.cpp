#include "helpers/LogUtil.h"

#include "helpers/DateTime.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path ProgramPath() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}

std::string TimeStamp() {
    TDateTime now = Now();
    DateParts d = DecodeDate(now);
    TimeParts t = DecodeTime(now);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d%02d%02d-%02d%02d%02d", d.year % 100, d.month, d.day, t.hour, t.minute,
                  t.second);
    return buffer;
}

} // namespace

void AppendActionLog(const std::string& text) {
    std::string clean = text;
    for (char& c : clean)
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    std::filesystem::path program = ProgramPath();
    std::string line = TimeStamp() + " " + program.filename().string() + " " + clean + "\r\n";
    if (FILE* f = std::fopen((program.parent_path() / "Action.Log").c_str(), "ab")) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fclose(f);
    }
}
