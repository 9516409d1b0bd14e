/*
 * Runs the modal dialog that takes a household number and has it checked. view_ holds what the
 * dialog shows: the ShowHouHld helpers change it and ShowView copies it to the widgets, so a new
 * state goes into view_ first. The first show runs FormShow, which checks at once when HouseholdNo
 * is filled and otherwise opens the entry. The OK button then acts by view_.state. The number
 * travels in the global HouseholdNo, and the text of a running check comes back through the global
 * HouseholdDialogText.
 */
#include "identity/widgets/ZVRHouhld.h"

#include "exchange/ZVRIO.h"
#include "helpers/CusDialog.h"
#include "helpers/PendingEventsHold.h"
#include "helpers/TaxYear.h"
#include "helpers/UserInterface.h"
#include "helpers/ZVRLoginState.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/Placement.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

namespace {

const char* const kFontName = "細明體";
constexpr int kOkMovedLeft = 128;

QLabel* Text(QWidget* parent, const char* name, QRect geometry, const QString& text, QColor colour) {
    QLabel* label = Place<QLabel>(parent, name, geometry, {.caption = text});
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The household check from the dialog: the installed one, else the tax
// server's through the return-file module (a module of its own when the
// program has none), its label pointed at the dialog while the check runs.
int CheckFromDialog() {
    if (CheckHouseholdFunction)
        return CheckHouseholdFunction(true);
    // Declared outside the choice below so that the reference stays valid until the check returns.
    TZVRServerExchange own;
    TZVRServerExchange& exchange = dmZVRIO ? static_cast<TZVRServerExchange&>(*dmZVRIO) : own;
    // The destructor clears the label on a normal return and when CheckHousehold throws. A dmZVRIO
    // that outlives this call would otherwise keep pointing at the dialog.
    struct LabelScope {
        TZVRServerExchange& exchange;
        ~LabelScope() { exchange.HouseholdCheckLabel = nullptr; }
    } scope{exchange};
    exchange.HouseholdCheckLabel = HouseholdDialogText;
    return exchange.CheckHousehold(true);
}

} // namespace

TfrmHouHld::TfrmHouHld(bool entryOnly, QWidget* parent) : QDialog(parent), entryOnly_(entryOnly) { Build(); }

// The callback captures this dialog, so it must not stay callable once the dialog is gone.
TfrmHouHld::~TfrmHouHld() { HouseholdDialogText = nullptr; }

void TfrmHouHld::Build() {
    PlaceForm(*this, {"frmHouHld", QStringLiteral("戶號檢核"), QSize(497, 313),
                      ProgramFontPixels(kFontName, 16), true});

    labHouhldCheck = Text(this, "labHouhldCheck", QRect(24, 16, 449, 52), QString(), QColor(0, 0, 128));
    labHouhldCheck->setFont(ProgramFontPixels(kFontName, 19));
    Label1 = Text(this, "Label1", QRect(24, 74, 449, 24),
                  QStringLiteral("注意！需先連線至網際網路，才能檢核戶號"), Qt::red);
    labHouhld = Text(this, "labHouhld", QRect(60, 116, 180, 30), QStringLiteral("戶號"), Qt::black);
    labHouhld->setFont(ProgramFontPixels(kFontName, 19));
    edtHouhld = Place<TJDBEdit>(this, "edtHouhld", QRect(160, 114, 200, 32),
                                {.font = ProgramFontPixels(kFontName, 19), .tab = 0});
    edtHouhld->SetValidTextType({ceftUpperCase, ceftNumber, ceftSpace, ceftSymbol});
    edtHouhld->SetUseBig5Type(cubNo);
    edtHouhld->SetMaxLength(8);
    // Keeps composed input, such as Chinese characters from an input method, out of the number.
    edtHouhld->setAttribute(Qt::WA_InputMethodEnabled, false);
    Label3 = Text(this, "Label3", QRect(24, 156, 449, 24), QStringLiteral("戶號英文字母請注意依大小寫輸入"),
                  Qt::red);
    Label2 = Text(this, "Label2", QRect(24, 186, 449, 48), QString(), QColor(0, 0, 128));
    btnOK = Place<TGradBtn>(this, "btnOK", QRect(40, 250, 180, 40),
                            {.caption = QStringLiteral("確定"), .tab = 1});
    btnCancel = Place<TGradBtn>(this, "btnCancel", QRect(277, 250, 180, 40),
                                {.caption = QStringLiteral("取消"), .tab = 2});
    btnCancel->SetModalResult(mrCancel);
    for (TGradBtn* button : {btnOK, btnCancel})
        button->setFont(ProgramFontPixels(kFontName, 17));
    connect(btnOK, &TGradBtn::clicked, this, &TfrmHouHld::btnOKClick);
}

void TfrmHouHld::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The hold lasts to the end of showEvent, so it also covers a check that FormShow starts.
    TPendingEventsHold showing; // the modal set-up runs no event loop
    // Only the first show sets the dialog up; a later show event would otherwise clear the typed
    // number or repeat the check. The flag is set before FormShow, so a nested show event cannot
    // enter it again.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmHouHld::ShowView() {
    labHouhldCheck->setText(QString::fromStdString(view_.message));
    labHouhld->setText(QString::fromStdString(view_.prompt));
    labHouhld->setVisible(view_.promptShown);
    edtHouhld->setVisible(view_.editShown);
    Label1->setVisible(view_.noticesShown);
    Label3->setVisible(view_.noticesShown);
    btnCancel->setVisible(view_.cancelShown);
    btnOK->setText(QString::fromStdString(view_.okCaption));
    if (view_.okMoved)
        btnOK->move(kOkMovedLeft, btnOK->y());
}

// Puts the view back to entry and empties the edit. Focus comes last, after ShowView has settled
// whether the edit is visible.
void TfrmHouHld::ShowEntry() {
    ShowHouHldEntry(view_);
    edtHouhld->clear();
    ShowView();
    edtHouhld->setFocus();
}

void TfrmHouHld::FormShow() {
    // The date follows TaxYear: 105 gives "105年12月31日".
    Label2->setText(QString::fromStdString("＊本系統採用之檢查戶號，以" + std::to_string(TaxYear) +
                                           "年12月31日之戶政　資料為準"));
    if (!HouseholdNo.empty())
        RunCheck();
    else
        ShowEntry();
}

void TfrmHouHld::btnOKClick() {
    // One button serves three states: Done closes with mrOk, Rejected goes back to an empty entry
    // with the dialog still open, and Entry goes on to read the number.
    switch (view_.state) {
    case HouHldDone:
        done(mrOk);
        return;
    case HouHldRejected:
        ShowEntry();
        return;
    case HouHldEntry:
        break;
    }
    const std::string number = edtHouhld->text().trimmed().toStdString();
    // Blanks are trimmed first, so an entry of spaces alone counts as empty. view_ is unchanged
    // here and the dialog stays in entry.
    if (number.empty()) {
        ShowMsgError("Error_Startup_Houhld");
        return;
    }
    // The checking text is put up before the work starts, because RunCheck runs inside this click
    // and returns only with the answer.
    ShowHouHldChecking(view_);
    ShowView();
    HouseholdNo = number;
    // Prevents a second click from starting another check while this one runs.
    btnOK->setEnabled(false);
    // The number is handed over unchecked and HouseholdChecked keeps its value.
    if (entryOnly_) {
        btnOK->setEnabled(true);
        done(mrOk);
        return;
    }
    RunCheck();
    btnOK->setEnabled(true);
}

void TfrmHouHld::RunCheck() {
    // Writes the text to view_ as well as to the label, so a later ShowView does not bring an
    // older message back.
    HouseholdDialogText = [this](const std::string& text) {
        view_.message = text;
        labHouhldCheck->setText(QString::fromStdString(text));
    };
    int answer = 0;
    try {
        answer = CheckFromDialog();
    } catch (const std::exception& error) {
        // The callback is dropped before the error box opens, and the user is then returned to
        // entry to try again.
        HouseholdDialogText = nullptr;
        ShowMsgError(error.what());
        ShowEntry();
        return;
    }
    HouseholdDialogText = nullptr;
    // Only answer 0 marks the household as checked; other answers leave the flag as it was and are
    // told apart by ShowHouHldAnswer.
    if (answer == 0)
        HouseholdChecked = true;
    ShowHouHldAnswer(view_, answer, HouseholdNo);
    ShowView();
    // The accessible version gets the result in a message box as well as on the label.
    if (AccessibleVersion)
        ShowMsgInfo(view_.message);
}

bool ShowHouseholdCheck(bool entryOnly, QWidget* owner) {
    TfrmHouHld dialog(entryOnly, owner);
    return dialog.exec() == mrOk;
}
