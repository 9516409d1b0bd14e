#pragma once
// The support of every form test. A test program links the CMake target
// form_test_support, e.g. zvr_tests(identity_widgets QT DEPS identity_widgets
// form_test_support), and includes "recordmodel/widgets/testsupport/FormTest.h".
// It gives the program its QApplication (offscreen unless QT_QPA_PLATFORM
// names another platform) with the controls named for assistive tools as in
// the program, keys, text and clicks sent as a user's, found by
// object name, DialogAnswerer for modal dialogs, SaveScreenshot and
// FocusChain. It lives on the lowest widget layer so that the forms of every
// folder above can use it.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <source_location>
#include <string>
#include <vector>

class QAbstractButton;
class QImage;
class QScreen;
class QTimer;

// Failure messages show texts as text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

class QtTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

private:
    QApplication* app_ = nullptr;
};

inline ::testing::Environment* const qtTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

// --- Windows, keys and clicks ---

// Shows the window and makes it the active one, as when the user opens it.
void ShowActive(QWidget& window);

// The descendant of `form` with that object name; fails the test and gives
// nullptr when there is none or it is not a W.
template <class W = QWidget> W* Named(QWidget& form, const QString& name) {
    auto* widget = form.findChild<W*>(name);
    if (!widget)
        ADD_FAILURE() << "no " << W::staticMetaObject.className() << " named " << name.toStdString() << " in "
                      << form.objectName().toStdString();
    return widget;
}

// Key press and release; PressKey sends them to the focused widget.
void SendKey(QWidget* target, int key, const QString& text = {},
             Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void PressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A key as the window system delivers it, so that shortcuts see it too.
void PressShortcutKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers);
// Each character typed, into the target or the focused widget.
void TypeText(QWidget* target, const QString& text);
void TypeText(const QString& text);

// Left-button events at a point of the widget (its centre without one).
void SendMouse(QWidget* target, QEvent::Type type, QPoint at);
void Click(QWidget* target, QPoint at);
void Click(QWidget* target);
// Press, release, double-click press, release: what a double click delivers.
void DoubleClick(QWidget* target, QPoint at);
void DoubleClick(QWidget* target);

// The same, to the control of `form` with that object name: a click, or the
// control takes the focus and gets the key or the text.
void Click(QWidget& form, const QString& name);
void PressKey(QWidget& form, const QString& name, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void TypeInto(QWidget& form, const QString& name, const QString& text);

// --- Modal dialogs ---

// What the answered dialog showed.
struct ShownDialog {
    QString title;
    QString className;
    std::vector<QString> buttonNames; // visible buttons, left to right
    std::vector<QString> buttonTexts;
};

// The visible buttons of a dialog, left to right; a press as a click would.
std::vector<QAbstractButton*> VisibleButtons(QWidget* dialog);
void PressButton(QAbstractButton* button);

// Answers the next modal dialog that shows while it lives: notes what it
// shows, runs `onShown` on it, then presses the button whose object name or
// text is `press` (none when `press` is empty: `onShown` closes it). A dialog
// already showing when it is made is not the one it waits for. It answers
// once; destroyed, it stops, and fails the test if no dialog came. Without
// the button it fails the test and closes the dialog, so the test goes on.
//
//     DialogAnswerer answer("btnOK");
//     Click(form, "btnSave");                  // the dialog shows and is answered
//     EXPECT_EQ(answer.Shown().title, "注意");
class DialogAnswerer : public QObject {
public:
    explicit DialogAnswerer(QString press, std::function<void(QWidget& dialog)> onShown = {},
                            std::source_location where = std::source_location::current());
    ~DialogAnswerer() override;

    bool Answered() const { return answered_; }
    const ShownDialog& Shown() const { return shown_; }

private:
    void Poll();

    QString press_;
    std::function<void(QWidget&)> onShown_;
    std::source_location where_;
    QPointer<QWidget> alreadyShowing_;
    QTimer* timer_;
    bool answered_ = false;
    ShownDialog shown_;
};

// --- Pictures and Tab order ---

// Saves the widget as build/screenshots/<unit>/<state>.png and gives the
// file; fails the test when it cannot.
std::filesystem::path SaveScreenshot(QWidget& widget, const std::string& unit, const std::string& state);
// The same of a picture drawn without a window (a printed page).
std::filesystem::path SaveScreenshot(const QImage& image, const std::string& unit, const std::string& state);
// The picture holds more than one colour (something was drawn).
bool HasContent(const std::filesystem::path& file);

// --- Screens ---

// The screen fit of the programs (recordmodel/widgets/ScreenFit.h) for as
// long as it lives; the other tests of the program see none.
class ScreenFitInstalled {
public:
    ScreenFitInstalled();
    ~ScreenFitInstalled();
    ScreenFitInstalled(const ScreenFitInstalled&) = delete;
    ScreenFitInstalled& operator=(const ScreenFitInstalled&) = delete;
};
// The window's frame lies inside the free part of `screen`; fails the test
// with both geometries otherwise.
void ExpectInsideScreen(const QWidget& window, const QScreen& screen, const std::string& what);
// "1366x768" for a screen of that size.
std::string ScreenSizeName(const QScreen& screen);

// The object names of the controls of `form` that Tab visits, in order,
// starting after the form itself.
std::vector<std::string> FocusChain(QWidget& form);
