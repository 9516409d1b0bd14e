/*
 * Ties OpenSSL pointer types to their free functions at compile time, so that a handle frees its
 * object when it goes out of scope and passes ownership on only by a move.
 */
#pragma once
// Owning handles of OpenSSL objects, released with their own free routine.
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <memory>

// The free function is a template argument, so the deleter carries no state. BIO_free_all releases
// a whole chain: a BIO pushed onto another must not keep a handle of its own.
template <typename T, void (*Free)(T*)> struct OpenSSLDeleter {
    void operator()(T* p) const { Free(p); }
};
using X509Ptr = std::unique_ptr<X509, OpenSSLDeleter<X509, X509_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, OpenSSLDeleter<EVP_PKEY, EVP_PKEY_free>>;
using BioPtr = std::unique_ptr<BIO, OpenSSLDeleter<BIO, BIO_free_all>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, OpenSSLDeleter<CMS_ContentInfo, CMS_ContentInfo_free>>;
using X509StorePtr = std::unique_ptr<X509_STORE, OpenSSLDeleter<X509_STORE, X509_STORE_free>>;
using Pkcs7Ptr = std::unique_ptr<PKCS7, OpenSSLDeleter<PKCS7, PKCS7_free>>;
using Pkcs12Ptr = std::unique_ptr<PKCS12, OpenSSLDeleter<PKCS12, PKCS12_free>>;
using KeyContextPtr = std::unique_ptr<EVP_PKEY_CTX, OpenSSLDeleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
