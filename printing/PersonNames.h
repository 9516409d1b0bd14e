#pragma once
// Person names on the printed forms. A name may hold characters outside
// CP950, so the return keeps each name also as a name code (one "0x" and
// four hex digits a UTF-16 unit) and the forms draw the decoded name as
// text into a picture item: the taxpayer's NMCODE and the spouse's
// SPOUSCODE of mpBasic, a dependant's NMCODE of mpAllDepnts.
#include <QFont>

#include <string>
#include <string_view>

class TdmZVRMain;
class TQRImage;

// The name of the person with the ID (UTF-8): the taxpayer when it is IDN
// of mpBasic, else the spouse when it is SPOUS_IDN, else the last
// dependant of mpAllDepnts with that IDN (IDs compared exactly); the
// fallback (CP950) when the name code is empty, is not whole six-character
// groups or does not decode, or nobody has the ID. The current record of
// mpAllDepnts is kept.
std::string PersonNameText(TdmZVRMain& dm, std::string_view idn, std::string_view fallback);

// Clears the picture and draws the name at its top left in the font.
void DrawPersonName(TdmZVRMain& dm, std::string_view idn, std::string_view fallback, TQRImage& image,
                    const QFont& font);
// The same in the font at the point size.
void DrawPersonNameSized(TdmZVRMain& dm, std::string_view idn, std::string_view fallback, TQRImage& image,
                         QFont font, int pointSize);
