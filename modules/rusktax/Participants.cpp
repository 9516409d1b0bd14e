/*
 * Finds an institution's row, builds from it the comma-separated name pattern for one ID number
 * and tests a certificate's names against that pattern. ParticipantRow or FirstParticipantRow
 * gives the row, RowPattern the pattern and MatchPattern the verdict. Pattern and certificate
 * names are both cut at commas and compared kind by kind, so the order of different kinds does not
 * matter. Pattern components marked I_ are held against the issuer, the others against the
 * subject.
 */
#include "modules/rusktax/Participants.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// The issuer parts begin with a comma because RowPattern appends them directly to the subject
// part.
constexpr const char* IssuerA = ",I_CN=RUSK Financial User CA,I_OU=User CA,I_O=RUSK,I_C=TW";
constexpr const char* IssuerB = ",I_CN=Pelca Secure CA,I_OU=Certification Service Provider,I_O=Halvetra Inc.,I_C=TW";
// Values cuts the O value at its inner comma. The certificate's text is cut at the same place, so
// the parts before it still compare equal and the rest is ignored.
constexpr const char* IssuerC = ",I_OU=Public Certification Authority,I_O=Dalkon Co., Ltd.,I_C=TW";
constexpr const char* NoIssuer = "";
constexpr const char* Taxpkcs11 = "TAXPKCS11v3.dll";
constexpr const char* Etpkcs11 = "eTPKCS11.dll";

constexpr TCertKind Store = CertKindStore;
constexpr TCertKind Pfx = CertKindPfxFile;
constexpr TCertKind Token = CertKindToken;

// A row's index must be its position plus one, since ParticipantRow looks up Rows[index - 1]. Rows
// of one id code stand in the order to try them. With fewer rows than ParticipantCount this would
// still compile, but leave null id codes that FirstParticipantRow cannot compare.
constexpr TParticipantRow Rows[ParticipantCount] = {
    {1, "0B001", Store, 0, "", "CN=%s,OU=FXML,OU=0170000-ICBC", IssuerA},
    {2, "0B001", Token, 0, Taxpkcs11, "CN=%s,OU=FXML,OU=0170000-ICBC", IssuerA},
    {3, "0B002", Store, 0, "", "CN=%s,OU=FXML,OU=0500000-TBB", IssuerA},
    {4, "0B002", Token, 0, Etpkcs11, "CN=%s,OU=FXML,OU=0500000-TBB", IssuerA},
    {5, "0B005", Store, 0, "", "CN=%s,OU=FXML,OU=0060000-Taiwan Cooperative Bank", IssuerA},
    {6, "0B005", Store, 0, "", "CN=%s,OU=FXML,OU=0060000-Taiwan Cooperative Bank2", IssuerA},
    {7, "0B005", Token, 0, Taxpkcs11, "CN=%s,OU=FXML,OU=0060000-Taiwan Cooperative Bank", IssuerA},
    {8, "0B005", Token, 0, Taxpkcs11, "CN=%s,OU=FXML,OU=0060000-Taiwan Cooperative Bank2", IssuerA},
    {9, "0B012", Store, 0, "", "CN=%s,OU=FXML,OU=0070000-RA-FCBXML", IssuerA},
    {10, "0B012", Token, 0, Etpkcs11, "CN=%s,OU=FXML,OU=0070000-RA-FCBXML", IssuerA},
    {11, "0B013", Store, 0, "", "CN=%s,OU=FXML,OU=0050000-LBOT", IssuerA},
    {12, "0B013", Token, 0, Taxpkcs11, "CN=%s,OU=FXML,OU=0050000-LBOT", IssuerA},
    {13, "0B014", Store, 0, "", "CN=%s,OU=FXML,OU=0090000-RA-CHBPROD", IssuerA},
    {14, "0B014", Token, 0, Etpkcs11, "CN=%s,OU=FXML,OU=0090000-RA-CHBPROD", IssuerA},
    {15, "2C002", Pfx, 0, "", "CN=%s,OU=11456006-RA-NanShan", IssuerB},
    {16, "2D005", Pfx, 0, "", "CN=%s,OU=36552651-RA-OSC", IssuerB},
    {17, "0D007", Store, 0, "", "CN=%s,OU=RA-JIHSUNGROUP", IssuerB},
    {18, "0D008", Store, 0, "", "CN=TW%s,OU=RA-mlfutures01,OU=MasterLink", IssuerB},
    {19, "0D008", Pfx, 0, "", "CN=TW%s,OU=RA-mlfutures01,OU=MasterLink", IssuerB},
    {20, "0D009", Store, 0, "", "CN=TW%s,OU=YUANTA-CA,OU=YUANTA", IssuerB},
    {21, "0D009", Store, 3016, "", "CN=%s,OU=YUANTA,O=Pelone International Ltd.,C=TW", NoIssuer},
    {22, "0D009", Store, 3017, "", "CN=%s,OU=YUANTA,O=Public Certification Authority,C=TW", NoIssuer},
    {23, "2D010", Pfx, 0, "", "CN=%s,OU=RA-FubonECRA", IssuerB},
    {24, "0D011", Store, 0, "", "CN=%s,OU=RA-TheCapital,OU=The Capital Group", IssuerB},
    {25, "0D011", Store, 3022, "", "CN=%s,OU=RA-TheCapital", IssuerC},
    {26, "0D012", Store, 0, "", "CN=TW%s,OU=PSCNET", IssuerB},
    {27, "0D013", Store, 0, "", "CN=%s,OU=CONCORDS,OU=RA-CONCORDS", IssuerB},
    {28, "2D014", Pfx, 0, "", "CN=%s,OU=70781513-RA-ESUNSECEC01", IssuerB},
    {29, "2D015", Pfx, 0, "", "CN=TW%s,OU=WLS", IssuerB},
    {30, "2D016", Pfx, 0, "", "CN=%s,OU=RA-sinopac", IssuerB},
    {31, "0D017", Store, 0, "", "CN=%s,OU=horizon1,OU=RA-horizon1", IssuerB},
    {32, "0D018", Store, 0, "", "CN=%s,OU=Cathaysec,OU=RA-CathaysecRA", IssuerB},
    {33, "0D018", Store, 3021, "", "CN=%s,OU=Cathaysec,OU=RA-CathaysecRA", IssuerC},
    {34, "0D019", Store, 0, "", "CN=%s,OU=KGI", IssuerB},
    {35, "0D020", Store, 0, "", "CN=%s,OU=22959223-RA-FTSIRA,OU=RA-FTSIRA", IssuerB},
    {36, "2D021", Pfx, 0, "", "CN=%s,OU=28428390-RA-BTS", IssuerB},
    {37, "0D022", Store, 0, "", "CN=%s,OU=22955774-RA-ENTRUST", IssuerB},
    {38, "0D023", Store, 0, "", "CN=%s,OU=TCFHC-SEC", IssuerB},
};

std::string Upper(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search goes on behind the inserted text, so a replacement is not searched again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The values of the components (between commas) that begin with the prefix.
std::vector<std::string> Values(std::string_view text, std::string_view prefix) {
    // The prefix includes the equals sign, which keeps "O=" from taking "OU=" and "C=" from taking
    // "CN=". Values come out in text order, duplicates included.
    std::vector<std::string> values;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view component = text.substr(start, end - start);
        if (component.starts_with(prefix))
            values.emplace_back(component.substr(prefix.size()));
        start = end + 1;
    }
    return values;
}

std::string Joined(const std::vector<std::string>& values) {
    std::string text;
    for (const std::string& value : values)
        text += (text.empty() ? "" : ", ") + value;
    return text;
}

// The texts of the certificate view with every component after a comma
// directly behind it.
std::string Compacted(std::string text) {
    // Values tests the start of each component, so a blank left after the comma, as in ", OU=x",
    // would hide everything but the first one. Commas inside values keep their blank.
    for (const char* name : {"C=", "O=", "OU=", "CN=", "I_"})
        ReplaceAll(text, std::string(", ") + name, std::string(",") + name);
    return text;
}

// For kinds where the whole list must agree in number and order: a pattern with C=TW refuses a
// certificate with two C=TW. A pattern without the kind accepts anything.
bool JoinedEqual(std::string_view pattern, std::string_view patternPrefix, std::string_view cert,
                 std::string_view certPrefix) {
    const std::vector<std::string> wanted = Values(pattern, patternPrefix);
    return wanted.empty() || Joined(wanted) == Joined(Values(cert, certPrefix));
}

// The certificate may hold further values, in any order; only those of the pattern must be present
// in full.
bool EachEqualsOne(std::string_view pattern, std::string_view patternPrefix, std::string_view cert,
                   std::string_view certPrefix) {
    const std::vector<std::string> held = Values(cert, certPrefix);
    for (const std::string& value : Values(pattern, patternPrefix))
        if (std::find(held.begin(), held.end(), value) == held.end())
            return false;
    return true;
}

// Looser than EachEqualsOne: a pattern value may be just a part of the certificate's. Row 5's last
// OU is the start of row 6's, so row 5's pattern also accepts a certificate with row 6's OU, but
// not the other way round.
bool EachInsideOne(std::string_view pattern, std::string_view patternPrefix, std::string_view cert,
                   std::string_view certPrefix) {
    const std::vector<std::string> held = Values(cert, certPrefix);
    for (const std::string& value : Values(pattern, patternPrefix))
        if (std::none_of(held.begin(), held.end(),
                         [&](const std::string& h) { return h.find(value) != std::string::npos; }))
            return false;
    return true;
}

} // namespace

const TParticipantRow* ParticipantRow(int index) {
    return index >= 1 && index <= ParticipantCount ? &Rows[index - 1] : nullptr;
}

bool EqualsWithoutCase(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

// Gives the entry point into a group of rows: "0d009" yields row 20, and rows 21 and 22 follow it
// by index.
const TParticipantRow* FirstParticipantRow(std::string_view idCode) {
    for (const TParticipantRow& row : Rows)
        if (EqualsWithoutCase(row.idCode, idCode))
            return &row;
    return nullptr;
}

std::string RowPattern(const TParticipantRow& row, std::string_view idNumber) {
    std::string pattern = std::string(row.subjectPart) + row.issuerPart;
    const size_t at = pattern.find("%s");
    // Replaced by position, not by a printf call, so a percent sign in the ID number has no
    // effect. Row 18 with 12345678 begins "CN=TW12345678,OU=".
    if (at != std::string::npos)
        pattern.replace(at, 2, idNumber);
    return pattern;
}

TPatternResult MatchPattern(std::string_view pattern, const TCertView& cert) {
    // Says nothing about the certificate, so Pkcs11Token::ExamineSlot leaves its status as it was.
    if (pattern.empty() || cert.thumbprint.empty())
        return PatternUntested;
    const std::string subject = Compacted(cert.subjectText);
    const std::string issuer = Compacted(cert.issuerText);
    // The name test comes first and decides between 3013 and 3014. It ignores case and accepts a
    // longer CN: "12345678-01" contains "12345678". A subject without CN fails here.
    if (Upper(Joined(Values(subject, "CN="))).find(Upper(Joined(Values(pattern, "CN=")))) == std::string::npos)
        return PatternNoIdNumber;
    // These comparisons are case-sensitive, and a single miss gives 3014 whichever component it
    // was.
    const bool fits = JoinedEqual(pattern, "C=", subject, "C=") && EachEqualsOne(pattern, "O=", subject, "O=") &&
                      EachInsideOne(pattern, "OU=", subject, "OU=") &&
                      JoinedEqual(pattern, "I_CN=", issuer, "CN=") && JoinedEqual(pattern, "I_C=", issuer, "C=") &&
                      EachEqualsOne(pattern, "I_O=", issuer, "O=") && EachEqualsOne(pattern, "I_OU=", issuer, "OU=");
    return fits ? PatternFits : PatternOtherInstitution;
}
