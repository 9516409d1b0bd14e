#pragma once
// The rules of the start-up login that need no window: the card holder's
// name, the certificate validity notice, the query code's birth date and
// what follows a certificate module's probe.
#include <cstdint>
#include <string>

// The holder name as the card gives it (UTF-8). A name beginning with "#" is
// a hexadecimal DER value: characters 4 and 5 give its length n, the 2n hex
// digits from character 6 are UTF-8 text. The name is decoded only when the
// length fits the text and the bytes are UTF-8; otherwise it stays as read.
std::string DecodeCardHolderName(const std::string& name);

enum class TCertValidityNotice { None, Renewable, Expired };
// For a certificate whose end date (yyyymmdd) lies before today: Renewable
// when it ran five years (by the years of its dates) and today lies less
// than 80000 (as yyyymmdd numbers) after its start, else Expired. None for
// an empty end date or one not passed.
TCertValidityNotice CertValidityNoticeOf(int todayYMD, const std::string& notBefore, const std::string& notAfter);

// The birth date sent with the query code: as typed, or for a date before
// the Republic "-" and its characters 2 to 7.
std::string QueryBirthOf(bool beforeRepublic, const std::string& typed);

// What a certificate probe leads to.
struct TCertProbeStep {
    enum Kind {
        Success,   // the certificate was found: the login goes on
        TryModule, // probe the module of the new index with the new code now
        Stay,      // stay on the step without a message (the next press probes the new index)
        ShowError, // show the module's error text and stay
    } kind = ShowError;
    int index = 0;
    std::string code;
};
// After the certificate authority's module (index up to 50).
TCertProbeStep AfterCAProbe(int index, const std::string& code, uint32_t result);
// After the P7 client (51 to 100).
TCertProbeStep AfterP7Probe(int index, const std::string& code, uint32_t result);
// After the e-tax module (above 100).
TCertProbeStep AfterETaxProbe(int index, const std::string& code, uint32_t result);

// The ID of the health card's basic data ("card number,ID,name,..."): its
// second item; empty without one.
std::string HealthCardIDOf(const std::string& basicData);

// "使用者" + the first six characters of the ID + "****" + "登入成功".
std::string HealthCardLoginLogLine(const std::string& idn);
