#include "returndata/ReturnFileOps.h"

#include "helpers/Big5Text.h"
#include "helpers/CBCEncrypt.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/Encode.h"
#include "helpers/FileIO.h"
#include "helpers/IdentityChecks.h"
#include "helpers/InputPassword.h"
#include "helpers/LogUtil.h"
#include "helpers/TaxYear.h"
#include "helpers/TextEncodings.h"
#include "helpers/ZLibTool.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLib.h"
#include "recordmodel/RecordText.h"
#include "helpers/ZVRLoginState.h"
#include "returndata/LastOpenPaths.h"
#include "returndata/ReturnDataFile.h"
#include "returndata/ZVRDataModule.h"

#include <filesystem>
#include <optional>

namespace {

const char* const FileReadErrorText = "檔案錯誤，請注意檔案中不可包含罕用字!";
const char* const WrongPasswordText = "保護密碼輸入不正確，密碼字母必須使用正確的大小寫";
const char* const Not2DFileText = "此檔案不是[二維]申報檔，無法開啟";
const char* const CertificateFileText = "此檔案是用[憑證]方式儲存，用[戶號+IDN]方式登入不可開啟";
const char* const OtherYearText = "非本年度資料，無法開啟";
const char* const OwnFileText =
    "此為納稅義務人本人之所得資料，而非配偶或扶養親屬之所得資料，請重新選取檔案！";
const char* const NotAMemberText = "該所得資料尚未加入配偶或扶養親屬內，請先輸入此人資料，再進行所得載入";
const char* const CardMismatchText = "該所得資料與憑證資料不符合，請重新選取檔案！";
const char* const ForeignImportText = "大陸或外籍人士無法使用匯入功能";

constexpr size_t TrailerNameSize = 20;

TZVRIOServices& ReturnFileModule(TdmZVRMain& dm) {
    if (!dm.ZVRIO)
        throw Exception("The return-file module is not there");
    return *dm.ZVRIO;
}

std::string PayerField(TdmZVRMain& dm, const char* field) {
    dm.mpBasic.First();
    return dm.mpBasic.GetFieldAsString(field);
}

// The record stream of the return as the return-file module writes it;
// nullopt when it could not (it has logged why).
// The plain stream passes through a file in memory only, so that no
// plaintext of the return is left on a disk however the program ends.
std::optional<std::string> WriteRecordStream(TdmZVRMain& dm, const std::string& path) {
    TMemoryFile work({}, path);
    if (!ReturnFileModule(dm).SaveFile(work.Path(), false))
        return std::nullopt;
    return ReadFileBytes(work.Path());
}

bool LoadRecordStream(TdmZVRMain& dm, std::string_view stream, const std::string& path) {
    TMemoryFile work(stream, path);
    return ReturnFileModule(dm).LoadFile(work.Path());
}

std::string ChooseSavePassword(TdmZVRMain& dm) {
    if (!TrimBlanks(ExportPassword).empty())
        return ExportPassword;
    return SettleFilePassword(PayerField(dm, "IDN"), SaveFilePasswordLadder).value_or(std::string());
}

// The taxpayer's name as the trailer holds it.
std::string TrailerName(TdmZVRMain& dm) { return PayerField(dm, "TAX_PAYER").substr(0, 60); }

void KeepBackup(const std::string& path) {
    if (auto previous = TryReadFileBytes(path))
        WriteFileAtomically(path + ".bak", *previous);
}

void RememberPath(const std::string& path) {
    LastOpenPath = path;
    try {
        SaveLastOpenPath();
    } catch (const std::exception& error) {
        AppendActionLog("無法記錄最近開啟的檔案: " + std::string(error.what()));
    }
}

bool SaveSteps(TdmZVRMain& dm, const std::string& path) {
    std::optional<std::string> stream = WriteRecordStream(dm, path);
    if (!stream)
        return false;
    std::string password = ChooseSavePassword(dm);
    std::string file = SealReturnFile(*stream, password, ReturnFileTrailer(TaxYear, Now(), TrailerName(dm)));
    // Temporaries of an earlier save of this folder that did not end.
    RemoveStaleTemporaries(std::filesystem::path(path).parent_path().string(), kAtomicTempPrefix);
    KeepBackup(path);
    WriteFileAtomically(path, file);
    // A copy under the export password (the upload's data copy, an export
    // bundle's data file) is no file of the user's to open again.
    if (TrimBlanks(ExportPassword).empty()) {
        CurrentDataFile = path;
        RememberPath(path);
    }
    return true;
}

// --- opening ---

// Refusals of an open: each shows its message.
struct EOpenRefused {};

[[noreturn]] void Refuse(const std::string& key, const FormatArgs& args = {}) {
    ShowMsgError(key, args);
    throw EOpenRefused{};
}

// The file's bytes; the read-error message when it cannot be read.
std::string ReadDataFile(const std::string& path) {
    try {
        return ReadFileBytes(path);
    } catch (const EFileError&) {
        Refuse(FileReadErrorText);
    }
}

// The record stream of a data file and the password that opened it (empty
// for a plain stream); nullopt when the user cancelled the password.
struct OpenedStream {
    std::string stream;
    std::string password;
};

std::optional<OpenedStream> OpenStream(const std::string& fileBytes) {
    if (IsPlainRecordStream(fileBytes))
        return OpenedStream{fileBytes, {}};
    std::string_view body = SealedBody(fileBytes);
    std::optional<std::string> password = InputPassword(pdmEnterFilePassword);
    if (!password)
        return std::nullopt;
    return OpenedStream{UnsealBody(body, *password), *password};
}

// The login's recorded ID number in the modes that test the owner by it.
std::optional<std::string> RecordedLoginIDN(TdmZVRMain& dm) {
    switch (LoginMode) {
    case LoginModeInternet:
    case LoginModeCitizenCard:
    case LoginModeFinancialCert:
    case LoginModeHealthCard:
        return dm.LoginIDN();
    default:
        return std::nullopt;
    }
}

bool IsHouseholdMode() { return LoginMode == LoginModeHousehold || LoginMode == LoginMode2D; }

// The file's owner typed by the user; false when the user cancelled. A
// different number refuses the file.
bool ConfirmOwnerByTyping(const std::string& owner, const std::string& name) {
    std::optional<std::string> typed = InputPassword(pdmEnterIDN);
    if (!typed)
        return false;
    if (ComparableIDN(*typed) != ComparableIDN(owner))
        Refuse("Error_IO_LoadFile_ErrorIDN2", {Cp950ToUtf8(name)});
    return true;
}

// The owner tests of an open: the identity recorded at login, never the
// file's own content, decides. In the household and 2D logins, which may
// start without an ID, the user proves knowing the owner's number by typing
// it. False when the user cancelled.
bool CheckOpenOwner(TdmZVRMain& dm, const std::string& stream, const std::string& path) {
    const std::string owner = RecordStreamOwnerIDN(stream);
    if (auto login = RecordedLoginIDN(dm); login && ComparableIDN(*login) != ComparableIDN(owner))
        Refuse("Error_IO_LoadFile_ErrorIDN", {path});
    if (!IsHouseholdMode() && LoginMode != LoginModeHealthCard)
        return true;
    const std::string name = RecordStreamTaxpayerName(stream);
    if (IsHouseholdMode() && !TrimBlanks(LoginHouseholdIDN).empty() &&
        ComparableIDN(LoginHouseholdIDN) != ComparableIDN(owner))
        Refuse("Error_IO_LoadFile_ErrorIDN2", {Cp950ToUtf8(name)});
    return ConfirmOwnerByTyping(owner, name);
}

void CheckFilingMode(const std::string& flag) {
    if (LoginMode == LoginMode2D && flag != "Y")
        Refuse(Not2DFileText);
    if (LoginMode == LoginModeHousehold && flag == "N")
        Refuse(CertificateFileText);
}

// After a successful open in the household and 2D logins the identity is
// the owner's that the user typed; the name is the file's.
void TakeOpenedIdentity(const std::string& stream) {
    if (!IsHouseholdMode() && LoginMode != LoginModeHealthCard)
        return;
    TaxpayerName = RecordStreamTaxpayerName(stream);
    if (IsHouseholdMode() && TrimBlanks(LoginHouseholdIDN).empty())
        LoginHouseholdIDN = RecordStreamOwnerIDN(stream);
}

bool OpenSteps(TdmZVRMain& dm, const std::string& path) {
    DataDownloaded = true;
    std::optional<OpenedStream> opened = OpenStream(ReadDataFile(path));
    if (!opened || !CheckOpenOwner(dm, opened->stream, path))
        return false;
    std::string flag = RecordStream2DFlag(opened->stream);
    CheckFilingMode(flag);
    if (!LoadRecordStream(dm, opened->stream, path))
        return false;
    DataFile2DFlag = flag;
    TakeOpenedIdentity(opened->stream);
    FilePassword = opened->password;
    RememberPath(path);
    return true;
}

// Runs the steps of an open or import and turns each failure into its
// message: a damaged file, a wrong password, any other error.
template <class Steps> bool ReportingFailures(const std::string& path, Steps&& steps) {
    try {
        return steps();
    } catch (const EOpenRefused&) {
        return false;
    } catch (const EReturnFileDamaged& error) {
        AppendActionLog("申報資料檔損毀: " + std::string(error.what()));
        ShowMsgError("Error_IO_LoadFile_Damaged", {path});
    } catch (const EReturnFilePassword&) {
        ShowMsgError(WrongPasswordText);
    } catch (const std::exception& error) {
        AppendActionLog("讀取申報資料檔失敗: " + std::string(error.what()));
        ShowMsgError("Error_IO_LoadFile_ErrorRead", {path});
    }
    return false;
}

// --- family member's file ---

bool IsOwnFile(TdmZVRMain& dm, const std::string& owner) {
    const std::string id = ComparableIDN(owner);
    if (!TrimBlanks(LoginHouseholdIDN).empty() && id == ComparableIDN(LoginHouseholdIDN))
        return true;
    if (auto login = dm.LoginIDN(); login && !TrimBlanks(*login).empty() && id == ComparableIDN(*login))
        return true;
    return id == ComparableIDN(PayerField(dm, "IDN"));
}

void RefuseInfo(const char* text) {
    ShowMsgInfo(text);
    throw EOpenRefused{};
}

bool HasOwnDeduction(TdmZVRMain& dm, const char* type, const std::string& idn) {
    TMemoryParsing& deduct = dm.mpDeduct;
    int saved = deduct.GetRecNo();
    bool found = deduct.Locate({"DED_TP", "IDN"}, {type, idn}, false);
    if (saved >= 0 && saved < deduct.GetRecordCount())
        deduct.MoveTo(saved);
    return found;
}

bool FamilySteps(TdmZVRMain& dm, const std::string& path) {
    FamilyMemberIDN.clear();
    ImportSkipDedTypes.clear();
    DataDownloaded = true;
    // A plain stream is taken as well, after the same year, owner and
    // membership tests as a deciphered one.
    std::optional<OpenedStream> opened = OpenStream(ReadDataFile(path));
    if (!opened)
        return false;
    TMemoryFile work(opened->stream, path);
    TZVRIOServices& module = ReturnFileModule(dm);
    int year = module.ReadFileYear(work.Path());
    FamilyMemberIDN = RecordStreamOwnerIDN(opened->stream);
    if (year != TaxYear)
        RefuseInfo(OtherYearText);
    if (IsOwnFile(dm, FamilyMemberIDN))
        RefuseInfo(OwnFileText);
    TMemoryParsing& persons = dm.mpAllDepnts;
    if (!persons.Locate({"IDN"}, {FamilyMemberIDN}, true))
        RefuseInfo(NotAMemberText);
    if (DepntFileKind == 0 &&
        FamilyMemberIDN.substr(std::min<size_t>(6, FamilyMemberIDN.size())) != TrimBlanks(DepntCardHolderID))
        RefuseInfo(CardMismatchText);
    ImportSkipDedTypes = FamilySkipDedTypes(
        TrimBlanks(persons.GetFieldAsString("TITLE")), FamilyMemberIDN, persons.GetFieldAsString("YR"),
        HasOwnDeduction(dm, "03", FamilyMemberIDN), HasOwnDeduction(dm, "17", FamilyMemberIDN));
    return module.ImportFile(work.Path());
}

// --- import of a plain record file ---

// The first line of the file: the text up to its first CR or LF.
std::string FirstLine(const std::string& bytes) { return bytes.substr(0, bytes.find_first_of("\r\n")); }

std::string ColumnText(const std::string& line, size_t offset, size_t size) {
    return offset < line.size() ? line.substr(offset, size) : std::string();
}

// The name of an imported file (UTF-8 in columns 9 to 68) as the login
// keeps it: CP950 with characters Big5 lacks as "□", and its code text.
void TakeImportedName(const std::string& utf8Name) {
    std::u16string wide;
    UTF8ToWide(wide, utf8Name, utf8Name.size());
    size_t first = wide.find_first_not_of(u' ');
    wide = first == std::u16string::npos ? std::u16string()
                                         : wide.substr(first, wide.find_last_not_of(u' ') - first + 1);
    TaxpayerName = Utf16ToBig5Boxed(wide);
    TaxpayerNameCode = WideToHexText(std::u16string_view(wide).substr(0, 100));
}

bool ImportSteps(TdmZVRMain& dm, const std::string& path) {
    const std::string line = FirstLine(ReadFileBytes(path));
    const std::string owner = ColumnText(line, 68, 10);
    if (!IsIDNFormat(owner)) {
        ShowMsgInfo(ForeignImportText);
        return false;
    }
    if (IsHouseholdMode()) {
        const std::string utf8Name = ColumnText(line, 8, 60);
        if (!TrimBlanks(LoginHouseholdIDN).empty() &&
            ComparableIDN(LoginHouseholdIDN) != ComparableIDN(owner))
            Refuse("Error_IO_LoadFile_ErrorIDN2", {std::string(TrimBlanks(utf8Name))});
        if (!ConfirmOwnerByTyping(owner, Utf8ToCp950(TrimBlanks(utf8Name))))
            return false;
        if (!ReturnFileModule(dm).LoadFile(path))
            return false;
        TakeImportedName(utf8Name);
        LoginHouseholdIDN = owner;
    } else {
        if (auto login = dm.LoginIDN(); login && ComparableIDN(*login) != ComparableIDN(owner))
            Refuse("Error_IO_LoadFile_ErrorIDN", {path});
        if (!ReturnFileModule(dm).LoadFile(path))
            return false;
    }
    RememberPath(path);
    return true;
}

} // namespace

bool SaveReturnFile(TdmZVRMain& dm, const std::string& path) {
    bool ok = false;
    try {
        ok = SaveSteps(dm, path);
    } catch (const std::exception& error) {
        AppendActionLog("儲存申報資料檔失敗: " + std::string(error.what()));
    }
    if (!ok)
        ShowMsgError("Error_IO_SaveFile_ErrorSave", {path});
    return ok;
}

bool OpenReturnFile(TdmZVRMain& dm, const std::string& path) {
    return ReportingFailures(path, [&] { return OpenSteps(dm, path); });
}

bool LoadFamilyReturnFile(TdmZVRMain& dm, const std::string& path) {
    return ReportingFailures(path, [&] { return FamilySteps(dm, path); });
}

bool ImportDataFile(TdmZVRMain& dm, const std::string& path) {
    return ReportingFailures(path, [&] { return ImportSteps(dm, path); });
}

std::string FamilySkipDedTypes(std::string_view title, std::string_view idn, std::string_view birthYear,
                               bool hasOwnType03, bool hasOwnType17) {
    std::string types = "06,";
    if (IsOneOf(title, {"0", "1", "3", "5", "7", "9", "A", "B", "C"})) {
        if (hasOwnType03)
            types += "03,";
        if (hasOwnType17)
            types += "17,";
    } else {
        types += "03,17,07,";
    }
    if (IsForeignIDNFormat(idn) || IsARCFormat(idn) || IsMainlandIDNFormat(idn) ||
        AgeFromROCYear(birthYear) <= 20)
        types += "08,09,11,";
    return types;
}
