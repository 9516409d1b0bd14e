#pragma once
// The tax server's side of an uploaded archive: the entries of a ZLB archive
// read back from its bytes, each one's data inflated and its CRC tested.
// The program itself only writes these archives.
#include <string>
#include <string_view>
#include <vector>

struct TZLBEntryData {
    std::string name; // CP950 bytes as stored
    std::string data;
    int level = 0; // the compression level the entry records (3: maximum), 0 when stored plain
};

// Every entry of the archive in directory order; std::runtime_error naming
// what is wrong when the trailer's CRC, the directory, an entry's place or
// an entry's CRC does not hold.
std::vector<TZLBEntryData> ReadZLBEntries(std::string_view archive);
