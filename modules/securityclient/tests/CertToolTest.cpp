/*
 * Checks which fields the certificate tool reads from a certificate and what it holds after a
 * failed setting. Small DER helpers build the directory attributes, the fixture issues a
 * certificate that carries them, and the tests load its file into the tool and compare the
 * getters' texts. SetCertificate has to succeed before the getters or the attribute lookup have
 * anything to give, and each later call replaces what the tool holds.
 */
#include "modules/securityclient/tests/SecurityClientModuleTest.h"

#include "modules/securityclient/CertTool.h"

#include "helpers/FileIO.h"
#include "helpers/TextEncodings.h"
#include "tools/taxserver/TestCertificates.h"

#include <openssl/objects.h>

namespace {

namespace fs = std::filesystem;

// Wraps content in a DER tag and length. Below 128 bytes the length is a single byte; otherwise
// 0x82 announces two length bytes, high byte first, so 300 bytes give 82 01 2C. Content must stay
// below 65536 bytes.
std::string Tlv(uint8_t tag, const std::string& content) {
    std::string der(1, static_cast<char>(tag));
    if (content.size() < 0x80) {
        der += static_cast<char>(content.size());
    } else {
        der += static_cast<char>(0x82);
        der += static_cast<char>(content.size() >> 8);
        der += static_cast<char>(content.size() & 0xFF);
    }
    return der + content;
}

std::string Oid(const char* dotted) {
    // The 1 accepts dotted numbers only, not names. The encoded result already includes its tag
    // and length, so it must not be wrapped in Tlv again.
    ASN1_OBJECT* object = OBJ_txt2obj(dotted, 1);
    unsigned char* der = nullptr;
    const int size = i2d_ASN1_OBJECT(object, &der);
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(size));
    OPENSSL_free(der);
    ASN1_OBJECT_free(object);
    return bytes;
}

std::string Attribute(const char* oid, const std::string& valueDer) {
    // An attribute is a SEQUENCE of its identifier and a SET of values; here the set holds one
    // value.
    return Tlv(0x30, Oid(oid) + Tlv(0x31, valueDer));
}
std::string Utf8(const std::string& text) { return Tlv(0x0C, text); }

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

struct TFields {
    std::u16string serial, issuer, subject, notBefore, notAfter, altName, cardType, certType, holderId;
    // Comparing all fields at once lets a test check a second load against the first, or against
    // TFields{} for a tool that holds nothing.
    friend bool operator==(const TFields&, const TFields&) = default;
};

// The texts start empty, so a getter that leaves its output alone reads the same as one that
// clears it.
TFields Fields(ICertTool& tool) {
    TFields f;
    tool.get_bstrCertSN(f.serial);
    tool.get_bstrIssuer(f.issuer);
    tool.get_bstrSubject(f.subject);
    tool.get_bstrNotBefore(f.notBefore);
    tool.get_bstrNotAfter(f.notAfter);
    tool.get_bstrSubjectAltName(f.altName);
    tool.get_bstrGPKICardType(f.cardType);
    tool.get_bstrGPKICertType(f.certType);
    tool.get_bstrGPKICertHolderID(f.holderId);
    return f;
}

class CertToolTest : public SecurityClientModuleTest {
protected:
    TTestCertificates ca = MakeTestCertificates(root / "ca");

    // The attributes arrive as encoded entries joined together and are wrapped here in the outer
    // SEQUENCE. With none, the extension is left out instead of being added empty.
    TSigningIdentity Issue(const std::string& stem, std::string directoryAttributes, long serial = 0) {
        TIdentityShape shape;
        // The comma in the organization name is deliberate: the expected subject text has to put
        // that value in quotes. The Chinese name checks that UTF-8 values survive.
        shape.subject = {{"C", "TW", V_ASN1_PRINTABLESTRING},
                         {"O", "Dalkon Co., Ltd.", V_ASN1_UTF8STRING},
                         {"CN", "王小明", V_ASN1_UTF8STRING}};
        shape.notAfter = "20190601120000Z";
        shape.serial = serial;
        if (!directoryAttributes.empty())
            shape.rawExtensions.push_back({"2.5.29.9", Tlv(0x30, directoryAttributes)});
        // Tag 0x81 marks the alternative name as an e-mail address.
        shape.rawExtensions.push_back({"2.5.29.17", Tlv(0x30, Tlv(0x81, "holder@example.tw"))});
        return IssueShapedIdentity(ca, root / "ids", stem, "x", "secret", shape);
    }
};

TEST_F(CertToolTest, PemAndDerGiveTheSameFields) {
    const std::string attributes = Attribute(GpkiCertTypeOid, Oid("2.16.886.1.100.3.1.1")) +
                                   Attribute(GpkiCardTypeOid, Utf8("自然人憑證")) +
                                   Attribute(GpkiHolderIdOid, Tlv(0x13, "A123456789"));
    // The serial 0xA1 has its top bit set, so DER stores it as the two bytes 00 A1 to keep it
    // positive, and the expected text shows both.
    const TSigningIdentity identity = Issue("full", attributes, 0xA1);
    ComPtr<ICertTool> tool = Create<ICertTool>(CertToolProgID);
    ASSERT_TRUE(tool);
    uint32_t code = 1;
    tool->SetCertificate(Bytes(ReadFileBytes(identity.certificateDer.string())), code);
    ASSERT_EQ(code, 0u);
    const TFields der = Fields(*tool);
    EXPECT_EQ(der.serial, u"00A1");
    EXPECT_EQ(der.subject, u"C=TW, O=\"Dalkon Co., Ltd.\", CN=王小明");
    EXPECT_NE(der.issuer.find(u"CN="), std::u16string::npos);
    // Dates before 2050 are stored with a two-digit year, so 20190601120000Z becomes
    // 190601120000Z, which is 13 characters.
    EXPECT_EQ(der.notAfter, u"190601120000Z");
    EXPECT_EQ(der.notBefore.size(), 13u);
    EXPECT_EQ(der.altName, u"holder@example.tw");
    EXPECT_EQ(der.certType, u"2.16.886.1.100.3.1.1");
    EXPECT_EQ(der.cardType, u"自然人憑證");
    EXPECT_EQ(der.holderId, u"A123456789");
    // The initial "x" shows that the getter clears its output.
    std::u16string publicKey = u"x";
    tool->get_varRSAPublicKey(publicKey);
    EXPECT_TRUE(publicKey.empty());

    tool->SetCertificate(Bytes(ReadFileBytes(identity.certificatePem.string())), code);
    ASSERT_EQ(code, 0u);
    EXPECT_EQ(Fields(*tool), der);

    // An attribute the tool does not support has its own code even while a certificate is held.
    // The supported one returns the same text as the card type field.
    tool->GetSubjectDirectoryAttributeByOID(u"2.16.886.1.100.2.3", code);
    EXPECT_EQ(code, CertToolAttributeUnsupported);
    tool->GetSubjectDirectoryAttributeByOID(u"2.16.886.1.100.2.2", code);
    EXPECT_EQ(code, 0u);
    std::u16string attribute;
    tool->get_varSubDirAttr(attribute);
    EXPECT_EQ(attribute, u"自然人憑證");

    // A failed setting leaves no certificate.
    for (const std::string& bad : {std::string(), std::string("0not a certificate"), std::string("#AB=")}) {
        // The second input starts with the character "0", which is byte 0x30, the first byte of a
        // DER certificate, so a look at the first byte alone would not reject it.
        tool->SetCertificate(Bytes(bad), code);
        EXPECT_EQ(code, CertToolNotACertificate) << bad;
        EXPECT_EQ(Fields(*tool), TFields{});
    }
    // This identifier worked above, so the code comes from the lost certificate and not from the
    // attribute.
    tool->GetSubjectDirectoryAttributeByOID(u"2.16.886.1.100.2.2", code);
    EXPECT_EQ(code, CertToolNoCertificate);
}

// The attributes are written in reverse order of preference, third before second before first, so
// the expected values show that the choice goes by identifier and not by position. A value that is
// itself an object identifier is returned in dotted form.
TEST_F(CertToolTest, HolderIdFallsBackThroughItsAttributes) {
    const std::string third = Attribute(GpkiHolderIdThirdOid, Oid("2.16.886.1.100.3.2.9"));
    const std::string second = Attribute(GpkiHolderIdSecondOid, Utf8("B223456789"));
    const std::string first = Attribute(GpkiHolderIdOid, Utf8("A123456789"));
    struct Case {
        std::string stem, attributes;
        std::u16string holderId;
    };
    for (const Case& c : {Case{"all", third + second + first, u"A123456789"},
                          Case{"second", third + second, u"B223456789"},
                          Case{"third", third, u"2.16.886.1.100.3.2.9"},
                          Case{"none", "", u""}}) {
        // The stem names the issued files, so each case needs a different one.
        const TSigningIdentity identity = Issue(c.stem, c.attributes);
        ComPtr<ICertTool> tool = Create<ICertTool>(CertToolProgID);
        uint32_t code = 1;
        tool->SetCertificate(Bytes(ReadFileBytes(identity.certificateDer.string())), code);
        ASSERT_EQ(code, 0u);
        std::u16string holderId;
        tool->get_bstrGPKICertHolderID(holderId);
        EXPECT_EQ(holderId, c.holderId) << c.stem;
    }
}

} // namespace
