// Stand-in of the maker's signing library: the twelve exports with their
// arguments. Base64 works (standard alphabet with padding); the certificate,
// signing and envelope operations answer MIVSEC_NOT_SUPPORTED.
#include "outside/Mivsec.h"

#include <openssl/evp.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#define MIVSEC_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::atomic<bool> initialised{false};

bool IsValidBuffer(const MivsecBuffer* buffer) {
    return buffer != nullptr && buffer->data != nullptr && buffer->length > 0;
}

// Base64 text length without its trailing "=" padding characters.
int32_t PaddingOf(const uint8_t* encoded, int32_t length) {
    int32_t padding = 0;
    while (padding < 2 && length - padding > 0 && encoded[length - padding - 1] == '=')
        ++padding;
    return padding;
}

} // namespace

MIVSEC_EXPORT int32_t QornGCACheckVersion(void) { return MIVSEC_CLIENT_INTERFACE_VERSION; }

MIVSEC_EXPORT int32_t QornGCAInitLib(const char* initMessage) {
    (void)initMessage;
    initialised = true;
    return 0;
}

MIVSEC_EXPORT int32_t QornFreeMem(void* data) {
    std::free(data);
    return 0;
}

MIVSEC_EXPORT int32_t QornGCACertOnlineCheck(const uint8_t*, const uint8_t*, const char*, int32_t,
                                             const char*) {
    return MIVSEC_NOT_SUPPORTED;
}

MIVSEC_EXPORT int32_t QornGCAGetCertInfo(const uint8_t*, MivsecBuffer*) { return MIVSEC_NOT_SUPPORTED; }

MIVSEC_EXPORT int32_t QornGCAVerifyKeypair(const char*, const uint8_t*, MivsecBuffer*) {
    return MIVSEC_NOT_SUPPORTED;
}

MIVSEC_EXPORT int32_t QornGCASignData(const char*, MivsecBuffer*, const uint8_t*, int32_t, MivsecBuffer*) {
    return MIVSEC_NOT_SUPPORTED;
}

MIVSEC_EXPORT int32_t QornGCAVerifySignData(const uint8_t*, int32_t, MivsecBuffer*, MivsecBuffer*) {
    return MIVSEC_NOT_SUPPORTED;
}

MIVSEC_EXPORT int32_t QornGCASealData(const char*, const uint8_t*, MivsecBuffer*, const uint8_t*,
                                      const uint8_t*, int32_t, MivsecBuffer*) {
    return initialised ? MIVSEC_NOT_SUPPORTED : MIVSEC_NOT_INITIALISED;
}

MIVSEC_EXPORT int32_t QornGCAUnsealData(const char*, const uint8_t*, MivsecBuffer*, const uint8_t*, int32_t,
                                        MivsecBuffer*, MivsecBuffer*, MivsecBuffer*) {
    return initialised ? MIVSEC_NOT_SUPPORTED : MIVSEC_NOT_INITIALISED;
}

MIVSEC_EXPORT int32_t QornBase64Encode(const uint8_t* plain, int32_t plainLength, MivsecBuffer* encoded) {
    if (plain == nullptr || plainLength <= 0 || !IsValidBuffer(encoded))
        return MIVSEC_MISSING_INPUT;
    int64_t needed = 4 * ((int64_t{plainLength} + 2) / 3) + 1;
    if (needed > encoded->length)
        return MIVSEC_FAILED;
    int written = EVP_EncodeBlock(encoded->data, plain, plainLength);
    encoded->data[written] = 0;
    encoded->length = written + 1;
    return 0;
}

MIVSEC_EXPORT int32_t QornBase64Decode(const uint8_t* encoded, int32_t encodedLength, MivsecBuffer* decoded) {
    if (encoded == nullptr || encodedLength <= 0 || !IsValidBuffer(decoded))
        return MIVSEC_MISSING_INPUT;
    if (encodedLength % 4 != 0 || decoded->length < encodedLength / 4 * 3 - PaddingOf(encoded, encodedLength))
        return MIVSEC_FAILED;
    // EVP_DecodeBlock writes whole groups of three bytes, padding included.
    auto* scratch = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(encodedLength / 4 * 3)));
    if (scratch == nullptr)
        return MIVSEC_FAILED;
    int written = EVP_DecodeBlock(scratch, encoded, encodedLength);
    if (written < 0) {
        std::free(scratch);
        return MIVSEC_FAILED;
    }
    int32_t length = written - PaddingOf(encoded, encodedLength);
    std::memcpy(decoded->data, scratch, static_cast<size_t>(length));
    std::free(scratch);
    decoded->length = length;
    return 0;
}
