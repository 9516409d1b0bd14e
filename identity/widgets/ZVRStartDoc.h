#pragma once
// TfrmStartDoc: the statement of rights and duties that a taxpayer accepts
// once per ID number before the login goes on. The statement is the
// document "StartDoc.RTF" beside the program.
#include <QDialog>

#include <optional>

class QLabel;
class QTextEdit;
class QWidget;
class TGradBtn;

class TfrmStartDoc : public QDialog {
    Q_OBJECT

public:
    explicit TfrmStartDoc(QWidget* parent = nullptr);

    // Sets the declaration and loads the statement; raises EFOpenError
    // when "StartDoc.RTF" cannot be opened or read.
    void FormShow();

    QLabel* pnlTitle;
    QLabel* Label1;
    QTextEdit* redStartDoc;
    TGradBtn* btnOk;
    TGradBtn* btnCancel;

private:
    void Build();
};

// Shows the statement modally: true when the user agreed with "我已經同意遵守",
// false for every other way of closing; nullopt when the statement could not
// be read (the error was shown, no answer was given).
std::optional<bool> ShowStartDoc(QWidget* owner = nullptr);
