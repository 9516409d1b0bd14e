/*
 * Checks a button that paints its own gradient, by grabbing its pixels and by sending it mouse,
 * key and shortcut events while counting its clicks. The first tests cover defaults, caption and
 * drawing, the later ones when a click counts and how it ends a dialog. Events are mostly sent
 * straight to the widget, so the tests decide their exact order.
 */
#include "recordmodel/widgets/testsupport/FormTest.h"

#include "recordmodel/widgets/Colors.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBBitBtn.h"

#include <QDialog>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcutEvent>
#include <QVBoxLayout>

namespace {

// grab() paints the widget anew, shown or not, so a changed setting is seen at once without
// running the event loop.
QColor PixelAt(QWidget* widget, int x, int y) { return widget->grab().toImage().pixelColor(x, y); }

bool Near(const QColor& a, const QColor& b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Counts pixels close to a colour.
int CountPixels(QWidget* widget, const QColor& color) {
    // The wide tolerance of 40 also counts the blended pixels at the edges of letters.
    QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += Near(image.pixelColor(x, y), color, 40);
    return count;
}

TEST(GradBtn, DefaultsOfTheSystemButton) {
    TGradBtn button;
    EXPECT_EQ(button.size(), QSize(75, 25));
    // A TColor keeps blue in its high byte and red in its low one: 0x4080FF is blue 64, green 128,
    // red 255.
    EXPECT_EQ(button.BeginColor(), ColorFromTColor(0x4080FF)); // orange
    EXPECT_EQ(button.BeginColor(), QColor(255, 128, 64));
    EXPECT_EQ(button.EndColor(), QColor(255, 255, 128));
    EXPECT_EQ(button.GradientStyle(), gsElliptic);
    EXPECT_EQ(button.TextStyle(), tsInset);
    EXPECT_TRUE(button.SwapColors());
    EXPECT_EQ(button.font().pointSize(), 12);
    // "新細明體" is not on Linux: the Chinese Ming face of Noto CJK stands in.
    EXPECT_TRUE(QFontInfo(button.font()).family().contains("CJK"))
        << QFontInfo(button.font()).family().toStdString();
}

TEST(GradBtn, FrameSizeWithinHalfTheButtonLessFive) {
    TGradBtn button;
    // The button is 25 high: half is 12, less 5 leaves 7. A size of 8 is refused and the old value
    // of 1 stays.
    button.SetBtnFrameSize(8);
    EXPECT_EQ(button.BtnFrameSize(), 1);
    button.SetBtnFrameSize(7);
    EXPECT_EQ(button.BtnFrameSize(), 7);
}

TEST(GradBtn, CaptionWithoutAcceleratorMarks) {
    TGradBtn button;
    // The first two marks stand for one real "&", and the third marks the B and is dropped. A mark
    // at the very end has no letter to mark, so "100&" keeps it.
    button.setText("A&&&B");
    EXPECT_EQ(button.DisplayText(), "A&B");
    button.setText("&OK");
    EXPECT_EQ(button.DisplayText(), "OK");
    button.setText("100&");
    EXPECT_EQ(button.DisplayText(), "100&");
}

TEST(GradBtn, GradientPixels) {
    TGradBtn button;
    // A height of 256 gives each row its own step from black to white, so row 100 has grey 100.
    button.resize(100, 256);
    button.SetBeginColor(Qt::black);
    button.SetEndColor(Qt::white);
    button.SetGradientStyle(gsVertical);
    EXPECT_EQ(PixelAt(&button, 50, 100), QColor(100, 100, 100));
    EXPECT_EQ(PixelAt(&button, 50, 200), QColor(200, 200, 200));
    button.resize(200, 40);
    button.SetGradientStyle(gsHorizCenter);
    // Each half is 100 pixels wide, so x 50 is halfway: 255 * 50 / 100 = 127. Its mirror is 199 -
    // 50 = 149.
    EXPECT_EQ(PixelAt(&button, 50, 20), QColor(127, 127, 127));  // step 50 of 100
    EXPECT_EQ(PixelAt(&button, 149, 20), QColor(127, 127, 127)); // its mirror
    button.SetGradientStyle(gsElliptic);
    EXPECT_EQ(PixelAt(&button, 100, 20), QColor(Qt::white)); // the innermost ellipse
    button.SetGradientStyle(gsRectangle);
    EXPECT_TRUE(Near(PixelAt(&button, 100, 20), Qt::white, 8));
    EXPECT_TRUE(Near(PixelAt(&button, 2, 20), Qt::black, 8));
}

TEST(GradBtn, APressSwapsTheColoursAndAReleaseOutsideRestoresThemWithoutClick) {
    TGradBtn button;
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, &button, [&] { ++clicks; });
    const QPoint centre(37, 12);
    QColor before = PixelAt(&button, centre.x(), centre.y());
    // The default style is elliptic, with the end colour innermost. The button has no caption, so
    // nothing covers its centre.
    EXPECT_EQ(before, button.EndColor());
    QColor begin = button.BeginColor();

    // A press swaps the two colours, which puts the begin colour in the centre.
    SendMouse(&button, QEvent::MouseButtonPress, centre);
    EXPECT_TRUE(button.IsDrawnPressed());
    EXPECT_EQ(PixelAt(&button, centre.x(), centre.y()), begin);
    // x 200 is outside the button's width of 75, so it must look released while the mouse button
    // is still down.
    SendMouse(&button, QEvent::MouseMove, QPoint(200, 12));
    EXPECT_FALSE(button.IsDrawnPressed());
    SendMouse(&button, QEvent::MouseButtonRelease, QPoint(200, 12));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(PixelAt(&button, centre.x(), centre.y()), before);

    Click(&button, centre);
    EXPECT_EQ(clicks, 1);
    // The swap is only for drawing: after a full click the property still has its old value.
    EXPECT_EQ(button.BeginColor(), begin);
    EXPECT_FALSE(button.IsDrawnPressed());
}

TEST(GradBtn, ADisabledButtonDrawsItsCaptionInsetInTheDisabledColour) {
    TGradBtn button;
    button.resize(120, 40);
    button.setText("確認");
    // Everything else is made white, so red pixels can only come from the disabled caption and
    // green ones from its highlight.
    button.SetBeginColor(Qt::white);
    button.SetEndColor(Qt::white);
    button.SetBtnHiliteClr(Qt::white);
    button.SetBtnShadowClr(Qt::white);
    button.SetTextStyle(tsNormal);
    button.SetDisabledColor(Qt::red);
    button.SetTxtHiliteClr(Qt::green);
    EXPECT_EQ(CountPixels(&button, Qt::red), 0);
    EXPECT_EQ(CountPixels(&button, Qt::green), 0);
    button.setEnabled(false);
    EXPECT_GT(CountPixels(&button, Qt::red), 10);
    EXPECT_GT(CountPixels(&button, Qt::green), 10); // the highlight layer of the inset style
}

// Pixels of clear colour (not grey).
int CountColoured(QWidget* widget) {
    QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Grey has equal channels, so their spread measures colour. The comparison binds
            // tighter than +=, so each coloured pixel adds 1.
            count += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 24;
        }
    return count;
}

TEST(GradBtn, ADisabledButtonAndOneInADisabledWindowShowAPaleGreyGradient) {
    QWidget window;
    window.resize(300, 60);
    auto* button = new TGradBtn(&window);
    button->setGeometry(10, 10, 160, 36);
    button->setText("申報資料上傳");
    window.show();
    const int enabledColour = CountColoured(button);
    EXPECT_GT(enabledColour, 160 * 36 / 2) << "the orange gradient of the system button";
    SaveScreenshot(window, "GradBtn", "enabled");
    // Disabling a window disables its children in Qt, so the button must turn grey both when
    // disabled itself and when only its window is.
    struct Case {
        const char* name;
        QWidget* disabled;
    } cases[] = {{"button", button}, {"window", &window}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.disabled->setEnabled(false);
        EXPECT_FALSE(button->isEnabled());
        // Of 5760 pixels fewer than 115 may keep a colour, where the enabled button had more than
        // 2880.
        EXPECT_LT(CountColoured(button), 160 * 36 / 50) << "hardly any colour left";
        SaveScreenshot(window, "GradBtn", std::string("disabled-") + c.name);
        c.disabled->setEnabled(true);
        // The grey look must leave no trace: enabling brings back exactly the same number of
        // coloured pixels.
        EXPECT_EQ(CountColoured(button), enabledColour);
    }
}

TEST(GradBtn, KindShowsItsGlyphWithoutChangingTheModalResult) {
    TGradBtn button;
    // Set before the kind, to show that bkOK brings its glyph but does not overwrite a result
    // already chosen.
    button.SetModalResult(2);
    button.SetKind(bkOK);
    EXPECT_EQ(button.Picture().width(), 17);
    EXPECT_EQ(button.Picture().height(), 18);
    EXPECT_EQ(button.ModalResult(), 2);
    button.SetKind(bkCustom);
    EXPECT_TRUE(button.Picture().isNull());

    QPixmap strip(36, 18); // two glyphs side by side
    strip.fill(Qt::blue);
    button.SetPicture(strip);
    // A picture twice as wide as it is high is taken as two glyphs, and only one 18 by 18 half is
    // kept.
    EXPECT_EQ(button.Picture().size(), QSize(18, 18));
    EXPECT_EQ(button.Picture().toImage().pixelColor(5, 5).alpha(), 0); // the background colour is transparent
}

TEST(GradBtn, EnterMovesTheFocusSpaceClicks) {
    QWidget form;
    auto* button = new TGradBtn(&form);
    auto* next = new QLineEdit(&form);
    next->move(0, 40);
    form.show();
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, button, [&] { ++clicks; });
    // The focus must have arrived before Enter is sent, since the test checks that it moves on
    // from here.
    button->setFocus();
    QApplication::processEvents();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(next->hasFocus());
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(button, &space);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->BeginColor(), QColor(255, 128, 64)); // a key click leaves the colours as they were
}

TEST(GradBtn, AcceleratorsClick) {
    QWidget form;
    auto* ok = new TGradBtn(&form);
    ok->setText("&OK");
    auto* cancel = new TGradBtn(&form);
    cancel->setText("取消(&C)");
    form.show();
    int okClicks = 0;
    QObject::connect(ok, &QAbstractButton::clicked, ok, [&] { ++okClicks; });
    // The shortcut event is built by hand, so the test does not depend on the window system
    // delivering Alt+O.
    QShortcutEvent shortcut(QKeySequence("Alt+O"), 0, false);
    QApplication::sendEvent(ok, &shortcut);
    EXPECT_EQ(okClicks, 1);
    cancel->setFocus();
    // The plain letter goes to the other button, whose own mark is C, and must still click the one
    // marked O.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_O, Qt::NoModifier, "o");
    QApplication::sendEvent(cancel, &letter);
    EXPECT_EQ(okClicks, 2);
    ok->setEnabled(false);
    // The same shortcut that clicked before must do nothing once its button is disabled.
    QApplication::sendEvent(ok, &shortcut);
    EXPECT_EQ(okClicks, 2);
}

// A double click, or a click queued while the handler lets events run,
// must not run OnClick a second time (think of an upload).
TEST(GradBtn, OneDoubleClickRunsOnClickOnce) {
    TGradBtn button;
    button.show();
    int clicks = 0;
    // This handler queues a second press and release and lets them run before it returns, as a
    // slow handler that processes events would. The count stays 1 only if the button ignores
    // clicks while its handler is running. postEvent takes ownership of the events, so they are
    // not deleted here.
    QObject::connect(&button, &QAbstractButton::clicked, &button, [&] {
        ++clicks;
        QPointF at(10, 10);
        QCoreApplication::postEvent(&button,
                                    new QMouseEvent(QEvent::MouseButtonPress, at, button.mapToGlobal(at),
                                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(&button,
                                    new QMouseEvent(QEvent::MouseButtonRelease, at, button.mapToGlobal(at),
                                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        QCoreApplication::processEvents();
    });
    Click(&button, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
    // The old handler is removed so that the double click is counted without the queued events
    // mixing in.
    QObject::disconnect(&button, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(&button, &QAbstractButton::clicked, &button, [&] { ++clicks; });
    clicks = 0;
    DoubleClick(&button, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.IsDrawnPressed());
}

// Qt pairs a press with the one before it by time and place alone: a dialog
// that opens where a closed box's button was gets its first press as a double
// click and no press. That press is the dialog button's first click; the
// second press of the button's own double click still clicks nothing.
template <typename Button> void ExpectPressPairedElsewhereClicks() {
    // The click in the first window is the press that the double click in the dialog gets paired
    // with.
    QWidget closedBox;
    auto* boxButton = new Button(&closedBox);
    closedBox.show();
    Click(boxButton, QPoint(10, 10));
    closedBox.hide();

    QWidget dialog;
    auto* ok = new Button(&dialog);
    dialog.show();
    int clicks = 0;
    QObject::connect(ok, &QAbstractButton::clicked, ok, [&] { ++clicks; });
    // The button receives a double click without a press of its own before it, and this must count
    // as its first click.
    SendMouse(ok, QEvent::MouseButtonDblClick, QPoint(10, 10));
    SendMouse(ok, QEvent::MouseButtonRelease, QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
    // Here the button does get its own press first, so the whole double click adds one and the
    // total is 2, not 3.
    DoubleClick(ok, QPoint(10, 10));
    EXPECT_EQ(clicks, 2);
}

// Both button classes have to keep the same rule, so the check is a template run once for each.
TEST(GradBtn, ADoubleClickPairedWithAnotherWindowsPressIsAClick) {
    ExpectPressPairedElsewhereClicks<TGradBtn>();
    ExpectPressPairedElsewhereClicks<TJDBBitBtn>();
}

TEST(GradBtn, ModalResultClosesTheDialogUnlessTheHandlerKeepsItOpen) {
    QDialog dialog;
    auto* yes = new TGradBtn(&dialog);
    yes->SetModalResult(6);
    auto* check = new TGradBtn(&dialog);
    // Moved below the first button, which is 25 high, so that the later mouse click at (5, 5)
    // cannot reach it.
    check->move(0, 30);
    check->SetModalResult(1);
    bool refuse = true;
    QObject::connect(check, &QAbstractButton::clicked, check, [&] {
        if (refuse)
            dialog.setResult(0); // the entry is not complete yet
    });
    // Shown without a modal loop of its own: done() ends it all the same.
    dialog.show();
    // The handler sets the dialog's result back to 0, and that keeps the dialog open although the
    // button has a modal result.
    check->Click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    refuse = false;
    // This button has no handler to hold it back, so its modal result 6 closes the dialog and
    // becomes its result.
    Click(yes, QPoint(5, 5));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 6);
}

} // namespace
