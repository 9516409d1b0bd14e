// The spouse and dependant download dialog, press by press, over the
// scripted signing modules, the health-card stand-in, the real return-file
// module and scripted downloads.
#include "exchange/widgets/ZVRDownldDep.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include "exchange/ServerAddresses.h"
#include "exchange/ZVRTransport.h"
#include "exchange/tests/ZVRIOFixture.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/ZVRLoginState.h"
#include "identity/FrontEndSigner.h"
#include "identity/tests/ComTestHive.h"
#include "platform/Registry.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "returndata/CalcRecordAccess.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include <filesystem>
#include <map>

namespace {

// The last four digits matter: the card tests compare them with the card's holder ID. They are
// 6789 for the taxpayer, 6780 for the spouse and 6781 for the child.
const Person Payer{"A", "王大明", "A123456789", "065"};
const Person Spouse{"B", "林美麗", "B223456780", "066"};
const Person Child{"3", "王小明", "A133456781", "095"};

void Shot(QWidget& form, const std::string& state) { SaveScreenshot(form, "family-download", state); }

// What a scripted download was asked.
struct TDownloadCall {
    // idn is what the dialog passed; the other fields are copied from the Dep globals at the
    // moment of the call, so later presses can't alter what a test checks.
    std::string idn;
    int method;
    std::string pin, personName, issuerCode, healthCardIDN, householdNo, queryBirth, code1, code2, queryName;
    int issuerIndex;
};

// Puts the real dialog over scripted surroundings. The services record their calls instead of
// reaching a server, file or browser, and the signing modules answer from script. Tests queue
// answers first, then press, because one press can run through several prompts before it returns.
class FamilyDialog : public ZVRIOFixture {
protected:
    FamilyDialog() {
        // Front ends and login state are global, so they are cleared both here and in the
        // destructor to keep tests independent of their order.
        FinalizeFrontEnds();
        ClearLoginState();
        LoginMode = LoginModeCitizenCard;
        dmZVRIO = io.get();
        io->ZVRIO87 = &reader;
        EnterHousehold(*module, Payer, &Spouse, {Child});
        savedAddresses_ = ServerAddresses;
        ServerAddresses.HealthCardService = "https://nhi.test";
        services.DownloadFamily = [this](const std::string& idn) {
            calls.push_back({idn, DepDownloadMethod, std::string(DepPIN.View()), DepPersonName,
                             DepCertIssuerCode, DepHealthCardIDN, DepHouseholdNo, DepQueryBirth, DepQueryCode1,
                             DepQueryCode2, DepQueryName, DepCertIssuerIndex});
            // Adds one income record per call, even when the answer is false. This is the 1 in the
            // completion text the card test expects.
            AppendRecord(module->mpIncom, {{"INCM_CODE0", "5"}, {"IDN", idn}, {"INCM_AMT", "100"}});
            return downloadAnswer;
        };
        services.LoadFamilyReturnFile = [this](const std::string& path) {
            familyFiles.push_back({path, DepntFileKind});
            return familyAnswer;
        };
        services.ReadLastOpenPath = [this] { ++lastOpenReads; };
        services.OpenLink = [this](const std::string& url) { links.push_back(url); };
        services.ShowSurvey = [this] { ++surveys; };
    }
    ~FamilyDialog() override {
        // The dialog goes first, while the module, the services and the globals it was opened with
        // are still in place.
        form.reset();
        FinalizeFrontEnds();
        ClearLoginState();
        ServerAddresses = savedAddresses_;
        dmZVRIO = nullptr;
    }

    // Replaces any earlier dialog, so a test can go through several runs. Recorded calls and
    // queued answers stay, which is why later counts in a test include earlier runs. Messages that
    // came up during opening are dropped.
    TfrmDownldDep& Open() {
        form = std::make_unique<TfrmDownldDep>(*module, services);
        ShowActive(*form);
        QApplication::processEvents();
        ui->messages.clear();
        return *form;
    }
    void Press() { Click(form->btnOk); }
    // A click on the item's round button.
    void Choose(TDepRadioGroup* group, int item) {
        QRadioButton* button = group->Item(item);
        // Clicks near the left edge, on the round mark. A radio button ignores clicks beyond its
        // mark and text, so the middle of a wide one could miss.
        Click(button, QPoint(8, button->height() / 2));
    }
    // The person of the owner list (cjdbIDN) by ID.
    void Owner(const std::string& idn) {
        form->cjdbIDN->SetCode(idn);
        // A failed ASSERT leaves only this helper and the test goes on, so the ID is printed to
        // make the failures that follow understandable.
        ASSERT_GE(form->cjdbIDN->NamePart()->currentIndex(), 0) << idn;
    }
    // Searches the whole message list, for texts that another message may follow. LastText suits
    // the cases where the text has to be the final one.
    bool Showed(const std::string& text) {
        for (const MessageRequest& m : ui->messages)
            if (m.text == text)
                return true;
        return false;
    }
    std::string LastText() { return ui->messages.empty() ? "" : ui->messages.back().text; }
    bool Closed() const { return !form->isVisible(); }
    // ShowDownldDep with the steps the user takes once the dialog shows.
    bool ShowModal(const std::function<void(TfrmDownldDep&)>& steps) {
        DialogAnswerer answer({}, [&](QWidget& dialog) {
            auto* form = qobject_cast<TfrmDownldDep*>(&dialog);
            ASSERT_TRUE(form);
            steps(*form);
            if (form->isVisible())
                form->reject();
        });
        return ShowDownldDep(services);
    }

    FillingReader reader;
    // Has to stay above script, which is initialised from it; members are built in the order they
    // are declared.
    ComTestHive hive;
    TScriptedSigning& script = hive.RegisterScriptedSigning();
    TDownldDepServices services;
    std::unique_ptr<TfrmDownldDep> form;
    std::vector<TDownloadCall> calls;
    std::vector<std::pair<std::string, int>> familyFiles;
    bool downloadAnswer = true;
    bool familyAnswer = true;
    int lastOpenReads = 0;
    int surveys = 0;
    std::vector<std::string> links;

private:
    TServerAddresses savedAddresses_;
};

// ---- the choice ----

TEST_F(FamilyDialog, TheChoiceScreenTakesOneMethodAtATime) {
    TfrmDownldDep& dialog = Open();
    EXPECT_EQ(dialog.windowTitle(), "載入配偶或扶養親屬所得資料  ");
    EXPECT_EQ(DepDownloadMethod, dmChoosing);
    EXPECT_TRUE(dialog.rdgpDownload->isVisible());
    EXPECT_TRUE(dialog.rdgpImport->isVisible());
    EXPECT_FALSE(dialog.cjdbIDN->isVisible());
    Shot(dialog, "choice");

    Press();
    EXPECT_EQ(DepDownloadMethod, dmChoosing) << "nothing chosen keeps the choice screen";
    EXPECT_TRUE(dialog.rdgpDownload->isVisible());

    Choose(dialog.rdgpDownload, 2);
    // The two radio groups act as one choice: picking in either clears the other, to index -1.
    Choose(dialog.rdgpImport, 3);
    EXPECT_EQ(dialog.rdgpDownload->ItemIndex(), -1);
    EXPECT_EQ(dialog.rdgpImport->ItemIndex(), 3);
    Choose(dialog.rdgpDownload, 0);
    EXPECT_EQ(dialog.rdgpImport->ItemIndex(), -1);

    // Tab order of the choice screen: the chosen download item, the import items, the buttons.
    EXPECT_EQ(FocusChain(dialog), (std::vector<std::string>{"item0", "item0", "item1", "item2", "item3", "item4",
                                                             "btnOk", "btnCancel"}));
}

// ---- citizen card ----

class CardDownload : public FamilyDialog {
protected:
    // Goes from a fresh dialog to the owner list of the card download, then clears the messages,
    // so front() in a test is the first one of its own press.
    void ToOwnerStep() {
        Open();
        Choose(form->rdgpDownload, 0);
        Press();
        ASSERT_EQ(DepDownloadMethod, dmCitizenCard);
        ASSERT_TRUE(form->cjdbIDN->isVisible());
        ui->messages.clear();
    }
};

TEST_F(CardDownload, TheSpousesCardReachesTheDownloadWithItsPIN) {
    ToOwnerStep();
    // The owner list leaves out the taxpayer.
    EXPECT_EQ(form->cjdbIDN->NamePart()->count(), 2);
    Owner(Spouse.idn);
    Shot(*form, "card-owner");
    // Has to equal the end of the chosen owner's ID, B223456780, for the card to be accepted.
    script.holderID = u"6780";
    ui->cardAnswers = {ScriptedUserInterface::CardAnswer::Typed("1234")};
    Press();
    EXPECT_EQ(ui->messages.front().text, "請確定已插入下載人本人的憑證IC卡.");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].idn, Spouse.idn);
    EXPECT_EQ(calls[0].method, dmCitizenCard);
    EXPECT_EQ(calls[0].pin, "1234");
    EXPECT_EQ(calls[0].personName, Spouse.name);
    ASSERT_EQ(script.signedContents.size(), 1u);
    EXPECT_EQ(script.signedContents[0], u"Nomira");
    EXPECT_EQ(LastText(), "下載完成，共1筆所得資料資料，請見[所得資料]頁");
    EXPECT_TRUE(Closed());
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(CardDownload, APINErrorAsksAgainAndAFormatErrorGoesBackToTheChoice) {
    ToOwnerStep();
    Owner(Spouse.idn);
    script.holderID = u"6780";
    // The codes are used up one per read: the first read reports the PIN error, the second
    // succeeds, both within the same press.
    script.readCertCodes = {0xE0108, 0};
    script.clientMessages[0xE0108] = u"PIN碼錯誤";
    ui->cardAnswers = {ScriptedUserInterface::CardAnswer::Typed("1234")};
    Press();
    EXPECT_TRUE(Showed("PIN碼錯誤，錯誤３次以上，IC卡將被鎖死"));
    EXPECT_EQ(calls.size(), 1u) << "the second read went on to the download";

    ToOwnerStep();
    Owner(Spouse.idn);
    script.readCertCodes = {0xE0321};
    Press();
    EXPECT_EQ(LastText(), "憑證格式錯誤，請確認插入的是自然人憑證IC卡。");
    EXPECT_EQ(DepDownloadMethod, dmChoosing);
    EXPECT_TRUE(form->rdgpDownload->isVisible());
    // Still the one call of the first half; the format error ended the run before a download.
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(CardDownload, AnotherPersonsCardAndTheTaxpayersOwnAreRefused) {
    ToOwnerStep();
    Owner(Spouse.idn);
    // These are the child's last digits, so the card does not fit the chosen spouse.
    script.holderID = u"6781";
    ui->cardAnswers = {ScriptedUserInterface::CardAnswer::Typed("1234")};
    Press();
    EXPECT_EQ(LastText(), "輸入之身分證統一編號與憑證中資料不符，請重新輸入");
    EXPECT_EQ(form->Steps.card, 0);
    EXPECT_TRUE(calls.empty());

    // A dependant whose ID ends as the taxpayer's: the card may be the taxpayer's.
    AppendRecord(module->mpAllDepnts, {{"TITLE", "3"}, {"NM", "王小華"}, {"IDN", "C104006789"}, {"YR", "096"}});
    ToOwnerStep();
    form->cjdbIDN->NamePart()->setCurrentIndex(form->cjdbIDN->NamePart()->findText("王小華"));
    script.holderID = u"6789";
    ui->cardAnswers = {ScriptedUserInterface::CardAnswer::Typed("1234")};
    Press();
    EXPECT_EQ(LastText(), "此憑證為納稅義務人本人之憑證，而非配偶或扶養親屬之憑證，請插入正確憑證！");
    EXPECT_TRUE(calls.empty());
}

// ---- financial certificate ----

class CertDownload : public FamilyDialog {
protected:
    // Stops at the issuer lists with nothing picked yet. CertLoginName is kept in CP950, hence the
    // conversion.
    void ToIssuerStep() {
        Open();
        CertLoginName = Utf8ToCp950("王大明");
        Choose(form->rdgpDownload, 1);
        Press();
        ASSERT_EQ(DepDownloadMethod, dmFinancialCert);
        ASSERT_TRUE(form->gbCert->isVisible());
    }
    // The member pointer says which issuer list to use, and null leaves both untouched. The press
    // here confirms the issuer and moves Steps.cert to 1; the next press in a test does the probe.
    void ToOwnerStep(QComboBox* TfrmDownldDep::*box, int item) {
        ToIssuerStep();
        if (box)
            (form.get()->*box)->setCurrentIndex(item);
        Press();
        ASSERT_EQ(form->Steps.cert, 1);
        Owner(Spouse.idn);
        ui->messages.clear();
    }
};

TEST_F(CertDownload, WithoutAnIssuerTheAuthorityIsProbedWithNoCode) {
    DepCertIssuerCode = "0D009"; // left by an earlier probe
    ToIssuerStep();
    Shot(*form, "cert-issuer");
    ToOwnerStep(nullptr, 0);
    EXPECT_EQ(DepCertIssuerIndex, -1);
    Shot(*form, "cert-owner");
    script.ca.codes = {3005};
    script.ca.messages[3005] = u"找不到憑證";
    Press();
    ASSERT_EQ(script.ca.signs.size(), 1u);
    // The middle argument is the issuer code. It is empty although "0D009" was set before, so the
    // old code was not carried into this probe.
    EXPECT_EQ(script.ca.signs[0], (std::vector<std::u16string>{u"CREATE", u"", u"B223456780"}));
    EXPECT_EQ(LastText(), "找不到憑證");
    EXPECT_EQ(form->Steps.cert, 1);
}

TEST_F(CertDownload, AModuleThatIsNotRegisteredSaysSoOnceAndTheStepStays) {
    ToOwnerStep(&TfrmDownldDep::cbCA1, 1);
    // Unregistering alone would not touch a module that is already loaded. Finalizing the front
    // ends afterwards makes the next press create it again and run into the missing registration.
    UnregisterComClass(CLASS_CAPI, CAPIProgID);
    FinalizeFrontEnds();
    Press();
    ASSERT_EQ(ui->messages.size(), 1u) << LastText();
    EXPECT_EQ(LastText(), "金融憑證元件未註冊，請用最大權限登入系統，重新安裝申報程式");
    EXPECT_EQ(form->Steps.cert, 1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(CertDownload, Yuanta3017MovesToTheETaxModuleSilently) {
    // Item 1 of the second list is index 10. The 3017 answer turns it into 101 without a message
    // or a download, and the second press then signs through the other module.
    ToOwnerStep(&TfrmDownldDep::cbCA2, 1);
    EXPECT_EQ(DepCertIssuerIndex, 10);
    script.ca.codes = {3017};
    Press();
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(DepCertIssuerIndex, 101);
    EXPECT_EQ(script.ovex.signs.size(), 0u) << "the next press probes the e-tax module";
    Press();
    ASSERT_EQ(script.ovex.signs.size(), 1u);
    EXPECT_EQ(script.ovex.signs[0][1], u"YUANTA");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].issuerIndex, 101);
    EXPECT_EQ(calls[0].issuerCode, "YUANTA");
    EXPECT_EQ(calls[0].idn, Spouse.idn);
    // Read once over both presses, so the press that merely switched modules did not do it.
    EXPECT_EQ(lastOpenReads, 1);
    EXPECT_NE(ActionLog().find("扶養親屬王大明下載所得"), std::string::npos);
}

TEST_F(CertDownload, The3016AndETaxFallBacks) {
    ToOwnerStep(&TfrmDownldDep::cbCA1, 1);
    // Here the fallback goes from the authority to index 51, again silently and without a
    // download.
    script.ca.codes = {3016};
    Press();
    EXPECT_EQ(DepCertIssuerIndex, 51);
    EXPECT_TRUE(ui->messages.empty()) << "no text for the P7 client's index";
    EXPECT_TRUE(calls.empty());

    // The opposite direction: item 6 starts at 102 on the e-tax module, its error leads to index
    // 12, and the following press succeeds at the authority.
    ToOwnerStep(&TfrmDownldDep::cbCA2, 6); // 兆豐證券, 102
    script.ovex.codes = {0xE0000005};
    Press();
    EXPECT_EQ(DepCertIssuerIndex, 12) << "back to the authority's index";
    EXPECT_TRUE(ui->messages.empty());
    script.ca.codes = {0};
    Press();
    ASSERT_FALSE(script.ca.signs.empty());
    // The last entry is taken because the list still holds the 3016 probe from the first half.
    EXPECT_EQ(script.ca.signs.back()[2], u"B223456780");
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(CertDownload, ACertificateFileImportLoadsTheSavedFileAfterTheProbe) {
    Open();
    CertLoginName = Utf8ToCp950("王大明");
    Choose(form->rdgpImport, 1);
    // The import shares the certificate steps of the download: issuer, owner, then the probe. They
    // part only after the probe, where a file is asked for instead of a download.
    Press();
    ASSERT_EQ(DepDownloadMethod, dmFinancialCert);
    form->cbCA1->setCurrentIndex(2);
    Press();
    Owner(Spouse.idn);
    // Queued before the press that opens the file prompt. The path need not exist, since the
    // scripted load merely records it.
    ui->fileAnswers = {std::string("/x/spouse.NTX")};
    Press();
    ASSERT_EQ(familyFiles.size(), 1u);
    // The second value is the kind of file and equals the chosen import item, here 1; the
    // saved-file test sees 3 and 0 the same way.
    EXPECT_EQ(familyFiles[0], (std::pair<std::string, int>{"/x/spouse.NTX", 1}));
    EXPECT_EQ(ui->fileRequests.back().filter, "綜所稅網路申報資料檔(憑證) (*.NTX *.ntx)");
    EXPECT_TRUE(calls.empty()) << "no download";
    EXPECT_TRUE(Closed());
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(CertDownload, ADownloadErrorIsShownAndCloses) {
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit a service returning bool.
    services.DownloadFamily = [](const std::string&) -> bool { throw ENetError("下載失敗:連線逾時"); };
    ToOwnerStep(&TfrmDownldDep::cbCA1, 2);
    Press();
    EXPECT_EQ(LastText(), "下載失敗:連線逾時");
    EXPECT_TRUE(Closed());
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

// ---- health card ----

TEST_F(FamilyDialog, TheHealthCardReadGivesTheCardsID) {
    ComTestHive::RegisterModule(ZVR_NHIICC_MODULE);
    // The card is a small text file whose path is put in the registry. Both have to be in place
    // before the press that reads the card. The ID is the second field of BasicData.
    const std::string card = program.path().string() + "/card.ini";
    WriteFileAtomically(card, "[Card]\r\nVersion=2.1\r\nBasicData=000012345678,A133456781,王小明,0950530\r\n");
    TRegistry registry(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey("\\Software\\NHIICC", true));
    registry.WriteString("CardFile", card);

    Open();
    Choose(form->rdgpDownload, 3);
    Press();
    EXPECT_EQ(form->labStepHint->text(), "請選擇健保IC卡所有人：");
    Owner(Child.idn);
    Shot(*form, "health-owner");
    // Answers the question that comes up during the press with No. The run still reaches the
    // download, and the login page is opened under the service address set by the fixture.
    ui->messageAnswers = {mrNo};
    Press();
    EXPECT_EQ(links, (std::vector<std::string>{"https://nhi.test/cloudic/system/Login.aspx"}));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, dmHealthCard);
    EXPECT_EQ(calls[0].healthCardIDN, Child.idn);
    EXPECT_NE(ActionLog().find("扶養親屬王小明下載所得"), std::string::npos);
}

// ---- query code ----

TEST_F(FamilyDialog, TheQueryCodeEntryIsCheckedAndSent) {
    // An ID with two leading letters, which switches the first entry field to passport or permit
    // numbers of up to 15 characters. The spouse's ordinary ID brings back the household number
    // with 8.
    AppendRecord(module->mpAllDepnts, {{"TITLE", "3"}, {"NM", "外籍子"}, {"IDN", "AC01234567"}, {"YR", "090"}});
    Open();
    Choose(form->rdgpDownload, 2);
    Press();
    ASSERT_TRUE(form->pnlINQCodeDL->isVisible());
    // Spouse, child and the dependant just added. Nothing is preselected, so pressing right away
    // is refused.
    EXPECT_EQ(form->tntcbIDN->count(), 3);
    EXPECT_EQ(form->tntcbIDN->currentIndex(), -1);
    const int spouse = form->tntcbIDN->findText("B223456780 林美麗");
    ASSERT_GE(spouse, 0);
    Press();
    EXPECT_EQ(LastText(), "請選擇配偶或扶養親屬!");

    form->tntcbIDN->setCurrentIndex(form->tntcbIDN->findText("AC01234567 外籍子"));
    EXPECT_EQ(form->Label1->text(), "護照號碼/居留證號/許可證號：");
    EXPECT_EQ(form->jdbeDepHould->MaxLength(), 15);
    form->tntcbIDN->setCurrentIndex(spouse);
    EXPECT_EQ(form->Label1->text(), "配偶或扶養親屬戶號：");
    EXPECT_EQ(form->jdbeDepHould->MaxLength(), 8);

    TypeText(form->jdbeDepHould, "F1234567");
    // Item 1 of the year kind puts a minus before the birth date: 0010203 is sent as -0010203.
    form->cbYrType->setCurrentIndex(1);
    TypeText(form->jdbeBday, "0010203");
    form->edINQ_Code1->setFocus();
    TypeText(form->edINQ_Code1, "ABC12");
    EXPECT_TRUE(form->edINQ_Code2->hasFocus()) << "five characters move on";
    // The second half of the code is still empty, so this press ends with a message and makes no
    // call; the count of 1 further down confirms it.
    Press();
    EXPECT_EQ(ui->messages.back().text, "請輸入查詢碼！");
    TypeText(form->edINQ_Code2, "XYZ89");
    Shot(*form, "query-code");
    downloadAnswer = false;
    Press();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].idn, Spouse.idn);
    EXPECT_EQ(calls[0].householdNo, "F1234567");
    EXPECT_EQ(calls[0].queryBirth, "-0010203");
    EXPECT_EQ(calls[0].code1 + calls[0].code2, "ABC12XYZ89");
    // The name sent is the full text of the list entry, with the ID in front.
    EXPECT_EQ(calls[0].queryName, "B223456780 林美麗");
    EXPECT_EQ(LastText(), "下載所得資料失敗");
    EXPECT_TRUE(form->pnlINQCodeDL->isVisible()) << "another try with the data then entered";
    downloadAnswer = true;
    // Nothing is typed again: the entries survived the failed download and the same data goes out
    // a second time.
    Press();
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_TRUE(Closed());
}

// ---- imports ----

class TaxOfficeImport : public FamilyDialog {
protected:
    // A tax-office file: its first record carries the year and, at 69 to 78, the owner.
    std::string TaxOfficeBytes(const std::string& year, const std::string& owner) {
        // The owner's place follows from the lengths: 5 for the label, 3 for the year and 60
        // blanks make 68, so a ten-character ID fills 69 to 78. A year or ID of another length
        // would shift it.
        std::string first = "ZVR01" + year + std::string(60, ' ') + owner + std::string(20, ' ');
        return first + "\r\nZVR04" + year + std::string(80, ' ') + "\r\n";
    }
    static std::string HexPairs(const std::string& bytes) {
        static const char* digits = "0123456789ABCDEF";
        std::string hex;
        // Unsigned matters here: a signed byte from 0x80 up would shift to a negative value and
        // index before the digits. A "Z", 0x5A, becomes "5A ".
        for (unsigned char c : bytes) {
            hex += digits[c >> 4];
            hex += digits[c & 15];
            hex += ' ';
        }
        return hex;
    }
    // One press does the whole import, from the file prompt to reading the records. No card or
    // certificate proof comes before it.
    void Import(const std::string& path) {
        Open();
        Choose(form->rdgpImport, 2);
        ui->fileAnswers = {path};
        Press();
    }
    // Tells whether the dialog left its temporary copy behind; the tests check this after refused
    // files as well as after good ones.
    bool WorkFileLeft() const { return std::filesystem::exists(TempDir + "tmpFile.tmp"); }
};

TEST_F(TaxOfficeImport, HexPairAndPlainFilesAreRelabelledAndRead) {
    reader.answer = true;
    for (bool hex : {false, true}) {
        SCOPED_TRACE(hex);
        // The reader is shared by both rounds, so the first round's entry would otherwise still be
        // in the list.
        reader.entries.clear();
        const std::string bytes = TaxOfficeBytes("105", Spouse.idn);
        Import(WriteFile(hex ? "hex.DAT" : "plain.DAT", hex ? HexPairs(bytes) : bytes));
        ASSERT_EQ(reader.entries, (std::vector<std::string>{"family"}));
        // The year 105 in the file has become 087 by the time the reader gets it, while the label
        // in front is unchanged.
        EXPECT_EQ(reader.content.substr(0, 8), "ZVR01087") << "read as the older format";
        EXPECT_EQ(ui->fileRequests.back().filter, "稽徵機關查詢之資料檔 (*.DAT *.dat)");
        // The count is 0 because this test gives the reader nothing to fill in.
        EXPECT_EQ(LastText(), "下載完成，共0筆所得資料資料，請見[所得資料]頁");
        EXPECT_TRUE(Closed());
        EXPECT_EQ(form->result(), QDialog::Rejected) << "an import ends without the survey";
        EXPECT_FALSE(WorkFileLeft());
    }
}

TEST_F(TaxOfficeImport, EachInsuredPersonGetsOnlyTheirOwnRecordsAndTheTextCounts) {
    // An older record for the spouse that the import has to replace. If it stayed, 999 would turn
    // up among the amounts.
    AppendRecord(module->mpInsure, {{"Holder_IDN", Payer.idn}, {"IDN", Spouse.idn}, {"AMT", "999"}});
    reader.fill = [this] {
        // Stands in for the file's contents: two policies of the spouse and one of the child, put
        // in the separate mpInsure1 records. Only the first entry names std::pair; it sets the
        // type of the list for the others.
        for (const auto& [idn, amt] : {std::pair{Spouse.idn, "1200"}, {Spouse.idn, "800"}, {Child.idn, "500"}})
            AppendRecord(module->mpInsure1, {{"Holder_IDN", Payer.idn}, {"IDN", idn}, {"NAME", "某人"},
                                             {"AMT", amt}, {"INSURE_TP", "1"}, {"INSURE_NM", "人壽"}});
        AppendRecord(module->mpMedici1, {{"IDN", Child.idn}, {"AMT", "3000"}});
        DownloadDeductRead = true;
        AppendRecord(module->mpIncom, {{"INCM_CODE0", "5"}, {"INCM_CODE1", "0"}, {"IDN", Spouse.idn},
                                       {"INCM_AMT", "10000"}});
    };
    // Taken before the import, so the difference later counts just the deductions this file added.
    const int deductionsBefore = module->mpDeduct.GetRecordCount();
    Import(WriteFile("spouse.DAT", TaxOfficeBytes("105", Spouse.idn)));
    auto amounts = [this](const std::string& idn) {
        std::vector<std::string> found;
        TMemoryParsing& insure = module->mpInsure;
        for (int n = 0; n < insure.GetRecordCount(); ++n) {
            insure.MoveTo(n);
            if (std::string(TrimBlanks(insure.GetFieldAsString("IDN"))) == idn)
                found.push_back(std::string(TrimBlanks(insure.GetFieldAsString("AMT"))));
        }
        // Sorted so that record order doesn't matter. The amounts are text, so "1200" comes before
        // "800".
        std::sort(found.begin(), found.end());
        return found;
    };
    EXPECT_EQ(amounts(Spouse.idn), (std::vector<std::string>{"1200", "800"})) << "the earlier record is replaced";
    EXPECT_EQ(amounts(Child.idn), (std::vector<std::string>{"500"}));
    // The number is measured and then built into the expected text. The test thus ties the message
    // to the records without fixing how many the medical costs produce.
    const int deductions = module->mpDeduct.GetRecordCount() - deductionsBefore;
    EXPECT_GE(deductions, 1) << "the medical costs";
    EXPECT_EQ(LastText(), "下載完成，共1筆所得資料及" + std::to_string(deductions) +
                              "筆扣除額資料，請見[所得資料][標準或列舉扣除]及[扣除額]頁");
    EXPECT_FALSE(WorkFileLeft());
}

TEST_F(TaxOfficeImport, TheTaxpayersOwnFileAndAnotherYearAreRefused) {
    Import(WriteFile("own.DAT", TaxOfficeBytes("105", Payer.idn)));
    EXPECT_TRUE(Showed("此為納稅義務人本人之所得資料，而非配偶或扶養親屬之所得資料，請重新選取檔案！"));
    EXPECT_TRUE(reader.entries.empty());
    EXPECT_FALSE(WorkFileLeft());

    // Differs from the accepted files only in the year, 104 instead of 105.
    Import(WriteFile("old.DAT", TaxOfficeBytes("104", Spouse.idn)));
    EXPECT_TRUE(Showed("非本年度資料，無法開啟"));
    EXPECT_TRUE(reader.entries.empty());
    EXPECT_FALSE(WorkFileLeft());

    // A damaged pair after the first: its message, nothing read, no work file.
    const std::string hex = HexPairs(TaxOfficeBytes("105", Spouse.idn));
    // Each pair takes three characters, so the cut at 30 leaves ten good pairs and makes "ZZ" the
    // eleventh.
    Import(WriteFile("bad.DAT", hex.substr(0, 30) + "ZZ " + hex.substr(30)));
    EXPECT_TRUE(reader.entries.empty());
    EXPECT_FALSE(WorkFileLeft());
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(FamilyDialog, SavedFilesGoThroughTheFamilyLoad) {
    // Item 3: no proof; the dialog closes whatever the outcome.
    Open();
    Choose(form->rdgpImport, 3);
    ui->fileAnswers = {std::string("/x/spouse.NTW")};
    Press();
    ASSERT_EQ(familyFiles.size(), 1u);
    EXPECT_EQ(familyFiles[0], (std::pair<std::string, int>{"/x/spouse.NTW", 3}));
    EXPECT_EQ(ui->fileRequests.back().filter,
              "綜所稅網路申報資料檔(戶號) (*.NTW *.ntw);;綜所稅二維申報資料檔 (*.NTY *.nty)");
    EXPECT_TRUE(Closed());
    EXPECT_EQ(form->result(), QDialog::Rejected);

    // Item 0 after the card proof: the OK result.
    script.holderID = u"6780";
    Open();
    Choose(form->rdgpImport, 0);
    ui->cardAnswers = {ScriptedUserInterface::CardAnswer::Typed("1234")};
    ui->fileAnswers = {std::string("/x/spouse.NTX")};
    Press();
    EXPECT_EQ(ui->messages.front().text, "請確定已插入欲匯入檔案之本人的憑證IC卡.");
    ASSERT_EQ(familyFiles.size(), 2u);
    EXPECT_EQ(familyFiles[1].second, 0);
    EXPECT_EQ(DepntCardHolderID, "6780");
    EXPECT_EQ(form->result(), QDialog::Accepted);

    // A refused file goes back to the choice.
    familyAnswer = false;
    Open();
    Choose(form->rdgpImport, 0);
    ui->cardAnswers = {ScriptedUserInterface::CardAnswer::Typed("1234")};
    ui->fileAnswers = {std::string("/x/other.NTX")};
    Press();
    EXPECT_FALSE(Closed());
    EXPECT_EQ(DepDownloadMethod, dmChoosing);
    EXPECT_TRUE(form->rdgpImport->isVisible());
}

TEST_F(FamilyDialog, EveryCloseRecomputes) {
    // An income large enough to be taxed, so that a recalculation has to raise the amount.
    AppendRecord(module->mpIncom, {{"INCM_CODE0", "5"}, {"INCM_CODE1", "0"}, {"IDN", Payer.idn},
                                   {"RVNU_AMT", "9000000"}, {"INCM_AMT", "9000000"}});
    // There may be no calculation record yet; the amount then counts as zero.
    const Currency before = module->mpCalcAll.GetRecordCount() ? FieldAmount(module->mpCalcAll, "Pay") : Currency();
    Open();
    // Cancel with nothing chosen is enough, which shows that the recalculation doesn't depend on a
    // download.
    Click(form->btnCancel);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(form->result(), QDialog::Rejected);
    ASSERT_GT(module->mpCalcAll.GetRecordCount(), 0);
    module->mpCalcAll.First();
    EXPECT_GT(FieldAmount(module->mpCalcAll, "Pay"), before) << "the tax of the income was computed";
}

TEST_F(FamilyDialog, TheSurveyFollowsOnlyTheOKResult) {
    // Item 3 closes with the cancel result even when the file was taken over.
    bool shown = ShowModal([this](TfrmDownldDep& dialog) {
        Choose(dialog.rdgpImport, 3);
        ui->fileAnswers = {std::string("/x/spouse.NTW")};
        Click(dialog.btnOk);
    });
    EXPECT_FALSE(shown);
    EXPECT_EQ(surveys, 0);
    // Item 0 after the card proof closes with the OK result.
    script.holderID = u"6780";
    // The same form of call with the other import item, so the result of the dialog is what
    // decides about the survey, not the loading of a file.
    shown = ShowModal([this](TfrmDownldDep& dialog) {
        Choose(dialog.rdgpImport, 0);
        ui->cardAnswers = {ScriptedUserInterface::CardAnswer::Typed("1234")};
        ui->fileAnswers = {std::string("/x/spouse.NTX")};
        Click(dialog.btnOk);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(surveys, 1);
    // Both files went through the load, yet the survey came once.
    EXPECT_EQ(familyFiles.size(), 2u);
}

} // namespace
