#pragma once
// Return record streams for the tests: a first record ZVR01 with year, name
// and ID number where the return record file holds them, other records,
// and the trailer record ZVR00 with its save mode.
#include "helpers/tests/ReturnRecords.h"

#include <string>

// ZVR01 of the year, the taxpayer's name (CP950) and ID number.
inline std::string BasicRecord(const std::string& year, const std::string& name, const std::string& idn) {
    return ReturnRecord(1, {{5, year}, {8, name}, {68, idn}});
}

// ZVR00 with the save mode ("Y" 2D filing, "N" certificate, "D" household).
inline std::string TrailerRecord(const std::string& saveMode) {
    return ReturnRecord(0, {{5, "2017"}, {60, saveMode}});
}
