/*
 * Tests the two lower layers of the token road: the status codes of ByteBuffer, and the SignedData
 * built around a signature that a token would make. A software key stands in for the token, and
 * VerifiedContent checks the finished message against the test authority's file. One signer that
 * refuses shows how its code reaches the caller.
 */
#include "modules/rusktax/ByteBuffer.h"
#include "modules/rusktax/TokenSignedData.h"

#include "helpers/Base64.h"
#include "helpers/FileIO.h"
#include "helpers/OpenSSLHandles.h"
#include "platform/tests/TestEnvironment.h"
#include "tools/taxserver/SealCheck.h"

#include <openssl/pem.h>

#include <gtest/gtest.h>

namespace {

TEST(ByteBufferTest, StatusesOfEachOperation) {
    ByteBuffer buffer;
    // A null pointer is an error only when octets are expected from it: with length 0 it is
    // accepted and leaves the buffer empty.
    EXPECT_EQ(buffer.SetBytes(nullptr, 3), ByteBufferBadArgument);
    EXPECT_EQ(buffer.SetBytes("abc", -1), ByteBufferBadArgument);
    EXPECT_EQ(buffer.SetBytes(nullptr, 0), ByteBufferOk);
    ByteBuffer text;
    EXPECT_EQ(buffer.EncodeBase64(text), ByteBufferNothingToEncode);
    // The buffer that was asked to encode keeps the status, so it can be read after the call as
    // well as from the result.
    EXPECT_EQ(buffer.Status(), ByteBufferNothingToEncode);

    ASSERT_EQ(buffer.SetBytes("abc", 3), ByteBufferOk);
    ASSERT_EQ(buffer.EncodeBase64(text), ByteBufferOk);
    EXPECT_EQ(text.View(), "YWJj");
    // 48 octets make exactly one full line of 64 characters, which gets its CR LF even with
    // nothing after it: 66 in all. The 4 characters of "abc" stay without one.
    ASSERT_EQ(buffer.SetBytes(std::string(48, 'x').data(), 48), ByteBufferOk);
    ASSERT_EQ(buffer.EncodeBase64(text), ByteBufferOk);
    EXPECT_EQ(text.Length(), 66u);
    EXPECT_EQ(text.View().substr(64), "\r\n");

    TemporaryFolder folder;
    WriteFileAtomically((folder / "empty").string(), "");
    // The length is given because the data contains zero octets, at which a plain C string would
    // end.
    WriteFileAtomically((folder / "cert.cer").string(), std::string("\x30\x82\x00\x01\x00", 5));
    EXPECT_EQ(buffer.ReadFile(folder / "missing"), ByteBufferFileError);
    // An empty file and a folder count as file errors like a missing file, whereas an empty path
    // is a bad argument.
    EXPECT_EQ(buffer.ReadFile(folder / "empty"), ByteBufferFileError);
    EXPECT_EQ(buffer.ReadFile(folder.path()), ByteBufferFileError);
    EXPECT_EQ(buffer.ReadFile(""), ByteBufferBadArgument);
    ASSERT_EQ(buffer.ReadFile(folder / "cert.cer"), ByteBufferOk);
    EXPECT_EQ(buffer.View(), std::string("\x30\x82\x00\x01\x00", 5));
    buffer.Clear();
    EXPECT_EQ(buffer.Length(), 0u);
}

TEST(TokenSignedDataTest, MessageAroundTheSignatureVerifies) {
    TemporaryFolder folder;
    TTestCertificates ca = MakeTestCertificates(folder / "ca");
    TIdentityShape versionOne;
    versionOne.version = 1;
    versionOne.notAfter = "20510630120000Z";
    versionOne.rsaBits = 1024;
    // The modulus length is the key size in octets plus the leading zero: 2048 / 8 + 1 = 257 for
    // the default shape and 1024 / 8 + 1 = 129 for the old card.
    struct Case {
        const char* stem;
        TIdentityShape shape;
        size_t modulusOctets;
    } cases[] = {{"token", {}, 257}, {"old-card", versionOne, 129}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        TSigningIdentity holder = IssueShapedIdentity(ca, folder / "ids", c.stem, "A123456789", "x", c.shape);
        ByteBuffer certificate;
        ASSERT_EQ(certificate.ReadFile(holder.certificateDer), ByteBufferOk);
        const std::optional<std::string> modulus = CertificateModulus(certificate);
        ASSERT_TRUE(modulus);
        EXPECT_EQ(modulus->size(), c.modulusOctets);
        // The top bit of an RSA modulus of full length is set, so DER needs this zero octet to
        // keep the INTEGER positive.
        EXPECT_EQ((*modulus)[0], '\0');

        BioPtr in(BIO_new_file(holder.keyPem.c_str(), "r"));
        KeyPtr key(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr));
        const ByteBuffer content("the Base64 text of the archive");
        std::string signedDigest;
        const TDigestInfoSigner token = [&](std::string_view digestInfo) {
            // A SHA-1 DigestInfo is 15 octets of fixed header followed by the 20 of the digest.
            // Cutting off the header leaves what the token was really asked to sign, for
            // comparison with TokenContentDigest.
            signedDigest = digestInfo.substr(15);
            return KeyDigestInfoSigner(key.get())(digestInfo);
        };
        std::optional<ByteBuffer> message = BuildTokenSignedData(certificate, content, token);
        ASSERT_TRUE(message);
        EXPECT_EQ(signedDigest, TokenContentDigest(content));
        EXPECT_EQ(TokenContentDigest(ByteBuffer("abc")),
                  std::string("\xA9\x99\x3E\x36\x47\x06\x81\x6A\xBA\x3E\x25\x71\x78\x50\xC2\x6C\x9C\xD0\xD8\x9D", 20));
        std::string problem;
        EXPECT_EQ(VerifiedContent(Base64Encode(message->View()), ca.caFile, problem), content.View()) << problem;
    }
    uint32_t code = 0;
    // This signer returns a code other than 0 and no signature. The builder must then give no
    // message and pass 1154 on unchanged through its last argument.
    const TDigestInfoSigner refusing = [](std::string_view) { return TDigestSignature{1154, {}}; };
    ByteBuffer certificate;
    TSigningIdentity holder = IssueSigningIdentity(ca, folder / "ids", "refused", "A123456789", "x");
    ASSERT_EQ(certificate.ReadFile(holder.certificateDer), ByteBufferOk);
    EXPECT_FALSE(BuildTokenSignedData(certificate, ByteBuffer("x"), refusing, &code));
    EXPECT_EQ(code, 1154u);
    EXPECT_FALSE(CertificateModulus(ByteBuffer("junk")));
}

} // namespace
