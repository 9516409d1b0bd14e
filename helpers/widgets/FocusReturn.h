#pragma once
// TFocusReturn: after a dialog or message box closes, the focus goes back to
// the control that had it when the box opened, and that control's window is
// active again, so that the keyboard and a screen reader go on where the user
// was. A caller that moves the focus after the box (to the field a message
// names) still has the last word. One lives for the application, its child,
// made by the user interface after QApplication.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

class TFocusReturn : public QObject {
public:
    explicit TFocusReturn(QObject* application);
    ~TFocusReturn() override;
    TFocusReturn(const TFocusReturn&) = delete;
    TFocusReturn& operator=(const TFocusReturn&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The windows that give the focus back: dialogs and other modal windows.
    static bool IsBox(const QWidget& widget);
    void Opened(QWidget& box);
    void Closed(QWidget& box);

    struct TOpenBox {
        QPointer<QWidget> box;
        QPointer<QWidget> from; // the control that had the focus when it opened
    };
    std::vector<TOpenBox> open_;
    // The last control that took the focus: a box opened while no window
    // was active (the wait box just closed) comes from there.
    QPointer<QWidget> last_;
};
