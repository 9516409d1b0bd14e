/*
 * Carries out the steps bound controls share: a load takes the field text from the kernel and lets
 * a hook alter it, a store runs its hook first and then writes, and a check leaves its error text
 * in the kernel. The load, store and query hooks get the value by reference, so what they leave in
 * it travels on. Each step copes with a missing kernel.
 */
#include "recordmodel/widgets/JDBBound.h"

#include "recordmodel/widgets/JDBBitBtn.h"
#include "recordmodel/widgets/JDBCaption.h"

std::string TJDBBoundData::LoadFieldValue() {
    std::string value;
    if (kernel_) {
        if (caption_)
            caption_->UpdateCaption();
        value = kernel_->GetFieldText(jdbDataField_);
    }
    // Runs without a kernel too, so the hook can supply a value for an unbound control.
    if (OnResetData)
        OnResetData(self_, jdbDataField_, value);
    return value;
}

void TJDBBoundData::StoreFieldValue(std::string value) {
    if (!AllowUpdate)
        return;
    if (OnRewriteData)
        OnRewriteData(self_, jdbDataField_, value);
    if (kernel_)
        kernel_->SetFieldText(jdbDataField_, value);
}

void TJDBBoundData::AddCriterion(std::string value) {
    if (!kernel_)
        return;
    bool isQueryKey = true;
    if (OnQueryData)
        OnQueryData(self_, value, isQueryKey);
    if (isQueryKey)
        kernel_->AddQueryCriterion(jdbDataField_, value);
}

bool TJDBBoundData::FinishCheck(bool failed, std::string error, const std::string& newValue) {
    if (!failed && OnCheckData) {
        std::string oldValue = kernel_ ? kernel_->GetFieldText(jdbDataField_) : std::string();
        OnCheckData(self_, jdbDataField_, oldValue, newValue, error, failed);
    }
    // Written after a passed check as well, so the text of an earlier failure does not linger.
    if (kernel_)
        kernel_->ErrorText = error;
    return failed;
}

std::string TJDBBoundData::FieldLabel() const {
    return kernel_ ? kernel_->GetFieldDisplayLabel(jdbDataField_) : std::string();
}

void TJDBBoundData::CheckOnLeaving(QWidget* receiving, bool anyKernel, const std::function<bool()>& check) {
    if (!kernel_ || !receiving || !CheckAlways)
        return;
    bool inside = anyKernel ? FindKernel(receiving) != nullptr : kernel_->isAncestorOf(receiving);
    if (!inside)
        return;
    // Among the action buttons only append and update trigger the check, so going to Quit or Query
    // raises no warning.
    if (auto* button = qobject_cast<TJDBBitBtn*>(receiving);
        button && button->Kind() != cbkAppend && button->Kind() != cbkUpdate)
        return;
    try {
        if (check())
            kernel_->ShowWarning(self_, kernel_->ErrorText);
    } catch (const std::exception& e) {
        // The check runs inside a focus event, and an exception must not pass through Qt's event
        // dispatch.
        JDBShowException(e);
    }
}

void TJDBBoundData::FollowControlEvent(const QEvent* event) {
    if (!caption_)
        return;
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        caption_->UpdatePosition();
        break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        caption_->UpdateVisible();
        break;
    case QEvent::EnabledChange:
        caption_->UpdateEnabled();
        break;
    default:
        break;
    }
}

void TJDBBoundData::ForgetCaption() {
    if (caption_)
        caption_->FollowControlGone();
    caption_ = nullptr;
}
