#include "ProtocolFixture.h"
#include "exchange/FamilyDownloadMerge.h"
#include "exchange/ServerReplies.h"
#include "exchange/ServerRequests.h"
#include "helpers/Base64.h"
#include "helpers/Cp950.h"
#include "returndata/CalcRecordAccess.h"

#include <functional>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

const std::string PayerIDN = "A123456789";
const std::string SpouseIDN = "B223456789";
const std::string ChildIDN = "C123456780";

// A household of taxpayer, spouse and a student over 16.
class FamilyFixture : public ProtocolFixture {
protected:
    FamilyFixture() {
        EnterHousehold(*module, {"A", "王大明", PayerIDN, "060"}, &spouse, {{"3", "王小華", ChildIDN, "085"}});
    }
    std::string Field(TMemoryParsing& set, const std::string& idn, const char* field) {
        return set.Locate({"IDN"}, {idn}, true) ? TrimmedField(set, field) : "(none)";
    }
    // "type:IDN:AMT:DEDUCT_AMT:ISDOWNLOAD" of every deduction.
    std::vector<std::string> Deductions() {
        std::vector<std::string> rows;
        TMemoryParsing& d = module->mpDeduct;
        for (int i = 0; i < d.GetRecordCount(); ++i) {
            d.MoveTo(i);
            rows.push_back(std::to_string(FieldInteger(d, "DED_TP")) + ":" + TrimmedField(d, "IDN") + ":" +
                           FieldAmount(d, "AMT").ToText() + ":" + FieldAmount(d, "DEDUCT_AMT").ToText() + ":" +
                           TrimmedField(d, "ISDOWNLOAD"));
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // "field:field..." of every record of the set, sorted.
    std::vector<std::string> Rows(TMemoryParsing& set, std::initializer_list<const char*> fields) {
        std::vector<std::string> rows;
        for (int i = 0; i < set.GetRecordCount(); ++i) {
            set.MoveTo(i);
            std::string row;
            for (const char* field : fields)
                row += (row.empty() ? "" : ":") + Cp950ToUtf8(TrimmedField(set, field));
            rows.push_back(row);
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    Person spouse{"B", "林美麗", SpouseIDN, "062"};
};

// ---- the merge, on record sets alone ----

class FamilyMerge : public FamilyFixture {
protected:
    FamilyMerge() {
        AppendRecord(module->mpInsure, {{"Holder_IDN", PayerIDN}, {"IDN", PayerIDN}, {"AMT", "9000"}, {"INSURE_TP", "1"}});
        AppendRecord(module->mpInsure, {{"Holder_IDN", PayerIDN}, {"IDN", SpouseIDN}, {"AMT", "1"}, {"INSURE_TP", "1"}});
        AppendRecord(module->mpInsure, {{"Holder_IDN", PayerIDN}, {"IDN", SpouseIDN}, {"AMT", "2"}, {"INSURE_TP", "1"}});
        AppendRecord(module->mpInsure, {{"Holder_IDN", PayerIDN}, {"IDN", ChildIDN}, {"AMT", "3"}, {"INSURE_TP", "2"}});
        for (const char* amount : {"10", "20", "30"})
            AppendRecord(module->mpDeb, {{"DEBTOR_IDN", ChildIDN}, {"AMT", amount}, {"DEBT_BANK", "舊銀行"}});
        AppendRecord(module->mpDeb, {{"DEBTOR_IDN", PayerIDN}, {"AMT", "70"}, {"DEBT_BANK", "本人銀行"}});
        AppendRecord(module->mpDeduct, {{"DED_TP", "4"}, {"IDN", SpouseIDN}, {"AMT", "111"}});
        AppendRecord(module->mpDeduct, {{"DED_TP", "4"}, {"IDN", SpouseIDN}, {"AMT", "222"}});
        AppendRecord(module->mpDeduct, {{"DED_TP", "8"}, {"IDN", ChildIDN}, {"AMT", "5"}});

        AppendRecord(module->mpInsure1, {{"Holder_IDN", PayerIDN}, {"IDN", SpouseIDN}, {"NAME", "林美麗"},
                                         {"AMT", "1200"}, {"INSURE_TP", "1"}, {"INSURE_NM", "人壽"}});
        AppendRecord(module->mpInsure1, {{"Holder_IDN", PayerIDN}, {"IDN", ChildIDN}, {"NAME", "王小華"},
                                         {"AMT", "800"}, {"INSURE_TP", "2"}, {"INSURE_NM", "健保"}});
        AppendRecord(module->mpInsure1, {{"Holder_IDN", PayerIDN}, {"IDN", SpouseIDN}, {"NAME", "林美麗"},
                                         {"AMT", "300"}, {"INSURE_TP", "2"}, {"INSURE_NM", "健保"}});
        AppendRecord(module->mpDeb1, {{"DEBTOR_IDN", ChildIDN}, {"AMT", "4500"}, {"DEBT_BANK", "新銀行"},
                                      {"DEBT_ACCOUNT", "0012"}, {"HOLDER_IDN", PayerIDN}, {"DATE", "1050101"}});
        AppendRecord(module->mpMedici1, {{"IDN", SpouseIDN}, {"AMT", "700"}});
        AppendRecord(module->mpMedici1, {{"IDN", SpouseIDN}, {"AMT", "50"}});
        AppendRecord(module->mpDisast1, {{"IDN", ChildIDN}, {"AMT", "900"}});
        for (auto [kind, amount] : {std::pair{"3", "100"}, {"3", "50"}, {"4", "30"}, {"9", "20"}, {"5", "99"}})
            AppendRecord(module->mpDonate1, {{"DONATE_IDN", ChildIDN}, {"AMT", amount}, {"DONATE_TP", kind}});
        AppendRecord(module->mpEdu1, {{"IDN", ChildIDN}, {"AMT", "25000"}});
        AppendRecord(module->mpEdu1, {{"IDN", ChildIDN}, {"AMT", "5000"}});
        AppendRecord(module->mpDisabl1, {{"IDN", SpouseIDN}});
    }
};

TEST_F(FamilyMerge, EachPersonGetsExactlyTheirOwnDownloadedRecords) {
    MergeFamilyDownload(*module, ChildIDN, "8", {});

    // Insurance: the payer's own record stays, the spouse's and the child's
    // consecutive records are all replaced by their own downloaded ones.
    EXPECT_THAT(Rows(module->mpInsure, {"IDN", "AMT", "INSURE_TP", "INSURE_NM"}),
                ElementsAre(PayerIDN + ":9000:1:", SpouseIDN + ":1200:1:人壽", SpouseIDN + ":300:2:健保",
                            ChildIDN + ":800:2:健保"));
    EXPECT_THAT(Rows(module->mpDeb, {"DEBTOR_IDN", "AMT", "DEBT_BANK", "DEBT_ACCOUNT", "HOLDER_IDN", "DATE"}),
                ElementsAre(PayerIDN + ":70:本人銀行:::", ChildIDN + ":4500:新銀行:0012:" + PayerIDN + ":1050101"));
    // Donations: kind 3 summed into type 2, 4 as type 8, 9 as type 1, kind 5
    // skipped; medical costs summed into type 4 in place of both earlier
    // ones; disasters as type 5; premiums of the kinds 1 and 2 as 17 and 3.
    EXPECT_THAT(Deductions(),
                ElementsAre("17:" + SpouseIDN + ":1200:0:Y", "1:" + ChildIDN + ":20:0:Y", "2:" + ChildIDN + ":150:0:Y",
                            "3:" + SpouseIDN + ":300:0:Y", "3:" + ChildIDN + ":800:0:Y",
                            "4:" + SpouseIDN + ":750:750:Y", "5:" + ChildIDN + ":900:900:Y",
                            "8:" + ChildIDN + ":30:0:Y", "8:" + ChildIDN + ":5:0:"));
    // The student over 16: the school fee and its marks, the education total.
    EXPECT_EQ(Field(module->mpDepnt, ChildIDN, "SCHL"), "Y");
    EXPECT_EQ(Field(module->mpDepnt, ChildIDN, "EDU_DOWNLOAD"), "Y");
    EXPECT_EQ(FieldAmount(module->mpDepnt, "DEP_EDU").ToText(), "30000");
    EXPECT_EQ(Field(module->mpDepnt, ChildIDN, "DL_CERTTP"), "8");
    // The spouse's disability is kept in the basic record the persons come from.
    module->mpBasic.First();
    EXPECT_EQ(TrimmedField(module->mpBasic, "SPOUS_DISAB"), "Y");
    EXPECT_EQ(TrimmedField(module->mpBasic, "SPOUS_DISAB_DNLD"), "Y");
    EXPECT_EQ(Field(module->mpAllDepnts, SpouseIDN, "DISAB_DOWNLOAD"), "Y");
    EXPECT_EQ(TrimmedField(module->mpBasic, "SPOUS_DL_CERTTP"), "");

    // The same download again gives the same return.
    const auto once = ReturnSnapshot();
    MergeFamilyDownload(*module, ChildIDN, "8", {});
    EXPECT_EQ(ReturnSnapshot(), once);
}

TEST_F(FamilyMerge, TuitionOnlyForAStudentOverSixteenWithTheKindAccepted) {
    struct Case {
        const char* label;
        const char* title;
        const char* year;
        bool tuitionOn;
        const char* schl;
    };
    const Case cases[] = {
        {"student of 20", "3", "085", true, "Y"},
        {"student of 20, tuition refused", "3", "085", false, ""},
        {"student of 10", "3", "095", true, ""},
        {"other dependant of 20", "1", "085", true, ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(module->mpDepnt.Locate({"IDN"}, {ChildIDN}, true));
        module->mpDepnt.Edit();
        PutText(module->mpDepnt, "TITLE", c.title);
        PutText(module->mpDepnt, "YR", c.year);
        PutText(module->mpDepnt, "SCHL", "");
        PutText(module->mpDepnt, "DEP_EDU", "");
        module->mpDepnt.Post();
        MergeFamilyDownload(*module, SpouseIDN, "2", {c.tuitionOn, true});
        EXPECT_EQ(Field(module->mpDepnt, ChildIDN, "SCHL"), c.schl) << c.label;
        module->mpBasic.First();
        EXPECT_EQ(TrimmedField(module->mpBasic, "SPOUS_DL_CERTTP"), "2") << c.label;
    }
}

TEST_F(FamilyMerge, InsurancePremiumsOnlyWithTheKindAccepted) {
    MergeFamilyDownload(*module, ChildIDN, "8", {true, false});
    for (const std::string& row : Deductions())
        EXPECT_TRUE(row.rfind("17:", 0) != 0 && row.rfind("3:", 0) != 0) << row;
    // The insurance records themselves are still taken.
    EXPECT_EQ(Rows(module->mpInsure, {"IDN"}).size(), 4u);
}

// ---- request and reply against the local tax server ----

class FamilyDownloads : public FamilyFixture {
protected:
    FamilyDownloads() {
        io->ZVRIO87 = &reader;
        savedSteps = CardSteps;
        CardSteps = &card;
        OSVersionText = "Debian GNU/Linux 12 (bookworm)";
        DepPersonName = "王小華";
        DepHealthCardName = "王健保";
        DepQueryName = "王□華";
        DepHouseholdNo = "F1234567";
        DepQueryBirth = "0850101";
        DepQueryCode1 = "AB123";
        DepQueryCode2 = "CD456";
        DepCertIssuerCode = "TWCA";
        HealthCardPassword = TSecretText("login-pw");
        // The server-certificate proof: the holder's certificate and key on
        // gcaDepnt, the server's certificate in the temp folder.
        TGCACtrl& depnt = module->gcaDepnt;
        depnt.SetCertFileName(Pki().card.certificateDer.string());
        depnt.SetPvkFileName(Pki().card.keyPkcs8.string());
        depnt.SetPassword(Pki().card.password);
        depnt.CertUserIDN = ChildIDN;
        std::filesystem::copy_file(Pki().taxServer.certificateDer, TempFile("Server.Cer"));
    }
    ~FamilyDownloads() override {
        io->ZVRIO87 = nullptr;
        CardSteps = savedSteps;
        ClearLoginState();
    }

    // An older-format reply file, as the tax server sends it.
    std::string ReplyFile() const { return "ZVR01 87" + std::string(40, ' ') + "\r\n"; }
    // The reply's data: the file's Base64, or for the server-certificate
    // proof an envelope for the holder's certificate made by the server.
    std::string ReplyData(int method) {
        if (method != dlmServerCert)
            return Base64Encode(ReplyFile());
        TGCACtrl& server = module->gcaMain;
        server.SetCertFileName(Pki().taxServer.certificateDer.string());
        server.SetPvkFileName(Pki().taxServer.keyPkcs8.string());
        server.SetPassword(Pki().taxServer.password);
        return EnvelopeSeal(server, ReplyFile(), Pki().card.certificateDer.string());
    }
    void Queue(const std::string& reply) { server.Queue(DownloadPath, TScriptedReply::Text(reply)); }
    void QueueData(int method, const std::string& code = "0") {
        Queue("result_id=" + code + ">result_data=" + ReplyData(method) + ">date_time=20170501093000>idn=6780>");
    }
    // The message of the download's failure; "true"/"false" when it ended without one.
    std::string Run(bool family) {
        try {
            return (family ? io->DownloadFamilyData(ChildIDN) : io->ReDownloadData(ChildIDN)) ? "true" : "false";
        } catch (const ENetError& e) {
            return e.Message();
        }
    }
    bool DownloadTempLeft() const { return std::filesystem::exists(TempFile("Download.TMP")); }

    FillingReader reader;
    TestCardSteps card;

private:
    TCardSteps* savedSteps = nullptr;
};

TEST_F(FamilyDownloads, EachMethodPostsItsFieldsAndTheReplyIsRead) {
    struct Case {
        const char* label;
        int method;
        int issuer;
        const char* certTp;
        std::string familyName, reDownloadName;
    };
    const Case cases[] = {
        {"server certificate", dlmServerCert, 0, "0", "", ""},
        {"citizen card", dlmCitizenCard, 0, "2", "王小華", "王小華"},
        {"certificate, index 20", dlmFinancialCert, 20, "3", "王小華", "王小華"},
        {"certificate, index 60", dlmFinancialCert, 60, "4", "王小華", "王小華"},
        {"certificate, index 120", dlmFinancialCert, 120, "7", "王小華", "王小華"},
        {"health card", dlmHealthCard, 0, "A", "王健保", "王健保"},
        {"query code", dlmQueryCode, 0, "8", "王□華", "王小華"},
    };
    // The decoded reply is a private file while the reader reads it.
    unsigned tempMode = 0;
    reader.fill = [&] {
        struct stat info {};
        tempMode = ::stat(TempFile("Download.TMP").c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
    };
    size_t posted = 0;
    for (const Case& c : cases) {
        for (bool family : {true, false}) {
            const std::string label = std::string(c.label) + (family ? ", family" : ", re-download");
            // Every person of the household, in the order of the list of persons.
            std::string persons;
            for (const std::string& id : Column(module->mpAllDepnts, "IDN"))
                persons += (persons.empty() ? "" : ",") + std::string(TrimBlanks(id));
            ASSERT_THAT(persons, HasSubstr(SpouseIDN));
            DepDownloadMethod = c.method;
            DepCertIssuerIndex = c.issuer;
            DepPIN = TSecretText("654321");
            WriteFileAtomically(TempFile("Download.TMP"), "left from before");
            QueueData(c.method);
            ASSERT_EQ(Run(family), "true") << label;

            const auto requests = server.Requests();
            ASSERT_EQ(requests.size(), ++posted) << label;
            const TRecordedRequest& r = requests.back();
            // The server checked the field order, certTp and the seal over the ID.
            EXPECT_THAT(r.check.problems, IsEmpty()) << label;
            EXPECT_EQ(r.check.sealContent, ChildIDN) << label;
            EXPECT_EQ(r.Field("certTp"), c.certTp) << label;
            EXPECT_EQ(r.Field("idn"), ChildIDN) << label;
            EXPECT_EQ(r.Field("entrance"), family ? "1" : "2") << label;
            EXPECT_EQ(r.Field("dependents"), family ? persons : "") << label;
            EXPECT_EQ(r.Field("osVer"), "Debian GNU/Linux 12 (bookworm)") << label;
            EXPECT_EQ(Cp950ToUtf8(Base64Decode(r.Field("name"))), family ? c.familyName : c.reDownloadName)
                << label;
            // The reply went to the older-format reader of the entrance.
            EXPECT_EQ(reader.entries.back(), family ? "family" : "redownload") << label;
            EXPECT_EQ(reader.content.substr(0, 5), "ZVR01") << label;
            EXPECT_EQ(tempMode, 0600u) << label;
            EXPECT_FALSE(DownloadTempLeft()) << label;
            EXPECT_EQ(DownloadPersonIDN, ChildIDN) << label;
            EXPECT_EQ(DownloadDateTime, "106年05月01日 09:30:00") << label;
            if (c.method == dlmCitizenCard) {
                EXPECT_EQ(card.pins.back(), "654321") << label;
                EXPECT_TRUE(DepPIN.Empty()) << label;
            }
            if (c.method == dlmFinancialCert) {
                EXPECT_EQ(signer.lastIssuer, c.issuer) << label;
            }
            if (c.method == dlmHealthCard) {
                EXPECT_EQ(Base64Decode(r.Field("nhicPassword")), "enc(pw-9876)") << label;
                // The login's password is back in place.
                EXPECT_EQ(HealthCardPassword.View(), "login-pw") << label;
            }
            if (c.method == dlmQueryCode) {
                EXPECT_EQ(r.Field("inqCode") + r.Field("inqBirth") + r.Field("houhldPfn"), "AB123CD4560850101F1234567")
                    << label;
            }
        }
    }
    EXPECT_THAT(Log(), HasSubstr("下載配偶或親屬所得資料起始"));
    EXPECT_THAT(Log(), HasSubstr("再次下載所得資料起始"));
}

TEST_F(FamilyDownloads, OnlyCodeZeroWithDataSucceedsAndAFailureLeavesTheReturnAsItWas) {
    DepDownloadMethod = dlmQueryCode;
    // The reader takes something into the return before the reply is refused.
    reader.fill = [this] { AppendRecord(module->mpInsure1, {{"IDN", ChildIDN}, {"AMT", "1"}}); };
    const std::string data = ReplyData(dlmQueryCode);
    const std::string upload = "下載失敗:" + FormatMessageText("Error_IO_Upload_Error", {ResultCodeText(-131, "")});
    struct Case {
        const char* label;
        std::string reply;
        std::string message;
        bool read;
    };
    const Case cases[] = {
        {"code 100", "result_id=100>result_data=" + data + ">", GetMessageText("Error_IO_Download_ReadData"), false},
        {"code 1", "result_id=1>result_data=" + data + ">", GetMessageText("Error_IO_Download_NoData"), false},
        {"code 0 without data", "result_id=0>result_data= >", GetMessageText("Error_IO_Download_ReadData"), false},
        {"the server's text", "result_id=-3>result_data=" + Utf8ToCp950("查無此人") + ">", "查無此人", false},
        {"code -131 without its own message", "result_id=-131>", upload, false},
        {"the reader refuses", "result_id=0>result_data=" + data + ">", GetMessageText("Error_IO_Download_ReadData"),
         true},
    };
    for (const Case& c : cases) {
        reader.answer = false;
        reader.entries.clear();
        const auto before = ReturnSnapshot();
        Queue(c.reply);
        EXPECT_EQ(Run(true), c.message) << c.label;
        EXPECT_EQ(ReturnSnapshot(), before) << c.label;
        EXPECT_EQ(reader.entries.size(), c.read ? 1u : 0u) << c.label;
        EXPECT_FALSE(DownloadTempLeft()) << c.label;
    }
    // A reply that is no reply at all.
    Queue("<html>busy</html>");
    const std::string unreadable = Run(false);
    EXPECT_THAT(unreadable, HasSubstr("與報稅主機連線失敗"));
    EXPECT_THAT(unreadable, HasSubstr("舊系統提示"));
}

TEST_F(FamilyDownloads, ProofsThatEndWithoutARequest) {
    // The citizen card gives no signature: its text shown, false, nothing posted.
    DepDownloadMethod = dlmCitizenCard;
    card.pinCode = 0x6982;
    DepPIN = TSecretText("000000");
    EXPECT_EQ(Run(true), "false");
    EXPECT_THAT(Messages(), ElementsAre("使用者取消輸入PIN碼"));
    EXPECT_TRUE(DepPIN.Empty());

    // The certificate module gives none: its error text.
    DepDownloadMethod = dlmFinancialCert;
    DepCertIssuerIndex = 20;
    signer.refuse = true;
    EXPECT_EQ(Run(true), "憑證模組20簽章失敗");

    // The health card fails.
    DepDownloadMethod = dlmHealthCard;
    card.loginCode = 5;
    EXPECT_EQ(Run(true), "健保IC卡簽章失敗:[5] 讀卡失敗");
    EXPECT_EQ(HealthCardPassword.View(), "login-pw");

    // The server certificate without a holder ID or without the server's
    // certificate: no seal, nothing sent.
    DepDownloadMethod = dlmServerCert;
    module->gcaDepnt.CertUserIDN.clear();
    EXPECT_EQ(Run(false), GetMessageText("Error_IO_Download_CreateSeal"));
    module->gcaDepnt.CertUserIDN = ChildIDN;
    std::filesystem::remove(TempFile("Server.Cer"));
    EXPECT_EQ(Run(true), GetMessageText("Error_IO_Download_CreateSeal"));

    // No method chosen.
    DepDownloadMethod = 4;
    EXPECT_THAT(Run(true), HasSubstr("與報稅主機連線失敗"));

    EXPECT_THAT(server.Requests(), IsEmpty());
    EXPECT_THAT(reader.entries, IsEmpty());
}

TEST_F(FamilyDownloads, TheHealthCardsServerTextWithALinkShowsThePasswordWindow) {
    DepDownloadMethod = dlmHealthCard;
    Queue("result_id=-1>result_data=" + Utf8ToCp950("A8002 密碼錯誤，請至 https://cloudicweb.nhi.example.tw 重設") + ">");
    EXPECT_EQ(Run(true), "false");
    ASSERT_EQ(ui->cardPrompts.size(), 1u);
    EXPECT_EQ(ui->cardPrompts[0].kind, CardPromptKind::HealthCardPasswordError);
    EXPECT_THAT(ui->cardPrompts[0].text, HasSubstr("https://cloudicweb.nhi.example.tw"));
    EXPECT_TRUE(card.pictureCode);

    // Without a link the text is the failure; a success turns the picture code off.
    Queue("result_id=-1>result_data=" + Utf8ToCp950("健保卡已註銷") + ">");
    EXPECT_EQ(Run(true), "健保卡已註銷");
    QueueData(dlmHealthCard);
    EXPECT_EQ(Run(true), "true");
    EXPECT_FALSE(card.pictureCode);
}

TEST_F(FamilyDownloads, AnEnvelopeThatDoesNotOpenFailsWithItsMessage) {
    DepDownloadMethod = dlmServerCert;
    Queue("result_id=0>result_data=" + Base64Encode("no envelope") + ">");
    EXPECT_EQ(Run(true), GetMessageText("Error_IO_Download_CreateSeal"));
    EXPECT_THAT(Log(), HasSubstr("下載失敗:"));
    EXPECT_THAT(reader.entries, IsEmpty());
    EXPECT_FALSE(DownloadTempLeft());
}

TEST_F(FamilyDownloads, TheFamilyDownloadMergesAndMakesThePersonsLists) {
    DepDownloadMethod = dlmQueryCode;
    reader.fill = [this] {
        AppendRecord(module->mpMedici1, {{"IDN", ChildIDN}, {"AMT", "640"}});
    };
    std::vector<std::string> lists;
    io->FamilyReferenceLists = [&lists](const std::string& idn, bool show, bool withDeductions) {
        lists.push_back(idn + (show ? " shown" : " kept") + (withDeductions ? " with deductions" : ""));
    };
    QueueData(dlmQueryCode);
    ASSERT_EQ(Run(true), "true");
    EXPECT_THAT(Deductions(), ElementsAre("4:" + ChildIDN + ":640:640:Y"));
    EXPECT_EQ(Field(module->mpDepnt, ChildIDN, "DL_CERTTP"), "8");

    // The re-download changes nothing of the return.
    reader.fill = nullptr;
    const auto before = ReturnSnapshot();
    QueueData(dlmQueryCode);
    ASSERT_EQ(Run(false), "true");
    EXPECT_EQ(ReturnSnapshot(), before);
    EXPECT_THAT(lists, ElementsAre(ChildIDN + " shown with deductions", ChildIDN + " kept with deductions"));
}

// The choice of persons of the older-format reader: everyone offered is kept.
class KeepAllPersons : public TZVRSelectDepntsServices {
public:
    bool ShowSelectDepnts() override { return true; }
};

TEST_F(FamilyDownloads, AChildsDownloadIsReadByTheOlderFormatReaderAndMerged) {
    KeepAllPersons keepAll;
    io->ZVRIO87 = older.get();
    older->SelectDepnts = &keepAll;
    DepDownloadMethod = dlmQueryCode;
    io->FamilyReferenceLists = [](const std::string&, bool, bool) {};
    const std::string file =
        OlderRecord("ZVR01DL", {{"YR", "87"}, {"TAX_PAYER", "王小華"}, {"IDN", ChildIDN}}) +
        OlderRecord("ZVR04", {{"INCM_CN", "3"},
                              {"INCM_FMT", "500"},
                              {"INCM_NO", "0"},
                              {"IDN", ChildIDN},
                              {"LOSN", "公司甲"},
                              {"INCM_AMT", "320000"}}) +
        OlderRecord("ZVR07", {{"IDN", ChildIDN}, {"AMT", "25000"}, {"SHL_NM", "大學"}}) +
        OlderRecord("ZVR11", {{"IDN", ChildIDN}, {"AMT", "800"}, {"HSPT_NM", "醫院"}});
    Queue("result_id=0>result_data=" + Base64Encode(file) + ">idn=6780>");
    ASSERT_EQ(Run(true), "true") << ActionLog();
    older->SelectDepnts = nullptr;

    ASSERT_TRUE(module->mpIncom.Locate({"IDN", "INCM_AMT"}, {ChildIDN, "320000"}, true));
    EXPECT_EQ(Field(module->mpDepnt, ChildIDN, "SCHL"), "Y");
    EXPECT_EQ(FieldAmount(module->mpDepnt, "DEP_EDU").ToText(), "25000");
    EXPECT_EQ(Field(module->mpDepnt, ChildIDN, "DL_CERTTP"), "8");
    EXPECT_THAT(Deductions(), ElementsAre("4:" + ChildIDN + ":800:800:Y"));
    EXPECT_FALSE(DownloadTempLeft());
}

} // namespace
