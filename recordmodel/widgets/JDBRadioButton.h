#pragma once
// A radio button bound to a field: checked when the field's text equals its
// StateCheckedValue. Its group is every other bound radio button with the
// same parent and the same field, so one parent may hold several groups.
#include "recordmodel/widgets/JDBBound.h"

#include <QRadioButton>

#include <vector>

class TJDBRadioButton : public TJDBBound<QRadioButton> {
    Q_OBJECT
public:
    explicit TJDBRadioButton(QWidget* parent = nullptr);

    bool Checked() const { return isChecked(); }
    // Checking a button unchecks the rest of its group and fires OnClick
    // (unless clicks are suppressed).
    void SetChecked(bool value);
    bool DefaultChecked() const { return defaultChecked_; }
    // A group has at most one default button.
    void SetDefaultChecked(bool value);
    const std::string& StateCheckedValue() const { return checkedValue_; }
    void SetStateCheckedValue(const std::string& value);
    // StateCheckedValue when checked, else ''; setting it only sets the flag.
    std::string Text() const;
    void SetText(const std::string& text);

    void SetJDBDataField(const std::string& name) override;

    std::function<void(TJDBRadioButton* sender)> OnClick;

    void ResetData() override;
    void RewriteData() override;
    bool CheckData() override;
    void ClearValue() override;
    void QueryData() override;

protected:
    void nextCheckState() override;
    // The arrow keys move to the group's previous or next button and check
    // it, as in any radio group; the checked button is the group's Tab stop.
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<TJDBRadioButton*> Group() const;
    std::vector<TJDBRadioButton*> Members();
    void SetFlag(bool value);

    std::string checkedValue_;
    bool defaultChecked_ = false;
    bool clicksDisabled_ = false;
};
