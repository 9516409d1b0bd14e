#pragma once
// The bodies of the tax server's requests: the value encodings and one
// builder a request, each giving the fields in the order the server reads
// them. Bodies are CP950 bytes; every value is ASCII but osVer, and plain
// values pass FormValue, so valid values go out byte for byte.
#include <string>
#include <string_view>
#include <vector>

class TGCACtrl;

// ---- value encodings (inputs and results are CP950 bytes) ----

// Standard Base64 of the bytes, no line breaks.
std::string B64Value(std::string_view bytes);
// Base64 of the UTF-8 text's CP950 bytes by the signing library (the
// control's Base64Encode); empty for an empty text, without a library call.
// A library failure raises ENetError with the status text.
std::string LB64Value(TGCACtrl& gca, std::string_view utf8);
// CR, LF, "+", "/" and "=" of a Base64 text as "%0D", "%0A", "%2B", "%2F", "%3D".
std::string ESCValue(std::string_view base64);
// The first line of the file that the control's Base64EncodeFile writes
// with "=" escaped: the Base64 text of the file with each "=" as "%3D".
// The work file is removed afterwards. Failures raise ENetError with the
// status text or the file message.
std::string FILE64Value(TGCACtrl& gca, const std::string& inputFile, const std::string& workFile);

// certTp of a financial certificate by the issuer chosen at login: "3" up
// to 50, "4" up to 100, else "7".
std::string FinancialCertTp(int issuerIndex);

// ---- what every request carries ----
struct TRequestContext {
    TGCACtrl* gca = nullptr; // the main signing control, for LB64
    std::string version;     // GetVersionText3 of the program
    std::string osVer;       // OSVersionText (UTF-8)
    std::string ip;          // GetLocalIP
};
// The context of the running program (dmZVRMain->gcaMain, its version record).
TRequestContext CurrentRequestContext();

// The health card's values of a request (from the card front-end).
struct THealthCardFields {
    std::string encryptedPassword; // the card server's encryption of the registration password (bytes)
    std::string versionAndRandom;  // the component version followed by the card's random number
    std::string loginSignature;    // the login signature (Base64)
    std::string encryptedBaseData; // the card server's basic encryption of the basic data (bytes)
};

// The identity methods of a download, as DepDownloadMethod numbers them.
enum TDownloadMethod : int {
    dlmServerCert = 0, // spouse or dependant: the envelope of the holder ID for the server's certificate
    dlmCitizenCard = 2,
    dlmFinancialCert = 3,
    dlmHealthCard = 7,
    dlmQueryCode = 8,
};

// One download: the method, the person and the proof.
struct TDownloadRequest {
    int method = dlmQueryCode;
    int entrance = 0;        // 0 own data, 1 spouse or dependant, 2 reference list again
    std::string idn;         // the ID of the person whose data is asked for
    std::string name;        // UTF-8; LB64 in the body (a blank own citizen-card name as " ")
    std::string signature;   // citizen card, financial certificate: the signed data (Base64);
                             // server certificate: the envelope (Base64, sent as it stands)
    std::string certTp;      // financial certificate: FinancialCertTp
    THealthCardFields card;  // health card
    std::string queryCode;   // query code: both halves
    std::string queryBirth;  // query code: the birth date
    std::string householdNo; // query code: the household number
    std::string dependents;  // entrance 1: the IDs of mpAllDepnts joined by ","
};
// The certTp of the request's method ("0", "2", the certificate's, "A", "8").
std::string DownloadCertTp(const TDownloadRequest& request);
// "/zvr/servletzvrdownload"
std::string DownloadBody(const TRequestContext& context, const TDownloadRequest& request);

// The upload's proof by login mode.
struct TUploadRequest {
    int loginMode = 0;       // a TLoginMode value
    std::string seal;        // FILE64Value, SignedSeal or EnvelopeSeal by the mode
    std::string certTp;      // financial certificate: FinancialCertTp
    std::string idn;         // the login ID (internet filing: the certificate holder's)
    std::string householdNo; // household mode
    THealthCardFields card;  // health-card mode
};
// "/zvr/servletzvrfirstupload"
std::string UploadBody(const TRequestContext& context, const TUploadRequest& request);
// The seals of the upload: the signed Base64 text of the archive (citizen
// card, financial certificate), and the envelope of the archive for the
// server's certificate file as the library's Base64 (internet filing;
// ENetError with the status text when the library fails).
std::string SignedSeal(std::string_view signature);
std::string EnvelopeSeal(TGCACtrl& gca, std::string_view archive, const std::string& serverCertFile);

// "/zvr/zvrsignvaild": "&idn=...&certTp=...&seal=ESC(signature)&ip=...".
std::string SignValidBody(const TRequestContext& context, const std::string& idn, const std::string& certTp,
                          std::string_view signature);

// The IDs of the persons of mpAllDepnts in record order, joined by ",".
std::string DependentsField();
