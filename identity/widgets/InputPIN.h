#pragma once
// TfmInputPIN: the PIN dialog of the citizen card, a small tool window on
// top of the others. Mode 0 Chinese, 1 English. Confirm (or Enter in the
// edit) closes with the typed PIN; Cancel closes without one.
#include "helpers/UserInterface.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfmInputPIN : public QDialog {
    Q_OBJECT

public:
    explicit TfmInputPIN(int mode = 0, QWidget* parent = nullptr);

    // Shows the dialog modally; the answer.
    CardPromptAnswer Execute();

    void FormShow();
    void btConfirmClick();
    void btCancelClick();
    void chk1Click();

    QLabel* lbPIN;
    QLineEdit* edPIN;
    QPushButton* btConfirm;
    QPushButton* btCancel;
    QCheckBox* chk1;

private:
    void Build();
    int mode_;
    CardPromptAnswer answer_;
};
