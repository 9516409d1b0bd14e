/*
 * Shows a modal dialog that displays the payment method, depositor, bank and account, then has the
 * user retype the depositor's ID number and the account number. The constructor keeps the two
 * expected values and builds the controls; the OK button and the Enter key both lead to the same
 * comparison. Only when both entries match does the dialog close as accepted, which the free
 * function at the end turns into true.
 */
#include "identity/widgets/ZVRVerifyBankAcct.h"

#include "helpers/CusDialog.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/Placement.h"
#include "recordmodel/fonts/ProgramFont.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

// fromStdString reads the bytes as UTF-8, so names passed in must be UTF-8 to show correctly
// beside the Chinese text.
QString Q(const std::string& text) { return QString::fromStdString(text); }

} // namespace

TfrmVerifyBankAcct::TfrmVerifyBankAcct(const std::string& payKindName, const std::string& bankName,
                                       const std::string& account, const std::string& depositorName,
                                       const std::string& depositorIDN, QWidget* parent)
    : QDialog(parent), account_(account), depositorIDN_(depositorIDN) {
    PlaceForm(*this, {"frmVerifyBankAcct",
                      "確認金融機構帳號",
                      {520, 300},
                      ProgramFontPixels(QStringLiteral("新細明體"), 15)});
    labHint1 = Place<QLabel>(this, "labHint1", {20, 14, 480, 24},
                             {.caption = Q("您將使用" + payKindName + "方式申報, 帳號資料如下:")});
    labHint2 =
        Place<QLabel>(this, "labHint2", {20, 42, 480, 72},
                      {.caption = Q("    存款人姓名: " + depositorName + "\n    金融機構:   " + bankName +
                                    "\n    帳號:       " + account)});
    labHint3 =
        Place<QLabel>(this, "labHint3", {20, 122, 480, 24}, {.caption = "請您再次輸入金融機構帳號以供核對."});
    labName = Place<QLabel>(this, "labName", {20, 158, 230, 26}, {.caption = "存款人身分證統一編（證）號"});
    cedtName = Place<QLineEdit>(this, "cedtName", {256, 158, 160, 26}, {.tab = 0});
    cedtName->setMaxLength(10);
    // Lower-case letters cannot be typed, and the later comparison is exact, so the expected ID
    // must be held in capitals.
    cedtName->setValidator(new QRegularExpressionValidator(QRegularExpression("[A-Z0-9]*"), cedtName));
    labAcct = Place<QLabel>(this, "labAcct", {20, 194, 230, 26}, {.caption = "金融機構帳號"});
    cedtAcct = Place<QLineEdit>(this, "cedtAcct", {256, 194, 200, 26}, {.tab = 1});
    // The limit is the byte count of the expected account, which equals its digit count: "0012345"
    // allows 7 characters.
    cedtAcct->setMaxLength(static_cast<int>(account.size()));
    cedtAcct->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), cedtAcct));
    btnOK = Place<TGradBtn>(this, "btnOK", {140, 240, 110, 34}, {.caption = "確定", .tab = 2});
    btnCancel = Place<TGradBtn>(this, "btnCancel", {270, 240, 110, 34}, {.caption = "取消", .tab = 3});
    connect(btnOK, &TGradBtn::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &TGradBtn::clicked, this, &QDialog::reject);
}

void TfrmVerifyBankAcct::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    cedtName->setFocus();
}

void TfrmVerifyBankAcct::btnOKClick() {
    // Compared as text, so leading zeros count: "012" does not match "12". The ID is checked
    // first; if both entries are wrong, only its error appears. A mismatch leaves the dialog open
    // with the focus on the wrong field.
    if (cedtName->text().toStdString() != depositorIDN_) {
        ShowMsgError("Error_CalcAll_NumError");
        cedtName->setFocus();
    } else if (cedtAcct->text().toStdString() != account_) {
        ShowMsgError("Error_CalcAll_AcctError");
        cedtAcct->setFocus();
    } else {
        accept();
    }
}

void TfrmVerifyBankAcct::keyPressEvent(QKeyEvent* event) {
    // Key_Enter is the numeric keypad's key. Returning here keeps QDialog from also acting on it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnOKClick();
        return;
    }
    QDialog::keyPressEvent(event); // Escape closes with Cancel
}

bool ShowVerifyBankAcct(const std::string& payKindName, const std::string& bankName,
                        const std::string& account, const std::string& depositorName,
                        const std::string& depositorIDN, QWidget* parent) {
    TfrmVerifyBankAcct dialog(payKindName, bankName, account, depositorName, depositorIDN, parent);
    // Cancel and Escape both end in a rejected result, hence false.
    return dialog.exec() == QDialog::Accepted;
}
