/*
 * Renders a tiling background and a colour band and reads single pixels back, and checks the
 * starting settings of a directory dialog. Render first fills the image with a known colour, so a
 * pixel that still has it shows that nothing was painted there.
 */
#include "recordmodel/widgets/testsupport/FormTest.h"

#include "recordmodel/widgets/Background.h"
#include "recordmodel/widgets/ColorCtrl.h"
#include "recordmodel/widgets/DirDialog.h"

#include <QPainter>

namespace {

// Passing DrawChildren alone leaves out DrawWindowBackground, so Qt does not cover the under
// colour with the widget's own background.
QImage Render(QWidget* widget, const QColor& under) {
    QImage image(widget->size(), QImage::Format_RGB32);
    image.fill(under);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(Background, TilesThePictureFromTheTopLeft) {
    QWidget page;
    page.resize(250, 120);
    TBackground background(&page);
    EXPECT_EQ(background.size(), QSize(250, 120)); // fills its parent
    QPixmap tile(100, 50);
    tile.fill(Qt::blue);
    {
        QPainter painter(&tile);
        // With tiles of 100 by 50 on a 250 by 120 page, the red corners must fall at x 0, 100, 200
        // and y 0, 50, 100.
        painter.fillRect(0, 0, 2, 2, Qt::red); // marks each tile's corner
    }
    background.SetPicture(tile);
    QImage image = Render(&background, Qt::white);
    for (int y : {0, 50, 100})
        for (int x : {0, 100, 200})
            EXPECT_EQ(image.pixelColor(x, y), QColor(Qt::red)) << x << "," << y;
    EXPECT_EQ(image.pixelColor(249, 119), QColor(Qt::blue)); // the last row and column are clipped
    page.show();
    // The page is shown before it is resized, so the background has to follow its parent and not
    // just copy the size at creation.
    page.resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(background.size(), QSize(300, 200));
}

TEST(Background, AnEmptyPicturePaintsNothing) {
    TBackground background;
    background.resize(50, 50);
    QImage image = Render(&background, Qt::green);
    EXPECT_EQ(image.pixelColor(25, 25), QColor(Qt::green));
}

// Counts paint events as they pass; returning false lets the watched widget still handle them.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

TEST(ColorBackground, KeepsItsColoursShowsTheParentAndRepaintsIt) {
    QWidget form;
    form.resize(400, 300);
    form.setAutoFillBackground(true);
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, Qt::yellow);
    form.setPalette(palette);
    auto* band = new TColorBackground(&form);
    EXPECT_EQ(band->size(), QSize(300, 200));
    EXPECT_EQ(band->BeginColor(), QColor(Qt::blue));
    EXPECT_EQ(band->EndColor(), QColor(Qt::black));
    EXPECT_EQ(band->DrawTemplate(), dtVertical);
    form.show();
    QApplication::processEvents();
    // The point lies inside the band's 300 by 200 area, so yellow here means the band covers
    // nothing of its parent.
    EXPECT_EQ(form.grab().toImage().pixelColor(150, 100), QColor(Qt::yellow));

    PaintCounter counter;
    form.installEventFilter(&counter);
    band->SetBeginColor(Qt::red);
    QApplication::processEvents();
    // Qt may merge or repeat repaints, so only a lower bound holds.
    EXPECT_GE(counter.paints, 1);
    EXPECT_EQ(band->BeginColor(), QColor(Qt::red));
    EXPECT_EQ(form.grab().toImage().pixelColor(150, 100), QColor(Qt::yellow));
}

TEST(DirDialog, HoldsItsSettings) {
    TDirDialog dialog;
    EXPECT_EQ(dialog.BrowseType, dbtDrives);
    EXPECT_TRUE(dialog.Title.empty());
    EXPECT_TRUE(dialog.Directory.empty());
}

} // namespace
