/*
 * Builds the editors, notes, buttons and grid of the basic-tax income page on one panel and reacts
 * to their events. The kind, category and item codes drive the rest: a new kind or category
 * refills the lists that depend on it, the layout rules then set captions and visibility, and
 * amounts and memo start over. Amount edits go through the rules and back into the editors. Writes
 * are checked and hidden editors emptied first, and a successful one recalculates the form and
 * reloads the panels. The person sits in two combos, one visible and one bound to IDN, which must
 * stay on the same row.
 */
#include "mainwindow/pages/basictax/ZVRMainBasicIncomPage.h"

#include "helpers/CusDialog.h"
#include "helpers/UserInterface.h"
#include "helpers/ZVRLib.h"
#include "mainwindow/pages/basictax/ZVRBasicIncomRules.h"
#include "mainwindow/ZVRMain.h"
#include "mainwindow/ZVRPageControls.h"
#include "mainwindow/ZVRMainPersons.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBBitBtn.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBDateEdit.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBGrid.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/JDBRadioButton.h"
#include "recordmodel/widgets/JDBText.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/ZVRDataModule.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>

namespace {

// Pixel geometry of the editor column: a 26 pitch with 24 high editors leaves a gap of 2, and
// captions starting at 8 with width 200 end at 208, 4 short of the editors.
constexpr int kRow = 26;
constexpr int kEditHeight = 24;
constexpr int kCaptionWidth = 200;
constexpr int kEditLeft = 212;

// Returns an owned copy, so the result stays valid when the argument was a temporary string.
std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }

// Connects the steps of the main window to the page. It holds plain references and owns neither
// object; the page itself is a child of the form.
class TBasicIncomSteps : public IZVRMainPage {
public:
    TBasicIncomSteps(TZVRBasicIncomPage& page, TfrmZVRMain& form) : page_(page), form_(form) {}
    // The kinds are filled before the layout, because the layout is chosen from the kind code.
    void FillLists() override {
        page_.FillBasicIncomKinds();
        page_.ArrangeBasicIncomEditors();
    }
    // The person lists are refilled before the panel is reset: the reset reloads the record's IDN,
    // and the row of that person can be found only in a list that is already up to date. The reset
    // comes last for that reason.
    void Enter() override {
        page_.jdbgBasicIncom->RefreshRows();
        page_.ArrangeBasicIncomEditors();
        UI().ProcessPendingEvents();
        ResetAllDepntCode(form_, page_.cjdbIncom_BASIC_IDN);
        ResetAllDepntSpeCode(form_, page_.TntIncom_BASIC_IDN);
        form_.mpnlBasicIncom->ResetData();
    }
    void Focus(bool) override {
        FocusIfPossible(page_.cjdbIncom_BASIC_CODE0->NamePart());
    }
    // Leaves the page with empty editors; the stored records are not touched here.
    void Complete() override { page_.ClearBasicIncomEditors(); }

private:
    TZVRBasicIncomPage& page_;
    TfrmZVRMain& form_;
};

} // namespace

// The form is the QObject parent and so deletes the page. Build has to run before BindEvents,
// which dereferences the widget pointers that are null until then. BasicIncomPageOf finds the page
// by this object name, so the two strings must match.
TZVRBasicIncomPage::TZVRBasicIncomPage(TfrmZVRMain& form, TdmZVRMain& dm) : QObject(&form), form_(form), dm_(dm) {
    setObjectName("BasicIncomPage");
    Build(form.mpnlBasicIncom);
    BindEvents();
}

// Places the widgets by row number: row(0) is y 8, row(3) is 8 + 3 * 26 = 86 and row(12) is 320.
// The tab counter is advanced as widgets are created, so moving a creation statement also changes
// the keyboard order.
void TZVRBasicIncomPage::Build(TJDBMemoryParsingPanel* p) {
    int tab = 0;
    auto row = [](int n) { return 8 + n * kRow; };
    auto caption = [&](const char* name, int r, const char* text) {
        return PlaceCaption(p, name, {8, row(r), kCaptionWidth, kEditHeight}, text);
    };
    // Creates a code combo bound to one record field. It captures the tab counter by reference, so
    // calls must stay in the order in which the user is to step through the combos.
    auto code = [&](const char* name, int r, const char* field) {
        auto* combo = Place<TJDBCodeComboBox>(p, name, {kEditLeft, row(r), 400, kEditHeight}, {.tab = tab++});
        combo->SetEditWidth(36);
        combo->SetJDBDataField(field);
        return combo;
    };
    labIncom_BASIC_CODE0 = caption("labIncom_BASIC_CODE0", 0, "所得項目");
    cjdbIncom_BASIC_CODE0 = code("cjdbIncom_BASIC_CODE0", 0, "INCM_CODE0");
    cjdbIncom_BASIC_CODE0->CheckEmpty = true;
    labIncom_BASIC_CODE1 = caption("labIncom_BASIC_CODE1", 1, "類別");
    cjdbIncom_BASIC_CODE1 = code("cjdbIncom_BASIC_CODE1", 1, "INCM_CODE1");
    labIncom_BASIC_CODE2 = caption("labIncom_BASIC_CODE2", 2, "項目");
    cjdbIncom_BASIC_CODE2 = code("cjdbIncom_BASIC_CODE2", 2, "INCM_CODE2");
    for (TJDBCodeComboBox* combo : {cjdbIncom_BASIC_CODE1, cjdbIncom_BASIC_CODE2})
        combo->CheckEmpty = true;
    labIncom_BASIC_IDN = caption("labIncom_BASIC_IDN", 3, "所得人姓名");
    TntIncom_BASIC_IDN = Place<QComboBox>(p, "TntIncom_BASIC_IDN", {kEditLeft, row(3), 220, kEditHeight}, {.tab = tab++});
    // Carries the person code of the record. It stays hidden while the user picks from
    // TntIncom_BASIC_IDN; the two are matched by row index, so their lists must have the same
    // order. It takes no tab number.
    cjdbIncom_BASIC_IDN = Place<TJDBCodeComboBox>(p, "cjdbIncom_BASIC_IDN", {440, row(3), 100, kEditHeight});
    cjdbIncom_BASIC_IDN->SetJDBDataField("IDN");
    cjdbIncom_BASIC_IDN->hide();
    labIncom_BASIC_BAN = caption("labIncom_BASIC_BAN", 4, "所得發生處所統一編號");
    cedtIncom_BASIC_BAN = PlaceEdit(p, "cedtIncom_BASIC_BAN", {kEditLeft, row(4), 100, kEditHeight}, "BAN", 8,
                                    TEditInput::Digits, tab++);
    labIncom_BASIC_LOSN = caption("labIncom_BASIC_LOSN", 5, "所得發生處所名稱");
    cedtIncom_BASIC_LOSN = PlaceEdit(p, "cedtIncom_BASIC_LOSN", {kEditLeft, row(5), 390, kEditHeight}, "LOSN", 66,
                                     TEditInput::Big5Only, tab++);
    // The three amounts share right alignment and the empty check; the input kind is a parameter
    // because the income accepts a minus sign while revenue and cost do not.
    auto amount = [&](const char* name, int r, const char* field, TEditInput input) {
        TJDBEdit* edit = PlaceEdit(p, name, {kEditLeft, row(r), 130, kEditHeight}, field, 10, input, tab++);
        edit->SetAlignment(Qt::AlignRight);
        edit->CheckEmpty = true;
        return edit;
    };
    labIncom_BASIC_RVNU_AMT = caption("labIncom_BASIC_RVNU_AMT", 6, "收入總額");
    cedtIncom_BASIC_RVNU_AMT = amount("cedtIncom_BASIC_RVNU_AMT", 6, "RVNU_AMT", TEditInput::Digits);
    labIncom_BASIC_COST = caption("labIncom_BASIC_COST", 7, "必要費用及成本");
    cedtIncom_BASIC_COST = amount("cedtIncom_BASIC_COST", 7, "COST", TEditInput::Digits);
    labIncom_BASIC_INCM_AMT = caption("labIncom_BASIC_INCM_AMT", 8, "所得額");
    cedtIncom_BASIC_INCM_AMT = amount("cedtIncom_BASIC_INCM_AMT", 8, "INCM_AMT", TEditInput::DigitsMinus);

    labIncom_BASIC_INCM_MEMO = caption("labIncom_BASIC_INCM_MEMO", 9, "備註");
    // From here on the memo editors lie on top of each other in row 9. None of them gets a field
    // here; BindMemo later shows the one that fits the case and binds it to MEMO. The two radio
    // buttons are one choice, stored as 1 or 2.
    jdbrdIncom_BASIC_INCM_MEMO1 = Place<TJDBRadioButton>(p, "jdbrdIncom_BASIC_INCM_MEMO1", {kEditLeft, row(9), 110, kEditHeight},
                                                         {.caption = "個別辨認法", .tab = tab++});
    jdbrdIncom_BASIC_INCM_MEMO1->SetStateCheckedValue("1");
    jdbrdIncom_BASIC_INCM_MEMO2 = Place<TJDBRadioButton>(p, "jdbrdIncom_BASIC_INCM_MEMO2", {kEditLeft + 120, row(9), 110, kEditHeight},
                                                         {.caption = "加權平均法", .tab = tab++});
    jdbrdIncom_BASIC_INCM_MEMO2->SetStateCheckedValue("2");
    cedtIncom_BASIC_INCM_MEMO = PlaceEdit(p, "cedtIncom_BASIC_INCM_MEMO", {kEditLeft, row(9), 200, kEditHeight}, nullptr,
                                          20, TEditInput::UpperDigits, tab++);
    cedtIncom_BASIC_WH_TAX = PlaceEdit(p, "cedtIncom_BASIC_WH_TAX", {kEditLeft, row(9), 130, kEditHeight}, nullptr, 10,
                                       TEditInput::Digits, tab++);
    cedtIncom_BASIC_WH_TAX->SetAlignment(Qt::AlignRight);
    cedtIncom_BASIC_WH_TAX->CheckEmpty = true;
    btnIncom_BASIC_WH_TAX = Place<TGradBtn>(p, "btnIncom_BASIC_WH_TAX", {kEditLeft + 140, row(9), 160, kEditHeight},
                                            {.caption = "財產交易所得申報說明", .tab = tab++});
    cdedIncom_BASIC_INCM_MEMO = Place<TJDBDateEdit>(p, "cdedIncom_BASIC_INCM_MEMO", {kEditLeft, row(9), 110, kEditHeight});
    // Holds the sequence number of the loaded record, out of sight and with tab -1.
    // ArrangeBasicIncomEditors reads it to decide whether the record may be updated or deleted
    // here.
    jdbeBasicSeq = PlaceEdit(p, "jdbeBasicSeq", {560, row(0), 40, kEditHeight}, "ImcomSeqno", 4, TEditInput::Digits, -1);
    jdbeBasicSeq->hide();

    // The notes stand at x 640, right of the editor column, in dark blue. The text is wrapped at
    // 370 pixels, so a longer text needs more height.
    auto note = [&](const char* name, int y, int height, const char* text) {
        auto* label = Place<QLabel>(p, name, {640, y, 370, height}, {.caption = QString::fromUtf8(text)});
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setStyleSheet("color: #000080;");
        return label;
    };
    labBasicIncom = note("labBasicIncom", 8, 44, "");
    // Replaces the blue set by the helper: this label carries the case-specific note of the
    // layout, whose text is filled in by ArrangeBasicIncomEditors.
    labBasicIncom->setStyleSheet("color: #c00000;");
    labBasicIncom3 = note("labBasicIncom3", 56, 20, "以前年度之有價證券交易損失扣除額：");
    labBasicIncom2 = note("labBasicIncom2", 78, 64,
                          "私募證券投資信託基金受益憑證之交易損失，得自當年度及以後三年度之該項交易所得中扣除。");
    labBasicIncom5 = note("labBasicIncom5", 146, 64,
                          "扣除額以當年度私募證券投資信託基金受益憑證之交易所得為限，請輸入以前三年度尚未扣除之損失金額。");
    labBasicIncom4 = note("labBasicIncom4", 214, 64,
                          "海外所得已在所得來源地國家繳納之所得稅，請依核定之所得額填寫，並檢附納稅證明。");

    cbtnBasicIncom_Append = ActionButton(p, "cbtnBasicIncom_Append", cbkAppend, kEditLeft, row(10) + 6, tab++);
    cbtnBasicIncom_Update = ActionButton(p, "cbtnBasicIncom_Update", cbkUpdate, kEditLeft + 110, row(10) + 6, tab++);
    cbtnBasicIncom_Delete = ActionButton(p, "cbtnBasicIncom_Delete", cbkDelete, kEditLeft + 220, row(10) + 6, tab++);
    btnNeedBasicIncm = Place<TGradBtn>(p, "btnNeedBasicIncm", {kEditLeft + 340, row(10) + 6, 200, 30},
                                       {.caption = "需申報基本稅額條件說明", .tab = tab++});

    jdbgBasicIncom = Place<TJDBGrid>(p, "jdbgBasicIncom", {8, row(12), 1000, 220}, {.tab = tab++});
    // The handlers below address the columns by position, 0 to 3 and 9. Inserting or moving a
    // column here means renumbering them.
    std::vector<TJDBGridViewField> columns = {
        Column(jdbgBasicIncom, "INCM_CODE0", nullptr),      Column(jdbgBasicIncom, "INCM_CODE1", nullptr),
        Column(jdbgBasicIncom, "INCM_CODE2", nullptr),      Column(jdbgBasicIncom, "IDN", nullptr),
        Column(jdbgBasicIncom, "BAN", nullptr),             Column(jdbgBasicIncom, "LOSN", nullptr),
        Column(jdbgBasicIncom, "RVNU_AMT", nullptr, true),  Column(jdbgBasicIncom, "COST", nullptr, true),
        Column(jdbgBasicIncom, "INCM_AMT", nullptr, true),  Column(jdbgBasicIncom, "MEMO", nullptr)};
    // Reads another field of the row being drawn, not of the current record, so that names built
    // from several codes come out right on every row.
    auto field = [](TJDBGrid* grid, int recNo, const char* name) -> std::string {
        return Trimmed(grid->GetKernel()->GetRecordFieldText(recNo, name));
    };
    // The kind name depends on its own code alone, so the handler without a record number is
    // enough.
    columns[0].OnResetData = [this](TJDBGrid*, const std::string&, std::string& text) {
        text = LookupField(dm_.mpCodeBasicIncom0, {"KIND"}, {Trimmed(text)}, "NAME");
    };
    // Category codes repeat between kinds, so the lookup needs the kind of the same row as well:
    // kind 6 with category 12 searches KIND 6 and ID 12. A text that is no category number,
    // including an empty one, gives a blank cell without a lookup.
    columns[1].OnRecordText = [this, field](TJDBGrid* grid, int recNo, std::string& text) {
        text = BasicIncomCategory(text) == 0
                   ? std::string()
                   : LookupField(dm_.mpCodeBasicIncom1, {"KIND", "ID"}, {field(grid, recNo, "INCM_CODE0"), Trimmed(text)}, "NAME");
    };
    // An item is identified by three codes, so kind and category are read from the same row.
    columns[2].OnRecordText = [this, field](TJDBGrid* grid, int recNo, std::string& text) {
        text = LookupField(dm_.mpCodeBasicIncom2, {"KIND", "ID", "subID"},
                           {field(grid, recNo, "INCM_CODE0"), field(grid, recNo, "INCM_CODE1"), Trimmed(text)}, "NAME");
    };
    columns[3].OnResetData = PersonNameColumn(dm_);
    columns[9].OnResetData = [](TJDBGrid*, const std::string&, std::string& text) { text = BasicIncomMemoText(text); };
    jdbgBasicIncom->SetViewFields(std::move(columns));
}

// Ties widget and panel events to the page's handlers. The handlers capture this and the page's
// members, so the pointers must have been set by Build.
void TZVRBasicIncomPage::BindEvents() {
    cjdbIncom_BASIC_CODE0->OnChange = [this](QWidget*) { cjdbIncom_BASIC_CODE0Change(); };
    cjdbIncom_BASIC_CODE1->OnChange = [this](QWidget*) { cjdbIncom_BASIC_CODE1Change(); };
    cjdbIncom_BASIC_CODE2->OnChange = [this](QWidget*) { cjdbIncom_BASIC_CODE2Change(); };
    // Qt emits this signal for changes made from code too, so each setCurrentIndex that moves the
    // index also ends in TntIncom_BASIC_IDNChange.
    connect(TntIncom_BASIC_IDN, &QComboBox::currentIndexChanged, this, [this] { TntIncom_BASIC_IDNChange(); });
    for (TJDBEdit* edit : {cedtIncom_BASIC_RVNU_AMT, cedtIncom_BASIC_COST})
        edit->OnChange = [this](TJDBEdit* sender) { cedtIncom_BASIC_RVNU_AMTChange(sender); };
    for (TJDBEdit* edit : {cedtIncom_BASIC_INCM_AMT, cedtIncom_BASIC_WH_TAX})
        edit->OnChange = [this](TJDBEdit* sender) { cedtIncom_BASIC_WH_TAXChange(sender); };
    // One check serves both the number and the name editor, as the rule looks at the pair. It
    // ignores the value passed in and reads both editors. isVisibleTo asks whether the editor is
    // shown within the panel, which holds even while the page itself is not on screen. The
    // captions are passed along so that the message uses the wording of the current layout.
    auto nameCheck = [this](QWidget*, const std::string&, const std::string&, const std::string&, std::string& error,
                            bool& failed) {
        if (std::optional<std::string> refusal = CheckBasicIncomName(
                cedtIncom_BASIC_BAN->isVisibleTo(form_.mpnlBasicIncom), cedtIncom_BASIC_LOSN->Text(),
                cedtIncom_BASIC_BAN->Text(), labIncom_BASIC_LOSN->text().toStdString(),
                labIncom_BASIC_BAN->text().toStdString())) {
            error = *refusal;
            failed = true;
        }
    };
    cedtIncom_BASIC_BAN->OnCheckData = nameCheck;
    cedtIncom_BASIC_LOSN->OnCheckData = nameCheck;
    // The callback delivers the old value before the new one, while CheckBasicIncomKind takes the
    // new kind first; hence the swapped arguments.
    cjdbIncom_BASIC_CODE0->OnCheckData = [this](QWidget*, const std::string&, const std::string& old,
                                                const std::string& value, std::string& error, bool& failed) {
        if (std::optional<std::string> refusal = CheckBasicIncomKind(dm_.mpBasicImcom, value, old)) {
            error = *refusal;
            failed = true;
        }
    };
    connect(btnNeedBasicIncm, &QAbstractButton::clicked, this, [] { ShowMsgInfo("Hint_Incom_NeedBasicIncom"); });
    connect(btnIncom_BASIC_WH_TAX, &QAbstractButton::clicked, this,
            [] { ShowMsgInfo("Hint_Incom_NeedOverSeaBasicIncom"); });
    TJDBMemoryParsingPanel* panel = form_.mpnlBasicIncom;
    panel->BeforeAppend = [this](TJDBKernel*, bool&) { mpnlBasicIncomBeforeWrite(true); };
    panel->BeforeUpdate = [this](TJDBKernel*, bool&) { mpnlBasicIncomBeforeWrite(false); };
    panel->AfterResetData = [this](TJDBKernel*) { mpnlBasicIncomAfterResetData(); };
    // The state is passed as an int so that the page's header does not need the record model's
    // state type.
    panel->OnActionSuccess = [this](TJDBKernel*, TJDBStateType state) {
        mpnlBasicIncomActionSuccess(static_cast<int>(state));
    };
    panel->OnCheckAllData = [this](TJDBKernel*, std::string& error, bool& failed) {
        mpnlBasicIncomCheckAllData(error, failed);
    };
    ConnectGridClick(jdbgBasicIncom, this, [this](bool current) { jdbgBasicIncomClick(current); });
}

std::string TZVRBasicIncomPage::Kind() const { return CodeText(cjdbIncom_BASIC_CODE0); }
std::string TZVRBasicIncomPage::Category() const { return CodeText(cjdbIncom_BASIC_CODE1); }
std::string TZVRBasicIncomPage::Item() const { return CodeText(cjdbIncom_BASIC_CODE2); }

void TZVRBasicIncomPage::FillBasicIncomKinds() {
    FillCodeCombo(cjdbIncom_BASIC_CODE0, dm_.mpCodeBasicIncom0, "KIND", "NAME", {}, {});
    cjdbIncom_BASIC_CODE0->SyncCodeName();
}

// Lists the categories of the current kind and hides combo and caption when there are none. In
// that case a category left from the previous kind is emptied, or it would remain in the record
// unseen. The item combo is then shown or hidden by the list it already holds; callers follow with
// FillBasicIncomItems, which loads the right one.
void TZVRBasicIncomPage::FillBasicIncomCategories() {
    const bool listed = FillCodeCombo(cjdbIncom_BASIC_CODE1, dm_.mpCodeBasicIncom1, "ID", "NAME", {"KIND"}, {Kind()}) > 0;
    cjdbIncom_BASIC_CODE1->setVisible(listed);
    labIncom_BASIC_CODE1->setVisible(listed);
    if (listed)
        cjdbIncom_BASIC_CODE1->SyncCodeName();
    else if (!Category().empty())
        cjdbIncom_BASIC_CODE1->SetCode({});
    const bool items = !cjdbIncom_BASIC_CODE2->CodeIDList().isEmpty();
    cjdbIncom_BASIC_CODE2->setVisible(items);
    labIncom_BASIC_CODE2->setVisible(items);
    if (items)
        cjdbIncom_BASIC_CODE2->SyncCodeName();
}

// Depends on both the kind and the category, so it has to run after FillBasicIncomCategories,
// which may still empty the category.
void TZVRBasicIncomPage::FillBasicIncomItems() {
    const bool listed = FillCodeCombo(cjdbIncom_BASIC_CODE2, dm_.mpCodeBasicIncom2, "subID", "NAME",
                                      {"KIND", "ID"}, {Kind(), Category()}) > 0;
    cjdbIncom_BASIC_CODE2->setVisible(listed);
    labIncom_BASIC_CODE2->setVisible(listed);
    if (listed)
        cjdbIncom_BASIC_CODE2->SyncCodeName();
}

// Gives the MEMO field to the editors of one memo kind and takes it from the rest. Several editors
// share the field, and one left bound while hidden could write its own value over the visible one.
void TZVRBasicIncomPage::BindMemo(int kind) {
    const auto memo = static_cast<TBasicMemoKind>(kind);
    // Binding is changed only when it differs. An editor that already has the right field is reset
    // instead, which brings its display back in line with the record.
    auto bind = [](auto* editor, bool bound) {
        editor->setVisible(bound);
        editor->setEnabled(bound);
        if (editor->JDBDataField() == (bound ? "MEMO" : ""))
            editor->ResetData();
        else
            editor->SetJDBDataField(bound ? "MEMO" : "");
    };
    bind(jdbrdIncom_BASIC_INCM_MEMO1, memo == TBasicMemoKind::Radio);
    bind(jdbrdIncom_BASIC_INCM_MEMO2, memo == TBasicMemoKind::Radio);
    bind(cedtIncom_BASIC_INCM_MEMO, memo == TBasicMemoKind::Text);
    bind(cedtIncom_BASIC_WH_TAX, memo == TBasicMemoKind::Loss);
    bind(cdedIncom_BASIC_INCM_MEMO, memo == TBasicMemoKind::Date);
    btnIncom_BASIC_WH_TAX->setVisible(memo == TBasicMemoKind::Loss);
}

// Lays out the page for the current codes. It first restores the defaults for buttons, notes and
// income input, then applies the layout on top. That order matters: a restriction of the previous
// case would otherwise outlast it. It reads the codes but does not refill the code lists, so those
// must be current.
void TZVRBasicIncomPage::ArrangeBasicIncomEditors() {
    TJDBMemoryParsingPanel* panel = form_.mpnlBasicIncom;
    const std::string kind = Kind();
    const std::string category = Category();
    // Besides the codes, the layout takes the item's ratio: no row in the code table gives an
    // empty optional, which differs from a row with ratio 0.
    const TBasicIncomLayout l =
        BasicIncomLayout(kind, BasicIncomCategory(category), Item(), BasicIncomItemRatio(dm_, kind, category, Item()));
    SetButtonAction(cbtnBasicIncom_Append, cbkAppend, true);
    SetButtonAction(cbtnBasicIncom_Update, cbkUpdate, true);
    SetButtonAction(cbtnBasicIncom_Delete, cbkDelete, true);
    for (QLabel* note : {labBasicIncom, labBasicIncom2, labBasicIncom3, labBasicIncom4, labBasicIncom5})
        note->hide();
    // Undone further down for the case with loss notes, where a minus sign is not accepted.
    SetEditInput(cedtIncom_BASIC_INCM_AMT, TEditInput::DigitsMinus);

    // Set even when the caption is empty; whether this label shows is decided by
    // FillBasicIncomCategories and not here.
    labIncom_BASIC_CODE1->setText(QString::fromStdString(l.category));
    panel->SetFieldDisplayLabel("INCM_CODE1", l.category);
    // The text is a reference into the layout object, which lives until the end of the method. The
    // table must not outlive it.
    struct TEditor {
        QLabel* caption;
        QWidget* editor;
        const char* field;
        const std::string& text;
    };
    // The memo row has no editor of its own here, because several widgets compete for that place
    // and BindMemo picks among them.
    const TEditor editors[] = {
        {labIncom_BASIC_IDN, TntIncom_BASIC_IDN, "IDN", l.person},
        {labIncom_BASIC_BAN, cedtIncom_BASIC_BAN, "BAN", l.number},
        {labIncom_BASIC_LOSN, cedtIncom_BASIC_LOSN, "LOSN", l.name},
        {labIncom_BASIC_RVNU_AMT, cedtIncom_BASIC_RVNU_AMT, "RVNU_AMT", l.revenue},
        {labIncom_BASIC_COST, cedtIncom_BASIC_COST, "COST", l.cost},
        {labIncom_BASIC_INCM_AMT, cedtIncom_BASIC_INCM_AMT, "INCM_AMT", l.income},
        {labIncom_BASIC_INCM_MEMO, nullptr, "MEMO", l.memo},
    };
    for (const TEditor& e : editors) {
        const bool shown = !e.text.empty();
        e.caption->setVisible(shown);
        if (e.editor)
            e.editor->setVisible(shown);
        // A hidden editor keeps its last caption and field label; they are replaced when it is
        // shown again.
        if (shown) {
            e.caption->setText(QString::fromStdString(e.text));
            panel->SetFieldDisplayLabel(e.field, e.text);
        }
    }
    SetReadOnlyLook(cedtIncom_BASIC_COST, l.costReadOnly);
    SetReadOnlyLook(cedtIncom_BASIC_INCM_AMT, l.incomeReadOnly);
    // Comes after the buttons were switched on above, and before the last rule of the method,
    // which may switch off two of them on its own.
    if (l.actionsOff) {
        SetButtonAction(cbtnBasicIncom_Append, cbkAppend, false);
        SetButtonAction(cbtnBasicIncom_Update, cbkUpdate, false);
        SetButtonAction(cbtnBasicIncom_Delete, cbkDelete, false);
    }
    if (!l.note.empty()) {
        labBasicIncom->setText(QString::fromStdString(l.note));
        labBasicIncom->show();
    }
    if (l.lossNotes) {
        for (QLabel* note : {labBasicIncom2, labBasicIncom5, labBasicIncom3})
            note->show();
        SetEditInput(cedtIncom_BASIC_INCM_AMT, TEditInput::Digits);
    }
    labBasicIncom4->setVisible(l.overseasNote);
    // The memo editors are bound first; the read-only look concerns the loss amount alone, which
    // is one of them.
    BindMemo(static_cast<int>(l.memoKind));
    SetReadOnlyLook(cedtIncom_BASIC_WH_TAX, l.memoReadOnly);
    // Records made from an income item, and bonus shares (which only a
    // download brings), are kept where they came from.
    if (Trimmed(jdbeBasicSeq->Text()) != "0" || Trimmed(kind) == "4") {
        SetButtonAction(cbtnBasicIncom_Update, cbkUpdate, false);
        SetButtonAction(cbtnBasicIncom_Delete, cbkDelete, false);
    }
}

// Income follows revenue and cost, because the change handler of those two writes a derived
// income. The loss amount is optional, as some callers clear it with the memo editors.
void TZVRBasicIncomPage::ZeroAmounts(bool withLoss) {
    for (TJDBEdit* edit : {cedtIncom_BASIC_RVNU_AMT, cedtIncom_BASIC_COST, cedtIncom_BASIC_INCM_AMT})
        edit->SetText("0");
    if (withLoss)
        cedtIncom_BASIC_WH_TAX->SetText("0");
}

// Empties the editors of each memo kind, bound or not. For the loss amount the change handler
// turns an empty text into 0.
void TZVRBasicIncomPage::ClearMemoEditors() {
    jdbrdIncom_BASIC_INCM_MEMO1->SetChecked(false);
    jdbrdIncom_BASIC_INCM_MEMO2->SetChecked(false);
    cedtIncom_BASIC_INCM_MEMO->SetText({});
    cedtIncom_BASIC_WH_TAX->SetText({});
    cdedIncom_BASIC_INCM_MEMO->SetDateText({});
}

// A new kind starts the record over: lists, layout, person, name, amounts and memo. Kind 4 cannot
// be entered by hand; the user gets a message and the code is emptied again.
void TZVRBasicIncomPage::cjdbIncom_BASIC_CODE0Change() {
    if (Kind() == "4") {
        ShowMsgInfo("Hint_BasicIncom_AddBonus");
        cjdbIncom_BASIC_CODE0->SetCode({});
        return;
    }
    // Without the focus the change came from code, such as a record being loaded, and resetting
    // the amounts would destroy what was just read. An emptied kind is let through, since there is
    // nothing left to keep.
    if (!HoldsFocus(cjdbIncom_BASIC_CODE0) && !Kind().empty())
        return;
    // The dependent codes go first, because the item list is looked up by category and would
    // otherwise be searched with the one of the former kind.
    cjdbIncom_BASIC_CODE1->SetCode({});
    cjdbIncom_BASIC_CODE2->SetCode({});
    FillBasicIncomCategories();
    FillBasicIncomItems();
    ArrangeBasicIncomEditors();
    cjdbIncom_BASIC_IDN->SetCode({});
    TntIncom_BASIC_IDN->setCurrentIndex(-1);
    cedtIncom_BASIC_LOSN->SetText({});
    ZeroAmounts(true);
    cdedIncom_BASIC_INCM_MEMO->SetDateText({});
    cedtIncom_BASIC_INCM_MEMO->SetText({});
    jdbrdIncom_BASIC_INCM_MEMO1->SetChecked(false);
    jdbrdIncom_BASIC_INCM_MEMO2->SetChecked(false);
}

// Reacts to the user alone; for a loaded record mpnlBasicIncomAfterResetData fills the list and
// the layout without touching the values.
void TZVRBasicIncomPage::cjdbIncom_BASIC_CODE1Change() {
    if (!HoldsFocus(cjdbIncom_BASIC_CODE1))
        return;
    FillBasicIncomItems();
    ArrangeBasicIncomEditors();
    // Must follow the layout step, which decides whether the number is shown for the new category.
    // A hidden number is emptied so that it is not stored.
    if (!cedtIncom_BASIC_BAN->isVisibleTo(form_.mpnlBasicIncom))
        cedtIncom_BASIC_BAN->SetText({});
    cjdbIncom_BASIC_CODE2->SetCode({});
    ZeroAmounts(true);
    ClearMemoEditors();
}

// The item can change the ratio and with it the layout, so amounts entered for the former item are
// dropped. The loss amount is left out of the zeroing because ClearMemoEditors handles it right
// after.
void TZVRBasicIncomPage::cjdbIncom_BASIC_CODE2Change() {
    ArrangeBasicIncomEditors();
    if (!cedtIncom_BASIC_BAN->isVisibleTo(form_.mpnlBasicIncom))
        cedtIncom_BASIC_BAN->SetText({});
    ZeroAmounts(false);
    ClearMemoEditors();
}

// Carries the row picked in the visible list over to the hidden combo, which is the one bound to
// IDN.
void TZVRBasicIncomPage::TntIncom_BASIC_IDNChange() {
    PickPersonCode(TntIncom_BASIC_IDN, cjdbIncom_BASIC_IDN);
}

// Serves revenue and cost. It gathers the four amounts, lets the rules derive the others from the
// one that changed, and writes them back. The flag stops the handler from entering itself when
// that writing changes revenue or cost again.
void TZVRBasicIncomPage::cedtIncom_BASIC_RVNU_AMTChange(TJDBEdit* sender) {
    if (deriving_)
        return;
    const std::string kind = Kind();
    const std::string category = Category();
    // Filled by position, so the order must follow the fields of TBasicIncomAmounts: revenue,
    // cost, income, loss, and whether the loss is shown.
    TBasicIncomAmounts a{cedtIncom_BASIC_RVNU_AMT->Text(), cedtIncom_BASIC_COST->Text(),
                         cedtIncom_BASIC_INCM_AMT->Text(), cedtIncom_BASIC_WH_TAX->Text(),
                         cedtIncom_BASIC_WH_TAX->isVisibleTo(form_.mpnlBasicIncom)};
    BasicIncomAmountsChanged(a, sender == cedtIncom_BASIC_COST ? TBasicAmountSender::Cost : TBasicAmountSender::Revenue,
                             kind, BasicIncomCategory(category), BasicIncomCategoryRatio(dm_, kind, category),
                             BasicIncomItemRatio(dm_, kind, category, Item()));
    deriving_ = true;
    cedtIncom_BASIC_RVNU_AMT->SetText(a.revenue);
    cedtIncom_BASIC_COST->SetText(a.cost);
    cedtIncom_BASIC_INCM_AMT->SetText(a.income);
    cedtIncom_BASIC_WH_TAX->SetText(a.loss);
    deriving_ = false;
}

// Serves the income and the loss amount. Writing 0 may call the handler again, but the text is
// then no longer empty and the second call does nothing.
void TZVRBasicIncomPage::cedtIncom_BASIC_WH_TAXChange(TJDBEdit* sender) {
    if (sender->Text().empty())
        sender->SetText("0");
}

// Brings hidden editors to a neutral value before the record is written, so that leftovers of
// another layout are not stored: texts become empty, amounts 0. A new record also drops the
// sequence number of the one shown before, which would otherwise mark it as made from an income
// item.
void TZVRBasicIncomPage::mpnlBasicIncomBeforeWrite(bool appending) {
    TJDBMemoryParsingPanel* panel = form_.mpnlBasicIncom;
    if (appending)
        jdbeBasicSeq->SetText({});
    for (TJDBEdit* edit : {cedtIncom_BASIC_LOSN, cedtIncom_BASIC_BAN})
        if (!edit->isVisibleTo(panel))
            edit->SetText({});
    for (TJDBEdit* edit : {cedtIncom_BASIC_RVNU_AMT, cedtIncom_BASIC_COST, cedtIncom_BASIC_INCM_AMT})
        if (!edit->isVisibleTo(panel))
            edit->SetText("0");
    // The loss amount counts as a memo editor: clearing it would lose the loss.
    bool memoShown = false;
    // One radio button stands for both, as BindMemo shows and hides them together.
    for (QWidget* memo : std::initializer_list<QWidget*>{cdedIncom_BASIC_INCM_MEMO, cedtIncom_BASIC_INCM_MEMO,
                                                         jdbrdIncom_BASIC_INCM_MEMO1, cedtIncom_BASIC_WH_TAX})
        memoShown = memoShown || memo->isVisibleTo(panel);
    if (!memoShown)
        ClearMemoEditors();
}

// Runs after the panel has loaded a record. Categories come before items and both before the
// layout, each step reading what the previous one settled. The visible person list is then moved
// to the row of the hidden one.
void TZVRBasicIncomPage::mpnlBasicIncomAfterResetData() {
    FillBasicIncomCategories();
    FillBasicIncomItems();
    ArrangeBasicIncomEditors();
    TntIncom_BASIC_IDN->setCurrentIndex(cjdbIncom_BASIC_IDN->NamePart()->currentIndex());
}

void TZVRBasicIncomPage::mpnlBasicIncomActionSuccess(int stateType) {
    const auto state = static_cast<TJDBStateType>(stateType);
    // The memo is corrected before Recalculate, so that the totals are built on the corrected
    // record. After a deletion there is no record to correct.
    if (state == csttAppend || state == csttUpdate)
        CorrectBasicIncomMemo(dm_.mpBasicImcom);
    if (state == csttAppend || state == csttUpdate || state == csttDelete) {
        // Recalculate comes before the resets, which make the panels show the new figures.
        form_.Recalculate();
        form_.mpnlBasicIncom->ResetData();
        form_.mpnlBasicIncomTot->ResetData();
        form_.mpnlHint->ResetData();
        UI().ProcessPendingEvents();
    }
    TntIncom_BASIC_IDN->setCurrentIndex(cjdbIncom_BASIC_IDN->NamePart()->currentIndex());
}

// Copies the editors into a plain record so that the rules need no widgets. The captions go along
// because messages name the fields as the current layout does. Without a refusal both output
// arguments stay as they were.
void TZVRBasicIncomPage::mpnlBasicIncomCheckAllData(std::string& errorMsg, bool& hasError) {
    TJDBMemoryParsingPanel* panel = form_.mpnlBasicIncom;
    TBasicIncomRecord r;
    r.personShown = TntIncom_BASIC_IDN->isVisibleTo(panel);
    r.person = TntIncom_BASIC_IDN->currentText().toStdString();
    r.personCaption = labIncom_BASIC_IDN->text().toStdString();
    r.kind = Kind();
    r.category = BasicIncomCategory(Category());
    r.income = cedtIncom_BASIC_INCM_AMT->Text();
    r.incomeCaption = labIncom_BASIC_INCM_AMT->text().toStdString();
    // Either method counts; which of the two was chosen does not matter to the check.
    r.radioChosen = jdbrdIncom_BASIC_INCM_MEMO1->Checked() || jdbrdIncom_BASIC_INCM_MEMO2->Checked();
    r.dateText = cdedIncom_BASIC_INCM_MEMO->GetDateText();
    r.revenue = cedtIncom_BASIC_RVNU_AMT->Text();
    r.cost = cedtIncom_BASIC_COST->Text();
    r.appending = panel->State() == csttAppend;
    if (std::optional<std::string> refusal = CheckBasicIncomRecord(dm_, r)) {
        errorMsg = *refusal;
        hasError = true;
    }
}

// With a current row it repeats the steps of entering the page, person lists before the panel
// reset, so that the clicked record finds its person. Without one, just the visible person list is
// brought in line.
void TZVRBasicIncomPage::jdbgBasicIncomClick(bool currentRow) {
    if (currentRow) {
        jdbgBasicIncom->viewport()->update();
        ArrangeBasicIncomEditors();
        UI().ProcessPendingEvents();
        ResetAllDepntCode(form_, cjdbIncom_BASIC_IDN);
        ResetAllDepntSpeCode(form_, TntIncom_BASIC_IDN);
        form_.mpnlBasicIncom->ResetData();
    }
    TntIncom_BASIC_IDN->setCurrentIndex(cjdbIncom_BASIC_IDN->NamePart()->currentIndex());
}

// The codes are emptied before the texts. An emptied kind passes the focus test of
// cjdbIncom_BASIC_CODE0Change, which also empties the item and sets the amounts to 0; clearing the
// texts first would leave those zeros behind.
void TZVRBasicIncomPage::ClearBasicIncomEditors() {
    TntIncom_BASIC_IDN->setCurrentIndex(-1);
    for (TJDBCodeComboBox* code : {cjdbIncom_BASIC_CODE0, cjdbIncom_BASIC_CODE1, cjdbIncom_BASIC_IDN})
        code->SetCode({});
    for (TJDBEdit* edit : {cedtIncom_BASIC_BAN, jdbeBasicSeq, cedtIncom_BASIC_LOSN, cedtIncom_BASIC_RVNU_AMT,
                           cedtIncom_BASIC_COST, cedtIncom_BASIC_INCM_AMT, cedtIncom_BASIC_INCM_MEMO,
                           cedtIncom_BASIC_WH_TAX})
        edit->SetText({});
}

// The page belongs to the form through its QObject parent, so the raw pointer is not leaked. The
// steps object goes to the form as a unique_ptr and refers to the page without owning it.
void InstallBasicIncomPage(TfrmZVRMain& form) {
    auto* page = new TZVRBasicIncomPage(form, form.DataModule());
    form.SetPage(pgPage13, std::make_unique<TBasicIncomSteps>(*page, form));
}

// Searches the form's direct children by object name and gives null as long as
// InstallBasicIncomPage has not run.
TZVRBasicIncomPage* BasicIncomPageOf(TfrmZVRMain& form) {
    return form.findChild<TZVRBasicIncomPage*>("BasicIncomPage", Qt::FindDirectChildrenOnly);
}
