/*
 * The widget watches its parent's resize events through an event filter, refits itself to the
 * parent's rectangle, and tiles its picture over the result.
 */
#include "recordmodel/widgets/Background.h"

#include <QEvent>
#include <QPainter>

TBackground::TBackground(QWidget* parent) : QWidget(parent) {
    if (parent)
        parent->installEventFilter(this);
    FillParent();
    lower();
}

void TBackground::SetPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void TBackground::SetAlignClient(bool alignClient) {
    alignClient_ = alignClient;
    FillParent();
}

void TBackground::FillParent() {
    if (alignClient_ && parentWidget())
        setGeometry(parentWidget()->rect());
}

bool TBackground::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        FillParent();
    return QWidget::eventFilter(watched, event);
}

void TBackground::paintEvent(QPaintEvent*) {
    // A null picture has width and height 0, so without this return the loops below would never
    // advance.
    if (picture_.isNull())
        return;
    QPainter painter(this);
    const int pw = picture_.width(), ph = picture_.height();
    for (int y = 0; y < height(); y += ph)
        for (int x = 0; x < width(); x += pw)
            painter.drawPixmap(x, y, picture_);
}
