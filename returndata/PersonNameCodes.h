#pragma once
// The exact names of the persons of a return: a name code (TaxpayerNameCode's
// form, "0x" and four hex digits a UTF-16 unit) decoded, falling back to the
// Big5 name; and which ID numbers a person list accepts.
#include <string>
#include <string_view>

class TdmZVRMain;

// A field of the basic record (mpBasic), trimmed; empty without one.
std::string BasicPersonField(TdmZVRMain& dm, const char* field);

// The text of a name code; empty when it is blank or damaged.
std::u16string DecodeNameCode(std::string_view code);
// The decoded name code, or the Big5 name (CP950) when there is none.
std::u16string CodeOrName(std::string_view code, std::string_view big5Name);

// A national ID, or a resident certificate that passes its check.
bool IsAcceptablePersonIDN(std::string_view idn);

// The exact name of a person: the taxpayer's or the spouse's name code of
// mpBasic for their IDs, else the person's own name code, else the Big5 name.
// A name code that is blank or cannot be decoded counts as absent.
std::u16string PersonDisplayName(TdmZVRMain& dm, std::string_view idn, std::string_view nameCode,
                                 std::string_view big5Name);
