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
std::string HouseholdNo;
bool HouseholdChecked = false;
int CertIssuerIndex = 0;
std::string CertIssuerCode;
std::string OSVersionText;
std::string OldSystemNotice;
int LoadedFileYear = 0;
bool DataDownloaded = false;
std::string DownloadDateTime;
std::string PaymentNo;
