#pragma once
// The front-end of the citizen-card security client: reading the card's
// signature certificate, signing a text or a file with the PIN (asked in the
// PIN dialog where the routine says so), the holder's ID, name and validity,
// and the texts of result codes. Results arrive in CardResultCode.
//
// Texts are UTF-8 (they are handed to the client as wide texts). Creating a
// client object that is not registered raises EOleSysError to the caller;
// every other failure of the client is caught and gives an empty result.
#include <cstdint>
#include <string>
#include <string_view>

// The PIN dialog was left with Cancel.
extern bool PINCancelled;

// Reads the card's signature certificate into the certificate tool; the
// objects stay for the getters below until SecClientReleaseCert.
void SecClientReadCert();
void SecClientReleaseCert();

// The Base64 signed data over the text or the file's bytes with the PIN;
// empty when the client failed.
std::string SecClientSignText(const std::string& text, std::string_view pin);
std::string SecClientSignFile(const std::string& fileName, std::string_view pin);
// The same with the PIN asked in the PIN dialog (language 0 Chinese, 1
// English; files always Chinese) until the card signs, the user cancels
// (CardResultCode 0x8010006E) or the card reports it is blocked (0x6983,
// handed back in CardResultCode). A wrong PIN shows the error and asks again.
std::string SecClientSignTextAskPIN(const std::string& text, int language);
std::string SecClientSignFileAskPIN(const std::string& fileName);

// Of the certificate read: the holder ID (last four digits of the ID number
// on a citizen card), the holder name (CN, else O of the subject) and its
// "0x%4.4X" code text, the validity dates as yyyymmdd and the description.
std::string SecClientGetHolderID();
std::string SecClientHolderName();
std::string SecClientHolderNameCode();
std::string SecClientNotBefore();
std::string SecClientNotAfter();
std::string SecClientCertDescription();

// CardResultCode in upper-case hexadecimal without leading zeros.
std::string SecClientErrorCodeHex();
// The text of CardResultCode in the language: the program's own table,
// then the client's; "[" + code + "]" + text for a code the client does not
// know; empty for 0. In Chinese the card reader's failures a holder meets
// (no card, card removed, no reader, cancelled, reader busy) are the
// program's own words, with "[" + code + "]" in front.
std::string SecClientErrorText(int language);

// The name cut out of a certificate subject: after "CN=" up to the next ",",
// otherwise after "O=" (up to the next ",").
std::u16string SubjectHolderName(std::u16string_view subject);
// "20" + the first six characters of a date that begins with yymmdd; empty
// for a shorter text.
std::string CardDateToYMD(std::u16string_view date);

// Program exit: references released, CardPIN wiped.
void SecClientFinalize();
