/*
 * Checks the dialog that offers downloaded data for takeover into the return. Each test starts
 * from a household with spouse, child, addresses and phones; Fill() lists the records and adds up
 * the income, presses change the checks, and btnOkClick() or btnCancelClick() applies the outcome
 * to the module's tables. Before anything is written the user may have to confirm a message, so
 * answers are queued in ui->messageAnswers ahead of the press. The mode, the permission to close,
 * the income total and the login mode are globals shared with the dialog. SelectDownloadMode is
 * therefore set before Fill(), and the fixture resets what would disturb later tests.
 */
#include "CheckListTest.h"
#include "exchange/SelectDataRules.h"
#include "exchange/widgets/CheckListBox.h"
#include "exchange/widgets/ZVRSelectDownload.h"
#include "exchange/widgets/ZVRServey.h"
#include "helpers/CusDialog.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <gmock/gmock.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>

namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

const Person Payer{"A", "王大明", "A123456789", "065"};
const Person Spouse{"B", "林美麗", "B223456780", "067"};
const Person Child{"0", "王小明", "A133456781", "095"};

// Builds an expected line from UTF-8 texts. They are converted first because the widths count
// CP950 bytes: 銀行 fills 4 of its 14 columns, not 2 or 6.
std::string Line(const std::vector<std::string>& utf8, const std::vector<size_t>& widths) {
    std::vector<std::string> texts;
    for (const std::string& text : utf8)
        texts.push_back(Utf8ToCp950(text));
    return Cp950ToUtf8(PadColumns(texts, widths));
}

class SelectDownload : public ModuleFixture {
protected:
    // Both addresses use the same county and town, so one pair of looked-up names serves both
    // expected lines. The code tables come with the module, so CreateModule has to run first.
    SelectDownload() {
        CreateModule();
        LoginMode = LoginModeCitizenCard;
        TaxOfficeImportMark.clear();
        EnterHousehold(*module, Payer, &Spouse, {Child});
        TMemoryParsing& towns = module->mpCodeAddr1;
        towns.First();
        hsn = std::string(TrimBlanks(towns.GetFieldAsString("KIND")));
        town = std::string(TrimBlanks(towns.GetFieldAsString("ID")));
        SetSingle(module->mpBasic, {{"HSN", hsn},
                                    {"TOWN", town},
                                    {"LIN", "012"},
                                    {"ADDR", "中正路1號"},
                                    {"COMU_HSN", hsn},
                                    {"COMU_TOWN", town},
                                    {"COMU_LIN", "003"},
                                    {"COMU_ADDR", "信義路2號"},
                                    {"TEL_D1", "02"},
                                    {"TEL_D2", "23456789"},
                                    {"TEL_D3", "12"},
                                    {"TEL_N", "0912345678"}});
        AnswerSurvey();
    }
    // A refused warning leaves SelectDownloadCanClose at false; it is set back so that the next
    // test starts with a dialog that can close.
    ~SelectDownload() override {
        LoginMode = LoginModeFirstScreen;
        SelectDownloadCanClose = true;
    }

    // The survey of this return is answered: closing shows none.
    void AnswerSurvey() { SetSingle(module->mpSurvey, {{"LEVEL", "1"}}); }

    // The amount is passed as text, so a test can also enter one that is no number.
    void Income(const char* kind, const std::string& idn, const std::string& losn,
                const std::string& amount) {
        AppendRecord(module->mpIncom, {{"INCM_CODE0", kind},
                                       {"INCM_CODE1", "1"},
                                       {"IDN", idn},
                                       {"LOSN", losn},
                                       {"BAN", "12345678"},
                                       {"INCM_AMT", amount}});
    }
    // Five income lines in display order (kind, then ID); line 4 (index 3) is masked.
    void FiveIncomeItems() {
        // The amounts add up to 1000: 100 + 200 + 300 + 400, and "x" counts 0. Each test that uses
        // these lines relies on their indexes 0 to 4, so a new item has to keep the order by kind
        // and ID.
        Income("1", Payer.idn, "甲公司", "100");
        Income("1", Spouse.idn, "乙公司", "200");
        Income("3", Payer.idn, "丙公司", "300");
        Income("5", "*223456780", "丁公司", "400");
        Income("6", Payer.idn, "戊公司", "x");
    }
    std::string Name(TMemoryParsing& table, std::vector<std::string> keys, std::vector<std::string> values) {
        EXPECT_TRUE(table.Locate(keys, values, true));
        return Cp950ToUtf8(std::string(TrimBlanks(table.GetFieldAsString("NAME"))));
    }
    // Reads the first basic record; at(0) throws if the table is empty, so it must not be used
    // after a cancel.
    std::string Basic(const char* field) { return Trimmed(module->mpBasic, field).at(0); }
    std::vector<std::string> BasicLines(TfrmZVRSelectDownload& form) {
        std::vector<std::string> lines;
        for (int i = 0; i < form.clbBasic->count(); ++i)
            lines.push_back(form.clbBasic->item(i)->text().toStdString());
        return lines;
    }

    std::string hsn, town;
};

// Fills every list with at least one record to fix the column layout. Several records carry no
// name of a person, only an ID, and the name in their line is looked up from the household.
TEST_F(SelectDownload, TheListsShowWhatWasReadAndTheTotalOfTheIncome) {
    FiveIncomeItems();
    AppendRecord(module->mpSecuIncm,
                 {{"INCM_CODE0", "1"}, {"IDN", Spouse.idn}, {"LOSN", "證券商"}, {"BAN", "87654321"}});
    AppendRecord(module->mpDeb,
                 {{"DEBTOR_IDN", Payer.idn}, {"DEBT_BANK", "銀行"}, {"AMT", "20000"}, {"ADDRESS", "台北市"}});
    AppendRecord(module->mpInsure, {{"NAME", "王大明"},
                                    {"IDN", Payer.idn},
                                    {"INSURE_TP", "1"},
                                    {"AMT", "1234"},
                                    {"INSURE_NM", "健保署"}});
    AppendRecord(
        module->mpInsure,
        {{"NAME", "林美麗"}, {"IDN", Spouse.idn}, {"INSURE_TP", "2"}, {"AMT", "500"}, {"INSURE_NM", "人壽"}});
    AppendRecord(module->mpEdu, {{"IDN", Child.idn}, {"AMT", "25000"}, {"SHL_NM", "大學"}});
    AppendRecord(module->mpDonate,
                 {{"DONATE_IDN", Payer.idn}, {"AMT", "300"}, {"NAME", "基金會"}, {"IDN", "1234"}});
    AppendRecord(module->mpMedici, {{"IDN", Spouse.idn}, {"AMT", "800"}, {"HSPT_NM", "醫院"}});
    AppendRecord(
        module->mpDisast,
        {{"IDN", Payer.idn}, {"AMT", "900"}, {"DATE", "1050801"}, {"REASON", "颱風"}, {"ORG", "A01"}});
    AppendRecord(module->mpDisabl, {{"IDN", Child.idn}});

    TfrmZVRSelectDownload form;
    form.Fill();
    form.show();
    EXPECT_EQ(form.windowTitle(), "綜合所得稅電子結算申報 - 扣免繳、股利憑單所得資料及扣除額資料");
    EXPECT_EQ(form.labName->text(), "王大明");
    EXPECT_EQ(form.labID->text(), "A123456789");
    // The masked line's 400 is part of the total although the line starts unchecked; the total
    // covers what was read, not what is chosen.
    EXPECT_EQ(DownloadedIncomeTotal, Currency::FromUnits(1000)) << "a text that is no number counts 0";
    // isHidden asks for the box's own state, so the answer does not depend on whether the form or
    // a parent is on the screen.
    EXPECT_TRUE(form.chkChangePayer->isHidden()) << "no household-number login";

    const std::string county = Name(module->mpCodeAddr0, {"ID"}, {hsn});
    const std::string townName = Name(module->mpCodeAddr1, {"KIND", "ID"}, {hsn, town});
    // The basic lines come in a fixed order that other tests address by index: spouse 0, household
    // address 1, mailing address 2, phones 3. Day number and extension are joined as
    // 02-23456789#12.
    EXPECT_THAT(BasicLines(form),
                ElementsAre("配偶資料: 姓名:林美麗 國民身分證統一編號:B223456780 出生年次: 民國 067 年",
                            "申報時戶籍地:" + county + townName + "012鄰中正路1號",
                            "上年度申報通訊地址:" + county + townName + "003鄰信義路2號",
                            "上年度申報連絡電話:02-23456789#12行動電話：0912345678"));

    // Income by kind and ID, then the securities; the masked line shows its person.
    ASSERT_EQ(form.clbIncm->count(), 6);
    const std::string kind5 = Name(module->mpCodeIncom0, {"KIND"}, {"5"});
    EXPECT_EQ(form.clbIncm->item(3)->text().toStdString(),
              Line({std::string(10, ' '), Spouse.idn, kind5, "  ", "丁公司", " 12345678"},
                   {10, 15, 10, 2, 40, 16}));
    // Securities follow the income items, so their first index equals the number of income
    // records, here 5. The label 證券交易所得 needs 12 bytes in a column of 10, so the line shows it
    // without its last character.
    EXPECT_EQ(
        form.clbIncm->item(5)->text().toStdString(),
        Line({"林美麗", Spouse.idn, "證券交易所得", "  ", "證券商", " 87654321"}, {10, 15, 10, 2, 40, 16}));
    // Only the masked line at index 3 waits for the user to check it.
    EXPECT_EQ(form.clbIncm->Checks(), (std::vector<bool>{true, true, true, false, true, true}));

    // The reference lists: amounts right-aligned in their columns, names by ID.
    auto lines = [](QListWidget* list) {
        std::vector<std::string> out;
        for (int i = 0; i < list->count(); ++i)
            out.push_back(list->item(i)->text().toStdString());
        return out;
    };
    // The amount is right-aligned with a thousands separator: 20,000 has 6 characters, so 7 blanks
    // fill the column of 13.
    EXPECT_THAT(lines(form.clbDeb), ElementsAre(Line({"王大明", Payer.idn, "銀行", "       20,000", "台北市"},
                                                     {12, 15, 14, 13, 40})));
    // INSURE_TP "1" is shown as 健保 and "2" as 非健保.
    EXPECT_THAT(
        lines(form.clbInsure),
        ElementsAre(Line({"王大明", Payer.idn, "健保", "        1,234", "健保署"}, {12, 15, 12, 13, 40}),
                    Line({"林美麗", Spouse.idn, "非健保", "          500", "人壽"}, {12, 15, 12, 13, 40})));
    // This amount column is one narrower than in the other lists: 6 blanks and 6 characters make
    // 12.
    EXPECT_THAT(lines(form.clbEdu),
                ElementsAre(Line({"王小明", Child.idn, "      25,000", "大學"}, {12, 15, 12, 50})));
    EXPECT_THAT(
        lines(form.clbDonate),
        ElementsAre(Line({"王大明", Payer.idn, "          300", "基金會", "1234"}, {12, 15, 13, 39, 14})));
    EXPECT_THAT(lines(form.clbMedici),
                ElementsAre(Line({"林美麗", Spouse.idn, "          800", "醫院"}, {12, 15, 13, 53})));
    EXPECT_THAT(lines(form.clbDisast),
                ElementsAre(Line({"王大明", Payer.idn, "          900", "1050801", "颱風", "A01"},
                                 {12, 15, 13, 14, 24, 15})));
    EXPECT_THAT(lines(form.clbDisab), ElementsAre(Line({"王小明", Child.idn}, {34, 59})));
    SaveScreenshot(form, "select-download", "filled");
    // Taken from the panel itself, so the picture also holds the part that is scrolled out of view
    // in the form.
    SaveScreenshot(*form.pnlClient, "select-download", "filled-whole");
}

// On a screen lower than its 720 pixels the dialog is made lower: the lists
// scroll in less height and the four buttons stay whole under them.
TEST_F(SelectDownload, ALowerDialogKeepsItsButtonsUnderTheLists) {
    TfrmZVRSelectDownload form;
    form.Fill();
    form.show();
    EXPECT_EQ(form.size(), QSize(920, 720)) << "the system's size where it fits";
    // The width stays the same, so only the layout in height is tested; the pending events are
    // then run before anything is measured.
    form.resize(920, 560);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.height(), 560);
    // Of the 560 pixels 64 are left for the row of buttons.
    EXPECT_EQ(form.sbClient->height(), 496);
    for (TGradBtn* button : {form.btnOk, form.btnSelectAll, form.btnUnselectAll, form.btnCancel}) {
        // geometry() is relative to the parent, so the buttons have to be direct children of the
        // form for this check and the next to mean anything.
        EXPECT_TRUE(form.rect().contains(button->geometry())) << button->objectName().toStdString();
        EXPECT_GE(button->y(), form.sbClient->geometry().bottom()) << button->objectName().toStdString();
    }
    SaveScreenshot(form, "select-download", "lower-screen");
}

// The dropped line and the line taken over stand on both sides of a line that stays, so a removal
// by a shifted index would show up as a wrong company.
TEST_F(SelectDownload, IncomeLineTwoDroppedAndMaskedLineFourTakenOver) {
    FiveIncomeItems();
    TfrmZVRSelectDownload form;
    SelectDownloadMode = 1;
    form.Fill();
    form.show();
    PressLine(*form.clbIncm, 1);
    // The masked line starts unchecked, so this press adds it, whereas the press before took a
    // line out.
    PressLine(*form.clbIncm, 3);
    EXPECT_EQ(form.clbIncm->Checks(), (std::vector<bool>{true, false, true, true, true}));
    SaveScreenshot(form, "select-download", "income-chosen");
    // Mode 1 brings two messages, the hint and then the import warning, and each needs an answer.
    ui->messageAnswers = {mrOk, mrOk};
    form.btnOkClick();

    ASSERT_EQ(ui->messages.size(), 2u);
    EXPECT_EQ(ui->messages[0].text, GetMessageText("Hint_Startup_loadDownload"));
    EXPECT_EQ(ui->messages[1].text, GetMessageText("Warning_IncmImport"));
    EXPECT_EQ(form.result(), mrOk);
    // Compared without order, because taking over restores an ID and sorts the table anew.
    EXPECT_THAT(Trimmed(module->mpIncom, "LOSN"),
                UnorderedElementsAre("甲公司", "丙公司", "丁公司", "戊公司"))
        << "only line 2's record removed";
    // Trimmed gives UTF-8, but Locate compares with the CP950 text in the table, so the name has
    // to be converted here.
    ASSERT_TRUE(module->mpIncom.Locate({"LOSN"}, {Utf8ToCp950("丁公司")}, true));
    EXPECT_EQ(std::string(TrimBlanks(module->mpIncom.GetFieldAsString("IDN"))), Spouse.idn);
    EXPECT_EQ(module->mpIncom.GetSortFields(), IncomOrder);
    EXPECT_EQ(module->mpAllDepnts.GetRecordCount(), 0) << "the caller rebuilds the persons";
    // The dropped line's 200 is not subtracted: the total is not worked out again on OK.
    EXPECT_EQ(DownloadedIncomeTotal, Currency::FromUnits(1000)) << "the total as filled";
}

TEST_F(SelectDownload, RefusingTheWarningChangesNothingAndAnotherPressTakesOver) {
    FiveIncomeItems();
    AppendRecord(module->mpSecuIncm, {{"INCM_CODE0", "1"}, {"IDN", Spouse.idn}, {"LOSN", "證券商"}});
    AppendRecord(module->mpSecuIncm, {{"INCM_CODE0", "1"}, {"IDN", Payer.idn}, {"LOSN", "券商乙"}});
    // Whole records are kept, not just counts, so a single changed field would also be noticed
    // after the refusal.
    const std::vector<std::string> basic = Records(module->mpBasic);
    const std::vector<std::string> depnt = Records(module->mpDepnt);
    const std::vector<std::string> secu = Records(module->mpSecuIncm);
    TfrmZVRSelectDownload form;
    SelectDownloadMode = 0;
    form.Fill();
    form.show();
    // Taken after Fill, unlike the others, so that the comparison starts from the income table as
    // the filled dialog left it.
    const std::vector<std::string> incom = Records(module->mpIncom);
    PressLine(*form.clbBasic, 0);
    PressLine(*form.clbDepnt, 0);
    // Five income items take the indexes 0 to 4, so index 5 is the first securities line, 證券商.
    PressLine(*form.clbIncm, 5);
    ui->messageAnswers = {mrCancel};
    form.btnOkClick();
    // The refusal withdraws the permission to close, which keeps the dialog open with its checks.
    EXPECT_FALSE(SelectDownloadCanClose);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Records(module->mpBasic), basic);
    EXPECT_EQ(Records(module->mpDepnt), depnt);
    EXPECT_EQ(Records(module->mpIncom), incom);
    EXPECT_EQ(Records(module->mpSecuIncm), secu);
    // Payer, spouse and child; a confirmed takeover would have emptied this table.
    EXPECT_EQ(module->mpAllDepnts.GetRecordCount(), 3);
    SaveScreenshot(form, "select-download", "warning-refused");

    // The choices stand; this time the warning is confirmed. A securities
    // line removes its own item and every income item stays.
    ui->messageAnswers = {mrOk};
    // Neither Fill nor a press comes in between, so the choices made before the refusal are
    // applied now.
    form.btnOkClick();
    EXPECT_EQ(form.result(), mrOk);
    EXPECT_EQ(Basic("SPOUS_IDN"), "");
    EXPECT_EQ(module->mpDepnt.GetRecordCount(), 0);
    // Of the five items only the masked one goes; the securities line at index 5 must not be taken
    // for an income index.
    EXPECT_EQ(module->mpIncom.GetRecordCount(), 4) << "the masked line stayed unchecked";
    EXPECT_THAT(Trimmed(module->mpSecuIncm, "LOSN"), ElementsAre("券商乙"));
}

TEST_F(SelectDownload, PhonesAreTakenOverOnlyAsLandlineDayAndMobileNight) {
    // phoneLine tells whether the list shows a phone line; the kept values are what the record
    // holds after OK, with an empty string for a cleared field.
    struct Case {
        const char *day1, *day2, *night;
        bool phoneLine;
        const char *keptDay1, *keptNight;
    };
    const Case cases[] = {
        {"09", "12345678", "0223456789", false, "", ""}, // mobile day, landline night
        {"02", "23456789", "0912345678", true, "02", "0912345678"},
        {"", "", "0912345678", true, "", "0912345678"},
        {"02", "23456789", "", true, "02", ""},
    };
    for (const Case& c : cases) {
        // All four phone fields are written anew for each case, since the OK of the case before
        // may have cleared some of them.
        SetSingle(module->mpBasic,
                  {{"TEL_D1", c.day1}, {"TEL_D2", c.day2}, {"TEL_D3", "5"}, {"TEL_N", c.night}});
        TfrmZVRSelectDownload form;
        form.Fill();
        const std::vector<std::string> lines = BasicLines(form);
        // The phone line comes last when there is one; otherwise back() is the mailing address and
        // the prefix does not match.
        EXPECT_EQ(lines.back().starts_with("上年度申報連絡電話:"), c.phoneLine) << c.day2 << "/" << c.night;
        form.btnOkClick();
        EXPECT_EQ(Basic("TEL_D1"), c.keptDay1) << c.day2 << "/" << c.night;
        // The second part of the day number shares the fate of the first, so keptDay1 decides for
        // both.
        EXPECT_EQ(Basic("TEL_D2"), std::string(c.keptDay1).empty() ? "" : c.day2);
        // The extension is cleared with a 09 number only. In the third case there is no day number
        // at all, and the 5 still stays.
        EXPECT_EQ(Basic("TEL_D3"), std::string(c.day1) == "09" ? "" : "5") << "a mobile day phone goes whole";
        EXPECT_EQ(Basic("TEL_N"), c.keptNight) << c.day2 << "/" << c.night;
    }
}

TEST_F(SelectDownload, UncheckingOnlyThePhoneLineClearsTheFourPhoneFields) {
    TfrmZVRSelectDownload form;
    form.Fill();
    form.show();
    ASSERT_EQ(form.clbBasic->count(), 4);
    // Index 3 is the phone line, the last of the four basic lines.
    PressLine(*form.clbBasic, 3);
    form.btnOkClick();
    for (const char* field : {"TEL_D1", "TEL_D2", "TEL_D3", "TEL_N"})
        EXPECT_EQ(Basic(field), "") << field;
    // The other basic lines stayed checked, so their fields in the same record must come through
    // unchanged.
    EXPECT_EQ(Basic("SPOUS_IDN"), Spouse.idn);
    EXPECT_EQ(Basic("COMU_ADDR"), "信義路2號");
    EXPECT_EQ(Basic("ADDR"), "中正路1號");
    EXPECT_EQ(module->mpDepnt.GetRecordCount(), 1);
}

// Runs an accepted dialog first and a cancelled one after it on the same return, so the cancel has
// to empty a return that was already taken over.
TEST_F(SelectDownload, CancelEmptiesTheReturnAndOffersTheSurvey) {
    FiveIncomeItems();
    TaxOfficeImportMark = "Y";
    {
        // The inner block ends this answerer before the one for the survey is set up.
        DialogAnswerer ok("btnOk");
        EXPECT_TRUE(ShowSelectDownload(0));
        EXPECT_TRUE(ok.Answered());
    }
    EXPECT_EQ(module->mpIncom.GetRecordCount(), 4) << "the masked line was left unchecked";

    TfrmZVRSelectDownload form;
    form.Fill();
    form.show();
    SaveScreenshot(form, "select-download", "before-cancel");
    // The survey needs a chosen item before its button is pressed, so the callback checks one
    // first. The cast holds because the survey is the dialog expected to open here.
    DialogAnswerer survey("GradBtn1", [](QWidget& dialog) {
        static_cast<TfrmServey&>(dialog).rgServeyItems->button(1)->setChecked(true);
    });
    // Cancelling empties the tables, the survey answer from the constructor included, and so the
    // survey is asked after all.
    form.btnCancelClick();
    EXPECT_TRUE(survey.Answered()) << "the return's survey answer went with it";
    EXPECT_EQ(form.result(), mrCancel);
    EXPECT_EQ(module->mpBasic.GetRecordCount(), 0);
    EXPECT_EQ(module->mpIncom.GetRecordCount(), 0);
    EXPECT_EQ(module->mpDepnt.GetRecordCount(), 0);
    // The destructor does not reset this global, so the test clears it itself.
    TaxOfficeImportMark.clear();
}

TEST_F(SelectDownload, AHouseholdLoginMayExchangeTaxpayerAndSpouse) {
    LoginMode = LoginModeHousehold;
    // The refusal has to come first: it leaves the household as it was, so the second pass starts
    // from the same persons and can expect the same message.
    for (int answer : {mrNo, mrYes}) {
        TfrmZVRSelectDownload form;
        form.Fill();
        form.show();
        ASSERT_FALSE(form.chkChangePayer->isHidden());
        form.chkChangePayer->setChecked(true);
        if (answer == mrNo)
            SaveScreenshot(form, "select-download", "exchange-box");
        // Emptied for each pass, so that the count of one message below belongs to this press
        // alone.
        ui->messages.clear();
        ui->messageAnswers = {answer};
        form.btnOkClick();
        ASSERT_EQ(ui->messages.size(), 1u);
        // The message names the person who would become the taxpayer, here still the spouse of the
        // return.
        EXPECT_THAT(ui->messages[0].text,
                    ::testing::StartsWith("更換後之納稅義務人「林美麗」若無申請查詢碼"));
        // The first caption stands for mrYes and exchanges the two; the second stands for mrNo.
        EXPECT_EQ(ui->messages[0].captions, (std::vector<std::string>{"變更", "不變更"}));
        if (answer == mrNo) {
            EXPECT_EQ(Basic("IDN"), Payer.idn) << "不變更 keeps them";
            EXPECT_EQ(Basic("SPOUS_IDN"), Spouse.idn);
        }
    }
    // ID and name change places together; the former taxpayer is now the spouse.
    EXPECT_EQ(Basic("IDN"), Spouse.idn);
    EXPECT_EQ(Basic("SPOUS_IDN"), Payer.idn);
    EXPECT_EQ(Basic("TAX_PAYER"), "林美麗");

    // Without a spouse there is no box.
    SetSingle(module->mpBasic, {{"SPOUS", ""}, {"SPOUS_IDN", ""}});
    TfrmZVRSelectDownload form;
    form.Fill();
    EXPECT_TRUE(form.chkChangePayer->isHidden());
    EXPECT_EQ(form.clbBasic->count(), 1) << "the household address only; the exchange cleared the others";
}

} // namespace
