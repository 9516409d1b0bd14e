/*
 * Asks for a password or ID number in a frameless modal window laid out by the mode. ApplyMode
 * takes the texts, visible controls and allowed characters from PasswordDialogLayout, and
 * GradBtn1Click passes the entries to CheckPasswordEntries before it keeps them. A refusal empties
 * both fields and leaves the dialog open; acceptance stores the text in result_, which
 * ExecPasswordDialog reads after the window closes. The event filter on the two edits handles
 * Enter and works out the Caps Lock state from typed letters.
 */
#include "printing/widgets/ZVRchkIDN.h"

#include "helpers/ApplicationTitle.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/PendingEventsHold.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/Placement.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int FormWidth = 460, FormHeight = 320;
constexpr int MaxPasswordBytes = 12;

QFont FormFont(int size = 12, bool bold = false) {
    QFont font = ProgramFont(QStringLiteral("細明體"), size);
    font.setBold(bold);
    return font;
}

bool IsEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

TfrmZVRchkIDN::TfrmZVRchkIDN(int mode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), mode_(mode) {
    setObjectName(QStringLiteral("frmZVRchkIDN"));
    // Without a title bar the caption still names the window in the task bar and the window switcher.
    setWindowTitle(QString::fromStdString(ApplicationTitle));
    setModal(true);
    BuildForm();
}

void TfrmZVRchkIDN::BuildForm() {
    setFixedSize(FormWidth, FormHeight);
    setFont(FormFont());
    cbmpPW = Place<QFrame>(this, "cbmpPW", {0, 0, FormWidth, FormHeight});
    cbmpPW->setFrameShape(QFrame::Box);
    cbmpPW->setLineWidth(2);
    cbmpPW->setAutoFillBackground(true);
    QPalette palette = cbmpPW->palette();
    palette.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xE8));
    cbmpPW->setPalette(palette);

    Label2 = Place<QLabel>(cbmpPW, "Label2", {20, 16, 300, 24}, {.font = FormFont(12, true)});
    ckbShowPassword = Place<QCheckBox>(cbmpPW, "ckbShowPassword", {330, 16, 120, 24},
                                       {.caption = QStringLiteral("顯示明碼"), .tab = 3});
    Label5 = Place<QLabel>(cbmpPW, "Label5", {20, 44, 420, 44}, {.font = FormFont(11, true)});
    Label5->setWordWrap(true);
    Label5->setStyleSheet(QStringLiteral("color: red"));
    Label4 = Place<QLabel>(cbmpPW, "Label4", {20, 98, 130, 24}, {.caption = QStringLiteral("保護密碼：")});
    edPassword = Place<TJDBEdit>(cbmpPW, "edPassword", {150, 96, 180, 26}, {.tab = 0});
    labCaps = Place<QLabel>(cbmpPW, "labCaps", {150, 124, 300, 20},
                            {.font = FormFont(10), .caption = QStringLiteral("（你已按下大寫鎖定鍵）")});
    labCaps->setStyleSheet(QStringLiteral("color: red"));
    Label1 =
        Place<QLabel>(cbmpPW, "Label1", {20, 148, 130, 24}, {.caption = QStringLiteral("確認保護密碼：")});
    edPasswordConf = Place<TJDBEdit>(cbmpPW, "edPasswordConf", {150, 146, 180, 26}, {.tab = 1});
    Label6 = Place<QLabel>(cbmpPW, "Label6", {20, 184, 100, 20}, {.caption = QStringLiteral("注意事項：")});
    Label3 = Place<QLabel>(cbmpPW, "Label3", {20, 206, 420, 50},
                           {.font = FormFont(10),
                            .caption = QStringLiteral("保護密碼為８～１２位之英數字，英文字母區分大小寫　　"
                                                      "（請輸入８位以上英數字混合之密碼）")});
    Label3->setWordWrap(true);
    GradBtn1 = Place<TGradBtn>(cbmpPW, "GradBtn1", {110, 270, 100, 34},
                               {.caption = QStringLiteral("確定"), .tab = 2});
    GradBtn2 = Place<TGradBtn>(cbmpPW, "GradBtn2", {250, 270, 100, 34},
                               {.caption = QStringLiteral("取消"), .tab = 4});

    for (TJDBEdit* edit : {edPassword, edPasswordConf}) {
        edit->SetMaxLength(MaxPasswordBytes);
        // Masked with "*" as the system shows it.
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
        // The filter sees a key before the edit does, which lets it take Enter for itself and read
        // letters for the Caps Lock note.
        edit->installEventFilter(this);
    }
    connect(GradBtn1, &QAbstractButton::clicked, this, &TfrmZVRchkIDN::GradBtn1Click);
    connect(GradBtn2, &QAbstractButton::clicked, this, &TfrmZVRchkIDN::GradBtn2Click);
    connect(ckbShowPassword, &QCheckBox::clicked, this, &TfrmZVRchkIDN::ckbShowPasswordClick);
    ApplyMode();
}

// Runs at the end of BuildForm because it needs the controls to exist. In a mode without
// confirmation edPasswordConf is hidden and stays empty.
void TfrmZVRchkIDN::ApplyMode() {
    const TPasswordDialogLayout layout = PasswordDialogLayout(mode_);
    Label2->setText(QString::fromStdString(layout.prompt));
    Label5->setText(QString::fromStdString(layout.hint));
    Label1->setVisible(layout.confirmation);
    edPasswordConf->setVisible(layout.confirmation);
    GradBtn2->setVisible(layout.cancel);
    // With no cancel button OK moves to the middle: (460 - 100) / 2 puts its left edge at 180.
    if (!layout.cancel)
        GradBtn1->move((FormWidth - GradBtn1->width()) / 2, GradBtn1->y());
    for (QWidget* note : std::initializer_list<QWidget*>{Label4, Label6, Label3})
        note->setVisible(layout.notes);
    edPassword->SetValidTextType(layout.classes);
    edPasswordConf->SetValidTextType(layout.classes);
}

void TfrmZVRchkIDN::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TPendingEventsHold showing; // the modal set-up runs no event loop
    FormShow();
}

void TfrmZVRchkIDN::FormShow() {
    // Subtracting the dialog's own centre turns the screen's centre into a top left corner. An
    // available area of 1920 x 1080 at the origin gives (959 - 229, 539 - 159), that is (730,
    // 380).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QApplication::beep();
    labCaps->setVisible(capsLock_);
    // The announcement waits until the dialog has finished showing.
    if (AccessibleMode == "yes")
        QTimer::singleShot(0, this, [this] { ShowMsgInfo(Label2->text().toStdString()); });
    // The typed text shows only when the user asks each time.
    ckbShowPassword->setChecked(false);
    // setChecked does not emit clicked, so the handler is called by hand to put the mask back on
    // both edits.
    ckbShowPasswordClick();
    edPassword->setFocus();
}

// The edits hold CP950 text, while the entries and the result are UTF-8.
std::string TfrmZVRchkIDN::Typed(TJDBEdit* edit) const { return Cp950ToUtf8(edit->Text()); }

// Both entries have to be typed again from the first field; the dialog stays open.
void TfrmZVRchkIDN::Refuse(const std::string& message) {
    ShowMsgInfo(message);
    edPassword->SetText({});
    edPasswordConf->SetText({});
    edPassword->setFocus();
}

void TfrmZVRchkIDN::GradBtn1Click() {
    const TPasswordEntries entries{Typed(edPassword), Typed(edPasswordConf)};
    // Modes without rules refuse nothing, so an empty entry comes back as an empty string, which
    // differs from the nullopt of a cancelled dialog.
    if (std::optional<std::string> refusal = CheckPasswordEntries(mode_, entries)) {
        Refuse(*refusal);
        return;
    }
    if (std::string hint = AcceptedPasswordHint(mode_); !hint.empty())
        ShowMsgInfo(hint);
    result_ = entries.password;
    accept();
}

void TfrmZVRchkIDN::GradBtn2Click() {
    edPassword->SetText({});
    // Esc reaches reject() without this handler and gives the same nullopt, because result_ is
    // filled only on acceptance.
    result_.reset();
    reject();
}

void TfrmZVRchkIDN::ckbShowPasswordClick() {
    // A null character stands for no mask, so the typed text shows.
    const QChar mask = ckbShowPassword->isChecked() ? QChar() : QChar(u'*');
    edPassword->SetPasswordChar(mask);
    edPasswordConf->SetPasswordChar(mask);
}

void TfrmZVRchkIDN::edPasswordConfEnter() {
    if (AccessibleMode == "yes")
        ShowMsgInfo(Label1->text().toStdString());
}

bool TfrmZVRchkIDN::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == edPasswordConf)
        edPasswordConfEnter();
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsEnter(key)) {
        // Enter in the first field moves to the confirmation when the mode shows one; otherwise it
        // acts as OK.
        if (watched == edPassword && edPasswordConf->isVisible())
            edPasswordConf->setFocus();
        else
            GradBtn1Click();
        // Consumed, so the same Enter does not go on to the edit and from there up to the dialog.
        return true;
    }
    // Qt cannot ask the keyboard for Caps Lock; the letters tell it.
    const QString text = key->text();
    // Keys that give no single character, such as the arrows, are skipped. A digit gives nullopt
    // and leaves the last known state.
    if (text.size() == 1) {
        if (std::optional<bool> caps =
                CapsLockFromTypedLetter(text.at(0).unicode(), key->modifiers().testFlag(Qt::ShiftModifier))) {
            capsLock_ = *caps;
            labCaps->setVisible(capsLock_);
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<std::string> ExecPasswordDialog(int mode) {
    TfrmZVRchkIDN dialog(mode, QApplication::activeWindow());
    dialog.exec();
    // The result, not the return code of exec(), tells acceptance from cancelling. It is copied
    // out before the dialog on the stack is destroyed.
    std::optional<std::string> result = dialog.Result();
    QApplication::beep();
    return result;
}
