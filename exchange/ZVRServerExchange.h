#pragma once
// The tax-server side of the return-file module TdmZVRIO: posting a request
// to the tax server, the abort flag of the wait box, the version check and
// the household check. TdmZVRIO takes these members over as they stand.
#include <functional>
#include <string>
#include <string_view>

#include "exchange/ZVRTransport.h"

struct TRequestContext;
struct TDownloadRequest;
struct THealthCardFields;
class TGCACtrl;
class TParamRecord;

// The tax server's own text of a refused download (result_data of a
// negative result code), shown as it stands.
ZVR_DECLARE_EXCEPTION(EDownloadServerText, ENetError);

// The form-body value as it is sent: "%", "&", "=" and control bytes
// percent-encoded, every other byte as it stands, so a typed value cannot
// add fields of its own.
std::string FormValue(std::string_view value);

// What the upload routine keeps of an accepted upload reply.
struct TUploadOutcome {
    std::string PFN;            // the filed return's file number
    std::string MESSAGE;        // the text kept with the filing
    std::string AMT;            // the amount
    std::string UploadDateTime; // the server time as a ROC date text (empty when none came)
    std::string SuccessText;    // "　　　你已申報成功" + success_times + "次　　　　　"
    bool HasResultData = false; // result_data came (not blank): the upload was accepted with details
    int Code = 0;               // result_id (0, or a positive code such as 100)
};

// The citizen card's Base64 signed data over the text: with the PIN first
// (the card's PIN step), then in the PIN dialog after the card's error was
// shown; empty when the card did not sign (CardResultCode and the signer's
// error text tell why).
std::string CitizenCardSignature(const std::string& text, std::string_view pin);

// Counts a rejection of the upload with -744 (household number and ID do
// not match) in the setting "WrongPayTax-" + idn: "yyyy/mm/dd" of today
// followed by the count of that day. The sixth and later of one day first
// show "Error_CalcAll_UploadError".
void CountWrongPayTax(const std::string& idn);

// The working file of a download's return, in TempDir.
inline constexpr const char* DownloadTempFile = "Download.TMP";
std::string DownloadTempPath();
// The Base64 data of a reply decoded by the signing control into its
// Base64DecodeBuffer; false when it does not decode.
bool DecodeDownloadData(TGCACtrl& gca, std::string_view data);
// Writes the buffer as "Download.TMP" (mode 0600) and empties it; ENetError
// "下載失敗:暫存資料匣存取錯誤" when it cannot.
void SaveDownloadTemp(TParamRecord& buffer);

// What a download reply's judging depends on.
struct TDownloadReplyRules {
    bool plainUnreadable = false; // an unreadable reply's message without OldSystemNotice
    bool family = false;          // a spouse's or dependant's download: only code 0 goes on, and the
                                  // certificate codes have no messages of their own
};

class TZVRServerExchange {
public:
    virtual ~TZVRServerExchange() = default;

    // Loads a return record file into the return of the main data module;
    // true when it was loaded. TdmZVRIO loads with its reader; an exchange
    // without the return-file module loads nothing and says so in the log.
    virtual bool LoadFile(const std::string& path);
    // Loads a downloaded return file as LoadFile does; a file of no year
    // the reader knows is refused without a message of its own, since the
    // caller tells the user the download was unreadable.
    virtual bool LoadDownloadedFile(const std::string& path) { return LoadFile(path); }

    // Set by CancelRequest, the abort handler of the wait box around a
    // request; cleared by the requests that read it.
    bool Cancelled = false;
    void CancelRequest() { Cancelled = true; }

    // The household dialog's message label while that dialog is shown; a
    // check made from the dialog writes the server's text there.
    std::function<void(const std::string& text)> HouseholdCheckLabel;

    // Posts the body to the full https URL (PostToServer, exchange/ZVRTransport.h)
    // through the proxy of the settings, trusting the extra CA file of the
    // address settings, within the time limit of its kind; Reply is assigned
    // only after a complete reply.
    enum class TRequestKind { Transfer, Check };
    void PostRequest(const std::string& URL, const std::string& Body, std::string& Reply,
                     TRequestKind kind = TRequestKind::Transfer);
    // The HTTP status of the last complete reply.
    long ReplyStatus = 0;

    // The tax server's version reply ("105,1060518"): digits and commas
    // only, else empty after telling the user why. Never raises.
    std::string CheckVersion();

    // Whether the tax server knows HouseholdNo as the household of
    // LoginHouseholdIDN: 0 yes (or HouseholdChecked already), -1 no number or
    // rejected (the server's text shown: in the dialog's label when
    // InDialog, else in a message), 1 no result in the reply (an error page
    // or an empty one: the network-failure text with the HTTP error status,
    // else -999, shown the same way). A failed request raises ENetError.
    int CheckHousehold(bool InDialog);

    // The own download by ID number, birth date and query code: posts the
    // request, judges the reply and loads the return it brings; on success
    // LoginTaxpayerName is the downloaded taxpayer's name. Every failure
    // raises ENetError with the message to show.
    void DownloadByQueryCode();

    // The own downloads by citizen card, financial certificate and health
    // card: the login ID proven by the card's signature, the certificate's
    // signature or the health card's login, posted, the reply judged and
    // the return it brings loaded (ReadDownloadReply). The card and
    // certificate sign through LoginSigner, the card's PIN step (when installed) and the
    // health card through CardSteps (identity/). The health card's download
    // also sets LoginTaxpayerName from the card and turns the password
    // dialog's picture code on when the server refused the password, off
    // after a success. Every failure raises ENetError with the message to
    // show; the return then stays as it was.
    void DownloadByCitizenCard();
    void DownloadByFinancialCert();
    void DownloadByHealthCard();

    // Signs the login ID with the login's card or certificate and asks the
    // tax server whether it accepts the signature: empty when it does, else
    // the message to show. Never raises.
    void CheckSignValid(std::string& result);

    // Removes a "Download.TMP" an earlier download left; ENetError
    // "下載失敗:暫存資料匣存取錯誤" when it cannot.
    void RemoveDownloadTemp();
    // Judges the reply of an own download and loads the return it brings:
    // the server's time into DownloadDateTime, the consistency of its idn
    // with characters 7 to 10 of sentIDN, the result code, the Base64 return
    // decoded by the main signing control into "Download.TMP" (private,
    // removed in every case) and loaded. Raises ENetError with the message
    // to show; an unreadable reply's message ends with LF CR and
    // OldSystemNotice unless plainUnreadable.
    void ReadDownloadReply(const std::string& reply, const std::string& sentIDN, bool plainUnreadable);
    // The judging of ReadDownloadReply by the rules: the Base64 data of an
    // accepted reply (code 0, or a positive code other than 1 for an own
    // download). The server's own text of a refusal raises EDownloadServerText.
    std::string JudgeDownloadReply(const std::string& reply, const std::string& sentIDN, TDownloadReplyRules rules);
    // Judges an upload reply against the IDN of mpBasic; raises ENetError
    // with the message to show. A rejection with -744 is counted
    // (CountWrongPayTax) before it raises.
    TUploadOutcome ReadUploadReply(const std::string& reply, const std::string& basicIDN);

    // Builds the body of an own download and posts it inside the wait box;
    // the reply as it came. ENetError "下載失敗:" + the reason when the body
    // cannot be built or the post fails.
    std::string PostOwnDownload(const TRequestContext& context, const TDownloadRequest& request);
    // The same without the wait box.
    std::string PostDownload(const TRequestContext& context, const TDownloadRequest& request);
    // The health card's login (the registration password asked in its
    // dialog) and the fields of a request. The own download's also makes
    // the card holder's name LoginTaxpayerName. Any failure raises ENetError
    // "健保IC卡驗證失敗:" (own) or "健保IC卡簽章失敗:" (family) + the card's text.
    // reuseStoredPassword: a password already in HealthCardPassword logs in
    // without the dialog.
    THealthCardFields HealthCardProof(bool family, bool reuseStoredPassword = false);

    // Set by the reply readers when the server refused the health card's
    // registration password ("A8002" in result_data).
    bool HealthCardPasswordRefused = false;

};
