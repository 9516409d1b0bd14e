#pragma once
// Test support: answers the next modal dialog from a timer, as a user
// would, after noting what it shows.
#include "recordmodel/widgets/GradBtn.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

struct ShownDialog {
    QString title;
    std::vector<QString> buttonNames; // visible buttons, left to right
    std::vector<QString> buttonTexts;
    QString className;
    bool seen = false;
};

inline std::vector<QAbstractButton*> VisibleButtons(QWidget* dialog) {
    std::vector<QAbstractButton*> buttons;
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(dialog))
            buttons.push_back(b);
    std::sort(buttons.begin(), buttons.end(), [dialog](QAbstractButton* a, QAbstractButton* b) {
        return a->mapTo(dialog, QPoint()).x() < b->mapTo(dialog, QPoint()).x();
    });
    return buttons;
}

inline void PressButton(QAbstractButton* button) {
    if (auto* gradient = qobject_cast<TGradBtn*>(button))
        gradient->Click();
    else
        button->click();
}

// When the next modal dialog shows, notes it into `shown` and presses the
// button whose object name or text is `press`.
inline void AnswerNextDialog(ShownDialog& shown, const QString& press) {
    QTimer::singleShot(0, [&shown, press] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) {
            AnswerNextDialog(shown, press);
            return;
        }
        shown.seen = true;
        shown.title = dialog->windowTitle();
        shown.className = dialog->metaObject()->className();
        for (QAbstractButton* b : VisibleButtons(dialog)) {
            shown.buttonNames.push_back(b->objectName());
            shown.buttonTexts.push_back(b->text());
        }
        for (QAbstractButton* b : VisibleButtons(dialog))
            if (b->objectName() == press || b->text() == press) {
                PressButton(b);
                return;
            }
    });
}
