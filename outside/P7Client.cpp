// The stand-in of the outside P7 signing client "P7Client.P7": signs with
// the certificate and key of a PKCS#12 file named in its settings
// (HKEY_CURRENT_USER "\Software\P7Client", value "PKCS12File"), as CMS
// SignedData holding the content, Base64-encoded. The file has no password
// of its own; it is protected as a key file is, by its owner's rights.
#include "helpers/Base64.h"
#include "helpers/OpenSSLHandles.h"
#include "helpers/TextEncodings.h"
#include "platform/ComObj.h"
#include "platform/Registry.h"
#include "platform/components/P7Client_TLB.h"

#include <openssl/pkcs12.h>

namespace {

using P12Ptr = std::unique_ptr<PKCS12, OpenSSLDeleter<PKCS12, PKCS12_free>>;

// Unlike a plain sk_X509_free, this frees the certificates along with the stack, because
// PKCS12_parse hands over both.
struct CertChainFree {
    void operator()(STACK_OF(X509) * chain) const { sk_X509_pop_free(chain, X509_free); }
};
using ChainPtr = std::unique_ptr<STACK_OF(X509), CertChainFree>;

// Reported through GetErrorCode; 0 means success.
enum : uint32_t {
    P7NoSetting = 5002,
    P7CannotOpen = 5003,
    P7NoCertificate = 5001,
    P7SignFailed = 5004,
};

std::string SubjectText(X509* cert) {
    BioPtr out(BIO_new(BIO_s_mem()));
    // Clearing ASN1_STRFLGS_ESC_MSB leaves non-ASCII characters as UTF-8 bytes instead of
    // backslash escapes, so a holder text with such characters can be found in the subject.
    X509_NAME_print_ex(out.get(), X509_get_subject_name(cert), 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    const long size = BIO_get_mem_data(out.get(), &data);
    return std::string(data, static_cast<size_t>(size));
}

// Sign stores its outcome with SetError, and the two getters read it afterwards. Before the first
// Sign they report 0 and an empty text.
class P7Client : public TComObject<IP7> {
public:
    HRESULT Sign(std::u16string& content, std::u16string& idn, std::u16string& issuerCode,
                 std::u16string& signedData) override {
        (void)issuerCode;
        signedData.clear();
        const std::string text = Utf16ToUtf8(content);
        const std::string holder = Utf16ToUtf8(idn);
        std::string result;
        // The result is S_OK even if signing fails. In that case result stays empty, so signedData
        // is empty too and the reason is in code_.
        SetError(SignWithFile(text, holder, result));
        signedData = Utf8ToUtf16Replacing(result);
        return S_OK;
    }
    HRESULT GetErrorMsg(std::u16string& text) override {
        text = Utf8ToUtf16Replacing(message_);
        return S_OK;
    }
    HRESULT GetErrorCode(uint32_t& code) override {
        code = code_;
        return S_OK;
    }

private:
    // Sets code and message together so that they cannot disagree. P7SignFailed has no case of its
    // own and takes the default text.
    void SetError(uint32_t code) {
        code_ = code;
        switch (code) {
        case 0: message_.clear(); break;
        case P7NoSetting: message_ = "未設定憑證檔 (PKCS12File)"; break;
        case P7CannotOpen: message_ = "無法開啟憑證檔"; break;
        case P7NoCertificate: message_ = "找不到此身分證統一編號的憑證"; break;
        default: message_ = "簽章失敗"; break;
        }
    }

    // Returns 0 or one of the P7 codes and fills result only on success. Being static, it cannot
    // touch code_ or message_.
    static uint32_t SignWithFile(const std::string& content, const std::string& holder, std::string& result) {
        std::string path;
        try {
            TRegistry registry(HKEY_CURRENT_USER);
            if (registry.OpenKeyReadOnly("\\Software\\P7Client"))
                path = registry.ReadString("PKCS12File");
        } catch (const std::exception&) {
            // An unreadable registry counts as a missing setting.
            path.clear();
        }
        if (path.empty())
            return P7NoSetting;
        BioPtr file(BIO_new_file(path.c_str(), "rb"));
        P12Ptr p12(file ? d2i_PKCS12_bio(file.get(), nullptr) : nullptr);
        EVP_PKEY* rawKey = nullptr;
        X509* rawCert = nullptr;
        STACK_OF(X509)* rawChain = nullptr;
        if (!p12 || PKCS12_parse(p12.get(), "", &rawKey, &rawCert, &rawChain) != 1)
            return P7CannotOpen;
        // PKCS12_parse passes ownership of all three, so they are wrapped before the next return
        // could leak them. The chain may be null when the file has no further certificates.
        KeyPtr key(rawKey);
        X509Ptr cert(rawCert);
        ChainPtr chain(rawChain);
        if (!key || !cert)
            return P7CannotOpen;
        // An empty holder skips the test. Otherwise the text must occur somewhere in the subject,
        // as a part of any field.
        if (!holder.empty() && SubjectText(cert.get()).find(holder) == std::string::npos)
            return P7NoCertificate;
        BioPtr data(BIO_new_mem_buf(content.data(), static_cast<int>(content.size())));
        // The chain certificates are added to the structure, and without the detached flag the
        // content is stored in it as well.
        CmsPtr cms(CMS_sign(cert.get(), key.get(), chain.get(), data.get(), CMS_BINARY));
        if (!cms)
            return P7SignFailed;
        BioPtr der(BIO_new(BIO_s_mem()));
        if (i2d_CMS_bio(der.get(), cms.get()) != 1)
            return P7SignFailed;
        char* bytes = nullptr;
        const long size = BIO_get_mem_data(der.get(), &bytes);
        // Encoded while der is still alive, since bytes points into it.
        result = Base64Encode(std::string_view(bytes, static_cast<size_t>(size)));
        return 0;
    }

    uint32_t code_ = 0;
    std::string message_;
};

} // namespace

COM_MODULE_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object) {
    return GetClassObjectOf<P7Client>(clsid, CLASS_P7, iid, object);
}

COM_MODULE_EXPORT HRESULT DllRegisterServer() {
    try {
        RegisterComClass(CLASS_P7, P7ProgID, ModulePathOf(reinterpret_cast<const void*>(&DllGetClassObject)));
        return S_OK;
    } catch (const std::exception&) {
        // A failed registration is reported as E_FAIL, so no std::exception crosses the module's
        // border.
        return E_FAIL;
    }
}

COM_MODULE_EXPORT HRESULT DllUnregisterServer() {
    try {
        UnregisterComClass(CLASS_P7, P7ProgID);
        return S_OK;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}
