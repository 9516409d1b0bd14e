#pragma once
// The framed caption box that follows a bound control: its text is the
// field's display label, it keeps its place beside or above the control
// and shows, hides, enables and disables itself with it.
#include <QColor>
#include <QLabel>
#include <QPointer>

enum TCaptionLayout { clCaptionLeft, clCaptionTop };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

class TJDBCaption : public QLabel {
    Q_OBJECT
public:
    explicit TJDBCaption(QWidget* parent = nullptr);
    ~TJDBCaption() override;

    QWidget* FollowControl() const { return followControl_; }
    // Attaches to a bound control; any other control is refused with a message.
    void SetFollowControl(QWidget* control);

    TCaptionLayout CaptionLayout() const { return captionLayout_; }
    void SetCaptionLayout(TCaptionLayout layout);
    int SpaceWidth() const { return spaceWidth_; }
    void SetSpaceWidth(int width);
    bool AutoSetCaption() const { return autoSetCaption_; }
    void SetAutoSetCaption(bool value);
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    void SetBevelInner(TBevelCut cut);
    void SetBevelOuter(TBevelCut cut);
    void SetBevelWidth(int width);
    void SetBorderWidth(int width);
    void SetBorderColor(const QColor& color);

    void UpdateCaption();
    void UpdatePosition();
    void UpdateVisible();
    void UpdateEnabled();
    QString GetAutoCaption() const;
    // The followed control goes away.
    void FollowControlGone();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool Present() const { return followControl_ != nullptr; }
    void UpdateMargins();
    void ShowText(const QString& text);
    void DrawBevel(QPainter& painter, QRect& rect, TBevelCut cut) const;

    QPointer<QWidget> followControl_;
    TCaptionLayout captionLayout_ = clCaptionLeft;
    int spaceWidth_ = 6;
    bool autoSetCaption_ = true;
    QString caption_;
    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvNone;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    QColor borderColor_ = Qt::black;
};
