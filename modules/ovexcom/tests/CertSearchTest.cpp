// The searches of the e-tax module over a store of shaped certificates, and
// the text forms and serial texts they leave.
#include "modules/ovexcom/OvexCertInfo.h"
#include "modules/ovexcom/OvexCertSearch.h"
#include "modules/ovexcom/tests/OvexSupport.h"

#include "platform/CertNameToStr.h"

#include <openssl/x509.h>

#include <map>

namespace {

using X509NamePtr = std::unique_ptr<X509_NAME, OpenSSLDeleter<X509_NAME, X509_NAME_free>>;

constexpr const char* Unit = "YUANTA";
// The holder looked for in most cases; some certificates carry it with a suffix or in another
// place.
constexpr const char* Id = "F123456784";

// Builds the name with OpenSSL and compares its DER with the constant the search uses. String
// types matter as much as the text, since issuers are compared byte for byte.
TEST(IssuerNames, AreTheDerOfTheirAttributesInOrder) {
    X509NamePtr name(X509_NAME_new());
    // The -1 values let OpenSSL measure the string and append at the end; the 0 puts each
    // attribute in a set of its own.
    X509_NAME_add_entry_by_txt(name.get(), "C", V_ASN1_PRINTABLESTRING, reinterpret_cast<const unsigned char*>("TW"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name.get(), "O", V_ASN1_UTF8STRING,
                               reinterpret_cast<const unsigned char*>("Dalkon Co., Ltd."), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name.get(), "OU", V_ASN1_UTF8STRING,
                               reinterpret_cast<const unsigned char*>("Public Certification Authority"), -1, -1, 0);
    unsigned char* der = nullptr;
    // With a null pointer i2d allocates the buffer itself, which is why it is freed below.
    const int length = i2d_X509_NAME(name.get(), &der);
    EXPECT_EQ(std::string_view(reinterpret_cast<char*>(der), static_cast<size_t>(length)), IssuerPublicCA);
    OPENSSL_free(der);
    // The reverse flag puts the last encoded attribute first, so CN leads and C ends.
    EXPECT_EQ(CertNameToStr(IssuerPelcaCA, CERT_X500_NAME_STR | CERT_NAME_STR_REVERSE_FLAG),
              "CN=Pelca Secure CA, OU=Certification Service Provider, O=Halvetra Inc., C=TW");
    // Without the no-quoting flag the comma in "Co., Ltd." would put quotation marks around that
    // value.
    EXPECT_EQ(CertNameToStr(IssuerTestCAG2, CERT_X500_NAME_STR | CERT_NAME_STR_NO_QUOTING_FLAG),
              "C=TW, O=Dalkon Co., Ltd., OU=(For Test Only)Public Certification Authority - G2");
}

// One pool of certificates; each case searches a store of some of them.
class UnitSearch : public OvexFixture {
protected:
    // Certificates by case name. The cases copy entries out of it, so the costly issuing is
    // written in one place.
    std::map<std::string, TCertEntry> pool;

    void SetUp() override {
        // The suffix shows that the holder only has to be contained in the common name.
        Add("right", Holder(Unit, "F123456784-00"), PublicCA());
        Add("g2", Holder(Unit, Id), Dalkon("Public Certification Authority - G2"));
        // Encoded C, OU unit, OU holder, CN: the holder stands on the line after the name.
        Add("nextLine", {{"C", "TW", V_ASN1_PRINTABLESTRING}, {"OU", Unit, V_ASN1_UTF8STRING},
                         {"OU", Id, V_ASN1_UTF8STRING}, {"CN", "Someone", V_ASN1_UTF8STRING}},
            PublicCA());
        Add("otherIssuer", Holder(Unit, Id), {});
        Add("testIssuer", Holder(Unit, Id), TestCA());
        Add("pelca", Holder(Unit, Id), PelcaCA());
        // The accepted issuer's name, its country a UTF-8 string: another issuer byte for byte.
        Add("utf8Country", Holder(Unit, Id),
            {{"C", "TW", V_ASN1_UTF8STRING}, {"O", "Dalkon Co., Ltd.", V_ASN1_UTF8STRING},
             {"OU", "Public Certification Authority", V_ASN1_UTF8STRING}});
        Add("otherHolder", Holder(Unit, "A100000001"), PublicCA());
        Add("otherUnit", Holder("MegaSecurities", Id), PublicCA());
        // The unit on the last line: no line follows it.
        Add("unitLast", {{"OU", Unit, V_ASN1_UTF8STRING}, {"CN", Id, V_ASN1_UTF8STRING}}, PublicCA());
        // The first two numbers are days from now: this one ended yesterday, and the next one
        // begins tomorrow.
        Add("expired", Holder(Unit, Id), PublicCA(), Shape(-60, -1));
        Add("notYet", Holder(Unit, Id), PublicCA(), Shape(1, 30));
        Add("noUsage", Holder(Unit, Id), PublicCA(), Shape(-1, 30, 0, ""));
        Add("encipherOnly", Holder(Unit, Id), PublicCA(), Shape(-1, 30, 0, "critical,keyEncipherment"));
        // Starts five days ago, earlier than "right", so the two can show that the later start
        // wins.
        Add("older", Holder(Unit, Id), PublicCA(), Shape(-5, 30));
        // Needs "older" to be in the pool already, as it is made from it.
        pool["sameStart"] = Resigned(pool.at("older"), 9001);
    }
    void Add(const std::string& name, const TNames& subject, const TNames& issuer, TIdentityShape shape = {}) {
        pool[name] = Entry(Issue(subject, issuer, shape));
    }
    // A copy of the entry's certificate with another serial number: the same start of validity.
    TCertEntry Resigned(const TCertEntry& entry, long serial) {
        // d2i moves the pointer forward, so it gets a local one.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(entry.der.data());
        X509Ptr cert(d2i_X509(nullptr, &p, static_cast<long>(entry.der.size())));
        ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
        BioPtr in(BIO_new_file(ca.caKey.c_str(), "r"));
        KeyPtr caKey(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr));
        // The signature covers the serial number, so the changed certificate has to be signed
        // again.
        X509_sign(cert.get(), caKey.get(), EVP_sha256());
        unsigned char* der = nullptr;
        const int length = i2d_X509(cert.get(), &der);
        TCertEntry copy = *MakeCertEntry(std::string(reinterpret_cast<char*>(der), static_cast<size_t>(length)));
        OPENSSL_free(der);
        return copy;
    }
    // Stores hold copies of pool entries, so a match is decided by the DER and not by address. A
    // certificate found but unknown to the pool gives "?", which fails the comparison visibly.
    std::string NameOf(const TCertEntry* found) const {
        for (const auto& [name, entry] : pool)
            if (found && entry.der == found->der)
                return name;
        return found ? "?" : "none";
    }
};

TEST_F(UnitSearch, ChoosesByUnitHolderIssuerValidityAndUsage) {
    // Each row is a store in its order, the two flags, the holder text and the expected result.
    // Order matters: with equal starts the first entry in the store is kept, as the two rows with
    // "sameStart" show.
    struct Case {
        std::vector<const char*> store;
        bool debug, extraCA;
        const char* holder;
        const char* chosen;
        uint32_t code; // NotFoundCode when none is chosen
        bool otherIssuer, otherHolder;
    } cases[] = {
        {{"right"}, false, false, Id, "right", 0, false, false},
        {{"g2"}, false, false, Id, "g2", 0, false, false},
        {{"nextLine"}, false, false, Id, "none", 0xE0000006, false, false},
        {{"nextLine"}, true, false, Id, "none", 0xE0000006, false, false},
        {{"otherIssuer"}, false, false, Id, "none", 0xE0000005, true, false},
        {{"otherIssuer"}, true, false, Id, "otherIssuer", 0, false, false},
        {{"utf8Country"}, false, true, Id, "none", 0xE0000005, true, false},
        {{"testIssuer"}, false, true, Id, "none", 0xE0000005, true, false},
        {{"testIssuer"}, true, false, Id, "testIssuer", 0, false, false},
        {{"pelca"}, false, false, Id, "none", 0xE0000005, true, false},
        {{"pelca"}, false, true, Id, "pelca", 0, false, false},
        {{"otherHolder"}, false, false, Id, "none", 0xE000000F, false, true},
        {{"otherHolder"}, true, false, Id, "none", 0xE000000F, false, true},
        {{"otherHolder", "otherIssuer"}, false, false, Id, "none", 0xE0000005, true, true},
        {{"otherHolder", "otherIssuer"}, true, true, Id, "otherIssuer", 0, false, true},
        {{"otherUnit", "unitLast"}, false, false, Id, "none", 0xE0000006, false, false},
        {{"expired", "notYet", "noUsage", "encipherOnly"}, true, true, Id, "none", 0xE0000006, false, false},
        {{"older", "right"}, false, false, Id, "right", 0, false, false},
        {{"right", "older"}, false, false, Id, "right", 0, false, false},
        {{"older", "sameStart"}, false, false, Id, "older", 0, false, false},
        {{"sameStart", "older"}, false, false, Id, "sameStart", 0, false, false},
        // An empty holder text is on every common-name line.
        {{"otherHolder"}, false, false, "", "otherHolder", 0, false, false},
        // The holder text is case-sensitive.
        {{"right"}, false, false, "f123456784", "none", 0xE000000F, false, true},
    };
    for (const Case& c : cases) {
        std::vector<TCertEntry> store;
        std::string trace;
        for (const char* name : c.store) {
            store.push_back(pool.at(name));
            trace += std::string(name) + " ";
        }
        // Names the store and flags in a failure message, since the rows share the same checks.
        SCOPED_TRACE(trace + (c.debug ? "DEBUG " : "") + (c.extraCA ? "ExtraCA" : ""));
        const TUnitSearch search = FindUserCertificate(store, Unit, c.holder, {c.debug, c.extraCA, time(nullptr)});
        EXPECT_EQ(NameOf(search.found), c.chosen);
        // The code explains a failed search only, so it is not compared when a certificate was
        // chosen.
        if (!search.found) {
            EXPECT_EQ(NotFoundCode(search), c.code);
        }
        // The two flags are checked even after a success. With "otherHolder" and "otherIssuer"
        // under DEBUG, the second is chosen and otherHolderFound is still set.
        EXPECT_EQ(search.otherIssuerFound, c.otherIssuer);
        EXPECT_EQ(search.otherHolderFound, c.otherHolder);
    }
}

TEST_F(UnitSearch, AnEmptyUnitMatchesEverySubjectAndTheClockDecidesValidity) {
    const std::vector<TCertEntry> store{pool.at("otherUnit"), pool.at("notYet")};
    // Only "otherUnit" is valid at this moment, and the empty unit does not exclude it.
    EXPECT_EQ(NameOf(FindUserCertificate(store, "", Id, {false, false, time(nullptr)}).found), "otherUnit");
    // Three days on, "notYet" is within its range of 1 to 30 days and has the later start, so it
    // wins.
    EXPECT_EQ(NameOf(FindUserCertificate(store, "", Id, {false, false, time(nullptr) + 3 * 86400}).found), "notYet");
}

TEST_F(UnitSearch, TheSerialSearchComparesIssuerBytesAndTheSerialAsAnInteger) {
    std::unique_ptr<TCertStore> store = TCertStore::OpenMemory();
    // The serial is fixed at 0xA1 so that the search below can name it.
    const TCertEntry a1 = Entry(Issue(Holder(Unit, Id), PublicCA(), Shape(-1, 30, 0xA1)));
    const TCertEntry expired = Entry(Issue(Holder(Unit, Id), PublicCA(), Shape(-9, -1, 0xA2)));
    for (const TCertEntry& entry : {a1, expired, pool.at("testIssuer")})
        ASSERT_EQ(store->Add(entry, TCertStore::TAddMode::Always), 0u);
    const time_t now = time(nullptr);
    // The length is given because the text starts with a zero byte, where a plain C string would
    // end. 00 A1 and A1 are the same integer, so the extra zero does not prevent the match.
    const TCertEntry* found = FindCertificateBySerial(*store, IssuerPublicCA, std::string("\x00\xA1", 2), now);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->der, a1.der);
    // 0xA1 is in the store, but under another issuer; a serial counts only together with its
    // issuer's bytes.
    EXPECT_EQ(FindCertificateBySerial(*store, IssuerTestCA, std::string("\xA1", 1), now), nullptr);
    EXPECT_EQ(FindCertificateBySerial(*store, IssuerPublicCA, std::string("\xA2", 1), now), nullptr) << "expired";
}

TEST_F(UnitSearch, TextFormsOfTheCertificate) {
    // Serial 0x80A1 and the end date in 2050 are chosen for their encodings, which the checks
    // below look at.
    const TCertEntry entry = Entry(Issue(Holder(Unit, "F123456784-00"), PublicCA(),
                                         Shape(-1, 30, 0x80A1, "critical,digitalSignature", "20501231235958Z")));
    const TCertInfo info = LoadCertificateInfo(entry);
    // The encoding runs from C to CN; the text shows one attribute per line in the opposite order,
    // with no break after the last.
    EXPECT_EQ(info.subject, "CN=F123456784-00\r\nOU=YUANTA\r\nO=Finance\r\nC=TW");
    EXPECT_EQ(info.issuer, "OU=Public Certification Authority\r\nO=Dalkon Co., Ltd.\r\nC=TW");
    EXPECT_EQ(info.notAfter, "20501231235958Z");
    // The start depends on when the test runs, so only its form is checked: fourteen digits and a
    // Z.
    ASSERT_EQ(info.notBefore.size(), 15u);
    EXPECT_EQ(info.notBefore.back(), 'Z');
    // 0x80A1 has its top bit set, so DER puts a zero byte before it to keep the integer positive,
    // and the text shows that byte.
    EXPECT_EQ(info.serialHex, "0080A1") << "the integer's bytes as the certificate holds them";
    // Forty hexadecimal digits are twenty bytes, the length of a SHA-1 hash.
    EXPECT_EQ(info.fingerHex.size(), 40u);
    EXPECT_EQ(info.keyId, entry.keyIdentifier);
    EXPECT_EQ(info.keyId.size(), 20u);
}

// Each pair of digits is one byte, and the bytes are stored last pair first: "a1b2" gives B2 A1.
// An odd count is the length error 0xE000000C; empty text or a character that is no digit is the
// format error 0xE000000D. "A1 2" has four characters, so it passes the length test and fails on
// the space.
TEST(HexToSerial, PairsBecomeLittleEndianBytes) {
    const struct {
        const char* text;
        uint32_t code;
        std::string bytes;
    } cases[] = {
        {"00A1", 0, std::string("\xA1\x00", 2)},
        {"a1b2", 0, "\xB2\xA1"},
        {"0A1", 0xE000000C, ""},
        {"", 0xE000000D, ""},
        {"0G", 0xE000000D, ""},
        {"G0", 0xE000000D, ""},
        {"A1 2", 0xE000000D, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TSerialBytes serial = HexToSerial(c.text);
        EXPECT_EQ(serial.code, c.code);
        // On failure the bytes must be empty, so no partly converted serial is left over.
        EXPECT_EQ(serial.bytes, c.bytes);
    }
}

TEST(Base64Forms, SixtyColumnLinesAndTheLenientDecoder) {
    const std::string line(60, 'A');
    // 45 bytes fill exactly one line of 60 characters, and that full line ends with a break.
    EXPECT_EQ(Base64EncodeLines60(std::string(45, '\0')), line + "\r\n");
    // The 46th byte starts a second line, and the short last line gets no break.
    EXPECT_EQ(Base64EncodeLines60(std::string(46, '\0')), line + "\r\nAA==");
    // 43 bytes also give 60 characters, but the last four are a padded group, and no break follows
    // them.
    EXPECT_EQ(Base64EncodeLines60(std::string(43, '\0')), std::string(56, 'A') + "AA==");
    EXPECT_EQ(Base64EncodeLines60(std::string(43, '\0')).size(), 60u);
    EXPECT_EQ(Base64DecodeLenient("QQ=="), "A");
    // White space is skipped and missing padding is accepted: the six characters QUJDRA give four
    // bytes.
    EXPECT_EQ(Base64DecodeLenient("QU\r\nJD\t RA"), "ABCD");
    // The asterisk would be an error before the equals sign; after it nothing is looked at.
    EXPECT_EQ(Base64DecodeLenient("QUJD=garbage*"), "ABC") << "decoding stops at the first =";
    EXPECT_EQ(Base64DecodeLenient("QU*J"), std::nullopt);
    // Five characters leave one over, whose six bits cannot make a byte.
    EXPECT_EQ(Base64DecodeLenient("QUJDR"), std::nullopt) << "a count of remainder 1";
}

} // namespace
