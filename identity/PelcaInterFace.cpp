/*
 * Keeps one shared module object for signing and for probing a certificate. The probe also carries
 * the certificate folder from one run to the next through SetPath.ini; plain signing neither reads
 * nor writes that file. Signing turns failures into an empty text, and PelcaGetErrorMsg then gives
 * the module's reason.
 */
#include "identity/PelcaInterFace.h"

#include "helpers/FileIO.h"
#include "helpers/TextEncodings.h"
#include "helpers/ZVRFolders.h"
#include "identity/CertModuleSupport.h"
#include "platform/IniFile.h"
#include "platform/components/RuskTax3_TLB.h"

namespace {

ComPtr<ICAPI> CAPI;

ICAPI& Module() {
    if (!CAPI)
        PelcaCreate();
    return *CAPI;
}

std::u16string Wide(const std::string& text) { return Utf8ToUtf16Replacing(text); }

} // namespace

void PelcaCreate() {
    // The check is repeated on each call, but an existing object is kept until PelcaRelease.
    const bool registered = CheckCertComponentRegistered(CAPIProgID);
    if (!CAPI)
        CAPI = CreateCertComponent<ICAPI>(!registered, CoCAPI::Create);
}

void PelcaRelease() { CAPI.Reset(); }

uint32_t PelcaProbeCertificate(const std::string& issuerCode, const std::string& idn) {
    const std::string path = ProgramDir() + "SetPath.ini";
    CreateFileWhenMissing(path);
    // Outside the try block, so a module that cannot be created raises to the caller; only later
    // failures show the read error.
    ICAPI& module = Module();
    try {
        TIniFile ini(path);
        std::u16string folder = Wide(ini.ReadString("SetPath", "PelcaPath", ""));
        int32_t pathResult = 0;
        // The stored folder has to be set before Sign so that the module can use it. On a first
        // run the entry is missing and an empty folder is passed.
        OleCheck(module.SetDefaultCertPath(folder, pathResult));
        std::u16string signedData;
        OleCheck(module.Sign(u"CREATE", Wide(issuerCode), Wide(idn), signedData));
        // Only a signature from a certificate file names a folder; an empty
        // answer keeps the folder stored.
        OleCheck(module.GetSignerCertPath(folder));
        if (!folder.empty())
            ini.WriteString("SetPath", "PelcaPath", Utf16ToUtf8(folder));
    } catch (const std::exception&) {
        ShowCertReadError();
    }
    uint32_t code = 0;
    // Read after the handler, so the code is returned for a failed attempt as well as for a
    // successful one.
    OleCheck(module.GetErrorCode(code));
    return code;
}

std::string PelcaSignText(const std::string& content, const std::string& issuerCode, const std::string& idn) {
    try {
        std::u16string signedData;
        // Here the issuer code comes before the ID number, unlike in the P7 client's Sign.
        OleCheck(Module().Sign(Wide(content), Wide(issuerCode), Wide(idn), signedData));
        return Utf16ToUtf8(signedData);
    } catch (const std::exception&) {
        return {};
    }
}

std::string PelcaSignFile(const std::string& fileName, const std::string& issuerCode, const std::string& idn) {
    return PelcaSignText(CertFileText(fileName), issuerCode, idn);
}

std::string PelcaGetErrorMsg() {
    std::u16string text;
    OleCheck(Module().GetErrorMsg(text));
    return Utf16ToUtf8(text);
}
