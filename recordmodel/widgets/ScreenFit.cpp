#include "recordmodel/widgets/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// How many more times a shown window is fitted once framed; whether a check is on its way.
const char* const FramedFitsProperty = "zvrFramedFits";
const char* const CheckPendingProperty = "zvrFitCheckPending";

// The frame the last framed window had: a window not yet framed gets the
// same from the window manager, which frames the program's windows alike.
QMargins& LastFrame() {
    static QMargins frame;
    return frame;
}

// The frame around the window: its own once the window manager gave it one.
QMargins FrameOf(const QWidget& window) {
    if (const QWindow* handle = window.windowHandle(); handle && !handle->frameMargins().isNull()) {
        LastFrame() = handle->frameMargins();
        return LastFrame();
    }
    return LastFrame();
}

// The start of the frame along one side: where it was when it fits, else as
// far in as the room allows.
int KeptInside(int start, int length, int roomStart, int roomLength) {
    return std::max(roomStart, std::min(start, roomStart + roomLength - length));
}

// Windows of their own that the user moves; menus, lists and tips are placed by their owners.
bool IsFramedWindow(const QWidget& window) {
    if (!window.isWindow())
        return false;
    const Qt::WindowType type = window.windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Sheet)
        return false;
    return !(window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

QScreen* ScreenOf(const QWidget& window, const QRect& frame) {
    if (QScreen* screen = QGuiApplication::screenAt(frame.center()))
        return screen;
    if (QScreen* screen = window.screen())
        return screen;
    return QGuiApplication::primaryScreen();
}

// Fits the window again once the window manager has framed it, until its
// frame is seen inside the screen (a few times at most: a window manager
// that will not have it there is left alone).
constexpr int FramedFits = 4;

bool FrameInside(const QWidget& window) {
    const QScreen* screen = ScreenOf(window, window.frameGeometry());
    return !screen || screen->availableGeometry().contains(window.frameGeometry());
}

class TScreenFit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            if (auto* window = WindowOf(watched)) {
                FitOnShow(*window);
                window->setProperty(FramedFitsProperty, FramedFits);
            }
            break;
        case QEvent::ShowToParent:
            // After the window's own show handler, which may size it again (a message box does).
            if (auto* window = WindowOf(watched); window && !FitsTheRoom(*window))
                FitToScreen(*window);
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            if (auto* window = WindowOf(watched); window && window->property(FramedFitsProperty).toInt() > 0)
                CheckOnceFramed(*window);
            break;
        default:
            break;
        }
        return false;
    }

private:
    static QWidget* WindowOf(QObject* watched) {
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && IsFramedWindow(*widget) ? widget : nullptr;
    }

    // A window the program placed is fitted as it shows; one it left to the
    // window manager to place only when it is larger than the room.
    static void FitOnShow(QWidget& window) {
        if (window.testAttribute(Qt::WA_Moved) || !FitsTheRoom(window))
            FitToScreen(window);
    }

    static bool FitsTheRoom(const QWidget& window) {
        const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return true;
        const QSize room = screen->availableGeometry().marginsRemoved(FrameOf(window)).size();
        return window.width() <= room.width() && window.height() <= room.height();
    }

    // The frame is known once the window manager has framed the window.
    // After the events of the framing have come (a zero timer), a frame
    // inside the screen ends the checks; one outside is fitted again.
    static void CheckOnceFramed(QWidget& window) {
        const QWindow* handle = window.windowHandle();
        if (!handle || handle->frameMargins().isNull() || window.property(CheckPendingProperty).toBool())
            return;
        window.setProperty(CheckPendingProperty, true);
        QTimer::singleShot(0, &window, [target = QPointer<QWidget>(&window)] {
            if (!target)
                return;
            target->setProperty(CheckPendingProperty, false);
            if (!target->isVisible() || !IsFramedWindow(*target))
                return;
            if (FrameInside(*target)) {
                target->setProperty(FramedFitsProperty, 0);
                return;
            }
            target->setProperty(FramedFitsProperty, target->property(FramedFitsProperty).toInt() - 1);
            FitToScreen(*target);
        });
    }
};

} // namespace

QRect FittedClientGeometry(const QRect& available, const QMargins& frame, const QRect& client,
                           const QSize& minimum) {
    const QRect room = available.marginsRemoved(frame);
    const QSize size = client.size().boundedTo(room.size()).expandedTo(minimum);
    const QSize outer = size.grownBy(frame);
    QPoint start = client.topLeft() - QPoint(frame.left(), frame.top());
    if (size != client.size())
        start = available.topLeft() + QPoint((available.width() - outer.width()) / 2,
                                             (available.height() - outer.height()) / 2);
    start.setX(KeptInside(start.x(), outer.width(), available.left(), available.width()));
    start.setY(KeptInside(start.y(), outer.height(), available.top(), available.height()));
    return QRect(start + QPoint(frame.left(), frame.top()), size);
}

void FitToScreen(QWidget& window) {
    if (!IsFramedWindow(window))
        return;
    const QMargins frame = FrameOf(window);
    const QRect client = window.geometry();
    const QScreen* screen = ScreenOf(window, client.marginsAdded(frame));
    if (!screen)
        return;
    const QRect fitted = FittedClientGeometry(screen->availableGeometry(), frame, client, window.minimumSize());
    if (fitted.size() != client.size())
        window.resize(fitted.size());
    if (fitted.topLeft() != client.topLeft())
        window.move(fitted.topLeft() - QPoint(frame.left(), frame.top()));
}

void InstallScreenFit() {
    const QString name = QStringLiteral("zvrScreenFit");
    if (!qApp || qApp->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* fit = new TScreenFit(qApp);
    fit->setObjectName(name);
    qApp->installEventFilter(fit);
}
