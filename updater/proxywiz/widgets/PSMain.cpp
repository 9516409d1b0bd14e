/*
 * Builds the proxy dialog in code and moves values between its editors and TProxyFields. Ask fills
 * the editors, ShowProxyDialog works out the opening choice from them and runs the dialog modally,
 * and Ask then reads the editors back. The radio buttons switch between the two layouts through
 * SetProxyFieldsVisible, and an event filter on the child controls turns keys into button clicks
 * or drops them. Closing runs through done, which empties the editors on the dial-up choice before
 * the modal call returns, so Ask reads values that are already cleaned up.
 */
#include "updater/proxywiz/widgets/PSMain.h"

#include "helpers/UserInterface.h"
#include "recordmodel/widgets/ColorCtrl.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/Placement.h"
#include "recordmodel/fonts/ProgramFont.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>

namespace {

// The window's colour 10485760 ($A00000, blue in BGR).
const QColor kBackground(0x00, 0x00, 0xA0);

void WhiteText(QWidget* control) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    control->setPalette(palette);
}

QLabel* WhiteLabel(QWidget* parent, const char* name, const QRect& geometry, const QString& caption) {
    QLabel* label = Place<QLabel>(parent, name, geometry, {.caption = caption});
    WhiteText(label);
    return label;
}

} // namespace

TfrmPSMain::TfrmPSMain(QWidget* parent) : QDialog(parent) { Build(); }

void TfrmPSMain::Build() {
    PlaceForm(*this, {.name = "frmPSMain", .caption = QStringLiteral("網際網路稅務系統 代理伺服器設定"),
                      .size = {452, 202}, .font = ProgramFontPixels(QStringLiteral("新細明體"), 15)});
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kBackground);
    setPalette(palette);

    // Created before its siblings, because Qt stacks later children above earlier ones; created
    // last, it would cover the controls.
    ColorBackground1 = Place<TColorBackground>(this, "ColorBackground1", {0, 0, 452, 229});
    ColorBackground1->SetBeginColor(kBackground);
    ColorBackground1->SetEndColor(Qt::black);
    QFont bold = font();
    bold.setBold(true);
    labTitle = WhiteLabel(this, "labTitle", {0, 8, 452, 25}, QStringLiteral("HTTP Proxy 代理伺服器設定"));
    labTitle->setFont(bold);
    labTitle->setAlignment(Qt::AlignCenter);
    rbtnDialup = Place<QRadioButton>(this, "rbtnDialup", {14, 38, 434, 22},
                                     {.caption = QStringLiteral("我是使用Modem撥號網路上網使用者"), .tab = 0});
    rbtnEtherNet = Place<QRadioButton>(this, "rbtnEtherNet", {14, 60, 434, 22},
                                       {.caption = QStringLiteral("我是使用區域網路上網使用者，並且該網路已被防火牆所保護"), .tab = 1});
    WhiteText(rbtnDialup);
    WhiteText(rbtnEtherNet);
    rbtnDialup->setChecked(true);
    bevHint = Place<QFrame>(this, "bevHint", {16, 88, 420, 74});
    bevHint->setFrameShape(QFrame::Box);
    bevHint->setFrameShadow(QFrame::Sunken);
    labHint = WhiteLabel(this, "labHint", {24, 91, 404, 38}, QStringLiteral("請您輸入 Proxy 代理伺服器之相關資訊，您可洽詢您的系統管理員"));
    labHint->setWordWrap(true);
    labCaption1 = WhiteLabel(this, "labCaption1", {24, 134, 44, 20}, QStringLiteral("網址:"));
    edProxyIP = Place<QLineEdit>(this, "edProxyIP", {70, 133, 220, 22}, {.tab = 2});
    edProxyIP->setMaxLength(100);
    labCaption2 = WhiteLabel(this, "labCaption2", {300, 134, 60, 20}, QStringLiteral("連接埠:"));
    edProxyPort = Place<QLineEdit>(this, "edProxyPort", {362, 133, 66, 22}, {.tab = 3});
    edProxyPort->setMaxLength(6);
    btnOk = Place<TGradBtn>(this, "btnOk", {126, 170, 90, 30}, {.caption = QStringLiteral("確定"), .tab = 4});
    btnOk->SetModalResult(mrOk);
    btnCancel = Place<TGradBtn>(this, "btnCancel", {236, 170, 90, 30}, {.caption = QStringLiteral("取消"), .tab = 5});
    btnCancel->SetModalResult(mrCancel);
    // labInfo and Panel1 overlap the radio buttons and the hint frame, so they start hidden and
    // ShowProxyDialog hides them again.
    labInfo = WhiteLabel(this, "labInfo", {16, 40, 420, 20}, QString());
    labInfo->hide();
    Panel1 = Place<QFrame>(this, "Panel1", {16, 64, 420, 24});
    prbProg = Place<QProgressBar>(Panel1, "prbProg", {2, 2, 416, 20});
    Panel1->hide();

    // Both choices share one handler, which reads the checked state instead of the sender. clicked
    // is emitted for user clicks but not for setChecked, so ShowFields has to apply the layout
    // itself.
    connect(rbtnDialup, &QRadioButton::clicked, this, &TfrmPSMain::rbtnDialupClick);
    connect(rbtnEtherNet, &QRadioButton::clicked, this, &TfrmPSMain::rbtnDialupClick);
    connect(btnOk, &TGradBtn::clicked, this, &TfrmPSMain::btnOkClick);
    // Key preview: the window sees every key of its controls first.
    for (QWidget* control : findChildren<QWidget*>())
        control->installEventFilter(this);
}

// Build installs this filter on the children that exist at its end, so a control created later is
// not covered. Returning true keeps the key from the control.
bool TfrmPSMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter and Escape are tested first, so they work in the port editor as in the other controls.
    if (FormKeyPress(key->key()))
        return true;
    if (watched == edProxyPort && edProxyPortKeyPress(key->text()))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Clicks the buttons instead of closing directly, so a key runs the same checks as the mouse. The
// key counts as taken, otherwise QDialog's own handling of Enter and Escape could act on it as
// well.
bool TfrmPSMain::FormKeyPress(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        btnOk->Click();
        return true;
    }
    if (key == Qt::Key_Escape) {
        btnCancel->Click();
        return true;
    }
    return false;
}

// Arrow and modifier keys carry no text and pass through. Otherwise the first code point decides:
// typing "8a0" leaves "80".
bool TfrmPSMain::edProxyPortKeyPress(const QString& text) {
    if (text.isEmpty())
        return false;
    return !AcceptPortCharacter(text.toUcs4().value(0));
}

TProxyFields TfrmPSMain::Fields() const {
    return {rbtnEtherNet->isChecked(), edProxyIP->text().toStdString(), edProxyPort->text().toStdString()};
}

void TfrmPSMain::ShowFields(const TProxyFields& fields) {
    (fields.etherNet ? rbtnEtherNet : rbtnDialup)->setChecked(true);
    edProxyIP->setText(QString::fromStdString(fields.host));
    edProxyPort->setText(QString::fromStdString(fields.port));
    SetProxyFieldsVisible(fields.etherNet);
}

// The top and height come from ProxyLayout: 170 and 229 with the fields, 88 and 147 without.
// Hidden editors keep their text, so switching back to the local network shows it again.
void TfrmPSMain::SetProxyFieldsVisible(bool visible) {
    const TProxyLayout layout = ProxyLayout(visible);
    for (QWidget* field : std::initializer_list<QWidget*>{bevHint, labHint, labCaption1, edProxyIP, labCaption2, edProxyPort})
        field->setVisible(layout.fieldsVisible);
    btnOk->move(btnOk->x(), layout.buttonsTop);
    btnCancel->move(btnCancel->x(), layout.buttonsTop);
    setFixedSize(width(), layout.height);
    ColorBackground1->resize(width(), layout.height);
}

bool TfrmPSMain::ShowProxyDialog() {
    // exec has to start on a closed dialog; closing it here also runs FormClose, which may empty
    // the editors.
    if (isVisible())
        done(mrCancel);
    rbtnDialup->show();
    rbtnEtherNet->show();
    btnOk->show();
    btnCancel->show();
    labInfo->hide();
    Panel1->hide();
    labTitle->setText(QStringLiteral("HTTP Proxy 代理伺服器設定"));
    // The choice checked at this moment is ignored: OpeningFields derives it from host and port,
    // so a host without a port opens on dial-up.
    const TProxyFields fields = Fields();
    ShowFields(OpeningFields(fields.host, fields.port));
    return exec() == mrOk;
}

std::optional<TProxyFields> TfrmPSMain::Ask(const TProxyFields& opening) {
    // The editors cut longer text to their maximum lengths, 100 and 6 characters.
    edProxyIP->setText(QString::fromStdString(opening.host));
    edProxyPort->setText(QString::fromStdString(opening.port));
    if (!ShowProxyDialog())
        return std::nullopt;
    return Fields();
}

void TfrmPSMain::rbtnDialupClick() { SetProxyFieldsVisible(rbtnEtherNet->isChecked()); }

void TfrmPSMain::btnOkClick() {
    // On the dial-up choice ProxyFieldsError reports nothing, whatever the hidden editors hold.
    if (const std::optional<std::string> error = ProxyFieldsError(Fields())) {
        MessageRequest box;
        box.kind = MessageKindWarning;
        box.text = *error;
        UI().ShowMessage(box);
        setResult(0); // the dialog stays open
    }
}

void TfrmPSMain::FormClose() { ShowFields(ClosedFields(Fields())); }

// QDialog sends accept, reject and the window's close button through here, so the editors are
// tidied on each of these ways out, before exec returns to its caller.
void TfrmPSMain::done(int result) {
    FormClose();
    QDialog::done(result);
}
