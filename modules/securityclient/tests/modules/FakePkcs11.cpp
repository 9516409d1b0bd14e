// A PKCS#11 module for the tests of the card layer, for what SoftHSM2 does
// not do: slot descriptions equal to reader names, the card's status word in
// ulDeviceError, the already-logged-in answer, a fixed object order, a slot
// that refuses a session, a key that refuses to decrypt. It reads its token
// from the file FAKE_PKCS11_SCRIPT at C_Initialize and appends each call to
// FAKE_PKCS11_LOG (also "load" and "unload" of the module itself).
//
// Script lines:
//   slot <description>                 a slot with a token (the last one for the lines below)
//   refuse-session                     C_OpenSession fails on it
//   serial <text>                      the token's serial number field
//   pin <pin> <status word hex>        the PIN, and ulDeviceError after a wrong one
//   already-logged-in                  the first C_Login answers CKR_USER_ALREADY_LOGGED_IN
//   public <id>                        a public key
//   certificate <id> <DER file>
//   private <id> <PEM key file> [no-decrypt]
// IDs are texts.
#include <p11-kit/pkcs11.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A token object's handle is its position in Slot::objects plus one, so the order of the script
// lines fixes both the handles and the order of search results. Certificates fill value with the
// bytes of their file, private keys fill key, and public keys carry just their ID.
struct Object {
    CK_OBJECT_CLASS klass;
    std::string id;
    std::string value;
    std::shared_ptr<EVP_PKEY> key;
    // The four-value initialisers in ReadScript leave this true; a "private" line with the flag
    // no-decrypt clears it.
    bool decrypts = true;
};

// The index in slots is the CK_SLOT_ID, counted from 0. The defaults hold for a slot whose script
// lines don't set them. The pin and alreadyLoggedIn fields also change during a run, through
// C_SetPIN and C_Logout, and last until the script is read again.
struct Slot {
    std::string description;
    bool refusesSession = false;
    std::string serial = "FAKE0001";
    std::string pin = "1234";
    CK_ULONG wrongPinStatus = 0;
    bool alreadyLoggedIn = false;
    std::vector<Object> objects;
};

// The login state is held by the session here, not by the token, so logging in on one session
// leaves the others as they were.
struct Session {
    CK_SLOT_ID slot;
    bool loggedIn = false;
    CK_ULONG deviceError = 0;
    std::vector<CK_OBJECT_HANDLE> found;
    size_t next = 0;
    // Set by KeyInit and used up by KeyOperation. Zero means no operation is active, because
    // FindObject rejects handle 0.
    CK_OBJECT_HANDLE key = 0;
};

std::vector<Slot> slots;
// OpenSession may move the elements when it appends, so a pointer from Find must not be kept
// across a C_OpenSession.
std::vector<Session> sessions; // handle = index + 1
bool initialised = false;

// The file is opened, written and closed within the one statement, so a line is on disk when the
// call returns, and a test may delete the log between calls.
void Log(const std::string& line) {
    if (const char* file = std::getenv("FAKE_PKCS11_LOG"))
        std::ofstream(file, std::ios::app) << line << "\n";
}

// Runs when the loader maps the library, so loading it again while it is still mapped adds no
// line. Log uses no global object of this module, so it doesn't matter which of them are
// constructed yet, or already destroyed when Unloaded runs.
__attribute__((constructor)) void Loaded() { Log("load"); }
__attribute__((destructor)) void Unloaded() { Log("unload"); }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies of an Object share the one key, which is freed with the last of them. A file that can't
// be opened or parsed gives a null key, which KeyOperation rejects later.
std::shared_ptr<EVP_PKEY> ReadKey(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return nullptr;
    EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

// False means that the variable is unset, and makes C_Initialize fail. A script file that can't be
// opened gives no lines, so the result is true with no slots.
bool ReadScript() {
    slots.clear();
    const char* file = std::getenv("FAKE_PKCS11_SCRIPT");
    if (!file)
        return false;
    std::ifstream script(file);
    std::string line;
    while (std::getline(script, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "slot") {
            slots.emplace_back();
            // Takes the rest of the line after the blanks, so that a description may contain
            // spaces: "slot Reader A" gives "Reader A".
            std::getline(words >> std::ws, slots.back().description);
            continue;
        }
        // Skips blank lines, and lines before the first slot, for which slots.back() would be
        // undefined.
        if (word.empty() || slots.empty())
            continue;
        Slot& slot = slots.back();
        if (word == "refuse-session") {
            slot.refusesSession = true;
        } else if (word == "serial") {
            words >> slot.serial;
        } else if (word == "pin") {
            std::string status;
            words >> slot.pin >> status;
            // Read as hexadecimal: "63C2" gives 0x63C2. A missing word leaves the text empty and
            // the status 0.
            slot.wrongPinStatus = std::strtoul(status.c_str(), nullptr, 16);
        } else if (word == "already-logged-in") {
            slot.alreadyLoggedIn = true;
        } else if (word == "public") {
            Object object{CKO_PUBLIC_KEY, {}, {}, nullptr};
            words >> object.id;
            slot.objects.push_back(object);
        } else if (word == "certificate") {
            Object object{CKO_CERTIFICATE, {}, {}, nullptr};
            std::string path;
            words >> object.id >> path;
            object.value = ReadFile(path);
            slot.objects.push_back(object);
        } else if (word == "private") {
            Object object{CKO_PRIVATE_KEY, {}, {}, nullptr};
            std::string path, flag;
            words >> object.id >> path >> flag;
            object.key = ReadKey(path);
            object.decrypts = flag != "no-decrypt";
            slot.objects.push_back(object);
        }
    }
    return true;
}

// PKCS#11 text fields have a fixed width, are filled with blanks and have no terminating zero. The
// serial "0042" in its 16-byte field becomes four digits and twelve blanks; longer text is cut.
void Pad(CK_UTF8CHAR* field, size_t size, const std::string& text) {
    std::memset(field, ' ', size);
    std::memcpy(field, text.data(), std::min(size, text.size()));
}

// Handle 0 must be refused before the subtraction, which would wrap around. Handle 1 is
// sessions[0].
Session* Find(CK_SESSION_HANDLE handle) {
    return handle >= 1 && handle <= sessions.size() ? &sessions[handle - 1] : nullptr;
}

Object* FindObject(Session& session, CK_OBJECT_HANDLE handle) {
    auto& objects = slots[session.slot].objects;
    return handle >= 1 && handle <= objects.size() ? &objects[handle - 1] : nullptr;
}

// The bytes are big-endian without leading zeros, 256 of them for a 2048-bit key.
// EVP_PKEY_get_bn_param allocates the number because n starts as null, so it has to be freed here.
std::string Modulus(EVP_PKEY* key) {
    BIGNUM* n = nullptr;
    EVP_PKEY_get_bn_param(key, "n", &n);
    std::string bytes(static_cast<size_t>(BN_num_bytes(n)), '\0');
    BN_bn2bin(n, reinterpret_cast<unsigned char*>(bytes.data()));
    BN_free(n);
    return bytes;
}

// An attribute type without a case here matches no object, so a search template that names one
// finds nothing.
bool Matches(const Object& object, const CK_ATTRIBUTE& a) {
    const std::string wanted(static_cast<const char*>(a.pValue), a.ulValueLen);
    switch (a.type) {
    case CKA_CLASS:
        return a.ulValueLen == sizeof(CK_OBJECT_CLASS) && *static_cast<CK_OBJECT_CLASS*>(a.pValue) == object.klass;
    case CKA_KEY_TYPE:
        // Both kinds of key count as RSA keys; a certificate has no key type and so fails the
        // match.
        return object.klass != CKO_CERTIFICATE && *static_cast<CK_KEY_TYPE*>(a.pValue) == CKK_RSA;
    case CKA_ID:
        return wanted == object.id;
    default:
        return false;
    }
}

// The PKCS#11 size protocol for one attribute: a null pointer asks for the length, and a short
// buffer gets no data and an unavailable length. A value of 800 bytes with a buffer of 799 takes
// the second path.
CK_RV Answer(CK_ATTRIBUTE& a, const std::string& value) {
    if (a.pValue == nullptr) {
        a.ulValueLen = value.size();
        return CKR_OK;
    }
    if (a.ulValueLen < value.size()) {
        a.ulValueLen = CK_UNAVAILABLE_INFORMATION;
        return CKR_BUFFER_TOO_SMALL;
    }
    std::memcpy(a.pValue, value.data(), value.size());
    a.ulValueLen = value.size();
    return CKR_OK;
}

// Does the RSA private-key step for both C_Sign and C_Decrypt. A size query or a short buffer
// returns before the key is cleared, so the caller can repeat the call without a new init.
CK_RV KeyOperation(Session& s, bool sign, CK_BYTE* in, CK_ULONG inSize, CK_BYTE* out, CK_ULONG* outSize) {
    Object* object = FindObject(s, s.key);
    // KeyInit stores the handle unchecked, so this is where a wrong handle, or one of a public key
    // or certificate, is found out.
    if (!object || !object->key)
        return CKR_OPERATION_NOT_INITIALIZED;
    // Comes before the size query, so a no-decrypt key refuses even a call with a null output
    // buffer.
    if (!sign && !object->decrypts)
        return CKR_KEY_FUNCTION_NOT_PERMITTED;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new(object->key.get(), nullptr),
                                                                       EVP_PKEY_CTX_free);
    // The modulus length, which is an upper bound: a 2048-bit key asks for 256 bytes even when the
    // decrypted text is 32 bytes long.
    size_t size = static_cast<size_t>(EVP_PKEY_get_size(object->key.get()));
    if (out == nullptr) {
        *outSize = size;
        return CKR_OK;
    }
    if (*outSize < size) {
        *outSize = size;
        return CKR_BUFFER_TOO_SMALL;
    }
    // OpenSSL reads size as the room in the buffer and replaces it with the length produced.
    size = *outSize;
    // No digest is set on the context, so the input is padded as it stands. For a signature the
    // caller must therefore pass a finished DigestInfo, as CKM_RSA_PKCS requires.
    const int ok = sign ? (EVP_PKEY_sign_init(context.get()) == 1 &&
                           EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) == 1 &&
                           EVP_PKEY_sign(context.get(), out, &size, in, inSize) == 1)
                        : (EVP_PKEY_decrypt_init(context.get()) == 1 &&
                           EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) == 1 &&
                           EVP_PKEY_decrypt(context.get(), out, &size, in, inSize) == 1);
    // Reached after failure as well as success, so the next operation needs its own init call.
    s.key = 0;
    *outSize = size;
    return ok ? CKR_OK : CKR_FUNCTION_FAILED;
}

// ---- the functions

CK_RV Initialize(void*) {
    Log("C_Initialize");
    if (initialised)
        return CKR_CRYPTOKI_ALREADY_INITIALIZED;
    // On failure initialised stays false, and a later C_Initialize can try again.
    if (!ReadScript())
        return CKR_GENERAL_ERROR;
    sessions.clear();
    initialised = true;
    return CKR_OK;
}

CK_RV Finalize(void*) {
    Log("C_Finalize");
    initialised = false;
    sessions.clear();
    return CKR_OK;
}

CK_RV GetSlotList(CK_BBOOL, CK_SLOT_ID* list, CK_ULONG* count) {
    if (!initialised)
        return CKR_CRYPTOKI_NOT_INITIALIZED;
    if (list != nullptr) {
        if (*count < slots.size())
            return CKR_BUFFER_TOO_SMALL;
        // Slot IDs are the indexes that GetSlotInfo, GetTokenInfo and OpenSession check against
        // slots.size().
        for (size_t i = 0; i < slots.size(); ++i)
            list[i] = i;
    }
    *count = slots.size();
    return CKR_OK;
}

CK_RV GetSlotInfo(CK_SLOT_ID slot, CK_SLOT_INFO* info) {
    if (slot >= slots.size())
        return CKR_SLOT_ID_INVALID;
    std::memset(info, 0, sizeof *info);
    Pad(info->slotDescription, sizeof info->slotDescription, slots[slot].description);
    Pad(info->manufacturerID, sizeof info->manufacturerID, "ZvrWin tests");
    info->flags = CKF_TOKEN_PRESENT | CKF_HW_SLOT;
    return CKR_OK;
}

CK_RV GetTokenInfo(CK_SLOT_ID slot, CK_TOKEN_INFO* info) {
    if (slot >= slots.size())
        return CKR_SLOT_ID_INVALID;
    std::memset(info, 0, sizeof *info);
    Pad(info->label, sizeof info->label, "Citizen card");
    Pad(info->model, sizeof info->model, "Vexos");
    Pad(info->serialNumber, sizeof info->serialNumber, slots[slot].serial);
    return CKR_OK;
}

CK_RV OpenSession(CK_SLOT_ID slot, CK_FLAGS, void*, CK_NOTIFY, CK_SESSION_HANDLE* handle) {
    Log("C_OpenSession");
    if (slot >= slots.size())
        return CKR_SLOT_ID_INVALID;
    if (slots[slot].refusesSession)
        return CKR_DEVICE_ERROR;
    Session session;
    session.slot = slot;
    // Imitates a login left over from before: C_Login on this session is refused until C_Logout
    // has been called.
    session.loggedIn = slots[slot].alreadyLoggedIn;
    sessions.push_back(session);
    *handle = sessions.size();
    return CKR_OK;
}

CK_RV CloseSession(CK_SESSION_HANDLE handle) {
    Log("C_CloseSession");
    // The entry stays in the vector, because erasing it would shift the handles of later sessions.
    return Find(handle) ? CKR_OK : CKR_SESSION_HANDLE_INVALID;
}

CK_RV GetSessionInfo(CK_SESSION_HANDLE handle, CK_SESSION_INFO* info) {
    Session* s = Find(handle);
    if (!s)
        return CKR_SESSION_HANDLE_INVALID;
    std::memset(info, 0, sizeof *info);
    info->slotID = s->slot;
    // The way the status word reaches the caller: after a wrong PIN on a slot scripted with 63C2
    // this reads 0x63C2.
    info->ulDeviceError = s->deviceError;
    return CKR_OK;
}

CK_RV Login(CK_SESSION_HANDLE handle, CK_USER_TYPE, CK_UTF8CHAR* pin, CK_ULONG size) {
    Log("C_Login");
    Session* s = Find(handle);
    if (!s)
        return CKR_SESSION_HANDLE_INVALID;
    // Comes before the PIN comparison, so a session already logged in gives this answer for a
    // wrong PIN too.
    if (s->loggedIn)
        return CKR_USER_ALREADY_LOGGED_IN;
    if (std::string(reinterpret_cast<char*>(pin), size) != slots[s->slot].pin) {
        s->deviceError = slots[s->slot].wrongPinStatus;
        return CKR_PIN_INCORRECT;
    }
    // Replaces the status that an earlier wrong PIN left in the session.
    s->deviceError = 0x9000;
    s->loggedIn = true;
    return CKR_OK;
}

CK_RV Logout(CK_SESSION_HANDLE handle) {
    Log("C_Logout");
    Session* s = Find(handle);
    if (!s)
        return CKR_SESSION_HANDLE_INVALID;
    if (!s->loggedIn)
        return CKR_USER_NOT_LOGGED_IN;
    s->loggedIn = false;
    // Without this, sessions opened later on the slot would start logged in again.
    slots[s->slot].alreadyLoggedIn = false;
    return CKR_OK;
}

CK_RV SetPIN(CK_SESSION_HANDLE handle, CK_UTF8CHAR* oldPin, CK_ULONG oldSize, CK_UTF8CHAR* newPin, CK_ULONG newSize) {
    Session* s = Find(handle);
    if (!s)
        return CKR_SESSION_HANDLE_INVALID;
    if (std::string(reinterpret_cast<char*>(oldPin), oldSize) != slots[s->slot].pin) {
        s->deviceError = slots[s->slot].wrongPinStatus;
        return CKR_PIN_INCORRECT;
    }
    slots[s->slot].pin.assign(reinterpret_cast<char*>(newPin), newSize);
    return CKR_OK;
}

// Runs the whole search at once and stores the handles for FindObjects. An empty template selects
// all visible objects; otherwise an object must match each attribute in it.
CK_RV FindObjectsInit(CK_SESSION_HANDLE handle, CK_ATTRIBUTE* templ, CK_ULONG count) {
    Session* s = Find(handle);
    if (!s)
        return CKR_SESSION_HANDLE_INVALID;
    s->found.clear();
    s->next = 0;
    const auto& objects = slots[s->slot].objects;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Private keys stay hidden until the session is logged in, so a caller must log in before
        // it looks for one.
        bool all = !(objects[i].klass == CKO_PRIVATE_KEY && !s->loggedIn);
        for (CK_ULONG a = 0; a < count && all; ++a)
            all = Matches(objects[i], templ[a]);
        if (all)
            s->found.push_back(i + 1);
    }
    return CKR_OK;
}

CK_RV FindObjects(CK_SESSION_HANDLE handle, CK_OBJECT_HANDLE* objects, CK_ULONG max, CK_ULONG* count) {
    Session* s = Find(handle);
    if (!s)
        return CKR_SESSION_HANDLE_INVALID;
    *count = 0;
    // The cursor carries on between calls: three hits read with max 2 come as 2, then 1, then 0,
    // and the zero tells the caller to stop.
    while (*count < max && s->next < s->found.size())
        objects[(*count)++] = s->found[s->next++];
    return CKR_OK;
}

CK_RV FindObjectsFinal(CK_SESSION_HANDLE handle) { return Find(handle) ? CKR_OK : CKR_SESSION_HANDLE_INVALID; }

CK_RV GetAttributeValue(CK_SESSION_HANDLE handle, CK_OBJECT_HANDLE objectHandle, CK_ATTRIBUTE* templ, CK_ULONG count) {
    Session* s = Find(handle);
    Object* object = s ? FindObject(*s, objectHandle) : nullptr;
    if (!object)
        return CKR_OBJECT_HANDLE_INVALID;
    CK_RV rv = CKR_OK;
    // A failing attribute doesn't stop the loop, so the others are still filled in; the last
    // failure becomes the result.
    for (CK_ULONG i = 0; i < count; ++i) {
        CK_ATTRIBUTE& a = templ[i];
        CK_RV one = CKR_OK;
        if (a.type == CKA_ID)
            one = Answer(a, object->id);
        else if (a.type == CKA_VALUE && object->klass == CKO_CERTIFICATE)
            one = Answer(a, object->value);
        else if (a.type == CKA_MODULUS && object->key)
            one = Answer(a, Modulus(object->key.get()));
        else {
            a.ulValueLen = CK_UNAVAILABLE_INFORMATION;
            one = CKR_ATTRIBUTE_TYPE_INVALID;
        }
        if (one != CKR_OK)
            rv = one;
    }
    return rv;
}

CK_RV KeyInit(CK_SESSION_HANDLE handle, CK_MECHANISM* mechanism, CK_OBJECT_HANDLE key) {
    Session* s = Find(handle);
    if (!s || !s->loggedIn)
        return CKR_USER_NOT_LOGGED_IN;
    if (mechanism->mechanism != CKM_RSA_PKCS)
        return CKR_MECHANISM_INVALID;
    s->key = key;
    return CKR_OK;
}

CK_RV SignInit(CK_SESSION_HANDLE handle, CK_MECHANISM* mechanism, CK_OBJECT_HANDLE key) {
    // Logs the object handle, so that a test can tell which key was picked.
    Log("C_SignInit " + std::to_string(key));
    return KeyInit(handle, mechanism, key);
}

CK_RV Sign(CK_SESSION_HANDLE handle, CK_BYTE* data, CK_ULONG size, CK_BYTE* out, CK_ULONG* outSize) {
    Session* s = Find(handle);
    return s ? KeyOperation(*s, true, data, size, out, outSize) : CKR_SESSION_HANDLE_INVALID;
}

CK_RV DecryptInit(CK_SESSION_HANDLE handle, CK_MECHANISM* mechanism, CK_OBJECT_HANDLE key) {
    Log("C_DecryptInit " + std::to_string(key));
    return KeyInit(handle, mechanism, key);
}

CK_RV Decrypt(CK_SESSION_HANDLE handle, CK_BYTE* data, CK_ULONG size, CK_BYTE* out, CK_ULONG* outSize) {
    Session* s = Find(handle);
    return s ? KeyOperation(*s, false, data, size, out, outSize) : CKR_SESSION_HANDLE_INVALID;
}

// The empty braces leave the entries not assigned below null, so a caller that needs another
// PKCS#11 function must get an entry here first.
CK_FUNCTION_LIST functions = [] {
    CK_FUNCTION_LIST list{};
    list.version = {2, 20};
    list.C_Initialize = Initialize;
    list.C_Finalize = Finalize;
    list.C_GetSlotList = GetSlotList;
    list.C_GetSlotInfo = GetSlotInfo;
    list.C_GetTokenInfo = GetTokenInfo;
    list.C_OpenSession = OpenSession;
    list.C_CloseSession = CloseSession;
    list.C_GetSessionInfo = GetSessionInfo;
    list.C_Login = Login;
    list.C_Logout = Logout;
    list.C_SetPIN = SetPIN;
    list.C_FindObjectsInit = FindObjectsInit;
    list.C_FindObjects = FindObjects;
    list.C_FindObjectsFinal = FindObjectsFinal;
    list.C_GetAttributeValue = GetAttributeValue;
    list.C_SignInit = SignInit;
    list.C_Sign = Sign;
    list.C_DecryptInit = DecryptInit;
    list.C_Decrypt = Decrypt;
    return list;
}();

} // namespace

// The one function callers look up by name, hence the C linkage and default visibility; the rest
// has internal linkage and is reached through the table. The table belongs to the module and is
// gone once the library is unloaded.
extern "C" __attribute__((visibility("default"))) CK_RV C_GetFunctionList(CK_FUNCTION_LIST** list) {
    *list = &functions;
    return CKR_OK;
}
