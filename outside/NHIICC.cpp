// The stand-in of the outside health-insurance-card server. The card is a
// file named in its settings (HKEY_CURRENT_USER "\Software\NHIICC", value
// "CardFile"), an ini text:
//
//   [Card]
//   Version=...            component version
//   BasicData=...          comma text, item 1 the holder's ID number
//   KeyFile=...            PEM private key of the card: signatures
//   RecipientCertFile=...  PEM certificate the encryptions are made for
//   BasicDataError=0       a code the card reports when its data are read
//   NoRandom=0             1: the card gives no random number
//   [Errors]
//   <code>=<text>          texts of codes beyond the stand-in's own
//
// Signatures are RSA/ECDSA over SHA-256, encryptions CMS EnvelopedData
// (AES-256-CBC), both Base64-encoded.
#include "helpers/Base64.h"
#include "helpers/OpenSSLHandles.h"
#include "helpers/TextEncodings.h"
#include "platform/ComObj.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "platform/components/NHIICCLib_TLB.h"

#include <openssl/pem.h>
#include <openssl/rand.h>

#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

enum : int32_t {
    CardMissing = 9001,
    CardKeyUnusable = 9002,
    RecipientUnusable = 9003,
    CardOperationFailed = 9004,
};

// Looked up anew at each call, so a changed setting or a removed file takes effect at once. A
// missing key, an empty value, a path that is no regular file and a registry exception all look
// the same to the caller: no card.
std::optional<std::string> CardFile() {
    try {
        TRegistry registry(HKEY_CURRENT_USER);
        if (registry.OpenKeyReadOnly("\\Software\\NHIICC")) {
            const std::string path = registry.ReadString("CardFile");
            std::error_code error;
            if (!path.empty() && std::filesystem::is_regular_file(path, error))
                return path;
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Copies the bytes, since the pointer belongs to the BIO. The result may be binary, such as DER,
// and is not bound to end at a zero.
std::string BioText(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(size));
}

// The card operations run through Read, which opens the card file, and leave their outcome in
// code_. The HRESULT stays S_OK even when the card fails, so a caller has to ask GetErrorCode
// after each operation and may turn the code into words with GetErrorText.
class HealthCardServer : public TComObject<INHIICC> {
public:
    HRESULT GetVersion(std::u16string& version) override {
        return Read([&](TIniFile& card) { version = Wide(card.ReadString("Card", "Version", "1.0")); });
    }
    HRESULT GetRandom(std::u16string& random) override {
        return Read([&](TIniFile& card) {
            random.clear();
            // A card without random numbers is no error: the text stays empty and code_ stays 0.
            if (card.ReadInteger("Card", "NoRandom", 0) == 1)
                return;
            unsigned char bytes[16];
            if (RAND_bytes(bytes, sizeof bytes) != 1) {
                code_ = CardOperationFailed;
                return;
            }
            // Two digits and the terminating zero. The 16 bytes thus become 32 uppercase hex
            // digits, a byte of 10 giving "0A".
            char hex[3];
            std::string text;
            for (unsigned char b : bytes) {
                std::snprintf(hex, sizeof hex, "%02X", b);
                text += hex;
            }
            random = Wide(text);
        });
    }
    HRESULT GetBasicData(std::u16string& basicData) override {
        return Read([&](TIniFile& card) {
            // Replaces the 0 set by Read with the code from the card file; with any code but 0 the
            // data are withheld and the text is empty.
            code_ = card.ReadInteger("Card", "BasicDataError", 0);
            basicData = code_ == 0 ? Wide(card.ReadString("Card", "BasicData", "")) : u"";
        });
    }
    HRESULT Sign(const std::u16string& text, std::u16string& signature) override {
        return Read([&](TIniFile& card) { signature = Wide(SignText(card, Utf16ToUtf8(text))); });
    }
    // These four neither touch the card nor change code_.
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT Reserved8() override { return E_NOTIMPL; }
    // Does not go through Read, so asking for a text leaves code_ as it was and works without a
    // card too.
    HRESULT GetErrorText(const std::u16string& code, std::u16string& text) override {
        const std::string key = Utf16ToUtf8(code);
        std::string found;
        if (const auto path = CardFile())
            found = TIniFile(*path).ReadString("Errors", key, "");
        // The card file is asked first, so an [Errors] entry for 9001, for example, replaces the
        // built-in text. A code unknown to both gives an empty text, still with S_OK.
        if (found.empty()) {
            if (key == std::to_string(CardMissing))
                found = "讀不到健保卡";
            else if (key == std::to_string(CardKeyUnusable))
                found = "健保卡金鑰無法使用";
            else if (key == std::to_string(RecipientUnusable))
                found = "加密憑證無法使用";
            else if (key == std::to_string(CardOperationFailed))
                found = "健保卡作業失敗";
        }
        text = Wide(found);
        return S_OK;
    }
    // Does the same as Encrypt, with the same recipient certificate.
    HRESULT BasicEncrypt(const std::u16string& text, std::u16string& result) override {
        return Read([&](TIniFile& card) { result = Wide(EncryptText(card, Utf16ToUtf8(text))); });
    }
    // Reports the latest operation that went through Read; the next one resets it.
    HRESULT GetErrorCode(int32_t& code) override {
        code = code_;
        return S_OK;
    }
    HRESULT Encrypt(const std::u16string& text, std::u16string& result) override {
        return Read([&](TIniFile& card) { result = Wide(EncryptText(card, Utf16ToUtf8(text))); });
    }

private:
    static std::u16string Wide(const std::string& text) { return Utf8ToUtf16Replacing(text); }

    // Runs a step on the card; a missing card is a card error, not a failed call.
    template <class Step> HRESULT Read(Step step) {
        // Reset first, so that a code from an earlier operation cannot be taken for this one's.
        // Steps set code_ only when something differs from success.
        code_ = 0;
        const auto path = CardFile();
        if (!path) {
            // The step is not run in this case, so the caller's output text keeps its former
            // value.
            code_ = CardMissing;
            return S_OK;
        }
        try {
            TIniFile card(*path);
            step(card);
        } catch (const std::exception&) {
            // Exceptions from opening the file or from the step end here and become a card error.
            code_ = CardOperationFailed;
        }
        return S_OK;
    }

    std::string SignText(TIniFile& card, const std::string& text) {
        BioPtr file(BIO_new_file(card.ReadString("Card", "KeyFile", "").c_str(), "r"));
        // A key file that cannot be opened and one without a usable PEM key both give
        // CardKeyUnusable.
        KeyPtr key(file ? PEM_read_bio_PrivateKey(file.get(), nullptr, nullptr, nullptr) : nullptr);
        if (!key) {
            code_ = CardKeyUnusable;
            return {};
        }
        std::unique_ptr<EVP_MD_CTX, OpenSSLDeleter<EVP_MD_CTX, EVP_MD_CTX_free>> context(EVP_MD_CTX_new());
        size_t size = 0;
        // The call without an output buffer only asks for the size; the signature is made by the
        // second call below.
        if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1 ||
            EVP_DigestSign(context.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(text.data()),
                           text.size()) != 1) {
            code_ = CardOperationFailed;
            return {};
        }
        std::string signature(size, '\0');
        if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                           reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1) {
            code_ = CardOperationFailed;
            return {};
        }
        // The first size is an upper limit. An ECDSA signature on a 256-bit curve may announce 72
        // bytes and use 70 or 71, and the rest would otherwise be encoded as zeros.
        signature.resize(size);
        return Base64Encode(signature);
    }

    std::string EncryptText(TIniFile& card, const std::string& text) {
        BioPtr file(BIO_new_file(card.ReadString("Card", "RecipientCertFile", "").c_str(), "r"));
        X509Ptr recipient(file ? PEM_read_bio_X509(file.get(), nullptr, nullptr, nullptr) : nullptr);
        if (!recipient) {
            code_ = RecipientUnusable;
            return {};
        }
        // Frees the stack alone. The certificate still belongs to recipient, and freeing it here
        // too would release it twice.
        struct StackFree {
            void operator()(STACK_OF(X509) * stack) const { sk_X509_free(stack); }
        };
        std::unique_ptr<STACK_OF(X509), StackFree> recipients(sk_X509_new_null());
        sk_X509_push(recipients.get(), recipient.get());
        BioPtr data(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
        CmsPtr cms(CMS_encrypt(recipients.get(), data.get(), EVP_aes_256_cbc(), CMS_BINARY));
        BioPtr der(BIO_new(BIO_s_mem()));
        // The BIO holds the complete DER only after this call succeeds, so it is read no earlier.
        if (!cms || i2d_CMS_bio(der.get(), cms.get()) != 1) {
            code_ = CardOperationFailed;
            return {};
        }
        return Base64Encode(BioText(der.get()));
    }

    int32_t code_ = 0;
};

} // namespace

COM_MODULE_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object) {
    return GetClassObjectOf<HealthCardServer>(clsid, CLASS_otwNHIICC, iid, object);
}

COM_MODULE_EXPORT HRESULT DllRegisterServer() {
    try {
        // The address of a function in this library identifies the module whose path is
        // registered.
        RegisterComClass(CLASS_otwNHIICC, "", ModulePathOf(reinterpret_cast<const void*>(&DllGetClassObject)));
        return S_OK;
    } catch (const std::exception&) {
        // Exceptions are turned into a result code, so that no std::exception leaves the exported
        // entry point.
        return E_FAIL;
    }
}

COM_MODULE_EXPORT HRESULT DllUnregisterServer() {
    try {
        UnregisterComClass(CLASS_otwNHIICC, "");
        return S_OK;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}
