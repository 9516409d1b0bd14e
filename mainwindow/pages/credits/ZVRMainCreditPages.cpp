/*
 * Lays out three credit pages on the form's panels and ties their widgets to rules that hold the
 * arithmetic and the checks. A change in an editor takes the same path on each page: a handler
 * copies the editor texts into a plain struct, calls a rule, and writes the derived amounts back.
 * Field and record checks take that path too, but end in an error text and a failed flag for the
 * panel. InstallCreditPages creates the page object as a child of the form and registers one step
 * object per page, which the form calls on entering, focusing and completing it. Widgets must be
 * built before events are bound, since binding dereferences them.
 */
#include "mainwindow/pages/credits/ZVRMainCreditPages.h"

#include "mainwindow/pages/credits/ZVRYanToNT.h"

#include "helpers/CusDialog.h"
#include "helpers/TaxYear.h"
#include "helpers/UserInterface.h"
#include "helpers/ZVRLib.h"
#include "mainwindow/pages/credits/ZVRCreditRules.h"
#include "mainwindow/PageControl.h"
#include "mainwindow/ZVRMain.h"
#include "mainwindow/ZVRPageControls.h"
#include "mainwindow/ZVRMainPersons.h"
#include "mainwindow/ZVRMainSplitDate.h"
#include "mainwindow/pages/credits/ZVRYanToNT.h"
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
#include "returndata/CalcSecurities.h"
#include "returndata/ZVRDataModule.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// Rows are 28 apart and edits 24 high, which leaves a gap of 4. Row 2 starts at 8 + 2 * 28 = 64
// and ends at 88; row 3 starts at 92.
constexpr int kRow = 28;
constexpr int kCaptionWidth = 170;
constexpr int kEditHeight = 24;

// The result is a string of its own, so it stays valid after the text passed in is gone.
std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }

// The page's data panels side by side: the frame stacks them.
void PutSideBySide(QWidget* page, QWidget* left, QWidget* right) {
    // The panels can be moved only out of a vertical box layout; with another layout, or none, the
    // page stays as the frame arranged it.
    auto* column = qobject_cast<QVBoxLayout*>(page->layout());
    if (!column)
        return;
    // Both panels leave the column before they join the row, as a widget belongs to one layout at
    // a time. Removing a widget from a layout neither deletes it nor changes its parent.
    column->removeWidget(left);
    column->removeWidget(right);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // The stretch factors split the width 3 to 2: with 1002 pixels, 2 go to the spacing and about
    // 600 and 400 to the panels, as far as their minimum sizes allow.
    row->addWidget(left, 3);
    row->addWidget(right, 2);
    column->addLayout(row, 1);
}

// The entry steps of each page.
class TInvestSteps : public IZVRMainPage {
public:
    // Holds plain references: the page object and the form own the widgets, and this object only
    // calls into them.
    TInvestSteps(TZVRCreditPages& pages, TfrmZVRMain& form) : pages_(pages), form_(form) {}
    void Enter() override {
        pages_.cgrdInvest->RefreshRows();
        UI().ProcessPendingEvents();
        // Both person boxes are refilled as a pair. cgrdInvestClick carries an index from the
        // coded box over to the visible one, so the two must list the same persons in the same
        // order.
        ResetAllDepntCode(form_, pages_.cjdbInvest_IDN);
        ResetAllDepntSpeCode(form_, pages_.TntInvest_IDN);
    }
    // In accessible mode the focus starts on the heading, which BuildInvestPage makes focusable;
    // otherwise it goes straight to the person box. The cast gives both branches of the
    // conditional the common type QWidget*.
    void Focus(bool accessible) override {
        FocusIfPossible(accessible ? static_cast<QWidget*>(pages_.Label67) : pages_.TntInvest_IDN);
    }
    void Complete() override { pages_.ClearInvestEditors(); }

private:
    TZVRCreditPages& pages_;
    TfrmZVRMain& form_;
};

// The state of the action buttons depends on the sale date and the sequence number, so it is
// worked out again both when the lists are filled and when the page is entered.
class TRehouseSteps : public IZVRMainPage {
public:
    explicit TRehouseSteps(TZVRCreditPages& pages) : pages_(pages) {}
    void FillLists() override { pages_.UpdateRehouseButtons(); }
    void Enter() override {
        pages_.cgrdRehouse->RefreshRows();
        pages_.UpdateRehouseButtons();
        UI().ProcessPendingEvents();
    }
    void Focus(bool) override {
        // The sale date is typed into its year, month and day edits.
        FocusIfPossible(pages_.cedtRehouse_SALE_Y);
    }
    void Complete() override { pages_.ClearRehouseFields(); }

private:
    TZVRCreditPages& pages_;
};

// Overrides the focus step alone; the other steps are those of the base class. Outside accessible
// mode the focus goes to the button that opens the input of amount E.
class TMainlandSteps : public IZVRMainPage {
public:
    explicit TMainlandSteps(TZVRCreditPages& pages) : pages_(pages) {}
    void Focus(bool accessible) override {
        FocusIfPossible(accessible ? static_cast<QWidget*>(pages_.Label66) : pages_.btnYanToNTE);
    }

private:
    TZVRCreditPages& pages_;
};

} // namespace

// Passing the form as the QObject parent makes the form the owner: this object is deleted with it.
// The pages are built first and bound afterwards, so that the handlers find every widget in place
// and texts set during building do not run them.
TZVRCreditPages::TZVRCreditPages(TfrmZVRMain& form, TdmZVRMain& dm) : QObject(&form), form_(form), dm_(dm) {
    // CreditPagesOf finds the object by this name; the two strings must stay equal.
    setObjectName("CreditPages");
    BuildInvestPage(form.mpnlInvest);
    BuildRehousePage(form.mpnlRehouse, form.mpnlRehouseSum);
    BuildMainlandPage(form.mpnlMainland);
    BindInvestEvents();
    BindRehouseEvents();
    BindMainlandEvents();
}

// ---- investment ----

void TZVRCreditPages::BuildInvestPage(TJDBMemoryParsingPanel* p) {
    // Counts up in the order of the calls below, so moving a call also moves its widget in the tab
    // order.
    int tab = 0;
    const int x2 = 520;
    auto row = [](int n) { return 8 + n * kRow; };
    Label67 = PlaceCaption(p, "Label67", {8, row(0), kCaptionWidth, kEditHeight}, "原始認股或應募人姓名");
    // A QLabel takes no focus by default; without this the accessible branch of
    // TInvestSteps::Focus would have nowhere to land.
    Label67->setFocusPolicy(Qt::StrongFocus);
    TntInvest_IDN = Place<QComboBox>(p, "TntInvest_IDN", {180, row(0), 220, kEditHeight}, {.tab = tab++});
    // The hidden box is the one bound to the IDN field. The user picks a name in TntInvest_IDN,
    // and TntInvest_IDNChange passes the choice on to this box, from which the record key is read.
    cjdbInvest_IDN = Place<TJDBCodeComboBox>(p, "cjdbInvest_IDN", {410, row(0), 100, kEditHeight});
    cjdbInvest_IDN->SetJDBDataField("IDN");
    cjdbInvest_IDN->hide();

    PlaceCaption(p, "labInvest_GET_DATE", {8, row(1), kCaptionWidth, kEditHeight}, "抵減起始年度");
    cdedInvest_GET_DATE = Place<TJDBDateEdit>(p, "cdedInvest_GET_DATE", {180, row(1), 70, kEditHeight}, {.tab = tab++});
    cdedInvest_GET_DATE->SetUseDateItem({udiYear});
    cdedInvest_GET_DATE->SetJDBDataField("GET_DATE");
    cdedInvest_GET_DATE->CheckEmpty = true;
    // A year alone is no calendar date: the year rule checks it.
    cdedInvest_GET_DATE->CheckValidData = false;
    PlaceCaption(p, "labInvest_DOCU_NO", {x2, row(1), kCaptionWidth, kEditHeight}, "核准文號");
    cedtInvest_DOCU_NO = PlaceEdit(p, "cedtInvest_DOCU_NO", {x2 + 172, row(1), 220, kEditHeight}, "DOCU_NO", 20,
                                   TEditInput::Any, tab++);
    // The edit is created with the open input kind and then narrowed to digits, spaces and
    // symbols, without Big5 characters.
    cedtInvest_DOCU_NO->SetValidTextType({ceftNumber, ceftSpace, ceftSymbol});
    cedtInvest_DOCU_NO->SetUseBig5Type(cubNo);

    PlaceCaption(p, "labInvest_CO", {8, row(2), kCaptionWidth, kEditHeight}, "發行公司名稱");
    cedtInvest_CO = PlaceEdit(p, "cedtInvest_CO", {180, row(2), 220, kEditHeight}, "CO", 20, TEditInput::Big5Only,
                              tab++);
    PlaceCaption(p, "labInvest_BAN", {x2, row(2), kCaptionWidth, kEditHeight}, "發行公司統一編號");
    cedtInvest_BAN = PlaceEdit(p, "cedtInvest_BAN", {x2 + 172, row(2), 100, kEditHeight}, "BAN", 8,
                               TEditInput::Digits, tab++);
    cedtInvest_BAN->CheckEmpty = true;

    // Builds one right-aligned amount with its caption. Adding 4 to the name skips "cedt", so
    // "cedtInvest_T_CTX" gives the caption name "labInvest_T_CTX"; a name with a prefix of another
    // length would be cut in the wrong place.
    auto amount = [&](const char* name, const char* field, const char* caption, int x, int r) {
        PlaceCaption(p, (std::string("lab") + (name + 4)).c_str(), {x, row(r), kCaptionWidth, kEditHeight}, caption);
        TJDBEdit* edit = PlaceEdit(p, name, {x + 172, row(r), 120, kEditHeight}, field, 10, TEditInput::Digits, tab++);
        edit->SetAlignment(Qt::AlignRight);
        return edit;
    };
    cedtInvest_T_CTX = amount("cedtInvest_T_CTX", "T_CTX", "可抵減稅額", 8, 3);
    cedtInvest_PREV_CTX = amount("cedtInvest_PREV_CTX", "PREV_CTX", "往年已抵減稅額", x2, 3);
    cedtInvest_UN_CTX = amount("cedtInvest_UN_CTX", "UN_CTX", "尚未抵減稅額", 8, 4);
    cedtInvest_ZSY_CTX = amount("cedtInvest_ZSY_CTX", "ZSY_CTX", "本年抵減稅額", x2, 4);
    // These two amounts are derived: the rules compute them from the year, T_CTX and PREV_CTX, and
    // ShowInvestAmounts writes them. They are shown but not typed.
    SetReadOnlyLook(cedtInvest_UN_CTX, true);
    SetReadOnlyLook(cedtInvest_ZSY_CTX, true);
    cedtInvest_T_CTX->CheckEmpty = true;
    // Stays bound to its field although it is hidden, disabled and out of the tab order. A change
    // of its text still runs the handler of T_CTX.
    cedtInvest_PAY_DIVD = PlaceEdit(p, "cedtInvest_PAY_DIVD", {x2 + 300, row(3), 80, kEditHeight}, "PAY_DIVD", 10,
                                    TEditInput::Digits, -1);
    cedtInvest_PAY_DIVD->hide();
    cedtInvest_PAY_DIVD->setEnabled(false);

    PlaceCaption(p, "labInvest_NEW_INVEST", {8, row(5), kCaptionWidth, kEditHeight}, "是否為新興重要策略性產業");
    rbNInvestY = Place<TJDBRadioButton>(p, "rbNInvestY", {180, row(5), 60, kEditHeight}, {.caption = "是", .tab = tab++});
    // The two radio buttons share the field NEW_INVEST and differ by the value they stand for: "K"
    // for yes and "N" for no, with no as the default.
    rbNInvestY->SetStateCheckedValue("K");
    rbNInvestY->SetJDBDataField("NEW_INVEST");
    rbNInvestN = Place<TJDBRadioButton>(p, "rbNInvestN", {250, row(5), 60, kEditHeight}, {.caption = "否", .tab = tab++});
    rbNInvestN->SetStateCheckedValue("N");
    rbNInvestN->SetDefaultChecked(true);
    rbNInvestN->SetJDBDataField("NEW_INVEST");

    cbtnInvest_Append = ActionButton(p, "cbtnInvest_Append", cbkAppend, 180, row(6) + 4, tab++);
    cbtnInvest_Update = ActionButton(p, "cbtnInvest_Update", cbkUpdate, 290, row(6) + 4, tab++);
    cbtnInvest_Delete = ActionButton(p, "cbtnInvest_Delete", cbkDelete, 400, row(6) + 4, tab++);

    cgrdInvest = Place<TJDBGrid>(p, "cgrdInvest", {8, row(8), 1000, 300}, {.tab = tab++});
    std::vector<TJDBGridViewField> columns = {
        Column(cgrdInvest, "DOCU_NO_TP", "抵減序號"), Column(cgrdInvest, "IDN", nullptr),
        Column(cgrdInvest, "CO", nullptr),           Column(cgrdInvest, "BAN", nullptr),
        Column(cgrdInvest, "DOCU_NO", nullptr),      Column(cgrdInvest, "GET_DATE", nullptr),
        Column(cgrdInvest, "T_CTX", nullptr, true),  Column(cgrdInvest, "PREV_CTX", nullptr, true),
        Column(cgrdInvest, "UN_CTX", nullptr, true), Column(cgrdInvest, "ZSY_CTX", nullptr, true),
        Column(cgrdInvest, "NEW_INVEST", nullptr)};
    // The index counts from 0, so the first record shows "1". The number is made from the row
    // position and replaces the column's own text. Columns 0 and 1 are addressed by position here:
    // a column put in front of them needs these two lines changed as well.
    columns[0].OnRecordText = [](TJDBGrid*, int recNo, std::string& text) { text = std::to_string(recNo + 1); };
    columns[1].OnResetData = PersonNameColumn(dm_);
    cgrdInvest->SetViewFields(std::move(columns));
}

// The field checks below share one pattern: the rule returns a refusal or nothing, and the error
// text and the flag are set only for a refusal. The panel therefore gets both back untouched when
// the value passes.
void TZVRCreditPages::BindInvestEvents() {
    // Qt also emits this signal when code changes the index, so a grid click or the clearing of
    // the page reaches the handler just as a choice by the user does.
    connect(TntInvest_IDN, &QComboBox::currentIndexChanged, this, [this] { TntInvest_IDNChange(); });
    cdedInvest_GET_DATE->OnChange = [this](TCustomDateEdit*) { cdedInvest_GET_DATEChange(); };
    cdedInvest_GET_DATE->OnCheckData = [this](QWidget*, const std::string&, const std::string&,
                                              const std::string& value, std::string& error, bool& failed) {
        std::string notice;
        // The check works on the value handed in, not on the editor text. A refusal fails the
        // field; a notice alone is shown and the year is accepted.
        if (std::optional<std::string> refusal = CheckInvestYear(InvestYear(value), notice)) {
            error = *refusal;
            failed = true;
        } else if (!notice.empty()) {
            ShowMsgInfo(notice);
        }
    };
    cedtInvest_T_CTX->OnChange = [this](TJDBEdit*) { cedtInvest_T_CTXChange(); };
    // PAY_DIVD has no place in TInvestAmounts, so its change merely makes the rule for T_CTX run
    // again on the other editors.
    cedtInvest_PAY_DIVD->OnChange = [this](TJDBEdit*) { cedtInvest_T_CTXChange(); };
    cedtInvest_PREV_CTX->OnChange = [this](TJDBEdit*) { cedtInvest_PREV_CTXChange(); };
    // Reads the three editors at the time of the call. The check handlers keep a copy of this
    // lambda, not of the key, so each check sees the texts as they are then.
    auto key = [this] {
        return TInvestKey{cjdbInvest_IDN->GetCode(), cedtInvest_BAN->Text(), cedtInvest_DOCU_NO->Text()};
    };
    cedtInvest_BAN->OnCheckData = [this, key](QWidget*, const std::string&, const std::string& old,
                                              const std::string&, std::string& error, bool& failed) {
        // The old number goes along because a record being edited already owns its key: the rule
        // must be able to tell a changed number from an unchanged one before it calls the key a
        // duplicate.
        if (std::optional<std::string> refusal = CheckInvestBAN(dm_.mpInvest, key(), old)) {
            error = *refusal;
            failed = true;
        }
    };
    cedtInvest_DOCU_NO->OnCheckData = [this, key](QWidget*, const std::string&, const std::string& old,
                                                  const std::string&, std::string& error, bool& failed) {
        if (std::optional<std::string> refusal = CheckInvestDocuNo(dm_.mpInvest, key(), old)) {
            ShowMsgInfo(*refusal);
            error = *refusal;
            failed = true;
        }
    };
    cedtInvest_DOCU_NO->OnResetData = [this](QWidget*, const std::string&, std::string& value) {
        // When the current record's DOCU_NO_TP is "D", the approval number is shown empty. The
        // count is tested first so that no field is read while there is no current record.
        if (dm_.mpInvest.GetRecordCount() > 0 && Trimmed(dm_.mpInvest.GetFieldAsString("DOCU_NO_TP")) == "D")
            value.clear();
    };
    cedtInvest_PREV_CTX->OnCheckData = [this](QWidget*, const std::string&, const std::string&,
                                              const std::string&, std::string& error, bool& failed) {
        // The limit depends on two amounts, so the full set is read from the editors instead of
        // using the single value handed in.
        if (std::optional<std::string> refusal = CheckInvestPrev(ReadInvestAmounts())) {
            error = *refusal;
            failed = true;
        }
    };
    cedtInvest_ZSY_CTX->OnCheckData = [this](QWidget*, const std::string&, const std::string&,
                                             const std::string&, std::string& error, bool& failed) {
        if (std::optional<std::string> refusal = CheckInvestThisYear(ReadInvestAmounts())) {
            error = *refusal;
            failed = true;
        }
    };
    rbNInvestY->OnClick = [this](TJDBRadioButton*) { rbNInvestYClick(); };
    TJDBMemoryParsingPanel* panel = form_.mpnlInvest;
    panel->AfterAppend = [this](TJDBKernel*) { mpnlInvestAfterAppend(); };
    panel->OnCheckAllData = [this](TJDBKernel*, std::string& error, bool& failed) {
        mpnlInvestCheckAllData(error, failed);
    };
    // The flag tells the handler whether the click landed on the current row, which decides if the
    // editors are loaded again.
    ConnectGridClick(cgrdInvest, this, [this](bool current) { cgrdInvestClick(current); });
}

// Takes a snapshot for the rules. The lock on the earlier credit has no variable of its own: the
// read-only state of its editor is where it is kept, so ShowInvestAmounts must set that state for
// the next reading to be right.
TInvestAmounts TZVRCreditPages::ReadInvestAmounts() const {
    TInvestAmounts a;
    a.T_CTX = cedtInvest_T_CTX->Text();
    a.PREV_CTX = cedtInvest_PREV_CTX->Text();
    a.UN_CTX = cedtInvest_UN_CTX->Text();
    a.ZSY_CTX = cedtInvest_ZSY_CTX->Text();
    a.prevLocked = cedtInvest_PREV_CTX->isReadOnly();
    return a;
}

// Writes a rule's result back under a guard. Setting PREV_CTX can raise its change event while
// UN_CTX and ZSY_CTX still hold the old amounts; without the flag the handler would start a second
// calculation from that mixture. T_CTX is left out because the rules take it as input. With T_CTX
// 1000 and PREV_CTX 300 typed, the rule yields UN_CTX 700, which is written here without a further
// round.
void TZVRCreditPages::ShowInvestAmounts(const TInvestAmounts& a) {
    updatingInvest_ = true;
    cedtInvest_PREV_CTX->SetText(a.PREV_CTX);
    cedtInvest_UN_CTX->SetText(a.UN_CTX);
    cedtInvest_ZSY_CTX->SetText(a.ZSY_CTX);
    SetReadOnlyLook(cedtInvest_PREV_CTX, a.prevLocked);
    updatingInvest_ = false;
}

// Goes through the date editor's text, of which the first three characters count: "105" gives 105,
// and a text that does not start with a number gives 0.
int TZVRCreditPages::InvestYearShown() const { return InvestYear(cdedInvest_GET_DATE->GetDateText()); }

// Keeps the hidden coded box in step with the visible one; the record key and the bound field
// depend on it.
void TZVRCreditPages::TntInvest_IDNChange() {
    PickPersonCode(TntInvest_IDN, cjdbInvest_IDN);
}

// A new year can change this year's credit, the earlier credit and its lock, so the whole set is
// read, recalculated and shown again. The guard skips events raised by ShowInvestAmounts itself.
void TZVRCreditPages::cdedInvest_GET_DATEChange() {
    if (updatingInvest_)
        return;
    TInvestAmounts a = ReadInvestAmounts();
    InvestYearChanged(a, InvestYearShown());
    ShowInvestAmounts(a);
}

// Serves T_CTX and PAY_DIVD alike. The rule can lower the earlier credit to the new creditable
// amount: with 500 in PREV_CTX, a T_CTX of 400 brings it down to 400.
void TZVRCreditPages::cedtInvest_T_CTXChange() {
    if (updatingInvest_)
        return;
    TInvestAmounts a = ReadInvestAmounts();
    InvestCreditableChanged(a, InvestYearShown());
    ShowInvestAmounts(a);
}

// Recomputes what is left after the earlier credit: 1000 creditable and 300 used leave 700, while
// 1200 used leaves 0 and not a negative amount.
void TZVRCreditPages::cedtInvest_PREV_CTXChange() {
    if (updatingInvest_)
        return;
    TInvestAmounts a = ReadInvestAmounts();
    InvestPrevChanged(a, InvestYearShown());
    ShowInvestAmounts(a);
}

// Choosing yes has to be confirmed; declining takes the mark back. The no button is not set here,
// and the record check receives the state of both buttons.
void TZVRCreditPages::rbNInvestYClick() {
    if (!ShowMsgConfirm("Hint_Invest_Checked"))
        rbNInvestY->SetChecked(false);
}

void TZVRCreditPages::mpnlInvestAfterAppend() { ShowMsgInfo("Hint_Invest_NeedDoc"); }

void TZVRCreditPages::mpnlInvestCheckAllData(std::string& errorMsg, bool& hasError) {
    TInvestRecord record;
    // Whether a person was chosen is read from the visible box, while the code in the key comes
    // from the hidden one that follows it.
    record.personChosen = !TntInvest_IDN->currentText().isEmpty();
    record.key = {cjdbInvest_IDN->GetCode(), cedtInvest_BAN->Text(), cedtInvest_DOCU_NO->Text()};
    record.year = InvestYearShown();
    record.strategicYes = rbNInvestY->Checked();
    record.strategicNo = rbNInvestN->Checked();
    // Tells the rule whether a new record is being added or an existing one changed, since an
    // existing record is itself found under its key.
    record.appending = form_.mpnlInvest->State() == csttAppend;
    const TInvestRecordResult result = CheckInvestRecord(dm_.mpInvest, record);
    // Done apart from the error: the result carries the two separately, so the yes mark can be
    // taken back whether or not a refusal comes with it.
    if (result.clearStrategicYes)
        rbNInvestY->SetChecked(false);
    if (result.error) {
        errorMsg = *result.error;
        hasError = true;
    }
}

// A click on the current row loads the record into the bound editors and repaints the grid. The
// visible person box is not bound to a field, so a reset does not reach it; it takes its index
// from the hidden box, and this must come after the reset to pick up the new person.
void TZVRCreditPages::cgrdInvestClick(bool currentRow) {
    if (currentRow) {
        form_.mpnlInvest->ResetData();
        cgrdInvest->viewport()->update();
    }
    TntInvest_IDN->setCurrentIndex(cjdbInvest_IDN->NamePart()->currentIndex());
}

// Empties the typed fields. UN_CTX and ZSY_CTX are missing from the list because the change
// handlers derive them. PREV_CTX stands after T_CTX since clearing T_CTX runs a rule that may
// write to PREV_CTX; in this order it ends up empty.
void TZVRCreditPages::ClearInvestEditors() {
    cjdbInvest_IDN->SetCode({});
    TntInvest_IDN->setCurrentIndex(-1);
    cdedInvest_GET_DATE->SetDateText({});
    for (TJDBEdit* edit : {cedtInvest_DOCU_NO, cedtInvest_CO, cedtInvest_BAN, cedtInvest_T_CTX,
                           cedtInvest_PAY_DIVD, cedtInvest_PREV_CTX})
        edit->SetText({});
}

// ---- repurchase ----

void TZVRCreditPages::BuildRehousePage(TJDBMemoryParsingPanel* p, TJDBMemoryParsingPanel* sum) {
    // The frame puts the record panel and the yearly summary one above the other; they are
    // rearranged before being filled.
    PutSideBySide(form_.PageWidget(pgPage7), p, sum);
    int tab = 0;
    auto row = [](int n) { return 8 + n * kRow; };
    // The date edits come first so that their split edits read them on a reset.
    jdbdRehouse_SALE_YR = Place<TJDBDateEdit>(p, "jdbdRehouse_SALE_YR", {180, row(0), 100, kEditHeight});
    jdbdRehouse_SALE_YR->SetJDBDataField("SALE_YR");
    jdbdRehouse_REBUY_YR = Place<TJDBDateEdit>(p, "jdbdRehouse_REBUY_YR", {180, row(4), 100, kEditHeight});
    jdbdRehouse_REBUY_YR->SetJDBDataField("REBUY_YR");
    for (TJDBDateEdit* date : {jdbdRehouse_SALE_YR, jdbdRehouse_REBUY_YR})
        date->hide();

    // Each part of a date is named by the date's caption and its unit.
    auto split = [&](const char* prefix, const char* caption, TJDBDateEdit* date, int r, TJDBEdit*& y,
                     TJDBEdit*& m, TJDBEdit*& d) {
        const char* units[] = {"年", "月", "日"};
        // Pointers to the caller's members, so that one loop can create the three edits and store
        // each in its own member.
        TJDBEdit** parts[] = {&y, &m, &d};
        int x = 180;
        for (int part = 0; part < 3; ++part) {
            // Indexing the literal picks one letter per part: the prefix "cedtRehouse_SALE_" with
            // part 0 gives "cedtRehouse_SALE_Y".
            const std::string name = std::string(prefix) + "YMD"[part];
            // No field is given: the hidden date edit holds the bound value and these edits show
            // its parts. The year takes 3 digits, month and day take 2 each.
            TJDBEdit* edit = PlaceEdit(p, name.c_str(), {x, row(r), part == 0 ? 40 : 30, kEditHeight}, nullptr,
                                       part == 0 ? 3 : 2, TEditInput::Digits, tab++);
            // The loop index is cast to the date part, so the enumerators for year, month and day
            // must have the values 0, 1 and 2.
            BindSplitDateEdit(edit, date, static_cast<TUseDateItem>(part));
            edit->setAccessibleName(QString::fromUtf8(caption) + ' ' + QString::fromUtf8(units[part]));
            Place<QLabel>(p, (name + "Unit").c_str(), {x + edit->width() + 2, row(r), 16, kEditHeight},
                          {.caption = QString::fromUtf8(units[part])});
            // The step of 22 covers a gap of 2, the unit label of 16 and 4 more before the next
            // edit. With widths 40, 30 and 30 the edits start at 180, 242 and 294.
            x += edit->width() + 22;
            *parts[part] = edit;
        }
    };
    PlaceCaption(p, "labRehouse_SALE_YR", {8, row(0), kCaptionWidth, kEditHeight}, "出售房屋完成移轉登記日");
    split("cedtRehouse_SALE_", "出售房屋完成移轉登記日", jdbdRehouse_SALE_YR, 0, cedtRehouse_SALE_Y,
          cedtRehouse_SALE_M, cedtRehouse_SALE_D);
    PlaceCaption(p, "labRehouse_SALE_PRICE", {8, row(1), kCaptionWidth, kEditHeight}, "出售價格");
    cedtRehouse_SALE_PRICE = PlaceEdit(p, "cedtRehouse_SALE_PRICE", {180, row(1), 120, kEditHeight}, "SALE_PRICE",
                                       10, TEditInput::Digits, tab++);
    PlaceCaption(p, "labRehouse_SALE_LOS", {8, row(2), kCaptionWidth, kEditHeight}, "出售房屋坐落及稅籍編號");
    cedtRehouse_SALE_LOS = PlaceEdit(p, "cedtRehouse_SALE_LOS", {180, row(2), 400, kEditHeight}, "SALE_LOS", 60,
                                     TEditInput::Any, tab++);
    PlaceCaption(p, "labRehouse_SALE_ADDR", {8, row(3), kCaptionWidth, kEditHeight}, "出售年度戶籍所在地");
    cedtRehouse_SALE_ADDR = PlaceEdit(p, "cedtRehouse_SALE_ADDR", {180, row(3), 400, kEditHeight}, "SALE_ADDR", 60,
                                      TEditInput::Big5Only, tab++);
    PlaceCaption(p, "labRehouse_REBUY_YR", {8, row(4), kCaptionWidth, kEditHeight}, "重購房屋完成移轉登記日");
    split("cedtRehouse_REBUY_", "重購房屋完成移轉登記日", jdbdRehouse_REBUY_YR, 4, cedtRehouse_REBUY_Y,
          cedtRehouse_REBUY_M, cedtRehouse_REBUY_D);
    PlaceCaption(p, "labRehouse_REBUY_PRICE", {8, row(5), kCaptionWidth, kEditHeight}, "重購價格");
    cedtRehouse_REBUY_PRICE = PlaceEdit(p, "cedtRehouse_REBUY_PRICE", {180, row(5), 120, kEditHeight},
                                        "REBUY_PRICE", 10, TEditInput::Digits, tab++);
    // Widens the digit input set by PlaceEdit: this price also accepts the symbols "-" and ".".
    cedtRehouse_REBUY_PRICE->SetValidTextType({ceftNumber, ceftSymbol});
    cedtRehouse_REBUY_PRICE->SetValidSymbols("-.");
    PlaceCaption(p, "labRehouse_REBUY_LOSN", {8, row(6), kCaptionWidth, kEditHeight}, "重購房屋坐落及稅籍編號");
    cedtRehouse_REBUY_LOSN = PlaceEdit(p, "cedtRehouse_REBUY_LOSN", {180, row(6), 400, kEditHeight}, "REBUY_LOSN",
                                       60, TEditInput::Any, tab++);
    for (TJDBEdit* price : {cedtRehouse_SALE_PRICE, cedtRehouse_REBUY_PRICE}) {
        price->SetAlignment(Qt::AlignRight);
        price->CheckEmpty = true;
    }
    // Hidden, but bound, so a reset fills it with the sequence number of the record.
    // RehouseButtonRule reads it to recognize a record made from an income item.
    jdbeRehouseSeq = PlaceEdit(p, "jdbeRehouseSeq", {500, row(1), 40, kEditHeight}, "ImcomSeqno", 4,
                               TEditInput::Digits, -1);
    jdbeRehouseSeq->hide();

    cbtnRehouse_Append = ActionButton(p, "cbtnRehouse_Append", cbkAppend, 180, row(7) + 4, tab++);
    cbtnRehouse_Update = ActionButton(p, "cbtnRehouse_Update", cbkUpdate, 290, row(7) + 4, tab++);
    cbtnRehouse_Delete = ActionButton(p, "cbtnRehouse_Delete", cbkDelete, 400, row(7) + 4, tab++);
    // Tells the user where to enter a sale of the tax year, for which the buttons above do not
    // keep their actions.
    Label36 = Place<QLabel>(p, "Label36", {8, row(9), 590, 40},
                            {.caption = "所得當年度之重購資料，請由「所得資料」頁面選擇【設算重購自用住宅扣抵稅額】或"
                                        "【修改重購資料】輸入"});
    Label36->setWordWrap(true);
    Label36->setStyleSheet("color: #c00000;");

    cgrdRehouse = Place<TJDBGrid>(p, "cgrdRehouse", {8, row(11), 590, 220}, {.tab = tab++});
    cgrdRehouse->SetViewFields({Column(cgrdRehouse, "REBUY_YR", nullptr), Column(cgrdRehouse, "REBUY_PRICE", nullptr, true),
                                Column(cgrdRehouse, "REBUY_LOSN", nullptr), Column(cgrdRehouse, "SALE_YR", nullptr),
                                Column(cgrdRehouse, "SALE_PRICE", nullptr, true), Column(cgrdRehouse, "SALE_LOS", nullptr),
                                Column(cgrdRehouse, "SALE_ADDR", nullptr)});
    BuildRehouseSum(sum);
}

// Fills the summary from a table with one group per year, so the three groups differ in their data
// and not in their code. The tax year's group is for display; in the two earlier years the taxes
// with and without the gain are typed and the creditable amount is derived.
void TZVRCreditPages::BuildRehouseSum(TJDBMemoryParsingPanel* sum) {
    struct TYearGroup {
        const char* name;
        std::string title;
        const char* fields[3];
        const char* edits[3];
        TJDBEdit** targets[3];
        bool entered;
    };
    // The titles follow TaxYear, while widget and field names are fixed. With a TaxYear of 105 the
    // titles read 105, 104 and 103; another tax year changes the titles and leaves the names as
    // they are.
    const std::string y = std::to_string(TaxYear);
    TYearGroup groups[] = {
        {"gbRehouse105", y + "年度", {"PRE_HOUSE_AMT", "PRE_AMT", "AMT"},
         {"cedtRehouse_PRE_HOUSE_AMT", "cedtRehouse_PRE_AMT", "cedtRehouse_AMT"},
         {&cedtRehouse_PRE_HOUSE_AMT, &cedtRehouse_PRE_AMT, &cedtRehouse_AMT}, false},
        {"gbRehouse104", std::to_string(TaxYear - 1) + "年度", {"PRE_HOUSE_AMT_lastYR", "PRE_AMT_lastYR", "AMT_lastYR"},
         {"cedtRehouse_PRE_HOUSE_AMT1", "cedtRehouse_PRE_AMT1", "cedtRehouse_AMT1"},
         {&cedtRehouse_PRE_HOUSE_AMT1, &cedtRehouse_PRE_AMT1, &cedtRehouse_AMT1}, true},
        {"gbRehouse103", std::to_string(TaxYear - 2) + "年度", {"PRE_HOUSE_AMT_last2YR", "PRE_AMT_last2YR", "AMT_last2YR"},
         {"cedtRehouse_PRE_HOUSE_AMT2", "cedtRehouse_PRE_AMT2", "cedtRehouse_AMT2"},
         {&cedtRehouse_PRE_HOUSE_AMT2, &cedtRehouse_PRE_AMT2, &cedtRehouse_AMT2}, true},
    };
    const char* captions[] = {"出售年度應納稅額(含自用住宅之財產交易所得)", "出售年度應納稅額(不含自用住宅之財產交易所得)",
                              "可扣抵稅額"};
    int tab = 0;
    int top = 8;
    for (TYearGroup& g : groups) {
        auto* box = Place<QGroupBox>(sum, g.name, {8, top, 390, 150}, {.caption = QString::fromStdString(g.title)});
        for (int i = 0; i < 3; ++i) {
            auto* label = Place<QLabel>(box, (std::string("lab") + g.edits[i]).c_str(), {8, 20 + i * 42, 240, 36},
                                        {.caption = QString::fromUtf8(captions[i])});
            label->setWordWrap(true);
            // Tab positions are handed out to the typed fields alone: the first two of each
            // earlier year get 0 to 3, and the derived or displayed ones get -1.
            TJDBEdit* edit = PlaceEdit(box, g.edits[i], {254, 26 + i * 42, 120, kEditHeight}, g.fields[i], 10,
                                       TEditInput::Digits, g.entered && i < 2 ? tab++ : -1);
            edit->SetAlignment(Qt::AlignRight);
            // The three years' groups hold the same captions: the year comes first.
            edit->setAccessibleName(QString::fromStdString(g.title) + ' ' + QString::fromUtf8(captions[i]));
            // Locks the whole group of the tax year, and in the other groups the third field,
            // which the change handlers fill.
            SetReadOnlyLook(edit, !g.entered || i == 2);
            *g.targets[i] = edit;
        }
        // A box is 150 high and the next one follows after 8, so the tops are 8, 166 and 324.
        top += 158;
    }
}

void TZVRCreditPages::BindRehouseEvents() {
    cedtRehouse_SALE_Y->OnChange = [this](TJDBEdit*) { cedtRehouse_SALE_YChange(); };
    TJDBMemoryParsingPanel* panel = form_.mpnlRehouse;
    panel->BeforeAppend = [this](TJDBKernel*, bool&) { mpnlRehouseBeforeAppend(); };
    panel->AfterResetData = [this](TJDBKernel*) { mpnlRehouseAfterResetData(); };
    // The method takes the state as an int, so it is cast here and cast back inside.
    panel->OnActionSuccess = [this](TJDBKernel* sender, TJDBStateType state) {
        mpnlRehouseActionSuccess(sender, static_cast<int>(state));
    };
    panel->OnCheckAllData = [this](TJDBKernel*, std::string& error, bool& failed) {
        mpnlRehouseCheckAllData(error, failed);
    };
    form_.mpnlRehouseSum->OnCheckAllData = [this](TJDBKernel*, std::string& error, bool& failed) {
        mpnlRehouseSumCheckAllData(error, failed);
    };
    ConnectGridClick(cgrdRehouse, this, [this](bool current) { cgrdRehouseClick(current); });
    // Either tax changes the creditable amount, so both edits of a year share one handler.
    for (TJDBEdit* edit : {cedtRehouse_PRE_HOUSE_AMT1, cedtRehouse_PRE_AMT1})
        edit->OnChange = [this](TJDBEdit*) { cedtRehouse_PRE_HOUSE_AMT1Change(); };
    for (TJDBEdit* edit : {cedtRehouse_PRE_HOUSE_AMT2, cedtRehouse_PRE_AMT2})
        edit->OnChange = [this](TJDBEdit*) { cedtRehouse_PRE_HOUSE_AMT2Change(); };
    // Makes the check for the tax without the gain. The matching edit is captured by pointer
    // value, so the returned function remains usable after this method ends; it compares that
    // edit's current text with the new value handed in.
    auto yearTax = [](TJDBEdit* withGain) {
        return [withGain](QWidget*, const std::string&, const std::string&, const std::string& value,
                          std::string& error, bool& failed) {
            if (std::optional<std::string> refusal = CheckRehouseYearTax({withGain->Text(), value})) {
                error = *refusal;
                failed = true;
            }
        };
    };
    cedtRehouse_PRE_AMT1->OnCheckData = yearTax(cedtRehouse_PRE_HOUSE_AMT1);
    cedtRehouse_PRE_AMT2->OnCheckData = yearTax(cedtRehouse_PRE_HOUSE_AMT2);
}

void TZVRCreditPages::cedtRehouse_SALE_YChange() {
    // The typed year has to reach the hidden date first: both the button rule and the test on the
    // date's year below read that date and not this edit.
    cedtYearMonthDayChange(cedtRehouse_SALE_Y, jdbdRehouse_SALE_YR, udiYear);
    UpdateRehouseButtons();
    // Resetting a record fills the year edit too, so the message is limited to the time this page
    // is the active one.
    if (form_.pgcMain->ActivePageIndex() == pgPage7 && jdbdRehouse_SALE_YR->DateYear() == TaxYear)
        ShowMsgInfo("Error_Rehouse_Income");
}

// Recomputes all three buttons from the hidden date and the hidden sequence number. The sequence
// edit has no change handler here, so this must be called again whenever a record has been loaded,
// as the reset and grid handlers do.
void TZVRCreditPages::UpdateRehouseButtons() {
    const TRehouseButtons kept = RehouseButtonRule(jdbdRehouse_SALE_YR->GetDateText(), jdbeRehouseSeq->Text());
    SetButtonAction(cbtnRehouse_Append, cbkAppend, kept.append);
    SetButtonAction(cbtnRehouse_Update, cbkUpdate, kept.update);
    SetButtonAction(cbtnRehouse_Delete, cbkDelete, kept.del);
}

// A record added on this page must not inherit the sequence number of the one shown before, or it
// would count as made from an income item.
void TZVRCreditPages::mpnlRehouseBeforeAppend() { jdbeRehouseSeq->SetText({}); }

void TZVRCreditPages::mpnlRehouseAfterResetData() { UpdateRehouseButtons(); }

// Carries a change of the repurchase records through to the results. The summary record is stored
// first, if there is one, so that the recalculation starts from the current summary; the reset
// then shows the recalculated record and, through AfterResetData, sets the buttons again.
void TZVRCreditPages::mpnlRehouseActionSuccess(TJDBKernel*, int stateType) {
    if (dm_.mpRehouseSum.GetRecordCount() > 0)
        form_.mpnlRehouseSum->UpdateRecord();
    const auto state = static_cast<TJDBStateType>(stateType);
    // Only these three actions alter the records; other successful actions need no recalculation.
    if (state == csttAppend || state == csttUpdate || state == csttDelete) {
        form_.Recalculate();
        form_.mpnlRehouse->ResetData();
        UI().ProcessPendingEvents();
    }
}

void TZVRCreditPages::mpnlRehouseCheckAllData(std::string& errorMsg, bool& hasError) {
    // The dates are taken from the hidden date edits, where the split year, month and day come
    // together as one text.
    const TRehouseRecord record{cedtRehouse_SALE_PRICE->Text(), cedtRehouse_REBUY_PRICE->Text(),
                                jdbdRehouse_SALE_YR->GetDateText(), jdbdRehouse_REBUY_YR->GetDateText()};
    if (std::optional<std::string> refusal = CheckRehouseRecord(dm_, record)) {
        errorMsg = *refusal;
        hasError = true;
    }
}

void TZVRCreditPages::mpnlRehouseSumCheckAllData(std::string& errorMsg, bool& hasError) {
    struct TYear {
        int year;
        TJDBEdit* creditable;
        TJDBEdit* withGain;
    };
    // Collects the wish for the focus during the loop, so that the focus moves at most once and
    // after both years have been checked.
    TJDBEdit* focus = nullptr;
    // Both years are checked even after a refusal, and the later one overwrites the earlier. With
    // a TaxYear of 105, if 104 and 103 both fail, the message for 103 is the one reported.
    for (const TYear& y : {TYear{TaxYear - 1, cedtRehouse_AMT1, cedtRehouse_PRE_HOUSE_AMT1},
                           TYear{TaxYear - 2, cedtRehouse_AMT2, cedtRehouse_PRE_HOUSE_AMT2}}) {
        bool focusWithGain = false;
        if (std::optional<std::string> refusal =
                CheckRehouseSumYear(dm_, std::to_string(y.year), y.creditable->Text(), focusWithGain)) {
            errorMsg = *refusal;
            hasError = true;
            // Set to null when this refusal asks for no focus, so that an edit remembered from the
            // other year does not get the focus under a message that is not about it.
            focus = focusWithGain ? y.withGain : nullptr;
        }
    }
    // isVisibleTo is false for an edit on a page that is not shown, so a check run from elsewhere
    // does not push the focus into a hidden page.
    if (focus && focus->isVisibleTo(focus->window()))
        focus->setFocus(Qt::OtherFocusReason);
}

void TZVRCreditPages::cgrdRehouseClick(bool currentRow) {
    // Nothing is loaded unless the click is on the current row.
    if (!currentRow)
        return;
    form_.mpnlRehouse->ResetData();
    cgrdRehouse->viewport()->update();
    UpdateRehouseButtons();
    UI().ProcessPendingEvents();
}

// With 5000 including the gain and 4200 without it, the creditable amount becomes "800". The edit
// written to has no change handler of its own here, so the calculation ends with it.
void TZVRCreditPages::cedtRehouse_PRE_HOUSE_AMT1Change() {
    cedtRehouse_AMT1->SetText(RehouseCreditable({cedtRehouse_PRE_HOUSE_AMT1->Text(), cedtRehouse_PRE_AMT1->Text()}));
}

void TZVRCreditPages::cedtRehouse_PRE_HOUSE_AMT2Change() {
    cedtRehouse_AMT2->SetText(RehouseCreditable({cedtRehouse_PRE_HOUSE_AMT2->Text(), cedtRehouse_PRE_AMT2->Text()}));
}

// Empties the hidden dates as well as their split edits: the split edits are bound to no field,
// and the button rule and the record check read the hidden ones.
void TZVRCreditPages::ClearRehouseFields() {
    for (TJDBDateEdit* date : {jdbdRehouse_SALE_YR, jdbdRehouse_REBUY_YR})
        date->SetDateText({});
    for (TJDBEdit* edit : {cedtRehouse_SALE_Y, cedtRehouse_SALE_M, cedtRehouse_SALE_D, cedtRehouse_REBUY_Y,
                           cedtRehouse_REBUY_M, cedtRehouse_REBUY_D, cedtRehouse_SALE_PRICE, jdbeRehouseSeq,
                           cedtRehouse_SALE_LOS, cedtRehouse_SALE_ADDR, cedtRehouse_REBUY_PRICE, cedtRehouse_REBUY_LOSN})
        edit->SetText({});
}

// ---- mainland ----

void TZVRCreditPages::BuildMainlandPage(TJDBMemoryParsingPanel* p) {
    // Ties a widget name, field and caption to the member that receives the edit, so one loop
    // builds the six lines A to F.
    struct TItem {
        const char* name;
        const char* field;
        const char* caption;
        TJDBEdit** target;
    };
    const TItem items[] = {
        {"cedtMainland_Mainland_A", "Mainland_A", "(A)、大陸地區來源所得總額", &cedtMainland_Mainland_A},
        {"cedtMainland_Mainland_B", "Mainland_B", "(B)、含大陸地區來源所得之應納稅額", &cedtMainland_Mainland_B},
        {"cedtMainland_Mainland_C", "Mainland_C", "(C)、不含大陸地區來源所得之應納稅額", &cedtMainland_Mainland_C},
        {"cedtMainland_Mainland_D", "Mainland_D", "(D)、(B)-(C)=大陸地區來源所得之應納稅額", &cedtMainland_Mainland_D},
        {"cedtMainland_Mainland_E", "Mainland_E", "(E)、在大陸地區已繳納所得稅額", &cedtMainland_Mainland_E},
        {"cedtMainland_Mainland_F", "Mainland_F", "(F)、在大陸地區已繳納所得稅可扣抵稅額", &cedtMainland_Mainland_F},
    };
    int tab = 0;
    Label66 = PlaceCaption(p, "Label66", {8, 8, 600, kEditHeight}, "大陸地區已繳納所得稅可扣抵稅額計算");
    Label66->setFocusPolicy(Qt::StrongFocus);
    int y = 44;
    for (const TItem& item : items) {
        PlaceCaption(p, (std::string("lab") + (item.name + 4)).c_str(), {8, y, 320, kEditHeight}, item.caption);
        // The edits start without a tab position; the one for C gets its position after the loop.
        TJDBEdit* edit = PlaceEdit(p, item.name, {332, y, 130, kEditHeight}, item.field, 10, TEditInput::Digits, -1);
        edit->SetAlignment(Qt::AlignRight);
        // C is the one amount typed directly. It is recognized by the address of its member, which
        // is valid to compare before the edit has been stored there.
        SetReadOnlyLook(edit, item.target != &cedtMainland_Mainland_C);
        *item.target = edit;
        y += 32;
    }
    // C comes first in the tab order and the button for E second.
    SetTabPosition(cedtMainland_Mainland_C, tab++);
    // The button for A is hidden, though its click stays connected like that of the button for E.
    btnYanToNTA = Place<TGradBtn>(p, "btnYanToNTA", {470, 44, 60, kEditHeight}, {.caption = "輸入"});
    btnYanToNTA->hide();
    // E is the fifth line, so its button sits at 44 + 4 * 32 = 172, level with the edit. Changing
    // the line height or the order of the items means changing this expression too.
    btnYanToNTE = Place<TGradBtn>(p, "btnYanToNTE", {470, 44 + 4 * 32, 60, kEditHeight}, {.caption = "輸入", .tab = tab++});
    // The hidden edits hold the calculation texts for A and E in fields of their own;
    // ConvertYanToNT hands them to the input dialog.
    jdbeItemACalc = PlaceEdit(p, "jdbeItemACalc", {540, 44, 80, kEditHeight}, "Mainland_A_Calc", 14, TEditInput::Any, -1);
    jdbeItemECalc = PlaceEdit(p, "jdbeItemECalc", {540, 44 + 4 * 32, 80, kEditHeight}, "Mainland_E_Calc", 14,
                              TEditInput::Any, -1);
    jdbeItemACalc->hide();
    jdbeItemECalc->hide();
    // After six lines y is 44 + 6 * 32 = 236, so this text starts at 244 and ends at 334; the
    // notes follow at 340.
    auto* procedure = Place<QPlainTextEdit>(p, "memoMainlandProcedure", {8, y + 8, 600, 90});
    procedure->setReadOnly(true);
    procedure->setAccessibleName(QStringLiteral("輸入方式"));
    procedure->setPlainText(QString::fromUtf8(
        "輸入方式：\n(A)由所得資料頁籤中之大陸地區來源所得自動計算；(B)、(C)、(D)、(F)由系統計算。\n"
        "(E)請按〔輸入〕鍵，輸入以人民幣計算之已繳納所得稅額，系統依折算率換算為新臺幣。"));
    auto* notes = Place<QPlainTextEdit>(p, "memoMainlandNotes", {8, y + 104, 600, 80});
    notes->setReadOnly(true);
    notes->setAccessibleName(QStringLiteral("注意事項"));
    notes->setPlainText(QString::fromUtf8(
        "注意事項：\n在大陸地區已繳納之所得稅，須檢附經驗證之納稅憑證；\n"
        "可扣抵之稅額，不得超過因加計大陸地區來源所得而依臺灣地區適用稅率計算增加之應納稅額。"));
}

// The amounts form a chain: B or C changes D, and the change of D then recalculates F, as changes
// of A and E do directly. F has no handler, so the chain stops there.
void TZVRCreditPages::BindMainlandEvents() {
    for (TJDBEdit* edit : {cedtMainland_Mainland_B, cedtMainland_Mainland_C})
        edit->OnChange = [this](TJDBEdit*) { cedtMainland_Mainland_BChange(); };
    for (TJDBEdit* edit : {cedtMainland_Mainland_D, cedtMainland_Mainland_E, cedtMainland_Mainland_A})
        edit->OnChange = [this](TJDBEdit*) { cedtMainland_Mainland_DChange(); };
    cedtMainland_Mainland_C->OnCheckData = [this](QWidget*, const std::string&, const std::string&,
                                                  const std::string& value, std::string& error, bool& failed) {
        // The new value is used for C because it is what is being checked; B comes from its edit.
        // The other amounts stay empty, as this rule compares just these two.
        TMainlandAmounts a;
        a.B = cedtMainland_Mainland_B->Text();
        a.C = value;
        if (std::optional<std::string> refusal = CheckMainlandC(a)) {
            error = *refusal;
            failed = true;
        }
    };
    connect(btnYanToNTA, &QAbstractButton::clicked, this, [this] { btnYanToNTAClick(); });
    connect(btnYanToNTE, &QAbstractButton::clicked, this, [this] { btnYanToNTEClick(); });
}

// Works out D = B - C, so 12000 and 9500 give 2500. F is not touched here: writing D raises the
// change event that brings F up to date.
void TZVRCreditPages::cedtMainland_Mainland_BChange() {
    TMainlandAmounts a;
    a.B = cedtMainland_Mainland_B->Text();
    a.C = cedtMainland_Mainland_C->Text();
    MainlandTaxChanged(a);
    cedtMainland_Mainland_D->SetText(a.D);
}

void TZVRCreditPages::cedtMainland_Mainland_DChange() {
    // While the page is not active, amounts can be filled in without F being recalculated or the
    // notice appearing.
    if (!MainlandPageActive)
        return;
    TMainlandAmounts a;
    a.A = cedtMainland_Mainland_A->Text();
    a.D = cedtMainland_Mainland_D->Text();
    a.E = cedtMainland_Mainland_E->Text();
    // The present F goes into the struct because the whole result is written back below: if the
    // rule leaves it alone, the editor keeps its text.
    a.F = cedtMainland_Mainland_F->Text();
    const bool notice = MainlandCreditChanged(a);
    cedtMainland_Mainland_F->SetText(a.F);
    // Shown after F has been written, so the page already holds the new amount while the message
    // is open.
    if (notice)
        ShowMsgInfo("Hint_MainLand_A_IsZero");
}

// Lets the dialog work on the calculation edit and puts the text it returns into the target.
// Setting A or E raises the change event that recalculates F, so no further call is needed.
// Without a dialog function the click has no effect.
void TZVRCreditPages::ConvertYanToNT(TJDBEdit* target, TJDBEdit* calcEdit, const std::string& caption) {
    if (!ShowYanToNTDialog)
        return;
    target->SetText(ShowYanToNTDialog(caption, calcEdit));
}

void TZVRCreditPages::btnYanToNTAClick() {
    ConvertYanToNT(cedtMainland_Mainland_A, jdbeItemACalc, "(A)、大陸地區來源所得總額");
}

void TZVRCreditPages::btnYanToNTEClick() {
    ConvertYanToNT(cedtMainland_Mainland_E, jdbeItemECalc, "(E)、在大陸地區已繳納所得稅額");
}

// ---- installing ----

void InstallCreditPages(TfrmZVRMain& form) {
    // The plain new leaves no owner to release it by hand: the constructor makes the form the
    // parent, and the form deletes the object.
    auto* pages = new TZVRCreditPages(form, form.DataModule());
    // The dialog is handed over as a function, and ConvertYanToNT does nothing until it is set, so
    // this comes before the pages are put to use.
    pages->ShowYanToNTDialog = [](const std::string& caption, TJDBEdit* calcEdit) {
        return ::ShowYanToNTDialog(caption, calcEdit);
    };
    // The form takes ownership of the step objects, which keep references to the page object and
    // the form; they must not be used after either is gone.
    form.SetPage(pgPage6, std::make_unique<TInvestSteps>(*pages, form));
    form.SetPage(pgPage7, std::make_unique<TRehouseSteps>(*pages));
    form.SetPage(pgPage8, std::make_unique<TMainlandSteps>(*pages));
}

TZVRCreditPages* CreditPagesOf(TfrmZVRMain& form) {
    // Searching direct children is enough because the page object is created with the form as its
    // parent. Before InstallCreditPages has run the result is null.
    return form.findChild<TZVRCreditPages*>("CreditPages", Qt::FindDirectChildrenOnly);
}
