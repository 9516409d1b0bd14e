/*
 * Runs the income page of the main window: it builds the editors, buttons, house and land panel
 * and grid inside the form's panel and keeps them in step with the record being shown. A change of
 * kind or format goes through GetIncomCodeRecord and ArrangeIncomEditors to ShowLayout, and a
 * change of amount goes through ReadAmountInput and a rule function to ApplyAmounts, with
 * computing_ stopping the page's own writes from starting the rules again. mpRentDeductTemp holds
 * the detail values of the item on screen; they are loaded after a reset and copied into mpIncom
 * before a rewrite. For append, update and delete, the Before handlers note numbers and codes that
 * mpnlIncomActionSuccess uses afterwards to maintain linked records, recalculate and show the item
 * again.
 */
#include "mainwindow/pages/income/ZVRMainIncomePage.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "mainwindow/ZVRCalcInfo.h"
#include "mainwindow/ZVRMainPersons.h"
#include "mainwindow/ZVRRebuyHouseRules.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBBitBtn.h"
#include "recordmodel/widgets/JDBCheckBox.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBGrid.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/JDBText.h"
#include "recordmodel/widgets/Placement.h"
#include "recordmodel/widgets/RadioTabStop.h"
#include "returndata/CalcLookups.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>

namespace {

// Background of a read-only editor. SetEditorReadOnly puts the application's base colour back when
// the editor can be typed in again.
const QColor kAqua(0, 255, 255);

// Returns a string of its own, so the result stays valid after a temporary argument such as
// GetCode() is gone.
std::string Trim(std::string_view text) { return std::string(TrimSpaces(text)); }
// For UTF-8 text such as layout captions. Texts from the code tables are CP950 and go through
// Cp950ToQString instead.
QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// Sets a flag for the life of the guard.
class TFlagGuard {
public:
    // Remembers the earlier value instead of assuming false, so guards can nest.
    // cedDividPartResetData holds one while ApplyShareRule opens another on the same flag: the
    // inner guard ends by restoring true, and the flag falls to false when the outer one ends.
    explicit TFlagGuard(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
    ~TFlagGuard() { flag_ = saved_; }
    // A copy would restore the flag a second time, possibly after other code had set it again.
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
    // Held by reference, so the flag must outlive the guard; computing_ does, being a member of
    // the page.
    bool& flag_;
    bool saved_;
};

QLabel* CaptionPanel(QWidget* parent, const char* name, const QRect& geometry, const QFont& font,
                     const char* caption) {
    auto* label = Place<QLabel>(parent, name, geometry, {.font = font, .caption = QString::fromUtf8(caption)});
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Raised);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Built hidden, because ShowLayout decides from the chosen kind and format which hints appear.
QLabel* HintLabel(QWidget* parent, const char* name, const QRect& geometry, const QFont& font,
                  const char* caption) {
    auto* label = Place<QLabel>(parent, name, geometry, {.font = font, .caption = QString::fromUtf8(caption)});
    label->setWordWrap(true);
    label->setStyleSheet("color: #c00000;");
    label->hide();
    return label;
}

} // namespace

// The panel belongs to the form, and the page builds its widgets into it. Build must come first,
// as BindEvents dereferences the widgets it creates; it also means that values set while building
// reach none of the page's handlers.
TZVRMainIncomePage::TZVRMainIncomePage(TfrmZVRMain& form)
    : form_(form), dm_(form.DataModule()), panel_(form.mpnlIncom) {
    setObjectName("IncomePage");
    Build();
    BindEvents();
}

// The widgets are children of the panel and live on, so the callbacks stored in them that captured
// this have to be emptied here. Connections made with connect() need no such step: they name the
// page as context object, and Qt drops them when the page is destroyed.
TZVRMainIncomePage::~TZVRMainIncomePage() {
    // The panel outlives the page: it calls nothing of it any more.
    panel_->OnCheckAllData = nullptr;
    panel_->AfterResetData = nullptr;
    panel_->BeforeRewriteData = nullptr;
    panel_->AfterClear = nullptr;
    panel_->BeforeAppend = nullptr;
    panel_->BeforeUpdate = nullptr;
    panel_->BeforeDelete = nullptr;
    panel_->OnActionSuccess = nullptr;
    cjdbIncom_INCM_Seqno->OnChange = nullptr;
    jdbcRebuy->OnClick = nullptr;
    for (TJDBCodeComboBox* combo : {cjdbIncom_INCM_CODE0, cjdbIncom_INCM_CODE1, cjdbIncom_IDN}) {
        combo->OnChange = nullptr;
        combo->OnCheckData = nullptr;
    }
    for (TJDBEdit* edit : {cedtIncom_LOSN, cedtIncom_BAN, cedtIncom_RVNU_AMT, cedtIncom_COST, cedtIncom_WH_TAX,
                           cedDividPart}) {
        edit->OnChange = nullptr;
        edit->OnCheckData = nullptr;
    }
    cedDividPart->OnResetData = nullptr;
    // The first three columns capture the page in their callbacks; the loop runs over the whole
    // list, so a callback added to another column is covered too.
    for (int i = 0; i < static_cast<int>(jdbgIncom->ViewFields().size()); ++i)
        jdbgIncom->ViewField(i).OnResetData = nullptr;
}

// ---- building ----

void TZVRMainIncomePage::Build() {
    BuildEditors(panel_);
    BuildButtons(panel_);
    BuildHouseLandPanel(panel_);
    BuildGrid(panel_);
}

void TZVRMainIncomePage::BuildEditors(QWidget* panel) {
    const QFont font = ProgramFontPixels(QStringLiteral("新細明體"), 13);
    // Tab positions follow the order of creation. The editors take 0 to 8 here, BuildButtons runs
    // from 20 to 30, the house and land panel has 40 and the grid 50, so a new control must stay
    // inside its block to keep the blocks in order.
    int tab = 0;
    labIncom_INCM_CODE0 = CaptionPanel(panel, "labIncom_INCM_CODE0", {8, 8, 110, 24}, font, "所得種類");
    // The caption can take the focus because Focus(true) puts it here, while Focus(false) goes to
    // the name part of the combo.
    labIncom_INCM_CODE0->setFocusPolicy(Qt::StrongFocus);
    cjdbIncom_INCM_CODE0 =
        Place<TJDBCodeComboBox>(panel, "cjdbIncom_INCM_CODE0", {120, 8, 412, 24}, {.font = font, .tab = tab++});
    cjdbIncom_INCM_CODE0->SetJDBDataField("INCM_CODE0");
    labIncom_INCM_CODE1 = CaptionPanel(panel, "labIncom_INCM_CODE1", {8, 36, 110, 24}, font, "所得格式");
    cjdbIncom_INCM_CODE1 =
        Place<TJDBCodeComboBox>(panel, "cjdbIncom_INCM_CODE1", {120, 36, 412, 24}, {.font = font, .tab = tab++});
    cjdbIncom_INCM_CODE1->SetJDBDataField("INCM_CODE1");
    // Format caption and combo stay hidden until FillIncomFormats finds formats for the chosen
    // kind.
    labIncom_INCM_CODE1->hide();
    cjdbIncom_INCM_CODE1->hide();

    labIncom_IDN = CaptionPanel(panel, "labIncom_IDN", {8, 64, 110, 24}, font, "所得人姓名");
    TntIncom_IDN = Place<QComboBox>(panel, "TntIncom_IDN", {120, 64, 220, 24}, {.font = font, .tab = tab++});
    // This hidden combo is the one bound to the IDN field, while TntIncom_IDN beside it is what
    // the user sees. The change handlers translate between the two by list index, so
    // FillPersonLists must leave both lists in the same order.
    cjdbIncom_IDN = Place<TJDBCodeComboBox>(panel, "cjdbIncom_IDN", {344, 64, 180, 24}, {.font = font});
    cjdbIncom_IDN->SetJDBDataField("IDN");
    cjdbIncom_IDN->hide();

    auto edit = [&](const char* name, const char* field, const QRect& geometry) {
        auto* e = Place<TJDBEdit>(panel, name, geometry, {.font = font, .tab = tab++});
        e->SetJDBDataField(field);
        return e;
    };
    auto money = [&](const char* name, const char* field, const QRect& geometry) {
        TJDBEdit* e = edit(name, field, geometry);
        e->SetIsMoney(true);
        e->SetAutoSetFormat(false);
        e->SetMaxLength(10);
        return e;
    };
    labIncom_LOSN = CaptionPanel(panel, "labIncom_LOSN", {8, 92, 170, 24}, font, "所得發生處所名稱");
    cedtIncom_LOSN = edit("cedtIncom_LOSN", "LOSN", {180, 92, 352, 24});
    cedtIncom_LOSN->SetAutoSetFormat(false);
    cedtIncom_LOSN->SetUseBig5Type(cubAllow);
    cedtIncom_LOSN->SetMaxLength(66);
    cedtIncom_LOSN->ImeChinese = true;
    labIncom_BAN = CaptionPanel(panel, "labIncom_BAN", {8, 120, 170, 24}, font, "扣繳單位統一編號");
    cedtIncom_BAN = edit("cedtIncom_BAN", "BAN", {180, 120, 100, 24});
    cedtIncom_BAN->SetAutoSetFormat(false);
    cedtIncom_BAN->SetValidTextType({ceftNumber});
    cedtIncom_BAN->SetMaxLength(8);

    const int captionX = 544, editX = 706;
    labIncom_RVNU_AMT = CaptionPanel(panel, "labIncom_RVNU_AMT", {captionX, 8, 160, 24}, font, "收入總額");
    cedtIncom_RVNU_AMT = money("cedtIncom_RVNU_AMT", "RVNU_AMT", {editX, 8, 110, 24});
    labIncom_COST = CaptionPanel(panel, "labIncom_COST", {captionX, 36, 160, 24}, font, "必要費用及成本");
    cedtIncom_COST = money("cedtIncom_COST", "COST", {editX, 36, 110, 24});
    labIncom_INCM_AMT = CaptionPanel(panel, "labIncom_INCM_AMT", {captionX, 64, 160, 24}, font, "所得總額");
    cedtIncom_INCM_AMT = money("cedtIncom_INCM_AMT", "INCM_AMT", {editX, 64, 110, 24});
    labIncom_WH_TAX = CaptionPanel(panel, "labIncom_WH_TAX", {captionX, 92, 160, 24}, font, "扣繳稅額");
    cedtIncom_WH_TAX = money("cedtIncom_WH_TAX", "WH_TAX", {editX, 92, 110, 24});

    // RANK and Seqno are bound to the record but not typed by the user: the rank follows the
    // chosen person, and the number is set by mpnlIncomBeforeAppend or read from the stored item.
    cjdbIncom_INCM_RANK = Place<TJDBEdit>(panel, "cjdbIncom_INCM_RANK", {0, 0, 30, 24}, {.font = font});
    cjdbIncom_INCM_RANK->SetJDBDataField("RANK");
    cjdbIncom_INCM_RANK->hide();
    cjdbIncom_INCM_Seqno = Place<TJDBEdit>(panel, "cjdbIncom_INCM_Seqno", {0, 0, 40, 24}, {.font = font});
    cjdbIncom_INCM_Seqno->SetJDBDataField("Seqno");
    cjdbIncom_INCM_Seqno->hide();
    // Start from a defined state, as ReadLayout asks isHidden() to learn what is shown. That is
    // the widget's own state and holds even while the whole page is off screen.
    for (int i = 0; i < IncomEditorCount; ++i) {
        Editor(i)->hide();
        Caption(i)->hide();
    }

    Label138 = HintLabel(panel, "Label138", {8, 148, 524, 40}, font, "");
    labIncom76 = HintLabel(panel, "labIncom76", {8, 190, 1000, 20}, font,
                           "如為財產交易損失請於扣除額頁面輸入，惟當年度若無財產交易所得可資扣除者，可於以後3年度之財產"
                           "交易所得中扣除之");
    labIncom320 = HintLabel(panel, "labIncom320", {8, 190, 1000, 20}, font, "");
    lb9A1 = HintLabel(panel, "lb9A1", {8, 190, 1000, 20}, font,
                      "建議您另行填寫「執行業務者收支明細表」分開申報，以利稽徵機關審核");
    // The notice is laid out as running text made of six labels. Each label is measured and placed
    // after the one before it; one that would pass x = 1010 starts a new line. With x = 600 and a
    // width of 450 the end would be 1050, so it moves to x = 8, 20 pixels lower, and the next
    // label starts at 458.
    const std::array<std::string, 6> notice = MainlandNoticeTexts();
    int x = 8, y = 210;
    for (size_t i = 0; i < notice.size(); ++i) {
        const std::string name = "pnlMLIncmMsg" + std::to_string(i + 1);
        QLabel* label = HintLabel(panel, name.c_str(), {x, y, 10, 20}, font, notice[i].c_str());
        // Wrapping has to be off before adjustSize, so that the measured width is that of the text
        // on a single line.
        label->setWordWrap(false);
        label->adjustSize();
        if (x + label->width() > 1010) {
            x = 8;
            y += 20;
            label->move(x, y);
        }
        x += label->width();
        pnlMLIncmMsg[i] = label;
    }
}

void TZVRMainIncomePage::BuildButtons(QWidget* panel) {
    const QFont font = ProgramFontPixels(QStringLiteral("新細明體"), 13);
    int tab = 20;
    auto button = [&](const char* name, const QRect& geometry, const char* caption) {
        // These buttons start hidden and are shown by ShowLayout, except btnReHous, which
        // jdbcRebuyClick can show as well.
        auto* b = Place<TGradBtn>(panel, name, geometry,
                                  {.font = font, .caption = QString::fromUtf8(caption), .tab = tab++});
        b->hide();
        return b;
    };
    btnIncmDeposit = button("btnIncmDeposit", {824, 8, 190, 24}, "輸入押金");
    btnIncmCostItems = button("btnIncmCostItems", {824, 36, 190, 24}, "輸入必要的損耗及費用");
    btn9A = button("btn9A", {824, 64, 190, 24}, "輔助計算");
    btnReHous = button("btnReHous", {8, 148, 160, 26}, "修改重購資料");
    // This button and btnSeniorResDes start at the same point, so a layout that showed both would
    // put one over the other.
    btnNotProofCost = button("btnNotProofCost", {176, 148, 356, 26}, "有實際成交金額而無法證明原始取得成本說明");
    btnSeniorResDes = button("btnSeniorResDes", {176, 148, 160, 26}, "高級住宅說明");
    auto checkBox = [&](const char* name, const char* caption, const char* field, const char* checked,
                        const char* unchecked) {
        // Both check boxes get the same rectangle; a layout should show one of them at a time.
        auto* box = Place<TJDBCheckBox>(panel, name, {290, 120, 242, 24},
                                        {.font = font, .caption = QString::fromUtf8(caption), .tab = tab++});
        // The checked and unchecked values are the texts exchanged with the bound field: "1" and
        // "0" for RebuyChk, "Y" and "N" for ACC_CASE_MK.
        box->SetStateCheckedValue(checked);
        box->SetStateUncheckedValue(unchecked);
        box->SetJDBDataField(field);
        box->hide();
        return box;
    };
    jdbcRebuy = checkBox("jdbcRebuy", "設算重購自用住宅扣抵稅額勾選", "RebuyChk", "1", "0");
    JDBChkAccMK = checkBox("JDBChkAccMK", "是否為執業設帳案件", "ACC_CASE_MK", "Y", "N");

    auto action = [&](const char* name, int x, TJDBBitBtnKind kind) {
        auto* b = Place<TJDBBitBtn>(panel, name, {x, 256, 96, 30}, {.font = font, .tab = tab++}, kind);
        return b;
    };
    cbtnIncom_Append = action("cbtnIncom_Append", 8, cbkAppend);
    cbtnIncom_Update = action("cbtnIncom_Update", 110, cbkUpdate);
    cbtnIncom_Delete = action("cbtnIncom_Delete", 212, cbkDelete);
}

void TZVRMainIncomePage::BuildHouseLandPanel(QWidget* panel) {
    const QFont font = ProgramFontPixels(QStringLiteral("新細明體"), 13);
    plHouseLandDivid = Place<QWidget>(panel, "plHouseLandDivid", {544, 120, 470, 120}, {.font = font, .tab = 40});
    plHouseLandDivid->hide();
    Place<QLabel>(plHouseLandDivid, "labHouldPart", {4, 4, 90, 24}, {.font = font, .caption = "所有權持分"});
    // Radio buttons under one parent exclude each other, so the two questions need a container
    // each. With a shared parent, choosing 否 below would clear the share chosen here.
    auto* share = Place<QWidget>(plHouseLandDivid, "plHould", {96, 4, 300, 24}, {.tab = 0});
    rbCheckHouldALL = Place<QRadioButton>(share, "rbCheckHouldALL", {0, 0, 70, 24}, {.font = font, .caption = "100%", .tab = 0});
    rbCheckHouldPart = Place<QRadioButton>(share, "rbCheckHouldPart", {76, 0, 24, 24}, {.font = font, .tab = 1});
    cedDividPart = Place<TJDBEdit>(plHouseLandDivid, "cedDividPart", {200, 4, 70, 24}, {.font = font, .tab = 1});
    cedDividPart->SetJDBDataField("COL12");
    cedDividPart->SetAutoSetFormat(false);
    // Digits and a point, at most seven characters, so a share such as 33.3333 just fits.
    cedDividPart->SetValidTextType({ceftNumber, ceftSymbol});
    cedDividPart->SetValidSymbols(".");
    cedDividPart->SetMaxLength(7);
    Place<QLabel>(plHouseLandDivid, "labPercent", {272, 4, 20, 24}, {.font = font, .caption = "％"});
    Place<QLabel>(plHouseLandDivid, "labDivid", {4, 34, 230, 24},
                  {.font = font, .caption = "買入及賣出之房地價格是否劃分"});
    auto* divided = Place<QWidget>(plHouseLandDivid, "plDivid", {236, 34, 120, 24}, {.tab = 2});
    rbYes = Place<QRadioButton>(divided, "rbYes", {0, 0, 50, 24}, {.font = font, .caption = "是", .tab = 0});
    rbNo = Place<QRadioButton>(divided, "rbNo", {56, 0, 50, 24}, {.font = font, .caption = "否", .tab = 1});
    MakeOneTabStop({rbYes, rbNo});
    btnHouseLandValue = Place<TGradBtn>(plHouseLandDivid, "btnHouseLandValue", {4, 64, 180, 26},
                                        {.font = font, .caption = "修改房屋/土地現值", .tab = 3});
    // Becomes usable when 否 is chosen or when a shown item already holds house or land values; see
    // rbYesClick and mpnlIncomAfterResetData.
    btnHouseLandValue->setEnabled(false);
}

void TZVRMainIncomePage::BuildGrid(QWidget* panel) {
    const QFont font = ProgramFontPixels(QStringLiteral("新細明體"), 13);
    jdbgIncom = Place<TJDBGrid>(panel, "jdbgIncom", {8, 292, 1004, 244}, {.font = font, .tab = 50});
    struct TColumn {
        const char* field;
        bool amount;
    };
    // The order counts: the callbacks below address columns 0 to 2 by index, and the widths
    // further down are matched by position.
    const TColumn columns[] = {{"INCM_CODE0", false}, {"INCM_CODE1", false}, {"IDN", false},
                               {"LOSN", false},       {"BAN", false},        {"RVNU_AMT", true},
                               {"COST", true},        {"INCM_AMT", true},    {"WH_TAX", true}};
    std::vector<TJDBGridViewField> fields;
    for (const TColumn& column : columns) {
        TJDBGridViewField field = jdbgIncom->NewField();
        field.JDBDataField = column.field;
        if (column.amount) {
            field.Alignment = Qt::AlignRight;
            field.UseComma = true;
        }
        fields.push_back(std::move(field));
    }
    // jdbgIncomViewFields0ResetData: the kind's name.
    fields[0].OnResetData = [this](TJDBGrid*, const std::string&, std::string& text) {
        // A format number has a name only within its kind, so this column leaves the row's kind in
        // gridKind_ for the next one. That depends on the grid resolving column 0 of a row before
        // column 1; in another order the format would be looked up under a different row's kind.
        gridKind_ = Trim(text);
        text = gridKind_.empty() ? std::string() : LookupField(dm_.mpCodeIncom0, {"KIND"}, {gridKind_}, "NAME");
    };
    // jdbgIncomViewFields1ResetData: the format's name within the row's kind.
    fields[1].OnResetData = [this](TJDBGrid*, const std::string&, std::string& text) {
        // Number 0 means no format and gives an empty cell. Going from text to number and back
        // hands the lookup plain digits, whatever padding the stored text has.
        const int format = IncomFormatNo(text);
        text = format == 0 ? std::string()
                           : LookupField(dm_.mpCodeIncom1, {"KIND", "ID"}, {gridKind_, std::to_string(format)}, "NAME");
    };
    // jdbgIncomViewFields2ResetData: the person's name.
    fields[2].OnResetData = [this](TJDBGrid*, const std::string&, std::string& text) {
        const std::string idn = Trim(text);
        text = idn.empty() ? std::string() : Trim(LookupField(dm_.mpAllDepnts, {"IDN"}, {idn}, "NM"));
    };
    jdbgIncom->SetViewFields(std::move(fields));
    // Nine widths for the nine columns, adding up to 1000 in a grid 1004 wide. A new column needs
    // an entry here, and the columns must already be set by SetViewFields.
    const int widths[] = {120, 140, 80, 126, 110, 106, 106, 106, 106};
    for (int column = 0; column < static_cast<int>(std::size(widths)); ++column)
        jdbgIncom->setColumnWidth(column, widths[column]);
}

// Two kinds of binding are used: callbacks assigned to widget members, which the destructor must
// set back to null, and connect() calls with the page as context, which Qt undoes. An assignment
// added here needs its counterpart in the destructor.
void TZVRMainIncomePage::BindEvents() {
    cjdbIncom_INCM_CODE0->OnChange = [this](QWidget*) { cjdbIncom_INCM_CODE0Change(); };
    cjdbIncom_INCM_CODE1->OnChange = [this](QWidget*) { cjdbIncom_INCM_CODE1Change(); };
    cjdbIncom_IDN->OnChange = [this](QWidget*) { cjdbIncom_IDNChange(); };
    // currentIndexChanged is also emitted when code changes the index, so code that moves this
    // combo blocks its signals where the handler must not run.
    connect(TntIncom_IDN, &QComboBox::currentIndexChanged, this, [this] { TntIncom_IDNChange(); });
    cedtIncom_RVNU_AMT->OnChange = [this](TJDBEdit*) { cedtIncom_RVNU_AMTChange(); };
    // The share takes part in the amounts, so changing it runs the same calculation as changing
    // the revenue.
    cedDividPart->OnChange = [this](TJDBEdit*) { cedtIncom_RVNU_AMTChange(); };
    cedDividPart->OnResetData = [this](QWidget*, const std::string&, std::string& value) {
        cedDividPartResetData(value);
    };
    cedtIncom_COST->OnChange = [this](TJDBEdit*) { cedtIncom_COSTChange(); };
    // clicked comes from the user and not from setChecked, so restoring the choice of a loaded
    // record does not start the recalculation.
    for (QRadioButton* rb : {rbCheckHouldALL, rbCheckHouldPart})
        connect(rb, &QRadioButton::clicked, this, [this] { rbCheckHouldALLClick(); });
    for (QRadioButton* rb : {rbYes, rbNo})
        connect(rb, &QRadioButton::clicked, this, [this] { rbYesClick(); });
    connect(btnIncmCostItems, &QAbstractButton::clicked, this, [this] { btnIncmCostItemsClick(); });
    connect(btnIncmDeposit, &QAbstractButton::clicked, this, [this] { btnIncmDepositClick(); });
    // The hook is tested at the moment of the click, so it can be plugged in after the page is
    // built; without it the button does nothing.
    connect(btn9A, &QAbstractButton::clicked, this, [this] {
        if (On9AClick)
            On9AClick();
    });
    connect(btnHouseLandValue, &QAbstractButton::clicked, this, [this] {
        if (rbNo->isChecked() && OnHouseLandValue)
            OnHouseLandValue();
    });
    connect(btnReHous, &QAbstractButton::clicked, this, [this] { btnReHousClick(); });
    jdbcRebuy->OnClick = [this](TJDBCheckBox*) { jdbcRebuyClick(); };
    cjdbIncom_INCM_Seqno->OnChange = [this](TJDBEdit*) { cjdbIncom_INCM_SeqnoChange(); };
    connect(btnNotProofCost, &QAbstractButton::clicked, this, [this] { btnNotProofCostClick(); });
    connect(btnSeniorResDes, &QAbstractButton::clicked, this, [this] { btnSeniorResDesClick(); });

    // The checks of the fields and of the page.
    auto check = [this](auto run) {
        // Adapts a rule returning a TIncomCheckResult to the callback form of the editors.
        // hasError is set but not cleared, so an error reported before this check stands.
        return [this, run](QWidget*, const std::string&, const std::string& oldValue, const std::string& newValue,
                           std::string& errorMsg, bool& hasError) {
            const TIncomCheckResult result = run(oldValue, newValue);
            if (result.hasError) {
                hasError = true;
                errorMsg = result.errorMsg;
            }
        };
    };
    cjdbIncom_INCM_CODE0->OnCheckData = check([](const std::string&, const std::string&) {
        return TIncomCheckResult{};
    });
    cjdbIncom_INCM_CODE1->OnCheckData = check([this](const std::string& oldValue, const std::string& newValue) {
        return CheckIncomFormat(dm_, ReadCheckValues(), oldValue, newValue);
    });
    // The rule takes place and number together from the screen and ignores the old and new values,
    // so one function serves both editors.
    auto placeAndBan = check([this](const std::string&, const std::string&) {
        return CheckIncomPlaceAndBAN(ReadCheckValues());
    });
    cedtIncom_BAN->OnCheckData = placeAndBan;
    cedtIncom_LOSN->OnCheckData = placeAndBan;
    cedtIncom_WH_TAX->OnCheckData = check([this](const std::string&, const std::string&) {
        return CheckIncomWithheldTax(dm_, ReadCheckValues());
    });
    panel_->OnCheckAllData = [this](TJDBKernel*, std::string& errorMsg, bool& hasError) {
        mpnlIncomCheckAllData(errorMsg, hasError);
    };
    panel_->AfterResetData = [this](TJDBKernel*) { mpnlIncomAfterResetData(); };
    panel_->BeforeRewriteData = [this](TJDBKernel*) { mpnlIncomBeforeRewriteData(); };
    panel_->AfterClear = [this](TJDBKernel*) { mpnlIncomAfterClear(); };
    panel_->BeforeAppend = [this](TJDBKernel*, bool& allow) { mpnlIncomBeforeAppend(allow); };
    panel_->BeforeUpdate = [this](TJDBKernel*, bool& allow) { mpnlIncomBeforeUpdate(allow); };
    panel_->BeforeDelete = [this](TJDBKernel*, bool& allow) { mpnlIncomBeforeDelete(allow); };
    panel_->OnActionSuccess = [this](TJDBKernel*, TJDBStateType state) { mpnlIncomActionSuccess(state); };
}

// The index order is shared by this array, the one in Caption, IncomEditorFields and
// TIncomLayout::editors; a change in one must be made in the others, or captions and visibility
// land on the wrong editor. at() throws std::out_of_range for a bad index, a negative one
// included, as it becomes a huge size_t.
QWidget* TZVRMainIncomePage::Editor(int editor) const {
    const std::array<QWidget*, IncomEditorCount> editors = {TntIncom_IDN,   cedtIncom_LOSN,     cedtIncom_BAN,
                                                            cedtIncom_RVNU_AMT, cedtIncom_COST, cedtIncom_INCM_AMT,
                                                            cedtIncom_WH_TAX};
    return editors.at(static_cast<size_t>(editor));
}

QLabel* TZVRMainIncomePage::Caption(int editor) const {
    const std::array<QLabel*, IncomEditorCount> captions = {labIncom_IDN,  labIncom_LOSN,     labIncom_BAN,
                                                            labIncom_RVNU_AMT, labIncom_COST, labIncom_INCM_AMT,
                                                            labIncom_WH_TAX};
    return captions.at(static_cast<size_t>(editor));
}

// The code combos are composite, and the focus sits in a part such as NamePart(), so a focused
// descendant counts as well. isAncestorOf does not include the widget itself, hence the separate
// comparison, and with no focused widget the answer is false.
bool TZVRMainIncomePage::HasFocus(QWidget* control) const {
    QWidget* focused = QApplication::focusWidget();
    return focused && (focused == control || control->isAncestorOf(focused));
}

// ---- steps of the frame ----

void TZVRMainIncomePage::FillLists() {
    // The cache is emptied first because ArrangeIncomEditors looks the code record up again, and
    // it must come from the tables as they are now.
    codeCache_.Clear();
    FillIncomKinds();
    ArrangeIncomEditors();
}

void TZVRMainIncomePage::Enter() {
    ArrangeIncomEditors();
    UI().ProcessPendingEvents();
    // The person lists must be filled before the record is shown: cjdbIncom_IDNChange finds the
    // visible entry by its index in the list and would select none in an empty one.
    FillPersonLists();
    panel_->ResetData();
}

void TZVRMainIncomePage::Focus(bool accessible) {
    if (accessible)
        labIncom_INCM_CODE0->setFocus(Qt::OtherFocusReason);
    else
        cjdbIncom_INCM_CODE0->NamePart()->setFocus(Qt::OtherFocusReason);
}

void TZVRMainIncomePage::Complete() { ClearIncomEditors(); }

// ---- routines ----

void TZVRMainIncomePage::ClearIncomEditors() {
    cjdbIncom_INCM_CODE0->SetCode({});
    cjdbIncom_INCM_CODE1->SetCode({});
    {
        QSignalBlocker block(TntIncom_IDN);
        TntIncom_IDN->setCurrentIndex(-1);
    }
    cjdbIncom_IDN->SetCode({});
    // Emptying revenue or cost would otherwise run the amount rules, which could write a new
    // result into the editors being cleared.
    TFlagGuard guard(computing_);
    for (TJDBEdit* edit : {cedtIncom_LOSN, cedtIncom_BAN, cedtIncom_RVNU_AMT, cedtIncom_COST, cedtIncom_INCM_AMT,
                           cedtIncom_WH_TAX, cjdbIncom_INCM_Seqno})
        edit->SetText({});
    // The editors show no record: neither does the grid, until a row is clicked.
    jdbgIncom->UnmarkCurrentRow();
}

void TZVRMainIncomePage::FillIncomKinds() {
    QStringList codes, names;
    TMemoryParsing& kinds = dm_.mpCodeIncom0;
    for (int n = 0; n < kinds.GetRecordCount(); ++n) {
        kinds.MoveTo(n);
        codes << Cp950ToQString(TrimmedField(kinds, "KIND"));
        names << Cp950ToQString(TrimmedField(kinds, "NAME"));
    }
    cjdbIncom_INCM_CODE0->SetCodeIDList(codes);
    cjdbIncom_INCM_CODE0->SetCodeNameList(names);
    // The lists were replaced under a code that may already be set, so the shown name has to be
    // matched to it again.
    cjdbIncom_INCM_CODE0->SyncCodeName();
}

void TZVRMainIncomePage::FillIncomFormats() {
    QStringList codes, names;
    TMemoryParsing& formats = dm_.mpCodeIncom1;
    const std::string kind = Trim(cjdbIncom_INCM_CODE0->GetCode());
    // Starts at the located record of the kind and stops at the first one of another kind, so
    // mpCodeIncom1 must keep the records of a kind together. With kinds 7, 7, 9, 7 the last record
    // would be left out.
    if (!kind.empty() && formats.Locate({"KIND"}, {kind}, true)) {
        for (int n = formats.GetRecNo(); n < formats.GetRecordCount(); ++n) {
            formats.MoveTo(n);
            if (TrimmedField(formats, "KIND") != kind)
                break;
            codes << Cp950ToQString(TrimmedField(formats, "ID"));
            names << Cp950ToQString(TrimmedField(formats, "NAME"));
        }
    }
    cjdbIncom_INCM_CODE1->SetCodeIDList(codes);
    cjdbIncom_INCM_CODE1->SetCodeNameList(names);
    const bool any = !codes.isEmpty();
    // ArrangeIncomEditors passes this visibility to the layout rules as formatComboShown, so the
    // formats must be filled before the editors are arranged.
    cjdbIncom_INCM_CODE1->setVisible(any);
    labIncom_INCM_CODE1->setVisible(any);
    if (any)
        cjdbIncom_INCM_CODE1->SyncCodeName();
    else
        cjdbIncom_INCM_CODE1->SetCode({});
}

// Has a side effect: a format of "0" is turned into an empty one in the combo, so callers that
// also read the format text call this first. The result may be null, and it comes from codeCache_,
// which FillLists clears, so it should not be kept.
const TIncomCodeRecord* TZVRMainIncomePage::GetIncomCodeRecord() {
    if (Trim(cjdbIncom_INCM_CODE1->GetCode()) == "0")
        cjdbIncom_INCM_CODE1->SetCode({});
    return codeCache_.Get(dm_, cjdbIncom_INCM_CODE0->GetCode(), cjdbIncom_INCM_CODE1->GetCode());
}

char TZVRMainIncomePage::GetIncomKindChar() const { return IncomKindChar(cjdbIncom_INCM_CODE0->GetCode()); }

int TZVRMainIncomePage::GetIncomFormatNo() const { return IncomFormatNo(cjdbIncom_INCM_CODE1->GetCode()); }

void TZVRMainIncomePage::ArrangeIncomEditors() {
    const TIncomCodeRecord* code = GetIncomCodeRecord();
    TIncomArrangeInput in;
    in.kind = GetIncomKindChar();
    in.format = GetIncomFormatNo();
    in.formatComboShown = !cjdbIncom_INCM_CODE1->isHidden();
    in.formatTextEmpty = Trim(cjdbIncom_INCM_CODE1->GetCode()).empty();
    in.code = code;
    in.rebuyChecked = jdbcRebuy->isChecked();
    // The rules work on a copy of what the screen shows now, so captions and editor states they
    // leave alone stay as they are.
    TIncomLayout layout = ReadLayout();
    ArrangeIncomLayout(in, layout);
    ShowLayout(layout);
}

void TZVRMainIncomePage::SetIncomCaptions() {
    TIncomLayout layout = ReadLayout();
    if (ApplyIncomCaptionTable(GetIncomKindChar(), GetIncomFormatNo(), layout))
        ShowLayout(layout);
}

// Takes over visibility, captions, read-only states and the two button captions. The other members
// of TIncomLayout keep their defaults, so the rules have to set marks such as houseLandPanel anew
// for each arrangement.
TIncomLayout TZVRMainIncomePage::ReadLayout() const {
    TIncomLayout layout;
    for (int i = 0; i < IncomEditorCount; ++i) {
        TIncomEditorLook& look = layout.editors[static_cast<size_t>(i)];
        look.shown = !Editor(i)->isHidden();
        look.caption = Caption(i)->text().toStdString();
    }
    layout.incomeReadOnly = cedtIncom_INCM_AMT->isReadOnly();
    layout.revenueReadOnly = cedtIncom_RVNU_AMT->isReadOnly();
    layout.costReadOnly = cedtIncom_COST->isReadOnly();
    layout.costItemsCaption = btnIncmCostItems->text().toStdString();
    layout.depositCaption = btnIncmDeposit->text().toStdString();
    return layout;
}

// Starts from the editor's own palette and replaces just the base colour, so its other colours
// survive the switch.
void TZVRMainIncomePage::SetEditorReadOnly(TJDBEdit* edit, bool readOnly) {
    edit->setReadOnly(readOnly);
    QPalette colours = edit->palette();
    colours.setColor(QPalette::Base, readOnly ? kAqua : QApplication::palette().color(QPalette::Base));
    edit->setPalette(colours);
}

void TZVRMainIncomePage::ShowLayout(const TIncomLayout& layout) {
    for (int i = 0; i < IncomEditorCount; ++i) {
        const TIncomEditorLook& look = layout.editors[static_cast<size_t>(i)];
        Editor(i)->setVisible(look.shown);
        Caption(i)->setVisible(look.shown);
        // A hidden editor keeps its last caption. For a shown one, the caption also becomes the
        // accessible name and the field's label in the panel, so the three agree.
        if (look.shown) {
            Caption(i)->setText(Q(look.caption));
            Editor(i)->setAccessibleName(Q(look.caption));
            panel_->SetFieldDisplayLabel(IncomEditorFields[static_cast<size_t>(i)], look.caption);
        }
    }
    SetEditorReadOnly(cedtIncom_INCM_AMT, layout.incomeReadOnly);
    SetEditorReadOnly(cedtIncom_RVNU_AMT, layout.revenueReadOnly);
    SetEditorReadOnly(cedtIncom_COST, layout.costReadOnly);
    for (QLabel* label : pnlMLIncmMsg)
        label->setVisible(layout.mainlandNotice);
    btnIncmCostItems->setVisible(layout.costItemsShown);
    btnIncmCostItems->setText(Q(layout.costItemsCaption));
    btnIncmDeposit->setVisible(layout.depositShown);
    btnIncmDeposit->setText(Q(layout.depositCaption));
    btn9A->setVisible(layout.btn9A);
    lb9A1->setVisible(layout.lb9A1);
    btnSeniorResDes->setVisible(layout.seniorResDes);
    btnNotProofCost->setVisible(layout.notProofCost);
    JDBChkAccMK->setVisible(layout.accMK);
    // Showing the mark also clears it, which is why mpnlIncomAfterResetData saves its state before
    // arranging and puts it back afterwards.
    if (layout.accMK)
        JDBChkAccMK->setChecked(false);
    jdbcRebuy->setVisible(layout.rebuyShown);
    btnReHous->setVisible(layout.reHousShown);
    labIncom76->setVisible(layout.labIncom76);
    labIncom320->setVisible(layout.labIncom320);
    labIncom320->setText(Q(layout.labIncom320Text));
    Label138->setVisible(layout.label138);
    Label138->setText(Q(layout.label138Text));
    // This layout fixes the place name, replacing whatever was typed. The editor holds CP950 text,
    // so the UTF-8 literal is converted first.
    if (layout.taxiPlace) {
        TFlagGuard guard(computing_);
        cedtIncom_LOSN->SetText(Utf8ToCp950("個人計程車"));
    }
    const std::array<std::pair<TJDBBitBtn*, TJDBBitBtnKind>, 3> actions = {
        std::pair{cbtnIncom_Append, cbkAppend}, std::pair{cbtnIncom_Update, cbkUpdate},
        std::pair{cbtnIncom_Delete, cbkDelete}};
    // Remembered in a member because RecalculateWithActionsOff turns the three buttons off and
    // must later return them to this state, not simply to enabled.
    actionsEnabled_ = !layout.customActions;
    for (auto [button, kind] : actions) {
        button->SetKind(layout.customActions ? cbkCustom : kind);
        button->SetEnabled(actionsEnabled_);
    }
    plHouseLandDivid->setVisible(layout.houseLandPanel);
    // Arranging is no change of amount, so nothing is recomputed. With a full share this still
    // writes "0" to COL12 of mpRentDeductTemp.
    if (layout.houseLandPanel)
        ApplyShareRule(false);
}

void TZVRMainIncomePage::FillPersonLists() {
    ResetAllDepntCode(form_, cjdbIncom_IDN);
    // Filling the combo moves its current index; without the block TntIncom_IDNChange would write
    // that person into the bound combo.
    QSignalBlocker block(TntIncom_IDN);
    ResetAllDepntSpeCode(form_, TntIncom_IDN);
}

TIncomCheckValues TZVRMainIncomePage::ReadCheckValues() {
    TIncomCheckValues v;
    // Read first, since the lookup may turn a format of "0" into an empty one and the format below
    // must show the result.
    v.code = GetIncomCodeRecord();
    v.kind = cjdbIncom_INCM_CODE0->GetCode();
    v.format = cjdbIncom_INCM_CODE1->GetCode();
    v.idn = cjdbIncom_IDN->GetCode();
    v.personText = TntIncom_IDN->currentText().toStdString();
    v.place = cedtIncom_LOSN->Text();
    v.ban = cedtIncom_BAN->Text();
    v.revenue = cedtIncom_RVNU_AMT->Text();
    v.cost = cedtIncom_COST->Text();
    v.income = cedtIncom_INCM_AMT->Text();
    v.whTax = cedtIncom_WH_TAX->Text();
    v.editors = ReadLayout().editors;
    // The share counts as editable when its panel is shown and a part share is chosen; with 100%
    // ApplyShareRule has made the editor read-only.
    v.shareEditable = !plHouseLandDivid->isHidden() && !cedDividPart->isReadOnly();
    v.sharePercent = cedDividPart->Text();
    v.whTaxFocused = HasFocus(cedtIncom_WH_TAX);
    v.appending = panel_->State() == csttAppend;
    return v;
}

TIncomAmountInput TZVRMainIncomePage::ReadAmountInput() {
    TIncomAmountInput in;
    in.code = GetIncomCodeRecord();
    in.kind = GetIncomKindChar();
    in.format = GetIncomFormatNo();
    in.revenue = cedtIncom_RVNU_AMT->Text();
    in.cost = cedtIncom_COST->Text();
    in.income = cedtIncom_INCM_AMT->Text();
    in.revenueShown = !cedtIncom_RVNU_AMT->isHidden();
    in.costShown = !cedtIncom_COST->isHidden();
    in.shareAll = rbCheckHouldALL->isChecked();
    in.sharePart = rbCheckHouldPart->isChecked();
    in.sharePercent = cedDividPart->Text();
    in.pricesNotDivided = rbNo->isChecked();
    // For these rules REPAIR holds the house value and LANO_TAX the land value, whatever the field
    // names suggest. Without a record in mpRentDeductTemp both keep their defaults.
    TMemoryParsing& temp = dm_.mpRentDeductTemp;
    if (temp.GetRecordCount() > 0) {
        temp.First();
        in.houseValue = FieldAmount(temp, "REPAIR");
        in.landValue = FieldAmount(temp, "LANO_TAX");
    }
    return in;
}

// A result the rule left out is not touched on screen. Both callers in the page hold the
// computing_ guard, without which setting the cost here would start cedtIncom_COSTChange in the
// middle of the calculation. The error is shown last, when the amounts are already in place.
void TZVRMainIncomePage::ApplyAmounts(const TIncomAmountResult& result) {
    if (result.shareToTemp)
        SetTempFields({"COL12"}, *result.shareToTemp);
    if (result.cost)
        cedtIncom_COST->SetText(*result.cost);
    if (result.income)
        cedtIncom_INCM_AMT->SetText(*result.income);
    if (!result.errorKey.empty())
        ShowMsgError(result.errorKey);
}

// mpRentDeductTemp is used as a single record: the first one is opened for editing, or one is
// appended if the set is empty. The caller has to end with Post().
TMemoryParsing& TZVRMainIncomePage::EditTemp() {
    TMemoryParsing& temp = dm_.mpRentDeductTemp;
    if (temp.GetRecordCount() == 0) {
        temp.Append();
    } else {
        temp.First();
        temp.Edit();
    }
    return temp;
}

// Writes the same text to the given fields in one edit, creating the record when there is none.
void TZVRMainIncomePage::SetTempFields(std::initializer_list<const char*> fields, const std::string& text) {
    TMemoryParsing& temp = EditTemp();
    for (const char* field : fields)
        temp.SetFieldAsString(field, text);
    temp.Post();
}

// Covers the fields of kDetailFields plus TOTAL. A field added to that list belongs here too, or
// the value of the item shown before would stay in the record.
void TZVRMainIncomePage::ZeroRentDeductTemp() {
    SetTempFields({"DEPR", "REPAIR", "LANO_TAX", "HOUSE_TAX", "INSTEREST", "INSURANCE", "OTHER", "TOTAL", "COL8",
                   "COL9", "COL10", "COL11", "COL12", "COL13"},
                  "0");
}

// ---- handlers ----

void TZVRMainIncomePage::cjdbIncom_INCM_CODE0Change() {
    // A code set by the program, as when a record is shown, stops here; otherwise the record's
    // amounts would be overwritten with zeros. An emptied code goes on even without focus, so the
    // page is reset with it.
    if (!HasFocus(cjdbIncom_INCM_CODE0) && !cjdbIncom_INCM_CODE0->GetCode().empty())
        return;
    // The old format is dropped before the new list is filled, because the same number could exist
    // under the new kind and would then stay selected.
    cjdbIncom_INCM_CODE1->SetCode({});
    FillIncomFormats();
    ArrangeIncomEditors();
    TntIncom_IDN->setCurrentIndex(-1);
    {
        TFlagGuard guard(computing_);
        for (TJDBEdit* edit : {cedtIncom_RVNU_AMT, cedtIncom_COST, cedtIncom_INCM_AMT, cedtIncom_WH_TAX})
            edit->SetText("0");
    }
    // The repurchase text and its mark belong to the item as it was under the former kind.
    RebuyData.clear();
    jdbcRebuy->setChecked(false);
}

void TZVRMainIncomePage::cjdbIncom_INCM_CODE1Change() {
    // Amounts and details are reset when the user picks a format in the combo, not when the format
    // arrives with a record.
    if (HasFocus(cjdbIncom_INCM_CODE1)) {
        ArrangeIncomEditors();
        TFlagGuard guard(computing_);
        // A number typed under the former format would otherwise remain in an editor the user can
        // no longer see. The test works because the editors have just been arranged.
        if (cedtIncom_BAN->isHidden())
            cedtIncom_BAN->SetText({});
        for (TJDBEdit* edit : {cedtIncom_RVNU_AMT, cedtIncom_COST, cedtIncom_INCM_AMT, cedtIncom_WH_TAX, cedDividPart})
            edit->SetText("0");
        ZeroRentDeductTemp();
    }
    if (GetIncomKindChar() == '7' && GetIncomFormatNo() == 73)
        ShowMsgInfo("Hint_Incom_DrugService5");
}

void TZVRMainIncomePage::cjdbIncom_IDNChange() {
    const std::string idn = cjdbIncom_IDN->GetCode();
    cjdbIncom_INCM_RANK->SetText(GetPersonRank(dm_, Trim(idn)));
    // A person missing from the list gives index -1, which leaves the visible combo blank.
    const int index = cjdbIncom_IDN->CodeIDList().indexOf(Cp950ToQString(idn));
    if (TntIncom_IDN->currentIndex() != index) {
        // Without the block the visible combo would answer with TntIncom_IDNChange and write back
        // to the combo this change came from.
        QSignalBlocker block(TntIncom_IDN);
        TntIncom_IDN->setCurrentIndex(index);
    }
}

void TZVRMainIncomePage::TntIncom_IDNChange() {
    const int index = TntIncom_IDN->currentIndex();
    const QStringList& ids = cjdbIncom_IDN->CodeIDList();
    if (index < 0 || index >= ids.size())
        return;
    const std::string idn = QStringToCp950(ids[index]);
    // Comparing first avoids a needless change and ends the exchange between the two combos. The
    // rank is set below in either case, as an unchanged code need not run cjdbIncom_IDNChange.
    if (cjdbIncom_IDN->GetCode() != idn)
        cjdbIncom_IDN->SetCode(idn);
    cjdbIncom_INCM_RANK->SetText(GetPersonRank(dm_, Trim(idn)));
}

void TZVRMainIncomePage::cedtIncom_RVNU_AMTChange() {
    // The change came from the page itself while it was computing or loading, and its result must
    // not be computed again.
    if (computing_)
        return;
    TFlagGuard guard(computing_);
    ApplyAmounts(IncomRevenueChanged(ReadAmountInput()));
}

void TZVRMainIncomePage::cedtIncom_COSTChange() {
    if (computing_)
        return;
    TFlagGuard guard(computing_);
    ApplyAmounts(IncomCostRule(ReadAmountInput()));
}

// Brings the two radio buttons, the share editor and COL12 into agreement, with 100% as the
// default when neither is chosen. Pass recompute only for a user's action; loading and arranging
// pass false so the shown amounts stay as they are.
void TZVRMainIncomePage::ApplyShareRule(bool recompute) {
    if (!rbCheckHouldALL->isChecked() && !rbCheckHouldPart->isChecked())
        rbCheckHouldALL->setChecked(true);
    rbCheckHouldPart->setChecked(!rbCheckHouldALL->isChecked());
    const bool part = rbCheckHouldPart->isChecked();
    SetEditorReadOnly(cedDividPart, !part);
    // A full share is stored as "0", not as 100; cedDividPartResetData reads it back the same way.
    if (!part) {
        TFlagGuard guard(computing_);
        cedDividPart->SetText("0");
        SetTempFields({"COL12"}, "0");
    }
    if (recompute)
        cedtIncom_RVNU_AMTChange();
}

void TZVRMainIncomePage::rbCheckHouldALLClick() { ApplyShareRule(true); }

void TZVRMainIncomePage::cedDividPartResetData(const std::string& share) {
    TFlagGuard guard(computing_);
    // Zero stands for the full share: "0" selects 100%, while "33.5" selects the part share and
    // leaves its editor open. The guard above lasts through ApplyShareRule, so loading does not
    // change the amounts.
    const bool part = !StrToAmount(TrimSpaces(share)).IsZero();
    (part ? rbCheckHouldPart : rbCheckHouldALL)->setChecked(true);
    ApplyShareRule(false);
}

void TZVRMainIncomePage::rbYesClick() {
    if (!rbYes->isChecked() && !rbNo->isChecked())
        rbYes->setChecked(true);
    // The value dialog runs before the recalculation at the end, because ReadAmountInput takes the
    // house and land values from mpRentDeductTemp, where they have to be by then.
    if (rbNo->isChecked()) {
        if (OnHouseLandValue)
            OnHouseLandValue();
        btnHouseLandValue->setEnabled(true);
    } else {
        // With 是 the separate values no longer apply and are zeroed. This also makes sure that the
        // set has a record before COL13 is read below.
        SetTempFields({"REPAIR", "LANO_TAX"}, "0");
        btnHouseLandValue->setEnabled(false);
        if (!FieldAmount(dm_.mpRentDeductTemp, "COL13").IsZero()) {
            ShowMsgInfo("Hint_Incom_ClearnLandTax");
            SetTempFields({"COL13"}, "0");
        }
    }
    cedtIncom_RVNU_AMTChange();
}

void TZVRMainIncomePage::btnIncmCostItemsClick() {
    // The button has two uses, told apart by the caption the layout gave it. Changing that caption
    // in the layout rules without changing it here would open the dialog in place of the text.
    if (btnIncmCostItems->text() == QStringLiteral("稿費扣抵明細"))
        ShowInfo("稿費扣抵明細", dm_.RoyaltyCalcText);
    else if (OnCostItemsDialog)
        OnCostItemsDialog();
}

void TZVRMainIncomePage::btnIncmDepositClick() {
    // Told apart by caption as well: 说明 is not matched, just the exact text 說明; other captions
    // lead to the deposit dialog if its hook is set.
    if (btnIncmDeposit->text() == QStringLiteral("說明"))
        ShowMsgInfo("Hint_Incom_71Msg");
    else if (OnDepositDialog)
        OnDepositDialog();
}

void TZVRMainIncomePage::btnNotProofCostClick() { ShowInfo("說明", GetMessageText("Hint_Incom_NotProofCost")); }

void TZVRMainIncomePage::btnSeniorResDesClick() { ShowInfo("說明", GetMessageText("Hint_Incom_SeniorResDes")); }

void TZVRMainIncomePage::mpnlIncomAfterResetData() {
    // Done here because cjdbIncom_INCM_CODE0Change ignores a code set by the program, so the list
    // would still be that of the earlier kind. It must come before arranging, which depends on
    // whether the format combo is shown.
    FillIncomFormats();
    // The practice mark starts unchecked for a new item; a shown item keeps its own.
    const Qt::CheckState accMK = JDBChkAccMK->checkState();
    ArrangeIncomEditors();
    JDBChkAccMK->setCheckState(accMK);
    cjdbIncom_IDNChange();
    // Comes after arranging, since ShowLayout can reach ApplyShareRule and zero COL12; copying the
    // item last leaves the stored share in mpRentDeductTemp.
    CopyItemToTemp();
    {
        TFlagGuard guard(computing_);
        // Prices divided or not, as the shown item holds its house and land values.
        TMemoryParsing& incom = dm_.mpIncom;
        // 否 is not stored as such: for code E with format 6 it is inferred from a house or land
        // value other than zero. setChecked emits no clicked signal, so the value dialog does not
        // open while a record is shown.
        const bool values = incom.GetRecordCount() > 0 && GetIncomKindChar() == 'E' && GetIncomFormatNo() == 6 &&
                            (!FieldAmount(incom, "REPAIR").IsZero() || !FieldAmount(incom, "LANO_TAX").IsZero());
        (values ? rbNo : rbYes)->setChecked(true);
        btnHouseLandValue->setEnabled(values);
    }
}

void TZVRMainIncomePage::WarnTooManyIncomPersons() {
    const TIncomCodeRecord* code = GetIncomCodeRecord();
    // Notifications are off while the free function of the same name works on the data, and both
    // the normal and the exception path turn them on again. The leading :: matters, as the plain
    // name would find this member.
    panel_->DBDisableNotify();
    try {
        ::WarnTooManyIncomPersons(dm_, code ? IncomKindChar(code->kind) : '\0');
    } catch (...) {
        panel_->DBEnableNotify();
        throw;
    }
    panel_->DBEnableNotify();
}

void TZVRMainIncomePage::mpnlIncomCheckAllData(std::string& errorMsg, bool& hasError) {
    const TIncomCheckValues values = ReadCheckValues();
    // The warning is handed over as a callback, so the check decides whether and when it appears.
    const TIncomCheckResult result = CheckIncomPage(dm_, values, [this] { WarnTooManyIncomPersons(); });
    if (result.costToZero) {
        // No cost: the income is the whole revenue.
        TFlagGuard guard(computing_);
        cedtIncom_COST->SetText("0");
        cedtIncom_INCM_AMT->SetText(FormatAmountPlain(RoundCurr(StrToAmount(TrimSpaces(values.revenue)))));
    }
    if (result.hasError) {
        hasError = true;
        errorMsg = result.errorMsg;
    }
}

// ---- the record actions ----

namespace {

// The detail fields an item shares with mpRentDeductTemp.
const char* const kDetailFields[] = {"DEPR",  "REPAIR", "LANO_TAX", "HOUSE_TAX", "INSTEREST", "INSURANCE", "OTHER",
                                     "COL8",  "COL9",   "COL10",    "COL11",     "COL12",     "COL13"};

// These are complete texts passed to ShowMsgInfo, which other calls here give a message key.
const char* const kUpdateOnClearedScreen = "資料修改錯誤，若要新增資料，新按〔新增〕鈕";
const char* const kRebuyEnteredHint =
    "重購資料新增修改完成後，請務必按下所得資料頁之〔新增〕或〔修改〕鈕，完成新增修改動作";
const char* const kRebuyChangedHint = "重購資料修改完成後，請務必按下所得資料頁之〔修改〕鈕，完成修改動作";

// Moves a set back to a record number it had, when that still exists.
void MoveBack(TMemoryParsing& set, int recNo) {
    // Record numbers start at 0. If the last of three records, number 2, was deleted, two remain
    // and the set stays where it is.
    if (recNo >= 0 && recNo < set.GetRecordCount())
        set.MoveTo(recNo);
}

} // namespace

void TZVRMainIncomePage::CopyItemToTemp() {
    TMemoryParsing& incom = dm_.mpIncom;
    // With no current item the details become zeros, so nothing of an earlier item is left for the
    // calculation.
    if (incom.GetRecordCount() == 0 || incom.GetRecNo() < 0) {
        ZeroRentDeductTemp();
        return;
    }
    TMemoryParsing& temp = EditTemp();
    for (const char* field : kDetailFields)
        PutText(temp, field, FieldText(incom, field));
    // TOTAL is not among the shared fields because the item keeps that sum in COST.
    PutText(temp, "TOTAL", FieldText(incom, "COST"));
    temp.Post();
}

// Counterpart of CopyItemToTemp, without TOTAL: the cost reaches the item through its own bound
// editor. There is no Edit or Post for mpIncom here, so the record must already be open for
// writing, as in the panel's BeforeRewriteData. An empty set leaves the item's details alone.
void TZVRMainIncomePage::CopyTempToItem() {
    TMemoryParsing& temp = dm_.mpRentDeductTemp;
    if (temp.GetRecordCount() == 0)
        return;
    temp.First();
    for (const char* field : kDetailFields)
        PutText(dm_.mpIncom, field, FieldText(temp, field));
}

// Gives kind and format of the item on screen, or a zero character and 0 if there is none. Such a
// pair equals neither ('7', 72) nor ('E', 6), so the special cases are skipped without a separate
// test.
std::pair<char, int> TZVRMainIncomePage::ItemCode() {
    try {
        if (const TIncomCodeRecord* code = GetIncomCodeRecord())
            return {IncomKindChar(code->kind), IncomFormatNo(code->id)};
    } catch (const std::exception&) {
        // A code that cannot be looked up counts as none.
    }
    return {'\0', 0};
}

void TZVRMainIncomePage::mpnlIncomBeforeRewriteData() {
    TMemoryParsing& temp = dm_.mpRentDeductTemp;
    if (temp.GetRecordCount() > 0) {
        temp.First();
        TFlagGuard guard(computing_);
        // The share editor is bound to COL12 too, so it takes the value from mpRentDeductTemp
        // before the rewrite; otherwise editor and copied details could give the field different
        // values.
        cedDividPart->SetText(TrimmedField(temp, "COL12"));
    }
    CopyTempToItem();
}

// With the record gone, the next EditTemp appends a new one, and until then CopyTempToItem copies
// nothing.
void TZVRMainIncomePage::mpnlIncomAfterClear() {
    TMemoryParsing& temp = dm_.mpRentDeductTemp;
    if (temp.GetRecordCount() > 0) {
        temp.First();
        temp.Delete();
    }
}

void TZVRMainIncomePage::mpnlIncomBeforeAppend(bool& allowAction) {
    // Noted before the append because KeepRehouseRecord runs after it, when the box may no longer
    // show what the user chose.
    RebuyCheckedAtAppend = jdbcRebuy->isChecked();
    const std::pair<char, int> code = ItemCode();
    const bool drugItem = code == std::pair<char, int>('7', 72);
    if (drugItem) {
        // A (7, 72) item needs a service income above zero at this point, since KeepServiceItem
        // creates the matching (7, 73) item from it. Without one the append is refused and the
        // revenue emptied.
        if (DrugServiceIncome <= 0) {
            ShowMsgInfo("Hint_Incom_DrugService1");
            TFlagGuard guard(computing_);
            cedtIncom_RVNU_AMT->SetText({});
            allowAction = false;
            return;
        }
        if (!ShowMsgConfirm("Hint_Incom_DrugService2")) {
            allowAction = false;
            return;
        }
    }
    // mpnlIncomBeforeRewriteData later fills the share editor from COL12 of mpRentDeductTemp, so a
    // share just typed has to be put there first.
    if (code == std::pair<char, int>('E', 6))
        SetTempFields({"COL12"}, cedDividPart->Text());
    // The Seqno editor's change handler must not take the repurchase text.
    const std::string rebuy = RebuyData;
    const int seqno = NextIncomSeqno(dm_.mpIncom, LastIncomSeqno, drugItem);
    cjdbIncom_INCM_Seqno->SetText(std::to_string(seqno));
    // Both notes are used after the append: LastIncomSeqno by KeepRehouseRecord and for the next
    // number, EditIncomSeqno by ShowItemAgain to find the new item.
    LastIncomSeqno = seqno;
    EditIncomSeqno = std::to_string(seqno);
    RebuyData = rebuy;
    // The text was entered before the item had its number, so the new number is written into it
    // now.
    if (!Trim(RebuyData).empty())
        RebuyData = WithRebuySeqno(RebuyData, EditIncomSeqno);
}

void TZVRMainIncomePage::mpnlIncomBeforeUpdate(bool& allowAction) {
    {
        // Values left in editors that the present layout hides are emptied, so they are not stored
        // with the item.
        TFlagGuard guard(computing_);
        for (TJDBEdit* edit : {cedtIncom_LOSN, cedtIncom_BAN, cedtIncom_RVNU_AMT, cedtIncom_COST, cedtIncom_INCM_AMT,
                               cedtIncom_WH_TAX})
            if (edit->isHidden())
                edit->SetText({});
    }
    if (IsDrugCostItem() && DrugServiceIncome > 0 && !ShowMsgConfirm("Hint_Incom_DrugService3")) {
        allowAction = false;
        return;
    }
    TMemoryParsing& incom = dm_.mpIncom;
    // The stored codes are read before the update replaces them. KeepServiceItem and
    // KeepRehouseRecord compare them with the new code to see whether the item stopped being a
    // drug-cost item or a house sale.
    PrevIncomCode0 = TrimmedField(incom, "INCM_CODE0");
    PrevIncomCode1 = FieldInteger(incom, "INCM_CODE1");
    const std::string seqno = Trim(cjdbIncom_INCM_Seqno->Text());
    // An empty number means that the editors were cleared and show no stored item, so there is
    // nothing to update.
    if (seqno.empty()) {
        allowAction = false;
        ShowMsgInfo(kUpdateOnClearedScreen);
        return;
    }
    const std::string stored = TrimmedField(incom, "Seqno");
    // The stored number wins. They are compared as integers, so a difference in padding does not
    // count. Setting the editor can run cjdbIncom_INCM_SeqnoChange, which replaces RebuyData, and
    // so the text is tested and numbered after this step.
    if (TextToIntDef0(seqno) != TextToIntDef0(stored))
        cjdbIncom_INCM_Seqno->SetText(stored);
    if (!Trim(RebuyData).empty())
        RebuyData = WithRebuySeqno(RebuyData, cjdbIncom_INCM_Seqno->Text());
    EditIncomSeqno = Trim(cjdbIncom_INCM_Seqno->Text());
}

void TZVRMainIncomePage::mpnlIncomBeforeDelete(bool& allowAction) {
    // The question names the amount by its present caption, which varies with the kind. The
    // editor's CP950 text is converted because the rest of the question is UTF-8.
    const std::string question = "確定要刪除此筆" + labIncom_INCM_AMT->text().toStdString() + "為" +
                                 Cp950ToUtf8(cedtIncom_INCM_AMT->Text()) + "元的資料嗎？";
    if (!ShowMsgConfirm(question)) {
        allowAction = false;
        return;
    }
    if (IsDrugCostItem() && !ShowMsgConfirm("Hint_Incom_DrugService4")) {
        allowAction = false;
        return;
    }
    // Kind, format and number are noted while they are still on screen, for the linked records to
    // be removed after the deletion. This happens after both questions, so a refused deletion
    // changes none of them; an empty editor leaves the earlier note.
    const std::string kind = Trim(cjdbIncom_INCM_CODE0->GetCode());
    const std::string format = Trim(cjdbIncom_INCM_CODE1->GetCode());
    const std::string seqno = Trim(cjdbIncom_INCM_Seqno->Text());
    if (!kind.empty())
        PrevIncomCode0 = kind;
    if (!format.empty())
        PrevIncomCode1 = IncomFormatNo(format);
    if (!seqno.empty())
        PrevIncomSeqno = seqno;
    if (!Trim(RebuyData).empty())
        RebuyData = WithRebuySeqno(RebuyData, seqno);
}

void TZVRMainIncomePage::mpnlIncomActionSuccess(TJDBStateType state) {
    if (state == csttAppend || state == csttUpdate || state == csttDelete) {
        const std::pair<char, int> code = ItemCode();
        // The steps below move the current record of these sets, so the positions are taken first
        // and restored after the recalculation.
        const int rehouseAt = dm_.mpRehouse.GetRecNo();
        const int basicAt = dm_.mpBasicImcom.GetRecNo();
        const int incomAt = dm_.mpIncom.GetRecNo();
        // Linked items and repurchase records are brought up to date before the recalculation, so
        // that it works with the final data.
        KeepServiceItem(state, code);
        KeepRehouseRecord(state, code);
        RecalculateWithActionsOff();
        MoveBack(dm_.mpRehouse, rehouseAt);
        MoveBack(dm_.mpBasicImcom, basicAt);
        MoveBack(dm_.mpIncom, incomAt);
        if (state != csttDelete)
            ShowItemAgain();
    }
    // The visible person combo is matched to the bound one again, with signals blocked so that
    // this does not count as a choice by the user.
    const int index = cjdbIncom_IDN->CodeIDList().indexOf(Cp950ToQString(cjdbIncom_IDN->GetCode()));
    QSignalBlocker block(TntIncom_IDN);
    TntIncom_IDN->setCurrentIndex(index);
}

// The dispensing-service item (7, 73) of a drug-cost item (7, 72) follows it.
void TZVRMainIncomePage::KeepServiceItem(TJDBStateType state, std::pair<char, int> code) {
    TMemoryParsing& incom = dm_.mpIncom;
    const bool drugItem = code == std::pair<char, int>('7', 72);
    const bool wasDrugItem = PrevIncomCode0 == "7" && PrevIncomCode1 == 72;
    // The number of the service item is derived from that of its cost item, which is how the pair
    // is found again.
    const std::string serviceSeqno = IncomServiceSeqno(cjdbIncom_INCM_Seqno->Text());
    if (state == csttDelete) {
        // Uses the code and number noted in mpnlIncomBeforeDelete, as the deleted item can no
        // longer be read.
        if (wasDrugItem && !Trim(PrevIncomSeqno).empty())
            DeleteIncomItem(incom, "7", "73", IncomServiceSeqno(PrevIncomSeqno));
        return;
    }
    if (drugItem && DrugServiceIncome > 0) {
        // Copied before the calls below, since deleting and appending in mpIncom moves away from
        // the cost item these values come from.
        const TServiceItemSource source{FieldText(incom, "IDN"), FieldText(incom, "LOSN"), FieldText(incom, "BAN"),
                                        FieldText(incom, "RANK")};
        const Currency income = Currency::FromUnits(DrugServiceIncome);
        // Reset once taken, so the same income is not used for a second item;
        // mpnlIncomBeforeAppend then asks for a new one.
        DrugServiceIncome = 0;
        // On update the old service item is replaced, not added to. If no new income was entered,
        // this branch is not reached and the existing service item stays.
        if (state == csttUpdate)
            DeleteIncomItem(incom, "7", "73", serviceSeqno);
        AppendServiceItem(dm_, source, income, serviceSeqno);
    } else if (state == csttUpdate && !drugItem && wasDrugItem) {
        DeleteIncomItem(incom, "7", "73", serviceSeqno);
    }
}

// The mpRehouse record of a house sale follows the sale item, and the
// item's repurchase mark follows the record: a change that leaves the item
// without one clears it.
void TZVRMainIncomePage::KeepRehouseRecord(TJDBStateType state, std::pair<char, int> code) {
    TMemoryParsing& rehouse = dm_.mpRehouse;
    const bool sale = IsHouseSaleCode(code.first, code.second);
    // The code before the change matters as much as the new one: when an item goes from a sale to
    // another code, sale is false and wasSale true, and the update branch withdraws the record.
    const bool wasSale = IsHouseSaleCode(IncomKindChar(PrevIncomCode0), PrevIncomCode1);
    const std::string rebuySeqno = Trim(RebuyData).empty() ? std::string() : RebuySeqno(RebuyData);
    // A record to delete is found by the item's own number when the text lost it.
    const std::string saleSeqno = rebuySeqno.empty() ? EditIncomSeqno : rebuySeqno;
    if (state == csttAppend) {
        // Uses the mark noted before the append. A checked mark on an item that is no house sale
        // is withdrawn instead of stored.
        if (sale && RebuyCheckedAtAppend)
            StoreRehouseRecord(rehouse, RebuyData, std::to_string(LastIncomSeqno));
        else if (RebuyCheckedAtAppend)
            WithdrawSaleRepurchase(dm_.mpIncom, rehouse, std::to_string(LastIncomSeqno));
    } else if (state == csttUpdate) {
        // Storing needs a sale code, a checked box and a number in the text. If one is missing,
        // the next branch withdraws the repurchase as long as the item is or was a sale or the box
        // is still checked.
        if (sale && jdbcRebuy->isChecked() && !rebuySeqno.empty()) {
            StoreRehouseRecord(rehouse, RebuyData, rebuySeqno);
        } else if (sale || wasSale || jdbcRebuy->isChecked()) {
            WithdrawSaleRepurchase(dm_.mpIncom, rehouse, saleSeqno);
            RebuyData.clear();
        }
    } else if (state == csttDelete && wasSale) {
        DeleteRehouseRecord(rehouse, PrevIncomSeqno);
        RebuyData.clear();
    }
}

void TZVRMainIncomePage::RecalculateWithActionsOff() {
    const std::array<TJDBBitBtn*, 3> actions = {cbtnIncom_Append, cbtnIncom_Update, cbtnIncom_Delete};
    for (TJDBBitBtn* button : actions)
        button->SetEnabled(false);
    // Restores the state ShowLayout recorded, so a layout with custom actions keeps its buttons
    // off. It runs on the exception path too; otherwise a failed recalculation would leave the
    // buttons disabled.
    auto enable = [this, &actions] {
        for (TJDBBitBtn* button : actions)
            button->SetEnabled(actionsEnabled_);
    };
    try {
        form_.Recalculate();
    } catch (...) {
        enable();
        throw;
    }
    enable();
}

void TZVRMainIncomePage::ShowItemAgain() {
    TMemoryParsing& incom = dm_.mpIncom;
    // Moves to the first item as the starting point, which is also the item shown when no number
    // was noted.
    incom.First();
    if (!EditIncomSeqno.empty())
        incom.Locate({"Seqno"}, {EditIncomSeqno}, true);
    // Showing the record again also runs mpnlIncomAfterResetData, which reloads mpRentDeductTemp
    // from the item as stored.
    panel_->ResetData();
    jdbgIncom->selectRow(incom.GetRecNo());
    UI().ProcessPendingEvents();
}

void TZVRMainIncomePage::cjdbIncom_INCM_SeqnoChange() {
    const std::pair<char, int> code = ItemCode();
    // The text of the item shown before is dropped, except while appending: then it was entered
    // for the new item and mpRehouse has no record of it yet.
    if (panel_->State() != csttAppend)
        RebuyData.clear();
    if (!IsHouseSaleCode(code.first, code.second))
        return;
    const std::string seqno = Trim(cjdbIncom_INCM_Seqno->Text());
    // For a house sale with a stored record the text is rebuilt from it, so later updates start
    // from what was saved.
    if (LocateRehouseRecord(dm_.mpRehouse, seqno))
        RebuyData = RebuyDataOfRehouse(dm_.mpRehouse, seqno);
}

void TZVRMainIncomePage::jdbcRebuyClick() {
    // A text of four characters or fewer counts as no repurchase data and is dropped.
    if (RebuyData.size() <= 4)
        RebuyData.clear();
    if (jdbcRebuy->isChecked()) {
        // Here the dialog's result is taken even when empty, and the test at the end then unchecks
        // the box; btnReHousClick keeps the old text in that case.
        if (ShowRebuyDialog)
            RebuyData = ShowRebuyDialog();
        btnReHous->show();
        ShowMsgInfo(kRebuyEnteredHint);
    }
    if (Trim(RebuyData).empty())
        jdbcRebuy->setChecked(false);
}

void TZVRMainIncomePage::btnReHousClick() {
    if (!ShowRebuyDialog)
        return;
    // A dialog closed without "確定" or "取消" keeps the text as it was.
    if (std::string text = ShowRebuyDialog(); !text.empty())
        RebuyData = std::move(text);
    ShowMsgInfo(kRebuyChangedHint);
}

// ---- installing ----

void InstallIncomePage(TfrmZVRMain& form) {
    // The form takes ownership of the page. It is stored under pgPage2, the slot IncomePage reads.
    form.SetPage(pgPage2, std::make_unique<TZVRMainIncomePage>(form));
}

// Returns null if that slot is empty or holds steps of another type, so callers have to test the
// result.
TZVRMainIncomePage* IncomePage(TfrmZVRMain& form) {
    return dynamic_cast<TZVRMainIncomePage*>(form.PageSteps(pgPage2));
}
