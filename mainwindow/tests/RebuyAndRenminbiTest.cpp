// The repurchase dialog over the repurchase text and the renminbi dialog,
// opened and typed into as a user does, on the real data module.
#include "mainwindow/ZVRRebuyHouseRules.h"
#include "mainwindow/pages/credits/ZVRYanToNT.h"
#include "mainwindow/pages/income/ZVRRebuyHouse.h"

#include "helpers/Cp950.h"
#include "helpers/ZVRLib.h"
#include "mainwindow/ZVRMain.h"
#include "mainwindow/tests/RebuyDialogAnswer.h"
#include "recordmodel/widgets/DateEdit.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Drives two modal dialogs through their run routines and checks the text those hand back. The
// repurchase half turns typed dates, prices and places into a fixed 280-byte text and feeds it
// back through the global RebuyData, which the fixture clears before and after a test so that no
// text leaks into the next one. The refusal rules and the byte layout are also tested without a
// window. The renminbi half opens its dialog over an edit outside it and compares the sum on
// screen with the returned text. Answers are set up before a dialog opens, because the run routine
// returns only once it has closed.
const char* const kUnit = "IncomeDialogs";

// The repurchase text holds code page 950, where a Chinese character takes two bytes, while the
// literals here are UTF-8 with three. Field widths in these tests count the two-byte form.
std::string Big5(const std::string& utf8) { return Utf8ToCp950(utf8); }

class RebuyHouseTest : public ModuleFixture {
protected:
    RebuyHouseTest() {
        CreateModule();
        module->ClearAllRecords();
        RebuyData.clear();
    }
    ~RebuyHouseTest() override { RebuyData.clear(); }

    // The address code names of the first village of the code table.
    void EnterAddress(const std::string& lin) {
        // The codes are read from the table instead of being written out here, so the household
        // names a village that the table holds. The trimmed name is kept in villageName for the
        // test to look for in the dialog's texts.
        TMemoryParsing& villages = module->mpCodeAddr2;
        villages.First();
        hsn = Cp950ToUtf8(villages.GetFieldAsString("KIND1"));
        town = Cp950ToUtf8(villages.GetFieldAsString("KIND2"));
        vill = Cp950ToUtf8(villages.GetFieldAsString("ID"));
        villageName = Cp950ToUtf8(std::string(TrimSpaces(villages.GetFieldAsString("NAME"))));
        SetSingle(module->mpBasic, {{"HSN", hsn}, {"TOWN", town}, {"VILL", vill}, {"LIN", lin}, {"ADDR", "中山路１號"}});
    }

    // Dates are seven digits of the Minguo calendar, year, month and day: 1050101 is 1 January of
    // year 105. The three place texts are fixed, so a refusal test varies only dates and prices
    // and no blank-text rule can answer in their stead.
    static void Fill(TfrmRebuyHouse& d, const char* saleDate, const char* salePrice, const char* rebuyDate,
                     const char* rebuyPrice) {
        d.jdbdRehouse_SALE_YR->SetDateText(saleDate);
        TypeText(d.cedtRehouse_SALE_PRICE, QString::fromLatin1(salePrice));
        TypeText(d.cedtRehouse_SALE_LOS, QStringLiteral("臺北市中正區忠孝段一小段１號"));
        TypeText(d.cedtRehouse_SALE_ADDR, QStringLiteral("臺北市中正區忠孝東路１號"));
        d.jdbdRehouse_REBUY_YR->SetDateText(rebuyDate);
        TypeText(d.cedtRehouse_REBUY_PRICE, QString::fromLatin1(rebuyPrice));
        TypeText(d.cedtRehouse_REBUY_LOSN, QStringLiteral("新北市板橋區文化段二小段２號"));
    }

    // Opens the dialog through its run routine; `work` types and confirms.
    std::string Run(const std::function<void(TfrmRebuyHouse&)>& work) {
        std::string result;
        AnswerRebuyDialog([&] { result = ShowRebuyHouseDialog(); }, work);
        return result;
    }

    std::string hsn, town, vill, villageName;
};

TEST_F(RebuyHouseTest, ConfirmedDataMakeTheTextAtItsByteWidths) {
    // The dialog has no input for the sequence number in Fill; it is put into the opening text
    // here and must come through a confirmed edit unchanged.
    RebuyData = WithRebuySeqno("", "12");
    const std::string text = Run([&](TfrmRebuyHouse& d) {
        Fill(d, "1050101", "4000000", "1050315", "5000000");
        SaveScreenshot(d, kUnit, "rebuy_filled");
        Click(d.btnOk);
    });
    // Values stand right-aligned in their fields. The price has 11 bytes, so 5000000 gets four
    // leading blanks, and the sale address, 80 bytes from 109 on, has 80 - 24 = 56 blanks before
    // its 24 bytes. The sale date at 269 and the sequence number at 276 end the text: 276 + 4 =
    // 280.
    ASSERT_EQ(text.size(), 280u);
    EXPECT_EQ(text.substr(0, 7), "1050315");
    EXPECT_EQ(text.substr(7, 11), "    5000000");
    EXPECT_EQ(text.substr(269, 7), "1050101");
    EXPECT_EQ(text.substr(276, 4), "  12");
    const TRebuyFields f = DecodeRebuyData(text);
    EXPECT_EQ(Cp950ToUtf8(f.saleAddr), "臺北市中正區忠孝東路１號");
    EXPECT_EQ(Cp950ToUtf8(f.rebuyLosn), "新北市板橋區文化段二小段２號");
    // Chinese text of 12 characters takes 24 of the 80 bytes.
    EXPECT_EQ(text.substr(109, 56), std::string(56, ' '));
    EXPECT_TRUE(Messages().empty());

    // Opened again, the dialog shows what the text holds.
    RebuyData = text;
    const std::string again = Run([&](TfrmRebuyHouse& d) {
        EXPECT_EQ(d.jdbdRehouse_REBUY_YR->GetDateText(), "1050315");
        EXPECT_EQ(Cp950ToUtf8(d.cedtRehouse_SALE_LOS->Text()), "臺北市中正區忠孝段一小段１號");
        Click(d.btnOk);
    });
    // Confirming without a change must give the same bytes, so decoding and encoding lose nothing.
    EXPECT_EQ(again, text);
}

TEST_F(RebuyHouseTest, EachRuleRefusesWithItsMessageAndFocus) {
    struct Case {
        const char *saleDate, *salePrice, *rebuyDate, *rebuyPrice;
        const char* message;
        const char* focus;
    };
    // Each row breaks one rule. Equal prices are refused, so the new house must cost strictly
    // more, and an empty price counts as not above. 1021231 lies two years and one day before the
    // sale of 1050101. 1050100 has day 00 and 1050015 month 00: both have seven digits, yet they
    // are refused as too short.
    const Case cases[] = {
        {"1050101", "5000000", "1050315", "5000000", "Error_Rehouse_SALE_PRICE", "cedtRehouse_REBUY_PRICE"},
        {"1050101", "5000000", "1050315", "", "Error_Rehouse_SALE_PRICE", "cedtRehouse_REBUY_PRICE"},
        {"1040101", "4000000", "1050315", "5000000", "[出售房屋完成移轉登記日]之年度需為105年!!",
         "jdbdRehouse_SALE_YR"},
        {"1050101", "4000000", "1060115", "5000000", "Error_Rehouse_SALE_YR4", "jdbdRehouse_SALE_YR"},
        {"1050101", "4000000", "1021231", "5000000", "Error_Rehouse_SALE_YR2", "jdbdRehouse_REBUY_YR"},
        {"1050100", "4000000", "1050315", "5000000", "[出售房屋完成移轉登記日]位數不足!!", "jdbdRehouse_SALE_YR"},
        {"1050101", "4000000", "1050015", "5000000", "[重購房屋完成移轉登記日]位數不足!!", "jdbdRehouse_REBUY_YR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The message list outlives a case, so it is emptied to let the check below demand exactly
        // one message.
        ui->messages.clear();
        const std::string text = Run(
            [&](TfrmRebuyHouse& d) {
                Fill(d, c.saleDate, c.salePrice, c.rebuyDate, c.rebuyPrice);
                Click(d.btnOk);
                EXPECT_TRUE(d.isVisible()) << "the dialog stays open";
                QWidget* focus = QApplication::focusWidget();
                // A failed assertion here leaves only the lambda; AnswerRebuyDialog then still
                // closes the dialog, so the run routine can return.
                ASSERT_TRUE(focus);
                // The focus may sit on a child inside the named control, so the parent's name
                // counts as well.
                EXPECT_TRUE(focus->objectName() == c.focus || focus->parentWidget()->objectName() == c.focus)
                    << focus->objectName().toStdString();
                if (std::string(c.message) == "Error_Rehouse_SALE_YR4")
                    SaveScreenshot(d, kUnit, "rebuy_refused");
                d.close();
            });
        EXPECT_EQ(text, "") << "closed otherwise, the dialog hands back nothing";
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    }
}

TEST_F(RebuyHouseTest, BlankTextsAreRefusedInTheirOrder) {
    // The order is that of the text: new house's date, price and place, then old house's price,
    // address, place and date, then the sequence number. That last one may be empty without a
    // refusal.
    const TRebuyFields full = {"1050315", "5000000", "B", "4000000", "A", "L", "1050101", ""};
    EXPECT_FALSE(CheckRebuyFields(full));
    // Blanks one field, chosen by member pointer, in an otherwise accepted set, so the message
    // belongs to that field alone.
    auto without = [&](std::string TRebuyFields::* field) {
        TRebuyFields f = full;
        f.*field = "";
        return CheckRebuyFields(f)->message;
    };
    EXPECT_EQ(without(&TRebuyFields::rebuyLosn), "[重購房屋坐落及稅籍編號]不能為空白!!");
    EXPECT_EQ(without(&TRebuyFields::saleAddr), "[出售年度戶籍所在地]不能為空白!!");
    EXPECT_EQ(without(&TRebuyFields::saleLos), "[出售房屋坐落及稅籍編號]不能為空白!!");
    EXPECT_EQ(without(&TRebuyFields::salePrice), "[出售價格]不能為空白!!");
    // An empty re-purchase price is not above the sale price: that rule comes first.
    EXPECT_EQ(without(&TRebuyFields::rebuyPrice), "Error_Rehouse_SALE_PRICE");
    // With a sale price of -1 the empty price passes the comparison, as nothing counts as 0 and 0
    // is above -1. Only so does the blank-price rule get its turn.
    TRebuyFields negativeSale = full;
    negativeSale.rebuyPrice = "";
    negativeSale.salePrice = "-1";
    EXPECT_EQ(CheckRebuyFields(negativeSale)->message, "[重購價格不能為空白!!");
}

TEST_F(RebuyHouseTest, CancelHandsBackTheOpeningText) {
    // The new house is cheaper than the old one here, which confirming would refuse; cancelling
    // hands the text back without that check.
    RebuyData = EncodeRebuyData({"1050315", "4000000", Big5("新屋"), "5000000", Big5("舊址"), Big5("舊屋"),
                                 "1050101", "7"});
    const std::string text = Run([&](TfrmRebuyHouse& d) {
        d.cedtRehouse_SALE_PRICE->SetText("9");
        d.jdbdRehouse_SALE_YR->SetDateText("1040101");
        Click(d.btnCancel);
    });
    EXPECT_EQ(text, RebuyData);
    RebuyData.clear();
    EXPECT_EQ(Run([&](TfrmRebuyHouse& d) { Click(d.btnCancel); }), "");
}

TEST_F(RebuyHouseTest, HouseholdAddressButtonsFillTheAddresses) {
    // Without a neighbourhood number the word 鄰 must be missing too. With 5, the sale-year address
    // writes it full-width (５鄰) and the other line half-width (5鄰).
    for (const std::string lin : {"", "5"}) {
        SCOPED_TRACE(lin);
        EnterAddress(lin);
        Run([&](TfrmRebuyHouse& d) {
            Click(d.btnAddr1);
            Click(d.btnAddr2);
            const std::string line = Cp950ToUtf8(d.cedtRehouse_SALE_LOS->Text());
            // The sale-year address takes double-byte characters only.
            const std::string addr = Cp950ToUtf8(d.cedtRehouse_SALE_ADDR->Text());
            EXPECT_NE(addr.find(villageName), std::string::npos) << addr;
            EXPECT_EQ(addr.find("５鄰") != std::string::npos, !lin.empty()) << addr;
            EXPECT_NE(line.find(villageName), std::string::npos) << line;
            EXPECT_EQ(line.find("鄰") != std::string::npos, !lin.empty()) << line;
            EXPECT_EQ(line.substr(line.size() - std::string("中山路１號").size()), "中山路１號");
            if (!lin.empty()) {
                EXPECT_NE(line.find("5鄰中山路１號"), std::string::npos) << line;
                SaveScreenshot(d, kUnit, "rebuy_household_address");
            }
            d.close();
        });
    }
}

TEST(RebuyDataCodec, TheSequenceNumberTakesTheLastFourBytes) {
    EXPECT_EQ(RebuySeqno(WithRebuySeqno(std::string(280, 'x'), "1234")), "1234");
    const std::string replaced = WithRebuySeqno(std::string(280, 'x'), "9");
    EXPECT_EQ(replaced.size(), 280u);
    // From byte 270 on, six old bytes remain up to 276, then 9 is padded on the left to four.
    EXPECT_EQ(replaced.substr(270), "xxxxxx   9");
    EXPECT_EQ(DecodeRebuyData(""), TRebuyFields{});
}

class RenminbiTest : public ModuleFixture {
protected:
    RenminbiTest() { CreateModule(); }

    // Types the amount into the dialog opened over the hidden edit.
    std::string Convert(const QString& typed, const char* state = nullptr) {
        QString shown;
        DialogAnswerer answer({}, [&](QWidget& dialog) {
            auto& d = dynamic_cast<TfrmYanToNT&>(dialog);
            // The dialog opens with the hidden edit's amount, so everything is selected for the
            // typed text to replace it.
            d.edPassword->selectAll();
            if (typed.isEmpty())
                d.edPassword->SetText("");
            else
                TypeText(d.edPassword, typed);
            // The sum is read before Return closes the dialog, which shows that it follows the
            // typing and needs no confirmation.
            shown = d.labSum->text();
            if (state)
                SaveScreenshot(d, kUnit, state);
            SendKey(d.edPassword, Qt::Key_Return);
        });
        const std::string result = ShowYanToNTDialog("大陸地區來源所得", &hidden);
        EXPECT_TRUE(answer.Answered());
        EXPECT_EQ(shown.toStdString(), result);
        return result;
    }
    // Stays the same between conversions: a confirmed amount is written back here and is what the
    // next dialog opens with.
    TJDBEdit hidden;
};

TEST_F(RenminbiTest, AmountsConvertAtTheYearsRateCutTowardZero) {
    // 1000 × 4.8357 = 4835.7 gives 4835, and 0.5 gives 2.41785 and so 2: the fraction is cut, not
    // rounded. Empty input and a text that is no number both count as 0.
    EXPECT_EQ(Convert("1000", "renminbi_1000"), "4835");
    EXPECT_EQ(hidden.Text(), "1000");
    EXPECT_EQ(Convert("0.5"), "2");
    EXPECT_EQ(Convert(""), "0");
    EXPECT_EQ(Convert("-.-"), "0");
    TfrmYanToNT* form = YanToNTForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "大陸地區來源所得");
    EXPECT_EQ(form->Label2->text(), "請輸入〔大陸地區來源所得〕：");
    EXPECT_EQ(form->Label4->text(), "(單位：人民幣) × 4.8357(新臺幣折算率)");
    EXPECT_EQ(form->Label3->text(), "註：105年度綜合所得稅結算申報新臺幣與人民幣之折算率為4.8357比1。");
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(RenminbiTest, TheStoredAmountIsConvertedAtOnceAndKeptWithoutOK) {
    hidden.SetText("2000");
    QString shown;
    DialogAnswerer answer({}, [&](QWidget& dialog) {
        auto& d = dynamic_cast<TfrmYanToNT&>(dialog);
        shown = d.labSum->text();
        TypeText(d.edPassword, QStringLiteral("5"));
        d.reject();
    });
    EXPECT_EQ(ShowYanToNTDialog("大陸地區已納稅額", &hidden), "");
    // Read before anything was typed: 2000 × 4.8357 = 9671.4, cut to 9671. The 5 typed afterwards
    // is dropped by the rejection, so the edit keeps 2000.
    EXPECT_EQ(shown, "9671");
    EXPECT_EQ(hidden.Text(), "2000");
}

} // namespace
