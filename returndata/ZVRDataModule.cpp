/*
 * Builds the main data module and runs its services. Construction binds the sets to their
 * catalogue entries, then reads the settings, activates the signing library, loads the code tables
 * and opens the working sets. Lists of member pointers decide which sets each phase touches and in
 * which order. Code table files are turned into plain records by ExtractCodeStream, while bank
 * tables share the single set mpCodeBank and are swapped on demand. Clearing a return ends by
 * putting back the address stored for the current login.
 */
#include "returndata/ZVRDataModule.h"

#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/TaxYear.h"
#include "helpers/ZLibTool.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "platform/ProxySettings.h"
#include "recordmodel/RecordText.h"
#include "returndata/CodeTableStream.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

TdmZVRMain* dmZVRMain = nullptr;
std::string ProxyHostSetting;
std::string ProxyPortSetting;

namespace {

using Member = TMemoryParsing TdmZVRMain::*;

struct NamedMember {
    std::string_view name;
    Member member;
};

#define ZVR_NAMED_MEMBER(name) NamedMember{#name, &TdmZVRMain::name},
// Expands in the order of ZVR_RECORD_SETS, and CreateRecordSets pairs it with the catalogue by
// index. A set added, removed or moved in the macro needs the same change in the catalogue, or the
// constructor throws.
constexpr NamedMember kMembers[] = {ZVR_RECORD_SETS(ZVR_NAMED_MEMBER)};
#undef ZVR_NAMED_MEMBER

using M = TdmZVRMain;

// Creation: the code tables loaded before the bank list is opened, and after it.
constexpr Member kCodeTablesBeforeBank[] = {
    &M::mpCodeAddr0,      &M::mpCodeAddr1,      &M::mpCodeAddr2,    &M::mpCodeDepntTtl,
    &M::mpCodeIncom0,     &M::mpCodeIncom1,     &M::mpCodeIncomTns, &M::mpCodeIncomSecu0,
    &M::mpCodeIncomSecu1, &M::mpCodeIncomSecu2, &M::mpCodeDeduct,
};
constexpr Member kCodeTablesAfterBank[] = {
    &M::mpCodeBankKind,    &M::mpCodeIncomDownld, &M::mpATM, &M::mpCodeCmpIDN, &M::mpCodeBasicIncom0,
    &M::mpCodeBasicIncom1, &M::mpCodeBasicIncom2,
};

// Creation: the working sets, opened empty.
constexpr Member kWorkingSets[] = {
    &M::mpAllDepnts,
    &M::mpHint,
    &M::mpBasic,
    &M::mpDepnt,
    &M::mpIncom,
    &M::mpSecuIncm,
    &M::mpSecuCalc,
    &M::mpIncomRpt,
    &M::mpRentDeductTemp,
    &M::mpDeduct,
    &M::mpDeductCalcDetail,
    &M::mpDeductTotal,
    &M::mpTestCalc,
    &M::mpInvest,
    &M::mpRehouse,
    &M::mpRehouseSum,
    &M::mpMainland,
    &M::mpCalcAll,
    &M::mpUploadData,
    &M::mpTmpUpload,
    &M::mpSurvey,
    &M::mpCreditCard,
    &M::mpFCard,
    &M::mpBasicImcom,
    &M::mpBasicImcomTot,
    &M::mp54,
    &M::mpReport,
    &M::mpInsure,
    &M::mpDeb,
    &M::mpEdu,
    &M::mpDonate,
    &M::mpMedici,
    &M::mpDisast,
    &M::mpDisabl,
    &M::mpInsure1,
    &M::mpDeb1,
    &M::mpEdu1,
    &M::mpDonate1,
    &M::mpMedici1,
    &M::mpDisast1,
    &M::mpDisabl1,
    &M::mpAllDepnts1,
    &M::mpDedDlList,
    &M::mpPayDiff,
};

// Destruction: the order in which the record sets are closed.
constexpr Member kCloseOrder[] = {
    &M::mpUploadData,
    &M::mpTmpUpload,
    &M::mpSurvey,
    &M::mpCalcAll,
    &M::mpMainland,
    &M::mpRehouse,
    &M::mpRehouseSum,
    &M::mpInvest,
    &M::mpTestCalc,
    &M::mpDeductTotal,
    &M::mpDeductCalcDetail,
    &M::mpDeduct,
    &M::mpRentDeductTemp,
    &M::mpIncom,
    &M::mpSecuIncm,
    &M::mpSecuCalc,
    &M::mpIncomRpt,
    &M::mpBasicImcom,
    &M::mpBasicImcomTot,
    &M::mpDepnt,
    &M::mpBasic,
    &M::mpHint,
    &M::mpAllDepnts,
    &M::mpCodeBankKind,
    &M::mpCodeBank,
    &M::mpCodeDeduct,
    &M::mpCodeIncomTns,
    &M::mpCodeIncom1,
    &M::mpCodeIncom0,
    &M::mpCodeIncomSecu0,
    &M::mpCodeIncomSecu1,
    &M::mpCodeIncomSecu2,
    &M::mpCodeDepntTtl,
    &M::mpCodeAddr2,
    &M::mpCodeAddr1,
    &M::mpCodeAddr0,
    &M::mpCreditCard,
    &M::mpFCard,
    &M::mpCodeIncomDownld,
    &M::mpATM,
    &M::mpCodeCmpIDN,
    &M::mpCodeBasicIncom0,
    &M::mpCodeBasicIncom1,
    &M::mpCodeBasicIncom2,
    &M::mp54,
    &M::mpReport,
    &M::mpInsure,
    &M::mpDeb,
    &M::mpEdu,
    &M::mpDonate,
    &M::mpMedici,
    &M::mpDisast,
    &M::mpDisabl,
    &M::mpInsure1,
    &M::mpDeb1,
    &M::mpEdu1,
    &M::mpDonate1,
    &M::mpMedici1,
    &M::mpDisast1,
    &M::mpDisabl1,
    &M::mpAllDepnts1,
    &M::mpDedDlList,
    &M::mpPayDiff,
};

// ClearAllRecords: the record sets of a return, emptied.
constexpr Member kReturnSets[] = {
    &M::mpBasic,
    &M::mpDepnt,
    &M::mpIncom,
    &M::mpSecuIncm,
    &M::mpSecuCalc,
    &M::mpIncomRpt,
    &M::mpBasicImcom,
    &M::mpBasicImcomTot,
    &M::mpRentDeductTemp,
    &M::mpDeduct,
    &M::mpDeductCalcDetail,
    &M::mpDeductTotal,
    &M::mpTestCalc,
    &M::mpInvest,
    &M::mpRehouse,
    &M::mpRehouseSum,
    &M::mpMainland,
    &M::mpCalcAll,
    &M::mpAllDepnts,
    &M::mpUploadData,
    &M::mpTmpUpload,
    &M::mpSurvey,
    &M::mpHint,
    &M::mpCreditCard,
    &M::mpFCard,
    &M::mp54,
    &M::mpReport,
    &M::mpInsure,
    &M::mpDeb,
    &M::mpEdu,
    &M::mpDonate,
    &M::mpMedici,
    &M::mpDisast,
    &M::mpDisabl,
    &M::mpInsure1,
    &M::mpDeb1,
    &M::mpEdu1,
    &M::mpDonate1,
    &M::mpMedici1,
    &M::mpDisast1,
    &M::mpDisabl1,
    &M::mpAllDepnts1,
    &M::mpDedDlList,
    &M::mpPayDiff,
};

// ReopenRecordSets: the record sets closed and opened again.
constexpr Member kReopenedSets[] = {
    &M::mpBasic,      &M::mpDepnt,     &M::mpIncom,   &M::mpSecuIncm, &M::mpSecuCalc,   &M::mpIncomRpt,
    &M::mpBasicImcom, &M::mpDeduct,    &M::mpInvest,  &M::mpRehouse,  &M::mpRehouseSum, &M::mpUploadData,
    &M::mpTmpUpload,  &M::mpSurvey,    &M::mp54,      &M::mpReport,   &M::mpInsure,     &M::mpDeb,
    &M::mpEdu,        &M::mpDonate,    &M::mpMedici,  &M::mpDisast,   &M::mpDisabl,     &M::mpInsure1,
    &M::mpDeb1,       &M::mpEdu1,      &M::mpDonate1, &M::mpMedici1,  &M::mpDisast1,    &M::mpDisabl1,
    &M::mpAllDepnts1, &M::mpDedDlList,
};

// Both signing controls are given this same file name.
constexpr const char* SigningLibraryFile = "Mivsec.dll";
constexpr int BarcodeSide = 272;
constexpr int BarcodeSideKind1 = 142;
constexpr int BarcodeSideKind3 = 220;
// GetMaxIncomSeqno passes over numbers from this value up, so they never raise the maximum it
// returns.
constexpr int IncomSeqnoLimit = 9000;

// A text of decimal digits (blanks around it allowed) as a number, else -1.
int DigitsOrMinusOne(std::string_view text) {
    std::string_view digits = TrimBlanks(text);
    // Nine digits at most keep the value inside a 32-bit int, so stoi cannot overflow: 999999999
    // still fits, while a ten-digit number may not. A sign or a decimal point also gives -1.
    if (digits.empty() || digits.size() > 9 || !IsAllDigits(digits))
        return -1;
    return std::stoi(std::string(digits));
}

// Pads a one-digit minor part with a zero: 5 and 3 give 5.03, 5 and 12 give 5.12.
std::string VersionText(int major, int minor) {
    return std::to_string(major) + "." + (minor < 10 ? "0" : "") + std::to_string(minor);
}

// substr throws when its start lies past the end of the text. The test gives an empty string
// instead, so a short address simply yields empty fields.
std::string Slice(const std::string& text, size_t from, size_t count) {
    return from < text.size() ? text.substr(from, count) : std::string();
}

} // namespace

// ---- creation and destruction ----

TdmZVRMain::TdmZVRMain() {
    // Comes first because the later steps load and open these sets, which need their formats and
    // load handlers by then.
    CreateRecordSets();
    settings_ = std::make_unique<TRegistrySettings>();
    LoadProxySettings();
    try {
        verMain.Loaded();
    } catch (const std::exception& e) {
        // A version record that cannot be loaded is logged without a message, and the creation
        // goes on.
        AppendActionLog(e.what());
    }
    ActivateSigningLibrary();
    LoadCodeTables();
    OpenWorkingSets();
}

TdmZVRMain::~TdmZVRMain() {
    CloseRecordSets();
    settings_.reset();
}

void TdmZVRMain::CreateRecordSets() {
    std::span<const RecordSetDecl> catalogue = RecordSetCatalogue();
    // The count and, below, each name are checked before a format is applied, because a shifted
    // pairing would give a set the record layout of another one.
    if (catalogue.size() != std::size(kMembers))
        throw std::logic_error("the module's record sets differ from the catalogue");
    recordSets_.reserve(catalogue.size());
    for (size_t i = 0; i < catalogue.size(); ++i) {
        const RecordSetDecl& decl = catalogue[i];
        if (decl.name != kMembers[i].name)
            throw std::logic_error("record set " + std::string(decl.name) + " out of catalogue order");
        TMemoryParsing& set = this->*kMembers[i].member;
        set.LoadFormat(*decl.format);
        if (!decl.sortFields.empty())
            set.SetSortFields(decl.sortFields);
        if (decl.loader == CodeTableLoader::ExtractCodeStream)
            set.OnLoadFromFile = [this](TMemoryParsing& sender) { ExtractCodeStream(sender); };
        else if (decl.loader == CodeTableLoader::TaxUnitLoadFromFile)
            set.OnLoadFromFile = [this](TMemoryParsing& sender) { mpTaxUnitLoadFromFile(sender); };
        // Keeps pointers to the catalogue entry and to this object's own member, and the handlers
        // above capture this. All of them rely on the module staying at one address, which the
        // deleted copy operations protect.
        recordSets_.push_back({&decl, &set});
    }
    gcaMain.SetDLLFileName(SigningLibraryFile);
    gcaDepnt.SetDLLFileName(SigningLibraryFile);
}

void TdmZVRMain::ActivateSigningLibrary() {
    std::string failure;
    // Each control is tried even when the other has failed. Both failures go to the log, but the
    // message shows just the first text. An exception of another type is not caught here and would
    // end the construction.
    for (TGCACtrl* control : {&gcaMain, &gcaDepnt}) {
        try {
            control->SetActive(true);
        } catch (const EGCACtrlError& e) {
            AppendActionLog(std::string(e.what()) + " " + control->LoadFailure());
            if (failure.empty())
                failure = e.what();
        }
    }
    if (!failure.empty())
        ShowMsgError(failure);
}

void TdmZVRMain::LoadCodeTables() {
    codeTableErrors_.clear();
    // Turns a failed table into a log line and an entry of codeTableErrors_, so one bad file does
    // not keep the following tables from loading.
    auto load = [this](Member member) {
        try {
            LoadCodeTable(this->*member);
        } catch (const ECodeTableError& e) {
            AppendActionLog(e.what());
            codeTableErrors_.push_back(e.what());
        }
    };
    for (Member member : kCodeTablesBeforeBank)
        load(member);
    // Opened without a file: the bank set stays empty until LoadBankTable is called with a kind.
    mpCodeBank.Open();
    for (Member member : kCodeTablesAfterBank)
        load(member);
    // Called after both lists, so several bad tables lead to one message with a line for each.
    ReportCodeTableErrors();
}

void TdmZVRMain::ReportCodeTableErrors() {
    if (codeTableErrors_.empty())
        return;
    std::string text;
    for (const std::string& error : codeTableErrors_)
        text += (text.empty() ? "" : "\r\n") + error;
    ShowMsgError(text);
}

void TdmZVRMain::OpenWorkingSets() {
    for (Member member : kWorkingSets)
        (this->*member).Open();
}

void TdmZVRMain::CloseRecordSets() {
    // The try stands inside the loop, so a set that fails to close does not keep the later ones
    // open. This runs in the destructor, where an escaping exception would terminate the program.
    for (Member member : kCloseOrder) {
        try {
            (this->*member).Close();
        } catch (...) {
            // Closing at the end of the run has nobody left to tell.
        }
    }
}

// Compares the exact name, including case, and returns null for a name the catalogue does not
// hold, so callers must test the result.
TMemoryParsing* TdmZVRMain::FindRecordSet(std::string_view name) const {
    for (const TModuleRecordSet& entry : recordSets_)
        if (entry.decl->name == name)
            return entry.set;
    return nullptr;
}

// ---- code tables ----

void TdmZVRMain::ExtractCodeStream(TMemoryParsing& sender) {
    TMemoryStream* stream = sender.Stream();
    if (!stream)
        return;
    try {
        // Works on a separate string. The set's stream is replaced only after deciphering,
        // inflating and the record length check have all succeeded.
        std::string plain = stream->Bytes();
        OpenCodeTableStream(plain);
        CheckCodeTableRecords(plain, sender.GetRecordLength());
        stream->Content() = std::move(plain);
    } catch (...) {
        // Never leave the file's bytes behind as records.
        sender.ClearRecords();
        // Passed on so that the code which started the load learns of the failure; LoadCodeTable
        // and LoadBankTable add the file name to such an error.
        throw;
    }
}

void TdmZVRMain::mpTaxUnitLoadFromFile(TMemoryParsing& sender) { ExtractCodeStream(sender); }

void TdmZVRMain::LoadCodeTable(TMemoryParsing& set) {
    const std::string file = ExeDir + set.GetRecordFormatName();
    // Opened before the file is looked for, so that a missing file still leaves an open, empty
    // set.
    set.Open();
    std::error_code error;
    // Passing the error code keeps a failed lookup from throwing filesystem_error, which the
    // handler in LoadCodeTables does not catch.
    if (!std::filesystem::exists(file, error)) {
        set.ClearRecords();
        throw ECodeTableError(CodeTableErrorText(file, "檔案不存在"));
    }
    try {
        set.LoadFromFile(file);
    } catch (const std::exception& e) {
        set.ClearRecords();
        throw ECodeTableError(CodeTableErrorText(file, e.what()));
    }
}

// The flag matters for kind B alone: B sorted gives BankBSort.Dat, while C gives BankC.Dat with or
// without it.
std::string TdmZVRMain::BankTableName(const std::string& bankKind, bool sortedByName) {
    return sortedByName && bankKind == "B" ? "BankBSort.Dat" : "Bank" + bankKind + ".Dat";
}

void TdmZVRMain::LoadBankTable(const std::string& bankKind, bool sortedByName) {
    const std::string name = BankTableName(bankKind, sortedByName);
    // Compares file names, not kinds, so changing between the two orders of kind B loads the set
    // again.
    if (name == LoadedBankTable)
        return;
    mpCodeBank.Open();
    mpCodeBank.ClearRecords();
    // Stored before the kind is tested, so a kind without a table is remembered too: X leaves an
    // empty set under the name BankX.Dat, and a repeated call returns at once.
    LoadedBankTable = name;
    if (bankKind != "B" && bankKind != "C" && bankKind != "F" && bankKind != "P")
        return;
    // A file that failed once is not read again by this module. The name is cleared so that the
    // empty set is not taken for the loaded table.
    if (std::find(failedBankTables_.begin(), failedBankTables_.end(), name) != failedBankTables_.end()) {
        LoadedBankTable.clear();
        return;
    }
    const std::string file = ExeDir + name;
    try {
        mpCodeBank.LoadFromFile(file);
    } catch (const std::exception& e) {
        mpCodeBank.ClearRecords();
        // Without this the next call would find the name unchanged and return as if the table were
        // there. The entry in failedBankTables_ then makes later calls quiet.
        LoadedBankTable.clear();
        failedBankTables_.push_back(name);
        throw ECodeTableError(CodeTableErrorText(file, e.what()));
    }
}

// ---- settings ----

std::string TdmZVRMain::ReadSetting(const std::string& name) { return settings_->ReadSetting(name); }

void TdmZVRMain::WriteSetting(const std::string& name, const std::string& text) {
    settings_->WriteSetting(name, text);
}

bool TdmZVRMain::RegistryErrorPending() const { return settings_->RegistryErrorPending(); }

// ---- services ----

void TdmZVRMain::LoadProxySettings() {
    ProxySettings proxy = ReadProxySettings(std::filesystem::path(ExeDir) / "SetProxy.ini");
    ProxyHostSetting = proxy.host;
    ProxyPortSetting = proxy.port;
}

bool TdmZVRMain::CompressReportFile(const std::string& path) {
    try {
        std::string bytes = ReadFileBytes(path);
        CompressStream(bytes);
        // The file is touched in this last step alone, after the whole content has been read and
        // compressed in memory.
        WriteFileAtomically(path, bytes);
        return true;
    } catch (const std::exception& e) {
        AppendActionLog(std::string("報表檔壓縮失敗: ") + e.what());
        ShowMsgError("報表檔壓縮失敗%s", {path});
        return false;
    }
}

bool TdmZVRMain::DecompressReportFile(const std::string& path) {
    try {
        std::string bytes = ReadFileBytes(path);
        // Inflates in memory first, so damaged content is noticed before anything is written to
        // the file.
        DecompressStream(bytes);
        WriteFileAtomically(path, bytes);
        return true;
    } catch (const std::exception& e) {
        AppendActionLog(std::string("報表檔解壓縮失敗: ") + e.what());
        ShowMsgError("報表檔解壓縮失敗");
        return false;
    }
}

void TdmZVRMain::PaintBarcode(TBarcodePicture& picture, const std::string& value) {
    psBarcode.Paint(picture, BarcodeSide, value);
}

void TdmZVRMain::PaintBarcodeSized(TBarcodePicture& picture, int kind, const std::string& value) {
    // A kind other than 1 or 3 paints nothing and leaves the picture as it was passed in.
    if (kind == 1)
        psBarcode.Paint(picture, BarcodeSideKind1, value);
    else if (kind == 3)
        psBarcode.Paint(picture, BarcodeSideKind3, value);
}

void TdmZVRMain::ClearAllRecords() {
    for (Member member : kReturnSets)
        (this->*member).ClearRecords();
    // Must follow the loop, because it writes into mpUploadData and mpBasic, which the loop
    // empties.
    RestoreHouseholdAddress();
}

void TdmZVRMain::ReopenRecordSets() {
    // The sets that ComputedTotals reads (mpTestCalc, mpDeductCalcDetail and mpCalcAll) are not in
    // this list, so the computed totals are left alone.
    for (Member member : kReopenedSets) {
        (this->*member).Close();
        (this->*member).Open();
    }
}

bool TdmZVRMain::CheckVersion() {
    // Without a return-file module the reply counts as empty and takes the same path as a failed
    // check.
    std::string reply = ZVRIO ? ZVRIO->CheckVersion() : std::string();
    size_t comma = reply.find(',');
    // Only the text before the first comma is used. A reply without a comma leaves the part empty
    // and is rejected below.
    std::string part(TrimBlanks(comma == std::string::npos ? std::string_view()
                                                           : std::string_view(reply).substr(0, comma)));
    int major = -1;
    int minor = -1;
    // The last two characters are the minor part and the rest is the major part: 503 gives 5 and
    // 3, shown as 5.03. Two characters or fewer leave no major part, so both numbers stay at -1.
    if (part.size() > 2) {
        major = DigitsOrMinusOne(std::string_view(part).substr(0, part.size() - 2));
        minor = DigitsOrMinusOne(std::string_view(part).substr(part.size() - 2));
    }
    if (major < 0 || minor < 0) {
        ShowMsgError("Error_IO_CheckVersion");
        AppendActionLog("版本檢查失敗");
        return false;
    }
    const std::string newest = VersionText(major, minor);
    ShowMsgInfo("最新版本為" + newest + "版");
    const int ownMajor = verMain.GetVersionPart(0);
    const int ownMinor = verMain.GetVersionPart(1);
    // The minor parts count only when the major parts are equal: 4.12 is older than 5.03, although
    // 12 is greater than 3. A program newer than the server's version also passes.
    if (ownMajor < major || (ownMajor == major && ownMinor < minor)) {
        AppendActionLog("檢查得知需更新版本, 最新版本為" + newest);
        return false;
    }
    AppendActionLog("檢查得知本版為最新版本");
    return true;
}

int TdmZVRMain::GetMaxIncomSeqno() {
    const int remembered = mpIncom.GetRecNo();
    int largest = 0;
    // Walked by count: the end flag of a set's only record stays set after
    // its Post, so a walk that tests it would skip that record.
    for (int n = 0; n < mpIncom.GetRecordCount(); ++n) {
        mpIncom.MoveTo(n);
        int seqno = mpIncom.FieldByName("Seqno").GetAsInteger();
        // Numbers 12, 9001 and 7 give 12. Zero and negative numbers never replace the starting
        // value of 0.
        if (seqno < IncomSeqnoLimit && seqno > largest)
            largest = seqno;
    }
    if (remembered > 0)
        mpIncom.MoveTo(remembered);
    return largest;
}

void TdmZVRMain::SetTaxPayer(const std::string& name, const std::string& idn) {
    std::string taxPayer = name;
    // A bracketed addition after at least two double-byte characters is cut.
    size_t bracket = taxPayer.find('(');
    // The position counts from zero, so the test asks for an even position of at least 4. A
    // bracket at 4 cuts the name to its first four bytes; one at 2 or 5 leaves the name whole.
    if (bracket != std::string::npos && (bracket + 1) % 2 == 1 && bracket + 1 > 4)
        taxPayer.resize(bracket);
    mpBasic.Edit();
    try {
        mpBasic.SetFieldAsString("TAX_PAYER", taxPayer);
        mpBasic.SetFieldAsString("IDN", idn);
    } catch (...) {
        // Ends the edit begun above even when a field cannot be written, so mpBasic is not left in
        // its editing state; the error then goes on to the caller.
        mpBasic.Post();
        throw;
    }
    mpBasic.Post();
}

std::optional<std::string> TdmZVRMain::LoginIDN() const {
    switch (LoginMode) {
    case LoginModeInternet:
        return gcaMain.CertUserIDN;
    // These two modes share one stored ID, so they also share the stored address.
    case LoginModeHousehold:
    case LoginMode2D:
        return LoginHouseholdIDN;
    case LoginModeCitizenCard:
        return LoginCardIDN;
    case LoginModeFinancialCert:
        return LoginCertIDN;
    case LoginModeHealthCard:
        return LoginHealthCardIDN;
    default:
        // Distinct from an empty ID: RestoreHouseholdAddress stops on nullopt without reading a
        // setting.
        return std::nullopt;
    }
}

void TdmZVRMain::RestoreHouseholdAddress() {
    std::optional<std::string> loginIDN = LoginIDN();
    if (!loginIDN)
        return;
    std::string value = ReadSetting("PfnAddr-" + *loginIDN);
    size_t first = value.find(';');
    // The text before the first semicolon must equal the current TaxYear, so an address stored for
    // another year is not restored and the sets keep what they hold.
    if (value.empty() || first == std::string::npos || value.compare(0, first, std::to_string(TaxYear)) != 0)
        return;
    size_t second = value.find(';', first + 1);
    // With 105;77;A0102 the semicolons stand at 3 and 6, so the filing number is the two
    // characters from position 4. Without a second semicolon the rest is the filing number and the
    // address fields are written empty.
    std::string pfn =
        value.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    std::string address = second == std::string::npos ? std::string() : value.substr(second + 1);
    mpUploadData.SetFieldAsString("PFN", pfn);
    // The offsets 0, 1, 3, 5 and 8 are the running sums of the widths used by MakePfnAddrSetting,
    // and both must change together. An address starting A0102 and then two blanks and 5 gives A,
    // 01, 02 and 5, the padding being trimmed.
    mpBasic.SetFieldAsString("HSN", Slice(address, 0, 1));
    mpBasic.SetFieldAsString("TOWN", Slice(address, 1, 2));
    mpBasic.SetFieldAsString("VILL", Slice(address, 3, 2));
    mpBasic.SetFieldAsString("LIN", TrimBlanks(Slice(address, 5, 3)));
    mpBasic.SetFieldAsString("ADDR", TrimBlanks(Slice(address, 8, 60)));
}

std::string LookupField(TMemoryParsing& set, const std::vector<std::string>& keyFields,
                        const std::vector<std::string>& keyValues, const std::string& field) {
    // An empty result does not prove that no record matched, as the field of a found record may be
    // empty itself.
    if (!set.Locate(keyFields, keyValues, true))
        return {};
    return set.GetFieldAsString(field);
}
