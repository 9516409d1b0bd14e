#pragma once
// The cards and certificates of the flows that log in with them, made at
// test time: the citizen card a SoftHSM2 token in the flows' card reader,
// read by the built security-client module; the financial certificate a key
// and certificate in the user's "MY" store, read by the built e-tax signing
// module, both from the program's folder, which the program registers in
// its registry at its start. No OpenSSL names here: the fixture's hosts
// include the form tests' header beside it.
#include "tools/taxserver/TestCertificates.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using TFlowEnvironment = std::vector<std::pair<std::string, std::string>>;

class TFlowCards {
public:
    // The program's folder, and its registry: the machine hive and the user's settings.
    TFlowCards(const std::filesystem::path& folder, const TTestCertificates& ca, std::filesystem::path program,
               std::filesystem::path machine, std::filesystem::path config);
    ~TFlowCards();
    TFlowCards(const TFlowCards&) = delete;
    TFlowCards& operator=(const TFlowCards&) = delete;

    static bool SoftHsmInstalled();
    // The holder's citizen card (name, the last four digits of the ID) with
    // the PIN, in the reader.
    void InsertCitizenCard(const std::string& name, const std::string& idDigits, const std::string& pin);
    // The signing module a financial certificate is for.
    enum class TCertModule { ETax, CertificateAuthority };
    // A certificate for the ID of the shape and issuer the module looks for
    // (the e-tax module's TSS, the CA module's YUANTA), its key kept with
    // the PIN, in the store under the user's data folder; its subject ("/OU=...").
    std::string AddFinancialCertificate(TCertModule module, const std::string& idn, const std::string& pin,
                                        const std::filesystem::path& data);

    // What the program needs to find them (ZVR_MACHINE_CONFIG, SOFTHSM2_CONF, ZVR_E2E_CARD_*).
    TFlowEnvironment Environment() const;
    // The citizen card's certificate.
    const TSigningIdentity& Card() const;
    // The signed content of a Base64 signed message whose signature holds for
    // the signer's certificate it carries, with the signer's subject.
    std::optional<std::string> CarriedSignerContent(const std::string& signedBase64, std::string& signerSubject) const;

private:
    struct TState;
    std::unique_ptr<TState> state_;
};
