// The record actions of the income page: the numbering of the items, the
// detail fields kept in the scratch record, the questions before an action,
// the dispensing-service item of a drug-cost item and the repurchase record
// of a house sale, driven through the real main window.
#include "mainwindow/pages/income/ZVRMainIncomeRules.h"

#include "helpers/ZVRLib.h"
#include "mainwindow/ZVRRebuyHouseRules.h"
#include "mainwindow/pages/income/ZVRDrugCostIncome.h"
#include "mainwindow/pages/income/ZVRRebuyHouse.h"
#include "mainwindow/pages/income/tests/IncomeFixture.h"
#include "mainwindow/tests/RebuyDialogAnswer.h"
#include "recordmodel/widgets/DateEdit.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBBitBtn.h"
#include "recordmodel/widgets/JDBCheckBox.h"
#include "recordmodel/widgets/JDBGrid.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/JDBWarn.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ReturnFormats.h"

#include <gtest/gtest.h>

namespace {

// The service number is a 9 followed by the last three digits, padded with zeros: 5 becomes 005
// and then 9005, while 1234 keeps 234 and becomes 9234. Surrounding spaces and leading zeros make
// no difference. Numbers a thousand apart therefore share a service number, which
// DrugItemsNeverShareAServiceNumber deals with.
TEST(IncomeActionRules, ServiceNumbersAndHouseSales) {
    const std::pair<const char*, const char*> numbers[] = {
        {"12", "9012"}, {"1234", "9234"}, {"5", "9005"}, {"0012", "9012"}, {" 345 ", "9345"}};
    for (auto [seqno, service] : numbers)
        EXPECT_EQ(IncomServiceSeqno(seqno), service) << seqno;
    // Neighbouring formats mark the borders: 89 counts as a house sale and 90 does not, E6 does
    // and E5 does not. The kind matters as well as the format.
    const std::tuple<char, int, bool> codes[] = {{'9', 1, true},  {'9', 24, true}, {'9', 46, false},
                                                 {'9', 89, true}, {'9', 90, false}, {'E', 6, true},
                                                 {'E', 5, false}, {'7', 72, false}};
    for (auto [kind, format, sale] : codes)
        EXPECT_EQ(IsHouseSaleCode(kind, format), sale) << kind << format;
}

// The store must fail with an exception and also drop the record it had begun. The Append and Post
// that follow would bring the count to 2 if a half-filled record were still waiting to be posted.
TEST(IncomeActionRules, ARecordThatFailsMidwayIsNotKept) {
    // A set with ImcomSeqno but none of the repurchase fields.
    TMemoryParsing other(kBasicImcomFormat);
    other.Open();
    // The values are positional, in the order ReadFields fills them: repurchase date, price and
    // location, then sale price, address, location and date, and the item number last.
    const std::string data = EncodeRebuyData({"1050315", "5000000", "B", "4000000", "A", "L", "1050101", "21"});
    EXPECT_THROW(StoreRehouseRecord(other, data, "21"), std::exception);
    EXPECT_EQ(other.GetRecordCount(), 0);
    // Nothing of it is stored later either.
    other.Append();
    other.Post();
    EXPECT_EQ(other.GetRecordCount(), 1);
}

// Number 0 or a blank means a repurchase record without an income item. A lookup for such a number
// must fail even though a record with ImcomSeqno 0 is present; otherwise deleting a sale without a
// number would remove a record that was entered separately.
TEST(IncomeActionRules, RecordsOfTheRepurchasePageBelongToNoSale) {
    TMemoryParsing rehouse(kRehouseFormat);
    rehouse.Open();
    AppendRecord(rehouse, {{"SALE_YR", "1040101"}, {"ImcomSeqno", "0"}});
    AppendRecord(rehouse, {{"SALE_YR", "1050101"}, {"ImcomSeqno", "21"}});
    for (const char* none : {"", " ", "0", "0000"}) {
        EXPECT_FALSE(LocateRehouseRecord(rehouse, none)) << "[" << none << "]";
        EXPECT_FALSE(DeleteRehouseRecord(rehouse, none)) << "[" << none << "]";
    }
    ASSERT_TRUE(LocateRehouseRecord(rehouse, "21"));
    EXPECT_EQ(TrimmedField(rehouse, "SALE_YR"), "1050101");
    EXPECT_TRUE(DeleteRehouseRecord(rehouse, "21"));
    // Deleting number 21 leaves the record with number 0 as the only one.
    EXPECT_EQ(rehouse.GetRecordCount(), 1);
}

// The item to unmark is the current one when its number fits, and otherwise the one found by
// number. This matters for number 0, which two items share here.
TEST(IncomeActionRules, AWithdrawnRepurchaseClearsTheMarkOfThatItemOnly) {
    TMemoryParsing incom(kIncomFormat), rehouse(kRehouseFormat);
    incom.Open();
    rehouse.Open();
    // Items read from another program's file may share number 0.
    for (const char* seqno : {"0", "0", "21", "22"})
        AppendRecord(incom, {{"INCM_CODE0", "9"}, {"INCM_CODE1", "1"}, {"Seqno", seqno}, {"RebuyChk", "1"}});
    AppendRecord(rehouse, {{"SALE_YR", "1050101"}, {"ImcomSeqno", "0"}});
    AppendRecord(rehouse, {{"SALE_YR", "1050201"}, {"ImcomSeqno", "21"}});
    AppendRecord(rehouse, {{"SALE_YR", "1050301"}, {"ImcomSeqno", "22"}});
    // Walks the whole set and so leaves the cursor on the last item. That is why each withdrawal
    // below is preceded by its own MoveTo.
    auto marks = [&] {
        std::string result;
        for (int n = 0; n < incom.GetRecordCount(); ++n) {
            incom.MoveTo(n);
            result += TrimmedField(incom, "Seqno") + "=" + TrimmedField(incom, "RebuyChk") + " ";
        }
        return result;
    };
    // Picks the second of the two items numbered 0. Its mark alone goes to 0, and the first one
    // keeps its 1, which a plain search by number could not ensure.
    incom.MoveTo(1);
    WithdrawSaleRepurchase(incom, rehouse, "0");
    EXPECT_EQ(marks(), "0=1 0=0 21=1 22=1 ") << "the current item of number 0";
    EXPECT_EQ(rehouse.GetRecordCount(), 3) << "a record of the repurchase page belongs to no sale";
    // The current item is now number 22 while 21 is withdrawn, so the code has to look for the
    // item and must leave the mark of 22 as it is.
    incom.MoveTo(3);
    WithdrawSaleRepurchase(incom, rehouse, "21");
    EXPECT_EQ(marks(), "0=1 0=0 21=0 22=1 ") << "another item is found by its number";
    ASSERT_EQ(rehouse.GetRecordCount(), 2);
    EXPECT_FALSE(LocateRehouseRecord(rehouse, "21"));
    EXPECT_TRUE(LocateRehouseRecord(rehouse, "22"));
}

class IncomeActionsTest : public IncomeFixture {
protected:
    // These values are globals shared by the tests in the process, so they are reset before and
    // after each test. The code row gives format 73 a cost rate of 20, from which the service
    // item's cost is worked out below.
    IncomeActionsTest() {
        DrugServiceIncome = 0;
        RebuyData.clear();
        LastIncomSeqno = 0;
        SetCodeRow("7", "73", "COST", "20");
    }
    ~IncomeActionsTest() override {
        DrugServiceIncome = 0;
        RebuyData.clear();
        LastIncomSeqno = 0;
    }

    TMemoryParsing& Incom() { return module->mpIncom; }
    // The item of that kind, format and number becomes current.
    bool Item(const char* kind, const char* format, const std::string& seqno) {
        // A successful search also makes the item current, so the Field(Incom(), ...) calls after
        // it read that item. Tests depend on this order.
        return LocateIncomItem(Incom(), kind, format, seqno);
    }
    // The sets hold CP950 text and the literals in this file are compared as UTF-8, so each value
    // is converted before a comparison.
    std::string Field(TMemoryParsing& set, const char* field) { return Cp950ToUtf8(TrimmedField(set, field)); }
    // Shows the item of that number in the page.
    void Show(const std::string& seqno) {
        // A failed ASSERT leaves only this helper, not the calling test. The search must come
        // first, because ResetData fills the page from the current item.
        ASSERT_TRUE(Incom().Locate({"Seqno"}, {seqno}, true)) << seqno;
        form->mpnlIncom->ResetData();
    }

    // A pharmacy item of the taxpayer, its amounts from the drug-cost dialog.
    void EnterDrugItem(bool split = true) {
        Choose("7", 72);
        ChoosePerson(0);
        Type(page->cedtIncom_LOSN, "大明藥局");
        Type(page->cedtIncom_BAN, "04595257");
        if (split) {
            // The answerer has to exist before the button is clicked: the click opens a modal
            // dialog and does not return until that dialog is closed.
            DialogAnswerer answer({}, [&](QWidget& dialog) {
                auto& d = dynamic_cast<TfrmDrugCostIncome&>(dialog);
                for (auto [edit, text] : {std::pair{d.edtTotal, "900"}, std::pair{d.edtDrugCost, "600"},
                                          std::pair{d.edtCopayment, "100"}, std::pair{d.edtServiceFee, "500"}}) {
                    edit->setFocus(Qt::OtherFocusReason);
                    edit->selectAll();
                    TypeText(edit, QString::fromLatin1(text));
                }
                Click(d.btnOk);
            });
            Click(page->btnIncmDeposit);
            ASSERT_TRUE(answer.Answered());
            // The main window is made active again after the modal dialog, since later typing goes
            // to its editors.
            form->activateWindow();
            QApplication::setActiveWindow(form.get());
            // The four amounts entered above come to a service income of 450, the figure that the
            // checks on the service item start from.
            ASSERT_EQ(DrugServiceIncome, 450);
        }
    }
    // A house sale of the taxpayer.
    void EnterSale() {
        Choose("9", 1);
        ChoosePerson(0);
        Type(page->cedtIncom_LOSN, "臺北市中正區忠孝東路１號");
        Type(page->cedtIncom_RVNU_AMT, "3000000");
        Type(page->cedtIncom_INCM_AMT, "600000");
    }
    // The repurchase dialog, filled and confirmed.
    static void FillRebuy(TfrmRebuyHouse& d, const char* rebuyPrice) {
        // The editors may already hold a decoded repurchase when the dialog opens, so each is
        // emptied before typing; otherwise the new text would join the old. Clicking btnOk is left
        // to the caller.
        auto retype = [](TJDBEdit* edit, const QString& text) {
            edit->SetText({});
            TypeText(edit, text);
        };
        d.jdbdRehouse_SALE_YR->SetDateText("1050101");
        retype(d.cedtRehouse_SALE_PRICE, QStringLiteral("4000000"));
        retype(d.cedtRehouse_SALE_LOS, QStringLiteral("臺北市中正區忠孝段一小段１號"));
        retype(d.cedtRehouse_SALE_ADDR, QStringLiteral("臺北市中正區忠孝東路１號"));
        d.jdbdRehouse_REBUY_YR->SetDateText("1050315");
        retype(d.cedtRehouse_REBUY_PRICE, QString::fromLatin1(rebuyPrice));
        retype(d.cedtRehouse_REBUY_LOSN, QStringLiteral("新北市板橋區文化段二小段２號"));
    }
    // A house sale appended with its repurchase entered; its number, or
    // empty when the append failed.
    std::string AppendSaleWithRepurchase() {
        EnterSale();
        // The repurchase is entered before the append, because the append is what stores it under
        // the number the sale receives.
        InRebuyDialog([&] { page->jdbcRebuy->click(); },
                      [&](TfrmRebuyHouse& d) {
                          FillRebuy(d, "5000000");
                          Click(d.btnOk);
                      });
        if (!form->mpnlIncom->AppendRecord()) {
            ADD_FAILURE() << (Messages().empty() ? "" : Messages().back());
            return {};
        }
        return std::to_string(LastIncomSeqno);
    }
    // `work` runs in the repurchase dialog that `open` brings up.
    void InRebuyDialog(const std::function<void()>& open, const std::function<void(TfrmRebuyHouse&)>& work) {
        AnswerRebuyDialog(open, work);
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
    }
};

TEST_F(IncomeActionsTest, AppendedItemsAreNumberedAfterTheLastAndShownAgain) {
    // These items are put straight into the set, so LastIncomSeqno does not follow them. With a
    // last number of 5 and a highest stored number of 7, the next must be 8 and not 6.
    AppendRecord(Incom(), {{"INCM_CODE0", "1"}, {"INCM_CODE1", "1"}, {"IDN", "B223456780"}, {"Seqno", "6"},
                           {"INCM_AMT", "100"}});
    AppendRecord(Incom(), {{"INCM_CODE0", "1"}, {"INCM_CODE1", "1"}, {"IDN", "B223456780"}, {"Seqno", "7"},
                           {"INCM_AMT", "200"}});
    EXPECT_EQ(NextIncomSeqno(Incom(), 5, false), 8);
    LastIncomSeqno = 5;
    form->mpnlIncom->ClearRecord();
    Choose("1", 1);
    ChoosePerson(0);
    Type(page->cedtIncom_LOSN, "台灣銀行");
    Type(page->cedtIncom_BAN, "04595257");
    Type(page->cedtIncom_INCM_AMT, "500000");
    Type(page->cedtIncom_WH_TAX, "25000");
    Click(page->cbtnIncom_Append);
    ASSERT_EQ(Incom().GetRecordCount(), 3);
    EXPECT_EQ(LastIncomSeqno, 8);
    EXPECT_EQ(page->EditIncomSeqno, "8");
    // The page shows the new item and its grid row.
    EXPECT_EQ(TrimmedField(Incom(), "Seqno"), "8");
    EXPECT_EQ(page->cjdbIncom_INCM_Seqno->Text(), "8");
    EXPECT_EQ(TextOf(page->cedtIncom_INCM_AMT), "500000");
    // The grid's row and the set's current record must agree, or a later update or delete could
    // seem to concern another item than the one highlighted.
    EXPECT_EQ(page->jdbgIncom->currentIndex().row(), Incom().GetRecNo());
    for (TJDBBitBtn* action : {page->cbtnIncom_Append, page->cbtnIncom_Update, page->cbtnIncom_Delete})
        EXPECT_TRUE(action->Enabled()) << action->objectName().toStdString();
    // The totals were worked out again.
    EXPECT_EQ(module->mpCalcAll.GetRecordCount(), 1);
}

TEST_F(IncomeActionsTest, DetailFieldsTravelBetweenTheItemAndTheScratchRecord) {
    // The figures fit together: DEPR 1000 and OTHER 1201 make the COST of 2201, and 100000 less
    // 2201 leaves an income of 97799. The scratch record's TOTAL is expected to show the same
    // 2201.
    AppendRecord(Incom(), {{"INCM_CODE0", "5"}, {"INCM_CODE1", "2"}, {"IDN", "A123456789"}, {"Seqno", "3"},
                           {"LOSN", "中山路１號"}, {"RVNU_AMT", "100000"}, {"COST", "2201"}, {"INCM_AMT", "97799"},
                           {"DEPR", "1000"}, {"OTHER", "1201"}, {"COL8", "8"}});
    LastIncomSeqno = 3;
    Show("3");
    TMemoryParsing& temp = module->mpRentDeductTemp;
    ASSERT_EQ(temp.GetRecordCount(), 1);
    temp.First();
    EXPECT_EQ(Field(temp, "DEPR"), "1000");
    EXPECT_EQ(Field(temp, "OTHER"), "1201");
    EXPECT_EQ(Field(temp, "COL8"), "8");
    EXPECT_EQ(Field(temp, "TOTAL"), "2201");
    // What a cost dialog writes into the scratch record goes into the item.
    temp.Edit();
    // REPAIR must reach the item on update, whereas the false TOTAL of 99999 must not: COST is
    // taken from the page's editor and stays 2201.
    temp.SetFieldAsString("REPAIR", "500");
    temp.SetFieldAsString("TOTAL", "99999");
    temp.Post();
    ASSERT_TRUE(form->mpnlIncom->UpdateRecord()) << (Messages().empty() ? "" : Messages().back());
    ASSERT_TRUE(Item("5", "2", "3"));
    EXPECT_EQ(Field(Incom(), "REPAIR"), "500");
    EXPECT_EQ(Field(Incom(), "DEPR"), "1000");
    EXPECT_EQ(Field(Incom(), "COST"), "2201") << "the cost comes from its editor";
    // A cleared screen has no scratch record.
    form->mpnlIncom->ClearRecord();
    EXPECT_EQ(temp.GetRecordCount(), 0);
    EXPECT_EQ(page->cjdbIncom_INCM_Seqno->Text(), "");
    // Update there is refused: a new item is appended.
    ui->messages.clear();
    Choose("1", 1);
    ChoosePerson(0);
    Type(page->cedtIncom_LOSN, "台灣銀行");
    Type(page->cedtIncom_BAN, "04595257");
    Type(page->cedtIncom_INCM_AMT, "1000");
    Click(page->cbtnIncom_Update);
    EXPECT_EQ(Messages(), std::vector<std::string>{"資料修改錯誤，若要新增資料，新按〔新增〕鈕"});
    EXPECT_EQ(Incom().GetRecordCount(), 1);
    ASSERT_TRUE(Item("5", "2", "3"));
    // The refused update must not touch the stored item either: its income is still 97799, not the
    // 1000 just typed.
    EXPECT_EQ(Field(Incom(), "INCM_AMT"), "97799");
}

TEST_F(IncomeActionsTest, DrugItemWithoutItsSplitIsNotAppended) {
    // Without the dialog DrugServiceIncome stays 0, and that is what the append refuses. The typed
    // amount is emptied, and no number is used up.
    EnterDrugItem(false);
    Type(page->cedtIncom_RVNU_AMT, "450");
    ui->messages.clear();
    Click(page->cbtnIncom_Append);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Hint_Incom_DrugService1"});
    EXPECT_EQ(TextOf(page->cedtIncom_RVNU_AMT), "");
    EXPECT_EQ(Incom().GetRecordCount(), 0);
    EXPECT_EQ(LastIncomSeqno, 0);
}

TEST_F(IncomeActionsTest, DrugItemBringsItsServiceItemAlongThroughUpdateAndDelete) {
    // The second round starts from 1233 so that a number longer than three digits is cut for its
    // service item: 1234 gives 9234, next to the 9012 of the first round.
    for (auto [last, seqno, service] : {std::tuple{11, "12", "9012"}, std::tuple{1233, "1234", "9234"}}) {
        SCOPED_TRACE(seqno);
        LastIncomSeqno = last;
        form->mpnlIncom->ClearRecord();
        EnterDrugItem();
        ui->messages.clear();
        // Declining the question stores nothing. The next click still gives the same number, so
        // the declined attempt has not used one up.
        ui->messageAnswers = {mrCancel};
        Click(page->cbtnIncom_Append);
        EXPECT_EQ(Messages(), std::vector<std::string>{"Hint_Incom_DrugService2"});
        EXPECT_FALSE(Item("7", "72", seqno)) << "declined";
        ui->messageAnswers = {mrOk};
        Click(page->cbtnIncom_Append);
        EXPECT_EQ(page->cjdbIncom_INCM_Seqno->Text(), seqno) << "the drug item is shown again";
        if (last > 1000)
            Screenshot("drug_item_with_service_item");
        ASSERT_TRUE(Item("7", "72", seqno));
        // From here the service item is current, so the fields below are its own. Of the 450, a
        // rate of 20 gives a cost of 90 and leaves an income of 360; person, name and BAN are
        // copied from the drug item.
        ASSERT_TRUE(Item("7", "73", service));
        EXPECT_EQ(Field(Incom(), "IDN"), "A123456789");
        EXPECT_EQ(Field(Incom(), "LOSN"), "大明藥局");
        EXPECT_EQ(Field(Incom(), "BAN"), "04595257");
        EXPECT_EQ(Field(Incom(), "RVNU_AMT"), "450");
        EXPECT_EQ(Field(Incom(), "COST"), "90");
        EXPECT_EQ(Field(Incom(), "INCM_AMT"), "360");
        EXPECT_EQ(Field(Incom(), "WH_TAX"), "0");
        EXPECT_EQ(Field(Incom(), "DocCost"), "20");
        // The amount is used up by the append. If it stayed, the next update would take it for a
        // new split and ask to replace the service item.
        EXPECT_EQ(DrugServiceIncome, 0);
    }
    EXPECT_EQ(Incom().GetRecordCount(), 4);

    // An update without a new split keeps the service item.
    Show("12");
    Type(page->cedtIncom_LOSN, "大明藥局二店");
    ui->messages.clear();
    // DrugServiceIncome is 0 here, so nothing is asked and the service item keeps the old name
    // although the drug item's name has changed.
    ASSERT_TRUE(form->mpnlIncom->UpdateRecord());
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    ASSERT_TRUE(Item("7", "73", "9012"));
    EXPECT_EQ(Field(Incom(), "LOSN"), "大明藥局");
    // A new split replaces it, once asked.
    Show("12");
    // Setting the global stands in for a new split from the dialog. The update then writes the
    // service item afresh, with the amount 1000 and the new name, and the count stays at 4 because
    // the old one is replaced.
    DrugServiceIncome = 1000;
    ui->messageAnswers = {mrOk};
    ASSERT_TRUE(form->mpnlIncom->UpdateRecord());
    EXPECT_EQ(Messages().back(), "Hint_Incom_DrugService3");
    ASSERT_TRUE(Item("7", "73", "9012"));
    EXPECT_EQ(Field(Incom(), "RVNU_AMT"), "1000");
    EXPECT_EQ(Field(Incom(), "LOSN"), "大明藥局二店");
    EXPECT_EQ(Incom().GetRecordCount(), 4);

    // Declining the delete question asks nothing more and deletes nothing.
    Show("1234");
    ui->messages.clear();
    ui->messageAnswers = {mrCancel};
    Click(page->cbtnIncom_Delete);
    EXPECT_EQ(Messages(), std::vector<std::string>{"確定要刪除此筆所得總額為" + TextOf(page->cedtIncom_INCM_AMT) +
                                                    "元的資料嗎？"});
    EXPECT_EQ(Incom().GetRecordCount(), 4);
    // Deleted, it takes its own service item and no other.
    ui->messages.clear();
    // One answer is queued for each question, in the order they are asked: the deletion, the
    // service item, and the final confirmation.
    ui->messageAnswers = {mrOk, mrOk, mrOk};
    Click(page->cbtnIncom_Delete);
    // The size is asserted before the second and third messages are read, since indexing past the
    // end would be undefined.
    ASSERT_EQ(Messages().size(), 3u);
    EXPECT_EQ(Messages()[1], "Hint_Incom_DrugService4");
    EXPECT_EQ(Messages()[2], "Warning_Common_ConfirmDelete");
    EXPECT_FALSE(Item("7", "72", "1234"));
    EXPECT_FALSE(Item("7", "73", "9234"));
    // Only 1234 and its 9234 may go, which brings the set from 4 items to 2. The pair 12 and 9012
    // must survive.
    EXPECT_TRUE(Item("7", "73", "9012"));
    EXPECT_EQ(Incom().GetRecordCount(), 2);

    // An item changed to another format loses its service item.
    Show("12");
    // The item keeps number 12 but is no longer a drug item, so 9012 has nothing to belong to and
    // is removed. Of the last pair one item is left.
    Pick(page->cjdbIncom_INCM_CODE1, "1");
    ChoosePerson(0);
    Type(page->cedtIncom_LOSN, "大明診所");
    Type(page->cedtIncom_BAN, "04595257");
    Type(page->cedtIncom_RVNU_AMT, "1000");
    ui->messageAnswers = {mrOk, mrOk};
    ASSERT_TRUE(form->mpnlIncom->UpdateRecord()) << (Messages().empty() ? "" : Messages().back());
    EXPECT_TRUE(Item("7", "1", "12"));
    EXPECT_FALSE(Item("7", "73", "9012"));
    EXPECT_EQ(Incom().GetRecordCount(), 1);
}

TEST_F(IncomeActionsTest, DrugItemsNeverShareAServiceNumber) {
    // Number 12 already holds service number 9012. After 1011 the next number would be 1012, which
    // also maps to 9012, so a drug item has to skip to 1013; an ordinary item has no service item
    // and may take 1012.
    AppendRecord(Incom(), {{"INCM_CODE0", "7"}, {"INCM_CODE1", "72"}, {"IDN", "A123456789"}, {"Seqno", "12"}});
    AppendRecord(Incom(), {{"INCM_CODE0", "7"}, {"INCM_CODE1", "73"}, {"IDN", "A123456789"}, {"Seqno", "9012"}});
    EXPECT_EQ(NextIncomSeqno(Incom(), 1011, true), 1013);
    EXPECT_EQ(NextIncomSeqno(Incom(), 1011, false), 1012);
    LastIncomSeqno = 1011;
    form->mpnlIncom->ClearRecord();
    EnterDrugItem();
    ui->messageAnswers = {mrOk};
    Click(page->cbtnIncom_Append);
    EXPECT_TRUE(Item("7", "72", "1013"));
    EXPECT_TRUE(Item("7", "73", "9013"));
    ASSERT_TRUE(Item("7", "73", "9012"));
    // The seeded service item has no amount, so reading 0 shows that the append did not write the
    // new 450 into it.
    EXPECT_EQ(Field(Incom(), "RVNU_AMT"), "0") << "the other item's service item is untouched";
}

TEST_F(IncomeActionsTest, HouseSaleKeepsItsRepurchaseRecord) {
    LastIncomSeqno = 20;
    EnterSale();
    ASSERT_TRUE(page->jdbcRebuy->isVisible());
    ui->messages.clear();
    // Ticking the box opens the repurchase dialog, so the click is passed in and runs while the
    // answerer waits for that dialog.
    InRebuyDialog([&] { page->jdbcRebuy->click(); },
                  [&](TfrmRebuyHouse& d) {
                      FillRebuy(d, "5000000");
                      Click(d.btnOk);
                  });
    EXPECT_TRUE(page->jdbcRebuy->isChecked());
    EXPECT_TRUE(page->btnReHous->isVisible());
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "重購資料新增修改完成後，請務必按下所得資料頁之〔新增〕或〔修改〕鈕，完成新增修改動作"});
    // The encoded repurchase has a fixed length of 280 bytes, whatever is filled in. The length is
    // checked before the sale has a number.
    ASSERT_EQ(RebuyData.size(), 280u);
    Screenshot("sale_with_repurchase");
    ASSERT_TRUE(form->mpnlIncom->AppendRecord()) << (Messages().empty() ? "" : Messages().back());
    ASSERT_TRUE(Item("9", "1", "21"));
    EXPECT_EQ(Field(Incom(), "RebuyChk"), "1");
    TMemoryParsing& rehouse = module->mpRehouse;
    ASSERT_EQ(rehouse.GetRecordCount(), 1);
    rehouse.First();
    EXPECT_EQ(Field(rehouse, "ImcomSeqno"), "21");
    EXPECT_EQ(Field(rehouse, "SALE_YR"), "1050101");
    EXPECT_EQ(Field(rehouse, "REBUY_YR"), "1050315");
    EXPECT_EQ(Field(rehouse, "SALE_PRICE"), "4000000");
    EXPECT_EQ(Field(rehouse, "REBUY_PRICE"), "5000000");
    EXPECT_EQ(Field(rehouse, "SALE_LOS"), "臺北市中正區忠孝段一小段１號");
    EXPECT_EQ(Field(rehouse, "SALE_ADDR"), "臺北市中正區忠孝東路１號");
    EXPECT_EQ(Field(rehouse, "REBUY_LOSN"), "新北市板橋區文化段二小段２號");
    // The text was encoded before the sale had a number, so its number was blank. The append must
    // write 21 into the text as well as into the stored record, so that a later edit keeps the
    // link.
    EXPECT_EQ(RebuySeqno(RebuyData), "21");

    // Shown again after another item, the sale brings its repurchase text back.
    AppendRecord(Incom(), {{"INCM_CODE0", "1"}, {"INCM_CODE1", "1"}, {"IDN", "B223456780"}, {"Seqno", "3"}});
    // Showing an item that is no sale must clear RebuyData, or that item could be saved with the
    // sale's repurchase. Going back to 21 rebuilds the text from the stored record.
    Show("3");
    EXPECT_EQ(RebuyData, "");
    Show("21");
    ASSERT_EQ(RebuyData.size(), 280u);
    EXPECT_EQ(DecodeRebuyData(RebuyData).rebuyPrice, "5000000");
    EXPECT_EQ(RebuySeqno(RebuyData), "21");

    // The repurchase data changed: a dialog closed without its buttons keeps them.
    ui->messages.clear();
    // Closing without a button makes ShowRebuyHouseDialog return an empty text. The page must not
    // take this for new data, so the price stays 5000000.
    InRebuyDialog([&] { Click(page->btnReHous); }, [](TfrmRebuyHouse& d) { d.close(); });
    EXPECT_EQ(DecodeRebuyData(RebuyData).rebuyPrice, "5000000");
    InRebuyDialog([&] { Click(page->btnReHous); },
                  [](TfrmRebuyHouse& d) {
                      FillRebuy(d, "6000000");
                      Click(d.btnOk);
                  });
    EXPECT_EQ(Messages().back(), "重購資料修改完成後，請務必按下所得資料頁之〔修改〕鈕，完成修改動作");
    ASSERT_TRUE(form->mpnlIncom->UpdateRecord()) << (Messages().empty() ? "" : Messages().back());
    // The count of 1 shows that the changed repurchase replaces the record under number 21 and is
    // not added beside it.
    ASSERT_EQ(rehouse.GetRecordCount(), 1);
    rehouse.First();
    EXPECT_EQ(Field(rehouse, "REBUY_PRICE"), "6000000");
    EXPECT_EQ(Field(rehouse, "ImcomSeqno"), "21");

    // Unticked and updated, the sale loses its repurchase record.
    Show("21");
    // The box is ticked, so this click clears it and opens no dialog. The record goes only with
    // the update that follows.
    page->jdbcRebuy->click();
    EXPECT_FALSE(page->jdbcRebuy->isChecked());
    ASSERT_TRUE(form->mpnlIncom->UpdateRecord()) << (Messages().empty() ? "" : Messages().back());
    EXPECT_EQ(rehouse.GetRecordCount(), 0);
    EXPECT_EQ(RebuyData, "");
    ASSERT_TRUE(Item("9", "1", "21"));
    EXPECT_EQ(Field(Incom(), "RebuyChk"), "0");
}

// A change that takes the repurchase record from a sale takes its mark too:
// the credit is computed from the mark, and a saved file keeps only the
// record, so a mark left behind changed the tax at the next opening.
TEST_F(IncomeActionsTest, TheRepurchaseMarkGoesWithItsRecord) {
    // Read afresh at each call, because the totals are worked out again after an append or update.
    auto credit = [&] { return Field(module->mpCalcAll, "c3"); };
    struct Case {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"format changed",
         [&] {
             // Only the format: a loss on a property sale instead.
             Pick(page->cjdbIncom_INCM_CODE1, "9");
             Type(page->cedtIncom_LOSN, "臺北市中正區忠孝東路１號");
             Type(page->cedtIncom_INCM_AMT, "-100000");
         }},
        {"unticked", [&] { page->jdbcRebuy->click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sets are emptied so that the second case starts without the first one's item.
        // LastIncomSeqno is not reset, so the number differs between the cases and is taken from
        // the append.
        module->mpRehouse.ClearRecords();
        Incom().ClearRecords();
        form->mpnlIncom->ClearRecord();
        const std::string seqno = AppendSaleWithRepurchase();
        ASSERT_FALSE(seqno.empty());
        // Without this check the credit of 0 expected at the end would prove nothing, as it might
        // have been 0 from the start.
        ASSERT_NE(credit(), "0") << "the sale claims the credit";

        Show(seqno);
        c.change();
        ASSERT_TRUE(form->mpnlIncom->UpdateRecord())
            << (Messages().empty() ? "" : Messages().back()) << WarningWindow().text().toStdString();
        EXPECT_EQ(module->mpRehouse.GetRecordCount(), 0);
        // The search goes by number alone, because one of the cases has changed the item's format.
        ASSERT_TRUE(Incom().Locate({"Seqno"}, {seqno}, true));
        EXPECT_EQ(Field(Incom(), "RebuyChk"), "0");
        EXPECT_FALSE(page->jdbcRebuy->isChecked());

        // Back to a sale with another amount, the repurchase not entered again.
        Show(seqno);
        // Makes the item a house sale again; in the unticked case it already is one. Neither route
        // may bring back the mark, since no repurchase record exists any more and the credit must
        // stay 0.
        Pick(page->cjdbIncom_INCM_CODE1, "1");
        Type(page->cedtIncom_LOSN, "臺北市中正區忠孝東路１號");
        Type(page->cedtIncom_RVNU_AMT, "3000000");
        Type(page->cedtIncom_INCM_AMT, "600000");
        ASSERT_TRUE(form->mpnlIncom->UpdateRecord()) << (Messages().empty() ? "" : Messages().back());
        ASSERT_TRUE(Incom().Locate({"Seqno"}, {seqno}, true));
        EXPECT_EQ(Field(Incom(), "RebuyChk"), "0");
        EXPECT_EQ(credit(), "0") << "no credit without repurchase data";
        EXPECT_FALSE(page->jdbcRebuy->isChecked());
        Screenshot(std::string("sale_again_after_") + (c.name[0] == 'f' ? "format" : "untick"));
    }
}

TEST_F(IncomeActionsTest, DeletedOrChangedSaleTakesItsRepurchaseRecord) {
    // Two ways for a sale to end: the item is deleted, or it becomes another kind of income under
    // the same number. Both must remove the repurchase linked by that number.
    for (const bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "deleted" : "changed");
        module->mpRehouse.ClearRecords();
        form->mpnlIncom->ClearRecord();
        const std::string seqno = AppendSaleWithRepurchase();
        ASSERT_FALSE(seqno.empty());
        ASSERT_EQ(module->mpRehouse.GetRecordCount(), 1);
        // A repurchase record entered on its own page stays.
        AppendRecord(module->mpRehouse, {{"SALE_YR", "1040101"}, {"ImcomSeqno", "0"}});
        Show(seqno);
        ui->messages.clear();
        if (deleted) {
            // Answers for the deletion are queued beforehand, as its questions are asked while
            // DeleteRecord runs.
            ui->messageAnswers = {mrOk, mrOk};
            ASSERT_TRUE(form->mpnlIncom->DeleteRecord());
        } else {
            // Another kind: the kind change forgets the repurchase text.
            Choose("1", 1);
            ChoosePerson(0);
            Type(page->cedtIncom_LOSN, "台灣銀行");
            Type(page->cedtIncom_BAN, "04595257");
            Type(page->cedtIncom_INCM_AMT, "1000");
            // The text is already gone before the update, so the stored repurchase has to be found
            // through the item's number and not through RebuyData.
            EXPECT_EQ(RebuyData, "");
            ASSERT_TRUE(form->mpnlIncom->UpdateRecord()) << (Messages().empty() ? "" : Messages().back());
        }
        TMemoryParsing& rehouse = module->mpRehouse;
        // One record is left of two, and its number 0 shows that it is the separately entered one
        // and that the sale's own was removed.
        ASSERT_EQ(rehouse.GetRecordCount(), 1);
        rehouse.First();
        EXPECT_EQ(Field(rehouse, "ImcomSeqno"), "0");
        EXPECT_EQ(RebuyData, "");
    }
}

} // namespace
