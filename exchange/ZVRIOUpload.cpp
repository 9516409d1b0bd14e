// The upload of the return: the upload copy, its cross-check, the archive,
// the proof of the login, the post and the records of an accepted filing.
#include "exchange/ServerAddresses.h"
#include "exchange/ServerReplies.h"
#include "exchange/ServerRequests.h"
#include "exchange/ZVRIO.h"
#include "exchange/ZVRTransport.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/ZLIBArchive.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "helpers/ZVRWait.h"
#include "identity/CardSteps.h"
#include "identity/LoginSigner.h"
#include "platform/components/GCACtrl.h"
#include "recordmodel/RecordText.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/UploadTotals.h"
#include "returndata/ZVRDataModule.h"

#include <filesystem>

namespace {

const char* const UploadRequestPath = "/zvr/servletzvrfirstupload";
// The working files, in TempDir: the upload copy (later the Base64 text of
// the archive) and the archive. The names carry no ID.
const char* const UploadCopyFile = "Upload.TXT";
const char* const UploadArchiveFile = "Upload.TMP";
const char* const CrLf = "\r\n";

[[noreturn]] void Fail(const std::string& logLine, const std::string& message) {
    AppendActionLog(logLine);
    throw ENetError(message);
}

[[noreturn]] void FailSeal(const std::string& reason) {
    Fail("上傳失敗:" + reason, GetMessageText("Error_IO_Upload_CreateSeal"));
}

void RemoveFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// The working files of one upload, removed however the upload ends.
struct TUploadFiles {
    std::string copy = TempDir + UploadCopyFile;
    std::string archive = TempDir + UploadArchiveFile;
    ~TUploadFiles() { Remove(); }
    void Remove() const {
        RemoveFile(copy);
        RemoveFile(archive);
    }
    bool Left() const { return std::filesystem::exists(copy) || std::filesystem::exists(archive); }
};

// The program's own Base64 text of the archive as the signing components
// read it: one line ended by CR LF.
std::string ArchiveText(const TUploadFiles& files) { return B64Value(ReadFileBytes(files.archive)) + CrLf; }

// The signing library's Base64 text of the archive, "=" as "%3D"; the work
// file is the upload copy's name.
std::string LibrarySeal(TGCACtrl& gca, const TUploadFiles& files) {
    gca.Base64DecodeBuffer.Clear();
    gca.Base64EncodeBuffer.Clear();
    try {
        return FILE64Value(gca, files.archive, files.copy);
    } catch (const ENetError& e) {
        FailSeal(e.what());
    }
}

// The envelope of the archive for the tax server's certificate, which the
// settings name; without it, or without a holder ID in the control, nothing
// is sealed.
std::string EnvelopeSealOfArchive(TGCACtrl& gca, const TUploadFiles& files) {
    const std::string& certFile = ServerAddresses.ServerCertFile;
    if (certFile.empty() || !std::filesystem::is_regular_file(certFile) || TrimBlanks(gca.CertUserIDN).empty())
        FailSeal("無憑證持有人身分或伺服器憑證");
    try {
        return EnvelopeSeal(gca, ReadFileBytes(files.archive), certFile);
    } catch (const ENetError& e) {
        FailSeal(e.what());
    }
}

std::string CitizenCardUploadSeal(const TUploadFiles& files) {
    ShowMsgInfo("請確定已插入申報人本人的憑證IC卡.");
    const std::string signature = CitizenCardSignature(ArchiveText(files), LoginPIN.View());
    if (signature.empty()) {
        const std::string text = LoginSigner != nullptr ? LoginSigner->SecClientErrorText() : std::string();
        if (TrimBlanks(text).empty())
            FailSeal("憑證簽章失敗");
        throw ENetError(text);
    }
    return SignedSeal(signature);
}

std::string FinancialCertUploadSeal(const TUploadFiles& files) {
    std::string signature;
    try {
        if (LoginSigner != nullptr)
            signature = LoginSigner->CertSignText(CertIssuerIndex, CertIssuerCode, LoginCertIDN, ArchiveText(files));
        if (TrimBlanks(signature).empty() && LoginSigner != nullptr)
            AppendActionLog("上傳失敗:" + LoginSigner->CertErrorText(CertIssuerIndex));
    } catch (const std::exception&) {
        signature.clear();
    }
    if (TrimBlanks(signature).empty())
        FailSeal("憑證簽章失敗");
    return SignedSeal(signature);
}

// The accepted filing in mpUploadData and in the taxpayer's settings.
void RecordFiling(TdmZVRMain& main, const TUploadOutcome& outcome) {
    // The record and the settings keep texts in the code page of the return.
    const std::string uploadTime = Utf8ToCp950(outcome.UploadDateTime);
    TMemoryParsing& upload = main.mpUploadData;
    if (upload.GetRecordCount() == 0) {
        upload.Append();
    } else {
        upload.First();
        upload.Edit();
    }
    upload.SetFieldAsString("UploadDateTime", uploadTime);
    upload.SetFieldAsString("PFN", outcome.PFN);
    upload.Post();

    TMemoryParsing& basic = main.mpBasic;
    const std::string idn = TrimmedField(basic, "IDN");
    main.WriteSetting("UploadLog-" + idn, uploadTime);
    main.WriteSetting("PfnAddr-" + idn,
                      MakePfnAddrSetting(outcome.PFN, TrimmedField(basic, "HSN"), TrimmedField(basic, "TOWN"),
                                         TrimmedField(basic, "VILL"), TrimmedField(basic, "LIN"),
                                         TrimmedField(basic, "ADDR")));
}

} // namespace

bool TdmZVRIO::MakeUploadArchive(const std::string& source, const std::string& archive) {
    try {
        return MakeOneEntryArchive(source, archive);
    } catch (const std::exception& e) {
        AppendActionLog(e.what());
        return false;
    }
}

void TdmZVRIO::UploadReturn(std::string& ResultText) {
    ResultText.clear();
    AppendActionLog("上傳前資料檢核完成，上傳申報資料起始");
    int code = -999;
    const TUploadFiles files;
    try {
        files.Remove();
        if (files.Left())
            Fail("上傳失敗:無法預留上傳資料空間", GetMessageText("Error_IO_Upload_CreateData"));
        if (!SaveFile(files.copy, true) || !std::filesystem::exists(files.copy))
            Fail("上傳失敗:無法建立上傳資料", GetMessageText("Error_IO_Upload_CreateData"));
        // The whole copy: an opinion of the return may hold line breaks.
        if (!CheckUploadData(ReadFileBytes(files.copy)))
            return;
        AppendActionLog("上傳資料:上傳資料檢核");
        const bool archived = MakeUploadArchive(files.copy, files.archive);
        RemoveFile(files.copy);
        if (!archived)
            Fail("上傳失敗:無法產生上傳壓縮檔", GetMessageText("Error_IO_Upload_CreateData"));

        TUploadRequest request;
        request.loginMode = LoginMode;
        TGCACtrl& gca = main_.gcaMain;
        switch (LoginMode) {
        case LoginModeHousehold:
            request.seal = LibrarySeal(gca, files);
            request.idn = LoginHouseholdIDN;
            request.householdNo = HouseholdNo;
            break;
        case LoginModeInternet:
            request.seal = EnvelopeSealOfArchive(gca, files);
            request.idn = gca.CertUserIDN;
            break;
        case LoginModeCitizenCard:
            request.seal = CitizenCardUploadSeal(files);
            request.idn = LoginCardIDN;
            break;
        case LoginModeFinancialCert:
            request.seal = FinancialCertUploadSeal(files);
            request.certTp = FinancialCertTp(CertIssuerIndex);
            request.idn = LoginCertIDN;
            break;
        case LoginModeHealthCard:
            ShowMsgInfo("請確定已插入申報人本人的健保IC卡.");
            request.card = HealthCardProof(false, true);
            request.seal = LibrarySeal(gca, files);
            request.idn = LoginHealthCardIDN;
            break;
        default:
            // No proof of this login: nothing is sent.
            FailSeal("登入方式無上傳憑證");
        }
        files.Remove();

        std::string reply;
        try {
            PostRequest(TaxServerURL(UploadRequestPath), UploadBody(CurrentRequestContext(), request), reply);
        } catch (const ENetNoReply&) {
            // The server may have filed the return: the user checks before filing again.
            HideWait();
            AppendActionLog("上傳結果不明:上傳資料已送出,主機未傳回完整回覆");
            ShowMsgWarning("Warning_IO_Upload_NoResult");
            return;
        } catch (const std::exception& e) {
            HideWait();
            throw ENetError("上傳失敗:" + std::string(e.what()));
        }
        HideWait();
        TUploadOutcome outcome;
        try {
            outcome = ReadUploadReply(reply, TrimmedField(main_.mpBasic, "IDN"));
        } catch (const ENetError&) {
            if (HealthCardPasswordRefused && CardSteps != nullptr)
                CardSteps->SetPasswordNeedsPictureCode(true);
            throw;
        }
        code = outcome.Code;
        if (!outcome.HasResultData) {
            AppendActionLog("上傳結果不明:主機未傳回申報結果");
            ShowMsgWarning("Warning_IO_Upload_NoResult");
            return;
        }
        UploadPaidAmount = StrToAmountDef(TrimBlanks(outcome.AMT), Currency());
        ResultText = Cp950ToUtf8(outcome.MESSAGE);
        RecordFiling(main_, outcome);
        AppendActionLog("上傳申報資料成功");
        HideWait();
        ShowMsgInfo(outcome.SuccessText);
        if (LoginMode == LoginModeHealthCard) {
            HealthCardPasswordRefused = false;
            if (CardSteps != nullptr)
                CardSteps->SetPasswordNeedsPictureCode(false);
        }
        UploadSucceeded = true;
    } catch (const ENetError&) {
        throw;
    } catch (const std::exception& e) {
        AppendActionLog("上傳申報資料失敗:" + std::string(e.what()));
        throw ENetError(FormatMessageText("Error_IO_Upload_Error", {ResultCodeText(code, "")}));
    }
}
