/*
 * Exercises the utility object: one value read as bytes, text, hex and Base64, error texts in two
 * languages, file versions, the reader check, and the choice of a certificate by key usage. Calls
 * that set or select something report a code, and the getters then give the result, so the tests
 * check both after a call. The last test carries the properties of a chosen certificate over to a
 * SignedData object and signs with them, which ties the two classes together.
 */
#include "modules/securityclient/tests/SecurityClientModuleTest.h"

#include "modules/securityclient/Utility.h"

#include "helpers/FileIO.h"
#include "helpers/TextEncodings.h"
#include "platform/CertStore.h"
#include "tools/taxserver/TestCertificates.h"

#include <openssl/pem.h>

#include <map>

namespace {


// The four views of one held value. The defaulted comparison covers them together, and TForms{}
// stands for no data.
struct TForms {
    std::vector<uint8_t> data;
    std::u16string text, hex, base64;
    friend bool operator==(const TForms&, const TForms&) = default;
};

// Reads the views after a single setter call, so a view left over from an earlier value shows up
// in the comparison.
TForms Forms(IUtility& utility) {
    TForms forms;
    utility.get_varData(forms.data);
    utility.get_bstrData(forms.text);
    utility.get_bstrHexData(forms.hex);
    utility.get_bstrBase64Data(forms.base64);
    return forms;
}

TEST_F(SecurityClientModuleTest, UtilityDataFormsAndMessages) {
    ComPtr<IUtility> utility = Create<IUtility>(UtilityProgID);
    ASSERT_TRUE(utility);
    uint32_t code = 1;
    utility->SetData(u"AB", code);
    EXPECT_EQ(code, 0u);
    // The text is held as two bytes, not as UTF-16: A is 0x41 and B is 0x42, which gives hex 4142
    // and Base64 QUI=.
    EXPECT_EQ(Forms(*utility), (TForms{Bytes("AB"), u"AB", u"4142", u"QUI="}));
    utility->SetData(Bytes("AB"), code);
    EXPECT_EQ(Forms(*utility), (TForms{Bytes("AB"), u"AB", u"4142", u"QUI="}));
    utility->SetBase64Data(u"QUI=", code);
    EXPECT_EQ(Forms(*utility).data, Bytes("AB"));
    // Malformed hex is not refused: these three characters give code 0 and the single byte 0x00.
    utility->SetHexData(u"0g1", code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(Forms(*utility).data, std::vector<uint8_t>{0x00});
    // Digits of either case are read; the hex view is written in capitals.
    utility->SetHexData(u"4a4B", code);
    EXPECT_EQ(Forms(*utility).hex, u"4A4B");
    code = 1;
    // Malformed Base64 also gives code 0 but leaves nothing held: the value set just before is
    // gone from the four views. The code is preset to 1 to show that the call wrote the 0.
    utility->SetBase64Data(u"QU*I", code);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(Forms(*utility), TForms{});

    // Chinese until English is chosen; codes outside the table.
    std::u16string text;
    // The last hex digit of the code is the number of tries left: 0x63C3 gives 3 in both
    // languages.
    utility->GetErrorMessage(0x63C3, text);
    EXPECT_EQ(text, u"PIN碼驗證錯誤,剩3機會");
    utility->SetDisplayLang(1);
    const std::map<uint32_t, std::u16string> english = {
        {0x63C3, u"PIN erorr, 3 more chances left."},
        {0x86104001, u"Card type is not supported."},
        {0x89A0000D, u"Invalid key usage filter format."},
        {0x80100002, u"Command cancelled."},
        {0x8010006E, u"The action was cancelled by the user."},
        {0x12345678, u"Unknown Error Message"},
        {0, u"The operation completed successfully."},
    };
    for (const auto& [errorCode, expected] : english) {
        utility->GetErrorMessage(errorCode, text);
        EXPECT_EQ(text, expected) << std::hex << errorCode;
    }
    // Switches back to Chinese, so the choice of language can be changed on a living object.
    utility->SetDisplayLang(0);
    utility->GetErrorMessage(0x84000008, text);
    EXPECT_EQ(text, u"不支援的Subject Directory Attribute 的 OID");
    utility->GetErrorMessage(0, text);
    EXPECT_EQ(text, u"The operation completed successfully.") << "the system's texts are English only";
}

TEST_F(SecurityClientModuleTest, UtilityFileVersionAndReaderCheck) {
    ComPtr<IUtility> utility = Create<IUtility>(UtilityProgID);
    uint32_t code = 1;
    utility->GetFileVersion(u"libWLKSecurityClient.so", code);
    EXPECT_EQ(code, 0u);
    std::u16string version;
    utility->get_bstrFileVersion(version);
    // Has to be changed together with the module's version.
    EXPECT_EQ(version, u"1.7.1.2196");
    // A name with a folder part gets the same code as a missing file. The version read before must
    // not survive a failure, hence the check that it is empty.
    for (const auto& [name, expected] : std::map<std::u16string, uint32_t>{
             {u"", UtilityNoFileName}, {u"missing.so", UtilityNoFileVersion},
             {u"../bin/libWLKSecurityClient.so", UtilityNoFileVersion}}) {
        utility->GetFileVersion(name, code);
        EXPECT_EQ(code, expected) << Utf16ToUtf8(name);
        utility->get_bstrFileVersion(version);
        EXPECT_TRUE(version.empty());
    }

    // A reader without a card is enough for this check.
    readers->readers = {{"Reader A", false}};
    utility->CheckSCEnv(code);
    EXPECT_EQ(code, 0u);
    // The listing itself succeeds here; the code comes from the list being empty.
    readers->readers.clear();
    utility->CheckSCEnv(code);
    EXPECT_EQ(code, 0x8010002Eu); // no readers
    // The scripted list is empty in this case too, so the listing's own code takes precedence over
    // the one for no readers.
    readers->listCode = 0x8010001D;
    utility->CheckSCEnv(code);
    EXPECT_EQ(code, 0x8010001Du); // the service is not running
}

// Issues five certificates that differ in their key usage, with a CA made anew for each test in
// its own folder.
class KeyUsageTest : public SecurityClientModuleTest {
protected:
    TTestCertificates ca = MakeTestCertificates(root / "ca");
    std::map<std::string, std::string> certificates; // by key usage

    void SetUp() override {
        // The base class registers the module and hands it the scripted prompts; without this call
        // the tests here would have neither.
        SecurityClientModuleTest::SetUp();
        for (const char* usage : {"digitalSignature", "nonRepudiation", "digitalSignature,nonRepudiation",
                                  "keyEncipherment", ""}) {
            TIdentityShape shape;
            // For example, "digitalSignature" becomes "critical,digitalSignature", while the empty
            // usage stays empty and is filed under "none", as the name also serves as a file stem.
            shape.keyUsage = *usage ? std::string("critical,") + usage : "";
            const std::string stem = *usage ? usage : "none";
            const TSigningIdentity identity = IssueShapedIdentity(ca, root / "ids", stem, stem, "secret", shape);
            certificates[stem] = ReadFileBytes(identity.certificateDer.string());
        }
    }
};

TEST_F(KeyUsageTest, FilterGrammarAndMatching) {
    // Terms are joined by & or by |, and a mix of the two is refused. Empty terms are skipped, so
    // "|ds||" counts as "ds", but at least one term must remain, which "|" and "" lack.
    for (const auto& [filter, valid] : std::map<std::string, bool>{
             {"ds", true}, {"do", true}, {"ds&nr", true}, {"ds|nr", true}, {"|ds||", true}, {"ds|nr&ke", false},
             {"dsnr", false}, {"xx", false}, {"ds|xx", false}, {"|", false}, {"", false}}) {
        EXPECT_EQ(IsValidKeyUsageFilter(filter), valid) << filter;
    }
    // With & a certificate needs both usages, with | one of them is enough. The certificate
    // without key usage passes these three filters, and the one for keyEncipherment passes none of
    // them.
    const std::map<std::string, std::vector<std::string>> passing = {
        {"ds", {"digitalSignature", "digitalSignature,nonRepudiation", "none"}},
        {"ds&nr", {"digitalSignature,nonRepudiation", "none"}},
        {"ds|nr", {"digitalSignature", "digitalSignature,nonRepudiation", "nonRepudiation", "none"}},
    };
    for (const auto& [filter, expected] : passing) {
        std::vector<std::string> passed;
        for (const auto& [usage, der] : certificates)
            if (MatchKeyUsageFilter(der, filter))
                passed.push_back(usage);
        // Both sides are sorted, so the order in which the expected names are written does not
        // matter.
        std::sort(passed.begin(), passed.end());
        std::vector<std::string> sorted = expected;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(passed, sorted) << filter;
    }
}

TEST_F(KeyUsageTest, SelectionGivesTheProviderPropertiesThatSign) {
    const std::string provider = "Microsoft Enhanced Cryptographic Provider v1.0";
    const TSigningIdentity holder = IssueSigningIdentity(ca, root / "ids", "holder", "A123456789", "secret");
    BioPtr in(BIO_new_file(holder.keyPem.c_str(), "r"));
    KeyPtr key(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr));
    // Sets the passphrase of the new container; the signing at the end has to give the same one.
    const TPassphrasePrompt newKey = [](const TPassphraseRequest&) { return std::optional(TSecretText("pass")); };
    ASSERT_EQ(TKeyContainers::Create(provider, "enrol", key.get(), newKey), 0u);
    TCertEntry entry;
    const std::string holderDer = ReadFileBytes(holder.certificateDer.string());
    ASSERT_EQ(MakeContainerEntry(holderDer, provider, "enrol", AT_SIGNATURE, entry), 0u);
    std::unique_ptr<TCertStore> store = TCertStore::OpenUser("MY");
    ASSERT_EQ(store->Add(entry, TCertStore::TAddMode::ReplaceExisting), 0u);
    // These two entries are made from the certificate alone, with no key container, which matters
    // when one of them is chosen below.
    ASSERT_EQ(store->Add(*MakeCertEntry(certificates["keyEncipherment"]), TCertStore::TAddMode::ReplaceExisting), 0u);
    ASSERT_EQ(store->Add(*MakeCertEntry(certificates["nonRepudiation"]), TCertStore::TAddMode::ReplaceExisting), 0u);

    ComPtr<IUtility> utility = Create<IUtility>(UtilityProgID);
    uint32_t code = 0;
    // A malformed filter is refused before the user is asked anything.
    utility->SelectCertFromMYSystemStoreByDlg(1, u"ds|nr&ke", code);
    EXPECT_EQ(code, UtilityKeyUsageFilterFormat);
    EXPECT_TRUE(prompts->certificatesOffered.empty());

    // The script has no certificate to choose yet, so the prompt is cancelled. The keyEncipherment
    // certificate is filtered out of the three in the store.
    utility->SelectCertFromMYSystemStoreByDlg(1, u"ds|nr", code);
    EXPECT_EQ(code, UtilityNoCertificateChosen); // cancelled
    ASSERT_EQ(prompts->certificatesOffered.size(), 1u);
    EXPECT_EQ(prompts->certificatesOffered[0], (std::vector<std::string>{holderDer, certificates["nonRepudiation"]}));

    // Choosing a certificate is not enough: this one has no provider and container to report, so
    // the selection fails after the prompt.
    prompts->certificate = certificates["nonRepudiation"];
    utility->SelectCertFromMYSystemStoreByDlg(0, u"", code);
    EXPECT_EQ(code, UtilityNoProviderInfo);
    EXPECT_EQ(prompts->certificatesOffered.back().size(), 3u); // no filter

    prompts->certificate = holderDer;
    utility->SelectCertFromMYSystemStoreByDlg(1, u"ds", code);
    ASSERT_EQ(code, 0u);
    std::u16string providerName, containerName;
    std::optional<int32_t> keySpec, providerType;
    std::vector<uint8_t> keyHash;
    utility->get_ProviderName(providerName);
    utility->get_ContainerName(containerName);
    utility->get_KeySpec(keySpec);
    utility->get_ProviderType(providerType);
    utility->get_KeyHash(keyHash);
    EXPECT_EQ(Utf16ToUtf8(providerName), provider);
    EXPECT_EQ(containerName, u"enrol");
    EXPECT_EQ(keySpec, AT_SIGNATURE);
    EXPECT_EQ(providerType, 1);
    // The hash is the certificate's key identifier, 20 bytes long, and is what InitializeCAPI uses
    // below to find the certificate again.
    EXPECT_EQ(keyHash, Bytes(CertKeyIdentifier(holderDer)));
    EXPECT_EQ(keyHash.size(), 20u);

    ComPtr<ISignedData> signedData = Create<ISignedData>(SignedDataProgID);
    // The selected properties are passed on as they were read, so a mismatch between what the
    // utility reports and what SignedData expects fails here.
    signedData->InitializeCAPI(providerName, containerName, *keySpec, keyHash, code);
    ASSERT_EQ(code, 0u);
    signedData->put_content(u"selected");
    signedData->MakeSignedData(u"pass", code);
    EXPECT_EQ(code, 0u);
}

} // namespace
