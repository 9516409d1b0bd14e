/*
 * Adapts the free functions of the card and certificate front-ends to the two interfaces reached
 * through the pointers LoginSigner and CardSteps. The signer methods turn a standard exception
 * into an empty signature or into the error text, so a caller tests for an empty result and then
 * asks for the reason. The card-step methods catch nothing and let a failure through to their
 * caller. InstallFrontEndSigner has to run before either pointer is used.
 */
#include "identity/FrontEndSigner.h"

#include "identity/CertIssuers.h"
#include "identity/FCARDInterFace.h"
#include "identity/P7Interface.h"
#include "identity/PelcaInterFace.h"
#include "identity/TAXNHICCLib.h"
#include "identity/TAXWLKOVEXCOM.h"
#include "identity/TAXWLKSECURITYCLIENTLib.h"

std::string TFrontEndSigner::SecClientSignTextAskPIN(const std::string& text) {
    try {
        return ::SecClientSignTextAskPIN(text, 0);
    } catch (const std::exception&) {
        return {}; // the client could not be created
    }
}

std::string TFrontEndSigner::SecClientErrorText() {
    try {
        return ::SecClientErrorText(0);
    } catch (const std::exception& error) {
        return error.what();
    }
}

std::string TFrontEndSigner::CertSignText(int issuerIndex, const std::string& issuerCode,
                                          const std::string& subject, const std::string& text) {
    try {
        switch (CertModuleOf(issuerIndex)) {
        // Each case runs the module's Create before signing; a Create that raises ends in the
        // empty handler below and gives the same empty result as a refused signature.
        case TCertModule::CertAuthority: PelcaCreate(); return PelcaSignText(text, issuerCode, subject);
        case TCertModule::P7Client: P7Create(); return P7SignText(text, issuerCode, subject);
        case TCertModule::ETax: OvexCreate(); return OvexSignText(text, issuerCode, subject, "");
        case TCertModule::None: break;
        }
    } catch (const std::exception&) {
    }
    return {};
}

// Pelca and P7 create their object here if none exists. After a failed creation this call
// therefore tries again, and the text of the new exception becomes the reason that CertSignText
// dropped.
std::string TFrontEndSigner::CertErrorText(int issuerIndex) {
    try {
        switch (CertModuleOf(issuerIndex)) {
        case TCertModule::CertAuthority: return PelcaGetErrorMsg();
        case TCertModule::P7Client: return P7GetErrorMsg();
        case TCertModule::ETax: return OvexGetErrorMsg();
        case TCertModule::None: break;
        }
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

// The leading :: is needed in these forwarders: inside the class the plain name finds the member
// itself, which would call itself without end.
std::string TFrontEndCardSteps::SecClientSignText(const std::string& text, std::string_view pin) {
    return ::SecClientSignText(text, pin);
}

void TFrontEndCardSteps::HealthCardCreate(bool showStep) { ::HealthCardCreate(showStep); }
std::string TFrontEndCardSteps::HealthCardGetBasicData() { return ::HealthCardGetBasicData(); }
std::string TFrontEndCardSteps::HealthCardGetRandom() { return ::HealthCardGetRandom(); }
std::string TFrontEndCardSteps::HealthCardLogin(const std::string& password) {
    return ::HealthCardLogin(password);
}
std::string TFrontEndCardSteps::HealthCardEncrypt(std::string_view text) {
    return ::HealthCardEncrypt(std::string(text));
}
std::string TFrontEndCardSteps::HealthCardBasicEncrypt(const std::string& text) {
    return ::HealthCardBasicEncrypt(text);
}
int32_t TFrontEndCardSteps::HealthCardResultCode() { return ::HealthCardResultCode; }
std::string TFrontEndCardSteps::HealthCardVersion() { return ::HealthCardVersion; }
std::string TFrontEndCardSteps::HealthCardRandom() { return ::HealthCardRandom; }
std::string TFrontEndCardSteps::HealthCardErrorText() { return ::HealthCardErrorText(); }
void TFrontEndCardSteps::SetPasswordNeedsPictureCode(bool on) { PasswordNeedsPictureCode = on; }

void InstallFrontEndSigner() {
    // Function-local statics keep their address until program exit, so the two pointers stay valid
    // and a repeated call sets the same objects again.
    static TFrontEndSigner signer;
    static TFrontEndCardSteps card;
    LoginSigner = &signer;
    CardSteps = &card;
}

void FinalizeFrontEnds() {
    // Cleared first, so that code testing CardSteps finds null before the objects behind it are
    // released.
    CardSteps = nullptr;
    SecClientFinalize();
    HealthCardFinalize();
    PelcaRelease();
    P7Release();
    OvexRelease();
    FCardFinalize();
}
