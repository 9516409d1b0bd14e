/*
 * Holds the login and return state that the program's forms share. SetLoginMode stores the mode
 * and derives the data file extension from it through LoginModeFileExt. WipeLoginSecrets empties
 * just the four TSecretText holders, and ClearLoginState calls it before putting the other values
 * back to their start. ReturnFileType and ReleaseDate are outside that reset and keep what they
 * hold.
 */
#include "helpers/ZVRLoginState.h"

std::string LastOpenPath;
int LoginMode = 0;
std::string DataFileExt;
std::string LoginHouseholdIDN;
std::string LoginCardIDN;
std::string LoginCertIDN;
std::string LoginHealthCardIDN;
std::string LoginTaxpayerName;
std::string TaxpayerName;
std::string TaxpayerNameCode;
std::string CertLoginName;
std::string HouseholdNo;
bool HouseholdChecked = false;
int CertIssuerIndex = 0;
std::string CertIssuerCode;
TSecretText HealthCardPassword;
TSecretText CardPIN;
TSecretText LoginPIN;
uint32_t CardResultCode = 0;
std::string QueryCode1;
std::string QueryCode2;
std::string QueryBirth;
std::string OSVersionText;
std::string OldSystemNotice;
int LoadedFileYear = 0;
bool FileLoaded = false;
int DownloadIncomeCount = 0;
int LastIncomSeqno = 0;
bool HouseholdAddrEditable = false;
std::string TaxOfficeAtmCode;
bool DataDownloaded = false;
int RequiredAcctLen = 0;
std::string DownloadDateTime;
std::string PaymentNo;
std::string TaxOfficeCode;
std::string TaxOfficeCtrlCode;
std::string SaperTaxMode;
std::string FilePassword;
std::string ExportPassword;
std::string CurrentDataFile;
std::string DataFile2DFlag;
std::string FamilyMemberIDN;
std::string AttachDocFlag;
std::string DownloadPersonIDN;
int DepDownloadMethod = 0;
std::string DocListMode;
bool DownloadDeductRead = false;
// This flag and the next start true, so downloaded amounts apply until something switches them
// off; ClearLoginState therefore sets them back to true, not false.
bool DownloadInsuranceOn = true;
bool DownloadTuitionOn = true;
Currency DownloadedIncomeTotal;
TSecretText DepPIN;
std::string DepPersonName;
int DepCertIssuerIndex = 0;
std::string DepCertIssuerCode;
std::string DepHealthCardIDN;
std::string DepHealthCardName;
std::string DepHouseholdNo;
std::string DepQueryBirth;
std::string DepQueryCode1;
std::string DepQueryCode2;
std::string DepQueryName;
int DownloadListKind = 0;
std::string ImportSkipDedTypes;
int DepntFileKind = 0;
std::string DepntCardHolderID;
char ReturnFileType = 'I';
std::string ReleaseDate = "1060518";
std::string TaxOfficeImportMark;
Currency CreditCardPayAmount;
Currency UploadPaidAmount;
bool UploadSucceeded = false;
std::string CardPayKind;
std::string CreditCardAuthDate;
std::string EarlierPaidAmount;

// The citizen card and the financial certificate share one extension, so the mode can't be told
// back from it. Modes 0 and 6 and any unlisted number fall to the default, whose empty text tells
// SetLoginMode to keep the extension.
std::string LoginModeFileExt(int mode) {
    switch (mode) {
    case LoginMode2D:
        return "NTY";
    case LoginModeHousehold:
        return "NTW";
    case LoginModeCitizenCard:
    case LoginModeFinancialCert:
        return "NTX";
    case LoginModeHealthCard:
        return "NTH";
    default:
        return {};
    }
}

void SetLoginMode(int mode) {
    LoginMode = mode;
    // An empty extension must not overwrite the present one: after mode 1 has set "NTW", a call
    // with 0 changes LoginMode and leaves "NTW".
    if (std::string ext = LoginModeFileExt(mode); !ext.empty())
        DataFileExt = ext;
}

// Covers the user's own secrets and the dependant's PIN alike; IDs, names and LoginMode stay.
void WipeLoginSecrets() {
    HealthCardPassword.Clear();
    CardPIN.Clear();
    LoginPIN.Clear();
    DepPIN.Clear();
}

void ClearLoginState() {
    WipeLoginSecrets();
    // The list holds addresses, so clear() works on the globals themselves and not on copies. A
    // new text global has to join a list here, or it keeps its value through the reset.
    for (std::string* text :
         {&LastOpenPath,       &DataFileExt,        &LoginHouseholdIDN,   &LoginCardIDN,
          &LoginCertIDN,       &LoginHealthCardIDN, &LoginTaxpayerName,   &TaxpayerName,
          &TaxpayerNameCode,   &CertLoginName,      &HouseholdNo,         &CertIssuerCode,
          &QueryCode1,         &QueryCode2,         &QueryBirth,          &OSVersionText,
          &OldSystemNotice,    &DownloadDateTime,   &PaymentNo,           &FilePassword,
          &ExportPassword,     &CurrentDataFile,    &DataFile2DFlag,      &FamilyMemberIDN,
          &ImportSkipDedTypes, &DepntCardHolderID,  &TaxOfficeImportMark, &CardPayKind,
          &AttachDocFlag,      &TaxOfficeCode,      &TaxOfficeCtrlCode,   &TaxOfficeAtmCode,
          &SaperTaxMode,       &CreditCardAuthDate, &EarlierPaidAmount})
        text->clear();
    // Plain assignment is enough, as the loop above emptied DataFileExt and mode 0 has no
    // extension to set.
    LoginMode = 0;
    HouseholdChecked = false;
    CertIssuerIndex = 0;
    CardResultCode = 0;
    LoadedFileYear = 0;
    FileLoaded = false;
    DownloadIncomeCount = 0;
    DataDownloaded = false;
    RequiredAcctLen = 0;
    DepntFileKind = 0;
    HouseholdAddrEditable = false;
    LastIncomSeqno = 0;
    CreditCardPayAmount = Currency();
    UploadPaidAmount = Currency();
    UploadSucceeded = false;
    DownloadPersonIDN.clear();
    DepDownloadMethod = 0;
    DocListMode.clear();
    DownloadDeductRead = false;
    DownloadInsuranceOn = true;
    DownloadTuitionOn = true;
    DownloadedIncomeTotal = Currency();
    for (std::string* text : {&DepPersonName, &DepCertIssuerCode, &DepHealthCardIDN, &DepHealthCardName,
                              &DepHouseholdNo, &DepQueryBirth, &DepQueryCode1, &DepQueryCode2, &DepQueryName})
        text->clear();
    DepCertIssuerIndex = 0;
    DownloadListKind = 0;
}
