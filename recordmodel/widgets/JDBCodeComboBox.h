#pragma once
// A coded field: a small edit for the code beside a list of names, the list
// of codes running parallel to the names. Typing a code selects its name,
// picking a name puts its code into the edit; the field receives the code.
// The lists are given by the program (the table or query source of the
// original, which no form configures, is not built).
#include "recordmodel/widgets/JDBBound.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>

class TJDBCodeComboBox : public TJDBBound<QWidget> {
    Q_OBJECT
public:
    explicit TJDBCodeComboBox(QWidget* parent = nullptr);

    // A code that is not empty must be one of the codes.
    bool MustInCodes = true;

    const QStringList& CodeIDList() const { return codes_; }
    void SetCodeIDList(const QStringList& codes);
    QStringList CodeNameList() const;
    void SetCodeNameList(const QStringList& names);

    // The code part's text (CP950 bytes); setting it selects its name.
    std::string GetCode() const;
    void SetCode(const std::string& code);
    std::string Text() const { return GetCode(); }
    void SetText(const std::string& text) { SetCode(text); }
    // The selected name; setting it selects the first equal name (case
    // ignored) and leaves the code alone.
    QString GetCodeName() const;
    void SetCodeName(const QString& name);
    void SyncCodeName();
    bool IsCodeInList() const;
    // Re-selects the name of the code (the lists come from the program).
    void LoadCodes();

    int EditWidth() const { return editWidth_; }
    void SetEditWidth(int width);
    bool AutoEditWidth() const { return autoEditWidth_; }
    void SetAutoEditWidth(bool value);
    bool EditReadOnly() const { return code_->isReadOnly(); }
    void SetEditReadOnly(bool value);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool value);
    // A read-only code part is no Tab stop unless this is set; then Tab
    // stops at it before the list, so the code can be read out.
    bool ReadOnlyCodeTabStop() const { return readOnlyCodeTabStop_; }
    void SetReadOnlyCodeTabStop(bool value);
    void SetEditColor(const QColor& color);
    void SetComboBoxColor(const QColor& color);
    void AdjustEditWidth();
    void SetFocus();

    QLineEdit* CodePart() const { return code_; }
    QComboBox* NamePart() const { return names_; }

    // Either part changed; the changed part is the sender.
    std::function<void(QWidget* part)> OnChange;
    std::function<void(TJDBCodeComboBox*sender)> BeforeGetCode, AfterGetCode;

    void ResetData() override;
    void RewriteData() override;
    bool CheckData() override;
    void ClearValue() override { SetCode({}); }
    void QueryData() override { AddCriterion(GetCode()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool ChecksForAnyKernel() const override { return true; }

private:
    int IndexOfCode(const QString& code) const;
    void CodeChange();
    void NameChange(int index);
    void CodeKeyUp(QKeyEvent* event);
    bool HoldsFocus() const;

    QLineEdit* code_;
    QComboBox* names_;
    QStringList codes_;
    int editWidth_ = 80;
    bool autoEditWidth_ = true;
    bool tabStop_ = true;
    bool readOnlyCodeTabStop_ = false;
    bool syncing_ = false;
};
