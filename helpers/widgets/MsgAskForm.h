#pragma once
// TfrmMsgAsk: the plain ask form of the accessible presentation: the text in
// a read-only memo that screen readers reach, and up to four plain buttons
// with the caller's captions.
#include "helpers/UserInterface.h"

#include <QDialog>
#include <QStringList>
#include <array>

class QPlainTextEdit;
class QPushButton;

class TfrmMsgAsk : public QDialog {
    Q_OBJECT

public:
    explicit TfrmMsgAsk(QWidget* parent = nullptr);
    // Escape does nothing: only the buttons close it.
    void reject() override {}

    QPlainTextEdit* memoMsg;
    std::array<QPushButton*, 4> btnMsg;

    // Caption, text, visible buttons and their results as the ask routine sets them.
    void Prepare(const QString& text, const QString& title, MessageButtonSet buttons,
                 const QStringList& captions);

private:
    std::array<int, 4> results_ = {1, 2, 3, 4};
};

// Shows the ask form modally and returns the result of the button pressed.
int ShowAskForm(const QString& text, const QString& title, MessageButtonSet buttons,
                const QStringList& captions);
