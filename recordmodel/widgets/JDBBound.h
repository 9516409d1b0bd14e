#pragma once
// The protocol every bound control follows: binding to the nearest kernel
// among its parents, loading its value from its field (reset), writing it
// back (rewrite), adding its query criterion, validating, the check when the
// focus leaves it, and keeping its caption informed.
//
// A bound control is a Qt control class wrapped in TJDBBound<Base>; values
// travel between control and field as CP950 bytes.
#include "recordmodel/widgets/JDBKernel.h"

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
    template <class... Args>
    explicit TJDBBound(Args&&... args) : Base(std::forward<Args>(args)...), TJDBBoundData(this) {}
    ~TJDBBound() override { ForgetCaption(); }

    // Loads the control from its field of the kernel's current record.
    virtual void ResetData() = 0;
    // Writes the control's value into its field.
    virtual void RewriteData() = 0;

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
};
