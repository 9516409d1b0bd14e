#pragma once
// TfrmZVRchkIDN: the file password dialog. One mode asks for a password to
// set (1), to enter (2), the ID number (5) or a new password (6); see
// ZVRchkIDNRules.h. The program shows it through the user interface's
// password prompt (InstallPrintingDialogs).
#include "printing/widgets/ZVRchkIDNRules.h"

#include <QDialog>

#include <optional>
#include <string>

class QCheckBox;
class QFrame;
class QLabel;
class TGradBtn;
class TJDBEdit;

class TfrmZVRchkIDN : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZVRchkIDN(int mode, QWidget* parent = nullptr);

    QFrame* cbmpPW = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* ckbShowPassword = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label4 = nullptr;
    TJDBEdit* edPassword = nullptr;
    QLabel* labCaps = nullptr;
    QLabel* Label1 = nullptr;
    TJDBEdit* edPasswordConf = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label3 = nullptr;
    TGradBtn* GradBtn1 = nullptr;
    TGradBtn* GradBtn2 = nullptr;

    // The typed password (UTF-8) after OK; nullopt after 取消 or Esc.
    std::optional<std::string> Result() const { return result_; }

    void FormShow();
    void GradBtn1Click();
    void GradBtn2Click();
    void ckbShowPasswordClick();
    void edPasswordConfEnter();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void ApplyMode();
    void Refuse(const std::string& message);
    std::string Typed(TJDBEdit* edit) const;

    int mode_;
    bool capsLock_ = false;
    std::optional<std::string> result_;
};

// Shows the dialog modally in the mode and gives what was typed, blanks
// at both ends removed; nullopt when it was cancelled.
std::optional<std::string> ExecPasswordDialog(int mode);
