/*
 * Turns a numeric result code into a sentence for the user, in English or Chinese. Two constant
 * tables hold the texts: the module's own codes in both languages, and a few system codes in
 * English. SecurityClientTableMessage looks in the first table alone and says when it finds
 * nothing; SecurityClientMessage builds on it, goes on to the system table and then to pcsc-lite,
 * and ends with a fixed text, so it has an answer for every code. There is no state, and calls may
 * come in any order.
 */
#include "modules/securityclient/SecurityClientMessages.h"

#include <PCSC/pcsclite.h>

#include <array>

namespace {

// One code with its texts, which are string literals and so live as long as the program. The
// arrays of rows state their size: a row added without raising the number does not compile, but a
// row removed without lowering it leaves a last row of code 0 with null texts. In MessageTable
// that row would match code 0, and a std::string would be built from a null pointer.
struct TMessageRow {
    uint32_t code;
    const char* english;
    // Null throughout SystemTexts, so the loop over that table must not read it. Rows of
    // MessageTable need both texts, because either one may be turned into a std::string.
    const char* chinese;
};

// In the order of the module's table.
constexpr std::array<TMessageRow, 77> MessageTable = {{
        {0xA0, "PIN/SOPIN error.", "PIN錯誤"},
        {0xA2, "PIN length should be 6~8.", "PIN碼長度應為6-8碼"},
        {0xA4, "PIN/SOPIN is locked.", "PIN/SOPIN已鎖"},
        {0x6983, "PIN has been locked due to error over 3 times.", "PIN碼輸入錯誤累計達三次已鎖卡"},
        {0x63C1, "PIN error, 1 more chance left.", "PIN碼驗證錯誤,剩1機會"},
        {0x63C2, "PIN error, 2 more chances left.", "PIN碼驗證錯誤,剩2機會"},
        {0x63C3, "PIN erorr, 3 more chances left.", "PIN碼驗證錯誤,剩3機會"},
        {0x63C4, "PIN error, 4 more chances left.", "PIN碼驗證錯誤,剩4機會"},
        {0x7301, "Failed to load DLL.", "指定的DLL無法載入"},
        {0x7302, "Unsupported function.", "此功能未提供"},
        {0x7303, "wrong slot number.", "SLOT指定錯誤."},
        {0x7011, "ID is not found.", "找不到指定的ID"},
        {0x7012, "Repeated certificate ID.", "重覆的憑證ID"},
        {0x7014, "No certificate.", "找不到對應的憑證"},
        {0x8301, "No token slot.", "無Token SLOT"},
        {0x8302, "Invalid context.", "無效的Context"},
        {0x8303, "Wrong data length.", "資料長度錯誤"},
        {0x8304, "Failed to initialize card.", "起始卡片錯誤"},
        {0x8305, "Wrong parameter.", "錯誤的參數"},
        {0x8306, "Invalid PKCS11 version.", "無效的PKCS11版本"},
        {0x8307, "Buffer is too small.", "暫存區太小"},
        {0x8308, "Object is not found.", "未找到物件"},
        {0x8309, "PKCS11 function failed.", "PKCS11功能失敗"},
        {0x830A, "Failed to get slot list.", "取得SLOT列表失敗"},
        {0x830B, "Failed to get slot info.", "取得SLOT資訊錯誤"},
        {0x830C, "Failed to get token info.", "取得TOKEN資訊錯誤"},
        {0x830D, "Failed to create object.", "新增物件失敗"},
        {0x830E, "Failed to set attribute.", "設定屬性失敗"},
        {0x830F, "Failed to get attribute.", "取得屬性失敗"},
        {0x86101001, "wrong to-be-signed data format.", "待簽資料輸入格式錯誤"},
        {0x86101002, "wrong PIN format.", "PIN碼輸入格式錯誤"},
        {0x86101003, "wrong nonce format.", "Nonce輸入錯誤"},
        {0x86101004, "wrong AAData format.", "AAData 輸入錯誤"},
        {0x86102001, "Failed to initialize card.", "初始化卡片錯誤"},
        {0x86103001, "Failed to read certificate in card.", "讀取卡片憑證錯誤"},
        {0x86103002, "Failed to sign.", "簽章錯誤"},
        {0x86103003, "Failed to get card data.", "讀取卡片錯誤"},
        {0x86104001, "Card type is not supported.", "不支援的卡片種類"},
        {0x86200001, "providerName error.", "CryptoAPI ProviderName參數錯誤"},
        {0x86200002, "containerName error.", "CryptoAPI CotainerName參數錯誤"},
        {0x86200003, "wrong KeyHash format.", "KeyHash輸入格式錯誤"},
        {0x86200004, "KeyHash mismatch.", "KeyHash值比對錯誤"},
        {0x86200005, "Failed to open certificate store.", "開啟憑證庫錯誤"},
        {0x86200006, "Failed to find certificate in certificate store.", "無法在憑證庫中找到欲找的憑證"},
        {0x86200007, "Failed to aquire CryptoAPI context.", "取得CryptoAPI context錯誤"},
        {0xE6000006, "Failed to encrypt enveloped data.", "Enveloped data加密失敗"},
        {0xE600000E, "Enveloped data is not set.", "尚未設定enveloped data值"},
        {0xE6000011, "Failed to decrypt enveloped data.", "Enveloped data解密失敗"},
        {0xE6000025, "No matched certificate found in card.", "在IC card 中找不到對應的加密憑證"},
        {0xE6000029, "Wrong PIN length.", "PIN碼長度錯誤"},
        {0xE600100A, "Failed to read encrypted certificate.", "讀取加密憑證失敗"},
        {0x84000001, "Certificate is not set.", "尚未設定憑證"},
        {0x84000002, "Input is not certificate.", "輸入並不是憑證資料"},
        {0x84000008, "Unsupported attribute value type.", "不支援的Subject Directory Attribute 的 OID"},
        {0x81000001, "Failed to get system directory.", "存取系統資料夾路徑失敗"},
        {0x81000002, "Failed to get windows directory.", "存取Windows資料夾路徑失敗"},
        {0x81000003, "Failed to get file name.", "未提供欲查詢的檔案名稱"},
        {0x81000004, "Failed to get file version info.", "呼叫GetFileVersionInfo函式失敗"},
        {0x81000005, "VerQueryValue error.", "呼叫GetFileVersionInfo函式失敗"},
        {0x81000006, "Failed to get file version.", "找不到元件或該元件無版本資訊"},
        {0x89A00001, "Failed to load cryptdlg.dll.", "載入cryptdlg.dll失敗"},
        {0x89A00002, "Failed to open MY system store.", "開啟個人憑證儲存區失敗"},
        {0x89A00003, "GetProcAddress error.", "執行GetProcAddress失敗"},
        {0x89A00004, "CertSelectCertificate error.", "執行CertSelectCertificate失敗"},
        {0x89A00005, "Failed to get length of CRYPT_KEY_PROV_INFO.", "執行CertGetCertificateContextProperty，讀取CRYPT_KEY_PROV_INFO時，詢問長度失敗"},
        {0x89A00006, "Failed to get CRYPT_KEY_PROV_INFO.", "執行CertGetCertificateContextProperty，讀取CRYPT_KEY_PROV_INFO時失敗"},
        {0x89A00007, "Failed to allocate memory.", "配置記憶體失敗"},
        {0x89A00008, "CONVTARRAYUI1 error.", "將輸入參數轉換成byte array時失敗"},
        {0x89A00009, "Invalid SHA1 value.", "無效的SHA1雜湊值(可能是長度不為20bytes)"},
        {0x89A0000A, "Certificate is not found.", "找不到憑證"},
        {0x89A0000B, "Invalid hex string length.", "Hex字串長度不為偶數"},
        {0x89A0000C, "Invalid hex string character.", "Hex字串包含不合法字元"},
        {0x89A0000D, "Invalid key usage filter format.", "selectCertFromMYSystemStoreByDlgEx的keyUsageFilter參數格式錯誤"},
        {0x89A0000E, "CryptAcquireContext error.", "執行CryptAcquireContext時失敗"},
        {0x89A0000F, "CryptCreateHash error.", "執行CryptCreateHash時失敗"},
        {0x89A00010, "CryptHashData error.", "執行CryptHashData時失敗"},
        {0x89A00011, "CryptGetHashParam error.", "執行CryptGetHashParam讀取HP_HASHVAL時失敗"},
}};

// The system's texts of the platform codes the module passes on (English only).
constexpr std::array<TMessageRow, 12> SystemTexts = {{
    {0x00000000, "The operation completed successfully.", nullptr},
    {0x8010006B, "The card cannot be accessed because the wrong PIN was presented.", nullptr},
    {0x8010006C, "The card cannot be accessed because the maximum number of PIN entry attempts has been reached.",
     nullptr},
    {0x8010006E, "The action was cancelled by the user.", nullptr},
    {0x80070005, "Access is denied.", nullptr},
    {0x8007001D, "The system cannot write to the specified device.", nullptr},
    {0x80070056, "The specified network password is not correct.", nullptr},
    {0x8009000D, "Key does not exist.", nullptr},
    {0x80090016, "Keyset does not exist.", nullptr},
    {0x80090020, "An internal error occurred.", nullptr},
    {0x80092002, "An error occurred during encode or decode operation.", nullptr},
    {0x80092004, "Cannot find object or property.", nullptr},
}};

} // namespace

// Compares the whole code, row by row, and the first match wins. Neighbouring values are not
// covered: 0x63C1 to 0x63C4 have rows, while 0x63C0 has none and gives nullopt. A code stands for
// one text whichever object returned it: 0x84000001 is used by both the certificate reader and the
// enveloping object, and reads "Certificate is not set." for either.
std::optional<std::string> SecurityClientTableMessage(uint32_t code, bool english) {
    for (const TMessageRow& row : MessageTable)
        if (row.code == code)
            return english ? row.english : row.chinese;
    return std::nullopt;
}

std::string SecurityClientMessage(uint32_t code, bool english) {
    // The module's table comes first, so its text would win if a code were ever listed in both.
    // The language asked for matters in this step alone; the later ones answer in English.
    if (std::optional<std::string> text = SecurityClientTableMessage(code, english))
        return *text;
    // The system's texts have no Chinese form: the default language answers.
    for (const TMessageRow& row : SystemTexts)
        if (row.code == code)
            return row.english;
    // The upper half 0x8010 marks the PC/SC codes, which the reader service passes through
    // unchanged. 0x8010002E masked gives 0x80100000 and goes to pcsc-lite, whereas 0x8010006B has
    // a row in SystemTexts and was answered above. The text is copied into the returned string, so
    // the caller does not depend on the library's storage.
    if ((code & 0xFFFF0000u) == 0x80100000u)
        return pcsc_stringify_error(static_cast<LONG>(code));
    // Reached by codes that are in neither table and outside the PC/SC range. 0x80090005, which
    // the enveloping object records when content does not decipher, is one: its upper half is
    // 0x8009, not 0x8010.
    return "Unknown Error Message";
}
