/*
 * Builds the password form and carries the typed text out as a TSecretText. Execute runs the
 * dialog modally, the button handlers set answer_ before they close it, and Execute then hands
 * answer_ over.
 */
#include "modules/rusktax/widgets/TaxPasswordForm.h"

#include "recordmodel/widgets/Placement.h"
#include "recordmodel/fonts/ProgramFont.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QString TaxPasswordCaption(TPassphraseKind kind) {
    switch (kind) {
    case TPassphraseKind::TokenPin:
        return QStringLiteral("請輸入 IC 卡(USB憑證載具)密碼");
    case TPassphraseKind::PfxPassword:
        return QStringLiteral("請輸入憑證檔密碼");
    case TPassphraseKind::NewKey:
        return QStringLiteral("請設定金鑰保護密碼");
    case TPassphraseKind::OpenKey:
        break;
    }
    return QStringLiteral("請輸入金鑰保護密碼");
}

TfrmTaxPassword::TfrmTaxPassword(TPassphraseKind kind, QWidget* parent) : QDialog(parent) { BuildForm(kind); }

void TfrmTaxPassword::BuildForm(TPassphraseKind kind) {
    PlaceForm(*this, {"frmTaxPassword", TaxPasswordCaption(kind), QSize(374, 102), ProgramFontPixels("新細明體", 15)});
    lblPassword = Place<QLabel>(this, "lblPassword", QRect(14, 14, 120, 22), {.caption = QStringLiteral("密碼 :")});
    edtPassword = Place<QLineEdit>(this, "edtPassword", QRect(14, 40, 216, 28), {.tab = 0});
    edtPassword->setEchoMode(QLineEdit::Password);
    // Counts UTF-16 units, not bytes: 密 uses one of the 32 but three bytes in UTF-8.
    edtPassword->setMaxLength(32);
    edtPassword->setAttribute(Qt::WA_InputMethodEnabled, false);
    edtPassword->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    btnOK = Place<QPushButton>(this, "btnOK", QRect(260, 12, 100, 28), {.caption = QStringLiteral("確定"), .tab = 1});
    btnCancel = Place<QPushButton>(this, "btnCancel", QRect(260, 48, 100, 28),
                                   {.caption = QStringLiteral("取消"), .tab = 2});
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TfrmTaxPassword::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmTaxPassword::btnCancelClick);
}

std::optional<TSecretText> TfrmTaxPassword::Execute() {
    // Closing the window or pressing Esc bypasses btnCancelClick, so an answer left from an
    // earlier run would otherwise be returned.
    answer_.reset();
    exec();
    edtPassword->clear();
    return std::move(answer_);
}

// OK on an empty field gives an empty secret, which differs from the missing value Cancel gives.
void TfrmTaxPassword::btnOKClick() {
    QByteArray utf8 = edtPassword->text().toUtf8();
    // The view points into utf8, so the secret must be built before the buffer is wiped.
    answer_.emplace(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    WipeSecret(utf8.data(), static_cast<size_t>(utf8.size()));
    accept();
}

void TfrmTaxPassword::btnCancelClick() {
    answer_.reset();
    reject();
}
