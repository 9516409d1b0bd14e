/*
 * Makes signed PKCS#7 messages from a certificate, a content and a signer callback, then checks
 * them from several sides. The signer works either with a key in a SoftHSM token, asking for its
 * PIN through a prompt, or directly with a key read from a PEM file. A finished message is
 * compared with the expected byte form and then given to the openssl command, to VerifiedContent
 * and, in the token test, to VerifySignedMessage. Failures are expected as codes in the result,
 * not as exceptions.
 */
#include "platform/SignedMessage.h"

#include "helpers/Base64.h"
#include "helpers/FileIO.h"
#include "platform/CertStore.h"
#include "platform/tests/SoftHsmToken.h"
#include "platform/tests/TestEnvironment.h"
#include "tools/taxserver/SealCheck.h"

#include <openssl/pem.h>

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

// No passphrase or callback is passed, and OpenSSL would then ask on the terminal for an encrypted
// key, so the PEM file has to be unencrypted.
KeyPtr ReadPemKey(const std::filesystem::path& path) {
    BioPtr in(BIO_new_file(path.c_str(), "r"));
    return KeyPtr(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr));
}

// d2i_PKCS7 moves the pointer it is given, hence the local p. Bytes that do not parse give a null
// pointer, which the caller has to check.
Pkcs7Ptr ParseMessage(const std::string& der) {
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    return Pkcs7Ptr(d2i_PKCS7(nullptr, &p, static_cast<long>(der.size())));
}

// Needs a signed message with at least one certificate, which ExpectMessageForm asserts before
// calling. As der starts out null, i2d_X509 allocates the buffer itself, and it must be released
// with OPENSSL_free.
std::string CertificateInMessage(PKCS7* p7) {
    unsigned char* der = nullptr;
    const int size = i2d_X509(sk_X509_value(p7->d.sign->cert, 0), &der);
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(size));
    OPENSSL_free(der);
    return bytes;
}

// The byte form every road's message has.
void ExpectMessageForm(const std::string& der, const std::string& certificateDer) {
    // The explicit length keeps the final zero byte, which a plain C string would lose: 2 bytes of
    // tag and length plus 9 of content make 11. The next pattern likewise has 2 + 13 = 15.
    const std::string sha1WithNull("\x30\x09\x06\x05\x2B\x0E\x03\x02\x1A\x05\x00", 11);
    EXPECT_NE(der.find(sha1WithNull), std::string::npos);
    const std::string rsaWithNull("\x30\x0D\x06\x09\x2A\x86\x48\x86\xF7\x0D\x01\x01\x01\x05\x00", 15);
    EXPECT_NE(der.find(rsaWithNull), std::string::npos);
    EXPECT_NE(der.find(certificateDer), std::string::npos);
    Pkcs7Ptr p7 = ParseMessage(der);
    // A fatal assertion leaves only this helper; the calling test goes on with its next line.
    ASSERT_TRUE(p7);
    ASSERT_TRUE(PKCS7_type_is_signed(p7.get()));
    EXPECT_EQ(ASN1_INTEGER_get(p7->d.sign->version), 1);
    EXPECT_EQ(p7->d.sign->crl, nullptr);
    ASSERT_EQ(sk_X509_num(p7->d.sign->cert), 1);
    EXPECT_EQ(CertificateInMessage(p7.get()), certificateDer);
    STACK_OF(PKCS7_SIGNER_INFO)* signers = PKCS7_get_signer_info(p7.get());
    ASSERT_EQ(sk_PKCS7_SIGNER_INFO_num(signers), 1);
    PKCS7_SIGNER_INFO* signer = sk_PKCS7_SIGNER_INFO_value(signers, 0);
    EXPECT_EQ(ASN1_INTEGER_get(signer->version), 1);
    // Without authenticated attributes the signature covers the digest of the content directly,
    // not a digest of attributes.
    EXPECT_EQ(signer->auth_attr, nullptr);
    EXPECT_EQ(signer->unauth_attr, nullptr);
    // The content must travel inside the message, as OpensslVerify hands the command no separate
    // content file.
    EXPECT_FALSE(PKCS7_is_detached(p7.get()));
}

std::string OpensslVerify(const TemporaryFolder& folder, const std::string& der) {
    WriteFileAtomically((folder / "message.p7").string(), der);
    // -binary keeps the content free of line-end conversion, and -noverify leaves out the check of
    // the signer's certificate chain. Only the signature is tested here; the tests pass the CA
    // file to VerifiedContent instead.
    const std::string command = "openssl cms -verify -binary -noverify -inform DER -in " + (folder / "message.p7").string() +
                                " -out " + (folder / "content.bin").string() + " 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return "<not verified>";
    return ReadFileBytes((folder / "content.bin").string());
}

// folder is declared before ca because the certificates are made inside it.
class SignedMessageTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    TTestCertificates ca = MakeTestCertificates(folder / "ca");

    TSigningIdentity Issue(const std::string& stem, const TIdentityShape& shape = {}) {
        return IssueShapedIdentity(ca, folder / "ids", stem, "A123456789", "secret", shape);
    }
};

TEST_F(SignedMessageTest, TokenSignatureMakesAMessageThatVerifies) {
    if (SoftHsmModule().empty())
        GTEST_SKIP() << "SoftHSM2 is not installed";
    TSigningIdentity holder = Issue("holder");
    const std::string certificate = ReadFileBytes(holder.certificateDer.string());
    TSoftHsmToken token(folder / "hsm", "ZvrWin token");
    KeyPtr key = ReadPemKey(holder.keyPem);
    // Key and certificate get the same ID, and the entry's token reference below uses that ID to
    // name the key.
    token.AddKeyPair(key.get(), "\x01\x02", "holder");
    token.AddCertificate(certificate, "\x01\x02", "holder");

    TCertEntry entry = *MakeCertEntry(certificate);
    entry.key = TKeyReference::Token(SoftHsmModule(), token.Slot(), "\x01\x02");
    // Stands in for the user at the PIN dialog and checks that a token PIN is what is being asked
    // for.
    const TPassphrasePrompt pin = [&](const TPassphraseRequest& request) {
        EXPECT_EQ(request.kind, TPassphraseKind::TokenPin);
        return std::optional<TSecretText>(TSecretText(token.Pin()));
    };
    // The s suffix makes a std::string of the full length; as a C string the content would end
    // before its zero byte.
    const std::string content = "報稅資料 archive bytes \x00\x01"s;
    TSignedMessage message = MakeSignedMessage(certificate, content, EntryDigestInfoSigner(entry, pin));
    ASSERT_EQ(message.code, 0u);

    ExpectMessageForm(message.der, certificate);
    EXPECT_EQ(OpensslVerify(folder, message.der), content);
    std::string problem;
    EXPECT_EQ(VerifiedContent(Base64Encode(message.der), ca.caFile, problem), content) << problem;
    TVerifiedMessage verified = VerifySignedMessage(message.der);
    EXPECT_TRUE(verified.verified) << verified.problem;
    EXPECT_EQ(verified.content, content);
    EXPECT_EQ(verified.certificateDer, certificate);

    const TPassphrasePrompt wrongPin = [](const TPassphraseRequest&) {
        return std::optional<TSecretText>(TSecretText("000000"));
    };
    // A wrong PIN and a cancelled prompt, shown by an empty optional, must give different codes so
    // that callers can tell them apart.
    EXPECT_EQ(MakeSignedMessage(certificate, content, EntryDigestInfoSigner(entry, wrongPin)).code,
              CertStoreWrongPassphrase);
    const TPassphrasePrompt cancel = [](const TPassphraseRequest&) { return std::optional<TSecretText>(); };
    EXPECT_EQ(MakeSignedMessage(certificate, content, EntryDigestInfoSigner(entry, cancel)).code, CertStoreCancelled);
}

TEST_F(SignedMessageTest, VersionOneAndLateCertificatesSign) {
    TIdentityShape versionOne;
    versionOne.version = 1;
    TIdentityShape late;
    // X.509 writes dates from 2050 on as GeneralizedTime with a four-digit year instead of
    // UTCTime, so this certificate takes the other date form.
    late.notAfter = "20510101000000Z";
    for (const auto& [stem, shape] : {std::pair{"v1", versionOne}, std::pair{"late", late}}) {
        SCOPED_TRACE(stem);
        TSigningIdentity holder = Issue(stem, shape);
        const std::string certificate = ReadFileBytes(holder.certificateDer.string());
        KeyPtr key = ReadPemKey(holder.keyPem);
        // Signs with the key in memory, so this test also runs where SoftHSM2 is missing.
        TSignedMessage message = MakeSignedMessage(certificate, "CREATE", KeyDigestInfoSigner(key.get()));
        ASSERT_EQ(message.code, 0u);
        ExpectMessageForm(message.der, certificate);
        EXPECT_EQ(OpensslVerify(folder, message.der), "CREATE");
        std::string problem;
        EXPECT_EQ(VerifiedContent(Base64Encode(message.der), ca.caFile, problem), "CREATE") << problem;
    }
}

TEST_F(SignedMessageTest, FailuresAreReported) {
    TSigningIdentity holder = Issue("holder");
    const std::string certificate = ReadFileBytes(holder.certificateDer.string());
    const TDigestInfoSigner refusing = [](std::string_view digestInfo) {
        // The signer gets a complete DigestInfo, not a bare hash: a 15-byte prefix and the 20-byte
        // SHA-1 digest make 35 bytes.
        EXPECT_EQ(digestInfo.size(), 35u);
        EXPECT_EQ(digestInfo.substr(0, 15), Sha1DigestInfoPrefix);
        return TDigestSignature{0x63C2, {}};
    };
    // The signer's own code must come back unchanged in the result.
    EXPECT_EQ(MakeSignedMessage(certificate, "x", refusing).code, 0x63C2u);
    KeyPtr key = ReadPemKey(holder.keyPem);
    EXPECT_EQ(MakeSignedMessage("not a certificate", "x", KeyDigestInfoSigner(key.get())).code, SignedMessageFailed);

    TSignedMessage message = MakeSignedMessage(certificate, "content", KeyDigestInfoSigner(key.get()));
    ASSERT_EQ(message.code, 0u);
    std::string tampered = message.der;
    // Flipping one bit keeps all lengths intact, so the message still parses and has to be refused
    // by the signature check; "junk" covers input that does not parse.
    tampered[tampered.size() - 5] ^= 0x01; // inside the signature
    EXPECT_FALSE(VerifySignedMessage(tampered).verified);
    EXPECT_FALSE(VerifySignedMessage("junk").verified);
}

} // namespace
