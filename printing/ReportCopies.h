#pragma once
// Saved report copies (".Prx" in PrnDataDir): the saved pages of a printed
// document followed by the 27-byte owner trailer (" Owner:" and the owner
// text, 20 bytes), enciphered with TCBCEncrypt under the copy's password,
// then deflated (zlib, level 9). The plain copy exists only in memory;
// copies are written atomically with mode 0600.
#include "helpers/Exception.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TdmZVRMain;
class TQRReportBase;

ZVR_DECLARE_EXCEPTION(EReportCopyError, Exception);
// The stored bytes are no zlib stream.
ZVR_DECLARE_EXCEPTION(EReportCopyInflateError, EReportCopyError);

// Kinds of copies, the part of the name after the masked identity.
inline constexpr const char* RptKindNotes = "-Rpt2T";         // notes page of the reference lists
inline constexpr const char* RptKindIncome = "-RptD";         // income reference list
inline constexpr const char* RptKindDeduction = "-Rpt2D";     // deduction reference list
inline constexpr const char* RptKindReceipt = "-RptA";        // receipt of the filed return
inline constexpr const char* RptKindMail = "-RptB";           // mailing cover
inline constexpr const char* RptKindList = "-RptC";           // statement of supporting documents
inline constexpr const char* RptKindListPDF = "-RptCPDF";     // the statement prepared for PDF output
inline constexpr const char* RptKindPayment = "-RptE";        // payment slip
inline constexpr const char* RptKindSaperTax = "-RptF";       // separate-assessment application
inline constexpr const char* RptKindListTitle = "-RptCTitle"; // title page only moved by bundles

inline constexpr size_t OwnerTrailerSize = 27;

// The first four characters of the ID number, "XXX", its characters 8 to 10
// (fewer for a shorter ID).
std::string MaskedPersonID(std::string_view idn);
// MaskedPersonID, "-" and the birth year: "A123XXX789-075".
std::string MaskedIdentity(std::string_view idn, std::string_view birth);
// PrnDataDir + "105-" + masked identity + kind [+ "-" + MaskedPersonID of
// the downloaded person when that is not the taxpayer] + ".Prx".
std::string ReportCopyFileName(std::string_view idn, std::string_view birth, std::string_view kind,
                               std::string_view personIDN = {});

// The household password: IDN, BIRTH, HSN, TOWN and VILL joined.
std::string HouseholdCopyPassword(std::string_view idn, std::string_view birth, std::string_view hsn,
                                  std::string_view town, std::string_view vill);
// The password of a kind: the taxpayer's ID number for the reference lists
// ("-Rpt2T", "-RptD", "-Rpt2D"), the household password for the others.
std::string ReportCopyPassword(TdmZVRMain& dm, std::string_view kind);
// ReportCopyFileName of the return's taxpayer (mpBasic).
std::string ReportCopyFileName(TdmZVRMain& dm, std::string_view kind, std::string_view personIDN = {});
// The masked identity of the return's taxpayer.
std::string MaskedIdentity(TdmZVRMain& dm);

// " Owner:" and the owner (UTF-8) in CP950, cut at a character to at most
// 20 bytes and padded with blanks to 20.
std::string OwnerTrailer(std::string_view owner);

// The stored bytes of a copy of saved pages.
std::string SealReportCopy(std::string_view savedPages, const std::string& password, std::string_view owner);
// The saved pages of a copy's stored bytes, the trailer cut off (with
// requireOwner the trailer must hold "Owner"; without, the bytes stay whole,
// since the pages are read from the start). EReportCopyError for a copy
// that does not inflate, does not decipher with the password, or lacks its
// trailer.
std::string UnsealReportCopy(std::string_view stored, const std::string& password, bool requireOwner = true);

struct TReportCopy {
    std::string fileName;
    std::string password;
    std::string owner; // UTF-8
};

// Prepares the report and writes it as the copy, replacing an older one.
// False on any failure (logged), with no file left under the name.
bool SaveReportCopy(TQRReportBase& report, const TReportCopy& copy);
// The saved pages of a copy: nullopt without a message when the file does
// not exist; a copy that does not inflate shows only "報表檔解壓縮失敗", and
// one that does not open with the password or lacks its trailer shows
// "Error_IO_password"; both give nullopt.
std::optional<std::string> OpenReportCopy(const std::string& fileName, const std::string& password,
                                          bool requireOwner = true);

// Deletes the saved copies of the return's taxpayer: every ".Prx" file in
// PrnDataDir and in its folder "tmp" whose name holds the masked identity
// and that opens under this return's key (another household with the same
// masked identity keeps its copies). Nothing is deleted for a return without
// an ID number. Returns the names of the copies that could not be deleted.
std::vector<std::string> DeleteReportCopies(TdmZVRMain& dm);
// The message that names the copies DeleteReportCopies could not delete.
std::string ReportCopiesKeptText(const std::vector<std::string>& kept);
