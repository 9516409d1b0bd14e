// The pass-phrase stream cipher of the code tables and the settings file:
// any bytes decipher to as many bytes, and enciphering them gives the input
// back.
#include "fuzz/FuzzSupport.h"
#include "helpers/Encode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    std::string phrase(input.Text(40));
    std::string stream(input.Rest());
    const std::string original = stream;
    try {
        DecryptStream(phrase, stream);
    } catch (const EIDEAFunctionError&) {
        return 0; // a pass phrase that CP950 cannot hold
    }
    FUZZ_CHECK(stream.size() == original.size());
    EncryptStream(phrase, stream);
    FUZZ_CHECK(stream == original);
    return 0;
}
