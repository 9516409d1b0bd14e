#pragma once
// TfrmTaxPassword: the password of a PFX file or the PIN of a token (and
// the passphrase of a key the certificate store keeps), at most 32
// characters, hidden. OK takes the text typed; Cancel or closing takes none.
#include "helpers/SecretText.h"
#include "platform/CertStore.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmTaxPassword : public QDialog {
    Q_OBJECT

public:
    explicit TfrmTaxPassword(TPassphraseKind kind, QWidget* parent = nullptr);

    std::optional<TSecretText> Execute();

    void btnOKClick();
    void btnCancelClick();

    QLabel* lblPassword;
    QLineEdit* edtPassword;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void BuildForm(TPassphraseKind kind);
    std::optional<TSecretText> answer_;
};

// The caption for the kind of question.
QString TaxPasswordCaption(TPassphraseKind kind);
