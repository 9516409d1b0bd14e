#pragma once
// Drives widgets in offscreen tests: shows and activates a window, types,
// presses keys and clicks through the application's event delivery (so
// application-wide filters see the events as they see real input).
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

inline void ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
}

inline void SendKey(QWidget* target, int key, const QString& text = {},
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// Sends a key to the focused widget.
inline void PressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    SendKey(target ? target : QApplication::activeWindow(), key, {}, modifiers);
}

// Types each character into the focused widget.
inline void TypeText(const QString& text) {
    for (QChar c : text)
        SendKey(QApplication::focusWidget(), Qt::Key_unknown, QString(c));
}

inline void SendMouse(QWidget* target, QEvent::Type type, QPoint at) {
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

inline void Click(QWidget* target, QPoint at) {
    SendMouse(target, QEvent::MouseButtonPress, at);
    SendMouse(target, QEvent::MouseButtonRelease, at);
}
inline void Click(QWidget* target) { Click(target, target->rect().center()); }

// Press, release, double-click press, release: what a double click delivers.
inline void DoubleClick(QWidget* target) {
    QPoint at = target->rect().center();
    Click(target, at);
    SendMouse(target, QEvent::MouseButtonDblClick, at);
    SendMouse(target, QEvent::MouseButtonRelease, at);
}
