#pragma once
// The rules of the spouse and dependant download dialog and of the
// reference-list re-download dialog that need no window: the step of each
// identity method, the method a choice leads to, the issuer of the
// certificate lists, what follows a certificate probe, the checks of the
// query-code entry, the tax-office data file's owner and year label, the
// result text and the names of the saved reference lists.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TdmZVRMain;

// The identity and import methods (DepDownloadMethod).
enum TDepMethod : int {
    dmTaxOfficeFile = 1,
    dmCitizenCard = 2,
    dmFinancialCert = 3,
    dmChoosing = 4,
    dmSavedFile = 5,
    dmHealthCard = 7,
    dmQueryCode = 8,
};

// One step counter for each method that has steps.
struct TDepSteps {
    int card = 0;   // 0 person and card proof, 2 download
    int cert = 0;   // 0 issuer, 1 person and probe, 2 download
    int health = 0; // 0 person and card read, 1 download
    int query = 0;  // 0 entry, 1 download
};
// Card 0 -> 2; certificate 0 -> 1 -> 2; health card and query code 0 -> 1;
// other methods and last steps stay.
void AdvanceDepStep(TDepSteps& steps, int method);
// The step of a method; 0 for a method without steps.
int DepStepOf(const TDepSteps& steps, int method);

// The chosen person of each identity method, kept for the request.
struct TDepChosenIDs {
    std::string card, cert, health, query;
    // The ID of the method; empty for a method without a person.
    std::string Of(int method) const;
};

// The method of the choice screen (item -1: none of that group chosen).
// Download 0 / import 0 card, download 1 / import 1 certificate, import 2
// tax-office file, import 3 saved file, download 2 query code, download 3 /
// import 4 health card; nothing chosen stays choosing.
int DepMethodOfChoice(int downloadItem, int importItem);

// The issuer index of the three lists' positions: from cbCA1 when its
// position is not 0 (-1 when that position has no index), else from cbCA2
// likewise, else 17 when cbCA3 is at 1; -1 without a choice.
int DepIssuerIndexOf(int ca1Position, int ca2Position, int ca3Position);

// The module a probe goes to: the certificate authority's up to 50 (also
// without an issuer), the P7 client from 51 to 100, the e-tax module above.
enum class TDepProbeModule { CertAuthority, P7Client, ETax };
TDepProbeModule DepProbeModuleOf(int index);
// The issuer code of an index: the issuer table's; empty for -1 and 0; any
// other index without a code keeps `previous`.
std::string DepIssuerCodeOf(int index, const std::string& previous);

// What follows a probe: found, or the index the next press probes with and
// which module's error text is shown now (none: the step stays silently).
struct TDepProbeOutcome {
    bool found = false;
    int index = -1;
    enum Message { None, CertAuthorityText, ETaxText } message = None;
};
// The family download: the certificate authority's 3017 (元大), 3021 (國泰)
// and 3022 (群益) move to the e-tax index silently, 3016 to the P7 client;
// the e-tax module's "0xE0000005" moves back to the authority silently. The
// re-download shows the e-tax module's text at once after the first three.
TDepProbeOutcome AfterDepProbe(int index, uint32_t result, bool reDownload);

// The query-code entry as the dialog reads it.
struct TQueryCodeEntry {
    bool personChosen = false;
    std::string householdNo;
    int yearType = -1; // 0 "民國", 1 "民國前", -1 none
    std::string birth;
    std::string code1, code2;
};
// The key or text of the first check the entry fails, in the dialog's
// order; empty when it passes.
std::string QueryCodeEntryError(const TQueryCodeEntry& entry);
// The birth date sent: "-" in front before the Republic.
std::string DepQueryBirthOf(bool beforeRepublic, const std::string& birth);
// The household-number caption and length for the chosen ID: a resident
// certificate takes the passport, residence or permit number (15).
struct THouseholdField {
    std::string caption;
    int maxLength = 8;
};
THouseholdField DepHouseholdFieldOf(std::string_view idn, const char* householdCaption);

// ---- the tax-office data file ----
// The owner of a converted tax-office file: characters 69 to 78 of its first
// line, trimmed; empty when the line is shorter.
std::string TaxOfficeFileOwner(std::string_view bytes);
// The file's first record relabelled as the older format ("087" in its year
// field, bytes 6 to 8); false when the file is too short to hold it.
bool RelabelTaxOfficeFile(std::string& bytes);

// "下載完成，共" I "筆所得資料及" D "筆扣除額資料，…" when deductions were
// taken, else the income-only text.
std::string DepResultText(int incomes, int deductions, bool deductionsTaken);

// ---- persons ----
struct TDepPerson {
    std::string idn;      // CP950
    std::string name;     // NM, CP950
    std::u16string shown; // "ID name" with the exact name
    std::string certTp;   // DL_CERTTP: how the person's data were downloaded
};
// Every person of mpAllDepnts except the taxpayer, in order.
std::vector<TDepPerson> DepPersonsButTaxpayer(TdmZVRMain& dm);
// The persons the card and certificate methods offer: title not "A" and an
// acceptable ID (national, or a resident certificate that passes its check).
std::vector<TDepPerson> DepCardPersons(TdmZVRMain& dm);
// The persons with downloaded data (DL_CERTTP not blank), the taxpayer too.
std::vector<TDepPerson> DownloadedPersons(TdmZVRMain& dm);
// Whether the ID is that of a person of mpAllDepnts.
bool IsHouseholdPerson(TdmZVRMain& dm, std::string_view idn);
// The taxpayer's ID (IDN of mpBasic), trimmed.
std::string TaxpayerIDN(TdmZVRMain& dm);

// ---- reference lists ----
// The method of a re-download by the person's DL_CERTTP: "A" health card,
// "3", "4" and "7" certificate, "2" card, "8" query code; `current` for a
// blank or other kind.
int DepMethodOfCertTp(std::string_view certTp, int current);
// The kind of the list asked for: "RptD" (0), "Rpt2D" (1), else empty.
std::string ReportListKind(int listKind);
// The file name of a person's list of a kind (no folder): the taxpayer's
// copy has no person part.
std::string ReportListFileName(TdmZVRMain& dm, std::string_view kind, std::string_view personIDN);
// Whether PrnDataDir holds a file named as the list with any extension.
bool ReportListExists(TdmZVRMain& dm, std::string_view kind, std::string_view personIDN);
// Whether PrnDataDir holds a file whose name begins with the copy's name
// without its extension and has an extension of its own: the taxpayer's
// list of the kind and every person's.
bool AnyReportListOfKind(TdmZVRMain& dm, std::string_view kind);
// Whether a person of mpAllDepnts has downloaded data.
bool AnyPersonDownloaded(TdmZVRMain& dm);
