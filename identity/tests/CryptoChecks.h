#pragma once
// OpenSSL checks of what the stand-ins make, apart from the tests (OpenSSL's
// names clash with the user interface's).
#include "tools/taxserver/TestCertificates.h"

#include <optional>
#include <string>

// The Base64 SHA-256 signature over the text holds for the certificate's key.
bool SignatureHolds(const std::filesystem::path& certificatePem, const std::string& text,
                    const std::string& signatureBase64);
// The content of a Base64 CMS envelope opened with the identity's key; empty
// when it does not open.
std::optional<std::string> OpenEnvelope(const TSigningIdentity& recipient, const std::string& base64);
// The content of Base64 CMS signed data that verifies against the CA; empty
// when it does not verify.
std::optional<std::string> VerifiedContent(const std::string& signedBase64, const std::filesystem::path& caFile);
// The content of Base64 CMS signed data whose signature holds for the one
// signer certificate it carries, whatever issued that, with the signer's
// subject ("/C=TW/CN=..."); empty when it does not hold.
std::optional<std::string> ContentSignedByCarriedSigner(const std::string& signedBase64, std::string& signerSubject);
