#pragma once
// What the update flow's test body needs besides the fixture: the update
// list the local server offers, and the lines the runs leave.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

// The release the local server offers: the program's version digits with a
// later date, as the version check's reply and as the update list's.
inline constexpr const char* OfferedVersion = "105";
inline constexpr const char* OfferedDate = "1060601";

// A file of the update list: its release date, and where on the server it lies.
struct TListedFile {
    std::string name, date, path;
};

// The update list of the offered release; every file is a module the
// updater registers, of the program's version digits.
inline std::string UpdateListOf(const std::string& base, const std::vector<TListedFile>& files) {
    auto release = [](const std::string& date) {
        return std::string("<Version>") + OfferedVersion + "</Version><VersionDate>" + date + "</VersionDate>";
    };
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Nomira>" + release(OfferedDate);
    for (const TListedFile& file : files)
        xml += "<UpdateList><Name>" + file.name + "</Name>" + release(file.date) + "<DownloadPath>" + base +
               file.path + "</DownloadPath><InstallPath></InstallPath><Action>R</Action></UpdateList>";
    return xml + "</Nomira>";
}

// The start and end lines of the action log, in their order.
inline std::vector<std::string> StartAndEndLines(const std::string& log) {
    std::vector<std::string> marks;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        for (const char* mark : {"系統啟動.", "系統結束."})
            if (line.find(mark) != std::string::npos)
                marks.push_back(mark);
    return marks;
}

// What a sanitizer or a crash of a program left on its standard error.
inline bool ReportsACrash(const std::string& errorOutput) {
    for (const char* report : {"Sanitizer", "runtime error:", "Segmentation fault", "Aborted"})
        if (errorOutput.find(report) != std::string::npos)
            return true;
    return false;
}
