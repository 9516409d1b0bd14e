// The text form of a registry hive: any text parses or raises
// ERegistryException, and a parsed hive written out parses to the same
// text again. With the first byte odd the text gets its checksum trailer,
// so that the body itself is tried.
#include "fuzz/FuzzSupport.h"
#include "platform/RegistryHive.h"

#include <zlib.h>

namespace {

// The trailer line of a hive body: "End", a tab, its CRC-32 in lower-case hex.
std::string Trailer(std::string_view body) {
    uint32_t crc = static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", crc);
    return std::string("End\t") + hex + "\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    bool seal = input.Byte() & 1;
    std::string text(input.Rest());
    if (seal) {
        if (!text.ends_with('\n'))
            text += '\n';
        text += Trailer(text);
    }
    RegistryKey root;
    try {
        root = ParseHive(text, "fuzz");
    } catch (const ERegistryException& error) {
        FUZZ_CHECK(error.ErrorCode() == ERROR_BADDB);
        return 0;
    }
    const std::string written = SerializeHive(root);
    FUZZ_CHECK(SerializeHive(ParseHive(written, "written")) == written);
    return 0;
}
