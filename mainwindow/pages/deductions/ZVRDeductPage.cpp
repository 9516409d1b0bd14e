/*
 * Builds the itemised deductions page on panels owned by the main form and runs it. The
 * constructor creates the widgets and then binds their events. Choosing a type arranges the
 * editors for it and empties them, while a click in the grid arranges them and loads the record
 * instead. Saving goes through the panel's check, its before-save handler and its success handler,
 * which reloads the calculation panel. Persons and owners are held twice, in a code combo tied to
 * the record and a Unicode combo the user sees, and the two are kept together by item index.
 */
#include "mainwindow/pages/deductions/ZVRDeductPage.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/TaxYear.h"
#include "helpers/ZVRLib.h"
#include "mainwindow/ZVRCalcInfo.h"
#include "mainwindow/ZVRMainBasicRules.h"
#include "mainwindow/ZVRMainPersons.h"
#include "mainwindow/pages/deductions/ZVRDeductExplain.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/AccessibleCaptions.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBBitBtn.h"
#include "recordmodel/widgets/JDBCheckBox.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBGrid.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/JDBText.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcSums.h"
#include "returndata/ZVRDataModule.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

namespace {

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }

QFont PageFont(int pixels = 13) { return ProgramFontPixels(QStringLiteral("新細明體"), pixels); }

QLabel* Caption(QWidget* parent, const char* name, const QRect& geometry, const char* text, int pixels = 13) {
    auto* label = Place<QLabel>(parent, name, geometry, {.font = PageFont(pixels), .caption = Q(text)});
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QLabel* RedNote(QWidget* parent, const char* name, const QRect& geometry, const std::string& text = {}) {
    auto* label = Place<QLabel>(parent, name, geometry, {.font = PageFont(12), .caption = Q(text)});
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setStyleSheet(QStringLiteral("color: red;"));
    return label;
}

// An edit with its own input rules (the field's own rules are not used).
TJDBEdit* Edit(QWidget* parent, const char* name, const QRect& geometry, const std::string& field, int tab) {
    // Rules are set afterwards through SetRules or MoneyEdit. cedtLandNO gets its own from
    // ApplyLandNoRules, since its meaning depends on the type.
    auto* edit = Place<TJDBEdit>(parent, name, geometry, {.font = PageFont(), .tab = tab});
    edit->SetAutoSetFormat(false);
    edit->SetJDBDataField(field);
    return edit;
}

void SetRules(TJDBEdit* edit, int maxLength, TJDBValidTextType types, bool money,
              TJDBUseBig5Type big5 = cubNo) {
    // Sets every rule on each call, so an editor that changes its meaning keeps nothing of the
    // previous one. When cedtLandNO goes from an amount to a tax number, the money format and the
    // right alignment go too.
    edit->SetMaxLength(maxLength);
    edit->SetValidTextType(types);
    edit->SetUseBig5Type(big5);
    edit->SetIsMoney(money);
    edit->SetAlignment(money ? Qt::AlignRight : Qt::AlignLeft);
}

void MoneyEdit(TJDBEdit* edit, int digits) { SetRules(edit, digits, {ceftNumber}, true); }

TJDBCodeComboBox* CodeCombo(QWidget* parent, const char* name, const QRect& geometry,
                            const std::string& field, int editWidth, int tab) {
    auto* combo = Place<TJDBCodeComboBox>(parent, name, geometry, {.font = PageFont(), .tab = tab});
    combo->SetAutoEditWidth(false);
    combo->SetEditWidth(editWidth);
    combo->SetJDBDataField(field);
    return combo;
}

TGradBtn* Button(QWidget* parent, const char* name, const QRect& geometry, const char* caption,
                 int tab = -1) {
    return Place<TGradBtn>(parent, name, geometry, {.font = PageFont(12), .caption = Q(caption), .tab = tab});
}

// Fills a code combo from a code table: codes of `idField`, names of NAME,
// the records whose key fields hold the values.
void FillCodeList(TJDBCodeComboBox* combo, TMemoryParsing& table, const std::vector<std::string>& keyFields,
                  const std::vector<std::string>& keyValues) {
    // Leaves the table on its last record. Without key fields every record matches, which is how
    // the county list is filled; otherwise all keys must match after trimming, and keyValues needs
    // at least as many entries as keyFields.
    QStringList codes, names;
    for (int i = 0; i < table.GetRecordCount(); ++i) {
        table.MoveTo(i);
        bool match = true;
        for (size_t k = 0; k < keyFields.size(); ++k)
            match = match && TrimmedField(table, keyFields[k]) == Trimmed(keyValues[k]);
        if (!match)
            continue;
        codes << Cp950ToQString(TrimmedField(table, "ID"));
        names << Cp950ToQString(TrimmedField(table, "NAME"));
    }
    combo->SetCodeIDList(codes);
    combo->SetCodeNameList(names);
}

// The person pair of a list: code combo (ID, Big5 name) and Unicode combo,
// the Unicode combo's item index kept.
void FillPersonPair(TJDBCodeComboBox* codes, QComboBox* names, const std::vector<TDeductPerson>& persons) {
    // The position is kept, not the person: if the new list has other people, the same index can
    // mean someone else.
    const int index = names->currentIndex();
    std::vector<TCodeAndName> entries;
    QStringList shown;
    for (const TDeductPerson& person : persons) {
        entries.push_back({person.idn, person.name});
        shown << Q(person.display);
    }
    SetCodeLists(codes, entries);
    // clear and addItems both change the current index; the blocker keeps those interim steps from
    // being signalled.
    const QSignalBlocker quiet(names);
    names->clear();
    names->addItems(shown);
    // Adding items to an empty QComboBox selects item 0, and an earlier index of -1 is not put
    // back here. Each caller of ArrangeDeductEditors therefore sets the index afterwards, through
    // EmptyTypeEditors or SyncPickLists.
    if (index >= 0 && index < names->count())
        names->setCurrentIndex(index);
}

// The index in the code combo's list, usable in the Unicode combo because both are filled in the
// same order.
int CodeIndex(const TJDBCodeComboBox* combo) { return combo->NamePart()->currentIndex(); }

template <class F> auto Guard(F handler) { return GuardedHandler(std::move(handler)); }

// Runs a handler after a widget handled an event of a type: a mouse button
// released over it (the grid has made the clicked record current), a resize.
class TEventHandler : public QObject {
public:
    // The target becomes the parent and deletes the object with itself, so callers create it with
    // new and keep no pointer.
    TEventHandler(QWidget* target, QEvent::Type type, std::function<void()> handler)
        : QObject(target), type_(type), handler_(std::move(handler)) {
        target->installEventFilter(this);
    }

protected:
    // The handler runs inside the filter, before the event reaches the widget's own code. For a
    // mouse release this is late enough, since the grid changes its current row on the press; for
    // a resize the widget already has its new size. The base result lets the event go on to the
    // widget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == type_ && handler_)
            handler_();
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type_;
    std::function<void()> handler_;
};

// The panels' height at full size, and the least the items' grid keeps.
constexpr int kPanelTop = 48;
constexpr int kPanelHeight = 492;
// Measured from the top of the panel. With the least grid height of 60 and a margin of 4 the panel
// cannot get lower than 394.
constexpr int kGridTop = 330;
constexpr int kGridLeastHeight = 60;
constexpr int kFullGridHeight = 126;

} // namespace

// One set of hooks for the whole program, created on first use. A hook may be empty, so the
// handlers here test it before calling.
TDeductPageHooks& DeductPageHooks() {
    static TDeductPageHooks hooks;
    return hooks;
}

// ---- building ----

TDeductPage::TDeductPage(TfrmZVRMain& form, TdmZVRMain& dm) : form_(form), dm_(dm) {
    // BindEvents dereferences the widgets that BuildPage creates, so the order cannot be turned
    // round.
    BuildPage();
    BindEvents();
}

void TDeductPage::BuildPage() {
    QWidget* page = form_.PageWidget(pgPage3);
    // The page places its panels itself: the choice above, the items left,
    // the calculation right.
    delete page->layout();
    BuildChoice(page);
    form_.mpnlDeduct->setGeometry(0, kPanelTop, 600, kPanelHeight);
    form_.mpnlDeductCalcDetail->setGeometry(602, kPanelTop, 418, kPanelHeight);
    SetTabPosition(form_.mpnlDeduct, 4);
    SetTabPosition(form_.mpnlDeductCalcDetail, 5);
    BuildDeductPanel();
    BuildCalcPanel();
    // Each later resize of the page comes through here; the sizes set above are the starting ones.
    new TEventHandler(page, QEvent::Resize, [this, page] { FitPanels(page->height()); });
}

// A page lower than the panels (a window maximised on a screen 768 high)
// shortens both panels to the page and the items' grid with them.
void TDeductPage::FitPanels(int pageHeight) {
    // A page 500 high gives panels of 452 and a grid of 118. At 400 the lower limit holds: panels
    // of 394 and a grid of 60. From 540 on, panels and grid have their full 492 and 126.
    const int height = std::clamp(pageHeight - kPanelTop, kGridTop + kGridLeastHeight + 4, kPanelHeight);
    for (QWidget* panel :
         {static_cast<QWidget*>(form_.mpnlDeduct), static_cast<QWidget*>(form_.mpnlDeductCalcDetail)})
        panel->resize(panel->width(), height);
    jdbgDeduct->resize(jdbgDeduct->width(), std::min(kFullGridHeight, height - kGridTop - 4));
}

void TDeductPage::BuildChoice(QWidget* page) {
    // Index 0 is the standard deduction and index 1 the itemised one; the handlers below test
    // these numbers.
    RadioGroup1 = new TTwoItemGroup(page, "RadioGroup1", "使用標準扣除", "使用列舉扣除");
    RadioGroup1->setFont(PageFont());
    RadioGroup1->setGeometry(2, 0, 310, 44);
    SetTabPosition(RadioGroup1, 0);
    Label128 = RedNote(page, "Label128", {318, 2, 460, 42});
    btnDldDeduct = Button(page, "btnDldDeduct", {782, 2, 236, 20}, "列印下載扣除額資料清單", 1);
    btnDedMsg = Button(page, "btnDedMsg", {782, 24, 236, 20}, "下載扣除額常見問題說明", 2);
    // Shown by Enter when one of the downloaded sets has records.
    btnDedMsg->hide();
}

void TDeductPage::BuildDeductPanel() {
    QWidget* p = form_.mpnlDeduct;
    Caption(p, "labDeduct_DED_TP", {4, 6, 90, 20}, "列舉扣除種類");
    cjdbDeduct_DED_TP = CodeCombo(p, "cjdbDeduct_DED_TP", {96, 4, 496, 24}, "DED_TP", 28, 0);
    cjdbDeduct_DED_TP->CheckEmpty = cjdbDeduct_DED_TP->CheckAlways = true;
    DeductMsg = RedNote(p, "DeductMsg", {4, 30, 590, 34});
    labDeduct_IDN = Caption(p, "labDeduct_IDN", {4, 68, 90, 20}, "姓名");
    // Two combos share this rectangle. This one is tied to IDN and holds the code; TntDeduct_IDN
    // lies on top, shows the Unicode names and takes the user's choice. The covered one is taken
    // out of the tab order and hidden from assistive tools, so that the person is not met twice.
    cjdbDeduct_IDN = CodeCombo(p, "cjdbDeduct_IDN", {96, 66, 200, 24}, "IDN", 0, -1);
    cjdbDeduct_IDN->CheckEmpty = true;
    cjdbDeduct_IDN->SetTabStop(false);
    TntDeduct_IDN = Place<QComboBox>(p, "TntDeduct_IDN", {96, 66, 200, 24}, {.font = PageFont(), .tab = 1});
    TntDeduct_IDN->raise();
    HideFromAssistiveTools(cjdbDeduct_IDN);
    Caption(p, "labDeduct_AMT", {306, 68, 90, 20}, "實際發生金額");
    cedtDeduct_AMT = Edit(p, "cedtDeduct_AMT", {400, 66, 120, 24}, "AMT", 2);
    MoneyEdit(cedtDeduct_AMT, 10);
    cedtDeduct_AMT->CheckEmpty = true;

    // This strip, the insurance note and the rent panel all start at the same height.
    // ArrangeDeductEditors decides which of them a type shows.
    plDeduct_AMT_2 = Place<QWidget>(p, "plDeduct_AMT_2", {4, 94, 590, 26}, {.tab = 3});
    Caption(plDeduct_AMT_2, "labDeduct_AMT_2", {0, 2, 90, 20}, "可扣除金額");
    cedtDeduct_AMT_2 = Edit(plDeduct_AMT_2, "cedtDeduct_AMT_2", {92, 0, 120, 24}, "DEDUCT_AMT", 0);
    MoneyEdit(cedtDeduct_AMT_2, 10);
    cedtDeduct_AMT_2->CheckEmpty = true;
    labMsgDeduct_AMT_2 = RedNote(p, "labMsgDeduct_AMT_2", {4, 122, 590, 58});
    jdbcFLG_NOTPROVE = Place<TJDBCheckBox>(p, "jdbcFLG_NOTPROVE", {4, 184, 20, 20}, {.tab = 4});
    jdbcFLG_NOTPROVE->SetStateCheckedValue("Y");
    jdbcFLG_NOTPROVE->SetStateUncheckedValue("N");
    jdbcFLG_NOTPROVE->SetJDBDataField("FLG_NOTPROVE");
    const char* notProve =
        "所列實際發生金額，含應另行檢附診斷證明者（例：因牙病所為鑲牙、假牙製作及齒列矯正之醫療費用支出）";
    // The box has no caption of its own, as its long text stands in a separate label that can
    // wrap; the accessible name gives a screen reader the same text.
    jdbcFLG_NOTPROVE->setAccessibleName(Q(notProve));
    labFLG_NOTPROVE =
        Place<QLabel>(p, "labFLG_NOTPROVE", {26, 182, 566, 36}, {.font = PageFont(), .caption = Q(notProve)});
    labFLG_NOTPROVE->setWordWrap(true);
    labFLG_NOTPROVE->setBuddy(jdbcFLG_NOTPROVE);
    msgInsure = RedNote(p, "msgInsure", {4, 94, 590, 20},
                        "下載之人身保險費實際發生金額明細請點選列印下載扣除額資料清單。");

    BuildRentPanel();

    // Never shown: the editor exists so that the panel has a place from which to write ISDOWNLOAD.
    // EmptyTypeEditors and each save set it to "N".
    flgDownload = Edit(p, "flgDownload", {0, 0, 10, 10}, "ISDOWNLOAD", -1);
    flgDownload->hide();
    // Hidden as well; mpnlDeductCheckAllData puts the counted days in before a save.
    jdbeRENT_DAYS = Edit(p, "jdbeRENT_DAYS", {0, 0, 10, 10}, "RENT_DAYS", -1);
    jdbeRENT_DAYS->hide();

    btnDeductAppend =
        Place<TJDBBitBtn>(p, "btnDeductAppend", {4, 300, 80, 26}, {.font = PageFont(), .tab = 7}, cbkAppend);
    btnDeductUpdate =
        Place<TJDBBitBtn>(p, "btnDeductUpdate", {90, 300, 80, 26}, {.font = PageFont(), .tab = 8}, cbkUpdate);
    btnDeductDelete = Place<TJDBBitBtn>(p, "btnDeductDelete", {176, 300, 80, 26},
                                        {.font = PageFont(), .tab = 9}, cbkDelete);
    btnDeductAppend->SetCaption(QStringLiteral("新增"));
    btnDeductUpdate->SetCaption(QStringLiteral("修改"));
    btnDeductDelete->SetCaption(QStringLiteral("刪除"));
    BuildGrid();
}

void TDeductPage::BuildRentPanel() {
    PanelRent = Place<QWidget>(form_.mpnlDeduct, "PanelRent", {4, 94, 592, 204}, {.tab = 5});
    QWidget* p = PanelRent;
    Label153 = Caption(p, "Label153", {4, 4, 133, 20}, "出租人姓名");
    // Three name editors share this place. cedtLandloadNM is tied to the name and is typed into
    // for types with a free name; for types with an owner list the two combos stand here instead,
    // and a choice copies the name into this edit.
    cedtLandloadNM = Edit(p, "cedtLandloadNM", {139, 2, 200, 24}, "LANDLORD_NM", 0);
    SetRules(cedtLandloadNM, 40, TJDBValidTextType::All(), false, cubAllow);
    // Starts without a field. ArrangeDeductEditors ties it to LANDLORD_IDN when the owner list is
    // shown.
    cjdbLandloadNM = CodeCombo(p, "cjdbLandloadNM", {139, 2, 200, 24}, "", 0, -1);
    cjdbLandloadNM->SetTabStop(false);
    TntLandloadNM = Place<QComboBox>(p, "TntLandloadNM", {139, 2, 200, 24}, {.font = PageFont(), .tab = 1});
    TntLandloadNM->raise();
    Label155 = Caption(p, "Label155", {4, 30, 134, 20}, "出租人身分證統一編號", 11);
    cedtLandloadIDN = Edit(p, "cedtLandloadIDN", {139, 28, 120, 24}, "LANDLORD_IDN", 2);
    SetRules(cedtLandloadIDN, 10, {ceftUpperCase, ceftNumber}, false);
    Label154 = Caption(p, "Label154", {4, 56, 133, 20}, "承租房屋坐落地址", 12);
    cjdbLand_HSN = CodeCombo(p, "cjdbLand_HSN", {139, 54, 72, 24}, "LAND_HSN", 16, 3);
    cjdbLand_TOWN = CodeCombo(p, "cjdbLand_TOWN", {213, 54, 72, 24}, "LAND_TOWN", 22, 4);
    cjdbLand_VILL = CodeCombo(p, "cjdbLand_VILL", {287, 54, 70, 24}, "LAND_VILL", 22, 5);
    cedtLandlAdd = Edit(p, "cedtLandlAdd", {358, 54, 211, 24}, "LAND_ADD", 6);
    SetRules(cedtLandlAdd, 120, TJDBValidTextType::All(), false, cubAllow);
    msgAddr =
        RedNote(p, "msgAddr", {4, 80, 410, 28}, "房屋坐落地址至少應輸入\"縣市、鄉鎮市區、街道名稱及號碼\"");
    btnAddr = Button(p, "btnAddr", {418, 80, 84, 24}, "同通訊處地址", 7);
    btnAddr2 = Button(p, "btnAddr2", {506, 80, 84, 24}, "同戶籍地址", 8);
    Label127 = Caption(p, "Label127", {4, 110, 133, 20}, "承租房屋稅籍編號", 12);
    cedtLandNO = Edit(p, "cedtLandNO", {139, 108, 120, 24}, "LAND_NO", 9);
    jdbcLandReg = Place<TJDBCheckBox>(
        p, "jdbcLandReg", {265, 108, 160, 24},
        {.font = PageFont(12), .caption = QStringLiteral("已辦理戶籍登記勾選"), .tab = 10});
    jdbcLandReg->SetStateCheckedValue("1");
    jdbcLandReg->SetStateUncheckedValue("0");
    jdbcLandReg->SetJDBDataField("LAND_REG");
    btnDeb = Button(p, "btnDeb", {428, 108, 162, 24}, "選擇申報扣除之購屋借款利息", 11);
    LabelRentDate = Caption(p, "LabelRentDate", {4, 136, 133, 20}, "承租期間：自");
    LabelRentDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    jdbeSdate = Edit(p, "jdbeSdate", {139, 134, 70, 24}, "RENTSDATE", 12);
    SetRules(jdbeSdate, 7, {ceftNumber}, false);
    LabelStart = Caption(p, "LabelStart", {212, 136, 20, 20}, "至");
    jdbeEdate = Edit(p, "jdbeEdate", {234, 134, 70, 24}, "RENTEDATE", 13);
    SetRules(jdbeEdate, 7, {ceftNumber}, false);
    LabelEnd = Caption(p, "LabelEnd", {307, 136, 20, 20}, "止");
    labLandNO = Caption(p, "labLandNO", {139, 162, 440, 20}, "", 12);
    // The recipient's two rows lie over the period's rows; the layout of the type says which of
    // them is visible.
    Label197 = Caption(p, "Label197", {4, 136, 133, 20}, "受贈人名稱");
    cedtRecerNM = Edit(p, "cedtRecerNM", {139, 134, 300, 24}, "RECER_NM", 14);
    SetRules(cedtRecerNM, 52, TJDBValidTextType::All(), false, cubAllow);
    Label198 = Caption(p, "Label198", {4, 162, 133, 20}, "受贈人統一編號");
    cedtRecerBan = Edit(p, "cedtRecerBan", {139, 160, 100, 24}, "RECER_BAN", 15);
    SetRules(cedtRecerBan, 8, {ceftUpperCase, ceftNumber}, false);
}

void TDeductPage::BuildGrid() {
    jdbgDeduct = Place<TJDBGrid>(form_.mpnlDeduct, "jdbgDeduct", {4, kGridTop, 592, kFullGridHeight},
                                 {.font = PageFont(), .tab = 10});
    auto column = [this](const char* caption, const char* field) {
        TJDBGridViewField f = jdbgDeduct->NewField();
        f.Caption = Q(caption);
        f.JDBDataField = field;
        return f;
    };
    std::vector<TJDBGridViewField> fields;
    fields.push_back(column("列舉扣除種類", "DED_TP"));
    // The record keeps the code, and the cell shows the NAME of mpCodeDeduct in its place. The
    // next column does the same with the person's ID and NM.
    fields.back().OnResetData = [this](TJDBGrid*, const std::string&, std::string& text) {
        text = LookupField(dm_.mpCodeDeduct, {"ID"}, {Trimmed(text)}, "NAME");
        text = Trimmed(text);
    };
    fields.push_back(column("姓名", "IDN"));
    fields.back().OnResetData = [this](TJDBGrid*, const std::string&, std::string& text) {
        text = Trimmed(LookupField(dm_.mpAllDepnts, {"IDN"}, {Trimmed(text)}, "NM"));
    };
    fields.push_back(column("實際發生金額", "AMT"));
    fields.back().UseComma = true;
    fields.back().Alignment = Qt::AlignRight;
    fields.push_back(column("出租人或所有權人", "LANDLORD_NM"));
    fields.push_back(column("統一編號", "LANDLORD_IDN"));
    fields.push_back(column("稅籍編號或取得日期", "LAND_NO"));
    fields.push_back(column("承租期間或繳息期間", "RENTSDATE"));
    // The end date has to come from the record of the painted row, not from the current one, so
    // this column uses the callback that passes the record number.
    fields.back().OnRecordText = [this](TJDBGrid*, int recNo, std::string& text) {
        // Cell texts are CP950, so the UTF-8 literal is converted before it is joined to the
        // dates. 1120101 and 1121231 become one text with the word between them.
        text = Trimmed(text) + Utf8ToCp950("至") +
               Trimmed(form_.mpnlDeduct->GetRecordFieldText(recNo, "RENTEDATE"));
    };
    jdbgDeduct->SetViewFields(std::move(fields));
    jdbgDeduct->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void TDeductPage::BuildCalcPanel() {
    QWidget* p = form_.mpnlDeductCalcDetail;
    const QFont small = PageFont(12);
    auto header = [&](const char* name, int x, const char* text) {
        auto* label = Place<QLabel>(p, name, {x, 2, 80, 22}, {.font = small, .caption = Q(text)});
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Raised);
    };
    header("Panel23", 222, "實際發生金額");
    header("Panel24", 304, "可扣除金額");
    // One row of the panel: r names the field of the actual amount, s that of the deductible
    // amount. s is also the key handed to DeductCalcExplanation, and a null button means the row
    // has no explanation.
    struct TRow {
        const char* label;
        const char* caption;
        const char* r;
        const char* s;
        const char* button;
    };
    // The rows are listed as they appear on screen and not by field number: s13 follows s2, and
    // s10 stands before s9.
    static const TRow kRows[] = {
        {"Label5", "捐贈", "r1", "s1", "btnDeductCalcS1"},
        {"Label6", "人身保險費-非健保之保費", "r2", "s2", "btnDeductCalcS2"},
        {"Label174", "人身保險費-健保費", "r13", "s13", "btnDeductCalcS13"},
        {"Label7", "醫藥及生育費", "r3", "s3", "btnDeductCalcS3"},
        {"Label8", "災害損失", "r4", "s4", "btnDeductCalcS4"},
        {"Label16", "*自用住宅購屋借款利息", "r5", "s5", "btnDeductCalcS5"},
        {"Label30", "*房屋租金支出", "r6", "s6", "btnDeductCalcS6"},
        {"Label17", "依政治獻金法對擬參選人之捐贈", "r7", "s7", "btnDeductCalcS7"},
        {"Label18", "依政治獻金法對政黨之捐贈", "r8", "s8", "btnDeductCalcS8"},
        {"Label159", "依政治獻金法對政治團體之捐贈", "r10", "s10", "btnDeductCalcS10"},
        {"Label19", "依公職人員選罷法規定候選人之競選經費 ", "r9", "s9", "btnDeductCalcS9"},
        {"Label135", "私立學校法第62條規定之捐贈", "r12", "s12", "btnDeductCalcS12"},
        {"Label160", "依總統副總統選罷法規定候選人之競選經費", "r11", "s11", "Button1"},
        {"Label50", "*小計", "TotalR", "TotalS", nullptr},
    };
    // Runs on through amounts and buttons, so the tab key goes along a row before it goes down: 0,
    // 1 and 2 for the first row, 3, 4 and 5 for the second.
    int tab = 0;
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const TRow& row = kRows[i];
        // The last of the 14 rows has i = 13 and y = 338 and ends at 360, just above the notes
        // that start at 366. A further row would run into them.
        const int y = 26 + static_cast<int>(i) * 24;
        auto* label =
            Place<QLabel>(p, row.label, {2, y, 218, 22}, {.font = PageFont(11), .caption = Q(row.caption)});
        label->setFrameShape(QFrame::Panel);
        for (const auto& [field, x, column] :
             {std::tuple{row.r, 222, "實際發生金額"}, std::tuple{row.s, 304, "可扣除金額"}}) {
            const std::string name = std::string("cedtDeductCalcDetail_") + field;
            auto* edit = Place<TJDBEdit>(p, name.c_str(), {x, y, 80, 22}, {.font = small, .tab = tab++});
            edit->SetJDBDataField(field);
            edit->SetIsMoney(true);
            edit->setReadOnly(true);
            const std::string caption = row.caption, header = column;
            // Both amounts of a row stand beside one caption: each is named by the row and its column.
            edit->setAccessibleName(Q(Trimmed(caption) + " " + header));
            // r11 and s11 announce nothing.
            if (std::string_view(row.r) != "r11")
                edit->OnEnter =
                    Guard([this, caption, header](QWidget*) { DeductCalcEnter(caption, header); });
        }
        if (row.button) {
            TGradBtn* button = Button(p, row.button, {386, y, 30, 22}, "說明", tab++);
            button->setToolTip(QStringLiteral("明細"));
            // The buttons share one caption, so the accessible name adds the row to tell them
            // apart.
            button->setAccessibleName(Q(Trimmed(std::string(row.caption)) + " 說明"));
            const std::string field = row.s;
            QObject::connect(button, &QAbstractButton::clicked, p,
                             Guard([this, field] { btnDeductCalcClick(field); }));
        }
    }
    Caption(p, "Label20", {2, 366, 200, 20}, "*[小計說明]：");
    RedNote(p, "Label53", {2, 388, 414, 64},
            "購屋借款利息與房屋租金支出，如分別符合列舉扣除要件，且費用支出期間不重複之下，"
            "可按費用支出期間占全年比例分別計算及列報扣除限額，並分別列報扣除");
}

void TDeductPage::BindEvents() {
    // Used as context of the Qt connections, which are dropped when this panel is destroyed.
    QObject* context = form_.mpnlDeduct;
    cjdbDeduct_DED_TP->OnChange = Guard([this](QWidget*) { cjdbDeduct_DED_TPChange(); });
    // The type is checked against the person already chosen, and the person's check below uses the
    // current type, so the pair is looked at whichever of the two changes.
    cjdbDeduct_DED_TP->OnCheckData = [this](QWidget*, const std::string&, const std::string& oldValue,
                                            const std::string& newValue, std::string& error, bool& failed) {
        const TCheckOutcome outcome =
            CheckDeductType(dm_, oldValue, newValue, cjdbDeduct_IDN->GetCode(), deductPeriodCheck_);
        failed = outcome.failed;
        error = outcome.error;
    };
    cjdbDeduct_IDN->OnCheckData = [this](QWidget*, const std::string&, const std::string& oldValue,
                                         const std::string& newValue, std::string& error, bool& failed) {
        const TCheckOutcome outcome = CheckDeductPerson(dm_, CurrentType(), oldValue, newValue);
        failed = outcome.failed;
        error = outcome.error;
    };
    // The stored handler outlives this function, so it holds its own copies of the edit pointer
    // and the check.
    auto fieldCheck = [](TJDBEdit* edit, std::function<TCheckOutcome(const std::string&)> check) {
        edit->OnCheckData = [edit, check](QWidget*, const std::string&, const std::string&,
                                          const std::string& value, std::string& error, bool& failed) {
            const TCheckOutcome outcome = check(value);
            failed = outcome.failed;
            error = outcome.error;
            // Focus goes back only to an editor on screen, since a type may hide it.
            if (outcome.focus && edit->isVisible())
                edit->setFocus(Qt::OtherFocusReason);
        };
    };
    fieldCheck(cedtLandloadIDN,
               [this](const std::string& v) { return CheckLandlordIdn(CurrentType(), v, false); });
    fieldCheck(cedtRecerBan,
               [this](const std::string& v) { return CheckLandlordIdn(CurrentType(), v, true); });
    fieldCheck(cedtLandloadNM,
               [this](const std::string& v) { return CheckLandlordName(cedtLandloadIDN->Text(), v); });
    fieldCheck(cedtLandNO, [this](const std::string& v) { return CheckLandNo(CurrentType(), v); });
    // The name is judged together with the landlord's ID. On leaving the field the message is
    // shown at once; the panel's own check above passes its error back to the caller.
    cedtLandloadNM->OnExit = Guard([this](QWidget*) {
        const TCheckOutcome outcome = CheckLandlordName(cedtLandloadIDN->Text(), cedtLandloadNM->Text());
        if (outcome.failed)
            ShowMsgError(outcome.error);
    });
    for (TJDBEdit* date : {jdbeSdate, jdbeEdate})
        date->OnExit = Guard([this, date](QWidget*) { PeriodDateExit(date); });

    TJDBKernel* panel = form_.mpnlDeduct;
    panel->OnCheckAllData = [this](TJDBKernel*, std::string& error, bool& hasError) {
        mpnlDeductCheckAllData(error, hasError);
    };
    // Append and update share one handler, and the flag tells them apart because only an update
    // copies the picked owner again.
    panel->BeforeAppend = [this](TJDBKernel*, bool& allow) { mpnlDeductBeforeUpdate(allow, false); };
    panel->BeforeUpdate = [this](TJDBKernel*, bool& allow) { mpnlDeductBeforeUpdate(allow, true); };
    panel->OnActionSuccess = [this](TJDBKernel* sender, TJDBStateType state) {
        mpnlDeductActionSuccess(sender, static_cast<int>(state));
    };
    panel->AfterResetData = [this](TJDBKernel*) { mpnlDeductAfterResetData(); };
    // Qt sends an item view's mouse events to its viewport, so a filter on the grid itself would
    // not see the release.
    new TEventHandler(jdbgDeduct->viewport(), QEvent::MouseButtonRelease,
                      Guard([this] { jdbgDeductClick(); }));
    // `activated` comes from the user's choice and not from setCurrentIndex, so SyncPickLists can
    // set the index without running this handler.
    QObject::connect(TntDeduct_IDN, qOverload<int>(&QComboBox::activated), context,
                     Guard([this](int index) { TntDeduct_IDNChange(index); }));
    QObject::connect(TntLandloadNM, qOverload<int>(&QComboBox::activated), context,
                     Guard([this](int index) { TntLandloadNMChange(index); }));
    cjdbLandloadNM->OnChange = Guard([this](QWidget*) { cjdbLandloadNMChange(); });
    cjdbLand_HSN->OnChange = Guard([this](QWidget*) { cjdbLand_HSNChange(); });
    cjdbLand_TOWN->OnChange = Guard([this](QWidget*) { cjdbLand_TOWNChange(); });
    QObject::connect(btnAddr, &QAbstractButton::clicked, context, Guard([this] { btnAddrClick(); }));
    QObject::connect(btnAddr2, &QAbstractButton::clicked, context, Guard([this] { btnAddr2Click(); }));
    QObject::connect(btnDeb, &QAbstractButton::clicked, context, Guard([this] { btnDebClick(); }));
    QObject::connect(btnDedMsg, &QAbstractButton::clicked, context, Guard([this] { btnDedMsgClick(); }));
    QObject::connect(btnDldDeduct, &QAbstractButton::clicked, context, Guard([] {
                         if (DeductPageHooks().PrintDownloadedDeductions)
                             DeductPageHooks().PrintDownloadedDeductions();
                     }));
    RadioGroup1->OnClick = Guard([this] { RadioGroup1Click(); });
}

// ---- operations ----

int TDeductPage::CurrentType() const { return TextToIntDef0(cjdbDeduct_DED_TP->GetCode()); }

// Type codes go through an integer, so a stored "06" is listed as "6". That is the form used by
// SetCode elsewhere, as in TakeOverLoan.
void TDeductPage::FillDeductTypes() {
    QStringList codes, names;
    TMemoryParsing& table = dm_.mpCodeDeduct;
    for (int i = 0; i < table.GetRecordCount(); ++i) {
        table.MoveTo(i);
        codes << QString::number(FieldInteger(table, "ID"));
        names << Cp950ToQString(TrimmedField(table, "NAME"));
    }
    cjdbDeduct_DED_TP->SetCodeIDList(codes);
    cjdbDeduct_DED_TP->SetCodeNameList(names);
    FillCodeList(cjdbLand_HSN, dm_.mpCodeAddr0, {}, {});
}

void TDeductPage::ClearDeductEditors() {
    // The handler is taken off while the code is cleared. Otherwise the change would run
    // cjdbDeduct_DED_TPChange in the middle of the clearing.
    auto handler = std::exchange(cjdbDeduct_DED_TP->OnChange, nullptr);
    cjdbDeduct_DED_TP->SetCode({});
    cjdbDeduct_DED_TP->OnChange = std::move(handler);
    cjdbDeduct_IDN->SetCode({});
    TntDeduct_IDN->setCurrentIndex(-1);
    cedtDeduct_AMT->SetText({});
    cedtDeduct_AMT_2->SetText({});
}

// Both marks are set in either direction, so a type that does not need a field releases it from
// the demand of the previous type. A widget that is neither an edit nor a code combo is left
// alone.
void TDeductPage::SetRequired(QWidget* editor, bool required) {
    if (auto* edit = qobject_cast<TJDBEdit*>(editor))
        edit->CheckEmpty = edit->CheckAlways = required;
    else if (auto* combo = qobject_cast<TJDBCodeComboBox*>(editor))
        combo->CheckEmpty = combo->CheckAlways = required;
}

void TDeductPage::ApplyLandNoRules(TLandNoKind kind) {
    // The one LAND_NO field holds a tax number, a date or an amount, depending on the type. None
    // leaves the rules of the previous type in force.
    switch (kind) {
    case TLandNoKind::TaxNumber:
        SetRules(cedtLandNO, 12, {ceftUpperCase, ceftNumber, ceftSymbol}, false);
        break;
    case TLandNoKind::AcquisitionDate:
        SetRules(cedtLandNO, 7, {ceftNumber}, false);
        break;
    case TLandNoKind::Amount:
        SetRules(cedtLandNO, 11, {ceftNumber}, true);
        break;
    case TLandNoKind::None:
        break;
    }
}

void TDeductPage::ArrangeDeductEditors() {
    // The layout depends on the type and on whether loans or insurance records were downloaded.
    // This method applies it and puts the lists in order; it does not load a record, so callers
    // load or empty the editors themselves.
    const int type = CurrentType();
    const TDeductLayout l =
        DeductLayout(type, dm_.mpDeb.GetRecordCount() > 0, dm_.mpInsure.GetRecordCount() > 0);
    jdbcFLG_NOTPROVE->hide();
    labFLG_NOTPROVE->hide();
    SetRequired(cjdbLandloadNM, l.ownerRequired);
    SetRequired(cedtLandloadIDN, l.landlordIdRequired);
    SetRequired(cedtLandNO, l.landNoRequired);
    SetRequired(cedtLandloadNM, l.landlordNameRequired);
    for (QWidget* editor : {static_cast<QWidget*>(cjdbLand_HSN), static_cast<QWidget*>(cjdbLand_TOWN),
                            static_cast<QWidget*>(cedtLandlAdd)})
        SetRequired(editor, l.addressRequired);

    TJDBKernel* panel = form_.mpnlDeduct;
    PanelRent->setVisible(l.panelRent);
    // The editors of the hidden panel stay tied to their fields, so they are emptied; values typed
    // for another type would otherwise be left in them.
    if (!l.panelRent) {
        for (TJDBEdit* edit : {cedtLandloadNM, cedtLandloadIDN, cedtLandlAdd, cedtLandNO, jdbeSdate,
                               jdbeEdate, cedtRecerNM, cedtRecerBan})
            edit->SetText({});
        for (TJDBCodeComboBox* combo : {cjdbLandloadNM, cjdbLand_HSN, cjdbLand_TOWN, cjdbLand_VILL})
            combo->SetCode({});
        jdbcLandReg->setChecked(false);
    } else {
        // Changes the visible caption and the panel's display label together, so the field goes by
        // one name in both.
        auto caption = [panel](QLabel* label, const std::string& text, const char* field) {
            label->setText(Q(text));
            panel->SetFieldDisplayLabel(field, text);
        };
        caption(Label153, l.nameCaption, "LANDLORD_NM");
        cedtLandloadNM->setVisible(l.nameEditShown);
        TntLandloadNM->setVisible(l.ownerListShown);
        cjdbLandloadNM->setVisible(l.ownerListShown);
        // LANDLORD_IDN can be edited by the owner combo or by the ID edit. Each is tied to the
        // field only while shown, so the unused one is not bound to it.
        cjdbLandloadNM->SetJDBDataField(l.ownerListShown ? "LANDLORD_IDN" : "");
        Label155->setVisible(l.idShown);
        cedtLandloadIDN->setVisible(l.idShown);
        cedtLandloadIDN->SetJDBDataField(l.idShown ? "LANDLORD_IDN" : "");
        // Without an ID edit the owner combo stands for the ID, so the field takes the caption of
        // the name row.
        if (l.idShown)
            caption(Label155, l.idCaption, "LANDLORD_IDN");
        else
            panel->SetFieldDisplayLabel("LANDLORD_IDN", l.nameCaption);
        Label154->setVisible(l.addressShown);
        if (l.addressShown)
            caption(Label154, l.addressCaption, "LAND_ADD");
        for (QWidget* combo : {cjdbLand_HSN, cjdbLand_TOWN, cjdbLand_VILL})
            combo->setVisible(l.countyShown);
        cedtLandlAdd->setVisible(l.addressShown);
        // Only the left edge and the width change: the line needs more room when the county combos
        // beside it are not shown.
        if (l.addressShown)
            cedtLandlAdd->setGeometry(l.addressLeft, cedtLandlAdd->y(), l.addressWidth,
                                      cedtLandlAdd->height());
        msgAddr->setVisible(l.addressShown);
        btnAddr->setVisible(l.btnAddrShown);
        btnAddr2->setVisible(l.btnAddr2Shown);
        caption(Label127, l.landNoCaption, "LAND_NO");
        ApplyLandNoRules(l.landNoKind);
        jdbcLandReg->setVisible(l.landRegShown);
        // A hidden mark must not stay set, or LAND_REG would keep its "1" for a type that does not
        // offer it.
        if (!l.landRegShown)
            jdbcLandReg->setChecked(false);
        btnDeb->setVisible(l.debShown);
        for (QWidget* w : {static_cast<QWidget*>(LabelRentDate), static_cast<QWidget*>(jdbeSdate),
                           static_cast<QWidget*>(LabelStart), static_cast<QWidget*>(jdbeEdate),
                           static_cast<QWidget*>(LabelEnd), static_cast<QWidget*>(labLandNO)})
            w->setVisible(l.periodShown);
        LabelRentDate->setText(Q(l.periodCaption));
        labLandNO->setText(Q(l.landNoExample));
        for (QWidget* w : {static_cast<QWidget*>(Label197), static_cast<QWidget*>(cedtRecerNM),
                           static_cast<QWidget*>(Label198), static_cast<QWidget*>(cedtRecerBan)})
            w->setVisible(l.recipientShown);
        if (l.ownerListShown)
            FillOwnerLists();
    }
    plDeduct_AMT_2->setVisible(l.deductibleShown);
    cedtDeduct_AMT_2->setVisible(l.deductibleShown);
    labMsgDeduct_AMT_2->setVisible(l.deductibleShown);
    labMsgDeduct_AMT_2->setText(Q(l.deductibleNote));
    jdbcFLG_NOTPROVE->setVisible(l.notProveShown);
    labFLG_NOTPROVE->setVisible(l.notProveShown);
    msgInsure->setVisible(l.insureNoteShown);
    // The persons offered depend on the type, so the list is filled again on every call. This can
    // also move the index of the Unicode combo, as FillPersonPair describes.
    FillPersonList();
    DeductMsg->setText(Q(DeductTypeNote(type)));
}

void TDeductPage::FillPersonList() {
    FillPersonPair(cjdbDeduct_IDN, TntDeduct_IDN, DeductPersons(dm_, CurrentType()));
}

void TDeductPage::FillOwnerLists() {
    // TntLandloadNMChange uses the index of one list to look up a code in the other, so both must
    // hold the same persons in the same order.
    ResetAllDepntCode(form_, cjdbLandloadNM);
    ResetAllDepntSpeCode(form_, TntLandloadNM);
}

void TDeductPage::SetDeductionChoice(int index) {
    // Setting the index from code must not count as a click: RadioGroup1Click could ask to delete
    // the records. The handler is put back on the failing path too, or the choice would stay dead
    // afterwards.
    auto handler = std::exchange(RadioGroup1->OnClick, nullptr);
    try {
        RadioGroup1->SetItemIndex(index);
    } catch (...) {
        RadioGroup1->OnClick = std::move(handler);
        throw;
    }
    RadioGroup1->OnClick = std::move(handler);
    // The entry panel can be used only with the itemised choice.
    form_.mpnlDeduct->setEnabled(index == 1);
}

TDeductEntry TDeductPage::ReadEntry() const {
    TDeductEntry entry;
    entry.type = CurrentType();
    entry.idn = cjdbDeduct_IDN->GetCode();
    // Whether a person or an owner was chosen is read from the Unicode combos, because those are
    // the ones the user works with.
    entry.personPicked = TntDeduct_IDN->currentIndex() >= 0;
    entry.ownerPicked = TntLandloadNM->currentIndex() >= 0;
    entry.amt = cedtDeduct_AMT->Text();
    entry.deductAmt = cedtDeduct_AMT_2->Text();
    // isHidden looks at the strip's own state. isVisible would also be false while a parent is not
    // shown, and the amount would then seem not to be asked for.
    entry.deductibleShown = !plDeduct_AMT_2->isHidden();
    entry.start = jdbeSdate->Text();
    entry.end = jdbeEdate->Text();
    return entry;
}

void TDeductPage::EmptyTypeEditors() {
    // The type itself is kept, since this runs in answer to its change.
    TntDeduct_IDN->setCurrentIndex(-1);
    TntLandloadNM->setCurrentIndex(-1);
    for (TJDBEdit* edit : {cedtDeduct_AMT, cedtDeduct_AMT_2, cedtLandloadNM, cedtLandloadIDN, cedtLandlAdd,
                           cedtLandNO, cedtRecerBan, cedtRecerNM, jdbeSdate, jdbeEdate})
        edit->SetText({});
    for (TJDBCodeComboBox* combo : {cjdbLandloadNM, cjdbLand_HSN, cjdbLand_TOWN, cjdbLand_VILL})
        combo->SetCode({});
    flgDownload->SetText("N");
    jdbcFLG_NOTPROVE->setChecked(false);
}

// ---- handlers ----

void TDeductPage::cjdbDeduct_DED_TPChange() {
    // Arranging comes first because refilling the person list can select its first entry; emptying
    // afterwards takes the choice back to none.
    ArrangeDeductEditors();
    EmptyTypeEditors();
    const int type = CurrentType();
    // The flag stays set after the first loan or rent type, so going back and forth between types
    // 6 and 7 does not repeat the hint.
    if (!HouseFirstHint && (type == 6 || type == 7)) {
        HouseFirstHint = true;
        ShowMsgInfo("Hint_Deduct_HouseFirst", {std::to_string(TaxYear)});
    }
}

void TDeductPage::mpnlDeductCheckAllData(std::string& errorMsg, bool& hasError) {
    TJDBKernel* panel = form_.mpnlDeduct;
    // On an update the number of the edited record is passed along; in any other state -1 says
    // that the entry belongs to no record yet.
    const int edited = panel->State() == csttUpdate ? dm_.mpDeduct.GetRecNo() : -1;
    const TDeductCheck check = CheckDeductRecord(dm_, ReadEntry(), edited, deductPeriodCheck_);
    // The days are put into the hidden editor during the check, so a save that follows has them
    // for RENT_DAYS. If the check returns none, the editor stays as it is.
    if (check.days)
        jdbeRENT_DAYS->SetText(std::to_string(*check.days));
    hasError = check.failed;
    errorMsg = check.error;
}

void TDeductPage::mpnlDeductBeforeUpdate(bool&, bool update) {
    // Before an update the picked owner is copied once more into the code and name editors tied to
    // the record, so what is stored agrees with what the Unicode combo shows. The index is tested
    // against the code list first.
    if (update && TntLandloadNM->currentIndex() >= 0) {
        const QStringList& ids = cjdbLandloadNM->CodeIDList();
        if (TntLandloadNM->currentIndex() < ids.size())
            cjdbLandloadNM->SetCode(QStringToCp950(ids[TntLandloadNM->currentIndex()]));
        cedtLandloadNM->SetText(QStringToCp950(cjdbLandloadNM->GetCodeName()));
    }
    const int type = CurrentType();
    // The messages inform and do not stop the save: the `allow` parameter is unnamed and stays
    // untouched.
    if (type == 8)
        ShowMsgInfo("Hint_Deduct_InfoS73");
    if (type == 6 && !jdbcLandReg->isChecked())
        ShowMsgInfo("Hint_Deduct_NotCheck");
    flgDownload->SetText("N");
}

void TDeductPage::SyncPickLists() {
    // Needs the lists filled beforehand, so it follows ArrangeDeductEditors. An index of -1 in the
    // code combo clears the choice in the Unicode one.
    TntDeduct_IDN->setCurrentIndex(CodeIndex(cjdbDeduct_IDN));
    TntLandloadNM->setCurrentIndex(CodeIndex(cjdbLandloadNM));
}

void TDeductPage::mpnlDeductActionSuccess(TJDBKernel* sender, int state) {
    // The form's common handler runs first, then the calculation panel is reloaded. The editors
    // come last, as arranging refills the lists that SyncPickLists needs.
    form_.mpnlActionSuccess(sender, state);
    form_.mpnlDeductCalcDetail->ResetData();
    ArrangeDeductEditors();
    SyncPickLists();
}

void TDeductPage::mpnlDeductAfterResetData() {
    // A loaded record brings its own county and town, so the dependent lists are rebuilt for them.
    // The town goes first because the village list is filtered by county and town.
    FillTownList();
    FillVillList();
}

void TDeductPage::jdbgDeductClick() {
    TMemoryParsing& deduct = dm_.mpDeduct;
    if (deduct.GetRecordCount() == 0)
        return;
    // True when the clicked row is the set's current record; only then are the panels loaded from
    // it.
    const bool current = jdbgDeduct->currentIndex().row() == deduct.GetRecNo();
    {
        // Loading a type from the grid must not run the change handler, which would empty the
        // editors of the record just clicked.
        auto handler = std::exchange(cjdbDeduct_DED_TP->OnChange, nullptr);
        cjdbDeduct_DED_TP->SetCode(std::to_string(FieldInteger(deduct, "DED_TP")));
        cjdbDeduct_DED_TP->OnChange = std::move(handler);
    }
    // Comes before ResetData so that the fields are tied to the editors this type uses when the
    // record's values arrive.
    ArrangeDeductEditors();
    if (current) {
        form_.mpnlDeductCalcDetail->ResetData();
        form_.mpnlDeduct->ResetData();
        jdbgDeduct->viewport()->update();
        SetDeductionChoice(deduct.GetRecordCount() > 0 ? 1 : 0);
        UI().ProcessPendingEvents();
    }
    // Last, because both the refilled lists and the loaded codes have to be in place.
    SyncPickLists();
}

void TDeductPage::TntDeduct_IDNChange(int index) {
    // The position in the Unicode list leads to the code in the code list. An index outside that
    // list changes nothing.
    const QStringList& ids = cjdbDeduct_IDN->CodeIDList();
    if (index >= 0 && index < ids.size())
        cjdbDeduct_IDN->SetCode(QStringToCp950(ids[index]));
}

void TDeductPage::TntLandloadNMChange(int index) {
    const QStringList& ids = cjdbLandloadNM->CodeIDList();
    if (index >= 0 && index < ids.size())
        cjdbLandloadNM->SetCode(QStringToCp950(ids[index]));
    // LANDLORD_NM is tied to this edit, so the name is written here along with the code.
    cedtLandloadNM->SetText(QStringToCp950(cjdbLandloadNM->GetCodeName()));
}

void TDeductPage::cjdbLandloadNMChange() {
    cedtLandloadNM->SetText(QStringToCp950(cjdbLandloadNM->GetCodeName()));
}

void TDeductPage::FillTownList() {
    // Towns are the records whose KIND equals the county code. Without a county, only records with
    // a blank KIND would match.
    FillCodeList(cjdbLand_TOWN, dm_.mpCodeAddr1, {"KIND"}, {cjdbLand_HSN->GetCode()});
    cjdbLand_TOWN->LoadCodes();
}

void TDeductPage::FillVillList() {
    FillCodeList(cjdbLand_VILL, dm_.mpCodeAddr2, {"KIND1", "KIND2"},
                 {cjdbLand_HSN->GetCode(), cjdbLand_TOWN->GetCode()});
    cjdbLand_VILL->LoadCodes();
}

void TDeductPage::cjdbLand_HSNChange() {
    // A town code has a meaning only within its county, so the old town and village are dropped
    // when the county changes.
    cjdbLand_TOWN->SetCode({});
    FillTownList();
    cjdbLand_VILL->SetCode({});
}

void TDeductPage::cjdbLand_TOWNChange() {
    cjdbLand_VILL->SetCode({});
    FillVillList();
}

void TDeductPage::btnAddrClick() {
    TMemoryParsing& basic = dm_.mpBasic;
    // The one record of mpBasic is current; moving there would reload the basic page.
    if (basic.GetRecordCount() == 0)
        return;
    // The order goes from county to village, because a change of county clears town and village
    // and a change of town clears the village. Set the other way round, the later steps would wipe
    // out the earlier ones.
    cjdbLand_HSN->SetCode(TrimmedField(basic, "COMU_HSN"));
    cjdbLand_TOWN->SetCode(TrimmedField(basic, "COMU_TOWN"));
    cjdbLand_VILL->SetCode(TrimmedField(basic, "COMU_VILL"));
    cedtLandlAdd->SetText(TrimmedField(basic, "COMU_ADDR"));
}

void TDeductPage::btnAddr2Click() {
    TMemoryParsing& basic = dm_.mpBasic;
    // The one record of mpBasic is current; moving there would reload the basic page.
    if (basic.GetRecordCount() == 0)
        return;
    const std::string hsn = TrimmedField(basic, "HSN"), town = TrimmedField(basic, "TOWN"),
                      vill = TrimmedField(basic, "VILL"), addr = TrimmedField(basic, "ADDR");
    // Types other than 6 take the household address in its four parts.
    if (CurrentType() != 6) {
        cjdbLand_HSN->SetCode(hsn);
        cjdbLand_TOWN->SetCode(town);
        cjdbLand_VILL->SetCode(vill);
        cedtLandlAdd->SetText(addr);
        return;
    }
    // The owned house has one address line.
    cedtLandlAdd->SetText(HouseholdAddressLine(dm_));
}

void TDeductPage::PeriodDateExit(TJDBEdit* date) {
    const int type = CurrentType();
    // Only loans (6) and rents (7) have a period. A wrong date is reported here but the text
    // stays, so the user can correct it.
    if (type != 6 && type != 7)
        return;
    const std::string error = PeriodDateError(type, date->Text());
    if (!error.empty())
        ShowMsgError(error);
}

void TDeductPage::RadioGroup1Click() {
    // A click on the standard choice closes the entry panel and, after a confirmation, deletes the
    // itemised records. A click on the itemised choice just opens the panel.
    const int index = RadioGroup1->ItemIndex();
    form_.mpnlDeductCalcDetail->setEnabled(!(index == 0 && AccessibleVersion));
    if (index == 1) {
        form_.mpnlDeduct->setEnabled(true);
        return;
    }
    form_.mpnlDeduct->setEnabled(false);
    if (dm_.mpDeduct.GetRecordCount() > 0) {
        if (!ShowMsgConfirm("Hint_Deduct_ClearData")) {
            // On a refusal the choice returns to itemised without running this handler again, and
            // the entry panel is enabled with it.
            SetDeductionChoice(1);
            RadioGroup1->setFocus(Qt::OtherFocusReason);
            return;
        }
        // The records go first, so that Recalculate works on the empty set; the editors are
        // cleared after that.
        dm_.mpDeduct.ClearRecords();
        form_.Recalculate();
        ClearDeductEditors();
        UI().ProcessPendingEvents();
    } else {
        ClearDeductEditors();
    }
    // The type code is now empty and counts as 0, so the editors are arranged for no type.
    cjdbDeduct_DED_TPChange();
}

void TDeductPage::TakeOverLoan() {
    // Fills the editors from the current record of mpDeb and stores nothing: the user still has to
    // append the record.
    TMemoryParsing& deb = dm_.mpDeb;
    SetDeductionChoice(1);
    // Has to come before the other values, because the change of type empties the editors and
    // would wipe out what was set earlier.
    cjdbDeduct_DED_TP->SetCode("6");
    cjdbDeduct_IDN->SetCode(TrimmedField(deb, "DEBTOR_IDN"));
    TntDeduct_IDN->setCurrentIndex(CodeIndex(cjdbDeduct_IDN));
    cedtDeduct_AMT->SetText(FormatAmountPlain(FieldAmount(deb, "AMT")));
    cjdbLandloadNM->SetCode(TrimmedField(deb, "HOLDER_IDN"));
    TntLandloadNM->setCurrentIndex(CodeIndex(cjdbLandloadNM));
    cedtLandlAdd->SetText(TrimmedField(deb, "ADDRESS"));
    // For a loan LAND_NO holds the acquisition date, hence the DATE of the downloaded record.
    cedtLandNO->SetText(TrimmedField(deb, "DATE"));
}

void TDeductPage::btnDebClick() {
    // The selection window gets TakeOverLoan as a callback, so the editors are filled only when it
    // calls back. Without a hook the button does nothing.
    if (DeductPageHooks().ShowSelectDeb)
        DeductPageHooks().ShowSelectDeb([this] { TakeOverLoan(); });
}

void TDeductPage::btnDedMsgClick() {
    // The same three sets that Enter tests when it shows or hides the button.
    const bool downloaded =
        dm_.mpInsure.GetRecordCount() > 0 || dm_.mpDeb.GetRecordCount() > 0 || dm_.mpEdu.GetRecordCount() > 0;
    if (downloaded && DeductPageHooks().ShowIdsMsg)
        DeductPageHooks().ShowIdsMsg();
}

void TDeductPage::btnDeductCalcClick(const std::string& field) {
    std::string text;
    // Building the text moves records, as in the lookup of names; with the panels disabled they do
    // not follow those moves. They are enabled again on both paths, and before the window with the
    // text opens.
    form_.DisablePanels();
    try {
        text = DeductCalcExplanation(dm_, field);
    } catch (...) {
        form_.EnablePanels();
        throw;
    }
    form_.EnablePanels();
    ShowInfo("試算資訊", text);
}

void TDeductPage::DeductCalcEnter(const std::string& rowCaption, const std::string& columnCaption) {
    // Speaks the row and column of a focused amount, in the accessible version only.
    if (AccessibleVersion)
        ShowMsgInfo(rowCaption + columnCaption);
}

// ---- page entry ----

void TDeductPage::Enter() {
    jdbgDeduct->viewport()->update();
    btnDedMsg->setVisible(dm_.mpInsure.GetRecordCount() > 0 || dm_.mpDeb.GetRecordCount() > 0 ||
                          dm_.mpEdu.GetRecordCount() > 0);
    // The choice follows the records: with at least one itemised record it is 1, otherwise 0. It
    // is set without the click handler, so entering the page asks nothing.
    SetDeductionChoice(dm_.mpDeduct.GetRecordCount() > 0 ? 1 : 0);
    UI().ProcessPendingEvents();
    // Called directly to arrange the editors for the current type and start them empty, also when
    // the type has not changed.
    cjdbDeduct_DED_TPChange();
    UI().ProcessPendingEvents();
}

void TDeductPage::Focus(bool) {
    // An index of -1, when nothing is chosen, falls back to item 0. isVisibleTo asks whether the
    // group would be seen once the form is shown, so it also works before that.
    if (RadioGroup1->isEnabled() && RadioGroup1->isVisibleTo(&form_))
        RadioGroup1->Item(std::max(0, RadioGroup1->ItemIndex()))->setFocus(Qt::OtherFocusReason);
}

void TDeductPage::Complete() {
    // Starts from empty editors, so a return without itemised records shows nothing of what was
    // there before.
    ClearDeductEditors();
    if (dm_.mpDeduct.GetRecordCount() > 0) {
        form_.mpnlDeduct->ResetData();
        cjdbDeduct_DED_TPChange();
    }
    // Offers the downloaded loans when the itemised choice is on and no loan record (type 6)
    // exists yet. A return that already has one is not asked again.
    if (dm_.mpDeb.GetRecordCount() > 0 && RadioGroup1->ItemIndex() == 1 &&
        !KeyExists(dm_.mpDeduct, {"DED_TP"}, {"6"})) {
        ShowMsgInfo("Hint_Deduct_InfoS5_Download");
        btnDebClick();
    }
}

// ---- installing ----

void InstallDeductPage(TfrmZVRMain& form, TdmZVRMain& dm) {
    // The form takes over ownership of the page object, which itself keeps references to the form
    // and the data module.
    form.SetPage(pgPage3, std::make_unique<TDeductPage>(form, dm));
}

// Gives null when page 3 has no steps installed or holds some of another type, so callers have to
// test the result.
TDeductPage* DeductPageOf(TfrmZVRMain& form) { return dynamic_cast<TDeductPage*>(form.PageSteps(pgPage3)); }
