#pragma once
// The control of the maker's signing library "Mivsec.dll": loads the library
// from the program folder and binds its functions. The library is loaded
// only by its absolute path in the program folder (as libMivsec.so), never
// through a search path.
#include "helpers/Exception.h"
#include "outside/Mivsec.h"
#include "platform/SharedModule.h"

#include <cstdint>
#include <filesystem>
#include <string>

ZVR_DECLARE_EXCEPTION(EGCACtrlError, Exception);

// The message of a library that cannot be loaded and bound.
inline constexpr const char* GCALoadErrorText = "TGCACtrl:無法成功載入GCA DLL.";

enum TGCADllMode : uint8_t { gdmServer, gdmClient };

// The bound functions of the library.
struct TMivsecFunctions {
    TQornGCACheckVersion CheckVersion = nullptr;
    TQornGCAInitLib InitLib = nullptr;
    TQornFreeMem FreeMem = nullptr;
    TQornGCACertOnlineCheck CertOnlineCheck = nullptr;
    TQornGCAGetCertInfo GetCertInfo = nullptr;
    TQornGCAVerifyKeypair VerifyKeypair = nullptr;
    TQornGCASignData SignData = nullptr;
    TQornGCAVerifySignData VerifySignData = nullptr;
    TQornGCASealData SealData = nullptr;
    TQornGCAUnsealData UnsealData = nullptr;
    TQornBase64Encode Base64Encode = nullptr;
    TQornBase64Decode Base64Decode = nullptr;
};

class TGCACtrl {
public:
    TGCACtrl() = default;
    ~TGCACtrl() { Unload(); }
    TGCACtrl(const TGCACtrl&) = delete;
    TGCACtrl& operator=(const TGCACtrl&) = delete;

    const std::string& GetDLLFileName() const { return dllFileName_; }
    // Keeps only the file-name part ("/" and "\" both end a folder); a
    // changed name unloads an active library.
    void SetDLLFileName(const std::string& value);
    TGCADllMode GetDLLMode() const { return dllMode_; }
    // A changed mode unloads an active library.
    void SetDLLMode(TGCADllMode mode);

    bool GetActive() const { return module_.Loaded(); }
    // True loads and binds the library when none is loaded; when that fails
    // the control stays inactive, the reason is kept in LoadFailure() and
    // EGCACtrlError GCALoadErrorText is raised. False unloads it.
    void SetActive(bool value);

    // The file the library is loaded from: the program folder followed by
    // the Linux name of DLLFileName.
    std::filesystem::path LibraryPath() const;
    // Why the last activation failed; empty after a successful one.
    const std::string& LoadFailure() const { return loadFailure_; }
    // The bound functions while active; every entry null otherwise.
    const TMivsecFunctions& Functions() const { return functions_; }

    // Text given to QornGCAInitLib.
    std::string InitMessage;
    // Set by every operation of the library.
    int32_t Status = 0;
    // Name and ID number of the certificate holder, filled by the login code.
    std::string CertUserName;
    std::string CertUserIDN;

private:
    bool Load();
    bool Fail(const std::string& reason);
    void Unload();

    std::string dllFileName_;
    TGCADllMode dllMode_ = gdmClient;
    TSharedModule module_;
    TMivsecFunctions functions_;
    std::string loadFailure_;
};
