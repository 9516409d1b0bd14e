// The payment front-end over the payment-server stand-in.
#include "identity/FCARDInterFace.h"
#include "identity/tests/ComTestHive.h"

#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/ScriptedUserInterface.h"
#include "helpers/ZVRFolders.h"
#include "helpers/tests/TestFolder.h"
#include "platform/Registry.h"

#include <sstream>

namespace {

// Each test runs in its own folder, with the settings in a test registry and the message boxes
// captured. Test and server talk only through two files: script.ini holds what the server answers,
// and record.txt holds what the front-end handed over.
class PaymentServer : public ::testing::Test {
protected:
    void SetUp() override {
        // ExeDir is a global of the program, so the old value is kept here and put back in
        // TearDown; otherwise later tests would look in a folder that is gone.
        savedExeDir_ = ExeDir;
        ExeDir = program_.Dir();
        ComTestHive::RegisterModule(ZVR_FCARDTAX_MODULE);
        TRegistry registry(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey("\\Software\\FCARDTax", true));
        // The server finds both files through these registry values, so they must be written
        // before a test creates a payment object.
        registry.WriteString("ScriptFile", program_.Path("script.ini"));
        registry.WriteString("RecordFile", program_.Path("record.txt"));
    }
    void TearDown() override {
        // The payment objects are let go first, while ExeDir, the registry hive and the folder
        // still stand; the fixture's members are destroyed only after TearDown.
        FCardFinalize();
        ExeDir = savedExeDir_;
    }
    void Script(const std::string& text) { program_.Write("script.ini", text); }
    // The recorded calls, one "object position=value" a line.
    std::vector<std::string> Recorded() const {
        // A missing record reads as no calls at all, so a test then fails on its comparison and
        // not on the reading.
        std::istringstream lines(TryReadFileBytes(program_.Path("record.txt")).value_or(""));
        std::vector<std::string> result;
        for (std::string line; std::getline(lines, line);)
            result.push_back(line);
        return result;
    }
    std::string Log() const { return TryReadFileBytes(ActionLogPath()).value_or(""); }

    // The values are positional. The first test shows where they arrive: "A" at position 10, the
    // ID at 16, "01" at 12, "00" at 14, "1200" at 24 and the address at 7.
    static TPayTaxData Payment() {
        return {"A", "A123456789", "01", "00", "1200", "https://pay.test/QNTax.aspx"};
    }
    // The card number has the full 16 digits; the test of the padding replaces it with a shorter
    // one.
    static TCreditCardData Card() {
        return {"A",
                "01",
                "00",
                "A123456789",
                "",
                "1200",
                "https://pay.test/QNTax.aspx",
                "B223456789",
                "4000123412341234",
                "2012"};
    }

    TestFolder program_;
    std::string savedExeDir_;
    ComTestHive hive_;
    ScopedScriptedUserInterface ui_;
};

TEST_F(PaymentServer, ChipCardAndAccountDebitHandTheirValuesInOrder) {
    Script("[ICApi]\nResult=0\n[IDApi]\nResult=0\n");
    TFCardStore store;
    FCardCreate();
    EXPECT_EQ(FCardPayTax(Payment(), store), "");
    FCardRelease();
    AccountDebitCreate();
    EXPECT_EQ(AccountDebitPayTax(Payment(), store), "");
    AccountDebitRelease();
    // One record file collects the calls of both objects, nine each. The order is part of the
    // check, since the vectors are compared whole: a missing, extra or swapped call fails. Apart
    // from the object's name, the two halves differ only in the deadline at position 22, 20170603
    // for the chip card and 20170601 for the account debit.
    const std::vector<std::string> expected = {"ICApi 7=https://pay.test/QNTax.aspx",
                                               "ICApi 8=15001",
                                               "ICApi 10=A",
                                               "ICApi 16=A123456789",
                                               "ICApi 24=1200",
                                               "ICApi 20=201605",
                                               "ICApi 22=20170603",
                                               "ICApi 12=01",
                                               "ICApi 14=00",
                                               "IDApi 7=https://pay.test/QNTax.aspx",
                                               "IDApi 8=15001",
                                               "IDApi 10=A",
                                               "IDApi 16=A123456789",
                                               "IDApi 24=1200",
                                               "IDApi 20=201605",
                                               "IDApi 22=20170601",
                                               "IDApi 12=01",
                                               "IDApi 14=00"};
    EXPECT_EQ(Recorded(), expected);
    // Both payments used the same store, so the later one's deadline is what remains.
    EXPECT_EQ(store.fields.PaymentDeadline, "20170601");
}

TEST_F(PaymentServer, ChipCardResultsGiveTheirTextAndFields) {
    struct Case {
        const char* result;
        const char* txnAmount;
        const char* errorText;
        const char* text; // the result text
        bool stored;
        const char* rCode;
        const char* lastStan;
        const char* txnStored;
        const char* shown; // the refusal's text shown; none when null
    } cases[] = {
        {"0", "1200", "", "", true, "0", "S31", "1200", nullptr},
        {"-1", "-5", "餘額不足", "", true, "1", "S33", "0", "餘額不足"},
        // A refusal without the server's text still says what happened.
        {"-1", "0", "  ", "", true, "1", "S33", "0", "線上繳稅失敗"},
        {"3", "0", "https://pay.test/update.exe", "9998:https://pay.test/update.exe", false, "", "", "", nullptr},
        {"7", "0", "卡片讀取失敗", "卡片讀取失敗", false, "", "", "", nullptr},
        {"8", "0", "   ", "線上繳稅失敗", false, "", "", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // The user interface lives for the whole test, so a box from the row before would spoil
        // the count below.
        ui_->messages.clear();
        // Positions 31 and 33 carry different values so that the check on LastStan shows which one
        // was read: S31 on success, S33 on a refusal. Position 29 gives the amount, and the row
        // with "-5" expects "0" in the store.
        Script(std::string("[ICApi]\nResult=") + c.result + "\n27=300\n29=" + c.txnAmount +
               "\n31=S31\n33=S33\n35=TX1\n37=9998\n39=" + c.errorText + "\n40=2.0\n");
        // A fresh store for each row lets the rows that store nothing be checked against empty
        // fields.
        TFCardStore store;
        FCardCreate();
        EXPECT_EQ(FCardPayTax(Payment(), store), c.text);
        FCardRelease();
        EXPECT_EQ(store.started, c.stored);
        EXPECT_EQ(store.fields.RCode, c.rCode);
        EXPECT_EQ(store.fields.LastStan, c.lastStan);
        EXPECT_EQ(store.fields.TxnAmount, c.txnStored);
        // The count must hold before messages[0] is read, hence ASSERT; a failure here ends the
        // whole test, not just the row.
        ASSERT_EQ(ui_->messages.size(), c.shown ? 1u : 0u);
        if (c.shown)
            EXPECT_EQ(ui_->messages[0].text, c.shown);
        if (c.stored) {
            EXPECT_EQ(store.fields.TxnNo, "TX1");
            EXPECT_EQ(store.fields.PayedAmount, "300");
            EXPECT_EQ(store.fields.VER, "2.0");
            EXPECT_EQ(store.fields.TaxMonth, "201605");
            EXPECT_EQ(store.fields.IdnBan, "A123456789");
            EXPECT_EQ(store.fields.PaymentDeadline, "20170603");
        }
    }
}

TEST_F(PaymentServer, CreditCardAuthorisationPadsAndReportsByResult) {
    Script(
        "[CardApi]\nResult=0\n25=1200\n33=1200\n35=S35\n39=TX9\n45=A1B2C3\n47=201705201530\n49=0\n56=3.1\n");
    TFCardStore store;
    CreditCardCreate();
    TCreditCardData card = Card();
    // Eight digits are padded on the right with eight spaces to the card number's width of 16. The
    // padded form is expected both in the message's cid and at position 28.
    card.cardNo = "40001234";
    const std::string message = CreditCardAuthorize(card, store);
    CreditCardRelease();
    EXPECT_EQ(message, "<msg>command=0&desc=交易成功。&approve_no=A1B2C3&approve_datetime=201705201530"
                       "&amount=1200&cid=40001234        </msg>");
    const std::vector<std::string> recorded = Recorded();
    // Checked with ASSERT because fixed indexes up to 12 are read below.
    ASSERT_EQ(recorded.size(), 13u);
    EXPECT_EQ(recorded[0], "CardApi 8=15001");
    EXPECT_EQ(recorded[2], "CardApi 22=20170603");
    EXPECT_EQ(recorded[7], "CardApi 18=");
    // The amount is padded on the left to seven characters, so "1200" gets three spaces.
    EXPECT_EQ(recorded[8], "CardApi 24=   1200");
    EXPECT_EQ(recorded[11], "CardApi 28=40001234        ");
    EXPECT_EQ(recorded[12], "CardApi 30=2012");
    EXPECT_EQ(store.fields.RCode, "0");
    EXPECT_EQ(store.fields.LastStan, "S35");
    EXPECT_EQ(store.fields.TxnNo, "TX9");
    EXPECT_EQ(store.fields.VER, "3.1");

    // An earlier authorisation: its data in the message, RCode "1", the server's text shown.
    Script("[CardApi]\nResult=4\n25=1000\n33=1000\n37=S37\n39=TX8\n43=已授權\n49=1000\n51=4000999988887777\n"
           "53=OLD123\n55=201705011200\n");
    // Emptied so that S35, TX9 and RCode "0" from the first authorisation cannot pass for results
    // of this one.
    store = {};
    CreditCardCreate();
    // With result 4 the approval comes from positions 53 and 55 and the card number from 51, where
    // result 0 took the approval from 45 and 47. The cid is therefore the earlier card's
    // 4000999988887777, not the number in Card().
    EXPECT_EQ(CreditCardAuthorize(Card(), store),
              "<msg>command=4&desc=已有信用卡交易成功記錄，金額相符，請繼續進行上傳申報。&approve_no=OLD123"
              "&approve_datetime=201705011200&amount=1000&cid=4000999988887777</msg>");
    CreditCardRelease();
    EXPECT_EQ(store.fields.RCode, "1");
    EXPECT_EQ(store.fields.LastStan, "S37");
    EXPECT_EQ(store.fields.PayedAmount, "1000");
    // The messages were not cleared since the test began, so a count of one also proves that the
    // successful authorisation showed no box.
    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_EQ(ui_->messages[0].text, "已授權");

    // A refusal without the server's text, as when no payment host answers:
    // the box says what the result says, never nothing.
    for (const char* script : {"", "[CardApi]\nResult=2\n43= \n"}) {
        SCOPED_TRACE(script);
        Script(script);
        ui_->messages.clear();
        store = {};
        CreditCardCreate();
        const std::string refused = CreditCardAuthorize(Card(), store);
        CreditCardRelease();
        ASSERT_EQ(ui_->messages.size(), 1u);
        // The empty script gives no result at all and ends in the general failure text; Result=2
        // has a text of its own, and its blank position 43 counts as no text.
        const std::string expected = *script ? "跨行金流交易失敗。" : "交易失敗。";
        EXPECT_EQ(ui_->messages[0].text, expected);
        // The surrounding "&desc=" and "&" make this a match of the whole description, so extra
        // words around the text would fail.
        EXPECT_NE(refused.find("&desc=" + expected + "&"), std::string::npos) << refused;
        EXPECT_EQ(store.fields.RCode, "1");
    }

    // A negative result stores nothing.
    Script("[CardApi]\nResult=-2\n");
    store = {};
    CreditCardCreate();
    // The credit card differs here from the chip card, whose result -1 does fill the store with
    // RCode "1".
    EXPECT_NE(CreditCardAuthorize(Card(), store).find("&desc=預期錯誤訊息。&"), std::string::npos);
    CreditCardRelease();
    EXPECT_FALSE(store.started);
}

TEST_F(PaymentServer, ResultTextsTakeTheServersErrors) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {{0, "交易成功。"},
                 {1, "交易失敗。"},
                 {2, "跨行金流交易失敗。"},
                 {5, "已有信用卡交易成功記錄，但卡號或金額不符，請選擇公庫繳納方式進行申報。"},
                 {-3, "預期錯誤訊息。"}};
    // These texts are asked for before any script or payment object exists, so they depend on the
    // code alone.
    for (const Case& c : cases)
        EXPECT_EQ(CreditCardResultText(c.code), c.text) << c.code;
    // Position 1 names an error number, 3 its message, and Code12 the text for number 12. The
    // expected text joins them as "Error:", the message, the text of the number and a full stop,
    // in place of the plain text that code 1 gave above.
    Script("[CardApi]\n1=12\n3=連線逾時\nCode12=主機忙碌\n");
    CreditCardCreate();
    EXPECT_EQ(CreditCardResultText(1), "Error:連線逾時主機忙碌。");
}

TEST_F(PaymentServer, AnUnregisteredComponentIsReportedAndStillCreated) {
    // Classes are registered for the user.
    TRegistry(HKEY_CURRENT_USER).DeleteKey("\\Software\\Classes\\FCARDTax.ICApi");
    // The names are removed before the Create calls, because those are what report a missing
    // registration.
    TRegistry(HKEY_CURRENT_USER).DeleteKey("\\Software\\Classes\\FCARDTax.CardApi");
    Script("[ICApi]\nResult=0\n");
    FCardCreate();
    CreditCardCreate();
    TFCardStore store;
    EXPECT_EQ(FCardPayTax(Payment(), store), "") << "the object was created";
    // Two boxes in the order of the Create calls; the payment in between adds none.
    ASSERT_EQ(ui_->messages.size(), 2u);
    EXPECT_EQ(ui_->messages[0].text, "晶片金融卡元件未註冊，請用最大權限登入系統，重新安裝申報程式");
    EXPECT_EQ(ui_->messages[1].text, "信用卡元件未註冊，請用最大權限登入系統，重新安裝申報程式");
    const std::string log = Log();
    // The log line also carries the component's registered name, which the box leaves out.
    EXPECT_NE(log.find("晶片金融卡元件(FCARDTax.ICApi)未註冊"), std::string::npos);
    EXPECT_NE(log.find("信用卡元件(FCARDTax.CardApi)未註冊"), std::string::npos);
}

} // namespace
