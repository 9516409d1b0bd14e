// Faulty variants of the signing library, one a build definition:
// MIVSEC_VARIANT_WrongVersion answers another interface version,
// MIVSEC_VARIANT_MissingExport lacks QornBase64Decode,
// MIVSEC_VARIANT_InitFails refuses QornGCAInitLib,
// MIVSEC_VARIANT_ServerMode is a server library without QornGCAInitLib,
// MIVSEC_VARIANT_UnsealFails answers -5 to QornGCAUnsealData,
// MIVSEC_VARIANT_OverlongLength claims more Base64 than the buffer holds.
#include "platform/components/Mivsec.h"

// C linkage keeps the plain function names in the symbol table, so a lookup by name finds them;
// default visibility exports them even where the build hides symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

// The build definition picks the answer at compile time. The wrong version is the client version
// plus one, so it differs from the client's whatever that number is.
EXPORT int32_t QornGCACheckVersion(void) {
#if defined(MIVSEC_VARIANT_WrongVersion)
    return MIVSEC_CLIENT_INTERFACE_VERSION + 1;
#elif defined(MIVSEC_VARIANT_ServerMode)
    return MIVSEC_SERVER_INTERFACE_VERSION;
#else
    return MIVSEC_CLIENT_INTERFACE_VERSION;
#endif
}

#if !defined(MIVSEC_VARIANT_ServerMode)
// The argument is ignored, so the outcome depends on the build definition alone.
EXPORT int32_t QornGCAInitLib(const char*) {
#if defined(MIVSEC_VARIANT_InitFails)
    return -1;
#else
    return 0;
#endif
}
#endif

EXPORT int32_t QornFreeMem(void*) { return 0; }
EXPORT int32_t QornGCACertOnlineCheck(const uint8_t*, const uint8_t*, const char*, int32_t, const char*) {
    return MIVSEC_NOT_SUPPORTED;
}
EXPORT int32_t QornGCAGetCertInfo(const uint8_t*, MivsecBuffer*) { return MIVSEC_NOT_SUPPORTED; }
EXPORT int32_t QornGCAVerifyKeypair(const char*, const uint8_t*, MivsecBuffer*) {
    return MIVSEC_NOT_SUPPORTED;
}
EXPORT int32_t QornGCASignData(const char*, MivsecBuffer*, const uint8_t*, int32_t, MivsecBuffer*) {
    return MIVSEC_NOT_SUPPORTED;
}
EXPORT int32_t QornGCAVerifySignData(const uint8_t*, int32_t, MivsecBuffer*, MivsecBuffer*) {
    return MIVSEC_NOT_SUPPORTED;
}
EXPORT int32_t QornGCASealData(const char*, const uint8_t*, MivsecBuffer*, const uint8_t*, const uint8_t*,
                               int32_t, MivsecBuffer*) {
    return MIVSEC_NOT_SUPPORTED;
}
EXPORT int32_t QornGCAUnsealData(const char*, const uint8_t*, MivsecBuffer*, const uint8_t*, int32_t,
                                 MivsecBuffer*, MivsecBuffer*, MivsecBuffer*) {
#if defined(MIVSEC_VARIANT_UnsealFails)
    return -5;
#else
    return MIVSEC_NOT_SUPPORTED;
#endif
}
EXPORT int32_t QornBase64Encode(const uint8_t*, int32_t, MivsecBuffer* encoded) {
#if defined(MIVSEC_VARIANT_OverlongLength)
    // The caller must pass a buffer with at least one byte and its length filled in, since the
    // length is added to, not set. One byte is written, yet a length of 64 comes back as 164
    // together with the success code 0.
    encoded->data[0] = 'Q';
    encoded->length += 100;
    return 0;
#else
    (void)encoded;
    return MIVSEC_NOT_SUPPORTED;
#endif
}
#if !defined(MIVSEC_VARIANT_MissingExport)
// Leaving out the whole definition, not just its body, makes a lookup of this name fail while the
// other names still resolve.
EXPORT int32_t QornBase64Decode(const uint8_t*, int32_t, MivsecBuffer*) { return MIVSEC_NOT_SUPPORTED; }
#endif
