#pragma once
// The protocol every bound control follows: binding to the nearest kernel
// among its parents, loading its value from its field (reset), writing it
// back (rewrite), adding its query criterion, validating, the check when the
// focus leaves it, and keeping its caption informed.
//
// A bound control is a Qt control class wrapped in TJDBBound<Base>; values
// travel between control and field as CP950 bytes.
#include "recordmodel/widgets/FocusEntry.h"
#include "recordmodel/widgets/JDBKernel.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

using TJDBSetData = std::function<void(QWidget* sender, const std::string& fieldName, std::string& newValue)>;
using TCheckData =
    std::function<void(QWidget* sender, const std::string& fieldName, const std::string& oldValue,
                       const std::string& newValue, std::string& errorMsg, bool& hasError)>;
using TQueryDataEvent = std::function<void(QWidget* sender, std::string& value, bool& isQueryKey)>;

// The properties and steps common to every bound control.
class TJDBBoundData {
public:
    bool AllowUpdate = true;
    bool CheckAlways = false;
    bool CheckEmpty = false;
    TJDBSetData OnResetData;
    TJDBSetData OnRewriteData;
    TCheckData OnCheckData;
    TQueryDataEvent OnQueryData;
    // The focus entered or left the control.
    std::function<void(QWidget* sender)> OnEnter;
    std::function<void(QWidget* sender)> OnExit;

    const std::string& JDBDataField() const { return jdbDataField_; }

protected:
    explicit TJDBBoundData(QWidget* self) : self_(self) {}

    // The field's text of the current record ('' when unbound), after the
    // caption was updated and OnResetData had its say.
    std::string LoadFieldValue();
    // Writes the value into the field when AllowUpdate (OnRewriteData first).
    void StoreFieldValue(std::string value);
    // Adds the criterion for the field (bound only; OnQueryData may veto).
    void AddCriterion(std::string value);
    // Ends a check: the member's own rule failed or not; when it passed,
    // OnCheckData decides. The error text goes to the kernel. True = failed.
    bool FinishCheck(bool failed, std::string error, const std::string& newValue);
    // The field's display label (UTF-8).
    std::string FieldLabel() const;
    // The check when the focus leaves the control for `receiving`; with
    // anyKernel a receiving control inside any kernel counts.
    void CheckOnLeaving(QWidget* receiving, bool anyKernel, const std::function<bool()>& check);
    // Caption upkeep after a move, resize, show, hide or enabled change.
    void FollowControlEvent(const QEvent* event);
    void ForgetCaption();

    std::string jdbDataField_;
    QPointer<TJDBKernel> kernel_;
    TJDBCaption* caption_ = nullptr;
    QWidget* self_;
};

template <class Base> class TJDBBound : public Base, public TJDBBoundData, public IJDBBoundControl {
public:
    explicit TJDBBound(QWidget* parent = nullptr) : Base(parent), TJDBBoundData(this) {}
    ~TJDBBound() override { ForgetCaption(); }

    // Loads the control from its field of the kernel's current record.
    virtual void ResetData() = 0;
    // Writes the control's value into its field.
    virtual void RewriteData() = 0;
    // Validates the value; true when it fails (the text is in the kernel's ErrorText).
    virtual bool CheckData() = 0;
    // Empties the control (JDB_CLEARDATA).
    virtual void ClearValue() = 0;
    // Adds the control's criterion (JDB_QUERYDATA).
    virtual void QueryData() = 0;

    void JDBKernelMessage(TJDBKernelMessage& message) override {
        switch (message.WParam) {
        case JDB_RESETDATA:
            ResetData();
            break;
        case JDB_REWRITEDATA:
            RewriteData();
            break;
        case JDB_CLEARDATA:
            ClearValue();
            break;
        case JDB_QUERYDATA:
            QueryData();
            break;
        case JDB_CHECKDATA:
            if (CheckData()) {
                message.Result = 1;
                message.LParam = 0;
            }
            break;
        default:
            break;
        }
    }

    virtual void SetJDBDataField(const std::string& name) {
        if (name == jdbDataField_)
            return;
        jdbDataField_ = name;
        ResetData();
    }

    std::string GetJDBDataField() const override { return jdbDataField_; }
    TJDBCaption* GetCaptionLink() const override { return caption_; }
    void SetCaptionLink(TJDBCaption* caption) override { caption_ = caption; }
    TJDBKernel* GetKernel() const override { return kernel_; }
    void SetKernel(TJDBKernel* kernel) override {
        if (kernel == kernel_)
            return;
        kernel_ = kernel;
        ResetData();
    }
    void DetachKernel() override { kernel_ = nullptr; }

protected:
    // Binds to the nearest kernel; each control calls it at the end of its
    // constructor (later parent changes arrive as events).
    void BindToParent() { SetKernel(FindKernel(this->parentWidget())); }

    bool event(QEvent* event) override {
        bool result = Base::event(event);
        if (event->type() == QEvent::ParentChange)
            BindToParent();
        FollowControlEvent(event);
        return result;
    }

    void focusInEvent(QFocusEvent* event) override {
        Base::focusInEvent(event);
        if (entry_.Enter() && OnEnter)
            OnEnter(this);
    }
    void focusOutEvent(QFocusEvent* event) override {
        Base::focusOutEvent(event);
        entry_.Leave(*event);
        DoExit();
    }
    // Leaving: OnExit, the control's own step, then the check on leaving
    // against the control that receives the focus.
    virtual void DoExit() {
        if (OnExit)
            OnExit(this);
        BeforeCheckOnLeaving();
        CheckOnLeaving(QApplication::focusWidget(), ChecksForAnyKernel(), [this] { return CheckData(); });
    }
    virtual void BeforeCheckOnLeaving() {}
    // Whether leaving for a control of another kernel checks too.
    virtual bool ChecksForAnyKernel() const { return false; }

    TFocusEntry entry_;
};
