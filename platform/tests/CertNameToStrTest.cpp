/*
 * Checks the text CertNameToStr makes of an X.500 name under different flags. MakeName builds an
 * OpenSSL name from a list of attributes, and the tests compare its text with literals. One test
 * varies order, separator and quoting over a single name; the other takes less usual attributes
 * and also passes the name as DER bytes.
 */
#include "platform/CertNameToStr.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using NamePtr = std::unique_ptr<X509_NAME, decltype(&X509_NAME_free)>;

// Each tuple holds type, value, ASN.1 string type and set. A set of 0 opens a new relative name,
// while -1 joins the attribute to the one before it, giving a multi-valued name.
NamePtr MakeName(std::initializer_list<std::tuple<const char*, const char*, int, int>> attributes) {
    NamePtr name(X509_NAME_new(), X509_NAME_free);
    for (const auto& [type, value, stringType, set] : attributes)
        X509_NAME_add_entry_by_txt(name.get(), type, stringType, reinterpret_cast<const unsigned char*>(value), -1,
                                   -1, set);
    return name;
}

TEST(CertNameToStrTest, FlagsChooseOrderSeparatorAndQuoting) {
    NamePtr name = MakeName({{"C", "TW", V_ASN1_PRINTABLESTRING, 0},
                             {"O", "Dalkon Co., Ltd.", V_ASN1_UTF8STRING, 0},
                             {"OU", "Public Certification Authority", V_ASN1_UTF8STRING, 0},
                             {"CN", "王小明", V_ASN1_UTF8STRING, 0}});
    struct Case {
        unsigned flags;
        const char* text;
    } cases[] = {
        {CERT_X500_NAME_STR | CERT_NAME_STR_REVERSE_FLAG | CERT_NAME_STR_CRLF_FLAG | CERT_NAME_STR_NO_QUOTING_FLAG,
         "CN=王小明\r\nOU=Public Certification Authority\r\nO=Dalkon Co., Ltd.\r\nC=TW"},
        {CERT_X500_NAME_STR, "C=TW, O=\"Dalkon Co., Ltd.\", OU=Public Certification Authority, CN=王小明"},
        {CERT_X500_NAME_STR | CERT_NAME_STR_REVERSE_FLAG | CERT_NAME_STR_NO_QUOTING_FLAG,
         "CN=王小明, OU=Public Certification Authority, O=Dalkon Co., Ltd., C=TW"},
        {CERT_X500_NAME_STR | CERT_NAME_STR_REVERSE_FLAG,
         "CN=王小明, OU=Public Certification Authority, O=\"Dalkon Co., Ltd.\", C=TW"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CertNameToStr(name.get(), c.flags), c.text) << std::hex << c.flags;
}

TEST(CertNameToStrTest, OtherTypesMultiValuedNamesAndQuotes) {
    NamePtr name = MakeName({{"2.16.886.1.100.2.51", "A123456789", V_ASN1_PRINTABLESTRING, 0},
                             {"emailAddress", "a@b.tw", V_ASN1_IA5STRING, 0},
                             {"OU", "FXML", V_ASN1_UTF8STRING, 0},
                             {"OU", "0170000-ICBC", V_ASN1_UTF8STRING, -1},
                             {"CN", "say \"hi\"", V_ASN1_UTF8STRING, 0},
                             {"L", " Taipei", V_ASN1_UTF8STRING, 0}});
    // Inner quotes are doubled inside a quoted value, and the leading space of L is enough to need
    // quotes.
    EXPECT_EQ(CertNameToStr(name.get(), CERT_X500_NAME_STR),
              "OID.2.16.886.1.100.2.51=A123456789, E=a@b.tw, OU=FXML + OU=0170000-ICBC, "
              "CN=\"say \"\"hi\"\"\", L=\" Taipei\"");
    unsigned char* der = nullptr;
    const int size = i2d_X509_NAME(name.get(), &der);
    // Reversing turns round the relative names but not the parts within one, so OU=FXML still
    // stands before OU=0170000-ICBC.
    const std::string text = CertNameToStr(std::string_view(reinterpret_cast<char*>(der), static_cast<size_t>(size)),
                                           CERT_X500_NAME_STR | CERT_NAME_STR_REVERSE_FLAG |
                                               CERT_NAME_STR_NO_QUOTING_FLAG);
    OPENSSL_free(der);
    EXPECT_EQ(text, "L= Taipei, CN=say \"hi\", OU=FXML + OU=0170000-ICBC, E=a@b.tw, OID.2.16.886.1.100.2.51=A123456789");
    // The header 30 05 announces five bytes that do not follow, so the name cannot be decoded and
    // the text is empty.
    EXPECT_EQ(CertNameToStr(std::string_view("\x30\x05", 2), CERT_X500_NAME_STR), "");
}

} // namespace
