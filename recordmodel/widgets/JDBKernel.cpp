/*
 * Connects the controls inside a panel with the current record of a data source. It tells them by
 * broadcast messages to show, write, check or clear their values, and moves, stores, deletes and
 * queries records around those broadcasts. User actions pass through RunUserAction one at a time,
 * and their exceptions end there in a message box. While an operation runs, busy_ and state_
 * describe it to the event handlers, and scope objects set them back on every way out. Assigned
 * handlers can veto an operation or take the place of the DB method it would otherwise call.
 */
#include "recordmodel/widgets/JDBKernel.h"

#include "helpers/PendingEventsHold.h"
#include "helpers/UserInterface.h"
#include "recordmodel/widgets/JDBFieldError.h"
#include "recordmodel/widgets/JDBWarn.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QShowEvent>

#include <optional>

namespace {

// Runs a clean-up when the scope ends, also on an exception.
template <class F> class ScopeExit {
public:
    explicit ScopeExit(F f) : f_(std::move(f)) {}
    // A throw from here would leave a destructor and end the program, so a clean-up that may fail
    // has to catch its own exceptions, as the one in Find does.
    ~ScopeExit() { f_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    F f_;
};

// One flag for the kernels of the whole application: an action running in one panel also holds off
// actions in the others.
bool userActionRunning = false;

void ShowErrorBox(const std::string& text) { JDBMessageDlg(MessageKindError, text, ButtonBit(mbOK)); }

} // namespace

void JDBShowException(const std::exception& e) { ShowErrorBox(e.what()); }

namespace {

bool CanTakeFocus(const QWidget* w) {
    // A widget that passes its focus on is judged by the widget at the end of the proxy chain,
    // which is the one that would receive it.
    while (w->focusProxy())
        w = w->focusProxy();
    return w->focusPolicy() != Qt::NoFocus && w->isEnabled() && w->isVisible();
}

bool IsTabStop(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && CanTakeFocus(w); }

// The controls on which Enter moves the focus: edits, buttons, combo boxes.
bool IsEnterControl(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QComboBox*>(w);
}

// Paint, timer and focus events are left out on purpose of the list, so a panel under an
// InputBlock still redraws and keeps its focus.
bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

// Enter and the kernels' shortcuts, taken before the focused control sees
// the key: the application-wide counterpart of the child-key notification.
class KeyDispatcher : public QObject {
public:
    using QObject::QObject;

    static void Install() {
        // However many kernels are created, one filter is installed, and the application owns it.
        // Without an application object nothing is stored, so a later kernel tries again.
        static KeyDispatcher* dispatcher = nullptr;
        if (!dispatcher && qApp) {
            dispatcher = new KeyDispatcher(qApp);
            qApp->installEventFilter(dispatcher);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* target = static_cast<QWidget*>(watched);
        // A key travels up the parents; judge it once, at its first receiver.
        QWidget* focus = QApplication::focusWidget();
        // With no focused widget the window is the first receiver.
        if (focus ? target != focus : !target->isWindow())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return HandleEnter(target);
        // The combination carries the modifiers, so Ctrl+S does not match a plain S.
        return HandleShortcut(target, QKeySequence(key->keyCombination()));
    }

private:
    static bool HandleEnter(QWidget* active) {
        if (!IsEnterControl(active))
            return false;
        // The search goes outwards: a kernel without GoEnter leaves the key to the kernel around
        // it, and if none has it the key goes on to the control as usual.
        for (TJDBKernel* k = FindKernel(active); k; k = FindKernel(k->parentWidget())) {
            if (!k->GoEnter)
                continue;
            k->SelectNextInside();
            auto* receiver = dynamic_cast<IJDBEnterKeyReceiver*>(active);
            // The focus has already moved at this point. The key is swallowed unless the control
            // that had the focus asks for it, in which case that control still receives it.
            return !(receiver && receiver->WantsEnterKey());
        }
        return false;
    }

    static bool HandleShortcut(QWidget* target, const QKeySequence& pressed) {
        for (TJDBKernel* kernel : target->window()->findChildren<TJDBKernel*>()) {
            for (int kind = 0; kind < JDBActionKindCount; ++kind) {
                TJDBExtAction* action = kernel->FindAction(static_cast<TJDBActionKind>(kind));
                // Execute refuses when the window has several kernels and the focus lies in
                // another one. The loop then goes on, so kernels sharing a shortcut do not take it
                // from each other.
                if (action && !action->shortcut().isEmpty() && action->shortcut() == pressed &&
                    kernel->isVisible() && action->Execute())
                    return true;
            }
        }
        return false;
    }
};

} // namespace

// --- The frame of the storing actions ---

class TJDBKernel::ActionFrame {
public:
    ActionFrame(TJDBKernel& kernel, TJDBStateType state) : kernel_(kernel) {
        // Held by the storing and deleting actions for their whole run, so handlers called on the
        // way find state_ set. The destructor also covers early returns and exceptions.
        kernel_.busy_ = true;
        kernel_.state_ = state;
    }
    ~ActionFrame() {
        kernel_.state_ = csttNone;
        kernel_.busy_ = false;
        // Runs after both members are set back, so that whatever these events start finds the
        // kernel idle.
        UI().ProcessPendingEvents();
    }
    ActionFrame(const ActionFrame&) = delete;
    ActionFrame& operator=(const ActionFrame&) = delete;

private:
    TJDBKernel& kernel_;
};

// Keeps user input away from the kernel's controls during a move. Disabling
// the panel instead would move the focus and run the checks of the control
// that received it.
class TJDBKernel::InputBlock : public QObject {
public:
    explicit InputBlock(TJDBKernel* kernel) : kernel_(kernel) {
        // A filter on the application sees the events of each child control without being
        // installed on each of them.
        if (qApp)
            qApp->installEventFilter(this);
    }
    ~InputBlock() override {
        if (qApp)
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!IsUserInput(event->type()) || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        // True drops the event; controls outside this kernel keep their input.
        return w == kernel_ || kernel_->isAncestorOf(w);
    }

private:
    TJDBKernel* kernel_;
};

// --- TJDBExtAction ---

TJDBExtAction::TJDBExtAction(TJDBKernel* kernel, TJDBActionKind kind)
    : QAction(kernel), kernel_(kernel), kind_(kind) {
    // Shortcuts are dispatched by the kernel's key handling, never by Qt's
    // shortcut map (which would find several kernels ambiguous).
    setShortcutContext(Qt::WidgetShortcut);
    connect(this, &QAction::triggered, this, [this] { Execute(); });
}

bool TJDBExtAction::Execute() {
    QWidget* form = kernel_->window();
    // A lone kernel acts wherever the focus is. Among several, only the one around the focused
    // control does, and with no focused control FindParentKernel gives null, so none acts.
    if (form->findChildren<TJDBKernel*>().size() > 1 && FindParentKernel(form->focusWidget()) != kernel_)
        return false;
    return kernel_->ExecuteAction(kind_);
}

// --- TJDBKernel: creation and data operations ---

TJDBKernel::TJDBKernel(QWidget* parent) : QFrame(parent) {
    resize(400, 300);
    setFrameShape(QFrame::NoFrame);
    QFont f(QStringLiteral("細明體"));
    f.setPointSize(9);
    setFont(f);
    for (int kind = 0; kind < JDBActionKindCount; ++kind)
        actions_[kind] = new TJDBExtAction(this, static_cast<TJDBActionKind>(kind));
    KeyDispatcher::Install();
}

TJDBKernel::~TJDBKernel() {
    // Set first, so that a ResetData called during the teardown no longer broadcasts to the
    // controls. The clients are detached here because Qt deletes the child widgets only after this
    // body, when they could still refer to the kernel.
    destroying_ = true;
    HideWarningHint();
    DetachClients();
}

void TJDBKernel::DetachClients() {
    // The search also returns controls inside nested kernels; the comparison leaves those bound to
    // their own kernel.
    for (QWidget* w : findChildren<QWidget*>())
        if (auto* client = dynamic_cast<IJDBKernelClient*>(w); client && client->GetKernel() == this)
            client->DetachKernel();
}

void TJDBKernel::ResetData() {
    if (loading_)
        return;
    if (BeforeResetData)
        BeforeResetData(this);
    // Lowered before the broadcast, so a control that asks during the reset finds the panel as
    // showing a record.
    clearedScreen_ = false;
    if (!destroying_)
        Broadcast(JDB_RESETDATA);
    if (AfterResetData)
        AfterResetData(this);
}

void TJDBKernel::RefreshState() {
    if (!loading_)
        Broadcast(JDB_REFRESHSTATE);
}

void TJDBKernel::RewriteData() {
    if (loading_)
        return;
    if (BeforeRewriteData)
        BeforeRewriteData(this);
    // The controls write their values into the record here, so a record has to be open for
    // writing; WriteBack calls this between start and end.
    Broadcast(JDB_REWRITEDATA);
    if (AfterRewriteData)
        AfterRewriteData(this);
}

void TJDBKernel::ClearData() {
    // Only the screen is emptied and the record stays as it is. The flag makes the next ClearShow
    // show the record again, and ResetData lowers it.
    clearedScreen_ = true;
    Broadcast(JDB_CLEARDATA);
}

void TJDBKernel::ShowWarning(QWidget* control, const std::string& text) {
    if (!control)
        control = this;
    if (OnWarning)
        OnWarning(control, text);
    else
        ShowWarningHint(control, text);
}

void TJDBKernel::AddQueryCriterion(const std::string& fieldName, const std::string& value) {
    criteria_.Add(fieldName, value);
}

void TJDBKernel::Broadcast(int operation) {
    TJDBKernelMessage message;
    message.WParam = operation;
    BroadcastTo(this, message);
}

void TJDBKernel::BroadcastTo(QWidget* parent, TJDBKernelMessage& message) {
    // A handler may create or delete widgets, so the children are listed first and held by weak
    // pointers. That is also why child is tested again after its message was delivered.
    std::vector<QPointer<QWidget>> children;
    for (QObject* child : parent->children())
        if (child->isWidgetType())
            children.emplace_back(static_cast<QWidget*>(child));
    for (const auto& child : children) {
        // A nested kernel is passed over with everything inside it, since its controls belong to
        // it.
        if (!child || qobject_cast<TJDBKernel*>(child.data()))
            continue;
        if (auto* client = dynamic_cast<IJDBKernelClient*>(child.data()))
            client->JDBKernelMessage(message);
        if (child)
            BroadcastTo(child, message);
    }
}

void TJDBKernel::HandleError(const Exception& e) {
    bool showException = true;
    if (OnError)
        OnError(this, e, showException);
    // A handler that sets showException to false ends the error here and the caller carries on;
    // otherwise the error leaves as an EJDBKernelError.
    if (showException)
        throw EJDBKernelError("產生非預期錯誤, 請洽系統管理員.\r訊息內容: \r" + e.Message());
}

void TJDBKernel::Loaded() {
    // Lowered first, because ResetData and RefreshState do nothing while it is set.
    loading_ = false;
    if (AutoActive) {
        try {
            SetDBActive(true);
        } catch (const Exception& e) {
            // A source that fails to open is reported and the form still loads, with the panel
            // cleared below.
            ShowErrorBox(e.Message());
        }
    }
    if (GetDBActive())
        ResetData();
    else
        ClearData();
    RefreshState();
}

void TJDBKernel::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    TPendingEventsHold showing;
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored; the data is read again only when the program shows the panel.
    if (!event->spontaneous())
        ResetData();
}

void TJDBKernel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (OnPaint) {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        painter.setBrush(palette().color(backgroundRole()));
        OnPaint(this, painter);
    }
}

bool TJDBKernel::event(QEvent* event) {
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved)
        if (QObject* child = static_cast<QChildEvent*>(event)->child())
            for (QObject* o : child->findChildren<QObject*>())
                if (o->isWidgetType())
                    RebindDescendants(static_cast<QWidget*>(o));
    return QFrame::event(event);
}

// A control inside a panel that moved into or out of the kernel binds to its
// nearest kernel again (the control itself follows its own parent changes).
void TJDBKernel::RebindDescendants(QWidget* w) {
    if (auto* client = dynamic_cast<IJDBKernelClient*>(w))
        client->SetKernel(FindKernel(w->parentWidget()));
}

// --- Actions started by the user ---

bool TJDBKernel::IsUserActionRunning() { return userActionRunning; }

bool TJDBKernel::ExecuteAction(TJDBActionKind kind) {
    return RunUserAction([this, kind] { RunAction(kind); });
}

bool TJDBKernel::RunUserAction(const std::function<void()>& action) {
    // Refused rather than queued; false tells the caller that the action never started.
    if (userActionRunning)
        return false;
    userActionRunning = true;
    ScopeExit done([] { userActionRunning = false; });
    try {
        action();
    } catch (const std::exception& e) {
        // The box opens while the flag is still set, so a shortcut or a click behind it cannot
        // start a second action. The result is true even then, since the action did run.
        JDBShowException(e);
    }
    return true;
}

void TJDBKernel::RunAction(TJDBActionKind kind) {
    switch (kind) {
    case jakAppend:
        AppendRecord();
        break;
    case jakUpdate:
        UpdateRecord();
        break;
    case jakDelete:
        DeleteRecord();
        break;
    case jakClearShow:
        ClearShow();
        break;
    case jakQuery:
        // The same action enters and leaves query mode.
        SetQueryMode(!queryMode_);
        break;
    case jakFirst:
        FirstRecord();
        break;
    case jakPrior:
        PriorRecord();
        break;
    case jakNext:
        NextRecord();
        break;
    case jakLast:
        LastRecord();
        break;
    case jakQuit:
        window()->close();
        break;
    }
}

TJDBExtAction* TJDBKernel::FindAction(TJDBActionKind kind) const {
    return kind >= 0 && kind < JDBActionKindCount ? actions_[kind] : nullptr;
}

QKeySequence TJDBKernel::GetShortCut(TJDBActionKind kind) const {
    TJDBExtAction* action = FindAction(kind);
    return action ? action->shortcut() : QKeySequence();
}

void TJDBKernel::SetShortCut(TJDBActionKind kind, const QKeySequence& shortcut) {
    if (TJDBExtAction* action = FindAction(kind))
        action->setShortcut(shortcut);
}

void TJDBKernel::SelectNextInside() {
    QWidget* current = window()->focusWidget();
    if (!current)
        return;
    // Walks the focus chain once around from the focused control. After the last control of the
    // panel it comes back to the first, and if no other control qualifies the focus stays where it
    // is.
    for (QWidget* w = current->nextInFocusChain(); w && w != current; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && IsTabStop(w) && !w->focusProxy()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// Lists the kernel's descendants in focus order, including disabled, hidden and unbound ones and
// those of nested kernels; the callers pick what they need.
std::vector<QWidget*> TJDBKernel::TabOrderList() const {
    std::vector<QWidget*> list;
    QWidget* self = const_cast<TJDBKernel*>(this);
    for (QWidget* w = self->nextInFocusChain(); w && w != self; w = w->nextInFocusChain()) {
        if (w->isWindow() && w == self->window())
            continue;
        if (isAncestorOf(w))
            list.push_back(w);
        // A stop for a chain that keeps yielding widgets without returning to the kernel.
        if (list.size() > 100000)
            break;
    }
    return list;
}

void TJDBKernel::FocusFirstControl() {
    for (QWidget* w : TabOrderList())
        if (IsTabStop(w) && !w->focusProxy()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}

void TJDBKernel::FireSuccess(TJDBStateType state) {
    if (OnActionSuccess)
        OnActionSuccess(this, state);
}

// --- Storing actions ---

bool TJDBKernel::AppendRecord() {
    if (SingleRecord)
        return false;
    return StoreRecord(csttAppend, BeforeAppend, AfterAppend, DoDBAppendStart, DoDBAppendEnd,
                       &TJDBKernel::DBAppendStart, &TJDBKernel::DBAppendEnd);
}

bool TJDBKernel::UpdateRecord() {
    return StoreRecord(csttUpdate, BeforeUpdate, AfterUpdate, DoDBUpdateStart, DoDBUpdateEnd,
                       &TJDBKernel::DBUpdateStart, &TJDBKernel::DBUpdateEnd);
}

bool TJDBKernel::StoreRecord(TJDBStateType state, const TCheckEvent& before, const TNotifyEvent& after,
                             const TDoResultEvent& doStart, const TDoResultEvent& doEnd,
                             bool (TJDBKernel::*start)(), bool (TJDBKernel::*end)()) {
    // Lives until the function returns, so the before and after handlers both see the state of
    // this action.
    ActionFrame frame(*this, state);
    // True means an error was found. The check comes before the event, so the before handler runs
    // only on data that passed.
    if (CheckData())
        return false;
    bool allowAction = true;
    if (before)
        before(this, allowAction);
    if (!allowAction)
        return false;
    if (!WriteBack(doStart, doEnd, start, end))
        return false;
    // Shows the record as it now stands in the source, including values that changed while it was
    // stored.
    ResetData();
    RefreshState();
    if (after)
        after(this);
    FireSuccess(state);
    return true;
}

// Start, write the controls into the record, end. A record whose writing or
// storing failed is dropped, never stored half-written.
bool TJDBKernel::WriteBack(const TDoResultEvent& doStart, const TDoResultEvent& doEnd,
                           bool (TJDBKernel::*start)(), bool (TJDBKernel::*end)()) {
    // The two handlers count only as a pair. With just one assigned both steps use the DB methods,
    // so a start by one way is never closed by the other.
    bool byEvents = doStart && doEnd;
    auto cancel = [this] {
        try {
            DBCancel();
        } catch (const std::exception&) {
            // The original failure is the one reported.
        }
    };
    // A start that returns false or throws leaves without a cancel, as no record was opened for
    // writing.
    if (!(byEvents ? doStart(this) : (this->*start)()))
        return false;
    bool stored = false;
    try {
        RewriteData();
        stored = byEvents ? doEnd(this) : (this->*end)();
    } catch (...) {
        // Drops the record and passes the original exception on; one thrown by the cancel itself
        // is swallowed above.
        cancel();
        throw;
    }
    if (!stored)
        cancel();
    return stored;
}

bool TJDBKernel::DeleteRecord() {
    HideWarningHint();
    ActionFrame frame(*this, csttDelete);
    bool allowAction = true;
    if (BeforeDelete)
        BeforeDelete(this, allowAction);
    if (!allowAction)
        return false;
    if (ConfirmDelete) {
        // An assigned OnConfirmDelete takes the place of the standard question. The value starts
        // as true, so a handler that leaves it alone lets the deletion go on.
        bool canDelete = true;
        if (OnConfirmDelete)
            OnConfirmDelete(this, canDelete);
        else
            canDelete = JDBMessageDlg(MessageKindConfirmation, "您確定要刪除資料嗎?",
                                      ButtonBit(mbYes) | ButtonBit(mbNo)) == mrYes;
        if (!canDelete)
            return false;
    }
    // Reached only after BeforeDelete and the confirmation both agreed. A false result leaves the
    // controls as they are, with no reset and no after event.
    if (!(DoDBDelete ? DoDBDelete(this) : DBDelete()))
        return false;
    ResetData();
    RefreshState();
    if (AfterDelete)
        AfterDelete(this);
    FireSuccess(csttDelete);
    return true;
}

// --- Clear and show ---

bool TJDBKernel::ClearShow() { return clearedScreen_ ? ShowRecord() : ClearRecord(); }

bool TJDBKernel::ShowRecord() {
    HideWarningHint();
    state_ = csttShow;
    ScopeExit done([this] {
        state_ = csttNone;
        UI().ProcessPendingEvents();
    });
    // The reset reads the current record into the controls again and lowers clearedScreen_.
    ResetData();
    FireSuccess(csttShow);
    return true;
}

bool TJDBKernel::ClearRecord() {
    HideWarningHint();
    bool allowAction = true;
    state_ = csttClear;
    ScopeExit done([this] {
        state_ = csttNone;
        UI().ProcessPendingEvents();
    });
    if (BeforeClear)
        BeforeClear(this, allowAction);
    if (allowAction) {
        // The handler takes the place of ClearData, which is the step that sets clearedScreen_ and
        // empties the controls.
        if (DoDBClear)
            DoDBClear(this);
        else
            ClearData();
        if (AfterClear)
            AfterClear(this);
        FocusFirstControl();
    }
    FireSuccess(csttClear);
    return true;
}

// --- Navigation ---

bool TJDBKernel::FirstRecord() { return Navigate(Move::First); }
bool TJDBKernel::PriorRecord() { return Navigate(Move::Prior); }
bool TJDBKernel::NextRecord() { return Navigate(Move::Next); }
bool TJDBKernel::LastRecord() { return Navigate(Move::Last); }

bool TJDBKernel::Navigate(Move move) {
    HideWarningHint();
    if (move != Move::First && SingleRecord) {
        // With a single record each other move turns into a move to the first. That call does not
        // enter this branch again, and false says the wanted move did not take place.
        FirstRecord();
        return false;
    }
    // Remembered because a move may be made from within another action, which must still be busy
    // when the move is over.
    bool wasBusy = busy_;
    busy_ = true;
    // Held in an optional so that the clean-up can lift the block at a chosen point, before the
    // function's locals are destroyed.
    std::optional<InputBlock> block(std::in_place, this);
    // The panel takes input again before the pending events run.
    ScopeExit done([this, wasBusy, &block] {
        state_ = csttNone;
        block.reset();
        busy_ = wasBusy;
        UI().ProcessPendingEvents();
    });
    // Indexed by the value of Move, so the order has to follow that enumeration.
    static constexpr TJDBStateType states[] = {csttFirst, csttPrior, csttNext, csttLast};
    state_ = states[static_cast<int>(move)];
    bool allowAction = true;
    if (BeforeScroll)
        BeforeScroll(this, allowAction);
    if (!allowAction)
        return false;
    bool result = RunMove(move);
    // Inside another action the controls are not reset, which leaves values being handled there
    // untouched.
    if (!wasBusy)
        ResetData();
    if (AfterScroll)
        AfterScroll(this);
    FireSuccess(state_);
    return result;
}

bool TJDBKernel::RunMove(Move move) {
    // In query mode the moves go from match to match by searching. With a DoDBQuery handler the
    // query is that handler's work, so plain moves are used.
    if (queryMode_ && !DoDBQuery) {
        switch (move) {
        case Move::First:
            return FindFirst();
        case Move::Prior:
            return FindPrior();
        case Move::Next:
            return FindNext();
        case Move::Last:
            return FindLast();
        }
    }
    switch (move) {
    case Move::First:
        return DoDBFirst ? DoDBFirst(this) : DBFirst();
    case Move::Prior:
        return DoDBPrior ? DoDBPrior(this) : DBPrior();
    case Move::Next:
        return DoDBNext ? DoDBNext(this) : DBNext();
    case Move::Last:
        return DoDBLast ? DoDBLast(this) : DBLast();
    }
    return false;
}

// --- Query by example ---

bool TJDBKernel::FindFirst() { return Find(true, true, DoFindFirst); }
bool TJDBKernel::FindPrior() { return Find(false, false, DoFindPrior); }
bool TJDBKernel::FindNext() { return Find(false, true, DoFindNext); }
bool TJDBKernel::FindLast() { return Find(true, false, DoFindLast); }

bool TJDBKernel::Find(bool restart, bool forward, const TDoResultEvent& handler) {
    HideWarningHint();
    bool wasBusy = busy_;
    busy_ = true;
    ScopeExit done([this, wasBusy] {
        // Runs on each way out, after a missed search has gone back to its saved position, and
        // undoes the DBDisableNotify below.
        try {
            DBResync();
            DBEnableNotify();
        } catch (const std::exception&) {
            // Nothing more can be done in a clean-up.
        }
        busy_ = wasBusy;
        UI().ProcessPendingEvents();
    });
    DBDisableNotify();
    DBSavePosition();
    bool found = handler ? handler(this) : FindMatch(restart, forward);
    // A search that finds nothing has walked over other records, so the position saved before it
    // is taken up again.
    if (!found)
        DBRestorePosition();
    return found;
}

// The records are walked by number, not by the source's end flags: those
// may still stand from an earlier move or load and would end the walk early.
bool TJDBKernel::FindMatch(bool restart, bool forward) {
    const int count = GetDBRecordCount();
    const int step = forward ? 1 : -1;
    // With 5 records and record 2 current, a forward search tries 3 and 4, and a backward one
    // tries 1 and 0. With restart they begin at 0 and 4. With no records the start lies outside
    // the range and the loop does not run.
    int recNo = restart ? (forward ? 0 : count - 1) : GetDBRecNo() + step;
    bool found = false;
    for (; !found && recNo >= 0 && recNo < count; recNo += step) {
        // The move has to come first, since MatchesQuery reads the fields of the current record.
        // On a match the kernel stays on that record.
        DBMoveTo(recNo);
        found = MatchesQuery();
    }
    // A miss sets the flag of its own direction and clears the other, and a match clears both.
    // AtEnd answers from them in query mode.
    noMatchBefore_ = !forward && !found;
    noMatchAfter_ = forward && !found;
    return found;
}

bool TJDBKernel::MatchesQuery() {
    return criteria_.Matches([this](const std::string& name) { return GetFieldText(name); }, QueryNull);
}

void TJDBKernel::SetQueryMode(bool value) {
    if (SingleRecord) {
        // A single record leaves nothing to search, so the panel shows it and query mode stays
        // off.
        FirstRecord();
        queryMode_ = false;
        return;
    }
    bool clearAfter = false;
    if (value) {
        bool allowAction = true;
        if (BeforeQuery)
            BeforeQuery(this, allowAction);
        if (allowAction)
            EnterQueryMode(clearAfter);
    } else {
        LeaveQueryMode();
    }
    if (clearAfter) {
        // The user chose to enter new conditions. A reset here would put the record back on the
        // screen, so clearing takes its place.
        ClearRecord();
    } else {
        ResetData();
        RefreshState();
    }
    // Sent last, when queryMode_ has its final value: a query without a match has already turned
    // it off again.
    Broadcast(JDB_QUERYMODE);
}

void TJDBKernel::EnterQueryMode(bool& clearAfter) {
    {
        busy_ = true;
        ScopeExit idle([this] { busy_ = false; });
        // The old criteria go first. The broadcast then asks the controls for their values, which
        // AddQueryCriterion collects.
        ClearCriteria();
        Broadcast(JDB_QUERYDATA);
    }
    queryMode_ = true;
    if (DoDBQuery) {
        try {
            // A refused query, an empty result and an exception all end the same way: query mode
            // is off and no message appears.
            if (!DoDBQuery(this) || GetDBRecordCount() == 0)
                queryMode_ = false;
        } catch (const std::exception&) {
            queryMode_ = false;
        }
        return;
    }
    busy_ = true;
    ScopeExit idle([this] { busy_ = false; });
    // The first success ends the chain. With 5 records and record 3 current, FindNext tries 4,
    // then FindFirst tries 0 to 4. Last comes the record that is current after both searches.
    if (FindNext() || FindFirst() || MatchesQuery())
        return;
    queryMode_ = false;
    // Yes makes SetQueryMode clear the panel; with No it resets the panel, which shows the current
    // record again.
    clearAfter =
        JDBMessageDlg(MessageKindInformation, "無符合條件資料! 請問您要清空畫面, 再重新輸入查詢條件嗎?",
                      ButtonBit(mbYes) | ButtonBit(mbNo)) == mrYes;
}

void TJDBKernel::LeaveQueryMode() {
    if (DoDBUnQuery) {
        try {
            DoDBUnQuery(this);
        } catch (const std::exception&) {
            // Leaving query mode does not fail.
        }
    }
    // Fires only when query mode was on, and before the flag falls, so the handler still finds the
    // kernel in query mode.
    if (AfterQuery && queryMode_)
        AfterQuery(this);
    queryMode_ = false;
}

bool TJDBKernel::AtFirst() { return AtEnd(false); }
bool TJDBKernel::AtLast() { return AtEnd(true); }

bool TJDBKernel::AtEnd(bool last) {
    if (SingleRecord)
        return true;
    bool wasBusy = busy_;
    busy_ = true;
    ScopeExit done([this, wasBusy] { busy_ = wasBusy; });
    // The answer comes from the last search: standing on the last match does not count as the end
    // until a further search has found nothing.
    if (queryMode_)
        return last ? noMatchAfter_ : noMatchBefore_;
    // A source that is not open is at neither end.
    return GetDBActive() && (last ? GetDBEof() : GetDBBof());
}

// --- Validation ---

bool TJDBKernel::CheckData() {
    bool hasError = false;
    // The controls are checked in focus order, so the error reported first is the one the user
    // meets first. Controls bound to nested kernels are left to those.
    for (QWidget* w : TabOrderList()) {
        if (qobject_cast<TJDBKernel*>(w) || GetBoundKernel(w) != this || !OwnEnabled(w) || !OwnVisible(w))
            continue;
        // Emptied for each control, so a text left by an earlier one is not reported for this one.
        ErrorText.clear();
        TJDBKernelMessage message;
        message.WParam = JDB_CHECKDATA;
        dynamic_cast<IJDBKernelClient*>(w)->JDBKernelMessage(message);
        if (message.Result != 1)
            continue;
        // A control that fails without a text of its own gets the standard one, naming both an
        // empty value and a bad format.
        if (ErrorText.empty())
            ErrorText = FormatFieldError(GetFieldDisplayLabel(GetBoundField(w)), true, true, false);
        ReportCheckError(w, hasError);
        // The flag stays false when OnCheckErrorResult let the error pass, and then the next
        // control is checked.
        if (hasError)
            break;
    }
    // The check across fields runs only when no single control stopped the action.
    if (!hasError && OnCheckAllData) {
        OnCheckAllData(this, ErrorText, hasError);
        // hasError is already true here, so a handler that allows the action cannot lift this
        // error.
        if (hasError)
            ReportCheckError(nullptr, hasError);
    }
    return hasError;
}

bool TJDBKernel::ReportCheckError(QWidget* control, bool& hasError) {
    // The handler replaces both the message box and the focus change. It starts from permission,
    // so the action is stopped only if it sets allowAction to false.
    if (OnCheckErrorResult) {
        bool allowAction = true;
        OnCheckErrorResult(this, control, control ? GetBoundField(control) : std::string(), ErrorText,
                           allowAction);
        if (!allowAction)
            hasError = true;
        return hasError;
    }
    HideWarningHint();
    ShowErrorBox(ErrorText);
    // The focus moves after the box is closed, and only to a control able to take it.
    if (control && CanTakeFocus(control))
        control->setFocus(Qt::OtherFocusReason);
    hasError = true;
    return hasError;
}

// --- Shared look-ups ---

TJDBKernel* FindKernel(QWidget* control) {
    // Starts with the control itself, so a kernel passed in is its own answer. Callers looking for
    // the kernel around it pass its parent.
    for (QWidget* w = control; w; w = w->parentWidget())
        if (auto* kernel = qobject_cast<TJDBKernel*>(w))
            return kernel;
    return nullptr;
}

TJDBKernel* FindParentKernel(QWidget* control) {
    if (!control)
        return nullptr;
    // Starts above the control and stops before the window, so neither the control itself nor a
    // kernel that is a window is found.
    for (QWidget* w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto* kernel = qobject_cast<TJDBKernel*>(w))
            return kernel;
    return nullptr;
}

std::string GetBoundField(QWidget* control) {
    // The cast gives null for a control that is not bound and for a null pointer, so both yield an
    // empty name.
    auto* bound = dynamic_cast<IJDBBoundControl*>(control);
    return bound ? bound->GetJDBDataField() : std::string();
}

TJDBCaption* GetBoundCaption(QWidget* control) {
    auto* bound = dynamic_cast<IJDBBoundControl*>(control);
    return bound ? bound->GetCaptionLink() : nullptr;
}

TJDBKernel* GetBoundKernel(QWidget* control) {
    auto* bound = dynamic_cast<IJDBBoundControl*>(control);
    return bound ? bound->GetKernel() : nullptr;
}

// Qt sets this attribute on a widget that was disabled itself, not on one whose parent is
// disabled. CheckData therefore still checks the fields of a disabled panel.
bool OwnEnabled(const QWidget* control) { return !control->testAttribute(Qt::WA_ForceDisabled); }

bool OwnVisible(const QWidget* control) {
    // True unless the control itself was hidden explicitly. A field on a page that is not showing
    // counts as visible and is still checked.
    return !(control->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
             control->testAttribute(Qt::WA_WState_Hidden));
}

int JDBMessageDlg(TMessageKind kind, const std::string& text, MessageButtonSet buttons) {
    MessageRequest request;
    request.style = MessageStyle::SystemBox;
    request.kind = kind;
    request.text = text;
    request.buttons = buttons;
    return UI().ShowMessage(request);
}

std::vector<std::string> TJDBKernel::GetRecordFieldTexts(int recNo, const std::vector<std::string>& fieldNames) {
    std::vector<std::string> texts;
    // One text per name, in the same order. TJDBGrid::ReadRow takes them by position, so no name
    // may be left out, not even one with an empty text.
    for (const std::string& name : fieldNames)
        texts.push_back(GetRecordFieldText(recNo, name));
    return texts;
}
