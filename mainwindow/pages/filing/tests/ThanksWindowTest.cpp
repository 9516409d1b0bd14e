// The thank-you window after an accepted upload: its frame, the animated
// picture beside the program at 250 per cent, and the timer of three
// seconds that closes it, also when it is shown modally.
#include "mainwindow/pages/filing/ZVRTksForm.h"

#include "helpers/ZVRFolders.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QLabel>
#include <QMovie>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class ThanksWindowTest : public ::testing::Test {
protected:
    ThanksWindowTest() { ExeDir = std::string(ZVR_BIN_DIR) + "/"; }
    ~ThanksWindowTest() override { ExeDir = saved_; }

    std::string saved_ = ExeDir;
};

TEST_F(ThanksWindowTest, ShowsThePictureRunningFastAndArmsTheThreeSecondTimer) {
    TfrmZVRTksForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("感謝您為國家盡一份心力"));
    EXPECT_EQ(form.size(), QSize(461, 496));
    EXPECT_EQ(form.img1->geometry(), QRect(16, 8, 413, 424));
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(form.tmr1->isActive()); // disabled until shown
    ShowActive(form);

    QMovie* movie = form.Movie();
    ASSERT_TRUE(movie);
    EXPECT_TRUE(movie->isValid()) << movie->fileName().toStdString();
    EXPECT_GT(movie->frameCount(), 1);
    EXPECT_EQ(movie->speed(), 250);
    EXPECT_EQ(movie->state(), QMovie::Running);
    EXPECT_EQ(form.img1->movie(), movie);
    EXPECT_TRUE(form.tmr1->isActive());
    EXPECT_EQ(form.tmr1->interval(), 3000);
    SaveScreenshot(form, "thanks-window", "shown");

    // The timer's turn: it stops and the window closes.
    form.tmr1Timer();
    EXPECT_FALSE(form.tmr1->isActive());
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ThanksWindowTest, TheModalWindowEndsWhenItsTimerFires) {
    bool armed = false;
    // Once shown, the window's own timer is made due at once: the modal run
    // must end by the timer alone.
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
        if (!frmZVRTksForm || !frmZVRTksForm->isVisible())
            return;
        probe.stop();
        armed = frmZVRTksForm->tmr1->isActive() && frmZVRTksForm->tmr1->interval() == 3000;
        frmZVRTksForm->tmr1->start(0);
    });
    probe.start();
    ShowThanksWindow();
    EXPECT_TRUE(armed);
    EXPECT_EQ(frmZVRTksForm, nullptr);
}

} // namespace
