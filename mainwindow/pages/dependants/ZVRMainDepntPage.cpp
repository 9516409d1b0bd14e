/*
 * Builds the dependants page on the main window's panel and connects its editors, grid and buttons
 * to the rules for a claimable relative. Stored values pass through the OnResetData handlers on
 * their way to the editors and through the OnRewriteData handlers on their way back, while the
 * check handlers report a refusal by a text and a flag. The panel's Before hooks can stop an
 * append, update or delete, and also carry a changed or deleted ID into the person's other records
 * while the old ID can still be read. Title, era and year together decide which check boxes are
 * visible, and that visibility later decides how the NOML box is checked and stored.
 */
#include "mainwindow/pages/dependants/ZVRMainDepntPage.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/UserInterface.h"
#include "helpers/ZVRLib.h"
#include "mainwindow/ZVRMainPageParts.h"
#include "mainwindow/ZVRMainPersons.h"
#include "mainwindow/ZVRUnicodeEdit.h"
#include "mainwindow/pages/dependants/ZVRMainDepntRules.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBBitBtn.h"
#include "recordmodel/widgets/JDBCheckBox.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBGrid.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/CalcLookups.h"
#include "returndata/ZVRDataModule.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }

TJDBCheckBox* FlagBox(QWidget* parent, const char* name, const QRect& where, int tab, const char* caption,
                      const char* field) {
    auto* box = Place<TJDBCheckBox>(parent, name, where, {.font = PageFont(), .caption = caption, .tab = tab});
    box->SetStateCheckedValue("Y");
    box->SetStateUncheckedValue("N");
    box->SetJDBDataField(field);
    return box;
}

} // namespace

// ---- building ----

TZVRMainDepntPage::TZVRMainDepntPage(TfrmZVRMain& form)
    : form_(form), dm_(form.DataModule()), panel_(form.mpnlDepnt) {
    // The widgets are created between BeginLoad and Loaded. The handlers are bound only
    // afterwards, because they use the widget pointers that Build fills in.
    panel_->BeginLoad();
    Build(panel_);
    panel_->Loaded();
    BindHandlers();
    BindPanel();
}

// The widgets are children of the panel, not of this page, so they can outlive it. The handlers
// stored in them capture `this` and have to be emptied here, and a hook added in BindPanel needs
// its line here too. Qt itself drops the signal connections that have this object as their
// context.
TZVRMainDepntPage::~TZVRMainDepntPage() {
    DetachBoundHandlers(panel_);
    for (size_t column = 0; column < jdbgDepnt->ViewFields().size(); ++column)
        jdbgDepnt->ViewField(static_cast<int>(column)).OnResetData = nullptr;
    panel_->OnCheckAllData = nullptr;
    panel_->BeforeAppend = nullptr;
    panel_->AfterAppend = nullptr;
    panel_->BeforeUpdate = nullptr;
    panel_->AfterUpdate = nullptr;
    panel_->BeforeDelete = nullptr;
    panel_->AfterDelete = nullptr;
    panel_->OnConfirmDelete = nullptr;
    panel_->AfterResetData = nullptr;
}

void TZVRMainDepntPage::Build(QWidget* panel) {
    panel->setMinimumSize(1010, 500);
    BuildGrid(panel);
    BuildEditors(panel);
    // Runs after both build steps, so that the search finds the edits that BuildEditors has
    // placed.
    for (TJDBEdit* edit : panel->findChildren<TJDBEdit*>())
        edit->Loaded();
}

void TZVRMainDepntPage::BuildGrid(QWidget* p) {
    jdbgDepnt = Place<TJDBGrid>(p, "jdbgDepnt", {10, 10, 1000, 260}, {.font = PageFont()});
    std::vector<TJDBGridViewField> columns;
    for (const char* field : {"NM", "IDN", "YR", "TITLE", "SCHL", "RESD", "NOML", "EXEMP"}) {
        TJDBGridViewField column = jdbgDepnt->NewField();
        column.JDBDataField = field;
        // EXEMP is the one amount among the columns: it gets commas and is aligned right.
        column.UseComma = std::string(field) == "EXEMP";
        column.Alignment = column.UseComma ? Qt::AlignRight : Qt::AlignLeft;
        columns.push_back(column);
    }
    // The title by its name; the flags as "是", "否" or "-".
    columns[3].OnResetData = [this](TJDBGrid*, const std::string&, std::string& text) {
        text = DepntTitleText(dm_, text);
    };
    // Columns 4, 5 and 6 are SCHL, RESD and NOML by their place in the field list above, as column
    // 3 is TITLE. A field inserted there shifts these numbers. The grid text is CP950, hence the
    // conversion.
    for (int flag : {4, 5, 6})
        columns[flag].OnResetData = [](TJDBGrid*, const std::string&, std::string& text) {
            text = Utf8ToCp950(DepntFlagText(text));
        };
    jdbgDepnt->SetViewFields(std::move(columns));
    for (int column : {0, 1})
        jdbgDepnt->setColumnWidth(column, 200);
}

void TZVRMainDepntPage::BuildEditors(QWidget* p) {
    PageCaption(p, "labDepnt_NM", {10, 284, 100, 22}, "親屬姓名");
    cedtDepnt_NM = PageEdit(p, "cedtDepnt_NM", {114, 284, 220, 22}, -1, "NM", TJDBValidTextType::All(), 60);
    cedtDepnt_NM->CheckEmpty = true;
    // The name has two edits. cedtDepnt_NM is bound to the field NM and gets tab -1, while this
    // Unicode edit gets tab 0 and has no field of its own: the reset handler of cedtDepnt_NM fills
    // it.
    teDEPNT_NM = PlaceUnicodeEdit(p, "teDEPNT_NM", cedtDepnt_NM, 0, PageFont());
    PageCaption(p, "labDepnt_IDN", {340, 284, 130, 22}, "國民身分證統一編號");
    cedtDepnt_IDN = PageEdit(p, "cedtDepnt_IDN", {474, 284, 110, 22}, 1, "IDN", {ceftUpperCase, ceftNumber}, 10);
    cedtDepnt_IDN->CheckEmpty = true;
    btDepIDNInfo = Place<TGradBtn>(p, "btDepIDNInfo", {594, 282, 250, 26},
                                   {.font = PageFont(), .caption = "身分證統一編號填寫說明", .tab = 2});

    PageCaption(p, "labDepnt_TITLE", {10, 316, 100, 24}, "稱謂");
    cjdbDepnt_TITLE = Place<TJDBCodeComboBox>(p, "cjdbDepnt_TITLE", {114, 316, 220, 24},
                                              {.font = PageFont(), .tab = 3});
    cjdbDepnt_TITLE->SetAutoEditWidth(false);
    cjdbDepnt_TITLE->SetEditWidth(28);
    cjdbDepnt_TITLE->SetJDBDataField("TITLE");
    cjdbDepnt_TITLE->CheckEmpty = true;
    PageCaption(p, "labDepnt_YR", {340, 316, 130, 22}, "出生年");
    cbxYR_TYPE = EraCombo(p, "cbxYR_TYPE", {474, 316, 76, 22}, 4);
    cbxYR_TYPE->setAccessibleName(QStringLiteral("出生年 民國或民國前"));
    cedtDepnt_YR = PageEdit(p, "cedtDepnt_YR", {554, 316, 44, 22}, 5, "YR", {ceftNumber}, 3);
    cedtDepnt_YR->CheckEmpty = true;
    Place<QLabel>(p, "labDepnt_YRYear", {602, 319, 20, 20}, {.font = PageFont(), .caption = "年"});

    cckbDepnt_SCHL = FlagBox(p, "cckbDepnt_SCHL", {114, 350, 120, 22}, 6, "在學勾選", "SCHL");
    cckbDepnt_RESD = FlagBox(p, "cckbDepnt_RESD", {240, 350, 120, 22}, 7, "同居勾選", "RESD");
    cckbDepnt_NOML = FlagBox(p, "cckbDepnt_NOML", {366, 350, 160, 22}, 8, "無謀生能力勾選", "NOML");
    // Hidden, it is undetermined: read as not ticked, written empty.
    cckbDepnt_NOML->SetAllowGrayed(true);
    cckbDepnt_NOML->SetStateGrayedValue({});
    cckbDepnt_NOML->hide();
    // This hidden edit carries DEP_EDU through the panel, so the append and update hooks can empty
    // the tuition amount by emptying its text.
    cedtDepnt_EDU = PageEdit(p, "cedtDepnt_EDU", {700, 350, 100, 22}, -1, "DEP_EDU", {ceftNumber}, 14);
    cedtDepnt_EDU->hide();

    btnDepntAppend =
        Place<TJDBBitBtn>(p, "btnDepntAppend", {114, 386, 96, 30}, {.caption = "新增", .tab = 9}, cbkAppend);
    btnDepntUpdate =
        Place<TJDBBitBtn>(p, "btnDepntUpdate", {216, 386, 96, 30}, {.caption = "修改", .tab = 10}, cbkUpdate);
    btnDepntDelete =
        Place<TJDBBitBtn>(p, "btnDepntDelete", {318, 386, 96, 30}, {.caption = "刪除", .tab = 11}, cbkDelete);
    for (TJDBBitBtn* button : {btnDepntAppend, btnDepntUpdate, btnDepntDelete})
        button->setFont(PageFont());
}

// ---- handlers bound ----

void TZVRMainDepntPage::BindHandlers() {
    nameLink_ = std::make_unique<TUnicodeEditLink>(form_, teDEPNT_NM, DepntNameUnicodeLimit);
    // A combo box has no signal for losing the focus, so eventFilter watches for it.
    cbxYR_TYPE->installEventFilter(this);

    // One stored year feeds two widgets. The era has to be taken from the value before the value
    // is replaced by the editor's text, which is without the era.
    cedtDepnt_YR->OnResetData = [this](QWidget*, const std::string&, std::string& value) {
        cbxYR_TYPE->setCurrentIndex(BirthEraOf(Trimmed(value)));
        value = BirthEditorText(value);
    };
    // The reverse of the reset handler: the typed year and the chosen era become one field value
    // again.
    cedtDepnt_YR->OnRewriteData = [this](QWidget*, const std::string&, std::string& value) {
        value = BirthFieldOf(value, cbxYR_TYPE->currentIndex());
    };
    cedtDepnt_YR->OnCheckData = [this](QWidget*, const std::string&, const std::string&, const std::string& value,
                                       std::string& errorMsg, bool& hasError) {
        // CheckDepntYR returns a message key, and an empty key means that the year is accepted.
        if (std::string key = CheckDepntYR(value, cbxYR_TYPE->currentIndex()); !key.empty()) {
            errorMsg = GetMessageText(key);
            hasError = true;
        }
    };
    // The age depends on both year and era, so a change of either one sets the check boxes anew.
    cedtDepnt_YR->OnChange = [this](TJDBEdit*) { cedtDepnt_YR_TitleChange(); };
    connect(cbxYR_TYPE, &QComboBox::currentIndexChanged, this, [this] { cedtDepnt_YR_TitleChange(); });

    cedtDepnt_IDN->OnCheckData = [this](QWidget*, const std::string&, const std::string&,
                                        const std::string& value, std::string& errorMsg, bool& hasError) {
        // Every state but csttUpdate counts as appending. The stored ID is read only for an
        // update, so that CheckDepntIDN can tell a changed ID from a kept one.
        TDepntIDNCheck check{value, cjdbDepnt_TITLE->GetCode(), panel_->State() != csttUpdate, {}};
        if (!check.appending && dm_.mpDepnt.GetRecordCount() > 0)
            check.storedIdn = dm_.mpDepnt.GetFieldAsString("IDN");
        // The question is handed over as a callback, so the rule decides whether the user is asked
        // at all.
        const std::string key =
            CheckDepntIDN(dm_, check, [](const std::string& question) { return ShowMsgWarningConfirm(question); });
        if (!key.empty()) {
            errorMsg = GetMessageText(key);
            hasError = true;
        }
    };
    cedtDepnt_IDN->OnExit = [this](QWidget*) { cedtDepnt_IDNExit(); };

    cjdbDepnt_TITLE->OnChange = [this](QWidget*) { cjdbDepnt_TITLEChange(); };
    // activated comes only from a choice made by the user, not from code that sets the title. The
    // ticks are therefore cleared on a new choice but stay when a record is loaded.
    connect(cjdbDepnt_TITLE->NamePart(), &QComboBox::activated, this, [this] { cjdbDepnt_TITLEClick(); });

    cckbDepnt_NOML->OnRewriteData = [this](QWidget*, const std::string&, std::string& value) {
        // isHidden() tells whether the box itself was hidden. A test for isVisible() would also
        // fail while only the page around it is out of view, and would lose the flag.
        if (cckbDepnt_NOML->isHidden())
            value.clear();
    };
    // The name shown from its name code; written, the name code follows the Unicode edit.
    cedtDepnt_NM->OnResetData = [this](QWidget*, const std::string&, std::string& value) {
        // The name code comes from the current record, and with no record it is empty. The value
        // itself is left as it is; only the Unicode edit is filled.
        TMemoryParsing& depnt = dm_.mpDepnt;
        const std::string code = depnt.GetRecordCount() > 0 ? depnt.GetFieldAsString("NMCODE") : std::string();
        teDEPNT_NM->setText(QString::fromStdU16String(UnicodeOfNameCode(code, Trimmed(value))));
    };
    // Writing NM also sets NMCODE, so the two fields reach the record together and keep describing
    // the same name.
    cedtDepnt_NM->OnRewriteData = [this](QWidget*, const std::string&, std::string&) {
        panel_->SetFieldText("NMCODE", nameLink_->NameCode());
    };
    connect(btDepIDNInfo, &QAbstractButton::clicked, this, [] { btBasicIDNInfoClick(); });
    connect(jdbgDepnt, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { jdbgDepntClick(index.row()); });
}

void TZVRMainDepntPage::BindPanel() {
    panel_->OnCheckAllData = [this](TJDBKernel*, std::string& errorMsg, bool& hasError) {
        mpnlDepntCheckAllData(errorMsg, hasError);
    };
    // A Before hook refuses its action by setting the flag to false. The After hooks have no such
    // say.
    panel_->BeforeAppend = [this](TJDBKernel*, bool& allow) { mpnlDepntBeforeAppend(allow); };
    panel_->AfterAppend = [this](TJDBKernel*) { mpnlDepntAfterAppend(); };
    panel_->BeforeUpdate = [this](TJDBKernel*, bool& allow) { mpnlDepntBeforeUpdate(allow); };
    panel_->AfterUpdate = [this](TJDBKernel*) { mpnlDepntAfterUpdate(); };
    panel_->BeforeDelete = [this](TJDBKernel*, bool& allow) { mpnlDepntBeforeDelete(allow); };
    panel_->AfterDelete = [this](TJDBKernel*) { mpnlDepntAfterDelete(); };
    // The question is asked before the delete.
    panel_->OnConfirmDelete = [](TJDBKernel*, bool& canDelete) { canDelete = true; };
    // While a record is loaded, title, era and year arrive one after another. Once all are in
    // place the boxes are set again from the complete set.
    panel_->AfterResetData = [this](TJDBKernel*) { cedtDepnt_YR_TitleChange(); };
}

bool TZVRMainDepntPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cbxYR_TYPE && event->type() == QEvent::FocusOut) {
        // An exception must not leave a Qt event handler, so it is shown here. The base call below
        // returns false, and the combo box still gets its own focus event.
        try {
            cbxYR_TYPEExit();
        } catch (const std::exception& e) {
            JDBShowException(e);
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- the page's steps ----

void TZVRMainDepntPage::Focus(bool accessible) {
    QWidget* target =
        accessible ? static_cast<QWidget*>(panel_->findChild<QLabel*>("labDepnt_NM")) : teDEPNT_NM;
    // A label takes no focus by default, so its policy has to be set before setFocus can work.
    if (accessible && target)
        target->setFocusPolicy(Qt::StrongFocus);
    if (target && target->isEnabled())
        target->setFocus(Qt::OtherFocusReason);
}

void TZVRMainDepntPage::FillDepntTitleList() { SetCodeLists(cjdbDepnt_TITLE, DepntTitleList(dm_)); }

void TZVRMainDepntPage::ClearDepntEditors() {
    // The hidden tuition edit is not in this list; mpnlDepntBeforeAppend empties it.
    for (TJDBEdit* edit : {cedtDepnt_NM, cedtDepnt_IDN, cedtDepnt_YR})
        edit->SetText({});
    cjdbDepnt_TITLE->SetCode({});
    // Index -1 leaves no era chosen, which Age() treats like index 0.
    cbxYR_TYPE->setCurrentIndex(-1);
    teDEPNT_NM->clear();
    for (TJDBCheckBox* box : {cckbDepnt_SCHL, cckbDepnt_RESD, cckbDepnt_NOML})
        box->setCheckState(Qt::Unchecked);
}

// ---- editors ----

int TZVRMainDepntPage::Age() const {
    // The age follows what stands in the editors, not the stored record. Only index 1 gives era 1;
    // index 0 and an empty choice both give 0.
    return BirthYearAge(cedtDepnt_YR->Text(), cbxYR_TYPE->currentIndex() == 1 ? 1 : 0);
}

void TZVRMainDepntPage::cbxYR_TYPEExit() {
    EraComboExit(cbxYR_TYPE, cedtDepnt_YR);
}

void TZVRMainDepntPage::cedtDepnt_IDNExit() {
    // Leaving the field only warns. The refusal comes later, from the OnCheckData handler of the
    // same edit.
    const std::string warning = DepntIDNExitWarning(cedtDepnt_IDN->Text(), cjdbDepnt_TITLE->GetCode());
    if (!warning.empty())
        panel_->ShowWarning(cedtDepnt_IDN, GetMessageText(warning));
}

void TZVRMainDepntPage::cedtDepnt_YR_TitleChange() {
    // Each of the two answers may be missing, and then that box keeps its present state. For an
    // empty title NOML is hidden and SCHL is left alone.
    const TDepntBoxes boxes = DepntBoxesFor(cjdbDepnt_TITLE->GetCode(), Age());
    if (boxes.noml)
        cckbDepnt_NOML->setVisible(*boxes.noml);
    if (boxes.schl)
        cckbDepnt_SCHL->setVisible(*boxes.schl);
    panel_->update();
}

// Ticks made for the previous title say nothing about the new one, so all three start again
// unticked.
void TZVRMainDepntPage::cjdbDepnt_TITLEClick() {
    for (TJDBCheckBox* box : {cckbDepnt_SCHL, cckbDepnt_RESD, cckbDepnt_NOML})
        box->setCheckState(Qt::Unchecked);
}

void TZVRMainDepntPage::cjdbDepnt_TITLEChange() {
    // The boxes are set before any message appears, so the hint about the school box for title 3
    // comes when that box already fits the title.
    cedtDepnt_YR_TitleChange();
    const std::string title = cjdbDepnt_TITLE->GetCode();
    if (title == "3")
        ShowMsgInfo("若扶養子女為就讀大專院校以上學校，在學欄請記得打勾");
    else if (title == "9" && dm_.mpBasic.GetRecordCount() > 0 &&
             Trimmed(dm_.mpBasic.GetFieldAsString("SPOUS_IDN")).empty())
        ShowMsgInfo("配偶資料請於基本資料頁面輸入, 以利系統資料之處理");
}

// ---- the panel ----

void TZVRMainDepntPage::mpnlDepntCheckAllData(std::string& errorMsg, bool& hasError) {
    // Without a title no rule can be chosen. The empty field is left to the CheckEmpty setting of
    // the title box.
    if (cjdbDepnt_TITLE->GetCode().empty())
        return;
    // A box that was ticked and then hidden would still count as ticked. The grayed state is not
    // Qt::Checked, so the rules below see it as false.
    if (cckbDepnt_NOML->isHidden())
        cckbDepnt_NOML->setCheckState(Qt::PartiallyChecked);
    const TDepntValues values{cjdbDepnt_TITLE->GetCode(),
                              cedtDepnt_IDN->Text(),
                              Age(),
                              cckbDepnt_SCHL->checkState() == Qt::Checked,
                              cckbDepnt_RESD->checkState() == Qt::Checked,
                              cckbDepnt_NOML->checkState() == Qt::Checked};
    const TDepntCheckResult result = CheckDepntRecord(values);
    // An error refuses the record and suppresses the reminders. Reminders alone are shown and let
    // the record through.
    if (!result.error.empty()) {
        errorMsg = GetMessageText(result.error);
        hasError = true;
        return;
    }
    if (!result.reminders.empty())
        ShowMsgInfo(ReminderText(result.reminders));
}

bool TZVRMainDepntPage::NameChecksPass() {
    // The two edits are checked together, since the Unicode name may hold characters that the NM
    // text cannot. Every error gets its own message, and the focus goes back to the Unicode edit.
    const std::vector<std::string> errors =
        DepntNameErrors(teDEPNT_NM->text().toStdU16String(), cedtDepnt_NM->Text());
    for (const std::string& error : errors) {
        ShowMsgWarning(error);
        teDEPNT_NM->setFocus(Qt::OtherFocusReason);
    }
    return errors.empty();
}

void TZVRMainDepntPage::mpnlDepntBeforeAppend(bool& allowAction) {
    // A new dependant starts with no tuition amount.
    cedtDepnt_EDU->SetText({});
    allowAction = NameChecksPass();
}

void TZVRMainDepntPage::mpnlDepntAfterAppend() { ShowMsgWarning("Hint_Depnt_Income"); }

void TZVRMainDepntPage::mpnlDepntBeforeUpdate(bool& allowAction) {
    // The name is checked first, because the steps below already change other records and must not
    // run for a refused update.
    if (!NameChecksPass()) {
        allowAction = false;
        return;
    }
    // The record still holds the old ID at this point while the editor holds the new one. After
    // the update the old ID could no longer be read, and the person's other records could not be
    // found by it.
    if (dm_.mpDepnt.GetRecordCount() > 0)
        RenamePersonRecords(form_, Trimmed(dm_.mpDepnt.GetFieldAsString("IDN")), Trimmed(cedtDepnt_IDN->Text()));
    // The edit is emptied before the update, so the cleared tuition amount is written together
    // with the record.
    if (DepntTuitionCleared(cjdbDepnt_TITLE->GetCode(), cedtDepnt_YR->Text(),
                            cckbDepnt_SCHL->checkState() == Qt::Checked))
        cedtDepnt_EDU->SetText({});
}

void TZVRMainDepntPage::mpnlDepntAfterUpdate() { UpdateIncomeRanks(dm_); }

void TZVRMainDepntPage::mpnlDepntBeforeDelete(bool& allowAction) {
    // This step of the main window runs before the question, so it also runs when the user then
    // answers no.
    form_.mpnlDepntBeforeDelete();
    if (!ShowMsgConfirm("Hint_Depnt_Delete")) {
        allowAction = false;
        return;
    }
    // Done before the delete, because the ID is taken from the record that is about to go.
    DeletePersonRecords(form_, Trimmed(dm_.mpDepnt.GetFieldAsString("IDN")));
}

void TZVRMainDepntPage::mpnlDepntAfterDelete() {
    TMemoryParsing& upload = dm_.mpUploadData;
    // The hint appears only when there is an upload record with a PFN that is not blank.
    if (upload.GetRecordCount() > 0 && !Trimmed(upload.GetFieldAsString("PFN")).empty())
        ShowMsgInfo("Hint_Depnt_Delete2");
}

void TZVRMainDepntPage::jdbgDepntClick(int row) {
    // Only a click on the row of the current record fills the editors again from it; a click on
    // another row changes nothing here.
    if (row != dm_.mpDepnt.GetRecNo())
        return;
    panel_->ResetData();
    jdbgDepnt->viewport()->update();
    UI().ProcessPendingEvents();
}

// The main window takes ownership of the page, so the page's destructor runs when the form lets it
// go.
void InstallDepntPage(TfrmZVRMain& form) { form.SetPage(pgPage1, std::make_unique<TZVRMainDepntPage>(form)); }
