// The rules of the barcode filing page without a window.
#include "mainwindow/pages/barcode/ZVRBarcodeFilingRules.h"

#include <gtest/gtest.h>

namespace {

// A later refund of 0 means into an account, 1 means by cheque, and -1 stands where the method
// leaves no such choice. An empty question means there is nothing to ask, as with the consent
// already ticked or with method "0". A transfer gets the direct wording even with 1.
TEST(BarcodeFilingRules, TheConsentQuestionByMethodAndLaterRefund) {
    const std::string direct = "如經國稅局核定退稅金額30元以下，且無法直撥時，是否同意不領取退稅憑單(支票)。";
    const std::string cheque = "如經國稅局核定退稅金額30元以下，是否同意不領取退稅憑單(支票)。";
    struct Case {
        const char* method;
        int refund;
        bool ticked;
        std::string question;
    };
    const Case cases[] = {
        {"4", -1, false, "如經國稅局核定退稅金額30元以下，且無法直撥時，同意不領取退稅憑單(支票)。"},
        {"3", -1, false, "如經國稅局核定退稅金額30元以下同意不領取退稅憑單(支票)。"},
        {"2", 1, false, direct},
        {"1", 0, false, direct},
        {"5", 0, false, direct},
        {"1", 1, false, cheque},
        {"5", 1, false, cheque},
        {"0", -1, false, ""},
        {"2", 0, true, ""},
    };
    for (const Case& c : cases) {
        FilingPageValues v;
        v.method = c.method;
        v.refund = c.refund;
        v.ref30 = c.ticked;
        EXPECT_EQ(ConsentQuestion2(v), c.question) << c.method << " " << c.refund;
    }
}

// The first part covers the kinds of general payment, the second the account a later refund needs.
TEST(BarcodeFilingRules, GeneralPaymentKindsAndTheLaterRefundAccount) {
    struct Case {
        const char* kind;
        bool known;
        const char* notice;
        bool atm;
        const char* caption;
    };
    const Case cases[] = {
        {"1", true, "Hint_CASH_PayTax", false, "產生二維申報書及繳款書"},
        {"2", true, "Hint_CHECK_PayTax", false, "產生二維申報書及繳款書"},
        {"3", true, "", true, "產生二維申報書"},
        {"4", true, "Hint_ONLINE_PayTax_2D", false, "產生二維申報書"},
        {"6", false, "", false, "unchanged"},
    };
    for (const Case& c : cases) {
        FilingPageView2 view;
        // The caption starts with a marker, so the unknown kind "6" can be seen to leave the view
        // alone.
        view.uploadCaption = "unchanged";
        const GeneralPaymentOutcome2 outcome = ChangeGeneralPayment2(view, c.kind);
        EXPECT_EQ(outcome.known, c.known) << c.kind;
        EXPECT_EQ(outcome.noticeKey, c.notice) << c.kind;
        EXPECT_EQ(outcome.atm, c.atm) << c.kind;
        EXPECT_EQ(view.uploadCaption, c.caption) << c.kind;
    }

    FilingPageValues v;
    // Bank and kind are filled and the number is not, which already counts as missing.
    v.method = "1";
    v.refund = 0;
    v.backBank = "012";
    v.backBankTp = "B";
    EXPECT_TRUE(RefundAccountMissing2(v)) << "no account number";
    v.backAcctNo = "123456789012";
    EXPECT_FALSE(RefundAccountMissing2(v));
    v.backBank.clear();
    v.refund = 1;
    EXPECT_FALSE(RefundAccountMissing2(v)) << "a cheque needs no account";
    // Status "3" needs both the flag and the choice of the cheque; either one alone gives "4".
    EXPECT_EQ(PostedRefundStatus2(true, 1), "3");
    EXPECT_EQ(PostedRefundStatus2(true, 0), "4");
    EXPECT_EQ(PostedRefundStatus2(false, 1), "4");
}

} // namespace
