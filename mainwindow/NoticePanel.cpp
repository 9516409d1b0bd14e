#include "mainwindow/NoticePanel.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

TNoticePanel::TNoticePanel(QWidget* parent) : QLabel(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
}

void TNoticePanel::SetTextColor(const QColor& color) {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, color);
    setPalette(colours);
}

void TNoticePanel::SetLink(bool link) {
    link_ = link;
    setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QFont look = font();
    look.setBold(link);
    look.setItalic(link);
    look.setUnderline(link);
    setFont(look);
}

void TNoticePanel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (link_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void TNoticePanel::keyPressEvent(QKeyEvent* event) {
    if (link_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

QWidget* MakeScrolledClient(QDialog* window, const QSize& designSize, const QColor& background) {
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* scroller = new QScrollArea(window);
    scroller->setObjectName(QStringLiteral("sbClient"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidgetResizable(false);
    layout->addWidget(scroller);
    auto* client = new QWidget;
    client->setObjectName(QStringLiteral("pnlClient"));
    client->setFixedSize(designSize);
    client->setAutoFillBackground(true);
    QPalette colours = client->palette();
    colours.setColor(QPalette::Window, background);
    client->setPalette(colours);
    scroller->setWidget(client);
    QPalette around = scroller->viewport()->palette();
    around.setColor(QPalette::Window, background);
    scroller->viewport()->setPalette(around);
    window->resize(designSize);
    return client;
}
