/*
 * Lets the user pick one- or two-sided printing and PDF output, then puts the choice into the
 * shared variables DuplexPrint, MakePDF and PrintTypeStored and into the settings file. Each
 * showing reloads the controls from that file through FormShow, so a selection made before the
 * dialog is shown can be overwritten. Execute reports the outcome through the shared flag
 * PrintSettingOK, which FormShow clears and btnOKClick sets.
 */
#include "printing/widgets/PrintSetting.h"

#include "helpers/CusDialog.h"
#include "helpers/PendingEventsHold.h"
#include "platform/IniFile.h"
#include "printing/PrintSettings.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/Placement.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

namespace {

const char* const kFontName = "新細明體";

} // namespace

TfrmPrintSetting::TfrmPrintSetting(QWidget* parent) : QDialog(parent) { Build(); }

void TfrmPrintSetting::Build() {
    setObjectName(QStringLiteral("frmPrintSetting"));
    setWindowTitle(QStringLiteral("列印設定"));
    setFixedSize(300, 190);
    setFont(ProgramFontPixels(kFontName, 16));

    rdPrint = Place<QGroupBox>(this, "rdPrint", QRect(12, 8, 276, 60), {.tab = 0});
    rdPrintSingle = Place<QRadioButton>(rdPrint, "rdPrintSingle", QRect(12, 20, 120, 28),
                                        {.caption = QStringLiteral("單面列印"), .tab = 0});
    rdPrintDouble = Place<QRadioButton>(rdPrint, "rdPrintDouble", QRect(144, 20, 120, 28),
                                        {.caption = QStringLiteral("雙面列印"), .tab = 1});
    // The ids are the values PrintIndex returns, and btnOKClick takes any id but 0 as two-sided.
    // One button is checked from the start because a group with none checked gives the id -1,
    // which would count as two-sided.
    sides_ = new QButtonGroup(this);
    sides_->addButton(rdPrintSingle, 0);
    sides_->addButton(rdPrintDouble, 1);
    rdPrintSingle->setChecked(true);

    grp1 = Place<QGroupBox>(this, "grp1", QRect(12, 74, 276, 52), {.tab = 1});
    chkPDF = Place<QCheckBox>(grp1, "chkPDF", QRect(12, 14, 200, 28),
                              {.caption = QStringLiteral("產生PDF"), .tab = 0});

    btnOK = Place<TGradBtn>(this, "btnOK", QRect(40, 138, 100, 36),
                            {.caption = QStringLiteral("確定"), .tab = 2});
    btnCancle = Place<TGradBtn>(this, "btnCancle", QRect(160, 138, 100, 36),
                                {.caption = QStringLiteral("取消"), .tab = 3});
    connect(btnOK, &TGradBtn::clicked, this, &TfrmPrintSetting::btnOKClick);
    connect(btnCancle, &TGradBtn::clicked, this, &TfrmPrintSetting::btnCancleClick);
}

int TfrmPrintSetting::PrintIndex() const { return sides_->checkedId(); }

// An index without a button, such as 2, leaves the selection as it is.
void TfrmPrintSetting::SetPrintIndex(int index) {
    if (QAbstractButton* button = sides_->button(index))
        button->setChecked(true);
}

bool TfrmPrintSetting::Execute() {
    // exec() returns only after btnOKClick has finished, so the flag that handler sets after
    // accept() is final when it is read.
    exec();
    return PrintSettingOK;
}

void TfrmPrintSetting::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TPendingEventsHold showing; // the modal set-up runs no event loop
    FormShow();
}

void TfrmPrintSetting::FormShow() {
    PrintSettingOK = false;
    const TPrintSettingsChoice choice = ReadPrintSettingsFile();
    PrintTypeStored = choice.stored;
    // Without a stored choice of sides the radio buttons keep their present state.
    if (choice.stored && choice.duplex)
        SetPrintIndex(*choice.duplex ? 1 : 0);
    chkPDF->setChecked(choice.pdf);
}

void TfrmPrintSetting::btnOKClick() {
    DuplexPrint = PrintIndex() != 0;
    // When a caller has hidden grp1, the box still holds the value FormShow loaded, so OK writes
    // that one back.
    MakePDF = chkPDF->isChecked();
    PrintTypeStored = true;
    try {
        WritePrintSettings(DuplexPrint, MakePDF);
    } catch (const EIniFileException& error) {
        // The choice holds for this run all the same.
        ShowMsgError(error.what());
    }
    accept();
    PrintSettingOK = true;
}

void TfrmPrintSetting::btnCancleClick() { reject(); }
