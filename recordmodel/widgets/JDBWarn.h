#pragma once
// The validation balloon: a hint window shown just above a control with a
// warning text; it hides itself after about five seconds, when the user
// switches to another window, or when its control leaves the screen.
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <string>

class TWarningWindow : public QLabel {
    Q_OBJECT
public:
    TWarningWindow();

    // Shows the balloon with its bottom-left corner 3 pixels above the
    // screen point (x, y); raises when followControl is none.
    void ActivateWarning(int x, int y, QWidget* followControl, const QString& text);
    void HideWarning();
    // One tick of the 10 ms timer.
    void Tick();

    int Elapsed() const { return elapsed_; }
    QWidget* FollowControl() const { return followControl_; }
    QTimer& Timer() { return timer_; }
    // The foreground window; replaceable for tests.
    std::function<QWidget*()> ForegroundWindow;

private:
    bool FollowControlShowing() const;
    QSize BalloonSize(const QString& text) const;

    QTimer timer_;
    int elapsed_ = 0;
    QPointer<QWidget> shownOverWindow_;
    QPointer<QWidget> followControl_;
};

// The one shared balloon, created on first use.
TWarningWindow& WarningWindow();
// Shows the shared balloon above the control and beeps; raises when the
// control is none. The text is UTF-8.
void ShowWarningHint(QWidget* control, const std::string& text);
// Hides the shared balloon (nothing when it does not exist).
void HideWarningHint();
