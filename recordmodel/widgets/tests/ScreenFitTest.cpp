// The screen fit: where a window goes within the free part of its screen,
// its frame counted; and windows of the programs' kinds shown on each screen
// of the test run (recordmodel/widgets/tests/data/LaptopScreens.json gives
// the 1024x768 and 1366x768 screens of a laptop).
#include "recordmodel/widgets/ScreenFit.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A screen of 1366x768 with a panel of 40 pixels at its foot; a frame of a
// 28-pixel title bar and 4-pixel borders.
const QRect Laptop(0, 0, 1366, 728);
const QMargins Frame(4, 28, 4, 4);

TEST(FittedClientGeometry, KeepsWhatFitsAndBringsTheRestInside) {
    struct Case {
        const char* what;
        QRect available;
        QMargins frame;
        QRect client;
        QSize minimum;
        QRect fitted;
    };
    const Case cases[] = {
        {"a small dialog keeps its size and place", Laptop, Frame, {300, 200, 400, 300}, {}, {300, 200, 400, 300}},
        {"a frame that just fits stays", Laptop, Frame, {4, 28, 1358, 696}, {}, {4, 28, 1358, 696}},
        {"the title bar counts: the client as tall as the room is shortened", Laptop, Frame,
         {283, 0, 800, 728}, {}, {283, 28, 800, 696}},
        {"the security notice at y=40 is shortened to the room and centred", Laptop, Frame,
         {153, 40, 1060, 768}, {}, {153, 28, 1060, 696}},
        {"wider and taller than a 1024x768 screen: both shortened", {0, 0, 1024, 768}, Frame,
         {-18, 0, 1060, 836}, {}, {4, 28, 1016, 736}},
        {"off the right edge: moved in, size kept", Laptop, Frame, {1200, 100, 400, 300}, {}, {962, 100, 400, 300}},
        {"above the free part (a panel at the top): moved down", {0, 32, 1366, 736}, Frame,
         {100, 10, 400, 300}, {}, {100, 60, 400, 300}},
        {"on a second screen: kept on it", {1366, 0, 1024, 768}, Frame, {1400, 900, 300, 200},
         {}, {1400, 564, 300, 200}},
        {"a minimum larger than the room: the title bar stays on the screen", Laptop, Frame,
         {100, 100, 1200, 800}, {1200, 800}, {100, 28, 1200, 800}},
        {"no frame known: the client is the frame", Laptop, {}, {0, 0, 1366, 900}, {}, {0, 0, 1366, 728}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FittedClientGeometry(c.available, c.frame, c.client, c.minimum), c.fitted) << c.what;
}

// A notice of the start: a client larger than a laptop's screen, in a
// scroll area that fills the window.
class LargeNotice : public QDialog {
public:
    LargeNotice() {
        setObjectName(QStringLiteral("frmLargeNotice"));
        setWindowTitle(QStringLiteral("網路報稅安全注意事項"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* scroller = new QScrollArea(this);
        layout->addWidget(scroller);
        auto* client = new QLabel(QStringLiteral("本人已閱讀並瞭解「網路報稅安全注意事項」"));
        client->setFixedSize(1060, 836);
        client->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        scroller->setWidget(client);
        footer = new QLabel(QStringLiteral("我已瞭解"), this);
        layout->addWidget(footer);
        resize(1060, 836 + 40);
    }
    QLabel* footer;
};

TEST(ScreenFit, ALargerWindowShowsWholeOnEveryScreenAndScrolls) {
    ScreenFitInstalled fit;
    for (QScreen* screen : QGuiApplication::screens()) {
        LargeNotice notice;
        notice.move(screen->geometry().topLeft() + QPoint(0, 40));
        notice.show();
        QCoreApplication::processEvents();
        ExpectInsideScreen(notice, *screen, "the notice");
        EXPECT_LE(notice.height(), screen->availableGeometry().height());
        // Its foot, with the button, lies on the screen.
        const QPoint foot = notice.footer->mapToGlobal(notice.footer->rect().bottomRight());
        EXPECT_TRUE(screen->availableGeometry().contains(foot)) << ScreenSizeName(*screen);
        EXPECT_TRUE(notice.findChild<QScrollArea*>()->verticalScrollBar()->isVisible()) << ScreenSizeName(*screen);
        SaveScreenshot(notice, "screenfit", "large-notice-" + ScreenSizeName(*screen));
    }
}

TEST(ScreenFit, AWindowThatFitsKeepsTheSystemsSizeAndPlace) {
    ScreenFitInstalled fit;
    for (QScreen* screen : QGuiApplication::screens()) {
        QDialog dialog;
        dialog.setFixedSize(497, 313);
        const QPoint place = screen->geometry().topLeft() + QPoint(120, 90);
        dialog.move(place);
        dialog.show();
        QCoreApplication::processEvents();
        // The frame where it was put, the client of the system's size.
        EXPECT_TRUE(dialog.pos() == place && dialog.size() == QSize(497, 313))
            << ScreenSizeName(*screen) << ": at " << dialog.x() << "," << dialog.y() << " of " << dialog.width()
            << "x" << dialog.height();
    }
}

TEST(ScreenFit, MenusAndListsAreLeftToTheirOwners) {
    ScreenFitInstalled fit;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget popup(nullptr, Qt::Popup);
    const QRect below(screen.right() - 50, screen.bottom() - 20, 200, 200);
    popup.setGeometry(below);
    popup.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(popup.geometry(), below);
}

} // namespace
