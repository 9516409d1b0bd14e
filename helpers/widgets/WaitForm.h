#pragma once
// TfrmWait: the wait box, a small frameless window that stays on top while
// a long operation runs: the text with a drop shadow, a busy animation and
// the "中斷" button that runs the caller's abort handler.
#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class TGradBtn;

// The busy animation: a sheet flying from one folder to another, in 34
// frames driven by a timer while the animation is active.
class TBusyAnimation : public QWidget {
    Q_OBJECT

public:
    static constexpr int FrameCount = 34;
    explicit TBusyAnimation(QWidget* parent = nullptr);
    void SetActive(bool active);
    bool IsActive() const { return timer_.isActive(); }
    int Frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer timer_;
    int frame_ = 0;
};

class TfrmWait : public QWidget {
    Q_OBJECT

public:
    explicit TfrmWait(QWidget* parent = nullptr);

    void SetText(const QString& text);
    // The handler of the "中斷" button; the button shows only with one.
    void SetAbortHandler(std::function<void()> onAbort);

    QLabel* Label1;
    QLabel* Label2;
    TBusyAnimation* aniMovie;
    TGradBtn* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    std::function<void()> onAbort_;
};
