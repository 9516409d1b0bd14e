/*
 * Checks the form bodies built for downloads, uploads, signature checks and household checks, both
 * as exact text and as the protocol server understands them. Post sends a body to the local server
 * and returns the recorded request with its seal masked, so that the rest can be compared
 * literally. Whether the seal itself holds is judged separately, through the problems and the seal
 * content the server reports. Names and upload seals go through the certificate control of the
 * shared module, so its file names and password must be set before an envelope is made.
 */
#include "ProtocolFixture.h"
#include "exchange/ServerRequests.h"
#include "helpers/Base64.h"
#include "helpers/ZVRLoginState.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string OsVer = "Debian GNU/Linux 12 (bookworm)";
// Its Base64 contains '+', '/' and '=', the characters whose escaping differs between fields: an
// upload seal made from the file escapes only '=', while the health card fields escape all three.
const std::string Archive("\xFB\xFF\x01pw", 5); // Base64 "+/8BcHc="

class ServerRequests : public ProtocolFixture {
protected:
    // The context supplies what the bodies share: the control that encodes names, the version, the
    // system text and the IP address. The archive is also written to disk because FILE64Value
    // works from a file.
    ServerRequests() {
        context = {&module->gcaMain, "001.005", OsVer, "10.0.0.5"};
        archiveFile = (program / "upload.zip").string();
        WriteFileAtomically(archiveFile, Archive);
        // The password and base data are raw bytes that the body builder turns into Base64. The
        // login signature is already Base64 text and is only escaped.
        card.encryptedPassword = std::string("\xFB\xFF\x01pw", 5);
        card.versionAndRandom = "0105R123";
        card.loginSignature = "c2lnbg+/==";
        // The literal is split because b and a are hexadecimal digits and would otherwise be read
        // as part of the \xFD escape.
        card.encryptedBaseData = "\xFE\xFD" "base";
    }

    // Posts the body and returns what the server received, the seal as <SEAL>.
    TRecordedRequest Post(const std::string& path, const std::string& body) {
        std::string reply;
        server.Queue(path, TScriptedReply::Text("result_id=0>"));
        exchange.PostRequest(server.BaseURL() + path, body, reply);
        TRecordedRequest request = server.Requests().back();
        // Only the returned copy is altered, after the server has checked the real seal. The value
        // begins 5 characters after the match and ends at the next '&', or at the end of the body
        // if the seal is the last field.
        size_t seal = request.body.find("seal=");
        if (seal != std::string::npos) {
            size_t end = request.body.find('&', seal);
            request.body.replace(seal + 5, end == std::string::npos ? std::string::npos : end - seal - 5, "<SEAL>");
        }
        return request;
    }

    // Fills in the fields of every method, not just the chosen one, so that a body carrying
    // something foreign to its method fails the exact comparison.
    TDownloadRequest Download(int method, int entrance) {
        TDownloadRequest r;
        r.method = method;
        r.entrance = entrance;
        r.idn = "A123456789";
        r.name = "李大華";
        // What is signed depends on the method: the citizen card signs the Base64 form of the ID,
        // the financial certificate the ID itself. The other two methods get no signature here.
        if (method == dlmCitizenCard)
            r.signature = signer.Sign(B64Value(r.idn));
        if (method == dlmFinancialCert) {
            r.signature = signer.Sign(r.idn);
            r.certTp = FinancialCertTp(60);
        }
        r.card = card;
        r.queryCode = "AB123CD456";
        r.queryBirth = "0650101";
        r.householdNo = "F1234567";
        r.dependents = "A123456789,B223456780";
        return r;
    }

    TRequestContext context;
    std::string archiveFile;
    THealthCardFields card;
};

struct BodyCase {
    const char* label;
    int method;
    int entrance;
    std::string body; // the seal as <SEAL>
};

TEST_F(ServerRequests, DownloadBodiesCarryTheirFieldsInTheServersOrder) {
    const std::string nhic = "&nhicPassword=%2B%2F8BcHc%3D&nhicRandomNo=0105R123&nhicHSign=c2lnbg%2B%2F%3D%3D"
                             "&nhicBaseData=%2Fv1iYXNl";
    // The system text is sent with its blanks, slash and parentheses unescaped, and is the last
    // field of every download body.
    const std::string tail = "&osVer=" + OsVer;
    // The order is not uniform, so the bodies cannot be folded into one pattern. Entrance 0 puts
    // name before certTp, and the others put it after. There the citizen card sends idn before
    // name, while the other methods send name first. The query code comes before the birth date
    // for entrance 0 but after the household number for 1 and 2.
    const BodyCase cases[] = {
        {"own, citizen card", dlmCitizenCard, 0,
         "seal=<SEAL>&name=p%2FWkarXY&certTp=2&idn=A123456789&version=001.005&entrance=0" + tail},
        {"own, financial certificate", dlmFinancialCert, 0,
         "seal=<SEAL>&name=p%2FWkarXY&certTp=4&idn=A123456789&version=001.005&entrance=0" + tail},
        {"own, health card", dlmHealthCard, 0,
         "seal=<SEAL>&name=p%2FWkarXY&certTp=A&idn=A123456789&version=001.005&entrance=0" + nhic + tail},
        {"own, query code", dlmQueryCode, 0,
         "seal=<SEAL>&name=p%2FWkarXY&certTp=8&idn=A123456789&version=001.005&entrance=0&inqCode=AB123CD456"
         "&inqBirth=0650101&houhldPfn=F1234567" + tail},
        {"family, citizen card", dlmCitizenCard, 1,
         "seal=<SEAL>&certTp=2&idn=A123456789&name=p%2FWkarXY&version=001.005&entrance=1"
         "&dependents=A123456789,B223456780" + tail},
        {"family, financial certificate", dlmFinancialCert, 1,
         "seal=<SEAL>&certTp=4&name=p%2FWkarXY&idn=A123456789&version=001.005&entrance=1"
         "&dependents=A123456789,B223456780" + tail},
        {"family, health card", dlmHealthCard, 1,
         "seal=<SEAL>&certTp=A&name=p%2FWkarXY&idn=A123456789&version=001.005&entrance=1" + nhic +
             "&dependents=A123456789,B223456780" + tail},
        {"family, query code", dlmQueryCode, 1,
         "seal=<SEAL>&certTp=8&name=p%2FWkarXY&idn=A123456789&version=001.005&entrance=1&inqBirth=0650101"
         "&houhldPfn=F1234567&inqCode=AB123CD456&dependents=A123456789,B223456780" + tail},
        {"re-download, citizen card", dlmCitizenCard, 2,
         "seal=<SEAL>&certTp=2&idn=A123456789&name=p%2FWkarXY&version=001.005&entrance=2" + tail},
        {"re-download, financial certificate", dlmFinancialCert, 2,
         "seal=<SEAL>&certTp=4&name=p%2FWkarXY&idn=A123456789&version=001.005&entrance=2" + tail},
        {"re-download, health card", dlmHealthCard, 2,
         "seal=<SEAL>&certTp=A&name=p%2FWkarXY&idn=A123456789&version=001.005&entrance=2" + nhic + tail},
        {"re-download, query code", dlmQueryCode, 2,
         "seal=<SEAL>&certTp=8&name=p%2FWkarXY&idn=A123456789&version=001.005&entrance=2&inqBirth=0650101"
         "&houhldPfn=F1234567&inqCode=AB123CD456" + tail},
    };
    for (const BodyCase& c : cases) {
        const TRecordedRequest r = Post(DownloadPath, DownloadBody(context, Download(c.method, c.entrance)));
        EXPECT_EQ(r.body, c.body) << c.label;
        EXPECT_THAT(r.check.problems, IsEmpty()) << c.label;
        // Whatever the method, the download seal resolves to the plain ID.
        EXPECT_EQ(r.check.sealContent, "A123456789") << c.label;
    }
    // The seals of the ID alone.
    EXPECT_EQ(ESCValue(B64Value("A123456789")), "QTEyMzQ1Njc4OQ%3D%3D");
}

TEST_F(ServerRequests, NamesAreTheLibrarysBase64AndABlankCardNameIsOneBlank) {
    TDownloadRequest r = Download(dlmCitizenCard, 0);
    r.name = "  ";
    // A name of blanks only shrinks to a single blank instead of being encoded.
    EXPECT_EQ(Post(DownloadPath, DownloadBody(context, r)).Field("name"), " ");
    r = Download(dlmQueryCode, 0);
    r.name = "查詢碼";
    EXPECT_EQ(Post(DownloadPath, DownloadBody(context, r)).Field("name"), "rGS4371Y");
    // An empty name of another method is empty, without the library.
    EXPECT_EQ(LB64Value(module->gcaMain, ""), "");
    EXPECT_EQ(LB64Value(module->gcaMain, "王小明"), "pP2kcKn6");

    // Encoding a name needs the active control, so switching it off makes the same call throw.
    module->gcaMain.SetActive(false);
    EXPECT_THROW(LB64Value(module->gcaMain, "王小明"), ENetError);
}

TEST_F(ServerRequests, UploadBodiesByLoginMode) {
    const std::string tail = "&ip=10.0.0.5&version=001.005&osVer=" + OsVer;
    // The third argument is a work file that must be gone once the value has been returned.
    const std::string file64 = FILE64Value(module->gcaMain, archiveFile, TempFile("upload.b64"));
    EXPECT_EQ(file64, "+/8BcHc%3D");
    EXPECT_FALSE(std::filesystem::exists(TempFile("upload.b64")));

    struct Case {
        const char* label;
        TUploadRequest request;
        std::string body;
    };
    TUploadRequest household{LoginModeHousehold, file64, "", "A123456789", "F1234567", {}};
    // The signature covers the Base64 text of the archive, not its bytes; the server undoes both
    // and reports the archive itself.
    TUploadRequest citizen{LoginModeCitizenCard, SignedSeal(signer.Sign(B64Value(Archive))), "", "A123456789", "", {}};
    TUploadRequest financial{LoginModeFinancialCert, SignedSeal(signer.Sign(B64Value(Archive))), FinancialCertTp(101),
                             "A123456789", "", {}};
    TUploadRequest health{LoginModeHealthCard, file64, "", "A123456789", "", card};
    TGCACtrl& gca = module->gcaMain;
    // Certificate, key and password have to be in place before EnvelopeSeal runs. The request
    // built next also reads CertUserIDN, and braced initialisers are evaluated from left to right,
    // so it is read after the seal has been made. The expected body has it empty.
    gca.SetCertFileName(Pki().card.certificateDer.string());
    gca.SetPvkFileName(Pki().card.keyPkcs8.string());
    gca.SetPassword(Pki().card.password);
    TUploadRequest internet{LoginModeInternet, EnvelopeSeal(gca, Archive, Pki().taxServer.certificateDer.string()), "",
                            gca.CertUserIDN, "", {}};
    const Case cases[] = {
        {"household", household, "seal=+/8BcHc%3D&certTp=1&houhldPfn=F1234567&idn=A123456789" + tail},
        {"citizen card", citizen, "seal=<SEAL>&certTp=2&idn=A123456789" + tail},
        {"financial certificate", financial, "seal=<SEAL>&certTp=7&idn=A123456789" + tail},
        {"health card", health,
         "seal=+/8BcHc%3D&certTp=A&idn=A123456789&ip=10.0.0.5&version=001.005&nhicPassword=%2B%2F8BcHc%3D"
         "&nhicRandomNo=0105R123&nhicHSign=c2lnbg%2B%2F%3D%3D&nhicBaseData=%2Fv1iYXNl&osVer=" + OsVer},
        {"internet", internet, "seal=<SEAL>&certTp=0&idn=" + tail},
    };
    for (const Case& c : cases) {
        TRecordedRequest r = Post(UploadPath, UploadBody(context, c.request));
        // Post masks every seal, but these two modes send the bare file, whose text is
        // predictable. The 6 characters of <SEAL>, starting after the 5 of "seal=", are swapped
        // back so that the value is compared too.
        if (c.request.loginMode == LoginModeHousehold || c.request.loginMode == LoginModeHealthCard)
            r.body.replace(5, 6, "+/8BcHc%3D");
        EXPECT_EQ(r.body, c.body) << c.label;
        EXPECT_THAT(r.check.problems, IsEmpty()) << c.label;
        EXPECT_EQ(r.check.sealContent, Archive) << c.label;
    }
}

TEST_F(ServerRequests, TheServerRefusesSealsItCannotTrustOrOpen) {
    // The stranger signs a well-formed seal, so the refusal rests on whose key was used. A second
    // problem is expected as well, but its wording is left open.
    signer.identity = &Pki().stranger;
    TRecordedRequest r = Post(DownloadPath, DownloadBody(context, Download(dlmCitizenCard, 0)));
    EXPECT_THAT(r.check.problems, ElementsAre("seal: the signature does not verify", ::testing::_));

    // An envelope for another recipient than the server.
    TGCACtrl& gca = module->gcaMain;
    gca.SetCertFileName(Pki().card.certificateDer.string());
    gca.SetPvkFileName(Pki().card.keyPkcs8.string());
    gca.SetPassword(Pki().card.password);
    // The envelope is addressed to the card's own certificate instead of the tax server's, so the
    // server's key cannot open it.
    TUploadRequest internet{LoginModeInternet, EnvelopeSeal(gca, Archive, Pki().card.certificateDer.string()), "", "",
                            "", {}};
    r = Post(UploadPath, UploadBody(context, internet));
    EXPECT_THAT(r.check.problems, ElementsAre("seal: the envelope does not open with the server's key"));

    // The wrong password stops the envelope from being made at all, so this failure is raised
    // locally and nothing is posted.
    gca.SetPassword("wrong");
    try {
        EnvelopeSeal(gca, Archive, Pki().taxServer.certificateDer.string());
        ADD_FAILURE() << "no failure";
    } catch (const ENetError& e) {
        EXPECT_EQ(e.Message(), "數位信封製作失敗, 密碼錯誤。");
    }
}

TEST_F(ServerRequests, SignatureCheckAndHouseholdBodies) {
    const std::string signature = signer.Sign(B64Value("A123456789"));
    TRecordedRequest r = Post(SignValidPath, SignValidBody(context, "A123456789", "3", signature));
    // This body begins with '&' and carries the seal in the middle, unlike the download and upload
    // bodies, which start with it.
    EXPECT_EQ(r.body, "&idn=A123456789&certTp=3&seal=<SEAL>&ip=10.0.0.5");
    EXPECT_THAT(r.check.problems, IsEmpty());
    EXPECT_EQ(r.check.sealContent, "A123456789");

    LoginHouseholdIDN = "A123456789";
    HouseholdNo = "F1234567";
    // If this were true, CheckHousehold would answer 0 without sending anything, and the last
    // recorded request would still be the signature check.
    HouseholdChecked = false;
    server.Queue(HouseholdPath, TScriptedReply::Text("result_id=0>"));
    EXPECT_EQ(exchange.CheckHousehold(false), 0);
    EXPECT_THAT(server.Requests().back().check.problems, IsEmpty());
    LoginHouseholdIDN.clear();
    HouseholdNo.clear();
}

TEST_F(ServerRequests, PlainValuesCannotAddFields) {
    context.osVer = "Linux & more=%";
    TDownloadRequest r = Download(dlmQueryCode, 0);
    r.queryBirth = "065&certTp=9";
    // Field returns the decoded value, so matching the original text shows that the & and % were
    // escaped on the way out and did not split the body.
    const TRecordedRequest sent = Post(DownloadPath, DownloadBody(context, r));
    EXPECT_EQ(sent.Field("inqBirth"), "065&certTp=9");
    EXPECT_EQ(sent.Field("osVer"), "Linux & more=%");
    EXPECT_THAT(sent.check.problems, IsEmpty());
}

TEST_F(ServerRequests, DependentsAreTheIDsOfEveryPersonInRecordOrder) {
    TMemoryParsing& all = module->mpAllDepnts;
    // Each record is committed by Post before the next is appended; DependentsField then joins the
    // IDs with commas in that order.
    for (const char* idn : {"A123456789", "B223456780", "C123456781"}) {
        all.Append();
        all.SetFieldAsString("IDN", idn);
        all.Post();
    }
    EXPECT_EQ(DependentsField(), "A123456789,B223456780,C123456781");
    // The checks sit on both sides of each boundary: 50 still gives type 3, 51 and 100 give 4, and
    // 101 gives 7.
    EXPECT_EQ(FinancialCertTp(50), "3");
    EXPECT_EQ(FinancialCertTp(51), "4");
    EXPECT_EQ(FinancialCertTp(100), "4");
    EXPECT_EQ(FinancialCertTp(101), "7");
}

} // namespace
