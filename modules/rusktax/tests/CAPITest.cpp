/*
 * Runs whole signing calls on CAPI and checks the error code, the dialogs asked for and the
 * signature, which the openssl program verifies independently. Certificates come either from the
 * user's "MY" store or from PFX files written to the temporary folder. The fixture hands its one
 * prompt script and one list of waits to the objects it makes, so answers have to be queued before
 * the call that uses them, and the records add up over a test unless cleared.
 */
#include "modules/rusktax/CAPI.h"
#include "modules/rusktax/tests/RuskTaxSupport.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* Id = "A123456789";

class CAPITest : public RuskTaxFixture {
protected:
    TScriptedPrompts prompts;
    std::vector<int> waits;
    // The setup carries a pointer to the fixture's prompts and lambdas that capture the fixture,
    // so the CAPI made here must not outlive the test.
    CAPI Make() {
        TCapiSetup setup;
        setup.prompts = &prompts;
        // Pauses are recorded instead of slept, so the wrong-password case can check for 5000 ms
        // without taking that long.
        setup.wait = [this](int ms) { waits.push_back(ms); };
        setup.tokenFolder = [this] { return folder / "no-tokens"; };
        return CAPI(setup);
    }
};

TEST_F(CAPITest, StoreCertificateSignsTheContent) {
    // The common name carries the suffix "-00" after the ID, and the call below gives the
    // institution code in lower case; both still have to find this certificate.
    const TSigningIdentity holder = Issue(Names({{"OU", "RA-JIHSUNGROUP"}, {"CN", "A123456789-00"}}), IssuerB());
    AddToMyStore(holder, true, "pw");
    CAPI capi = Make();
    prompts.secrets = {"pw"};
    const std::string signature = capi.Sign("CREATE", "0d007", Id);
    ASSERT_EQ(capi.ErrorCode(), 0) << capi.ErrorMsg();
    EXPECT_EQ(capi.ErrorMsg(), "執行成功(0)");
    // The Base64 text is broken after 64 characters, so positions 64 and 65 hold the first CR LF.
    EXPECT_EQ(signature.substr(64, 2), "\r\n");
    EXPECT_EQ(OpenSslVerifiedContent(folder.path(), signature), "CREATE");
    ASSERT_NE(capi.View(), nullptr);
    // The subject text lists the attributes in reverse: OU was put in first and CN last, yet CN
    // leads.
    EXPECT_EQ(capi.View()->subjectText, "CN=A123456789-00, OU=RA-JIHSUNGROUP");
    EXPECT_EQ(capi.SignerCertPath(), "");
    EXPECT_EQ(prompts.asked, std::vector<TPassphraseKind>{TPassphraseKind::OpenKey});

    // The key's passphrase is asked at every signature: wrong, then cancelled.
    prompts.secrets = {"wrong"};
    EXPECT_EQ(capi.Sign("CREATE", "0D007", Id), "");
    EXPECT_EQ(capi.ErrorCode(), 3006);
    prompts.secrets = {std::nullopt};
    EXPECT_EQ(capi.Sign("CREATE", "0D007", Id), "");
    EXPECT_EQ(capi.ErrorCode(), 3001);
    EXPECT_NE(capi.View(), nullptr); // the certificate of a failed signature stays in view
}

TEST_F(CAPITest, CodesOfTheCallAndOfTheRows) {
    TIdentityShape expired;
    // The validity runs from 400 days ago to 30 days ago, so this certificate has the right ID but
    // is out of date.
    expired.fromDays = -400, expired.toDays = -30;
    // An old row-21 certificate, and valid ones of rows 22 (3017), 25 (3022) and 33 (3021).
    AddToMyStore(Issue(Names({{"C", "TW"}, {"O", "Pelone International Ltd."}, {"OU", "YUANTA"}, {"CN", Id}}), {},
                       expired),
                 false);
    AddToMyStore(Issue(Names({{"C", "TW"}, {"O", "Public Certification Authority"}, {"OU", "YUANTA"}, {"CN", "B100"}}),
                       {}),
                 false);
    AddToMyStore(Issue(Names({{"OU", "RA-TheCapital"}, {"CN", "C200"}}), IssuerC()), false);
    AddToMyStore(Issue(Names({{"OU", "RA-CathaysecRA"}, {"OU", "Cathaysec"}, {"CN", "D300"}}), IssuerC()), false);
    CAPI capi = Make();
    // The cases also fix which complaint wins. Empty content gives 3000. With both identifiers
    // empty the answer is 3003, not 3002, so a missing ID number outranks a missing institution
    // code. "0D009" first appears at row 20, yet the ID B100 gets 3017 from row 22, so the search
    // goes past the first row. The expired row-21 certificate yields 3009, neither its row's code
    // nor the one for expiry.
    struct Case {
        const char* content;
        const char* idCode;
        const char* idNumber;
        int code;
    } cases[] = {
        {"", "0D009", Id, 3000},        {"CREATE", "", "", 3003},       {"CREATE", "0D009", "", 3003},
        {"CREATE", "", Id, 3002},       {"CREATE", "2B007", Id, 3002},  {"CREATE", "0D009", Id, 3009},
        {"CREATE", "0d009", "B100", 3017}, {"CREATE", "0D011", "C200", 3022}, {"CREATE", "0D018", "D300", 3021},
        {"CREATE", "0D023", Id, 3009},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.idCode) + " " + c.idNumber);
        EXPECT_EQ(capi.Sign(c.content, c.idCode, c.idNumber), "");
        EXPECT_EQ(capi.ErrorCode(), c.code);
    }
    EXPECT_EQ(capi.SetDefaultCertPath((folder / "missing").string()), 3012);
    EXPECT_EQ(capi.ErrorCode(), 3012);
    EXPECT_EQ(capi.SetDefaultCertPath(folder.path().string()), 0);
    // A refused folder must leave the earlier one in place, which is why a good folder is set
    // between the two failures.
    EXPECT_EQ(capi.SetDefaultCertPath((folder / "missing").string()), 3012);
    EXPECT_EQ(capi.DefaultCertPath(), folder.path().string());
}

TEST_F(CAPITest, PfxFilesWithTheirPasswords) {
    const TSigningIdentity holder = Issue(Names({{"OU", "RA-sinopac"}, {"CN", Id}}), IssuerB());
    fs::create_directories(folder / "pfx");
    const std::string none = (folder / "pfx/none.pfx").string(), empty = (folder / "pfx/empty.p12").string(),
                      real = (folder / "pfx/real.pfx").string(), junk = (folder / "pfx/junk.pfx").string();
    // A null password and an empty one are different things in PKCS#12 and derive different keys,
    // so both files are needed to show that each opens without a question.
    ASSERT_TRUE(WritePkcs12(holder, none, nullptr));
    ASSERT_TRUE(WritePkcs12(holder, empty, ""));
    ASSERT_TRUE(WritePkcs12(holder, real, "s3cret"));
    WriteFileAtomically(junk, "not a pfx file");
    CAPI capi = Make();
    ASSERT_EQ(capi.SetDefaultCertPath((folder / "pfx").string()), 0);

    for (const std::string& file : {none, empty}) {
        SCOPED_TRACE(file);
        // A new object for each file, since one that had already signed for this row would reuse
        // its certificate and never open the second file.
        CAPI fresh = Make();
        prompts.files = {file};
        EXPECT_EQ(OpenSslVerifiedContent(folder.path(), fresh.Sign("CREATE", "2D016", Id)), "CREATE");
        EXPECT_EQ(fresh.ErrorCode(), 0);
        EXPECT_TRUE(prompts.asked.empty()); // no password dialog
    }

    prompts.files = {real};
    prompts.secrets = {"s3cret"};
    // CAPI takes the content as bytes and signs them unchanged, here UTF-8; the conversion to
    // CP950 belongs to the COM class above it.
    const std::string signature = capi.Sign("申報", "2D016", Id);
    ASSERT_EQ(capi.ErrorCode(), 0) << capi.ErrorMsg();
    EXPECT_EQ(OpenSslVerifiedContent(folder.path(), signature), "申報");
    EXPECT_EQ(prompts.asked, std::vector<TPassphraseKind>{TPassphraseKind::PfxPassword});
    EXPECT_EQ(prompts.fileStarts.back(), (folder / "pfx").string());
    EXPECT_EQ(capi.SignerCertPath(), (folder / "pfx").string());
    EXPECT_EQ(capi.SignerCertFileName(), "real.pfx");
    // Signing again reuses the certificate: no dialog at all.
    EXPECT_NE(capi.Sign("again", "2D016", Id), "");
    EXPECT_EQ(prompts.asked.size(), 1u);
    // Three file dialogs in all: one for each of the two fresh objects and one for real.pfx. The
    // repeated signature added none.
    EXPECT_EQ(prompts.fileStarts.size(), 3u);

    // `waited` is the number of 5000 ms pauses expected, and only the wrong password causes one.
    // An empty `file` or `password` stands for a cancelled dialog, or for a password question that
    // is not reached.
    struct Case {
        const char* name;
        std::optional<std::string> file;
        std::optional<std::string> password;
        int code;
        size_t waited;
    } cases[] = {
        {"no PFX", junk, std::nullopt, 3011, 0},
        {"file dialog cancelled", std::nullopt, std::nullopt, 3001, 0},
        {"password cancelled", real, std::nullopt, 3001, 0},
        {"wrong password", real, "wrong", 3008, 1},
        {"missing file", (folder / "pfx/gone.pfx").string(), std::nullopt, 3012, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        waits.clear();
        prompts.files = {c.file};
        // Only real.pfx gets as far as the password dialog. An answer queued for another case
        // would stay in the queue and be taken by a later one.
        if (c.file == real)
            prompts.secrets = {c.password};
        EXPECT_EQ(capi.Sign("CREATE", "2D010", Id), ""); // another row: a new search
        EXPECT_EQ(capi.ErrorCode(), c.code);
        EXPECT_EQ(waits, std::vector<int>(c.waited, 5000));
        EXPECT_EQ(capi.SignerCertPath(), (folder / "pfx").string()) << "keeps the folder of the last import";
    }
    // Nothing left over means that the password dialog appeared in each case that queued an answer
    // for it.
    EXPECT_TRUE(prompts.secrets.empty());
}

} // namespace
