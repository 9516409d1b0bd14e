/*
 * Shows a modal dialog with one masked editor and returns what was typed, or nullopt when it was
 * not confirmed. Execute clears answer_, runs the dialog and moves answer_ out; the OK handler
 * fills it in between.
 */
#include "modules/ovexcom/widgets/AskPinForm.h"

#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/Placement.h"

#include <QLineEdit>
#include <QPushButton>

TfrmAskPin::TfrmAskPin(QWidget* parent) : QDialog(parent) { BuildForm(); }

// The dialog's units in pixels of its font: 7 a horizontal unit per 4, 2 a vertical one.
void TfrmAskPin::BuildForm() {
    PlaceForm(*this, {"frmAskPin", QStringLiteral("請輸入PIN碼"), QSize(300, 150),
                      ProgramFont(QStringLiteral("Microsoft Sans Serif"), 10)});
    edtPin = Place<QLineEdit>(this, "edtPin", QRect(60, 36, 173, 28), {.tab = 0});
    edtPin->setEchoMode(QLineEdit::Password);
    edtPin->setAttribute(Qt::WA_InputMethodEnabled, false);
    edtPin->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    edtPin->setAccessibleName(windowTitle()); // the dialog's one editor, under no caption
    // In dialog units this is 28, 47, 50, 14: 28 * 7 / 4 = 49, 47 * 2 = 94, 50 * 7 / 4 = 87.5,
    // rounded to 88.
    btnOK = Place<QPushButton>(this, "btnOK", QRect(49, 94, 88, 28), {.caption = QStringLiteral("確定"), .tab = 1});
    btnCancel = Place<QPushButton>(this, "btnCancel", QRect(173, 90, 88, 28),
                                   {.caption = QStringLiteral("取消"), .tab = 2});
    btnOK->setDefault(true);
    edtPin->setFocus();
    connect(btnOK, &QPushButton::clicked, this, &TfrmAskPin::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmAskPin::btnCancelClick);
}

std::optional<TSecretText> TfrmAskPin::Execute() {
    // Escape closes the dialog without btnCancelClick, so an answer of an earlier run has to go
    // here.
    answer_.reset();
    edtPin->setFocus();
    exec();
    edtPin->clear();
    return std::move(answer_);
}

void TfrmAskPin::btnOKClick() {
    // An empty editor still gives an answer, an empty text and not nullopt.
    QByteArray utf8 = edtPin->text().toUtf8();
    answer_.emplace(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    // Wiped only after answer_ has been built from these bytes.
    WipeSecret(utf8.data(), static_cast<size_t>(utf8.size()));
    accept();
}

void TfrmAskPin::btnCancelClick() {
    answer_.reset();
    reject();
}
