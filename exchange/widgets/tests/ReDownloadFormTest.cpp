// The reference-list re-download dialog over saved copies written by the
// saved-copy layer, the scripted signing modules and a scripted re-download.
#include "exchange/widgets/ZVRReDownloadData.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include "exchange/ZVRTransport.h"
#include "exchange/tests/ZVRIOFixture.h"
#include "helpers/ZVRLoginState.h"
#include "identity/FrontEndSigner.h"
#include "identity/tests/ComTestHive.h"
#include "printing/QRRptDldTitle.h"
#include "printing/ReportCopies.h"
#include "printing/ReportOutput.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBEdit.h"

#include <QComboBox>
#include <QGroupBox>

#include <filesystem>

namespace {

const Person Payer{"A", "王大明", "A123456789", "065"};
const Person Spouse{"B", "林美麗", "B223456780", "066"};
const Person Child{"3", "王小明", "A133456781", "095"};

void Shot(QWidget& form, const std::string& state) { SaveScreenshot(form, "redownload", state); }

// Each test marks persons as downloaded, may write saved copies, then opens the dialog and presses
// its button. Previews and re-download requests are recorded in vectors instead of reaching a
// window or a server.
class ReDownload : public ZVRIOFixture {
protected:
    // The members are built before this body runs, so the scripted signing modules are already
    // registered here. PrnDataDir is a global: its old value is saved before it is pointed at this
    // test's own directory.
    ReDownload() {
        FinalizeFrontEnds();
        ClearLoginState();
        LoginMode = LoginModeCitizenCard;
        savedPrnDataDir_ = PrnDataDir;
        PrnDataDir = (files / "PrnData").string() + "/";
        std::filesystem::create_directories(PrnDataDir);
        EnterHousehold(*module, Payer, &Spouse, {Child});
        SetReportPreviewer([this](const TQRPreparedPages& pages, const std::string& caption) {
            previews.push_back(caption);
            pageCounts.push_back(static_cast<int>(pages.PageCount()));
        });
        // DepDownloadMethod is copied at the moment of the call, because it is a global that later
        // steps can change. A list is written only for a successful answer, and its kind follows
        // DownloadListKind, so the dialog then finds a copy to open.
        services.ReDownloadFamily = [this](const std::string& idn) {
            asked.push_back(idn);
            methods.push_back(DepDownloadMethod);
            if (reDownloadAnswer)
                WriteList(idn, DownloadListKind == 0 ? "-RptD" : "-Rpt2D");
            return reDownloadAnswer;
        };
        services.ReadLastOpenPath = [] {};
    }
    // The form is destroyed while services and module still exist. The previewer has captured this
    // fixture and must be removed before the fixture is gone.
    ~ReDownload() override {
        form.reset();
        SetReportPreviewer(nullptr);
        FinalizeFrontEnds();
        ClearLoginState();
        PrnDataDir = savedPrnDataDir_;
    }

    // Goes through all records by position instead of stopping at the first match, so every record
    // with this ID gets the mark. The mark decides which way of download the dialog offers: in
    // these tests "2" is the card, "4" the certificate and "8" the query code.
    void Downloaded(const std::string& idn, const char* certTp) {
        TMemoryParsing& all = module->mpAllDepnts;
        for (int n = 0; n < all.GetRecordCount(); ++n) {
            all.MoveTo(n);
            if (std::string(TrimBlanks(all.GetFieldAsString("IDN"))) == idn) {
                all.Edit();
                all.SetFieldAsString("DL_CERTTP", certTp);
                all.Post();
            }
        }
    }
    // A saved copy of any report under the person's list name.
    std::string WriteList(const std::string& idn, const char* kind) {
        // The content does not matter, so the notes page serves as any list; its two pages are
        // what the preview test counts. The kind goes into both the file name and the password, so
        // the two must be made from the same value.
        TQRRptDldTitle report;
        const std::string name = ReportCopyFileName(*module, kind, idn);
        EXPECT_TRUE(SaveReportCopy(report, {name, ReportCopyPassword(*module, kind), MaskedIdentity(*module)}));
        return name;
    }
    // DownloadListKind has to be set before the dialog is built. Messages shown while opening are
    // dropped, so LastText speaks of later presses only. The returned reference ends with the next
    // Open, which replaces the form.
    TfrmReDownloadData& Open(int kind) {
        DownloadListKind = kind;
        form = std::make_unique<TfrmReDownloadData>(*module, services);
        ShowActive(*form);
        QApplication::processEvents();
        ui->messages.clear();
        return *form;
    }
    // The person of the list by ID.
    void Pick(const Person& person) {
        // The entry must match "ID name" exactly; findText gives -1 for a person who is not
        // listed. The ASSERT leaves only Pick, so the calling test runs on.
        const int index = form->tntcbIDN->findText(QString::fromStdString(person.idn + " " + person.name));
        ASSERT_GE(index, 0) << person.idn;
        form->tntcbIDN->setCurrentIndex(index);
    }
    std::string LastText() { return ui->messages.empty() ? "" : ui->messages.back().text; }
    std::vector<std::string> PrnDataFiles() {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(PrnDataDir))
            names.push_back(entry.path().filename().string());
        // A directory is read in no fixed order, so the names are sorted before they are compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The order of these members matters: script refers into hive, and form is declared after
    // services so that it is destroyed before them.
    ComTestHive hive;
    TScriptedSigning& script = hive.RegisterScriptedSigning();
    TDownldDepServices services;
    std::unique_ptr<TfrmReDownloadData> form;
    std::vector<std::string> previews, asked;
    std::vector<int> pageCounts, methods;
    bool reDownloadAnswer = true;

private:
    std::string savedPrnDataDir_;
};

TEST_F(ReDownload, ASavedListIsShownWithoutAnyCard) {
    Downloaded(Payer.idn, "2");
    Downloaded(Spouse.idn, "2");
    // Only the spouse gets a copy, and only of kind 0. The button therefore offers to view for her
    // here, but to fetch once the dialog is opened for kind 1.
    WriteList(Spouse.idn, "-RptD");
    TfrmReDownloadData& dialog = Open(0);
    EXPECT_EQ(dialog.windowTitle(), "下載所得/扣除額清單報表");
    ASSERT_EQ(dialog.tntcbIDN->count(), 2) << "the persons with downloaded data, the taxpayer too";
    // Nobody is chosen at the start, so the button text is checked only after a Pick.
    EXPECT_EQ(dialog.tntcbIDN->currentIndex(), -1);
    Pick(Spouse);
    EXPECT_EQ(dialog.btnOk->text(), "檢視報表");
    Shot(dialog, "saved-list");
    Click(dialog.btnOk);
    EXPECT_EQ(previews, (std::vector<std::string>{"所得資料清單"}));
    EXPECT_EQ(pageCounts, (std::vector<int>{2}));
    EXPECT_TRUE(script.signedContents.empty()) << "no card asked";
    EXPECT_TRUE(asked.empty());
    const std::string copy = std::filesystem::path(ReportCopyFileName(*module, "-RptD", Spouse.idn)).filename();
    EXPECT_EQ(PrnDataFiles(), (std::vector<std::string>{copy})) << "no plain copy left";

    // The deduction list looks for its own copies only.
    Open(1);
    Pick(Spouse);
    EXPECT_EQ(form->btnOk->text(), "取得報表");
}

TEST_F(ReDownload, ACardReDownloadOpensTheNewListOnlyWhenItSucceeded) {
    Downloaded(Spouse.idn, "2");
    Open(1);
    Pick(Spouse);
    EXPECT_EQ(DepDownloadMethod, dmCitizenCard);
    EXPECT_EQ(form->btnOk->text(), "取得報表");
    // The last four digits of the spouse's ID, B223456780: the card must appear to be hers.
    script.holderID = u"6780";
    reDownloadAnswer = false;
    // One typed PIN serves one press; the second attempt below has to queue its own.
    ui->cardAnswers = {ScriptedUserInterface::CardAnswer::Typed("1234")};
    Click(form->btnOk);
    EXPECT_EQ(asked, (std::vector<std::string>{Spouse.idn}));
    EXPECT_EQ(LastText(), "下載所得資料失敗");
    EXPECT_TRUE(previews.empty()) << "nothing is opened after a failed re-download";

    reDownloadAnswer = true;
    Open(1);
    Pick(Spouse);
    ui->cardAnswers = {ScriptedUserInterface::CardAnswer::Typed("1234")};
    Click(form->btnOk);
    EXPECT_EQ(previews, (std::vector<std::string>{"扣除額資料清單"}));
}

// The certificate way takes three presses of the same button: the first accepts the issuer, the
// second fails to find a certificate, and the third signs and re-downloads.
TEST_F(ReDownload, AP7CertificatePersonTakesTheCertificateSteps) {
    Downloaded(Child.idn, "4");
    CertLoginName = Utf8ToCp950("王大明");
    Open(0);
    Pick(Child);
    EXPECT_EQ(DepDownloadMethod, dmFinancialCert);
    EXPECT_TRUE(form->gbCert->isVisible());
    Shot(*form, "cert-issuer");
    form->cbCA2->setCurrentIndex(1); // 元大證券
    Click(form->btnOk);
    // The first press only leaves the issuer page; nothing has been signed yet.
    EXPECT_EQ(form->Steps.cert, 1);
    EXPECT_FALSE(form->gbCert->isVisible());
    // 3017 moves to the e-tax module and its text is shown at once.
    script.ca.codes = {3017};
    script.ovex.messages[3017] = u"e-tax 找不到憑證";
    Click(form->btnOk);
    // The issuer chosen as index 1 reads 101 after the move, so the next press goes to the e-tax
    // module.
    EXPECT_EQ(DepCertIssuerIndex, 101);
    EXPECT_FALSE(ui->messages.empty());
    // Without a signature the re-download must not be asked for.
    EXPECT_TRUE(asked.empty());
    script.ovex.codes = {0};
    Click(form->btnOk);
    // The size is asserted because the next line indexes the first signature.
    ASSERT_EQ(script.ovex.signs.size(), 1u);
    EXPECT_EQ(script.ovex.signs[0][1], u"YUANTA");
    EXPECT_EQ(asked, (std::vector<std::string>{Child.idn}));
    EXPECT_NE(ActionLog().find("扶養親屬王大明下載所得(再次下載報表)"), std::string::npos);
    EXPECT_EQ(previews, (std::vector<std::string>{"所得資料清單"}));
}

TEST_F(ReDownload, TheNotesPageIsMadeAndShown) {
    Downloaded(Spouse.idn, "8");
    Open(0);
    Pick(Spouse);
    EXPECT_TRUE(form->pnlINQCodeDL->isVisible());
    Shot(*form, "query-code");
    // The notes page needs no query code: it is made although the fields of the panel are still
    // empty.
    Click(form->btnPrintDTitle);
    EXPECT_EQ(previews, (std::vector<std::string>{"所得及扣除額資料參考清單注意事項"}));
    // This name is built without an ID, unlike those of the lists.
    const std::string notes = std::filesystem::path(ReportCopyFileName(*module, "-Rpt2T")).filename();
    EXPECT_EQ(PrnDataFiles(), (std::vector<std::string>{notes}));
    EXPECT_NE(ActionLog().find("所得及扣除額資料參考清單注意事項產生完成"), std::string::npos);

    // A damaged copy of a list says so with its name and asks for a new download.
    const std::string list = ReportCopyFileName(*module, "-RptD", Spouse.idn);
    // The file still exists under the right name, so the dialog tries to open it instead of
    // downloading; the failure shows up only on reading.
    WriteFileAtomically(list, "damaged");
    Open(0);
    Pick(Spouse);
    Click(form->btnOk);
    EXPECT_EQ(LastText(), "開啟所得下載清單" + std::filesystem::path(list).filename().string() +
                              "失敗！請重新下載資料，產生所得下載清單");
}

TEST_F(ReDownload, ARequestErrorIsShownAndCloses) {
    Downloaded(Spouse.idn, "8");
    // Replaces the recording service, so nothing is added to asked or written as a copy in this
    // test.
    services.ReDownloadFamily = [](const std::string&) -> bool { throw ENetError("下載失敗:伺服器忙碌"); };
    Open(0);
    Pick(Spouse);
    TypeText(form->jdbeDepHould, "F1234567");
    TypeText(form->jdbDate, "0750530");
    TypeText(form->edINQ_Code1, "ABC12");
    TypeText(form->edINQ_Code2, "XYZ89");
    Click(form->btnOk);
    // The typed date was handed over in the global before the request failed. Its year 075 is not
    // the spouse's 066, and the request is made all the same.
    EXPECT_EQ(DepQueryBirth, "0750530");
    // The text of the exception is shown unchanged, and the dialog closes as rejected instead of
    // waiting for another try.
    EXPECT_EQ(LastText(), "下載失敗:伺服器忙碌");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

} // namespace
