/*
 * Lists library folders named in the registry, keeps a fixed set of byte buffers and turns
 * operation and error codes into messages. The TDCACtrl constructor sets the path, creates the
 * buffers and then calls Refresh, which needs that path. Each buffer refers back to its control
 * and reports changes through Changed; since Loaded is constantly false, that only fires OnChange.
 * Errors are thrown as EDCACtrl, whose text comes from the tables here.
 */
#include "platform/components/DCADll.h"

#include "platform/Registry.h"

#include <filesystem>
#include <map>

namespace {

constexpr const char* Memory = "無法配置足夠記憶體.";
constexpr const char* Unknown = "DCA作業時產生不明原因的失敗";

// The messages of one operation: byCode for the known codes, other for the rest.
struct TOperationTexts {
    std::map<int32_t, std::string> byCode;
    std::string other;
};

const std::map<int, TOperationTexts>& Texts() {
    // Shared by operations 4 and 6. Each takes its own copy, so the two codes added to 6 below do
    // not show up under 4.
    static const std::map<int32_t, std::string> certificate = {
        {-5, "憑證已被廢止."}, {-4, "憑證廢止中."}, {-3, "憑證尚未被啟用."}, {-2, Memory}, {-1, "憑證過期."}};
    static const std::map<int, TOperationTexts> texts = [] {
        std::map<int, TOperationTexts> t;
        t[0] = {{{-1, ""}}, "偵測時產生不明原因的失敗"};
        t[1] = {{{-2, Memory}, {-1, "啟動DLL失敗"}}, "啟動DLL時產生不明原因的失敗"};
        t[2] = {{{-1, "關閉DLL失敗"}}, "關閉DLL時產生不明原因的失敗"};
        t[3] = {{{-4, "資料類型不符合輸入資料類別."},
                 {-3, "該憑證檔案不是為本函式庫所認用或不是憑證檔案."},
                 {-2, Memory},
                 {-1, "加入資料失敗."}},
                "加入資料時產生不明原因的失敗"};
        t[4] = {certificate, "驗對憑證時產生不明原因的失敗"};
        t[5] = {{{-2, Memory}, {-1, "取得失敗."}}, "取得主機憑證時產生不明原因的失敗"};
        t[6] = {certificate, "線上檢查有效性時產生不明原因的失敗"};
        t[6].byCode[-7] = "OCS Server 端連線錯誤.";
        t[6].byCode[-6] = "客戶憑證資料格式錯誤.";
        t[7] = {{{-3, "憑證錯誤."}, {-2, Memory}, {-1, "解出資料失敗."}}, "取得憑證資訊時產生不明原因的失敗"};
        t[8] = {{{-3, "憑證與私密金鑰錯誤."}, {-2, Memory}, {-1, "數位簽章製作失敗."}},
                "加簽作業時產生不明原因的失敗"};
        t[9] = {{{-4, "無法取出所加簽的本文."},
                 {-3, "數位簽章格式有誤."},
                 {-2, Memory},
                 {-1, "數位簽章驗對失敗."}},
                "驗簽作業時產生不明原因的失敗"};
        t[10] = {{{-3, "收方憑證錯誤."}, {-2, Memory}, {-1, "數位信封製作失敗."}},
                 "加密作業時產生不明原因的失敗"};
        t[11] = {{{-2, Memory}, {-1, "解數位信封失敗."}}, "解密作業時產生不明原因的失敗"};
        t[12] = {{{-1, ""}}, "將參數存入公用資料區時產生不明原因的失敗"};
        t[13] = {{{-4, "DLL尚未啟動."},
                  {-3, "無法取得DLLFunction."},
                  {-2, "錯誤的DCA索引編號."},
                  {-1, "無法取得系統路徑Windows\\System."}},
                 Unknown};
        return t;
    }();
    return texts;
}

// A sub-key name that names one folder and nothing else.
bool IsPlainName(const std::string& name) {
    // The name becomes both a folder and part of a file name, so separators, dot names and
    // embedded NULs would make the path point elsewhere or be cut short.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

} // namespace

// An unknown code falls back to the operation's general text, an unknown operation to Unknown.
// (13, -4) gives "DLL尚未啟動."; (13, -9) and (14, -1) both give Unknown.
std::string DCAErrorText(int index, int32_t code) {
    const auto operation = Texts().find(index);
    if (operation == Texts().end())
        return Unknown;
    const auto text = operation->second.byCode.find(code);
    return text != operation->second.byCode.end() ? text->second : operation->second.other;
}

EDCACtrl::EDCACtrl(uint8_t index, int32_t code)
    : Exception(DCAErrorText(index, code)), index_(index), code_(code) {}

// index_ is still 0 and OnChange still empty here, so this Clear notifies nobody.
TDCAParamRecord::TDCAParamRecord(TDCACtrl& owner) : owner_(owner) { Clear(); }

void TDCAParamRecord::SetData(std::vector<uint8_t> bytes) {
    data_ = std::move(bytes);
    Changed();
}

void TDCAParamRecord::Release() {
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<uint8_t>().swap(data_);
}

void TDCAParamRecord::Changed() {
    // SetParam comes first, so if it throws, OnChange is not called.
    if (owner_.Loaded() && index_ > 0)
        owner_.SetParam(*this, index_);
    if (OnChange)
        OnChange();
}

void TDCAParamRecord::Clear() {
    Release();
    Changed();
}

TDCACtrl::TDCACtrl(const std::string& programDir) {
    if (programDir.empty())
        throw EDCACtrl(13, -1);
    dcaPath_ = programDir;
    // "/opt/app" and "/opt/app/" both end up as "/opt/app/DCA/".
    if (dcaPath_.back() != '/')
        dcaPath_ += '/';
    dcaPath_ += "DCA/";
    // The order here fixes the positions used by Buffer(). Position 6, the first 0, is
    // CommonAreaPosition, so the two must be changed together.
    constexpr int Indexes[BufferCount] = {6, 5, 4, 3, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int index : Indexes) {
        buffers_.push_back(std::make_unique<TDCAParamRecord>(*this));
        buffers_.back()->index_ = index;
    }
    Refresh();
}

TDCACtrl::~TDCACtrl() {
    // Clearing the buffers runs their OnChange handlers, which may throw; an exception leaving a
    // destructor would end the program. Whatever a handler uses must still exist at this point.
    try {
        Close();
    } catch (...) {
    }
}

void TDCACtrl::Refresh() {
    // Emptied before the key is opened, so a missing key leaves no items from an earlier run.
    items_.clear();
    TRegistry registry(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly("\\Software\\Qorn\\Dca"))
        return;
    for (const std::string& name : registry.GetKeyNames()) {
        std::error_code error;
        // The name is tested before it goes into a path. "Abc" is looked for as "Abc/libAbc.so"
        // below dcaPath_. With the error_code overload, a file that cannot be examined is skipped
        // instead of raising an exception.
        if (IsPlainName(name) &&
            std::filesystem::is_regular_file(dcaPath_ + name + "/lib" + name + ".so", error))
            items_.push_back(name);
    }
    registry.CloseKey();
}

void TDCACtrl::SetParam(const TDCAParamRecord&, int) { throw EDCACtrl(13, -4); }

bool TDCACtrl::Close() {
    // Clears 14 of the 15 buffers, and each fires its OnChange even if it was already empty. An
    // exception from a handler leaves the later buffers uncleared.
    for (size_t position = 0; position < buffers_.size(); ++position)
        if (position != CommonAreaPosition)
            buffers_[position]->Clear();
    return false;
}
