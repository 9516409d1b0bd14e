/*
 * Holds one loaded library together with the table of its function pointers. SetActive(true) runs
 * Load, which passes through file, interface version, initialisation and binding; a failure at any
 * stage goes through Fail, which unloads again, so a partly bound library never counts as active.
 * Changing the name or the mode also unloads, and the caller has to activate anew.
 */
#include "identity/GCACtrl.h"

#include "helpers/ZVRFolders.h"

namespace {

int32_t ExpectedInterfaceVersion(TGCADllMode mode) {
    return mode == gdmClient ? MIVSEC_CLIENT_INTERFACE_VERSION : MIVSEC_SERVER_INTERFACE_VERSION;
}

} // namespace

void TGCACtrl::SetDLLFileName(const std::string& value) {
    // "C:\lib\Mivsec.dll" becomes "Mivsec.dll". A value ending in a separator leaves an empty
    // name, which Load refuses.
    size_t folderEnd = value.find_last_of("/\\");
    std::string name = folderEnd == std::string::npos ? value : value.substr(folderEnd + 1);
    // Compared after the folder is cut off, so the same file name under another folder leaves a
    // loaded library in place.
    if (name == dllFileName_)
        return;
    Unload();
    dllFileName_ = name;
}

void TGCACtrl::SetDLLMode(TGCADllMode mode) {
    if (mode == dllMode_)
        return;
    Unload();
    dllMode_ = mode;
}

void TGCACtrl::SetActive(bool value) {
    if (!value) {
        Unload();
        return;
    }
    if (GetActive())
        return;
    if (!Load())
        throw EGCACtrlError(GCALoadErrorText);
}

std::filesystem::path TGCACtrl::LibraryPath() const {
    return std::filesystem::path(ProgramDir()) / SharedModuleFileName(dllFileName_);
}

bool TGCACtrl::Load() {
    Unload();
    loadFailure_.clear();
    if (dllFileName_.empty())
        return Fail("no library name");
    if (!module_.Load(LibraryPath()))
        return Fail(module_.LastError());
    TMivsecFunctions& f = functions_;
    // The version is checked before anything else is bound or called, because the signatures in
    // TMivsecFunctions hold only for the expected interface.
    if (!module_.Bind("QornGCACheckVersion", f.CheckVersion))
        return Fail(module_.LastError());
    int32_t version = f.CheckVersion();
    if (version != ExpectedInterfaceVersion(dllMode_))
        return Fail("interface version " + std::to_string(version) + " instead of " +
                    std::to_string(ExpectedInterfaceVersion(dllMode_)));
    // InitLib is bound and called in client mode only; in server mode its entry stays null.
    // InitMessage has to be set before activation, as it is read here.
    if (dllMode_ == gdmClient) {
        if (!module_.Bind("QornGCAInitLib", f.InitLib))
            return Fail(module_.LastError());
        if (int32_t code = f.InitLib(InitMessage.c_str()); code != 0)
            return Fail("QornGCAInitLib answered " + std::to_string(code));
    }
    // Every function is tried, so that the failure names each missing one.
    std::string missing;
    auto bind = [&](const char* name, auto& function) {
        if (!module_.Bind(name, function))
            missing += (missing.empty() ? "missing " : ", ") + std::string(name);
    };
    bind("QornFreeMem", f.FreeMem);
    bind("QornGCACertOnlineCheck", f.CertOnlineCheck);
    bind("QornGCAGetCertInfo", f.GetCertInfo);
    bind("QornGCAVerifyKeypair", f.VerifyKeypair);
    bind("QornGCASignData", f.SignData);
    bind("QornGCAVerifySignData", f.VerifySignData);
    bind("QornGCASealData", f.SealData);
    bind("QornGCAUnsealData", f.UnsealData);
    bind("QornBase64Encode", f.Base64Encode);
    bind("QornBase64Decode", f.Base64Decode);
    if (!missing.empty())
        return Fail(missing);
    return true;
}

bool TGCACtrl::Fail(const std::string& reason) {
    loadFailure_ = LibraryPath().string() + ": " + reason;
    Unload();
    return false;
}

void TGCACtrl::Unload() {
    module_.Unload();
    // Pointers into an unloaded library must not survive it.
    functions_ = {};
}
