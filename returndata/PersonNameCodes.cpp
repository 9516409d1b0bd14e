/*
 * Finds the name to show for a person of the return and tests ID numbers. PersonDisplayName
 * compares the ID with those in the basic record and prefers the name code held there; CodeOrName
 * then tries the code and Big5 name passed in.
 */
#include "returndata/PersonNameCodes.h"

#include "helpers/Cp950.h"
#include "helpers/Exception.h"
#include "helpers/IdentityChecks.h"
#include "helpers/TextEncodings.h"
#include "helpers/ZVRLib.h"
#include "returndata/ZVRDataModule.h"

namespace {

std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }

} // namespace

std::string BasicPersonField(TdmZVRMain& dm, const char* field) {
    TMemoryParsing& basic = dm.mpBasic;
    if (basic.GetRecordCount() == 0)
        return {};
    // A negative record number means no current record, so the first is taken; this moves mpBasic.
    if (basic.GetRecNo() < 0)
        basic.MoveTo(0);
    return Trimmed(basic.GetFieldAsString(field));
}

std::u16string DecodeNameCode(std::string_view code) {
    const std::string trimmed = Trimmed(code);
    if (trimmed.empty())
        return {};
    try {
        return HexTextToWide(trimmed);
    } catch (const Exception&) {
        // A damaged code ends as an empty text, which lets callers fall back to another name.
        return {};
    }
}

std::u16string CodeOrName(std::string_view code, std::string_view big5Name) {
    std::u16string shown = DecodeNameCode(code);
    return shown.empty() ? Cp950ToUtf16(Trimmed(big5Name)) : shown;
}

bool IsAcceptablePersonIDN(std::string_view idn) {
    return IsIDNFormat(idn) || (IsARCFormat(idn) && IsValidARC(idn));
}

std::u16string PersonDisplayName(TdmZVRMain& dm, std::string_view idn, std::string_view nameCode,
                                 std::string_view big5Name) {
    const std::string person = Trimmed(idn);
    // Without this test a person without an ID would match an empty SPOUS_IDN and could get the
    // spouse's name.
    if (!person.empty()) {
        std::u16string shown;
        if (person == BasicPersonField(dm, "IDN"))
            shown = DecodeNameCode(BasicPersonField(dm, "NMCODE"));
        else if (person == BasicPersonField(dm, "SPOUS_IDN"))
            shown = DecodeNameCode(BasicPersonField(dm, "SPOUSCODE"));
        if (!shown.empty())
            return shown;
    }
    return CodeOrName(nameCode, big5Name);
}
