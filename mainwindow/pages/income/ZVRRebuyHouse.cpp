/*
 * A modal dialog edits the sale and repurchase of a residence that travels as one encoded text.
 * ShowRebuyHouseDialog copies RebuyData into a local string and the dialog keeps a reference to
 * it; showing the dialog decodes that text into the editors. Confirming reads the editors, checks
 * them and encodes them back through the reference. The cancel button also ends with mrOk but
 * leaves the text alone, while closing without a button returns an empty text.
 */
#include "mainwindow/pages/income/ZVRRebuyHouse.h"

#include "helpers/PendingEventsHold.h"
#include "mainwindow/ZVRRebuyHouseRules.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/UserInterface.h"
#include "helpers/ZVRLib.h"
#include "mainwindow/ZVRMain.h"
#include "mainwindow/ZVRMainBasicRules.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/DateEdit.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/ZVRDataModule.h"

#include <QLabel>

// The referenced string must outlive the dialog. Only the widgets are made here; the text is
// loaded later, by FormShow.
TfrmRebuyHouse::TfrmRebuyHouse(TdmZVRMain& dm, std::string& result, QWidget* parent)
    : QDialog(parent), dm_(dm), result_(result) {
    setObjectName(QStringLiteral("frmRebuyHouse"));
    setWindowTitle(QStringLiteral("輸入重購自用住宅資料"));
    Build();
}

void TfrmRebuyHouse::Build() {
    const QFont font = ProgramFontPixels(QStringLiteral("新細明體"), 13);
    setFont(font);
    resize(660, 300);
    // Each helper below takes the next number, so the tab order is the order of creation; moving a
    // row's lines also moves it in the tab order.
    int tab = 0;
    auto caption = [&](const char* text, int y) {
        auto* label = new QLabel(QString::fromUtf8(text), this);
        label->setGeometry(12, y, 190, 24);
        return label;
    };
    auto date = [&](const char* name, int y) {
        auto* d = Place<TCustomDateEdit>(this, name, {206, y, 120, 24}, {.tab = tab++});
        d->SetUseDateItem({udiYear, udiMonth, udiDay});
        return d;
    };
    auto price = [&](const char* name, int y) {
        auto* e = Place<TJDBEdit>(this, name, {206, y, 120, 24}, {.tab = tab++});
        e->SetIsMoney(true);
        e->SetValidTextType({ceftNumber});
        e->SetMaxLength(10);
        return e;
    };
    auto text = [&](const char* name, int y, int width) {
        auto* e = Place<TJDBEdit>(this, name, {206, y, width, 24}, {.tab = tab++});
        e->SetAutoSetFormat(false);
        e->SetMaxLength(80);
        e->ImeChinese = true;
        return e;
    };
    caption("出售房屋完成移轉登記日", 12);
    jdbdRehouse_SALE_YR = date("jdbdRehouse_SALE_YR", 12);
    caption("出售價格", 42);
    cedtRehouse_SALE_PRICE = price("cedtRehouse_SALE_PRICE", 42);
    caption("出售房屋坐落及稅籍編號", 72);
    cedtRehouse_SALE_LOS = text("cedtRehouse_SALE_LOS", 72, 340);
    btnAddr1 = Place<TGradBtn>(this, "btnAddr1", {552, 72, 96, 24}, {.caption = "同戶籍地址", .tab = tab++});
    caption("出售年度戶籍所在地", 102);
    cedtRehouse_SALE_ADDR = text("cedtRehouse_SALE_ADDR", 102, 340);
    cedtRehouse_SALE_ADDR->SetUseBig5Type(cubOnly);
    btnAddr2 = Place<TGradBtn>(this, "btnAddr2", {552, 102, 96, 24}, {.caption = "同戶籍地址", .tab = tab++});
    // The two copy buttons are named by the rows they fill.
    btnAddr1->setAccessibleName(QStringLiteral("出售房屋坐落及稅籍編號 同戶籍地址"));
    btnAddr2->setAccessibleName(QStringLiteral("出售年度戶籍所在地 同戶籍地址"));
    caption("重購房屋完成移轉登記日", 142);
    jdbdRehouse_REBUY_YR = date("jdbdRehouse_REBUY_YR", 142);
    caption("重購價格", 172);
    cedtRehouse_REBUY_PRICE = price("cedtRehouse_REBUY_PRICE", 172);
    // Replaces the digits-only rule set by price(), so this price also accepts a minus sign and a
    // point, unlike the sale price.
    cedtRehouse_REBUY_PRICE->SetValidTextType({ceftNumber, ceftSymbol});
    cedtRehouse_REBUY_PRICE->SetValidSymbols("-.");
    caption("重購房屋坐落及稅籍編號", 202);
    cedtRehouse_REBUY_LOSN = text("cedtRehouse_REBUY_LOSN", 202, 340);
    btnOk = Place<TGradBtn>(this, "btnOk", {200, 250, 110, 32}, {.caption = "完成登錄", .tab = tab++});
    btnCancel = Place<TGradBtn>(this, "btnCancel", {340, 250, 110, 32}, {.caption = "取消", .tab = tab++});

    connect(btnAddr1, &QAbstractButton::clicked, this, [this] { btnAddr1Click(); });
    connect(btnAddr2, &QAbstractButton::clicked, this, [this] { btnAddr2Click(); });
    connect(btnOk, &QAbstractButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { btnCancelClick(); });
}

void TfrmRebuyHouse::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TPendingEventsHold showing; // the modal set-up runs no event loop
    FormShow();
}

// A blank text means a new entry: the editors stay as they are and no item number is kept.
// Otherwise every editor is filled from the decoded text.
void TfrmRebuyHouse::FormShow() {
    if (TrimSpaces(result_).empty()) {
        seqno_.clear();
        return;
    }
    const TRebuyFields f = DecodeRebuyData(result_);
    jdbdRehouse_REBUY_YR->SetDateText(f.rebuyDate);
    cedtRehouse_REBUY_PRICE->SetText(f.rebuyPrice);
    cedtRehouse_REBUY_LOSN->SetText(f.rebuyLosn);
    cedtRehouse_SALE_PRICE->SetText(f.salePrice);
    cedtRehouse_SALE_ADDR->SetText(f.saleAddr);
    cedtRehouse_SALE_LOS->SetText(f.saleLos);
    jdbdRehouse_SALE_YR->SetDateText(f.saleDate);
    // The item number has no editor. It is held here and put back by ReadFields, so an edited text
    // still belongs to the same income item.
    seqno_ = f.seqno;
}

void TfrmRebuyHouse::btnAddr1Click() { cedtRehouse_SALE_LOS->SetText(HouseholdAddressLine(dm_)); }
void TfrmRebuyHouse::btnAddr2Click() { cedtRehouse_SALE_ADDR->SetText(HouseholdAddressLine(dm_)); }

TRebuyFields TfrmRebuyHouse::ReadFields() const {
    TRebuyFields f;
    f.rebuyDate = jdbdRehouse_REBUY_YR->GetDateText();
    f.rebuyPrice = std::string(TrimSpaces(cedtRehouse_REBUY_PRICE->Text()));
    f.rebuyLosn = std::string(TrimSpaces(cedtRehouse_REBUY_LOSN->Text()));
    f.salePrice = std::string(TrimSpaces(cedtRehouse_SALE_PRICE->Text()));
    f.saleAddr = std::string(TrimSpaces(cedtRehouse_SALE_ADDR->Text()));
    f.saleLos = std::string(TrimSpaces(cedtRehouse_SALE_LOS->Text()));
    f.saleDate = jdbdRehouse_SALE_YR->GetDateText();
    f.seqno = seqno_;
    return f;
}

// Turns the place named by a failed check into its widget. btnOkClick uses the pointer without a
// null test, so a new TRebuyEditor value needs a case here.
QWidget* TfrmRebuyHouse::Editor(TRebuyEditor editor) const {
    switch (editor) {
    case TRebuyEditor::SaleDate: return jdbdRehouse_SALE_YR;
    case TRebuyEditor::SalePrice: return cedtRehouse_SALE_PRICE;
    case TRebuyEditor::SaleLos: return cedtRehouse_SALE_LOS;
    case TRebuyEditor::SaleAddr: return cedtRehouse_SALE_ADDR;
    case TRebuyEditor::RebuyDate: return jdbdRehouse_REBUY_YR;
    case TRebuyEditor::RebuyPrice: return cedtRehouse_REBUY_PRICE;
    case TRebuyEditor::RebuyLosn: return cedtRehouse_REBUY_LOSN;
    }
    return nullptr;
}

void TfrmRebuyHouse::btnOkClick() {
    const TRebuyFields fields = ReadFields();
    // A failed check leaves the dialog open and result_ untouched. The focus is set before the
    // message, on the editor the check names.
    if (const auto failure = CheckRebuyFields(fields)) {
        QWidget* editor = Editor(failure->focus);
        // Date editors are focused through their own SetFocus, the others through Qt's setFocus,
        // so the two kinds are told apart first.
        if (auto* date = qobject_cast<TCustomDateEdit*>(editor))
            date->SetFocus();
        else
            editor->setFocus(Qt::OtherFocusReason);
        ShowMsgInfo(failure->message);
        return;
    }
    result_ = EncodeRebuyData(fields);
    done(mrOk);
}

// The caller gets back the text it had.
void TfrmRebuyHouse::btnCancelClick() { done(mrOk); }

std::string ShowRebuyHouseDialog() {
    // The dialog works on a copy, so RebuyData itself does not change here; storing the returned
    // text is left to the caller.
    std::string result = RebuyData;
    TfrmRebuyHouse form(*dmZVRMain, result);
    UI().ProcessPendingEvents();
    // After the cancel button the result is the text as it was. Escape or the window's close
    // button does not give mrOk, so the caller receives an empty text even if there was one
    // before.
    return form.exec() == mrOk ? result : std::string();
}
