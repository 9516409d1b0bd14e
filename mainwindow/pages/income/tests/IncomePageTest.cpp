// The income page in the real main window on the real data module: the
// caption table on the editors, the kind and format a user picks, the
// amounts worked out while typing, the checks before an item is stored,
// and pictures of the states that matter.
#include "mainwindow/pages/income/ZVRMainIncomePage.h"
#include "mainwindow/pages/income/tests/IncomeFixture.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/ZVRLib.h"
#include "mainwindow/PageControl.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBBitBtn.h"
#include "recordmodel/widgets/JDBCheckBox.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBGrid.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/JDBText.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/CalcLookups.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// The background an editor is expected to have while the page locks it. The tests compare it with
// the palette's Base colour alongside isReadOnly, so a lock without the colour fails, and so does
// the colour without a lock.
const QColor kAqua(0, 255, 255);

// Copies the trimmed text into a string of its own, so the result does not depend on how long the
// field text it was cut from lives.
std::string Trim(std::string_view text) { return std::string(TrimSpaces(text)); }

using IncomePageTest = IncomeFixture;


// The formats a row names: each end of each range, two for "any".
std::vector<std::pair<int, int>> Ranges(std::string_view list) {
    // "any" names no ends to try, so 1 and 50 serve as samples, each as a range of a single
    // format.
    if (list == "any")
        return {{1, 1}, {50, 50}};
    std::vector<std::pair<int, int>> ranges;
    while (!list.empty()) {
        // Traced on "24..45, 47..53": the first round cuts "24..45" and gives the pair 24 and 45,
        // the second is left with " 47..53" and gives 47 and 53. The blank after the comma does no
        // harm because std::stoi skips leading white space.
        const size_t comma = list.find(',');
        std::string item(list.substr(0, comma));
        // Without a comma the item is the last one and the list must become empty to end the loop.
        // npos + 1 would wrap round to 0 and give the same list again for ever.
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        const size_t dots = item.find("..");
        // When there are no dots, substr(0, npos) takes the whole item, so a single format such as
        // "4" becomes the pair 4 and 4.
        const int low = std::stoi(item.substr(0, dots));
        ranges.push_back({low, dots == std::string::npos ? low : std::stoi(item.substr(dots + 2))});
    }
    return ranges;
}

// Walks the caption table itself, so a row added there is tested without a change here. It
// compares the page with the row at both ends of a range and then tries the format just above it.
TEST_F(IncomePageTest, CaptionTableOnTheEditors) {
    for (int r = 0; r < IncomCaptionRowCount; ++r) {
        const TIncomCaptionRow& row = IncomCaptionRows[r];
        const std::string kind(1, row.kind);
        for (auto [low, high] : Ranges(row.formats)) {
            // For a single format low and high are equal and the body runs twice. The second pass
            // arranges a page that already has this layout, which must change nothing.
            for (int format : {low, high}) {
                // The order matters: the list of formats is filled for the kind, so the kind is
                // set first, then the list is filled, then the format is chosen from it. The
                // arranging comes last because it needs both.
                page->cjdbIncom_INCM_CODE0->SetCode(kind);
                page->FillIncomFormats();
                page->cjdbIncom_INCM_CODE1->SetCode(std::to_string(format));
                page->ArrangeIncomEditors();
                const std::string where = kind + "/" + std::to_string(format);
                for (int i = 0; i < IncomEditorCount; ++i) {
                    // A null caption in the row means that the editor is not used for this format.
                    // Editor and caption label must then be hidden together, or a label would
                    // stand beside an empty place.
                    const char* caption = row.captions[static_cast<size_t>(i)];
                    EXPECT_EQ(Editors()[i]->isHidden(), caption == nullptr) << where << " " << i;
                    EXPECT_EQ(Captions()[i]->isHidden(), caption == nullptr) << where << " " << i;
                    if (caption) {
                        EXPECT_EQ(Captions()[i]->text(), QString::fromUtf8(caption)) << where;
                        EXPECT_EQ(form->mpnlIncom->GetFieldDisplayLabel(IncomEditorFields[i]), caption) << where;
                    }
                }
                EXPECT_EQ(page->cedtIncom_INCM_AMT->isReadOnly(), row.incomeReadOnly) << where;
                EXPECT_EQ(page->cedtIncom_INCM_AMT->palette().color(QPalette::Base) == kAqua, row.incomeReadOnly)
                    << where;
            }
            // One format past the range: an unlisted one leaves the editors as they are.
            const TIncomCaptionRow* next = nullptr;
            // The next number may belong to another range or row, or to a row for any format, and
            // is then no unlisted one. For "24..45, 47..53" the candidates are 46 and 54, and each
            // is tried only if the lookup finds no row for it.
            if (FindIncomCaptions(row.kind, high + 1, next) != TCaptionLookup::Unlisted)
                continue;
            // The state to compare with is that of the upper end, since the loop above arranged
            // that format last. The kind stays the same below, so the formats need not be filled
            // again.
            std::vector<bool> before;
            for (QWidget* editor : Editors())
                before.push_back(editor->isHidden());
            const QString incomeCaption = page->labIncom_INCM_AMT->text();
            page->cjdbIncom_INCM_CODE1->SetCode(std::to_string(high + 1));
            page->ArrangeIncomEditors();
            for (int i = 0; i < IncomEditorCount; ++i)
                EXPECT_EQ(Editors()[i]->isHidden(), before[static_cast<size_t>(i)]) << kind << "/" << high + 1;
            EXPECT_EQ(page->labIncom_INCM_AMT->text(), incomeCaption) << kind << "/" << high + 1;
        }
    }
}

// Follows the editors through three states: all shown for a chosen format, all hidden for a kind
// outside the table, and all hidden for a known kind whose format is still open. Only in the last
// one does the format combo stay on the page.
TEST_F(IncomePageTest, KindsHideEditorsUntilAFormatIsChosen) {
    Choose("5", 2);
    for (QWidget* editor : Editors())
        EXPECT_FALSE(editor->isHidden());
    Screenshot("rental_5_2");
    // Kind 4 is no kind of the table: nothing shows, the person neither.
    page->cjdbIncom_INCM_CODE0->setFocus();
    page->cjdbIncom_INCM_CODE0->CodePart()->setFocus();
    // No call to ArrangeIncomEditors follows here: the change of the code in the combo has to
    // bring the page to hide its editors by itself.
    page->cjdbIncom_INCM_CODE0->SetCode("4");
    for (QWidget* editor : Editors())
        EXPECT_TRUE(editor->isHidden());
    EXPECT_TRUE(page->cjdbIncom_INCM_CODE1->isHidden());
    Screenshot("kind_4");
    // A kind with formats shows its formats, empty, and no editor.
    Pick(page->cjdbIncom_INCM_CODE0, "3");
    EXPECT_FALSE(page->cjdbIncom_INCM_CODE1->isHidden());
    EXPECT_TRUE(page->cjdbIncom_INCM_CODE1->GetCode().empty());
    for (QWidget* editor : Editors())
        EXPECT_TRUE(editor->isHidden());
    // The amount starts again as "0" and not as an empty text, even while its editor is hidden.
    EXPECT_EQ(page->cedtIncom_RVNU_AMT->Text(), "0");
}

// Moves from format to format on one page, so it also shows that what one format switched on is
// taken back by the next: the notices of 1/7 go with 1/1, and the locked actions of 7/73 are
// released by 7/1.
TEST_F(IncomePageTest, HintsButtonsAndNotices) {
    Choose("3", 19);
    EXPECT_FALSE(page->Label138->isHidden());
    EXPECT_EQ(page->Label138->text(), "請務必登錄扣繳單位統一編號");
    EXPECT_FALSE(page->labIncom320->isHidden());
    Screenshot("lending_3_19");
    // Choosing 3/22 fills the place editor with a fixed text; the user has typed nothing here.
    Pick(page->cjdbIncom_INCM_CODE1, "22");
    EXPECT_EQ(TextOf(page->cedtIncom_LOSN), "個人計程車");
    Pick(page->cjdbIncom_INCM_CODE1, "18");
    EXPECT_FALSE(page->btnIncmDeposit->isHidden());
    EXPECT_EQ(page->btnIncmDeposit->text(), "說明");
    Click(page->btnIncmDeposit);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Hint_Incom_71Msg"});

    Choose("1", 7);
    for (QLabel* notice : page->pnlMLIncmMsg)
        EXPECT_FALSE(notice->isHidden());
    Screenshot("mainland_1_7");
    Pick(page->cjdbIncom_INCM_CODE1, "1");
    for (QLabel* notice : page->pnlMLIncmMsg)
        EXPECT_TRUE(notice->isHidden());

    // The drug-service item is kept by the page: its actions are off.
    ui->messages.clear();
    // The message belongs to choosing the format, so the list is emptied just before. The checks
    // compare the whole list, and an earlier hint left in it would make them fail.
    Choose("7", 73);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Hint_Incom_DrugService5"});
    for (TJDBBitBtn* action : {page->cbtnIncom_Append, page->cbtnIncom_Update, page->cbtnIncom_Delete}) {
        EXPECT_FALSE(action->isEnabled());
        EXPECT_EQ(action->Kind(), cbkCustom);
    }
    EXPECT_TRUE(page->cedtIncom_RVNU_AMT->isReadOnly());
    EXPECT_EQ(page->cedtIncom_RVNU_AMT->palette().color(QPalette::Base), kAqua);
    // Going back must restore both properties of the action, enabled state and kind, and unlock
    // the revenue. A button left at cbkCustom would be enabled but no longer be the append action.
    Pick(page->cjdbIncom_INCM_CODE1, "1");
    EXPECT_TRUE(page->cbtnIncom_Append->isEnabled());
    EXPECT_EQ(page->cbtnIncom_Append->Kind(), cbkAppend);
    EXPECT_FALSE(page->cedtIncom_RVNU_AMT->isReadOnly());
}

// Four ways to get from a revenue to an income, told apart by kind and format. The fractions in
// the examples show the rounding: an income loses its fraction, and a cost worked out from a rate
// is the rest of the revenue.
TEST_F(IncomePageTest, AmountsWhileTyping) {
    Choose("5", 4);
    // The revenue editor of 5/4 is locked for the user, so the text is set and not typed. 43 % of
    // 100001 is 43000.43; the cost becomes 43001 and the income 57000, which together give the
    // revenue again.
    page->cedtIncom_RVNU_AMT->SetText("100001"); // as the deposit dialog writes it
    EXPECT_EQ(page->cedtIncom_INCM_AMT->Text(), "57000");
    EXPECT_EQ(page->cedtIncom_COST->Text(), "43001");
    EXPECT_TRUE(page->cedtIncom_COST->isReadOnly());

    Choose("3", 18);
    // This format takes 6 % of the revenue as income: 60 of 1000.
    Type(page->cedtIncom_RVNU_AMT, "1000");
    EXPECT_EQ(page->cedtIncom_INCM_AMT->Text(), "60");

    // The rate goes into the code table before the format is chosen, so that the choice finds it.
    // For 9/1 the COST column gives the income and not the cost: 15 % of 123457 is 18518.55, shown
    // as 18518.
    SetCodeRow("9", "1", "COST", "15");
    Choose("9", 1);
    Type(page->cedtIncom_RVNU_AMT, "123457");
    EXPECT_EQ(page->cedtIncom_INCM_AMT->Text(), "18518");

    // Here the same column is a cost rate: 3 % of 1001 is 30.03, the cost becomes 31 and the
    // income 1001 - 31 = 970.
    SetCodeRow("8", "1", "COST", "3");
    Choose("8", 1);
    Type(page->cedtIncom_RVNU_AMT, "1001");
    EXPECT_EQ(page->cedtIncom_COST->Text(), "31");
    EXPECT_EQ(page->cedtIncom_INCM_AMT->Text(), "970");
}

// Checks that the income of a house sale follows the prices, the house's part of the value and the
// share held, and that the buttons keep the scratch record in step. The steps build on each other:
// prices and values entered at the start are used up to the last click.
TEST_F(IncomePageTest, HouseSaleByShareAndValues) {
    Choose("E", 6);
    EXPECT_FALSE(page->plHouseLandDivid->isHidden());
    EXPECT_TRUE(page->rbCheckHouldALL->isChecked());
    EXPECT_TRUE(page->cedDividPart->isReadOnly());
    // The house and land values that the values dialog leaves in the scratch record.
    {
        // The click on rbNo opens the values dialog, so the answerer has to be in place before it.
        // Cancelling leaves no values, and the test writes them itself below.
        DialogAnswerer values("btnCancel");
        Click(page->rbNo);
    }
    ui->messages.clear();
    EXPECT_TRUE(page->btnHouseLandValue->isEnabled());
    // REPAIR holds the house value and LANO_TAX the land value, so the house has 1 / (1 + 3), a
    // quarter. Of the gain of 10000000 - 6000000 = 4000000 that leaves an income of 1000000.
    SetSingle(module->mpRentDeductTemp, {{"REPAIR", "1"}, {"LANO_TAX", "3"}});
    page->cedtIncom_RVNU_AMT->SetText("10000000");
    page->cedtIncom_COST->SetText("6000000");
    EXPECT_EQ(page->cedtIncom_INCM_AMT->Text(), "1000000");
    Screenshot("house_sale_E_6");

    Click(page->rbCheckHouldPart);
    EXPECT_FALSE(page->cedDividPart->isReadOnly());
    // Half of the 1000000 is 500000. The percentage must also reach COL12 of the scratch record,
    // which is read back below after First puts the cursor on the record.
    Type(page->cedDividPart, "50");
    EXPECT_EQ(page->cedtIncom_INCM_AMT->Text(), "500000");
    module->mpRentDeductTemp.First();
    EXPECT_EQ(StrToAmount(TrimSpaces(module->mpRentDeductTemp.GetFieldAsString("COL12"))),
              Currency::FromUnits(50));
    ui->messages.clear();
    Type(page->cedDividPart, "100.5");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Error_Incom_Per"});
    // A refused share leaves the last good income standing; it is neither cleared nor worked out
    // from 100.5.
    EXPECT_EQ(page->cedtIncom_INCM_AMT->Text(), "500000");
    // Prices divided again: the values go, and a land value increment tax among the costs too.
    Type(page->cedDividPart, "50");
    // An amount in COL13 is what makes the click on rbYes bring the hint. After it all three
    // values must be zero, because divided prices no longer need them.
    SetSingle(module->mpRentDeductTemp, {{"COL13", "500"}});
    ui->messages.clear();
    Click(page->rbYes);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Hint_Incom_ClearnLandTax"});
    module->mpRentDeductTemp.First();
    for (const char* field : {"REPAIR", "LANO_TAX", "COL13"})
        EXPECT_TRUE(StrToAmount(TrimSpaces(module->mpRentDeductTemp.GetFieldAsString(field))).IsZero()) << field;
    EXPECT_FALSE(page->btnHouseLandValue->isEnabled());
}

// Editors that the new format hides must lose their text too, or a business number nobody sees
// would stay with the item. Amounts go back to "0".
TEST_F(IncomePageTest, AFormatChangeStartsTheItemAfresh) {
    Choose("5", 2);
    Type(page->cedtIncom_BAN, "04595257");
    page->cedtIncom_RVNU_AMT->SetText("10000");
    // The scratch record serves several kinds: REPAIR is a rental cost here and the house value in
    // a house sale. Amounts left in it would therefore count as something else in the next item.
    SetSingle(module->mpRentDeductTemp, {{"REPAIR", "300"}, {"TOTAL", "300"}});
    Pick(page->cjdbIncom_INCM_CODE1, "10"); // no BAN editor
    EXPECT_TRUE(page->cedtIncom_BAN->isHidden());
    EXPECT_TRUE(page->cedtIncom_BAN->Text().empty());
    for (TJDBEdit* amount : {page->cedtIncom_RVNU_AMT, page->cedtIncom_COST, page->cedtIncom_INCM_AMT,
                             page->cedtIncom_WH_TAX})
        EXPECT_EQ(amount->Text(), "0") << amount->objectName().toStdString();
    module->mpRentDeductTemp.First();
    for (const char* field : {"REPAIR", "TOTAL"})
        EXPECT_TRUE(StrToAmount(TrimSpaces(module->mpRentDeductTemp.GetFieldAsString(field))).IsZero()) << field;
}

// Tries the limit from both sides: 30 % of 1000000 is 300000, so 300001 is refused and 300000 is
// stored. A refusal must add no record and leave the typed amount for the user to correct.
TEST_F(IncomePageTest, AppendChecksTheSalaryWithholding) {
    Choose("1", 1);
    ChoosePerson(0);
    EXPECT_FALSE(page->cjdbIncom_IDN->GetCode().empty());
    const std::string idn = page->cjdbIncom_IDN->GetCode();
    Type(page->cedtIncom_LOSN, "台灣銀行");
    Type(page->cedtIncom_BAN, "04595257");
    Type(page->cedtIncom_INCM_AMT, "1000000");
    Type(page->cedtIncom_WH_TAX, "300001");
    Click(page->cbtnIncom_Append);
    EXPECT_EQ(module->mpIncom.GetRecordCount(), 0);
    // back() on an empty vector is undefined, so the test stops here if no message came.
    ASSERT_FALSE(ui->messages.empty());
    EXPECT_EQ(ui->messages.back().text, "Error_Incom_WH_TAX7");
    EXPECT_EQ(page->cedtIncom_WH_TAX->Text(), "300001"); // as typed
    Type(page->cedtIncom_WH_TAX, "300000");
    ui->messageAnswers = {mrOk}; // above the usual 5 %: go on
    Click(page->cbtnIncom_Append);
    ASSERT_EQ(module->mpIncom.GetRecordCount(), 1);
    module->mpIncom.First();
    EXPECT_EQ(Trim(module->mpIncom.GetFieldAsString("IDN")), idn);
    // RANK is not typed anywhere: storing the item takes it from the person with this id.
    EXPECT_EQ(Trim(module->mpIncom.GetFieldAsString("RANK")), GetPersonRank(*module, idn));
    // The grid names kind, format and person.
    EXPECT_EQ(page->jdbgIncom->CellText(0, 0), "薪資所得");
    EXPECT_EQ(page->jdbgIncom->CellText(0, 1), "薪資所得（扣繳憑單）");
    EXPECT_EQ(page->jdbgIncom->CellText(0, 2), page->TntIncom_IDN->itemText(0));
}

// A rental of the same place is already stored, so the deposit item may not deduct its cost a
// second time. While typing, the cost still shows 8600, 43 % of 20000; only on storing does it
// become 0 and the income the full 20000.
TEST_F(IncomePageTest, DepositAtAListedRentalGetsNoCost) {
    AppendRecord(module->mpIncom, {{"INCM_CODE0", "5"}, {"INCM_CODE1", "2"}, {"IDN", "B223456780"},
                                   {"LOSN", "中山路１號"}, {"RVNU_AMT", "10000"}, {"INCM_AMT", "10000"}});
    // The record was added behind the page's back, so the panel and the page are brought up to
    // date before the new item is entered.
    form->mpnlIncom->ResetData();
    page->Complete();
    Choose("5", 6);
    ChoosePerson(0);
    Type(page->cedtIncom_LOSN, "中山路１號");
    page->cedtIncom_RVNU_AMT->SetText("20000");
    EXPECT_EQ(page->cedtIncom_COST->Text(), "8600");
    ui->messages.clear();
    Click(page->cbtnIncom_Append);
    EXPECT_EQ(module->mpIncom.GetRecordCount(), 2);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Hint_Incom_WH"});
    // Both codes are needed to find the new item, since the stored rental has kind 5 too.
    ASSERT_TRUE(module->mpIncom.Locate({"INCM_CODE0", "INCM_CODE1"}, {"5", "6"}, true));
    EXPECT_TRUE(StrToAmount(TrimSpaces(module->mpIncom.GetFieldAsString("COST"))).IsZero());
    EXPECT_EQ(StrToAmount(TrimSpaces(module->mpIncom.GetFieldAsString("INCM_AMT"))), Currency::FromUnits(20000));
}

// The text in the module parts its lines with a carriage return alone; the memo must show them as
// separate lines.
TEST_F(IncomePageTest, RoyaltyExplanationOpensTheInformationWindow) {
    module->RoyaltyCalcText = "稿費扣抵說明第一行\r第二行";
    Choose("8", 1);
    ASSERT_FALSE(page->btnIncmCostItems->isHidden());
    EXPECT_EQ(page->btnIncmCostItems->text(), "稿費扣抵明細");
    QString shown;
    // The callback reads the memo while the dialog is open, as it is gone once the click returns.
    // If there is no memo, the text stays empty and the last check fails.
    DialogAnswerer answer("btnOk", [&](QWidget& dialog) {
        if (auto* memo = dialog.findChild<QPlainTextEdit*>())
            shown = memo->toPlainText();
    });
    Click(page->btnIncmCostItems);
    EXPECT_EQ(answer.Shown().title, "稿費扣抵明細");
    EXPECT_EQ(shown, "稿費扣抵說明第一行\n第二行");
}

// Locate moves the record cursor and ResetData then shows that record, so each part of this test
// uses the two in this order. The page must arrange itself for the stored kind and format without
// a choice by the user.
TEST_F(IncomePageTest, ShowingAStoredItemArrangesThePage) {
    AppendRecord(module->mpIncom, {{"INCM_CODE0", "5"}, {"INCM_CODE1", "2"}, {"IDN", "B223456780"},
                                   {"LOSN", "中山路１號"}, {"RVNU_AMT", "10000"}, {"INCM_AMT", "10000"}});
    AppendRecord(module->mpIncom, {{"INCM_CODE0", "E"}, {"INCM_CODE1", "6"}, {"IDN", "A123456789"},
                                   {"REPAIR", "1"}, {"LANO_TAX", "3"}, {"COL12", "40"}});
    ASSERT_TRUE(module->mpIncom.Locate({"INCM_CODE0"}, {"5"}, true));
    form->mpnlIncom->ResetData();
    EXPECT_EQ(page->cjdbIncom_INCM_CODE1->GetCodeName(), "房屋租賃所得（列舉必要損耗及費用）");
    EXPECT_FALSE(page->cedtIncom_COST->isHidden());
    EXPECT_EQ(page->labIncom_LOSN->text(), "出租房屋稅籍編號與坐落");
    // The names in TntIncom_IDN stand in the same order as the ids of the code combo, so an index
    // in one is valid in the other. indexOf gives -1 for an id that is not listed.
    const int spouse = page->cjdbIncom_IDN->CodeIDList().indexOf("B223456780");
    ASSERT_GE(spouse, 0);
    EXPECT_EQ(page->TntIncom_IDN->currentIndex(), spouse);
    EXPECT_EQ(page->TntIncom_IDN->currentText(), "林美麗");
    EXPECT_EQ(page->jdbgIncom->CellText(module->mpIncom.GetRecNo(), 2), "林美麗");

    // A practice item keeps its mark when shown; a new one starts without it.
    AppendRecord(module->mpIncom, {{"INCM_CODE0", "7"}, {"INCM_CODE1", "1"}, {"IDN", "A123456789"},
                                   {"ACC_CASE_MK", "Y"}});
    ASSERT_TRUE(module->mpIncom.Locate({"INCM_CODE0"}, {"7"}, true));
    form->mpnlIncom->ResetData();
    EXPECT_FALSE(page->JDBChkAccMK->isHidden());
    EXPECT_TRUE(page->JDBChkAccMK->isChecked());
    // Leaving the format and coming back counts as a new item, unlike showing the record above,
    // and must clear the mark.
    Pick(page->cjdbIncom_INCM_CODE1, "2");
    Pick(page->cjdbIncom_INCM_CODE1, "1");
    EXPECT_FALSE(page->JDBChkAccMK->isChecked());
    ui->messages.clear();

    ASSERT_TRUE(module->mpIncom.Locate({"INCM_CODE0"}, {"E"}, true));
    form->mpnlIncom->ResetData();
    EXPECT_FALSE(page->plHouseLandDivid->isHidden());
    // The stored house and land values go with undivided prices, and the 40 in COL12 with a share
    // in part. The radio buttons must follow the record, not their usual start.
    EXPECT_TRUE(page->rbNo->isChecked());
    EXPECT_TRUE(page->btnHouseLandValue->isEnabled());
    EXPECT_TRUE(page->rbCheckHouldPart->isChecked());
    EXPECT_FALSE(page->cedDividPart->isReadOnly());
    // Setting the buttons from a record must ask and report nothing, while a user's click on them
    // can open a dialog or bring a hint.
    EXPECT_TRUE(ui->messages.empty());
}

// Entering the page leaves the editors empty: then no row is marked either,
// and a click on the current record's row shows it, so that "修改" works.
// A grid without records marks no row.
TEST_F(IncomePageTest, EnteringThePageMarksNoRowUntilARowIsClicked) {
    EXPECT_FALSE(page->jdbgIncom->RowMarked()) << "no records";
    Screenshot("entered_without_items");
    AppendRecord(module->mpIncom, {{"INCM_CODE0", "5"},
                                   {"INCM_CODE1", "2"},
                                   {"IDN", "B223456780"},
                                   {"LOSN", "中山路１號"},
                                   {"RVNU_AMT", "10000"},
                                   {"INCM_AMT", "10000"}});
    // The table has a current record from here on, so an empty page below shows that the mark
    // depends on what the editors show and not on the cursor.
    module->mpIncom.First();
    form->ShowPageSilently(pgPage2);
    page->Enter();
    page->Focus(false);
    page->Complete();
    EXPECT_EQ(page->cedtIncom_LOSN->Text(), "");
    EXPECT_FALSE(page->jdbgIncom->RowMarked()) << "the editors show no record";
    Screenshot("entered_with_an_item");

    QTableView* grid = page->jdbgIncom;
    // visualRect gives viewport coordinates, so the click goes to the viewport and not to the grid
    // itself. Row 0 is already the current record: the page cannot rely on a change of row to show
    // it.
    Click(grid->viewport(), grid->visualRect(grid->model()->index(0, 3)).center());
    EXPECT_TRUE(page->jdbgIncom->RowMarked());
    EXPECT_EQ(Cp950ToUtf8(page->cedtIncom_LOSN->Text()), "中山路１號");
    EXPECT_EQ(page->TntIncom_IDN->currentText(), "林美麗");
    Screenshot("row_clicked");
}

// Eight children, payer and spouse make ten persons with one item each. The eleventh item brings
// the warning but is stored all the same.
TEST_F(IncomePageTest, TenPersonsWithIncomeAreWarnedAndTheItemIsStored) {
    module->ClearAllRecords();
    std::vector<Person> children;
    // Counting from 10 keeps each id at ten characters and all of them different: 10 to 17 for the
    // eight children.
    for (int i = 0; i < 8; ++i)
        children.push_back({"3", "子女" + std::to_string(i), "A1000000" + std::to_string(10 + i), "095"});
    const Person payer{"A", "王大明", "A123456789", "060"};
    const Person spouse{"B", "林美麗", "B223456780", "062"};
    EnterHousehold(*module, payer, &spouse, children);
    for (const std::string idn : {"A123456789", "B223456780"})
        AppendRecord(module->mpIncom, {{"INCM_CODE0", "2"}, {"INCM_CODE1", "1"}, {"IDN", idn}, {"INCM_AMT", "10"}});
    for (const Person& child : children)
        AppendRecord(module->mpIncom,
                     {{"INCM_CODE0", "2"}, {"INCM_CODE1", "1"}, {"IDN", child.idn}, {"INCM_AMT", "10"}});
    form->mpnlIncom->ResetData();
    // The household was replaced after the page had been set up, so its person lists are filled
    // again before a person is chosen from them.
    page->FillPersonLists();
    page->Complete();
    Choose("1", 2);
    ChoosePerson(0);
    Type(page->cedtIncom_LOSN, "台灣銀行");
    Type(page->cedtIncom_INCM_AMT, "1000");
    ui->messages.clear();
    Click(page->cbtnIncom_Append);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Warning_Incom_TooManyIncomItem"});
    EXPECT_EQ(module->mpIncom.GetRecordCount(), 11);
}

TEST_F(IncomePageTest, ExplanationButtonsOfHouseSales) {
    Choose("9", 54);
    ASSERT_FALSE(page->btnNotProofCost->isHidden());
    DialogAnswerer answer("btnOk");
    Click(page->btnNotProofCost);
    EXPECT_EQ(answer.Shown().title, "說明");
}

// Collects the expected names in the order the focus reaches them and compares the whole sequence.
// Other widgets between them are left out and do not make the test fail.
TEST_F(IncomePageTest, TabOrderOfTheEditors) {
    Choose("5", 2);
    std::vector<std::string> chain;
    const std::vector<std::string> mine = {"cjdbIncom_INCM_CODE0", "cjdbIncom_INCM_CODE1", "TntIncom_IDN",
                                           "cedtIncom_LOSN",       "cedtIncom_BAN",        "cedtIncom_RVNU_AMT",
                                           "cedtIncom_COST",       "cedtIncom_INCM_AMT",   "cedtIncom_WH_TAX",
                                           "btnIncmCostItems",     "cbtnIncom_Append"};
    // As FocusChain walks it; a code combo takes the focus in its parts.
    for (QWidget* w = form->nextInFocusChain(); w != form.get(); w = w->nextInFocusChain()) {
        // isVisibleTo asks whether the widget would show if the form did, so editors hidden for
        // this format drop out whether or not the form is on the screen.
        if (!form->isAncestorOf(w) || (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || !w->isVisibleTo(form.get()))
            continue;
        QWidget* owner = qobject_cast<TJDBCodeComboBox*>(w->parentWidget()) ? w->parentWidget() : w;
        const std::string name = owner->objectName().toStdString();
        // A code combo has several parts that take the focus, and all lead to the same owner; only
        // the first one counts.
        if (std::find(mine.begin(), mine.end(), name) != mine.end() &&
            std::find(chain.begin(), chain.end(), name) == chain.end())
            chain.push_back(name);
    }
    EXPECT_EQ(chain, mine);
}

// ShowLayout and ReadLayout must be each other's reverse. The cost lock is set by hand to a value
// that differs from the revenue lock, so that mixing up the two would be noticed.
TEST_F(IncomePageTest, LayoutRoundTrip) {
    TIncomLayout layout;
    ApplyIncomCaptionTable('5', 2, layout);
    layout.costReadOnly = true;
    page->ShowLayout(layout);
    const TIncomLayout read = page->ReadLayout();
    for (int i = 0; i < IncomEditorCount; ++i) {
        EXPECT_EQ(read.editors[static_cast<size_t>(i)].shown, layout.editors[static_cast<size_t>(i)].shown);
        EXPECT_EQ(read.editors[static_cast<size_t>(i)].caption, layout.editors[static_cast<size_t>(i)].caption);
    }
    EXPECT_EQ(read.incomeReadOnly, layout.incomeReadOnly);
    EXPECT_TRUE(read.costReadOnly);
    EXPECT_FALSE(read.revenueReadOnly);
    // The editors as the checks read them.
    Type(page->cedtIncom_RVNU_AMT, "1234");
    const TIncomCheckValues values = page->ReadCheckValues();
    EXPECT_EQ(values.revenue, "1234");
    EXPECT_EQ(values.editors[ieLOSN].caption, "出租房屋稅籍編號與坐落");
    EXPECT_FALSE(values.whTaxFocused);
    Type(page->cedtIncom_WH_TAX, "10");
    // The flag follows the focus, which typing moves from the revenue to the tax editor. The page
    // check lets a dividend's tax pass while it is set.
    EXPECT_TRUE(page->ReadCheckValues().whTaxFocused);
}

} // namespace
