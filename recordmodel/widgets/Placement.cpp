#include "recordmodel/widgets/Placement.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <vector>

namespace {

const char* const TabPositionProperty = "zvrTabPosition";

// The first place in the present chain of `object` or any object below it,
// for it and every widget below it.
int FindFirstInChain(QObject* object, const std::unordered_map<QWidget*, int>& chainIndex,
                     std::unordered_map<const QObject*, int>& firstInChain) {
    int first = INT_MAX;
    if (object->isWidgetType())
        if (auto it = chainIndex.find(static_cast<QWidget*>(object)); it != chainIndex.end())
            first = it->second;
    for (QObject* child : object->children())
        first = std::min(first, FindFirstInChain(child, chainIndex, firstInChain));
    if (object->isWidgetType())
        firstInChain.emplace(object, first);
    return first;
}

// The widgets Tab can stop at, under `parent` in the order the positions
// give; `chainIndex` holds each widget's place in the present chain, which
// orders the children without a position and the ties (by the first place
// of each child's own widgets, `firstInChain`).
void CollectInTabOrder(QWidget* parent, const std::unordered_map<QWidget*, int>& chainIndex,
                       const std::unordered_map<const QObject*, int>& firstInChain, std::vector<QWidget*>& order) {
    struct Child {
        QWidget* widget;
        int position; // INT_MAX without one
        int firstInChain;
    };
    std::vector<Child> children;
    for (QObject* object : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || widget->isWindow())
            continue;
        const int position = TabPosition(widget);
        children.push_back({widget, position < 0 ? INT_MAX : position, firstInChain.at(widget)});
    }
    std::sort(children.begin(), children.end(), [](const Child& a, const Child& b) {
        return a.position != b.position ? a.position < b.position : a.firstInChain < b.firstInChain;
    });
    for (const Child& child : children) {
        if (chainIndex.count(child.widget))
            order.push_back(child.widget);
        CollectInTabOrder(child.widget, chainIndex, firstInChain, order);
    }
}

} // namespace

int TabPosition(const QWidget* control) {
    // No class declares the property: a control without it among its own
    // names has none, and that look is cheaper than the class's.
    static const QByteArray name(TabPositionProperty);
    if (!control->dynamicPropertyNames().contains(name))
        return -1;
    bool ok = false;
    const int position = control->property(TabPositionProperty).toInt(&ok);
    return ok ? position : -1;
}

void SetTabPosition(QWidget* control, int position) {
    control->setProperty(TabPositionProperty, position);
    QWidget* window = control->window();
    // The chain as it stands, of the widgets setTabOrder moves one by one:
    // those that take focus and hand it to no proxy.
    std::unordered_map<QWidget*, int> chainIndex;
    int index = 0;
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
        if (w->focusPolicy() != Qt::NoFocus && !w->focusProxy() && window->isAncestorOf(w))
            chainIndex.emplace(w, index++);
    std::unordered_map<const QObject*, int> firstInChain;
    FindFirstInChain(window, chainIndex, firstInChain);
    std::vector<QWidget*> order;
    CollectInTabOrder(window, chainIndex, firstInChain, order);
    if (order.empty())
        return;
    // setTabOrder sees the chain as a ring of the widgets that take focus and
    // leaves the window out; the first control comes right after the window
    // only while the window, for this one call, takes focus too.
    const Qt::FocusPolicy windowPolicy = window->focusPolicy();
    window->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(window, order.front());
    window->setFocusPolicy(windowPolicy);
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void PlaceForm(QWidget& form, const FormFrame& frame) {
    form.setObjectName(QString::fromLatin1(frame.name));
    form.setWindowTitle(frame.caption);
    form.setFixedSize(frame.size);
    form.setFont(frame.font);
    if (frame.white) {
        form.setAutoFillBackground(true);
        QPalette white = form.palette();
        white.setColor(QPalette::Window, Qt::white);
        form.setPalette(white);
    }
    if (QScreen* screen = QGuiApplication::primaryScreen())
        form.move(screen->availableGeometry().center() - form.rect().center());
}
