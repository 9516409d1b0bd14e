/*
 * Builds the common window of the income dialogs and connects its panel to the temporary record.
 * Derived constructors add their editors and buttons to that panel. At each showing the record is
 * made to exist, loaded into the editors and only then handed to FormShow, while StoreRecord takes
 * the entries back on confirm.
 */
#include "mainwindow/pages/income/ZVRIncomeDialog.h"

#include "helpers/PendingEventsHold.h"
#include "helpers/UserInterface.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/ZVRDataModule.h"

#include <QLabel>

TIncomeDialog::TIncomeDialog(TdmZVRMain& dm, const char* name, const QString& caption, QSize size, QWidget* parent)
    : QDialog(parent), dm_(dm) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    setFont(ProgramFontPixels(QStringLiteral("新細明體"), 13));
    resize(size);
    cpnlRentDeduct = new TJDBMemoryParsingPanel(this);
    cpnlRentDeduct->setObjectName(QStringLiteral("cpnlRentDeduct"));
    cpnlRentDeduct->setGeometry(0, 0, size.width(), size.height());
    cpnlRentDeduct->BeginLoad();
    cpnlRentDeduct->SetMemoryParsing(&dm_.mpRentDeductTemp);
    cpnlRentDeduct->Loaded();
}

void TIncomeDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TPendingEventsHold showing; // the modal set-up runs no event loop
    TMemoryParsing& temp = dm_.mpRentDeductTemp;
    // The panel needs a record to show and update, so an empty table gets a blank one first.
    if (temp.GetRecordCount() == 0) {
        temp.Append();
        temp.Post();
    }
    temp.First();
    // Must precede FormShow, whose overrides read and correct the loaded texts.
    cpnlRentDeduct->ResetData();
    FormShow();
}

TJDBEdit* TIncomeDialog::AmountEdit(const char* name, const char* field, const QRect& geometry, int length,
                                    const char* symbols) {
    // The tab order follows the order of creation, so editors must be created in the order the
    // user should walk through them, with PlaceButtons after them.
    auto* edit = Place<TJDBEdit>(cpnlRentDeduct, name, geometry, {.tab = tab_++});
    edit->SetJDBDataField(field);
    edit->SetAutoSetFormat(false);
    edit->SetValidTextType({ceftNumber, ceftSymbol});
    edit->SetValidSymbols(symbols);
    edit->SetMaxLength(length);
    edit->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

QLabel* TIncomeDialog::Label(const char* name, const QRect& geometry, const QString& text) {
    auto* label = Place<QLabel>(cpnlRentDeduct, name, geometry);
    label->setText(text);
    return label;
}

void TIncomeDialog::PlaceButtons(int y) {
    // The buttons lie evenly about the middle, 20 pixels to each side: at width 760 they start at
    // 250 and 400.
    const int middle = width() / 2;
    btnOk = Place<TGradBtn>(cpnlRentDeduct, "btnOk", {middle - 130, y, 110, 32},
                            {.caption = "完成登錄", .tab = tab_++});
    btnCancel = Place<TGradBtn>(cpnlRentDeduct, "btnCancel", {middle + 20, y, 110, 32},
                                {.caption = "取消", .tab = tab_++});
}

bool TIncomeDialog::StoreRecord() {
    return cpnlRentDeduct->UpdateRecord();
}
