#pragma once
// The control of the maker's signing library "Mivsec.dll": loads the library
// from the program folder, binds its functions and offers its envelope and
// Base64 operations on ten byte buffers. The library is loaded only by its
// absolute path in the program folder (as libMivsec.so), never through a
// search path.
#include "helpers/Exception.h"
#include "helpers/SecretText.h"
#include "platform/SharedModule.h"
#include "platform/components/Mivsec.h"

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

ZVR_DECLARE_EXCEPTION(EGCACtrlError, Exception);
// A buffer cannot be allocated, read or written.
ZVR_DECLARE_EXCEPTION(EParamRecordError, Exception);

// The message of a library that cannot be loaded and bound.
inline constexpr const char* GCALoadErrorText = "TGCACtrl:無法成功載入GCA DLL.";
// The message of a library that is not in the program folder.
inline constexpr const char* GCALocationErrorText = "無法取得DLL位置.";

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

class TGCACtrl;

// One byte buffer exchanged with the library. Empty, it may receive a
// buffer the library allocates (LibraryOwned, released through the owner's
// QornFreeMem); a buffer the program allocates carries two zero bytes after
// its Length bytes and is wiped when released.
class TParamRecord {
public:
    explicit TParamRecord(TGCACtrl& owner) : owner_(owner) {}
    ~TParamRecord();
    TParamRecord(const TParamRecord&) = delete;
    TParamRecord& operator=(const TParamRecord&) = delete;

    uint8_t* Data() const { return pair_.data; }
    int32_t Length() const { return pair_.length; }
    bool LibraryOwned() const { return libraryOwned_; }
    std::string_view Bytes() const {
        return IsEmpty() ? std::string_view() : std::string_view(reinterpret_cast<const char*>(pair_.data),
                                                                 static_cast<size_t>(pair_.length));
    }
    // The pair of address and length that the library fills.
    MivsecBuffer* Pair() { return &pair_; }

    bool IsEmpty() const { return pair_.length <= 0 || pair_.data == nullptr; }
    // n + 2 zeroed bytes of the program's own, Length n. n of 0 (or no
    // memory) leaves the buffer empty and raises "TParamRecord:無法Alloc暫存記憶體.".
    void Allocate(int64_t n);
    // Releases the bytes (a library-owned buffer through QornFreeMem) and
    // empties the buffer.
    void FreeData();
    void Clear();

    void LoadFromStream(std::istream& stream);
    // A missing file raises "TParamRecord:檔案不存在" + name + ".".
    void LoadFromFile(const std::string& fileName);
    void SaveToStream(std::ostream& stream) const;
    // Written atomically, readable by the user only.
    void SaveToFile(const std::string& fileName) const;
    // A copy of a non-empty source; an empty one changes nothing.
    void Assign(const TParamRecord* source);
    // The bytes up to the first zero byte (within Length).
    std::string GetAsString() const;
    // An empty text raises as Allocate does.
    void SetAsString(std::string_view text);

    // After the library wrote into a buffer the program allocated: false
    // when it claimed more bytes than there are (the buffer is then emptied).
    bool TakeLibraryLength();

private:
    TGCACtrl& owner_;
    MivsecBuffer pair_{nullptr, 0};
    bool libraryOwned_ = true;
    int64_t capacity_ = 0; // bytes the program allocated, the two zero bytes aside
};

class TGCACtrl {
public:
    TGCACtrl();
    ~TGCACtrl();
    TGCACtrl(const TGCACtrl&) = delete;
    TGCACtrl& operator=(const TGCACtrl&) = delete;

    // After a successful operation each output buffer is written to its file
    // when that file name is not empty.
    bool AutoSave = false;

    const std::string& GetDLLFileName() const { return dllFileName_; }
    // Keeps only the file-name part ("/" and "\" both end a folder); a
    // changed name unloads an active library.
    void SetDLLFileName(const std::string& value);
    TGCADllMode GetDLLMode() const { return dllMode_; }
    // A changed mode unloads an active library.
    void SetDLLMode(TGCADllMode mode);

    bool GetActive() const { return module_.Loaded(); }
    // True loads and binds the library when none is loaded: EGCACtrlError
    // GCALocationErrorText when it is not in the program folder, else, when
    // it cannot be loaded and bound, GCALoadErrorText with the reason kept in
    // LoadFailure(); the control stays inactive. False unloads it.
    void SetActive(bool value);

    // The file the library is loaded from: the program folder followed by
    // the Linux name of DLLFileName.
    std::filesystem::path LibraryPath() const;
    // Why the last activation failed; empty after a successful one.
    const std::string& LoadFailure() const { return loadFailure_; }
    // The bound functions while active; every entry null otherwise.
    const TMivsecFunctions& Functions() const { return functions_; }

    // The password of the own private key; the old one is wiped when replaced.
    const TSecretText& GetPassword() const { return password_; }
    void SetPassword(std::string_view value) { password_ = TSecretText(value); }

    // The buffers and the files that load them. Writing a file name stores
    // it and, when the file exists, loads it whole into its buffer.
#define ZVR_GCA_BUFFERS(X)                                                                                  \
    X(Cert) X(Pvk) X(GcaCert) X(SenderReceiveCert) X(Signed) X(Sealed) X(Signature) X(Content)             \
        X(Base64Encode) X(Base64Decode)
#define ZVR_GCA_BUFFER_MEMBERS(name)                                                                        \
    TParamRecord name##Buffer{*this};                                                                       \
    const std::string& Get##name##FileName() const { return name##FileName_; }                              \
    void Set##name##FileName(const std::string& value) { SetFileName(name##FileName_, name##Buffer, value); }
    ZVR_GCA_BUFFERS(ZVR_GCA_BUFFER_MEMBERS)
#undef ZVR_GCA_BUFFER_MEMBERS

    // Each returns true when the library's code was >= 0 and sets Status to
    // that code plus the operation's base; an empty input gives -14 + base
    // without calling the library.
    //
    // SenderReceiveCertBuffer (the recipient), CertBuffer and PvkBuffer (the
    // sender) and ContentBuffer into SealedBuffer.
    bool SealData();
    // SealedBuffer opened with CertBuffer and PvkBuffer into ContentBuffer,
    // the sender's SenderReceiveCertBuffer and SignatureBuffer.
    bool UnsealData();
    // Base64DecodeBuffer into Base64EncodeBuffer (the text and a zero byte;
    // read it with GetAsString).
    bool Base64Encode();
    // The Base64 text of the input file written to the output file, without
    // a terminator; with escapeEquals each "=" as "%3D". A missing input file
    // raises "TParamRecord:檔案不存在" + name + ".".
    bool Base64EncodeFile(const std::string& outputFileName, const std::string& inputFileName,
                          bool escapeEquals);
    // Base64EncodeBuffer into Base64DecodeBuffer.
    bool Base64Decode();
    // The text of a status; "不明原因的錯誤#" and the number for any other.
    static std::string GetStatusMessage(int32_t status);

    // Text given to QornGCAInitLib.
    std::string InitMessage;
    // Set by every operation of the library.
    int32_t Status = 0;
    // Name and ID number of the certificate holder, filled by the login code.
    std::string CertUserName;
    std::string CertUserIDN;

private:
    friend class TParamRecord;

    void SetFileName(std::string& field, TParamRecord& buffer, const std::string& value);
    bool Finish(int32_t code, int32_t base);
    bool EncodeLoadedPlain();
    static void SaveIfNamed(const TParamRecord& buffer, const std::string& fileName);
    bool Load();
    bool Fail(const std::string& reason);
    void Unload();

#define ZVR_GCA_FILE_NAME_MEMBER(name) std::string name##FileName_;
    ZVR_GCA_BUFFERS(ZVR_GCA_FILE_NAME_MEMBER)
#undef ZVR_GCA_FILE_NAME_MEMBER

    std::string dllFileName_;
    TGCADllMode dllMode_ = gdmClient;
    TSharedModule module_;
    TMivsecFunctions functions_;
    std::string loadFailure_;
    TSecretText password_;
};
