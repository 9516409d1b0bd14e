/*
 * Lets the user choose persons from a check list and hands the choice to the data module.
 * ShowSelectDepnts builds a new form, Fill adds one line per person and checks them all, and the
 * buttons then either apply the checks or cancel the import's choice before closing the form.
 * SelectDepntsDialog offers the same call through the TZVRSelectDepntsServices interface, so
 * import code can ask for the choice without knowing the widget.
 */
#include "exchange/widgets/ZVRSelectDepnts.h"

#include "exchange/SelectDataRules.h"
#include "exchange/widgets/CheckListBox.h"
#include "helpers/UserInterface.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/ZVRDataModule.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

namespace {
const char* const kFontName = "新細明體";
}

TfrmZVRSelectDepnts::TfrmZVRSelectDepnts(QWidget* parent) : QDialog(parent) { Build(); }

void TfrmZVRSelectDepnts::Build() {
    PlaceForm(*this, {"frmZVRSelectDepnts", QStringLiteral("載入配偶或扶養親屬所得資料、扣除額資料"),
                      QSize(560, 420), ProgramFontPixels(kFontName, 16)});

    labDepnt =
        Place<QLabel>(this, "labDepnt", QRect(16, 12, 528, 24), {.caption = QStringLiteral("扶養親屬資料")});
    labName = Place<QLabel>(this, "labName", QRect(40, 40, 180, 22), {.caption = QStringLiteral("親屬姓名")});
    labIDN = Place<QLabel>(this, "labIDN", QRect(230, 40, 250, 22),
                           {.caption = QStringLiteral("國民身分證統一編號")});
    clbDepnt = Place<TCheckListBox>(this, "clbDepnt", QRect(16, 66, 528, 280), {.tab = 0});
    btnOk = Place<TGradBtn>(this, "btnOk", QRect(16, 362, 120, 40),
                            {.caption = QStringLiteral("帶入"), .tab = 1});
    btnSelectAll = Place<TGradBtn>(this, "btnSelectAll", QRect(152, 362, 120, 40),
                                   {.caption = QStringLiteral("全部選取"), .tab = 2});
    btnUnselectAll = Place<TGradBtn>(this, "btnUnselectAll", QRect(288, 362, 120, 40),
                                     {.caption = QStringLiteral("全部不選"), .tab = 3});
    btnCancel = Place<TGradBtn>(this, "btnCancel", QRect(424, 362, 120, 40),
                                {.caption = QStringLiteral("取消"), .tab = 4});
    connect(btnOk, &TGradBtn::clicked, this, &TfrmZVRSelectDepnts::btnOkClick);
    connect(btnSelectAll, &TGradBtn::clicked, this, &TfrmZVRSelectDepnts::btnSelectAllClick);
    connect(btnUnselectAll, &TGradBtn::clicked, this, &TfrmZVRSelectDepnts::btnUnselectAllClick);
    connect(btnCancel, &TGradBtn::clicked, this, &TfrmZVRSelectDepnts::btnCancelClick);
    clbDepnt->OnMouseDown = [this](TCheckListBox& sender, QPoint at) { clbDepntMouseDown(sender, at); };
}

void TfrmZVRSelectDepnts::Fill() {
    // Cleared first, so that a second Fill does not list the persons twice.
    clbDepnt->clear();
    for (const std::string& line : SelectDepntsLines(*dmZVRMain))
        clbDepnt->AddLine(line);
    // Runs after the lines are added, since only lines already in the list can be checked.
    btnSelectAllClick();
}

void TfrmZVRSelectDepnts::btnSelectAllClick() { clbDepnt->SetAllChecked(true); }
void TfrmZVRSelectDepnts::btnUnselectAllClick() { clbDepnt->SetAllChecked(false); }

void TfrmZVRSelectDepnts::btnOkClick() {
    // Only the checks are handed over, without names or numbers, so the lines must stay in the
    // order in which Fill added them. The module is changed before done lets exec return.
    ApplySelectDepnts(*dmZVRMain, clbDepnt->Checks());
    done(mrOk);
}

void TfrmZVRSelectDepnts::btnCancelClick() {
    // The cancelling is done here and not in ShowSelectDepnts, which only turns the result into
    // true or false.
    CancelSelectDepnts(*dmZVRMain);
    done(mrCancel);
}

void TfrmZVRSelectDepnts::clbDepntMouseDown(TCheckListBox& sender, QPoint at) { ToggleLineAt(sender, at); }

bool ShowSelectDepnts(int) {
    TfrmZVRSelectDepnts form(QApplication::activeWindow());
    form.Fill();
    return form.exec() == mrOk;
}

TZVRSelectDepntsServices& SelectDepntsDialog() {
    // Created on the first call and kept until the program ends, so the reference stays valid for
    // callers that store it. The object holds no data; each showing builds its own form, and no
    // choice carries over to the next.
    static TSelectDepntsDialog dialog;
    return dialog;
}
