#pragma once
// TNoticePanel: a text or picture panel of the start notices that keyboard
// and screen-reader users can reach with Tab. As a link it shows the hand
// cursor and is clicked by the mouse, Enter or Space.
#include <QLabel>

class QDialog;

class TNoticePanel : public QLabel {
    Q_OBJECT

public:
    explicit TNoticePanel(QWidget* parent = nullptr);

    // Text colour of the panel.
    void SetTextColor(const QColor& color);
    // Link style: hand cursor, bold italic underlined text.
    void SetLink(bool link);
    bool IsLink() const { return link_; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool link_ = false;
};

// The client area of a notice or information window: a widget of the
// design size inside a scroll area that fills the window, so that a window
// made smaller than its design scrolls instead of squeezing its controls.
// The window opens at the design size; the screen fit makes it smaller
// where the screen is (recordmodel/widgets/ScreenFit.h).
QWidget* MakeScrolledClient(QDialog* window, const QSize& designSize, const QColor& background);
