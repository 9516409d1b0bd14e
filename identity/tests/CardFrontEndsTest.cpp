// The citizen-card and health-card front-ends over the scripted security
// client and the health-card stand-in.
#include "identity/TAXNHICCLib.h"
#include "identity/TAXWLKSECURITYCLIENTLib.h"
#include "identity/tests/ComTestHive.h"

#include "helpers/ScriptedUserInterface.h"
#include "helpers/ZVRLoginState.h"
#include "helpers/tests/TestFolder.h"
#include "platform/Registry.h"
#include "identity/tests/CryptoChecks.h"

#include <fstream>

namespace {

// Drives the citizen-card and health-card functions against substitutes registered in a test hive:
// a scripted client whose result codes and texts each test sets, and a health-card module that
// reads its card from an ini file. A test queues the dialog answers first, then calls the
// front-end, then checks the returned text, the global result code and PIN or password, and what
// the script and the user interface recorded. Because the front-ends keep their results in
// globals, each fixture resets result codes before a test and finalizes the front-end after it.
class SecurityClient : public ::testing::Test {
protected:
    void SetUp() override {
        CardResultCode = 0;
        CardPIN.Clear();
    }
    // Runs before the members are destroyed, so references the front-end still holds are released
    // while the hive and the script exist.
    void TearDown() override { SecClientFinalize(); }

    // Must stay above script_, whose initializer calls into this hive.
    ComTestHive hive_;
    TScriptedSigning& script_ = hive_.RegisterScriptedSigning();
    ScopedScriptedUserInterface ui_;
};

TEST_F(SecurityClient, CancelInThePINDialogEndsWithTheCancelCode) {
    // Answers are queued before the call, because the dialog is answered from this list while the
    // signing routine runs.
    ui_->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Cancel());
    EXPECT_EQ(SecClientSignTextAskPIN("OVEX", 1), "");
    EXPECT_TRUE(PINCancelled);
    EXPECT_EQ(CardResultCode, 0x8010006Eu);
    ASSERT_EQ(ui_->cardPrompts.size(), 1u);
    EXPECT_EQ(ui_->cardPrompts[0].kind, CardPromptKind::PIN);
    EXPECT_EQ(ui_->cardPrompts[0].language, 1);
    EXPECT_TRUE(script_.pins.empty()) << "nothing is signed after Cancel";

    // In Chinese the program words it, its code in front; in English the
    // text is the client's, in brackets when the client has none.
    EXPECT_EQ(SecClientErrorText(0), "[8010006E]使用者已取消此動作。");
    // Has to stand before the English call below, which does ask the client and would raise the
    // count.
    EXPECT_EQ(script_.utilityCalls, 0);
    EXPECT_EQ(SecClientErrorText(1), "[8010006E]Unknown Error Message");
    // CardResultCode still holds the cancel code, so only the client's text changes here: once the
    // client knows the code, its words come back without the bracketed prefix.
    script_.clientMessages[0x8010006E] = u"The action was cancelled by the user.";
    EXPECT_EQ(SecClientErrorText(1), "The action was cancelled by the user.");
}

// The client is given a text for every code, so a Chinese result that differs from it can only be
// the program's own wording.
TEST_F(SecurityClient, TheReadersFailuresAreWordedInChineseWithTheirCode) {
    struct Case {
        uint32_t code;
        const char* chinese; // empty: the client's text
    } cases[] = {
        {0x8010000C, "[8010000C]讀卡機內沒有憑證IC卡，請插入卡片後再試一次。"},
        {0x80100069, "[80100069]憑證IC卡已從讀卡機取出，請重新插入卡片後再試一次。"},
        {0x8010002E, "[8010002E]找不到讀卡機，請確認讀卡機已連接電腦。"},
        {0x80100009, "[80100009]找不到指定的讀卡機，請確認讀卡機已連接電腦。"},
        {0x80100017, "[80100017]讀卡機目前無法使用，請確認讀卡機已連接電腦。"},
        {0x8010001D, "[8010001D]讀卡機服務未啟動，無法使用讀卡機。"},
        {0x80100002, "[80100002]讀卡作業已取消。"},
        {0x8010000B, "[8010000B]讀卡機正由其他程式使用中，請關閉該程式後再試一次。"},
        {0x80100066, ""}, // a card that does not answer is the client's to word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        script_.clientMessages[c.code] = u"reader layer's text";
        CardResultCode = c.code;
        // An empty expected text begins with the terminating zero, so the condition is false and
        // the client's text is expected; this is the row 0x80100066, where no code stands in front
        // either.
        EXPECT_EQ(SecClientErrorText(0), *c.chinese ? c.chinese : "reader layer's text");
        EXPECT_EQ(SecClientErrorText(1), "reader layer's text") << "English keeps the reader layer's words";
    }

    // The PIN loop's error shows the code once.
    script_.signCodes = {0x8010000C, 0};
    // Two answers are needed: the first signing ends with 0x8010000C and shows the error, the
    // second returns 0 and yields the signature.
    ui_->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Typed("123456"));
    ui_->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Typed("123456"));
    EXPECT_EQ(SecClientSignTextAskPIN("OVEX", 0), "U0lHTkVE");
    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_EQ(ui_->messages[0].text, "[8010000C]讀卡機內沒有憑證IC卡，請插入卡片後再試一次。");
}

// Three answers stand against two result codes: 0x6982 leads to a second prompt, 0x6983 ends the
// loop, and the third answer must stay unused.
TEST_F(SecurityClient, AWrongPINAsksAgainAndABlockedCardEndsTheLoop) {
    script_.signCodes = {0x6982, 0x6983};
    ui_->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Typed("1111"));
    ui_->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Typed("2222"));
    ui_->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Typed("3333"));
    EXPECT_EQ(SecClientSignTextAskPIN("OVEX", 0), "");
    EXPECT_EQ(CardResultCode, 0x6983u);
    EXPECT_EQ(SecClientErrorCodeHex(), "6983");
    EXPECT_EQ(ui_->cardPrompts.size(), 2u) << "no third try on a blocked card";
    ASSERT_EQ(script_.pins.size(), 2u);
    EXPECT_EQ(script_.pins[0], u"1111");
    EXPECT_EQ(script_.pins[1], u"2222");
    // The wrong PIN's error, in the plain box titled "憑證錯誤".
    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_EQ(ui_->messages[0].title, "憑證錯誤");
    // The code appears twice because the error text of a code unknown to the client already begins
    // with "[6982]" and the PIN loop puts the code in front again. The reader failures in the
    // program's own words show it once.
    EXPECT_EQ(ui_->messages[0].text, "[6982][6982]Unknown Error Message");
    // Checked before TearDown finalizes the front-end, so the signing calls themselves must have
    // let go of their objects.
    EXPECT_EQ(script_.liveObjects, 0) << "every client object is released";
}

// The second PIN replaces the rejected one in CardPIN and remains there after the routine returns,
// so a caller can use it until it is cleared or the front-end is finalized.
TEST_F(SecurityClient, ThePINThatSignsStaysInCardPIN) {
    script_.signCodes = {0x6982, 0};
    ui_->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Typed("1111"));
    ui_->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Typed("123456"));
    EXPECT_EQ(SecClientSignTextAskPIN("OVEX", 0), "U0lHTkVE");
    EXPECT_EQ(CardResultCode, 0u);
    EXPECT_EQ(CardPIN.View(), "123456");
    // Both tries hand over the content, the failed one included, so the retry must pass the full
    // text again.
    ASSERT_EQ(script_.signedContents.size(), 2u);
    EXPECT_EQ(script_.signedContents[1], u"OVEX");
}

TEST_F(SecurityClient, AFileIsSignedWholeAsBytes) {
    TestFolder folder;
    // The explicit length keeps the zero byte; built from the bare literal, the string would end
    // after "AB".
    const std::string file = folder.Write("upload.b64", std::string("AB\0C", 4));
    script_.signCodes = {0x6982, 0};
    ui_->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Typed("1111"));
    ui_->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Typed("123456"));
    EXPECT_EQ(SecClientSignFileAskPIN(file), "U0lHTkVE");
    ASSERT_EQ(script_.signedContents.size(), 2u);
    EXPECT_EQ(script_.signedContents[1], std::u16string(u"AB\0C", 4)) << "every byte, the zero too";
    EXPECT_EQ(ui_->cardPrompts.at(0).language, 0) << "files are always signed in Chinese";
    EXPECT_EQ(script_.liveObjects, 0);
}

TEST_F(SecurityClient, ErrorTextsComeFromTheOwnTableBeforeTheClient) {
    // 0xFFFF is in the program's own table in both languages, so neither call below needs the
    // client.
    CardResultCode = 0xFFFF;
    EXPECT_EQ(SecClientErrorText(0), "使用者取消");
    EXPECT_EQ(SecClientErrorText(1), "User cancels");
    EXPECT_EQ(script_.utilityCalls, 0) << "the table answers without the client";

    CardResultCode = 0xF; // a part of the table's code is no match
    // 0xF is contained in "FFFF", so a lookup that searched for the code as part of a text would
    // wrongly answer "User cancels". The code has to match whole.
    EXPECT_EQ(SecClientErrorText(1), "[F]Unknown Error Message");
    EXPECT_EQ(script_.utilityLanguages.back(), 1);
    CardResultCode = 0;
    EXPECT_EQ(SecClientErrorText(0), "");
}

TEST_F(SecurityClient, TheCertificateReadGivesHolderNameAndDates) {
    // Has to come first: the getters below read from the objects this call leaves behind.
    SecClientReadCert();
    EXPECT_EQ(CardResultCode, 0u);
    EXPECT_EQ(SecClientGetHolderID(), "6789");
    EXPECT_EQ(SecClientHolderName(), "王小明");
    // Each UTF-16 unit of the name becomes "0x" and four hexadecimal digits with nothing between
    // them: 王 is 738B, 小 is 5C0F, 明 is 660E.
    EXPECT_EQ(SecClientHolderNameCode(), "0x738B0x5C0F0x660E");
    EXPECT_EQ(SecClientNotBefore(), "20150101");
    EXPECT_EQ(SecClientNotAfter(), "20200101");
    const std::string description = SecClientCertDescription();
    EXPECT_NE(description.find("憑證持有人：CN=王小明,SERIALNUMBER=0000000112345678,C=TW\r\n"), std::string::npos);
    EXPECT_NE(description.find("Holder ID：6789\r\n"), std::string::npos);
    SecClientReleaseCert();
    EXPECT_EQ(script_.liveObjects, 0);

    // A card error of the read stops before the certificate tool.
    script_.readCertCodes = {0x6A82};
    SecClientReadCert();
    EXPECT_EQ(CardResultCode, 0x6A82u);
}

// These two rules work on plain text, so they need neither a hive nor a client.
TEST(SecurityClientRules, HolderNameAndDates) {
    struct Case {
        std::u16string subject;
        std::u16string name;
    } cases[] = {
        {u"C=TW,CN=林大華,SERIALNUMBER=1", u"林大華"},
        {u"C=TW,CN=林大華", u"林大華"},
        {u"C=TW,O=內政部", u"內政部"},
        {u"C=TW,O=內政部,OU=x", u"內政部"},
        {u"C=TW", u""},
    };
    // The fourth subject is cut at the comma before "OU=", and the last has neither "CN=" nor
    // "O=", which gives an empty name.
    for (const Case& c : cases)
        EXPECT_EQ(SubjectHolderName(c.subject), c.name);
    // Only the first six characters, 991231, are used and the century is fixed, so the year 99
    // becomes 2099; the time after it is dropped.
    EXPECT_EQ(CardDateToYMD(u"991231235959Z"), "20991231");
    EXPECT_EQ(CardDateToYMD(u"000101"), "20000101");
    EXPECT_EQ(CardDateToYMD(u"0001"), "") << "no date";
}

TEST(SecurityClientCreation, AClientThatIsNotRegisteredRaises) {
    // Nothing is registered in this hive, which is why the test does not use the fixture: its
    // script_ member would register the client.
    ComTestHive hive;
    EXPECT_THROW(SecClientReadCert(), EOleSysError);
    // Caught by hand because the code and the message are both examined; ADD_FAILURE reports the
    // case where nothing is thrown.
    try {
        SecClientSignText("OVEX", "1234");
        ADD_FAILURE() << "no exception";
    } catch (const EOleSysError& error) {
        EXPECT_EQ(error.ErrorCode(), REGDB_E_CLASSNOTREG);
        EXPECT_NE(std::string(error.what()).find("類別未登錄"), std::string::npos);
    }
}

// The health-card stand-in over a card file of the test.
class HealthCard : public ::testing::Test {
protected:
    void SetUp() override {
        ComTestHive::RegisterModule(ZVR_NHIICC_MODULE);
        // The order matters: both identities are issued from these certificates, and WriteCard
        // writes the paths of their files into the card file.
        certificates_ = MakeTestCertificates(folder_.Path("pki"));
        card_ = IssueSigningIdentity(certificates_, folder_.Path("pki"), "card", "card", "pw");
        server_ = IssueSigningIdentity(certificates_, folder_.Path("pki"), "server", "server", "pw");
        WriteCard("");
        TRegistry registry(HKEY_CURRENT_USER);
        // The module finds its card through this setting, so it is written before any test creates
        // the health-card object.
        ASSERT_TRUE(registry.OpenKey("\\Software\\NHIICC", true));
        registry.WriteString("CardFile", folder_.Path("card.ini"));
        HealthCardResultCode = 0;
        PasswordNeedsPictureCode = false;
    }
    void TearDown() override { HealthCardFinalize(); }

    // Replaces the whole card file. The extra text follows the [Card] keys, so plain keys such as
    // "NoRandom=1" belong to that section until the text opens one of its own, as "[Errors]" does.
    void WriteCard(const std::string& extra) {
        folder_.Write("card.ini", "[Card]\r\nVersion=2.1\r\nBasicData=000012345678,A123456789,王小明,0750530\r\n"
                                  "KeyFile=" + card_.keyPem.string() + "\r\nRecipientCertFile=" +
                                      server_.certificatePem.string() + "\r\n" + extra);
    }

    ComTestHive hive_;
    TestFolder folder_;
    TTestCertificates certificates_;
    TSigningIdentity card_;
    TSigningIdentity server_;
    ScopedScriptedUserInterface ui_;
};

TEST_F(HealthCard, TheLoginSignsVersionAndRandomWithTheCardKey) {
    ui_->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Typed("Pass1234"));
    // With true the error texts name the step in a second pair of brackets; the test of the
    // missing card passes false and gets none.
    HealthCardCreate(true);
    const std::string signature = HealthCardLogin();
    ASSERT_FALSE(signature.empty()) << HealthCardErrorText();
    EXPECT_EQ(HealthCardResultCode, 0);
    EXPECT_EQ(HealthCardPassword.View(), "Pass1234");
    EXPECT_EQ(HealthCardVersion, "2.1");
    EXPECT_EQ(HealthCardRandom.size(), 32u);
    // The signed text is the version followed directly by the random number, so the verifier must
    // join them in this order.
    EXPECT_TRUE(SignatureHolds(card_.certificatePem, HealthCardVersion + HealthCardRandom, signature));
    EXPECT_EQ(HealthCardErrorText(), "[0] [取得簽章]");

    // The password encrypted for the tax server opens with the server's key only.
    const std::string sealed = HealthCardEncrypt(std::string(HealthCardPassword.View()));
    EXPECT_EQ(HealthCardResultCode, 0);
    // The recipient is the server certificate named in the card file, so the card's own key must
    // fail to open the envelope.
    EXPECT_EQ(OpenEnvelope(server_, sealed), "Pass1234");
    EXPECT_EQ(OpenEnvelope(card_, sealed), std::nullopt);

    const std::string basic = HealthCardGetBasicData();
    EXPECT_EQ(basic, "000012345678,A123456789,王小明,0750530");
    HealthCardRelease();
}

TEST_F(HealthCard, TheLoginEndsWhenTheCardGivesNoRandomNumber) {
    WriteCard("NoRandom=1\r\n");
    HealthCardCreate(true);
    // A password passed as an argument is used without the dialog, so this failure ends the login
    // at once.
    EXPECT_EQ(HealthCardLogin("Pass1234"), "");
    EXPECT_EQ(HealthCardResultCode, -1);
    EXPECT_EQ(HealthCardErrorText(), "[-1] [取得健保卡亂數]健保卡處理異常");

    // Asked in the dialog, each try asks again, three at most.
    for (int i = 0; i < 5; ++i)
        ui_->cardAnswers.push_back(ScriptedUserInterface::CardAnswer::Typed("Pass1234"));
    // Five answers are queued, so stopping after three prompts is the login's own limit and not
    // the end of the queue.
    EXPECT_EQ(HealthCardLogin(), "");
    // Counts both logins of this test, which also shows that the one with a given password opened
    // no dialog.
    EXPECT_EQ(ui_->cardPrompts.size(), 3u);
}

TEST_F(HealthCard, CardErrorsAndDialogOutcomesHaveTheirTexts) {
    WriteCard("BasicDataError=4011\r\n[Errors]\r\n4011=卡片已註銷\r\n");
    HealthCardCreate(true);
    EXPECT_EQ(HealthCardGetBasicData(), "");
    EXPECT_EQ(HealthCardErrorText(), "[4011] [取得健保卡基本資料]卡片已註銷");
    // The step is left out when the text is built, so the same failure can be worded again without
    // another card access.
    HealthCardShowStep = false;
    EXPECT_EQ(HealthCardErrorText(), "[4011] 卡片已註銷");

    const struct {
        bool confirmed;
        int pictureCode;
        int32_t code;
        const char* text;
    } cases[] = {
        {false, 0, 999999, "[999999] 使用者取消操作"},
        {true, PictureCodeEmpty, 999998, "[999998] 圖形驗證碼不可為空白!"},
        {true, PictureCodeWrong, 999997, "[999997] 圖形驗證碼輸入錯誤，請重新輸入!"},
    };
    // HealthCardShowStep is still false here, hence the expected texts without a step.
    for (const auto& c : cases) {
        // Cleared in each round so that "Typed99" found afterwards comes from this round's dialog.
        HealthCardPassword.Clear();
        ui_->cardAnswers.push_back({c.confirmed, "Typed99", c.pictureCode});
        EXPECT_EQ(HealthCardLogin(), "");
        EXPECT_EQ(HealthCardResultCode, c.code);
        EXPECT_EQ(HealthCardErrorText(), c.text);
        // The first case sets the flag, so the two confirmed ones also show that a later login
        // resets it.
        EXPECT_EQ(PasswordCancelled, !c.confirmed);
        if (c.confirmed) {
            EXPECT_EQ(HealthCardPassword.View(), "Typed99") << "the password is kept with a bad picture code";
        }
    }
}

TEST_F(HealthCard, AMissingCardIsACardErrorNotAFailedCall) {
    TRegistry registry(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey("\\Software\\NHIICC", true));
    // Replaces the path written in SetUp with a file that does not exist, before the object is
    // created.
    registry.WriteString("CardFile", folder_.Path("none.ini"));
    HealthCardCreate(false);
    EXPECT_EQ(HealthCardGetBasicData(), "");
    EXPECT_EQ(HealthCardErrorText(), "[9001] 讀不到健保卡");
}

} // namespace
