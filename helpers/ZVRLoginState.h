#pragma once
// The state of the current login and of the return being worked on, shared
// by the forms: the start-up and login code write it, the rest reads it.
//
// The card PIN is not kept here: the signing code asks for it and holds it
// in a TSecretText (helpers/SecretText.h) for the one call that needs it.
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

extern std::string LastOpenPath; // the last opened return data file
extern int LoginMode;            // a TLoginMode value
extern std::string DataFileExt;  // "NTW", "NTX", "NTH" or "NTY"
extern std::string LoginHouseholdIDN;
extern std::string LoginCardIDN;
extern std::string LoginCertIDN;
extern std::string LoginHealthCardIDN;
extern std::string LoginTaxpayerName;
extern std::string TaxpayerName;
extern std::string TaxpayerNameCode;
extern std::string HouseholdNo;
extern bool HouseholdChecked;        // the household number was accepted on line
extern int CertIssuerIndex;          // financial-certificate issuer chosen at login
extern std::string CertIssuerCode;   // issuer code passed to the signing modules
extern std::string OSVersionText;    // operating-system description sent with server requests
extern std::string OldSystemNotice;  // text added to network errors on an outdated system
extern int LoadedFileYear;           // data year of the last return file read
extern bool FileLoaded;              // a return file was loaded; the main window clears it when shown
extern int DownloadIncomeCount;      // downloaded income records taken over (flgDload of the trailer)
extern int LastIncomSeqno;           // income items entered by the user are numbered from this + 1
extern bool HouseholdAddrEditable;   // the registered address may be changed on the basic-data page
extern bool DataDownloaded;          // a download succeeded since the start
extern std::string DownloadDateTime; // server date and time of the last download (ROC date text)
extern std::string PaymentNo;        // payment number of the return

// The return data file being worked on (saved, opened, imported).
extern std::string FilePassword;      // the password of the current return data file; empty: none yet
extern std::string ExportPassword;    // set by the export and upload copies; when not blank a save uses it
extern std::string CurrentDataFile;   // the path of the last ordinary save
extern std::string DataFile2DFlag;    // "Y" when the opened file was saved in 2D-barcode filing
extern std::string FamilyMemberIDN;   // the owner of the family member's file being loaded
extern std::string ReturnFileType;    // file type of the return record file, "I" (FILE_TP of the trailer)
extern std::string AttachDocFlag;     // supporting documents: "1" listed, "2" standard deduction with items, else empty (flgRpt)
extern std::string ImportSkipDedTypes; // deduction kinds the import leaves out: "06,03,", ...
extern int DepntFileKind;             // file kind chosen in the dependant download dialog (0..4)
extern std::string DepntCardHolderID; // holder ID read from the member's citizen card
