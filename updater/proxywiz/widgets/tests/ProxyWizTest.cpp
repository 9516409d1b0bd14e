/*
 * Tests the proxy settings program at two levels: the rules as plain functions, and the real
 * dialog driven by clicks and keys. The dialog tests mostly go through Edit, which runs
 * EditProxySettings on a file in ExeDir while a callback plays the user. They then read the keys
 * back from the file and the last line from the action log. The last two tests show the dialog
 * without EditProxySettings, to check its look, focus order and accessible names.
 */
#include "updater/proxywiz/widgets/PSMain.h"

#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "platform/IniFile.h"
#include "recordmodel/widgets/ColorCtrl.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/testsupport/AccessibleTree.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/tests/ModuleFixture.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <gmock/gmock.h>

#include <functional>

namespace {

TEST(ProxyWizRules, LayoutsKeysAndWhatIsWritten) {
    EXPECT_EQ(ProxyLayout(true).buttonsTop, 170);
    EXPECT_EQ(ProxyLayout(true).height, 229);
    EXPECT_EQ(ProxyLayout(false).buttonsTop, 88);
    EXPECT_EQ(ProxyLayout(false).height, 147);
    // Both values are needed for the local-network choice; either one alone opens on dial-up.
    EXPECT_TRUE(OpeningFields("h", "1").etherNet);
    EXPECT_FALSE(OpeningFields("h", "").etherNet);
    EXPECT_FALSE(OpeningFields("", "1").etherNet);
    for (char32_t accepted : {U'0', U'9', U'\b', U'\r'})
        EXPECT_TRUE(AcceptPortCharacter(accepted));
    // The last character is a full-width five: a digit in Unicode, but not one the port takes.
    for (char32_t dropped : {U'a', U' ', U'-', U'５'})
        EXPECT_FALSE(AcceptPortCharacter(dropped));
    // The dial-up choice empties the editors, while the local-network choice leaves them as they
    // are.
    EXPECT_EQ(ClosedFields({false, "h", "1"}).host, "");
    EXPECT_EQ(ClosedFields({true, "h", "1"}).port, "1");

    const TProxyValues read{"old.host", "8080"};
    struct Case {
        bool ok;
        TProxyFields closed;
        std::string host, port;
    };
    // In order: surrounding spaces are kept as typed; a port without a host is dropped, so "3128"
    // becomes empty; dial-up gives two empty values; Cancel ignores the edited "new" and "1" and
    // gives back what was read.
    for (const Case& c : std::vector<Case>{{true, {true, " spaced ", "1"}, " spaced ", "1"},
                                           {true, {true, "", "3128"}, "", ""},
                                           {true, {false, "", ""}, "", ""},
                                           {false, {true, "new", "1"}, "old.host", "8080"}}) {
        const TProxyValues values = ValuesToWrite(c.ok, read, c.closed);
        EXPECT_EQ(values.host, c.host);
        EXPECT_EQ(values.port, c.port);
    }
    EXPECT_EQ(ProxyLogLine({"", ""}), "設定ProxyIP=, ProxyPort=");

    // An empty port is accepted beside a valid host.
    EXPECT_FALSE(ProxyFieldsError({true, "proxy.example.tw", ""}));
    EXPECT_FALSE(ProxyFieldsError({true, "10.1.2.3", "3128"}));
    EXPECT_FALSE(ProxyFieldsError({false, "user:pw@evil", "x"})); // dial-up stores nothing
    // Refused are user information in the host, a scheme before it, a port above the range (70000
    // exceeds 65535) and a port with a letter.
    for (const TProxyFields& refused : {TProxyFields{true, "user:pw@evil", "80"}, TProxyFields{true, "socks5://h", "80"},
                                        TProxyFields{true, "h", "70000"}, TProxyFields{true, "h", "8x1"}})
        EXPECT_TRUE(ProxyFieldsError(refused)) << refused.host << " " << refused.port;
}

// Works on "SetProxy.ini" in ExeDir. A test that needs existing settings calls WriteIni first;
// without it the dialog starts with no file.
class ProxyWizTest : public ModuleFixture {
protected:
    std::string Ini() const { return ExeDir + "SetProxy.ini"; }
    void WriteIni(const std::string& host, const std::string& port) {
        WriteFileAtomically(Ini(), "[ProxyDeta]\r\nProxyIP=" + host + "\r\nProxyPort=" + port + "\r\n");
    }
    std::string Key(const char* name) {
        TIniFile ini(Ini());
        return ini.ValueExists("ProxyDeta", name) ? ini.ReadString("ProxyDeta", name, "") : "<none>";
    }
    // Takes the text between the last two line ends. For "A\r\nB\r\n" the last is at 4 and the one
    // before at 1, so the line starts at 3 and is "B". With a single line there is no earlier line
    // end and it starts at 0. The log must end in a line end.
    std::string LastLogLine() {
        const std::string log = ReadFileBytes(ActionLogPath());
        const size_t end = log.rfind("\r\n");
        const size_t start = log.rfind("\r\n", end - 1);
        const std::string line = log.substr(start == std::string::npos ? 0 : start + 2, end - (start == std::string::npos ? 0 : start + 2));
        return line.substr(line.find(' ', line.find(' ') + 1) + 1); // after the time and the program
    }
    // Runs the program's work with the dialog; `user` acts on the shown dialog.
    void Edit(const std::function<void(TfrmPSMain&)>& user) {
        TfrmPSMain dialog;
        // Set up before EditProxySettings, which returns only after the dialog has closed; `user`
        // therefore has to close it. The check at the end fails a test whose dialog was never
        // answered.
        DialogAnswerer answer("", [&](QWidget&) { user(dialog); });
        EditProxySettings(ExeDir, [&dialog](const TProxyFields& opening) { return dialog.Ask(opening); });
        EXPECT_TRUE(answer.Answered());
    }
};

TEST_F(ProxyWizTest, DialUpWithOkWritesBothKeysEmpty) {
    WriteIni("10.1.2.3", "3128");
    Edit([](TfrmPSMain& dialog) {
        // Both values are in the file, so the dialog opens on the local-network layout, 229 high.
        EXPECT_EQ(dialog.height(), 229);
        SaveScreenshot(dialog, "PSMain", "lan");
        Click(dialog, "rbtnDialup");
        EXPECT_EQ(dialog.height(), 147);
        EXPECT_FALSE(dialog.edProxyIP->isVisible());
        EXPECT_EQ(dialog.btnOk->y(), 88);
        SaveScreenshot(dialog, "PSMain", "dialup");
        Click(dialog, "btnOk");
    });
    // The old host and port are overwritten with empty values; the keys themselves stay in the
    // file.
    EXPECT_EQ(Key("ProxyIP"), "");
    EXPECT_EQ(Key("ProxyPort"), "");
    EXPECT_EQ(LastLogLine(), "設定ProxyIP=, ProxyPort=");
}

// Two runs on the same file: the first stores a host without a port, the second adds the port to
// it.
TEST_F(ProxyWizTest, LocalNetworkHostWithoutPortIsStoredAndTheMainProgramReadsIt) {
    Edit([](TfrmPSMain& dialog) {
        EXPECT_TRUE(dialog.rbtnDialup->isChecked()); // no file: the dial-up choice
        EXPECT_EQ(dialog.height(), 147);
        SaveScreenshot(dialog, "PSMain", "opening");
        Click(dialog, "rbtnEtherNet");
        EXPECT_EQ(dialog.height(), 229);
        TypeInto(dialog, "edProxyIP", "proxy.example.tw");
        Click(dialog, "btnOk");
    });
    EXPECT_EQ(Key("ProxyIP"), "proxy.example.tw");
    EXPECT_EQ(Key("ProxyPort"), "");
    EXPECT_EQ(LastLogLine(), "設定ProxyIP=proxy.example.tw, ProxyPort=");

    Edit([](TfrmPSMain& dialog) {
        // The port editor is hidden at this point but still takes the text, and switching to the
        // local network keeps it.
        TypeInto(dialog, "edProxyPort", "3128");
        EXPECT_FALSE(dialog.rbtnEtherNet->isChecked()); // the port was empty: dial-up
        Click(dialog, "rbtnEtherNet");
        // The host was never retyped: it was read from the file into the hidden editor and is
        // stored again with the port.
        PressKey(dialog, "edProxyPort", Qt::Key_Return); // Enter in an edit is OK
    });
    EXPECT_EQ(Key("ProxyPort"), "3128");
    CreateModule(); // the main program reads the file when its data module is made
    EXPECT_EQ(ProxyHostSetting, "proxy.example.tw");
    EXPECT_EQ(ProxyPortSetting, "3128");
}

TEST_F(ProxyWizTest, LocalNetworkWithoutHostWritesBothKeysEmpty) {
    WriteIni("10.1.2.3", "3128");
    Edit([](TfrmPSMain& dialog) {
        // The port editor still holds "3128", yet both keys end up empty, since a port is not
        // stored without a host.
        dialog.edProxyIP->clear();
        PressKey(dialog, "edProxyIP", Qt::Key_Enter);
    });
    EXPECT_EQ(Key("ProxyIP"), "");
    EXPECT_EQ(Key("ProxyPort"), "");
}

TEST_F(ProxyWizTest, CancelWritesBackWhatWasReadAndCreatesTheFile) {
    WriteIni("10.1.2.3", "3128");
    Edit([](TfrmPSMain& dialog) {
        EXPECT_TRUE(dialog.rbtnEtherNet->isChecked());
        EXPECT_EQ(dialog.edProxyIP->text(), "10.1.2.3");
        // The host editor now differs from the file, so the checks below prove that Cancel writes
        // the values read, not those edited.
        TypeInto(dialog, "edProxyIP", "9");
        PressKey(dialog, "edProxyIP", Qt::Key_Escape);
    });
    EXPECT_EQ(Key("ProxyIP"), "10.1.2.3");
    EXPECT_EQ(Key("ProxyPort"), "3128");
    EXPECT_EQ(LastLogLine(), "設定ProxyIP=10.1.2.3, ProxyPort=3128");

    std::filesystem::remove(Ini());
    Edit([](TfrmPSMain& dialog) { Click(dialog, "btnCancel"); });
    EXPECT_EQ(Key("ProxyIP"), "");
    EXPECT_EQ(Key("ProxyPort"), "");
}

TEST_F(ProxyWizTest, PortTakesDigitsAndRefusedValuesKeepTheDialogOpen) {
    WriteIni("10.1.2.3", "3128");
    Edit([this](TfrmPSMain& dialog) {
        dialog.edProxyPort->clear();
        // The letter is dropped on its way to the editor and the digits around it arrive.
        TypeInto(dialog, "edProxyPort", "8a0");
        EXPECT_EQ(dialog.edProxyPort->text(), "80");
        // Backspace carries a control character, which the port filter has to let through.
        PressKey(dialog, "edProxyPort", Qt::Key_Backspace);
        EXPECT_EQ(dialog.edProxyPort->text(), "8");
        // The key filter does not see pasted text, so the check on OK has to catch it.
        QGuiApplication::clipboard()->setText("x1");
        dialog.edProxyPort->paste(); // pasted text is not filtered
        EXPECT_EQ(dialog.edProxyPort->text(), "8x1");
        Click(dialog, "btnOk");
        EXPECT_TRUE(dialog.isVisible()); // refused: the dialog stays
        // Exactly one message: a refused OK warns once.
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages()[0], "代理伺服器的網址或連接埠不正確，請重新輸入！");
        // A valid port lets the second OK close the dialog; otherwise Edit would not return.
        dialog.edProxyPort->setText("8081");
        Click(dialog, "btnOk");
    });
    EXPECT_EQ(Key("ProxyIP"), "10.1.2.3");
    EXPECT_EQ(Key("ProxyPort"), "8081");
}

TEST_F(ProxyWizTest, DialogLooksAsDesignedAndTabsInOrder) {
    TfrmPSMain dialog;
    EXPECT_EQ(dialog.windowTitle(), "網際網路稅務系統 代理伺服器設定");
    EXPECT_EQ(dialog.width(), 452);
    EXPECT_EQ(dialog.labTitle->text(), "HTTP Proxy 代理伺服器設定");
    EXPECT_EQ(dialog.labTitle->height(), 25);
    EXPECT_EQ(dialog.btnOk->text(), "確定");
    EXPECT_EQ(dialog.btnCancel->text(), "取消");
    EXPECT_EQ(dialog.font().pixelSize(), 15);
    // Puts the dialog into the local-network layout, so that both editors take part in the focus
    // chain checked below.
    dialog.ShowFields({true, "h", "1"});
    const TProxyFields shown = dialog.Fields(); // the editors give back what they show
    EXPECT_TRUE(shown.etherNet);
    EXPECT_EQ(shown.host, "h");
    EXPECT_EQ(shown.port, "1");
    // The dialog is not shown yet, so isVisible would be false here; isVisibleTo tells whether the
    // editor would appear together with it.
    EXPECT_TRUE(dialog.edProxyPort->isVisibleTo(&dialog));
    ShowActive(dialog);
    EXPECT_FALSE(dialog.labInfo->isVisible());
    EXPECT_FALSE(dialog.Panel1->isVisible());
    // The two choices are one Tab stop (the arrow keys move between them).
    EXPECT_EQ(FocusChain(dialog), (std::vector<std::string>{"rbtnDialup", "edProxyIP", "edProxyPort", "btnOk", "btnCancel"}));
    dialog.reject();
}

TEST_F(ProxyWizTest, AScreenReaderReadsEachControlByItsCaption) {
    TfrmPSMain dialog;
    // Both layouts are walked, as the dial-up one hides the labels and editors.
    for (const bool etherNet : {true, false}) {
        SCOPED_TRACE(etherNet);
        dialog.ShowFields({etherNet, "proxy.example.tw", "3128"});
        ShowActive(dialog);
        // Lets pending show and layout events run before the tree is read.
        QApplication::processEvents();
        EXPECT_THAT(AccessibilityFaults(WalkAccessibleTree(dialog)), ::testing::IsEmpty());
        SaveScreenshot(dialog, "PSMain", etherNet ? "accessible_lan" : "accessible_dialup");
    }
    dialog.ShowFields({true, "proxy.example.tw", "3128"});
    QApplication::processEvents();
    // The editors have no caption of their own; the expected names are the texts of the labels
    // beside them.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(dialog.edProxyIP)->text(QAccessible::Name), "網址:");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(dialog.edProxyPort)->text(QAccessible::Name), "連接埠:");
    dialog.reject();
}

} // namespace
