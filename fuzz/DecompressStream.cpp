// zlib streams as the data and code-table files hold them: any bytes inflate
// or raise EZipFunctionError, never more than the limit, and what inflates
// compresses and inflates back to itself.
#include "fuzz/FuzzSupport.h"
#include "helpers/ZLibTool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    // A small limit now and then, to reach the refusal of larger output.
    size_t limit = input.Byte() < 32 ? input.Word() : MaxInflatedSize;
    std::string stream(input.Rest());
    try {
        DecompressStream(stream, limit);
    } catch (const EZipFunctionError&) {
        return 0;
    }
    FUZZ_CHECK(stream.size() <= limit);
    std::string plain = stream;
    CompressStream(stream);
    DecompressStream(stream);
    FUZZ_CHECK(stream == plain);
    return 0;
}
