#pragma once
// Records of the return record file for the tests: a record of a type,
// blank-filled to its length, with texts at their offsets.
#include "helpers/UploadChecks.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

inline std::string ReturnRecord(int type, std::initializer_list<std::pair<size_t, std::string>> fields = {}) {
    std::string record(ReturnRecordLength(type), ' ');
    char id[6];
    std::snprintf(id, sizeof id, "ZVR%02d", type);
    record.replace(0, 5, id);
    for (const auto& [offset, text] : fields)
        record.replace(offset, text.size(), text);
    return record;
}
