/*
 * Drives a token maker's PKCS#11 library from loading to signature. The calls build on each other:
 * Load, then FindCertificate, then Login with the slot it found, then signing by modulus or label,
 * and finally Logout or Unload. The search opens a session of its own for each slot, while Login
 * opens the one in session_ that signing uses. Operations that can fail leave this module's code
 * in status_, and calls checked through Failed leave the library's own code in lastRv_.
 */
#include "modules/rusktax/Pkcs11Token.h"

#include "modules/rusktax/Participants.h"
#include "platform/SignedMessage.h"

#include <vector>

namespace {

// Entry points a token library must offer although this module calls only some.
constexpr const char* RequiredEntryPoints[] = {
    "C_Initialize",      "C_Finalize",       "C_GetInfo",           "C_GetSlotList",   "C_GetSlotInfo",
    "C_OpenSession",     "C_CloseSession",   "C_CloseAllSessions",  "C_GetTokenInfo",  "C_FindObjectsInit",
    "C_FindObjects",     "C_FindObjectsFinal", "C_CreateObject",    "C_GetAttributeValue",
    "C_SetAttributeValue", "C_DestroyObject", "C_InitPIN",          "C_SetPIN",        "C_Login",
    "C_Logout",          "C_SignInit",       "C_Sign",              "C_EncryptInit",   "C_Encrypt",
    "C_DecryptInit",     "C_Decrypt",
};

// PKCS#11 demands CKF_SERIAL_SESSION in every C_OpenSession call.
constexpr CK_FLAGS SessionFlags = CKF_SERIAL_SESSION | CKF_RW_SESSION;
// ExamineSlot asks for handles once, so certificates beyond the twentieth of a slot are not looked
// at.
constexpr CK_ULONG MaxCertificatesPerSlot = 20;
constexpr size_t LabelCapacity = 256;
constexpr size_t ValueCapacity = 8192;

} // namespace

// Failing returns use the comma operator: the status is stored first, then false is returned.
// Unload does nothing until initialised_ is set, so the failures after loading must release the
// library here. An object already loaded has to be unloaded before another Load.
bool Pkcs11Token::Load(const std::filesystem::path& path) {
    status_ = TokenOk;
    if (initialised_)
        return false;
    if (path.empty() || !module_.Load(path))
        return status_ = TokenNotLoadable, false;
    if (!BindEntryPoints()) {
        module_.Unload();
        return status_ = TokenEntryMissing, false;
    }
    // A null argument tells the library that it will not be called from several threads at once.
    if (Failed(f_.Initialize(nullptr))) {
        module_.Unload();
        return status_ = TokenInitializeFailed, false;
    }
    initialised_ = true;
    return true;
}

bool Pkcs11Token::BindEntryPoints() {
    // The names are checked before any is bound, so a library without C_Encrypt is refused
    // although nothing here calls it.
    for (const char* name : RequiredEntryPoints)
        if (!module_.Symbol(name))
            return false;
    return module_.Bind("C_Initialize", f_.Initialize) && module_.Bind("C_Finalize", f_.Finalize) &&
           module_.Bind("C_GetSlotList", f_.GetSlotList) && module_.Bind("C_OpenSession", f_.OpenSession) &&
           module_.Bind("C_CloseSession", f_.CloseSession) &&
           module_.Bind("C_FindObjectsInit", f_.FindObjectsInit) && module_.Bind("C_FindObjects", f_.FindObjects) &&
           module_.Bind("C_FindObjectsFinal", f_.FindObjectsFinal) &&
           module_.Bind("C_GetAttributeValue", f_.GetAttributeValue) && module_.Bind("C_Login", f_.Login) &&
           module_.Bind("C_Logout", f_.Logout) && module_.Bind("C_SignInit", f_.SignInit) &&
           module_.Bind("C_Sign", f_.Sign);
}

bool Pkcs11Token::FindCertificate(std::string_view pattern, time_t now) {
    status_ = TokenOk;
    label_.clear();
    foundCert_.clear();
    slot_ = 0;
    if (pattern.empty())
        return status_ = TokenBadArgument, false;
    if (!initialised_)
        return status_ = TokenNotInitialised, false;
    CK_ULONG count = 0;
    // The first call only counts the slots with a token present, the second fills the list.
    if (Failed(f_.GetSlotList(CK_TRUE, nullptr, &count)))
        return status_ = TokenSlotListFailed, false;
    std::vector<CK_SLOT_ID> slots(count);
    if (count > 0 && Failed(f_.GetSlotList(CK_TRUE, slots.data(), &count)))
        return status_ = TokenSlotListFailed, false;
    // The second call may report fewer slots than the first, for instance when a token was pulled
    // out in between.
    slots.resize(count);
    // Stands only if no certificate reaches the pattern test; otherwise ExamineSlot replaces it
    // with the result of the last one tested.
    status_ = TokenNoCertificate;
    std::string takenEnd;
    for (CK_SLOT_ID slot : slots)
        ExamineSlot(slot, pattern, now, takenEnd);
    if (foundCert_.empty())
        return false;
    status_ = TokenOk;
    return true;
}

void Pkcs11Token::ExamineSlot(CK_SLOT_ID slot, std::string_view pattern, time_t now, std::string& takenEnd) {
    CK_SESSION_HANDLE session = 0;
    // A slot that cannot be opened is passed over so that the remaining tokens are still searched.
    if (Failed(f_.OpenSession(slot, SessionFlags, nullptr, nullptr, &session)))
        return;
    CK_OBJECT_CLASS certificateClass = CKO_CERTIFICATE;
    CK_ATTRIBUTE templ[] = {{CKA_CLASS, &certificateClass, sizeof certificateClass}};
    CK_OBJECT_HANDLE handles[MaxCertificatesPerSlot];
    CK_ULONG found = 0;
    if (!Failed(f_.FindObjectsInit(session, templ, 1))) {
        if (Failed(f_.FindObjects(session, handles, MaxCertificatesPerSlot, &found)))
            found = 0;
        // Ends the search on this session, also after a failed C_FindObjects; PKCS#11 allows one
        // active search per session.
        f_.FindObjectsFinal(session);
    }
    for (CK_ULONG i = 0; i < found; ++i) {
        bool labelRead = false, valueRead = false;
        const std::string label = Attribute(session, handles[i], CKA_LABEL, LabelCapacity, labelRead);
        const std::string value = labelRead ? Attribute(session, handles[i], CKA_VALUE, ValueCapacity, valueRead)
                                            : std::string();
        if (!valueRead)
            continue;
        const TCertView view = TCertView::Of(value);
        if (view.thumbprint.empty())
            continue;
        const TPatternResult fit = MatchPattern(pattern, view);
        if (fit != PatternUntested)
            status_ = fit;
        if (fit != PatternFits || !view.SignsDigitally() || now < view.notBefore || now > view.notAfter)
            continue;
        const std::string end = view.NotAfterText();
        // takenEnd belongs to the caller, so the comparison runs across all slots. With
        // 20260101000000 taken, 20270101000000 replaces it, while an equal end is passed over and
        // the first one stays.
        if (!foundCert_.empty() && !(takenEnd < end))
            continue;
        // Certificate, label and slot are replaced together, since Login and SignByLabel need the
        // values of the same token.
        foundCert_ = value;
        label_ = label;
        slot_ = slot;
        takenEnd = end;
    }
    f_.CloseSession(session);
}

std::string Pkcs11Token::Attribute(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type,
                                   size_t capacity, bool& ok) {
    std::string buffer(capacity, '\0');
    CK_ATTRIBUTE attribute{type, buffer.data(), capacity};
    // ulValueLen goes in as the buffer size and comes back as the real length, or as
    // CK_UNAVAILABLE_INFORMATION for an unreadable attribute. A value longer than the capacity
    // fails too. The flag tells a failure from an attribute that is merely empty.
    ok = !Failed(f_.GetAttributeValue(session, object, &attribute, 1)) &&
         attribute.ulValueLen != CK_UNAVAILABLE_INFORMATION && attribute.ulValueLen <= capacity;
    buffer.resize(ok ? attribute.ulValueLen : 0);
    return buffer;
}

bool Pkcs11Token::Login(CK_SLOT_ID slot, std::string_view pin) {
    status_ = TokenOk;
    if (!initialised_)
        return status_ = TokenNotInitialised, false;
    if (pin.empty())
        return status_ = TokenBadArgument, false;
    if (Failed(f_.OpenSession(slot, SessionFlags, nullptr, nullptr, &session_)))
        return status_ = TokenLoginFailed, false;
    // C_Login takes a non-const pointer, hence the copy; it is overwritten right after the call,
    // before the result is looked at.
    std::string pinBytes(pin);
    const CK_RV rv = f_.Login(session_, CKU_USER, reinterpret_cast<CK_UTF8CHAR_PTR>(pinBytes.data()),
                              pinBytes.size());
    std::fill(pinBytes.begin(), pinBytes.end(), '\0');
    if (Failed(rv)) {
        // Called without Failed so that LastRv() keeps the answer of C_Login.
        f_.CloseSession(session_);
        session_ = 0;
        // The range runs from 0xA0 to 0xA4 and covers a PIN that is incorrect, invalid, of wrong
        // length, expired or locked.
        return status_ = (rv >= CKR_PIN_INCORRECT && rv <= CKR_PIN_LOCKED) ? TokenPinError : TokenLoginFailed,
               false;
    }
    loggedIn_ = true;
    return true;
}

std::string Pkcs11Token::SignByModulus(std::string_view modulus, std::string_view digest) {
    // CK_ATTRIBUTE has no const pointer; the search template is only read.
    return SignWithKey({CKA_MODULUS, const_cast<char*>(modulus.data()), modulus.size()}, digest);
}

std::string Pkcs11Token::SignByLabel(std::string_view label, std::string_view digest) {
    return SignWithKey({CKA_LABEL, const_cast<char*>(label.data()), label.size()}, digest);
}

std::string Pkcs11Token::SignWithKey(CK_ATTRIBUTE first, std::string_view digest) {
    status_ = TokenOk;
    if (first.ulValueLen < 1 || digest.empty())
        return status_ = TokenBadArgument, std::string();
    if (!initialised_)
        return status_ = TokenNotInitialised, std::string();
    if (!loggedIn_)
        return status_ = TokenNotLoggedIn, std::string();
    CK_OBJECT_CLASS keyClass = CKO_PRIVATE_KEY;
    CK_KEY_TYPE keyType = CKK_RSA;
    // An object must match all three attributes, so a certificate with the same label is not taken
    // for the key.
    CK_ATTRIBUTE templ[] = {first, {CKA_CLASS, &keyClass, sizeof keyClass}, {CKA_KEY_TYPE, &keyType, sizeof keyType}};
    CK_OBJECT_HANDLE key = 0;
    CK_ULONG found = 0;
    if (Failed(f_.FindObjectsInit(session_, templ, 3)))
        return status_ = TokenKeyNotFound, std::string();
    const bool searched = !Failed(f_.FindObjects(session_, &key, 1, &found));
    f_.FindObjectsFinal(session_);
    if (!searched || found == 0)
        return status_ = TokenKeyNotFound, std::string();
    // CKM_RSA_PKCS only pads and applies the key, so the DigestInfo has to be put together here.
    std::string data = std::string(Sha1DigestInfoPrefix) + std::string(digest);
    CK_MECHANISM mechanism{CKM_RSA_PKCS, nullptr, 0};
    CK_ULONG size = 0;
    // Signing with a null output only asks for the size, 256 for a 2048-bit key, and leaves the
    // operation open for the second call.
    if (Failed(f_.SignInit(session_, &mechanism, key)) ||
        Failed(f_.Sign(session_, reinterpret_cast<CK_BYTE_PTR>(data.data()), data.size(), nullptr, &size)))
        return status_ = TokenSignFailed, std::string();
    std::string signature(size, '\0');
    if (Failed(f_.Sign(session_, reinterpret_cast<CK_BYTE_PTR>(data.data()), data.size(),
                       reinterpret_cast<CK_BYTE_PTR>(signature.data()), &size)))
        return status_ = TokenSignFailed, std::string();
    // The size asked for may be an upper bound; the second call tells the true length.
    signature.resize(size);
    return signature;
}

void Pkcs11Token::Logout() {
    if (!loggedIn_)
        return;
    // The session handle is needed for the logout, so it is closed afterwards.
    f_.Logout(session_);
    f_.CloseSession(session_);
    session_ = 0;
    loggedIn_ = false;
}

void Pkcs11Token::Unload() {
    if (!initialised_)
        return;
    // The order matters: the logout needs an initialised library, and the pointers in f_ are dead
    // once the module is unloaded.
    Logout();
    f_.Finalize(nullptr);
    label_.clear();
    foundCert_.clear();
    initialised_ = false;
    module_.Unload();
}
