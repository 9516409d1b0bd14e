#include "printing/PersonNames.h"

#include "helpers/Cp950.h"
#include "helpers/Exception.h"
#include "helpers/TextEncodings.h"
#include "printing/QuickRep.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

namespace {

// The name code of the person; empty when nobody has the ID.
std::string NameCodeOf(TdmZVRMain& dm, std::string_view idn) {
    if (idn == FieldText(dm.mpBasic, "IDN"))
        return FieldText(dm.mpBasic, "NMCODE");
    if (idn == FieldText(dm.mpBasic, "SPOUS_IDN"))
        return FieldText(dm.mpBasic, "SPOUSCODE");
    TMemoryParsing& dependants = dm.mpAllDepnts;
    std::string code;
    if (dependants.GetRecordCount() == 0)
        return code;
    TKeepRecNo keep(dependants);
    for (int i = 0; i < dependants.GetRecordCount(); ++i) {
        dependants.MoveTo(i);
        if (FieldText(dependants, "IDN") == idn)
            code = FieldText(dependants, "NMCODE");
    }
    return code;
}

// The name a code holds; empty when the code is not whole six-character
// groups or a group does not decode, so that the plain name is drawn.
std::u16string DecodedNameCode(const std::string& code) {
    if (code.size() % 6 != 0)
        return {};
    try {
        return HexTextToWide(code);
    } catch (const Exception&) {
        return {};
    }
}

} // namespace

std::string PersonNameText(TdmZVRMain& dm, std::string_view idn, std::string_view fallback) {
    const std::u16string name = DecodedNameCode(NameCodeOf(dm, idn));
    if (name.empty())
        return Cp950ToUtf8(fallback);
    return QString::fromStdU16String(name).toStdString();
}

void DrawPersonName(TdmZVRMain& dm, std::string_view idn, std::string_view fallback, TQRImage& image,
                    const QFont& font) {
    image.Clear();
    const std::string name = PersonNameText(dm, idn, fallback);
    if (!name.empty())
        image.Canvas().DrawText({0, 0}, name, font);
}

void DrawPersonNameSized(TdmZVRMain& dm, std::string_view idn, std::string_view fallback, TQRImage& image,
                         QFont font, int pointSize) {
    font.setPointSize(pointSize);
    DrawPersonName(dm, idn, fallback, image, font);
}
