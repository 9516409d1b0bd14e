/*
 * Asks for a PIN in a small modal window, in one of two languages. The constructor builds the
 * controls and applies the language; Execute then blocks until a button, Enter or Esc closes the
 * window. The confirm handler moves the typed text into answer_ and the cancel handler resets it,
 * and Execute passes that member on.
 */
#include "identity/widgets/InputPIN.h"

#include "identity/widgets/CardDialogs.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/Placement.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfmInputPIN::TfmInputPIN(int mode, QWidget* parent) : QDialog(parent), mode_(mode) {
    // Build sets the Chinese captions and FormShow replaces them for English, so the order
    // matters.
    Build();
    FormShow();
}

void TfmInputPIN::Build() {
    setObjectName(QStringLiteral("fmInputPIN"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(252, 89);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setFont(ProgramFontPixels("新細明體", 13));

    lbPIN = Place<QLabel>(this, "lbPIN", QRect(8, 12, 110, 20), {.caption = QStringLiteral("請輸入 PIN 碼：")});
    edPIN = Place<QLineEdit>(this, "edPIN", QRect(118, 10, 126, 22), {.tab = 0});
    edPIN->setEchoMode(QLineEdit::Password);
    edPIN->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The hints ask an input method not to store or predict what is typed, which matters most
    // while chk1 shows the PIN in clear.
    edPIN->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    btConfirm = Place<QPushButton>(this, "btConfirm", QRect(92, 56, 72, 25), {.caption = QStringLiteral("確定"), .tab = 1});
    btCancel = Place<QPushButton>(this, "btCancel", QRect(172, 56, 72, 25), {.caption = QStringLiteral("取消"), .tab = 2});
    chk1 = Place<QCheckBox>(this, "chk1", QRect(8, 58, 80, 20), {.caption = QStringLiteral("顯示明碼"), .tab = 3});

    connect(btConfirm, &QPushButton::clicked, this, &TfmInputPIN::btConfirmClick);
    connect(edPIN, &QLineEdit::returnPressed, this, &TfmInputPIN::btConfirmClick);
    connect(btCancel, &QPushButton::clicked, this, &TfmInputPIN::btCancelClick);
    connect(chk1, &QCheckBox::toggled, this, &TfmInputPIN::chk1Click);
}

void TfmInputPIN::FormShow() {
    // Any mode other than 1 keeps the Chinese captions; the check box has the same caption in
    // both.
    if (mode_ == 1) {
        lbPIN->setText(QStringLiteral("Enter PIN："));
        btConfirm->setText(QStringLiteral("Confirm"));
        btCancel->setText(QStringLiteral("Cancel"));
    }
    edPIN->setFocus();
}

CardPromptAnswer TfmInputPIN::Execute() {
    exec();
    // The answer is moved out of the member, so a dialog object is good for one Execute. After Esc
    // it is still the default one.
    return std::move(answer_);
}

void TfmInputPIN::btConfirmClick() {
    answer_.confirmed = true;
    // TakeTypedSecret also empties the edit, so the PIN is gone from the control before the window
    // closes.
    answer_.secret = TakeTypedSecret(*edPIN);
    accept();
}

void TfmInputPIN::btCancelClick() {
    answer_ = {};
    edPIN->clear();
    reject();
}

// Switching the echo mode changes how the text is drawn; the typed PIN stays as it is.
void TfmInputPIN::chk1Click() { edPIN->setEchoMode(chk1->isChecked() ? QLineEdit::Normal : QLineEdit::Password); }
