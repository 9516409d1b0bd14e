/*
 * Checks the global login state: which file extension a login mode selects, what a full clear
 * resets and what a wipe of the secrets leaves alone. The variables outlive each test, so the
 * tests set what they depend on first, and the last one clears the state again.
 */
#include "helpers/ZVRLoginState.h"

#include <gtest/gtest.h>

TEST(LoginState, EachModeSetsTheFileExtensionOfItsTable) {
    struct Case {
        int mode;
        const char* ext; // expected DataFileExt afterwards, starting from "ABC"
    };
    const Case cases[] = {
        {LoginMode2D, "NTY"},          {LoginModeHousehold, "NTW"},
        {LoginModeCitizenCard, "NTX"}, {LoginModeFinancialCert, "NTX"},
        {LoginModeHealthCard, "NTH"},  {LoginModeFirstScreen, "ABC"},
        {LoginModeInternet, "ABC"},
    };
    for (const Case& c : cases) {
        // Reset on each turn; otherwise a mode that leaves the extension alone would show the one
        // set by the case before it.
        DataFileExt = "ABC";
        SetLoginMode(c.mode);
        EXPECT_EQ(LoginMode, c.mode);
        EXPECT_EQ(DataFileExt, c.ext) << "mode " << c.mode;
    }
}

TEST(LoginState, ExitClearsEveryTextAndWipesTheSecrets) {
    // Each value is set to something other than its cleared state first, so the checks below
    // cannot pass by accident.
    SetLoginMode(LoginModeCitizenCard);
    LoginCardIDN = "A123456789";
    CertLoginName = "王小明";
    QueryCode1 = "AB12C";
    QueryCode2 = "DE34F";
    QueryBirth = "0750530";
    HouseholdNo = "F1234567";
    HouseholdChecked = true;
    CardResultCode = 0x8010006E;
    CardPIN = TSecretText("123456");
    LoginPIN = TSecretText("123456");
    HealthCardPassword = TSecretText("pass1234");
    TaxOfficeImportMark = "Y";
    LastIncomSeqno = 12;
    CreditCardPayAmount = Currency::FromUnits(500);

    ClearLoginState();

    // Pointers let one loop check the variables themselves; the file extension set by the login
    // mode is cleared as well.
    for (const std::string* text : {&DataFileExt, &LoginCardIDN, &CertLoginName, &QueryCode1, &QueryCode2,
                                    &QueryBirth, &HouseholdNo, &TaxOfficeImportMark})
        EXPECT_TRUE(text->empty()) << *text;
    EXPECT_TRUE(CardPIN.Empty());
    EXPECT_TRUE(LoginPIN.Empty());
    EXPECT_TRUE(HealthCardPassword.Empty());
    EXPECT_EQ(CardPIN.View(), "");
    EXPECT_FALSE(HouseholdChecked);
    EXPECT_EQ(CardResultCode, 0u);
    EXPECT_EQ(LastIncomSeqno, 0);
    EXPECT_TRUE(CreditCardPayAmount.IsZero());
    EXPECT_EQ(LoginMode, 0);
}

TEST(LoginState, AFailedLoginWipesOnlyTheSecrets) {
    LoginCardIDN = "A123456789";
    CardPIN = TSecretText("654321");
    LoginPIN = TSecretText("654321");
    HealthCardPassword = TSecretText("pw");
    WipeLoginSecrets();
    EXPECT_TRUE(CardPIN.Empty());
    EXPECT_TRUE(LoginPIN.Empty());
    EXPECT_TRUE(HealthCardPassword.Empty());
    // The ID number is no secret in this sense and survives a failed login.
    EXPECT_EQ(LoginCardIDN, "A123456789");
    ClearLoginState();
}
