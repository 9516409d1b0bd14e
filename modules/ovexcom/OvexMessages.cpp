/*
 * Turns a numeric error code into UTF-8 text in Chinese or English. The code is looked up in two
 * constant tables, the module's own codes first and the platform's second, with a fixed English
 * text when neither has it. A service line in the same language may follow, and the result is then
 * limited by its length in UTF-16. Nothing here changes between calls, so calls do not depend on
 * each other.
 */
#include "modules/ovexcom/OvexMessages.h"

#include "helpers/TextEncodings.h"

#include <iterator>

namespace {

// Both texts point to string literals, so a pointer into a table stays valid for the life of the
// program.
struct TMessage {
    uint32_t code;
    const char* chinese;
    const char* english;
};

// The table needs no order because Find scans it from the start. The codes have gaps: 0xE0000011
// and 0xE0000013 have no entry and end as the unknown text.
constexpr TMessage ModuleMessages[] = {
    {0xE0000001, "找不到由Dalkon所核發且合乎搜尋條件的憑證", "Cannot find qualified certificate issued by Dalkon Co., Ltd."},
    {0xE0000002, "程式配置記憶體失敗", "Program allocate memory failed"},
    {0xE0000003, "金鑰的雜湊值不一致", "Subject public key hash mismatch"},
    {0xE0000004, "未支援的參加單位代碼", "the id-code is not supported"},
    {0xE0000005, "找不到Dalkon該類別用戶憑證，但找得到其他CA發的該類別用戶憑證",
     "no WLK user cert is found, but user cert issued by other CA is found"},
    {0xE0000006, "找不到任一家CA發的該類別用戶憑證", "cannot find user cert issued by any CA"},
    {0xE0000007, "必須輸入檔案路徑", "must enter the file path"},
    {0xE0000008, "匯入檔案失敗", "import file error"},
    {0xE0000009, "匯出檔案失敗", "export file error"},
    {0xE000000A, "開啟CertStore失敗", "open CertStore fail"},
    {0xE000000B, "寬位元字串轉多位元字串轉換失敗", "wide char to multi byte fail"},
    {0xE000000C, "HEX字串長度錯誤", "HEX string length error"},
    {0xE000000D, "HEX字串格式錯誤", "HEX string format error"},
    {0xE000000E, "開啟物件(p7b)失敗", "query object(p7b) fail"},
    {0xE000000F, "找不到任一家CA發的該類別用戶憑證，但Dalkon該憑證類別中有找到其他用戶",
     "can not find the specified user cert, but another WLK user cert with the same type is found"},
    {0xE0000010, "建立金鑰容器失敗，可能是因為權限不足", "Create container fail"},
    {0xE0000012, "使用者取消", "user aborted"},
    {0xE0000014, "密碼錯誤", "wrong password"},
};

// The platform's codes that the module's operations leave.
constexpr TMessage SystemMessages[] = {
    {0x00000000, "作業順利完成。", "The operation completed successfully."},
    {0x80070002, "系統找不到指定的檔案。", "The system cannot find the file specified."},
    {0x8007001D, "系統無法寫入指定的裝置。", "The system cannot write to the specified device."},
    {0x80070056, "指定的網路密碼不正確。", "The specified network password is not correct."},
    {0x80070057, "參數錯誤。", "The parameter is incorrect."},
    {0x800704C7, "使用者已取消作業。", "The operation was canceled by the user."},
    {0x80090016, "金鑰組不存在", "Keyset does not exist"},
    {0x80090020, "發生內部錯誤。", "An internal error occurred."},
    {0x80092002, "編碼或解碼時發生錯誤。", "An error occurred during encode or decode operation."},
    {0x80092004, "找不到物件或內容。", "Cannot find object or property."},
    {0x8010006B, "因為提供了錯誤的 PIN，無法存取智慧卡。",
     "The card cannot be accessed because the wrong PIN was presented."},
    {0x8010006C, "因為已達到 PIN 輸入嘗試次數上限，無法存取智慧卡。",
     "The card cannot be accessed because the maximum number of PIN entry attempts has been reached."},
    {0x8010006E, "使用者已取消此動作。", "The action was cancelled by the user."},
};

// The first match wins, so a second entry with the same code would never be reached. A code that
// is absent gives nullptr.
const TMessage* Find(const TMessage* begin, const TMessage* end, uint32_t code) {
    for (const TMessage* m = begin; m != end; ++m)
        if (m->code == code)
            return m;
    return nullptr;
}

std::string MainText(uint32_t code, bool chinese) {
    const TMessage* m = Find(std::begin(ModuleMessages), std::end(ModuleMessages), code);
    // Code 0 has its entry in this second table, so success also yields a proper sentence.
    if (!m)
        m = Find(std::begin(SystemMessages), std::end(SystemMessages), code);
    // This text is the same for both languages; a Chinese service line can still follow it.
    if (!m)
        return "Unknown Error Message";
    return chinese ? m->chinese : m->english;
}

} // namespace

std::string OvexErrorMessage(uint32_t code, uint16_t language, const std::string& serviceNumber) {
    // Chinese needs exactly 1028. Every other value, 0 as well as 1033, gives English.
    const bool chinese = language == LangChinese;
    std::string text = MainText(code, chinese);
    if (!serviceNumber.empty())
        text += (chinese ? "\n請洽客服電話 " : "\nPlease call service number ") + serviceNumber;
    // The wide copy serves to measure and cut. A Chinese character of these tables takes three
    // bytes in UTF-8 but one unit here, so counting bytes would cut far too early.
    std::u16string wide = Utf8ToUtf16Replacing(text);
    if (wide.size() > 1023) {
        // The cut falls on the end, so an overlong service number loses its tail while the message
        // itself stays.
        wide.resize(1023);
        text = Utf16ToUtf8(wide);
    }
    return text;
}
