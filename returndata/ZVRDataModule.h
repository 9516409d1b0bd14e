#pragma once
// The main data module: the one owner of the return's record sets and code
// tables, of the settings key, of the two signing-library controls and of
// the module's small services. The program body creates it first of all its
// modules and windows and keeps it in dmZVRMain for the whole run.
#include "helpers/CBCEncrypt.h"
#include "helpers/CRC32.h"
#include "helpers/VerCtrls.h"
#include "helpers/ZVRFolders.h"
#include "platform/components/DCADll.h"
#include "platform/components/GCACtrl.h"
#include "recordmodel/DataParsing.h"
#include "returndata/BarcodePainter.h"
#include "returndata/CalcState.h"
#include "returndata/RecordSetCatalogue.h"
#include "returndata/RegistrySettings.h"
#include "returndata/ZVRIOServices.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The record sets, in the order the module declares and creates them.
// clang-format off
#define ZVR_RECORD_SETS(X)                                                                                  \
    X(mpBasic) X(mpDepnt) X(mpIncom) X(mpDeduct) X(mpInvest) X(mpMainland) X(mpCodeAddr0) X(mpCodeAddr1)    \
    X(mpCodeAddr2) X(mpCodeDepntTtl) X(mpCodeIncom0) X(mpCodeIncom1) X(mpAllDepnts) X(mpCodeDeduct)         \
    X(mpDeductTotal) X(mpDeductCalcDetail) X(mpTestCalc) X(mpCalcAll) X(mpUploadData) X(mpHint)             \
    X(mpCodeBankKind) X(mpRentDeductTemp) X(mpCodeIncomTns) X(mpCreditCard) X(mpTaxUnit) X(mpDisab)         \
    X(mpCodeIncomDownld) X(mpATM) X(mpBasicImcomTot) X(mpBasicImcom) X(mpCodeBasicIncom0)                   \
    X(mpCodeBasicIncom1) X(mpRehouseSum) X(mpRehouse) X(mpIncomRpt) X(mpCodeBank) X(mpFCard) X(mp54)        \
    X(mpReport) X(mpInsure) X(mpDeb) X(mpEdu) X(mpInsure1) X(mpDeb1) X(mpEdu1) X(mpCodeBasicIncom2)         \
    X(mpDonate) X(mpMedici) X(mpDisast) X(mpDisabl) X(mpDonate1) X(mpMedici1) X(mpDisast1) X(mpDisabl1)     \
    X(mpTmpUpload) X(mpSurvey) X(mpCodeIncomSecu1) X(mpCodeIncomSecu0) X(mpSecuCalc) X(mpSecuIncm)          \
    X(mpCodeIncomSecu2) X(mpAllDepnts1) X(mpDedDlList) X(mpCodeBankSort) X(mpPayDiff) X(mpCodeCmpIDN)
// clang-format on

// A record set of the module with its catalogue entry.
struct TModuleRecordSet {
    const RecordSetDecl* decl;
    TMemoryParsing* set;
};

class TdmZVRMain {
public:
    // Creates the module (dmZVRMainCreate): settings key, proxy settings,
    // version record, signing library, code tables, working sets. Failures
    // of the signing library or of code tables do not stop the creation:
    // every record set is made and opened as the catalogue says, and each
    // kind of failure is shown once and written to the action log.
    TdmZVRMain();
    // Closes the record sets (dmZVRMainDestroy); raises nothing.
    ~TdmZVRMain();
    TdmZVRMain(const TdmZVRMain&) = delete;
    TdmZVRMain& operator=(const TdmZVRMain&) = delete;

#define ZVR_DECLARE_RECORD_SET(name) TMemoryParsing name;
    ZVR_RECORD_SETS(ZVR_DECLARE_RECORD_SET)
#undef ZVR_DECLARE_RECORD_SET

    // The program's version record.
    TVersionControl verMain;
    // The signing-library controls of the logged-in taxpayer and of the
    // spouse's and relatives' downloads.
    TGCACtrl gcaMain;
    TGCACtrl gcaDepnt;
    // The lister of the certificate-authority libraries (none is loaded).
    TDCACtrl DCACtrl1{ProgramDir()};
    // CRC-32 of saved return data files and export copies.
    TCRC32Calc crcCalc;
    // Record cipher of saved return data files and report copies.
    TCBCEncrypt CBCEncrypt1;
    // The barcode painter of the payment barcodes.
    TBarcodePainter psBarcode;
    // The return-file module; set by the program body once it has made it.
    TZVRIOServices* ZVRIO = nullptr;
    // The explanation of the royalty cost computation.
    std::string RoyaltyCalcText;
    // What the tax computation keeps between its runs (CalcState.h).
    TCalcState calcState;

    // Every record set in declaration order, and one by name.
    std::span<const TModuleRecordSet> RecordSets() const { return recordSets_; }
    TMemoryParsing* FindRecordSet(std::string_view name) const;

    // The load handler of the code tables: deciphers and inflates the set's
    // freshly loaded file bytes in place. EIDEAFunctionError "解密失敗",
    // EZipFunctionError "解壓縮失敗", ECodeTableError for a plain table that
    // is no run of whole records.
    void ExtractCodeStream(TMemoryParsing& sender);
    // The same for the tax-office table.
    void mpTaxUnitLoadFromFile(TMemoryParsing& sender);
    // Opens the code table and loads ExeDir + its record format name; a
    // failure leaves it open and empty and raises ECodeTableError naming the
    // file.
    void LoadCodeTable(TMemoryParsing& set);
    // The bank table "Bank" + kind + ".Dat" in mpCodeBank, or for kind "B"
    // by name "BankBSort.Dat": loaded when it is not the one already there
    // (kinds B, C, F and P have a table; any other kind leaves mpCodeBank
    // empty). A table that cannot be read leaves it empty and raises
    // ECodeTableError the first time; later calls for that file leave the
    // table empty without raising.
    void LoadBankTable(const std::string& bankKind, bool sortedByName = false);
    // The file name last loaded into mpCodeBank; empty at start.
    std::string LoadedBankTable;
    // The file LoadBankTable reads for the kind.
    static std::string BankTableName(const std::string& bankKind, bool sortedByName = false);
    // The failures of the code tables at creation, one text each.
    const std::vector<std::string>& CodeTableErrors() const { return codeTableErrors_; }

    // ---- settings in the registry ----
    // The string value of the settings key; empty when it does not exist.
    std::string ReadSetting(const std::string& name);
    // Writes the value; a failure is shown once a run ("Error_IO_CanNotWriteRegistry").
    void WriteSetting(const std::string& name, const std::string& text);
    bool RegistryErrorPending() const;

    // ---- services ----
    // Reads "SetProxy.ini" beside the program into ProxyHostSetting and
    // ProxyPortSetting; a value that is not valid leaves both empty.
    void LoadProxySettings();
    // Compress or inflate a saved report copy; the file keeps its old bytes
    // on any failure, which is shown ("報表檔壓縮失敗%s", "報表檔解壓縮失敗").
    bool CompressReportFile(const std::string& path);
    bool DecompressReportFile(const std::string& path);
    // The payment barcodes: a 272 x 272 picture, or 142 x 142 for kind 1 and
    // 220 x 220 for kind 3.
    void PaintBarcode(TBarcodePicture& picture, const std::string& value);
    void PaintBarcodeSized(TBarcodePicture& picture, int kind, const std::string& value);
    // Empties the 44 record sets of a return, then restores the household
    // number and address from the settings.
    void ClearAllRecords();
    // Closes and opens again the 32 record sets of a loaded return.
    void ReopenRecordSets();
    // True when the program is the newest version the tax server names.
    bool CheckVersion();
    // The largest Seqno below 9000 of the income items (0 when none).
    int GetMaxIncomSeqno();
    // Writes the taxpayer's name and ID into the basic record.
    void SetTaxPayer(const std::string& name, const std::string& idn);
    // The ID of the current login by LoginMode (the certificate holder's ID
    // of gcaMain in mode 0); nullopt in the modes that have none.
    std::optional<std::string> LoginIDN() const;
    // Puts the filing number and household address of the "PfnAddr-" setting
    // of the login into mpUploadData and mpBasic.
    void RestoreHouseholdAddress();

private:
    void CreateRecordSets();
    void ActivateSigningLibrary();
    void LoadCodeTables();
    void OpenWorkingSets();
    void CloseRecordSets();
    void ReportCodeTableErrors();

    std::vector<TModuleRecordSet> recordSets_;
    std::unique_ptr<TRegistrySettings> settings_;
    std::vector<std::string> codeTableErrors_;
    std::vector<std::string> failedBankTables_;
};

// The one instance, set by the program body when it creates the module.
extern TdmZVRMain* dmZVRMain;

// The proxy host and port for the tax-server exchange (empty: no proxy).
extern std::string ProxyHostSetting;
extern std::string ProxyPortSetting;

// The text of the field of the first record whose key fields hold the key
// values (that record becomes current); empty when there is none.
std::string LookupField(TMemoryParsing& set, const std::vector<std::string>& keyFields,
                        const std::vector<std::string>& keyValues, const std::string& field);
