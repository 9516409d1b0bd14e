/*
 * Sets a libcurl handle's TLS checks and connection limits before a request is made. AddExtraCA
 * runs later, when libcurl prepares the TLS context of a connection, so a bad CA file shows up as
 * a failed transfer and not here.
 */
#include "exchange/CurlTls.h"

#include <openssl/ssl.h>

namespace {

// Adds the extra CA file to the store libcurl filled with the system's
// certificates.
CURLcode AddExtraCA(CURL*, void* sslContext, void* user) {
    const auto* file = static_cast<const std::string*>(user);
    if (SSL_CTX_load_verify_locations(static_cast<SSL_CTX*>(sslContext), file->c_str(), nullptr) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

} // namespace

void SetVerification(CURL* h, const std::string& extraCA) {
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    if (!extraCA.empty()) {
        curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, AddExtraCA);
        // libcurl keeps this pointer, not a copy; a temporary string would be gone when AddExtraCA
        // reads it.
        curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, &extraCA);
    }
}

void SetConnectionPolicy(CURL* h, const char* protocols, const std::string* proxy) {
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    if (proxy)
        curl_easy_setopt(h, CURLOPT_PROXY, proxy->c_str());
}
