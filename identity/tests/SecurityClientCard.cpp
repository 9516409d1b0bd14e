/*
 * Puts a card in front of the security-client module for tests. The constructor registers the
 * module with a reader list and a prompt script that it shares with this object, so a card
 * inserted later is seen through the same list. Either insert call prepares its token, names the
 * one reader and then selects the matching card library. What was set up lasts as long as the
 * object.
 */
#include "identity/tests/SecurityClientCard.h"

#include "modules/securityclient/tests/SecurityClientModuleTest.h"

#include "helpers/Base64.h"
#include "helpers/FileIO.h"
#include "platform/tests/SoftHsmToken.h"

#include <fstream>
#include <optional>
#include <sstream>

namespace {

// The length is a single byte, which DER allows only for content under 128 bytes. Tlv(0x13,
// "6789") gives 13 04 36 37 38 39.
std::string Tlv(uint8_t tag, const std::string& content) {
    return std::string(1, static_cast<char>(tag)) + static_cast<char>(content.size()) + content;
}

} // namespace

TIdentityShape CitizenCardShape(const std::string& name, const std::string& holderId, const std::string& notAfter) {
    TIdentityShape shape;
    shape.subject = {{"C", "TW", V_ASN1_PRINTABLESTRING}, {"CN", name, V_ASN1_UTF8STRING}};
    shape.notAfter = notAfter;
    // The first byte 0x60 is 2*40+16, and 886 takes two bytes, 0x86 0x76, as 6*128+118.
    const std::string attribute = Tlv(0x06, std::string("\x60\x86\x76\x01\x64\x02\x33", 7)) + // 2.16.886.1.100.2.51
                                  Tlv(0x31, Tlv(0x13, holderId));
    shape.rawExtensions.push_back({"2.5.29.9", Tlv(0x30, Tlv(0x30, attribute))});
    return shape;
}

struct TSecurityClientCard::TState {
    std::filesystem::path folder;
    std::shared_ptr<TScriptedReaders> readers = std::make_shared<TScriptedReaders>();
    std::shared_ptr<TPromptScript> prompts = std::make_shared<TPromptScript>();
    std::optional<TSoftHsmToken> token;
    std::optional<ScopedEnvironment> script, log;
};

TSecurityClientCard::TSecurityClientCard(const std::filesystem::path& folder) : state_(std::make_unique<TState>()) {
    state_->folder = folder;
    RegisterSecurityClientModule(state_->readers, state_->prompts);
}

// Defined here because unique_ptr needs the complete TState to delete it.
TSecurityClientCard::~TSecurityClientCard() = default;

bool TSecurityClientCard::SoftHsmInstalled() { return !SoftHsmModule().empty(); }

void TSecurityClientCard::InsertSoftHsmCard(const TSigningIdentity& identity, const std::string& pin) {
    TSoftHsmToken& token = state_->token.emplace(state_->folder / "hsm", "citizen card", pin);
    // The key's PEM read as its DER (the armour lines skipped).
    const std::string keyDer = Base64DecodeArmoured(ReadFileBytes(identity.keyPem.string())).value_or("");
    // d2i_AutoPrivateKey moves the pointer it is given. Undecodable PEM leaves keyDer empty, so no
    // key results and the ASSERT below stops the insertion.
    const auto* p = reinterpret_cast<const unsigned char*>(keyDer.data());
    KeyPtr key(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(keyDer.size())));
    ASSERT_TRUE(key);
    token.AddKeyPair(key.get(), "SIGN", "sign");
    token.AddCertificate(ReadFileBytes(identity.certificateDer.string()), "SIGN", "sign");
    std::ostringstream description;
    description << "SoftHSM slot ID 0x" << std::hex << token.Slot();
    // The reader must bear the slot's own description: slot 0x1a2b is "SoftHSM slot ID 0x1a2b".
    state_->readers->readers = {{description.str(), true}};
    SetCardLibrary(SoftHsmModule());
}

void TSecurityClientCard::InsertFakeCard(const std::string& script) {
    const std::filesystem::path file = state_->folder / "token.txt";
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before the library is selected.
    std::ofstream(file) << script;
    state_->script.emplace("FAKE_PKCS11_SCRIPT", file.string());
    state_->log.emplace("FAKE_PKCS11_LOG", (state_->folder / "calls.log").string());
    state_->readers->readers = {{"Reader A", true}};
    SetCardLibrary(ZVR_FAKE_PKCS11);
}
