/*
 * Gives tests a PKCS#11 token in software, set up with the softhsm2-util command and filled
 * through the module itself. Looking up a slot or storing an object opens a short TSession, which
 * loads and initialises the module, finds the slot by token label, logs in if needed and undoes it
 * all at the end. Nothing stays initialised between calls, so the code being tested can start the
 * module itself. The configuration variable has to be set before either the command or the module
 * runs, which the constructor sees to.
 */
#pragma once
// A SoftHSM2 token of its own for a test: a configuration and a token
// folder under the given folder, SOFTHSM2_CONF pointing at it while the
// object lives, and objects written through PKCS#11 as a card maker's tool
// would (certificates with CKA_SUBJECT and CKA_ID, RSA key pairs).
#include "helpers/OpenSSLHandles.h"
#include "platform/Pkcs11Library.h"
#include "platform/tests/TestEnvironment.h"

#include <openssl/core_names.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// Tries two usual install places and returns an empty path when neither exists, which tests use to
// skip themselves.
inline std::filesystem::path SoftHsmModule() {
    for (const char* path : {"/usr/lib/softhsm/libsofthsm2.so", "/usr/lib/x86_64-linux-gnu/softhsm/libsofthsm2.so"})
        if (std::filesystem::exists(path))
            return path;
    return {};
}

class TSoftHsmToken {
public:
    // The variable is set in the initialiser list, and the body then makes the folder and the
    // configuration before InitToken runs the command that reads them.
    TSoftHsmToken(const std::filesystem::path& folder, std::string label, std::string pin = "123456")
        : conf_("SOFTHSM2_CONF", (folder / "softhsm2.conf").string()), label_(std::move(label)),
          pin_(std::move(pin)) {
        std::filesystem::create_directories(folder / "tokens");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before softhsm2-util opens it.
        std::ofstream(folder / "softhsm2.conf") << "directories.tokendir = " << (folder / "tokens").string()
                                                << "\nobjectstore.backend = file\nlog.level = ERROR\n";
        InitToken(label_);
    }

    // Another token beside the first, with the same PIN.
    void InitToken(const std::string& label) {
        // --free picks a slot that is not initialised yet, so a further token does not replace an
        // earlier one. The label stands in single quotes for the shell and must not contain one.
        const std::string command = "softhsm2-util --init-token --free --label '" + label + "' --pin " + pin_ +
                                    " --so-pin 87654321 >/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }

    const std::string& Pin() const { return pin_; }

    // The slot ID of the token with the label (SoftHSM2 gives fresh IDs).
    CK_SLOT_ID Slot(const std::string& label = {}) const {
        // Token labels can be read without logging in. If no token has the label, the result is 0,
        // the slot's initial value.
        TSession session(*this, label.empty() ? label_ : label, false);
        return session.slot;
    }

    void AddCertificate(const std::string& der, const std::string& id, const std::string& label,
                        const std::string& tokenLabel = {}) {
        X509Ptr cert = Parse(der);
        ASSERT_TRUE(cert);
        unsigned char* subject = nullptr;
        const int subjectSize = i2d_X509_NAME(X509_get_subject_name(cert.get()), &subject);
        CK_OBJECT_CLASS klass = CKO_CERTIFICATE;
        CK_CERTIFICATE_TYPE type = CKC_X_509;
        CK_BBOOL yes = CK_TRUE;
        // Attributes hold plain non-const pointers, so the const arguments are copied into locals
        // that live until Create is done.
        std::string value = der, idBytes = id, labelBytes = label;
        std::vector<CK_ATTRIBUTE> t = {
            {CKA_CLASS, &klass, sizeof klass},
            {CKA_CERTIFICATE_TYPE, &type, sizeof type},
            {CKA_TOKEN, &yes, sizeof yes},
            {CKA_VALUE, value.data(), value.size()},
            {CKA_SUBJECT, subject, static_cast<CK_ULONG>(subjectSize)},
            {CKA_ID, idBytes.data(), idBytes.size()},
            {CKA_LABEL, labelBytes.data(), labelBytes.size()},
        };
        Create(t, tokenLabel);
        // The subject buffer was allocated by i2d_X509_NAME and the attribute list points into it,
        // so it is freed only after Create.
        OPENSSL_free(subject);
    }

    // The RSA key pair: a private key (sign, decrypt) and a public key, both with the ID.
    void AddKeyPair(EVP_PKEY* key, const std::string& id, const std::string& label,
                    const std::string& tokenLabel = {}) {
        // Filled in the order of the names below, and the templates rely on it: 0 and 1 are
        // modulus and public exponent, 2 the private exponent, 3 and 4 the primes, 5 to 7 the CRT
        // values.
        std::vector<std::string> parts;
        for (const char* name : {OSSL_PKEY_PARAM_RSA_N, OSSL_PKEY_PARAM_RSA_E, OSSL_PKEY_PARAM_RSA_D,
                                 OSSL_PKEY_PARAM_RSA_FACTOR1, OSSL_PKEY_PARAM_RSA_FACTOR2,
                                 OSSL_PKEY_PARAM_RSA_EXPONENT1, OSSL_PKEY_PARAM_RSA_EXPONENT2,
                                 OSSL_PKEY_PARAM_RSA_COEFFICIENT1}) {
            BIGNUM* bn = nullptr;
            ASSERT_EQ(EVP_PKEY_get_bn_param(key, name, &bn), 1) << name;
            // PKCS#11 takes big numbers as big-endian bytes, which BN_bn2bin writes without
            // leading zeros: 65537 becomes the three bytes 01 00 01.
            std::string bytes(static_cast<size_t>(BN_num_bytes(bn)), '\0');
            BN_bn2bin(bn, reinterpret_cast<unsigned char*>(bytes.data()));
            BN_free(bn);
            parts.push_back(bytes);
        }
        CK_OBJECT_CLASS privateClass = CKO_PRIVATE_KEY, publicClass = CKO_PUBLIC_KEY;
        CK_KEY_TYPE rsa = CKK_RSA;
        CK_BBOOL yes = CK_TRUE;
        std::string idBytes = id, labelBytes = label;
        // Takes the string by reference because the attribute points into it; a copy would be gone
        // when the lambda returns.
        auto attr = [](CK_ATTRIBUTE_TYPE type, std::string& bytes) {
            return CK_ATTRIBUTE{type, bytes.data(), bytes.size()};
        };
        // CKA_PRIVATE hides the key from sessions without a login, so users of the token need the
        // PIN to reach it.
        std::vector<CK_ATTRIBUTE> privateKey = {
            {CKA_CLASS, &privateClass, sizeof privateClass}, {CKA_KEY_TYPE, &rsa, sizeof rsa},
            {CKA_TOKEN, &yes, sizeof yes}, {CKA_PRIVATE, &yes, sizeof yes}, {CKA_SIGN, &yes, sizeof yes},
            {CKA_DECRYPT, &yes, sizeof yes}, attr(CKA_ID, idBytes), attr(CKA_LABEL, labelBytes),
            attr(CKA_MODULUS, parts[0]), attr(CKA_PUBLIC_EXPONENT, parts[1]), attr(CKA_PRIVATE_EXPONENT, parts[2]),
            attr(CKA_PRIME_1, parts[3]), attr(CKA_PRIME_2, parts[4]), attr(CKA_EXPONENT_1, parts[5]),
            attr(CKA_EXPONENT_2, parts[6]), attr(CKA_COEFFICIENT, parts[7])};
        std::vector<CK_ATTRIBUTE> publicKey = {
            {CKA_CLASS, &publicClass, sizeof publicClass}, {CKA_KEY_TYPE, &rsa, sizeof rsa},
            {CKA_TOKEN, &yes, sizeof yes}, {CKA_VERIFY, &yes, sizeof yes}, attr(CKA_ID, idBytes),
            attr(CKA_LABEL, labelBytes), attr(CKA_MODULUS, parts[0]), attr(CKA_PUBLIC_EXPONENT, parts[1])};
        Create(privateKey, tokenLabel);
        Create(publicKey, tokenLabel);
    }

private:
    // Declared first, so the variable is set before the other members exist and restored after
    // they are gone.
    ScopedEnvironment conf_;
    std::string label_;
    std::string pin_;

    static X509Ptr Parse(const std::string& der) {
        const auto* p = reinterpret_cast<const unsigned char*>(der.data());
        return X509Ptr(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
    }

    // One use of the module from loading to C_Finalize. If loading fails, p11 stays null, and both
    // the destructor and Create check for that.
    struct TSession {
        TPkcs11Library library;
        CK_FUNCTION_LIST* p11 = nullptr;
        CK_SLOT_ID slot = 0;
        CK_SESSION_HANDLE handle = CK_INVALID_HANDLE;

        TSession(const TSoftHsmToken& token, const std::string& label, bool login) {
            EXPECT_EQ(library.Load(SoftHsmModule()), CKR_OK) << library.LastError();
            p11 = library.Functions();
            if (!p11)
                return;
            EXPECT_EQ(p11->C_Initialize(nullptr), CKR_OK);
            CK_SLOT_ID slots[16];
            // Goes in as the room in slots and comes back as the number filled in. With more than
            // 16 slots the call returns an error, which the check reports.
            CK_ULONG count = 16;
            EXPECT_EQ(p11->C_GetSlotList(CK_TRUE, slots, &count), CKR_OK);
            for (CK_ULONG i = 0; i < count; ++i) {
                CK_TOKEN_INFO info;
                // PKCS#11 pads the label with blanks to a fixed width and does not terminate it,
                // so it is converted before the comparison.
                if (p11->C_GetTokenInfo(slots[i], &info) == CKR_OK && Pkcs11Text(info.label) == label)
                    slot = slots[i];
            }
            // Without a login handle stays invalid, which tells the destructor that there is no
            // session to close.
            if (!login)
                return;
            // Storing token objects needs a read-write session.
            EXPECT_EQ(p11->C_OpenSession(slot, CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &handle), CKR_OK);
            std::string pin = token.pin_;
            EXPECT_EQ(p11->C_Login(handle, CKU_USER, reinterpret_cast<CK_UTF8CHAR*>(pin.data()), pin.size()), CKR_OK);
        }
        ~TSession() {
            if (!p11)
                return;
            if (handle != CK_INVALID_HANDLE) {
                p11->C_Logout(handle);
                p11->C_CloseSession(handle);
            }
            // Without this the next TSession would find the module already initialised and its
            // C_Initialize would not return CKR_OK. The library member is destroyed after this
            // body, so the function table is still valid here.
            p11->C_Finalize(nullptr);
        }
    };

    void Create(std::vector<CK_ATTRIBUTE>& attributes, const std::string& tokenLabel) {
        TSession session(*this, tokenLabel.empty() ? label_ : tokenLabel, true);
        CK_OBJECT_HANDLE object = CK_INVALID_HANDLE;
        // The session comes without functions if the module did not load; leaving here avoids a
        // call through a null pointer.
        ASSERT_TRUE(session.p11);
        EXPECT_EQ(session.p11->C_CreateObject(session.handle, attributes.data(), attributes.size(), &object), CKR_OK);
    }
};
