// The itemised deduction page and the deduction totals page in the real
// main window on the real data module, driven as a user would.
#include "mainwindow/pages/deductions/ZVRDeductPage.h"
#include "mainwindow/pages/deductions/ZVRDeductTotalPage.h"

#include "helpers/CusDialog.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "mainwindow/PageControl.h"
#include "mainwindow/ZVRCalcInfo.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBBitBtn.h"
#include "recordmodel/widgets/JDBCheckBox.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBGrid.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// IDs of the taxpayer and the two dependants. Their alphabetical order, payer before child before
// parent, matters to tests that address an item by its record number, since items of one type sort
// by ID.
const char* const kPayer = "A123456789";
const char* const kChild = "A134567890";
const char* const kParent = "B145678901";

// Fixture that builds a module with a three-person household and leaves the window for later, so
// that a test can put items, loans or hooks in place before the page is entered. What the page
// does on entry depends on that data, so the order is append, open, then act.
class DeductionPageTest : public ModuleFixture {
protected:
    // The login mode, the accessibility flag and the hooks are shared state outside the fixture,
    // so they get known values before the module is created. ClearAllRecords has to come before
    // the rows written below, or it would take them away again.
    DeductionPageTest() {
        LoginMode = LoginModeHousehold;
        AccessibleVersion = false;
        DeductPageHooks() = {};
        CreateModule();
        module->ClearAllRecords();
        // The address codes are read from the first row of the module's own village table rather
        // than written out, so county, town and village form a combination that the table really
        // holds.
        TMemoryParsing& villages = module->mpCodeAddr2;
        villages.First();
        hsn = Cp950ToUtf8(villages.GetFieldAsString("KIND1"));
        town = Cp950ToUtf8(villages.GetFieldAsString("KIND2"));
        vill = Cp950ToUtf8(villages.GetFieldAsString("ID"));
        // Both addresses share the same codes and differ in the street: 中山路１號 in ADDR and 和平路２號 in
        // COMU_ADDR. A test that copies an address can therefore tell from the street which of the
        // two was taken.
        SetSingle(module->mpBasic, {{"TAX_PAYER", "王大明"},
                                    {"IDN", kPayer},
                                    {"BIRTH", "060"},
                                    {"HSN", hsn},
                                    {"TOWN", town},
                                    {"VILL", vill},
                                    {"LIN", "12"},
                                    {"ADDR", "中山路１號"},
                                    {"COMU_HSN", hsn},
                                    {"COMU_TOWN", town},
                                    {"COMU_VILL", vill},
                                    {"COMU_ADDR", "和平路２號"},
                                    {"TEL_D1", "02"},
                                    {"TEL_D2", "23456789"}});
        // The dependants differ in TITLE and YR so that the person list varies with the item type:
        // types 3, 7 and 17 offer the payer and the child, type 8 the payer and the parent, and
        // the other tested types all three.
        AppendRecord(module->mpDepnt, {{"NM", "王小明"}, {"IDN", kChild}, {"TITLE", "3"}, {"YR", "090"}});
        AppendRecord(module->mpDepnt, {{"NM", "王老爸"}, {"IDN", kParent}, {"TITLE", "2"}, {"YR", "030"}});
    }
    // The window goes first, while the module it refers to and the hooks still exist; the base
    // class and its module are torn down after this body. Hooks set by a test capture that test's
    // locals by reference, so they must not stay behind for the next one.
    ~DeductionPageTest() override {
        form.reset();
        DeductPageHooks() = {};
        AccessibleVersion = false;
        LoginMode = LoginModeFirstScreen;
    }

    // Writes straight into the item table, past the page's own checks. Tests call it before
    // OpenPage, so the page finds the rows when it is entered.
    void Item(FieldTexts fields) { AppendRecord(module->mpDeduct, fields); }

    // Shows the main window and moves to the itemised page. The returned page belongs to form and
    // is valid until form is reset or replaced. EXPECT is used because the fatal ASSERT macros
    // need a function that returns void.
    TDeductPage& OpenPage() {
        form = std::make_unique<TfrmZVRMain>(*module);
        form->show();
        EXPECT_TRUE(form->SelectPage(pgPage3));
        EXPECT_EQ(form->pgcMain->ActivePageIndex(), pgPage3);
        // Drops whatever was reported while the window opened, so a test sees just the messages
        // its own steps cause. A test about messages on entry cannot use this helper.
        ui->messages.clear();
        return *DeductPageOf(*form);
    }

    // Asks whether the widget would be visible relative to the window, so the answer depends on
    // the hide and show state of the widget and its parents up to the form, not on the state of
    // the window itself.
    bool Shown(QWidget* w) { return w->isVisibleTo(form.get()); }

    std::vector<std::string> Items(QComboBox* combo) {
        std::vector<std::string> items;
        for (int i = 0; i < combo->count(); ++i)
            items.push_back(combo->itemText(i).toStdString());
        return items;
    }

    // Texts of the messages recorded since the last clear, oldest first, so back() is the latest
    // one. Callers check for an empty list before they use back().
    std::vector<std::string> Messages() {
        std::vector<std::string> texts;
        for (const MessageRequest& m : ui->messages)
            texts.push_back(m.text);
        return texts;
    }

    // Chooses a person by keyboard. The combo is first set to no selection, so the number of Down
    // keys does not depend on what was chosen before: index 1 sends two keys, going from -1 to 0
    // to 1. The choice then has to reach the code combo cjdbDeduct_IDN by the page's own handling.
    void PickPerson(TDeductPage& page, int index) {
        page.TntDeduct_IDN->setFocus();
        page.TntDeduct_IDN->setCurrentIndex(-1);
        for (int i = 0; i <= index; ++i)
            SendKey(page.TntDeduct_IDN, Qt::Key_Down);
    }

    std::unique_ptr<TfrmZVRMain> form;
    std::string hsn, town, vill;
};

// Runs a table of item types through one and the same page. Because the editors are not rebuilt
// between rows, each row also checks that what the previous type showed is hidden or rebound
// again.
TEST_F(DeductionPageTest, EditorsFollowTheType) {
    // One row of expectations. The fields from nameEdit to recipient and the captions matter just
    // when rent is true; deductible, notProve, persons and note are checked for every type. An
    // empty addressCaption means the caption is not checked, not that it must be blank.
    struct Case {
        int type;
        bool rent, nameEdit, ownerList, id, county, btnAddr, btnAddr2, landReg, period, recipient, deductible,
            notProve;
        const char *nameCaption, *idCaption, *addressCaption, *landNoCaption, *periodCaption;
        std::vector<std::string> persons;
        const char* note;
    };
    const std::vector<std::string> everyone = {"王大明", "王小明", "王老爸"};
    const std::vector<std::string> insured = {"王大明", "王小明"};
    const std::vector<std::string> adults = {"王大明", "王老爸"};
    // The order covers switches in both directions: 7 to 6 replaces the name editor by the owner
    // list, and 6 to 14 brings the editor back. Types 14, 15 and 16 expect the same layout, with
    // 14 differing in its note.
    const Case cases[] = {
        {7,
         true,
         true,
         false,
         true,
         true,
         true,
         true,
         false,
         true,
         false,
         false,
         false,
         "出租人姓名",
         "出租人身分證統一編號",
         "承租房屋坐落地址",
         "承租房屋稅籍編號",
         "承租期間：自",
         insured,
         "如符合同一課稅年度併同列自用住宅購屋借款利息列舉扣除要件，請注意各筆房屋租金支出之承租期間與各筆自"
         "用住宅購屋借款利息之繳息期間不得重複，並請按日換算房屋租金支出實際發生金額，以免重複扣除。"},
        {6,
         true,
         false,
         true,
         false,
         false,
         false,
         true,
         true,
         true,
         false,
         false,
         false,
         "所有權人姓名",
         "",
         "房屋坐落地址",
         "房屋取得日期",
         "繳息期間：自",
         everyone,
         "自用住宅購屋借款利息因僅以1屋為限，如有同一屋之不同繳息清單金額，請加總後予以登錄，惟不同房屋者，請"
         "勿併入計算"},
        {14,
         true,
         true,
         false,
         true,
         false,
         false,
         false,
         false,
         false,
         true,
         false,
         false,
         "出售人姓名",
         "統一編號或身分證統一編號",
         "",
         "金額",
         "",
         everyone,
         "若有[以土地對政府之捐贈]，且土地取得來源為買賣者，請填出售人資料"},
        {15,    true,   true,  false,        true,
         false, false,  false, false,        false,
         true,  false,  false, "出售人姓名", "統一編號或身分證統一編號",
         "",    "金額", "",    everyone,     "捐贈實物取得來源為買入者，請輸入下列欄位："},
        {16,    true,   true,  false,        true,
         false, false,  false, false,        false,
         true,  false,  false, "出售人姓名", "統一編號或身分證統一編號",
         "",    "金額", "",    everyone,     "捐贈實物取得來源為買入者，請輸入下列欄位："},
        {4,     false, false, false,    false,
         false, false, false, false,    false,
         false, true,  true,  "",       "",
         "",    "",    "",    everyone, "請以個人全年合計數填入「實際發生金額」欄項 。"},
        {5,     false, false, false, false, false, false, false, false,    false,
         false, true,  false, "",    "",    "",    "",    "",    everyone, ""},
        {3,       false,
         false,   false,
         false,   false,
         false,   false,
         false,   false,
         false,   false,
         false,   "",
         "",      "",
         "",      "",
         insured, "要保人與被保險人應在同一申報戶，同一人之人身保險費－非健保之保費，請合計一筆申報"},
        {17,      false,
         false,   false,
         false,   false,
         false,   false,
         false,   false,
         false,   false,
         false,   "",
         "",      "",
         "",      "",
         insured, "要保人與被保險人應在同一申報戶，同一人之人身保險費－健保之保費，請合計一筆申報"},
        {1,
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         "",
         "",
         "",
         "",
         "",
         everyone,
         "若有[對政府除土地外之捐贈、國防、勞軍、古蹟等(捐贈現金)]"
         "，請以個人全年合計數填入〔實際發生金額〕欄項。"},
        {8,     false, false, false, false, false, false, false, false,  false,
         false, false, false, "",    "",    "",    "",    "",    adults, ""},
    };
    TDeductPage& page = OpenPage();
    // Choice 1 is itemising. There are no items yet, so the test has to choose it; under choice 0
    // the item panel is disabled.
    Click(*form, "RadioGroup1_1");
    for (const Case& c : cases) {
        // Puts the type number into each failure below, since the checks themselves do not say
        // which row they belong to.
        SCOPED_TRACE(c.type);
        page.cjdbDeduct_DED_TP->SetCode(std::to_string(c.type));
        EXPECT_EQ(Shown(page.PanelRent), c.rent);
        EXPECT_EQ(Shown(page.plDeduct_AMT_2), c.deductible);
        EXPECT_EQ(Shown(page.jdbcFLG_NOTPROVE), c.notProve);
        EXPECT_EQ(page.DeductMsg->text().toStdString(), c.note);
        EXPECT_EQ(Items(page.TntDeduct_IDN), c.persons);
        // TntDeduct_IDN shows the names while cjdbDeduct_IDN holds the matching IDs, so both lists
        // must be rebuilt together and have the same length.
        EXPECT_EQ(page.cjdbDeduct_IDN->CodeIDList().size(), static_cast<int>(c.persons.size()));
        // Without the rent panel the remaining editors are out of sight and their captions and
        // rules carry no expectation. This also skips the screenshot at the end of the loop.
        if (!c.rent)
            continue;
        EXPECT_EQ(Shown(page.cedtLandloadNM), c.nameEdit);
        EXPECT_EQ(Shown(page.TntLandloadNM), c.ownerList);
        EXPECT_EQ(Shown(page.cedtLandloadIDN), c.id);
        EXPECT_EQ(Shown(page.cjdbLand_HSN), c.county);
        EXPECT_EQ(Shown(page.btnAddr), c.btnAddr);
        EXPECT_EQ(Shown(page.btnAddr2), c.btnAddr2);
        EXPECT_EQ(Shown(page.jdbcLandReg), c.landReg);
        EXPECT_EQ(Shown(page.jdbeSdate), c.period);
        EXPECT_EQ(Shown(page.cedtRecerNM), c.recipient);
        EXPECT_EQ(page.Label153->text().toStdString(), c.nameCaption);
        if (c.id) {
            EXPECT_EQ(page.Label155->text().toStdString(), c.idCaption);
        }
        if (*c.addressCaption) {
            EXPECT_EQ(page.Label154->text().toStdString(), c.addressCaption);
        }
        EXPECT_EQ(page.Label127->text().toStdString(), c.landNoCaption);
        // The caption on the page and the display label of the bound field have to change
        // together, as LAND_NO and LANDLORD_NM mean something different from type to type.
        EXPECT_EQ(form->mpnlDeduct->GetFieldDisplayLabel("LAND_NO"), c.landNoCaption);
        EXPECT_EQ(form->mpnlDeduct->GetFieldDisplayLabel("LANDLORD_NM"), c.nameCaption);
        if (c.period) {
            EXPECT_EQ(page.LabelRentDate->text().toStdString(), c.periodCaption);
            EXPECT_EQ(page.labLandNO->text().toStdString(), "請輸入民國年(三位),月,日，例：1050505");
        }
        // Required: the owner and the tax date for 6, the landlord for 7, the address for both.
        EXPECT_EQ(page.cedtLandNO->CheckEmpty, c.type == 6);
        EXPECT_EQ(page.cjdbLandloadNM->CheckEmpty, c.type == 6);
        EXPECT_EQ(page.cedtLandloadNM->CheckEmpty, c.type == 7);
        EXPECT_EQ(page.cedtLandlAdd->CheckEmpty, c.type == 6 || c.type == 7);
        // The one LAND_NO editor takes a tax registration number for 7, an acquisition date for 6
        // and an amount for 14 to 16. Type 17 would satisfy the comparison too, but it has no rent
        // panel and never gets here.
        EXPECT_EQ(page.cedtLandNO->IsMoney(), c.type >= 14);
        if (c.type == 6) {
            EXPECT_EQ(Items(page.TntLandloadNM), everyone);
            // LANDLORD_IDN moves between two editors: the owner list holds it for type 6, the
            // plain ID editor for the others. The one not in use is bound to no field, so the two
            // never compete for the same value.
            EXPECT_EQ(page.cjdbLandloadNM->GetJDBDataField(), "LANDLORD_IDN");
            EXPECT_EQ(page.cedtLandloadIDN->GetJDBDataField(), "");
            EXPECT_EQ(page.cedtLandlAdd->x(), 139);
            EXPECT_EQ(page.cedtLandlAdd->width(), 430);
        } else {
            EXPECT_EQ(page.cjdbLandloadNM->GetJDBDataField(), "");
            EXPECT_EQ(page.cedtLandloadIDN->GetJDBDataField(), "LANDLORD_IDN");
        }
        if (c.type == 7 || c.type == 6 || c.type == 14) {
            EXPECT_TRUE(HasContent(SaveScreenshot(*form, "DeductionPage", "type" + std::to_string(c.type))));
        }
    }
    // Type 4 has no rent panel, so the loop took no picture of it; it is selected once more for
    // that.
    page.cjdbDeduct_DED_TP->SetCode("4");
    EXPECT_TRUE(HasContent(SaveScreenshot(*form, "DeductionPage", "type4")));
    // The first rent or loan shows the hint once for this showing of the window.
    int hints = 0;
    // The loop chose type 7 and then type 6, either of which could bring up the hint, so a count
    // of two would mean it is repeated within the same window.
    for (const std::string& text : Messages())
        hints += text == "Hint_Deduct_HouseFirst";
    EXPECT_EQ(hints, 1);
}

// Follows one item through a refusal, a correction and a successful append, then tries a
// duplicate. The correction changes a single editor, so the append works only if the refusal left
// all the others as they were.
TEST_F(DeductionPageTest, AppendChecksTheItemAndARefusalKeepsTheEditors) {
    TDeductPage& page = OpenPage();
    Click(*form, "RadioGroup1_1");
    page.cjdbDeduct_DED_TP->SetCode("4");
    PickPerson(page, 1);
    EXPECT_EQ(page.cjdbDeduct_IDN->GetCode(), kChild);
    TypeInto(*form, "cedtDeduct_AMT", "1000");
    TypeInto(*form, "cedtDeduct_AMT_2", "1200");
    // Choosing the type and the person may have reported something already; cleared so that the
    // message found below comes from the append.
    ui->messages.clear();
    // The deductible 1200 exceeds the 1000 actually paid, so the append has to stop before a
    // record is written: the table stays at zero records.
    Click(*form, "btnDeductAppend");
    EXPECT_EQ(module->mpDeduct.GetRecordCount(), 0);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), "〔可扣除金額〕不可大於〔實際發生金額〕");
    EXPECT_EQ(page.cedtDeduct_AMT->Text(), "1000");
    EXPECT_EQ(page.cedtDeduct_AMT_2->Text(), "1200");
    EXPECT_EQ(page.cjdbDeduct_IDN->GetCode(), kChild);

    page.cedtDeduct_AMT_2->SetText("800");
    Click(*form, "btnDeductAppend");
    ASSERT_EQ(module->mpDeduct.GetRecordCount(), 1);
    module->mpDeduct.First();
    EXPECT_EQ(Utf8Field(module->mpDeduct, "IDN"), kChild);
    // The test never enters this field; the append itself sets it to N for an item typed on the
    // page.
    EXPECT_EQ(Utf8Field(module->mpDeduct, "ISDOWNLOAD"), "N");
    // Compared as amounts rather than as text, so the way the field writes its digits does not
    // matter.
    EXPECT_EQ(StrToAmount(module->mpDeduct.GetFieldAsString("DEDUCT_AMT")), Currency::FromUnits(800));
    // The computation ran and the calculation panel shows its amounts.
    EXPECT_EQ(StrToAmount(module->mpDeductCalcDetail.GetFieldAsString("r3")), Currency::FromUnits(1000));
    EXPECT_EQ(Named<TJDBEdit>(*form, "cedtDeductCalcDetail_r3")->Text(), "1000");
    // The grid shows display values, not stored ones: 1000 appears with a thousands separator and
    // the child's ID as the name.
    EXPECT_EQ(page.jdbgDeduct->CellText(0, 2).toStdString(), "1,000");
    EXPECT_EQ(page.jdbgDeduct->CellText(0, 1).toStdString(), "王小明");

    ui->messages.clear();
    // The same type and person as the stored item. Both amounts are 500, so the rule on the
    // deductible amount is met and the duplicate rule alone can refuse.
    page.cjdbDeduct_DED_TP->SetCode("4");
    PickPerson(page, 1);
    page.cedtDeduct_AMT->SetText("500");
    page.cedtDeduct_AMT_2->SetText("500");
    Click(*form, "btnDeductAppend");
    EXPECT_EQ(module->mpDeduct.GetRecordCount(), 1);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), "Error_Deduct_DED_TP2");
    EXPECT_TRUE(HasContent(SaveScreenshot(*form, "DeductionPage", "refused")));
}

// Rent and mortgage interest may not cover the same days. The loan is stored from 1050101 to
// 1050630, and the rent is tried first with a shared day and then from the day after.
TEST_F(DeductionPageTest, RentPeriodsOnThePage) {
    Item({{"DED_TP", "6"},
          {"IDN", kPayer},
          {"AMT", "1000"},
          {"LANDLORD_IDN", kPayer},
          {"LANDLORD_NM", "王大明"},
          {"LAND_NO", "1000101"},
          {"RENTSDATE", "1050101"},
          {"RENTEDATE", "1050630"},
          {"LAND_REG", "1"},
          {"LAND_ADD", "台北市"},
          {"LAND_HSN", hsn},
          {"LAND_TOWN", town}});
    TDeductPage& page = OpenPage();
    // Nobody clicked the choice here: entering the page with an item in the table selects
    // itemising by itself.
    EXPECT_EQ(page.RadioGroup1->ItemIndex(), 1);
    EXPECT_EQ(page.jdbgDeduct->CellText(0, 6).toStdString(), "1050101至1050630");
    page.cjdbDeduct_DED_TP->SetCode("7");
    PickPerson(page, 0);
    page.cedtDeduct_AMT->SetText("5000");
    // The editors hold CP950 text while the literals here are UTF-8, so Chinese text is converted
    // on the way in and again on the way out. Digits are the same in both and need no conversion.
    page.cedtLandloadNM->SetText(Utf8ToCp950("林房東"));
    Click(*form, "btnAddr");
    EXPECT_EQ(page.cjdbLand_HSN->GetCode(), hsn);
    // The street shows that btnAddr copied the COMU address; the county code alone could not, as
    // both addresses share it.
    EXPECT_EQ(Cp950ToUtf8(page.cedtLandlAdd->Text()), "和平路２號");
    // Starts on the last day of the loan. Both ends of a period count, so this single shared day
    // is already an overlap.
    page.jdbeSdate->SetText("1050630");
    page.jdbeEdate->SetText("1051231");
    ui->messages.clear();
    Click(*form, "btnDeductAppend");
    EXPECT_EQ(module->mpDeduct.GetRecordCount(), 1);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), "Error_Deduct_TP7_OVERLAP");
    // Changing the start date alone is enough, since the refusal kept the rest of the rent in the
    // editors.
    page.jdbeSdate->SetText("1050701");
    Click(*form, "btnDeductAppend");
    ASSERT_EQ(module->mpDeduct.GetRecordCount(), 2);
    // The loan sorts before the rent and has no day count. The rent runs from 1 July to 31
    // December with both ends counted: 31 + 31 + 30 + 31 + 30 + 31 = 184 days.
    EXPECT_EQ(Column(module->mpDeduct, "RENT_DAYS"), (std::vector<std::string>{"", "184"}));
    // A click on the loan's row shows it with the mortgage editors and its owner picked.
    TJDBGrid* grid = page.jdbgDeduct;
    // visualRect gives viewport coordinates, so the click must go to the viewport and not to the
    // grid widget. Row 0 is the loan.
    Click(grid->viewport(), grid->visualRect(grid->model()->index(0, 1)).center());
    EXPECT_EQ(module->mpDeduct.GetRecNo(), 0);
    EXPECT_EQ(page.CurrentType(), 6);
    EXPECT_TRUE(Shown(page.TntLandloadNM));
    EXPECT_EQ(page.TntLandloadNM->currentText().toStdString(), "王大明");
    EXPECT_EQ(page.jdbeSdate->Text(), "1050101");
}

// Choosing the standard deduction deletes the items, so the page asks first. Both answers are
// tried on the same data: cancel must leave everything in place, and OK must empty the table and
// bring the calculation back to zero.
TEST_F(DeductionPageTest, TheStandardChoiceAsksBeforeItEmptiesTheItems) {
    Item({{"DED_TP", "4"}, {"IDN", kPayer}, {"AMT", "1000"}, {"DEDUCT_AMT", "1000"}});
    Item({{"DED_TP", "3"}, {"IDN", kChild}, {"AMT", "2000"}});
    TDeductPage& page = OpenPage();
    ASSERT_EQ(page.RadioGroup1->ItemIndex(), 1);
    // The answer is queued before the click because the question is asked and answered while the
    // click is being handled.
    ui->messageAnswers = {mrCancel};
    Click(*form, "RadioGroup1_0");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Hint_Deduct_ClearData"}));
    // The click had already moved the choice to 0, so cancelling has to put it back to 1 as well
    // as keep the items.
    EXPECT_EQ(page.RadioGroup1->ItemIndex(), 1);
    EXPECT_EQ(form->mpnlDeduct->isEnabled(), true);
    EXPECT_EQ(module->mpDeduct.GetRecordCount(), 2);
    ui->messageAnswers = {mrOk};
    Click(*form, "RadioGroup1_0");
    EXPECT_EQ(module->mpDeduct.GetRecordCount(), 0);
    EXPECT_EQ(page.RadioGroup1->ItemIndex(), 0);
    EXPECT_FALSE(form->mpnlDeduct->isEnabled());
    EXPECT_EQ(StrToAmount(module->mpDeductCalcDetail.GetFieldAsString("TotalR")), Currency());
}

TEST_F(DeductionPageTest, ALoanTakenOverFillsTheMortgageEditors) {
    Item({{"DED_TP", "4"}, {"IDN", kPayer}, {"AMT", "1000"}, {"DEDUCT_AMT", "1000"}});
    // The debtor is the payer and the holder is the child, so a mix-up between the person claiming
    // the item and the owner of the house would show in the editors.
    AppendRecord(module->mpDeb, {{"DEBTOR_IDN", kPayer},
                                 {"AMT", "45678"},
                                 {"DEBT_BANK", "台灣銀行"},
                                 {"HOLDER_IDN", kChild},
                                 {"DATE", "0990315"},
                                 {"ADDRESS", "台北市中正區和平路２號"}});
    int picked = 0;
    // Takes the place of the loan list and counts how often it is asked for. takeOver has no
    // argument, so the loan it takes is the current record of mpDeb, and the table must stand on
    // the chosen row before the call.
    DeductPageHooks().ShowSelectDeb = [&](const std::function<void()>& takeOver) {
        ++picked;
        module->mpDeb.First();
        takeOver();
        return true;
    };
    // Entering the itemised page with loan data and no mortgage item offers the loans.
    TDeductPage& page = *DeductPageOf(*(form = std::make_unique<TfrmZVRMain>(*module)));
    form->show();
    ui->messages.clear();
    form->SelectPage(pgPage3);
    EXPECT_EQ(picked, 1);
    EXPECT_NE(std::find(Messages().begin(), Messages().end(), "Hint_Deduct_InfoS5_Download"),
              Messages().end());
    EXPECT_EQ(page.RadioGroup1->ItemIndex(), 1);
    EXPECT_EQ(page.CurrentType(), 6);
    EXPECT_EQ(page.cjdbDeduct_IDN->GetCode(), kPayer);
    EXPECT_EQ(page.TntDeduct_IDN->currentText().toStdString(), "王大明");
    EXPECT_EQ(page.cedtDeduct_AMT->Text(), "45678");
    EXPECT_EQ(page.cjdbLandloadNM->GetCode(), kChild);
    EXPECT_EQ(page.TntLandloadNM->currentText().toStdString(), "王小明");
    EXPECT_EQ(Cp950ToUtf8(page.cedtLandlAdd->Text()), "台北市中正區和平路２號");
    // For a mortgage the LAND_NO editor holds the acquisition date, so the loan's DATE arrives
    // there.
    EXPECT_EQ(page.cedtLandNO->Text(), "0990315");
    EXPECT_TRUE(Shown(page.btnDeb));
    Click(*form, "btnDeb");
    EXPECT_EQ(picked, 2);
    // Taking a loan over fills the editors without appending anything. Even after the second time
    // the table still holds just the item stored at the start.
    EXPECT_EQ(module->mpDeduct.GetRecordCount(), 1);
}

// The explanation is about all items of one kind, while the page shows a single item. Opening it
// must leave both the table's position and the editors as they were.
TEST_F(DeductionPageTest, AnExplanationShowsDottedLinesAndKeepsTheShownItem) {
    SetSingle(module->mpBasic, {{"TAX_PAYER", "歐陽一二三四五六"}});
    Item({{"DED_TP", "4"}, {"IDN", kPayer}, {"AMT", "1234"}, {"DEDUCT_AMT", "1234"}});
    Item({{"DED_TP", "4"}, {"IDN", kChild}, {"AMT", "500"}, {"DEDUCT_AMT", "500"}});
    Item({{"DED_TP", "3"}, {"IDN", kChild}, {"AMT", "2000"}});
    TDeductPage& page = OpenPage();
    // Sorted by type and ID the records are the child's type 3, the payer's type 4 and the child's
    // type 4, so record 2 is the 500. ResetData then loads the editors from it.
    module->mpDeduct.MoveTo(2);
    form->mpnlDeduct->ResetData();
    const std::string shown = page.cedtDeduct_AMT->Text();
    std::string text;
    {
        // Must exist before the click, which returns only after the dialog is closed. The callback
        // reads the dialog while it is open, and btnOk then closes it.
        DialogAnswerer answer("btnOk", [&](QWidget& dialog) {
            text = Named<QPlainTextEdit>(dialog, "reInfo")->toPlainText().toStdString();
            EXPECT_TRUE(HasContent(SaveScreenshot(dialog, "DeductionExplain", "medical")));
        });
        Click(*form, "btnDeductCalcS3");
        EXPECT_EQ(answer.Shown().title, "試算資訊");
    }
    // The dots line the amounts up, with a Chinese character counting as two columns: 16 + 8 dots
    // + 5 for 1,234 and 6 + 20 dots + 3 for 500 both make 29. The total is 1234 + 500 = 1734; the
    // insurance of 2000 belongs to another type and is left out.
    EXPECT_NE(
        text.find("    歐陽一二三四五六........1,234元\n  + 王小明....................500元\n  = 1,734"),
        std::string::npos)
        << text;
    EXPECT_EQ(module->mpDeduct.GetRecNo(), 2);
    EXPECT_EQ(page.cedtDeduct_AMT->Text(), shown);
}

TEST_F(DeductionPageTest, AccessibleAmountEditorsAnnounceRowAndColumn) {
    OpenPage();
    AccessibleVersion = true;
    ShowActive(*form);
    Named<TJDBEdit>(*form, "cedtDeductCalcDetail_TotalR")->setFocus();
    Named<TJDBEdit>(*form, "cedtDeductCalcDetail_s11")->setFocus();
    Named<TJDBEdit>(*form, "cedtDeductCalcDetail_s1")->setFocus();
    // Three editors receive the focus but two announcements are expected, each made of the row's
    // name followed by the column's. The read-only s11 adds none.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"*小計實際發生金額", "捐贈可扣除金額"}));
    EXPECT_TRUE(Named<TJDBEdit>(*form, "cedtDeductCalcDetail_s11")->isReadOnly());
}

// A window maximised on a screen of 1024 x 768 has 1024 x 730 for itself:
// every control of the page, the calculation column's last row included,
// shows whole inside the page.
TEST_F(DeductionPageTest, ThePageShowsWholeInAMaximisedWindowOf1024By730) {
    TDeductPage& page = OpenPage();
    (void)page;
    form->resize(1024, 730);
    // Lets the resize and the layout changes it causes take effect before any position is
    // measured.
    QApplication::processEvents();
    QWidget* shown = form->pgcMain->ActivePage();
    const QRect area = shown->rect();
    std::vector<std::string> cut;
    for (QWidget* w : shown->findChildren<QWidget*>()) {
        // Hidden controls take no room on the page, and a child that is a window of its own, such
        // as a popup, is not placed inside it.
        if (!w->isVisibleTo(form.get()) || w->isWindow())
            continue;
        // Controls are nested in panels, so each position is mapped to the page before the
        // comparison. contains requires the whole rectangle inside; a partial overlap counts as
        // cut.
        const QRect at(w->mapTo(shown, QPoint(0, 0)), w->size());
        if (!area.contains(at))
            cut.push_back(w->objectName().toStdString());
    }
    SaveScreenshot(*form, "DeductionPage", "window_1024x730");
    EXPECT_TRUE(cut.empty()) << cut.size() << " cut, first " << (cut.empty() ? "" : cut.front());
}

// Starts from one item of 1000, far below the standard deduction of 90,000, so the totals page has
// to switch to the standard amount and say so. The tuition limit, the selection button and the
// explanation are then tried on the same page.
TEST_F(DeductionPageTest, TotalsPageKeepsTuitionInItsLimit) {
    Item({{"DED_TP", "4"}, {"IDN", kPayer}, {"AMT", "1000"}, {"DEDUCT_AMT", "1000"}});
    OpenPage();
    EXPECT_TRUE(form->SelectPage(pgPage4));
    TDeductTotalPage& totals = *DeductTotalPageOf(*form);
    // Itemised items smaller than the standard deduction: the note names it.
    EXPECT_EQ(totals.labFee1->text().toStdString(), "一般扣除額(採標準扣除額):");
    EXPECT_TRUE(Shown(totals.mmFlgDeduct));
    EXPECT_EQ(totals.mmFlgDeduct->toPlainText().toStdString(),
              "台端各項列舉扣除金額合計數少於標準扣除額90,000元，系統自動改採標準扣除額");
    EXPECT_EQ(StrToAmount(totals.cedtDeductTotal_TOTAL->Text()),
              StrToAmount(module->mpDeductTotal.GetFieldAsString("TOTAL")));
    EXPECT_TRUE(HasContent(SaveScreenshot(*form, "DeductionTotals", "standard")));

    // With two students the limit comes to 50000. The 60000 is refused, but unlike a refused item
    // it does not stay: the editor is set to the limit.
    module->calcState.StudentCount = 2;
    totals.cedtDeductTotal_EDU->SetText("60000");
    ui->messages.clear();
    EXPECT_FALSE(form->mpnlDeductTotal->UpdateRecord());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Error_Deduct_Total_EDU"}));
    EXPECT_EQ(totals.cedtDeductTotal_EDU->Text(), "50000");
    // The total follows the shown amounts.
    EXPECT_EQ(StrToAmount(totals.cedtDeductTotal_TOTAL->Text()) -
                  StrToAmount(totals.cedtDeductTotal_EDU->Text()),
              StrToAmount(module->mpDeductTotal.GetFieldAsString("TOTAL")) -
                  StrToAmount(module->mpDeductTotal.GetFieldAsString("EDU")));

    int refreshes = 0;
    // The page passes its refresh to the selection window. Calling it from here checks that it can
    // run while the button's click is still being handled.
    DeductPageHooks().ShowSelectProp = [&](const std::function<void()>& refresh) {
        refresh();
        ++refreshes;
    };
    Click(*form, "btnSelectProp");
    EXPECT_EQ(refreshes, 1);
    std::string text;
    {
        DialogAnswerer answer("btnOk", [&](QWidget& dialog) {
            text = Named<QPlainTextEdit>(dialog, "reInfo")->toPlainText().toStdString();
        });
        Click(*form, "btnCommonInfo");
    }
    EXPECT_NE(text.find("醫藥及生育費: 1,000元"), std::string::npos) << text;
    // The text lists the itemised amount and also gives the reason why it is not used.
    EXPECT_NE(text.find("因為標準扣除額(90,000元)大於列舉扣除額,"), std::string::npos) << text;
}

TEST_F(DeductionPageTest, ATypeCheckOnLeavingKeepsWhatWasTyped) {
    Item({{"DED_TP", "4"}, {"IDN", kPayer}, {"AMT", "1000"}, {"DEDUCT_AMT", "1000"}});
    Item({{"DED_TP", "3"}, {"IDN", kChild}, {"AMT", "2000"}});
    TDeductPage& page = OpenPage();
    // The shown item is the child's insurance (items sort by type and ID).
    module->mpDeduct.MoveTo(0);
    form->mpnlDeduct->ResetData();
    page.cedtDeduct_AMT->SetText("777");
    // A type the person already has is refused by the check that leaving the
    // type combo runs, and the editors keep what the user typed.
    page.cjdbDeduct_IDN->SetCode(kPayer);
    page.cjdbDeduct_DED_TP->SetCode("4");
    // Entered again after the person and the type have changed, so 777 is certain to be in the
    // editor when the check runs.
    page.cedtDeduct_AMT->SetText("777");
    // CheckData returns true here although the type is refused; the refusal is found in the
    // panel's ErrorText.
    EXPECT_TRUE(page.cjdbDeduct_DED_TP->CheckData());
    EXPECT_EQ(form->mpnlDeduct->ErrorText, "Error_Deduct_DED_TP2");
    EXPECT_EQ(page.cjdbDeduct_DED_TP->GetCode(), "4");
    EXPECT_EQ(page.cedtDeduct_AMT->Text(), "777");
    // The payer's type 4 item is record 1. The check finds it without moving the table there, so
    // the page still stands on record 0.
    EXPECT_EQ(module->mpDeduct.GetRecNo(), 0);
}

TEST_F(DeductionPageTest, TabGoesFromTheChoiceThroughTheItemToTheCalculation) {
    TDeductPage& page = OpenPage();
    // As when a deduction list was saved: the list's button takes the Tab too.
    page.btnDldDeduct->setEnabled(true);
    Click(*form, "RadioGroup1_1");
    const std::vector<std::string> chain = FocusChain(*form);
    // The choice is one stop, its checked item.
    EXPECT_EQ(std::find(chain.begin(), chain.end(), "RadioGroup1_0"), chain.end());
    const auto first = std::find(chain.begin(), chain.end(), "RadioGroup1_1");
    ASSERT_NE(first, chain.end());
    // The type's code and name parts carry no names of their own.
    const std::vector<std::string> expected = {"RadioGroup1_1",
                                               "btnDldDeduct",
                                               "",
                                               "",
                                               "TntDeduct_IDN",
                                               "cedtDeduct_AMT",
                                               "btnDeductAppend",
                                               "btnDeductUpdate",
                                               "jdbgDeduct", // the grid is a Tab stop
                                               "cedtDeductCalcDetail_r1",
                                               "cedtDeductCalcDetail_s1"};
    // The comparison below copies as many names as expected holds, starting from first. A shorter
    // chain would make it read past the end, so this has to be fatal.
    ASSERT_GE(static_cast<size_t>(chain.end() - first), expected.size());
    EXPECT_EQ(std::vector<std::string>(first, first + static_cast<long>(expected.size())), expected);
}

} // namespace
