#pragma once
// The state of the current login and of the return being worked on, shared
// by the forms: the start-up and login code write it, the rest reads it.
// Everything is empty (numbers 0) at start; ClearLoginState empties it again
// at exit.
//
// The card PIN, its login copy and the health card's password are secrets:
// they live in TSecretText holders (helpers/SecretText.h), are never logged
// or written, and are wiped when a login is cancelled or fails and at exit.
#include "helpers/Currency.h"
#include "helpers/SecretText.h"

#include <cstdint>
#include <string>

enum TLoginMode : int {
    LoginModeInternet = 0,      // internet filing before the identity method is chosen
    LoginModeHousehold = 1,     // ID number with household number or query code
    LoginModeCitizenCard = 2,   // citizen certificate card
    LoginModeFinancialCert = 3, // financial certificate
    LoginMode2D = 4,            // 2D-barcode filing
    LoginModeFirstScreen = 6,   // first screen
    LoginModeHealthCard = 7,    // health-insurance card
};

extern std::string LastOpenPath;       // the last opened return data file
extern int LoginMode;                  // a TLoginMode value; set with SetLoginMode
extern std::string DataFileExt;        // "NTW", "NTX", "NTH" or "NTY"; never cleared during a run
extern std::string LoginHouseholdIDN;  // ID typed at the household, query-code or health-card login
extern std::string LoginCardIDN;       // citizen card: the holder ID read, then the full ID typed
extern std::string LoginCertIDN;       // ID typed at the financial-certificate login
extern std::string LoginHealthCardIDN; // ID read from the health card
extern std::string LoginTaxpayerName;  // name typed at the household, 2D or health-card login
extern std::string TaxpayerName;       // holder's name from the citizen card's certificate
extern std::string TaxpayerNameCode;   // the name as "0x%4.4X" groups, one a UTF-16 unit
extern std::string CertLoginName;      // name typed at the financial-certificate login
extern std::string HouseholdNo;
extern bool HouseholdChecked;          // the household number was accepted on line
extern int CertIssuerIndex;            // financial-certificate issuer chosen at login
extern std::string CertIssuerCode;     // issuer code passed to the signing modules
extern TSecretText HealthCardPassword; // the health card's registration password
extern TSecretText CardPIN;            // the citizen card PIN as typed (UTF-8)
extern TSecretText LoginPIN;           // the PIN of the successful citizen-card login
extern uint32_t CardResultCode;        // last security-client result: 0 success
extern std::string QueryCode1;         // the two five-character halves of the query code
extern std::string QueryCode2;
extern std::string QueryBirth;       // birth date typed with the query code (ROC digits)
extern std::string OSVersionText;    // operating-system description sent with server requests
extern std::string OldSystemNotice;  // text added to network errors on an outdated system
extern int LoadedFileYear;           // data year of the last return file read
extern bool FileLoaded;              // a return file was loaded; the main window clears it when shown
extern int DownloadIncomeCount;      // downloaded income records taken over (flgDload of the trailer)
extern int LastIncomSeqno;           // income items entered by the user are numbered from this + 1
extern bool HouseholdAddrEditable;   // the registered address may be changed on the basic-data page
extern int RequiredAcctLen;          // account length the filing page's bank asks for (0: no rule)
extern bool DataDownloaded;          // a download succeeded since the start
extern std::string DownloadDateTime; // server date and time of the last download (ROC date text)
extern std::string PaymentNo;        // payment number of the return

// Set by the filing roads before the printed forms are prepared.
extern std::string TaxOfficeCode;     // the responsible office: HSN + ORG of the household's village
extern std::string TaxOfficeCtrlCode; // CTRL of that village
extern std::string SaperTaxMode;      // separate assessment asked: "Y" by 2D filing, "N" by internet filing

// The return data file being worked on (saved, opened, imported).
extern std::string FilePassword;        // the password of the current return data file; empty: none yet
extern std::string ExportPassword;      // set by the export and upload copies; when not blank a save uses it
extern std::string CurrentDataFile;     // the path of the last ordinary save
extern std::string DataFile2DFlag;      // "Y" when the opened file was saved in 2D-barcode filing
extern std::string FamilyMemberIDN;     // the owner of the family member's file being loaded
extern std::string ImportSkipDedTypes;  // deduction kinds the import leaves out: "06,03,", ...
extern int DepntFileKind;               // file kind chosen in the dependant download dialog (0..4)
extern std::string DepntCardHolderID;   // holder ID read from the member's citizen card
extern std::string TaxOfficeImportMark; // "Y" after the tax-office file import of the start-up dialog
extern Currency CreditCardPayAmount;    // the amount authorised by the last credit-card payment
extern Currency UploadPaidAmount;       // "AMT=" of the upload's reply: an amount already paid by card
extern bool UploadSucceeded;            // the last upload was accepted and recorded (the filing page clears it first)
extern std::string CardPayKind;         // the card-payment method chosen on the filing page
extern std::string CreditCardAuthDate;  // the credit-card authorisation's date text for the receipt
extern std::string EarlierPaidAmount;   // the amount paid under an earlier credit-card authorisation
extern std::string TaxOfficeAtmCode;    // payment code of the household address's tax office

// Sets LoginMode and, where the mode has one, DataFileExt with it: "NTY" for
// 2D filing, "NTW" household, "NTX" citizen card and financial certificate,
// "NTH" health card; the first screen and internet filing leave it.
void SetLoginMode(int mode);
// The data file extension of a mode; empty for the modes that leave it.
std::string LoginModeFileExt(int mode);
// Wipes the PINs and the health card's password (a cancelled or failed login).
void WipeLoginSecrets();
// Empties every value above, secrets wiped (program exit).
void ClearLoginState();

// Decided by the program's start.
extern char ReturnFileType;     // FILE_TP of the return file's "ZVR00" record: 'I'
extern std::string ReleaseDate; // the installed release's date: ROC year, month, day (7 digits)
extern std::string
    AttachDocFlag; // supporting documents: "1" listed, "2" standard deduction with items, else empty (flgRpt)

// The last download of a spouse's or dependant's data, and the statement of
// supporting documents.
extern std::string DownloadPersonIDN; // the person whose data the last family download fetched
extern int DepDownloadMethod; // its identity method: 2 card, 3 certificate, 7 health card, 8 query code, ...
extern std::string DocListMode; // "Y" print copy, "N" PDF copy of the statement (page numbers)
// What the family reads of the older format brought, and the income total
// the take-over dialog of a download showed.
extern bool DownloadDeductRead;        // a downloaded deduction record was taken into its twin set
extern bool DownloadInsuranceOn;       // downloaded insurance amounts are applied to the persons
extern bool DownloadTuitionOn;         // downloaded tuition amounts are applied to the persons
extern Currency DownloadedIncomeTotal; // sum of INCM_AMT of the income items the dialog listed

// The identity data of the spouse's or dependant's download, set by the
// family download dialogs before they call the download (UTF-8 texts).
extern TSecretText DepPIN;            // the person's citizen-card PIN; wiped once the card signed
extern std::string DepPersonName;     // the person's name as chosen in the dialog
extern int DepCertIssuerIndex;        // issuer of the person's financial certificate (as CertIssuerIndex)
extern std::string DepCertIssuerCode; // and its issuer code
extern std::string DepHealthCardIDN;  // ID read from the person's health card
extern std::string DepHealthCardName; // the person's name for the health-card download
extern std::string DepHouseholdNo;    // query code: household number
extern std::string DepQueryBirth;     // query code: birth date, "-" in front before the ROC era
extern std::string DepQueryCode1;     // query code: the two five-character halves
extern std::string DepQueryCode2;
extern std::string DepQueryName;      // query code: the person's name ("□" for characters outside Big5)
extern int DownloadListKind;          // the reference list asked of the re-download dialog: 0 income, 1 deductions
