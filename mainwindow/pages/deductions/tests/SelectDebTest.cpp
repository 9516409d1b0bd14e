// The loan picker: the byte columns of its lines, one tick at a time, and
// what "帶入" hands over.
#include "mainwindow/pages/deductions/ZVRSelectDeb.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/ZVRLib.h"
#include "mainwindow/pages/deductions/ZVRSelectDebRules.h"
#include "mainwindow/tests/PersonIds.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

class SelectDebTest : public ModuleFixture {
protected:
    // The three loans cover the cases the tests need: a borrower of the return with all fields
    // filled, a borrower outside the household, and one with a one-digit amount and few fields.
    // The tests rely on this order, as rows 0, 1 and 2.
    SelectDebTest() {
        CreateModule();
        module->ClearAllRecords();
        const Person payerPerson{"A", "王大明", payer, "060"};
        EnterHousehold(*module, payerPerson, nullptr, {});
        AppendRecord(module->mpDeb, {{"DEBTOR_IDN", payer},
                                     {"AMT", "1234567"},
                                     {"DEBT_BANK", "臺灣土地銀行股份有限公司"},
                                     {"HOLDER_IDN", payer},
                                     {"DATE", "1000101"},
                                     {"ADDRESS", "臺北市中正區重慶南路一段1號"}});
        AppendRecord(module->mpDeb, {{"DEBTOR_IDN", stranger}, {"AMT", "88000"}, {"DEBT_BANK", "台新銀行"},
                                     {"ADDRESS", "新北市板橋區中山路1號"}});
        AppendRecord(module->mpDeb, {{"DEBTOR_IDN", payer}, {"AMT", "5"}, {"DEBT_BANK", "郵局"}});
    }
    // Both IDs have initialisers of their own, which run before the constructor body, so the body
    // can already use them although they are declared below it.
    const std::string payer = ValidIDN("F12345678");
    const std::string stranger = ValidIDN("F27345678");
};

// The width counts CP950 bytes, two for each of these characters. In 5 bytes the first two
// characters take 4, the third would be split, and a space fills the last byte. In 6 bytes all
// three fit.
TEST(SelectDebRules, ColumnsAreCutAtCharactersAndPadded) {
    EXPECT_EQ(Cp950ToUtf8(FitColumn(Utf8ToCp950("中文字"), 5)), "中文 ");
    EXPECT_EQ(Cp950ToUtf8(FitColumn(Utf8ToCp950("中文字"), 6)), "中文字");
    EXPECT_EQ(FitColumn("AB", 4), "AB  ");
    EXPECT_EQ(FitColumn("", 3), "   ");
}

// The columns are 10, 15, 14, 13 and 40 bytes wide, so they start at bytes 0, 10, 25, 39 and 52
// and a line has 92 bytes.
TEST_F(SelectDebTest, LinesHoldTheFiveByteColumns) {
    const std::vector<std::string> lines = DebLines(*module);
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines)
        EXPECT_EQ(line.size(), 10u + 15 + 14 + 13 + 40);
    const std::string& first = lines[0];
    EXPECT_EQ(Cp950ToUtf8(first.substr(0, 10)), "王大明    ");
    EXPECT_EQ(first.substr(10, 15), payer + "     ");
    // The 14 bytes hold seven characters, so the longer bank name is cut after the seventh.
    EXPECT_EQ(Cp950ToUtf8(first.substr(25, 14)), "臺灣土地銀行股");
    // Amounts get commas and are aligned right: nine characters after four spaces.
    EXPECT_EQ(first.substr(39, 13), "    1,234,567");
    EXPECT_EQ(Cp950ToUtf8(first.substr(52)).substr(0, 3), "臺");
    // A borrower who is no person of the return: a blank name column.
    EXPECT_EQ(lines[1].substr(0, 10), std::string(10, ' '));
    EXPECT_EQ(lines[1].substr(10, 10), stranger);
    // Building the lines must leave the first loan as the current record.
    EXPECT_EQ(module->mpDeb.GetRecNo(), 0);
}

TEST_F(SelectDebTest, OneLoanAtATimeAndTheTakeOver) {
    int takenOver = 0;
    std::string takenDebtor;
    // The callback reads the current record of mpDeb, so the test also proves that the dialog has
    // moved to the ticked loan before it calls back.
    TfrmZVRSelectDeb dialog(*module, [&] {
        ++takenOver;
        takenDebtor = module->mpDeb.GetFieldAsString("DEBTOR_IDN");
    });
    dialog.FormShow();
    ShowActive(dialog);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "列舉扣除購屋借款利息資料");
    EXPECT_EQ(dialog.labID->text().toStdString(), payer);
    QListWidget* list = dialog.clbDeb;
    ASSERT_EQ(list->count(), 3);
    auto ticked = [&] {
        std::vector<int> rows;
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->checkState() == Qt::Checked)
                rows.push_back(row);
        return rows;
    };
    // The click lands 60 pixels into the line, on its text and not on the check box, and must
    // still change the tick.
    auto clickText = [&](int row) {
        Click(list->viewport(), list->visualItemRect(list->item(row)).topLeft() + QPoint(60, 5));
    };
    // Ticking row 1 must clear row 0, whichever way the tick was set.
    list->item(0)->setCheckState(Qt::Checked);
    list->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(ticked(), std::vector<int>{1});
    clickText(2);
    EXPECT_EQ(ticked(), std::vector<int>{2});
    EXPECT_TRUE(HasContent(SaveScreenshot(dialog, "SelectDeb", "three_loans")));
    // A second click on the ticked line clears it, so having no loan ticked is a valid state.
    clickText(2);
    EXPECT_EQ(ticked(), std::vector<int>{});

    // Nothing ticked: closed, nothing taken over.
    dialog.btnOkClick();
    // The dialog result is Accepted even though nothing was taken, so callers have to ask
    // TookOver() to tell the two cases apart.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.TookOver());
    EXPECT_EQ(takenOver, 0);

    dialog.FormShow();
    ShowActive(dialog);
    clickText(1);
    // Earlier messages are dropped so that the count below covers the OK click alone.
    ui->messages.clear();
    dialog.btnOkClick();
    EXPECT_TRUE(dialog.TookOver());
    EXPECT_EQ(takenOver, 1);
    EXPECT_EQ(std::string(TrimSpaces(takenDebtor)), stranger);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], GetMessageText("Hint_Deduct_DebMsg"));
}

TEST_F(SelectDebTest, ShowSelectDebWithNothingTickedIsFalse) {
    bool called = false;
    // The answerer is set up before the call, so that it can press the button while ShowSelectDeb
    // is still running.
    DialogAnswerer press("帶入");
    EXPECT_FALSE(ShowSelectDeb(*module, [&] { called = true; }));
    EXPECT_TRUE(press.Answered());
    EXPECT_FALSE(called);
}

} // namespace
