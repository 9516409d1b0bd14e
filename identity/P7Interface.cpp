/*
 * Keeps one shared P7 client and signs texts through it. Texts are widened to UTF-16 on the way in
 * and turned back to UTF-8 on the way out, and failed calls become exceptions through OleCheck.
 * The signing functions swallow these and return an empty text, while P7GetErrorMsg lets them
 * reach its caller.
 */
#include "identity/P7Interface.h"

#include "helpers/CusDialog.h"
#include "helpers/TextEncodings.h"
#include "identity/CertModuleSupport.h"
#include "platform/components/P7Client_TLB.h"

namespace {

ComPtr<IP7> P7;

IP7& Client() {
    if (!P7)
        P7Create();
    return *P7;
}

std::string Sign(const std::string& content, const std::string& issuerCode, const std::string& idn) {
    std::u16string wideContent = Utf8ToUtf16Replacing(content);
    std::u16string wideIDN = Utf8ToUtf16Replacing(idn);
    std::u16string wideCode = Utf8ToUtf16Replacing(issuerCode);
    std::u16string signedData;
    // The client takes the ID number before the issuer code, the reverse of this function's own
    // parameters.
    OleCheck(Client().Sign(wideContent, wideIDN, wideCode, signedData));
    return Utf16ToUtf8(signedData);
}

} // namespace

void P7Create() {
    // The registration check runs on every call, even when the client already exists.
    const bool registered = CheckCertComponentRegistered(P7ProgID);
    if (!P7)
        P7 = CreateCertComponent<IP7>(!registered, CoP7::Create);
}

void P7Release() { P7.Reset(); }

uint32_t P7ProbeCertificate(const std::string& issuerCode, const std::string& idn) {
    // Fetched outside the try block, so a failed creation reaches the caller instead of showing
    // the read-error message.
    IP7& client = Client();
    try {
        // The signature is dropped; the attempt only serves to set the error code read below.
        Sign("CREATE", issuerCode, idn);
    } catch (const std::exception&) {
        ShowMsgInfo("讀取憑證錯誤");
    }
    uint32_t code = 0;
    OleCheck(client.GetErrorCode(code));
    return code;
}

std::string P7SignText(const std::string& content, const std::string& issuerCode, const std::string& idn) {
    try {
        return Sign(content, issuerCode, idn);
    } catch (const std::exception&) {
        return {};
    }
}

std::string P7SignFile(const std::string& fileName, const std::string& issuerCode, const std::string& idn) {
    return P7SignText(CertFileText(fileName), issuerCode, idn);
}

std::string P7GetErrorMsg() {
    std::u16string text;
    OleCheck(Client().GetErrorMsg(text));
    return Utf16ToUtf8(text);
}
