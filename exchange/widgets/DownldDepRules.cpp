/*
 * Holds the decisions behind the dependants' download dialogs, apart from any widget: which method
 * a choice means, which module probes an issuer, what follows a failed probe, and which persons
 * and report files exist. An issuer index picks its module by range, and AfterDepProbe moves the
 * index between ranges to switch modules for the next probe. The person queries walk the shared
 * record set dm.mpAllDepnts and move its current record without putting it back, so callers must
 * not rely on its position.
 */
#include "exchange/widgets/DownldDepRules.h"

#include "helpers/Cp950.h"
#include "helpers/IdentityChecks.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLib.h"
#include "identity/CertIssuers.h"
#include "printing/ReportCopies.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/PersonNameCodes.h"
#include "returndata/ZVRDataModule.h"

#include <cstdio>
#include <filesystem>

namespace {

std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }

std::string FieldAt(TMemoryParsing& set, int n, const char* field) {
    // This moves the set's current record, so a loop over FieldAt leaves the set wherever it
    // stopped.
    set.MoveTo(n);
    return Trimmed(set.GetFieldAsString(field));
}

// Reads the current record, so the set must already stand on the wanted person.
TDepPerson PersonAt(TdmZVRMain& dm, TMemoryParsing& persons) {
    TDepPerson person;
    person.idn = Trimmed(persons.GetFieldAsString("IDN"));
    person.name = Trimmed(persons.GetFieldAsString("NM"));
    person.certTp = Trimmed(persons.GetFieldAsString("DL_CERTTP"));
    // The shown text is built in UTF-16, with the name taken through its name code, while idn and
    // name keep the field's CP950 bytes.
    person.shown = Cp950ToUtf16(person.idn) + u" " +
                   PersonDisplayName(dm, person.idn, persons.GetFieldAsString("NMCODE"), person.name);
    return person;
}

template <class Keep> std::vector<TDepPerson> Persons(TdmZVRMain& dm, Keep keep) {
    std::vector<TDepPerson> persons;
    TMemoryParsing& all = dm.mpAllDepnts;
    for (int n = 0; n < all.GetRecordCount(); ++n) {
        all.MoveTo(n);
        // The filter looks at the current record of the set and must not move it, because PersonAt
        // reads the same record next.
        if (keep(all))
            persons.push_back(PersonAt(dm, all));
    }
    return persons;
}

// Whether the folder holds a file named `stem` + "." + any extension, or
// with `anyTail` any name that begins with `stem` and has an extension.
bool FileWithStemExists(const std::string& stem, bool anyTail) {
    // With the error code, a folder that cannot be opened gives an empty walk, and so false,
    // instead of an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(PrnDataDir, error)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, stem.size(), stem) != 0)
            continue;
        const std::string rest = name.substr(stem.size());
        // For the stem "X", "X.pdf" matches in both modes and "X1.pdf" only with anyTail. A bare
        // "X." does not count in the exact mode.
        if (anyTail ? rest.find('.') != std::string::npos : rest.size() > 1 && rest[0] == '.')
            return true;
    }
    return false;
}

std::string WithoutExtension(const std::string& name) {
    // Only the last dot counts, so "a.b.pdf" gives "a.b".
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

// Moves the step of the given method forward and leaves the other methods where they are, so each
// keeps its progress when the user switches. The card goes from 0 straight to 2, the certificate
// one step at a time up to 2, and the health card and query code stop at 1.
void AdvanceDepStep(TDepSteps& steps, int method) {
    switch (method) {
    case dmCitizenCard:
        if (steps.card == 0)
            steps.card = 2;
        break;
    case dmFinancialCert:
        if (steps.cert < 2)
            ++steps.cert;
        break;
    case dmHealthCard:
        if (steps.health == 0)
            steps.health = 1;
        break;
    case dmQueryCode:
        if (steps.query == 0)
            steps.query = 1;
        break;
    default: break;
    }
}

int DepStepOf(const TDepSteps& steps, int method) {
    switch (method) {
    case dmCitizenCard: return steps.card;
    case dmFinancialCert: return steps.cert;
    case dmHealthCard: return steps.health;
    case dmQueryCode: return steps.query;
    default: return 0;
    }
}

std::string TDepChosenIDs::Of(int method) const {
    switch (method) {
    case dmCitizenCard: return card;
    case dmFinancialCert: return cert;
    case dmHealthCard: return health;
    case dmQueryCode: return query;
    default: return {};
    }
}

// The two arguments are positions in separate lists, and the first matching test wins. Download 2
// with no import choice (-1) gives dmQueryCode, but together with import 3 it gives dmSavedFile.
// No match gives dmChoosing.
int DepMethodOfChoice(int downloadItem, int importItem) {
    if (downloadItem == 0 || importItem == 0)
        return dmCitizenCard;
    if (downloadItem == 1 || importItem == 1)
        return dmFinancialCert;
    if (importItem == 2)
        return dmTaxOfficeFile;
    if (importItem == 3)
        return dmSavedFile;
    if (downloadItem == 2)
        return dmQueryCode;
    if (downloadItem == 3 || importItem == 4)
        return dmHealthCard;
    return dmChoosing;
}

int DepIssuerIndexOf(int ca1Position, int ca2Position, int ca3Position) {
    // Position -1, a list without a selection, and an issuer that is not found both end as -1, so
    // 0 is never given as an index.
    auto indexOf = [](int combo, int position) {
        const int index = position > 0 ? CertIssuerIndexOf(combo, position) : 0;
        return index > 0 ? index : -1;
    };
    // The lists are tried in order and the first one off its prompt decides, which is why
    // ClearOtherIssuers resets the rest.
    if (ca1Position != 0)
        return indexOf(1, ca1Position);
    if (ca2Position != 0)
        return indexOf(2, ca2Position);
    // The third list knows only its first issuer, index 17.
    return ca3Position == 1 ? 17 : -1;
}

TDepProbeModule DepProbeModuleOf(int index) {
    // Up to 50 is the certificate authority, 51 to 100 the P7 client, and above that ETax. An
    // index of -1 also falls into the first range.
    if (index <= 50)
        return TDepProbeModule::CertAuthority;
    if (index <= 100)
        return TDepProbeModule::P7Client;
    return TDepProbeModule::ETax;
}

std::string DepIssuerCodeOf(int index, const std::string& previous) {
    if (index <= 0)
        return {};
    const std::string code = CertIssuerCodeOf(index);
    return code.empty() ? previous : code;
}

// Success keeps the index. On failure the outcome may name a new index to probe, a message to
// show, both, or neither.
TDepProbeOutcome AfterDepProbe(int index, uint32_t result, bool reDownload) {
    TDepProbeOutcome outcome;
    outcome.index = index;
    if (result == 0) {
        outcome.found = true;
        return outcome;
    }
    switch (DepProbeModuleOf(index)) {
    case TDepProbeModule::CertAuthority: {
        struct TMove {
            uint32_t result;
            int from, to;
        };
        // Each move needs both the result and the index: 3017 moves index 10 to 101, but at index
        // 12 it shows the authority's text. Only a re-download also shows the ETax text on a move.
        static constexpr TMove moves[] = {{3017, 10, 101}, {3021, 34, 106}, {3022, 16, 103}};
        for (const TMove& move : moves)
            if (result == move.result && index == move.from) {
                outcome.index = move.to;
                outcome.message = reDownload ? TDepProbeOutcome::ETaxText : TDepProbeOutcome::None;
                return outcome;
            }
        // This result moves any certificate authority index to 51, the start of the P7 range,
        // without a message.
        if (result == 3016) {
            outcome.index = 51;
            return outcome;
        }
        outcome.message = TDepProbeOutcome::CertAuthorityText;
        return outcome;
    }
    // A failed P7 probe has no further fall-back: the index stays and no text is named.
    case TDepProbeModule::P7Client: return outcome;
    case TDepProbeModule::ETax: {
        char hex[16];
        // The result is compared as eight upper-case hex digits. This one code sends an ETax index
        // back to its certificate authority index, such as 101 to 10; any other code shows the
        // ETax text.
        std::snprintf(hex, sizeof hex, "0x%08X", result);
        if (std::string(hex) != "0xE0000005") {
            outcome.message = TDepProbeOutcome::ETaxText;
            return outcome;
        }
        switch (index) {
        case 101: outcome.index = 10; break;
        case 102: outcome.index = 12; break;
        case 103: outcome.index = 16; break;
        case 106: outcome.index = 34; break;
        default: break;
        }
        return outcome;
    }
    }
    return outcome;
}

// Gives the first failure in the order of the checks, or an empty text when the entry can be kept.
// Some results are message names and others the text itself; CheckQueryCodeEntry hands both to
// ShowMsgError.
std::string QueryCodeEntryError(const TQueryCodeEntry& entry) {
    if (!entry.personChosen)
        return "請選擇配偶或扶養親屬!";
    if (Trimmed(entry.householdNo).empty())
        return "Error_Startup_Houhld";
    if (entry.yearType < 0)
        return "Hint_Startup_INQ_YRTypeNotEmpty";
    const std::string birth = Trimmed(entry.birth);
    if (birth.empty())
        return "Hint_Startup_INQ_BdayNotEmpty";
    // The date is checked without the "-" of a birth before the Republic, which DepQueryBirthOf
    // adds only afterwards.
    if (!IsValidROCDate(birth))
        return "Hint_Startup_INQ_BdayFormatErr";
    if (Trimmed(entry.code1).empty() || Trimmed(entry.code2).empty())
        return "Hint_Startup_INQCode_NotEmpty";
    return {};
}

std::string DepQueryBirthOf(bool beforeRepublic, const std::string& birth) {
    return beforeRepublic ? "-" + birth : birth;
}

THouseholdField DepHouseholdFieldOf(std::string_view idn, const char* householdCaption) {
    // An ID in ARC format changes both the caption and the length, to 15 characters; others keep
    // the dialog's own caption and 8.
    if (IsARCFormat(idn))
        return {"護照號碼/居留證號/許可證號：", 15};
    return {householdCaption, 8};
}

std::string TaxOfficeFileOwner(std::string_view bytes) {
    // Only the first line is looked at. Without a line break, end is npos and substr takes the
    // whole text.
    const size_t end = bytes.find_first_of("\r\n");
    const std::string_view line = bytes.substr(0, end);
    // The owner's ID starts at offset 68 and is up to 10 bytes long. A line of 68 bytes or fewer
    // has none; one of 70 bytes gives its last two.
    if (line.size() <= 68)
        return {};
    return Trimmed(line.substr(68, 10));
}

bool RelabelTaxOfficeFile(std::string& bytes) {
    // Offsets 5 to 7 must exist. A shorter text is left unchanged and refused; otherwise three
    // bytes replace three and the length stays the same.
    if (bytes.size() < 8)
        return false;
    bytes.replace(5, 3, "087");
    return true;
}

std::string DepResultText(int incomes, int deductions, bool deductionsTaken) {
    if (deductionsTaken)
        return "下載完成，共" + std::to_string(incomes) + "筆所得資料及" + std::to_string(deductions) +
               "筆扣除額資料，請見[所得資料][標準或列舉扣除]及[扣除額]頁";
    return "下載完成，共" + std::to_string(incomes) + "筆所得資料資料，請見[所得資料]頁";
}

std::string TaxpayerIDN(TdmZVRMain& dm) { return TrimmedField(dm.mpBasic, "IDN"); }

std::vector<TDepPerson> DepPersonsButTaxpayer(TdmZVRMain& dm) {
    // The taxpayer is recognised by ID here, whereas DepCardPersons goes by the TITLE "A" and also
    // drops IDs that are not acceptable.
    const std::string taxpayer = TaxpayerIDN(dm);
    return Persons(dm, [&](TMemoryParsing& all) { return Trimmed(all.GetFieldAsString("IDN")) != taxpayer; });
}

std::vector<TDepPerson> DepCardPersons(TdmZVRMain& dm) {
    return Persons(dm, [](TMemoryParsing& all) {
        return Trimmed(all.GetFieldAsString("TITLE")) != "A" &&
               IsAcceptablePersonIDN(Trimmed(all.GetFieldAsString("IDN")));
    });
}

std::vector<TDepPerson> DownloadedPersons(TdmZVRMain& dm) {
    // A filled DL_CERTTP marks a person as downloaded, the same test that AnyPersonDownloaded
    // makes.
    return Persons(dm, [](TMemoryParsing& all) { return !Trimmed(all.GetFieldAsString("DL_CERTTP")).empty(); });
}

bool IsHouseholdPerson(TdmZVRMain& dm, std::string_view idn) {
    const std::string wanted = Trimmed(idn);
    // An empty ID would otherwise match a record whose ID is still blank.
    if (wanted.empty())
        return false;
    TMemoryParsing& all = dm.mpAllDepnts;
    for (int n = 0; n < all.GetRecordCount(); ++n)
        if (FieldAt(all, n, "IDN") == wanted)
            return true;
    return false;
}

bool AnyPersonDownloaded(TdmZVRMain& dm) {
    TMemoryParsing& all = dm.mpAllDepnts;
    for (int n = 0; n < all.GetRecordCount(); ++n)
        if (!FieldAt(all, n, "DL_CERTTP").empty())
            return true;
    return false;
}

// Maps the stored certificate kind back to a download method. An unknown or empty kind keeps the
// current method.
int DepMethodOfCertTp(std::string_view certTp, int current) {
    const std::string kind = Trimmed(certTp);
    if (kind == "A")
        return dmHealthCard;
    if (kind == "3" || kind == "4" || kind == "7")
        return dmFinancialCert;
    if (kind == "2")
        return dmCitizenCard;
    if (kind == "8")
        return dmQueryCode;
    return current;
}

std::string ReportListKind(int listKind) {
    switch (listKind) {
    case 0: return "RptD";
    case 1: return "Rpt2D";
    default: return {};
    }
}

std::string ReportListFileName(TdmZVRMain& dm, std::string_view kind, std::string_view personIDN) {
    // The kind goes in as "-RptD" or "-Rpt2D". Only the file name is kept, since
    // FileWithStemExists searches PrnDataDir itself.
    return std::filesystem::path(ReportCopyFileName(dm, "-" + std::string(kind), Trimmed(personIDN)))
        .filename()
        .string();
}

bool ReportListExists(TdmZVRMain& dm, std::string_view kind, std::string_view personIDN) {
    // The extension is cut off so that a report saved in another format is found too, but the rest
    // of the name must match exactly.
    return FileWithStemExists(WithoutExtension(ReportListFileName(dm, kind, personIDN)), false);
}

bool AnyReportListOfKind(TdmZVRMain& dm, std::string_view kind) {
    // Without a taxpayer ID there is no name to look for, so the answer is false.
    if (TaxpayerIDN(dm).empty())
        return false;
    // With no person given the stem stops before the person's part, and anyTail then accepts
    // whatever follows it.
    return FileWithStemExists(WithoutExtension(ReportListFileName(dm, kind, {})), true);
}
