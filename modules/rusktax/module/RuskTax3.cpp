// The tax signing module "RuskTax3": the class CAPI, its class object, its
// registration and its version.
#include "modules/rusktax/CAPI.h"
#include "modules/rusktax/RuskTaxPrompts.h"
#include "modules/rusktax/widgets/RuskTaxDialogs.h"
#include "modules/shared/SingleClassModule.h"

#include "helpers/Cp950.h"
#include "helpers/TextEncodings.h"
#include "helpers/VerCtrls.h"
#include "platform/ComObj.h"
#include "platform/Registry.h"
#include "platform/components/RuskTax3_TLB.h"

namespace {

std::u16string Wide(const std::string& utf8) { return Utf8ToUtf16Replacing(utf8); }

// "3.0.1.43" of the module's version record; empty without one.
std::string ModuleVersion() {
    // A failed read of the version record that throws a std::exception ends here as an empty text,
    // so GetVersion still answers S_OK and no exception crosses the COM interface from this path.
    try {
        const std::optional<TFixedVersionInfo> record = ReadVersionRecord(ModuleFile());
        if (!record)
            return {};
        // Each 32-bit half packs two 16-bit numbers, the upper one taken by the shift and the
        // lower by the mask: versionMS 0x00030000 gives "3.0" and versionLS 0x0001002B gives
        // "1.43".
        return std::to_string(record->versionMS >> 16) + "." + std::to_string(record->versionMS & 0xFFFF) + "." +
               std::to_string(record->versionLS >> 16) + "." + std::to_string(record->versionLS & 0xFFFF);
    } catch (const std::exception&) {
        return {};
    }
}

// The COM face of one CAPI, which it holds by value, so the error code and the certificate in view
// last from one call to the next on the same object. The methods answer S_OK even when signing
// fails, so a caller has to read GetErrorCode to learn the outcome.
class TCAPIObject : public TCountedComObject<ICAPI> {
public:
    HRESULT GetErrorCode(uint32_t& code) override {
        code = static_cast<uint32_t>(capi_.ErrorCode());
        return S_OK;
    }
    HRESULT GetErrorMsg(std::u16string& text) override { return Give(text, capi_.ErrorMsg()); }
    HRESULT GetCertSerial(std::u16string& v) override { return Give(v, View(&TCertView::serialText)); }
    HRESULT GetCertSubject(std::u16string& v) override { return Give(v, View(&TCertView::subjectText)); }
    HRESULT GetCertIssuer(std::u16string& v) override { return Give(v, View(&TCertView::issuerText)); }
    HRESULT GetCertNotBefore(std::u16string& v) override {
        return Give(v, capi_.View() ? capi_.View()->NotBeforeText() : "");
    }
    HRESULT GetCertNotAfter(std::u16string& v) override {
        return Give(v, capi_.View() ? capi_.View()->NotAfterText() : "");
    }
    HRESULT GetCertFinger(std::u16string& v) override { return Give(v, View(&TCertView::thumbprint)); }
    // The content is signed as its ANSI (CP950) bytes.
    HRESULT Sign(const std::u16string& content, const std::u16string& idCode, const std::u16string& idNumber,
                 std::u16string& signedData) override {
        // Only the content goes to CP950, because its bytes are what gets signed; the two
        // identifiers go on as UTF-8. After a failure the output is overwritten with the empty
        // text.
        return Give(signedData, capi_.Sign(Utf16ToCp950(content), Utf16ToUtf8(idCode), Utf16ToUtf8(idNumber)));
    }
    HRESULT SetDefaultCertPath(const std::u16string& folder, int32_t& resultCode) override {
        // The outcome travels in resultCode, not in the HRESULT: a missing folder gives 3012 there
        // and still S_OK.
        resultCode = capi_.SetDefaultCertPath(Utf16ToUtf8(folder));
        return S_OK;
    }
    HRESULT GetSignerCertPath(std::u16string& folder) override { return Give(folder, capi_.SignerCertPath()); }
    HRESULT GetSignerCertFileName(std::u16string& name) override { return Give(name, capi_.SignerCertFileName()); }
    HRESULT GetVersion(std::u16string& version) override { return Give(version, ModuleVersion()); }

private:
    static HRESULT Give(std::u16string& out, const std::string& utf8) {
        out = Wide(utf8);
        return S_OK;
    }
    // The member pointer lets one null check serve the plain text fields. The text is returned by
    // value, so it does not depend on the certificate staying in view.
    std::string View(std::string TCertView::*field) const { return capi_.View() ? capi_.View()->*field : ""; }

    CAPI capi_;
};

// Runs while the shared library is being loaded, before the code that loads it can ask for a class
// object.
__attribute__((constructor)) void ModuleLoaded() { InstallRuskTaxDialogs(); }

} // namespace

const TComClassRegistration& ModuleClass() {
    static const TComClassRegistration registration{CLASS_CAPI, CAPIProgID, "網路報稅安控模組 3.0 Class",
                                                    LIBID_RUSKTAX3Lib};
    return registration;
}

HRESULT GetModuleClassObject(const CLSID& clsid, const IID& iid, void** object) {
    return GetKeptClassObjectOf<TCAPIObject>(CLASS_CAPI, clsid, iid, object);
}

// For tests that drive the module without a user: the prompts of its roads.
COM_MODULE_EXPORT void RuskTaxUseTestPrompts(std::unique_ptr<IRuskTaxPrompts> prompts) {
    // Ownership moves into the module, so a test that wants to script answers later has to keep a
    // raw pointer before the call.
    SetRuskTaxPrompts(std::move(prompts));
}
