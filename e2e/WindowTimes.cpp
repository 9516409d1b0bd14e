/*
 * Notes the moments at which a program's windows appear and vanish, and works out from such notes
 * how long the user waited. An event filter on the application writes one line per change; the
 * reader turns the lines back into records, and a single pass over these adds up the stretches
 * with an empty screen. That pass relies on the records being in order of time.
 */
#include "e2e/WindowTimes.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <set>
#include <sstream>

namespace {

long long MonotonicNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Tool tips and pop-up menus are not windows the user waits for.
bool IsUsersWindow(const QWidget& w) {
    const Qt::WindowType type = w.windowType();
    return w.isWindow() && type != Qt::ToolTip && type != Qt::Popup && type != Qt::SplashScreen;
}

QString NameOf(const QWidget& w) {
    return w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : w.objectName();
}

class TWindowTimes : public QObject {
public:
    TWindowTimes(std::FILE* out, QObject* parent) : QObject(parent), out_(out) {}
    ~TWindowTimes() override { std::fclose(out_); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // A window is on the screen from its first exposure: it is painted
        // as it is exposed.
        if (event->type() == QEvent::Expose) {
            // Expose events come again on repaints and also when a window is covered; the set lets
            // one line through until the window hides.
            if (auto* window = qobject_cast<QWindow*>(watched); window && window->isExposed())
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->windowHandle() == window && IsUsersWindow(*w) && shown_.insert(w).second)
                        Write("shown", *w);
        } else if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            // Only a window noted as shown gets a hidden line, so the two stay paired.
            if (IsUsersWindow(*w) && shown_.erase(w) > 0)
                Write("hidden", *w);
        }
        return false;
    }

private:
    void Write(const char* change, const QWidget& w) {
        std::fprintf(out_, "%s %s %lld\n", change, NameOf(w).toUtf8().constData(), MonotonicNow());
        // Flushed at once, so the line is in the file even if the process ends without running the
        // destructor.
        std::fflush(out_);
    }

    std::FILE* out_;
    std::set<const QWidget*> shown_;
};

} // namespace

void RecordWindowTimes(const std::string& file) {
    std::FILE* out = std::fopen(file.c_str(), "a");
    if (!out)
        return;
    // The application object must already exist; as parent it deletes the filter, which closes the
    // file.
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new TWindowTimes(out, app));
}

std::vector<TWindowTime> ReadWindowTimes(const std::string& text) {
    std::vector<TWindowTime> times;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string change;
        TWindowTime time;
        if (fields >> change >> time.window >> time.nanoseconds && (change == "shown" || change == "hidden")) {
            time.shown = change == "shown";
            times.push_back(time);
        }
    }
    return times;
}

// With launch 100, A shown at 150 and hidden at 400, and `until` shown at 430: firstWindow is 50,
// untilWindow 330 and programsOwn 50 + 30 = 80. If `until` never shows, reached stays false and
// untilWindow 0.
TStartTimes StartTimes(const std::vector<TWindowTime>& times, long long launch, const std::string& until) {
    TStartTimes start;
    int onScreen = 0;
    long long emptySince = launch;
    for (const TWindowTime& time : times) {
        if (time.shown) {
            // Only the first of overlapping windows ends an empty stretch.
            if (onScreen++ == 0)
                start.programsOwn += time.nanoseconds - emptySince;
            if (start.firstWindow == 0)
                start.firstWindow = time.nanoseconds - launch;
            if (time.window == until) {
                start.reached = true;
                start.untilWindow = time.nanoseconds - launch;
                return start;
            }
        } else if (onScreen > 0 && --onScreen == 0) {
            emptySince = time.nanoseconds;
        }
    }
    return start;
}
