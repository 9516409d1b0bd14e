// zlib streams as the data and code-table files hold them: any bytes inflate
// or raise EZipFunctionError, never more than the limit, and what inflates
// compresses and inflates back to itself. The head of a stream (the archive
// directory reads one) is the start of what the whole stream inflates to.
#include "fuzz/FuzzSupport.h"
#include "helpers/ZLibTool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    // A small limit now and then, to reach the refusal of larger output.
    size_t limit = input.Byte() < 32 ? input.Word() : MaxInflatedSize;
    size_t headSize = input.Word();
    std::string stream(input.Rest());
    const std::string whole = stream;
    try {
        DecompressStream(stream, limit);
    } catch (const EZipFunctionError&) {
        return 0;
    }
    if (limit == MaxInflatedSize) {
        try {
            FUZZ_CHECK(ZLibInflateHead(whole, headSize) == stream.substr(0, headSize));
            FUZZ_CHECK(headSize <= stream.size());
        } catch (const EZipFunctionError&) {
            FUZZ_CHECK(headSize > stream.size());
        }
    }
    FUZZ_CHECK(stream.size() <= limit);
    std::string plain = stream;
    CompressStream(stream);
    DecompressStream(stream);
    FUZZ_CHECK(stream == plain);
    return 0;
}
