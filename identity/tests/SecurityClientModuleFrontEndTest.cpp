// The citizen-card front-end over the built security-client module, a
// SoftHSM2 token or the fake PKCS#11 module as the card.
#include "identity/TAXWLKSECURITYCLIENTLib.h"
#include "identity/tests/SecurityClientCard.h"

#include "helpers/ScriptedUserInterface.h"
#include "helpers/ZVRLoginState.h"
#include "platform/tests/TestEnvironment.h"
#include "tools/taxserver/SealCheck.h"

#include <gtest/gtest.h>

namespace {

// The order of the members matters: the two environment variables point the settings into the
// temporary folder before the card registers its module, and they are restored only after the card
// is gone.
class FrontEndOverModule : public ::testing::Test {
protected:
    TemporaryFolder root;
    ScopedEnvironment machine{"ZVR_MACHINE_CONFIG", (root / "machine").string()};
    ScopedEnvironment user{"XDG_CONFIG_HOME", (root / "user").string()};
    TTestCertificates ca = MakeTestCertificates(root / "ca");
    ScopedScriptedUserInterface ui;
    TSecurityClientCard card{root.path()};

    void SetUp() override {
        // The result code and the PIN are globals, so a value left by an earlier test would
        // otherwise leak into this one.
        CardResultCode = 0;
        CardPIN.Clear();
    }
    // Runs before the members are destroyed, so the front-end lets go while the module's card
    // still exists.
    void TearDown() override { SecClientFinalize(); }
};

TEST_F(FrontEndOverModule, ReadsTheCardCertificateAndSignsWithTheAskedPin) {
    if (!TSecurityClientCard::SoftHsmInstalled())
        GTEST_SKIP() << "SoftHSM2 is not installed";
    const TIdentityShape shape = CitizenCardShape("王小明", "6789", "20300415000000Z");
    card.InsertSoftHsmCard(IssueShapedIdentity(ca, root / "ids", "card", "x", "secret", shape), "246810");

    // The getters below are asked between this call and SecClientReleaseCert.
    SecClientReadCert();
    EXPECT_EQ(CardResultCode, 0u);
    EXPECT_EQ(SecClientGetHolderID(), "6789");
    EXPECT_EQ(SecClientHolderName(), "王小明");
    EXPECT_EQ(SecClientNotAfter(), "20300415");
    SecClientReleaseCert();

    // Wrong PIN first, right one second; the loop must ask twice and still end with result 0.
    ui->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Typed("111111"));
    ui->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Typed("246810"));
    const std::string signedData = SecClientSignTextAskPIN("OVEX", 0);
    EXPECT_EQ(CardResultCode, 0u);
    EXPECT_EQ(ui->cardPrompts.size(), 2u); // the wrong PIN asked again
    std::string problem;
    // Checks the signature against the test authority and compares the signed content, so a
    // well-formed but wrong signature fails too.
    EXPECT_EQ(VerifiedContent(signedData, ca.caFile, problem), "OVEX") << problem;
}

TEST_F(FrontEndOverModule, ABlockedFakeCardEndsThePinLoop) {
    const TSigningIdentity identity = IssueSigningIdentity(ca, root / "ids", "card", "A123456789", "secret");
    // The script's pin line holds the right PIN and the status for a wrong one.
    card.InsertFakeCard("slot Reader A\npin 1234 6983\npublic S1\ncertificate S1 " + identity.certificateDer.string() +
                        "\nprivate S1 " + identity.keyPem.string() + "\n");
    ui->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Typed("9999"));
    // The right PIN is waiting but must not be asked for: 0x6983 means blocked, so one prompt is
    // all.
    ui->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Typed("1234"));
    EXPECT_EQ(SecClientSignTextAskPIN("OVEX", 0), "");
    EXPECT_EQ(CardResultCode, 0x6983u);
    EXPECT_EQ(ui->cardPrompts.size(), 1u);
}

} // namespace
