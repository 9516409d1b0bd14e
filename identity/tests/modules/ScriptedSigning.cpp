// The scripted signing modules of the tests (see ScriptedSigning.h).
#include "identity/tests/modules/ScriptedSigning.h"

#include "platform/components/P7Client_TLB.h"
#include "platform/components/RuskTax3_TLB.h"
#include "platform/components/WLKSECURITYCLIENTLib_TLB.h"
#include "platform/components/WlkOvexCOM_TLB.h"

#define SCRIPTED_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The fakes keep their outcomes and records here and not in themselves, so a test can fill the
// queues before an object exists and read the records after it is released. There is no locking,
// so test and fakes have to take turns.
TScriptedSigning script;

// Takes the next scripted outcome and uses it up. With codes {5, 0} the calls give 5, then 0, then
// the fallback for good. The default fallback is T(), which is 0 for a code and false for a raise,
// so an unscripted call succeeds.
template <class T> T Next(std::deque<T>& queue, T otherwise = T()) {
    // Calling front() or pop_front() on an empty deque is undefined, so this test has to come
    // first.
    if (queue.empty())
        return otherwise;
    // Copied out before the pop, because pop_front destroys the element.
    T value = queue.front();
    queue.pop_front();
    return value;
}

// Counts the fakes alive, so that tests see every object released.
template <class... Is> class Counted : public TComObject<Is...> {
public:
    // Runs for each fake class through its base constructor, so the derived classes need no
    // counting of their own.
    Counted() { ++script.liveObjects; }
    // The base destructor is virtual, as override demands, so the count also falls when an object
    // is deleted through a base pointer.
    ~Counted() override { --script.liveObjects; }
};

// Expects the order of a real signing: put_content, MakeSignedData, then get_signedDataB64.
// Content and success belong to the object, while pins, recorded contents and result codes go
// through the shared script.
class SignedData : public Counted<ISignedData> {
public:
    HRESULT put_content(const std::u16string& text) override {
        content_ = text;
        return S_OK;
    }
    HRESULT put_content(const std::vector<uint8_t>& bytes) override {
        // Each byte becomes one UTF-16 unit without any decoding, so the bytes 0xE7 0x8E are
        // recorded as the two units 0x00E7 and 0x008E. A test that compares signedContents after
        // this overload has to widen its expected bytes the same way.
        content_.assign(bytes.begin(), bytes.end());
        return S_OK;
    }
    HRESULT MakeSignedData(const std::u16string& pin, uint32_t& resultCode) override {
        // Pin and content are recorded before the result code is taken, so refused signings are
        // recorded too. The two lists grow together, and equal indexes belong to the same call.
        script.pins.push_back(pin);
        script.signedContents.push_back(content_);
        resultCode = Next(script.signCodes);
        // Set anew on each call, so a failed signing after a good one withdraws the earlier
        // signature. The refusal is told by resultCode alone, as the method itself still returns
        // S_OK.
        made_ = resultCode == 0;
        return S_OK;
    }
    HRESULT get_signedDataB64(std::u16string& value) override {
        // The text is fixed and does not depend on the content; it is empty until a signing has
        // succeeded.
        value = made_ ? u"U0lHTkVE" : u"";
        return S_OK;
    }
    HRESULT ReadSignatureCert(uint32_t& resultCode) override {
        // A raise stands for a call that fails as such. It leaves resultCode untouched and takes
        // nothing from readCertCodes: with raises {true} and codes {7}, the first call returns
        // E_FAIL and the second returns S_OK with 7.
        if (Next(script.readCertRaises))
            return E_FAIL;
        resultCode = Next(script.readCertCodes);
        return S_OK;
    }
    HRESULT get_SignatureCert(std::vector<uint8_t>& certificate) override {
        // These bytes are given whatever ReadSignatureCert answered, so a caller has to go by that
        // earlier result.
        certificate = {0x30, 0x03, 0x02, 0x01, 0x01};
        return S_OK;
    }
    // E_NOTIMPL is a failure HRESULT, so a caller that starts to use one of these methods gets an
    // error and not an empty success. The out parameters stay as they were.
    HRESULT get_SignedData(std::vector<uint8_t>&) override { return E_NOTIMPL; }
    HRESULT get_content(std::vector<uint8_t>&) override { return E_NOTIMPL; }
    HRESULT Reset() override { return E_NOTIMPL; }
    HRESULT InitializeCAPI(const std::u16string&, const std::u16string&, int32_t,
                           const std::optional<std::vector<uint8_t>>&, uint32_t&) override {
        return E_NOTIMPL;
    }

private:
    std::u16string content_;
    bool made_ = false;
};

// The getters do not look at the certificate handed in. Serial number, issuer and card type are
// fixed, while subject, holder and validity dates are read from the script at each call, so a test
// can change them between two reads.
class CertTool : public Counted<ICertTool> {
public:
    HRESULT SetCertificate(const std::vector<uint8_t>&, uint32_t& resultCode) override {
        // Only the code is scripted; the getters answer the same after a nonzero code, so a caller
        // must check it itself.
        resultCode = Next(script.setCertCodes);
        return S_OK;
    }
    HRESULT get_bstrCertSN(std::u16string& v) override { return Give(v, u"0A1B2C"); }
    HRESULT get_bstrIssuer(std::u16string& v) override { return Give(v, u"CN=內政部憑證管理中心,C=TW"); }
    HRESULT get_bstrSubject(std::u16string& v) override { return Give(v, script.subject); }
    HRESULT get_bstrGPKICardType(std::u16string& v) override { return Give(v, u"自然人憑證"); }
    HRESULT get_bstrGPKICertHolderID(std::u16string& v) override { return Give(v, script.holderID); }
    HRESULT get_bstrNotBefore(std::u16string& v) override { return Give(v, script.notBefore); }
    HRESULT get_bstrNotAfter(std::u16string& v) override { return Give(v, script.notAfter); }
    HRESULT get_bstrSubjectAltName(std::u16string& v) override { return Give(v, u""); }
    HRESULT get_bstrGPKICertType(std::u16string& v) override { return Give(v, u"簽章用"); }
    HRESULT get_varSubDirAttr(std::u16string& v) override { return Give(v, u""); }
    HRESULT get_varRSAPublicKey(std::u16string& v) override { return Give(v, u"30820122"); }
    HRESULT GetSubjectDirectoryAttributeByOID(const std::u16string&, uint32_t&) override { return E_NOTIMPL; }

private:
    // Gives the property getters their shared ending: copy the text out and report success.
    static HRESULT Give(std::u16string& value, const std::u16string& text) {
        value = text;
        return S_OK;
    }
};

class Utility : public Counted<IUtility> {
public:
    HRESULT SetDisplayLang(int32_t language) override {
        // Each call is appended, so a test can check both the language and how often it was set.
        script.utilityLanguages.push_back(language);
        return S_OK;
    }
    HRESULT GetErrorMessage(uint32_t code, std::u16string& text) override {
        ++script.utilityCalls;
        // Searched with find, since operator[] would add an empty message for each unknown code to
        // the test's own map. An unknown code still returns S_OK, with the stock text.
        auto found = script.clientMessages.find(code);
        text = found == script.clientMessages.end() ? u"Unknown Error Message" : found->second;
        return S_OK;
    }
    HRESULT SetData(const std::vector<uint8_t>&, uint32_t&) override { return E_NOTIMPL; }
    HRESULT SetData(const std::u16string&, uint32_t&) override { return E_NOTIMPL; }
    HRESULT SetBase64Data(const std::u16string&, uint32_t&) override { return E_NOTIMPL; }
    HRESULT SetHexData(const std::u16string&, uint32_t&) override { return E_NOTIMPL; }
    HRESULT get_varData(std::vector<uint8_t>&) override { return E_NOTIMPL; }
    HRESULT get_bstrData(std::u16string&) override { return E_NOTIMPL; }
    HRESULT get_bstrHexData(std::u16string&) override { return E_NOTIMPL; }
    HRESULT get_bstrBase64Data(std::u16string&) override { return E_NOTIMPL; }
    HRESULT SelectCertFromMYSystemStoreByDlg(int32_t, const std::u16string&, uint32_t&) override { return E_NOTIMPL; }
    HRESULT get_ProviderType(std::optional<int32_t>&) override { return E_NOTIMPL; }
    HRESULT get_KeyHash(std::vector<uint8_t>&) override { return E_NOTIMPL; }
    HRESULT get_ProviderName(std::u16string&) override { return E_NOTIMPL; }
    HRESULT get_ContainerName(std::u16string&) override { return E_NOTIMPL; }
    HRESULT get_KeySpec(std::optional<int32_t>&) override { return E_NOTIMPL; }
    HRESULT GetFileVersion(const std::u16string&, uint32_t&) override { return E_NOTIMPL; }
    HRESULT get_bstrFileVersion(std::u16string&) override { return E_NOTIMPL; }
    HRESULT CheckSCEnv(uint32_t&) override { return E_NOTIMPL; }
};

// Created and released by the front-end, never called.
class AuthUser : public Counted<IAuthUser> {
public:
    HRESULT MakeCredential(const TClientValue&, const TClientValue&, const std::u16string&, uint32_t&) override {
        return E_NOTIMPL;
    }
    HRESULT get_Credential(std::vector<uint8_t>&) override { return E_NOTIMPL; }
    HRESULT InitializeCAPI(const std::u16string&, const std::u16string&, int32_t,
                           const std::optional<std::vector<uint8_t>>&, uint32_t&) override {
        return E_NOTIMPL;
    }
    HRESULT get_CredentialB64(std::u16string&) override { return E_NOTIMPL; }
    HRESULT Reset() override { return E_NOTIMPL; }
    HRESULT put_withCardSN(const std::u16string&) override { return E_NOTIMPL; }
    HRESULT SetReinsert(int16_t, int16_t, const std::u16string&) override { return E_NOTIMPL; }
    HRESULT ChangePin(const std::u16string&, const std::u16string&, uint32_t&) override { return E_NOTIMPL; }
    HRESULT get_LastError(int32_t&) override { return E_NOTIMPL; }
};

// The behaviour the three certificate modules share.
HRESULT ModuleSign(TScriptedCertModule& module, std::vector<std::u16string> asked, std::u16string& signedData) {
    // Recorded first, so a Sign that then raises or is refused still shows up. The list is taken
    // by value and moved, because each caller builds it for this one call.
    module.signs.push_back(std::move(asked));
    // A code is used up even when the call raises, unlike in ReadSignatureCert, so codes and
    // raises advance in step. With codes {5, 0} and raises {true, false}, the first Sign returns
    // E_FAIL and leaves 5 as the last error, and the second returns S_OK with the signed text.
    module.lastError = Next(module.codes);
    if (Next(module.raises))
        return E_FAIL;
    // A nonzero code yields an empty signature under S_OK, so the caller has to notice the empty
    // text and ask for the error. After a raise signedData is not touched at all.
    signedData = module.lastError == 0 ? u"U0lHTkVE" : u"";
    return S_OK;
}
HRESULT ModuleMessage(TScriptedCertModule& module, std::u16string& text) {
    // Uses the error left by the latest Sign, or 0 before the first one. A code missing from the
    // map, 0 included, gets the general text.
    auto found = module.messages.find(module.lastError);
    text = found == module.messages.end() ? u"模組錯誤" : found->second;
    return S_OK;
}

// The last error lives in the script, so it outlasts the object: a new instance reports the error
// left by an earlier one until the next Sign replaces it.
class CAPI : public Counted<ICAPI> {
public:
    // This count only rises, while liveObjects falls on release; together they tell how many
    // objects were made and whether any is left.
    CAPI() { ++script.ca.created; }
    HRESULT Sign(const std::u16string& content, const std::u16string& code, const std::u16string& cn,
                 std::u16string& signedData) override {
        return ModuleSign(script.ca, {content, code, cn}, signedData);
    }
    HRESULT SetDefaultCertPath(const std::u16string& folder, int32_t& resultCode) override {
        // The folder is only recorded. It does not change what GetSignerCertPath answers, which is
        // the script's signerPath.
        script.ca.defaultPaths.push_back(folder);
        resultCode = 0;
        return S_OK;
    }
    HRESULT GetSignerCertPath(std::u16string& folder) override {
        folder = script.ca.signerPath;
        return S_OK;
    }
    HRESULT GetErrorCode(uint32_t& code) override {
        // Reading does not reset the code, so the error code and the message can be fetched in
        // either order.
        code = script.ca.lastError;
        return S_OK;
    }
    HRESULT GetErrorMsg(std::u16string& text) override { return ModuleMessage(script.ca, text); }
    HRESULT GetCertSerial(std::u16string&) override { return E_NOTIMPL; }
    HRESULT GetCertSubject(std::u16string&) override { return E_NOTIMPL; }
    HRESULT GetCertIssuer(std::u16string&) override { return E_NOTIMPL; }
    HRESULT GetCertNotBefore(std::u16string&) override { return E_NOTIMPL; }
    HRESULT GetCertNotAfter(std::u16string&) override { return E_NOTIMPL; }
    HRESULT GetCertFinger(std::u16string&) override { return E_NOTIMPL; }
    HRESULT GetSignerCertFileName(std::u16string&) override { return E_NOTIMPL; }
    HRESULT GetVersion(std::u16string&) override { return E_NOTIMPL; }
};

class Ovex : public Counted<IOvex> {
public:
    Ovex() { ++script.ovex.created; }
    HRESULT Sign(const std::u16string& content, const std::u16string& ou, const std::u16string& cn,
                 const std::u16string& arcId, std::u16string& signedData) override {
        // Records four texts per call where the other two modules record three; arcId comes last.
        return ModuleSign(script.ovex, {content, ou, cn, arcId}, signedData);
    }
    HRESULT GetErrorCode(uint32_t& code) override {
        code = script.ovex.lastError;
        return S_OK;
    }
    HRESULT GetErrorMsg(std::u16string& text) override { return ModuleMessage(script.ovex, text); }
    // The front-end calls nothing more.
    HRESULT GetCertSubject(std::u16string&) override { return E_NOTIMPL; }
    HRESULT GetCertIssuer(std::u16string&) override { return E_NOTIMPL; }
    HRESULT GetCertNotBefore(std::u16string&) override { return E_NOTIMPL; }
    HRESULT GetCertNotAfter(std::u16string&) override { return E_NOTIMPL; }
    HRESULT GetCertSerial(std::u16string&) override { return E_NOTIMPL; }
    HRESULT GetCertFinger(std::u16string&) override { return E_NOTIMPL; }
    HRESULT GetVersion(std::u16string&) override { return E_NOTIMPL; }
    HRESULT SetDisplayLang(uint32_t) override { return E_NOTIMPL; }
    HRESULT Import(const std::u16string&, const std::u16string&, uint32_t, uint32_t&) override { return E_NOTIMPL; }
    HRESULT GenP10(const std::u16string&, const std::u16string&, const std::u16string&, uint32_t,
                   std::u16string&) override {
        return E_NOTIMPL;
    }
    HRESULT Export(const std::u16string&, const std::u16string&, const std::u16string&, const std::u16string&,
                   uint32_t, uint32_t&) override {
        return E_NOTIMPL;
    }
    HRESULT get_DEBUG(int32_t&) override { return E_NOTIMPL; }
    HRESULT put_DEBUG(int32_t) override { return E_NOTIMPL; }
    HRESULT SignBySN(const std::u16string&, const std::u16string&, std::u16string&) override { return E_NOTIMPL; }
    HRESULT ImportP7B(const std::u16string&, const std::u16string&, const std::u16string&, uint32_t&) override {
        return E_NOTIMPL;
    }
    HRESULT get_ExtraCA(int32_t&) override { return E_NOTIMPL; }
    HRESULT put_ExtraCA(int32_t) override { return E_NOTIMPL; }
    HRESULT SignByOUCN(const std::u16string&, const std::u16string&, const std::u16string&,
                       std::u16string&) override {
        return E_NOTIMPL;
    }
    HRESULT get_ServiceNumber(std::u16string&) override { return E_NOTIMPL; }
    HRESULT put_ServiceNumber(const std::u16string&) override { return E_NOTIMPL; }
    HRESULT SignByPFX(const std::u16string&, const std::u16string&, const std::u16string&, const std::u16string&,
                      const std::u16string&, const std::u16string&, std::u16string&) override {
        return E_NOTIMPL;
    }
};

// Works as the other two modules do, on its own part of the script, so queues filled for one
// module never feed another.
class P7 : public Counted<IP7> {
public:
    P7() { ++script.p7.created; }
    HRESULT Sign(std::u16string& content, std::u16string& idn, std::u16string& issuerCode,
                 std::u16string& signedData) override {
        // The interface passes these texts as changeable references, but the braced list copies
        // them, so the caller's strings stay as they were.
        return ModuleSign(script.p7, {content, idn, issuerCode}, signedData);
    }
    HRESULT GetErrorMsg(std::u16string& text) override { return ModuleMessage(script.p7, text); }
    HRESULT GetErrorCode(uint32_t& code) override {
        code = script.p7.lastError;
        return S_OK;
    }
};

} // namespace

// Hands out the address of the module's own object. The caller must not delete it, nor use it
// after the module is unloaded.
SCRIPTED_EXPORT TScriptedSigning* ScriptedSigningScript() { return &script; }

// Matches the class id against the seven fakes and returns the outcome of GetClassObjectOf
// unchanged. A new fake needs its own branch here, or creating it ends in the class-not-available
// answer.
SCRIPTED_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object) {
    if (clsid == CLASS_SignedData)
        return GetClassObjectOf<SignedData>(clsid, CLASS_SignedData, iid, object);
    if (clsid == CLASS_CertTool)
        return GetClassObjectOf<CertTool>(clsid, CLASS_CertTool, iid, object);
    if (clsid == CLASS_Utility)
        return GetClassObjectOf<Utility>(clsid, CLASS_Utility, iid, object);
    if (clsid == CLASS_AuthUser)
        return GetClassObjectOf<AuthUser>(clsid, CLASS_AuthUser, iid, object);
    if (clsid == CLASS_CAPI)
        return GetClassObjectOf<CAPI>(clsid, CLASS_CAPI, iid, object);
    if (clsid == CLASS_Ovex)
        return GetClassObjectOf<Ovex>(clsid, CLASS_Ovex, iid, object);
    if (clsid == CLASS_P7)
        return GetClassObjectOf<P7>(clsid, CLASS_P7, iid, object);
    return CLASS_E_CLASSNOTAVAILABLE;
}
