#pragma once
// TMessageForm: the program's painted message dialog, built in code: white,
// a stock icon for kinds 0 to 3, the text in a word-wrapping label and one
// gradient button a member of the button set, laid out from the dialog
// font's average character size.
#include "helpers/TColor.h"
#include "helpers/UserInterface.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class TMessageForm : public QDialog {
    Q_OBJECT

public:
    explicit TMessageForm(QWidget* parent = nullptr);
    // Escape (or closing the window) answers Cancel where the dialog has a
    // Cancel button; without one only the buttons close it.
    void reject() override;
    // The Help button: the system has no help behind it.
    void HelpButtonClick() {}
};

// Names, default captions and modal results of the buttons, by bit number.
const char* MessageButtonName(TMessageButton button);
QString MessageButtonCaption(TMessageButton button);

// Builds the dialog without showing it. Captions replace the default ones
// in bit order; an empty or missing caption keeps the default.
std::unique_ptr<TMessageForm> CreateMessageForm(const QString& text, TMessageKind kind,
                                                MessageButtonSet buttons, TColor fontColor, int fontSize,
                                                const QStringList& captions);
// Shows a built dialog modally, with the system's question sound, and
// returns its modal result.
int ExecMessageForm(TMessageForm& form);
