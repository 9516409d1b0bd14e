// The downloads of a spouse's or dependant's data (entrance 1) and the
// re-download of their reference lists (entrance 2).
#include "exchange/ServerRequests.h"
#include "exchange/ZVRIO.h"
#include "exchange/ZVRIOLoad.h"

#include "helpers/CusDialog.h"
#include "helpers/LogUtil.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLoginState.h"
#include "helpers/ZVRWait.h"
#include "identity/CardSteps.h"
#include "identity/LoginSigner.h"
#include "identity/TAXNHICCLib.h"
#include "recordmodel/RecordText.h"
#include "returndata/ZVRDataModule.h"

#include <filesystem>

namespace {

const char* const ServerCertFile = "Server.Cer";

// The log gets the detailed line while the exception carries the other text; since this never
// returns, callers such as ServerCertSeal need no return after it.
[[noreturn]] void Fail(const std::string& logLine, const std::string& message) {
    AppendActionLog(logLine);
    throw ENetError(message);
}

// The wait box of the family download, hidden at the latest when the
// download ends.
class TDownloadWait {
public:
    explicit TDownloadWait(bool used) : used_(used) {}
    ~TDownloadWait() { Hide(); }
    TDownloadWait(const TDownloadWait&) = delete;
    TDownloadWait& operator=(const TDownloadWait&) = delete;
    // Repeated calls open one box only; with used_ false nothing is ever shown, and so Hide has
    // nothing to hide.
    void Show() {
        if (used_ && !shown_)
            ShowWait("下載申報資料中...");
        shown_ = used_;
    }
    void Hide() {
        if (shown_)
            HideWait();
        shown_ = false;
    }

private:
    bool used_;
    bool shown_ = false;
};

// Removes "Download.TMP" when it goes.
struct TRemoveDownloadTemp {
    // The error code overload keeps a failed removal from throwing out of a destructor.
    ~TRemoveDownloadTemp() {
        std::error_code ignored;
        std::filesystem::remove(DownloadTempPath(), ignored);
    }
};

// The holder ID of gcaDepnt sealed for the server's certificate: only with a
// holder ID and the certificate file there, so that nothing else is sent.
std::string ServerCertSeal(TGCACtrl& gca) {
    const std::string certFile = TempDir + ServerCertFile;
    if (TrimBlanks(gca.CertUserIDN).empty() || !std::filesystem::is_regular_file(certFile))
        Fail("下載失敗:無憑證持有人身分或伺服器憑證", GetMessageText("Error_IO_Download_CreateSeal"));
    try {
        return EnvelopeSeal(gca, gca.CertUserIDN, certFile);
    } catch (const ENetError& e) {
        Fail("下載失敗:" + std::string(e.what()), GetMessageText("Error_IO_Download_CreateSeal"));
    }
}

// The person's registration password is asked for this download only: the
// login's password is back in place afterwards.
class TKeepLoginPassword {
public:
    TKeepLoginPassword() : saved_(std::move(HealthCardPassword)) {}
    // Whatever HealthCardPassword holds by then is replaced, also when an exception ends the
    // scope.
    ~TKeepLoginPassword() { HealthCardPassword = std::move(saved_); }
    TKeepLoginPassword(const TKeepLoginPassword&) = delete;
    TKeepLoginPassword& operator=(const TKeepLoginPassword&) = delete;

private:
    TSecretText saved_;
};

} // namespace

// Both flags are set while the file is read, so this must be asked after LoadDependantsFile, as
// FamilyDownload does.
TFamilyMergeFlags TdmZVRIO::FamilyMergeFlags() { return {DownloadTuitionOn, DownloadInsuranceOn}; }

bool TdmZVRIO::DownloadFamilyData(const std::string& idn) { return FamilyDownload(idn, true); }

bool TdmZVRIO::ReDownloadData(const std::string& idn) { return FamilyDownload(idn, false); }

void TdmZVRIO::OpenDownloadEnvelope(const std::string& text) {
    TGCACtrl& gca = main_.gcaDepnt;
    auto fail = [&gca] {
        Fail("下載失敗:" + TGCACtrl::GetStatusMessage(gca.Status), GetMessageText("Error_IO_Download_CreateSeal"));
    };
    if (!DecodeDownloadData(gca, text))
        fail();
    // Decoded bytes pass from Base64DecodeBuffer to SealedBuffer, and UnsealData leaves the plain
    // data in ContentBuffer for FamilyDownload to save.
    gca.SealedBuffer.Assign(&gca.Base64DecodeBuffer);
    gca.Base64DecodeBuffer.Clear();
    const bool opened = gca.UnsealData();
    // Cleared before the result is tested, so the sealed bytes go on failure too.
    gca.SealedBuffer.Clear();
    if (!opened)
        fail();
}

// Gathers the proof the chosen method needs, posts the request, judges the reply, writes its data
// to the temporary file and loads that into the return. A failed citizen card signature or a
// health card error text with a link gives false after a message; other failures are thrown.
bool TdmZVRIO::FamilyDownload(const std::string& idn, bool family) {
    // A file left by an earlier download would pass the exists test below and be loaded as this
    // reply.
    RemoveDownloadTemp();
    AppendActionLog(family ? "下載配偶或親屬所得資料起始" : "再次下載所得資料起始");
    const TRequestContext context = CurrentRequestContext();
    TDownloadRequest request;
    request.entrance = family ? 1 : 2;
    request.idn = idn;
    if (family)
        request.dependents = DependentsField();
    // Read once, so that the proof, the reply handling and the decoding all follow one method.
    const int method = DepDownloadMethod;
    request.method = method;
    TDownloadWait wait(family);
    // The person's PIN serves this one signature.
    struct TWipePIN {
        ~TWipePIN() { DepPIN.Clear(); }
    } wipePIN;

    bool proven = true;
    switch (method) {
    case dlmServerCert:
        wait.Show();
        request.signature = ServerCertSeal(main_.gcaDepnt);
        break;
    case dlmCitizenCard: {
        wait.Show();
        request.name = DepPersonName;
        try {
            if (CardSteps != nullptr)
                request.signature = CardSteps->SecClientSignText(B64Value(idn), DepPIN.View());
        } catch (const std::exception& e) {
            AppendActionLog(e.what());
            // An exception is treated as a missing signature, so it ends in the same message and
            // false as a card failure.
            request.signature.clear();
        }
        if (CardSteps == nullptr || CardResultCode != 0 || TrimBlanks(request.signature).empty()) {
            wait.Hide();
            ShowMsgInfo(LoginSigner != nullptr ? LoginSigner->SecClientErrorText() : std::string());
            return false;
        }
        break;
    }
    case dlmFinancialCert:
        wait.Show();
        request.name = DepPersonName;
        request.certTp = FinancialCertTp(DepCertIssuerIndex);
        if (LoginSigner != nullptr)
            request.signature = LoginSigner->CertSignText(DepCertIssuerIndex, DepCertIssuerCode, idn, idn);
        // Unlike with the citizen card, a missing signature here is thrown to the caller instead
        // of shown.
        if (TrimBlanks(request.signature).empty())
            throw ENetError(LoginSigner != nullptr ? LoginSigner->CertErrorText(DepCertIssuerIndex) : std::string());
        break;
    case dlmHealthCard: {
        // The scope ends before the request is posted, so the login's password is back by then.
        // The wait box comes up only after the proof has been taken.
        TKeepLoginPassword keep;
        request.card = HealthCardProof(true);
        request.name = DepHealthCardName;
        wait.Show();
        break;
    }
    case dlmQueryCode:
        wait.Show();
        request.name = family ? DepQueryName : DepPersonName;
        request.queryBirth = DepQueryBirth;
        request.householdNo = DepHouseholdNo;
        request.queryCode = DepQueryCode1 + DepQueryCode2;
        break;
    default:
        proven = false;
        break;
    }

    // With an unknown method nothing is sent, and the empty reply is left to JudgeDownloadReply.
    const std::string reply = proven ? PostDownload(context, request) : std::string();
    // Reset just before the reply is judged, so that a refusal from an earlier download is not
    // taken for this one.
    HealthCardPasswordRefused = false;
    std::string data;
    try {
        data = JudgeDownloadReply(reply, idn, {false, true});
    } catch (const EDownloadServerText& e) {
        if (method == dlmHealthCard) {
            if (HealthCardPasswordRefused && CardSteps != nullptr)
                CardSteps->SetPasswordNeedsPictureCode(true);
            // A text with a web link has its own box and ends in false; without one it is thrown
            // on like any other server text.
            if (e.Message().find("https://") != std::string::npos) {
                wait.Hide();
                ShowHealthCardPasswordError(e.Message());
                return false;
            }
        }
        throw;
    }

    TRemoveDownloadTemp removeTemp;
    if (method == dlmServerCert) {
        OpenDownloadEnvelope(data);
        SaveDownloadTemp(main_.gcaDepnt.ContentBuffer);
        AppendActionLog("下載資料成功");
    } else if (DecodeDownloadData(main_.gcaMain, data)) {
        if (method == dlmHealthCard && CardSteps != nullptr)
            CardSteps->SetPasswordNeedsPictureCode(false);
        SaveDownloadTemp(main_.gcaMain.Base64DecodeBuffer);
        AppendActionLog("下載資料成功");
    }

    const std::string path = DownloadTempPath();
    // Covers both loading and merging: a merge that fails after a good load still puts the return
    // back.
    TReturnBackup backup(main_);
    try {
        bool loaded = false;
        try {
            // When the reply could not be decoded no file was written, so the exists test sends
            // that case to the same failure as an unreadable file.
            loaded = std::filesystem::exists(path) && (family ? LoadDependantsFile(path) : LoadRedownloadFile(path));
        } catch (const std::exception& e) {
            AppendActionLog(e.what());
        }
        if (!loaded)
            Fail("讀取下載資料失敗:下載資料錯誤", GetMessageText("Error_IO_Download_ReadData"));
        if (family) {
            try {
                MergeFamilyDownload(main_, idn, DownloadCertTp(request), FamilyMergeFlags());
            } catch (const std::exception& e) {
                Fail("讀取下載資料失敗:" + std::string(e.what()), GetMessageText("Error_IO_Download_ReadData"));
            }
        }
    } catch (...) {
        backup.Restore();
        throw;
    }

    DownloadPersonIDN = idn;
    wait.Hide();
    // The lists never fail the download: each reports its own failure.
    if (FamilyReferenceLists) {
        try {
            // The last argument is true for every re-download, but for a family download only when
            // the return holds downloaded deductions.
            FamilyReferenceLists(idn, family, !family || AnyDownloadedDeductions(main_));
        } catch (const std::exception& e) {
            AppendActionLog("所得資料清單產生失敗:" + std::string(e.what()));
        }
    }
    return true;
}
