/*
 * Builds the updater window in code and keeps it in step with an update run that it owns. Each
 * change the run reports comes back through OnChanged to ShowView, which copies the run's view
 * into the widgets. The first show posts StepRun, which performs one step and posts itself again
 * until the run has no more to do, so paints and clicks are handled in between. Two flags govern
 * this: started_ keeps the first show from starting a second chain, and closing_ ends the chain
 * once the window closes.
 */
#include "updater/update/widgets/uUpdateMain.h"

#include "updater/update/UpdateSupport.h"
#include "recordmodel/widgets/AccessibleCaptions.h"
#include "recordmodel/widgets/Placement.h"
#include "recordmodel/fonts/ProgramFont.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The arguments travel as separate list entries, so a path with a space, such as "C:/My App/",
// stays one argument without quoting.
bool StartDetachedProcess(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& folder) {
    QStringList list;
    for (const std::string& argument : arguments)
        list << Text(argument);
    return QProcess::startDetached(Text(program), list, Text(folder));
}

} // namespace

// The parameter is moved from, so run_ is built from the member options_, which the class declares
// before run_ and thus initialises first. Build must come before ShowView, which writes to the
// widgets it creates.
TfrmUpdateMain::TfrmUpdateMain(TUpdateOptions options, QWidget* parent)
    : QWidget(parent), StartDetached(StartDetachedProcess), options_(std::move(options)),
      run_(std::make_unique<TUpdateRun>(options_)) {
    Build();
    run_->OnChanged = [this] { ShowView(run_->View()); };
    ShowView(run_->View());
}

// OnChanged is cleared first, so that a change made while quitting no longer leads back into a
// window that is going away.
TfrmUpdateMain::~TfrmUpdateMain() {
    run_->OnChanged = nullptr;
    run_->Quit();
    run_->SaveLog();
}

void TfrmUpdateMain::Build() {
    PlaceForm(*this, {.name = "frmUpdateMain", .caption = QStringLiteral("Update Program V2009080404"),
                      .size = {535, 414}, .font = ProgramFontPixels(QStringLiteral("新細明體"), 12)});
    // A screen reader meets a window named by its title, not a filler.
    SetAccessibleRole(this, QAccessible::Window);
    GroupBox1 = Place<QGroupBox>(this, "GroupBox1", {8, 6, 519, 54}, {.caption = QStringLiteral("主程式")});
    Label1 = Place<QLabel>(GroupBox1, "Label1", {14, 22, 72, 20}, {.caption = QStringLiteral("目前版本：")});
    lblNowVersion = Place<QLabel>(GroupBox1, "lblNowVersion", {86, 22, 160, 20}, {.caption = QString()});
    Label2 = Place<QLabel>(GroupBox1, "Label2", {262, 22, 72, 20}, {.caption = QStringLiteral("最新版本：")});
    lblNewVersion = Place<QLabel>(GroupBox1, "lblNewVersion", {334, 22, 170, 20}, {.caption = QString()});

    gbDownload = Place<QGroupBox>(this, "gbDownload", {8, 66, 519, 298}, {.caption = QStringLiteral("下載訊息")});
    vleLog = Place<QTableWidget>(gbDownload, "vleLog", {8, 20, 503, 240}, {.tab = 0});
    // The columns must exist before they are labelled: the table drops labels beyond its column
    // count.
    vleLog->setColumnCount(2);
    vleLog->setHorizontalHeaderLabels({QStringLiteral("時間"), QStringLiteral("訊息")});
    // 114 pixels as designed, or what the time takes in this system's font.
    vleLog->setColumnWidth(0, std::max(114, vleLog->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 10));
    vleLog->verticalHeader()->setDefaultSectionSize(vleLog->fontMetrics().height() + 6);
    vleLog->setColumnWidth(1, 362);
    vleLog->horizontalHeader()->setStretchLastSection(true);
    vleLog->verticalHeader()->hide();
    vleLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vleLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    vleLog->setWordWrap(false);
    // Tab and Shift+Tab go on to the buttons; the arrow keys move in the log.
    vleLog->setTabKeyNavigation(false);
    vleLog->setAccessibleName(QStringLiteral("下載訊息"));
    pbDownloadStatus = Place<QProgressBar>(gbDownload, "pbDownloadStatus", {8, 268, 503, 20});
    pbDownloadStatus->setTextVisible(false);

    SetTabPosition(gbDownload, 0);
    btnCancel = Place<QPushButton>(this, "btnCancel", {340, 374, 90, 30}, {.caption = QStringLiteral("取消下載"), .tab = 1});
    btnEnd = Place<QPushButton>(this, "btnEnd", {437, 374, 90, 30}, {.caption = QStringLiteral("結束"), .tab = 2});
    connect(btnCancel, &QPushButton::clicked, this, &TfrmUpdateMain::btnCancelClick);
    connect(btnEnd, &QPushButton::clicked, this, &TfrmUpdateMain::btnEndClick);
    // Comes after gbDownload exists, because Button5 is placed in it, and before the first
    // ShowView, which already uses btnReload and Memo1.
    BuildMaintenancePages();
}

// Can be called as often as the run changes: the log grid only gains the rows it lacks. With 3
// rows shown and 5 log entries, the loop adds rows 3 and 4 and leaves the earlier ones as they
// are.
void TfrmUpdateMain::ShowView(const TUpdateView& view) {
    setWindowTitle(Text(view.caption.empty() ? "Update Program V2009080404" : view.caption));
    lblNowVersion->setText(Text(view.nowVersion));
    lblNewVersion->setText(Text(view.newVersion));
    // More rows than entries means the log was begun anew. With 5 rows shown and 2 entries, the
    // grid is emptied and both entries are inserted from row 0.
    if (static_cast<size_t>(vleLog->rowCount()) > view.log.size())
        vleLog->setRowCount(0);
    for (size_t row = static_cast<size_t>(vleLog->rowCount()); row < view.log.size(); ++row) {
        vleLog->insertRow(static_cast<int>(row));
        vleLog->setItem(static_cast<int>(row), 0, new QTableWidgetItem(Text(view.log[row].time)));
        vleLog->setItem(static_cast<int>(row), 1, new QTableWidgetItem(Text(view.log[row].text)));
        // Selection and scrolling follow the newest entry.
        vleLog->setCurrentCell(static_cast<int>(row), 1);
        vleLog->scrollToItem(vleLog->item(static_cast<int>(row), 1));
    }
    // Sizes beyond the bar's range are shown in KiB. Without a size the bar
    // is empty: a bar of no range would show Qt's busy indicator.
    const bool large = view.progressMax > 0x7FFFFFFF;
    // The bar counts in int, hence the scaling: a size of 3000000000 becomes 2929687. The maximum
    // is set before the value, since the bar ignores a value outside its current range.
    pbDownloadStatus->setMaximum(std::max(1, static_cast<int>(large ? view.progressMax / 1024 : view.progressMax)));
    pbDownloadStatus->setValue(static_cast<int>(large ? view.progressPosition / 1024 : view.progressPosition));
    pbDownloadStatus->setToolTip(Text(view.progressHint));
    gbDownload->setTitle(Text(view.groupCaption));
    btnCancel->setEnabled(view.cancelEnabled);
    ShowMaintenanceView(view);
    if (view.busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void TfrmUpdateMain::keyPressEvent(QKeyEvent* event) {
    // Ctrl+Tab and Ctrl+Shift+Tab, which the log does not take, move on too.
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && (event->modifiers() & Qt::ControlModifier)) {
        // Shift+Tab may arrive as Key_Backtab or as Key_Tab with the Shift modifier, so either one
        // means backwards.
        const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        focusNextPrevChild(!back);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Runs at every show, also after the window was hidden; FormActivate lets just the first one
// through.
void TfrmUpdateMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormActivate();
}

void TfrmUpdateMain::FormActivate() {
    if (started_)
        return;
    started_ = true;
    // The run lets events run while it waits: never inside the show itself.
    QTimer::singleShot(0, this, &TfrmUpdateMain::StepRun);
}

// Reposting with a timer instead of looping returns control to the event loop after each step. The
// timer is bound to this window, so a pending call is dropped when the window is destroyed.
void TfrmUpdateMain::StepRun() {
    if (closing_)
        return;
    try {
        if (run_->Step()) {
            QTimer::singleShot(0, this, &TfrmUpdateMain::StepRun);
            return;
        }
    } catch (const std::exception& e) {
        // An exception ends the chain: no further step is posted and no restart follows.
        UpdateSupport::ShowTextBox(e.what());
        return;
    }
    // closing_ is tested again because events handled during Step may have closed the window since
    // the test above.
    if (run_->State() == TUpdateState::Restarting && !closing_)
        Restart();
}

void TfrmUpdateMain::Restart() {
    UpdateSupport::ShowTextBox("將更新\"新版更新程式\"，新版程式即將關閉重新啟動！", false);
    StartDetached(run_->RestartProgram(), run_->RestartArguments(), options_.programDir);
    close();
}

// Takes the same way out as the title bar's close button, through closeEvent.
void TfrmUpdateMain::btnEndClick() { close(); }

void TfrmUpdateMain::btnCancelClick() { run_->btnCancelClick(); }

// closing_ is set before Quit, so a StepRun already queued returns without taking a step. The
// destructor calls Quit again, so Quit has to bear a second call.
void TfrmUpdateMain::closeEvent(QCloseEvent* event) {
    closing_ = true;
    run_->Quit();
    QWidget::closeEvent(event);
}
