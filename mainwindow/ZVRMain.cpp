/*
 * Builds the main window of the tax program (a top bar, a page control with panels bound to the
 * data module's record sets, and a bottom bar) and steers page changes, recomputation, saving and
 * closing. A page change runs in two halves: pgcMainChanging checks and stores the page being
 * left, then pgcMainChange checks the return as a whole, enters the new page and sets the focus.
 * The halves share busy_, currentPage_ and leftTabIndex_, and the window stays busy from one to
 * the other. Recomputing, saving and the check of the pages run with the panels' notices held
 * between DisablePanels and EnablePanels. The constructor leaves the panels held, and FormShow
 * releases them, so the panels follow their data only once the window has been shown.
 */
#include "mainwindow/ZVRMain.h"
#include "mainwindow/ZVRMainFileCommands.h"

#include "exchange/ServerAddresses.h"

#include "helpers/ApplicationTitle.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/InputPassword.h"
#include "helpers/PendingEventsHold.h"
#include "helpers/TextEncodings.h"
#include "helpers/VerCtrls.h"
#include "helpers/ZVREnvironment.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "helpers/widgets/ProgramPictures.h"
#include "mainwindow/PageControl.h"
#include "mainwindow/ZVRMainPages.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/Background.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBCheckBox.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBComboBox.h"
#include "recordmodel/widgets/JDBDateEdit.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBLabel.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/JDBRadioButton.h"
#include "recordmodel/widgets/JDBWarn.h"
#include "recordmodel/widgets/Placement.h"
#include "identity/widgets/BankAccountRules.h"
#include "returndata/CalcDriver.h"
#include "returndata/CalcLookups.h"
#include "returndata/PageChecks.h"
#include "returndata/ReturnFileOps.h"
#include "returndata/ZVRDataModule.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QScrollArea>
#include <QCursor>
#include <QDate>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <unordered_map>

// FormShow clears this together with DrugServiceIncome and HouseFirstHint, so values of one return
// do not reach the next when the window is shown again after a new login.
std::string RebuyData;
int DrugServiceIncome = 0;
bool HouseFirstHint = false;
// pgcMainChange clears this at the start of each page change, and EnterPage sets it again when the
// page entered is pgPage8.
bool MainlandPageActive = false;
// The destructor resets this when it points to the window being destroyed, so that no dangling
// pointer stays behind.
TfrmZVRMain* frmZVRMain = nullptr;

namespace {

const char* const kAppTitle = "105年度Nomira";

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }

// The text a Unicode editor shows for a name-code field, or the field itself.
std::string UnicodeOf(const std::string& code, const std::string& plain) {
    // The code is hexadecimal text of UTF-16 characters. A blank code, a damaged one and one that
    // decodes to nothing but spaces end at the plain field, so the editor does not look empty
    // while the record has a name.
    if (!Trimmed(code).empty()) {
        try {
            const QString wide = QString::fromStdU16String(HexTextToWide(Trimmed(code)));
            if (!wide.trimmed().isEmpty())
                return wide.toStdString();
        } catch (const EConvertError&) {
            // a damaged code: the plain field
        }
    }
    // The plain fields are stored in code page 950, while the editors take UTF-8, so this way out
    // has to convert.
    return Cp950ToUtf8(Trimmed(plain));
}

// The input classes for which DoWarningHint lets a warning appear. A plain QLineEdit is not among
// them.
bool IsWarnedControlClass(QWidget* w) {
    return qobject_cast<TJDBEdit*>(w) || qobject_cast<TJDBDateEdit*>(w) || qobject_cast<TJDBComboBox*>(w) ||
           qobject_cast<TJDBCodeComboBox*>(w) || qobject_cast<TJDBCheckBox*>(w) ||
           qobject_cast<TJDBRadioButton*>(w);
}

// Every hint label in its cell: (field number, row, column).
struct THintCell {
    int field;
    int row;
    int column;
};
// From top to bottom the left column shows fields 0, 1, 2, 8, 3 and the right one 4, 5, 6, 9, 7.
// BuildHintPanel creates the labels from this table and mpnlHintAfterResetData walks it again for
// the captions. A new field needs an entry here and room in cedtHint, which is indexed by field
// number and not by position.
constexpr THintCell kHintCells[] = {
    {0, 0, 0}, {4, 0, 1}, {1, 1, 0}, {5, 1, 1}, {2, 2, 0},
    {6, 2, 1}, {8, 3, 0}, {9, 3, 1}, {3, 4, 0}, {7, 4, 1},
};

} // namespace

// ---- creation ----

TfrmZVRMain::TfrmZVRMain(TdmZVRMain& dm, TZVRMainServices services, QWidget* parent)
    : QMainWindow(parent), dm_(dm), services_(std::move(services)) {
    setObjectName("frmZVRMain");
    // The default opener treats a target that starts with "http" as a web address and anything
    // else as a path on the disk. acHelpExecute passes a path, labURL1Click the text of labURL2. A
    // service given by the caller replaces it and must cope with both.
    if (!services_.OpenUrl)
        services_.OpenUrl = [](const std::string& target) {
            const QString text = Q(target);
            QDesktopServices::openUrl(text.startsWith("http") ? QUrl(text) : QUrl::fromLocalFile(text));
        };
    // The order matters: BindPanelEvents uses the panels that BuildForm creates, and FormCreate
    // comes last because it looks controls up by name, among them any that the page steps have
    // added by then.
    BuildForm();
    BindPanelEvents();
    InstallMainPages(*this);
    FormCreate();
}

TfrmZVRMain::~TfrmZVRMain() {
    // The override cursor belongs to the application and not to the window, so a window destroyed
    // while busy would leave the hourglass on for good.
    if (cursorOverridden_)
        QApplication::restoreOverrideCursor();
    if (frmZVRMain == this)
        frmZVRMain = nullptr;
}

void TfrmZVRMain::BuildForm() {
    setWindowTitle(kAppTitle);
    setFont(ProgramFontPixels(QStringLiteral("新細明體"), 13));
    resize(1024, 740);
    // On a screen smaller than the window's design the window scrolls.
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName("sbMain");
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);
    // The inner widget grows with the window, and scroll bars appear only when the window becomes
    // smaller than what the layout needs.
    scroller->setWidgetResizable(true);
    setCentralWidget(scroller);
    auto* central = new QWidget;
    central->setObjectName("pnlMain");
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    scroller->setWidget(central);
    BuildTopBar(central);
    BuildPages(central);
    BuildBottomBar(central);
    // From here the layout sets the positions and sizes, in place of the coordinates given to
    // Place. Only the pages stretch, since both bars have a fixed height.
    layout->addWidget(pnlTop);
    layout->addWidget(pgcMain, 1);
    layout->addWidget(pnlControl);

    acHelp = new QAction(this);
    acHelp->setObjectName("acHelp");
    acHelp->setShortcut(Qt::Key_F1);
    acLoadFile = new QAction(this);
    acLoadFile->setObjectName("acLoadFile");
    acLoadFile->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    acSaveFile = new QAction(this);
    acSaveFile->setObjectName("acSaveFile");
    acSaveFile->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // A shortcut works only when its action has been added to a widget. No menu holds these three,
    // so they are added to the window itself.
    for (QAction* action : {acHelp, acLoadFile, acSaveFile}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    connect(acHelp, &QAction::triggered, this, [this] { acHelpExecute(); });
    // OnLoadFile and OnSaveFile are hooks filled in from outside. While one is empty, its key and
    // its button do nothing.
    connect(acLoadFile, &QAction::triggered, this, [this] {
        if (OnLoadFile)
            OnLoadFile();
    });
    connect(acSaveFile, &QAction::triggered, this, [this] {
        if (OnSaveFile)
            OnSaveFile();
    });
}

void TfrmZVRMain::BuildTopBar(QWidget* parent) {
    pnlTop = Place<QWidget>(parent, "pnlTop", {0, 0, 1024, 128}, {.tab = 0});
    pnlTop->setFixedHeight(128);
    auto* layout = new QHBoxLayout(pnlTop);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    pnlLogo = Place<QWidget>(pnlTop, "pnlLogo", {0, 0, 540, 128}, {.tab = 0});
    pnlLogo->setMinimumWidth(430);
    const QFont font = ProgramFontPixels(QStringLiteral("新細明體"), 13);
    const QFont small = ProgramFontPixels(QStringLiteral("新細明體"), 12);
    imgTitle = Place<QLabel>(pnlLogo, "imgTitle", {0, 0, 430, 80});
    imgTitle->setScaledContents(true);
    labVersion1 = Place<QLabel>(pnlLogo, "labVersion1", {4, 84, 60, 18}, {.font = font});
    labVersion2 = Place<QLabel>(pnlLogo, "labVersion2", {4, 84, 60, 18}, {.font = font});
    labDate = Place<QLabel>(pnlLogo, "labDate", {66, 84, 120, 18}, {.font = font});
    labURL1 =
        Place<QLabel>(pnlLogo, "labURL1", {373, 84, 163, 18}, {.font = font, .caption = "財政部稅務入口網"});
    labURL1->setCursor(Qt::PointingHandCursor);
    labURL1->setStyleSheet("color: #0000c0; text-decoration: underline;");
    labURL2 = Place<QLabel>(pnlLogo, "labURL2", {374, 104, 163, 18},
                            {.font = small, .caption = Q(ServerAddresses.TaxWebSite)});
    labTel1 = Place<QLabel>(pnlLogo, "labTel1", {4, 104, 150, 18},
                            {.font = small, .caption = "客服專線：0800-000-321"});
    labTel2 = Place<QLabel>(pnlLogo, "labTel2", {166, 104, 200, 18},
                            {.font = small, .caption = "服務時間：週一至週五 8:30~17:30"});
    labIsTest = Place<QLabel>(pnlLogo, "labIsTest", {190, 84, 70, 18}, {.font = font, .caption = "(測試版)"});
    labIsTest->hide();
    // The labels take the size of their text now, because pnlLogoResize places their neighbours by
    // these widths.
    for (QLabel* label : {labURL1, labURL2, labTel1, labTel2, labIsTest})
        label->adjustSize();
    // A QLabel has no click signal, so eventFilter catches the mouse release on the link. It also
    // catches the resizing of pnlLogo, whose labels are placed by hand and not by a layout.
    labURL1->installEventFilter(this);
    pnlLogo->installEventFilter(this);
    // Extra width goes to the logo; the hint panel keeps its 470 pixels.
    layout->addWidget(pnlLogo, 1);
    BuildHintPanel(pnlTop);
    layout->addWidget(mpnlHint, 0);
}

void TfrmZVRMain::BuildHintPanel(QWidget* parent) {
    mpnlHint = Place<TJDBMemoryParsingPanel>(parent, "mpnlHint", {554, 0, 470, 128}, {.tab = 1});
    // The labels are made and given their fields between BeginLoad and Loaded, and the record set
    // is attached only after the last of them exists.
    mpnlHint->BeginLoad();
    mpnlHint->setFixedWidth(470);
    mpnlHint->setFrameShape(QFrame::Box);
    const QFont font = ProgramFontPixels(QStringLiteral("新細明體"), 13);
    constexpr int kRowHeight = 24;
    constexpr int kCaptionWidth = 120;
    constexpr int kValueWidth = 100;
    for (const THintCell& cell : kHintCells) {
        const std::string field = "Hint_" + std::to_string(cell.field);
        // Column 1 starts at 4 + 230 = 234 and its value label ends at 234 + 122 + 100 = 456,
        // inside the panel's 470. Row 4 starts at 3 + 4 * 25 = 103 and ends at 127, inside its
        // 128. A sixth row would not fit without a higher top bar.
        const int x = 4 + cell.column * (kCaptionWidth + kValueWidth + 10);
        const int y = 3 + cell.row * (kRowHeight + 1);
        auto* caption = Place<QLabel>(mpnlHint, ("labHint_" + std::to_string(cell.field)).c_str(),
                                      {x, y, kCaptionWidth, kRowHeight}, {.font = font});
        caption->setFrameShape(QFrame::Panel);
        caption->setFrameShadow(QFrame::Raised);
        // The field already begins with "Hint_", so the name of the first label becomes
        // "cedtHint_Hint_0".
        auto* value = Place<TJDBLabel>(mpnlHint, ("cedtHint_" + field).c_str(),
                                       {x + kCaptionWidth + 2, y, kValueWidth, kRowHeight}, {.font = font});
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setFrameShape(QFrame::Panel);
        value->setFrameShadow(QFrame::Sunken);
        value->SetJDBDataField(field);
        // One handler serves all the value labels, although it is named after the first: it works
        // on the text it is handed and does not look at the sender.
        value->OnResetData = [this](QWidget* sender, const std::string& name, std::string& text) {
            cedtHint_Hint_0ResetData(sender, name, text);
        };
        cedtHint[static_cast<size_t>(cell.field)] = value;
    }
    mpnlHint->SetMemoryParsing(&dm_.mpHint);
    mpnlHint->Loaded();
}

// Creates a panel, binds it to its record set and adds it to the page's layout. Panels on one page
// lie below each other in the order of the calls and share the height evenly, as each has the
// stretch 1. A page without a vertical box layout gets the panel as a child with no place in a
// layout.
TJDBMemoryParsingPanel* TfrmZVRMain::AddPanel(QWidget* page, const char* name, TMemoryParsing& set) {
    auto* panel = new TJDBMemoryParsingPanel(page);
    panel->setObjectName(name);
    panel->BeginLoad();
    panel->SetMemoryParsing(&set);
    panel->Loaded();
    if (auto* layout = qobject_cast<QVBoxLayout*>(page->layout()))
        layout->addWidget(panel, 1);
    return panel;
}

void TfrmZVRMain::BuildPages(QWidget* parent) {
    pgcMain = Place<TPageControl>(parent, "pgcMain", {0, 130, 1024, 568}, {.tab = 2});
    // The pages are added in the order of their numbers, so that a page constant is an index into
    // pages_ as well as into the page control, whether or not the tab is visible.
    for (int page = 0; page < MainPageCount; ++page) {
        const TMainPageInfo& info = MainPageInfo(page);
        auto* widget = new QWidget(pgcMain);
        widget->setObjectName(info.name);
        auto* layout = new QVBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        pages_[static_cast<size_t>(page)] = widget;
        pgcMain->AddPage(widget, Q(info.caption));
    }
    auto page = [this](int index) { return pages_[static_cast<size_t>(index)]; };
    mpnlBasic = AddPanel(page(pgPage0), "mpnlBasic", dm_.mpBasic);
    mpnlDepnt = AddPanel(page(pgPage1), "mpnlDepnt", dm_.mpDepnt);
    mpnlIncom = AddPanel(page(pgPage2), "mpnlIncom", dm_.mpIncom);
    mpnlDeduct = AddPanel(page(pgPage3), "mpnlDeduct", dm_.mpDeduct);
    mpnlDeductCalcDetail = AddPanel(page(pgPage3), "mpnlDeductCalcDetail", dm_.mpDeductCalcDetail);
    mpnlDeductTotal = AddPanel(page(pgPage4), "mpnlDeductTotal", dm_.mpDeductTotal);
    mpnlTestCalc = AddPanel(page(pgPage5), "mpnlTestCalc", dm_.mpTestCalc);
    mpnlInvest = AddPanel(page(pgPage6), "mpnlInvest", dm_.mpInvest);
    mpnlRehouse = AddPanel(page(pgPage7), "mpnlRehouse", dm_.mpRehouse);
    mpnlRehouseSum = AddPanel(page(pgPage7), "mpnlRehouseSum", dm_.mpRehouseSum);
    mpnlMainland = AddPanel(page(pgPage8), "mpnlMainland", dm_.mpMainland);
    mpnlBasicIncom = AddPanel(page(pgPage13), "mpnlBasicIncom", dm_.mpBasicImcom);
    mpnlBasicIncomTot = AddPanel(page(pgPage14), "mpnlBasicIncomTot", dm_.mpBasicImcomTot);
    mpnlSecu = AddPanel(page(TabSheet1), "mpnlSecu", dm_.mpSecuIncm);
    mpnlSecuCalc = AddPanel(page(TabSheet2), "mpnlSecuCalc", dm_.mpSecuCalc);
    // The calculation sheets' buttons lie on a panel without a record set.
    pnlCalcSheets = Place<TJDBMemoryParsingPanel>(page(pgPage11), "pnlCalcSheets", {0, 0, 1020, 500});
    page(pgPage11)->layout()->addWidget(pnlCalcSheets);
    // The internet page and the barcode page each have panels of their own over the same two
    // record sets, and mpUploadData has a third panel on the print page. Code that reads or stores
    // these sets through a panel must therefore pick the panel that fits the page or the login
    // mode, as FormShow, EnterFilingPage and LeavePage do.
    mpnlCalcAll = AddPanel(page(pgPage9), "mpnlCalcAll", dm_.mpCalcAll);
    mpnlUploadData = AddPanel(page(pgPage9), "mpnlUploadData", dm_.mpUploadData);
    mpnlCalcAll2 = AddPanel(page(pgPage12), "mpnlCalcAll2", dm_.mpCalcAll);
    mpnlUploadData2 = AddPanel(page(pgPage12), "mpnlUploadData2", dm_.mpUploadData);
    mpnlUploadDataPrnt = AddPanel(page(pgPage10), "mpnlUploadDataPrnt", dm_.mpUploadData);
    // The panels that DisablePanels and EnablePanels switch. Panels left out, such as
    // mpnlRehouseSum, are held during a recomputation by HoldBoundPanels when their set names them
    // as its panel.
    switchedPanels_ = {mpnlBasic,       mpnlDepnt,      mpnlIncom,  mpnlDeduct,  mpnlDeductCalcDetail,
                       mpnlDeductTotal, mpnlTestCalc,   mpnlInvest, mpnlRehouse, mpnlMainland,
                       mpnlCalcAll,     mpnlUploadData, mpnlHint,   mpnlSecu,    mpnlSecuCalc};
    for (int tab : {TabSheet1, TabSheet2})
        pgcMain->SetTabVisible(tab, false);
    // The handler answers through the reference: with allow set to false the page control stays on
    // the old page.
    connect(pgcMain, &TPageControl::changing, this, [this](bool& allow) { pgcMainChanging(allow); });
    connect(pgcMain, &TPageControl::changed, this, [this] { pgcMainChange(); });
}

void TfrmZVRMain::BuildBottomBar(QWidget* parent) {
    pnlControl = Place<QWidget>(parent, "pnlControl", {0, 700, 1024, 40}, {.tab = 3});
    pnlControl->setFixedHeight(40);
    auto* layout = new QHBoxLayout(pnlControl);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(6);
    const QFont font = ProgramFontPixels(QStringLiteral("新細明體"), 13);
    int tab = 0;
    // Each call takes the next tab number, so the order of the calls below is the order in which
    // the Tab key visits the buttons.
    auto button = [&](const char* name, const char* caption, int x, int width) {
        auto* b = Place<TGradBtn>(pnlControl, name, {x, 4, width, 32},
                                  {.font = font, .caption = caption, .tab = tab++});
        b->setFixedSize(width, 32);
        return b;
    };
    btnHelp = button("btnHelp", "說明(F1)", 4, 90);
    gbtnPrintSetting = button("gbtnPrintSetting", "列印設定", 100, 90);
    btnPrintThis = button("btnPrintThis", "列印", 196, 70);
    btnPrintThisOne = button("btnPrintThisOne", "列印", 196, 70);
    GradBtn2 = button("GradBtn2", "密碼設定", 196, 90);
    BtnCheckNo = button("BtnCheckNo", "檢核戶號", 292, 90);
    btnPriorPage = button("btnPriorPage", "上一頁", 580, 80);
    btnNextPage = button("btnNextPage", "下一頁", 666, 80);
    btnLoad = button("btnLoad", "讀取檔案", 752, 90);
    btnSave = button("btnSave", "儲存檔案", 848, 90);
    btnClose = button("btnClose", "離開", 944, 70);
    // Both print buttons start hidden. pgcMainChange shows btnPrintThisOne on tabs 2 and 3 and
    // hides it on the others.
    btnPrintThis->hide();
    btnPrintThisOne->hide();
    for (QWidget* w : {static_cast<QWidget*>(btnHelp), static_cast<QWidget*>(gbtnPrintSetting),
                       static_cast<QWidget*>(btnPrintThis), static_cast<QWidget*>(btnPrintThisOne),
                       static_cast<QWidget*>(GradBtn2), static_cast<QWidget*>(BtnCheckNo)})
        layout->addWidget(w);
    layout->addStretch(1);
    for (QWidget* w :
         {static_cast<QWidget*>(btnPriorPage), static_cast<QWidget*>(btnNextPage),
          static_cast<QWidget*>(btnLoad), static_cast<QWidget*>(btnSave), static_cast<QWidget*>(btnClose)})
        layout->addWidget(w);
    connect(btnHelp, &QAbstractButton::clicked, this, [this] { btnHelpClick(); });
    connect(btnPriorPage, &QAbstractButton::clicked, this, [this] { btnPriorPageClick(); });
    connect(btnNextPage, &QAbstractButton::clicked, this, [this] { btnNextPageClick(); });
    connect(btnClose, &QAbstractButton::clicked, this, [this] { btnCloseClick(); });
    // The buttons trigger the actions instead of calling the hooks, so that a click and its
    // shortcut take the same way.
    connect(btnLoad, &QAbstractButton::clicked, this, [this] { acLoadFile->trigger(); });
    connect(btnSave, &QAbstractButton::clicked, this, [this] { acSaveFile->trigger(); });
    connect(BtnCheckNo, &QAbstractButton::clicked, this, [this] { BtnCheckNoClick(); });
    connect(GradBtn2, &QAbstractButton::clicked, this, [this] { GradBtn2Click(); });
}

// Each handler has its own list of panels, so a new panel must be entered in every list whose
// behaviour it needs. The panels have to exist already, since the pointers are used at once.
void TfrmZVRMain::BindPanelEvents() {
    auto success = [this](TJDBKernel* sender, TJDBStateType state) {
        mpnlActionSuccess(sender, static_cast<int>(state));
    };
    for (TJDBKernel* panel : {mpnlDepnt, mpnlDeductTotal, mpnlInvest, mpnlMainland})
        panel->OnActionSuccess = success;
    // Only this panel needs a step before deleting: the values that mpnlActionSuccess uses
    // afterwards are gone with the record.
    mpnlDepnt->BeforeDelete = [this](TJDBKernel*, bool&) { mpnlDepntBeforeDelete(); };
    auto checkError = [this](TJDBKernel* sender, QWidget* control, const std::string& fieldName,
                             const std::string& errorMsg, bool& allowAction) {
        mpnlCheckErrorResult(sender, control, fieldName, errorMsg, allowAction);
    };
    for (TJDBKernel* panel : {mpnlBasic, mpnlDepnt, mpnlIncom, mpnlDeduct, mpnlDeductTotal, mpnlInvest,
                              mpnlRehouse, mpnlMainland, mpnlUploadData, mpnlUploadData2})
        panel->OnCheckErrorResult = checkError;
    auto warning = [this](QWidget* control, const std::string& text) { DoWarningHint(control, text); };
    for (TJDBKernel* panel :
         {mpnlBasic, mpnlDepnt, mpnlIncom, mpnlDeduct, mpnlDeductTotal, mpnlInvest, mpnlRehouse, mpnlMainland,
          mpnlBasicIncom, mpnlBasicIncomTot, mpnlSecu, mpnlSecuCalc, mpnlUploadData, mpnlUploadData2})
        panel->OnWarning = warning;
    auto confirm = [this](TJDBKernel* sender, bool& canDelete) { ConfirmDelete(sender, canDelete); };
    for (TJDBKernel* panel : {mpnlIncom, mpnlDeduct, mpnlInvest, mpnlRehouse, mpnlBasicIncom})
        panel->OnConfirmDelete = confirm;
    // The captions and the colour of the hint panel are set again after each reading of it, not
    // only after a recomputation.
    mpnlHint->AfterResetData = [this](TJDBKernel*) { mpnlHintAfterResetData(); };
    auto paint = [this](TJDBKernel* sender, QPainter& painter) { BackgroundPaint(sender, painter); };
    for (TJDBMemoryParsingPanel* panel :
         {mpnlBasic,       mpnlDepnt,         mpnlIncom,       mpnlDeduct,         mpnlDeductCalcDetail,
          mpnlDeductTotal, mpnlTestCalc,      mpnlInvest,      mpnlRehouse,        mpnlMainland,
          mpnlBasicIncom,  mpnlBasicIncomTot, mpnlSecu,        mpnlSecuCalc,       mpnlCalcAll,
          mpnlUploadData,  mpnlCalcAll2,      mpnlUploadData2, mpnlUploadDataPrnt, pnlCalcSheets})
        panel->OnPaint = paint;
}

void TfrmZVRMain::FormCreate() {
    // The panels stay held until FormShow has set currentPage_ and releases them, so that filling
    // the record sets before the first showing does not redraw panels nobody sees.
    DisablePanels();
    ApplicationTitle = kAppTitle;
    busy_ = false;
    // With the controls a page change and the person lists look up each time.
    static const char* const kNames[] = {"edtUpdateDate",       "jdbdRehouse_REBUY_YR", "jdbdRehouse_SALE_YR",
                                         "cedtBasic_TAX_PAYER", "cedtBasic_SPOUS",      "cedtBasic_ADDR",
                                         "cedtBasic_COMU_ADDR", "cedtDepnt_NM",         "cedtBasic_IDN",
                                         "cedtBasic_SPOUS_IDN", "cedtBasic_BIRTH",      "cjdb_SECU_CODE0",
                                         "TntInvest_IDN",       "cjdbInvest_IDN"};
    // A control that does not exist yet is entered as null; NamedControl then falls back to a
    // search.
    for (const char* name : kNames)
        controlNameList_[name] = Control(name);
}

// Looks in the list built by FormCreate first, which spares a search through the whole window at
// each page change. A control found by the search is not added to the list, and the result is null
// when there is none, so callers must test it.
QWidget* TfrmZVRMain::NamedControl(const std::string& name) const {
    auto it = controlNameList_.find(name);
    if (it != controlNameList_.end() && it->second)
        return it->second;
    // A page built after the window looks its control up now.
    return findChild<QWidget*>(Q(name));
}

// Takes ownership of the steps and destroys those the page had before. A page number out of range
// throws from at().
void TfrmZVRMain::SetPage(int page, std::unique_ptr<IZVRMainPage> steps) {
    steps_.at(static_cast<size_t>(page)) = std::move(steps);
}

// Null for a page that has no steps of its own; the steps stay owned by the window.
IZVRMainPage* TfrmZVRMain::PageSteps(int page) const { return steps_.at(static_cast<size_t>(page)).get(); }

QWidget* TfrmZVRMain::PageWidget(int page) const { return pages_.at(static_cast<size_t>(page)); }

// A name that is not found is passed over, so callers can list controls of pages that may not have
// been built.
void TfrmZVRMain::SetControlShown(const char* name, bool shown) {
    if (QWidget* w = Control(name))
        w->setVisible(shown);
}

// ---- panels ----

void TfrmZVRMain::DisablePanels() {
    // The hold is ended by EnablePanels, which has to run on the failure path too, or the panels
    // stop following their record sets.
    for (TJDBMemoryParsingPanel* panel : switchedPanels_)
        panel->DBDisableNotify();
}

bool TfrmZVRMain::IsOnPage(QWidget* control, QWidget* page) const {
    // Climbs from the control to the nearest page of pgcMain and compares that one. A null
    // control, or one outside the pages such as mpnlHint in the top bar, gives false.
    for (QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget())
        if (pgcMain->IndexOf(w) >= 0)
            return w == page;
    return false;
}

// Releases the notices of the switched panels, but reads again only those on currentPage_. While
// that is null, as during the leaving of a page, nothing is read. pgcMainChange also calls this
// without a hold before it, to have the page just entered read once more.
void TfrmZVRMain::EnablePanels() {
    for (TJDBMemoryParsingPanel* panel : switchedPanels_) {
        panel->DBEnableNotify();
        if (currentPage_ && IsOnPage(panel, currentPage_)) {
            panel->ResetData();
            panel->RefreshState();
        }
    }
}

void TfrmZVRMain::ApplySkin() {
    // The panels draw skin_ themselves in BackgroundPaint, while the TBackground widgets keep a
    // picture of their own and have to be given it.
    skin_ = QPixmap::fromImage(SkinPicture);
    for (TBackground* background : findChildren<TBackground*>())
        background->SetPicture(skin_);
}

void TfrmZVRMain::BackgroundPaint(TJDBKernel* sender, QPainter& painter) {
    const QRect area = sender->rect();
    if (!skin_.isNull())
        painter.drawTiledPixmap(area, skin_);
    painter.setPen(QPen(Qt::blue, 1));
    painter.setBrush(Qt::NoBrush);
    // A pen one pixel wide draws a rectangle one pixel larger than its size on the right and at
    // the bottom, so without the -1 those two edges would fall outside the panel.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
}

// ---- busy state and recomputation ----

namespace {
// The control that had the focus when the main window became busy.
QPointer<QWidget>& FocusBeforeBusy() {
    // A QPointer becomes null when the control is destroyed while the window is busy, so SetBusy
    // does not give the focus to a dead widget.
    static QPointer<QWidget> control;
    return control;
}
} // namespace

void TfrmZVRMain::SetBusy(bool value) {
    // One hourglass however often the state is set: the cursor stack stays balanced.
    if (value && !cursorOverridden_)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!value && cursorOverridden_)
        QApplication::restoreOverrideCursor();
    cursorOverridden_ = value;
    // Disabling the window's area takes the focus from its control: the
    // control gets it back when the window takes input again and nothing
    // else took it meanwhile.
    QPointer<QWidget>& focusBeforeBusy = FocusBeforeBusy();
    // Remembered only when the state turns from free to busy. pgcMainChange sets the busy state
    // again after pgcMainChanging has set it; by then the control has lost its focus, and a second
    // reading would overwrite the right one.
    if (value && !busy_)
        focusBeforeBusy = focusWidget();
    busy_ = value;
    // Only the window's own area is disabled: message boxes are windows of
    // their own and stay usable while it is busy. Of the pages only the one
    // shown is: the others take no input while it shows. The pending events
    // run after the change: a click the user made once the work was done
    // reaches the window enabled again, and one made before the work began
    // runs no command inside it.
    pgcMain->SetBusy(value);
    pnlTop->setEnabled(!value);
    pnlControl->setEnabled(!value);
    if (!value) {
        // Taken out and cleared before the focus is set, so that a busy period started by a focus
        // handler can store a control of its own without losing it here.
        QPointer<QWidget> had = focusBeforeBusy;
        focusBeforeBusy = nullptr;
        if (had && had->window() == this && !focusWidget() && had->isVisible() && had->isEnabled())
            had->setFocus(Qt::OtherFocusReason);
    }
    // Handlers of other events can run before this returns, so a caller should read the active
    // page and similar state after the call and not before it.
    UI().ProcessPendingEvents();
}

namespace {

// The panels bound to the module's sets besides the switched ones, their
// notices held: the computation moves through and posts to its sets, and
// each notice would read a panel again. A panel whose notices are held
// already stays as its holder left it.
std::vector<QPointer<TJDBMemoryParsingPanel>> HoldBoundPanels(
    const TdmZVRMain& dm, const std::vector<TJDBMemoryParsingPanel*>& switched) {
    std::vector<QPointer<TJDBMemoryParsingPanel>> held;
    for (const TModuleRecordSet& record : dm.RecordSets()) {
        // A set may have no panel, or one of another class; both come out as null and are skipped.
        auto* panel = dynamic_cast<TJDBMemoryParsingPanel*>(record.set->BoundPanel());
        if (!panel || panel->NotifyDisabled() || std::find(switched.begin(), switched.end(), panel) != switched.end())
            continue;
        panel->DBDisableNotify();
        held.emplace_back(panel);
    }
    return held;
}

// The held panels read once, as the last notices would have left them.
void RefreshHeldPanels(const std::vector<QPointer<TJDBMemoryParsingPanel>>& held) {
    for (const QPointer<TJDBMemoryParsingPanel>& panel : held) {
        // A panel can be destroyed during the computation; its pointer is then null.
        if (!panel)
            continue;
        // Unlike EnablePanels, this reads each panel again whatever page it is on, because the
        // changes made during the hold reached it through no notice.
        panel->DBEnableNotify();
        panel->ResetData();
        panel->RefreshState();
    }
}

} // namespace

// Recomputes the whole return with the notices held, then refreshes what depends on it. On a
// failure the panels are released before the exception goes on; the print tab and the hint panel
// then keep their old state.
void TfrmZVRMain::Recalculate() {
    DisablePanels();
    const std::vector<QPointer<TJDBMemoryParsingPanel>> held = HoldBoundPanels(dm_, switchedPanels_);
    try {
        RecalculateFully(dm_);
    } catch (...) {
        EnablePanels();
        RefreshHeldPanels(held);
        throw;
    }
    EnablePanels();
    RefreshHeldPanels(held);
    // The print tab shows as soon as a copy of any report exists. In barcode mode it stays hidden,
    // as FormShow left it.
    if (LoginMode != LoginMode2D)
        pgcMain->SetTabVisible(pgPage10, AnyReportCopyExists(dm_, PrnDataDir));
    // The hint panel lies outside the pages, so EnablePanels releases it without reading it. This
    // reading also runs mpnlHintAfterResetData.
    mpnlHint->ResetData();
}

void TfrmZVRMain::mpnlHintAfterResetData() {
    for (const THintCell& cell : kHintCells) {
        const std::string field = "Hint_" + std::to_string(cell.field);
        if (auto* caption = mpnlHint->findChild<QLabel*>(Q("labHint_" + std::to_string(cell.field))))
            caption->setText(Q(mpnlHint->GetFieldDisplayLabel(field)));
    }
    // The colour comes from the computed set and not from the hint text, which is already
    // formatted. A "Pay" of 1200 turns field 7 red; 0 or less turns it green.
    const bool payable = StrToAmount(dm_.mpCalcAll.GetFieldAsString("Pay")) > Currency();
    cedtHint[7]->setStyleSheet(payable ? "color: red;" : "color: green;");
}

// Rewrites the text on its way to the label, so the record keeps the plain figure.
void TfrmZVRMain::cedtHint_Hint_0ResetData(QWidget*, const std::string&, std::string& value) {
    value = FormatAmount(StrToAmount(value));
}

// ---- shared panel events ----

void TfrmZVRMain::mpnlActionSuccess(TJDBKernel* sender, int stateType) {
    const auto state = static_cast<TJDBStateType>(stateType);
    // Only these three states change stored data. For any other state the recomputation is left
    // out and only the two insured lists below are brought in line.
    const bool stored = state == csttAppend || state == csttUpdate || state == csttDelete;
    if (sender == mpnlDepnt && stored) {
        // After a deletion the current record is no longer the one deleted, so the title and the
        // IDN come from the copies made by mpnlDepntBeforeDelete. After an append or an update the
        // current record still holds them.
        if (state == csttDelete)
            DeleteDependantDeductions(dm_, deletedTitle_, deletedIdn_);
        else
            DeleteDependantDeductions(dm_, dm_.mpDepnt.GetFieldAsString("TITLE"),
                                      dm_.mpDepnt.GetFieldAsString("IDN"));
    }
    if (stored) {
        Recalculate();
        // Done after the recomputation, so that the panel also shows values the computation has
        // written to its set.
        sender->ResetData();
        UI().ProcessPendingEvents();
    }
    auto* investNames = qobject_cast<QComboBox*>(NamedControl("TntInvest_IDN"));
    auto* investCodes = qobject_cast<TJDBCodeComboBox*>(NamedControl("cjdbInvest_IDN"));
    // The names follow the codes by row number alone, so both lists must hold the same entries in
    // the same order.
    if (investNames && investCodes)
        investNames->setCurrentIndex(investCodes->NamePart()->currentIndex());
}

void TfrmZVRMain::mpnlDepntBeforeDelete() {
    deletedTitle_ = dm_.mpDepnt.GetFieldAsString("TITLE");
    deletedIdn_ = dm_.mpDepnt.GetFieldAsString("IDN");
}

void TfrmZVRMain::mpnlCheckErrorResult(TJDBKernel*, QWidget*, const std::string&, const std::string& errorMsg,
                                       bool& allowAction) {
    // LeavePage sets quietUpdate_ while it stores a filing page: the values are then accepted as
    // they are and no message appears. In any other case the action is refused and the user sees
    // why.
    if (quietUpdate_) {
        allowAction = true;
        return;
    }
    allowAction = false;
    ShowMsgError(errorMsg);
}

void TfrmZVRMain::DoWarningHint(QWidget* control, const std::string& errorMsg) {
    QWidget* focused = QApplication::focusWidget();
    bool warned = false;
    // The focus often lies in an inner part of a control, so the search climbs the parents until
    // it meets an input class or the panel around it. With no focus, or with the focus on a
    // button, no hint appears.
    for (QWidget* w = focused; w && !warned; w = w->parentWidget()) {
        warned = IsWarnedControlClass(w);
        if (qobject_cast<TJDBKernel*>(w))
            break;
    }
    if (warned && control)
        ShowWarningHint(control, errorMsg);
}

void TfrmZVRMain::ConfirmDelete(TJDBKernel*, bool& canDelete) {
    canDelete = ShowMsgWarningConfirm("Warning_Common_ConfirmDelete");
}

// ---- showing the window ----

void TfrmZVRMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored. Without this test such an event would set the form up again in the middle of the
    // user's work.
    if (event->spontaneous())
        return;
    // The window is being shown: its steps run no event loop.
    TPendingEventsHold showing;
    // A Qt event handler must not let an exception out, so a failure is shown here and the window
    // stays open.
    try {
        FormShow();
    } catch (const std::exception& e) {
        ShowFailure(e);
    }
}

void TfrmZVRMain::ShowLoginCaption() {
    const TLoginNames names{Cp950ToUtf8(dm_.gcaMain.CertUserName), Cp950ToUtf8(LoginTaxpayerName),
                            Cp950ToUtf8(TaxpayerName), Cp950ToUtf8(CertLoginName),
                            Cp950ToUtf8(Trimmed(dm_.mpBasic.GetFieldAsString("TAX_PAYER")))};
    // Without a caption for the mode the title stays as it was.
    if (std::optional<std::string> caption = WindowCaption(LoginMode, names))
        setWindowTitle(Q(*caption));
}

// Runs at each showing by the program, also the one after ReturnToLogin, so what depends on the
// login mode or on the loaded return is set anew. The order counts: the mode decides the tabs,
// then the panels are released, the lists filled and the return recomputed, and only then are the
// panels and the buttons refreshed.
void TfrmZVRMain::FormShow() {
    labIsTest->hide();
    RebuyData.clear();
    setEnabled(true);
    centralWidget()->setEnabled(!busy_);
    DataDownloaded = false;
    SetControlShown("btnDownLoad", true);
    SetControlShown("Label38", true);
    for (const char* name : {"edtUpdateDate", "plUpdateDate"})
        if (QWidget* w = Control(name))
            w->setEnabled(false);
    DrugServiceIncome = 0;

    ShowLoginCaption();
    // An unknown mode leaves the extension, the filters and the tabs as they are.
    if (std::optional<TModeFiles> files = FilesOfMode(LoginMode)) {
        DefaultExt = files->ext;
        odOpenFilter = files->openFilter;
        sdSaveFilter = files->saveFilter;
        BtnCheckNo->setVisible(files->checkNoShown);
        // The barcode mode files on pgPage12; the other modes use pgPage9 and have the calculation
        // sheets on pgPage11. For those other modes the print tab is decided further down, by
        // Recalculate.
        const bool barcode = LoginMode == LoginMode2D;
        pgcMain->SetTabVisible(pgPage9, !barcode);
        pgcMain->SetTabVisible(pgPage11, !barcode);
        pgcMain->SetTabVisible(pgPage12, barcode);
        if (barcode) {
            pgcMain->SetTabVisible(pgPage10, false);
            SetControlShown("btnDownLoad", false);
            SetControlShown("Label38", false);
        }
    }
    const QString version = Q(GetVersionText(dm_.verMain) + "版");
    labVersion1->setText(version);
    labVersion2->setText(version);
    labDate->setText(Q(ReleaseDateText(ReleaseDate)));
    // pnlLogoResize places each label after the width of the one before it, so the sizes must be
    // up to date first.
    for (QLabel* label : {labVersion1, labVersion2, labDate})
        label->adjustSize();
    pnlLogoResize();

    // Set before the release, because EnablePanels reads only panels of the current page. This
    // ends the hold that FormCreate began.
    currentPage_ = pages_[pgPage0];
    EnablePanels();
    if (!AppTitlePicture.isNull())
        imgTitle->setPixmap(QPixmap::fromImage(AppTitlePicture));
    ApplySkin();
    // Shown without the change handlers: there is no page to leave yet, and the entering checks
    // would run on a return not yet recomputed.
    ShowPageSilently(pgPage0);

    for (const auto& steps : steps_)
        if (steps)
            steps->FillLists();

    FillUnicodeEditors(TaxpayerNameCode);
    // The name code belongs to the login just made. Cleared after its one use, it cannot turn up
    // in the editor of another return.
    TaxpayerNameCode.clear();

    Recalculate();

    // FillUnicodeEditors prefers the code field, so a code left beside an empty address would
    // still show text. Here the plain address decides: when it is blank, its Unicode editor is
    // emptied too.
    for (auto [bound, editor] :
         {std::pair{"cedtBasic_ADDR", "teADDR"}, std::pair{"cedtBasic_COMU_ADDR", "teCOMU_ADDR"}})
        if (auto* edit = Control<TJDBEdit>(bound); edit && Trimmed(edit->Text()).empty())
            if (auto* unicode = Control<QLineEdit>(editor))
                unicode->clear();

    mpnlBasic->ResetData();
    mpnlIncom->ResetData();
    mpnlSecu->ResetData();
    const bool barcode = LoginMode == LoginMode2D;
    (barcode ? mpnlUploadData2 : mpnlUploadData)->ResetData();
    SetControlShown("momoMsg2", !barcode);
    SetControlShown("momoMsg1", !barcode);
    FileLoaded = false;
    for (const char* name : {"cbUpdate", "edtUpdateDate", "plUpdateDate", "labUpdateDate"})
        SetControlShown(name, barcode);
    if (services_.ApplyPrintSettings)
        services_.ApplyPrintSettings();
    HouseFirstHint = false;
    // The two amounts serve only as text of this label. FromUnits takes whole units, so 90000 is
    // ninety thousand and not a scaled value.
    if (auto* label = Control<QLabel>("Label128"))
        label->setText(Q("兩項扣除選擇一種，選擇使用標準扣除額者：單身 " +
                         FormatAmount(Currency::FromUnits(90000)) + "，夫妻合併 " +
                         FormatAmount(Currency::FromUnits(180000)) +
                         "；選擇使用列舉扣除額者，請輸入各項列舉金額。"));
    // Comes last because Recalculate may just have shown or hidden the print tab, on which the
    // buttons depend.
    UpdatePageButtons();
}

// Places the labels by hand, the address labels from the right edge and the others from the left.
// At a width of 540 and with labURL2 163 wide, labURL1 starts at 540 - 167 = 373 and labURL2 at
// 540 - 166 = 374; with labURL2 200 wide they start at 336 and 337. Each label must be moved
// before the one that takes its position from it.
void TfrmZVRMain::pnlLogoResize() {
    const int width = pnlLogo->width();
    // The address stays whole when the font makes it wider than its place.
    labURL1->move(width - std::max(167, labURL2->width() + 4), 84);
    labURL2->move(width - std::max(166, labURL2->width() + 3), 104);
    labTel1->move(4, 104);
    labTel2->move(labTel1->x() + labTel1->width() + 12, 104);
    labVersion2->move(4, 84);
    labVersion1->move(labVersion2->x(), labVersion2->y());
    labVersion1->hide(); // the second copy shows the same text in the same place
    labDate->move(labVersion1->x() + labVersion1->width() + 2, 84);
    labIsTest->move(labDate->x() + labDate->width() + 4, 84);
}

bool TfrmZVRMain::eventFilter(QObject* watched, QEvent* event) {
    // The click is used up here. The resize below is only observed and still goes to the base
    // class.
    if (watched == labURL1 && event->type() == QEvent::MouseButtonRelease) {
        labURL1Click();
        return true;
    }
    if (watched == pnlLogo && event->type() == QEvent::Resize)
        pnlLogoResize();
    return QMainWindow::eventFilter(watched, event);
}

// ---- page buttons ----

void TfrmZVRMain::UpdatePageButtons() {
    // The state also depends on whether the print tab is visible, so this has to be called after a
    // step that may show or hide that tab.
    const TPageButtons states = PageButtonStates(pgcMain->ActivePageIndex(), pgcMain->TabVisible(pgPage10));
    btnPriorPage->setEnabled(states.prior);
    btnNextPage->setEnabled(states.next);
}

// A snapshot indexed by page number. Besides finding the neighbouring page, it turns a tab index
// back into a page, which is needed because the two numberings differ once a tab is hidden.
TTabVisibility TfrmZVRMain::TabsShown() const {
    TTabVisibility visible{};
    for (int page = 0; page < MainPageCount; ++page)
        visible[static_cast<size_t>(page)] = pgcMain->TabVisible(page);
    return visible;
}

void TfrmZVRMain::btnPriorPageClick() {
    // The button is off while events are processed, so a second click already waiting does not
    // start another change inside this one. The active page is read after that, since the waiting
    // events may have changed it.
    btnPriorPage->setEnabled(false);
    UI().ProcessPendingEvents();
    const int page = pgcMain->ActivePageIndex();
    if (page > 0) {
        const int prior = PriorVisiblePage(TabsShown(), page);
        // Goes through the leaving checks of the current page, so the page may stay. With no
        // visible page before this one nothing happens.
        if (prior >= 0)
            pgcMain->SelectPage(prior);
    }
    UI().ProcessPendingEvents();
    btnPriorPage->setEnabled(true);
    // Corrects the plain enabling above for the page now shown, for instance by switching the
    // button off on the first one.
    UpdatePageButtons();
}

void TfrmZVRMain::btnNextPageClick() {
    btnNextPage->setEnabled(false);
    UI().ProcessPendingEvents();
    const int page = pgcMain->ActivePageIndex();
    // On the last page there is nothing to move to.
    if (page < MainPageCount - 1)
        pgcMain->SelectPage(NextVisiblePage(TabsShown(), page));
    UI().ProcessPendingEvents();
    btnNextPage->setEnabled(true);
    UpdatePageButtons();
}

// A regular change that runs the leaving and the entering handlers; ShowPageSilently skips both.
bool TfrmZVRMain::SelectPage(int page) { return pgcMain->SelectPage(page); }

void TfrmZVRMain::ShowPageSilently(int page) { pgcMain->SetActivePageSilently(page); }

// ---- entering a page ----

void TfrmZVRMain::ShowFailure(const std::exception& e) { ShowMsgError(e.what()); }

void TfrmZVRMain::pgcMainChange() {
    // On a regular change the window is busy already and this changes nothing. EnterPage and the
    // closing actions call this method directly, and then the busy state starts here.
    SetBusy(true);
    MainlandPageActive = false;
    if (QWidget* secuCode = NamedControl("cjdb_SECU_CODE0"))
        secuCode->setProperty("Tag", 1);
    bool entered = false;
    try {
        DisablePanels();
        std::string message;
        int failedPage = AllPagesPassed;
        // The check runs with the notices held. The inner try releases them before the exception
        // reaches the outer handler.
        try {
            failedPage = CheckAllPages(dm_, message);
        } catch (...) {
            EnablePanels();
            throw;
        }
        EnablePanels();
        const int tab = pgcMain->TabIndex();
        // A failure stops the change only when it lies before the tab entered: one at 2 bars the
        // way to tab 5 but not to tab 1, so the user can always go back to correct it. The window
        // then returns to the page just left, whose tab index pgcMainChanging stored.
        if (failedPage < tab) {
            ShowPageSilently(PageOfTabIndex(TabsShown(), leftTabIndex_));
            ShowMsgError(message);
        } else {
            HideWarningHint();
            UpdatePageButtons();
            UI().ProcessPendingEvents();
            // EnterPage sets this when the user declined the page and it has already run the whole
            // change for the next one. The focus steps must then not run a second time.
            bool skipped = false;
            EnterPage(pgcMain->ActivePageIndex(), skipped);
            entered = !skipped;
        }
    } catch (const std::exception& e) {
        // Entering has failed but the page control already shows the new page, so the current page
        // is taken from there before the panels are released.
        currentPage_ = pgcMain->ActivePage();
        try {
            EnablePanels();
        } catch (...) {
            // The window comes back usable even when a panel cannot be re-read;
            // the first failure is the one shown.
        }
        SetBusy(false);
        ShowFailure(e);
        return;
    }
    // Set before the release, so that the panels on the page entered are read again with what its
    // steps have changed.
    currentPage_ = pgcMain->ActivePage();
    EnablePanels();
    SetBusy(false);
    if (!entered)
        return;
    const int tab = pgcMain->TabIndex();
    btnPrintThisOne->setVisible(tab == 2 || tab == 3);
    // The focus can only be set now that the window takes input again. A failure here leaves the
    // page entered and is only shown.
    try {
        FocusAndComplete(pgcMain->ActivePageIndex());
    } catch (const std::exception& e) {
        ShowFailure(e);
    }
}

void TfrmZVRMain::EnterPage(int page, bool& skipped) {
    IZVRMainPage* steps = PageSteps(page);
    // An empty question means there is nothing to ask; without the accessible version the user is
    // never asked.
    const std::string question = AccessibleVersion ? AccessibleEntryQuestion(dm_, page) : std::string();
    if (!question.empty() && !ShowMsgYesNo(question)) {
        ShowPageSilently(NextVisiblePage(TabsShown(), page));
        skipped = true;
        // The next page is shown without events, so its entering steps are started here by hand.
        // It may ask a question of its own and be skipped as well.
        pgcMainChange();
        return;
    }
    auto reread = [](std::initializer_list<TJDBKernel*> panels) {
        for (TJDBKernel* panel : panels)
            panel->ResetData();
    };
    switch (page) {
    case pgPage0:
        for (const char* name : {"cbUpdate", "edtUpdateDate", "plUpdateDate", "labUpdateDate"})
            SetControlShown(name, LoginMode == LoginMode2D);
        break;
    case pgPage1:
        reread({mpnlDepnt});
        break;
    case pgPage2:
        reread({mpnlIncom});
        break;
    case pgPage3:
        if (auto* label = Control<QLabel>("DeductMsg"))
            label->clear();
        reread({mpnlDeductCalcDetail, mpnlDeduct});
        break;
    case pgPage4:
        reread({mpnlDeductTotal});
        UpdateIncomeRanks(dm_);
        break;
    case pgPage5:
        reread({mpnlTestCalc});
        break;
    case pgPage6:
        reread({mpnlInvest});
        break;
    case pgPage7:
        reread({mpnlRehouse});
        break;
    case pgPage8:
        reread({mpnlMainland});
        MainlandPageActive = true;
        break;
    case pgPage13:
        reread({mpnlBasicIncom});
        break;
    case pgPage14:
        reread({mpnlBasicIncomTot});
        break;
    case pgPage9:
        // The filing pages leave the method here because EnterFilingPage processes the events and
        // runs the page's steps itself; going on would run Enter twice.
        EnterFilingPage(false);
        return;
    case pgPage12:
        EnterFilingPage(true);
        return;
    default:
        break;
    }
    // What the panels have just read is drawn before the page's own steps begin.
    UI().ProcessPendingEvents();
    if (steps)
        steps->Enter();
}

// Fills the filing page for the internet or the barcode way. The controls of the two pages differ
// by the suffix "2", so "cedtUploadData_Null" becomes "cedtUploadData_Null2" on the barcode page.
// The page's own steps run last, when the figures and the bank name are in place.
void TfrmZVRMain::EnterFilingPage(bool barcode) {
    const int page = barcode ? pgPage12 : pgPage9;
    ShowPageSilently(pgPage1);
    ShowPageSilently(page);
    if (!barcode)
        SetControlShown("Button4", AccessibleVersion);
    if (AccessibleVersion)
        ShowMsgInfo(FilingInfoText(dm_, barcode));
    if (NothingToPayOrRefund(dm_))
        ShowMsgInfo(NoPaymentNotice());
    TMemoryParsing& upload = dm_.mpUploadData;
    (barcode ? mpnlCalcAll2 : mpnlCalcAll)->ResetData();
    (barcode ? mpnlUploadData2 : mpnlUploadData)->ResetData();
    UI().ProcessPendingEvents();
    const std::string suffix = barcode ? "2" : "";
    if (barcode) {
        // For any STUS other than "5", an empty one included, the date's label and editor are
        // hidden.
        if (Trimmed(upload.GetFieldAsString("STUS")) != "5") {
            SetControlShown("labADate", false);
            SetControlShown("JDBDate", false);
        }
        dm_.LoadBankTable(Trimmed(upload.GetFieldAsString("BANK_TP")));
    }
    // The kind's table is loaded when another one is in mpCodeBank.
    const std::optional<TBankEntry> bank =
        LookUpBank(dm_, upload.GetFieldAsString("BANK_TP"), upload.GetFieldAsString("BANK"));
    std::optional<std::string> bankName;
    if (bank)
        bankName = bank->name;
    // Set before the length label is decided, which is shown only with a bank that was found.
    BankNotFound = !bankName.has_value();
    if (auto* nameEdit = Control<TJDBEdit>(("cedtUploadData_Null" + suffix).c_str()))
        nameEdit->SetText(bankName.value_or(std::string()));
    if (auto* lengthLabel = Control<QLabel>(("labAccLen" + suffix).c_str())) {
        QWidget* account = Control(("cedtUploadData_ACCT_NO" + suffix).c_str());
        // The label appears only when the account editor is shown, the bank is known and a length
        // is required; a RequiredAcctLen of 0 counts as none. With a length of 14 it reads
        // "帳號需14位". isVisibleTo looks only at the widgets up to this window, so the answer does
        // not depend on the window being on the screen.
        const bool shown = account && account->isVisibleTo(this) && RequiredAcctLen != 0 && !BankNotFound;
        lengthLabel->setVisible(shown);
        lengthLabel->setText(Q("帳號需" + std::to_string(RequiredAcctLen) + "位"));
    }
    if (IZVRMainPage* steps = PageSteps(page))
        steps->Enter();
}

// The last part of entering a page, run once the window is no longer busy. The page's Focus step
// comes first and its Complete step last, after the values set in between.
void TfrmZVRMain::FocusAndComplete(int page) {
    if (IZVRMainPage* steps = PageSteps(page))
        steps->Focus(AccessibleVersion);
    switch (page) {
    case pgPage4: {
        auto* shown = Control<TJDBEdit>("cedtDeductTotal_DISAB_NO");
        // The editor may hold a count that is not yet in the record, so its text goes first and
        // the field is used only when the control is missing.
        const std::string count = shown ? shown->Text() : dm_.mpDeductTotal.GetFieldAsString("DISAB_NO");
        if (UpdateDisabilityDeduction(dm_, count))
            mpnlDeductTotal->ResetData();
        SetControlShown("Label21", PreschoolNotApplicable(dm_));
        break;
    }
    case pgPage5:
        mpnlTestCalc->ResetData();
        break;
    default:
        break;
    }
    // The payment way "0" becomes "4" when nothing is paid or refunded: the
    // barcode page's on tab 11 (in every mode, its change handler detached),
    // the internet page's on tab 12.
    const int tab = pgcMain->TabIndexOf(page);
    if (tab == 11 || tab == 12) {
        const bool barcode = tab == 11;
        auto* stus = Control<TJDBCodeComboBox>(barcode ? "cccbSelectSTUS2" : "cccbSelectSTUS");
        if (stus && NothingToPayOrRefund(dm_) && stus->GetCode() == "0") {
            if (barcode) {
                auto handler = std::exchange(stus->OnChange, nullptr);
                stus->SetCode("4");
                stus->OnChange = std::move(handler);
            } else {
                stus->SetCode("4");
            }
        }
    }
    if (IZVRMainPage* steps = PageSteps(page))
        steps->Complete();
}

// ---- leaving a page ----

namespace {

// The named controls under a widget, found in one walk of it; a name not
// under it is looked for in the whole window.
class TNamedControls {
public:
    // With two controls of one name, emplace keeps the first. The list holds bare pointers taken
    // at this moment, so an object of this class should live no longer than the call that reads
    // the page.
    TNamedControls(const QWidget* root, const QWidget* window) : window_(window) {
        for (QWidget* w : root->findChildren<QWidget*>())
            if (!w->objectName().isEmpty())
                byName_.emplace(w->objectName(), w);
    }
    template <class T> T* Find(const char* name) const {
        auto it = byName_.find(QString::fromLatin1(name));
        // A control of that name but of another class does not count; the search then goes on in
        // the whole window.
        if (it != byName_.end())
            if (auto* found = qobject_cast<T*>(it->second))
                return found;
        return window_->findChild<T*>(QString::fromLatin1(name));
    }

private:
    const QWidget* window_;
    std::unordered_map<QString, QWidget*> byName_;
};

} // namespace

// Reads what the basic page shows, not what the record holds: the rules for leaving the page are
// applied before the values are stored. Where a control is missing, the record's field stands in.
// The four names and addresses come out in UTF-8, while the other texts stay as the editors or
// fields give them.
TBasicPageValues TfrmZVRMain::ReadBasicPageValues() const {
    TBasicPageValues v;
    TMemoryParsing& basic = dm_.mpBasic;
    const TNamedControls page(pages_[pgPage0], this);
    auto unicode = [&page](const char* name, const std::string& fallback) {
        // A bound editor of that name is turned down, and the stored field is converted in its
        // place.
        if (auto* edit = page.Find<QLineEdit>(name); edit && !qobject_cast<TJDBEdit*>(edit))
            return edit->text().toStdString();
        return Cp950ToUtf8(fallback);
    };
    v.teNM = unicode("teNM", basic.GetFieldAsString("TAX_PAYER"));
    v.teSpousNM = unicode("teSpousNM", basic.GetFieldAsString("SPOUS"));
    v.teADDR = unicode("teADDR", basic.GetFieldAsString("ADDR"));
    v.teCOMU_ADDR = unicode("teCOMU_ADDR", basic.GetFieldAsString("COMU_ADDR"));
    auto bound = [&page, &basic](const char* name, const char* field) {
        if (auto* edit = page.Find<TJDBEdit>(name))
            return edit->Text();
        return basic.GetFieldAsString(field);
    };
    v.IDN = bound("cedtBasic_IDN", "IDN");
    v.SPOUS = bound("cedtBasic_SPOUS", "SPOUS");
    v.SPOUS_IDN = bound("cedtBasic_SPOUS_IDN", "SPOUS_IDN");
    v.SPOUS_BIRTH = bound("cedtBasic_SPOUS_BIRTH", "SPOUS_BIRTH");
    v.TEL_D1 = bound("cedtBasic_TEL_D1", "TEL_D1");
    v.TEL_D2 = bound("cedtBasic_TEL_D2", "TEL_D2");
    // The editor's name ends in N1, but the field is called TEL_N.
    v.TEL_N1 = bound("cedtBasic_TEL_N1", "TEL_N");
    // The birth year: the editor shows it without the era's "-".
    v.BIRTH = bound("cedtBasic_BIRTH", "BIRTH");
    // Without the era list the sign tells the era: "-5" gives type 1 and the year "5", while "70"
    // gives type 0 and stays as it is. The sign is removed in either case, so the year must be
    // read together with birthType.
    if (auto* era = page.Find<QComboBox>("cbxBIRTH_TYPE"))
        v.birthType = era->currentIndex();
    else
        v.birthType = !v.BIRTH.empty() && v.BIRTH.front() == '-' ? 1 : 0;
    if (!v.BIRTH.empty() && v.BIRTH.front() == '-')
        v.BIRTH.erase(0, 1);
    if (auto* box = page.Find<QCheckBox>("jdbcFLG_LAW_SEPARATE"))
        v.flgLawSeparate = box->isChecked();
    if (auto* box = page.Find<QCheckBox>("jdbcFLG_YN_SEPARATE"))
        v.flgYNSeparate = box->isChecked();
    auto* date = page.Find<TCustomDateEdit>("edtUpdateDate");
    v.updateDateShown = date && date->isVisibleTo(this);
    if (auto* box = page.Find<QCheckBox>("cbUpdate"))
        v.updateChecked = box->isChecked();
    if (date)
        v.updateDateText = date->GetDateText();
    return v;
}

void TfrmZVRMain::FocusControl(const std::string& name) {
    if (name.empty())
        return;
    // A control that is missing, disabled or not shown is passed over and the focus stays where it
    // was.
    if (QWidget* w = findChild<QWidget*>(Q(name)); w && w->isEnabled() && w->isVisibleTo(this))
        w->setFocus(Qt::OtherFocusReason);
}

// Only month and day are given. A service can stand in for the clock of the machine.
TMonthDay TfrmZVRMain::Today() const {
    if (services_.Today)
        return services_.Today();
    const QDate today = QDate::currentDate();
    return {today.month(), today.day()};
}

namespace {

// Writes a panel back into its record when there is one.
void WriteBack(TJDBKernel* panel, TMemoryParsing& set) {
    // On an empty set there is no record to update, and the panel's contents are not stored.
    if (set.GetRecordCount() > 0)
        panel->UpdateRecord();
}

} // namespace

void TfrmZVRMain::pgcMainChanging(bool& allowChange) {
    // With no current page, a recomputation made while leaving does not read the old page's panels
    // again.
    currentPage_ = nullptr;
    SetBusy(true);
    const int tab = pgcMain->TabIndex();
    try {
        // LeavePage gives two answers: its result says whether this tab is to be remembered as the
        // one left, and leftAllowed_ whether the change may go on. The index is read before the
        // call and used by pgcMainChange to find the way back.
        if (LeavePage(pgcMain->ActivePageIndex()))
            leftTabIndex_ = tab;
        allowChange = leftAllowed_;
    } catch (const std::exception& e) {
        allowChange = false;
        ShowFailure(e);
    }
    // The control to correct takes the focus once the window is usable again.
    const std::string focus = std::exchange(focusAfterLeaving_, std::string());
    // A change that goes on stays busy into the page entered (pgcMainChange
    // follows at once): the whole window is disabled and enabled once a change.
    if (allowChange && focus.empty())
        return;
    SetBusy(false);
    // The user stays, so the page becomes the current one again and its panels are read at the
    // next release.
    if (!allowChange)
        currentPage_ = pgcMain->ActivePage();
    FocusControl(focus);
}

// Checks and stores the page being left, and recomputes where later pages depend on it. CheckData
// gives true when it has found an error, hence the negations. The result is false only when the
// rules of the basic page ended early; otherwise leftAllowed_ alone decides about the change.
bool TfrmZVRMain::LeavePage(int page) {
    leftAllowed_ = true;
    switch (page) {
    case pgPage0: {
        // An empty birth year fails the age rule; the panel's check names it.
        if (auto* birth = qobject_cast<TJDBEdit*>(NamedControl("cedtBasic_BIRTH")))
            birth->CheckEmpty = true;
        // The panel's own check is handed over as a function, so the rules call it at their own
        // point in the order and can end before it.
        const TLeaveResult result = BasicPageLeavingRules(
            ReadBasicPageValues(), dm_.mpCodeCmpIDN, [this] { return mpnlBasic->CheckData(); }, Today());
        focusAfterLeaving_ = result.focus;
        leftAllowed_ = result.allow && !result.endedEarly;
        if (result.endedEarly)
            return false;
        if (result.allow) {
            // The values are stored only after the rules have let the page go, so a refused page
            // leaves the record unchanged.
            WriteBack(mpnlBasic, dm_.mpBasic);
            TMemoryParsing& basic = dm_.mpBasic;
            // Without a spouse's IDN the spouse's disability entry and name code must not stay in
            // the record, where the computation below would still find them.
            if (basic.GetRecordCount() > 0 && Trimmed(basic.GetFieldAsString("SPOUS_IDN")).empty()) {
                basic.MoveTo(0);
                basic.Edit();
                basic.SetFieldAsString("SPOUS_DISAB", "");
                basic.SetFieldAsString("SPOUSCODE", "");
                basic.Post();
            }
            Recalculate();
        }
        return true;
    }
    case pgPage4:
        leftAllowed_ = !mpnlDeductTotal->CheckData();
        if (leftAllowed_)
            WriteBack(mpnlDeductTotal, dm_.mpDeductTotal);
        return true;
    case pgPage7:
        leftAllowed_ = !mpnlRehouseSum->CheckData();
        if (leftAllowed_) {
            // The order matters: the sums are stored first, carried over from the record next, and
            // only then is the return recomputed.
            WriteBack(mpnlRehouseSum, dm_.mpRehouseSum);
            CarryOverRehouseAmounts(dm_);
            Recalculate();
        }
        return true;
    case pgPage8:
        leftAllowed_ = !mpnlMainland->CheckData();
        if (leftAllowed_)
            WriteBack(mpnlMainland, dm_.mpMainland);
        return true;
    case pgPage14:
        // This page has no check of its own and can always be left.
        WriteBack(mpnlBasicIncomTot, dm_.mpBasicImcomTot);
        Recalculate();
        return true;
    case pgPage12:
    case pgPage9: {
        const bool barcode = page == pgPage12;
        // The filing pages are stored without complaint, so an unfinished entry does not keep the
        // user on the page. The flag is cleared on both ways out; left on, it would silence the
        // errors of the other panels too.
        quietUpdate_ = true;
        try {
            // Both filing pages lie over the same record, so only the page that belongs to the
            // login mode writes it. The other page's panel could hold old values and would
            // overwrite it.
            if (barcode == (LoginMode == LoginMode2D))
                WriteBack(barcode ? mpnlUploadData2 : mpnlUploadData, dm_.mpUploadData);
        } catch (...) {
            quietUpdate_ = false;
            throw;
        }
        quietUpdate_ = false;
        return true;
    }
    default:
        return true;
    }
}

// ---- the bottom bar ----

void TfrmZVRMain::btnCloseClick() { close(); }

void TfrmZVRMain::btnHelpClick() { acHelp->trigger(); }

void TfrmZVRMain::acHelpExecute() {
    const std::string help = ExeDir + "ZVRhelp_ic.chm";
    // With the error code the test does not throw; a path that cannot be examined counts as a
    // missing file.
    std::error_code error;
    if (std::filesystem::exists(help, error))
        services_.OpenUrl(help);
    else
        ShowMsgError("Error_No_Help");
}

void TfrmZVRMain::labURL1Click() { services_.OpenUrl(labURL2->text().toStdString()); }

void TfrmZVRMain::BtnCheckNoClick() {
    // Off while the check is open, so that it cannot be started twice. Without the service
    // HouseholdChecked keeps its value.
    BtnCheckNo->setEnabled(false);
    if (services_.ShowHouseholdCheck)
        HouseholdChecked = services_.ShowHouseholdCheck(false);
    BtnCheckNo->setEnabled(true);
}

void TfrmZVRMain::GradBtn2Click() {
    std::optional<std::string> password = InputPassword(6);
    // A cancelled or blank entry keeps the password set before. Spaces around the new one are not
    // part of it.
    if (password && !Trimmed(*password).empty())
        FilePassword = Trimmed(*password);
}

// ---- closing ----

class TfrmZVRMain::CloseActions : public ICloseQueryActions {
public:
    explicit CloseActions(TfrmZVRMain& form) : form_(form) {}
    // Neither way runs the leaving steps of the page shown before. With events the entering half
    // is run in addition, with its checks and its focus.
    void ShowPage(int page, bool withEvents) override {
        form_.ShowPageSilently(page);
        if (withEvents)
            form_.pgcMainChange();
    }
    TSaveOutcome SaveReturn() override { return SavePendingReturn(form_); }
    void DeleteReportFiles() override {
        if (form_.services_.DeleteReportFiles)
            form_.services_.DeleteReportFiles();
    }
    bool ReturnToLogin() override { return form_.ReturnToLogin(); }

private:
    TfrmZVRMain& form_;
};

void TfrmZVRMain::FormCloseQuery(bool& canClose) {
    TMemoryParsing& basic = dm_.mpBasic;
    // Brought up to date before anything is saved, since SaveReturn builds the suggested file name
    // from it.
    LoginTaxpayerName = Trimmed(basic.GetFieldAsString("TAX_PAYER"));
    TCloseQueryState state;
    state.loginMode = LoginMode;
    // Without the choice control, existing deduction records count as itemising. When the control
    // has a valid index, it decides alone, and index 1 means itemised.
    bool itemised = dm_.mpDeduct.GetRecordCount() > 0;
    if (QWidget* choice = Control("RadioGroup1"); choice && choice->property("ItemIndex").isValid())
        itemised = choice->property("ItemIndex").toInt() == 1;
    // True when there are loan records and the deductions are itemised, yet no deduction of type
    // "6" is entered. Three loans and an entry "6" give no reminder; the same loans without it do.
    state.loanInterestReminder =
        dm_.mpDeb.GetRecordCount() > 0 && itemised && !dm_.mpDeduct.Locate({"DED_TP"}, {"6"}, false);
    // The return counts as filed when a setting is stored under the taxpayer's IDN, so the answer
    // follows the person and not the file that is open.
    state.filed = !dm_.ReadSetting("PfnAddr-" + Trimmed(basic.GetFieldAsString("IDN"))).empty();
    state.receiptCopyC = ReportCopyExists(dm_, PrnDataDir, "-RptC");
    state.reportCopyA = ReportCopyExists(dm_, PrnDataDir, "-RptA");
    CloseActions actions(*this);
    canClose = CloseQuery(state, actions);
}

void TfrmZVRMain::FillUnicodeEditors(const std::string& nameCode) {
    TMemoryParsing& basic = dm_.mpBasic;
    auto fillEditor = [this](const char* name, const std::string& code, const std::string& plain) {
        if (auto* edit = Control<QLineEdit>(name))
            edit->setText(Q(UnicodeOf(code, plain)));
    };
    const std::string ownCode = basic.GetFieldAsString("NMCODE");
    // The code handed in is used only while the record has none of its own, so a stored name code
    // is not replaced by the one from the login.
    fillEditor("teNM", Trimmed(ownCode).empty() ? nameCode : ownCode, basic.GetFieldAsString("TAX_PAYER"));
    fillEditor("teSpousNM", basic.GetFieldAsString("SPOUSCODE"), basic.GetFieldAsString("SPOUS"));
    fillEditor("teADDR", basic.GetFieldAsString("ADDRCODE"), basic.GetFieldAsString("ADDR"));
    fillEditor("teCOMU_ADDR", basic.GetFieldAsString("COMU_ADDRCODE"), basic.GetFieldAsString("COMU_ADDR"));
}

TSaveOutcome TfrmZVRMain::SaveReturn(const std::string& suggestedName) {
    // The return record file carries a repurchase year's tax amounts only
    // with a house sold in that year: amounts without their sale are refused
    // here with the page's message, as on leaving the page, so that the file
    // opens with the tax the window shows.
    if (pgcMain->ActivePageIndex() == pgPage7 && mpnlRehouseSum->CheckData()) {
        // Ends a busy state the caller may have set, so the user can correct the page.
        SetBusy(false);
        return TSaveOutcome::Failed;
    }
    SetBusy(true);
    DisablePanels();
    // Stays like this when the dialog is closed without a path, which tells the caller that
    // nothing was written but nothing failed either.
    TSaveOutcome outcome = TSaveOutcome::Cancelled;
    try {
        FileRequest request;
        request.kind = FileDialogKind::Save;
        request.title = sdSaveTitle;
        request.folder = CurrentDataFile.empty()
                             ? std::string()
                             : std::filesystem::path(CurrentDataFile).parent_path().string();
        // The name is converted from code page 950 because the rest of the file name is UTF-8.
        request.fileName = suggestedName.empty() ? "105年度-" + Cp950ToUtf8(LoginTaxpayerName) + "." + DataFileExt
                                                 : suggestedName;
        request.filter = sdSaveFilter;
        ShowMsgInfo("Warning_IO_SavingData");
        if (std::optional<std::string> path = UI().PromptFile(request)) {
            std::string file = *path;
            // The extension is added only to a name without one: "return" gets it, while
            // "return.bak" keeps its own.
            if (std::filesystem::path(file).extension().empty() && !DataFileExt.empty())
                file += "." + DataFileExt;
            outcome = SaveReturnFile(dm_, file) ? TSaveOutcome::Saved : TSaveOutcome::Failed;
        }
    } catch (const std::exception& e) {
        outcome = TSaveOutcome::Failed;
        ShowFailure(e);
    }
    // Reached after success, cancelling and failure alike, so the panels and the window do not
    // stay held.
    EnablePanels();
    SetBusy(false);
    return outcome;
}

// Hides the window, clears what belongs to the last login and runs the start-up again. The window
// is shown in either case, which runs FormShow through showEvent; the result tells whether a new
// login was made, and is false as well when there is no start-up service.
bool TfrmZVRMain::ReturnToLogin() {
    hide();
    HouseholdNo.clear();
    LoginTaxpayerName.clear();
    TaxpayerNameCode.clear();
    LoginHouseholdIDN.clear();
    CardPayKind.clear();
    const bool loggedIn = services_.RunStartUp && services_.RunStartUp();
    UI().ProcessPendingEvents();
    show();
    return loggedIn;
}

// A failure during the query keeps the window open, so that the return is not lost unsaved.
// FormClose runs only once closing is settled.
void TfrmZVRMain::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    try {
        FormCloseQuery(canClose);
    } catch (const std::exception& e) {
        canClose = false;
        ShowFailure(e);
    }
    if (!canClose) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TfrmZVRMain::FormClose() {
    // The test keeps the pattern from being applied without a folder.
    if (!TempDir.empty())
        DeleteFiles(TempDir, "*.tax");
    controlNameList_.clear();
    // The panels are held again as before the first showing; FormShow releases them if the window
    // is shown once more.
    DisablePanels();
    UI().ProcessPendingEvents();
}
