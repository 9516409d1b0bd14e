/*
 * Shows one shared warning balloon and takes it down again by polling. ShowWarningHint hides the
 * balloon, finds the control's screen position and calls ActivateWarning, which remembers the
 * foreground window and the control and starts the timer. Each Tick compares the present state
 * with those two and ends the display through HideWarning, which also stops the timer.
 */
#include "recordmodel/widgets/JDBWarn.h"

#include "helpers/Exception.h"

#include <QApplication>
#include <QTextDocument>

#include <cmath>

namespace {

constexpr int kTickMs = 10;
constexpr int kShownMs = 5000;
constexpr int kMaxTextWidth = 400;

QPointer<TWarningWindow>& SharedWindow() {
    // The QPointer turns null when the window is deleted, so HideWarningHint never reaches a dead
    // window.
    static QPointer<TWarningWindow> window;
    return window;
}

} // namespace

TWarningWindow::TWarningWindow() : QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
    ForegroundWindow = [] { return QApplication::activeWindow(); };
    // Taking activation would change the foreground window, and Tick would then hide the balloon
    // at once.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMargin(2);
    setWordWrap(true);
    QFont f(QStringLiteral("新細明體"));
    f.setPointSize(11);
    setFont(f);
    timer_.setInterval(kTickMs);
    connect(&timer_, &QTimer::timeout, this, &TWarningWindow::Tick);
}

void TWarningWindow::ActivateWarning(int x, int y, QWidget* followControl, const QString& text) {
    if (!followControl)
        throw Exception("Warning錯誤: FollowControl不得為nil");
    // Starting again from zero gives a second warning its full time.
    elapsed_ = 0;
    shownOverWindow_ = ForegroundWindow();
    followControl_ = followControl;
    timer_.stop();
    setText(text);
    const QSize size = BalloonSize(text);
    // With y 200 and a height of 20 the top lies at 177, leaving the gap of 3 above the control.
    setGeometry(x, y - size.height() - 3, size.width(), size.height());
    show();
    timer_.start();
}

// The width the text takes wrapped at most kMaxTextWidth wide, and the
// height the label's own layout needs at that width: the lines take the
// height of the fonts that draw them, a Chinese fallback font's too.
QSize TWarningWindow::BalloonSize(const QString& text) const {
    QTextDocument document;
    document.setDefaultFont(font());
    document.setDocumentMargin(0);
    document.setPlainText(text);
    document.setTextWidth(kMaxTextWidth);
    // Frame and margin count once for each of two opposite sides.
    const int frame = 2 * (frameWidth() + margin());
    const int width = static_cast<int>(std::ceil(document.idealWidth())) + frame + 1;
    return {width,
            std::max(heightForWidth(width), static_cast<int>(std::ceil(document.size().height())) + frame)};
}

void TWarningWindow::HideWarning() {
    hide();
    timer_.stop();
}

void TWarningWindow::Tick() {
    // Time is counted in ticks, not read from a clock: the first tick sees 0, and the 501st sees
    // 5000 and hides.
    if (elapsed_ > kShownMs - 1)
        HideWarning();
    else if (ForegroundWindow() != shownOverWindow_ || !FollowControlShowing())
        HideWarning();
    elapsed_ += kTickMs;
}

bool TWarningWindow::FollowControlShowing() const {
    // The pointer is null once the control has been deleted, which also ends the display.
    return followControl_ && followControl_->isVisible() && followControl_->window()->isVisible();
}

TWarningWindow& WarningWindow() {
    auto& window = SharedWindow();
    if (!window) {
        window = new TWarningWindow;
        // The window has no parent to delete it, so it is scheduled for deletion when the
        // application quits.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, &QObject::deleteLater);
    }
    return *window;
}

void ShowWarningHint(QWidget* control, const std::string& text) {
    // Done before the check, so an old balloon disappears even when the call raises.
    HideWarningHint();
    if (!control)
        throw Exception("必須有Sender");
    // The balloon is placed from the control's present geometry; pending
    // input is not let run in the middle of a check.
    QPoint topLeft = control->mapToGlobal(QPoint(0, 0));
    WarningWindow().ActivateWarning(topLeft.x(), topLeft.y(), control, QString::fromStdString(text));
    QApplication::beep();
}

void HideWarningHint() {
    if (auto& window = SharedWindow())
        window->HideWarning();
}
