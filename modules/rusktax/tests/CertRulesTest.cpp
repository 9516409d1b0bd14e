/*
 * Checks the rules that decide which certificate may sign, without dialogs or signatures: the
 * error texts, the participant table, the match of a row's pattern against a certificate, the
 * fields read from a certificate, and the choice among several. A row of the table and an ID
 * number give a pattern, MatchPattern compares it with a TCertView, and the two choosers apply
 * that pattern and the validity to a list of entries. The test certificates are issued on the
 * spot, so their names and dates can be varied one at a time.
 */
#include "modules/rusktax/CertSearch.h"
#include "modules/rusktax/CertView.h"
#include "modules/rusktax/ErrorText.h"
#include "modules/rusktax/Participants.h"
#include "modules/rusktax/tests/RuskTaxSupport.h"

#include <openssl/x509v3.h>

#include <gtest/gtest.h>

namespace {

// The comparison is exact, down to the blank after the closing parenthesis in some texts. A code
// without a text of its own, negative ones included, gets the "undefined" wording with its number:
// 1105 gives "錯誤碼未定義(1105) ".
TEST(ErrorTextTest, TextsOfTheTable) {
    const std::pair<int, const char*> cases[] = {
        {0, "執行成功(0)"},
        {3006, "憑證密碼輸入錯誤，請確認密碼之大小寫後重新輸入(3006)"},
        {3007, "憑證密碼輸入錯誤，請確認密碼之大小寫後重新輸入(3007)"},
        {3008, "憑證密碼輸入錯誤，請確認密碼之大小寫後重新輸入(3008)"},
        {1105, "錯誤碼未定義(1105) "},
        {26368, "IC 卡的 PIN 長度或格式錯誤(26368) "},
        {8070, "使用者取消作業, 按下 \"取消\" 按鈕 (8070)"},
        {3022, "(第二類)簽章憑證不是 RUSK 簽發(3022)"},
        {-5, "錯誤碼未定義(-5) "},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(ErrorText(code), text) << code;
}

TEST(ParticipantTableTest, RowsInTheirOrder) {
    // Row numbers start at 1 and equal the position in the table; 0 and 39 lie outside it and give
    // a null pointer.
    for (int index = 1; index <= ParticipantCount; ++index)
        EXPECT_EQ(ParticipantRow(index)->index, index);
    EXPECT_EQ(ParticipantRow(0), nullptr);
    EXPECT_EQ(ParticipantRow(39), nullptr);
    // The ID number is set into the CN part. Parts that begin with "I_" are held against the
    // issuer and the others against the subject, as the cases of the pattern test show.
    EXPECT_EQ(RowPattern(*ParticipantRow(1), "A123456789"),
              "CN=A123456789,OU=FXML,OU=0170000-ICBC,I_CN=RUSK Financial User CA,I_OU=User CA,I_O=RUSK,I_C=TW");
    EXPECT_EQ(RowPattern(*ParticipantRow(25), "A1"),
              "CN=A1,OU=RA-TheCapital,I_OU=Public Certification Authority,I_O=Dalkon Co., Ltd.,I_C=TW");
    // This row has no "I_" part, so its pattern puts no condition on the issuer.
    EXPECT_EQ(RowPattern(*ParticipantRow(22), "A1"), "CN=A1,OU=YUANTA,O=Public Certification Authority,C=TW");
    // Here the common name does not begin with the bare ID: "A1" gives a pattern that starts with
    // "CN=TWA".
    EXPECT_EQ(RowPattern(*ParticipantRow(18), "A1").substr(0, 6), "CN=TWA");
    // A row error of 0 means that the row has none, as for row 20.
    const std::pair<int, int> rowErrors[] = {{21, 3016}, {22, 3017}, {25, 3022}, {33, 3021}, {20, 0}};
    for (const auto& [index, error] : rowErrors)
        EXPECT_EQ(ParticipantRow(index)->rowError, error) << index;
    EXPECT_EQ(ParticipantRow(2)->kind, CertKindToken);
    EXPECT_STREQ(ParticipantRow(2)->tokenLibrary, "TAXPKCS11v3.dll");
    EXPECT_STREQ(ParticipantRow(4)->tokenLibrary, "eTPKCS11.dll");
    EXPECT_EQ(ParticipantRow(19)->kind, CertKindPfxFile);
    // The institution code is looked up without regard to case, and an unknown one gives a null
    // pointer that a caller must test for.
    EXPECT_EQ(FirstParticipantRow("0b001")->index, 1);
    EXPECT_EQ(FirstParticipantRow("0D009")->index, 20);
    EXPECT_EQ(FirstParticipantRow("2B007"), nullptr);
}

class CertRulesTest : public RuskTaxFixture {};

TEST_F(CertRulesTest, PatternTestOfRowOneAndTheDalkonIssuer) {
    const std::string row1 = RowPattern(*ParticipantRow(1), "A123456789");
    const std::string row25 = RowPattern(*ParticipantRow(25), "A123456789");
    // The subject is matched more loosely than the issuer. The unit "0170000-ICBC-TPE" still fits
    // "0170000-ICBC", but the issuer unit "User CA 2" does not fit "User CA", nor "RUSKY" the
    // organisation "RUSK". The Dalkon cases cover a value that itself contains the comma that
    // separates the parts of a pattern, and there "Dalkon Co., Inc." fits as well as "Dalkon Co.,
    // Ltd.". A wrong ID has its own result, apart from a wrong institution.
    struct Case {
        const char* name;
        TNames subject;
        TNames issuer;
        const std::string& pattern;
        TPatternResult expected;
    } cases[] = {
        {"suffix", IcbcSubject("A123456789-01"), IssuerA(), row1, PatternFits},
        {"lower case", IcbcSubject("a123456789"), IssuerA(), row1, PatternFits},
        {"longer subject unit", Names({{"OU", "0170000-ICBC-TPE"}, {"OU", "FXML"}, {"CN", "A123456789"}}), IssuerA(),
         row1, PatternFits},
        {"longer issuer unit", IcbcSubject("A123456789"),
         Names({{"C", "TW"}, {"O", "RUSK"}, {"OU", "User CA 2"}, {"CN", "RUSK Financial User CA"}}), row1,
         PatternOtherInstitution},
        {"other country", IcbcSubject("A123456789"),
         Names({{"C", "JP"}, {"O", "RUSK"}, {"OU", "User CA"}, {"CN", "RUSK Financial User CA"}}), row1,
         PatternOtherInstitution},
        {"other organisation", IcbcSubject("A123456789"),
         Names({{"C", "TW"}, {"O", "RUSKY"}, {"OU", "User CA"}, {"CN", "RUSK Financial User CA"}}), row1,
         PatternOtherInstitution},
        {"unit missing", Names({{"OU", "FXML"}, {"CN", "A123456789"}}), IssuerA(), row1, PatternOtherInstitution},
        {"other ID", IcbcSubject("B987654321"), IssuerA(), row1, PatternNoIdNumber},
        {"Dalkon", Names({{"OU", "RA-TheCapital"}, {"CN", "A123456789"}}), IssuerC(), row25, PatternFits},
        {"Dalkon Co., Inc.", Names({{"OU", "RA-TheCapital"}, {"CN", "A123456789"}}),
         Names({{"C", "TW"}, {"O", "Dalkon Co., Inc."}, {"OU", "Public Certification Authority"}}), row25,
         PatternFits},
        {"Dalkon under B", Names({{"OU", "RA-TheCapital"}, {"CN", "A123456789"}}), IssuerB(), row25,
         PatternOtherInstitution},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TCertView view = TCertView::Of(Der(Issue(c.subject, c.issuer)));
        EXPECT_EQ(MatchPattern(c.pattern, view), c.expected) << view.subjectText << " / " << view.issuerText;
    }
    // With an empty view or an empty pattern there is nothing to compare, which is reported as
    // untested and not as a mismatch.
    EXPECT_EQ(MatchPattern(row1, TCertView{}), PatternUntested);
    EXPECT_EQ(MatchPattern("", TCertView::Of(Der(Issue(IcbcSubject("A123456789"), IssuerA())))), PatternUntested);
}

// A self-signed certificate valid from 1 January 2016 00:00 UTC with the
// serial 00 A1 and no key usage.
std::string OldCertificate() {
    KeyPtr key(EVP_RSA_gen(1024));
    X509Ptr cert(X509_new());
    // The version field counts from zero, so 2 makes a version-3 certificate.
    X509_set_version(cert.get(), 2);
    // 0xA1 has its top bit set, so DER puts a 00 octet before it to keep the number positive. That
    // is where the serial text "00A1" comes from.
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 0xA1);
    ASN1_TIME_set_string(X509_getm_notBefore(cert.get()), "20160101000000Z");
    ASN1_TIME_set_string(X509_getm_notAfter(cert.get()), "20261231000000Z");
    // This is the certificate's own name object, so the entries added below go straight into the
    // subject without a setter.
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Dalkon Co., Ltd."),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("王小明"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    X509_set_pubkey(cert.get(), key.get());
    // The signature covers all fields set above, so it has to come after them.
    X509_sign(cert.get(), key.get(), EVP_sha256());
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_X509 allocates the buffer itself. The bytes are copied out before
    // OPENSSL_free gives it back.
    const int size = i2d_X509(cert.get(), &der);
    std::string bytes(reinterpret_cast<char*>(der), static_cast<size_t>(size));
    OPENSSL_free(der);
    return bytes;
}

TEST(CertViewTest, FieldsInTaipeiTime) {
    ScopedEnvironment zone("TZ", "Asia/Taipei");
    // The C library takes up the changed TZ here. Taipei is eight hours ahead of UTC, so midnight
    // on 1 January reads as 20160101080000.
    tzset();
    const std::string der = OldCertificate();
    const TCertView view = TCertView::Of(der);
    EXPECT_EQ(view.NotBeforeText(), "20160101080000");
    EXPECT_EQ(view.NotAfterText(), "20261231080000");
    EXPECT_EQ(view.serialText, "00A1");
    EXPECT_EQ(view.subjectText, "CN=王小明, O=Dalkon Co., Ltd.");
    EXPECT_EQ(view.issuerText, view.subjectText);
    // Without a key usage extension the value is 0, and such a certificate does not count as one
    // for digital signatures.
    EXPECT_EQ(view.keyUsage, 0);
    EXPECT_FALSE(view.SignsDigitally());
    unsigned char digest[20];
    SHA1(reinterpret_cast<const unsigned char*>(der.data()), der.size(), digest);
    EXPECT_EQ(view.thumbprint.size(), 40u);
    // The thumbprint is the SHA-1 of the whole DER in upper-case hexadecimal, high half first: a
    // first octet of 0x3F would give "3F". Beginning with a std::string makes the plus join text
    // instead of adding two characters.
    EXPECT_EQ(view.thumbprint.substr(0, 2), (std::string(1, "0123456789ABCDEF"[digest[0] >> 4]) +
                                             "0123456789ABCDEF"[digest[0] & 15]));
    // Bytes that do not decode give an empty view, not an exception, so the text fields can be
    // read without a check.
    const TCertView none = TCertView::Of("not a certificate");
    EXPECT_TRUE(none.subjectText.empty() && none.thumbprint.empty() && none.NotBeforeText().empty());
    unsetenv("TZ");
    tzset();
}

TEST_F(CertRulesTest, StoreAndPfxChoices) {
    const char* id = "A123456789";
    // The day counts are relative to the time of issue: one period is over, one begins in two
    // days, and one begins today and so later than the default shape's.
    TIdentityShape expired, notYet, noSignature, later;
    expired.fromDays = -30, expired.toDays = -1;
    notYet.fromDays = 2, notYet.toDays = 30;
    noSignature.keyUsage = "critical,keyEncipherment";
    later.fromDays = 0;
    const TCertEntry fits = *MakeCertEntry(Der(Issue(IcbcSubject(id), IssuerA())));
    const TCertEntry fitsLater = *MakeCertEntry(Der(Issue(IcbcSubject(id), IssuerA(), later)));
    const TCertEntry old = *MakeCertEntry(Der(Issue(IcbcSubject(id), IssuerA(), expired)));
    const TCertEntry early = *MakeCertEntry(Der(Issue(IcbcSubject(id), IssuerA(), notYet)));
    const TCertEntry noUsage = *MakeCertEntry(Der(Issue(IcbcSubject(id), IssuerA(), noSignature)));
    const TCertEntry otherBank = *MakeCertEntry(Der(Issue(IcbcSubject(id), IssuerB())));
    const TCertEntry otherId = *MakeCertEntry(Der(Issue(IcbcSubject("B987654321"), IssuerA())));
    const std::string pattern = RowPattern(*ParticipantRow(1), id);
    const time_t now = time(nullptr);
    // Both choosers get the same entries but answer differently. The store gives 3009 for another
    // bank's certificate where the PFX gives 3014. With an unusable certificate followed by
    // another bank's, the store reports 3015 and the PFX 3014. Only the store takes a row error:
    // the first certificate that fits and is valid then ends the walk with 3016 and no choice,
    // while an expired one gives 3009 instead of 3004. Among several good ones the latest start
    // wins.
    struct Case {
        const char* name;
        std::vector<TCertEntry> entries;
        int rowError;
        int storeCode;
        const TCertEntry* storeChoice;
        int pfxCode;
    } cases[] = {
        {"empty", {}, 0, 3009, nullptr, 3013},
        {"other ID", {otherId}, 0, 3009, nullptr, 3013},
        {"other bank", {otherBank}, 0, 3009, nullptr, 3014},
        {"expired", {old}, 0, 3004, nullptr, 3004},
        {"expired under a row error", {old}, 3016, 3009, nullptr, 3004},
        {"not yet valid", {early}, 0, 3005, nullptr, 3005},
        {"no signature usage, then another bank", {noUsage, otherBank}, 0, 3015, nullptr, 3014},
        {"later start wins", {fits, fitsLater, old}, 0, 0, &fitsLater, 0},
        {"row error stops the walk", {otherId, fits, fitsLater}, 3016, 3016, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TCertChoice store = ChooseFromStore(c.entries, pattern, c.rowError, now);
        EXPECT_EQ(store.code, c.storeCode);
        EXPECT_EQ(store.cert.has_value(), c.storeChoice != nullptr);
        if (store.cert && c.storeChoice) {
            // The chosen entry is compared by thumbprint, because the case list holds copies and
            // addresses would differ.
            EXPECT_EQ(store.cert->thumbprint, c.storeChoice->thumbprint);
        }
        EXPECT_EQ(ChooseFromPfx(c.entries, pattern, now).code, c.pfxCode);
    }
}

} // namespace
