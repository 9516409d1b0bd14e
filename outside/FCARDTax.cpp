// The stand-in of the outside financial-card payment server: the objects
// ICApi (chip-card payment), IDApi (account debit) and CardApi (credit-card
// authorisation). Its settings (HKEY_CURRENT_USER "\Software\FCARDTax") name
// two files:
//
//   ScriptFile  an ini text with one section per object ([ICApi], [IDApi],
//               [CardApi]); "Result" is what paying or authorising returns,
//               a key that is a position number the text that position
//               gives; [CardApi] "Code<n>" the text of server error code n.
//   RecordFile  every value the program sets is appended as a line
//               "<object> <position>=<value>", in the order set.
//
// Without a script every text is empty and the result is 1 (refused).
#include "helpers/TextEncodings.h"
#include "platform/ComObj.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "platform/components/FCARDTax_TLB.h"

#include <filesystem>
#include <fstream>

namespace {

// A missing key and a failed read both come back as empty text, which the callers take as "not
// set". Nothing is cached, so a changed setting applies from the next call.
std::string Setting(const char* name) {
    try {
        TRegistry registry(HKEY_CURRENT_USER);
        if (registry.OpenKeyReadOnly("\\Software\\FCARDTax"))
            return registry.ReadString(name);
    } catch (const std::exception&) {
    }
    return {};
}

// The scripted answers and the record of one object.
class TScript {
public:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass string
    // literals. It serves as the section to read and as the prefix of recorded lines.
    explicit TScript(const char* object) : object_(object) {}

    // The position number is the key: Text(27) reads the key "27" in the object's section.
    std::u16string Text(int position) const { return Utf8ToUtf16Replacing(Value(std::to_string(position))); }
    // The fallback covers a missing script, text that does not start with a number and one too
    // large for int. std::stoi ignores what follows the digits, so "12abc" gives 12.
    int Number(const std::string& key, int fallback) const {
        const std::string text = Value(key);
        try {
            return text.empty() ? fallback : std::stoi(text);
        } catch (const std::exception&) {
            return fallback;
        }
    }
    // The script is opened again for every value, so a test can rewrite it between two calls. The
    // error_code overload keeps an unreadable path from throwing; it simply counts as no file.
    std::string Value(const std::string& key) const {
        const std::string path = Setting("ScriptFile");
        std::error_code error;
        if (path.empty() || !std::filesystem::is_regular_file(path, error))
            return {};
        return TIniFile(path).ReadString(object_, key, "");
    }
    // Opening in append mode and closing on return puts each line in the file before the next
    // call, which keeps the order across objects sharing it. SetAmount with "1200" on the ICApi
    // object adds "ICApi 24=1200". Binary mode keeps the line end a bare '\n'.
    void Record(int position, const std::u16string& value) const {
        const std::string path = Setting("RecordFile");
        if (path.empty())
            return;
        std::ofstream file(path, std::ios::app | std::ios::binary);
        file << object_ << ' ' << position << '=' << Utf16ToUtf8(value) << '\n';
    }

private:
    const char* object_;
};

// clang-format off
#define RESERVED(n)                                                                                               \
    HRESULT Reserved##n() override { return E_NOTIMPL; }
// The position becomes the number in the recorded line. The setter reports S_OK whether or not a
// record file is configured.
#define SETTER(name, position)                                                                                    \
    HRESULT name(const std::u16string& value) override {                                                          \
        script_.Record(position, value);                                                                          \
        return S_OK;                                                                                              \
    }
// An unscripted position gives empty text with S_OK, so the program cannot tell it from a scripted
// empty answer by the result code.
#define GETTER(name, position)                                                                                    \
    HRESULT name(std::u16string& value) override {                                                                \
        value = script_.Text(position);                                                                           \
        return S_OK;                                                                                              \
    }

// Positions 1 to 43 of the chip-card payment and the account debit.
template <class Api> class TPayServer : public TComObject<Api> {
public:
    // The derived class passes its section name, which is all that separates the answers and
    // records of the two payment objects.
    explicit TPayServer(const char* object) : script_(object) {}

    // The numbers are script keys and record labels. They do not place the methods in the vtable,
    // which follows the order in the interface, so a wrong number would still compile and answer
    // from the wrong key.
    RESERVED(1) RESERVED(2) RESERVED(3) RESERVED(4) RESERVED(5) RESERVED(6)
    SETTER(SetPaymentPage, 7) SETTER(SetPaymentType, 8) RESERVED(9) SETTER(SetCityID, 10) RESERVED(11)
    SETTER(SetOrgID, 12) RESERVED(13) SETTER(SetTownID, 14) RESERVED(15) SETTER(SetIdnBan, 16) RESERVED(17)
    RESERVED(18) RESERVED(19) SETTER(SetTaxMonth, 20) RESERVED(21) SETTER(SetPaymentDeadline, 22) RESERVED(23)
    SETTER(SetAmount, 24) RESERVED(25) RESERVED(26) GETTER(GetPayedAmount, 27) RESERVED(28)
    GETTER(GetTxnAmount, 29) RESERVED(30) GETTER(GetLastStan, 31) RESERVED(32) GETTER(GetLastStanRefused, 33)
    RESERVED(34) GETTER(GetTxnNo, 35) RESERVED(36) GETTER(GetCodeText, 37) RESERVED(38)
    GETTER(GetErrorText, 39) GETTER(GetVersion, 40) RESERVED(41) RESERVED(42) RESERVED(43)

    HRESULT PayTax(int16_t& result) override {
        // The script is read as int and then narrowed, so "Result" should fit in 16 bits.
        // "Result=0" returns 0, while no script or an unreadable number returns 1.
        result = static_cast<int16_t>(script_.Number("Result", 1));
        return S_OK;
    }

protected:
    TScript script_;
};

// The shared 43 positions are the whole of this object, so it adds only its section name.
class IDApiServer : public TPayServer<IIDApi> {
public:
    IDApiServer() : TPayServer("IDApi") {}
};

// This interface goes on for two positions after the shared 43, and both answer E_NOTIMPL.
class ICApiServer : public TPayServer<IICApi> {
public:
    ICApiServer() : TPayServer("ICApi") {}
    RESERVED(44) RESERVED(45)
};

// Has its own table because its positions differ from the payment objects' ones: GetTxnAmount is
// 25 here and 29 there, and 33 is GetAuthAmount here but GetLastStanRefused there. Script keys
// therefore cannot be copied between the sections.
class CardApiServer : public TComObject<ICardApi> {
public:
    HRESULT GetErrorCode(int32_t& code) override {
        // The key is this method's own position, 1. The fallback is 0, unlike the 1 used for
        // "Result".
        code = script_.Number("1", 0);
        return S_OK;
    }
    RESERVED(2) GETTER(GetErrorText, 3) RESERVED(4) RESERVED(5) RESERVED(6)
    SETTER(SetPaymentPage, 7) SETTER(SetPaymentType, 8) RESERVED(9) SETTER(SetCityID, 10) RESERVED(11)
    SETTER(SetOrgID, 12) RESERVED(13) SETTER(SetTownID, 14) RESERVED(15) SETTER(SetIdnBan, 16) RESERVED(17)
    SETTER(SetExtra, 18) RESERVED(19) SETTER(SetTaxMonth, 20) RESERVED(21) SETTER(SetPaymentDeadline, 22)
    RESERVED(23) SETTER(SetAmount, 24) GETTER(GetTxnAmount, 25) SETTER(SetHolderIDN, 26) RESERVED(27)
    SETTER(SetCardNo, 28) RESERVED(29) SETTER(SetValidDate, 30) RESERVED(31) RESERVED(32)
    GETTER(GetAuthAmount, 33) RESERVED(34) GETTER(GetLastStan, 35) RESERVED(36) GETTER(GetLastStanRefused, 37)
    RESERVED(38) GETTER(GetTxnNo, 39) RESERVED(40) RESERVED(41) RESERVED(42) GETTER(GetRefusalText, 43)
    RESERVED(44) GETTER(GetApproveNo, 45) RESERVED(46) GETTER(GetApproveDateTime, 47) RESERVED(48)
    GETTER(GetPayedAmount, 49) RESERVED(50) GETTER(GetEarlierCardNo, 51) RESERVED(52)
    GETTER(GetEarlierApproveNo, 53) RESERVED(54) GETTER(GetEarlierApproveDateTime, 55) GETTER(GetVersion, 56)
    RESERVED(57)
    HRESULT GetCodeErrorText(int32_t code, std::u16string& text) override {
        // The code is appended in decimal, so code 5 reads the key "Code5". A code without an
        // entry gives empty text and still S_OK.
        text = Utf8ToUtf16Replacing(script_.Value("Code" + std::to_string(code)));
        return S_OK;
    }
    HRESULT Authorize(int16_t& result) override {
        // Same rule as PayTax: the value must fit in 16 bits and defaults to 1.
        result = static_cast<int16_t>(script_.Number("Result", 1));
        return S_OK;
    }

private:
    TScript script_{"CardApi"};
};

#undef RESERVED
#undef SETTER
#undef GETTER
// clang-format on

} // namespace

// Anything that is neither ICApi nor IDApi reaches the last line, where the requested class is
// passed along with CLASS_CardApi. Refusing an unknown class is thus left to GetClassObjectOf.
COM_MODULE_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object) {
    if (clsid == CLASS_ICApi)
        return GetClassObjectOf<ICApiServer>(clsid, CLASS_ICApi, iid, object);
    if (clsid == CLASS_IDApi)
        return GetClassObjectOf<IDApiServer>(clsid, CLASS_IDApi, iid, object);
    return GetClassObjectOf<CardApiServer>(clsid, CLASS_CardApi, iid, object);
}

COM_MODULE_EXPORT HRESULT DllRegisterServer() {
    // Exceptions must not leave a COM export, so any standard one becomes E_FAIL. Classes
    // registered before the failing call stay registered.
    try {
        // The address of a function in this file leads to the module's own path, which all three
        // classes are registered with.
        const std::string path = ModulePathOf(reinterpret_cast<const void*>(&DllGetClassObject));
        RegisterComClass(CLASS_ICApi, ICApiProgID, path);
        RegisterComClass(CLASS_CardApi, CardApiProgID, path);
        RegisterComClass(CLASS_IDApi, "", path);
        return S_OK;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

COM_MODULE_EXPORT HRESULT DllUnregisterServer() {
    // The classes and ProgIDs must stay the same as in DllRegisterServer, or entries would be left
    // behind. The first exception ends the run, so later classes are then not removed.
    try {
        UnregisterComClass(CLASS_ICApi, ICApiProgID);
        UnregisterComClass(CLASS_CardApi, CardApiProgID);
        UnregisterComClass(CLASS_IDApi, "");
        return S_OK;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}
