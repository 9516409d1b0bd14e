/*
 * Plays a flow's steps against the running program and writes their course to a result file. A 50
 * ms timer polls for the window the current step waits for, takes its picture and schedules the
 * step's act; message and file requests can also be answered directly, without a window. Both
 * paths advance the same index next_ and restart the same waiting clock. The finders and input
 * helpers below are what steps are built from. A failure ends the process, so code after Fail is
 * not reached.
 */
#include "e2e/E2EDriver.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

TE2EDriver* driver = nullptr;

// Raised each time the event loop is about to block, that is, when it has run out of pending work.
// Settled measures calm by it.
int idleTurns = 0;

// The message boxes and file choosers steps have answered, while they live.
std::vector<QPointer<QWidget>>& AnsweredDialogs() {
    static std::vector<QPointer<QWidget>> answered;
    return answered;
}

// A dialog that one step answers and that then goes.
bool IsAnsweredOnce(const QWidget& w) { return IsMessageBox(w) || qobject_cast<const QFileDialog*>(&w); }

// Entries of destroyed dialogs are dropped first. Dialogs of other kinds are not recorded, because
// several steps may act in one of them, one after another.
void NoteAnswered(QWidget& dialog) {
    auto& answered = AnsweredDialogs();
    answered.erase(std::remove_if(answered.begin(), answered.end(), [](const QPointer<QWidget>& w) { return !w; }),
                   answered.end());
    if (IsAnsweredOnce(dialog))
        answered.emplace_back(&dialog);
}

// Makes a file name part: "2. download" becomes "2--download". Bytes from 0x80 up are kept, so
// UTF-8 characters stay whole, and the cast keeps negative char values out of isalnum.
std::string Slug(const std::string& text) {
    std::string slug;
    for (char c : text)
        slug += (std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80)) ? c : '-';
    return slug;
}

bool Showing(const QWidget* w) { return w && w->isVisible(); }

// The default captions of the buttons, by button.
const char* const ButtonNames[] = {"Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll", "YesToAll", "Help"};
// Both tables are indexed by the button's enum value, so their order must follow the enum from
// mbYes to mbHelp.
const char* const ButtonCaptions[] = {"是", "否", "確定", "取消", "中止", "重試", "略過", "全部", "全部否", "全部是", "說明"};

// The modal result of the button called `press` in the box; none without one.
std::optional<int> PressResult(const MessageRequest& request, const QString& press) {
    // Captions are listed for the requested buttons alone, so they need a count of their own. With
    // Yes and Cancel requested, captions[1] belongs to Cancel, although its enum value is higher.
    size_t shown = 0;
    for (int b = mbYes; b <= mbHelp; ++b) {
        const auto button = static_cast<TMessageButton>(b);
        if (!(request.buttons & ButtonBit(button)))
            continue;
        const QString caption = QString::fromStdString(shown < request.captions.size() ? request.captions[shown] : "");
        ++shown;
        if (press == caption || press == QLatin1String(ButtonNames[b]) || press == QString::fromUtf8(ButtonCaptions[b]))
            return ButtonModalResult(button);
    }
    return std::nullopt;
}

// A window the window manager frames: not a menu, list, tip or a window without a frame.
bool IsFramedKind(const QWidget& w) {
    // windowType gives the exact type, so popups, tool windows and tips fail the comparison
    // although their flags include the Window bit.
    const Qt::WindowType type = w.windowType();
    return (type == Qt::Window || type == Qt::Dialog) && !(w.windowFlags() & Qt::FramelessWindowHint) &&
           !(w.windowFlags() & Qt::X11BypassWindowManagerHint);
}

// " in the free part x,y wxh" of the window's screen.
std::string FreePartOfScreen(const QWidget& w) {
    const QScreen* screen = w.screen();
    if (!screen)
        return " on no screen";
    const QRect free = screen->availableGeometry();
    return " in the free part " + std::to_string(free.x()) + "," + std::to_string(free.y()) + " " +
           std::to_string(free.width()) + "x" + std::to_string(free.height());
}

// Title and text are joined as WindowText joins them, so a step's part is looked for in text of
// the same form in both cases.
QString MessageText(const MessageRequest& request) {
    return QString::fromStdString(request.title + " | " + request.text);
}

} // namespace

// Valid from StartDriver until StopDriver; outside that span the pointer is null.
TE2EDriver& Driver() { return *driver; }

// An unknown flow or an empty result path ends the process with 85, before a driver exists to
// report it; a failed flow ends with 86. A driver still there from an earlier flow is replaced.
TE2EDriver& StartDriver(const std::string& flow, const std::string& host, const std::string& resultFile,
                        std::chrono::seconds stepTime) {
    std::vector<TE2EStep> steps = E2EFlow(flow);
    if (steps.empty() || resultFile.empty()) {
        std::fprintf(stderr, "e2e driver: no flow \"%s\" or no result file\n", flow.c_str());
        std::_Exit(85);
    }
    delete driver;
    driver = new TE2EDriver(resultFile, "e2e/" + flow + "/" + host, std::move(steps), stepTime);
    return *driver;
}

// Deleting the driver also ends its polling timer, its count of idle turns and an act still
// waiting to run, since they are tied to it as child or context object.
void StopDriver() {
    delete driver;
    driver = nullptr;
}

// The application object must exist by now, since it becomes the parent and the timer needs its
// event loop.
TE2EDriver::TE2EDriver(std::string resultFile, std::string pictureUnit, std::vector<TE2EStep> steps,
                       std::chrono::milliseconds stepTime)
    : QObject(QCoreApplication::instance()), resultFile_(std::move(resultFile)),
      pictureUnit_(std::move(pictureUnit)), steps_(std::move(steps)), stepTime_(stepTime),
      waitingSince_(std::chrono::steady_clock::now()), timer_(new QTimer(this)) {
    const std::string fit = std::getenv("ZVR_E2E_SCREEN_FIT") ? std::getenv("ZVR_E2E_SCREEN_FIT") : "";
    // Unset or empty means no check, "framed" also demands a window manager's frame, and other
    // values check the position alone.
    screenFit_ = fit == "framed" ? TScreenFitCheck::Framed : fit.empty() ? TScreenFitCheck::None : TScreenFitCheck::Inside;
    std::ofstream(resultFile_, std::ios::trunc) << "started\n";
    connect(timer_, &QTimer::timeout, this, &TE2EDriver::Poll);
    timer_->start(50);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [] { ++idleTurns; });
}

// The file is opened and closed for each line, so what was noted is written out before Fail leaves
// through _Exit, which flushes no streams.
void TE2EDriver::Note(const std::string& line) {
    std::ofstream out(resultFile_, std::ios::app);
    out << line << '\n';
}

void TE2EDriver::CheckFailed(const std::string& text) { Note("CHECK FAILED " + text); }

// Does not return, and callers rely on that: AnswerMessage ends with this call and has no result
// after it. The reason and the window list are written before the pictures are tried, so they are
// in the file even if a picture goes wrong.
void TE2EDriver::Fail(const std::string& why) {
    Note("FAILED " + why);
    Note(DescribeWindows());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (Showing(w))
            Picture(*w, "failed-" + w->objectName().toStdString());
    if (failureHook)
        failureHook(why + "\n" + DescribeWindows());
    std::_Exit(86);
}

void TE2EDriver::Passed(const std::string& what) {
    Note("step " + std::to_string(next_ + 1) + " did not come: " + what);
    ++next_;
}

// Gives the step to take next, or null when none is left. An optional step is passed by when it
// does not fit and the one right after it does; with two optional steps before the fitting one,
// the first is returned. The result may therefore not fit, and callers must test it again.
const TE2EStep* TE2EDriver::Waiting(const std::function<bool(const TE2EStep&)>& fits) {
    while (next_ < steps_.size()) {
        const TE2EStep& step = steps_[next_];
        if (fits(step) || !step.optional || next_ + 1 >= steps_.size() || !fits(steps_[next_ + 1]))
            return &step;
        Passed(step.what);
    }
    return nullptr;
}

// Answers a box that arrives as a request and returns the modal result of the button the step
// names. The match is by a part of the title and text; a step with an empty message matches no
// box.
int TE2EDriver::AnswerMessage(const MessageRequest& request) {
    const QString text = MessageText(request);
    auto fits = [&text](const TE2EStep& step) { return !step.message.isEmpty() && text.contains(step.message); };
    const TE2EStep* step = Waiting(fits);
    if (step && fits(*step)) {
        const std::optional<int> result = PressResult(request, step->press);
        if (!result)
            Fail("no button " + step->press.toStdString() + " in the box " + text.toStdString());
        Note("step " + std::to_string(next_ + 1) + ": " + step->what);
        ++next_;
        repeats_ = 0;
        waitingSince_ = std::chrono::steady_clock::now();
        NoteIfDone();
        return *result;
    }
    // A consenting step tolerates boxes in between: Yes is preferred to OK, and the flow stays at
    // this step because next_ is left alone.
    if (step && step->consents) {
        Note("  box: " + text.toStdString());
        for (const char* consent : {"Yes", "OK"})
            if (const std::optional<int> result = PressResult(request, QString::fromLatin1(consent)))
                return *result;
    }
    Fail("a message box the flow does not expect: " + text.toStdString());
}

std::optional<std::string> TE2EDriver::AnswerFile(const FileRequest& request) {
    auto fits = [](const TE2EStep& step) { return bool(step.fileAnswer); };
    const TE2EStep* step = Waiting(fits);
    if (!step || !fits(*step))
        Fail("a file chooser the flow does not expect: " + request.title);
    Note("step " + std::to_string(next_ + 1) + ": " + step->what);
    ++next_;
    waitingSince_ = std::chrono::steady_clock::now();
    NoteIfDone();
    // Moving next_ on leaves steps_ itself unchanged, so the pointer is still good here.
    return step->fileAnswer();
}

// Numbers are padded to two digits so that files sort in order: the seventh picture starts with
// "07-", the twelfth with "12-".
void TE2EDriver::Picture(QWidget& window, const std::string& state) {
    ++pictures_;
    const std::string number = (pictures_ < 10 ? "0" : "") + std::to_string(pictures_) + "-";
    SaveScreenshot(window, pictureUnit_, number + Slug(state));
}

// Uses the number of the last Picture call without raising it, so it has to follow that call; the
// two files then share a number.
void TE2EDriver::PictureOfTheScreen(QWidget& window, const std::string& state) {
    if (QScreen* screen = window.screen())
        SaveScreenshot(screen->grabWindow(0).toImage(), pictureUnit_,
                       (pictures_ < 10 ? "0" : "") + std::to_string(pictures_) + "-screen-" + Slug(state));
}

// One turn takes at most one step. acting_ covers the gap between choosing a step and running its
// act; actsRunning_ counts the acts now on the stack. While one runs, polling goes on just when a
// modal dialog is open, which is how later steps get played inside it.
void TE2EDriver::Poll() {
    // Events an act lets run are not the user's turn; a dialog the act opened is.
    if (acting_ || (actsRunning_ > 0 && !QApplication::activeModalWidget()))
        return;
    if (next_ >= steps_.size()) {
        // After the last step the program ends; a dialog that stays is one the flow does not know.
        if (!QApplication::activeModalWidget())
            waitingSince_ = std::chrono::steady_clock::now();
        else if (std::chrono::steady_clock::now() - waitingSince_ > stepTime_)
            Fail("a dialog after the last step");
        return;
    }
    // A window outside the screen holds the step back within the usual time limit, because a
    // window may still be moved or framed after it appears.
    const TE2EStep& waiting = steps_[next_];
    if (screenFit_ != TScreenFitCheck::None && !WindowsInsideTheScreen(screenFit_ == TScreenFitCheck::Framed)) {
        if (std::chrono::steady_clock::now() - waitingSince_ > stepTime_)
            Fail("a window outside the free part of the screen before: " + waiting.what);
        return;
    }
    // Tested before the window is looked for, so a repeated step ends as soon as its condition
    // holds, even if its window has gone.
    if (waiting.until && waiting.until()) {
        Note("step " + std::to_string(next_ + 1) + " done: " + waiting.what);
        ++next_;
        repeats_ = 0;
        waitingSince_ = std::chrono::steady_clock::now();
        return;
    }
    QWidget* window = waiting.find();
    // A missing window alone does not skip an optional step; the next step's window must be there
    // too. Otherwise a box that is merely slow would be passed by.
    if (!window && waiting.optional && next_ + 1 < steps_.size() && steps_[next_ + 1].find()) {
        Passed(waiting.what);
        return;
    }
    if (!window) {
        if (std::chrono::steady_clock::now() - waitingSince_ > stepTime_)
            Fail("waiting for: " + waiting.what);
        return;
    }
    // The step is taken before it acts: its act may run a modal dialog,
    // inside which the next steps are played.
    const TE2EStep step = waiting;
    // A step with an end condition stays current and is acted on again at later polls. It may act
    // MaxRepeats times; the attempt after that fails the flow.
    if (!step.until)
        ++next_;
    else if (++repeats_ > TE2EStep::MaxRepeats)
        Fail("no end after " + std::to_string(TE2EStep::MaxRepeats) + " times: " + step.what);
    // A plain step has already raised next_ and a repeated one has not. For index 4 both print 5.
    Note("step " + std::to_string(next_ + (step.until ? 1 : 0)) + ": " + step.what);
    Picture(*window, step.what);
    // Recorded before the act, because an answered box can stay visible for a while and the next
    // step's finder must not take it again.
    NoteAnswered(*window);
    if (screenFit_ != TScreenFitCheck::None)
        PictureOfTheScreen(*window, step.what);
    acting_ = true;
    // The act runs from a timer of its own: a timer is not run again inside
    // its own handler, and the polls must go on inside the act's dialogs.
    QTimer::singleShot(1, this, [this, step, target = QPointer<QWidget>(window)] {
        // Cleared before the act, not after: the act may block inside a modal dialog, and the
        // polls must be free to play the steps that close it.
        acting_ = false;
        waitingSince_ = std::chrono::steady_clock::now();
        // The window is held by a guarded pointer, since it can be destroyed between the poll and
        // this timer.
        if (!target)
            Fail("the window went before the step: " + step.what);
        // A counter and not a flag, because acts nest: a step played inside the dialog of another
        // act makes it 2, and its return must leave the outer one counted.
        ++actsRunning_;
        step.act(*target);
        --actsRunning_;
        // The act may have spent long in dialogs, so the next step gets its full time from here.
        waitingSince_ = std::chrono::steady_clock::now();
        NoteIfDone();
    });
}

void TE2EDriver::NoteIfDone() {
    // When nested acts return one after another, several calls can find the list finished; the
    // flag keeps the line to one.
    if (next_ == steps_.size() && !doneNoted_) {
        doneNoted_ = true;
        Note("all steps done");
    }
}

// --- What the steps wait for ---

QString WindowText(QWidget& window) {
    // isVisibleTo leaves out labels and memos on hidden pages. Each memo gives its first 400
    // characters, so a part a step looks for must lie within them.
    QStringList texts{window.windowTitle()};
    if (auto* box = qobject_cast<QMessageBox*>(&window))
        texts << box->text();
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisibleTo(&window) && !label->text().isEmpty())
            texts << label->text();
    for (QPlainTextEdit* memo : window.findChildren<QPlainTextEdit*>())
        if (memo->isVisibleTo(&window))
            texts << memo->toPlainText().left(400);
    for (QTextEdit* memo : window.findChildren<QTextEdit*>())
        if (memo->isVisibleTo(&window))
            texts << memo->toPlainText().left(400);
    return texts.join(QStringLiteral(" | "));
}

std::string DescribeWindows() {
    std::ostringstream out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!Showing(w))
            continue;
        const QRect frame = w->frameGeometry();
        out << "window " << w->metaObject()->className() << " \"" << w->objectName().toStdString() << "\""
            << (w == QApplication::activeModalWidget() ? " (modal in front)" : "") << " frame " << frame.x() << ","
            << frame.y() << " " << frame.width() << "x" << frame.height() << FreePartOfScreen(*w) << ": "
            << WindowText(*w).left(600).toStdString() << "\n  buttons:";
        for (QAbstractButton* b : VisibleButtons(w))
            out << " [" << b->objectName().toStdString() << " " << b->text().toStdString() << "]";
        out << '\n';
    }
    return out.str();
}

int IdleTurns() { return idleTurns; }

// Wraps a finder so that it yields its window after the window and its state have stayed the same
// for two idle turns. First seen at turn 10, it is returned from turn 12 on; another window or
// state starts the count again, and no window forgets it. Without a state function the window's
// identity alone counts.
std::function<QWidget*()> Settled(std::function<QWidget*()> find, std::function<std::string(QWidget&)> state) {
    struct Seen {
        QPointer<QWidget> window;
        std::string state;
        int idleTurns;
    };
    // Shared, because steps are copied with their finders and the copies must go on from the same
    // record.
    auto seen = std::make_shared<std::optional<Seen>>();
    return [seen, find = std::move(find), state = std::move(state)]() -> QWidget* {
        QWidget* window = find();
        if (!window) {
            seen->reset();
            return nullptr;
        }
        std::string now = state ? state(*window) : std::string();
        if (!*seen || (*seen)->window != window || (*seen)->state != now) {
            *seen = Seen{window, std::move(now), IdleTurns()};
            return nullptr;
        }
        return IdleTurns() >= (*seen)->idleTurns + 2 ? window : nullptr;
    };
}

bool WindowsInsideTheScreen(bool framed) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!Showing(w) || !IsFramedKind(*w))
            continue;
        const QWindow* handle = w->windowHandle();
        // Without a native window or with empty margins, the window manager has not framed the
        // window yet, so the caller goes on waiting.
        if (framed && (!handle || handle->frameMargins().isNull()))
            return false;
        // The window manager fits a maximized window's frame to the free
        // part itself and leaves its border off; Qt may go on counting the
        // frame the window had before (its margins are read again only on
        // some events), so there the client area is what must lie inside.
        const bool maximized = w->windowState() & Qt::WindowMaximized;
        const QScreen* screen = w->screen();
        if (!screen || !screen->availableGeometry().contains(maximized ? w->geometry() : w->frameGeometry()))
            return false;
    }
    return true;
}

bool IsMessageBox(const QWidget& w) {
    // Compares the exact class name, so a subclass with a meta-object of its own does not count as
    // a message box.
    const QString kind = QString::fromLatin1(w.metaObject()->className());
    return kind == QLatin1String("TMessageForm") || kind == QLatin1String("QMessageBox") ||
           w.objectName() == QLatin1String("frmMsgAsk");
}

// An entry turns null when its dialog dies, so a new dialog at the same address is not mistaken
// for an answered one.
bool AlreadyAnswered(const QWidget& dialog) {
    const auto& answered = AnsweredDialogs();
    return std::any_of(answered.begin(), answered.end(), [&dialog](const QPointer<QWidget>& w) { return w == &dialog; });
}

// An empty name accepts any modal window not yet answered. The control's name tells the pages of
// one dialog apart: the finder yields nothing until that control is visible.
std::function<QWidget*()> ModalNamed(const QString& name, const QString& visibleControl) {
    return [name, visibleControl]() -> QWidget* {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || AlreadyAnswered(*modal) || (!name.isEmpty() && modal->objectName() != name))
            return nullptr;
        if (!visibleControl.isEmpty()) {
            QWidget* control = modal->findChild<QWidget*>(visibleControl);
            if (!control || !control->isVisible())
                return nullptr;
        }
        return modal;
    };
}

std::function<QWidget*()> ModalWith(const QString& part) {
    return [part]() -> QWidget* {
        QWidget* modal = QApplication::activeModalWidget();
        return modal && modal->isVisible() && !AlreadyAnswered(*modal) && WindowText(*modal).contains(part) ? modal
                                                                                                        : nullptr;
    };
}

std::function<QWidget*()> FileChooser() {
    return []() -> QWidget* {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Being modal is not enough: the chooser must also be the active window, so that keys
        // typed by the step reach it.
        return chooser && !AlreadyAnswered(*chooser) && QApplication::activeWindow() == chooser ? chooser : nullptr;
    };
}

std::function<QWidget*()> WindowNamed(const QString& name) {
    return [name]() -> QWidget* {
        // A modal dialog blocks input to the windows behind it, so none of them is offered while
        // one is open.
        if (QApplication::activeModalWidget())
            return nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (Showing(w) && w->objectName() == name)
                return w;
        return nullptr;
    };
}

// --- What the user does ---

QWidget* Control(QWidget& window, const QString& name) {
    // Several controls may share a name, as on different pages; the first visible one is taken.
    // With none visible the flow fails, so callers get a usable pointer.
    for (QWidget* w : window.findChildren<QWidget*>(name))
        if (w->isVisible())
            return w;
    Driver().Fail("no visible control " + name.toStdString() + " in " + window.objectName().toStdString());
}

namespace {

// Buttons are tried first, by object name or by their full text; then a visible control of another
// kind, by object name alone.
QWidget* ClickTarget(QWidget& window, const QString& nameOrText) {
    for (QAbstractButton* b : VisibleButtons(&window))
        if (b->objectName() == nameOrText || b->text() == nameOrText)
            return b;
    return Control(window, nameOrText);
}

} // namespace

void ClickOn(QWidget& window, const QString& nameOrText) { Click(ClickTarget(window, nameOrText)); }

// Qt delivers the second press of a quick pair as a double-click event in place of a press, so
// that event and a release are what the control gets here.
void ClickWhereTheLastClickWas(QWidget& window, const QString& nameOrText) {
    QWidget* target = ClickTarget(window, nameOrText);
    const QPoint at = target->rect().center();
    SendMouse(target, QEvent::MouseButtonDblClick, at);
    SendMouse(target, QEvent::MouseButtonRelease, at);
}

// The focus comes first, so the control's focus handling has run before the typing. A line edit is
// emptied; other controls keep what they hold.
void TypeOver(QWidget& window, const QString& name, const QString& text) {
    QWidget* control = Control(window, name);
    control->setFocus(Qt::TabFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->clear();
    TypeText(control, text);
}
