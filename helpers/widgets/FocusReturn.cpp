#include "helpers/widgets/FocusReturn.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>

namespace {

bool Inside(const QWidget* control, const QWidget& window) {
    return control && (control == &window || window.isAncestorOf(control));
}

bool CanTakeFocus(const QWidget* control) {
    return control && control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus;
}

} // namespace

TFocusReturn::TFocusReturn(QObject* application) : QObject(application) {
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now)
            last_ = now;
    });
}

// A deleted filter leaves the application's filters by itself.
TFocusReturn::~TFocusReturn() = default;

bool TFocusReturn::IsBox(const QWidget& widget) {
    if (!widget.isWindow())
        return false;
    const Qt::WindowType type = widget.windowType();
    return type == Qt::Dialog || type == Qt::Sheet || (type == Qt::Window && widget.isModal());
}

bool TFocusReturn::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::Show && type != QEvent::Hide)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !IsBox(*widget))
        return false;
    if (type == QEvent::Show)
        Opened(*widget);
    else
        Closed(*widget);
    return false;
}

void TFocusReturn::Opened(QWidget& box) {
    QWidget* from = QApplication::focusWidget();
    if (!from || Inside(from, box))
        from = last_;
    if (Inside(from, box) || (from && !from->window()->isVisible()))
        from = nullptr;
    open_.push_back({&box, from});
}

void TFocusReturn::Closed(QWidget& box) {
    auto entry = std::find_if(open_.begin(), open_.end(), [&box](const TOpenBox& b) { return b.box == &box; });
    if (entry == open_.end())
        return;
    QPointer<QWidget> from = entry->from;
    open_.erase(entry);
    std::erase_if(open_, [](const TOpenBox& b) { return !b.box; });
    if (!from)
        return;
    QWidget* window = from->window();
    if (!window->isVisible())
        return;
    // Another box in front keeps the keyboard.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window && modal != &box)
        return;
    // The window takes the keyboard again even while its control cannot
    // (a busy window gives it back when it takes input again). Asked even
    // when it still reads as active: the box's own activation may be on its
    // way from the window system yet.
    window->activateWindow();
    QWidget* target = CanTakeFocus(from) ? from.data() : window->focusWidget();
    if (CanTakeFocus(target))
        target->setFocus(Qt::OtherFocusReason);
}
