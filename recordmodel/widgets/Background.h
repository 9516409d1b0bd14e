#pragma once
// TBackground: tiles a picture over its area from the top-left corner; the
// skinned background of the main window's pages and of the start-up and
// report-reading forms. It fills its parent and follows its size unless
// told otherwise, and stays behind its siblings.
#include <QPixmap>
#include <QWidget>

class TBackground : public QWidget {
    Q_OBJECT

public:
    explicit TBackground(QWidget* parent = nullptr);

    const QPixmap& Picture() const { return picture_; }
    // Copies the picture and repaints; an empty picture paints nothing.
    void SetPicture(const QPixmap& picture);
    // True (the default): the background covers the whole parent.
    void SetAlignClient(bool alignClient);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillParent();

    QPixmap picture_;
    bool alignClient_ = true;
};
