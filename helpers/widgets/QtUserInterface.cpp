/*
 * Shows the program's messages, prompts and wait box with Qt widgets. The methods that open a
 * dialog first hide the wait box and then hold an InputAllowed until they return. The wait box
 * comes with a WaitInputGuard, an event filter on the whole application that ShowWaitAbortable
 * turns on and HideWait turns off. InputAllowed raises the guard's suspended count, so a dialog
 * stays usable even if the wait box is shown again from its event loop. Installed password and
 * card prompts are shared by all instances.
 */
#include "helpers/widgets/QtUserInterface.h"

#include "helpers/PendingEventsHold.h"
#include "helpers/ApplicationTitle.h"
#include "helpers/widgets/FocusReturn.h"
#include "helpers/widgets/MessageForm.h"
#include "helpers/widgets/MsgAskForm.h"
#include "helpers/widgets/WaitForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>

// Drops user input to every window but the wait box and the dialogs shown
// while it shows.
class WaitInputGuard : public QObject {
public:
    explicit WaitInputGuard(QWidget* waitBox) : waitBox_(waitBox) {}
    void SetActive(bool active) {
        if (active == active_)
            return;
        active_ = active;
        if (active)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    }
    // Input is let through while a message or prompt of the interface shows.
    int suspended = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Input is held back only while the box shows: one closed by other
        // means than HideWait (its window closed) holds back nothing.
        if (suspended > 0 || !IsInput(event->type()) || !waitBox_->isVisible())
            return false;
        // True ends the event here; false lets it go on to its receiver.
        return !Allowed(watched);
    }

private:
    // Painting, timers and close events are not in the list, so blocked windows still redraw and
    // can be closed by the program.
    static bool IsInput(QEvent::Type type) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
            return true;
        default:
            return false;
        }
    }
    // Qt delivers input to the native QWindow as well as to the widget inside it, so both kinds of
    // receiver are tested.
    bool Allowed(QObject* watched) const {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* widget = qobject_cast<QWidget*>(watched))
            return widget->window() == waitBox_ || (modal && widget->window() == modal);
        // A box without a native window has a null handle, which matches no receiver.
        if (auto* window = qobject_cast<QWindow*>(watched))
            return window == waitBox_->windowHandle() || (modal && window == modal->windowHandle());
        return true;
    }

    // Not owned: it is read while the filter is active, so the box must live until the filter is
    // off.
    QWidget* waitBox_;
    bool active_ = false;
};

namespace {

// Lets input through for as long as a dialog of the interface shows.
class InputAllowed {
public:
    // A count rather than a flag, so that dialogs can nest: with two open it is 2, and closing the
    // inner one leaves 1, which still lets input through. The guard is null until the first wait
    // box, and then there is nothing to count.
    explicit InputAllowed(WaitInputGuard* guard) : guard_(guard) {
        if (guard_)
            ++guard_->suspended;
    }
    ~InputAllowed() {
        if (guard_)
            --guard_->suspended;
    }
    // A copy would lower the count a second time.
    InputAllowed(const InputAllowed&) = delete;
    InputAllowed& operator=(const InputAllowed&) = delete;

private:
    WaitInputGuard* guard_;
};

QStringList Captions(const std::vector<std::string>& captions) {
    QStringList list;
    for (const std::string& caption : captions)
        list << DisplayText(caption);
    return list;
}

QMessageBox::Icon BoxIcon(TMessageKind kind) {
    switch (kind) {
    case MessageKindWarning:
        return QMessageBox::Warning;
    case MessageKindError:
        return QMessageBox::Critical;
    case MessageKindInformation:
        return QMessageBox::Information;
    case MessageKindConfirmation:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

// The system box's buttons with the captions of the Chinese system.
struct BoxButton {
    TMessageButton button;
    // NoButton marks a button that QMessageBox has no standard for; ShowSystemBox adds it by its
    // caption.
    QMessageBox::StandardButton standard;
    const char* caption;
};
constexpr BoxButton BoxButtons[] = {
    {mbYes, QMessageBox::Yes, "是(&Y)"},
    {mbNo, QMessageBox::No, "否(&N)"},
    {mbOK, QMessageBox::Ok, "確定"},
    {mbCancel, QMessageBox::Cancel, "取消"},
    {mbAbort, QMessageBox::Abort, "中止(&A)"},
    {mbRetry, QMessageBox::Retry, "重試(&R)"},
    {mbIgnore, QMessageBox::Ignore, "略過(&I)"},
    {mbAll, QMessageBox::NoButton, "全部"},
    {mbNoToAll, QMessageBox::NoToAll, "全部否"},
    {mbYesToAll, QMessageBox::YesToAll, "全部是"},
    {mbHelp, QMessageBox::Help, "說明"},
};

QtUserInterface::PasswordPrompt& InstalledPasswordPrompt() {
    // Made at first use, so it is ready however early a prompt is installed.
    static QtUserInterface::PasswordPrompt prompt;
    return prompt;
}

QString PasswordLabel(int mode) {
    switch (mode) {
    case 1:
        return QStringLiteral("請設定檔案密碼:");
    case 5:
        return QStringLiteral("請輸入身分證統一編號:");
    default:
        return QStringLiteral("請輸入檔案密碼:");
    }
}

} // namespace

// Reads the text as UTF-8 and turns each CR LF into one line feed, the line break that Qt's
// widgets work with.
QString DisplayText(const std::string& text) {
    return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The focus return lives with the application from the first interface on.
QtUserInterface::QtUserInterface() {
    // Runs once in the process, however many interfaces are made. The application must exist by
    // then, as it becomes the parent.
    static const bool installed = [] {
        new TFocusReturn(qApp);
        return true;
    }();
    (void)installed;
}

QtUserInterface::~QtUserInterface() {
    QObject::disconnect(activation_);
    // The filter comes off before the members are destroyed, so that no event reaches a guard
    // whose wait box is gone.
    if (guard_)
        guard_->SetActive(false);
}

// Returns the modal result of the pressed button. The system box and the ask form return from
// within the switch; the painted style goes on below it.
int QtUserInterface::ShowMessage(const MessageRequest& request) {
    HideWait();
    InputAllowed allowed(guard_.get());
    const QString text = DisplayText(request.text);
    switch (request.style) {
    case MessageStyle::SystemBox:
        return ShowSystemBox(request);
    case MessageStyle::AskForm:
        return ShowAskForm(text, DisplayText(request.title), request.buttons, Captions(request.captions));
    case MessageStyle::Painted:
        break;
    }
    auto form = CreateMessageForm(text, request.kind, request.buttons, request.fontColor, request.fontSize,
                                  Captions(request.captions));
    return ExecMessageForm(*form);
}

int QtUserInterface::ShowSystemBox(const MessageRequest& request) {
    QMessageBox box(BoxIcon(request.kind), DisplayText(request.title), DisplayText(request.text));
    // Ties each added button to its modal result. The return value of exec would not do, since the
    // button for all has no standard value.
    std::vector<std::pair<QAbstractButton*, int>> results;
    for (const BoxButton& b : BoxButtons) {
        if (!(request.buttons & ButtonBit(b.button)))
            continue;
        QAbstractButton* button = b.standard == QMessageBox::NoButton
                                      ? box.addButton(QString::fromUtf8(b.caption), QMessageBox::AcceptRole)
                                      : box.addButton(b.standard);
        // Replaces the caption that Qt gave the standard button.
        button->setText(QString::fromUtf8(b.caption));
        button->setObjectName(QString::fromUtf8(MessageButtonName(b.button)));
        results.emplace_back(button, ButtonModalResult(b.button));
    }
    box.exec();
    for (auto [button, result] : results)
        if (box.clickedButton() == button)
            return result;
    // Reached when no listed button was pressed, for instance after Escape in a box without an
    // escape button.
    return mrNone;
}

void QtUserInterface::ShowWait(const std::string& text) { ShowWaitAbortable(text, {}); }

void QtUserInterface::ShowWaitAbortable(const std::string& text, std::function<void()> onAbort) {
    // Box and guard are made together at the first show and then reused, so HideWait can rely on
    // the guard wherever there is a box.
    if (!wait_) {
        wait_ = std::make_unique<TfrmWait>();
        guard_ = std::make_unique<WaitInputGuard>(wait_.get());
    }
    // HideWait's disconnect makes this handle false again. A box that is shown twice in a row thus
    // keeps one connection, and one shown after hiding gets a new one.
    if (!activation_) {
        TfrmWait* box = wait_.get();
        activation_ = QObject::connect(qApp, &QGuiApplication::applicationStateChanged, box,
                                       [box](Qt::ApplicationState state) {
                                           if (state == Qt::ApplicationActive && box->isVisible())
                                               box->raise();
                                       });
    }
    wait_->SetAbortHandler(std::move(onAbort));
    wait_->SetText(DisplayText(text));
    // A box already on screen keeps its place when just its text changes. On a 1920 x 1080 screen
    // a box of 300 x 100 goes to 959 - 149 = 810 and 539 - 49 = 490.
    if (!wait_->isVisible()) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            wait_->move(screen->geometry().center() - wait_->rect().center());
        wait_->show();
    }
    wait_->raise();
    guard_->SetActive(true);
}

void QtUserInterface::HideWait() {
    if (!wait_)
        return;
    if (wait_->isVisible())
        wait_->close();
    // Also done when the box was closed by other means, so that the filter and the connection do
    // not outlast the wait. Further calls change nothing.
    guard_->SetActive(false);
    QObject::disconnect(activation_);
}

// An empty function brings back the built-in input dialog.
void QtUserInterface::SetPasswordPrompt(PasswordPrompt prompt) { InstalledPasswordPrompt() = std::move(prompt); }

namespace {
QtUserInterface::CardPrompt& InstalledCardPrompt() {
    static QtUserInterface::CardPrompt prompt;
    return prompt;
}
} // namespace

void QtUserInterface::SetCardPrompt(CardPrompt prompt) { InstalledCardPrompt() = std::move(prompt); }

CardPromptAnswer QtUserInterface::PromptCard(const CardPromptRequest& request) {
    HideWait();
    InputAllowed allowed(guard_.get());
    if (InstalledCardPrompt())
        return InstalledCardPrompt()(request);
    // With no prompt installed the caller gets a default-made answer.
    return {};
}

std::optional<std::string> QtUserInterface::PromptPassword(int mode) {
    HideWait();
    InputAllowed allowed(guard_.get());
    if (InstalledPasswordPrompt())
        return InstalledPasswordPrompt()(mode);
    bool ok = false;
    // Mode 5 asks for an identity number instead of a password, so the typed text stays readable.
    QLineEdit::EchoMode echo = mode == 5 ? QLineEdit::Normal : QLineEdit::Password;
    QString text = QInputDialog::getText(nullptr, QString::fromStdString(ApplicationTitle),
                                         PasswordLabel(mode), echo, QString(), &ok);
    // Tells cancelling from an empty entry: OK on an empty field returns an empty string, not
    // nullopt.
    if (!ok)
        return std::nullopt;
    return text.toStdString();
}

// Picks the first folder that applies: the requested one, taken without a check, then the last one
// used if it still exists, then the documents folder, then the home folder.
QString QtUserInterface::StartFolder(const std::string& requested) const {
    if (!requested.empty())
        return DisplayText(requested);
    if (!lastFolder_.isEmpty() && QFileInfo(lastFolder_).isDir())
        return lastFolder_;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

std::optional<std::string> QtUserInterface::PromptFile(const FileRequest& request) {
    HideWait();
    InputAllowed allowed(guard_.get());
    const QString name = DisplayText(request.fileName);
    QString start = StartFolder(request.folder);
    // An absolute file name overrules the folder. A relative one is joined to it, so /data and
    // a.txt start at /data/a.txt; without a name the dialog starts in the folder itself.
    if (QDir::isAbsolutePath(name))
        start = name;
    else if (!name.isEmpty())
        start = QDir(start).filePath(name);
    const QString title = DisplayText(request.title), filter = DisplayText(request.filter);
    QString chosen = request.kind == FileDialogKind::Open
                         ? QFileDialog::getOpenFileName(nullptr, title, start, filter)
                         : QFileDialog::getSaveFileName(nullptr, title, start, filter);
    if (chosen.isEmpty())
        return std::nullopt;
    // Remembered only after a choice, so a cancelled dialog leaves the last folder as it was.
    lastFolder_ = QFileInfo(chosen).absolutePath();
    return chosen.toStdString();
}

void QtUserInterface::ProcessPendingEvents() {
    // A handler run by processEvents may call this method again; the flag makes that inner call
    // return at once instead of nesting event loops.
    if (processing_ || TPendingEventsHold::Active())
        return;
    processing_ = true;
    QCoreApplication::processEvents();
    processing_ = false;
}
