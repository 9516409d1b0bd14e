#pragma once
// The participant table of the tax signing module: for each institution
// (id code) the rows to try in order, where each keeps its certificate and
// the distinguished-name pattern the certificate must fit; and the pattern
// test itself.
#include "modules/rusktax/CertView.h"

#include <string>
#include <string_view>

enum TCertKind : int { CertKindStore = 0, CertKindPfxFile = 2, CertKindToken = 11 };

struct TParticipantRow {
    int index;           // 1-38, its position
    const char* idCode;  // compared without case
    TCertKind kind;
    int rowError;        // reported when a valid fitting certificate is found; 0: none
    const char* tokenLibrary; // token rows: the PKCS#11 library's file name
    const char* subjectPart;  // holds the one "%s" for the ID number
    const char* issuerPart;
};

inline constexpr int ParticipantCount = 38;

// The row of the index (1-38); nullptr for any other.
const TParticipantRow* ParticipantRow(int index);
// The first row of the id code (without case), nullptr when none carries it.
const TParticipantRow* FirstParticipantRow(std::string_view idCode);
// The row's pattern with the ID number in place of "%s".
std::string RowPattern(const TParticipantRow& row, std::string_view idNumber);
bool EqualsWithoutCase(std::string_view a, std::string_view b);

// What the pattern test found.
enum TPatternResult : int {
    PatternUntested = -1,   // no certificate or no pattern: the caller's code stays
    PatternFits = 0,
    PatternNoIdNumber = 3013,
    PatternOtherInstitution = 3014,
};
TPatternResult MatchPattern(std::string_view pattern, const TCertView& cert);
