#pragma once
// TfrmPassphrase: the passphrase of a store key, a new passphrase (typed
// twice) for a key to be stored, a token's PIN or a PFX file's password.
// OK takes the text typed, Cancel or closing the window takes none.
#include "helpers/SecretText.h"
#include "platform/CertStore.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmPassphrase : public QDialog {
    Q_OBJECT

public:
    explicit TfrmPassphrase(const TPassphraseRequest& request, QWidget* parent = nullptr);

    std::optional<TSecretText> Execute();

    void btnOKClick();
    void btnCancelClick();

    QLabel* lblKey;
    QLabel* lblPassphrase;
    QLineEdit* edtPassphrase;
    QLabel* lblConfirm;
    QLineEdit* edtConfirm;
    QLabel* lblMismatch;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void BuildForm(const TPassphraseRequest& request);
    bool newPassphrase_;
    std::optional<TSecretText> answer_;
};

// The caption for the kind of question.
QString PassphraseCaption(TPassphraseKind kind);
