#pragma once
// What the fuzz targets share: a check that ends the run, a folder of the
// process for the files a reader needs, and a reader of operation scripts.
#include "helpers/tests/TestFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Stops the process (the fuzzer keeps the input) when the condition fails.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);    \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// A folder of the process, removed when it ends.
inline const TestFolder& FuzzFolder() {
    static TestFolder folder;
    return folder;
}

// Takes an input apart front to back: small numbers for the choices of an
// operation script, byte runs for its texts. An input that runs dry gives 0
// and empty texts.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

    bool Empty() const { return rest_.empty(); }
    uint8_t Byte() {
        if (rest_.empty())
            return 0;
        uint8_t value = static_cast<uint8_t>(rest_[0]);
        rest_.remove_prefix(1);
        return value;
    }
    uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
    // Up to n bytes.
    std::string_view Bytes(size_t n) {
        std::string_view taken = rest_.substr(0, n);
        rest_.remove_prefix(taken.size());
        return taken;
    }
    // A text of up to `limit` bytes, its length taken first.
    std::string_view Text(size_t limit = 255) { return Bytes(Byte() % (limit + 1)); }
    std::string_view Rest() { return Bytes(rest_.size()); }

private:
    std::string_view rest_;
};
