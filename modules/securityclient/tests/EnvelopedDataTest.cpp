/*
 * Checks that content enveloped for several recipients can be opened by the holder of any one
 * matching key, from the store or from a card, and that missing or wrong inputs give their own
 * codes. The helper Envelope adds recipients, sets the plain content and encrypts; Open hands the
 * Base64 text to a fresh object and decrypts it with a PIN. The store or the card has to be
 * prepared before Open runs. Later tests drive one object through many calls to show what each
 * call keeps and what it drops.
 */
#include "modules/securityclient/tests/SecurityClientModuleTest.h"

#include "modules/securityclient/EnvelopedData.h"

#include "helpers/Base64.h"
#include "helpers/TextEncodings.h"

#include <openssl/objects.h>
#include <openssl/pkcs7.h>

namespace {

namespace fs = std::filesystem;

// Text outside ASCII, so a wrong conversion between UTF-16 and UTF-8 would change the decrypted
// content.
const std::string Secret = "申報資料 105 年度";

class EnvelopedDataTest : public SecurityClientCardTest {
protected:
    // Alice and Bob receive envelopes; the third identity only supplies a signature certificate
    // and key for the fake cards.
    TSigningIdentity alice = Issue("alice");
    TSigningIdentity bob = Issue("bob");
    TSigningIdentity signing = Issue("sign");

    ComPtr<IEnvelopedData> NewEnvelope() { return Create<IEnvelopedData>(EnvelopedDataProgID); }

    // The Base64 text of the secret enveloped for the recipients.
    std::u16string Envelope(const std::vector<const TSigningIdentity*>& recipients) {
        ComPtr<IEnvelopedData> envelope = NewEnvelope();
        uint32_t code = 1;
        for (const TSigningIdentity* recipient : recipients) {
            envelope->AddRecipient(Bytes(Der(*recipient)), code);
            EXPECT_EQ(code, 0u);
        }
        // The content is given as UTF-16 but enveloped as UTF-8: the openssl command in the first
        // test recovers exactly the bytes of Secret.
        envelope->put_Plain(Utf8ToUtf16Replacing(Secret));
        envelope->EncryptContent(code);
        EXPECT_EQ(code, 0u);
        std::u16string base64;
        envelope->get_EnvelopDataB64(base64);
        return base64;
    }

    // What a fresh object opens of the envelope with the PIN: the plain text,
    // or "code <hex>".
    std::string Open(const std::u16string& base64, const std::u16string& pin, bool store) {
        // Nothing carries over from the object that encrypted, so only the envelope and the key
        // source can yield the text.
        ComPtr<IEnvelopedData> envelope = NewEnvelope();
        uint32_t code = 1;
        // Empty names, -1 and no key hash are enough to switch the object to the store; without
        // this call it uses the card.
        if (store)
            envelope->InitializeCAPI(u"", u"", -1, std::nullopt, code);
        envelope->put_EnvelopDataB64(base64);
        envelope->DecryptEnvelopedData(pin, code);
        if (code != 0) {
            std::ostringstream text;
            // The code is printed as lowercase hex without a prefix, so 0xA0 becomes "code a0".
            text << "code " << std::hex << code;
            return text.str();
        }
        std::u16string plain;
        envelope->get_PlainBSTR(plain);
        return Utf16ToUtf8(plain);
    }
};

TEST_F(EnvelopedDataTest, EnvelopeOfTwoOpensWithTheStoreKeyOfEitherAndWithOpenssl) {
    const std::u16string base64 = Envelope({&alice, &bob});
    const std::optional<std::string> der = Base64DecodeLenient(Utf16ToUtf8(base64));
    ASSERT_TRUE(der);
    // The decoder advances the pointer it is given, so it gets a separate one and the string stays
    // usable for the file below.
    const auto* p = reinterpret_cast<const unsigned char*>(der->data());
    Pkcs7Ptr message(d2i_PKCS7(nullptr, &p, static_cast<long>(der->size())));
    // This stops the test before the lines below reach into the enveloped part of a message that
    // is null or of another type.
    ASSERT_TRUE(message && PKCS7_type_is_enveloped(message.get()));
    EXPECT_EQ(OBJ_obj2nid(message->d.enveloped->enc_data->algorithm->algorithm), NID_des_ede3_cbc);
    EXPECT_EQ(sk_PKCS7_RECIP_INFO_num(message->d.enveloped->recipientinfo), 2);

    // Another decoder opens it for the second recipient.
    WriteFileAtomically((root / "envelope.p7").string(), *der);
    // The recipient's certificate selects the matching entry, and the binary option prevents
    // line-ending conversion, so the output can be compared byte for byte.
    const std::string command = "openssl cms -decrypt -binary -inform DER -in " +
                                (root / "envelope.p7").string() + " -recip " + bob.certificatePem.string() +
                                " -inkey " + bob.keyPem.string() + " -out " + (root / "plain.bin").string() +
                                " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadFileBytes((root / "plain.bin").string()), Secret);

    // A store that holds the key of one of them, with its passphrase as PIN.
    struct Case {
        const char* name;
        const TSigningIdentity* holder;
        std::string passphrase;
        std::u16string pin;
        std::string opened;
    };
    // The last two cases tell apart a matching key that the PIN does not unlock and a store
    // without a key for either recipient.
    for (const Case& c : {Case{"alice", &alice, "alice-pass", u"alice-pass", Secret},
                          Case{"bob", &bob, "bob-pass", u"bob-pass", Secret},
                          Case{"wrong passphrase", &bob, "bob-pass", u"other", "code e6000011"},
                          Case{"neither", nullptr, "", u"x", "code e6000025"}}) {
        SCOPED_TRACE(c.name);
        // Each case gets its own data folder; otherwise "neither" would find the keys added by the
        // cases before it.
        ScopedEnvironment data("XDG_DATA_HOME", (root / "data" / c.name).string());
        if (c.holder)
            AddStoreKey(*c.holder, c.name, c.passphrase, AT_KEYEXCHANGE);
        EXPECT_EQ(Open(base64, c.pin, true), c.opened);
    }
}

TEST_F(EnvelopedDataTest, CardOpensTheEnvelopeOfItsEncryptionCertificate) {
    if (SoftHsmModule().empty())
        GTEST_SKIP() << "SoftHSM2 is not installed";
    // SoftHSM2 lists its objects in an order of its own, so both key pairs
    // of this card are bob's (the fake card's test tells the keys apart).
    auto card = InsertCard({{"SIGN", &bob, &bob}, {"ENC", &bob, &bob}});
    // Bob is the second recipient here, so the card's certificate has to be matched against all
    // entries and not just the first. An envelope for Alice alone gives the same code as a store
    // without a fitting key.
    EXPECT_EQ(Open(Envelope({&alice, &bob}), u"246810", false), Secret);
    EXPECT_EQ(Open(Envelope({&alice}), u"246810", false), "code e6000025");
    EXPECT_EQ(Open(Envelope({&bob}), u"000000", false), "code a0"); // CKR_PIN_INCORRECT

    ComPtr<IEnvelopedData> envelope = NewEnvelope();
    uint32_t code = 1;
    // Reading the encryption certificate takes no PIN, unlike decrypting.
    envelope->ReadEncryptionCert(code);
    ASSERT_EQ(code, 0u);
    std::vector<uint8_t> certificate;
    envelope->get_EncryptionCert(certificate);
    EXPECT_EQ(certificate, Bytes(Der(bob)));
    std::u16string base64;
    envelope->get_EncryptionCertB64(base64);
    EXPECT_EQ(Base64DecodeLenient(Utf16ToUtf8(base64)), Der(bob));
}

TEST_F(EnvelopedDataTest, CardWhoseEncryptionKeyRefusesOpensWithKeyOneOnTheLastSlotAfterCancel) {
    // Two cards; the user cancels the choice, so the last one is used. Its
    // encryption key refuses to decrypt; its key 1 holds bob's key.
    const std::string other = "slot Reader A\npublic S1\ncertificate S1 " + signing.certificateDer.string() +
                              "\nprivate S1 " + signing.keyPem.string() + "\n";
    // On the second card both private keys are Bob's, but the certificate of S1 belongs to the
    // signing identity. Matching by certificate leads only to E1, whose key refuses, so success
    // proves that key 1 was tried as well.
    UseFakeCard(other + "slot Reader B\npin 1234 63C2\npublic S1\npublic E1\n" + "certificate S1 " +
                signing.certificateDer.string() + "\n" + "certificate E1 " + bob.certificateDer.string() +
                "\n" + "private E1 " + bob.keyPem.string() + " no-decrypt\n" + "private S1 " +
                bob.keyPem.string() + "\n");
    readers->readers = {{"Reader A", true}, {"Reader B", true}};
    prompts->reader = std::nullopt;
    EXPECT_EQ(Open(Envelope({&alice, &bob}), u"1234", false), Secret);
    // The user is asked once for the whole decryption, even though two keys are tried.
    ASSERT_EQ(prompts->offered.size(), 1u);
    // Objects 5 and 6 of the slot: the keys of E1 and S1.
    const std::string calls = FakeCalls();
    // The line break in the search text keeps 5 from matching 50 or more. Searching for the second
    // call from the position of the first proves their order.
    const size_t refused = calls.find("C_DecryptInit 5\n");
    ASSERT_NE(refused, std::string::npos) << calls;
    EXPECT_NE(calls.find("C_DecryptInit 6\n", refused), std::string::npos) << calls;

    // A wrong PIN costs one try of the card, not one a key.
    fs::remove(root / "calls.log");
    EXPECT_EQ(Open(Envelope({&bob}), u"9999", false), "code 63c2");
    const std::string wrongPin = FakeCalls();
    // The first and the last match coincide only if the log holds no second login.
    EXPECT_EQ(wrongPin.find("C_Login"), wrongPin.rfind("C_Login")) << wrongPin;
}

TEST_F(EnvelopedDataTest, InputsWithoutWhatTheyNeedGiveTheirCodes) {
    ComPtr<IEnvelopedData> envelope = NewEnvelope();
    uint32_t code = 1;
    struct Recipient {
        const char* name;
        // The functions refer to the envelope and the code above and run inside the loop, while
        // both still exist.
        std::function<void()> add;
        uint32_t code;
    };
    const std::string pem = ReadFileBytes(alice.certificatePem.string());
    const std::string base64 = Base64Encode(Der(alice));
    // All accepted forms are the same certificate. "MII#" starts as the Base64 form of a
    // certificate does, so it is refused only once the rest fails to decode.
    for (const Recipient& r : {
             Recipient{"DER", [&] { envelope->AddRecipient(Bytes(Der(alice)), code); }, 0},
             Recipient{"PEM text", [&] { envelope->AddRecipient(Utf8ToUtf16Replacing(pem), code); }, 0},
             Recipient{"Base64 bytes", [&] { envelope->AddRecipient(Bytes(base64), code); }, 0},
             Recipient{"no certificate", [&] { envelope->AddRecipient(u"certificate", code); },
                       EnvelopedNotACertificate},
             Recipient{"M but no Base64", [&] { envelope->AddRecipient(u"MII#", code); },
                       EnvelopedNotACertificate},
         }) {
        r.add();
        EXPECT_EQ(code, r.code) << r.name;
    }

    // Recipients were accepted above, so only the plain content is missing.
    envelope->EncryptContent(code);
    EXPECT_EQ(code, EnvelopedNoData);
    envelope->put_Plain(Bytes("plain"));
    envelope->EncryptContent(code);
    ASSERT_EQ(code, 0u);
    std::u16string held;
    envelope->get_EnvelopDataB64(held);
    EXPECT_FALSE(held.empty());
    // An envelope is held at this point, so the code can only come from the empty PIN.
    envelope->DecryptEnvelopedData(u"", code);
    EXPECT_EQ(code, EnvelopedNoPin);

    // New plain content drops the envelope.
    envelope->put_Plain(Bytes("other"));
    envelope->get_EnvelopDataB64(held);
    EXPECT_TRUE(held.empty());
    // The PIN is now present, which leaves the dropped envelope as the reason for the code.
    envelope->DecryptEnvelopedData(u"1234", code);
    EXPECT_EQ(code, EnvelopedNoData);
    // A text that is no Base64 sets none; a message that is no envelope does not decode.
    envelope->put_EnvelopDataB64(u"#");
    envelope->DecryptEnvelopedData(u"1234", code);
    EXPECT_EQ(code, EnvelopedNoData);
    // This is valid Base64, but of a certificate, so it is accepted as data and fails only when it
    // is decrypted.
    envelope->put_EnvelopDataB64(Utf8ToUtf16Replacing(base64));
    envelope->DecryptEnvelopedData(u"1234", code);
    EXPECT_EQ(code, EnvelopedDecryptFailed);
    int32_t lastError = 0;
    envelope->get_LastError(lastError);
    EXPECT_NE(lastError, 0);

    // Reset drops the recipients too: with new plain content set, they are all that encryption
    // still lacks.
    envelope->Reset();
    envelope->put_Plain(Bytes("plain"));
    envelope->EncryptContent(code);
    EXPECT_EQ(code, EnvelopedNoRecipient);
}

// The store key was added under "alice", yet the call names "container" and still succeeds, so the
// key hash alone decides which certificate is found.
TEST_F(EnvelopedDataTest, StoreModeFindsTheDecryptionCertificateByKeyHash) {
    AddStoreKey(alice, "alice", "alice-pass", AT_KEYEXCHANGE);
    const std::vector<uint8_t> keyHash = Bytes(CertKeyIdentifier(Der(alice)));
    ComPtr<IEnvelopedData> envelope = NewEnvelope();
    struct Case {
        int32_t keySpec;
        std::optional<std::vector<uint8_t>> keyHash;
        uint32_t initialized, read;
        std::string certificate;
    };
    // One object runs through all cases, with the success last, so a certificate found earlier
    // cannot hide a failure. With -1 the initialization succeeds but leaves no encryption
    // certificate; with AT_KEYEXCHANGE a missing or foreign hash already fails there.
    for (const Case& c :
         {Case{-1, keyHash, 0, EnvelopedNoEncryptionCert, ""},
          Case{AT_KEYEXCHANGE, std::nullopt, EnvelopedKeyHashMismatch, EnvelopedNoEncryptionCert, ""},
          Case{AT_KEYEXCHANGE, Bytes("other key"), EnvelopedKeyHashMismatch, EnvelopedNoEncryptionCert, ""},
          Case{AT_KEYEXCHANGE, keyHash, 0, 0, Der(alice)}}) {
        uint32_t code = 1;
        envelope->InitializeCAPI(u"provider", u"container", c.keySpec, c.keyHash, code);
        EXPECT_EQ(code, c.initialized) << c.keySpec;
        envelope->ReadEncryCert(code);
        EXPECT_EQ(code, c.read);
        std::vector<uint8_t> certificate;
        envelope->get_EncryptionCert(certificate);
        EXPECT_EQ(certificate, Bytes(c.certificate));
    }
    envelope->Reset();
    std::vector<uint8_t> certificate;
    envelope->get_EncryptionCert(certificate);
    EXPECT_TRUE(certificate.empty());
}

} // namespace
