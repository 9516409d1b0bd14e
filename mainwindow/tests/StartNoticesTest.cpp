// The start notices: the security notice with its version buttons, links
// and the garbled-characters notice before it; the garbled-characters and
// connection-settings notices.
#include "helpers/CusDialog.h"
#include "helpers/LogUtil.h"
#include "helpers/ZVRFolders.h"
#include "helpers/tests/TestFolder.h"
#include "mainwindow/NoticePanel.h"
#include "exchange/ServerAddresses.h"
#include "mainwindow/ZVRAttention.h"
#include "mainwindow/ZVRNotBig5Msg.h"
#include "mainwindow/ZVRTLSMsg.h"
#include "platform/tests/TestEnvironment.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QAccessible>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;

// Shows the start notices as real Qt dialogs and checks their texts, layout, keyboard and screen
// reader access, and the ways out of them. The fixture points the global ExeDir at a temporary
// folder, where the notices find their pictures and the log is written, and sets the server
// addresses to their defaults; both globals are put back afterwards. What would reach outside,
// such as opening a page, goes through hooks that record the call instead. Tests that run a notice
// modally create the answering object first, because exec returns only when the notice has closed.
const std::string TLSPage = "https://www.tax.example.tw/info_ZQX_download.html?id=1#";

// A program folder with the notices' pictures; the log is written there.
class StartNotices : public ::testing::Test {
protected:
    StartNotices() {
        savedExeDir_ = ExeDir;
        // The closing slash is needed because file names are appended to ExeDir directly, as in
        // Log.
        ExeDir = program.path().string() + "/";
        // The pictures are copies, so a test may delete one without touching the program's own
        // folder.
        for (const char* picture : {"NotBig5Msg.png", "NotBig5Link.png", "TLSMsg.png"})
            std::filesystem::copy_file(std::filesystem::path(ZVR_BIN_DIR) / picture, program / picture);
        ServerAddresses = TServerAddresses{};
        // Tests start from the ordinary version, whatever an earlier test chose.
        AccessibleVersion = false;
    }
    ~StartNotices() override {
        ExeDir = savedExeDir_;
        ServerAddresses = savedAddresses_;
    }

    // The hooks write into this fixture, so a form that holds them must not outlive it. By default
    // the system counts as set for Traditional Chinese, which keeps the garbled-characters notice
    // out of tests that are not about it.
    TAttentionHooks RecordingHooks(bool traditionalChinese = true) {
        TAttentionHooks hooks;
        hooks.SetForTraditionalChinese = [traditionalChinese] { return traditionalChinese; };
        hooks.ShowNotBig5Msg = [this] { ++notBig5Shown; };
        hooks.OpenUrl = [this](const std::string& url) { opened.push_back(url); };
        return hooks;
    }
    std::string Log() const { return ReadFile(ExeDir + "Action.Log"); }

    TemporaryFolder program;
    int notBig5Shown = 0;
    std::vector<std::string> opened;

private:
    std::string savedExeDir_;
    // Initialised here and not in the constructor body: member initialisers run before that body,
    // so this still takes the addresses from before they are reset there.
    TServerAddresses savedAddresses_ = ServerAddresses;
};

TEST_F(StartNotices, TheSecurityNoticeShowsItsTextsInTheSystemsOrder) {
    TfrmAttention form(RecordingHooks());
    ShowActive(form);
    EXPECT_EQ(form.windowTitle(), "網路報稅安全注意事項");
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_EQ(Named<QLabel>(form, "Panel2")->text(),
              "本人已閱讀並瞭解「網路報稅安全注意事項」，並會注意妥善保管個人之報稅等機敏資料。");
    EXPECT_EQ(Named<QLabel>(form, "plTLSLink1")->text(),
              "＊請於申報上傳前更新您的傳輸加密設定，細節說明請見報稅網站 ");
    EXPECT_EQ(Named<QLabel>(form, "plTLSLink2")->text().toStdString(), TLSPage);
    EXPECT_EQ(Named<QLabel>(form, "Panel1")->text(), "注意：本軟體提供無障礙使用環境，需搭配視覺障礙輔助工具使用");
    EXPECT_EQ(Named<QLabel>(form, "Panel1")->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(Named<QLabel>(form, "Panel2")->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_TRUE(Named<QLabel>(form, "plTLSLink1")->font().underline());

    auto* memo = Named<QPlainTextEdit>(form, "Memo1");
    EXPECT_TRUE(memo->isReadOnly());
    // The text is compared whole, line breaks and full-width indents included, so a change of
    // wording must be made here too. Both addresses in it come from the server addresses, here
    // their defaults.
    EXPECT_EQ(memo->toPlainText(),
              "１．勿在不明的網站上報稅或下載報稅軟體，正確報稅網站為 https://tax.example.tw。\n"
              "\n"
              "２．報稅及機敏資料勿於安裝P2P共享軟體（如：Foxy、eMule、BitTorrent、BitComet\n"
              "　　等等數十種）的電腦環境中使用；並於報稅完成後，將個人報稅資料自電腦硬碟中\n"
              "　　移除，以確保個人資料安全。\n"
              "\n"
              "３．勿在公眾電腦（如網咖）上報稅。\n"
              "\n"
              "４．勿在未安裝防毒軟體、防火牆的電腦環境上報稅。\n"
              "\n"
              "５．請隨時更新電腦上的修補程式及病毒碼，報稅前掃毒以確認電腦安全。\n"
              "\n"
              "６．報稅後可至電子報稅系統（https://tax.example.tw）查詢資料上傳情形。\n"
              "\n"
              "７．勿委託他人代為報稅。");

    // The tab order is not the order on screen: the accessible version's button comes before the
    // ordinary one, though it stands to the right of it. The text panels are in the chain as well,
    // so that the keyboard reaches them.
    EXPECT_THAT(FocusChain(form), ElementsAre("Panel2", "plTLSLink1", "plTLSLink2", "Memo1", "Panel1", "btnOk",
                                              "btnOk2", "btnCancel"));
    // One row under the memo, left to right: ordinary, accessible, leave.
    auto* ordinary = Named<TGradBtn>(form, "btnOk2");
    auto* accessible = Named<TGradBtn>(form, "btnOk");
    auto* leave = Named<TGradBtn>(form, "btnCancel");
    EXPECT_EQ(ordinary->DisplayText(), "使用一般版");
    EXPECT_EQ(accessible->DisplayText(), "無障礙版輔具版");
    EXPECT_EQ(leave->DisplayText(), "離開本系統");
    EXPECT_LT(ordinary->x(), accessible->x());
    EXPECT_LT(accessible->x(), leave->x());
    EXPECT_EQ(ordinary->y(), leave->y());
    EXPECT_GT(ordinary->y(), Named<QLabel>(form, "Panel1")->y());
    // y + height - 1 is the memo's last pixel row, so a panel that starts directly beneath it
    // passes and one that overlaps by a single row fails.
    EXPECT_GT(Named<QLabel>(form, "Panel1")->y(), memo->y() + memo->height() - 1);

    // At the size of its inner panel the notice is captured whole; the pending events are handled
    // first so that the new size has taken effect.
    form.resize(form.findChild<QWidget*>("pnlClient")->size());
    QCoreApplication::processEvents();
    SaveScreenshot(form, "startup", "attention");
    form.resize(640, 420);
    QCoreApplication::processEvents();
    auto* scroller = Named<QScrollArea>(form, "sbClient");
    EXPECT_TRUE(scroller->verticalScrollBar()->isVisible()) << "a smaller window scrolls";
    EXPECT_TRUE(scroller->horizontalScrollBar()->isVisible());
    EXPECT_EQ(memo->width(), 1028) << "the controls keep their size";
    SaveScreenshot(form, "startup", "attention-small");
}

// The start notices on every screen of the run (1024x768 and 1366x768 in
// the laptop run): the frame inside the free part of the screen, the
// buttons whole on it, the rest of the notice scrolled to.
TEST_F(StartNotices, TheStartNoticesFitTheScreenWithTheirButtons) {
    ScreenFitInstalled fit;
    for (QScreen* screen : QGuiApplication::screens()) {
        const std::string size = ScreenSizeName(*screen);
        // The notices are built anew for each screen, so no size or scroll position carries over
        // from the one before.
        TfrmAttention attention(RecordingHooks());
        TfrmTLSMsg tls;
        TfrmNotBig5Msg notBig5;
        struct Notice {
            QDialog* dialog;
            QSize design;
            std::vector<const char*> buttons;
        };
        // The sizes are those of the inner panel as designed. At 836 to 986 pixels high, none of
        // the three fits a screen of 768 without scrolling.
        const Notice notices[] = {{&attention, {1060, 836}, {"btnOk", "btnOk2", "btnCancel"}},
                                  {&tls, {800, 920}, {"btnOk"}},
                                  {&notBig5, {800, 986}, {"Image2"}}};
        for (const auto& [notice, design, buttons] : notices) {
            const std::string name = notice->objectName().toStdString();
            // Where a parent on that screen would open it: near its top.
            notice->move(screen->geometry().topLeft() + QPoint(0, 40));
            notice->show();
            QCoreApplication::processEvents();
            ExpectInsideScreen(*notice, *screen, name);
            auto* scroller = Named<QScrollArea>(*notice, "sbClient");
            for (const char* buttonName : buttons) {
                auto* button = Named<QWidget>(*notice, buttonName);
                // Scrolls just far enough for the button to show, with no margin. Its rectangle is
                // taken only afterwards, since scrolling moves it.
                scroller->ensureWidgetVisible(button, 0, 0);
                const QRect shown(button->mapToGlobal(QPoint()), button->size());
                EXPECT_TRUE(screen->availableGeometry().contains(shown)) << buttonName << " on " << size;
                // Being on the screen is not enough: a button scrolled out of the notice could
                // still have coordinates on the screen, so it must lie within the window too.
                EXPECT_TRUE(notice->geometry().contains(shown)) << buttonName << " whole in its window on " << size;
            }
            // Only the frame may shrink to fit; the panel inside keeps its designed size and is
            // scrolled.
            EXPECT_EQ(Named<QWidget>(*notice, "pnlClient")->size(), design) << "the controls keep their places";
            SaveScreenshot(*notice, "startup", name + "-" + size);
            notice->hide();
        }
    }
}

TEST_F(StartNotices, EachVersionButtonLogsOnceSetsTheChoiceAndAccepts) {
    struct Case {
        const char* button;
        bool accessible;
        std::string logLine;
    };
    for (const Case& c : {Case{"btnOk", true, "使用無障礙版登入"}, Case{"btnOk2", false, "使用一般版登入"}}) {
        SCOPED_TRACE(c.button);
        // The log is removed so that the line count below covers this button alone.
        std::filesystem::remove(ExeDir + "Action.Log");
        // Starts from the opposite choice, so a button that sets nothing cannot pass by chance.
        AccessibleVersion = !c.accessible;
        bool setBeforeClosing = false;
        TfrmAttention form(RecordingHooks());
        // The finished signal comes before exec returns. Checking the choice inside it proves that
        // it was made before the notice closed, and not merely by the time the caller looks.
        QObject::connect(&form, &QDialog::finished, &form,
                         [&] { setBeforeClosing = AccessibleVersion == c.accessible; });
        DialogAnswerer answer(c.button);
        EXPECT_EQ(form.exec(), mrOk);
        EXPECT_TRUE(setBeforeClosing);
        EXPECT_EQ(AccessibleVersion, c.accessible);
        const std::string log = Log();
        // A log line ends in a line break, so one break means that a single press wrote one line.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
    }
}

TEST_F(StartNotices, EveryOtherWayOutOfTheSecurityNoticeIsLeaving) {
    // The button, the Escape key and closing the window must all end alike: exec gives something
    // other than mrOk, and no log file is created, not even an empty one. Escape is sent to btnOk2
    // to show that a focused version button does not turn it into a choice.
    const std::vector<std::pair<const char*, std::function<void(QWidget&)>>> ways = {
        {"離開本系統", [](QWidget& d) { Click(d, "btnCancel"); }},
        {"Esc", [](QWidget& d) { PressKey(d, "btnOk2", Qt::Key_Escape); }},
        {"window manager", [](QWidget& d) { d.close(); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        TfrmAttention form(RecordingHooks());
        DialogAnswerer answer({}, leave);
        EXPECT_NE(form.exec(), mrOk);
        EXPECT_FALSE(std::filesystem::exists(ExeDir + "Action.Log"));
    }
}

TEST_F(StartNotices, TheGarbledCharactersNoticeComesFirstUnlessTheSystemShowsTraditionalChinese) {
    for (bool traditional : {false, true}) {
        SCOPED_TRACE(traditional);
        TAttentionHooks hooks = RecordingHooks(traditional);
        // The form takes its hooks when it is built, so the hook cannot name the form yet. It
        // reaches it through this pointer, which is filled in before the first show.
        TfrmAttention* shownForm = nullptr;
        // Starts as true, so that only a hook that ran and found the notice hidden can make the
        // check below succeed.
        bool attentionVisible = true;
        hooks.ShowNotBig5Msg = [&] {
            ++notBig5Shown;
            attentionVisible = shownForm->isVisible();
        };
        notBig5Shown = 0;
        TfrmAttention form(hooks);
        shownForm = &form;
        ShowActive(form);
        form.hide();
        form.show(); // the check runs once, at the first show
        EXPECT_EQ(notBig5Shown, traditional ? 0 : 1);
        if (!traditional) {
            EXPECT_FALSE(attentionVisible) << "the security notice shows only after the other one";
        }
    }
}

TEST(TraditionalChineseTest, ALocaleTableDecides) {
    struct Case {
        QLocale locale;
        bool font;
        bool expected;
    };
    // Language, script and font decide together. Singapore appears with both scripts and only the
    // traditional one passes, so the country alone does not settle it; English in Taiwan fails on
    // the language. The first locale fails once the font is missing.
    const std::vector<Case> cases = {
        {QLocale(QLocale::Chinese, QLocale::Taiwan), true, true},
        {QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::HongKong), true, true},
        {QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Singapore), true, true},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), false, false},
        {QLocale(QLocale::Chinese, QLocale::China), true, false},
        {QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::Singapore), true, false},
        {QLocale(QLocale::English, QLocale::Taiwan), true, false},
        {QLocale(QLocale::English, QLocale::UnitedStates), true, false},
        {QLocale::c(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + (c.font ? " with font" : " without font"));
        EXPECT_EQ(IsSetForTraditionalChinese(c.locale, c.font), c.expected);
    }
}

TEST_F(StartNotices, TheLinksOpenTheConnectionEncryptionPage) {
    TfrmAttention form(RecordingHooks());
    ShowActive(form);
    Click(form, "plTLSLink1");
    Click(form, "plTLSLink2");
    PressKey(form, "plTLSLink2", Qt::Key_Return);
    PressKey(form, "Panel2", Qt::Key_Return); // a text panel is no link
    // Two clicks and one Return on a link make three openings; the Return on Panel2 adds none.
    EXPECT_THAT(opened, ElementsAre(TLSPage, TLSPage, TLSPage));
}

// A screen reader meets the notices' links as links, named by their texts,
// that its press action opens; the TLS notice's picture has a name of its own.
TEST_F(StartNotices, LinksAreLinksToAScreenReaderAndThePictureIsNamed) {
    TfrmAttention form(RecordingHooks());
    ShowActive(form);
    for (const char* name : {"plTLSLink1", "plTLSLink2"}) {
        SCOPED_TRACE(name);
        QLabel* panel = Named<QLabel>(form, name);
        QAccessibleInterface* link = QAccessible::queryAccessibleInterface(panel);
        ASSERT_TRUE(link);
        EXPECT_EQ(link->role(), QAccessible::Link);
        EXPECT_EQ(link->text(QAccessible::Name), panel->text());
        EXPECT_TRUE(link->state().focusable);
        QAccessibleActionInterface* actions = link->actionInterface();
        ASSERT_TRUE(actions);
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // Triggers the link as a screen reader would, with neither mouse nor key event, and must
        // open the same page.
        actions->doAction(QAccessibleActionInterface::pressAction());
    }
    EXPECT_THAT(opened, ElementsAre(TLSPage, TLSPage));
    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(Named<QLabel>(form, "Panel2"));
    ASSERT_TRUE(text);
    EXPECT_NE(text->role(), QAccessible::Link) << "a text panel is no link";

    TfrmTLSMsg tls;
    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(Named<QLabel>(tls, "Image1"));
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->text(QAccessible::Name).isEmpty());
    // A name equal to the window title would tell a listener nothing about the picture itself.
    EXPECT_NE(picture->text(QAccessible::Name), tls.windowTitle());
}

TEST_F(StartNotices, TheNoticesFollowTheSitesOfTheSettings) {
    // The lookup answers TaxWebSiteURL with one site and any other name with a second, so a text
    // that took the wrong setting would show. The addresses are loaded before the forms are built;
    // the fixture's destructor puts the old ones back.
    LoadServerAddresses([](const std::string& name) {
        return name == "TaxWebSiteURL" ? std::string("https://www.tax.test") : std::string("https://filing.test");
    });
    TfrmAttention form(RecordingHooks());
    EXPECT_NE(Named<QPlainTextEdit>(form, "Memo1")->toPlainText().indexOf("正確報稅網站為 https://filing.test。"), -1);
    // Only the site comes from the settings; the page path after it stays the same as in TLSPage.
    EXPECT_EQ(Named<QLabel>(form, "plTLSLink2")->text(), "https://www.tax.test/info_ZQX_download.html?id=1#");
    TfrmNotBig5Msg notice([this](const std::string& url) { opened.push_back(url); });
    Click(notice, "Image2");
    EXPECT_THAT(opened, ElementsAre("https://www.tax.test/info_qa.html?id=1"));
}

TEST_F(StartNotices, TheGarbledCharactersNoticeShowsItsPicturesAndLinksToTheQuestions) {
    TfrmNotBig5Msg notice([this](const std::string& url) { opened.push_back(url); });
    ShowActive(notice);
    EXPECT_EQ(notice.windowTitle(), "亂碼說明");
    auto* explanation = Named<QLabel>(notice, "Image1");
    auto* link = Named<QLabel>(notice, "Image2");
    EXPECT_FALSE(explanation->pixmap().isNull());
    EXPECT_FALSE(link->pixmap().isNull());
    // The explanation is the tall picture and the link a lower one, so swapped files would fail
    // here.
    EXPECT_GT(explanation->height(), link->height());
    EXPECT_GT(link->y(), explanation->y() + explanation->height() - 1) << "the link picture stands under the other";
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    Click(notice, "Image2");
    EXPECT_THAT(opened, ElementsAre("https://www.tax.example.tw/info_qa.html?id=1"));
    notice.resize(notice.findChild<QWidget*>("pnlClient")->size());
    QCoreApplication::processEvents();
    SaveScreenshot(notice, "startup", "not-big5");
}

TEST_F(StartNotices, AMissingPictureLeavesItsPlaceEmpty) {
    // The files go before the notices are built. A missing picture leaves an empty pixmap and the
    // notice still opens, while NotBig5Link.png, which was kept, still loads.
    std::filesystem::remove(ExeDir + "NotBig5Msg.png");
    std::filesystem::remove(ExeDir + "TLSMsg.png");
    TfrmNotBig5Msg notice;
    EXPECT_TRUE(Named<QLabel>(notice, "Image1")->pixmap().isNull());
    EXPECT_FALSE(Named<QLabel>(notice, "Image2")->pixmap().isNull());
    TfrmTLSMsg tls;
    EXPECT_TRUE(Named<QLabel>(tls, "Image1")->pixmap().isNull());
}

TEST_F(StartNotices, TheConnectionSettingsNoticeClosesWithItsButton) {
    TfrmTLSMsg notice;
    EXPECT_EQ(notice.windowTitle(), "網路連線設定說明");
    EXPECT_TRUE(notice.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(notice.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_EQ(Named<TGradBtn>(notice, "btnOk")->DisplayText(), "我已瞭解");
    EXPECT_FALSE(Named<QLabel>(notice, "Image1")->pixmap().isNull());
    // The callback only resizes and captures the notice; it is the named button that ends exec
    // below.
    DialogAnswerer answer("btnOk", [](QWidget& dialog) {
        dialog.resize(800, 976);
        QCoreApplication::processEvents();
        SaveScreenshot(dialog, "startup", "tls");
    });
    notice.exec();
    EXPECT_TRUE(answer.Answered());
    EXPECT_FALSE(notice.isVisible());
}

} // namespace
