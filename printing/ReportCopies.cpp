#include "printing/ReportCopies.h"

#include "helpers/CBCEncrypt.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/TaxYear.h"
#include "helpers/ZLibTool.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLib.h"
#include "printing/QuickRep.h"
#include "recordmodel/RecordText.h"
#include "returndata/ReturnDataFile.h"
#include "returndata/ZVRDataModule.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

constexpr size_t OwnerTextSize = 20;

std::string BasicField(TdmZVRMain& dm, const char* name) {
    dm.mpBasic.First();
    return std::string(TrimBlanks(dm.mpBasic.GetFieldAsString(name)));
}

bool IsReferenceListKind(std::string_view kind) {
    return kind == RptKindNotes || kind == RptKindIncome || kind == RptKindDeduction;
}

// The report folder keeps the household's documents: private to the user.
void KeepFolderPrivate(const std::string& fileName) {
    std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    struct stat info;
    if (!folder.empty() && ::stat(folder.c_str(), &info) == 0 && info.st_uid == ::geteuid() &&
        (info.st_mode & 0777) != 0700)
        ::chmod(folder.c_str(), 0700);
}

} // namespace

std::string MaskedPersonID(std::string_view idn) {
    std::string mask(idn.substr(0, 4));
    mask += "XXX";
    if (idn.size() > 7)
        mask += idn.substr(7, 3);
    return mask;
}

std::string MaskedIdentity(std::string_view idn, std::string_view birth) {
    return MaskedPersonID(idn) + "-" + std::string(birth);
}

std::string ReportCopyFileName(std::string_view idn, std::string_view birth, std::string_view kind,
                               std::string_view personIDN) {
    std::string name =
        PrnDataDir + std::to_string(TaxYear) + "-" + MaskedIdentity(idn, birth) + std::string(kind);
    if (!personIDN.empty() && ComparableIDN(personIDN) != ComparableIDN(idn))
        name += "-" + MaskedPersonID(personIDN);
    return name + ".Prx";
}

std::string HouseholdCopyPassword(std::string_view idn, std::string_view birth, std::string_view hsn,
                                  std::string_view town, std::string_view vill) {
    std::string password(idn);
    for (std::string_view part : {birth, hsn, town, vill})
        password += part;
    return password;
}

std::string ReportCopyPassword(TdmZVRMain& dm, std::string_view kind) {
    if (IsReferenceListKind(kind))
        return BasicField(dm, "IDN");
    return HouseholdCopyPassword(BasicField(dm, "IDN"), BasicField(dm, "BIRTH"), BasicField(dm, "HSN"),
                                 BasicField(dm, "TOWN"), BasicField(dm, "VILL"));
}

std::string ReportCopyFileName(TdmZVRMain& dm, std::string_view kind, std::string_view personIDN) {
    return ReportCopyFileName(BasicField(dm, "IDN"), BasicField(dm, "BIRTH"), kind, personIDN);
}

std::string MaskedIdentity(TdmZVRMain& dm) {
    return MaskedIdentity(BasicField(dm, "IDN"), BasicField(dm, "BIRTH"));
}

std::string OwnerTrailer(std::string_view owner) {
    const std::string bytes = Utf8ToCp950(owner);
    size_t cut = 0;
    while (cut < bytes.size()) {
        size_t next = cut + Cp950CharLength(bytes, cut);
        if (next > OwnerTextSize)
            break;
        cut = next;
    }
    std::string trailer = " Owner:" + bytes.substr(0, cut);
    trailer.resize(OwnerTrailerSize, ' ');
    return trailer;
}

std::string SealReportCopy(std::string_view savedPages, const std::string& password, std::string_view owner) {
    std::string plain(savedPages);
    plain += OwnerTrailer(owner);
    TCBCEncrypt cipher;
    cipher.PW = password;
    cipher.EncodeStream(plain);
    return ZLibCompress(cipher.ResultStream(), 9);
}

std::string UnsealReportCopy(std::string_view stored, const std::string& password, bool requireOwner) {
    std::string enciphered;
    try {
        enciphered = ZLibInflate(stored);
    } catch (const EZipFunctionError&) {
        throw EReportCopyInflateError("報表檔解壓縮失敗");
    }
    TCBCEncrypt cipher;
    cipher.PW = password;
    try {
        cipher.DecodeStream(enciphered);
    } catch (const EStreamError& e) {
        throw EReportCopyError(e.what());
    }
    std::string plain = cipher.ResultStream();
    if (!requireOwner)
        return plain;
    if (plain.size() < OwnerTrailerSize ||
        std::string_view(plain).substr(plain.size() - OwnerTrailerSize).find("Owner") ==
            std::string_view::npos)
        throw EReportCopyError("Owner trailer missing");
    plain.resize(plain.size() - OwnerTrailerSize);
    return plain;
}

bool SaveReportCopy(TQRReportBase& report, const TReportCopy& copy) {
    std::error_code error;
    std::filesystem::remove(copy.fileName, error);
    try {
        if (std::filesystem::exists(copy.fileName))
            throw Exception("舊的報表檔無法刪除");
        std::string pages = report.PreparedReportBytes();
        KeepFolderPrivate(copy.fileName);
        WriteFileAtomically(copy.fileName, SealReportCopy(pages, copy.password, copy.owner), 0600);
        return true;
    } catch (const std::exception& e) {
        AppendActionLog("報表檔 " + copy.fileName + " 產生失敗: " + e.what());
        std::filesystem::remove(copy.fileName, error);
        return false;
    }
}

std::optional<std::string> OpenReportCopy(const std::string& fileName, const std::string& password,
                                          bool requireOwner) {
    std::optional<std::string> stored;
    try {
        stored = TryReadFileBytes(fileName);
    } catch (const std::exception& e) {
        AppendActionLog(e.what());
    }
    if (!stored)
        return std::nullopt;
    try {
        return UnsealReportCopy(*stored, password, requireOwner);
    } catch (const EReportCopyInflateError&) {
        ShowMsgError("報表檔解壓縮失敗");
        return std::nullopt;
    } catch (const EReportCopyError&) {
        ShowMsgInfo("Error_IO_password");
        return std::nullopt;
    }
}

namespace {

// The kind in a copy's name after the masked identity: "-RptD" of
// "-RptD-A123XXX789.Prx".
std::string_view KindInName(std::string_view rest) {
    size_t end = rest.find_first_of("-.", 1);
    return rest.substr(0, end == std::string_view::npos ? rest.size() : end);
}

// The copy opens under the return's key of its kind.
bool IsCopyOfReturn(TdmZVRMain& dm, const std::filesystem::path& file, std::string_view kind) {
    try {
        std::optional<std::string> stored = TryReadFileBytes(file.string());
        if (!stored)
            return false;
        UnsealReportCopy(*stored, ReportCopyPassword(dm, kind));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

std::vector<std::string> DeleteReportCopies(TdmZVRMain& dm) {
    namespace fs = std::filesystem;
    std::vector<std::string> kept;
    if (BasicField(dm, "IDN").empty())
        return kept;
    const std::string stem = MaskedIdentity(dm);
    std::vector<fs::path> copies;
    for (const fs::path& folder : {fs::path(PrnDataDir), fs::path(PrnDataDir) / "tmp"}) {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            const size_t at = name.find(stem);
            if (at != std::string::npos && name.ends_with(".Prx") && entry.is_regular_file(error) &&
                IsCopyOfReturn(dm, entry.path(), KindInName(std::string_view(name).substr(at + stem.size()))))
                copies.push_back(entry.path());
        }
    }
    for (const fs::path& copy : copies) {
        std::error_code error;
        if (!fs::remove(copy, error) || error) {
            AppendActionLog("報表檔 " + copy.string() + " 無法刪除: " + error.message());
            kept.push_back(copy.string());
        }
    }
    return kept;
}

std::string ReportCopiesKeptText(const std::vector<std::string>& kept) {
    std::string text = "下列報表檔無法刪除：";
    for (const std::string& name : kept)
        text += "\r\n" + name;
    return text;
}
