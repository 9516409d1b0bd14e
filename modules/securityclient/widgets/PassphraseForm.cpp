/*
 * Builds a modal passphrase dialog in one of two layouts and hands back what was typed. The
 * request's kind sets newPassphrase_ once, before BuildForm runs, and that flag decides the sizes,
 * the visible fields and whether OK compares two entries. Execute clears answer_, blocks in
 * exec(), and the button handlers fill or empty answer_ before closing the dialog.
 */
#include "modules/securityclient/widgets/PassphraseForm.h"

#include "recordmodel/widgets/Placement.h"
#include "recordmodel/fonts/ProgramFont.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLineEdit* PasswordEdit(QWidget* parent, const char* name, const QRect& geometry, int tab) {
    // setEchoMode adjusts the input-method attribute and hints itself, so the calls that set them
    // explicitly come after it. The limit of 64 counts QString characters, not bytes of the UTF-8
    // answer.
    auto* edit = Place<QLineEdit>(parent, name, geometry, {.tab = tab});
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(64);
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    return edit;
}

void Wipe(QLineEdit* edit) {
    QString text = edit->text();
    text.fill(QChar(' '));
    edit->clear();
}

} // namespace

QString PassphraseCaption(TPassphraseKind kind) {
    switch (kind) {
    case TPassphraseKind::NewKey:
        return QStringLiteral("請設定金鑰保護密碼");
    case TPassphraseKind::TokenPin:
        return QStringLiteral("請輸入 IC 卡(USB憑證載具)密碼");
    case TPassphraseKind::PfxPassword:
        return QStringLiteral("請輸入憑證檔密碼");
    case TPassphraseKind::OpenKey:
        // OpenKey shares the final return with any value outside the enumeration. With no default
        // label, a compiler can warn when a new kind is not handled.
        break;
    }
    return QStringLiteral("請輸入金鑰保護密碼");
}

TfrmPassphrase::TfrmPassphrase(const TPassphraseRequest& request, QWidget* parent)
    : QDialog(parent), newPassphrase_(request.kind == TPassphraseKind::NewKey) {
    BuildForm(request);
}

void TfrmPassphrase::BuildForm(const TPassphraseRequest& request) {
    PlaceForm(*this, {"frmPassphrase", PassphraseCaption(request.kind), QSize(360, newPassphrase_ ? 168 : 132),
                      ProgramFontPixels("新細明體", 13)});
    lblKey = Place<QLabel>(this, "lblKey", QRect(12, 10, 336, 36), {.caption = QString::fromStdString(request.keyName)});
    lblKey->setWordWrap(true);
    lblPassphrase = Place<QLabel>(this, "lblPassphrase", QRect(12, 56, 80, 22), {.caption = QStringLiteral("密碼 :")});
    edtPassphrase = PasswordEdit(this, "edtPassphrase", QRect(96, 54, 252, 24), 0);
    lblConfirm = Place<QLabel>(this, "lblConfirm", QRect(12, 88, 80, 22), {.caption = QStringLiteral("確認密碼 :")});
    edtConfirm = PasswordEdit(this, "edtConfirm", QRect(96, 86, 252, 24), 1);
    lblMismatch = Place<QLabel>(this, "lblMismatch", QRect(12, newPassphrase_ ? 128 : 96, 160, 22),
                                {.caption = QStringLiteral("兩次輸入的密碼不同")});
    // Without the confirmation row the buttons move up from 126 to 92, into the space of the
    // hidden row at 86 to 110, and the form shrinks from 168 to 132.
    const int buttonsTop = newPassphrase_ ? 126 : 92;
    btnOK = Place<QPushButton>(this, "btnOK", QRect(188, buttonsTop, 76, 28), {.caption = QStringLiteral("確定"), .tab = 2});
    btnCancel = Place<QPushButton>(this, "btnCancel", QRect(272, buttonsTop, 76, 28),
                                   {.caption = QStringLiteral("取消"), .tab = 3});
    btnOK->setDefault(true);
    lblConfirm->setVisible(newPassphrase_);
    edtConfirm->setVisible(newPassphrase_);
    lblMismatch->setVisible(false);
    lblMismatch->setStyleSheet(QStringLiteral("color: #c00000"));

    connect(btnOK, &QPushButton::clicked, this, &TfrmPassphrase::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmPassphrase::btnCancelClick);
}

std::optional<TSecretText> TfrmPassphrase::Execute() {
    // Closing the window runs neither button handler, so this reset is what makes that case return
    // nullopt. It also drops the moved-from value that an earlier Execute left behind.
    answer_.reset();
    exec();
    Wipe(edtPassphrase);
    Wipe(edtConfirm);
    return std::move(answer_);
}

void TfrmPassphrase::btnOKClick() {
    if (newPassphrase_ && edtPassphrase->text() != edtConfirm->text()) {
        lblMismatch->setVisible(true);
        edtConfirm->clear();
        edtConfirm->setFocus();
        return;
    }
    // answer_ has to be built before WipeSecret overwrites these bytes. Empty text is still an
    // answer, distinct from nullopt.
    QByteArray utf8 = edtPassphrase->text().toUtf8();
    answer_.emplace(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    WipeSecret(utf8.data(), static_cast<size_t>(utf8.size()));
    accept();
}

void TfrmPassphrase::btnCancelClick() {
    answer_.reset();
    reject();
}
