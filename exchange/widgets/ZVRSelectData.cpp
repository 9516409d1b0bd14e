/*
 * Runs a modal dialog of three check lists taken from the return and changes the return by what
 * the user leaves checked. ShowSelectData drives it: Fill loads lists_ and the widgets, exec runs
 * the button handlers, and OK reads the checks back into lists_ before ApplySelectData works on
 * the return. Any result but mrOk ends in CancelSelectData. The constructor only places empty
 * widgets, so Fill has to come before exec.
 */
#include "exchange/widgets/ZVRSelectData.h"

#include "exchange/widgets/CheckListBox.h"
#include "helpers/ApplicationTitle.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/PendingEventsHold.h"
#include "helpers/UserInterface.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/ZVRDataModule.h"

#include <QApplication>
#include <QLabel>

namespace {

const char* const kFontName = "新細明體";

} // namespace

TfrmZVRSelectData::TfrmZVRSelectData(QWidget* parent) : QDialog(parent) { Build(); }

void TfrmZVRSelectData::Build() {
    PlaceForm(*this, {"frmZVRSelectData", QStringLiteral("當年度扣免繳、股利憑單所得資料"), QSize(900, 680),
                      ProgramFontPixels(kFontName, 16)});

    labName = ListCaption(this, "labName", QRect(16, 10, 300, 24), {}, Qt::darkBlue);
    labID = ListCaption(this, "labID", QRect(330, 10, 300, 24), {}, Qt::darkBlue);
    labHint = ListCaption(this, "labHint", QRect(16, 38, 860, 24),
                          QStringLiteral("請在以下各方框中，勾選所須帶入項目。"), Qt::red);
    clbBasic = Place<TCheckListBox>(this, "clbBasic", QRect(16, 66, 868, 62), {.tab = 0});
    labDepnt = ListCaption(this, "labDepnt", QRect(16, 136, 300, 24), QStringLiteral("扶養親屬資料"));
    ColumnTitles(this, QRect(16, 160, 868, 22), {"親屬姓名", "國民身分證統一編號", "稱謂", "出生年"},
                 {10, 19, 33, 16});
    clbDepnt = Place<TCheckListBox>(this, "clbDepnt", QRect(16, 184, 868, 150), {.tab = 1});
    labIncm = ListCaption(this, "labIncm", QRect(16, 342, 120, 24), QStringLiteral("所得資料"));
    labIncmNote = ListCaption(
        this, "labIncmNote", QRect(136, 342, 748, 24),
        QStringLiteral("（下列所得資料僅供參考，倘尚有其他所得資料，點選後請逕行修正）"), Qt::red);
    ColumnTitles(this, QRect(16, 366, 868, 22),
                 {"所得人姓名", "身分證統一編號", "所得種類", "扣繳單位", "統一編號"}, {10, 15, 12, 40, 16});
    clbIncm = Place<TCheckListBox>(this, "clbIncm", QRect(16, 390, 868, 220), {.tab = 2});
    btnOk = Place<TGradBtn>(this, "btnOk", QRect(120, 624, 140, 40),
                            {.caption = QStringLiteral("帶入"), .tab = 3});
    btnSelectAll = Place<TGradBtn>(this, "btnSelectAll", QRect(290, 624, 140, 40),
                                   {.caption = QStringLiteral("全部選取"), .tab = 4});
    btnUnselectAll = Place<TGradBtn>(this, "btnUnselectAll", QRect(460, 624, 140, 40),
                                     {.caption = QStringLiteral("全部不選"), .tab = 5});
    btnCancel = Place<TGradBtn>(this, "btnCancel", QRect(630, 624, 140, 40),
                                {.caption = QStringLiteral("取消"), .tab = 6});
    connect(btnOk, &TGradBtn::clicked, this, &TfrmZVRSelectData::btnOkClick);
    connect(btnSelectAll, &TGradBtn::clicked, this, &TfrmZVRSelectData::btnSelectAllClick);
    connect(btnUnselectAll, &TGradBtn::clicked, this, &TfrmZVRSelectData::btnUnselectAllClick);
    connect(btnCancel, &TGradBtn::clicked, this, &TfrmZVRSelectData::btnCancelClick);
    // One handler serves the three lists because it is told which list was pressed. Lists() copies
    // the member pointers, so this loop must stay below the last Place of a list.
    for (TCheckListBox* list : Lists())
        list->OnMouseDown = [this](TCheckListBox& sender, QPoint at) { clbBasicMouseDown(sender, at); };
}

void TfrmZVRSelectData::Fill() {
    // lists_ outlives this call on purpose: btnOkClick writes the checks into the same members
    // that filled the widgets.
    lists_ = SelectDataLists(*dmZVRMain);
    // The return's texts are CP950 bytes, while fromStdString expects UTF-8; without the
    // conversion Chinese names would be garbled.
    labName->setText(QString::fromStdString(Cp950ToUtf8(lists_.name)));
    labID->setText(QString::fromStdString(Cp950ToUtf8(lists_.idn)));
    FillCheckLists({{clbBasic, &lists_.basic}, {clbDepnt, &lists_.depnt}, {clbIncm, &lists_.incm}});
}

void TfrmZVRSelectData::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A local object, so the hold lasts until FormShow has returned.
    TPendingEventsHold showing; // the modal set-up runs no event loop
    FormShow();
}

void TfrmZVRSelectData::FormShow() {
    setWindowTitle(QString::fromStdString(ApplicationTitle) + QStringLiteral(" - 所得資料"));
}

void TfrmZVRSelectData::btnSelectAllClick() { SetAllChecked(Lists(), true); }

void TfrmZVRSelectData::btnUnselectAllClick() { SetAllChecked(Lists(), false); }

void TfrmZVRSelectData::btnOkClick() {
    ShowMsgInfo("如欲先列印所得資料，可至所得資料頁籤直接點選左下方列印功能鍵先行列印參考核對");
    // ApplySelectData sees lists_ and not the widgets, so the checks must be copied first, with
    // the same pairs of widget and member as in Fill. done comes last, so the return is already
    // changed when exec returns.
    ReadCheckLists({{clbBasic, &lists_.basic}, {clbDepnt, &lists_.depnt}, {clbIncm, &lists_.incm}});
    ApplySelectData(*dmZVRMain, lists_);
    done(mrOk);
}

// Leaves the return alone: ShowSelectData drops it after exec, so Escape and the window's close
// button, which do not pass through here, end the same way.
void TfrmZVRSelectData::btnCancelClick() { done(mrCancel); }

void TfrmZVRSelectData::clbBasicMouseDown(TCheckListBox& sender, QPoint at) { ToggleLineAt(sender, at); }

bool ShowSelectData(int) {
    // activeWindow gives null when no window of the program is active; the dialog then has no
    // parent.
    TfrmZVRSelectData form(QApplication::activeWindow());
    form.Fill();
    if (form.exec() == mrOk)
        return true;
    CancelSelectData(*dmZVRMain);
    return false;
}
