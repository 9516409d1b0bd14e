#include "mainwindow/pages/income/ZVRIncmCostItems.h"

#include "helpers/CusDialog.h"
#include "helpers/UserInterface.h"
#include "helpers/widgets/ProgramPictures.h"
#include "mainwindow/pages/income/ZVRIncomeDialogRules.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/GradBtn.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>

namespace {

const QColor kAqua(0, 255, 255);

std::vector<std::string> Texts(const std::vector<TJDBEdit*>& edits) {
    std::vector<std::string> texts;
    for (const TJDBEdit* e : edits)
        texts.push_back(e->Text());
    return texts;
}

// Captions left of the edits, one row each, from the top.
struct Row {
    const char* name;
    const char* field;
    const char* caption;
    int length;
    const char* symbols;
};

} // namespace

void PaintSkinFrame(QWidget& widget, QPainter& painter) {
    if (!SkinPicture.isNull())
        painter.drawTiledPixmap(widget.rect(), QPixmap::fromImage(SkinPicture));
    painter.setPen(QPen(Qt::blue, 1));
    painter.drawRect(widget.rect().adjusted(0, 0, -1, -1));
}

// ---- TfrmZVRIncmCostItems ----

TfrmZVRIncmCostItems::TfrmZVRIncmCostItems(TdmZVRMain& dm, QWidget* parent)
    : TIncomeDialog(dm, "frmZVRIncmCostItems", QStringLiteral("必要的耗損及費用"), {460, 400}, parent) {
    labData1 = Label("labData1", {16, 10, 430, 22});
    labData2 = Label("labData2", {16, 34, 430, 22});
    const Row rows[] = {
        {"cedtRentDeduct_DEPR", "DEPR", "折舊", 11, "."},
        {"cedtRentDeduct_REPAIR", "REPAIR", "修理費", 11, "."},
        {"cedtRentDeduct_LANO_TAX", "LANO_TAX", "地價稅", 14, ".-"},
        {"cedtRentDeduct_HOUSE_TAX", "HOUSE_TAX", "房屋稅及其附加捐", 11, "."},
        {"cedtRentDeduct_INSTEREST", "INSTEREST", "向金融機構借款購屋而出租之利息", 11, "."},
        {"cedtRentDeduct_INSURANCE", "INSURANCE", "財產保險費", 11, "."},
        {"cedtRentDeduct_OTHER", "OTHER", "其他", 100, "."},
    };
    int y = 66;
    for (const Row& r : rows) {
        Label(r.name + 4, {16, y, 270, 24}, QString::fromUtf8(r.caption));
        TJDBEdit* e = AmountEdit(r.name, r.field, {290, y, 150, 24}, r.length, r.symbols);
        e->OnChange = [this](TJDBEdit*) { cedtRentDeduct_DEPRChange(); };
        entries.push_back(e);
        y += 32;
    }
    Label("labTOTAL", {16, y, 270, 24}, QStringLiteral("可扣除金額小計"));
    cedtRentDeduct_TOTAL = AmountEdit("cedtRentDeduct_TOTAL", "TOTAL", {290, y, 150, 24});
    cedtRentDeduct_TOTAL->setReadOnly(true);
    PlaceButtons(y + 40);
    cpnlRentDeduct->OnPaint = [this](TJDBKernel*, QPainter& painter) { cpnlRentDeductPaint(painter); };
    cpnlRentDeduct->AfterResetData = [this](TJDBKernel*) { cpnlRentDeductAfterResetData(); };
    connect(btnOk, &QAbstractButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { btnCancelClick(); });
}

void TfrmZVRIncmCostItems::cpnlRentDeductPaint(QPainter& painter) { PaintSkinFrame(*cpnlRentDeduct, painter); }
void TfrmZVRIncmCostItems::cpnlRentDeductAfterResetData() { cedtRentDeduct_DEPRChange(); }

void TfrmZVRIncmCostItems::cedtRentDeduct_DEPRChange() {
    if (cedtRentDeduct_TOTAL)
        cedtRentDeduct_TOTAL->SetText(CostItemsTotal(Texts(entries)));
}

void TfrmZVRIncmCostItems::btnOkClick() {
    if (StoreRecord())
        accept();
}

void TfrmZVRIncmCostItems::btnCancelClick() { reject(); }

// ---- TfrmZVRIncmCostForTrans ----

TfrmZVRIncmCostForTrans::TfrmZVRIncmCostForTrans(TdmZVRMain& dm, QWidget* parent)
    : TIncomeDialog(dm, "frmZVRIncmCostForTrans", QStringLiteral("必要的費用及成本"), {460, 470}, parent) {
    labData1 = Label("labData1", {16, 10, 430, 22});
    labData2 = Label("labData2", {16, 34, 430, 22});
    const Row rows[] = {
        {"cedtCOL3", "HOUSE_TAX", "原始取得成本", 11, "."}, {"cedtCOL13", "COL13", "土地增值稅", 11, "."},
        {"cedtCOL4", "INSTEREST", "印花稅", 11, "."},       {"cedtCOL5", "INSURANCE", "代書費", 11, "."},
        {"cedtCOL6", "OTHER", "規費", 11, "."},             {"cedtCOL8", "COL8", "契稅", 11, "."},
        {"cedtCOL9", "COL9", "公證費", 11, "."},            {"cedtCOL10", "COL10", "仲介費", 11, "."},
        {"cedtCOL11", "COL11", "其他", 11, "."},
    };
    int y = 66;
    for (const Row& r : rows) {
        Label(r.name + 1, {16, y, 270, 24}, QString::fromUtf8(r.caption));
        TJDBEdit* e = AmountEdit(r.name, r.field, {290, y, 150, 24}, r.length, r.symbols);
        e->OnChange = [this](TJDBEdit*) { cedtCOL3Change(); };
        entries.push_back(e);
        y += 32;
    }
    cedtCOL13 = entries[1];
    cedtCOL13->installEventFilter(this);
    // The total adds the original cost rounded first.
    Label("labTOTAL", {16, y, 270, 24}, QStringLiteral("可扣除金額小計"));
    cedtRentDeduct_TOTAL = AmountEdit("cedtRentDeduct_TOTAL", "TOTAL", {290, y, 150, 24});
    cedtRentDeduct_TOTAL->setReadOnly(true);
    PlaceButtons(y + 40);
    cpnlRentDeduct->OnPaint = [this](TJDBKernel*, QPainter& painter) { PaintSkinFrame(*cpnlRentDeduct, painter); };
    cpnlRentDeduct->AfterResetData = [this](TJDBKernel*) { cpnlRentDeductAfterResetData(); };
    connect(btnOk, &QAbstractButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { btnCancelClick(); });
}

void TfrmZVRIncmCostForTrans::cpnlRentDeductAfterResetData() {
    hinted_ = false;
    cedtCOL3Change();
}

void TfrmZVRIncmCostForTrans::cedtCOL3Change() {
    if (cedtRentDeduct_TOTAL)
        cedtRentDeduct_TOTAL->SetText(CostItemsTotal(Texts(entries)));
}

void TfrmZVRIncmCostForTrans::SetLandTaxLocked(bool locked) {
    landTaxLocked_ = locked;
    cedtCOL13->setReadOnly(locked);
    QPalette palette = cedtCOL13->palette();
    palette.setColor(QPalette::Base, locked ? kAqua : QColor(Qt::white));
    cedtCOL13->setPalette(palette);
}

void TfrmZVRIncmCostForTrans::cedtCOL11Click() {
    if (landTaxLocked_)
        ShowMsgInfo("Hint_Incom_CostForLandTax");
}

bool TfrmZVRIncmCostForTrans::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cedtCOL13 && event->type() == QEvent::MouseButtonRelease)
        cedtCOL11Click();
    return TIncomeDialog::eventFilter(watched, event);
}

void TfrmZVRIncmCostForTrans::btnOkClick() {
    if (StoreRecord())
        accept();
}

void TfrmZVRIncmCostForTrans::btnCancelClick() { reject(); }

// Every way of closing shows the reminder first.
void TfrmZVRIncmCostForTrans::done(int result) {
    if (!hinted_) {
        hinted_ = true;
        ShowMsgInfo("Hint_Incom_CalMsg");
    }
    TIncomeDialog::done(result);
}

void TfrmZVRIncmCostForTrans::closeEvent(QCloseEvent* event) {
    if (!hinted_) {
        hinted_ = true;
        ShowMsgInfo("Hint_Incom_CalMsg");
    }
    TIncomeDialog::closeEvent(event);
}
