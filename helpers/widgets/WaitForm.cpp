/*
 * Builds and runs the small window shown during a long operation. The constructor stacks two
 * panels, a text drawn twice to give it a shadow, the animation and the abort button, which stays
 * hidden until a handler is set. Showing and hiding the window starts and stops the animation,
 * whose timer advances a frame counter that the paint code turns into the sheet's position. A
 * click on the button runs the stored handler and does not itself hide the window.
 */
#include "helpers/widgets/WaitForm.h"

#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/Colors.h"
#include "recordmodel/widgets/GradBtn.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>

namespace {

const QColor FormColor = ColorFromTColor(0xFFC286);

// A plain frame does not fill its background, so auto fill is needed for the colour to show. The
// parent owns the panel.
QFrame* Panel(QWidget* parent, const QRect& geometry, const QColor& color) {
    auto* panel = new QFrame(parent);
    panel->setGeometry(geometry);
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, color);
    panel->setPalette(p);
    return panel;
}

QLabel* ShadowLabel(QWidget* parent, const QString& name, QPoint at, const QColor& color) {
    auto* label = new QLabel(QStringLiteral("上傳申報中..."), parent);
    label->setObjectName(name);
    QFont font = ProgramFontPixels(QStringLiteral("細明體"), 19);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    // Grows past 18 pixels where the font is taller, so that the text is not cut off.
    label->setGeometry(at.x(), at.y(), 313, std::max(18, QFontMetrics(font).height()));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

void DrawFolder(QPainter& painter, const QRectF& r) {
    painter.setPen(QPen(QColor(128, 96, 0), 1));
    painter.setBrush(QColor(255, 214, 90));
    painter.drawRect(QRectF(r.left(), r.top() + r.height() * 0.15, r.width(), r.height() * 0.85));
    painter.drawRect(QRectF(r.left(), r.top(), r.width() * 0.4, r.height() * 0.15));
}

} // namespace

TBusyAnimation::TBusyAnimation(QWidget* parent) : QWidget(parent) {
    timer_.setInterval(60);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Wraps from 33 to 0; 34 frames of 60 ms make a flight of about two seconds.
        frame_ = (frame_ + 1) % FrameCount;
        update();
    });
}

void TBusyAnimation::SetActive(bool active) {
    // A repeated call must not throw a running flight back to frame 0.
    if (active == timer_.isActive())
        return;
    if (active) {
        frame_ = 0;
        timer_.start();
    } else {
        timer_.stop();
        // At rest the sheet lies at the second folder, as t is then 1.
        frame_ = FrameCount - 1;
    }
    update();
}

void TBusyAnimation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = width(), h = height();
    const QRectF from(w * 0.05, h * 0.35, w * 0.16, h * 0.55), to(w * 0.79, h * 0.35, w * 0.16, h * 0.55);
    DrawFolder(painter, from);
    DrawFolder(painter, to);
    // The sheet flies on an arc from the first folder to the second.
    const qreal t = static_cast<qreal>(frame_) / (FrameCount - 1);
    const qreal x = from.center().x() + (to.center().x() - from.center().x()) * t;
    // 4t(1 - t) is 0 at both ends and 1 halfway. With h = 60 the sheet leaves at y = 21, peaks
    // near y = 3 and lands at 21.
    const qreal y = from.top() - (h * 0.3) * 4 * t * (1 - t);
    const QRectF sheet(x - w * 0.03, y, w * 0.06, h * 0.35);
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(sheet);
    painter.setPen(QPen(Qt::gray, 1));
    for (int line = 1; line <= 3; ++line) {
        qreal ly = sheet.top() + sheet.height() * line / 4;
        painter.drawLine(QPointF(sheet.left() + 2, ly), QPointF(sheet.right() - 2, ly));
    }
}

TfrmWait::TfrmWait(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmWait"));
    setFixedSize(342, 162);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, FormColor);
    setPalette(p);

    QFrame* outer = Panel(this, rect(), Qt::blue);
    outer->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    outer->setLineWidth(1);
    QFrame* inner = Panel(outer, rect().adjusted(4, 4, -4, -4), FormColor);

    // The white copy is made first and sits one pixel lower and to the right, so the black one
    // covers it and leaves a shadow edge.
    Label1 = ShadowLabel(inner, QStringLiteral("Label1"), {9, 9}, Qt::white);
    Label2 = ShadowLabel(inner, QStringLiteral("Label2"), {8, 8}, Qt::black);
    aniMovie = new TBusyAnimation(inner);
    aniMovie->setObjectName(QStringLiteral("aniMovie"));
    aniMovie->setGeometry(30, 40, 272, 60);
    btnCancel = new TGradBtn(inner);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setText(QStringLiteral("中斷"));
    btnCancel->SetKind(bkCancel);
    btnCancel->setFont(ProgramFontPixels(QStringLiteral("細明體"), 19));
    btnCancel->setGeometry(120, 108, 93, 32);
    connect(btnCancel, &QAbstractButton::clicked, this, [this] {
        if (onAbort_)
            onAbort_();
    });
    // Starts without a handler, so the button is hidden until a caller supplies one.
    SetAbortHandler({});
}

void TfrmWait::SetText(const QString& text) {
    Label1->setText(text);
    Label2->setText(text);
}

void TfrmWait::SetAbortHandler(std::function<void()> onAbort) {
    onAbort_ = std::move(onAbort);
    btnCancel->move(98, btnCancel->y());
    // A button that could do nothing is not offered at all.
    btnCancel->setEnabled(static_cast<bool>(onAbort_));
    btnCancel->setVisible(static_cast<bool>(onAbort_));
}

void TfrmWait::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    aniMovie->SetActive(true);
}

void TfrmWait::hideEvent(QHideEvent* event) {
    aniMovie->SetActive(false);
    QWidget::hideEvent(event);
}
