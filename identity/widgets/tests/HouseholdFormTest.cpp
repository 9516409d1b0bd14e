/*
 * Drives the household number dialog through its states: entry, rejected and done. Most tests
 * replace the check with a scripted one that takes its answers from a queue and notes every number
 * it was asked about, while the last test lets the built-in check talk to a local tax server.
 * Dialog and check share process-wide state, namely the number, the flag that it was accepted, and
 * the callback that puts a reason into the dialog. A known number is checked as soon as the form
 * opens, so globals and answers have to be set before that.
 */
#include "identity/widgets/ZVRHouhld.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include "exchange/ServerAddresses.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/Exception.h"
#include "helpers/ScriptedUserInterface.h"
#include "helpers/ZVRLoginState.h"
#include "helpers/tests/TestFolder.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "tools/taxserver/LocalTaxServer.h"

#include <QLabel>
#include <QLineEdit>

#include <cstdlib>
#include <deque>

namespace {

// The household check of the return-file module, answering as scripted and
// writing the server's reason into the dialog as the real one does.
struct ScriptedCheck {
    struct Answer {
        // 0 accepts the number and any other code used here rejects it. With -1 the tests give a
        // reason; with 1 and no reason the dialog shows its own text about a transmission error.
        int code;
        std::string reason;
        // Makes the check throw, as a broken connection would, instead of returning a code.
        bool fails = false;
    };
    std::deque<Answer> answers;
    // The numbers that would have gone to the server, in order; an empty list proves that no
    // request was made.
    std::vector<std::string> checkedNumbers;

    int operator()(bool inDialog) {
        EXPECT_TRUE(inDialog);
        // A number already accepted is answered with 0 before anything is noted, so it does not
        // count as a request.
        if (HouseholdChecked)
            return 0;
        checkedNumbers.push_back(HouseholdNo);
        // With nothing queued, the answer is a rejection, so a check the test did not plan cannot
        // pass as accepted. The front is copied because pop_front destroys it.
        Answer answer = answers.empty() ? Answer{1, ""} : answers.front();
        if (!answers.empty())
            answers.pop_front();
        // Thrown after the number was noted and the answer taken, so a failed request is still
        // recorded and does not fail again on the next try.
        if (answer.fails)
            throw Exception("資料傳輸錯誤,請確認網路連線狀態！(7)");
        // The callback is used only when it is set and there is a reason; otherwise the dialog
        // keeps its own wording.
        if (!answer.reason.empty() && HouseholdDialogText)
            HouseholdDialogText(answer.reason);
        return answer.code;
    }
};

// The login state, the accessible flag and the check function are globals, so they are reset on
// both sides of each test.
class HouseholdForm : public ::testing::Test {
protected:
    void SetUp() override {
        ClearLoginState();
        AccessibleVersion = false;
        LoginHouseholdIDN = "A123456789";
        // The function refers to this fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        CheckHouseholdFunction = [this](bool inDialog) { return check_(inDialog); };
    }
    void TearDown() override {
        CheckHouseholdFunction = nullptr;
        AccessibleVersion = false;
        ClearLoginState();
    }

    std::unique_ptr<TfrmHouHld> Open(bool entryOnly) {
        auto form = std::make_unique<TfrmHouHld>(entryOnly);
        // The form is shown as the active window because the tests type into it and ask which
        // control has the focus.
        ShowActive(*form);
        return form;
    }
    void Shot(QWidget& form, const std::string& state) { SaveScreenshot(form, "ZVRHouhld", state); }

    ScopedScriptedUserInterface ui_;
    ScriptedCheck check_;
};

} // namespace

TEST_F(HouseholdForm, AKnownNumberIsCheckedAtOnce) {
    // Set before the form opens: a number that is already there makes the form check it while
    // showing, with no click.
    HouseholdNo = "F1234567";
    check_.answers.push_back({0, ""});
    auto form = Open(false);
    EXPECT_EQ(check_.checkedNumbers, std::vector<std::string>{"F1234567"});
    EXPECT_TRUE(HouseholdChecked);
    EXPECT_EQ(form->State(), HouHldDone);
    EXPECT_EQ(form->labHouhldCheck->text(), QStringLiteral("戶號檢核正確."));
    for (QWidget* hidden : {static_cast<QWidget*>(form->labHouhld), static_cast<QWidget*>(form->edtHouhld),
                            static_cast<QWidget*>(form->Label3), static_cast<QWidget*>(form->Label1),
                            static_cast<QWidget*>(form->btnCancel)})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    // With Cancel hidden, OK stands alone and has a position of its own.
    EXPECT_EQ(form->btnOK->x(), 128);
    EXPECT_EQ(form->btnOK->text(), QStringLiteral("確定"));
    EXPECT_EQ(form->Label2->text(),
              QStringLiteral("＊本系統採用之檢查戶號，以105年12月31日之戶政　資料為準"));
    Shot(*form, "accepted");
    Click(*form, "btnOK");
    EXPECT_EQ(form->result(), mrOk);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(HouseholdForm, ANumberAcceptedEarlierShowsCorrectWithoutARequest) {
    HouseholdNo = "F1234567";
    HouseholdChecked = true;
    // Has to be in place before the modal call below, which would otherwise wait for a click that
    // never comes.
    DialogAnswerer answer("btnOK");
    EXPECT_TRUE(ShowHouseholdCheck(false));
    EXPECT_TRUE(check_.checkedNumbers.empty());
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(answer.Shown().title, QStringLiteral("戶號檢核"));
}

TEST_F(HouseholdForm, EntryOnlyStoresTheNumberAndClosesWithoutARequest) {
    auto form = Open(true);
    EXPECT_EQ(form->State(), HouHldEntry);
    EXPECT_EQ(form->labHouhld->text(), QStringLiteral("戶號："));
    EXPECT_EQ(form->labHouhldCheck->text(), QStringLiteral("請輸入戶號（戶口名簿戶號）"));
    EXPECT_EQ(QApplication::focusWidget(), form->edtHouhld);
    EXPECT_EQ(FocusChain(*form), (std::vector<std::string>{"edtHouhld", "btnOK", "btnCancel"}));
    Shot(*form, "entry");
    // Nine characters are typed: the f becomes F and the trailing x no longer fits.
    TypeText(QStringLiteral("f1234567x"));
    EXPECT_EQ(form->edtHouhld->text(), QStringLiteral("F1234567")) << "upper case, at most 8 characters";
    // The spaces are set directly, to show that trimming happens when OK stores the number.
    form->edtHouhld->setText(QStringLiteral(" F12345 "));
    Click(*form, "btnOK");
    EXPECT_EQ(form->result(), mrOk);
    EXPECT_EQ(HouseholdNo, "F12345") << "stored trimmed";
    EXPECT_TRUE(check_.checkedNumbers.empty());
    EXPECT_FALSE(HouseholdChecked);
}

TEST_F(HouseholdForm, ARejectionAsksAgainAndTheSecondOKSends) {
    // The answers are used in this order: the first number is rejected with a reason, the second
    // accepted.
    check_.answers = {{-1, "戶號與身分證統一編號不符"}, {0, ""}};
    auto form = Open(false);
    TypeInto(*form, "edtHouhld", QStringLiteral("F7654321"));
    Click(*form, "btnOK");
    EXPECT_EQ(check_.checkedNumbers, std::vector<std::string>{"F7654321"});
    EXPECT_EQ(form->State(), HouHldRejected);
    EXPECT_EQ(form->btnOK->text(), QStringLiteral("重新輸入"));
    EXPECT_EQ(form->labHouhld->text(), QStringLiteral("戶號：F7654321"));
    EXPECT_FALSE(form->edtHouhld->isVisible());
    EXPECT_EQ(form->labHouhldCheck->text(), QStringLiteral("戶號與身分證統一編號不符"));
    EXPECT_TRUE(form->btnOK->isEnabled());
    Shot(*form, "rejected");

    // In the rejected state OK does not send. It goes back to an empty entry, so a new number and
    // another OK are needed.
    Click(*form, "btnOK");
    EXPECT_EQ(check_.checkedNumbers.size(), 1u) << "the first OK only reopens the entry";
    EXPECT_EQ(form->State(), HouHldEntry);
    EXPECT_TRUE(form->edtHouhld->isVisible());
    EXPECT_TRUE(form->edtHouhld->text().isEmpty());
    EXPECT_EQ(form->btnOK->text(), QStringLiteral("確定"));
    TypeInto(*form, "edtHouhld", QStringLiteral("F1234567"));
    Click(*form, "btnOK");
    EXPECT_EQ(check_.checkedNumbers, (std::vector<std::string>{"F7654321", "F1234567"}));
    EXPECT_EQ(form->State(), HouHldDone);
    EXPECT_TRUE(HouseholdChecked);
}

TEST_F(HouseholdForm, BadInputAndFailuresKeepTheEntry) {
    auto form = Open(false);
    // Three spaces count as no number: the error comes from the dialog itself and the check is
    // never called.
    TypeInto(*form, "edtHouhld", QStringLiteral("   "));
    Click(*form, "btnOK");
    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_EQ(ui_->messages[0].kind, MessageKindError);
    EXPECT_EQ(ui_->messages[0].text, GetMessageText("Error_Startup_Houhld"));
    EXPECT_TRUE(check_.checkedNumbers.empty());
    EXPECT_EQ(form->State(), HouHldEntry);
    EXPECT_EQ(form->labHouhldCheck->text(), QStringLiteral("請輸入戶號（戶口名簿戶號）"))
        << "no check runs, none is announced";
    Shot(*form, "empty-number");

    check_.answers = {{1, ""}};
    form->edtHouhld->setText(QStringLiteral("F1234567"));
    Click(*form, "btnOK");
    EXPECT_EQ(form->State(), HouHldRejected);
    EXPECT_EQ(form->labHouhldCheck->text(), QStringLiteral("網路傳輸過程錯誤."));
    EXPECT_EQ(form->btnOK->text(), QStringLiteral("重新輸入"));
    Shot(*form, "empty-reply");

    // This click only leaves the rejected state. Without it, the OK below would reopen the entry
    // instead of sending.
    Click(*form, "btnOK");
    // The third member makes the check throw. The error is shown in a message and the dialog stays
    // in entry with OK enabled, so the user can try again.
    check_.answers = {{0, "", true}};
    form->edtHouhld->setText(QStringLiteral("F1234567"));
    Click(*form, "btnOK");
    EXPECT_EQ(ui_->messages.back().kind, MessageKindError);
    EXPECT_EQ(ui_->messages.back().text, "資料傳輸錯誤,請確認網路連線狀態！(7)");
    EXPECT_EQ(form->State(), HouHldEntry);
    EXPECT_TRUE(form->btnOK->isEnabled());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(HouseholdChecked);

    Click(*form, "btnCancel");
    EXPECT_EQ(form->result(), mrCancel);
    EXPECT_EQ(HouseholdNo, "F1234567") << "cancel keeps the last number typed";
}

TEST_F(HouseholdForm, TheAccessibleVersionReadsTheResultOut) {
    // With this flag set, the result also comes as a message, besides the text in the dialog.
    AccessibleVersion = true;
    HouseholdNo = "F1234567";
    check_.answers = {{-1, "戶號錯誤"}};
    auto form = Open(false);
    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_EQ(ui_->messages[0].kind, MessageKindInformation);
    EXPECT_EQ(ui_->messages[0].text, "戶號錯誤");
}

TEST_F(HouseholdForm, ChecksAgainstTheTaxServer) {
    // The request has to go straight to the local server, and a proxy set in the environment could
    // divert it.
    for (const char* name :
         {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
        ::unsetenv(name);
    TestFolder folder;
    const TTestCertificates certificates = MakeTestCertificates(folder.Path("pki"));
    TLocalTaxServer server(certificates.server);
    const TServerAddresses savedAddresses = ServerAddresses;
    ServerAddresses.TaxServer = server.BaseURL();
    // The server's certificate is made for this test, so the client is given the authority file
    // that vouches for it.
    ServerAddresses.ExtraCAFile = certificates.caFile.string();
    // Without a replacement function, the dialog uses the real check.
    CheckHouseholdFunction = nullptr;
    // The reason is sent in CP950, as the label test below expects it back as readable text. This
    // reply meets the request made on opening, the one after it the second number.
    server.Queue(HouseholdPath,
                 TScriptedReply::Text("result_id=-1>result_data=" + Utf8ToCp950("查無此戶號") + ">"));
    server.Queue(HouseholdPath, TScriptedReply::Text("result_id=0>"));

    HouseholdNo = "F7654321";
    auto form = Open(false);
    EXPECT_EQ(form->State(), HouHldRejected);
    EXPECT_EQ(form->labHouhldCheck->text(), QStringLiteral("查無此戶號"));
    Click(*form, "btnOK");
    TypeInto(*form, "edtHouhld", QStringLiteral("F1234567"));
    Click(*form, "btnOK");
    EXPECT_EQ(form->State(), HouHldDone);
    EXPECT_TRUE(HouseholdChecked);

    const std::vector<TRecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The login number is sent along with the household number, under a field of its own.
    EXPECT_EQ(requests[0].Field("idn"), "A123456789");
    EXPECT_EQ(requests[0].Field("houhldPfn"), "F7654321");
    EXPECT_EQ(requests[1].Field("houhldPfn"), "F1234567");
    EXPECT_TRUE(ui_->messages.empty()) << "the server's reason shows in the dialog, not in a message";
    ServerAddresses = savedAddresses;
}
