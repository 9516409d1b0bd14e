#pragma once
// TfmInputPassword: the health card's registration-password dialog, with
// the picture code when the login asks for it. Confirm takes the password
// even when the picture code is empty or wrong; the answer then carries
// that result.
#include "helpers/UserInterface.h"

#include <QDialog>
#include <QRandomGenerator>

class QCheckBox;
class QLabel;
class QLineEdit;
class TGradBtn;
class QPushButton;

class TfmInputPassword : public QDialog {
    Q_OBJECT

public:
    explicit TfmInputPassword(bool needsPictureCode, QWidget* parent = nullptr);

    CardPromptAnswer Execute();
    // The picture code painted; empty when none is asked.
    const QString& PictureCode() const { return pictureCode_; }

    void FormShow();
    void btConfirmClick();
    void btCancelClick();
    void GradBtn1Click();
    void chk1Click();

    QLabel* pnl2;
    QLineEdit* edPassword;
    QCheckBox* chk1;
    QLabel* pnl1;
    QLabel* pnlVd1;
    QLabel* pnlVd2;
    QLabel* pnlVd3;
    QLabel* pnlVd4;
    QLineEdit* edtVcode;
    TGradBtn* btnRegenCode;
    QPushButton* btConfirm;
    QPushButton* btCancel;

private:
    void Build();
    bool needsPictureCode_;
    QString pictureCode_;
    QRandomGenerator random_;
    CardPromptAnswer answer_;
};
