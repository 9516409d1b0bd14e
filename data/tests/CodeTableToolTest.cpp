// The code-table builder turns a plain-text source into a sealed table that
// opens to exactly the source's records.
#include "helpers/FileIO.h"
#include "helpers/tests/TestFolder.h"
#include "returndata/CodeTableStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Runs the builder as a separate process, with its paths in single quotes so that the shell keeps
// spaces, and returns the table opened in place. The exit status is checked with EXPECT because
// ASSERT cannot be used in a function that returns a value.
std::string BuildTable(const TestFolder& folder, const std::string& layout, const std::string& source) {
    const std::string sourceFile = folder.Write("source.txt", source);
    const std::string target = folder.Path("table.Dat");
    const std::string command =
        std::string("'") + ZVR_MAKECODETABLE + "' '" + layout + "' '" + sourceFile + "' '" + target + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::string stream = ReadFileBytes(target);
    OpenCodeTableStream(stream);
    return stream;
}

TEST(CodeTableTool, EveryRecordOfTheSourceReachesTheTable) {
    TestFolder folder;
    struct Case {
        const char* source;
        const char* records;
    };
    // The comment line and the separator vanish, and each record ends in CR LF, the last one too.
    for (const Case& c : {Case{"# one pair\nA12345 | B12345\n", "A12345B12345\r\n"},
                          Case{"A12345 | B12345\nC12345 | D12345\n", "A12345B12345\r\nC12345D12345\r\n"}})
        EXPECT_EQ(BuildTable(folder, "CmpIDN.Dat", c.source), c.records) << c.source;
}

} // namespace
