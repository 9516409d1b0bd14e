#pragma once
// TfrmAskPin: the PIN (a PFX file's password or a key's passphrase), typed
// hidden and taken whole. OK takes the text typed (an empty one too);
// Cancel or closing takes none.
#include "helpers/SecretText.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

class TfrmAskPin : public QDialog {
    Q_OBJECT

public:
    explicit TfrmAskPin(QWidget* parent = nullptr);

    std::optional<TSecretText> Execute();

    void btnOKClick();
    void btnCancelClick();

    QLineEdit* edtPin;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void BuildForm();
    std::optional<TSecretText> answer_;
};
