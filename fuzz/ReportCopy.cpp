// Saved report copies (".Prx", also brought in by export bundles): any bytes
// under the password of the input open or raise EReportCopyError; what
// opens seals and opens back to itself.
#include "fuzz/FuzzSupport.h"
#include "helpers/CBCEncrypt.h"
#include "printing/ReportCopies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const bool requireOwner = input.Byte() & 1;
    const std::string password(input.Text(32));
    const std::string stored(input.Rest());
    std::string plain;
    try {
        plain = UnsealReportCopy(stored, password, requireOwner);
    } catch (const EReportCopyError&) {
        return 0;
    }
    FUZZ_CHECK(password.size() >= 8);
    if (!requireOwner)
        return 0;
    std::string sealed;
    try {
        sealed = SealReportCopy(plain, password, "Owner");
    } catch (const EStreamError&) {
        // The cipher takes 48 bytes or more; a deciphered body may be shorter.
        FUZZ_CHECK(plain.size() + OwnerTrailerSize < TCBCEncrypt::MinDataSize);
        return 0;
    }
    FUZZ_CHECK(UnsealReportCopy(sealed, password) == plain);
    return 0;
}
