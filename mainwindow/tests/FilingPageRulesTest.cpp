// The ATM instructions of the filing page: the machine numbers of an ID, the
// amount after an earlier card payment, and the sheet on a recording device.
#include "mainwindow/ZVRFilingPageRules.h"

#include "helpers/CusDialog.h"
#include "helpers/ZVRLoginState.h"
#include "printing/tests/RecordingTextDevice.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;

namespace {

TEST(AtmNumbers, OfTheIdLetter) {
    const std::tuple<const char*, const char*, const char*> rows[] = {
        {"A123456789", "10123456789", "01123456789"},
        {"I223456789", "34223456789", "09223456789"},
        {"O123456789", "35123456789", "15123456789"},
        {"W123456789", "32123456789", "23123456789"},
        {"Z123456789", "33123456789", "26123456789"},
        {"", "", ""},
        {"1234567890", "", ""},
    };
    for (const auto& [idn, bank, post] : rows) {
        EXPECT_EQ(AtmBankNumber(idn), bank) << idn;
        EXPECT_EQ(AtmPostNumber(idn), post) << idn;
    }
}

TEST(AtmAmount, PayOrWhatAnEarlierCardPaymentLeft) {
    auto units = [](int64_t n) { return Currency::FromUnits(n); };
    const std::pair<TAtmAmountCase, const char*> rows[] = {
        {{units(12345), "", "", "3000", units(2000)}, "12,345"},
        {{units(12345), "", "Y", "3000", units(2000)}, "3,000"},
        {{units(12345), "6", "", "4000", units(2000)}, "4,000"},
        {{units(12345), "6", "", "", units(2000)}, "10,345"},
    };
    for (const auto& [in, amount] : rows)
        EXPECT_EQ(AtmPayAmount(in), amount) << amount;
}

class AtmInstructionsTest : public ModuleFixture {
protected:
    void SetUp() override {
        CreateModule();
        LoadMessageList(std::string(ZVR_BIN_DIR) + "/MsgList.Txt");
        SetSingle(module->mpBasic, {{"IDN", "A123456789"}});
        SetSingle(module->mpCalcAll, {{"Pay", "12345"}});
        TaxOfficeAtmCode = "03101";
    }
    void TearDown() override {
        LoadMessageList("/nonexistent/MsgList.Txt");
        TaxOfficeAtmCode.clear();
    }
    // A recording device that leaves its lines behind when it goes.
    struct KeptDevice : RecordingDevice {
        std::vector<std::string>* kept = nullptr;
        ~KeptDevice() override { *kept = Utf8(); }
    };
    void Show() {
        ShowAtmPayInstructions(*module, [this] {
            ++devices;
            auto device = std::make_unique<KeptDevice>();
            device->failAfter = failAfter;
            device->kept = &lines;
            return std::unique_ptr<TTextDevice>(std::move(device));
        });
    }
    std::vector<std::string> lines;
    int devices = 0;
    int failAfter = -1;
};

TEST_F(AtmInstructionsTest, TheNoticeNamesTheNumbersAndOKPrintsNothing) {
    ui->messageAnswers = {mrYes};
    Show();
    ASSERT_EQ(ui->messages.size(), 1u);
    const MessageRequest& shown = ui->messages[0];
    for (const char* part : {"03101", "10123456789", "01123456789", "12,345"})
        EXPECT_NE(shown.text.find(part), std::string::npos) << part;
    EXPECT_THAT(shown.captions, ElementsAre("確定", "列印"));
    EXPECT_EQ(devices, 0);
}

TEST_F(AtmInstructionsTest, PrintWritesTheSheet) {
    ui->messageAnswers = {mrNo, mrOk};
    Show();
    ASSERT_EQ(devices, 1);
    ASSERT_GE(ui->messages.size(), 2u);
    EXPECT_EQ(ui->messages[1].text, "請開啟印表機");
    ASSERT_EQ(lines.size(), 2u + 22u + 1u);
    EXPECT_EQ(lines[1], "<14>");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[4], "納稅義務人請於繳納截止日24時前，持中華郵政股份有限公司或開辦自動櫃員機");
    for (const char* line : {"    3.　輸入機關代號：03101", "        *銀行、農會及信用合作社：10123456789",
                             "        *郵局：01123456789", "    5.  輸入繳款金額：12,345", "）。"})
        EXPECT_THAT(lines, Contains(line)) << line;
    EXPECT_EQ(lines.back(), "<end>");
}

TEST_F(AtmInstructionsTest, APrinterFailureIsShownAndTheDeviceEnded) {
    failAfter = 3;
    ui->messageAnswers = {mrNo, mrOk, mrOk};
    Show();
    EXPECT_EQ(lines.back(), "<end>");
    EXPECT_THAT(Messages(), Contains("印表機錯誤"));
}

} // namespace
