#include "helpers/ZVRWait.h"
#include "helpers/widgets/QtUserInterface.h"
#include "helpers/widgets/WaitForm.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/testsupport/AccessibleTree.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include <gmock/gmock.h>

#include <QElapsedTimer>
#include <QLabel>

namespace {

class WaitBox : public ::testing::Test {
protected:
    void SetUp() override {
        auto ui = std::make_unique<QtUserInterface>();
        ui_ = ui.get();
        previous_ = InstallUserInterface(std::move(ui));
    }
    void TearDown() override { InstallUserInterface(std::move(previous_)); }

    QtUserInterface* ui_;
    std::unique_ptr<UserInterface> previous_;
};

TEST_F(WaitBox, ShowsTheTextWithAndWithoutAbortAndHides) {
    HideWait(); // never shown: nothing happens
    EXPECT_EQ(ui_->WaitForm(), nullptr);

    int aborted = 0;
    ShowWait("上傳申報中...", [&] { ++aborted; });
    TfrmWait* box = ui_->WaitForm();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(box->size(), QSize(342, 162));
    EXPECT_EQ(box->Label1->text(), "上傳申報中...");
    EXPECT_EQ(box->Label2->text(), "上傳申報中...");
    EXPECT_TRUE(box->aniMovie->IsActive());
    EXPECT_EQ(box->btnCancel->text(), "中斷");
    EXPECT_EQ(box->btnCancel->x(), 98);
    EXPECT_TRUE(box->btnCancel->isVisible());
    EXPECT_TRUE(box->btnCancel->isEnabled());
    SaveScreenshot(*box, "WaitBox", "with-abort");
    EXPECT_THAT(AccessibilityFaults(WalkAccessibleTree(*box)), ::testing::IsEmpty());
    box->btnCancel->Click();
    EXPECT_EQ(aborted, 1);

    ShowWait("列印中..."); // while it shows: text and handler replaced
    EXPECT_EQ(ui_->WaitForm(), box);
    EXPECT_EQ(box->Label2->text(), "列印中...");
    EXPECT_FALSE(box->btnCancel->isVisible()) << "no button that does nothing";
    SaveScreenshot(*box, "WaitBox", "without-abort");

    HideWait();
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(box->aniMovie->IsActive());
    HideWait();
}

// While the wait box shows, the rest of the program takes no input: the
// events the wait box lets run cannot start a second action.
TEST_F(WaitBox, NoSecondActionStartsWhileItShows) {
    QWidget main;
    auto* upload = new TGradBtn(&main);
    main.show();
    int uploads = 0;
    QObject::connect(upload, &QAbstractButton::clicked, upload, [&] { ++uploads; });

    int aborted = 0;
    ShowWait("上傳申報中...", [&] { ++aborted; });
    Click(upload, QPoint(5, 5));
    EXPECT_EQ(uploads, 0);
    TGradBtn* cancel = ui_->WaitForm()->btnCancel;
    Click(cancel, QPoint(5, 5));
    EXPECT_EQ(aborted, 1);
    HideWait();
    Click(upload, QPoint(5, 5));
    EXPECT_EQ(uploads, 1);
}

// A wait box whose window was closed (by the window manager) holds no input
// back; the next one shown holds it back again.
TEST_F(WaitBox, AClosedBoxHoldsNoInputBack) {
    QWidget main;
    auto* upload = new TGradBtn(&main);
    main.show();
    int uploads = 0;
    QObject::connect(upload, &QAbstractButton::clicked, upload, [&] { ++uploads; });

    ShowWait("存檔中...");
    ui_->WaitForm()->close();
    Click(upload, QPoint(5, 5));
    EXPECT_EQ(uploads, 1) << "a click once the box is gone";
    ShowWait("存檔中...");
    Click(upload, QPoint(5, 5));
    EXPECT_EQ(uploads, 1) << "a click while the box shows";
    HideWait();
    Click(upload, QPoint(5, 5));
    EXPECT_EQ(uploads, 2);
}

// No message or prompt shows under the wait box: it closes first.
TEST_F(WaitBox, ClosesBeforeAMessageShows) {
    ShowWait("檢查版本資料中...");
    bool waitVisible = true;
    DialogAnswerer answer("OK", [&](QWidget&) { waitVisible = ui_->WaitForm()->isVisible(); });
    MessageRequest request;
    request.text = "網路連線失敗(錯誤代碼：7)";
    UI().ShowMessage(request);
    EXPECT_TRUE(answer.Answered());
    EXPECT_FALSE(waitVisible);
    EXPECT_FALSE(ui_->WaitForm()->isVisible());

    // The other prompts alike; without a window to answer them they end at once.
    for (const std::function<void()>& prompt : std::vector<std::function<void()>>{
             [] { UI().PromptCard({}); }, [] { UI().PromptPassword(5); }}) {
        ShowWait("上傳申報中...", [] {});
        QtUserInterface::SetCardPrompt([&](const CardPromptRequest&) {
            waitVisible = ui_->WaitForm()->isVisible();
            return CardPromptAnswer{};
        });
        QtUserInterface::SetPasswordPrompt([&](int) -> std::optional<std::string> {
            waitVisible = ui_->WaitForm()->isVisible();
            return std::nullopt;
        });
        waitVisible = true;
        prompt();
        EXPECT_FALSE(waitVisible);
    }
    QtUserInterface::SetCardPrompt({});
    QtUserInterface::SetPasswordPrompt({});
}

// The timers live on `context`, so none outlives the test.
TEST_F(WaitBox, PendingEventsRunOnceAndNeverReenter) {
    QObject context;
    int runs = 0;
    bool nestedRan = false;
    QTimer::singleShot(0, &context, [&] {
        ++runs;
        QTimer::singleShot(0, &context, [&] { nestedRan = true; });
        UI().ProcessPendingEvents(); // inside the outer run: does nothing
        EXPECT_FALSE(nestedRan);
    });
    UI().ProcessPendingEvents();
    EXPECT_EQ(runs, 1);
    UI().ProcessPendingEvents(); // the next run takes what the first one queued
    EXPECT_TRUE(nestedRan);
}

TEST(BusyAnimation, RunsWhileActiveAndStopsOnItsLastFrame) {
    TBusyAnimation animation;
    animation.resize(272, 60);
    animation.SetActive(true);
    QElapsedTimer clock;
    clock.start();
    while (animation.Frame() == 0 && clock.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_GT(animation.Frame(), 0);
    animation.SetActive(false);
    EXPECT_EQ(animation.Frame(), TBusyAnimation::FrameCount - 1);
}

} // namespace
