#include "helpers/md5.h"

#include "helpers/Exception.h"

// The digest routines of the crypto library, not its EVP interface: the
// first EVP digest loads the library's providers and configuration, which is
// more than half of the data module's first start, and MD5 needs none of it.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

TMD5Digest MD5String(std::string_view text) {
    static_assert(std::tuple_size_v<TMD5Digest> == MD5_DIGEST_LENGTH);
    TMD5Digest digest{};
    MD5_CTX context;
    if (MD5_Init(&context) != 1 || MD5_Update(&context, text.data(), text.size()) != 1 ||
        MD5_Final(digest.data(), &context) != 1)
        throw Exception("MD5 is not available");
    return digest;
}

TMD5Digest MD5Stream(std::string_view stream) {
    return MD5String(stream);
}
