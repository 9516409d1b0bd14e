#pragma once
// The date edit of the Republic of China calendar: three digit-only member
// edits for year, month and day with the separators painted between them.
// Its value is the text YYYMMDD and three integers (-1 for an empty part).
#include <QFrame>
#include <QLineEdit>

#include <array>
#include <functional>
#include <string>

enum TUseDateItem { udiYear, udiMonth, udiDay };
enum TDateFormatType { dstROC, dstSymbol, dstNumber };

class TUseDateItems {
public:
    constexpr TUseDateItems() = default;
    constexpr TUseDateItems(std::initializer_list<TUseDateItem> items) {
        for (auto i : items)
            bits_ |= 1u << i;
    }
    constexpr bool Has(TUseDateItem i) const { return bits_ & (1u << i); }
    friend constexpr bool operator==(TUseDateItems, TUseDateItems) = default;

private:
    unsigned bits_ = 0;
};

class TCustomDateEdit;

// "%.03d%.02d%.02d" of year, month and day, a negative part as 0.
std::string FormatDateText(int year, int month, int day);

// One part of the date: digits only; leaving it puts the part in its plain form.
class TDateMemberEdit : public QLineEdit {
    Q_OBJECT
public:
    TDateMemberEdit(TCustomDateEdit* owner, TUseDateItem kind);
    void DetachOwner() { owner_ = nullptr; }
    TUseDateItem Kind() const { return kind_; }
    // The part as a number; -1 when empty or no number.
    int Value() const;
    void SetValue(int value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Normalise();

    TCustomDateEdit* owner_;
    TUseDateItem kind_;
};

class TCustomDateEdit : public QFrame {
    Q_OBJECT
public:
    explicit TCustomDateEdit(QWidget* parent = nullptr);
    // The parts outlive this object's own part while Qt deletes them, and a
    // focused part still reports its focus-out then: they are cut off first.
    ~TCustomDateEdit() override;

    int DateYear() const;
    void SetDateYear(int value);
    int DateMonth() const;
    void SetDateMonth(int value);
    int DateDay() const;
    void SetDateDay(int value);

    // "%.03d%.02d%.02d" of the parts, an empty part as 0.
    std::string GetDateText() const;
    // Parts from characters 1-3, 4-5 and 6-7; a part that reads as 0 or as
    // no number is emptied.
    void SetDateText(const std::string& text);
    bool IsEmptyDate() const { return GetDateText() == "0000000"; }
    // Year + 1911, month and day form a date of the calendar; an empty year
    // counts as 1910.
    bool IsValidDate() const;

    TUseDateItems UseDateItem() const { return useDateItem_; }
    void SetUseDateItem(TUseDateItems items);
    TDateFormatType FormatType() const { return formatType_; }
    void SetFormatType(TDateFormatType type);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    void SetReadOnly(bool value);
    bool FormatedTextFill = true; // stored; nothing depends on it

    // Focuses the first used part that can take the focus.
    void SetFocus();
    void AdjustLayout();
    TDateMemberEdit* Member(TUseDateItem kind) const { return members_[kind]; }

    // Any part's text changed.
    std::function<void(TCustomDateEdit* sender)> OnChange;
    // A key in any part (the part is the sender); setting swallow drops it.
    std::function<void(QLineEdit* sender, QKeyEvent* event, bool& swallow)> OnKeyPress;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The focus entered the control, or left it for a control outside.
    virtual void EnterControl() {}
    virtual void ExitControl() {}

private:
    friend class TDateMemberEdit;
    QString Separator(TUseDateItem kind) const;
    void MemberFocusIn();
    void MemberFocusOut();

    std::array<TDateMemberEdit*, 3> members_{};
    TUseDateItems useDateItem_{udiYear, udiMonth, udiDay};
    TDateFormatType formatType_ = dstROC;
    bool autoSize_ = true;
    bool hadFocus_ = false;
};
