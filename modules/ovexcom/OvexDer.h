#pragma once
// The DER forms the e-tax module's units read and write through OpenSSL.
#include "helpers/OpenSSLHandles.h"

#include <openssl/x509.h>

#include <string>
#include <string_view>

// nullptr for bytes that are no certificate.
inline X509Ptr ParseCertificate(std::string_view der) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    return X509Ptr(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
}

// The DER of an OpenSSL object; empty when it cannot be encoded.
template <typename T, int (*Encode)(const T*, unsigned char**)> std::string DerOf(const T* object) {
    unsigned char* out = nullptr;
    const int length = Encode(object, &out);
    if (length <= 0)
        return {};
    std::string der(reinterpret_cast<char*>(out), static_cast<size_t>(length));
    OPENSSL_free(out);
    return der;
}
