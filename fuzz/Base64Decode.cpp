// Base64 texts: any text decodes or raises EConvertError, and decoding and
// encoding are inverse both ways. The file form (Base64FileConvert) reads
// the same text from a file and writes the bytes exactly.
#include "fuzz/FuzzSupport.h"
#include "helpers/Base64.h"
#include "helpers/FileIO.h"
#include "helpers/TextEncodings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(Base64Decode(Base64Encode(text)) == text);
    std::string bytes;
    try {
        bytes = Base64Decode(text);
    } catch (const EConvertError&) {
        return 0;
    }
    FUZZ_CHECK(Base64Decode(Base64Encode(bytes)) == bytes);

    const std::string source = FuzzFolder().Write("text.b64", text);
    const std::string target = FuzzFolder().Path("bytes.bin");
    FUZZ_CHECK(Base64FileConvert(source, target, b64Decode, false, false) == target);
    FUZZ_CHECK(ReadFileBytes(target) == bytes);
    return 0;
}
