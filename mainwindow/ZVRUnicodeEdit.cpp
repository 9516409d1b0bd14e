/*
 * Couples a Unicode line edit with the Big5 edit lying under it. PlaceUnicodeEdit stacks the two
 * and notes the lower one's name; TUnicodeEditLink listens to the upper one, transforms each new
 * text and passes its Big5 form down. Typing that exceeds the limit is rolled back to accepted_,
 * the last text that went through.
 */
#include "mainwindow/ZVRUnicodeEdit.h"

#include "mainwindow/ZVRMain.h"
#include "recordmodel/widgets/AccessibleCaptions.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/Placement.h"

#include <QApplication>
#include <QLineEdit>

#include <algorithm>

TUnicodeEditLink::TUnicodeEditLink(TfrmZVRMain& form, QLineEdit* edit, TUnicodeLimit limit)
    : form_(form), edit_(edit), limit_(limit) {
    connect(edit_, &QLineEdit::textChanged, this, [this] { teUnicodeTransformChange(); });
}

TJDBEdit* TUnicodeEditLink::BoundEdit() const {
    return qobject_cast<TJDBEdit*>(
        form_.NamedControl(edit_->property("JDBEditName").toString().toStdString()));
}

std::string TUnicodeEditLink::NameCode() const {
    return NameCodeOf(edit_->text().trimmed().toStdU16String());
}

void TUnicodeEditLink::teUnicodeTransformChange() {
    // setText below emits textChanged at once and leads back here; the flag keeps that inner call
    // from transforming or refusing again.
    if (transforming_)
        return;
    transforming_ = true;
    TJDBEdit* bound = BoundEdit();
    const std::string symbols = bound ? bound->ValidSymbols() : std::string();
    const TUnicodeText result = TransformUnicodeText(edit_->text().toStdU16String(), edit_->cursorPosition(),
                                                     bound != nullptr, symbols);
    if (edit_->isModified() && !FitsUnicodeLimit(result, limit_)) {
        // Typed longer than its fields hold: the input is refused, nothing
        // cut. A text the program shows (a loaded name) is never refused.
        const int caret = edit_->cursorPosition();
        edit_->setText(accepted_);
        // The caret may lie behind the end of the shorter, restored text, so it is held to its
        // length. The bound edit needs no rollback, as it has not been written yet.
        edit_->setCursorPosition(std::min(caret, static_cast<int>(edit_->text().size())));
        QApplication::beep();
        transforming_ = false;
        return;
    }
    const QString shown = QString::fromStdU16String(result.text);
    // setText moves the caret to the end and drops the undo history, so it is called only for a
    // real difference and the caret is set afterwards.
    if (shown != edit_->text()) {
        edit_->setText(shown);
        edit_->setCursorPosition(result.caret);
    }
    accepted_ = shown;
    if (bound)
        bound->SetText(result.big5);
    transforming_ = false;
}

// The bound edit must already have its final place under the same parent, since its geometry is
// copied once. Its object name is the link BoundEdit looks up later, so it must be set by now.
QLineEdit* PlaceUnicodeEdit(QWidget* parent, const char* name, TJDBEdit* bound, int tab, const QFont& font) {
    auto* edit = Place<QLineEdit>(parent, name, bound->geometry(), {.font = font, .tab = tab});
    edit->setProperty("JDBEditName", bound->objectName());
    bound->setReadOnly(true);
    bound->setFocusPolicy(Qt::NoFocus);
    bound->SetUseBig5Type(cubOnly);
    // Otherwise a screen reader would meet two edits for one field.
    HideFromAssistiveTools(bound);
    edit->raise();
    return edit;
}
