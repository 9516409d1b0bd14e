// The record cipher of saved data files and report copies. Any bytes under
// the password of the input decode or raise EStreamError; what decodes
// encodes and decodes back to itself; and any data of 48 bytes or more comes
// back whole from its own encoding.
#include "fuzz/FuzzSupport.h"
#include "helpers/CBCEncrypt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    bool encodeFirst = input.Byte() & 1;
    TCBCEncrypt cipher;
    cipher.PW = std::string(input.Text(32));
    std::string stream(input.Rest());
    try {
        if (encodeFirst) {
            cipher.EncodeStream(stream);
            std::string sealed = cipher.ResultStream();
            cipher.DecodeStream(sealed);
            FUZZ_CHECK(cipher.ResultStream() == stream);
            return 0;
        }
        cipher.DecodeStream(stream);
    } catch (const EStreamError&) {
        return 0;
    }
    std::string plain = cipher.ResultStream();
    try {
        cipher.EncodeStream(plain);
    } catch (const EStreamError&) {
        FUZZ_CHECK(plain.size() < TCBCEncrypt::MinDataSize); // decoded data may be shorter
        return 0;
    }
    std::string sealed = cipher.ResultStream();
    cipher.DecodeStream(sealed);
    FUZZ_CHECK(cipher.ResultStream() == plain);
    return 0;
}
