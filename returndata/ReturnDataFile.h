#pragma once
// The saved return data file: the return record stream compressed, then
// enciphered by the record cipher under the file password (the body), the
// CRC-32 of the body (4 bytes, little-endian) and a 69-byte text trailer for
// people and other tools. A file that begins with "ZVR" is a plain record
// stream instead. Also the parts of a record stream that opening reads:
// owner, name, data year and the 2D-filing flag of the trailer record.
#include "helpers/DateTime.h"
#include "helpers/Exception.h"

#include <string>
#include <string_view>

// The file fails its checksum, is too short or cut, or its content does
// not inflate: it was damaged after it was saved.
ZVR_DECLARE_EXCEPTION(EReturnFileDamaged, Exception);
// The body is whole but the password does not open it.
ZVR_DECLARE_EXCEPTION(EReturnFilePassword, Exception);

inline constexpr size_t ReturnFileChecksumSize = 4;
inline constexpr size_t ReturnFileTrailerSize = 69;
inline constexpr size_t ReturnFileTailSize = ReturnFileChecksumSize + ReturnFileTrailerSize;

// " DataYear:%.03d SaveDate:%-19s Owner:%-20s" of the data year, the save
// time as "yyyy/mm/dd hh:nn:ss" and the first 20 bytes of the taxpayer's
// name (CP950; a double-byte character that the cut would split is left out
// whole), padded with blanks: always 69 bytes.
std::string ReturnFileTrailer(int dataYear, TDateTime saveTime, std::string_view taxpayerName);

// The whole file of a record stream: body, checksum, trailer. EStreamError
// of the record cipher for a password it refuses.
std::string SealReturnFile(std::string_view recordStream, const std::string& password,
                           std::string_view trailer);

// The file is a plain record stream (its first three bytes are "ZVR").
bool IsPlainRecordStream(std::string_view fileBytes);

// The body of a sealed file after checking its length and checksum;
// EReturnFileDamaged when they do not hold.
std::string_view SealedBody(std::string_view fileBytes);

// The record stream of a checked body: EReturnFilePassword when the password
// does not open it, EReturnFileDamaged when what it opens is no zlib stream.
std::string UnsealBody(std::string_view body, const std::string& password);

// The parts of the first record (ZVR01) of a record stream: the owner's ID
// number (10 bytes at offset 68) and the taxpayer's name (60 bytes at
// offset 8), blanks removed at both ends; empty when the stream is shorter.
std::string RecordStreamOwnerIDN(std::string_view recordStream);
std::string RecordStreamTaxpayerName(std::string_view recordStream);

// The data year of a stream that begins with "ZVR01" and three characters
// that read as a number after trimming; 0 otherwise.
int RecordStreamYear(std::string_view recordStream);

// The 2D-filing flag: the character 60 bytes after the start of the trailer
// record ZVR00, "Y" for a 2D-barcode filing save, "N" after a certificate
// login; empty when there is none. The trailer is the record the stream
// ends with; a stream that does not end with a whole one is searched for the
// first "ZVR00".
std::string RecordStream2DFlag(std::string_view recordStream);
// The same of a file; empty for a file that cannot be read.
std::string ReadDataFile2DFlag(const std::string& path);


// Upper-cased ASCII letters, blanks at both ends removed: the form in which
// ID numbers are compared.
std::string ComparableIDN(std::string_view idn);
