/*
 * Shows what was brought into the return, with three check lists to choose from and seven lists
 * for reading only, and removes what the user unchecks. ShowSelectDownload sets the two globals,
 * fills the form and runs it. OK reads the checks, may stop at the income warning, applies the
 * choice and may swap taxpayer and spouse; Cancel, Escape and the window's close button all go
 * through btnCancelClick. Both ways end in CloseWith, where FormCloseQuery tests
 * SelectDownloadCanClose and offers the survey before done ends the modal loop.
 */
#include "exchange/widgets/ZVRSelectDownload.h"

#include "exchange/widgets/CheckListBox.h"
#include "exchange/widgets/ZVRServey.h"
#include "helpers/ApplicationTitle.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/IdentityChecks.h"
#include "helpers/PendingEventsHold.h"
#include "helpers/UserInterface.h"
#include "helpers/ZVRLoginState.h"
#include "recordmodel/RecordText.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/CalcLookups.h"
#include "returndata/ZVRDataModule.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>

int SelectDownloadMode = 0;
bool SelectDownloadCanClose = true;

namespace {

const char* const kFontName = "新細明體";
constexpr int kClientWidth = 900;
constexpr int kListWidth = 868;
constexpr int kDesignHeight = 720;
constexpr int kListsHeight = 656; // the lists' scrolled area; the buttons below it

const char* const ChangePayerQuestion =
    "更換後之納稅義務人「%s」若無申請查詢碼，將無法下載前次申報資料，務必請記得存檔備用。\n"
    "若欲修改前次申報資料，進入結算申報系統後，請使用[6.選擇讀取儲存的申報資料(例 *.NTW)]\n"
    "請問您是否確定變更?";

// Places a heading at top and its list 24 pixels below, together 100 pixels high; Build steps by
// 102, which leaves a gap of 2. The headings share one object name, so a search by that name
// cannot tell them apart. Selection is off because these lines offer no choice.
QListWidget* ReferenceList(QWidget* parent, const char* name, int top, const QString& caption) {
    ListCaption(parent, "labReference", QRect(16, top, 400, 22), caption, Qt::darkBlue);
    auto* list = Place<QListWidget>(parent, name, QRect(16, top + 24, kListWidth, 76));
    list->setFont(CheckListFace());
    list->setSelectionMode(QAbstractItemView::NoSelection);
    return list;
}

// Empties the list first, so filling again replaces the lines, and converts each from CP950
// because QString reads UTF-8 here.
void FillList(QListWidget& list, const std::vector<std::string>& lines) {
    list.clear();
    for (const std::string& line : lines)
        list.addItem(QString::fromStdString(Cp950ToUtf8(line)));
}

} // namespace

TfrmZVRSelectDownload::TfrmZVRSelectDownload(QWidget* parent) : QDialog(parent) { Build(); }

void TfrmZVRSelectDownload::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The 64 pixels below the lists are kept at every height: at 720 the lists get 656 and the
    // buttons sit at 668, as Build places them; at 600 they get 536 and the buttons move to 548.
    // Build's minimum height of 224 leaves the lists 160. Qt holds back the resize event of a
    // hidden widget until it is shown, so the widgets used here exist by then.
    const int lists = height() - (kDesignHeight - kListsHeight);
    sbClient->resize(sbClient->width(), lists);
    for (TGradBtn* button : {btnOk, btnSelectAll, btnUnselectAll, btnCancel})
        button->move(button->x(), lists + 12);
}

void TfrmZVRSelectDownload::Build() {
    PlaceForm(*this, {"frmZVRSelectDownload", QStringLiteral("當年度所得、扣除額資料"),
                      QSize(kClientWidth + 20, kDesignHeight), ProgramFontPixels(kFontName, 16)});
    sbClient = Place<QScrollArea>(this, "sbClient", QRect(0, 0, kClientWidth + 20, kListsHeight));
    sbClient->setFrameShape(QFrame::NoFrame);
    sbClient->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent; setWidget below hands it to the scroll area, which then owns and
    // deletes it.
    pnlClient = new QWidget;
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    // The scroll area keeps the panel at this size, so it must be high enough for everything
    // placed on it. The last reference list starts at 672 + 6 * 102 = 1284 and ends at 1384, just
    // inside 1390. Another list needs a higher panel. The width of 890 in an area of 920 leaves
    // room for the vertical scroll bar.
    pnlClient->resize(kClientWidth - 10, 1390);
    QWidget* p = pnlClient;

    labName = ListCaption(p, "labName", QRect(16, 10, 300, 24), {}, Qt::darkBlue);
    labID = ListCaption(p, "labID", QRect(330, 10, 300, 24), {}, Qt::darkBlue);
    ListCaption(p, "labHint", QRect(16, 38, 860, 24), QStringLiteral("請在以下各方框中，勾選所須帶入項目。"),
                Qt::red);
    clbBasic = Place<TCheckListBox>(p, "clbBasic", QRect(16, 66, kListWidth, 96), {.tab = 0});
    chkChangePayer = Place<QCheckBox>(p, "chkChangePayer", QRect(16, 168, 400, 24),
                                      {.caption = QStringLiteral("納稅義務人、配偶互換"), .tab = 1});
    ListCaption(p, "labDepnt", QRect(16, 198, 300, 24), QStringLiteral("扶養親屬資料"));
    ColumnTitles(p, QRect(16, 222, kListWidth, 22), {"親屬姓名", "國民身分證統一編號", "稱謂", "出生年"},
                 {10, 19, 33, 16});
    clbDepnt = Place<TCheckListBox>(p, "clbDepnt", QRect(16, 246, kListWidth, 130), {.tab = 2});
    ListCaption(p, "labIncm", QRect(16, 384, 120, 24), QStringLiteral("所得資料"));
    ListCaption(p, "labIncmNote", QRect(136, 384, 748, 24),
                QStringLiteral("（下列所得資料僅供參考，倘尚有其他所得資料，點選後請逕行修正）"), Qt::red);
    ColumnTitles(p, QRect(16, 408, kListWidth, 22),
                 {"所得人姓名", "身分證統一編號", "所得種類", "扣繳單位", "統一編號"}, {10, 15, 12, 40, 16});
    clbIncm = Place<TCheckListBox>(p, "clbIncm", QRect(16, 432, kListWidth, 200), {.tab = 3});
    ListCaption(p, "labDeduct", QRect(16, 644, 860, 24),
                QStringLiteral("下載之扣除額資料（僅供參考，帶入後請至各扣除額頁籤核對）"), Qt::red);
    int top = 672;
    // Holds the addresses of the member pointers, so the loop can both create each list and store
    // it in its member. The order of the rows is the order on the panel.
    const std::pair<QListWidget**, std::pair<const char*, const char*>> references[] = {
        {&clbDeb, {"clbDeb", "購屋借款利息"}},       {&clbInsure, {"clbInsure", "保險費"}},
        {&clbEdu, {"clbEdu", "教育學費"}},           {&clbDonate, {"clbDonate", "捐贈"}},
        {&clbMedici, {"clbMedici", "醫藥及生育費"}}, {&clbDisast, {"clbDisast", "災害損失"}},
        {&clbDisab, {"clbDisab", "身心障礙"}}};
    for (const auto& [list, names] : references) {
        *list = ReferenceList(p, names.first, top, QString::fromUtf8(names.second));
        top += 102;
    }
    sbClient->setWidget(pnlClient);

    btnOk = Place<TGradBtn>(this, "btnOk", QRect(130, 668, 140, 40),
                            {.caption = QStringLiteral("帶入"), .tab = 4});
    btnSelectAll = Place<TGradBtn>(this, "btnSelectAll", QRect(300, 668, 140, 40),
                                   {.caption = QStringLiteral("全部選取"), .tab = 5});
    btnUnselectAll = Place<TGradBtn>(this, "btnUnselectAll", QRect(470, 668, 140, 40),
                                     {.caption = QStringLiteral("全部不選"), .tab = 6});
    btnCancel = Place<TGradBtn>(this, "btnCancel", QRect(640, 668, 140, 40),
                                {.caption = QStringLiteral("取消"), .tab = 7});
    connect(btnOk, &TGradBtn::clicked, this, &TfrmZVRSelectDownload::btnOkClick);
    connect(btnSelectAll, &TGradBtn::clicked, this, &TfrmZVRSelectDownload::btnSelectAllClick);
    connect(btnUnselectAll, &TGradBtn::clicked, this, &TfrmZVRSelectDownload::btnUnselectAllClick);
    connect(btnCancel, &TGradBtn::clicked, this, &TfrmZVRSelectDownload::btnCancelClick);
    // On a screen lower than the dialog the lists' area gives up height; the buttons stay under it.
    setMinimumHeight(kDesignHeight - kListsHeight + 160);
    // Needs the three lists to exist already, as Lists() copies their pointers.
    for (TCheckListBox* list : Lists())
        list->OnMouseDown = [this](TCheckListBox& sender, QPoint at) { clbBasicMouseDown(sender, at); };
    // Hidden until Fill finds a reason to offer the exchange; AskChangePayer also takes a hidden
    // box as a no.
    chkChangePayer->hide();
}

void TfrmZVRSelectDownload::Fill() {
    lists_ = SelectDownloadLists(*dmZVRMain);
    // Taken before the user can remove an income item, so it is the total of everything brought in
    // and not of what is kept.
    DownloadedIncomeTotal = IncomeItemsTotal(*dmZVRMain);
    labName->setText(QString::fromStdString(Cp950ToUtf8(lists_.name)));
    labID->setText(QString::fromStdString(Cp950ToUtf8(lists_.idn)));
    // The exchange is offered only if a spouse is listed and the login was by household number;
    // AskChangePayer tests the login again before acting.
    chkChangePayer->setVisible(lists_.spouseListed && LoginMode == LoginModeHousehold);
    FillCheckLists({{clbBasic, &lists_.basic}, {clbDepnt, &lists_.depnt}, {clbIncm, &lists_.incm}});
    const std::pair<QListWidget*, const std::vector<std::string>*> references[] = {
        {clbDeb, &lists_.deb},       {clbInsure, &lists_.insure}, {clbEdu, &lists_.edu},
        {clbDonate, &lists_.donate}, {clbMedici, &lists_.medici}, {clbDisast, &lists_.disast},
        {clbDisab, &lists_.disab}};
    for (const auto& [list, lines] : references)
        FillList(*list, *lines);
}

void TfrmZVRSelectDownload::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TPendingEventsHold showing; // the modal set-up runs no event loop
    FormShow();
}

void TfrmZVRSelectDownload::FormShow() {
    setWindowTitle(QString::fromStdString(ApplicationTitle) +
                   QStringLiteral(" - 扣免繳、股利憑單所得資料及扣除額資料"));
}

void TfrmZVRSelectDownload::btnSelectAllClick() { SetAllChecked(Lists(), true); }

void TfrmZVRSelectDownload::btnUnselectAllClick() { SetAllChecked(Lists(), false); }

void TfrmZVRSelectDownload::btnOkClick() {
    // An earlier No to the income warning left this false; without the reset the next OK would
    // apply the choices and then fail to close.
    SelectDownloadCanClose = true;
    if (SelectDownloadMode != 0)
        ShowMsgInfo("Hint_Startup_loadDownload");
    ReadCheckLists({{clbBasic, &lists_.basic}, {clbDepnt, &lists_.depnt}, {clbIncm, &lists_.incm}});
    // Asked before anything is removed: No leaves the return and the choices as they are.
    if (AnyIncomeUnchecked(lists_) && !ShowMsgConfirm("Warning_IncmImport")) {
        // The form stays open with its checks, and lists_ keeps what was just read; the next OK
        // reads the checks anew.
        SelectDownloadCanClose = false;
        return;
    }
    // The order matters: AskChangePayer reads mpBasic as the choices have left it, and the form
    // closes only after both changes are done.
    ApplySelectDownload(*dmZVRMain, lists_);
    AskChangePayer();
    CloseWith(mrOk);
}

void TfrmZVRSelectDownload::AskChangePayer() {
    // isHidden looks at the box's own setting from Fill. isVisible would also depend on whether
    // the dialog itself is on the screen.
    if (chkChangePayer->isHidden() || !chkChangePayer->isChecked() || LoginMode != LoginModeHousehold)
        return;
    TMemoryParsing& basic = dmZVRMain->mpBasic;
    // First and the field reads below need a record to stand on.
    if (basic.GetRecordCount() == 0)
        return;
    basic.First();
    const std::string spouseIDN(TrimBlanks(basic.GetFieldAsString("SPOUS_IDN")));
    // A field of blanks trims to empty and ends here, as does a number of the wrong form, so
    // nobody without a usable number can become the taxpayer.
    if (spouseIDN.empty() || !IsIDNFormat(spouseIDN))
        return;
    const std::string spouse = Cp950ToUtf8(std::string(TrimBlanks(basic.GetFieldAsString("SPOUS"))));
    // The spouse's name fills the %s of the question. Only mrYes swaps; any other answer leaves
    // the return as it is, and OK goes on to close the form.
    if (ShowMsgButtons(ChangePayerQuestion, {FormatArg(spouse)}, clNavy, ButtonSet({mbYes, mbNo}),
                       {"變更", "不變更"}) == mrYes)
        SwapPayerAndSpouse(*dmZVRMain);
}

void TfrmZVRSelectDownload::btnCancelClick() {
    // The return is emptied before CloseWith, because the survey offered there stores its answer
    // in the same module, and emptying afterwards could take that answer away.
    CancelSelectData(*dmZVRMain);
    SelectDownloadCanClose = true;
    CloseWith(mrCancel);
}

// Not a plain test: it may open the survey, so call it once for each attempt to close. The survey
// runs while this form is still open, and returns at once if the return already holds an answer.
bool TfrmZVRSelectDownload::FormCloseQuery() {
    if (!SelectDownloadCanClose)
        return false;
    ShowServey(LoginMode, TaxOfficeImportMark, false);
    return true;
}

// The one way out for both buttons. When the query refuses, done is not called, so exec keeps
// running and no result is set.
void TfrmZVRSelectDownload::CloseWith(int result) {
    if (FormCloseQuery())
        done(result);
}

void TfrmZVRSelectDownload::closeEvent(QCloseEvent* event) {
    // The event is refused because btnCancelClick closes the form itself through done, after
    // emptying the return and offering the survey.
    event->ignore();
    btnCancelClick();
}

// Qt calls this for Escape. The inherited version would close the form without emptying the
// return.
void TfrmZVRSelectDownload::reject() { btnCancelClick(); }

void TfrmZVRSelectDownload::clbBasicMouseDown(TCheckListBox& sender, QPoint at) { ToggleLineAt(sender, at); }

bool ShowSelectDownload(int mode) {
    // Both globals are set before the form exists, so nothing left by an earlier call can affect
    // this one.
    SelectDownloadCanClose = true;
    SelectDownloadMode = mode;
    TfrmZVRSelectDownload form(QApplication::activeWindow());
    form.Fill();
    return form.exec() == mrOk;
}
