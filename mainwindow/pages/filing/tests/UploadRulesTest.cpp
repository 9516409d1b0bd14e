// The upload button's rules without a window, as tables.
#include "mainwindow/pages/filing/ZVRMainUploadRules.h"

#include "helpers/UserInterface.h"

#include <gtest/gtest.h>

namespace {

TEST(UploadRules, TheRefundConsentQuestionFollowsTheFirstRuleThatApplies) {
    const std::string agree = "如經國稅局核定退稅金額30元以下，且無法直撥時，同意不領取退稅憑單(支票)。";
    const std::string cheque = "如經國稅局核定退稅金額30元以下同意不領取退稅憑單(支票)。";
    const std::string ask = "如經國稅局核定退稅金額30元以下，且無法直撥時，是否同意不領取退稅憑單(支票)。";
    const std::string plain = "如經國稅局核定退稅金額30元以下，是否同意不領取退稅憑單(支票)。";
    struct Case {
        const char *method, *instant;
        int item;
        std::string question;
    } cases[] = {
        {"4", "", PayBackCheque, agree},   {"3", "", PayBackTransfer, cheque}, {"2", "", -1, ask},
        {"I", "7", PayBackCheque, ask},    {"5", "", PayBackTransfer, ask},    {"6", "", PayBackTransfer, ask},
        {"I", "1", PayBackTransfer, ask},  {"5", "", PayBackCheque, plain},    {"I", "1", PayBackCheque, plain},
        {"6", "", -1, ""},                 {"0", "", -1, ""},                  {"0", "", PayBackCheque, plain},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RefundConsentQuestion(c.method, c.instant, c.item), c.question)
            << c.method << c.instant << " item " << c.item;
}

TEST(UploadRules, ALaterTransferRefundNeedsItsAccountOnlyWhereTheMethodKeepsItApart) {
    EXPECT_TRUE(LaterRefundAccountMissing("6", "", PayBackTransfer, false));
    EXPECT_TRUE(LaterRefundAccountMissing("I", "1", PayBackTransfer, false));
    EXPECT_FALSE(LaterRefundAccountMissing("5", "", PayBackTransfer, true));
    EXPECT_FALSE(LaterRefundAccountMissing("5", "", PayBackCheque, false));
    EXPECT_FALSE(LaterRefundAccountMissing("I", "7", PayBackTransfer, false));
    EXPECT_FALSE(LaterRefundAccountMissing("2", "", PayBackTransfer, false));
}

TEST(UploadRules, TheLaterRefundMethod) {
    struct Case {
        bool shown;
        int item;
        const char *stus, *instant, *refStus;
    } cases[] = {
        {true, PayBackTransfer, "6", "", "4"}, {true, PayBackCheque, "6", "", "3"}, {false, PayBackCheque, "5", "", "4"},
        {true, PayBackCheque, "2", "", "4"},   {true, PayBackCheque, "4", "", "4"}, {true, PayBackCheque, "I", "7", "4"},
        {true, PayBackCheque, "I", "1", "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaterRefundMethod(c.shown, c.item, c.stus, c.instant), c.refStus) << c.stus << c.item;
}

TEST(UploadRules, AnEarlierOnlinePaymentRestrictsTheMethodsOfALaterUpload) {
    struct Case {
        const char *stus, *instant;
        bool chip, account;
        const char* refusal;
    } cases[] = {
        {"6", "", true, false, "Error_CalcAll_NotOnlinePayTax"},
        {"2", "", true, false, "Error_CalcAll_NotOnlinePayTax"},
        {"5", "", true, false, "Error_CalcAll_NotOnlinePayTax"},
        {"I", "7", true, false, "Error_CalcAll_NotOnlinePayTax"},
        {"I", "1", true, false, ""},
        {"4", "", true, false, ""},
        {"I", "1", false, true, "Error_CalcAll_NotAccountOnlinePayTax"},
        {"6", "", false, true, "Error_CalcAll_NotAccountOnlinePayTax"},
        {"I", "7", false, true, ""},
        {"6", "", false, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EarlierFilingRefusal(c.stus, c.instant, c.chip, c.account), c.refusal)
            << c.stus << c.instant << c.chip << c.account;
}

TEST(UploadRules, GeneralPaymentNoticesAndTheConfirmation) {
    EXPECT_EQ(GeneralPaymentNotice("1", false)->key, "Hint_Upload_PayCash2");
    EXPECT_EQ(GeneralPaymentNotice("2", true)->key, "Hint_Upload_PayCash3_1");
    EXPECT_EQ(GeneralPaymentNotice("2", true)->button, "申報上傳及列印繳款書");
    EXPECT_EQ(GeneralPaymentNotice("3", false)->key, "Hint_Upload_PayCash4");
    EXPECT_EQ(GeneralPaymentNotice("3", true)->button, "申報上傳");
    EXPECT_FALSE(GeneralPaymentNotice("", false));
    for (const char* stus : {"2", "5", "6"})
        EXPECT_EQ(UploadConfirmKey(stus), "Hint_Upload_Conf3") << stus;
    for (const char* stus : {"I", "3", "4", "0"})
        EXPECT_EQ(UploadConfirmKey(stus), "Hint_Upload_Conf") << stus;
}

TEST(UploadRules, AmountsGoInPlainDigitsAndTheCardTakesTenOfThem) {
    EXPECT_EQ(PayDigits(Currency::FromUnits(1234567)), "1234567");
    EXPECT_TRUE(CardAmountFits(PayDigits(Currency::FromUnits(1'999'999'999LL))));   // 10 characters
    EXPECT_FALSE(CardAmountFits(PayDigits(Currency::FromUnits(10'000'000'000LL)))); // 11
}

TEST(UploadRules, PaymentResultsAndIdentities) {
    const TPaymentRefusal outdated = ReadPaymentRefusal("9998:https://paytax.example.tw/download");
    EXPECT_TRUE(outdated.outdated);
    EXPECT_EQ(outdated.downloadURL, "https://paytax.example.tw/download");
    EXPECT_FALSE(ReadPaymentRefusal("3:卡片已鎖").outdated);
    EXPECT_FALSE(ReadPaymentRefusal("線上繳稅失敗").outdated);
    EXPECT_FALSE(ReadPaymentRefusal("99981:x").outdated);
    EXPECT_EQ(PaymentTownCode("A", "05"), "00");
    EXPECT_EQ(PaymentTownCode("E", "05"), "00");
    EXPECT_EQ(PaymentTownCode("F", "05"), "05");
    EXPECT_TRUE(CardHolderIdValid("A123456789"));
    EXPECT_FALSE(CardHolderIdValid("A123456788"));
    EXPECT_TRUE(NeedsHouseholdCheckOnLine("I", "1"));
    EXPECT_TRUE(NeedsHouseholdCheckOnLine("5", ""));
    EXPECT_FALSE(NeedsHouseholdCheckOnLine("I", "7"));
    EXPECT_TRUE(NeedsHouseholdEntry(" ", true));
    EXPECT_TRUE(NeedsHouseholdEntry("A1234", false));
    EXPECT_FALSE(NeedsHouseholdEntry("A1234", true));
}

TEST(UploadRules, TheDownloadedAccountComparesItsNumberRightAlignedTo14Digits) {
    const TBankAccount downloaded{"B", "0040037", "12345", "1"};
    EXPECT_TRUE(SameAsDownloadedAccount({"B", "0040037", "0012345", "1"}, downloaded));
    EXPECT_FALSE(SameAsDownloadedAccount({"B", "0040037", "123450", "1"}, downloaded));
    EXPECT_FALSE(SameAsDownloadedAccount({"C", "0040037", "12345", "1"}, downloaded));
    EXPECT_FALSE(SameAsDownloadedAccount({"B", "0040038", "12345", "1"}, downloaded));
    EXPECT_FALSE(SameAsDownloadedAccount({"B", "0040037", "12345", "2"}, downloaded));
}

TEST(UploadRules, WhatTheFilingLeavesBehind) {
    EXPECT_EQ(ReplacedCopyKinds(),
              (std::vector<std::string>{"-RptC", "-RptCPDF", "-RptB", "-RptA", "-RptE", "-RptF"}));
    EXPECT_TRUE(MakesPaymentSlip("6", "1"));
    EXPECT_TRUE(MakesPaymentSlip("6", "2"));
    EXPECT_FALSE(MakesPaymentSlip("6", "3"));
    EXPECT_FALSE(MakesPaymentSlip("2", "1"));
}

TEST(UploadRules, TheResultMessage) {
    struct Case {
        bool difference;
        const char *stus, *bankTp, *serverText, *key, *argument;
        int queryAnswer;
    } cases[] = {
        {true, "6", "1", "", "Hint_Upload_Success_Payagain_CASH", "1,000", mrNo},
        {true, "6", "2", "x", "Hint_Upload_Success_Payagain_BILL", "1,000", mrNo},
        {true, "6", "3", "", "Hint_Upload_Success_Payagain_ATM", "1,000", mrNo},
        {true, "2", "1", "", "Hint_Upload_Success", "", mrNo},
        {false, "6", "1", "", "Hint_Upload_Success", "", mrNo},
        {false, "5", "", "已受理", "Hint_Upload_Success_Detail", "已受理", mrYes},
    };
    for (const Case& c : cases) {
        const TUploadResultMessage m =
            UploadResultMessage(c.difference, c.stus, c.bankTp, Currency::FromUnits(1000), c.serverText);
        EXPECT_EQ(m.key, c.key);
        EXPECT_EQ(m.argument, c.argument);
        EXPECT_EQ(m.queryAnswer, c.queryAnswer);
        EXPECT_EQ(m.captions[m.queryAnswer == mrYes ? 0 : 1], "查詢申報結果") << c.key;
    }
}

TEST(UploadRules, TheCertificateWarningIsOnlyForAFiveYearCertificateNearItsEnd) {
    struct Case {
        const char *notBefore, *notAfter, *ahead;
        bool warn;
    } cases[] = {
        {"20120701", "20170701", "20170728", true},  {"20120701", "20170701", "20170701", false},
        {"20150701", "20170701", "20170728", false}, {"20120701", "", "20170728", false},
        {"20120701", "20170901", "20170728", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CertificateExpiresSoon(c.notBefore, c.notAfter, c.ahead), c.warn) << c.notBefore << c.notAfter;
    EXPECT_EQ(TwoMonthsAhead(2017, 5, 28), "20170728");
    EXPECT_EQ(TwoMonthsAhead(2016, 12, 31), "20170228");
    EXPECT_EQ(TwoMonthsAhead(2017, 11, 2), "20180102");
}

TEST(UploadRules, TheNoticeWithoutDocumentsHasFourLines) {
    EXPECT_EQ(NoDocumentsNotice("https://www.tax.example.tw"),
              "1. 您的所得申報資料不需檢附任何證明文件，故亦無\n\r   附件回函\n\r2. 您可至網址: "
              "https://www.tax.example.tw 查詢您的\n\r   申報結果");
}

} // namespace
