/*
 * Lets the user preview or save as PDF one of three download lists, one list per row of the
 * dialog. Each time the program shows the dialog, the list copies are written first, and the
 * buttons then open the copy of their row. A preview may ask for the print settings before it goes
 * on, and both ways end in RunRow, which blocks the PDF buttons while the list is opened.
 */
#include "printing/widgets/DLRptSelect.h"

#include "helpers/PendingEventsHold.h"
#include "printing/PrintSettings.h"
#include "printing/ReferenceListCopies.h"
#include "printing/widgets/PrintSetting.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/Placement.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>

TfmrDLRptSelect::TfmrDLRptSelect(TdmZVRMain& dm, QWidget* parent) : QDialog(parent), dm_(dm) { Build(); }

void TfmrDLRptSelect::Build() {
    setObjectName(QStringLiteral("fmrDLRptSelect"));
    setWindowTitle(QStringLiteral("列印所得/扣除額下載清單"));
    // CustomizeWindowHint drops the default title bar buttons and only the title is asked for
    // again, so the window has no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(520, 250);
    setFont(ProgramFontPixels(QStringLiteral("新細明體"), 15));
    // These arrays are read by the same row number: 0 for the notes, 1 for income, 2 for
    // deductions. A change of order in one of them must be made in all.
    const std::array<const char*, 3> panels = {"pnlDldTitle", "pnlDLIncm", "pnlDLDeduct"};
    const std::array<const char*, 3> captions = {"所得及扣除額參考清單注意事項", "所得資料參考清單",
                                                 "扣除額資料參考清單"};
    const std::array<const char*, 3> previews = {"btnPrintDLTitle", "btnPrintDLIncm", "btnPrintDLDeduct"};
    const std::array<const char*, 3> pdfs = {"btnPDFDLTitle", "btnPDFDLIncm", "btnPDFDLDeduct"};
    std::array<QWidget*, 3> rowPanels{};
    std::array<TGradBtn*, 3> previewButtons{}, pdfButtons{};
    for (int row = 0; row < 3; ++row) {
        // The rows start at 16, 72 and 128. The last one ends at 168, above the bottom buttons at
        // 194.
        const int y = 16 + 56 * row;
        auto* panel = Place<QLabel>(this, panels[row], {16, y, 260, 40}, {.caption = QString::fromUtf8(captions[row])});
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        panel->setAlignment(Qt::AlignCenter);
        rowPanels[row] = panel;
        // The tab order runs along each row: 0 and 1, then 2 and 3, then 4 and 5. The bottom
        // buttons follow with 6 and 7.
        previewButtons[row] = Place<TGradBtn>(this, previews[row], {288, y + 2, 104, 36},
                                              {.caption = QStringLiteral("預覽列印"), .tab = 2 * row});
        pdfButtons[row] = Place<TGradBtn>(this, pdfs[row], {400, y + 2, 104, 36},
                                          {.caption = QStringLiteral("另存為PDF"), .tab = 2 * row + 1});
        // Each row's two buttons are named by the list they print.
        previewButtons[row]->setAccessibleName(QString::fromUtf8(captions[row]) +
                                               QStringLiteral(" 預覽列印"));
        pdfButtons[row]->setAccessibleName(QString::fromUtf8(captions[row]) + QStringLiteral(" 另存為PDF"));
    }
    // Hands the widgets from the arrays to the named members. This must come before the
    // connections below, which use the members.
    std::tie(pnlDldTitle, pnlDLIncm, pnlDLDeduct) = std::tuple(rowPanels[0], rowPanels[1], rowPanels[2]);
    std::tie(btnPrintDLTitle, btnPrintDLIncm, btnPrintDLDeduct) =
        std::tuple(previewButtons[0], previewButtons[1], previewButtons[2]);
    std::tie(btnPDFDLTitle, btnPDFDLIncm, btnPDFDLDeduct) = std::tuple(pdfButtons[0], pdfButtons[1], pdfButtons[2]);
    btnNext = Place<TGradBtn>(this, "btnNext", {150, 194, 100, 36}, {.caption = QStringLiteral("下一步"), .tab = 6});
    btnCancle =
        Place<TGradBtn>(this, "btnCancle", {270, 194, 100, 36}, {.caption = QStringLiteral("取消"), .tab = 7});

    connect(btnPrintDLTitle, &TGradBtn::clicked, this, &TfmrDLRptSelect::btnPrintDLTitleClick);
    connect(btnPrintDLIncm, &TGradBtn::clicked, this, &TfmrDLRptSelect::btnPrintDLIncmClick);
    connect(btnPrintDLDeduct, &TGradBtn::clicked, this, &TfmrDLRptSelect::btnPrintDLDeductClick);
    connect(btnPDFDLTitle, &TGradBtn::clicked, this, &TfmrDLRptSelect::btnPDFDLTitleClick);
    connect(btnPDFDLIncm, &TGradBtn::clicked, this, &TfmrDLRptSelect::btnPDFDLIncmClick);
    connect(btnPDFDLDeduct, &TGradBtn::clicked, this, &TfmrDLRptSelect::btnPDFDLDeductClick);
    connect(btnNext, &TGradBtn::clicked, this, &TfmrDLRptSelect::btnNextClick);
    connect(btnCancle, &TGradBtn::clicked, this, &TfmrDLRptSelect::btnCancleClick);
}

void TfmrDLRptSelect::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TPendingEventsHold showing; // the modal set-up runs no event loop
    // Spontaneous events come from the window system, for instance when a minimized window is
    // restored. They must neither move the window back to the centre nor write the copies again.
    if (event->spontaneous())
        return;
    // Subtracting the dialog's own centre gives its top left corner. On a free area of 1920 by
    // 1080 at the origin this is (959, 539) less (259, 124), so (700, 415).
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    FormShow();
}

// Writes the copies from the current data, so that a button does not open a list left from an
// earlier showing.
void TfmrDLRptSelect::FormShow() { WriteReferenceListCopies(dm_); }

// Switches only the PDF buttons. The preview buttons and the two at the bottom stay as they are.
void TfmrDLRptSelect::setBtnOpen(bool enabled) {
    for (TGradBtn* button : {btnPDFDLTitle, btnPDFDLIncm, btnPDFDLDeduct})
        button->setEnabled(enabled);
}

bool TfmrDLRptSelect::OpenReportData(int row, bool pdf) { return OpenReferenceListCopy(dm_, row, pdf); }

// Asks for the print settings only while none are stored, with the group grp1 hidden for this use.
void TfmrDLRptSelect::PreviewRow(int row) {
    if (!PrintTypeStored) {
        TfrmPrintSetting settings(this);
        settings.grp1->hide();
        settings.Execute();
        settings.grp1->show();
    }
    RunRow(row, false);
}

void TfmrDLRptSelect::RunRow(int row, bool pdf) {
    setBtnOpen(false);
    // The destructor enables the buttons again however RunRow is left, also when opening the list
    // throws. The form must therefore outlive the call.
    struct Reenable {
        TfmrDLRptSelect* form;
        ~Reenable() { form->setBtnOpen(true); }
    } reenable{this};
    OpenReportData(row, pdf);
}
