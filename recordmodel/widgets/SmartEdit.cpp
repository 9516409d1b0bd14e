/*
 * A line edit that limits typing by check kind, cleans numbers as they change and checks the text
 * when the box is left. A key press is first tested by AcceptsCharacter. Each text change, typed
 * or set by code, reaches Change, which filters numbers and then calls OnChange. Losing the focus
 * runs CheckInput, which may rewrite the text, stores the result in lastError_ and returns it; a
 * positive one goes to OnInputDataError.
 */
#include "recordmodel/widgets/SmartEdit.h"

#include "helpers/IdentityChecks.h"
#include "helpers/UserInterface.h"
#include "helpers/ZVRLib.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPalette>

#include <cmath>

namespace {

// Entry i is the text of error number i + 1, so the order must follow the see constants;
// ErrorMessage puts the caption in front.
const char* const kErrorTexts[] = {
    "必須輸入資料", "的數值過大", "的數值過小", "必須為數值資料", "檢查錯誤", "檢查錯誤", "格式錯誤",
};

const QColor kReadOnlyColor(0, 255, 255); // aqua

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
bool IsUpperLetter(QChar c) {
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

// One "@" with something on each side.
bool HasAddressAt(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    // In "a@b" the sign is at 1, which is above 0 and below 3 - 1, so it passes; "@b" and "a@"
    // fail.
    return at > 0 && at == text.lastIndexOf(QLatin1Char('@')) && at < text.size() - 1;
}

// The caret's position in the sense of the key filter: a character typed at
// the caret lands after the full stop.
bool CaretAfter(qsizetype stop, int caret) {
    return stop >= 0 && caret > stop;
}


} // namespace

TSmartEdit::TSmartEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
}

void TSmartEdit::SetCheckKind(TCheckKind value) {
    if (value == checkKind_)
        return;
    checkKind_ = value;
    // The text of the old kind is dropped only after the new kind is set, so the change is handled
    // under the new rules.
    setText(QString());
}

void TSmartEdit::SetPercision(int value) {
    SetAndFilter(percision_, value);
}

void TSmartEdit::SetMaxNumber(double value) {
    SetAndFilter(maxNumber_, value);
}

void TSmartEdit::SetMinNumber(double value) {
    SetAndFilter(minNumber_, value);
}

// Calls Change although the text itself has not changed: a new number of decimals must cut the
// present text at once. OnChange is called too, even when the text stays the same.
template <class T> void TSmartEdit::SetAndFilter(T& setting, T value) {
    if (value == setting)
        return;
    setting = value;
    Change();
}

void TSmartEdit::SetDataReadOnly(bool value) {
    if (value == dataReadOnly_)
        return;
    dataReadOnly_ = value;
    QPalette colours = palette();
    colours.setColor(QPalette::Base,
                     value ? kReadOnlyColor : QApplication::palette(this).color(QPalette::Base));
    setPalette(colours);
    // A read-only box is skipped by Tab but can still be clicked, for instance to copy its text.
    setFocusPolicy(value ? Qt::ClickFocus : Qt::StrongFocus);
    // An empty number shows as 0 while read-only, and a "0" is cleared when editing returns,
    // whether it was put there by this method or not.
    if (checkKind_ == ckNumber && value && text().isEmpty())
        setText(QStringLiteral("0"));
    else if (checkKind_ == ckNumber && !value && text() == QLatin1String("0"))
        setText(QString());
    setReadOnly(value);
    update();
}

// ---- typing ----------------------------------------------------------------

void TSmartEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        MoveFocusLater(true);
    } else if (event->key() == Qt::Key_Backspace) {
        if (text().isEmpty())
            MoveFocusLater(false);
    } else if (typed.size() == 1 && typed[0] >= QLatin1Char(' ') && !AcceptsCharacter(typed[0])) {
        // The refused character ends here: it does not enter the text, and the accepted event does
        // not go on to the parent.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool TSmartEdit::AcceptsCharacter(QChar c) const {
    switch (checkKind_) {
    case ckIDN:
        return IsDigit(c) || IsUpperLetter(c.toUpper());
    case ckBAN:
        return IsDigit(c);
    case ckNumber:
        return percision_ == 0 ? IsDigit(c) : AcceptsNumberCharacter(c);
    case ckNormal:
    case ckEMail:
        break;
    }
    return true;
}

// With decimals: one full stop, and no more than Percision characters after
// it. Anything else passes here and is cleaned by the number filter.
bool TSmartEdit::AcceptsNumberCharacter(QChar c) const {
    const qsizetype stop = text().indexOf(QLatin1Char('.'));
    if (c == QLatin1Char('.') && stop >= 0)
        return false;
    // With 2 decimals and "1.25", a caret at 4 is behind the stop and 4 - 1 - 1 = 2 decimals are
    // present, so the character is refused; with the caret at 1 it passes.
    return !(CaretAfter(stop, cursorPosition()) && text().size() - stop - 1 >= percision_);
}

// Moves the focus to the next or previous control once the key is handled,
// as long as the box lives.
void TSmartEdit::MoveFocusLater(bool next) {
    if (!parentWidget())
        return;
    QMetaObject::invokeMethod(
        this, [this, next] { focusNextPrevChild(next); }, Qt::QueuedConnection);
}

void TSmartEdit::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    // Printable keys lie between Space and Escape in Qt's numbering; Backspace and the arrows lie
    // above, so deleting a character does not bring the completion back.
    if (historyHint_ && event->key() >= Qt::Key_Space && event->key() < Qt::Key_Escape)
        CompleteFromHistory();
}

// The first entry that starts with the typed text wins, letter case included. Typing "ab" with
// "abcd" in the list shows "abcd" with "cd" selected, so the next character typed replaces the
// proposed part.
void TSmartEdit::CompleteFromHistory() {
    const QString typed = text();
    QString completion;
    if (!typed.isEmpty()) {
        for (const QString& entry : historyList_) {
            if (entry.startsWith(typed)) {
                completion = entry.mid(typed.size());
                break;
            }
        }
    }
    if (!completion.isEmpty())
        setText(typed + completion);
    setSelection(static_cast<int>(typed.size()), static_cast<int>(completion.size()));
}

// ---- the number filter -------------------------------------------------------

void TSmartEdit::Change() {
    // FilterNumber sets the text, which comes back here through textChanged. The flag ends that
    // inner call, so OnChange is called once, with the filtered text.
    if (filtering_)
        return;
    if (checkKind_ == ckNumber && parentWidget()) {
        filtering_ = true;
        FilterNumber();
        filtering_ = false;
    }
    if (OnChange)
        OnChange(*this);
}

// Keeps digits and full stops, and no more decimals than Percision allows.
void TSmartEdit::FilterNumber() {
    // Read before setText, which moves the caret to the end.
    const int caret = cursorPosition();
    QString number;
    for (QChar c : text())
        if (IsDigit(c) || c == QLatin1Char('.'))
            number.append(c);
    const qsizetype stop = number.indexOf(QLatin1Char('.'));
    // With 2 decimals "12.345" has its stop at 2 and 3 characters after it, so it is cut to 5
    // characters, "12.34". With 0 decimals the stop goes too, leaving "12".
    if (percision_ == 0 && stop >= 0)
        number.truncate(stop);
    else if (stop >= 0 && number.size() - stop - 1 >= percision_)
        number.truncate(stop + 1 + percision_);
    // Setting an equal text would still lose the caret, the selection and the undo history.
    if (number == text())
        return;
    setText(number);
    setCursorPosition(std::min(caret, static_cast<int>(number.size())));
}

// ---- checks ------------------------------------------------------------------

void TSmartEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Leaving the window or opening a menu is no leaving of the box.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    const int result = CheckInput();
    if (result > 0 && OnInputDataError)
        OnInputDataError(*this, result, ErrorMessage(result));
}

QString TSmartEdit::ErrorMessage(int errorNo) const {
    if (errorNo < seeRequired || errorNo > seeEMail)
        return QString();
    return caption_ + QString::fromUtf8(kErrorTexts[errorNo - 1]) + QLatin1Char('.');
}

int TSmartEdit::CheckInput() {
    QString compact = text();
    compact.remove(QLatin1Char(' '));
    // Spaces are removed from the box itself for the special kinds. Normal text keeps them, but
    // text made of spaces alone counts as empty.
    if (checkKind_ != ckNormal && compact != text())
        setText(compact);
    int result = seeNone;
    // Empty text skips the check of its kind, so CheckText and the methods it calls can rely on at
    // least one character.
    if (compact.isEmpty())
        result = required_ ? seeRequired : seeNone;
    else
        result = CheckText();
    // OnCheck is asked only when the built-in check found nothing wrong, which includes an empty
    // box that is not required.
    if (result == seeNone && OnCheck)
        OnCheck(*this, result);
    lastError_ = result;
    return result;
}

int TSmartEdit::CheckText() {
    switch (checkKind_) {
    case ckNormal:
        return seeNone;
    case ckNumber:
        // Limits that are equal or reversed turn the whole number check off, the test for a
        // readable number included.
        return maxNumber_ > minNumber_ ? CheckNumber() : seeNone;
    case ckEMail:
        // Four characters are the least accepted: "a@b" is refused, "a@bc" passes.
        return text().size() >= 4 && HasAddressAt(text()) ? seeNone : seeEMail;
    case ckIDN:
        return CheckIDN();
    case ckBAN:
        return IsValidBAN(text().left(8).toStdString()) ? seeNone : seeBAN;
    }
    return seeNone;
}

int TSmartEdit::CheckNumber() {
    bool ok = false;
    const double value = text().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        setText(QString::number(minNumber_, 'g', 15));
        return seeNotNumber;
    }
    if (value > maxNumber_) {
        setText(QString());
        return seeTooLarge;
    }
    if (value < minNumber_) {
        setText(QString());
        return seeTooSmall;
    }
    return seeNone;
}

// A national ID number (capital letter first), a number of a mainland-area
// person (9, then 6 or 9 more digits), or a number of ten characters that
// begins with a date yyyymmdd.
int TSmartEdit::CheckIDN() const {
    const QString number = text();
    bool valid = false;
    // Reading the first character needs text that is not empty, which CheckInput has made sure of.
    if (IsUpperLetter(number[0]))
        valid = IDNCheckSumHolds(number.toStdString());
    else if (number[0] == QLatin1Char('9'))
        valid = (number.size() == 7 || number.size() == 10) && IsAllDigits(number.toStdString());
    else
        valid = number.size() == 10 && IsValidADDate(number.left(8).toStdString());
    return valid ? seeNone : seeIDN;
}
