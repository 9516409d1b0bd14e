// The e-tax signing module "WlkOvexCOM": the class Ovex, its class object
// and its registration.
#include "modules/ovexcom/Ovex.h"
#include "modules/ovexcom/OvexPrompts.h"
#include "modules/ovexcom/widgets/OvexDialogs.h"
#include "modules/shared/SingleClassModule.h"

#include "helpers/TextEncodings.h"
#include "platform/ComObj.h"
#include "platform/Registry.h"
#include "platform/components/WlkOvexCOM_TLB.h"

namespace {

// Short form for the arguments below, which arrive in UTF-16 while COvex works in UTF-8.
std::string Utf8(const std::u16string& text) { return Utf16ToUtf8(text); }

// Adapts the COM interface to a COvex member: arguments go in as UTF-8, results come back as
// UTF-16. Every method here returns S_OK, so a failed operation shows in `ret`, in the text or in
// GetErrorCode, not in the HRESULT.
class TOvexObject : public TCountedComObject<IOvex> {
public:
    HRESULT Sign(const std::u16string& content, const std::u16string& ou, const std::u16string& cn,
                 const std::u16string& arcId, std::u16string& signedData) override {
        return Give(signedData, ovex_.Sign(Utf8(content), Utf8(ou), Utf8(cn), Utf8(arcId)));
    }
    // Reads the code left in ovex_, so it has to be asked on the same object that ran the
    // operation.
    HRESULT GetErrorCode(uint32_t& code) override {
        code = ovex_.ErrorCode();
        return S_OK;
    }
    // At most 249 UTF-16 units come back: a subject of 300 units loses its last 51. Line breaks
    // inside the text count too.
    HRESULT GetCertSubject(std::u16string& v) override { return Give(v, ovex_.Info().subject, 249); }
    // The same limit as for the subject; the other getters give their text whole.
    HRESULT GetCertIssuer(std::u16string& v) override { return Give(v, ovex_.Info().issuer, 249); }
    HRESULT GetCertNotBefore(std::u16string& v) override { return Give(v, ovex_.Info().notBefore); }
    HRESULT GetCertNotAfter(std::u16string& v) override { return Give(v, ovex_.Info().notAfter); }
    HRESULT GetCertSerial(std::u16string& v) override { return Give(v, ovex_.Info().serialHex); }
    HRESULT GetCertFinger(std::u16string& v) override { return Give(v, ovex_.Info().fingerHex); }
    HRESULT GetVersion(std::u16string& v) override { return Give(v, OvexVersionText); }
    // The value goes on unchecked; the message lookup treats anything but 1028 as English.
    HRESULT SetDisplayLang(uint32_t langCode) override {
        ovex_.SetDisplayLang(langCode);
        return S_OK;
    }
    HRESULT GetErrorMsg(std::u16string& text) override { return Give(text, ovex_.ErrorMsg()); }
    HRESULT Import(const std::u16string& path, const std::u16string& password, uint32_t flag,
                   uint32_t& ret) override {
        // `ret` and GetErrorCode can differ. An empty path gives 0xE0000007 in `ret` while the
        // error code stays 0, so callers need to look at both.
        ret = ovex_.Import(Utf8(path), Utf8(password), flag);
        return S_OK;
    }
    // The subject name is not read: every request names the holder "user".
    HRESULT GenP10(const std::u16string& provName, const std::u16string& contName, const std::u16string&,
                   uint32_t flag, std::u16string& p10) override {
        return Give(p10, ovex_.GenP10(Utf8(provName), Utf8(contName), flag));
    }
    HRESULT Export(const std::u16string& path, const std::u16string& password, const std::u16string& ou,
                   const std::u16string& cn, uint32_t flag, uint32_t& ret) override {
        // A certificate that is not found leaves `ret` at 0 and puts 0xE000000F into the error
        // code; 0 alone does not prove that a file was written.
        ret = ovex_.Export(Utf8(path), Utf8(password), Utf8(ou), Utf8(cn), flag);
        return S_OK;
    }
    HRESULT get_DEBUG(int32_t& value) override {
        value = ovex_.debug;
        return S_OK;
    }
    // Besides turning on diagnostic boxes, a set DEBUG lets the search accept issuers it otherwise
    // passes over. The value stays in force for later calls on this object.
    HRESULT put_DEBUG(int32_t value) override {
        ovex_.debug = value;
        return S_OK;
    }
    HRESULT SignBySN(const std::u16string& content, const std::u16string& serialHex,
                     std::u16string& signedData) override {
        return Give(signedData, ovex_.SignBySN(Utf8(content), Utf8(serialHex)));
    }
    HRESULT ImportP7B(const std::u16string& provName, const std::u16string& contName, const std::u16string& p7b64,
                      uint32_t& ret) override {
        ret = ovex_.ImportP7B(Utf8(provName), Utf8(contName), Utf8(p7b64));
        return S_OK;
    }
    HRESULT get_ExtraCA(int32_t& value) override {
        value = ovex_.extraCA;
        return S_OK;
    }
    // Widens the accepted issuers for later searches on this object, by less than DEBUG does.
    HRESULT put_ExtraCA(int32_t value) override {
        ovex_.extraCA = value;
        return S_OK;
    }
    HRESULT SignByOUCN(const std::u16string& content, const std::u16string& ou, const std::u16string& cn,
                       std::u16string& signedData) override {
        return Give(signedData, ovex_.SignByOUCN(Utf8(content), Utf8(ou), Utf8(cn)));
    }
    HRESULT get_ServiceNumber(std::u16string& value) override { return Give(value, ovex_.ServiceNumber()); }
    // The number is kept in ovex_ and read back by the getter above.
    HRESULT put_ServiceNumber(const std::u16string& value) override {
        ovex_.SetServiceNumber(Utf8(value));
        return S_OK;
    }
    HRESULT SignByPFX(const std::u16string& path, const std::u16string& password, const std::u16string& content,
                      const std::u16string& ou, const std::u16string& cn, const std::u16string& arcId,
                      std::u16string& signedData) override {
        // The password is passed on as plain text for the file, unlike the store's keys, whose
        // passphrase is asked through the prompts.
        return Give(signedData,
                    ovex_.SignByPFX(Utf8(path), Utf8(password), Utf8(content), Utf8(ou), Utf8(cn), Utf8(arcId)));
    }

private:
    // The text, cut to the getter's capacity in UTF-16 characters.
    static HRESULT Give(std::u16string& out, const std::string& utf8, size_t capacity = std::u16string::npos) {
        out = Utf8ToUtf16Replacing(utf8);
        // The cut comes after the conversion, so the capacity counts UTF-16 units and not UTF-8
        // bytes. The default npos is never exceeded, which leaves the text whole.
        if (out.size() > capacity)
            out.resize(capacity);
        return S_OK;
    }

    // Each COM object has its own COvex, so flags, language, last error and certificate details
    // are not shared between objects.
    COvex ovex_;
};

// Runs while the library is being loaded, before a caller can ask for a class object, so no
// operation meets the quiet prompts by accident.
__attribute__((constructor)) void ModuleLoaded() { InstallOvexDialogs(); }

} // namespace

// The local static is made once, and the returned reference stays valid as long as the module is
// loaded.
const TComClassRegistration& ModuleClass() {
    static const TComClassRegistration registration{CLASS_Ovex, OvexProgID, "Ovex Class", LIBID_WLKOVEXCOMLib};
    return registration;
}

HRESULT GetModuleClassObject(const CLSID& clsid, const IID& iid, void** object) {
    return GetKeptClassObjectOf<TOvexObject>(CLASS_Ovex, clsid, iid, object);
}

// For tests that drive the module without a user: the prompts of its operations.
COM_MODULE_EXPORT void OvexUseTestPrompts(std::unique_ptr<IOvexPrompts> prompts) {
    // Replaces the dialogs installed at load. Passing null leaves the quiet prompts, which cancel,
    // and does not bring the dialogs back.
    SetOvexPrompts(std::move(prompts));
}
