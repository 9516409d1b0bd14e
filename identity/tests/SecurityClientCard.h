#pragma once
// The built security-client module registered in the test's registry, with
// the card its operations find: a SoftHSM2 token or the fake PKCS#11 module
// in the one reader that holds a card. No OpenSSL names here, so that the
// front-end tests can include the program's user interface beside it.
#include "tools/taxserver/TestCertificates.h"

#include <filesystem>
#include <memory>
#include <string>

// A citizen card's certificate: C=TW, CN=name, the holder ID in the subject
// directory attributes (2.16.886.1.100.2.51), valid until the date.
TIdentityShape CitizenCardShape(const std::string& name, const std::string& holderId, const std::string& notAfter);

class TSecurityClientCard {
public:
    explicit TSecurityClientCard(const std::filesystem::path& folder);
    ~TSecurityClientCard();
    TSecurityClientCard(const TSecurityClientCard&) = delete;
    TSecurityClientCard& operator=(const TSecurityClientCard&) = delete;

    static bool SoftHsmInstalled();
    // A token holding the identity's certificate and key with the PIN.
    void InsertSoftHsmCard(const TSigningIdentity& identity, const std::string& pin);
    // The fake module's card in "Reader A", scripted by the text.
    void InsertFakeCard(const std::string& script);

private:
    struct TState;
    std::unique_ptr<TState> state_;
};
