#pragma once
// A check box bound to a field: three texts name its states.
#include "recordmodel/widgets/JDBBound.h"

#include <QCheckBox>

class TJDBCheckBox : public TJDBBound<QCheckBox> {
    Q_OBJECT
public:
    explicit TJDBCheckBox(QWidget* parent = nullptr);

    // The state as text (CP950 bytes) and back.
    std::string Text() const;
    void SetText(const std::string& text);

    Qt::CheckState DefaultState() const { return defaultState_; }
    void SetDefaultState(Qt::CheckState state);
    bool AllowGrayed() const { return isTristate(); }
    void SetAllowGrayed(bool value) { setTristate(value); }
    const std::string& StateCheckedValue() const { return checkedValue_; }
    void SetStateCheckedValue(const std::string& value);
    const std::string& StateUncheckedValue() const { return uncheckedValue_; }
    void SetStateUncheckedValue(const std::string& value);
    const std::string& StateGrayedValue() const { return grayedValue_; }
    void SetStateGrayedValue(const std::string& value);

    // Fires on every change of the state, unless it came from loading a value.
    std::function<void(TJDBCheckBox* sender)> OnClick;

    void ResetData() override;
    void RewriteData() override;
    bool CheckData() override;
    void ClearValue() override;
    void QueryData() override;

private:
    void SetStateQuietly(Qt::CheckState state);
    void SetStateText(std::string& field, const std::string& value);

    Qt::CheckState defaultState_ = Qt::Unchecked;
    std::string checkedValue_, uncheckedValue_, grayedValue_;
    bool clicksDisabled_ = false;
};
