#pragma once
// The bound input box: allowed character classes and symbols, the rule for
// double-byte characters with full-width conversion, a character mask, the
// type check against the field type, the empty check, the money mode that
// shows thousands separators while the box is not edited, and input rules
// derived from the field (AutoSetFormat). Its value is CP950 bytes; every
// length counts bytes.
#include "recordmodel/widgets/JDBBound.h"
#include "recordmodel/widgets/JDBTextFilter.h"

#include <QLineEdit>

class TJDBEdit : public TJDBBound<QLineEdit>, public IJDBEnterKeyReceiver {
    Q_OBJECT
public:
    explicit TJDBEdit(QWidget* parent = nullptr);

    // The text as CP950 bytes; setting it runs the change handling (OnChange,
    // the filter).
    std::string Text() const;
    void SetText(const std::string& text);

    bool AutoSetFormat() const { return autoSetFormat_; }
    void SetAutoSetFormat(bool value);
    // The alignment of the text while the box is not focused.
    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment alignment);
    const std::string& CheckMask() const { return checkMask_; }
    void SetCheckMask(const std::string& mask);
    bool IsMoney() const { return isMoney_; }
    void SetIsMoney(bool value);
    TJDBUseBig5Type UseBig5Type() const { return rules_.useBig5Type; }
    void SetUseBig5Type(TJDBUseBig5Type value);
    TJDBValidTextType ValidTextType() const { return rules_.validTextType; }
    void SetValidTextType(TJDBValidTextType value);
    const std::string& ValidSymbols() const { return rules_.validSymbols; }
    void SetValidSymbols(const std::string& value);
    // Input limit in bytes (0: none); a character is never split.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int value);
    QChar PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(QChar c);
    bool ImeChinese = false;

    // After the text changed (also from code), before the filter.
    std::function<void(TJDBEdit* sender)> OnChange;
    // A key press; setting swallow keeps the key from the box. With a
    // handler Enter also reaches the box after the kernel moved the focus.
    std::function<void(TJDBEdit* sender, QKeyEvent* event, bool& swallow)> OnKeyPress;

    void SetJDBDataField(const std::string& name) override;
    void ApplyFieldFormat();
    void ApplyFieldAlignment();
    // After the form was built: the field format once.
    void Loaded() { ApplyFieldFormat(); }
    // Rewrites the text by the input rules.
    void FilterText() { Filter(false); }
    // The text as shown while the box is not focused.
    QString DisplayText() const;

    void ResetData() override;
    void RewriteData() override;
    bool CheckData() override;
    void ClearValue() override { SetText({}); }
    void QueryData() override;
    bool WantsEnterKey() const override { return static_cast<bool>(OnKeyPress); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void BeforeCheckOnLeaving() override;

private:
    void Change();
    void Filter(bool userEdit);
    void SetShownText(const QString& text, int caret);
    QString FitMaxLength(const QString& text, int& caret) const;
    bool PaintsItself() const;

    bool autoSetFormat_ = true;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    std::string checkMask_;
    bool isMoney_ = false;
    TJDBTextRules rules_;
    int maxLength_ = 0;
    QChar passwordChar_;
    bool focused_ = false;
    bool settingText_ = false;
    QString acceptedText_;
};
