/*
 * Builds the widgets of the two securities income pages and handles their events, while captions,
 * amounts and message choices are worked out by the functions of ZVRSecuRules. Three code combos
 * (kind, category, detail) drive the income page: a change refills the lists below it, then
 * ArrangeSecuEditors shows, hides and captions the editors. That order matters, because each list
 * is filtered by the codes above it and the arranging reads which combos are visible. Typed
 * revenue or cost is turned into derived amounts, with deriving_ keeping the write-back from
 * starting the same handler again.
 */
#include "mainwindow/pages/securities/ZVRMainSecuPages.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/UserInterface.h"
#include "helpers/ZVRLib.h"
#include "mainwindow/ZVRCalcInfo.h"
#include "mainwindow/ZVRMain.h"
#include "mainwindow/ZVRPageControls.h"
#include "mainwindow/ZVRMainPersons.h"
#include "mainwindow/pages/securities/ZVRSecuRules.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBBitBtn.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBGrid.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/JDBText.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/DocList.h"
#include "returndata/ZVRDataModule.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>

namespace {

// Row n of the income page starts at 8 + n * 28, so editors 24 high keep a gap of 4 between rows.
constexpr int kRow = 28;
constexpr int kEditHeight = 24;
constexpr int kCaptionWidth = 200;
constexpr int kEditLeft = 212;
// The memo of the computation explanation: clInfoBk.
const QColor kInfoColor{255, 255, 225};

std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }

// Adapter through which the form reaches the pages by the IZVRMainPage interface. It holds a plain
// reference, so the TZVRSecuPages object must outlive it.
class TSecuSteps : public IZVRMainPage {
public:
    explicit TSecuSteps(TZVRSecuPages& pages) : pages_(pages) {}
    void FillLists() override {
        // The kinds come first because the arranging below reads the kind code.
        pages_.FillSecuKinds();
        pages_.ArrangeSecuEditors();
    }

private:
    TZVRSecuPages& pages_;
};

} // namespace

// The widgets must exist before BindEvents runs, since it dereferences the members that the two
// build methods fill.
TZVRSecuPages::TZVRSecuPages(TfrmZVRMain& form, TdmZVRMain& dm)
    : QObject(&form), form_(form), dm_(dm), FSecuCodeCache(std::make_unique<TSecuCodeCache>()) {
    // SecuPagesOf finds the object by this name, so both strings must stay the same.
    setObjectName("SecuPages");
    BuildIncomePage(form.mpnlSecu);
    BuildCalcPage(form.mpnlSecuCalc);
    BindEvents();
}

// Defined here rather than in the header because TSecuCodeCache is only forward declared there,
// and unique_ptr needs the complete type to delete it.
TZVRSecuPages::~TZVRSecuPages() = default;

void TZVRSecuPages::BuildIncomePage(TJDBMemoryParsingPanel* p) {
    // Shared by the helpers below, which raise it on each use, so the order of the calls is the
    // tab order. Moving a call changes how the keyboard walks through the page.
    int tab = 0;
    auto row = [](int n) { return 8 + n * kRow; };
    auto caption = [&](const char* name, int r, const char* text) {
        return PlaceCaption(p, name, {8, row(r), kCaptionWidth, kEditHeight}, text);
    };
    // Places a code combo bound to a record field. The three combos made here hold the kind,
    // category and detail that the rest of the class reads through Kind(), Category() and
    // Detail().
    auto code = [&](const char* name, int r, const char* field) {
        auto* combo = Place<TJDBCodeComboBox>(p, name, {kEditLeft, row(r), 470, kEditHeight}, {.tab = tab++});
        combo->SetEditWidth(36);
        combo->SetJDBDataField(field);
        combo->CheckEmpty = true;
        return combo;
    };
    auto amount = [&](const char* name, int r, const char* field, int maxLength) {
        TJDBEdit* edit = PlaceEdit(p, name, {kEditLeft, row(r), 130, kEditHeight}, field, maxLength,
                                   TEditInput::Digits, tab++);
        edit->SetAlignment(Qt::AlignRight);
        edit->CheckEmpty = true;
        return edit;
    };
    auto explain = [&](const char* name, int x, int r, const char* text) {
        return Place<TGradBtn>(p, name, {x, row(r), 60, kEditHeight}, {.caption = QString::fromUtf8(text)});
    };
    plSecu_INCM_CODE0 = caption("plSecu_INCM_CODE0", 0, "區分");
    cjdb_SECU_CODE0 = code("cjdb_SECU_CODE0", 0, "INCM_CODE0");
    // Read back by KindTagIsZero(). The confirmation messages for certain codes depend on this
    // being 0.
    cjdb_SECU_CODE0->setProperty("Tag", 0);
    plSecu_INCM_CODE1 = caption("plSecu_INCM_CODE1", 1, "類別");
    cjdb_SECU_CODE1 = code("cjdb_SECU_CODE1", 1, "INCM_CODE1");
    plSecu_INCM_CODE2 = caption("plSecu_INCM_CODE2", 2, "明細");
    cjdb_SECU_CODE2 = code("cjdb_SECU_CODE2", 2, "INCM_CODE2");
    plSecu_IDN = caption("plSecu_IDN", 3, "所得人姓名");
    // The earner has two combos: this visible one to pick from, and the hidden cjdbSecu_IDN, which
    // is bound to the IDN field. TntSecu_IDNChange carries a pick to the hidden one; after a
    // record is loaded the index is copied the other way. Both lists must therefore keep the same
    // order.
    TntSecu_IDN = Place<QComboBox>(p, "TntSecu_IDN", {kEditLeft, row(3), 220, kEditHeight}, {.tab = tab++});
    cjdbSecu_IDN = Place<TJDBCodeComboBox>(p, "cjdbSecu_IDN", {440, row(3), 100, kEditHeight});
    cjdbSecu_IDN->SetJDBDataField("IDN");
    cjdbSecu_IDN->hide();
    plSecu_LOSN = caption("plSecu_LOSN", 4, "有價證券名稱");
    cedtSecu_LOSN = PlaceEdit(p, "cedtSecu_LOSN", {kEditLeft, row(4), 420, kEditHeight}, "LOSN", 60,
                              TEditInput::Big5Only, tab++);
    plSecu_BAN = caption("plSecu_BAN", 5, "統一編號");
    cedtSecu_BAN = PlaceEdit(p, "cedtSecu_BAN", {kEditLeft, row(5), 100, kEditHeight}, "BAN", 8, TEditInput::Digits,
                             tab++);
    Label33 = Place<QLabel>(p, "Label33", {kEditLeft + 110, row(5), 460, kEditHeight});
    Label33->setStyleSheet("color: #c00000;");
    plSecu_RVNU_AMT = caption("plSecu_RVNU_AMT", 6, "收入總額");
    cedtSecu_RVNU_AMT = amount("cedtSecu_RVNU_AMT", 6, "RVNU_AMT", 10);
    btnDesc_RvnuAmt = explain("btnDesc_RvnuAmt", kEditLeft + 140, 6, "說明");
    plSecu_COST = caption("plSecu_COST", 7, "成本及必要費用");
    cedtSecu_COST = amount("cedtSecu_COST", 7, "COST", 10);
    btnDesc_Cost = explain("btnDesc_Cost", kEditLeft + 140, 7, "說明");
    plSecu_INCM_AMT = caption("plSecu_INCM_AMT", 8, "所得(損失)額");
    cedtSecu_INCM_AMT = amount("cedtSecu_INCM_AMT", 8, "INCM_AMT", 10);
    btnDesc_IncmAmt = explain("btnDesc_IncmAmt", kEditLeft + 140, 8, "說明");
    plSecu_INCM_AMT_S = caption("plSecu_INCM_AMT_S", 9, "適用長期持有優惠規定之課稅所得額");
    cedtSecu_INCM_AMT_S = amount("cedtSecu_INCM_AMT_S", 9, "INCM_AMT_S", 10);
    // This amount is derived from the revenue in cedtSecu_COSTChange, so it is not for typing.
    SetReadOnlyLook(cedtSecu_INCM_AMT_S, true);
    plSecu_STOCK_NUM = caption("plSecu_STOCK_NUM", 10, "股數");
    cedtSecu_STOCK_NUM = amount("cedtSecu_STOCK_NUM", 10, "STOCK_NUM", 8);
    lbSecu_StockNumDesc = Place<QLabel>(p, "lbSecu_StockNumDesc", {kEditLeft + 140, row(10), 560, kEditHeight},
                                        {.caption = "注意：當年度出售興櫃股票數量合計在10萬股以上者，方須申報"});
    lbSecu_StockNumDesc->setStyleSheet("color: #c00000;");
    // Shares row 9 with the long holding amount. The x given here is just a start value;
    // ArrangeSecuEditors moves the button according to the kind.
    btnHoldPeriodDesc = Place<TGradBtn>(p, "btnHoldPeriodDesc", {298, row(9), 120, kEditHeight},
                                        {.caption = "持有期間說明"});
    cbtnSecu_Append = ActionButton(p, "cbtnSecu_Append", cbkAppend, kEditLeft, row(11) + 4, tab++);
    cbtnSecu_Update = ActionButton(p, "cbtnSecu_Update", cbkUpdate, kEditLeft + 110, row(11) + 4, tab++);
    cbtnSecu_Delete = ActionButton(p, "cbtnSecu_Delete", cbkDelete, kEditLeft + 220, row(11) + 4, tab++);
    btnNeedSecuIncmDesc = Place<TGradBtn>(p, "btnNeedSecuIncmDesc", {kEditLeft + 340, row(11) + 4, 240, 30},
                                          {.caption = "需申報證券交易所得條件說明", .tab = tab++});

    jdbgSecu = Place<TJDBGrid>(p, "jdbgSecu", {8, row(13), 1000, 160}, {.tab = tab++});
    // The handlers below address these columns by position (0 earner, 1 to 3 codes, 9 long holding
    // amount). Inserting or moving a column means changing those indexes too.
    std::vector<TJDBGridViewField> columns = {
        Column(jdbgSecu, "IDN", nullptr),       Column(jdbgSecu, "INCM_CODE0", nullptr),
        Column(jdbgSecu, "INCM_CODE1", nullptr), Column(jdbgSecu, "INCM_CODE2", nullptr),
        Column(jdbgSecu, "LOSN", nullptr),       Column(jdbgSecu, "BAN", nullptr),
        Column(jdbgSecu, "RVNU_AMT", nullptr, true), Column(jdbgSecu, "COST", nullptr, true),
        Column(jdbgSecu, "INCM_AMT", nullptr, true), Column(jdbgSecu, "INCM_AMT_S", nullptr, true)};
    // Reads a field of the given row instead of the current record, because the grid paints rows
    // other than the selected one.
    auto field = [](TJDBGrid* grid, int recNo, const char* name) -> std::string {
        return Trimmed(grid->GetKernel()->GetRecordFieldText(recNo, name));
    };
    columns[0].OnResetData = PersonNameColumn(dm_);
    columns[1].OnResetData = [this](TJDBGrid*, const std::string&, std::string& text) {
        text = LookupField(dm_.mpCodeIncomSecu0, {"KIND"}, {Trimmed(text)}, "NAME");
    };
    // A category ID has a meaning only within its kind, so the name needs the kind of the same row
    // as well. That is why this uses OnRecordText, which gets the row number. Blank, zero or
    // non-numeric codes show as empty.
    columns[2].OnRecordText = [this, field](TJDBGrid* grid, int recNo, std::string& text) {
        text = SecuCodeNumber(text) == 0
                   ? std::string()
                   : LookupField(dm_.mpCodeIncomSecu1, {"KIND", "ID"}, {field(grid, recNo, "INCM_CODE0"), Trimmed(text)},
                                 "NAME");
    };
    // Details are looked up by all three codes, since the same detail number recurs under
    // different categories.
    columns[3].OnRecordText = [this, field](TJDBGrid* grid, int recNo, std::string& text) {
        text = SecuCodeNumber(text) == 0
                   ? std::string()
                   : LookupField(dm_.mpCodeIncomSecu2, {"KIND", "ID", "DETAILS"},
                                 {field(grid, recNo, "INCM_CODE0"), field(grid, recNo, "INCM_CODE1"), Trimmed(text)}, "NAME");
    };
    // The long holding amount is shown just for kind 2 with detail 1 or 2. A row of kind 2 with
    // detail 3, or of kind 1, gets an empty cell whatever is stored.
    columns[9].OnRecordText = [field](TJDBGrid* grid, int recNo, std::string& text) {
        const std::string detail = field(grid, recNo, "INCM_CODE2");
        if (field(grid, recNo, "INCM_CODE0") != "2" || (detail != "1" && detail != "2"))
            text.clear();
    };
    jdbgSecu->SetViewFields(std::move(columns));
}

void TZVRSecuPages::BuildCalcPage(TJDBMemoryParsingPanel* p) {
    // One line of the tax page. The target points at the member that receives the created edit, so
    // the loop can fill three different members.
    struct TLine {
        const char* name;
        const char* field;
        const char* caption;
        TJDBEdit** target;
    };
    const TLine lines[] = {{"JDBEdit70", "A_1", "證券交易所得總額", &JDBEdit70},
                           {"JDBEdit68", "A_2", "稅率", &JDBEdit68},
                           {"JDBEdit67", "A_3", "證券交易所得應納稅額", &JDBEdit67}};
    int y = 16;
    for (const TLine& line : lines) {
        PlaceCaption(p, (std::string("lab") + line.name).c_str(), {16, y, 220, kEditHeight}, line.caption);
        TJDBEdit* edit = PlaceEdit(p, line.name, {240, y, 140, kEditHeight}, line.field, 14, TEditInput::Digits, -1);
        edit->SetIsMoney(true);
        edit->SetAlignment(Qt::AlignRight);
        SetReadOnlyLook(edit, true);
        *line.target = edit;
        // The lines sit at y 16, 50 and 84, which leaves y at 118 and puts the buttons at 128.
        y += 34;
    }
    // The percent sign belongs to the second line (16 + 34 = 50) and starts 4 to the right of its
    // edit, which ends at 240 + 140 = 380. Reordering the lines would put it beside the wrong
    // amount.
    Place<QLabel>(p, "labSecuCalcRate", {384, 16 + 34, 30, kEditHeight}, {.caption = "％"});
    BitBtn_Pg19_1 = Place<TGradBtn>(p, "BitBtn_Pg19_1", {16, y + 10, 330, 32},
                                    {.caption = "證券交易所得及損失抵減的方式及順序", .tab = 0});
    BitBtn_Pg19_2 = Place<TGradBtn>(p, "BitBtn_Pg19_2", {356, y + 10, 220, 32},
                                    {.caption = "證券交易損失扣除規定", .tab = 1});
    GradBtn3 = Place<TGradBtn>(p, "GradBtn3", {586, y + 10, 120, 32}, {.caption = "計算說明", .tab = 2});
}

void TZVRSecuPages::BindEvents() {
    cjdb_SECU_CODE0->OnChange = [this](QWidget*) { cjdb_SECU_CODE0Change(); };
    cjdb_SECU_CODE1->OnChange = [this](QWidget*) { cjdb_SECU_CODE1Change(); };
    cjdb_SECU_CODE2->OnChange = [this](QWidget*) { cjdb_SECU_CODE2Change(); };
    // Qt emits this signal for setCurrentIndex in code too, so the index copies after loading or
    // saving also pass through TntSecu_IDNChange when the index differs.
    connect(TntSecu_IDN, &QComboBox::currentIndexChanged, this, [this] { TntSecu_IDNChange(); });
    // Revenue and cost share one handler because the derived amounts depend on both.
    for (TJDBEdit* edit : {cedtSecu_RVNU_AMT, cedtSecu_COST})
        edit->OnChange = [this](TJDBEdit*) { cedtSecu_COSTChange(); };
    // Name and number are checked as a pair, since one of them is enough; both edits therefore run
    // the same check whichever is being left or tested. The captions are taken from the labels
    // because they change with the chosen codes.
    auto nameCheck = [this](QWidget*, const std::string&, const std::string&, const std::string&, std::string& error,
                            bool& failed) {
        if (std::optional<std::string> refusal =
                CheckSecuName(cedtSecu_LOSN->Text(), cedtSecu_BAN->Text(), plSecu_LOSN->text().toStdString(),
                              plSecu_BAN->text().toStdString())) {
            error = *refusal;
            failed = true;
        }
    };
    cedtSecu_LOSN->OnCheckData = nameCheck;
    cedtSecu_BAN->OnCheckData = nameCheck;
    TJDBMemoryParsingPanel* panel = form_.mpnlSecu;
    panel->AfterResetData = [this](TJDBKernel*) { mpnlSecuAfterResetData(); };
    panel->OnCheckAllData = [this](TJDBKernel*, std::string& error, bool& failed) {
        mpnlSecuCheckAllData(error, failed);
    };
    panel->OnCheckErrorResult = [this](TJDBKernel*, QWidget*, const std::string&, const std::string& error,
                                       bool& allow) { mpnlSecuCheckErrorResult(error, allow); };
    panel->BeforeDelete = [this](TJDBKernel*, bool& allow) { mpnlSecuBeforeDelete(allow); };
    panel->OnConfirmDelete = [](TJDBKernel*, bool& canDelete) {
        canDelete = ShowMsgWarningConfirm("Warning_Common_ConfirmDelete");
    };
    // The state travels as an int since the header declares the handler without TJDBStateType;
    // mpnlSecuActionSuccess casts it back.
    panel->OnActionSuccess = [this](TJDBKernel*, TJDBStateType state) {
        mpnlSecuActionSuccess(static_cast<int>(state));
    };
    ConnectGridClick(jdbgSecu, this, [this](bool current) { jdbgSecuClick(current); });
    connect(btnDesc_RvnuAmt, &QAbstractButton::clicked, this, [this] { ShowExplanation(TSecuExplanation::RvnuAmt); });
    connect(btnDesc_IncmAmt, &QAbstractButton::clicked, this, [this] { ShowExplanation(TSecuExplanation::IncmAmt); });
    connect(btnDesc_Cost, &QAbstractButton::clicked, this, [this] { ShowExplanation(TSecuExplanation::Cost); });
    connect(btnHoldPeriodDesc, &QAbstractButton::clicked, this,
            [this] { ShowExplanation(TSecuExplanation::HoldPeriod); });
    connect(btnNeedSecuIncmDesc, &QAbstractButton::clicked, this, [] {
        ShowInfo(GetMessageText("Hint_NeedSecuIncomDesc00"), GetMessageText("Hint_NeedSecuIncomDesc01"));
    });
    connect(BitBtn_Pg19_1, &QAbstractButton::clicked, this,
            [] { ShowInfo("說明", GetMessageText("Info_BitBtn_Pg19_1")); });
    connect(BitBtn_Pg19_2, &QAbstractButton::clicked, this,
            [] { ShowInfo("說明", GetMessageText("Info_BitBtn_Pg19_2")); });
    connect(GradBtn3, &QAbstractButton::clicked, this, [this] { btnDesc_SecuCalcClick(); });
}

std::string TZVRSecuPages::Kind() const { return CodeText(cjdb_SECU_CODE0); }
std::string TZVRSecuPages::Category() const { return CodeText(cjdb_SECU_CODE1); }
std::string TZVRSecuPages::Detail() const { return CodeText(cjdb_SECU_CODE2); }
bool TZVRSecuPages::KindTagIsZero() const { return cjdb_SECU_CODE0->property("Tag").toInt() == 0; }

void TZVRSecuPages::FillSecuKinds() {
    FillCodeCombo(cjdb_SECU_CODE0, dm_.mpCodeIncomSecu0, "KIND", "NAME", {}, {});
    cjdb_SECU_CODE0->SyncCodeName();
}

// Lists the categories of the current kind and hides the combo when there are none. It must run
// before FillSecuDetails, which filters by the category left here.
void TZVRSecuPages::FillSecuCategories() {
    const bool listed = FillCodeCombo(cjdb_SECU_CODE1, dm_.mpCodeIncomSecu1, "ID", "NAME", {"KIND"}, {Kind()}) > 0;
    cjdb_SECU_CODE1->setVisible(listed);
    plSecu_INCM_CODE1->setVisible(listed);
    // Without a list, a code left over from another kind is cleared, so that a hidden combo does
    // not feed the layout or the record lookup.
    if (listed)
        cjdb_SECU_CODE1->SyncCodeName();
    else if (!Category().empty())
        cjdb_SECU_CODE1->SetCode({});
}

// Works like FillSecuCategories one level down, filtering by kind and category together.
void TZVRSecuPages::FillSecuDetails() {
    const bool listed = FillCodeCombo(cjdb_SECU_CODE2, dm_.mpCodeIncomSecu2, "DETAILS", "NAME", {"KIND", "ID"},
                                      {Kind(), Category()}) > 0;
    cjdb_SECU_CODE2->setVisible(listed);
    plSecu_INCM_CODE2->setVisible(listed);
    if (listed)
        cjdb_SECU_CODE2->SyncCodeName();
    else if (!Detail().empty())
        cjdb_SECU_CODE2->SetCode({});
}

// Looks up the record of the three codes through the one-entry cache; null means none was found.
// The pointer leads into the cache, so use it at once: a later call with other codes replaces what
// it points to.
const TSecuCodeRecord* TZVRSecuPages::GetSecuCodeRecord() {
    // A category of 0 stands for no category, so the combo itself is blanked. This getter can thus
    // change an editor.
    if (Category() == "0")
        cjdb_SECU_CODE1->SetCode({});
    return FSecuCodeCache->Find(dm_, Kind(), Category(), Detail());
}

// Fits captions, visibility, input rules and read-only looks to the current codes. Call it after
// the category and detail lists are filled, because it takes from their visibility whether those
// codes apply.
void TZVRSecuPages::ArrangeSecuEditors() {
    TJDBMemoryParsingPanel* panel = form_.mpnlSecu;
    // isVisibleTo tells whether the combo would show if the panel did, so the answer holds even
    // while the page itself is hidden. A plain isVisible would be false then and empty the layout.
    const bool categoryShown = cjdb_SECU_CODE1->isVisibleTo(panel);
    const bool detailShown = cjdb_SECU_CODE2->isVisibleTo(panel);
    // A category that is shown but not picked yet makes the codes unusable, and the layout then
    // has no captions, which hides the six editors below.
    const TSecuLayout l = SecuLayout(Kind(), SecuCodeNumber(Category()), SecuCodeNumber(Detail()),
                                     !categoryShown || !Category().empty(), detailShown);
    // Pairs an editor with its caption text. The text is a reference into the layout l, which must
    // stay alive and unchanged while the table is in use.
    struct TEditor {
        QLabel* caption;
        QWidget* editor;
        const char* field;
        const std::string& text;
        bool amount;
    };
    const TEditor editors[] = {
        {plSecu_IDN, TntSecu_IDN, "IDN", l.earner, false},
        {plSecu_LOSN, cedtSecu_LOSN, "LOSN", l.name, false},
        {plSecu_BAN, cedtSecu_BAN, "BAN", l.number, false},
        {plSecu_RVNU_AMT, cedtSecu_RVNU_AMT, "RVNU_AMT", l.revenue, true},
        {plSecu_COST, cedtSecu_COST, "COST", l.cost, true},
        {plSecu_INCM_AMT, cedtSecu_INCM_AMT, "INCM_AMT", l.income, false},
    };
    for (const TEditor& e : editors) {
        // An empty caption is how SecuLayout says that an editor is not wanted.
        const bool shown = !e.text.empty();
        e.caption->setVisible(shown);
        e.editor->setVisible(shown);
        if (shown) {
            e.caption->setText(QString::fromStdString(e.text));
            panel->SetFieldDisplayLabel(e.field, e.text);
        } else if (e.amount) {
            // Applies to hidden revenue and cost, the two entries marked as amounts. The other
            // hidden fields keep the display label they had.
            panel->SetFieldDisplayLabel(e.field, "  ");
        }
    }
    // The minus sign is accepted just where the layout allows a loss.
    SetEditInput(cedtSecu_INCM_AMT, l.incomeAllowsLoss ? TEditInput::DigitsMinus : TEditInput::Digits);
    btnDesc_IncmAmt->setVisible(l.descIncm);
    // A cost ratio above zero means the cost is computed from the revenue, so typing is blocked;
    // with ratio 0 the user enters it. If no record is found or the cost is hidden, the earlier
    // read-only state stays.
    if (const TSecuCodeRecord* code = GetSecuCodeRecord(); code && !l.cost.empty())
        cedtSecu_COST->setReadOnly(code->costRatio > Currency());
    SetReadOnlyLook(cedtSecu_COST, cedtSecu_COST->isReadOnly());
    SetReadOnlyLook(cedtSecu_RVNU_AMT, cedtSecu_RVNU_AMT->isReadOnly());
    SetReadOnlyLook(cedtSecu_INCM_AMT, l.incomeReadOnly);
    btnDesc_RvnuAmt->setVisible(l.descRvnu);
    btnDesc_Cost->setVisible(l.descCost);
    cedtSecu_INCM_AMT_S->setVisible(l.longHolding);
    plSecu_INCM_AMT_S->setVisible(l.longHolding);
    btnHoldPeriodDesc->setVisible(l.holdPeriod);
    // At 298 the button lies over the place of the long holding edit (212 to 342), which is hidden
    // for kind 1. For kind 2 that edit can be visible, so the button moves right to 759.
    btnHoldPeriodDesc->move(l.holdPeriodLeft, btnHoldPeriodDesc->y());
    Label33->setVisible(!l.number.empty());
    Label33->setText(QString::fromStdString(l.numberNote));
    for (QWidget* w : std::initializer_list<QWidget*>{cedtSecu_STOCK_NUM, plSecu_STOCK_NUM, lbSecu_StockNumDesc})
        w->setVisible(l.shares);
}

// Sets the amounts and the share count to 0. The flag keeps cedtSecu_COSTChange from deriving
// values out of a half-cleared set while the texts change one by one.
void TZVRSecuPages::ZeroAmounts() {
    deriving_ = true;
    for (TJDBEdit* edit : {cedtSecu_RVNU_AMT, cedtSecu_COST, cedtSecu_INCM_AMT, cedtSecu_INCM_AMT_S,
                           cedtSecu_STOCK_NUM})
        edit->SetText("0");
    deriving_ = false;
}

// Starts over for a new kind: lower codes cleared, lists refilled, editors arranged, amounts
// zeroed.
void TZVRSecuPages::cjdb_SECU_CODE0Change() {
    if (Kind() == "1")
        ShowMsgInfo("Hint_SecuIncom_Code01");
    // Without focus the change came from code, such as a record being loaded, and its category,
    // detail and amounts must survive. An emptied kind resets the rest in either case.
    if (!HoldsFocus(cjdb_SECU_CODE0) && !Kind().empty())
        return;
    // Cleared before the lists are filled, as otherwise the details would be filtered by a
    // category of the previous kind.
    cjdb_SECU_CODE1->SetCode({});
    cjdb_SECU_CODE2->SetCode({});
    FillSecuCategories();
    FillSecuDetails();
    ArrangeSecuEditors();
    ZeroAmounts();
}

// Clears what no longer fits after the user picks a category or detail. Changes made by code, with
// the focus elsewhere, leave the loaded values alone.
void TZVRSecuPages::EmptyCodesAfterFocusedChange(const TJDBCodeComboBox* combo) {
    if (!HoldsFocus(combo))
        return;
    // Relies on ArrangeSecuEditors having run already: the number is dropped only if the new codes
    // hide its edit.
    if (!cedtSecu_BAN->isVisibleTo(form_.mpnlSecu))
        cedtSecu_BAN->SetText({});
    ZeroAmounts();
}

// Also called directly by jdbgSecuClick, where it refreshes the details and repeats the warning
// for the clicked record.
void TZVRSecuPages::cjdb_SECU_CODE1Change() {
    if (KindTagIsZero() && SecuCodesNeedConfirmation(Kind(), Category(), Detail()))
        ShowMsgWarning("Hint_SecuIncom_Code02");
    FillSecuDetails();
    ArrangeSecuEditors();
    EmptyCodesAfterFocusedChange(cjdb_SECU_CODE1);
}

// Warns by the detail rule alone, so kind 1 with category 1 gives no message here, and the kind's
// Tag is not consulted.
void TZVRSecuPages::cjdb_SECU_CODE2Change() {
    if (SecuDetailNeedsWarning(Kind(), Category(), Detail()))
        ShowMsgWarning("Hint_SecuIncom_Code02");
    ArrangeSecuEditors();
    EmptyCodesAfterFocusedChange(cjdb_SECU_CODE2);
}

void TZVRSecuPages::TntSecu_IDNChange() {
    PickPersonCode(TntSecu_IDN, cjdbSecu_IDN);
}

// Derives cost, income and long holding amount from the edits and writes them back. The revenue is
// an input and is left as typed.
void TZVRSecuPages::cedtSecu_COSTChange() {
    if (deriving_)
        return;
    TJDBMemoryParsingPanel* panel = form_.mpnlSecu;
    // SecuAmountsChanged tests just whether these captions are empty, so any text will do for a
    // visible editor. Taking visibility from the screen keeps hidden amounts out of the
    // calculation.
    TSecuLayout shown;
    shown.revenue = cedtSecu_RVNU_AMT->isVisibleTo(panel) ? "shown" : "";
    shown.cost = cedtSecu_COST->isVisibleTo(panel) ? "shown" : "";
    shown.income = cedtSecu_INCM_AMT->isVisibleTo(panel) ? "shown" : "";
    shown.longHolding = cedtSecu_INCM_AMT_S->isVisibleTo(panel);
    TSecuAmounts a{cedtSecu_RVNU_AMT->Text(), cedtSecu_COST->Text(), cedtSecu_INCM_AMT->Text(),
                   cedtSecu_INCM_AMT_S->Text()};
    SecuAmountsChanged(a, GetSecuCodeRecord(), shown);
    // Writing the cost would otherwise call this handler again through its OnChange.
    deriving_ = true;
    cedtSecu_COST->SetText(a.cost);
    cedtSecu_INCM_AMT->SetText(a.income);
    cedtSecu_INCM_AMT_S->SetText(a.longHolding);
    deriving_ = false;
}

// The codes now come from the loaded record, so the lists are refilled from the top down and the
// layout follows.
void TZVRSecuPages::mpnlSecuAfterResetData() {
    jdbgSecu->setEnabled(true);
    FillSecuCategories();
    FillSecuDetails();
    ArrangeSecuEditors();
}

void TZVRSecuPages::mpnlSecuCheckAllData(std::string& errorMsg, bool& hasError) {
    if (KindTagIsZero() && SecuCodesNeedConfirmation(Kind(), Category(), Detail())) {
        // This is a message key, the same one cjdb_SECU_CODE1Change passes to ShowMsgWarning, and
        // not finished text.
        errorMsg = "Hint_SecuIncom_Code02";
        hasError = true;
    }
}

// With no message the decision already in allowAction stands; otherwise the message is shown and
// the action is refused.
void TZVRSecuPages::mpnlSecuCheckErrorResult(const std::string& errorMsg, bool& allowAction) {
    if (errorMsg.empty())
        return;
    ShowMsgWarning(errorMsg);
    allowAction = false;
}

// The income caption is read from its label because it varies with the codes. The amount text is
// converted from code page 950 so that it joins the UTF-8 question.
void TZVRSecuPages::mpnlSecuBeforeDelete(bool& allowAction) {
    allowAction = ShowMsgConfirm("確定要刪除此筆" + plSecu_INCM_AMT->text().toStdString() + "為" +
                                 Cp950ToUtf8(cedtSecu_INCM_AMT->Text()) + "元的資料嗎？");
}

void TZVRSecuPages::CachedKindAndCategory(std::string& kind, int& category) {
    kind.clear();
    category = 0;
    // Nothing is looked up unless a record was found before. If one was, GetSecuCodeRecord still
    // compares the current codes and may search again, so the result can be empty even then.
    if (FSecuCodeCache->Cached())
        if (const TSecuCodeRecord* code = GetSecuCodeRecord()) {
            kind = code->KIND;
            category = code->Category();
        }
}

// Runs after a successful append, update or delete. Kind and category are taken before pending
// events are processed, whereas detail and cost are read from the editors afterwards.
void TZVRSecuPages::mpnlSecuActionSuccess(int stateType) {
    std::string kind;
    int category = 0;
    CachedKindAndCategory(kind, category);
    UI().ProcessPendingEvents();
    const auto state = static_cast<TJDBStateType>(stateType);
    // The hint concerns newly stored values, so other states go straight to the recalculation.
    if (state == csttAppend || state == csttUpdate)
        GetSecuIncomeHint(kind, std::to_string(category), Detail(), Trimmed(cedtSecu_COST->Text()),
                          cedtSecu_COST->isVisibleTo(form_.mpnlSecu), true);
    form_.Recalculate();
    // Brings the visible name combo back in line with the bound hidden one.
    TntSecu_IDN->setCurrentIndex(cjdbSecu_IDN->NamePart()->currentIndex());
}

// Loads the clicked row into the editors. The earner list is reset before ResetData fills the
// bound combo, and the visible combo takes over its index last, once the value is in place.
void TZVRSecuPages::jdbgSecuClick(bool currentRow) {
    if (!currentRow)
        return;
    jdbgSecu->viewport()->update();
    ArrangeSecuEditors();
    UI().ProcessPendingEvents();
    ResetAllDepntCode(form_, cjdbSecu_IDN);
    form_.mpnlSecu->ResetData();
    // The amounts just loaded survive this call, because zeroing them requires the category combo
    // to have the focus.
    cjdb_SECU_CODE1Change();
    TntSecu_IDN->setCurrentIndex(cjdbSecu_IDN->NamePart()->currentIndex());
}

// Kind and category come from the code record but the detail straight from its combo. With no
// record they are empty and 0, which leads to the general text or to none, depending on the
// button.
void TZVRSecuPages::ShowExplanation(TSecuExplanation button) {
    std::string kind;
    int category = 0;
    CachedKindAndCategory(kind, category);
    const std::string key = SecuExplanationKey(button, kind, category, Detail());
    // An empty key means there is no explanation, so an empty text is shown instead of looking the
    // key up.
    ShowInfo("說明", key.empty() ? std::string() : GetMessageText(key));
}

// BuildSecuCalcText moves through the records of mpSecuIncm while it works, so the panels are
// disabled around it. They are enabled again on both ways out, and an exception is passed on.
void TZVRSecuPages::btnDesc_SecuCalcClick() {
    UI().ProcessPendingEvents();
    form_.DisablePanels();
    std::string text;
    try {
        text = BuildSecuCalcText(dm_);
    } catch (...) {
        form_.EnablePanels();
        throw;
    }
    form_.EnablePanels();
    ShowInfoColor("說明", text, kInfoColor);
}

// The form owns the pages as their QObject parent, which is why the plain new needs no delete. The
// adapter is registered for TabSheet1 and merely refers to them.
void InstallSecuPages(TfrmZVRMain& form) {
    auto* pages = new TZVRSecuPages(form, form.DataModule());
    form.SetPage(TabSheet1, std::make_unique<TSecuSteps>(*pages));
}

// Gives null if InstallSecuPages has not run for this form. Just direct children are searched,
// which suits the parent set in the constructor.
TZVRSecuPages* SecuPagesOf(TfrmZVRMain& form) {
    return form.findChild<TZVRSecuPages*>("SecuPages", Qt::FindDirectChildrenOnly);
}
