/*
 * Builds the form bodies posted to the tax server as name=value text, and produces the seals and
 * encoded values that go into them. DownloadBody picks one of two builders by entrance, and each
 * takes its seal, name and certTp from the shared helpers before adding the fields of the chosen
 * method. UploadBody expects a finished seal, so SignedSeal, EnvelopeSeal or FILE64Value has to
 * run first. The signing control is shared state: encoding a name, a file or an envelope works
 * through its buffers and status.
 */
#include "exchange/ServerRequests.h"

#include "exchange/ZVRServerExchange.h"
#include "exchange/ZVRTransport.h"
#include "helpers/Base64.h"
#include "helpers/Cp950.h"
#include "helpers/FileIO.h"
#include "helpers/ZVREnvironment.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "platform/components/GCACtrl.h"
#include "recordmodel/RecordText.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <filesystem>

namespace {

// A body of name=value fields joined by "&".
class TBody {
public:
    // Joins the value unchanged, so the caller must have encoded it already. The "&" is put before
    // the second and later fields: Add("a", "1").Add("b", "2") gives "a=1&b=2".
    TBody& Add(std::string_view name, std::string_view value) {
        if (!text_.empty())
            text_ += '&';
        text_.append(name).append("=").append(value);
        return *this;
    }
    // A value sent as it stands, guarded so that it cannot add fields.
    TBody& Plain(std::string_view name, std::string_view value) { return Add(name, FormValue(value)); }
    std::string Text() const { return text_; }

private:
    std::string text_;
};

std::string OsVer(const TRequestContext& context) { return FormValue(Utf8ToCp950(context.osVer)); }

// Asked for only where a name is really encoded, so a context without a control can still build
// bodies that need none, such as an upload.
TGCACtrl& Library(const TRequestContext& context) {
    if (context.gca == nullptr)
        throw ENetError(GCALoadErrorText);
    return *context.gca;
}

// The seal of a download: the signed data for the card and the certificate,
// the envelope as it stands, else the ID's Base64.
std::string DownloadSeal(const TDownloadRequest& r) {
    if (r.method == dlmServerCert)
        return r.signature;
    if (r.method == dlmCitizenCard || r.method == dlmFinancialCert)
        return ESCValue(r.signature);
    // Health card and query code have no signature to send: the seal is just the ID, and their
    // proof travels in fields of its own.
    return ESCValue(B64Value(r.idn));
}

std::string DownloadName(const TRequestContext& context, const TDownloadRequest& r) {
    // Returns before the library is asked for, so a blank citizen-card name needs no signing
    // control.
    if (r.method == dlmCitizenCard && TrimBlanks(r.name).empty())
        return " ";
    return ESCValue(LB64Value(Library(context), r.name));
}

// Password and basic data arrive as raw bytes and need Base64 before escaping; the login signature
// is Base64 already, and encoding it again would change it.
void AddCardFields(TBody& body, const THealthCardFields& card) {
    body.Add("nhicPassword", ESCValue(B64Value(card.encryptedPassword)))
        .Plain("nhicRandomNo", card.versionAndRandom)
        .Add("nhicHSign", ESCValue(card.loginSignature))
        .Add("nhicBaseData", ESCValue(B64Value(card.encryptedBaseData)));
}

std::string OwnDownloadBody(const TRequestContext& context, const TDownloadRequest& r) {
    TBody body;
    body.Add("seal", DownloadSeal(r))
        .Add("name", DownloadName(context, r))
        .Plain("certTp", DownloadCertTp(r))
        .Plain("idn", r.idn)
        .Plain("version", context.version)
        .Add("entrance", "0");
    if (r.method == dlmHealthCard)
        AddCardFields(body, r.card);
    if (r.method == dlmQueryCode)
        body.Plain("inqCode", r.queryCode).Plain("inqBirth", r.queryBirth).Plain("houhldPfn", r.householdNo);
    return body.Add("osVer", OsVer(context)).Text();
}

// Nearly the same fields as the own-data body but in another order, which here also depends on the
// method: idn precedes name for citizen card and server certificate and follows it otherwise. The
// query fields differ in order too, so the two builders cannot simply be merged.
std::string FamilyDownloadBody(const TRequestContext& context, const TDownloadRequest& r) {
    TBody body;
    body.Add("seal", DownloadSeal(r)).Plain("certTp", DownloadCertTp(r));
    if (r.method == dlmCitizenCard || r.method == dlmServerCert)
        body.Plain("idn", r.idn).Add("name", DownloadName(context, r));
    else
        body.Add("name", DownloadName(context, r)).Plain("idn", r.idn);
    body.Plain("version", context.version).Add("entrance", std::to_string(r.entrance));
    if (r.method == dlmHealthCard)
        AddCardFields(body, r.card);
    if (r.method == dlmQueryCode)
        body.Plain("inqBirth", r.queryBirth).Plain("houhldPfn", r.householdNo).Plain("inqCode", r.queryCode);
    if (r.entrance == 1)
        body.Plain("dependents", r.dependents);
    return body.Add("osVer", OsVer(context)).Text();
}

} // namespace

std::string B64Value(std::string_view bytes) { return Base64Encode(bytes); }

std::string LB64Value(TGCACtrl& gca, std::string_view utf8) {
    if (utf8.empty())
        return {};
    if (!gca.GetActive())
        throw ENetError(GCALoadErrorText);
    // The control encodes from its Base64DecodeBuffer into its Base64EncodeBuffer, so the plain
    // bytes go into the buffer named for decoding.
    gca.Base64DecodeBuffer.SetAsString(Utf8ToCp950(utf8));
    if (!gca.Base64Encode())
        throw ENetError(TGCACtrl::GetStatusMessage(gca.Status));
    return gca.Base64EncodeBuffer.GetAsString();
}

std::string ESCValue(std::string_view base64) { return URLEscape(base64); }

std::string FILE64Value(TGCACtrl& gca, const std::string& inputFile, const std::string& workFile) {
    // Deletes the work file on return and on every throw below. The error_code overload keeps a
    // failed removal from throwing out of the destructor.
    struct RemoveAfter {
        const std::string& path;
        ~RemoveAfter() {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    } removeAfter{workFile};
    try {
        if (!gca.Base64EncodeFile(workFile, inputFile, true))
            throw ENetError(TGCACtrl::GetStatusMessage(gca.Status));
    } catch (const EParamRecordError& e) {
        throw ENetError(e.what());
    }
    std::string text = ReadFileBytes(workFile);
    // Without a line end find_first_of gives npos, and substr then keeps the whole text.
    return text.substr(0, text.find_first_of("\r\n"));
}

// The bounds are inclusive: 50 gives "3", 51 and 100 give "4", 101 gives "7". Zero and negative
// indexes also give "3".
std::string FinancialCertTp(int issuerIndex) {
    if (issuerIndex <= 50)
        return "3";
    return issuerIndex <= 100 ? "4" : "7";
}

// Without the main data module gca stays null and version empty; the failure then comes later, as
// ENetError, when a name has to be encoded.
TRequestContext CurrentRequestContext() {
    TRequestContext context;
    if (dmZVRMain != nullptr) {
        context.gca = &dmZVRMain->gcaMain;
        context.version = GetVersionText3(dmZVRMain->verMain);
    }
    context.osVer = OSVersionText;
    context.ip = GetLocalIP();
    return context;
}

std::string DownloadCertTp(const TDownloadRequest& r) {
    switch (r.method) {
    case dlmServerCert:
        return "0";
    case dlmCitizenCard:
        return "2";
    case dlmFinancialCert:
        return r.certTp;
    case dlmHealthCard:
        return "A";
    // Takes the query code and also any method number not listed above.
    default:
        return "8";
    }
}

std::string DownloadBody(const TRequestContext& context, const TDownloadRequest& request) {
    return request.entrance == 0 ? OwnDownloadBody(context, request) : FamilyDownloadBody(context, request);
}

std::string UploadBody(const TRequestContext& context, const TUploadRequest& r) {
    TBody body;
    body.Add("seal", r.seal);
    switch (r.loginMode) {
    case LoginModeHousehold:
        body.Add("certTp", "1").Plain("houhldPfn", r.householdNo);
        break;
    case LoginModeCitizenCard:
        body.Add("certTp", "2");
        break;
    case LoginModeFinancialCert:
        body.Plain("certTp", r.certTp);
        break;
    case LoginModeHealthCard:
        body.Add("certTp", "A");
        break;
    default:
        body.Add("certTp", "0");
        break;
    }
    body.Plain("idn", r.idn).Plain("ip", context.ip).Plain("version", context.version);
    if (r.loginMode == LoginModeHealthCard)
        AddCardFields(body, r.card);
    return body.Add("osVer", OsVer(context)).Text();
}

std::string SignedSeal(std::string_view signature) { return ESCValue(signature); }

// Seals the archive, then has the same control turn the sealed bytes into Base64. A failure at
// either step raises ENetError with the control's status text.
std::string EnvelopeSeal(TGCACtrl& gca, std::string_view archive, const std::string& serverCertFile) {
    try {
        gca.SetSenderReceiveCertFileName(serverCertFile);
        gca.ContentBuffer.SetAsString(archive);
    } catch (const EParamRecordError& e) {
        throw ENetError(e.what());
    }
    bool sealed = gca.SealData();
    // Cleared before the result is checked, so the plain archive does not stay in the shared
    // control when sealing fails.
    gca.ContentBuffer.Clear();
    if (!sealed)
        throw ENetError(TGCACtrl::GetStatusMessage(gca.Status));
    gca.Base64DecodeBuffer.Assign(&gca.SealedBuffer);
    if (!gca.Base64Encode())
        throw ENetError(TGCACtrl::GetStatusMessage(gca.Status));
    return gca.Base64EncodeBuffer.GetAsString();
}

std::string SignValidBody(const TRequestContext& context, const std::string& idn, const std::string& certTp,
                          std::string_view signature) {
    // Written out by hand because this body begins with "&", which TBody never puts before its
    // first field.
    return "&idn=" + FormValue(idn) + "&certTp=" + FormValue(certTp) + "&seal=" + ESCValue(signature) +
           "&ip=" + FormValue(context.ip);
}

std::string DependentsField() {
    std::string ids;
    if (dmZVRMain == nullptr)
        return ids;
    TMemoryParsing& all = dmZVRMain->mpAllDepnts;
    // Reading the IDs moves the table's current record, so the position is remembered and put back
    // for whoever else is using the table.
    const int saved = all.GetRecNo();
    for (int i = 0; i < all.GetRecordCount(); ++i) {
        all.MoveTo(i);
        // The comma depends on the record's index, not on the text so far, so a blank ID keeps its
        // place: "A", blank, "C" gives "A,,C".
        if (i > 0)
            ids += ',';
        ids += TrimmedField(all, "IDN");
    }
    if (saved >= 0 && saved < all.GetRecordCount())
        all.MoveTo(saved);
    return ids;
}
