/*
 * Signs with certificates held on PKCS#11 tokens, with SoftHSM2 providing the tokens. The fixture
 * links the SoftHSM module into a temporary folder under the library name the tax module looks
 * for, and Make points a CAPI at that folder and at scripted PIN answers. One test drives
 * CAPI::Sign from the choice of certificate to its error codes. The other drives Pkcs11Token
 * directly, where each step builds on the state the step before it left.
 */
#include "modules/rusktax/CAPI.h"
#include "modules/rusktax/Pkcs11Token.h"
#include "modules/rusktax/tests/RuskTaxSupport.h"
#include "platform/SharedModule.h"
#include "platform/tests/SoftHsmToken.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* Id = "A123456789";

class TokenSigningTest : public RuskTaxFixture {
protected:
    // Make hands CAPI a pointer to this, so it must outlive each CAPI a test creates; as a fixture
    // member it does.
    TScriptedPrompts prompts;
    fs::path libraries = folder / "libraries";

    void SetUp() override {
        if (SoftHsmModule().empty())
            GTEST_SKIP() << "SoftHSM2 is not installed";
        fs::create_directories(libraries);
        fs::create_symlink(SoftHsmModule(), libraries / SharedModuleFileName("TAXPKCS11v3.dll"));
    }
    CAPI Make() {
        TCapiSetup setup;
        setup.prompts = &prompts;
        setup.tokenFolder = [this] { return libraries; };
        return CAPI(setup);
    }
    // Certificate and key get different ids and labels ("cert-1" against "key-1"), so neither
    // leads from a certificate to its key.
    void Put(TSoftHsmToken& hsm, const TSigningIdentity& identity, const std::string& tag, const std::string& token) {
        hsm.AddCertificate(Der(identity), "cert-" + tag, "label-" + tag, token);
        hsm.AddKeyPair(Key(identity).get(), "key-" + tag, "key-label-" + tag, token);
    }
};

TEST_F(TokenSigningTest, LatestCertificateOfTwoTokensSignsWithTheKeyOfItsModulus) {
    TIdentityShape sooner, later;
    sooner.toDays = 30, later.toDays = 60;
    sooner.rsaBits = later.rsaBits = 2048;
    const TSigningIdentity decoy = Issue(IcbcSubject("B987654321"), IssuerA());
    const TSigningIdentity first = Issue(IcbcSubject("A123456789-1"), IssuerA(), sooner);
    const TSigningIdentity second = Issue(IcbcSubject("A123456789-2"), IssuerA(), later);
    const std::string secondThumbprint = TCertView::Of(Der(second)).thumbprint;
    // Whichever token the library lists first, the later end of validity wins.
    for (const std::string laterToken : {"beta", "alpha"}) {
        SCOPED_TRACE(laterToken);
        // Each round has its own folder, and "alpha" is created first in both; only the token
        // holding the later certificate changes.
        TSoftHsmToken swapped(folder / ("hsm-" + laterToken), "alpha");
        swapped.InitToken("beta");
        const std::string soonerToken = laterToken == "alpha" ? "beta" : "alpha";
        Put(swapped, first, "1", soonerToken);
        // The decoy has the same id and label as the key Put adds next, so only the key material
        // tells the two apart.
        swapped.AddKeyPair(Key(decoy).get(), "key-2", "key-label-2", laterToken); // a key before the right one
        Put(swapped, second, "2", laterToken);
        // A new object each round, so no certificate cached in the round before can answer.
        CAPI fresh = Make();
        prompts.secrets = {swapped.Pin()};
        EXPECT_NE(fresh.Sign("CREATE", "0B001", Id), "");
        ASSERT_NE(fresh.View(), nullptr);
        EXPECT_EQ(fresh.View()->thumbprint, secondThumbprint);
    }

    TSoftHsmToken hsm(folder / "hsm", "first");
    hsm.InitToken("second");
    Put(hsm, first, "1", "first");
    hsm.AddKeyPair(Key(decoy).get(), "key-2", "key-label-2", "second");
    Put(hsm, second, "2", "second");
    // Drops the PIN questions the loop recorded, so the counts below cover this CAPI alone: one
    // after the first signature, two after the second.
    prompts.asked.clear();
    CAPI capi = Make();
    prompts.secrets = {hsm.Pin()};
    const std::string signature = capi.Sign("CREATE", "0B001", Id);
    ASSERT_EQ(capi.ErrorCode(), 0) << capi.ErrorMsg();
    EXPECT_EQ(OpenSslVerifiedContent(folder.path(), signature), "CREATE");
    ASSERT_NE(capi.View(), nullptr);
    EXPECT_EQ(capi.View()->thumbprint, secondThumbprint);
    EXPECT_EQ(prompts.asked, std::vector<TPassphraseKind>{TPassphraseKind::TokenPin});

    // Again: the cached token certificate fails the store road (8061), the
    // token row signs after a new PIN prompt; lower-case id codes find the rows.
    prompts.secrets = {hsm.Pin()};
    EXPECT_EQ(OpenSslVerifiedContent(folder.path(), capi.Sign("again", "0b001", Id)), "again");
    EXPECT_EQ(prompts.asked.size(), 2u);

    struct Case {
        const char* name;
        const char* idCode;
        const char* idNumber;
        // No value means the prompt is cancelled (3001); an empty string is an answer, and fails
        // like a wrong PIN (3019).
        std::optional<std::string> pin;
        int code;
    } cases[] = {
        {"nothing fitting on the tokens", "0B001", "C111111111", std::nullopt, 3023},
        {"wrong PIN", "0B001", Id, "000000", 3019},
        {"empty PIN", "0B001", Id, "", 3019},
        {"PIN cancelled", "0B001", Id, std::nullopt, 3001},
        {"token library missing", "0B002", Id, std::nullopt, 3018},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.secrets.clear();
        // The 3023 and 3018 rows have no PIN to give, so nothing is scripted for them; the other
        // three get one answer, which may be Cancel.
        if (c.code != 3023 && c.code != 3018)
            prompts.secrets = {c.pin};
        EXPECT_EQ(capi.Sign("CREATE", c.idCode, c.idNumber), "");
        EXPECT_EQ(capi.ErrorCode(), c.code);
    }
    EXPECT_TRUE(prompts.secrets.empty());
}

TEST_F(TokenSigningTest, TokenWrapperStatuses) {
    TSoftHsmToken hsm(folder / "hsm", "only");
    const TSigningIdentity holder = Issue(IcbcSubject(Id), IssuerA());
    Put(hsm, holder, "1", "only");
    Pkcs11Token token;
    // A failed Load must leave the object usable: it still counts as not initialised, and the
    // proper Load below succeeds.
    EXPECT_FALSE(token.Load(folder / "none.so"));
    EXPECT_EQ(token.Status(), TokenNotLoadable);
    EXPECT_FALSE(token.FindCertificate("CN=x", time(nullptr)));
    EXPECT_EQ(token.Status(), TokenNotInitialised);
    ASSERT_TRUE(token.Load(libraries / SharedModuleFileName("TAXPKCS11v3.dll")));
    EXPECT_FALSE(token.Load(libraries / SharedModuleFileName("TAXPKCS11v3.dll"))); // already initialised
    EXPECT_FALSE(token.FindCertificate("", time(nullptr)));
    EXPECT_EQ(token.Status(), TokenBadArgument);
    // Two misses with different codes: row 3 reports 3014, row 1 with another holder's number
    // reports 3013.
    EXPECT_FALSE(token.FindCertificate(RowPattern(*ParticipantRow(3), Id), time(nullptr)));
    EXPECT_EQ(token.Status(), 3014);
    EXPECT_FALSE(token.FindCertificate(RowPattern(*ParticipantRow(1), "B987654321"), time(nullptr)));
    EXPECT_EQ(token.Status(), 3013);
    ASSERT_TRUE(token.FindCertificate(RowPattern(*ParticipantRow(1), Id), time(nullptr)));
    EXPECT_EQ(token.Label(), "label-1");
    // The key is named by its own label, not the certificate's "label-1". Before login the answer
    // is TokenNotLoggedIn, even though the key exists.
    EXPECT_EQ(token.SignByLabel("key-label-1", std::string(20, 'd')), "");
    EXPECT_EQ(token.Status(), TokenNotLoggedIn);
    EXPECT_FALSE(token.Login(token.Slot(), "bad"));
    EXPECT_EQ(token.Status(), TokenPinError);
    ASSERT_TRUE(token.Login(token.Slot(), hsm.Pin()));
    // An RSA signature is as long as the modulus, so 128 bytes means a 1024-bit key, unlike the
    // 2048 bits asked for in the first test.
    EXPECT_EQ(token.SignByLabel("key-label-1", std::string(20, 'd')).size(), 128u);
    EXPECT_EQ(token.SignByLabel("no such key", std::string(20, 'd')), "");
    EXPECT_EQ(token.Status(), TokenKeyNotFound);
    // Expired at that time: passed over without a status of its own.
    EXPECT_FALSE(token.FindCertificate(RowPattern(*ParticipantRow(1), Id), time(nullptr) + 90 * 86400));
    EXPECT_EQ(token.Status(), 0);
}

} // namespace
