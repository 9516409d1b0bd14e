/*
 * Drives Qt widgets from tests with made-up key and mouse events, answers modal dialogs from a
 * timer, and saves and checks pictures of widgets. The helpers that take a form and an object name
 * look the control up with Named and pass it to the widget helpers, which end in SendKey or
 * SendMouse. DialogAnswerer polls inside the dialog's own event loop, so it has to be made before
 * the call that opens the dialog. The widget helpers need the QApplication that
 * QtTestEnvironment::SetUp makes.
 */
#include "recordmodel/widgets/testsupport/FormTest.h"

#include "helpers/ApplicationTitle.h"
#include "recordmodel/widgets/AccessibleCaptions.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/ScreenFit.h"

#include <QAbstractButton>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>

void QtTestEnvironment::SetUp() {
    // Qt reads the variable while QApplication is constructed, so it is set first. A platform
    // already named in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps using argc and argv after its constructor returns, so they are static and
    // outlive this call.
    static int argc = 1;
    static char name[] = "zvr-tests";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
    ApplicationTitle = "綜合所得稅電子結算申報";
    InstallAccessibleCaptions();
}

void QtTestEnvironment::TearDown() {
    delete app_;
    app_ = nullptr;
}

void ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    // activateWindow only asks the window system; this sets the active window inside Qt at once,
    // so focus and PressKey have a target.
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
}

void SendKey(QWidget* target, int key, const QString& text, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    // sendEvent delivers straight to the widget and returns when its handlers have run. It goes
    // past the shortcut handling, which is why PressShortcutKey uses QTest. The target must
    // outlive the press, as the release goes to the same pointer.
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

void PressKey(int key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = QApplication::focusWidget();
    // With no focused widget the active window gets the key, so one of the two must exist.
    SendKey(target ? target : QApplication::activeWindow(), key, {}, modifiers);
}

void PressShortcutKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

void TypeText(QWidget* target, const QString& text) {
    for (QChar c : text) {
        // A key of the keyboard has the code of its capital; other characters come from an input method.
        const int key = c.unicode() < 128 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
        // The text keeps the character as typed: "a" goes out as key 65 with the text "a", while 王
        // has no key code and reaches the editor by its text alone.
        SendKey(target, key, QString(c));
    }
}

void TypeText(const QString& text) { TypeText(QApplication::focusWidget(), text); }

void SendMouse(QWidget* target, QEvent::Type type, QPoint at) {
    // A move is caused by no button but counts the left one as held, so it acts as a drag. A
    // release reports the state after it: nothing held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void Click(QWidget* target, QPoint at) {
    SendMouse(target, QEvent::MouseButtonPress, at);
    SendMouse(target, QEvent::MouseButtonRelease, at);
}

void Click(QWidget* target) { Click(target, target->rect().center()); }

void DoubleClick(QWidget* target, QPoint at) {
    Click(target, at);
    SendMouse(target, QEvent::MouseButtonDblClick, at);
    SendMouse(target, QEvent::MouseButtonRelease, at);
}

void DoubleClick(QWidget* target) { DoubleClick(target, target->rect().center()); }

void Click(QWidget& form, const QString& name) {
    // Named has already recorded the failure when it gives nullptr, so the click is just left out
    // and the test goes on.
    if (QWidget* control = Named(form, name))
        Click(control);
}

void PressKey(QWidget& form, const QString& name, int key, Qt::KeyboardModifiers modifiers) {
    if (QWidget* control = Named(form, name)) {
        // Focus is only taken in an active window, but the key is sent to the control itself
        // either way.
        control->setFocus();
        SendKey(control, key, {}, modifiers);
    }
}

void TypeInto(QWidget& form, const QString& name, const QString& text) {
    if (QWidget* control = Named(form, name)) {
        control->setFocus();
        TypeText(control, text);
    }
}

std::vector<QAbstractButton*> VisibleButtons(QWidget* dialog) {
    std::vector<QAbstractButton*> buttons;
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(dialog))
            buttons.push_back(b);
    // Buttons may sit in different panels, so their x is compared in the dialog's coordinates.
    // Buttons at the same x keep the order findChildren gave them.
    std::stable_sort(buttons.begin(), buttons.end(), [dialog](QAbstractButton* a, QAbstractButton* b) {
        return a->mapTo(dialog, QPoint()).x() < b->mapTo(dialog, QPoint()).x();
    });
    return buttons;
}

void PressButton(QAbstractButton* button) {
    // A TGradBtn is pressed through its own Click. A plain button ignores click() while disabled,
    // and its dialog then stays open.
    if (auto* gradient = qobject_cast<TGradBtn*>(button))
        gradient->Click();
    else
        button->click();
}

DialogAnswerer::DialogAnswerer(QString press, std::function<void(QWidget&)> onShown,
                               std::source_location where)
    : press_(std::move(press)), onShown_(std::move(onShown)), where_(where),
      alreadyShowing_(QApplication::activeModalWidget()), timer_(new QTimer(this)) {
    connect(timer_, &QTimer::timeout, this, &DialogAnswerer::Poll);
    // A zero interval fires on each pass of the event loop, including the nested one that exec()
    // runs while the test itself is blocked.
    timer_->start(0);
}

DialogAnswerer::~DialogAnswerer() {
    timer_->stop();
    // The failure is reported at the line that made the answerer, as where_ took it from the
    // caller.
    if (!answered_)
        ADD_FAILURE_AT(where_.file_name(), int(where_.line()))
            << "no modal dialog showed for the answer \"" << press_.toStdString() << '"';
}

void DialogAnswerer::Poll() {
    QWidget* dialog = QApplication::activeModalWidget();
    // alreadyShowing_ is a QPointer: it turns null when that dialog is destroyed, so a later
    // dialog at the same address is not mistaken for it.
    if (!dialog || dialog == alreadyShowing_)
        return;
    // Stopped before onShown_ and the press, since either may run an event loop of its own in
    // which another poll would answer a second dialog.
    timer_->stop();
    answered_ = true;
    // Noted before onShown_ runs, which may change or close the dialog.
    shown_.title = dialog->windowTitle();
    shown_.className = dialog->metaObject()->className();
    for (QAbstractButton* b : VisibleButtons(dialog)) {
        shown_.buttonNames.push_back(b->objectName());
        shown_.buttonTexts.push_back(b->text());
    }
    if (onShown_)
        onShown_(*dialog);
    if (press_.isEmpty())
        return;
    // The buttons are collected again because onShown_ may have changed which ones show. The
    // leftmost match by name or text is pressed. With press_ set, onShown_ must leave the dialog
    // alive.
    for (QAbstractButton* b : VisibleButtons(dialog))
        if (b->objectName() == press_ || b->text() == press_) {
            PressButton(b);
            return;
        }
    ADD_FAILURE_AT(where_.file_name(), int(where_.line()))
        << "the dialog \"" << shown_.title.toStdString() << "\" has no button \"" << press_.toStdString()
        << '"';
    // Ends the dialog's exec(), which would otherwise keep the test blocked.
    if (auto* modal = qobject_cast<QDialog*>(dialog))
        modal->done(QDialog::Rejected);
    else
        dialog->close();
}

std::filesystem::path SaveScreenshot(QWidget& widget, const std::string& unit, const std::string& state) {
    return SaveScreenshot(widget.grab().toImage(), unit, state);
}

std::filesystem::path SaveScreenshot(const QImage& image, const std::string& unit, const std::string& state) {
    const std::filesystem::path folder = std::filesystem::path(ZVR_SCREENSHOT_DIR) / unit;
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / (state + ".png");
    // These checks do not stop the function, so the path is returned even after a failure. A
    // picture saved earlier under the same unit and state is overwritten.
    EXPECT_FALSE(image.isNull()) << unit << "/" << state;
    EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "PNG")) << file;
    return file;
}

bool HasContent(const std::filesystem::path& file) {
    QImage image(QString::fromStdString(file.string()));
    if (image.isNull())
        return false;
    // One pixel that differs from the top left one is enough; a file that cannot be read counts as
    // empty.
    QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

ScreenFitInstalled::ScreenFitInstalled() { InstallScreenFit(); }

ScreenFitInstalled::~ScreenFitInstalled() {
    // The object is looked up by name among the application's direct children, so this class holds
    // no pointer to it. If none is found, deleting nullptr does nothing.
    delete qApp->findChild<QObject*>(QStringLiteral("zvrScreenFit"), Qt::FindDirectChildrenOnly);
}

std::string ScreenSizeName(const QScreen& screen) {
    return std::to_string(screen.geometry().width()) + "x" + std::to_string(screen.geometry().height());
}

void ExpectInsideScreen(const QWidget& window, const QScreen& screen, const std::string& what) {
    // The frame includes the title bar and borders, and the available geometry leaves out areas
    // such as a taskbar.
    const QRect frame = window.frameGeometry(), free = screen.availableGeometry();
    EXPECT_TRUE(free.contains(frame)) << what << " on the screen of " << ScreenSizeName(screen) << ": frame at "
                                      << frame.x() << "," << frame.y() << " of " << frame.width() << "x"
                                      << frame.height() << ", the free part at " << free.x() << "," << free.y()
                                      << " of " << free.width() << "x" << free.height();
}

std::vector<std::string> FocusChain(QWidget& form) {
    // The widgets Tab stops at: as QWidget::focusNextPrevChild picks them.
    std::vector<std::string> names;
    // The focus chain is a ring, so the walk ends on coming back to the form. A widget with a
    // focus proxy hands its focus on and is no stop of its own.
    for (QWidget* w = form.nextInFocusChain(); w != &form; w = w->nextInFocusChain())
        if (form.isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() &&
            w->isVisibleTo(&form) && w->isEnabled())
            names.push_back(w->objectName().toStdString());
    return names;
}
