/*
 * Prepares the signing means a flow needs: a citizen card played by a SoftHSM token, or a
 * financial certificate put in the user's store. InsertCitizenCard leaves the token, slot and PIN
 * in the shared state, and Environment turns them into variables for the driven program, so the
 * card goes in first. AddFinancialCertificate keeps nothing in that state and returns the subject
 * name instead.
 */
#include "e2e/tests/FlowCards.h"

#include "identity/tests/CryptoChecks.h"
#include "identity/tests/SecurityClientCard.h"
#include "identity/widgets/tests/TaxModuleSupport.h"
#include "modules/securityclient/tests/SecurityClientModuleTest.h"
#include "platform/tests/SoftHsmToken.h"

#include <sstream>

struct TFlowCards::TState {
    std::filesystem::path folder, program, machine, config;
    // Borrowed: the certificates must outlive this object.
    const TTestCertificates* ca = nullptr;
    // Empty until a card is inserted; Environment tests it to decide whether to add the card's
    // variables.
    std::optional<TSoftHsmToken> token;
    TSigningIdentity card;
    std::string slot, pin;
};

TFlowCards::TFlowCards(const std::filesystem::path& folder, const TTestCertificates& ca, std::filesystem::path program,
                       std::filesystem::path machine, std::filesystem::path config)
    : state_(std::make_unique<TState>()) {
    state_->folder = folder;
    state_->program = std::move(program);
    state_->ca = &ca;
    state_->machine = std::move(machine);
    state_->config = std::move(config);
    std::filesystem::create_directories(state_->machine);
}

// Defined here because deleting the state needs the complete TState.
TFlowCards::~TFlowCards() = default;

bool TFlowCards::SoftHsmInstalled() { return !SoftHsmModule().empty(); }

void TFlowCards::InsertCitizenCard(const std::string& name, const std::string& idDigits, const std::string& pin) {
    // Both variables must be set before SetCardLibrary runs, and they last only for this call.
    ScopedEnvironment machineHive("ZVR_MACHINE_CONFIG", state_->machine.string());
    ScopedEnvironment userHive("XDG_CONFIG_HOME", state_->config.string());
    SetCardLibrary(SoftHsmModule());
    state_->card = IssueShapedIdentity(*state_->ca, state_->folder / "ids", "citizen-card", "x", "x",
                                       CitizenCardShape(name, idDigits, "20300415000000Z"));
    // A second insertion destroys the earlier token before making the new one.
    TSoftHsmToken& token = state_->token.emplace(state_->folder / "hsm", "citizen card", pin);
    KeyPtr key = ReadPemKey(state_->card.keyPem);
    // A failure returns from this method only; the caller runs on.
    ASSERT_TRUE(key);
    // Key and certificate get the same two names, which pair them on the token.
    token.AddKeyPair(key.get(), "SIGN", "sign");
    token.AddCertificate(Der(state_->card), "SIGN", "sign");
    std::ostringstream slot;
    // Hexadecimal without padding: slot 6699 gives "SoftHSM slot ID 0x1a2b".
    slot << "SoftHSM slot ID 0x" << std::hex << token.Slot();
    state_->slot = slot.str();
    state_->pin = pin;
}

std::string TFlowCards::AddFinancialCertificate(TCertModule module, const std::string& idn, const std::string& pin,
                                                const std::filesystem::path& data) {
    ScopedEnvironment machineHive("ZVR_MACHINE_CONFIG", state_->machine.string());
    ScopedEnvironment userHive("XDG_CONFIG_HOME", state_->config.string());
    ScopedEnvironment userData("XDG_DATA_HOME", data.string());
    if (module == TCertModule::ETax) {
        AddETaxCertificate(*state_->ca, state_->folder / "ids", "TSS", idn, true, pin);
        return "/C=TW/OU=TSS/CN=" + idn;
    }
    // The temporary string behind c_str() lives until this whole call ends.
    AddToMyStore(*state_->ca, state_->folder / "ids",
                 Utf8Names({{"OU", "YUANTA"}, {"OU", "YUANTA-CA"}, {"CN", ("TW" + idn).c_str()}}),
                 Utf8Names({{"C", "TW"},
                            {"O", "Halvetra Inc."},
                            {"OU", "Certification Service Provider"},
                            {"CN", "Pelca Secure CA"}}),
                 pin);
    // Repeats the subject names given above in the same order; change both together. For
    // A123456789 it ends in "CN=TWA123456789".
    return "/OU=YUANTA/OU=YUANTA-CA/CN=TW" + idn;
}

TFlowEnvironment TFlowCards::Environment() const {
    TFlowEnvironment env = {{"ZVR_MACHINE_CONFIG", state_->machine.string()}};
    if (state_->token)
        env.insert(env.end(), {{"SOFTHSM2_CONF", (state_->folder / "hsm" / "softhsm2.conf").string()},
                               {"ZVR_E2E_CARD_MODULE", (state_->program / "libWLKSecurityClient.so").string()},
                               {"ZVR_E2E_CARD_SLOT", state_->slot},
                               {"ZVR_E2E_CARD_PIN", state_->pin}});
    return env;
}

// Refers into the state, so a later insertion changes what the caller sees.
const TSigningIdentity& TFlowCards::Card() const { return state_->card; }


std::optional<std::string> TFlowCards::CarriedSignerContent(const std::string& signedBase64,
                                                            std::string& signerSubject) const {
    return ContentSignedByCarriedSigner(signedBase64, signerSubject);
}
