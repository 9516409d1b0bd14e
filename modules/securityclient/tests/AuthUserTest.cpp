/*
 * Checks how a login credential is made, kept and verified, and how a card PIN is changed. Most
 * tests first set up a key source (a scripted fake card, a key in the store or a SoftHSM2 token),
 * then create the object through the module, call it and compare the result code and the
 * credential it holds. The key source has to be in place before MakeCredential or ChangePin is
 * called. The last test needs no module: it signs a message in memory, damages copies of it and
 * checks the code that VerifyCredential gives for each kind of damage.
 */
#include "modules/securityclient/tests/SecurityClientModuleTest.h"

#include "modules/securityclient/AuthUser.h"
#include "modules/securityclient/vxlibP11.h"

#include "helpers/Base64.h"
#include "helpers/TextEncodings.h"
#include "platform/SignedMessage.h"

#include <openssl/pkcs7.h>

#include <chrono>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class AuthUserTest : public SecurityClientCardTest {
protected:
    // The fake card carries this identity's certificate in each test; the second identity exists
    // to supply a key that does not belong to it.
    TSigningIdentity signing = Issue("sign");
    TSigningIdentity other = Issue("other");

    // A card in "Reader A" with the serial number, whose signature key is the key's.
    void FakeCard(const TSigningIdentity& key, const std::string& extra = "") {
        // The certificate is fixed while the private key comes from the argument, so passing
        // another identity yields a card whose key and certificate do not match. The extra text is
        // inserted before the objects and must end with a line break, or it would run into the
        // next line of the script.
        UseFakeCard("slot Reader A\nserial SN0042\npin 1234 63C2\n" + extra + "public S1\ncertificate S1 " +
                    signing.certificateDer.string() + "\nprivate S1 " + key.keyPem.string() + "\n");
        readers->readers = {{"Reader A", true}};
    }

    ComPtr<IAuthUser> NewAuthUser() { return Create<IAuthUser>(AuthUserProgID); }

    // The credential's DER, checked against its Base64 form.
    std::string Credential(IAuthUser& user) {
        std::vector<uint8_t> der;
        user.get_Credential(der);
        std::u16string base64;
        user.get_CredentialB64(base64);
        // Text that is not Base64 decodes to an empty string here, so it fails the comparison
        // instead of throwing.
        EXPECT_EQ(Base64DecodeLenient(Utf16ToUtf8(base64)).value_or(""), std::string(der.begin(), der.end()));
        return {der.begin(), der.end()};
    }
};

// Each case uses a fresh object, so a credential left by an earlier case cannot make a failing one
// look successful.
TEST_F(AuthUserTest, CredentialSignsTheExactTextOnTheCard) {
    FakeCard(signing);
    struct Case {
        const char* name;
        TClientValue nonce, aaData;
        std::u16string withCardSN, pin;
        uint32_t code;
        std::string signedText;
    };
    // The s suffix keeps the final zero byte, which is part of the signed text; a plain literal
    // would lose it on conversion. "QUI=" is the Base64 form of the additional data "AB".
    const std::string withSerial =
        "<TBS><Nonce>N1</Nonce><AAData>QUI=</AAData><CardSN>SN0042</CardSN></TBS>\0"s;
    const std::string withoutSerial = "<TBS><Nonce>N1</Nonce><AAData>QUI=</AAData></TBS>\0"s;
    const TClientValue none, n1 = u"N1", ab = u"AB";
    // Only "TRUE" and "true" put the serial number in the text; "True" leaves it out. The nonce
    // may be given as bytes, but additional data given as bytes is refused, and missing additional
    // data yields an empty element.
    const Case cases[] = {
        {"TRUE", n1, ab, u"TRUE", u"1234", 0, withSerial},
        {"true", n1, ab, u"true", u"1234", 0, withSerial},
        {"True", n1, ab, u"True", u"1234", 0, withoutSerial},
        {"nonce bytes, no AAData", Bytes("N1"), none, u"", u"1234", 0,
         "<TBS><Nonce>N1</Nonce><AAData></AAData></TBS>\0"s},
        {"AAData bytes", n1, Bytes("AB"), u"TRUE", u"1234", AuthUserBadAAData, ""},
        {"no nonce", none, ab, u"TRUE", u"1234", AuthUserBadNonce, ""},
        {"no PIN", n1, ab, u"TRUE", u"", AuthUserNoPin, ""},
        {"wrong PIN", n1, ab, u"TRUE", u"9999", 0x63C2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IAuthUser> user = NewAuthUser();
        user->put_withCardSN(c.withCardSN);
        // Starting from 1 shows that the call really stores a zero on success.
        uint32_t code = 1;
        user->MakeCredential(c.nonce, c.aaData, c.pin, code);
        EXPECT_EQ(code, c.code);
        if (code != 0) {
            // The marker byte proves that the getter leaves its output alone when no credential is
            // held; an empty vector could not show the difference.
            std::vector<uint8_t> untouched = {0x55};
            user->get_Credential(untouched);
            EXPECT_EQ(untouched, std::vector<uint8_t>{0x55});
            continue;
        }
        const std::string der = Credential(*user);
        // The signature is checked by OpenSSL, which also returns the signed content, and then by
        // the platform's own verification, which names the signer's certificate.
        EXPECT_EQ(OpensslVerified(der), c.signedText);
        EXPECT_EQ(VerifySignedMessage(der).certificateDer, Der(signing));
    }
}

// The card signs without complaint, so the mismatch shows only when the new signature is verified
// against the certificate. The credential is then dropped: the Base64 getter empties its output,
// while the byte getter leaves it as it was.
TEST_F(AuthUserTest, CardSignatureThatTheCertificateDoesNotVerifyIsNotKept) {
    FakeCard(other); // the card's key is not its certificate's
    ComPtr<IAuthUser> user = NewAuthUser();
    uint32_t code = 0;
    user->MakeCredential(u"N1", u"AB", u"1234", code);
    EXPECT_EQ(code, 0xCC06u);
    std::u16string base64 = u"x";
    user->get_CredentialB64(base64);
    EXPECT_TRUE(base64.empty());
    std::vector<uint8_t> untouched = {0x55};
    user->get_Credential(untouched);
    EXPECT_EQ(untouched, std::vector<uint8_t>{0x55});
}

TEST_F(AuthUserTest, StoreKeySignsTheCredentialWithoutTheCardSerial) {
    AddStoreKey(signing, "enrol", "store-pass");
    ComPtr<IAuthUser> user = NewAuthUser();
    uint32_t code = 1;
    // The last input is the identifier of the certificate's key, and the passphrase given to
    // AddStoreKey later serves as the PIN.
    user->InitializeCAPI(Utf8ToUtf16Replacing(StoreProvider), u"enrol", AT_SIGNATURE,
                         Bytes(CertKeyIdentifier(Der(signing))), code);
    ASSERT_EQ(code, 0u);
    // Asking for the serial number has no effect with a store key: the signed text below has no
    // CardSN element.
    user->put_withCardSN(u"TRUE");
    user->MakeCredential(u"N1", TClientValue(), u"store-pass", code);
    ASSERT_EQ(code, 0u);
    EXPECT_EQ(OpensslVerified(Credential(*user)), "<TBS><Nonce>N1</Nonce><AAData></AAData></TBS>\0"s);
    user->Reset();
    std::u16string base64 = u"x";
    user->get_CredentialB64(base64);
    EXPECT_TRUE(base64.empty());
}

// A new PIN that is empty is refused before a session is tried. The second call makes all 20
// tries, with a pause of 500 ms for each, the last included; real pauses would take 10 seconds.
TEST_F(AuthUserTest, ChangePinTriesTheSessionTwentyTimesWithoutWaiting) {
    FakeCard(signing, "refuse-session\n");
    std::vector<std::chrono::milliseconds> pauses;
    using Seam = void (*)(TCardRetryPause);
    Seam seam = nullptr;
    ASSERT_TRUE(Module().Bind("SecurityClientUseRetryPause", seam));
    seam([&](std::chrono::milliseconds pause) { pauses.push_back(pause); });
    // A shared pointer runs its deleter even when it holds null, so this restores the real pause
    // however the test ends. It is declared after the vector and so is destroyed first, before the
    // recording function's reference to it goes stale.
    const std::shared_ptr<void> realPauseAgain(nullptr, [seam](void*) { seam(nullptr); });
    ComPtr<IAuthUser> user = NewAuthUser();
    uint32_t code = 0;
    user->ChangePin(u"1234", u"", code);
    EXPECT_EQ(code, AuthUserNoPin);
    user->ChangePin(u"1234", u"5678", code);
    EXPECT_EQ(code, CardSessionNotOpened);
    EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>(20, std::chrono::milliseconds(500)));
    const std::string calls = FakeCalls();
    size_t opened = 0;
    // Counts the calls in the log by searching again from one character past each match.
    for (size_t at = calls.find("C_OpenSession"); at != std::string::npos;
         at = calls.find("C_OpenSession", at + 1))
        ++opened;
    EXPECT_EQ(opened, 20u);
}

TEST_F(AuthUserTest, ChangePinOnTheCardKeepsTheOldPinAfterAWrongOne) {
    if (SoftHsmModule().empty())
        GTEST_SKIP() << "SoftHSM2 is not installed";
    auto card = InsertCard({{"SIGN", &signing, &signing}});
    ComPtr<IAuthUser> user = NewAuthUser();
    uint32_t code = 0;
    // The old PIN here is wrong. The credential made next with 246810 shows that the failed change
    // altered nothing; after the successful change 246810 is refused and 135790 works.
    user->ChangePin(u"000000", u"135790", code);
    EXPECT_EQ(code, 0xA0u); // CKR_PIN_INCORRECT: SoftHSM2 gives no status word
    user->MakeCredential(u"N1", u"AB", u"246810", code);
    EXPECT_EQ(code, 0u);
    user->ChangePin(u"246810", u"135790", code);
    ASSERT_EQ(code, 0u);
    user->MakeCredential(u"N1", u"AB", u"246810", code);
    EXPECT_EQ(code, 0xA0u);
    user->MakeCredential(u"N1", u"AB", u"135790", code);
    EXPECT_EQ(code, 0u);
}

// ---- the verification of a credential, without the module

std::string SignedBy(const TSigningIdentity& identity, const std::string& content) {
    KeyPtr key = ReadPemKey(identity.keyPem);
    // Signs with the PEM key in memory, so these messages need neither a card nor a store.
    TSignedMessage message = MakeSignedMessage(Der(identity), content, KeyDigestInfoSigner(key.get()));
    EXPECT_EQ(message.code, 0u);
    return message.der;
}

std::string DerOf(PKCS7* message) {
    // Given a null pointer, OpenSSL allocates the buffer itself, so the bytes are copied out and
    // the buffer is released with OPENSSL_free.
    unsigned char* der = nullptr;
    const int size = i2d_PKCS7(message, &der);
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(size));
    OPENSSL_free(der);
    return bytes;
}

// Builds a well-formed signed message with no signer entry, to tell that case from one that cannot
// be decoded.
std::string WithoutSigners() {
    Pkcs7Ptr message(PKCS7_new());
    PKCS7_set_type(message.get(), NID_pkcs7_signed);
    PKCS7_content_new(message.get(), NID_pkcs7_data);
    return DerOf(message.get());
}

std::string EnvelopedFor(const TSigningIdentity& identity) {
    const std::string der = Der(identity);
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    X509Ptr certificate(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
    STACK_OF(X509)* recipients = sk_X509_new_null();
    // The push takes no reference of its own. The certificate stays owned by its smart pointer, so
    // only the stack is freed below; freeing its elements too would release the certificate twice.
    sk_X509_push(recipients, certificate.get());
    BioPtr in(BIO_new_mem_buf("content", 7));
    Pkcs7Ptr message(PKCS7_encrypt(recipients, in.get(), EVP_des_ede3_cbc(), PKCS7_BINARY));
    sk_X509_free(recipients);
    return message ? DerOf(message.get()) : "";
}

TEST(CredentialVerificationTest, PlatformFailuresMapToTheCredentialCodes) {
    TemporaryFolder folder;
    const TTestCertificates ca = MakeTestCertificates(folder / "ca");
    const TSigningIdentity identity = IssueSigningIdentity(ca, folder / "ids", "sign", "A123456789", "x");
    const std::string good = SignedBy(identity, CredentialContent("N1", "QUI="));
    // An encoded object identifier: a tag, the length 5 and five bytes, so offset 6 in the case
    // below is its last byte.
    const std::string sha1 = "\x06\x05\x2B\x0E\x03\x02\x1A";
    // Each change works on its own copy, so the damage of one case does not reach the next.
    const auto changed = [&](const std::function<void(std::string&)>& change) {
        std::string der = good;
        change(der);
        return der;
    };
    // Each row damages one thing. Turning "N1" into "M1" keeps the length, so the message still
    // decodes and only its signature fails. The search from the end finds the signer's digest
    // identifier, not the one listed earlier in the message. The tag 0x31 is a SET where the outer
    // SEQUENCE belongs.
    struct Case {
        const char* name;
        std::string der;
        uint32_t code;
    } cases[] = {
        {"good", good, 0},
        {"signature changed", changed([](std::string& d) { d.back() ^= 1; }), 0xCC06},
        {"content changed", changed([](std::string& d) { d[d.find("N1")] = 'M'; }), 0xCC06},
        {"unknown digest of the signer", changed([&](std::string& d) { d[d.rfind(sha1) + 6] = 0x7F; }),
         0xCC05},
        {"no signer", WithoutSigners(), 0xCC04},
        {"cut short", good.substr(0, good.size() / 2), 0xCC08},
        {"wrong first tag", changed([](std::string& d) { d[0] = 0x31; }), 0xCC09},
        {"enveloped data", EnvelopedFor(identity), 0x8009200A},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VerifyCredential(c.der), c.code) << c.name;
}

} // namespace
