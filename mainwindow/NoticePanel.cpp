/*
 * Makes a label behave as a focusable panel or a link, and builds the scrolling client area of a
 * dialog. Mouse, keyboard and screen reader all end in the same clicked() signal, so a receiver
 * needs one connection. SetLink switches the link state, which the event handlers test at each
 * event and the accessibility factory tests when it makes an interface.
 */
#include "mainwindow/NoticePanel.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A link panel to a screen reader: a link named by its text, pressed as a
// click.
class TLinkAccessible : public QAccessibleWidget {
public:
    explicit TLinkAccessible(TNoticePanel* panel) : QAccessibleWidget(panel, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override {
        // A name set on the widget wins; the label's text stands in when there is none.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return Panel()->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction())
            emit Panel()->clicked();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    TNoticePanel* Panel() const { return static_cast<TNoticePanel*>(widget()); }
};

QAccessibleInterface* LinkFactory(const QString&, QObject* object) {
    auto* panel = qobject_cast<TNoticePanel*>(object);
    // Null for other objects, and for panels that are not links, leaves Qt to find its usual
    // interface for them.
    return panel && panel->IsLink() ? new TLinkAccessible(panel) : nullptr;
}

} // namespace

TNoticePanel::TNoticePanel(QWidget* parent) : QLabel(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setWordWrap(true);
    // Plain text keeps Qt from reading markup into a notice: "<b>" shows as typed.
    setTextFormat(Qt::PlainText);
}

void TNoticePanel::SetTextColor(const QColor& color) {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, color);
    setPalette(colours);
}

void TNoticePanel::SetLink(bool link) {
    // The static's initialiser runs once in the process, so the factory is installed at the first
    // SetLink call and not again for later panels.
    static const bool factory = [] {
        QAccessible::installFactory(LinkFactory);
        return true;
    }();
    (void)factory;
    // Qt caches an object's accessible interface. Dropping it when the state changes makes the
    // next query go through LinkFactory, which then sees the new link_; without this a screen
    // reader would keep the old role.
    if (link != link_)
        if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(this))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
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
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // dragging off the panel before letting go cancels the click.
    if (link_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void TNoticePanel::keyPressEvent(QKeyEvent* event) {
    if (link_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        // Returning without the base handler leaves the event accepted, so Enter does not travel
        // on to the dialog and press its default button.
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
    // The client keeps its fixed design size; a resizable one would follow the viewport rather
    // than scroll.
    scroller->setWidgetResizable(false);
    layout->addWidget(scroller);
    auto* client = new QWidget;
    client->setObjectName(QStringLiteral("pnlClient"));
    client->setFixedSize(designSize);
    client->setAutoFillBackground(true);
    QPalette colours = client->palette();
    colours.setColor(QPalette::Window, background);
    client->setPalette(colours);
    // The scroll area takes ownership of the client, which was made without a parent. The caller
    // fills the returned widget but must not delete it.
    scroller->setWidget(client);
    // The viewport gets the same colour, so no differently coloured strip shows where the window
    // is larger than the client.
    QPalette around = scroller->viewport()->palette();
    around.setColor(QPalette::Window, background);
    scroller->viewport()->setPalette(around);
    window->resize(designSize);
    return client;
}
