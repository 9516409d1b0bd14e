/*
 * Asks for a password and, on request, for a code shown as four small pictures. The constructor
 * builds the controls and prepares them, then Execute runs the dialog and hands out the answer
 * that the confirm or cancel handler left in answer_. The picture code is compared here, yet a
 * mismatch does not keep the dialog open: it travels in the answer for the caller to judge.
 */
#include "identity/widgets/InputNHIPassword.h"

#include "identity/widgets/CardDialogs.h"
#include "identity/widgets/ZVRStartUp.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/Placement.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

QLabel* PicturePanel(QWidget* parent, const char* name, int x) {
    QLabel* panel = Place<QLabel>(parent, name, QRect(x, 100, 40, 44));
    panel->setAlignment(Qt::AlignCenter);
    panel->setAutoFillBackground(true);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    return panel;
}

} // namespace

TfmInputPassword::TfmInputPassword(bool needsPictureCode, QWidget* parent)
    : QDialog(parent), needsPictureCode_(needsPictureCode), random_(QRandomGenerator::securelySeeded()) {
    // Build has to come first: FormShow hides, paints and focuses controls that Build creates.
    Build();
    FormShow();
}

void TfmInputPassword::Build() {
    setObjectName(QStringLiteral("fmInputPassword"));
    setWindowTitle(QStringLiteral("請輸入健保卡註冊密碼"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(372, 205);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setFont(ProgramFontPixels("新細明體", 13));

    pnl2 = Place<QLabel>(this, "pnl2", QRect(12, 14, 170, 24), {.caption = QStringLiteral("請輸入健保卡註冊密碼：")});
    edPassword = Place<QLineEdit>(this, "edPassword", QRect(184, 14, 176, 24), {.tab = 0});
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setMaxLength(12);
    edPassword->setAttribute(Qt::WA_InputMethodEnabled, false);
    chk1 = Place<QCheckBox>(this, "chk1", QRect(184, 42, 120, 20), {.caption = QStringLiteral("顯示明碼"), .tab = 1});
    pnl1 = Place<QLabel>(this, "pnl1", QRect(12, 72, 348, 22), {.caption = QStringLiteral("請輸入下圖中之驗證碼")});
    pnlVd1 = PicturePanel(this, "pnlVd1", 12);
    pnlVd2 = PicturePanel(this, "pnlVd2", 54);
    pnlVd3 = PicturePanel(this, "pnlVd3", 96);
    pnlVd4 = PicturePanel(this, "pnlVd4", 138);
    edtVcode = Place<QLineEdit>(this, "edtVcode", QRect(190, 110, 70, 24), {.tab = 2});
    edtVcode->setMaxLength(4);
    // Lower-case letters must pass the validator, because the handler below turns them into
    // capitals after they are typed.
    edtVcode->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Za-z]*")), edtVcode));
    // textEdited is emitted for the user's edits but not for setText, so the setText in here does
    // not call the handler again. setText also moves the caret to the end, hence the saved
    // position; otherwise a correction in the middle would jump.
    connect(edtVcode, &QLineEdit::textEdited, edtVcode, [this](const QString& text) {
        const int caret = edtVcode->cursorPosition();
        edtVcode->setText(text.toUpper());
        edtVcode->setCursorPosition(caret);
    });
    btnRegenCode = Place<TGradBtn>(this, "btnRegenCode", QRect(268, 108, 92, 28), {.caption = QStringLiteral("重新產生"), .tab = 3});
    btConfirm = Place<QPushButton>(this, "btConfirm", QRect(108, 164, 72, 28), {.caption = QStringLiteral("確定"), .tab = 4});
    btCancel = Place<QPushButton>(this, "btCancel", QRect(192, 164, 72, 28), {.caption = QStringLiteral("取消"), .tab = 5});

    connect(btConfirm, &QPushButton::clicked, this, &TfmInputPassword::btConfirmClick);
    connect(edPassword, &QLineEdit::returnPressed, this, &TfmInputPassword::btConfirmClick);
    connect(btCancel, &QPushButton::clicked, this, &TfmInputPassword::btCancelClick);
    connect(btnRegenCode, &TGradBtn::clicked, this, &TfmInputPassword::GradBtn1Click);
    connect(chk1, &QCheckBox::toggled, this, &TfmInputPassword::chk1Click);
}

void TfmInputPassword::FormShow() {
    // The code's label, pictures, edit and button are shown or hidden as one group; the window
    // keeps its size either way.
    for (QWidget* control : std::initializer_list<QWidget*>{pnl1, pnlVd1, pnlVd2, pnlVd3, pnlVd4, edtVcode, btnRegenCode})
        control->setVisible(needsPictureCode_);
    if (needsPictureCode_)
        GradBtn1Click();
    edPassword->setFocus();
}

// exec blocks until the dialog closes. Closing by Esc bypasses btCancelClick and leaves answer_ as
// constructed. The answer is moved out of the member, so Execute is good for one call per dialog.
CardPromptAnswer TfmInputPassword::Execute() {
    exec();
    return std::move(answer_);
}

void TfmInputPassword::btConfirmClick() {
    answer_.confirmed = true;
    answer_.secret = TakeTypedSecret(*edPassword);
    // 0 stands both for a matching code and for no code asked. Empty is tested before the
    // comparison, so that it gets its own result instead of counting as wrong.
    answer_.pictureCodeResult = 0;
    if (needsPictureCode_) {
        // The text is raised to capitals once more because a setText from the program does not
        // pass through the textEdited handler.
        const QString typedCode = edtVcode->text().toUpper();
        if (typedCode.isEmpty())
            answer_.pictureCodeResult = PictureCodeEmpty;
        else if (typedCode != pictureCode_)
            answer_.pictureCodeResult = PictureCodeWrong;
    }
    accept();
}

void TfmInputPassword::btCancelClick() {
    // Resetting the whole answer also takes back anything set before, so a cancelled dialog
    // carries neither a confirmation nor a secret.
    answer_ = {};
    edPassword->clear();
    reject();
}

void TfmInputPassword::GradBtn1Click() {
    // The painted code replaces the one btConfirmClick compares with, so a code typed from the
    // earlier pictures no longer counts.
    pictureCode_ = PaintPictureCode({pnlVd1, pnlVd2, pnlVd3, pnlVd4}, random_);
}

void TfmInputPassword::chk1Click() {
    edPassword->setEchoMode(chk1->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}
