/*
 * Signs content with a key on a card or in the user's certificate store and checks both the
 * messages and the result codes. An identity from the test CA is put into a SoftHSM token, the
 * fake PKCS#11 module or a key container; the content is then put, MakeSignedData is called with
 * the PIN or passphrase, and the message is read back through the getters. What comes back is
 * compared with the content by verifiers outside the object. Tests that need SoftHSM2 skip
 * themselves without it, while the fake card and the store key do not depend on it.
 */
#include "modules/securityclient/tests/SecurityClientModuleTest.h"

#include "modules/securityclient/SignedData.h"

#include "helpers/Base64.h"
#include "helpers/FileIO.h"
#include "helpers/TextEncodings.h"
#include "platform/CertStore.h"
#include "platform/SignedMessage.h"
#include "platform/tests/SoftHsmToken.h"
#include "tools/taxserver/SealCheck.h"

#include <openssl/pem.h>

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Gives the tests one signing identity, taken from the cache of the base class so that its key is
// generated once per process, and a reader for the finished message.
class SignedDataTest : public SecurityClientCardTest {
protected:
    TSigningIdentity signing = Issue("sign");

    // Hides the base class's overload, hence the qualified call. One identity serves as both
    // certificate and key, so the two match; the caller holds the returned token while it signs.
    std::unique_ptr<TSoftHsmToken> InsertCard(const TSigningIdentity& identity) {
        return SecurityClientCardTest::InsertCard({{"SIGN", &identity, &identity}});
    }

    // The message of signedDataB64: the DER it encodes, checked against SignedData.
    std::string Message(ISignedData& signedData) {
        std::u16string base64;
        signedData.get_signedDataB64(base64);
        std::vector<uint8_t> der;
        signedData.get_SignedData(der);
        // The text is broken into lines by CR LF, so the decoding has to tolerate them. A failed
        // decoding is recorded and gives an empty message, and the caller's comparison then fails
        // too.
        const std::optional<std::string> decoded = Base64DecodeLenient(Utf16ToUtf8(base64));
        EXPECT_TRUE(decoded);
        EXPECT_EQ(Bytes(decoded.value_or("")), der);
        return decoded.value_or("");
    }

};

TEST_F(SignedDataTest, CardSignsTextAndBytesThatVerify) {
    if (SoftHsmModule().empty())
        GTEST_SKIP() << "SoftHSM2 is not installed";
    auto card = InsertCard(signing);
    struct Case {
        std::string name;
        std::function<void(ISignedData&)> put;
        std::string content;
    };
    const std::string text = "申報 105 年度綜合所得稅";
    // The length is given because the first byte is zero: built from the literal alone, the string
    // would be empty.
    const std::string bytes("\x00\x01\xFE\xFF", 4);
    // Text is put as UTF-16 but is expected in the message as UTF-8; bytes are expected unchanged.
    for (const Case& c : {Case{"text", [&](ISignedData& s) { s.put_content(Utf8ToUtf16Replacing(text)); }, text},
                          Case{"bytes", [&](ISignedData& s) { s.put_content(Bytes(bytes)); }, bytes}}) {
        SCOPED_TRACE(c.name);
        ComPtr<ISignedData> signedData = Create<ISignedData>(SignedDataProgID);
        ASSERT_TRUE(signedData);
        c.put(*signedData);
        // Starts at 1, so a call that leaves the code untouched does not pass as a success.
        uint32_t code = 1;
        signedData->MakeSignedData(u"246810", code);
        ASSERT_EQ(code, 0u);
        const std::string der = Message(*signedData);
        // The openssl command runs with -noverify and so checks the signature but not the chain.
        // The check after it is given the CA file, and the last one compares the signer's
        // certificate.
        EXPECT_EQ(OpensslVerified(der), c.content);
        std::string problem;
        std::u16string base64;
        signedData->get_signedDataB64(base64);
        EXPECT_EQ(VerifiedContent(Utf16ToUtf8(base64), ca.caFile, problem), c.content) << problem;
        EXPECT_EQ(VerifySignedMessage(der).certificateDer, Der(signing));
        // Lines of 80 characters, each ending CR LF but a short last one.
        const std::string lines = Utf16ToUtf8(base64);
        // A full line takes 80 + 2 = 82 characters. With 200 characters the loop checks the lines
        // at 0 and 82 and stops at 164, as 164 + 82 is past the end; the short last line is left
        // out.
        for (size_t at = 0; at + 82 <= lines.size(); at += 82)
            EXPECT_EQ(lines.substr(at + 80, 2), "\r\n") << at;
        EXPECT_TRUE(prompts->offered.empty()); // one reader holds a card: nothing asked
    }
}

TEST_F(SignedDataTest, CardCasesOfContentPinAndChoice) {
    if (SoftHsmModule().empty())
        GTEST_SKIP() << "SoftHSM2 is not installed";
    auto card = InsertCard(signing);
    ComPtr<ISignedData> signedData = Create<ISignedData>(SignedDataProgID);
    uint32_t code = 0;

    // No content: an empty value sets none.
    signedData->put_content(std::u16string());
    signedData->MakeSignedData(u"246810", code);
    EXPECT_EQ(code, SignedDataNoContent);

    // This content outlives the refused PIN: the next call, with the right one, signs it without
    // another put_content.
    signedData->put_content(Bytes("first"));
    signedData->MakeSignedData(u"000000", code);
    EXPECT_EQ(code, 0xA0u); // CKR_PIN_INCORRECT
    std::vector<uint8_t> held;
    signedData->get_SignedData(held);
    EXPECT_TRUE(held.empty());

    // Two calls without Reset: the second signs the first message.
    signedData->MakeSignedData(u"246810", code);
    ASSERT_EQ(code, 0u);
    const std::string first = Message(*signedData);
    signedData->MakeSignedData(u"246810", code);
    ASSERT_EQ(code, 0u);
    // Here first is the DER of the first message, not the text "first": the second message carries
    // the whole first one as its content.
    EXPECT_EQ(OpensslVerified(Message(*signedData)), first);

    signedData->Reset();
    signedData->get_SignedData(held);
    EXPECT_TRUE(held.empty());
    signedData->get_content(held);
    EXPECT_TRUE(held.empty());

    // The card's certificate.
    std::vector<uint8_t> certificate;
    // Empty until ReadSignatureCert has fetched the certificate, a call that takes no PIN.
    signedData->get_SignatureCert(certificate);
    EXPECT_TRUE(certificate.empty());
    signedData->ReadSignatureCert(code);
    ASSERT_EQ(code, 0u);
    signedData->get_SignatureCert(certificate);
    EXPECT_EQ(certificate, Bytes(Der(signing)));

    // Two cards: the user is asked, and cancels.
    readers->readers.push_back({"Second reader", true});
    signedData->put_content(Bytes("again"));
    signedData->MakeSignedData(u"246810", code);
    EXPECT_EQ(code, 0x8010006Eu);
    ASSERT_EQ(prompts->offered.size(), 1u);
    EXPECT_EQ(prompts->offered[0].size(), 2u);
}

TEST_F(SignedDataTest, CardKeyOfAnotherLengthIsRefusedWithItsBox) {
    if (SoftHsmModule().empty())
        GTEST_SKIP() << "SoftHSM2 is not installed";
    TIdentityShape shape;
    shape.rsaBits = 1536;
    // The identity is a temporary that lives to the end of this statement; that is enough, since
    // the token is filled before InsertCard returns.
    auto card = InsertCard(IssueShapedIdentity(ca, root / "ids", "odd", "A123456789", "secret", shape));
    ComPtr<ISignedData> signedData = Create<ISignedData>(SignedDataProgID);
    signedData->put_content(Bytes("content"));
    uint32_t code = 0;
    signedData->MakeSignedData(u"246810", code);
    EXPECT_EQ(code, SignedDataKeyLengthUnsupported);
    EXPECT_EQ(prompts->messages, std::vector<std::string>{"Error: Fail to get fake key"});
    // Starts non-empty, so the check also fails if the getter leaves its argument alone.
    std::u16string base64 = u"x";
    signedData->get_signedDataB64(base64);
    EXPECT_TRUE(base64.empty());
}

TEST_F(SignedDataTest, FakeCardWrongPinGivesTheStatusWord) {
    // The pin line holds the right PIN and the code a wrong one gets, so 9999 gives 0x63C2 here
    // where the SoftHSM token gives CKR_PIN_INCORRECT.
    UseFakeCard("slot Reader A\npin 1234 63C2\npublic S1\ncertificate S1 " + signing.certificateDer.string() +
                "\nprivate S1 " + signing.keyPem.string() + "\n");
    // The same name as in the script's slot line.
    readers->readers = {{"Reader A", true}};
    ComPtr<ISignedData> signedData = Create<ISignedData>(SignedDataProgID);
    signedData->put_content(Bytes("content"));
    uint32_t code = 0;
    signedData->MakeSignedData(u"9999", code);
    EXPECT_EQ(code, 0x63C2u);
    signedData->MakeSignedData(u"1234", code);
    EXPECT_EQ(code, 0u);
}

TEST_F(SignedDataTest, StoreKeySignsAfterItsPassphraseAndEachFailureHasItsCode) {
    const std::string provider = StoreProvider;
    AddStoreKey(signing, "enrol", "store-pass");
    const std::vector<uint8_t> keyHash = Bytes(CertKeyIdentifier(Der(signing)));

    ComPtr<ISignedData> signedData = Create<ISignedData>(SignedDataProgID);
    struct Case {
        std::u16string provider, container;
        std::optional<std::vector<uint8_t>> keyHash;
        uint32_t code;
    };
    const std::u16string wideProvider = Utf8ToUtf16Replacing(provider);
    // One argument is spoilt per case, so the code tells which one was refused. The last case has
    // a matching key hash and fails on the container alone.
    for (const Case& c : {Case{u"", u"enrol", keyHash, SignedDataNoProviderName},
                          Case{wideProvider, u"", keyHash, SignedDataNoContainerName},
                          Case{wideProvider, u"enrol", std::nullopt, SignedDataNoStoreCertificate},
                          Case{wideProvider, u"enrol", Bytes("not a key hash"), SignedDataNoStoreCertificate},
                          Case{wideProvider, u"other", keyHash, SignedDataNoProviderContext}}) {
        uint32_t code = 0;
        signedData->InitializeCAPI(c.provider, c.container, AT_SIGNATURE, c.keyHash, code);
        EXPECT_EQ(code, c.code) << Utf16ToUtf8(c.container);
    }
    uint32_t code = 0;
    // Without a key hash no certificate is selected, and ReadSignatureCert then reports the same
    // code.
    signedData->InitializeCAPI(wideProvider, u"enrol", AT_SIGNATURE, std::nullopt, code);
    signedData->ReadSignatureCert(code);
    EXPECT_EQ(code, SignedDataNoStoreCertificate);

    signedData->InitializeCAPI(wideProvider, u"enrol", AT_SIGNATURE, keyHash, code);
    ASSERT_EQ(code, 0u);
    signedData->ReadSignatureCert(code);
    EXPECT_EQ(code, 0u);
    signedData->put_content(Bytes("store content"));
    // InitializeCAPI takes no passphrase, so a wrong one shows first when signing. The object
    // stays usable: the next call signs the same content.
    signedData->MakeSignedData(u"wrong-pass", code);
    EXPECT_EQ(code, CertStoreWrongPassphrase);
    signedData->MakeSignedData(u"store-pass", code);
    ASSERT_EQ(code, 0u);
    EXPECT_EQ(OpensslVerified(Message(*signedData)), "store content");

    // A store that cannot be opened: the data folder is a file.
    {
        std::ofstream(root / "not-a-folder") << "x";
        // The same arguments succeeded above, so the folder alone makes the difference. It also
        // shows that the store's place is looked up again by a later InitializeCAPI on the same
        // object.
        ScopedEnvironment badData("XDG_DATA_HOME", (root / "not-a-folder").string());
        signedData->InitializeCAPI(wideProvider, u"enrol", AT_SIGNATURE, keyHash, code);
        EXPECT_EQ(code, SignedDataStoreNotOpened);
    }
}

} // namespace
