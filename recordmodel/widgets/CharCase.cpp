/*
 * Rewrites user input in upper case; setText does not emit textEdited, so the handler cannot
 * re-enter itself.
 */
#include "recordmodel/widgets/CharCase.h"

void SetUpperCaseInput(QLineEdit& edit) {
    QObject::connect(&edit, &QLineEdit::textEdited, &edit, [&edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int cursor = edit.cursorPosition();
        edit.setText(upper);
        edit.setCursorPosition(cursor);
    });
}
