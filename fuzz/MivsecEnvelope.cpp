// The envelopes and Base64 texts the stand-in of the signing library reads:
// any bytes are opened or refused with one of the library's codes, outputs
// are set only on success and go back through QornFreeMem; a content sealed
// for the identity opens to itself. The first byte chooses the reader.
#include "fuzz/FuzzSupport.h"
#include "helpers/FileIO.h"
#include "platform/components/Mivsec.h"
#include "tools/taxserver/TestCertificates.h"

#include <cstring>

extern "C" {
int32_t QornGCAInitLib(const char*);
int32_t QornFreeMem(void*);
int32_t QornGCASealData(const char*, const uint8_t*, MivsecBuffer*, const uint8_t*, const uint8_t*, int32_t,
                        MivsecBuffer*);
int32_t QornGCAUnsealData(const char*, const uint8_t*, MivsecBuffer*, const uint8_t*, int32_t, MivsecBuffer*,
                          MivsecBuffer*, MivsecBuffer*);
int32_t QornBase64Decode(const uint8_t*, int32_t, MivsecBuffer*);
}

namespace {

struct Identity {
    // The password "pw" given here protects the key, so the seal and unseal calls below must pass
    // the same one.
    Identity() {
        TTestCertificates ca = MakeTestCertificates(FuzzFolder().Path("ca"));
        TSigningIdentity id = IssueSigningIdentity(ca, FuzzFolder().Path("id"), "own", "A123456789", "pw");
        cert = ReadFileBytes(id.certificateDer.string());
        key = ReadFileBytes(id.keyPkcs8.string());
        QornGCAInitLib("");
    }
    std::string cert, key;
};

const uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

// Only for buffers the library filled. Clearing the buffer afterwards makes a second call
// harmless, and a null one is skipped.
void Release(MivsecBuffer& buffer) {
    if (buffer.data)
        QornFreeMem(buffer.data);
    buffer = {nullptr, 0};
}

// Opens the envelope; the content when it opened.
std::optional<std::string> Unseal(const Identity& id, std::string_view sealed) {
    // The library takes the key through a writable pointer, so each call gets its own copy and the
    // identity shared by all runs stays as it was.
    std::string keyCopy = id.key;
    MivsecBuffer pvk{reinterpret_cast<uint8_t*>(keyCopy.data()), static_cast<int32_t>(keyCopy.size())};
    MivsecBuffer content{}, sender{}, signature{};
    int32_t code = QornGCAUnsealData("pw", Bytes(id.cert), &pvk, reinterpret_cast<const uint8_t*>(sealed.data()),
                                     static_cast<int32_t>(sealed.size()), &content, &sender, &signature);
    // Accepted are 0, -14 and -6 to -1; a code such as -7 or 1 ends the run.
    FUZZ_CHECK(code == 0 || code == -14 || (code >= -6 && code <= -1));
    std::optional<std::string> result;
    if (code == 0) {
        // The content may have length 0, but its pointer must be set; the sender must not be
        // empty.
        FUZZ_CHECK(content.data && sender.data && signature.data && sender.length > 0);
        result.emplace(reinterpret_cast<const char*>(content.data), static_cast<size_t>(content.length));
    } else {
        // The three buffers start out null, so a refusal must leave them so, and the releases
        // below then do nothing.
        FUZZ_CHECK(!content.data && !sender.data && !signature.data);
    }
    Release(content);
    Release(sender);
    Release(signature);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Identity id;
    FuzzInput input(data, size);
    const uint8_t choice = input.Byte();
    const std::string rest(input.Rest());
    // An empty input gives choice 0 and so an empty envelope; a first byte of 7 gives 1, the
    // Base64 reader.
    switch (choice % 3) {
    case 0:
        Unseal(id, rest);
        break;
    case 1: {
        // This buffer belongs to the caller and never goes to Release. The spare byte keeps it
        // from being empty when the text is, while the length passed on stays that of the text.
        std::string out(rest.size() + 1, '\0');
        MivsecBuffer decoded{reinterpret_cast<uint8_t*>(out.data()), static_cast<int32_t>(rest.size())};
        int32_t code = QornBase64Decode(Bytes(rest), static_cast<int32_t>(rest.size()), &decoded);
        FUZZ_CHECK(code == 0 || code == -1 || code == -14);
        if (code == 0)
            FUZZ_CHECK(decoded.length >= 0 && decoded.length <= static_cast<int32_t>(rest.size()));
        break;
    }
    default: {
        if (rest.empty())
            break;
        std::string keyCopy = id.key;
        MivsecBuffer pvk{reinterpret_cast<uint8_t*>(keyCopy.data()), static_cast<int32_t>(keyCopy.size())};
        MivsecBuffer sealed{};
        // The same certificate stands in both places, so the identity's own key can open the
        // result.
        FUZZ_CHECK(QornGCASealData("pw", Bytes(id.cert), &pvk, Bytes(id.cert), Bytes(rest),
                                   static_cast<int32_t>(rest.size()), &sealed) == 0);
        // Copied out first, as Release gives the library's memory back.
        std::string envelope(reinterpret_cast<const char*>(sealed.data), static_cast<size_t>(sealed.length));
        Release(sealed);
        // A refused envelope gives an empty optional, which equals no string, so a refusal fails
        // here too.
        FUZZ_CHECK(Unseal(id, envelope) == rest);
    }
    }
    return 0;
}
