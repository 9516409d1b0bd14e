/*
 * Signs texts and files and probes certificates through one shared e-tax module object. Module()
 * creates it when absent, so no call has to come first, and a call after OvexRelease creates a new
 * one. The signing functions report failure only as an empty text; the reason comes from
 * OvexGetErrorMsg.
 */
#include "identity/TAXWLKOVEXCOM.h"

#include "helpers/TextEncodings.h"
#include "identity/CertModuleSupport.h"
#include "platform/components/WlkOvexCOM_TLB.h"

namespace {

ComPtr<IOvex> Ovex;

IOvex& Module() {
    if (!Ovex)
        OvexCreate();
    return *Ovex;
}

std::string Sign(const std::string& content, const std::string& issuerCode, const std::string& idn,
                 const std::string& arcId) {
    std::u16string signedData;
    OleCheck(Module().Sign(Utf8ToUtf16Replacing(content), Utf8ToUtf16Replacing(issuerCode),
                           Utf8ToUtf16Replacing(idn), Utf8ToUtf16Replacing(arcId), signedData));
    return Utf16ToUtf8(signedData);
}

} // namespace

void OvexCreate() {
    if (!Ovex)
        Ovex = CreateCertComponent<IOvex>(false, CoOvex::Create);
}

void OvexRelease() { Ovex.Reset(); }

uint32_t OvexProbeCertificate(const std::string& issuerCode, const std::string& idn, const std::string& arcId) {
    // Fetched outside the try, so a failing creation reaches the caller and is not shown as a
    // certificate read error.
    IOvex& module = Module();
    try {
        Sign("CREATE", issuerCode, idn, arcId);
    } catch (const std::exception&) {
        ShowCertReadError();
    }
    // Read even after a raised signing, so the caller gets the module's code as well as the
    // message.
    uint32_t code = 0;
    OleCheck(module.GetErrorCode(code));
    return code;
}

std::string OvexSignText(const std::string& content, const std::string& issuerCode, const std::string& idn,
                         const std::string& arcId) {
    try {
        return Sign(content, issuerCode, idn, arcId);
    } catch (const std::exception&) {
        return {};
    }
}

std::string OvexSignFile(const std::string& fileName, const std::string& issuerCode, const std::string& idn,
                         const std::string& arcId) {
    // The file is read before OvexSignText enters its try, so an exception from reading passes to
    // the caller.
    return OvexSignText(CertFileText(fileName), issuerCode, idn, arcId);
}

std::string OvexGetErrorMsg() {
    std::u16string text;
    OleCheck(Module().GetErrorMsg(text));
    return Utf16ToUtf8(text);
}
