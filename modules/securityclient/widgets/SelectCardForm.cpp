/*
 * Offers the reader names in a list with the first one preselected, and returns the text of the
 * row that is current when OK or a double click arrives. BuildForm fills the list and then
 * connects the signals; Execute resets chosen_, blocks in exec(), and returns whatever btnOKClick
 * stored.
 */
#include "modules/securityclient/widgets/SelectCardForm.h"

#include "recordmodel/widgets/Placement.h"
#include "recordmodel/fonts/ProgramFont.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

TfrmSelectCard::TfrmSelectCard(const std::vector<std::string>& readers, QWidget* parent) : QDialog(parent) {
    BuildForm(readers);
}

void TfrmSelectCard::BuildForm(const std::vector<std::string>& readers) {
    PlaceForm(*this, {"frmSelectCard", QStringLiteral("請選擇 IC 卡."), QSize(360, 220),
                      ProgramFontPixels("新細明體", 13)});
    lblPrompt = Place<QLabel>(this, "lblPrompt", QRect(12, 10, 336, 20),
                              {.caption = QStringLiteral("有多部讀卡機插有 IC 卡，請選擇要使用的讀卡機：")});
    lstReaders = Place<QListWidget>(this, "lstReaders", QRect(12, 36, 336, 128), {.tab = 0});
    btnOK = Place<QPushButton>(this, "btnOK", QRect(188, 178, 76, 28), {.caption = QStringLiteral("確定"), .tab = 1});
    btnCancel = Place<QPushButton>(this, "btnCancel", QRect(272, 178, 76, 28),
                                   {.caption = QStringLiteral("取消"), .tab = 2});
    btnOK->setDefault(true);
    for (const std::string& reader : readers)
        lstReaders->addItem(QString::fromStdString(reader));
    // On an empty list this leaves no current item, a case btnOKClick checks for. The signals are
    // connected afterwards, so the initial selection triggers no handler.
    lstReaders->setCurrentRow(0);

    connect(btnOK, &QPushButton::clicked, this, &TfrmSelectCard::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSelectCard::btnCancelClick);
    connect(lstReaders, &QListWidget::itemDoubleClicked, this, &TfrmSelectCard::btnOKClick);
    connect(lstReaders, &QListWidget::currentRowChanged, this, [this](int row) { btnOK->setEnabled(row >= 0); });
}

std::optional<std::string> TfrmSelectCard::Execute() {
    chosen_.reset();
    exec();
    return chosen_;
}

void TfrmSelectCard::btnOKClick() {
    if (QListWidgetItem* item = lstReaders->currentItem()) {
        // The name comes back from the row's text, so it equals the caller's string as long as
        // that was valid UTF-8. The dialog stays open when nothing is current.
        chosen_ = item->text().toStdString();
        accept();
    }
}

void TfrmSelectCard::btnCancelClick() {
    chosen_.reset();
    reject();
}
