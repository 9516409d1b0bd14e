/*
 * Shows the certificates of an import as rows of a list and turns the user's choice into a bool.
 * The constructor builds the controls and fills the rows, so Execute has only to run the dialog
 * and read its result. The two buttons do nothing but end the dialog; the import itself is left to
 * the caller.
 */
#include "modules/ovexcom/widgets/CertImportForm.h"

#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/Placement.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

// Only a whole line counts: "CN=A\r\nO=B" gives "A", but the single line "CN=A, C=TW" gives "A,
// C=TW". An empty text gives an empty string.
QString CommonNameOf(const std::string& subjectText) {
    const QStringList lines = QString::fromStdString(subjectText).split(QStringLiteral("\r\n"));
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("CN=")))
            return line.mid(3);
    return lines.isEmpty() ? QString() : lines.first();
}

TfrmCertImport::TfrmCertImport(const std::vector<TImportItem>& items, QWidget* parent) : QDialog(parent) {
    // Must come first, since ShowItems adds its rows to the list created here.
    BuildForm();
    ShowItems(items);
}

void TfrmCertImport::BuildForm() {
    PlaceForm(*this, {"frmCertImport", QStringLiteral("憑證匯入"), QSize(640, 260), ProgramFontPixels("新細明體", 15)});
    lblPrompt = Place<QLabel>(this, "lblPrompt", QRect(14, 12, 612, 40),
                              {.caption = QStringLiteral("下列憑證將匯入憑證存放區。請確認您信任其發行者後再按「匯入」。")});
    lblPrompt->setWordWrap(true);
    lvCerts = Place<QTreeWidget>(this, "lvCerts", QRect(14, 56, 612, 150), {.tab = 0});
    lvCerts->setHeaderLabels({QStringLiteral("發給"), QStringLiteral("簽發者"), QStringLiteral("存放區")});
    lvCerts->setRootIsDecorated(false);
    lvCerts->header()->resizeSection(0, 150);
    lvCerts->header()->resizeSection(1, 150);
    btnImport = Place<QPushButton>(this, "btnImport", QRect(420, 218, 100, 28),
                                   {.caption = QStringLiteral("匯入"), .tab = 1});
    btnCancel = Place<QPushButton>(this, "btnCancel", QRect(526, 218, 100, 28),
                                   {.caption = QStringLiteral("取消"), .tab = 2});
    // Enter pressed in the list therefore cancels instead of importing.
    btnCancel->setDefault(true);
    connect(btnImport, &QPushButton::clicked, this, &TfrmCertImport::btnImportClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmCertImport::btnCancelClick);
}

void TfrmCertImport::ShowItems(const std::vector<TImportItem>& items) {
    for (const TImportItem& item : items) {
        // The list given as parent owns the row and deletes it.
        auto* row = new QTreeWidgetItem(lvCerts, {CommonNameOf(item.subject), CommonNameOf(item.issuer),
                                                  QString::fromStdString(item.store)});
        row->setToolTip(0, QString::fromStdString(item.subject));
        row->setToolTip(1, QString::fromStdString(item.issuer));
    }
}

// Closing the window or pressing Esc rejects the dialog too, so both give false.
bool TfrmCertImport::Execute() { return exec() == QDialog::Accepted; }

void TfrmCertImport::btnImportClick() { accept(); }

void TfrmCertImport::btnCancelClick() { reject(); }
