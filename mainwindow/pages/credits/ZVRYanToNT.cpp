/*
 * Keeps one currency dialog alive between calls and reloads it for each question.
 * ShowYanToNTDialog puts the caller's text into the input, runs the dialog modally and, on
 * confirmation, writes the typed text back to the caller's edit. While the user types,
 * edPasswordChange puts the converted amount into labSum, and that label is also the source of the
 * returned value.
 */
#include "mainwindow/pages/credits/ZVRYanToNT.h"

#include "helpers/Exception.h"
#include "helpers/PendingEventsHold.h"
#include "helpers/TaxYear.h"
#include "helpers/UserInterface.h"
#include "helpers/ZVRLib.h"
#include "mainwindow/ZVRRebuyHouseRules.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/Placement.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>

namespace {

// The QPointer turns null when the form is deleted, whoever does it, so the next question builds a
// new form instead of using a dangling pointer.
QPointer<TfrmYanToNT>& KeptForm() {
    static QPointer<TfrmYanToNT> form;
    return form;
}

// The application frees the kept form when it goes.
void FreeKeptForm() { delete KeptForm().data(); }

} // namespace

TfrmYanToNT::TfrmYanToNT(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmYanToNT"));
    Build();
}

void TfrmYanToNT::Build() {
    setFont(ProgramFontPixels(QStringLiteral("新細明體"), 15));
    resize(560, 250);
    setStyleSheet(QStringLiteral("TfrmYanToNT { border: 1px solid #000080; }"));
    Label2 = Place<QLabel>(this, "Label2", {16, 16, 528, 24});
    edPassword = Place<TJDBEdit>(this, "edPassword", {16, 48, 150, 26}, {.tab = 0});
    edPassword->SetValidTextType({ceftNumber, ceftSymbol});
    edPassword->SetValidSymbols("-.");
    edPassword->SetMaxLength(11);
    edPassword->SetAutoSetFormat(false);
    Label4 = Place<QLabel>(this, "Label4", {172, 48, 290, 26});
    labSum = Place<QLabel>(this, "labSum", {462, 48, 82, 26});
    labSum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label3 = Place<QLabel>(this, "Label3", {16, 88, 528, 44});
    Label3->setWordWrap(true);
    Label5 = Place<QLabel>(this, "Label5", {16, 136, 528, 44}, {.caption = "依臺灣地區與大陸地區人民關係條例第24條規定，"
                                                                         "大陸地區來源所得應併同臺灣地區來源所得課徵所得稅。"});
    Label5->setWordWrap(true);
    btnOk = Place<TGradBtn>(this, "btnOk", {225, 196, 110, 36}, {.caption = "確定", .tab = 1});
    btnOk->SetModalResult(mrOk);
    // Set before OnChange is assigned, so building the form does not start a conversion.
    edPassword->SetText("0");
    edPassword->OnChange = [this](TJDBEdit*) { edPasswordChange(); };
    edPassword->OnKeyPress = [this](TJDBEdit*, QKeyEvent* event, bool& swallow) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            swallow = true;
            done(mrOk);
        }
    };
}

// Blank input shows 0 and does not reach RenminbiToNT.
void TfrmYanToNT::edPasswordChange() {
    const std::string text(TrimSpaces(edPassword->Text()));
    labSum->setText(QString::fromStdString(text.empty() ? std::string("0") : RenminbiToNT(text).ToText()));
}

void TfrmYanToNT::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TPendingEventsHold showing; // the modal set-up runs no event loop
    FormShow();
}

void TfrmYanToNT::FormShow() {
    // Subtracting the form's own centre gives its top-left corner: on a free area of 1920 by 1080,
    // (959, 539) - (279, 124) puts the 560 by 250 form at (680, 415).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    edPassword->setFocus(Qt::OtherFocusReason);
}

TfrmYanToNT* YanToNTForm() { return KeptForm().data(); }

std::string ShowYanToNTDialog(const std::string& caption, TJDBEdit* calcEdit) {
    std::string result;
    try {
        if (!KeptForm()) {
            KeptForm() = new TfrmYanToNT;
            // The form has no parent and the QPointer does not own it, so this routine has to
            // delete it when the application object goes.
            qAddPostRoutine(FreeKeptForm);
        }
        TfrmYanToNT& form = *KeptForm();
        const std::string start = calcEdit->Text();
        // The kept form still shows the last answer. An empty or zero start skips the conversion
        // below, so the label has to be reset here.
        form.labSum->setText(QStringLiteral("0"));
        // Detached while the start text is loaded, so the conversion for it runs at most once, by
        // the explicit call below.
        form.edPassword->OnChange = nullptr;
        form.edPassword->SetText(start);
        form.edPassword->OnChange = [&form](TJDBEdit*) { form.edPasswordChange(); };
        const std::string trimmed(TrimSpaces(start));
        if (!trimmed.empty() && trimmed != "0")
            form.edPasswordChange();
        const QString rate = QString::fromStdString(RenminbiRateText());
        const QString year = QString::number(TaxYear);
        form.Label4->setText(QStringLiteral("(單位：人民幣) × ") + rate + QStringLiteral("(新臺幣折算率)"));
        form.Label3->setText(QStringLiteral("註：") + year + QStringLiteral("年度綜合所得稅結算申報新臺幣與人民幣之折算率為") +
                             rate + QStringLiteral("比1。"));
        const QString name = QString::fromStdString(caption);
        form.setWindowTitle(name);
        form.Label2->setText(QStringLiteral("請輸入〔") + name + QStringLiteral("〕："));
        if (form.exec() == mrOk) {
            calcEdit->SetText(std::string(TrimSpaces(form.edPassword->Text())));
            // Confirming a blank or zero amount returns "0", which callers can tell from the empty
            // text of an unconfirmed dialog.
            result = form.labSum->text().toStdString();
        }
    } catch (const std::exception&) {
        result.clear();
    }
    QApplication::beep();
    return result;
}
