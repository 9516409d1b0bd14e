#pragma once
// The data-entry kernel: a panel that binds the controls inside it to a
// record source through abstract adapter operations, and runs the record
// actions of a data-entry screen (append, update, delete, clear/show, query
// by example, navigation). It talks to its controls with one notice,
// WM_JDBKERNEL, delivered as a direct call of IJDBKernelClient.
//
// Texts: field names are ASCII; field texts and criteria are CP950 bytes;
// display labels and error texts are UTF-8.
#include "helpers/Exception.h"
#include "helpers/UserInterface.h"
#include "helpers/Variant.h"
#include "recordmodel/RecordFormatDecl.h"
#include "recordmodel/widgets/JDBQueryCriteria.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QKeySequence>
#include <QPointer>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QPainter;
class TJDBKernel;
class TJDBCaption;

// The kernel's notice and its operation codes.
constexpr int WM_JDBKERNEL = 0x1400;
enum TJDBKernelOperation : int {
    JDB_RESETDATA = 1,
    JDB_REFRESHSTATE = 2,
    JDB_REWRITEDATA = 3,
    JDB_CLEARDATA = 4,
    JDB_QUERYDATA = 5,
    JDB_CHECKDATA = 6,
    JDB_QUERYMODE = 7,
};

struct TJDBKernelMessage {
    int Msg = WM_JDBKERNEL;
    int WParam = 0; // the operation
    intptr_t LParam = 0;
    intptr_t Result = 0; // 1: the check failed
};

// Every control that answers the kernel's notice: bound controls, the grid,
// the action buttons.
class IJDBKernelClient {
public:
    virtual ~IJDBKernelClient() = default;
    virtual void JDBKernelMessage(TJDBKernelMessage& message) = 0;
    // Binds to a kernel (or none); a different kernel reloads the control.
    virtual void SetKernel(TJDBKernel* kernel) = 0;
    virtual TJDBKernel* GetKernel() const = 0;
    // The kernel goes away: forget it without reloading.
    virtual void DetachKernel() = 0;
};

// A control bound to one field of the kernel's current record.
class IJDBBoundControl : public IJDBKernelClient {
public:
    virtual std::string GetJDBDataField() const = 0;
    virtual TJDBCaption* GetCaptionLink() const = 0;
    virtual void SetCaptionLink(TJDBCaption* caption) = 0;
};

// A control that wants the Enter key itself even when the kernel moves the
// focus (a bound edit with a key-press handler).
class IJDBEnterKeyReceiver {
public:
    virtual ~IJDBEnterKeyReceiver() = default;
    virtual bool WantsEnterKey() const = 0;
};

enum TJDBStateType {
    csttAppend,
    csttUpdate,
    csttDelete,
    csttClear,
    csttShow,
    csttQuery,
    csttFirst,
    csttPrior,
    csttNext,
    csttLast,
    csttQuit,
    csttHelp,
    csttNone,
};

// Kinds of the kernel's actions; the first ten values of TJDBBitBtnKind.
enum TJDBActionKind : int {
    jakAppend,
    jakUpdate,
    jakDelete,
    jakClearShow,
    jakQuery,
    jakFirst,
    jakPrior,
    jakNext,
    jakLast,
    jakQuit,
};
constexpr int JDBActionKindCount = 10;

// One of the ten actions of a kernel; carries its keyboard shortcut.
class TJDBExtAction : public QAction {
    Q_OBJECT
public:
    TJDBExtAction(TJDBKernel* kernel, TJDBActionKind kind);
    TJDBActionKind Kind() const { return kind_; }
    TJDBKernel* Kernel() const { return kernel_; }
    // Runs the action of its kind; false when it did not run (another
    // kernel of the form holds the focus, or another action is running).
    bool Execute();

private:
    TJDBKernel* kernel_;
    TJDBActionKind kind_;
};

ZVR_DECLARE_EXCEPTION(EJDBKernelError, Exception);

class TJDBKernel : public QFrame {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TJDBKernel* sender)>;
    using TCheckEvent = std::function<void(TJDBKernel* sender, bool& allowAction)>;
    using TConfirmDeleteEvent = std::function<void(TJDBKernel* sender, bool& canDelete)>;
    using TDoResultEvent = std::function<bool(TJDBKernel* sender)>;
    using TWarningEvent = std::function<void(QWidget* control, const std::string& errorMsg)>;
    using TActionSuccessEvent = std::function<void(TJDBKernel* sender, TJDBStateType stateType)>;
    using TCheckAllData = std::function<void(TJDBKernel* sender, std::string& errorMsg, bool& hasError)>;
    using TCheckErrorResult =
        std::function<void(TJDBKernel* sender, QWidget* control, const std::string& fieldName,
                           const std::string& errorMsg, bool& allowAction)>;
    using TErrorEvent = std::function<void(TJDBKernel* sender, const Exception& e, bool& showException)>;
    using TPaintEvent = std::function<void(TJDBKernel* sender, QPainter& painter)>;

    explicit TJDBKernel(QWidget* parent = nullptr);
    ~TJDBKernel() override;

    // --- Adapter operations of the record source ---
    virtual Variant GetFieldValue(const std::string& fieldName) = 0;
    virtual void SetFieldValue(const std::string& fieldName, const Variant& value) = 0;
    virtual std::string GetFieldText(const std::string& fieldName) = 0;
    virtual void SetFieldText(const std::string& fieldName, const std::string& text) = 0;
    virtual TFieldType GetFieldType(const std::string& fieldName) = 0;
    virtual int GetFieldSize(const std::string& fieldName) = 0;
    virtual std::string GetFieldDisplayLabel(const std::string& fieldName) = 0;
    virtual void SetFieldDisplayLabel(const std::string& fieldName, const std::string& displayLabel) = 0;
    virtual bool IsFieldRightAligned(const std::string& fieldName) = 0;
    virtual bool GetDBActive() = 0;
    virtual void SetDBActive(bool value) = 0;
    virtual bool GetDBCanModify() = 0;
    virtual bool GetDBBof() = 0;
    virtual bool GetDBEof() = 0;
    virtual bool GetDBIsEmpty() = 0;
    virtual int GetDBRecordCount() = 0;
    virtual int GetDBRecNo() = 0;
    virtual void DBMoveTo(int recNo) = 0;
    virtual bool DBAppendStart() = 0;
    virtual bool DBAppendEnd() = 0;
    virtual bool DBUpdateStart() = 0;
    virtual bool DBUpdateEnd() = 0;
    // Drops a record that an append or update started but did not store.
    virtual bool DBCancel() = 0;
    virtual bool DBDelete() = 0;
    virtual bool DBFirst() = 0;
    virtual bool DBPrior() = 0;
    virtual bool DBNext() = 0;
    virtual bool DBLast() = 0;
    virtual bool DBSavePosition() = 0;
    virtual bool DBRestorePosition() = 0;
    virtual bool DBResync() = 0;
    virtual void GetDBFieldNames(std::vector<std::string>& list) = 0;
    // The field text of record recNo, read without moving the current record.
    virtual std::string GetRecordFieldText(int recNo, const std::string& fieldName) = 0;
    // The texts of those fields of record recNo, in their order, read as
    // GetRecordFieldText reads each.
    virtual std::vector<std::string> GetRecordFieldTexts(int recNo, const std::vector<std::string>& fieldNames);
    virtual bool DBDisableNotify() = 0;
    virtual bool DBEnableNotify() = 0;

    // --- Data operations ---
    void ResetData();
    void RefreshState();
    void RewriteData();
    void ClearData();
    void ShowWarning(QWidget* control, const std::string& text);
    void AddQueryCriterion(const std::string& fieldName, const std::string& value);
    void Broadcast(int operation);
    // The adapter's error path: OnError may swallow the failure (the
    // operation then returns false); otherwise raises EJDBKernelError.
    void HandleError(const Exception& e);

    // Form building: between BeginLoad and Loaded the kernel is being read
    // (ResetData does nothing); Loaded activates and loads the controls.
    void BeginLoad() { loading_ = true; }
    void Loaded();
    bool IsLoading() const { return loading_; }
    bool IsDestroying() const { return destroying_; }

    // --- Record actions ---
    bool AppendRecord();
    bool UpdateRecord();
    bool DeleteRecord();
    bool ClearShow();
    bool ShowRecord();
    bool ClearRecord();
    bool FirstRecord();
    bool PriorRecord();
    bool NextRecord();
    bool LastRecord();
    bool FindFirst();
    bool FindPrior();
    bool FindNext();
    bool FindLast();
    void SetQueryMode(bool value);
    // True when a check failed.
    bool CheckData();
    bool AtFirst();
    bool AtLast();
    bool MatchesQuery();

    // Runs an action the user asked for (button, shortcut). Refused (false)
    // while another such action runs; an exception is shown in an error box.
    bool ExecuteAction(TJDBActionKind kind);
    static bool RunUserAction(const std::function<void()>& action);
    static bool IsUserActionRunning();
    // The kernel operation of an action kind.
    void RunAction(TJDBActionKind kind);

    TJDBExtAction* FindAction(TJDBActionKind kind) const;
    QKeySequence GetShortCut(TJDBActionKind kind) const;
    void SetShortCut(TJDBActionKind kind, const QKeySequence& shortcut);
    // Moves the focus from the focused control to the next tab stop inside
    // the kernel, wrapping.
    void SelectNextInside();

    // --- State ---
    bool Busy() const { return busy_; }
    bool QueryMode() const { return queryMode_; }
    bool ClearedScreen() const { return clearedScreen_; }
    TJDBStateType State() const { return state_; }
    std::string ErrorText;
    const TJDBQueryCriteria& Criteria() const { return criteria_; }
    void ClearCriteria() { criteria_.Clear(); }
    bool NoMatchBefore() const { return noMatchBefore_; }
    bool NoMatchAfter() const { return noMatchAfter_; }

    // --- Properties ---
    bool AutoActive = false;
    bool ConfirmDelete = true;
    bool GoEnter = true;
    bool QueryNull = false;
    bool SingleRecord = false;
    bool ReadOnly = false;   // stored; no behaviour depends on it
    bool ScrollLock = false; // stored; no behaviour depends on it
    std::string About() const { return "JDBControls"; }
    void SetAbout(const std::string&) {}

    // --- Events ---
    TCheckEvent BeforeScroll, BeforeAppend, BeforeUpdate, BeforeDelete, BeforeClear, BeforeQuery;
    TNotifyEvent AfterScroll, AfterAppend, AfterUpdate, AfterDelete, AfterClear, AfterQuery;
    TNotifyEvent BeforeResetData, AfterResetData, BeforeRewriteData, AfterRewriteData;
    TConfirmDeleteEvent OnConfirmDelete;
    TCheckAllData OnCheckAllData;
    TCheckErrorResult OnCheckErrorResult;
    TActionSuccessEvent OnActionSuccess;
    TWarningEvent OnWarning;
    TErrorEvent OnError;
    TPaintEvent OnPaint;
    TDoResultEvent DoOpen, DoClose; // stored; never invoked
    TDoResultEvent DoDBAppendStart, DoDBAppendEnd, DoDBUpdateStart, DoDBUpdateEnd, DoDBDelete, DoDBClear;
    TDoResultEvent DoDBFirst, DoDBPrior, DoDBNext, DoDBLast, DoDBQuery, DoDBUnQuery;
    TDoResultEvent DoFindFirst, DoFindPrior, DoFindNext, DoFindLast;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    class ActionFrame;
    class InputBlock;
    enum class Move { First, Prior, Next, Last };

    bool StoreRecord(TJDBStateType state, const TCheckEvent& before, const TNotifyEvent& after,
                     const TDoResultEvent& doStart, const TDoResultEvent& doEnd, bool (TJDBKernel::*start)(),
                     bool (TJDBKernel::*end)());
    bool WriteBack(const TDoResultEvent& doStart, const TDoResultEvent& doEnd, bool (TJDBKernel::*start)(),
                   bool (TJDBKernel::*end)());
    bool Navigate(Move move);
    bool AtEnd(bool last);
    bool RunMove(Move move);
    bool Find(bool restart, bool forward, const TDoResultEvent& handler);
    bool FindMatch(bool restart, bool forward);
    void EnterQueryMode(bool& clearAfter);
    void LeaveQueryMode();
    bool ReportCheckError(QWidget* control, bool& hasError);
    std::vector<QWidget*> TabOrderList() const;
    void FocusFirstControl();
    void FireSuccess(TJDBStateType state);
    void DetachClients();
    void RebindDescendants(QWidget* root);
    static void BroadcastTo(QWidget* parent, TJDBKernelMessage& message);

    bool busy_ = false;
    bool queryMode_ = false;
    bool clearedScreen_ = false;
    bool loading_ = false;
    bool destroying_ = false;
    TJDBStateType state_ = csttNone;
    TJDBQueryCriteria criteria_;
    bool noMatchBefore_ = false;
    bool noMatchAfter_ = false;
    std::array<TJDBExtAction*, JDBActionKindCount> actions_{};
};

// A Qt control that answers the kernel's notice and binds to the nearest
// kernel among its parents (the grid, the action button).
template <class Base> class TJDBKernelClient : public Base, public IJDBKernelClient {
public:
    explicit TJDBKernelClient(QWidget* parent = nullptr) : Base(parent) {}
    TJDBKernel* GetKernel() const override { return kernel_; }
    void DetachKernel() override { kernel_ = nullptr; }

protected:
    // Each control calls it at the end of its constructor; later parent
    // changes arrive as events.
    void BindToParent();
    bool event(QEvent* event) override {
        bool result = Base::event(event);
        if (event->type() == QEvent::ParentChange)
            BindToParent();
        return result;
    }

    QPointer<TJDBKernel> kernel_;
};

// --- Shared look-ups of the bound controls ---

// The control itself when it is a kernel, else the nearest kernel among its
// parents; none when there is none.
TJDBKernel* FindKernel(QWidget* control);
// The nearest kernel among the parents of the control (not the control
// itself), stopping at its window.
TJDBKernel* FindParentKernel(QWidget* control);
// Field, caption and kernel of a bound control; empty or none for any other.
std::string GetBoundField(QWidget* control);
TJDBCaption* GetBoundCaption(QWidget* control);
TJDBKernel* GetBoundKernel(QWidget* control);
// A control's own enabled and visible flags, whatever its parents are.
bool OwnEnabled(const QWidget* control);
bool OwnVisible(const QWidget* control);
// Shows a failure that reached an event of a control in an error box (no
// exception may leave a Qt event handler).
void JDBShowException(const std::exception& e);
// A plain message box of the kernel and its controls; returns the modal result.
int JDBMessageDlg(TMessageKind kind, const std::string& text, MessageButtonSet buttons);
// Opening or closing the input method on entry: nothing to do on this platform.
inline void SetImeOpen(QWidget*, bool) {}

template <class Base> void TJDBKernelClient<Base>::BindToParent() {
    SetKernel(FindKernel(this->parentWidget()));
}
