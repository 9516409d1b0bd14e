#pragma once
// TfrmVerifyBankAcct "確認金融機構帳號": before the upload the user types the
// depositor's ID number and the account number a second time, under the
// account as the filing page holds it, so that the user can compare it with
// the passbook.
#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class TGradBtn;

class TfrmVerifyBankAcct : public QDialog {
public:
    TfrmVerifyBankAcct(const std::string& payKindName, const std::string& bankName,
                       const std::string& account, const std::string& depositorName,
                       const std::string& depositorIDN, QWidget* parent = nullptr);

    void btnOKClick();

    QLabel *labHint1 = nullptr, *labHint2 = nullptr, *labHint3 = nullptr, *labName = nullptr,
           *labAcct = nullptr;
    QLineEdit *cedtName = nullptr, *cedtAcct = nullptr;
    TGradBtn *btnOK = nullptr, *btnCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::string account_, depositorIDN_;
};

// True when the user confirmed both values.
bool ShowVerifyBankAcct(const std::string& payKindName, const std::string& bankName,
                        const std::string& account, const std::string& depositorName,
                        const std::string& depositorIDN, QWidget* parent = nullptr);
