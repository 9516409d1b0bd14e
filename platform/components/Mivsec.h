#pragma once
// The C interface of the maker's signing library "Mivsec.dll" (here
// libMivsec.so): the twelve functions the signing control binds by name.
// Results are 32-bit signed codes, a code >= 0 meaning success. Where a
// function takes the address of a MivsecBuffer it may set both the address
// and the length of the pair; a buffer the library allocated is released
// with QornFreeMem.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The pair of address and length that the library fills for an output.
typedef struct MivsecBuffer {
    uint8_t* data;
    int32_t length;
} MivsecBuffer;

// The interface version QornGCACheckVersion answers, one per mode of the
// control; the stand-in is a client library.
#define MIVSEC_SERVER_INTERFACE_VERSION 0x0101
#define MIVSEC_CLIENT_INTERFACE_VERSION 0x0201

// Codes of the stand-in beyond those of the real library: an operation it
// does not offer, and a call before QornGCAInitLib.
#define MIVSEC_NOT_SUPPORTED (-1000)
#define MIVSEC_NOT_INITIALISED (-9)
// A needed input is missing.
#define MIVSEC_MISSING_INPUT (-14)
// The operation failed.
#define MIVSEC_FAILED (-1)

typedef int32_t (*TQornGCACheckVersion)(void);
typedef int32_t (*TQornGCAInitLib)(const char* initMessage);
typedef int32_t (*TQornFreeMem)(void* data);
typedef int32_t (*TQornGCACertOnlineCheck)(const uint8_t* gcaCert, const uint8_t* cert, const char* host,
                                           int32_t port, const char* cgiPath);
typedef int32_t (*TQornGCAGetCertInfo)(const uint8_t* cert, MivsecBuffer* info);
typedef int32_t (*TQornGCAVerifyKeypair)(const char* password, const uint8_t* cert, MivsecBuffer* pvk);
typedef int32_t (*TQornGCASignData)(const char* password, MivsecBuffer* pvk, const uint8_t* content,
                                    int32_t contentLength, MivsecBuffer* signature);
typedef int32_t (*TQornGCAVerifySignData)(const uint8_t* signedData, int32_t signedLength,
                                          MivsecBuffer* content, MivsecBuffer* signerCert);
typedef int32_t (*TQornGCASealData)(const char* password, const uint8_t* cert, MivsecBuffer* pvk,
                                    const uint8_t* receiverCert, const uint8_t* content,
                                    int32_t contentLength, MivsecBuffer* sealed);
typedef int32_t (*TQornGCAUnsealData)(const char* password, const uint8_t* cert, MivsecBuffer* pvk,
                                      const uint8_t* sealed, int32_t sealedLength, MivsecBuffer* content,
                                      MivsecBuffer* senderCert, MivsecBuffer* signature);
// Writes the Base64 text and a zero byte into encoded->data (allocated by the
// caller at 3 * plainLength + 4 bytes) and sets encoded->length to the
// text's length plus one.
typedef int32_t (*TQornBase64Encode)(const uint8_t* plain, int32_t plainLength, MivsecBuffer* encoded);
// Writes the decoded bytes into decoded->data (allocated by the caller at
// encodedLength bytes) and sets decoded->length to their number.
typedef int32_t (*TQornBase64Decode)(const uint8_t* encoded, int32_t encodedLength, MivsecBuffer* decoded);

#ifdef __cplusplus
}
#endif
