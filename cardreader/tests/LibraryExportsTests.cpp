/*
 * Inspects the built library from outside: its exported symbols with nm, its dependencies with
 * readelf, its version record, and a few functions after loading it with dlopen. The tool output
 * is read through Output and turned into sets, so order does not matter and an extra name fails as
 * surely as a missing one.
 */
#include "cardreader/SRX1.h"
#include "helpers/VerCtrls.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <set>
#include <sstream>
#include <string>

namespace {

// Returns standard output alone. A command that cannot run yields empty text, which then fails the
// comparison of the sets.
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[4096];
        for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
            text.append(chunk, got);
        ::pclose(pipe);
    }
    return text;
}

TEST(LibraryExports, TheLibraryExportsExactlyItsFiftyOneFunctions) {
    std::set<std::string> exported;
    // The posix format puts name and type first on each line, separated by a space.
    std::istringstream symbols(Output("nm -D --defined-only --format=posix " SRX1_LIBRARY));
    for (std::string line; std::getline(symbols, line);) {
        std::istringstream fields(line);
        std::string name, type;
        fields >> name >> type;
        if (!name.empty())
            exported.insert(name + " " + type);
    }
    std::set<std::string> expected;
    int32_t ordinal = 0;
    // The table must be in ordinal order, counting from 1 without gaps. Type T is a global
    // function in the text section, so an exported variable would show up as a difference.
    for (const SRX1Ordinal& entry : SRX1Ordinals) {
        EXPECT_EQ(entry.ordinal, ++ordinal);
        expected.insert(std::string(entry.name) + " T");
    }
    EXPECT_EQ(ordinal, 51);
    EXPECT_EQ(exported, expected);
}

TEST(LibraryExports, TheLibraryNeedsOnlyLibgcryptAndTheCLibrary) {
    std::istringstream dynamic(Output("readelf -d " SRX1_LIBRARY));
    std::set<std::string> needed;
    for (std::string line; std::getline(dynamic, line);) {
        size_t open = line.find("(NEEDED)");
        if (open == std::string::npos)
            continue;
        // Cuts the name out of the brackets: [libc.so.6] becomes libc.so.6.
        std::string name = line.substr(line.find('[') + 1);
        name = name.substr(0, name.find(']'));
        // The sanitizer tree adds its runtimes.
        if (name.rfind("libasan", 0) != 0 && name.rfind("libubsan", 0) != 0)
            needed.insert(name);
    }
    EXPECT_EQ(needed, (std::set<std::string>{"libgcrypt.so.20", "libc.so.6"}));
}

TEST(LibraryExports, TheLibraryCarriesTheProjectVersion) {
    std::optional<TFixedVersionInfo> record = ReadVersionRecord(SRX1_LIBRARY);
    ASSERT_TRUE(record.has_value());
    // The high word holds 105 and the low word 1.
    EXPECT_EQ(record->versionMS, 105u << 16 | 1u);
    EXPECT_EQ(record->versionLS, 0u);
}

TEST(LibraryExports, TheLoadedLibraryAnswersByName) {
    void* library = ::dlopen(SRX1_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto info = reinterpret_cast<int32_t (*)(int32_t)>(::dlsym(library, "SioInfo"));
    auto lrc = reinterpret_cast<int32_t (*)(char*, int32_t)>(::dlsym(library, "Lrcf"));
    ASSERT_NE(info, nullptr);
    ASSERT_NE(lrc, nullptr);
    EXPECT_EQ(info('V'), 34);
    char text[] = "0102";
    EXPECT_EQ(lrc(text, 4), 3);
    // These helpers belong to the library's inside and must stay hidden from lookup by name.
    EXPECT_EQ(::dlsym(library, "SioWaitForInput"), nullptr);
    EXPECT_EQ(::dlsym(library, "WaitForInput"), nullptr);
    ::dlclose(library);
}

} // namespace
