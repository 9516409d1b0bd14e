#pragma once
// Return record streams for the tests: a first record ZVR01 with year, name
// and ID number where the return record file holds them, other records,
// and the trailer record ZVR00 with its save mode.
#include "helpers/UploadChecks.h"

#include <cstdio>
#include <string>

// A record of the type, blank-filled to its length, with texts at offsets.
inline std::string ReturnRecord(int type, std::initializer_list<std::pair<size_t, std::string>> fields = {}) {
    std::string record(ReturnRecordLength(type), ' ');
    char id[6];
    std::snprintf(id, sizeof id, "ZVR%02d", type);
    record.replace(0, 5, id);
    for (const auto& [offset, text] : fields)
        record.replace(offset, text.size(), text);
    return record;
}

// ZVR01 of the year, the taxpayer's name (CP950) and ID number.
inline std::string BasicRecord(const std::string& year, const std::string& name, const std::string& idn) {
    return ReturnRecord(1, {{5, year}, {8, name}, {68, idn}});
}

// ZVR00 with the save mode ("Y" 2D filing, "N" certificate, "D" household).
inline std::string TrailerRecord(const std::string& saveMode) {
    return ReturnRecord(0, {{5, "2017"}, {60, saveMode}});
}
