#include "helpers/md5.h"

#include "helpers/Exception.h"

#include <openssl/evp.h>

TMD5Digest MD5String(std::string_view text) {
    TMD5Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_md5(), nullptr) != 1 ||
        length != digest.size())
        throw Exception("MD5 is not available");
    return digest;
}

TMD5Digest MD5Stream(std::string_view stream) {
    return MD5String(stream);
}
