/*
 * Loads a signing library, binds its functions and runs its sealing, unsealing and Base64 calls on
 * byte buffers that know who allocated them. SetActive leads through Load, which checks the
 * interface version before it binds the rest, and Unload reverses it. An operation checks its
 * input buffers, then the bound function, calls the library and passes the code to Finish, which
 * turns it into the shared Status. Ownership is the central rule: memory from the library must be
 * released while the library is still loaded, memory from the program is wiped and freed here.
 */
#include "platform/components/GCACtrl.h"

#include "helpers/FileIO.h"
#include "helpers/SecretText.h"
#include "helpers/ZVRFolders.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

const char* const AllocErrorText = "TParamRecord:無法Alloc暫存記憶體.";
const char* const StreamReadErrorText = "TParamRecord:無法自串流讀取資料.";
const char* const StreamWriteErrorText = "TParamRecord:無法寫入資料至串流.";
const char* const LineBreak = "\r\n";

// Bases of the operations' status codes.
constexpr int32_t SealBase = 80;
// The bases lie 16 apart, so codes from -15 to 0 of one operation do not meet those of the next.
// GetStatusMessage relies on these numbers; changing a base means moving its texts too.
constexpr int32_t UnsealBase = 96;
constexpr int32_t Base64EncodeBase = 112;
constexpr int32_t Base64DecodeBase = 128;

// Any mode other than gdmClient is held to the server's version number.
int32_t ExpectedInterfaceVersion(TGCADllMode mode) {
    return mode == gdmClient ? MIVSEC_CLIENT_INTERFACE_VERSION : MIVSEC_SERVER_INTERFACE_VERSION;
}

std::string MissingFileText(const std::string& fileName) { return "TParamRecord:檔案不存在" + fileName + "."; }

// The file bytes written atomically, readable by the user only; failures
// raise "無法寫入資料至檔案" with the file name.
void WriteOutputFile(const std::string& fileName, std::string_view bytes, const char* prefix) {
    try {
        WriteFileAtomically(fileName, bytes, 0600);
    } catch (const std::exception& e) {
        throw EParamRecordError(prefix + fileName + LineBreak + StreamWriteErrorText + LineBreak + e.what());
    }
}

} // namespace

// ---- TParamRecord ----

TParamRecord::~TParamRecord() { Clear(); }

// The old bytes are released first, so a failed allocation leaves the buffer empty, and the
// caller's source must not lie inside this buffer. The upper limit keeps n + 2 within an int32_t.
// calloc supplies the two zero bytes that end the data for readers of C strings; they are not
// counted in Length.
void TParamRecord::Allocate(int64_t n) {
    Clear();
    void* data = n > 0 && n <= INT32_MAX - 2 ? std::calloc(static_cast<size_t>(n) + 2, 1) : nullptr;
    if (data == nullptr)
        throw EParamRecordError(AllocErrorText);
    pair_.data = static_cast<uint8_t*>(data);
    pair_.length = static_cast<int32_t>(n);
    capacity_ = n;
    libraryOwned_ = false;
}

void TParamRecord::FreeData() {
    if (pair_.data != nullptr) {
        if (!libraryOwned_) {
            // The wipe goes by capacity_, not by Length, because the library may have lowered the
            // length. With 100 bytes allocated and 75 reported back, 102 bytes are cleared.
            WipeSecret(pair_.data, static_cast<size_t>(capacity_) + 2);
            std::free(pair_.data);
        } else if (owner_.functions_.FreeMem != nullptr) {
            owner_.functions_.FreeMem(pair_.data);
        } else {
            std::free(pair_.data);
        }
    }
    // An empty buffer counts as library-owned, so whatever the library then puts into Pair() is
    // released through QornFreeMem.
    pair_ = {nullptr, 0};
    libraryOwned_ = true;
    capacity_ = 0;
}

void TParamRecord::Clear() { FreeData(); }

// Only buffers the program allocated are checked, since capacity_ says nothing about library
// memory. With 34 bytes allocated, a reported length of 40 or -1 empties the buffer and gives
// false, so that Bytes() cannot reach past the allocation.
bool TParamRecord::TakeLibraryLength() {
    if (libraryOwned_ || (pair_.length >= 0 && pair_.length <= capacity_))
        return true;
    pair_.length = static_cast<int32_t>(capacity_);
    Clear();
    return false;
}

void TParamRecord::LoadFromStream(std::istream& stream) {
    Clear();
    std::string bytes;
    try {
        bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        throw EParamRecordError(StreamReadErrorText);
    }
    // The string is a second copy of what may be a private key, so it is wiped here and again
    // after the copy into the buffer.
    if (stream.bad()) {
        WipeSecret(bytes.data(), bytes.size());
        throw EParamRecordError(StreamReadErrorText);
    }
    // Allocate raises on 0, so an empty stream returns early. The buffer stays empty without an
    // error, and a later operation reports the missing input.
    if (bytes.empty())
        return;
    Allocate(static_cast<int64_t>(bytes.size()));
    std::memcpy(pair_.data, bytes.data(), bytes.size());
    WipeSecret(bytes.data(), bytes.size());
}

void TParamRecord::LoadFromFile(const std::string& fileName) {
    std::error_code error;
    // This check stands outside the try block, so its message is not wrapped in the read error
    // below. It comes before the buffer is touched: with a missing file, or a folder of that name,
    // the former bytes stay.
    if (!std::filesystem::is_regular_file(fileName, error))
        throw EParamRecordError(MissingFileText(fileName));
    try {
        std::ifstream file(fileName, std::ios::binary);
        if (!file)
            throw Exception("Cannot open file \"" + fileName + "\".");
        LoadFromStream(file);
    } catch (const std::exception& e) {
        throw EParamRecordError("TParamRecord:無法自檔案" + fileName + "讀取資料." + LineBreak + e.what());
    }
}

void TParamRecord::SaveToStream(std::ostream& stream) const {
    std::string_view bytes = Bytes();
    if (!stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        throw EParamRecordError(StreamWriteErrorText);
}

void TParamRecord::SaveToFile(const std::string& fileName) const {
    try {
        WriteFileAtomically(fileName, Bytes(), 0600);
    } catch (const std::exception& e) {
        throw EParamRecordError("無法自寫入資料至檔案" + fileName + LineBreak + e.what());
    }
}

void TParamRecord::Assign(const TParamRecord* source) {
    // Assigning a buffer to itself has to stop here, because Allocate would free the bytes that
    // are about to be copied.
    if (source == nullptr || source->IsEmpty() || source == this)
        return;
    Allocate(source->Length());
    std::memcpy(pair_.data, source->Data(), static_cast<size_t>(source->Length()));
}

std::string TParamRecord::GetAsString() const {
    std::string_view bytes = Bytes();
    // Without a zero byte find gives npos and substr returns the whole text. The five bytes "QUI="
    // and zero come back as four characters.
    return std::string(bytes.substr(0, bytes.find('\0')));
}

void TParamRecord::SetAsString(std::string_view text) {
    Allocate(static_cast<int64_t>(text.size()));
    std::memcpy(pair_.data, text.data(), text.size());
}

// ---- TGCACtrl ----

TGCACtrl::TGCACtrl() = default;

// Unload has to run before the members go. They are destroyed in reverse order of declaration,
// functions_ before the buffers, so a buffer still holding library memory would look up
// QornFreeMem in a table already gone.
TGCACtrl::~TGCACtrl() { Unload(); }

void TGCACtrl::SetDLLFileName(const std::string& value) {
    size_t folderEnd = value.find_last_of("/\\");
    std::string name = folderEnd == std::string::npos ? value : value.substr(folderEnd + 1);
    // The comparison is made after the folder is cut off: "C:\a\Mivsec.dll" and "Mivsec.dll" are
    // the same name and keep a loaded library active. A value ending in a separator leaves an
    // empty name, which SetActive refuses.
    if (name == dllFileName_)
        return;
    Unload();
    dllFileName_ = name;
}

void TGCACtrl::SetDLLMode(TGCADllMode mode) {
    if (mode == dllMode_)
        return;
    // The mode decides both the expected interface version and whether QornGCAInitLib is called,
    // so a library loaded under the old mode cannot be kept.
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
    std::error_code error;
    // The error_code overload turns a failed file lookup into false, so it ends in the location
    // error instead of a filesystem exception.
    if (dllFileName_.empty() || !std::filesystem::is_regular_file(LibraryPath(), error)) {
        loadFailure_ = LibraryPath().string() + ": no such file";
        throw EGCACtrlError(GCALocationErrorText);
    }
    if (!Load())
        throw EGCACtrlError(GCALoadErrorText);
}

std::filesystem::path TGCACtrl::LibraryPath() const {
    return std::filesystem::path(ProgramDir()) / SharedModuleFileName(dllFileName_);
}

void TGCACtrl::SetFileName(std::string& field, TParamRecord& buffer, const std::string& value) {
    // The name is stored before the file is looked for, so a file that does not exist yet can
    // serve as an AutoSave target. In that case the buffer keeps its bytes.
    field = value;
    std::error_code error;
    if (!value.empty() && std::filesystem::exists(value, error))
        buffer.LoadFromFile(value);
}

// Status is set for failures as well. A missing input while sealing gives -14 + 80 = 66 and false,
// a code of 0 gives 80 and true.
bool TGCACtrl::Finish(int32_t code, int32_t base) {
    Status = code + base;
    return code >= 0;
}

void TGCACtrl::SaveIfNamed(const TParamRecord& buffer, const std::string& fileName) {
    if (!fileName.empty())
        buffer.SaveToFile(fileName);
}

bool TGCACtrl::SealData() {
    // Emptying the output first drops an earlier envelope, even when the inputs turn out to be
    // missing, and leaves a null pair for the library to fill with memory of its own.
    SealedBuffer.Clear();
    if (PvkBuffer.IsEmpty() || CertBuffer.IsEmpty() || ContentBuffer.IsEmpty() ||
        SenderReceiveCertBuffer.IsEmpty())
        return Finish(MIVSEC_MISSING_INPUT, SealBase);
    if (functions_.SealData == nullptr)
        return Finish(MIVSEC_NOT_INITIALISED, SealBase);
    int32_t code = functions_.SealData(password_.CStr(), CertBuffer.Data(), PvkBuffer.Pair(),
                                       SenderReceiveCertBuffer.Data(), ContentBuffer.Data(),
                                       ContentBuffer.Length(), SealedBuffer.Pair());
    if (!Finish(code, SealBase))
        return false;
    // Status already tells of success here; a failing save still leaves by an exception, with the
    // sealed bytes kept in the buffer.
    if (AutoSave)
        SaveIfNamed(SealedBuffer, SealedFileName_);
    return true;
}

bool TGCACtrl::UnsealData() {
    ContentBuffer.Clear();
    // This buffer is an input of SealData but an output here. The recipient's certificate set for
    // sealing is gone after this call, and on success the sender's takes its place.
    SenderReceiveCertBuffer.Clear();
    SignedBuffer.Clear();
    SignatureBuffer.Clear();
    if (PvkBuffer.IsEmpty() || CertBuffer.IsEmpty() || SealedBuffer.IsEmpty())
        return Finish(MIVSEC_MISSING_INPUT, UnsealBase);
    if (functions_.UnsealData == nullptr)
        return Finish(MIVSEC_NOT_INITIALISED, UnsealBase);
    int32_t code = functions_.UnsealData(password_.CStr(), CertBuffer.Data(), PvkBuffer.Pair(), SealedBuffer.Data(),
                                         SealedBuffer.Length(), ContentBuffer.Pair(),
                                         SenderReceiveCertBuffer.Pair(), SignatureBuffer.Pair());
    // The counterpart's certificate keeps the length the library gave it.
    if (!Finish(code, UnsealBase))
        return false;
    if (AutoSave) {
        SaveIfNamed(ContentBuffer, ContentFileName_);
        SaveIfNamed(SenderReceiveCertBuffer, SenderReceiveCertFileName_);
        SaveIfNamed(SignatureBuffer, SignatureFileName_);
    }
    return true;
}

// Shared by Base64Encode and Base64EncodeFile. The checks come before Allocate, so a missing input
// or an unbound function leaves the previous encoded text in place.
bool TGCACtrl::EncodeLoadedPlain() {
    if (Base64DecodeBuffer.IsEmpty())
        return Finish(MIVSEC_MISSING_INPUT, Base64EncodeBase);
    if (functions_.Base64Encode == nullptr)
        return Finish(MIVSEC_NOT_INITIALISED, Base64EncodeBase);
    // Unlike the envelope calls, the program provides the memory. Ten bytes need 16 characters and
    // a zero byte, and 34 are reserved. The int64_t product cannot overflow; an input above
    // 715827880 bytes exceeds the limit in Allocate and raises there.
    Base64EncodeBuffer.Allocate(3 * int64_t{Base64DecodeBuffer.Length()} + 4);
    int32_t code = functions_.Base64Encode(Base64DecodeBuffer.Data(), Base64DecodeBuffer.Length(),
                                           Base64EncodeBuffer.Pair());
    // TakeLibraryLength must stand first in the condition, so that the length is checked even when
    // the library reported a failure. A negative code from the library is kept as it is.
    if (!Base64EncodeBuffer.TakeLibraryLength() && code >= 0)
        code = MIVSEC_FAILED;
    return Finish(code, Base64EncodeBase);
}

bool TGCACtrl::Base64Encode() {
    if (!EncodeLoadedPlain())
        return false;
    // The buffer is saved as it stands, with the terminating zero that Base64EncodeFile leaves
    // out.
    if (AutoSave)
        SaveIfNamed(Base64EncodeBuffer, Base64EncodeFileName_);
    return true;
}

bool TGCACtrl::Base64EncodeFile(const std::string& outputFileName, const std::string& inputFileName,
                                bool escapeEquals) {
    // Replaces the contents of both Base64 buffers. An empty input file makes the encoding fail
    // with status 98, and no output file is written.
    Base64DecodeBuffer.LoadFromFile(inputFileName);
    if (!EncodeLoadedPlain())
        return false;
    std::string_view text = Base64EncodeBuffer.Bytes();
    if (!text.empty())
        text.remove_suffix(1); // the terminating zero
    std::string out;
    // Base64 ends in at most two "=", each growing by two characters when escaped, so 16 spare
    // bytes avoid a reallocation.
    out.reserve(text.size() + 16);
    for (char c : text) {
        if (escapeEquals && c == '=')
            out += "%3D";
        else
            out += c;
    }
    WriteOutputFile(outputFileName, out, "無法寫入資料至檔案");
    return true;
}

bool TGCACtrl::Base64Decode() {
    if (Base64EncodeBuffer.IsEmpty())
        return Finish(MIVSEC_MISSING_INPUT, Base64DecodeBase);
    if (functions_.Base64Decode == nullptr)
        return Finish(MIVSEC_NOT_INITIALISED, Base64DecodeBase);
    // Decoding shrinks the data, four characters giving at most three bytes, so the input's length
    // is always enough room: "QUI=" becomes the two bytes "AB".
    Base64DecodeBuffer.Allocate(Base64EncodeBuffer.Length());
    int32_t code = functions_.Base64Decode(Base64EncodeBuffer.Data(), Base64EncodeBuffer.Length(),
                                           Base64DecodeBuffer.Pair());
    if (!Base64DecodeBuffer.TakeLibraryLength() && code >= 0)
        code = MIVSEC_FAILED;
    if (!Finish(code, Base64DecodeBase))
        return false;
    if (AutoSave)
        SaveIfNamed(Base64DecodeBuffer, Base64DecodeFileName_);
    return true;
}

// Each group belongs to one operation, with its success text at the base and its missing-input
// text 14 below: 80 and 66 for sealing, 96 and 82 for unsealing. In between the meanings differ by
// operation, a wrong password being 75 for sealing but 94 for unsealing, so the texts cannot be
// shared.
std::string TGCACtrl::GetStatusMessage(int32_t status) {
    switch (status) {
    // on-line certificate check
    case -14: return "缺乏GCA憑證、受檢憑證、檢驗主機IP、檢驗主機Port或CGI程式路徑, 資料不足, 無法驗證憑證。";
    case -8: return "憑證為無效, OCS Server端傳回資料有誤，無法處理。";
    case -7: return "憑證為無效, 無法服務該憑證，可能是GCA 憑證並非新版或為其他CA所發之客戶憑證。";
    case -6: return "憑證為無效, 憑證資料格式錯誤。";
    case -5: return "憑證為無效, 此憑證為舊GCA所發之客戶憑證，請更新。";
    case -4: return "憑證為無效, 憑證已被廢止。";
    case -3: return "憑證為無效, 憑證廢止中。";
    case -2: return "憑證為無效, 憑證尚未被啟用。";
    case -1: return "憑證為無效, 憑證已過期。";
    case 0: return "憑證為有效, 可以使用。";
    // certificate holder data
    case 2: return "缺乏憑證資料, 資料不足, 無法取得憑證使用者資訊。";
    case 13: return "取得憑證使用者資訊失敗, 憑證錯誤。";
    case 14: return "取得憑證使用者資訊失敗, 無法配置記憶體。";
    case 15: return "取得憑證使用者資訊失敗, 參數非NULL錯誤。";
    case 16: return "取得憑證使用者資訊成功。";
    // certificate and key pair check
    case 18: return "缺乏憑證資料、私密金鑰或密碼, 資料不足, 無法驗對憑證。";
    case 21: return "憑證已經過期。";
    case 23: return "憑證驗對失敗, 尚未呼叫QORN_clientInitLib。";
    case 29: return "憑證驗對失敗, 憑證不成對。";
    case 30: return "憑證驗對失敗, 密碼錯誤。";
    case 31: return "憑證驗對失敗, 憑證格式有誤。";
    case 32: return "憑證驗對成功。";
    // signing
    case 34: return "缺乏私密金鑰或原文資料, 資料不足, 無法製作數位簽章。";
    case 39: return "數位簽章製作失敗, 尚未呼叫QORN_clientInitLib。";
    case 42: return "數位簽章製作失敗, 憑證資料錯誤。";
    case 43: return "數位簽章製作失敗, 資料長度錯誤。";
    case 44: return "數位簽章製作失敗, 簽章錯誤。";
    case 45: return "數位簽章製作失敗, 密碼錯誤。";
    case 46: return "數位簽章製作失敗, 無法配置記憶體。";
    case 47: return "數位簽章製作失敗, 參數非NULL錯誤。";
    case 48: return "數位簽章製作成功。";
    // signature verification
    case 50: return "缺乏已加簽之資料, 資料不足, 無法驗證簽章。";
    case 55: return "驗證簽章失敗, 尚未呼叫QORN_clientInitLib。";
    case 59: return "驗證簽章失敗, 簽章錯誤。";
    case 60: return "驗證簽章失敗, 無法取出所加簽的本文。";
    case 61: return "驗證簽章失敗, 數位簽章格式有誤。";
    case 62: return "驗證簽章失敗, 參數非NULL錯誤。";
    case 63: return "驗證簽章失敗, 傳入之數位簽章長度為 0。";
    case 64: return "驗證簽章成功。";
    // sealing
    case 66: return "缺乏收方憑證、送方憑證、私密金鑰或原文資料, 資料不足, 無法製作數位信封。";
    case 71: return "數位信封製作失敗, 尚未呼叫QORN_clientInitLib。";
    case 75: return "數位信封製作失敗, 密碼錯誤。";
    case 76: return "數位信封製作失敗, 送方憑證格式錯誤。";
    case 77: return "數位信封製作失敗, 收方憑證格式錯誤。";
    case 78: return "數位信封製作失敗, 無法配置記憶體。";
    case 79: return "數位信封製作失敗, 參數非NULL錯誤。";
    case 80: return "數位信封製作成功。";
    // unsealing
    case 82: return "缺乏收方憑證或原文資料, 資料不足, 無法解數位信封。";
    case 87: return "解數位信封失敗, 尚未呼叫QORN_clientInitLib。";
    case 90: return "解數位信封失敗, 參數非NULL錯誤。";
    case 91: return "解數位信封失敗, 送方憑證資料無法配置記憶體。";
    case 92: return "解數位信封失敗, 簽章資料無法配置記憶體。";
    case 93: return "解數位信封失敗, 明文資料無法配置記憶體。";
    case 94: return "解數位信封失敗, 密碼錯誤。";
    case 95: return "解數位信封失敗, 無法分解數位信封。";
    case 96: return "解數位信封成功。";
    // Base64
    case 98: return "缺乏原文資料, 資料不足, 無法Base64編碼。";
    case 111: return "Base64編碼失敗。";
    case 112: return "Base64編碼成功。";
    case 114: return "缺乏原文資料, 資料不足, 無法Base64解碼。";
    case 127: return "Base64解碼失敗。";
    case 128: return "Base64解碼成功。";
    default: return "不明原因的錯誤#" + std::to_string(status);
    }
}

bool TGCACtrl::Load() {
    Unload();
    loadFailure_.clear();
    if (!module_.Load(LibraryPath()))
        return Fail(module_.LastError());
    TMivsecFunctions& f = functions_;
    // The version is asked before the other functions are bound or called, since their signatures
    // are tied to the expected interface.
    if (!module_.Bind("QornGCACheckVersion", f.CheckVersion))
        return Fail(module_.LastError());
    int32_t version = f.CheckVersion();
    if (version != ExpectedInterfaceVersion(dllMode_))
        return Fail("interface version " + std::to_string(version) + " instead of " +
                    std::to_string(ExpectedInterfaceVersion(dllMode_)));
    // In server mode QornGCAInitLib is neither bound nor reported as missing; its entry stays
    // null. In client mode InitMessage must be set before activation, as this is where it is
    // handed over.
    if (dllMode_ == gdmClient) {
        if (!module_.Bind("QornGCAInitLib", f.InitLib))
            return Fail(module_.LastError());
        if (int32_t code = f.InitLib(InitMessage.c_str()); code != 0)
            return Fail("QornGCAInitLib answered " + std::to_string(code));
    }
    // Every function is tried, so that the failure names each missing one.
    std::string missing;
    // Binding goes on after a failure and gathers the names, giving for example "missing
    // QornFreeMem, QornBase64Decode".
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

// The text is put together before Unload, as the reason may come from module_ itself. Returning
// false lets Load end with this call, leaving no half-bound table behind.
bool TGCACtrl::Fail(const std::string& reason) {
    loadFailure_ = LibraryPath().string() + ": " + reason;
    Unload();
    return false;
}

void TGCACtrl::Unload() {
    // Bytes the library allocated go back to it while it is still loaded.
#define ZVR_GCA_RELEASE(name)                                                                               \
    if (name##Buffer.LibraryOwned())                                                                        \
        name##Buffer.Clear();
    // Results the library allocated, such as SealedBuffer after SealData, are lost here, so
    // callers must copy them before the name or mode changes. Buffers the program allocated, among
    // them loaded certificates and Base64 results, survive a reload.
    ZVR_GCA_BUFFERS(ZVR_GCA_RELEASE)
#undef ZVR_GCA_RELEASE
    module_.Unload();
    // Null entries make a later operation answer MIVSEC_NOT_INITIALISED instead of jumping into
    // code that is no longer loaded.
    functions_ = {};
}
