// The basic data page in the real main window on the real data module:
// Unicode names, the address lists and tax office, the address lock, the
// marriage date, the spouse's records on an update, the checks through the
// panel, the correction date and the way the page is left.
#include "mainwindow/pages/basic/ZVRMainBasicPage.h"

#include "helpers/CusDialog.h"
#include "helpers/TextEncodings.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "mainwindow/PageControl.h"
#include "mainwindow/tests/PersonIds.h"
#include "mainwindow/tests/WindowFolders.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBCheckBox.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBDateEdit.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/JDBText.h"
#include "recordmodel/widgets/JDBWarn.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const char* const kUnit = "BasicPage";

// Each test fills the module's records first and then calls Window(), because the form is built on
// records and login globals already in place. Names cross two encodings on the way: tests write
// UTF-8, the Big5 edits and LoginTaxpayerName hold code page 950, and Basic() turns stored fields
// back for comparison.
class BasicPageTest : public ModuleFixture {
protected:
    BasicPageTest() {
        LoginMode = LoginModeHousehold;
        DataFileExt = "NTW";
        // Leaves the household address open for editing; the address test switches it off to see
        // the lock.
        HouseholdAddrEditable = true;
        CreateModule();
        module->ClearAllRecords();
    }
    // The form goes first, while the module it was built on still exists in the base class. The
    // login values are globals that outlive the test, so leftovers would reach the next one.
    ~BasicPageTest() override {
        form.reset();
        LoginTaxpayerName.clear();
        LoginHouseholdIDN.clear();
        HouseholdAddrEditable = false;
        TaxOfficeCtrlCode.clear();
        TaxOfficeAtmCode.clear();
        LoginMode = LoginModeFirstScreen;
    }

    // A couple whose basic record passes every check.
    void EnterCouple() {
        // County A, town 01 and village 03 are the codes behind the office label ending in A0302,
        // which the address test expects. Changing them here breaks that test.
        SetSingle(module->mpBasic, {{"TAX_PAYER", "王大明"},
                                    {"IDN", payer},
                                    {"BIRTH", "060"},
                                    {"SPOUS", "陳美麗"},
                                    {"SPOUS_IDN", spouse},
                                    {"SPOUS_BIRTH", "062"},
                                    {"HSN", "A"},
                                    {"TOWN", "01"},
                                    {"VILL", "03"},
                                    {"ADDR", "敦化北路１號"},
                                    {"RENT", "N"},
                                    {"COMU_HSN", "A"},
                                    {"COMU_TOWN", "01"},
                                    {"COMU_VILL", "03"},
                                    {"COMU_ADDR", "敦化北路１號"},
                                    {"TEL_D1", "02"},
                                    {"TEL_D2", "23456789"},
                                    {"SPOUS_PROC_AMT", "40000"},
                                    {"SPOUS_DEP_PROP", "1000"},
                                    {"SPOUS_PROC_INCM", "2000"},
                                    {"SPOUS_DL_CERTTP", "2"}});
        // The login must match the record, because the computation writes the login's ID and name
        // into it. The login name is held in code page 950, unlike the UTF-8 text given to
        // SetSingle.
        LoginTaxpayerName = Utf8ToCp950("王大明");
        LoginHouseholdIDN = payer;
        // The spouse is listed twice on purpose: the payer gets one income record and the spouse
        // two, so later counts of 1 and 2 tell them apart.
        for (const std::string& idn : {payer, spouse, spouse})
            AppendRecord(module->mpIncom,
                         {{"INCM_CODE0", "5"}, {"INCM_CODE1", "1"}, {"IDN", idn}, {"INCM_AMT", "100"}});
        AppendRecord(module->mpDeduct, {{"DED_TP", "3"}, {"IDN", spouse}, {"DEDUCT_AMT", "100"}});
        AppendRecord(module->mpSecuIncm, {{"IDN", spouse}});
    }

    // Opens the page on the current records and drops the messages raised while opening, so a test
    // sees only those it causes. To reopen, reset form first: make_unique builds the new window
    // before the assignment destroys the old one.
    TfrmZVRMain& Window() {
        form = std::make_unique<TfrmZVRMain>(*module, services);
        form->resize(1024, 740);
        ShowActive(*form);
        ui->messages.clear();
        return *form;
    }

    // Needs an open window, since it dereferences form. A pointer found here dies with its window,
    // so tests look their widgets up again after a form.reset().
    template <class W = QWidget> W* Find(const char* name) { return Named<W>(*form, name); }
    TJDBEdit* EditOf(const char* name) { return Find<TJDBEdit>(name); }
    QLineEdit* LineOf(const char* name) { return Find<QLineEdit>(name); }

    // Matches part of a message, so a test may give a message key or just a piece of the text.
    bool Shown(const std::string& text) {
        for (const std::string& shown : Messages())
            if (shown.find(text) != std::string::npos)
                return true;
        return false;
    }

    // Reads the stored record, not the editors. The two may differ until an update succeeds, and
    // the refused-check test relies on that.
    std::string Basic(const char* field) { return Utf8Field(module->mpBasic, field); }

    void Screenshot(const std::string& state) {
        EXPECT_TRUE(HasContent(SaveScreenshot(*form, kUnit, state)));
    }

    // Adds 1 for each record whose IDN equals the given one; the comparison yields true or false,
    // which counts as 1 or 0.
    int Count(TMemoryParsing& set, const std::string& idn) {
        int count = 0;
        for (const std::string& id : Column(set, "IDN"))
            count += id == idn;
        return count;
    }

    // The two numbers differ in the digit after the letter, which in a national ID number is 1 for
    // a man and 2 for a woman.
    const std::string payer = ValidIDN("F12345678");
    const std::string spouse = ValidIDN("F22345678");
    TWindowFolders folders;
    TZVRMainServices services;
    // Declared after folders and services, so it would be destroyed before them even without the
    // reset in the destructor.
    std::unique_ptr<TfrmZVRMain> form;
};

// Starts from a record holding only the ID and follows typed text through the editors and
// UpdateRecord into the record, the login name and the persons list.
TEST_F(BasicPageTest, ANewUserFillsThePage) {
    SetSingle(module->mpBasic, {{"IDN", payer}});
    LoginHouseholdIDN = payer;
    Window();
    EXPECT_EQ(form->pgcMain->ActivePageIndex(), pgPage0);
    EXPECT_EQ(EditOf("cedtBasic_IDN")->Text(), payer);
    Screenshot("empty");

    TypeInto(*form, "teNM", "王大明");
    TypeInto(*form, "cedtBasic_BIRTH", "60");
    TypeInto(*form, "teSpousNM", "陳美麗");
    TypeInto(*form, "cedtBasic_SPOUS_IDN", QString::fromStdString(spouse));
    TypeInto(*form, "cedtBasic_SPOUS_BIRTH", "62");
    // The codes go in from county to village, because a new county or town clears the choices
    // below it.
    Find<TJDBCodeComboBox>("cjdbBasic_HSN")->SetCode("A");
    Find<TJDBCodeComboBox>("cjdbBasic_TOWN")->SetCode("01");
    Find<TJDBCodeComboBox>("cjdbBasic_VILL")->SetCode("03");
    // The 1 is typed in half width; the page turns it into the full-width １ that the checks below
    // expect.
    TypeInto(*form, "teADDR", "敦化北路1號");
    // Copies the household address as it stands at the click, so the address must be complete by
    // now.
    Click(*form, "btnBasic_ComuCopy");
    TypeInto(*form, "cedtBasic_TEL_D1", "02");
    TypeInto(*form, "cedtBasic_TEL_D2", "23456789");
    TypeInto(*form, "cedtBasic_TEL_N1", "0912345678");
    EXPECT_EQ(LineOf("teADDR")->text(), QString("敦化北路１號"));
    EXPECT_EQ(Find<QLabel>("labOrg")->text(), QString("財政部臺北國稅局松山分局(A0302)"));
    EXPECT_EQ(Find<TJDBCodeComboBox>("cjdbBasic_COMU_VILL")->GetCode(), "03");
    EXPECT_EQ(LineOf("teCOMU_ADDR")->text(), QString("敦化北路１號"));
    Screenshot("couple");

    // An assertion rather than an expectation, because everything after it reads the stored
    // record. On a refusal the output lists the messages that explain it.
    ASSERT_TRUE(form->mpnlBasic->UpdateRecord()) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Basic("TAX_PAYER"), "王大明");
    EXPECT_EQ(Basic("SPOUS"), "陳美麗");
    EXPECT_EQ(Basic("COMU_ADDR"), "敦化北路１號");
    EXPECT_EQ(Basic("COMU_TOWN"), "01");
    EXPECT_EQ(Basic("BIRTH"), "60");
    // Beside the Big5 name the record keeps the Unicode name as hex text, which is decoded here
    // for the comparison.
    EXPECT_EQ(HexTextToWide(Basic("SPOUSCODE")), u"陳美麗");
    EXPECT_EQ(Cp950ToUtf8(LoginTaxpayerName), "王大明");
    // The recomputation rebuilt the persons list with the spouse.
    EXPECT_TRUE(module->mpAllDepnts.Locate({"IDN"}, {spouse}, false));
}

// The name lives in two editors: teNM takes Unicode, and cedtBasic_TAX_PAYER follows it in Big5.
// The test checks the conversion while typing, the length limit and the way through the record and
// back.
TEST_F(BasicPageTest, NamesKeepWhatBig5CannotHold) {
    EnterCouple();
    Window();
    QLineEdit* name = LineOf("teNM");
    name->clear();
    name->setFocus();
    TypeText(name, "abc");
    EXPECT_EQ(name->text(), QString("ａｂｃ"));
    // Three letters typed, cursor at 3: the change to full width must not throw the cursor back,
    // or the next letter would land in the wrong place.
    EXPECT_EQ(name->cursorPosition(), 3);
    EXPECT_EQ(EditOf("cedtBasic_TAX_PAYER")->Text(), Utf8ToCp950("ａｂｃ"));

    // U+20BB7 has no Big5 code and takes two UTF-16 units. The Big5 edit still shows a single □
    // for it, not one per unit.
    const QString rare = QString::fromStdU16String(u"中\U00020BB7");
    name->setText(rare);
    EXPECT_EQ(Cp950ToUtf8(EditOf("cedtBasic_TAX_PAYER")->Text()), "中□");
    // A 21st character is refused as typed.
    const QString twenty(20, QChar(0x738B));
    name->setText(twenty);
    name->end(false);
    // Typing goes through the limit of 20 characters, while setText, used further down, does not.
    TypeText(name, QString(QChar(0x738B)));
    EXPECT_EQ(name->text(), twenty);
    // A longer name the program shows is shown whole.
    name->setText(twenty + QChar(0x738B));
    EXPECT_EQ(name->text(), twenty + QChar(0x738B));
    name->setText(rare);

    ASSERT_TRUE(form->mpnlBasic->UpdateRecord()) << ::testing::PrintToString(Messages());
    // One hex group per UTF-16 unit: 4E2D is 中, and D842 with DFB7 is the surrogate pair of
    // U+20BB7. TAX_PAYER has only the □, so the rare character can be restored from NMCODE alone.
    EXPECT_EQ(Basic("NMCODE"), "0x4E2D0xD8420xDFB7");
    EXPECT_EQ(Basic("TAX_PAYER"), "中□");
    // Shown again in a new window, the name comes back whole.
    form.reset();
    Window();
    EXPECT_EQ(LineOf("teNM")->text(), rare);
    EXPECT_EQ(Cp950ToUtf8(EditOf("cedtBasic_TAX_PAYER")->Text()), "中□");
}

// Covers the chain from county to town to village to tax office, then the lock on the household
// address in two further windows.
TEST_F(BasicPageTest, AddressListsTaxOfficeAndLock) {
    EnterCouple();
    Window();
    auto* county = Find<TJDBCodeComboBox>("cjdbBasic_HSN");
    auto* town = Find<TJDBCodeComboBox>("cjdbBasic_TOWN");
    auto* village = Find<TJDBCodeComboBox>("cjdbBasic_VILL");
    auto* office = Find<QLabel>("labOrg");
    EXPECT_EQ(office->text(), QString("財政部臺北國稅局松山分局(A0302)"));
    // These are the last two digits of the office code in the label: A0302 gives 02, and after the
    // change to village 01, A0301 gives 01.
    EXPECT_EQ(TaxOfficeCtrlCode, "02");
    EXPECT_EQ(TaxOfficeAtmCode, "300");
    EXPECT_EQ(village->CodeIDList(), (QStringList{"01", "02", "03"}));

    // The village decides the office here: county and town stay the same, yet the label moves from
    // A0302 to A0301.
    village->SetCode("01");
    EXPECT_EQ(office->text(), QString("財政部臺北國稅局松山分局(A0301)"));
    EXPECT_EQ(TaxOfficeCtrlCode, "01");
    // A new town clears the chosen village and loads its own list, six codes in place of three.
    town->SetCode("03");
    EXPECT_EQ(village->GetCode(), "");
    EXPECT_EQ(village->CodeIDList().size(), 6);
    // With a new county no town is chosen yet, so the town list is filled while the village list
    // stays empty.
    county->SetCode("B");
    EXPECT_EQ(town->GetCode(), "");
    EXPECT_FALSE(town->CodeIDList().isEmpty());
    EXPECT_TRUE(village->CodeIDList().isEmpty());
    // A code the tables do not hold leaves the lists empty and fails nothing.
    county->SetCode("#");
    EXPECT_TRUE(town->CodeIDList().isEmpty());
    // A village without a valid county and town finds no office, so the label is emptied instead
    // of keeping the previous office.
    village->SetCode("01");
    EXPECT_EQ(office->text(), QString());
    EXPECT_TRUE(Messages().empty());

    // An accepted filing locks the household address.
    form.reset();
    // The lock is tested with both conditions set: editing switched off and a filing number in the
    // upload data. The last window keeps the number but allows editing, and is unlocked, so the
    // number alone does not lock.
    HouseholdAddrEditable = false;
    SetSingle(module->mpUploadData, {{"PFN", "1050000001"}});
    Window();
    EXPECT_FALSE(Find("cjdbBasic_HSN")->isEnabled());
    EXPECT_FALSE(Find("cjdbBasic_VILL")->isEnabled());
    // Only the household address is locked; the COMU address stays open.
    EXPECT_TRUE(Find("cjdbBasic_COMU_HSN")->isEnabled());
    EXPECT_TRUE(Find("labAddrLock")->isVisible());
    Screenshot("locked_address");
    form.reset();
    HouseholdAddrEditable = true;
    Window();
    EXPECT_TRUE(Find("cjdbBasic_HSN")->isEnabled());
    EXPECT_FALSE(Find("labAddrLock")->isVisible());
}

// The same click is answered first with No and then with Yes. No must leave the choice and the
// records as they were, and Yes must clear the spouse from the page and the records.
TEST_F(BasicPageTest, MarriageRegisteredNextYearRemovesTheSpouse) {
    EnterCouple();
    Window();
    auto* lastYear = Find<QRadioButton>("rbMarriedLastYR");
    auto* thisYear = Find<QRadioButton>("rbMarriedThisYR");
    EXPECT_TRUE(lastYear->isChecked());
    EXPECT_TRUE(Find<QLabel>("momoMsg3")->text().startsWith("105 年度結婚或離婚登記之夫妻"));

    // The answer is queued before the click, because the question is asked while the click is
    // being handled.
    ui->messageAnswers = {mrNo};
    Click(thisYear);
    EXPECT_TRUE(Shown("Hint_Main_SPOUS_DEL"));
    // The click has already moved the radio button when the question comes, so a No has to move it
    // back.
    EXPECT_TRUE(lastYear->isChecked());
    EXPECT_FALSE(thisYear->isChecked());
    EXPECT_TRUE(LineOf("teSpousNM")->isEnabled());
    EXPECT_EQ(Count(module->mpIncom, spouse), 2);

    ui->messageAnswers = {mrYes};
    Click(thisYear);
    EXPECT_TRUE(thisYear->isChecked());
    EXPECT_FALSE(lastYear->isChecked());
    EXPECT_TRUE(Find<QLabel>("momoMsg3")->text().startsWith("106年始登記結婚之夫妻105年度尚不得合併申報"));
    EXPECT_FALSE(LineOf("teSpousNM")->isEnabled());
    EXPECT_FALSE(EditOf("cedtBasic_SPOUS_IDN")->isEnabled());
    EXPECT_EQ(Count(module->mpIncom, spouse), 0);
    // The payer's own income record must survive, which shows that the deletion goes by ID and
    // does not empty the set.
    EXPECT_EQ(Count(module->mpIncom, payer), 1);
    EXPECT_EQ(Count(module->mpDeduct, spouse), 0);
    EXPECT_EQ(module->mpSecuIncm.GetRecordCount(), 0);
    EXPECT_EQ(EditOf("cedtBasic_SPOUS_IDN")->Text(), "");
    EXPECT_EQ(LineOf("teSpousNM")->text(), QString());
    // Compared with zero as amounts, not as text, so the way a zero is written in the field does
    // not matter.
    for (const char* field : {"SPOUS_DEP_PROP", "SPOUS_PROC_INCM", "SPOUS_PROC_AMT"})
        EXPECT_EQ(StrToAmount(module->mpBasic.GetFieldAsString(field)), Currency()) << field;
    EXPECT_EQ(Basic("SPOUS_DL_CERTTP"), "");
}

// A changed spouse ID has to reach the records stored under the old one, otherwise they would
// belong to nobody on the return. An emptied spouse takes them away instead.
TEST_F(BasicPageTest, AnUpdateCarriesTheSpouseIdIntoItsRecords) {
    EnterCouple();
    Window();
    const std::string newSpouse = ValidIDN("F22222222");
    TJDBEdit* idn = EditOf("cedtBasic_SPOUS_IDN");
    idn->SetText(newSpouse);
    ASSERT_TRUE(form->mpnlBasic->UpdateRecord()) << ::testing::PrintToString(Messages());
    // The counts equal those entered for the old ID, two, one and one, so the records were carried
    // over and neither lost nor doubled.
    EXPECT_EQ(Count(module->mpIncom, newSpouse), 2);
    EXPECT_EQ(Count(module->mpDeduct, newSpouse), 1);
    EXPECT_EQ(Count(module->mpSecuIncm, newSpouse), 1);
    EXPECT_EQ(Basic("SPOUS_IDN"), newSpouse);

    // Cleared, the spouse goes with its records and amounts.
    LineOf("teSpousNM")->clear();
    // Name, ID and birth year are all emptied before the update, so that no half-filled spouse is
    // left for the checks.
    idn->SetText({});
    EditOf("cedtBasic_SPOUS_BIRTH")->SetText({});
    ASSERT_TRUE(form->mpnlBasic->UpdateRecord()) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Count(module->mpIncom, newSpouse), 0);
    EXPECT_EQ(module->mpSecuIncm.GetRecordCount(), 0);
    EXPECT_EQ(Basic("SPOUS"), "");
    EXPECT_EQ(StrToAmount(module->mpBasic.GetFieldAsString("SPOUS_PROC_AMT")), Currency());
}

TEST_F(BasicPageTest, ARefusedCheckKeepsWhatWasTyped) {
    EnterCouple();
    // Puts the payer into the persons list, so the ID given to the spouse below repeats one
    // already there.
    AppendRecord(module->mpAllDepnts, {{"TITLE", "A"}, {"NM", "王大明"}, {"IDN", payer}});
    Window();
    TJDBEdit* idn = EditOf("cedtBasic_SPOUS_IDN");
    idn->SetText(payer);
    EXPECT_FALSE(form->mpnlBasic->UpdateRecord());
    EXPECT_TRUE(Shown("Error_Basic_SpousIDNDup"));
    // After a refusal the editor keeps the wrong ID for correction, while the record still has the
    // old one.
    EXPECT_EQ(idn->Text(), payer);
    EXPECT_EQ(Basic("SPOUS_IDN"), spouse);

    ui->messages.clear();
    idn->SetText(spouse);
    // TEL_D1 still holds 02, so this leaves half a telephone number, which the check refuses.
    EditOf("cedtBasic_TEL_D2")->SetText("");
    EXPECT_FALSE(form->mpnlBasic->UpdateRecord());
    EXPECT_TRUE(Shown("Error_Basic_TelD2"));
    // A mobile number alone passes.
    EditOf("cedtBasic_TEL_D1")->SetText("");
    EditOf("cedtBasic_TEL_N1")->SetText("0912345678");
    ui->messages.clear();
    EXPECT_TRUE(form->mpnlBasic->UpdateRecord()) << ::testing::PrintToString(Messages());

    // The warning balloon of a young taxpayer's birth year, in the words of
    // the message list.
    LoadMessageList(std::string(ZVR_BIN_DIR) + "/MsgList.Txt");
    // The message list is global, and other checks compare bare keys such as Error_Basic_TelD2.
    // The destructor runs however the test function ends, so the loaded texts do not stay behind.
    struct Unload {
        ~Unload() { LoadMessageList(std::string(ZVR_BIN_DIR) + "/no-message-list"); }
    } unload;
    TJDBEdit* birth = EditOf("cedtBasic_BIRTH");
    birth->setFocus();
    // For tax year 105 a birth in year 90 makes the taxpayer 15, below the limit of 20 named in
    // the warning.
    birth->SetText("90");
    // The warning comes when the focus leaves the birth year, so setting the text alone would show
    // nothing. The pending events are then processed to bring the balloon up.
    EditOf("cedtBasic_SPOUS_IDN")->setFocus();
    QApplication::processEvents();
    TWarningWindow& balloon = WarningWindow();
    EXPECT_TRUE(balloon.isVisible());
    EXPECT_EQ(balloon.text(), QString("納稅義務人年齡未滿20歲，請確認出生年是否正確。"));
    // The balloon is a window of its own: drawn into the picture of the form.
    const std::filesystem::path file = SaveScreenshot(*form, kUnit, "warning_balloon");
    QPixmap shot(QString::fromStdString(file.string()));
    QPainter painter(&shot);
    // The difference of the two global positions is the balloon's place within the form, which is
    // where it is painted into the picture.
    painter.drawPixmap(balloon.mapToGlobal(QPoint()) - form->mapToGlobal(QPoint()), balloon.grab());
    painter.end();
    EXPECT_TRUE(shot.save(QString::fromStdString(file.string())));
    // The balloon is one shared window and not part of this form, so it is hidden by hand.
    HideWarningHint();
}

TEST_F(BasicPageTest, ErasBeforeTheRepublicAndSeparationFlags) {
    EnterCouple();
    SetSingle(module->mpBasic, {{"SPOUS_BIRTH", "-5"}});
    Window();
    // The stored -5 is split on the page: the sign selects era index 1 and the editor shows a
    // plain 5. On an update the two are joined again.
    EXPECT_EQ(Find<QComboBox>("cbxSPOUS_BIRTH_TYPE")->currentIndex(), 1);
    EXPECT_EQ(EditOf("cedtBasic_SPOUS_BIRTH")->Text(), "5");
    EXPECT_EQ(Find<QComboBox>("cbxBIRTH_TYPE")->currentIndex(), 0);
    // Back at index 0 the year is stored without a sign, so 62 stays 62.
    Find<QComboBox>("cbxSPOUS_BIRTH_TYPE")->setCurrentIndex(0);
    EditOf("cedtBasic_SPOUS_BIRTH")->SetText("62");
    ASSERT_TRUE(form->mpnlBasic->UpdateRecord()) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Basic("SPOUS_BIRTH"), "62");

    // By law apart: the spouse is filled in, so the tick is taken back.
    auto* byLaw = Find<TJDBCheckBox>("jdbcFLG_LAW_SEPARATE");
    auto* otherwise = Find<TJDBCheckBox>("jdbcFLG_YN_SEPARATE");
    Click(otherwise);
    EXPECT_TRUE(otherwise->isChecked());
    EXPECT_TRUE(Shown("Warning_Basic_FlgYN2"));
    // The order matters: the other flag is ticked first, so this click shows both that the new
    // tick is refused and that the earlier one is cleared.
    Click(byLaw);
    EXPECT_FALSE(byLaw->isChecked());
    EXPECT_FALSE(otherwise->isChecked());
    EXPECT_TRUE(Shown("Warning_Basic_FlgLaw1"));
}

TEST_F(BasicPageTest, CorrectionDateInSplitEdits) {
    EnterCouple();
    // Set before the window is built, since the page offers the correction box according to the
    // login mode.
    LoginMode = LoginMode2D;
    Window();
    auto* update = Find<QCheckBox>("cbUpdate");
    auto* date = Find<TJDBDateEdit>("edtUpdateDate");
    TJDBEdit* month = EditOf("cedtUpdateDate_M");
    TJDBEdit* day = EditOf("cedtUpdateDate_D");
    EXPECT_TRUE(update->isVisible());
    EXPECT_FALSE(month->isEnabled());
    Click(update);
    EXPECT_TRUE(month->isEnabled());
    TypeInto(*form, "cedtUpdateDate_M", "05");
    TypeInto(*form, "cedtUpdateDate_D", "20");
    // The month edit drops the leading zero, while the date edit beside it keeps full width:
    // 0000520 is year 000, month 05, day 20. The record takes only the last four digits, 0520.
    EXPECT_EQ(month->Text(), "5");
    EXPECT_EQ(date->GetDateText(), "0000520");
    ASSERT_TRUE(form->mpnlBasic->UpdateRecord()) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Basic("CORRECTION"), "0520");
    // Loads the editors from the record again, so the day shown now comes from the stored 0520 and
    // not from typing.
    form->mpnlBasic->ResetData();
    EXPECT_EQ(day->Text(), "20");
    // Taking the tick away empties both split edits and the date behind them.
    Click(update);
    EXPECT_EQ(month->Text(), "");
    EXPECT_EQ(day->Text(), "");
    EXPECT_TRUE(date->IsEmptyDate());
}

TEST_F(BasicPageTest, LeavingThePageReadsItsEditors) {
    EnterCouple();
    Window();
    EditOf("cedtBasic_BIRTH")->SetText("99");
    // Passes whether SelectPage reports the refusal or returns true without changing the page;
    // what counts is that pgPage1 is not reached.
    EXPECT_FALSE(form->SelectPage(pgPage1) && form->pgcMain->ActivePageIndex() == pgPage1);
    EXPECT_EQ(form->pgcMain->ActivePageIndex(), pgPage0);
    EXPECT_FALSE(Messages().empty());

    ui->messages.clear();
    EditOf("cedtBasic_BIRTH")->SetText("60");
    LineOf("teSpousNM")->setText("陳美");
    // No UpdateRecord is called here: selecting another page must itself write the editors into
    // the record, or the shortened name would be lost.
    EXPECT_TRUE(form->SelectPage(pgPage1));
    EXPECT_EQ(form->pgcMain->ActivePageIndex(), pgPage1);
    EXPECT_EQ(Basic("SPOUS"), "陳美");
}

} // namespace

namespace {

TEST_F(BasicPageTest, LeavingTheNameChecksTheSampleIdAndFollowsTheLogin) {
    EnterCouple();
    // The stored address is empty, so the text put into teADDR below exists only on the page and
    // vanishes when the record is shown again.
    SetSingle(module->mpBasic, {{"ADDR", ""}});
    Window();
    QLineEdit* name = LineOf("teNM");
    LineOf("teADDR")->setText(QStringLiteral("中山路"));
    // A changed name becomes the login's name and the record's; the page
    // shows the record again.
    name->setFocus();
    name->setText(QStringLiteral("王小明"));
    // Moving the focus away is what starts the name check; setText alone does not.
    LineOf("teSpousNM")->setFocus();
    EXPECT_TRUE(Shown("申報人姓名變更"));
    EXPECT_EQ(Cp950ToUtf8(LoginTaxpayerName), "王小明");
    EXPECT_EQ(Basic("TAX_PAYER"), "王小明");
    EXPECT_EQ(Basic("IDN"), payer);
    // The Unicode address follows its Big5 edit, empty again.
    EXPECT_EQ(EditOf("cedtBasic_ADDR")->Text(), "");
    EXPECT_EQ(LineOf("teADDR")->text(), QString());

    // The sample ID goes with its sample name only (the computation writes
    // the login's ID and name into the record).
    form.reset();
    // The login is changed rather than the record, and the new window then shows the sample ID.
    LoginHouseholdIDN = std::string(SampleIDN);
    LoginTaxpayerName = SampleIDName();
    Window();
    EXPECT_EQ(EditOf("cedtBasic_IDN")->Text(), SampleIDN);

    ui->messages.clear();
    name = LineOf("teNM");
    name->setFocus();
    name->setText(QStringLiteral("李四"));
    LineOf("teSpousNM")->setFocus();
    // Compares the whole list, so a second message would fail the test as well. The focus must
    // then return to the name for correction.
    EXPECT_EQ(Messages(), std::vector<std::string>{"此姓名與身分證統一編號不符，請重新輸入"});
    EXPECT_EQ(QApplication::focusWidget(), name);
}

TEST_F(BasicPageTest, TabOrderAndHelpTexts) {
    EnterCouple();
    Window();
    std::vector<std::string> chain;
    // The chain covers the whole form, so only controls inside the basic panel are kept.
    for (const std::string& control : FocusChain(*form))
        if (form->mpnlBasic->findChild<QWidget*>(QString::fromStdString(control)))
            chain.push_back(control);
    // The shorter of the chain's length and 8 is taken, so a short chain fails the comparison
    // instead of reading past its end.
    const std::vector<std::string> first(chain.begin(), chain.begin() + std::min<size_t>(chain.size(), 8));
    // The marriage choice is one stop, its checked button.
    EXPECT_EQ(first, (std::vector<std::string>{"teNM", "cedtBasic_IDN", "btBasicIDNInfo", "cbxBIRTH_TYPE",
                                               "cedtBasic_BIRTH", "rbMarriedLastYR", "teSpousNM",
                                               "cedtBasic_SPOUS_IDN"}));
    // These Big5 edits follow the Unicode lines the user types in, so Tab must not stop on them.
    for (const char* hidden :
         {"cedtBasic_TAX_PAYER", "cedtBasic_SPOUS", "cedtBasic_ADDR", "cedtBasic_COMU_ADDR"})
        EXPECT_EQ(std::find(chain.begin(), chain.end(), hidden), chain.end()) << hidden;

    // Has to exist before the click, because the click opens a dialog that waits for its button.
    DialogAnswerer answer("我已經了解");
    Click(*form, "btBasicIDNInfo");
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(answer.Shown().title, QString("說明"));
}

} // namespace

namespace {

TEST_F(BasicPageTest, AYearBeforeTheRepublicIsConfirmed) {
    EnterCouple();
    Window();
    auto* era = Find<QComboBox>("cbxBIRTH_TYPE");
    TJDBEdit* birth = EditOf("cedtBasic_BIRTH");
    // The era box gets the focus first, so that moving on to the spouse's ID counts as leaving the
    // birth fields and raises the question.
    era->setFocus();
    era->setCurrentIndex(1);
    ui->messageAnswers = {mrCancel};
    EditOf("cedtBasic_SPOUS_IDN")->setFocus();
    EXPECT_EQ(Messages(), std::vector<std::string>{"輸入之出生年為[民國前]，請確認無誤"});
    // Cancel sends the focus to the year itself, not to the era box or to the field the user was
    // heading for.
    EXPECT_EQ(QApplication::focusWidget(), birth);

    // Confirmed, the year is written with its "-".
    birth->SetText("5");
    ASSERT_TRUE(form->mpnlBasic->UpdateRecord()) << ::testing::PrintToString(Messages());
    EXPECT_EQ(Basic("BIRTH"), "-5");
}

} // namespace
