/*
 * Connects the main window's download buttons to their dialogs and keeps their states current.
 * InstallDownloadButtons places the buttons and hooks up clicks, page shows and ID edits; the
 * handlers then ask the download rules for a state and apply it to a button found by name. One
 * services object is shared by the download and both list dialogs.
 */
#include "mainwindow/ZVRMainDownloads.h"

#include "exchange/widgets/ZVRDownloadMsg.h"
#include "exchange/widgets/ZVRReDownloadData.h"
#include "helpers/CusDialog.h"
#include "helpers/PendingEventsHold.h"
#include "helpers/ZVRLoginState.h"
#include "mainwindow/ZVRMain.h"
#include "mainwindow/ZVRMainDownloadRules.h"
#include "mainwindow/pages/deductions/ZVRDeductPage.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBGrid.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/Placement.h"

#include <QEvent>
#include <QLineEdit>

namespace {

void Apply(QWidget* button, const TButtonState& state) {
    // The lookup by name gives null when the form has no such button, which makes the update a
    // no-op.
    if (!button)
        return;
    button->setVisible(state.shown);
    button->setEnabled(state.enabled);
}

TGradBtn* Button(TfrmZVRMain& form, const char* name) { return form.findChild<TGradBtn*>(QString::fromLatin1(name)); }

// Runs a page's show handler whenever the page is shown.
class TPageShowFilter : public QObject {
public:
    TPageShowFilter(QObject* parent, std::function<void()> onShow) : QObject(parent), onShow_(std::move(onShow)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            // The hold lives just as long as the handler runs, and the event then continues to the
            // page as usual.
            TPendingEventsHold showing;
            onShow_();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onShow_;
};

void OnShow(QWidget* page, std::function<void()> handler) {
    // The page owns the filter as its parent, so the two are destroyed together.
    page->installEventFilter(new TPageShowFilter(page, std::move(handler)));
}

} // namespace

TDownldDepServices& MainDownloadServices() {
    static TDownldDepServices services;
    return services;
}

void btnDownLoadClick(TfrmZVRMain& form) {
    ShowMsgInfo("Hint_Download_Dep");
    // Panels and notifications are switched off while the download changes records, and the steps
    // after the try block switch them on again.
    form.DisablePanels();
    form.mpnlIncom->DBDisableNotify();
    try {
        {
            TfrmDownloadMsg notes(&form);
            notes.exec();
        }
        ShowDownldDep(MainDownloadServices());
    } catch (const std::exception& error) {
        ShowMsgError(error.what());
    }
    if (auto* grid = form.mpnlIncom->findChild<TJDBGrid*>(QStringLiteral("jdbgIncom")))
        grid->setEnabled(true);
    // Notifications return before the panels reload, and the button state is refreshed before the
    // user can act again.
    form.mpnlIncom->DBEnableNotify();
    form.mpnlIncom->ResetData();
    form.mpnlHint->ResetData();
    pgPage2Show(form);
    form.EnablePanels();
}

void btnDldIncomClick() {
    // The list kind is a global, so it is set before the dialog opens: 0 for income, 1 for
    // deductions.
    DownloadListKind = 0;
    ShowReDownloadData(MainDownloadServices());
}

void btnDldDeductClick() {
    DownloadListKind = 1;
    ShowReDownloadData(MainDownloadServices());
}

void pgPage2Show(TfrmZVRMain&form) { Apply(Button(form, "btnDldIncom"), DldIncomStateOnShow(LoginMode)); }

void pgPage3Show(TfrmZVRMain& form) {
    Apply(Button(form, "btnDldDeduct"), DldDeductState(form.DataModule(), LoginMode));
    Apply(Button(form, "btnDedMsg"), DedMsgState(form.DataModule()));
}

void cedtBasic_IDNChange(TfrmZVRMain& form) {
    Apply(Button(form, "btnDldIncom"), DldIncomStateOnIDChange(form.DataModule(), LoginMode));
}

// Needs the pages and the ID edit to exist already. Run it once per form, as another call would
// add further buttons and filters.
void InstallDownloadButtons(TfrmZVRMain& form) {
    const QFont font = ProgramFontPixels(QStringLiteral("新細明體"), 13);
    QWidget* panel = form.mpnlIncom;
    auto* download = Place<TGradBtn>(panel, "btnDownLoad", {330, 256, 400, 30},
                                     {.font = font, .caption = QStringLiteral("載入配偶或扶養親屬所得資料、扣除額資料"),
                                      .tab = 48});
    auto* list = Place<TGradBtn>(panel, "btnDldIncom", {740, 256, 272, 30},
                                 {.font = font, .caption = QStringLiteral("列印下載所得資料清單"), .tab = 49});
    QObject::connect(download, &TGradBtn::clicked, &form, [&form] { btnDownLoadClick(form); });
    QObject::connect(list, &TGradBtn::clicked, &form, [] { btnDldIncomClick(); });
    DeductPageHooks().PrintDownloadedDeductions = [] { btnDldDeductClick(); };
    OnShow(form.PageWidget(pgPage2), [&form] { pgPage2Show(form); });
    OnShow(form.PageWidget(pgPage3), [&form] { pgPage3Show(form); });
    if (auto* idn = form.findChild<QLineEdit*>(QStringLiteral("cedtBasic_IDN")))
        QObject::connect(idn, &QLineEdit::textChanged, &form, [&form] { cedtBasic_IDNChange(form); });
}
