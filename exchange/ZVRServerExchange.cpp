/*
 * Talks to the tax server: checks the program version, the household number and the login
 * signature, downloads return data and judges the replies to downloads and uploads. Requests pass
 * through PostRequest, which picks the timeout and keeps the status in ReplyStatus. An own
 * download has a fixed order: OpenOwnDownload clears the temporary file, the login method adds its
 * proof, PostOwnDownload sends, and ReadDownloadReply judges, decodes, saves and loads the data.
 * Login data, LoginSigner, CardSteps and HealthCardPasswordRefused are state shared with the
 * upload. A failed download leaves as an exception.
 */
#include "exchange/ZVRServerExchange.h"

#include "exchange/ServerAddresses.h"
#include "exchange/ServerReplies.h"
#include "exchange/ServerRequests.h"
#include "exchange/ZVRTransport.h"
#include "helpers/Big5Text.h"
#include "helpers/Cp950.h"
#include "helpers/DateTime.h"
#include "helpers/CusDialog.h"
#include "helpers/LogUtil.h"
#include "helpers/FileIO.h"
#include "helpers/UserInterface.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLoginState.h"
#include "helpers/TextEncodings.h"
#include "helpers/ZVRWait.h"
#include "identity/CardSteps.h"
#include "identity/LoginSigner.h"
#include "returndata/CalcRecordAccess.h"
#include "recordmodel/RecordText.h"
#include "returndata/ZVRDataModule.h"

#include <charconv>
#include <filesystem>

namespace {

const char* const VersionRequestPath = "/zvr/zvrversion10";
const char* const HouseholdRequestPath = "/zvr/zvr_houhld";
const char* const DownloadRequestPath = "/zvr/servletzvrdownload";
const char* const SignValidRequestPath = "/zvr/zvrsignvaild";

const char* const SignCheckFailure = "Error 10001";
const char* const LineFeedReturn = "\n\r";

// The action's name opens the text, so the same advice serves both downloads and uploads.
std::string FailOnNetworkText(const char* action) {
    return std::string(action) +
           ":網路連線失敗，請確認是否設有防火牆，或確認您的傳輸加密設定是否為TLS，細節說明請見報稅網站" +
           ServerAddresses.ConnectionHelpPage + "，或洽貴單位資訊人員。" + LineFeedReturn + OldSystemNotice;
}

// The result code; a text that is no number counts as -999.
int ResultCode(std::string_view text) {
    // The whole trimmed text must be a number: " 12 " gives 12, while "12a", an empty text and a
    // value too large for int give -999. Being negative, -999 sends an unreadable code down the
    // callers' failure path.
    std::string_view trimmed = TrimBlanks(text);
    int code = 0;
    auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), code);
    if (trimmed.empty() || error != std::errc() || end != trimmed.data() + trimmed.size())
        return -999;
    return code;
}

// Characters 7 to 10 of an ID, which a reply's idn must equal.
std::string IdnTail(std::string_view idn) { return std::string(idn.size() > 6 ? idn.substr(6, 4) : ""); }

// The key's text with the code's text inserted.
std::string CodeMessage(const char* key, int code, std::string_view data) {
    return FormatMessageText(key, {ResultCodeText(code, data)});
}

[[noreturn]] void Fail(const std::string& logLine, const std::string& message) {
    // The log line and the user's message are separate, so the log can be short while the message
    // explains. The log is written first because the throw ends the call.
    AppendActionLog(logLine);
    throw ENetError(message);
}

void RemoveFile(const std::string& path) {
    // The error is dropped on purpose: this runs in a destructor, where a throw could end the
    // program, and a missing file is no failure.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

// Digits and commas only, blanks and line ends at either end aside (a
// reply of commas alone too).
bool IsVersionReply(std::string_view reply) {
    // Tells a version list from other pages that may come back, such as an HTML error page, which
    // its first letter rules out.
    if (reply.empty())
        return false;
    std::string digits;
    for (char c : reply)
        if (c != ',')
            digits += c;
    // Blanks are trimmed only at the ends, so one between digits makes the reply invalid.
    for (char c : TrimBlanks(digits))
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The opening of an own download: no working file left from before (else
// ENetError), the log's start line, the method and the login ID.
TDownloadRequest OpenOwnDownload(TZVRServerExchange& exchange, int method, const std::string& idn) {
    // Comes first so that a file that cannot be removed stops the download before a card or
    // certificate is asked to sign.
    exchange.RemoveDownloadTemp();
    AppendActionLog("下載資料起始");
    TDownloadRequest request;
    request.method = method;
    request.idn = idn;
    return request;
}

} // namespace

std::string FormValue(std::string_view value) {
    // Escapes the characters that would break up a form body, and control characters: "A&B=5%"
    // becomes "A%26B%3D5%25". Other bytes pass unchanged, those of code page text included.
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (char c : value) {
        // Needed where char is signed: a byte above 0x7F would otherwise be negative, pass the
        // test for < 0x20 and give a negative index into hex.
        unsigned char b = static_cast<unsigned char>(c);
        if (c == '%' || c == '&' || c == '=' || b < 0x20 || b == 0x7F) {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

void TZVRServerExchange::PostRequest(const std::string& URL, const std::string& Body, std::string& Reply,
                                     TRequestKind kind) {
    TPostSettings settings;
    // Checks and transfers have separate time limits; only a request marked as Check gets the
    // limit for checks.
    settings.timeoutSeconds = kind == TRequestKind::Check ? ServerAddresses.CheckTimeoutSeconds
                                                          : ServerAddresses.TransferTimeoutSeconds;
    settings.proxyHost = ProxyHostSetting;
    settings.proxyPort = ProxyPortSetting;
    settings.extraCAFile = ServerAddresses.ExtraCAFile;
    settings.helpPage = ServerAddresses.ConnectionHelpPage;
    settings.systemNotice = OldSystemNotice;
    // ReplyStatus is overwritten by each request, so it must be read before the next one;
    // CheckHousehold uses it to explain a page it cannot read.
    Reply = PostToServer(URL, Body, settings, &ReplyStatus);
}

std::string TZVRServerExchange::CheckVersion() {
    AppendActionLog("檢查版本起始");
    // Cleared before the request, so that a click left from an earlier one is not taken for this
    // one's.
    Cancelled = false;
    std::string reply;
    try {
        PostRequest(TaxServerURL(VersionRequestPath), "", reply, TRequestKind::Check);
    } catch (const std::exception& e) {
        // A failed check is shown but not thrown; the caller sees only an empty version.
        ShowMsgInfo(e.what());
        return {};
    }
    // A click on the wait box's abort button made during the request.
    UI().ProcessPendingEvents();
    AppendActionLog("檢查版本回傳：" + ReplyLogExcerpt(reply));
    // A valid reply counts even if the user has cancelled meanwhile; Cancelled only chooses the
    // log line for a reply that is not valid.
    if (IsVersionReply(reply)) {
        AppendActionLog("檢查版本成功");
        return reply;
    }
    ShowMsgInfo("目前無法透過網路檢查最新版次！");
    AppendActionLog(Cancelled ? "檢查版本作業被使用者取消." : "檢查版本失敗.");
    return {};
}

int TZVRServerExchange::CheckHousehold(bool InDialog) {
    // Results: 0 for a confirmed number, -1 for a missing or refused one, 1 for a reply without a
    // result code. A failed connection throws ENetError instead.
    if (TrimBlanks(HouseholdNo).empty())
        return -1;
    // A number already confirmed is not sent again. This method only reads the flag and never sets
    // it.
    if (HouseholdChecked)
        return 0;
    const std::string body =
        "idn=" + FormValue(LoginHouseholdIDN) + "&houhldPfn=" + FormValue(HouseholdNo) + "&certTp=1";
    std::string reply;
    try {
        PostRequest(TaxServerURL(HouseholdRequestPath), body, reply, TRequestKind::Check);
    } catch (const std::exception& e) {
        throw ENetError(e.what() + std::string("\n\r") + OldSystemNotice);
    }
    // A reply without result_id gives an empty code here, which is kept apart from a refusal down
    // to the return value.
    const std::string code(
        TrimBlanks(ReplyValue(FindReplyKey(reply, "result_id=", ReplyItem), reply, ReplyItem)));
    if (code == "0")
        return 0;
    std::string text = Cp950ToUtf8(ReplyValue(FindReplyKey(reply, "result_data=", ReplyItem), reply, ReplyItem));
    // A page that is no reply of the check says nothing the user could read.
    if (code.empty() && TrimBlanks(text).empty())
        text = NetworkFailureText(ReplyStatus >= 400 ? ReplyStatus : ResultCode(code),
                                  ServerAddresses.ConnectionHelpPage, OldSystemNotice);
    // The label is used only when the caller runs in a dialog and a label has been set; otherwise
    // the text goes to a message box.
    if (InDialog && HouseholdCheckLabel)
        HouseholdCheckLabel(text);
    else
        ShowMsgInfo(text);
    return code.empty() ? 1 : -1;
}

bool TZVRServerExchange::LoadFile(const std::string& path) {
    // Reads nothing: the path is logged and the caller is told that loading failed.
    AppendActionLog("讀取資料失敗: 無申報資料檔模組可讀取\"" + ShownPath(path) + "\"");
    return false;
}

// Saving, removing and loading all take the path from here, so they agree on the file as long as
// TempDir does not change in between.
std::string DownloadTempPath() { return TempDir + DownloadTempFile; }

// On success the result is left in gca.Base64DecodeBuffer, from where the caller must take it
// before the component is used again.
bool DecodeDownloadData(TGCACtrl& gca, std::string_view data) {
    bool decoded = false;
    try {
        gca.Base64EncodeBuffer.SetAsString(data);
        decoded = gca.Base64Decode();
    } catch (const EParamRecordError&) {
        decoded = false;
    }
    // The encoded text is cleared after success and failure alike, so taxpayer data does not
    // linger in the shared control.
    gca.Base64EncodeBuffer.Clear();
    return decoded;
}

void SaveDownloadTemp(TParamRecord& buffer) {
    try {
        buffer.SaveToFile(DownloadTempPath());
    } catch (const EParamRecordError& e) {
        // The buffer is emptied on both paths, so the decoded return stays in memory no longer
        // than the save takes.
        buffer.Clear();
        AppendActionLog(e.what());
        throw ENetError("下載失敗:暫存資料匣存取錯誤");
    }
    buffer.Clear();
}

void TZVRServerExchange::RemoveDownloadTemp() {
    std::error_code error;
    std::filesystem::remove(DownloadTempPath(), error);
    // Removing a file that does not exist sets no error, so this throws only if an existing file
    // could not be removed.
    if (error)
        throw ENetError("下載失敗:暫存資料匣存取錯誤");
}

std::string TZVRServerExchange::JudgeDownloadReply(const std::string& reply, const std::string& sentIDN,
                                                   TDownloadReplyRules rules) {
    TDownloadReply r;
    // The checks below run from general to specific: readable reply, matching ID, result code,
    // then data. Only a reply that passes them all has its result_data returned, still in Base64.
    if (!ParseDownloadReply(reply, r)) {
        std::string message = "下載失敗:與報稅主機連線失敗，請確認您的網路設定，是否設有防火牆或被防毒軟體阻擋，或洽貴單位資訊人員";
        if (!rules.plainUnreadable)
            message += LineFeedReturn + OldSystemNotice;
        throw ENetError(message);
    }
    AppendActionLog("下載資料傳回訊息:\"" + Cp950ToUtf8(r.result_id) + "\"");
    // Set before the result is judged, so DownloadDateTime changes even if the download is then
    // refused.
    if (!TrimBlanks(r.date_time).empty())
        DownloadDateTime = ServerTimeToRocText(TrimBlanks(r.date_time));
    // A reply without an idn passes; one with an idn must carry characters 7 to 10 of the ID sent,
    // so data for somebody else is not loaded.
    if (!TrimBlanks(r.idn).empty() && r.idn != IdnTail(sentIDN))
        Fail("下載資料與主機端傳回資訊一致性檢查失敗", "下載失敗，可能為網路連線狀況異常所致，請重新執行下載作業!!");

    const int code = ResultCode(r.result_id);
    const bool noData = TrimBlanks(r.result_data).empty();
    if (code < 0) {
        // The server's own text takes precedence over the messages kept here for single codes.
        if (!noData) {
            // Recorded before the throw, because the exception carries only the text;
            // DownloadByHealthCard looks at the flag afterwards.
            if (r.result_data.find("A8002") != std::string::npos)
                HealthCardPasswordRefused = true;
            throw EDownloadServerText(Cp950ToUtf8(r.result_data));
        }
        if (code == -127)
            Fail("使用者憑證已經過期或是被撤銷.", CodeMessage("Error_IO_Upload_Error", code, r.result_data));
        // A family download has no messages of its own for the certificate codes.
        if (!rules.family) {
            if (code == -131)
                Fail("輸入之身分證統一編號與憑證中資料不符.",
                     CodeMessage("Error_Startup_certIDN_Fail", code, r.result_data));
            if (code == -132)
                Fail("IC卡憑證不在有效期限內.", CodeMessage("Error_Startup_CertInvalidDate", code, r.result_data));
            if (code == -113)
                Fail("憑證資料解密或驗簽失敗，請重新執行，或向發證單位確認.",
                     CodeMessage("Error_Startup_certUnseal_Fail", code, r.result_data));
        }
        // Looks in the raw reply for the title of a web page, such as one from a proxy. A
        // result_id that is no number also gets this far, as -999.
        if (reply.find("TITLE") != std::string::npos)
            Fail("下載失敗:網路連線失敗", FailOnNetworkText("下載失敗"));
        Fail("下載失敗", "下載失敗:" + CodeMessage("Error_IO_Upload_Error", code, r.result_data));
    }
    if (code == 1)
        Fail("下載失敗:1", GetMessageText("Error_IO_Download_NoData"));
    // For an own download any code from 0 up except 1 is accepted if data came with it; a family
    // download accepts 0 alone.
    if (noData || (rules.family && code != 0))
        Fail("下載失敗:下載資料錯誤", GetMessageText("Error_IO_Download_ReadData"));
    return r.result_data;
}

void TZVRServerExchange::ReadDownloadReply(const std::string& reply, const std::string& sentIDN,
                                           bool plainUnreadable) {
    // The second rule is family, so own downloads get the full set of certificate messages.
    const std::string data = JudgeDownloadReply(reply, sentIDN, {plainUnreadable, false});
    TGCACtrl& gca = dmZVRMain->gcaMain;
    if (!DecodeDownloadData(gca, data))
        Fail("讀取下載資料失敗:下載資料錯誤", GetMessageText("Error_IO_Download_ReadData"));
    const std::string path = DownloadTempPath();
    // Created before the save, so the file is removed even if saving or loading throws. It refers
    // to path, which must be declared ahead of it to outlive it.
    struct RemoveAfter {
        const std::string& path;
        ~RemoveAfter() { RemoveFile(path); }
    } removeAfter{path};
    SaveDownloadTemp(gca.Base64DecodeBuffer);
    AppendActionLog("下載資料成功");
    // An exception from loading is logged and then treated like a plain false, so the user gets
    // one message for both.
    bool loaded = false;
    try {
        loaded = LoadDownloadedFile(path);
    } catch (const std::exception& e) {
        AppendActionLog(e.what());
    }
    if (!loaded)
        Fail("讀取下載資料失敗:下載資料錯誤", GetMessageText("Error_IO_Download_ReadData"));
    // Reached only after the file has loaded, so the flag is not set by a download that failed on
    // the way.
    DataDownloaded = true;
}

void CountWrongPayTax(const std::string& idn) {
    // Without the data module there are no settings to count in, and the refusal goes uncounted.
    if (dmZVRMain == nullptr)
        return;
    const std::string key = "WrongPayTax-" + idn;
    const std::string stored(TrimBlanks(dmZVRMain->ReadSetting(key)));
    // The setting holds the date in its first ten characters and the count directly after it. A
    // missing setting gets a date that cannot be today, so counting starts at 1.
    const std::string lastDate = stored.empty() ? "0001/01/01" : stored.substr(0, 10);
    int count = 0;
    if (stored.size() > 10) {
        const std::string_view rest = TrimBlanks(std::string_view(stored).substr(10));
        // A count that cannot be read, or is too large for int, is taken as 0 instead of blocking
        // the upload's own error message.
        if (std::from_chars(rest.data(), rest.data() + rest.size(), count).ec != std::errc())
            count = 0;
    }
    const std::string today = DateTimeToText(Today());
    // The stored count covers earlier refusals, so the extra message first appears on the sixth of
    // a day: with 5 stored it is shown and 6 is written. On a new day the count restarts at 1.
    if (lastDate == today && count >= 5)
        ShowMsgError("Error_CalcAll_UploadError");
    dmZVRMain->WriteSetting(key, today + std::to_string(lastDate == today ? count + 1 : 1));
}

TUploadOutcome TZVRServerExchange::ReadUploadReply(const std::string& reply, const std::string& basicIDN) {
    TUploadReply r;
    // A negative code always ends in an exception; an outcome is returned for any other code.
    // TdmZVRIO::UploadReturn still has to test HasResultData before it records a filing.
    if (!ParseUploadReply(reply, r))
        throw ENetError(FailOnNetworkText("上傳失敗"));
    if (!TrimBlanks(r.idn).empty() && r.idn != IdnTail(basicIDN))
        throw ENetError("上傳失敗，可能為網路連線狀況異常所致，請重新申報上傳!!");
    AppendActionLog("上傳資料傳回訊息:\"" + Cp950ToUtf8(r.result_id) + "\"");
    const int code = ResultCode(r.result_id);
    if (code < 0) {
        // Counted before the throws below, so the refusal is recorded whatever text the server
        // sent.
        if (code == -744)
            CountWrongPayTax(basicIDN);
        if (TrimBlanks(r.result_data).empty())
            throw ENetError(ResultCodeText(code, r.result_data));
        // UploadReturn reads this flag when it catches the exception and then has the card step
        // ask for a picture code.
        if (r.result_data.find("A8002") != std::string::npos)
            HealthCardPasswordRefused = true;
        throw ENetError(Cp950ToUtf8(r.result_data));
    }
    TUploadDetails details;
    ParseUploadDetails(r.result_data, details);
    TUploadOutcome outcome;
    outcome.HasResultData = !TrimBlanks(r.result_data).empty();
    // PFN, MESSAGE and AMT are passed on as the server sent them, and the caller converts MESSAGE
    // for display. SuccessText, by contrast, is converted here.
    outcome.Code = code;
    outcome.PFN = details.PFN;
    outcome.MESSAGE = details.MESSAGE;
    outcome.AMT = details.AMT;
    // Without a server time UploadDateTime stays as the outcome was created.
    if (!TrimBlanks(r.date_time).empty())
        outcome.UploadDateTime = ServerTimeToRocText(TrimBlanks(r.date_time));
    outcome.SuccessText = "　　　你已申報成功" + Cp950ToUtf8(r.success_times) + "次　　　　　";
    return outcome;
}

std::string TZVRServerExchange::PostDownload(const TRequestContext& context, const TDownloadRequest& request) {
    std::string body;
    try {
        body = DownloadBody(context, request);
    } catch (const ENetError& e) {
        // A request that cannot be built is logged here, before anything has been sent; a failure
        // of the connection below is passed on with only a prefix.
        Fail("下載失敗:" + std::string(e.what()), "下載失敗:" + std::string(e.what()));
    }
    std::string reply;
    try {
        PostRequest(TaxServerURL(DownloadRequestPath), body, reply);
    } catch (const std::exception& e) {
        throw ENetError("下載失敗:" + std::string(e.what()));
    }
    return reply;
}

std::string TZVRServerExchange::PostOwnDownload(const TRequestContext& context, const TDownloadRequest& request) {
    ShowWait("下載資料中...", [this] { CancelRequest(); });
    Cancelled = false;
    std::string reply;
    try {
        reply = PostDownload(context, request);
    } catch (...) {
        // The wait box is closed on every way out, before any message about the result can appear
        // behind it.
        HideWait();
        throw;
    }
    HideWait();
    return reply;
}

void TZVRServerExchange::DownloadByQueryCode() {
    // The order matters: the old file goes first, then the request is filled, and the reply is
    // checked against the same ID that was sent.
    TDownloadRequest request = OpenOwnDownload(*this, dlmQueryCode, LoginHouseholdIDN);
    TRequestContext context = CurrentRequestContext();
    request.name = "查詢碼";
    request.queryCode = QueryCode1 + QueryCode2;
    request.queryBirth = QueryBirth;
    request.householdNo = HouseholdNo;
    ReadDownloadReply(PostOwnDownload(context, request), LoginHouseholdIDN, true);
    // This login has no card or certificate to supply a name, so it is taken from the return once
    // that has been loaded.
    LoginTaxpayerName = TrimmedField(dmZVRMain->mpBasic, "TAX_PAYER");
}

void TZVRServerExchange::CheckSignValid(std::string& result) {
    // An empty result means the signature was accepted; any text is the reason to show. Login
    // modes other than the two below send empty idn, certTp and signature.
    result.clear();
    std::string idn, certTp, signature;
    if (LoginMode == LoginModeCitizenCard || LoginMode == LoginModeFinancialCert) {
        if (LoginSigner == nullptr) {
            result = SignCheckFailure;
            AppendActionLog(SignCheckFailure);
            return;
        }
        if (LoginMode == LoginModeCitizenCard) {
            idn = LoginCardIDN;
            certTp = std::to_string(LoginMode);
            // The signature covers the Base64 text of the ID, which is also sent plain, and the
            // signer asks for the PIN itself.
            signature = LoginSigner->SecClientSignTextAskPIN(B64Value(idn));
            if (signature.empty()) {
                result = LoginSigner->SecClientErrorText();
                return;
            }
        } else {
            idn = LoginCertIDN;
            certTp = FinancialCertTp(CertIssuerIndex);
            signature = LoginSigner->CertSignText(CertIssuerIndex, CertIssuerCode, idn, B64Value(idn));
            // Without a signature nothing is posted, and the signer's own text becomes the result.
            if (signature.empty()) {
                result = LoginSigner->CertErrorText(CertIssuerIndex);
                return;
            }
        }
    }
    try {
        std::string reply;
        PostRequest(TaxServerURL(SignValidRequestPath), SignValidBody(CurrentRequestContext(), idn, certTp, signature),
                    reply, TRequestKind::Check);
        TUploadReply r;
        ParseUploadReply(reply, r);
        // Only a result_id of 0 leaves the result empty. A reply with neither that nor a text gets
        // the general failure text.
        if (TrimBlanks(r.result_id) == "0")
            return;
        result = TrimBlanks(r.result_data).empty() ? std::string(SignCheckFailure) : Cp950ToUtf8(r.result_data);
    } catch (const std::exception&) {
        AppendActionLog(SignCheckFailure);
        result = SignCheckFailure;
    }
}

namespace {

// The card's failure to sign: "下載失敗:憑證簽章失敗(" + the card's text + ")".
[[noreturn]] void FailCardSignature() {
    // Without a signer the parentheses in the message stay empty.
    const std::string text = LoginSigner != nullptr ? LoginSigner->SecClientErrorText() : std::string();
    throw ENetError("下載失敗:憑證簽章失敗(" + text + ")");
}

// The citizen card's signature over the Base64 of the ID.
std::string CitizenCardSeal(const std::string& idn) {
    std::string signature;
    try {
        // Uses CardPIN, whereas the upload signs with LoginPIN. An exception and an empty
        // signature lead to the same message.
        signature = CitizenCardSignature(B64Value(idn), CardPIN.View());
    } catch (const std::exception&) {
        FailCardSignature();
    }
    if (signature.empty())
        FailCardSignature();
    return signature;
}

// The items of a text separated by commas.
std::vector<std::string> CommaItems(const std::string& text) {
    // Empty items are kept: "a,,b" gives three, and an empty text gives one empty item. The caller
    // can therefore rely on positions.
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(',', start);
        items.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return items;
        start = end + 1;
    }
}

} // namespace

std::string CitizenCardSignature(const std::string& text, std::string_view pin) {
    // Every failure to sign returns an empty text, so callers must test for it before they send
    // anything.
    if (LoginSigner == nullptr)
        return {};
    std::string signature;
    // Without the card's PIN step the PIN dialog signs at once.
    if (CardSteps != nullptr)
        signature = CardSteps->SecClientSignText(text, pin);
    // A failed first try, for example with a wrong PIN, shows the signer's text and then gives the
    // user one more chance through the PIN dialog. Both the result code and the text must be good.
    if (CardSteps == nullptr || CardResultCode != 0 || TrimBlanks(signature).empty()) {
        if (CardSteps != nullptr)
            ShowMsgInfo(LoginSigner->SecClientErrorText());
        signature = LoginSigner->SecClientSignTextAskPIN(text);
    }
    if (CardResultCode != 0 || TrimBlanks(signature).empty())
        return {};
    return signature;
}

THealthCardFields TZVRServerExchange::HealthCardProof(bool family, bool reuseStoredPassword) {
    // Carries no text: it only leads into the catch below, where the card is asked for the reason.
    struct CardFailure {};
    if (CardSteps == nullptr)
        throw ENetError(family ? "健保IC卡簽章失敗:" : "健保IC卡驗證失敗:");
    TCardSteps& card = *CardSteps;
    // The card reports failure through a result code, not an exception, so the code has to be read
    // before a later step can replace it.
    auto check = [&card] {
        if (card.HealthCardResultCode() != 0)
            throw CardFailure{};
    };
    THealthCardFields fields;
    try {
        card.HealthCardCreate(true);
        std::string basic = card.HealthCardGetBasicData();
        card.HealthCardGetRandom();
        // A stored password is reused only if the caller allows it and there is one; otherwise the
        // login without an argument is used.
        fields.loginSignature = reuseStoredPassword && !HealthCardPassword.Empty()
                                    ? card.HealthCardLogin(std::string(HealthCardPassword.View()))
                                    : card.HealthCardLogin();
        check();
        if (TrimBlanks(fields.loginSignature).empty())
            throw CardFailure{};
        const std::vector<std::string> items = CommaItems(basic);
        // The third item is needed below, so basic data with fewer than two commas is refused.
        if (items.size() < 3)
            throw CardFailure{};
        // A family member's card must not replace the name of the person logged in. The name is
        // stored in Big5, which is why DownloadByHealthCard converts it before sending.
        if (!family)
            LoginTaxpayerName = Utf16ToBig5Boxed(Utf8ToUtf16Replacing(items[2]));
        fields.encryptedPassword = card.HealthCardEncrypt(HealthCardPassword.View());
        check();
        fields.versionAndRandom = card.HealthCardVersion() + card.HealthCardRandom();
        fields.encryptedBaseData = card.HealthCardBasicEncrypt(basic);
        check();
    } catch (...) {
        // Any exception ends here and is replaced by the card's own text; if that cannot be read
        // either, the message has only its opening.
        std::string text;
        try {
            text = card.HealthCardErrorText();
        } catch (const std::exception&) {
        }
        throw ENetError((family ? "健保IC卡簽章失敗:" : "健保IC卡驗證失敗:") + text);
    }
    return fields;
}

void TZVRServerExchange::DownloadByCitizenCard() {
    TRequestContext context = CurrentRequestContext();
    // Clears the old file before CitizenCardSeal, so the user is not asked for a PIN in vain.
    TDownloadRequest request = OpenOwnDownload(*this, dlmCitizenCard, LoginCardIDN);
    request.signature = CitizenCardSeal(LoginCardIDN);
    request.name = TaxpayerName;
    ReadDownloadReply(PostOwnDownload(context, request), LoginCardIDN, false);
}

void TZVRServerExchange::DownloadByFinancialCert() {
    TRequestContext context = CurrentRequestContext();
    TDownloadRequest request = OpenOwnDownload(*this, dlmFinancialCert, LoginCertIDN);
    request.certTp = FinancialCertTp(CertIssuerIndex);
    if (LoginSigner == nullptr)
        throw ENetError("下載失敗:憑證簽章失敗()");
    request.signature = LoginSigner->CertSignText(CertIssuerIndex, CertIssuerCode, LoginCertIDN, LoginCertIDN);
    // An empty signature stops the download before anything is sent, with the text of the issuer
    // chosen at login.
    if (TrimBlanks(request.signature).empty())
        throw ENetError(LoginSigner->CertErrorText(CertIssuerIndex));
    request.name = CertLoginName;
    ReadDownloadReply(PostOwnDownload(context, request), LoginCertIDN, false);
}

void TZVRServerExchange::DownloadByHealthCard() {
    TRequestContext context = CurrentRequestContext();
    TDownloadRequest request = OpenOwnDownload(*this, dlmHealthCard, LoginHealthCardIDN);
    // Must come before the name is read, because the proof sets LoginTaxpayerName from the card.
    // It also throws when CardSteps is missing, so the uses of CardSteps below need no test of
    // their own.
    request.card = HealthCardProof(false);
    request.name = Cp950ToUtf8(LoginTaxpayerName);
    const std::string reply = PostOwnDownload(context, request);
    // Cleared just before the reply is judged, so the test below sees only a refusal from this
    // reply and not one from an earlier attempt.
    HealthCardPasswordRefused = false;
    try {
        ReadDownloadReply(reply, LoginHealthCardIDN, false);
    } catch (const ENetError&) {
        // Only a refused password calls for the picture code; other failures leave that setting as
        // it was.
        if (HealthCardPasswordRefused)
            CardSteps->SetPasswordNeedsPictureCode(true);
        throw;
    }
    // A successful download shows that the password was accepted, so the picture code is no longer
    // required.
    CardSteps->SetPasswordNeedsPictureCode(false);
}
