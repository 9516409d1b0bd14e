/*
 * Runs the dialogs in which persons are added to, changed in or removed from one special-deduction
 * list. The widget side keeps no list of its own: the buttons hand the chosen code and the typed
 * amount to TSpecialListRows, show the refusal text it returns and redraw the grid from its rows
 * when a step went ahead. ShowSelectSpecial opens a dialog and returns at once, so the closing
 * work hangs on the finished signal: FormClose writes the totals or recomputes the return and then
 * calls the opener's callback. InstallDeductionDialogs makes the dialogs reachable from the
 * deduction pages through DeductPageHooks.
 */
#include "mainwindow/pages/deductions/ZVRDeductPersonLists.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/PendingEventsHold.h"
#include "mainwindow/ZVRMain.h"
#include "mainwindow/ZVRMainPersons.h"
#include "mainwindow/pages/deductions/ZVRDeductPage.h"
#include "mainwindow/pages/deductions/ZVRIdsMsg.h"
#include "mainwindow/pages/deductions/ZVRSelectDeb.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBKernel.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/JDBText.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/CalcDriver.h"
#include "returndata/ZVRDataModule.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

// The dialogs delete themselves on closing; a QPointer then turns null by itself, so these never
// dangle.
QPointer<TfrmSelectSpecial> frmSelectDisab, frmSelectEdu, frmSelectProp;

namespace {

QFont DialogFont() { return ProgramFontPixels(QStringLiteral("新細明體"), 13); }

// Returns a reference because ShowSelectSpecial assigns the new dialog through it.
QPointer<TfrmSelectSpecial>& FormVariable(TSpecialList kind) {
    switch (kind) {
    case TSpecialList::Disab:
        return frmSelectDisab;
    case TSpecialList::Edu:
        return frmSelectEdu;
    default:
        return frmSelectProp;
    }
}

// Picks the text of the kind, so that the one dialog class gives its widgets a different object
// name in each configuration.
const char* NameOf(TSpecialList kind, const char* disab, const char* edu, const char* prop) {
    return kind == TSpecialList::Disab ? disab : kind == TSpecialList::Edu ? edu : prop;
}

// Used for the lists with amounts. The 25,000 in the tuition text is the same limit as
// TuitionCapPerPerson; change the two together.
const char* LimitNote(TSpecialList kind) {
    return kind == TSpecialList::Edu
               ? "每一在學子女之教育學費特別扣除額以25,000元為限；已接受政府補助者，應以扣除該補助之餘額列報。"
               : "財產交易損失特別扣除額以當年度財產交易所得為限；當年度無財產交易所得或所得不足扣除者，"
                 "得在以後三年度之財產交易所得扣除。";
}

} // namespace

// Build asks rows_ for the kind, so rows_ has to exist before the body runs. The list is read from
// the records here, while the grid is filled later, in FormShow.
TfrmSelectSpecial::TfrmSelectSpecial(TfrmZVRMain& form, TSpecialList kind, std::function<void()> afterClose)
    : QDialog(&form), form_(form), rows_(std::make_unique<TSpecialListRows>(form.DataModule(), kind)),
      afterClose_(std::move(afterClose)) {
    setObjectName(NameOf(kind, "frmSelectDisab", "frmSelectEdu", "frmSelectProp"));
    setWindowTitle(QString::fromUtf8(SpecialListInfo(kind).caption));
    setWindowModality(Qt::WindowModal);
    Build();
}

// The child widgets are deleted by the base class after this body has run. Clearing OnChange first
// keeps a late change of the combo from calling a lambda that reaches edtNM through this object.
TfrmSelectSpecial::~TfrmSelectSpecial() {
    if (cjdbIDN)
        cjdbIDN->OnChange = nullptr;
}

void TfrmSelectSpecial::Build() {
    const TSpecialList kind = rows_->Kind();
    // This flag decides the whole difference in layout: the taller window, the amount editor, the
    // change button and the red limit note exist only when it is set. Code that uses cjdbAmount,
    // Button3 or Label2 must allow for null in the disability list.
    const bool amounts = SpecialListInfo(kind).hasAmount;
    const QFont font = DialogFont();
    setFont(font);
    setFixedSize(560, amounts ? 420 : 380);

    mpnlAllDepnts = Place<TJDBMemoryParsingPanel>(this, "mpnlAllDepnts", {0, 0, 560, 90});
    mpnlAllDepnts->BeginLoad();
    Place<QLabel>(mpnlAllDepnts, "Label1", {12, 14, 80, 22}, {.font = font, .caption = "姓名"});
    cjdbIDN = Place<TJDBCodeComboBox>(mpnlAllDepnts, NameOf(kind, "cjdbDisab_IDN", "cjdbEdu_IDN", "cjdbProp_IDN"),
                                      {96, 12, 260, 24}, {.font = font, .tab = 0});
    cjdbIDN->SetAutoEditWidth(false);
    cjdbIDN->SetEditWidth(96);
    if (kind == TSpecialList::Disab) {
        // The code combo is kept for its IDs; the user picks by the exact names.
        cjdbIDN->hide();
        TntDisab_IDN = Place<QComboBox>(mpnlAllDepnts, "TntDisab_IDN", {96, 12, 260, 24}, {.font = font, .tab = 1});
    }
    edtNM = Place<TJDBEdit>(mpnlAllDepnts, "edtNM", {370, 12, 100, 22}, {.font = font});
    edtNM->hide();
    if (amounts) {
        Place<QLabel>(mpnlAllDepnts, "Label3", {12, 48, 80, 22},
                      {.font = font, .caption = kind == TSpecialList::Edu ? "學費金額" : "損失金額"});
        cjdbAmount = Place<TJDBEdit>(mpnlAllDepnts, NameOf(kind, "", "cjdbEdu", "cjdbProp"), {96, 48, 140, 22},
                                     {.font = font, .tab = 2});
        cjdbAmount->SetValidTextType({ceftNumber});
        cjdbAmount->SetMaxLength(14);
        cjdbAmount->Loaded();
    }
    mpnlAllDepnts->SetMemoryParsing(&form_.DataModule().mpAllDepnts);
    mpnlAllDepnts->Loaded();

    const int top = 96;
    Button1 = Place<TGradBtn>(this, "Button1", {12, top, 80, 28}, {.font = font, .caption = "新增", .tab = 1});
    if (amounts)
        Button3 = Place<TGradBtn>(this, "Button3", {98, top, 80, 28}, {.font = font, .caption = "修改", .tab = 2});
    // Without the change button the delete button moves into its place: 12 + 80 + 6 gives 98, and
    // one button further 98 + 80 + 6 gives 184.
    Button2 = Place<TGradBtn>(this, "Button2", {amounts ? 184 : 98, top, 80, 28},
                              {.font = font, .caption = "刪除", .tab = 3});
    btnClose = Place<TGradBtn>(this, "btnClose", {468, top, 80, 28}, {.font = font, .caption = "離開", .tab = 4});

    StringGrid1 = Place<QTableWidget>(this, "StringGrid1", {12, top + 36, 536, 200}, {.font = font, .tab = 5});
    StringGrid1->setAccessibleName(windowTitle()); // the list the dialog is named after
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->verticalHeader()->hide();
    // Two headers for disability and three for the lists with amounts; the column count set from
    // them also limits what ShowRows fills in.
    const std::vector<const char*>& headers = SpecialListInfo(kind).headers;
    StringGrid1->setColumnCount(static_cast<int>(headers.size()));
    QStringList captions;
    for (const char* header : headers)
        captions << QString::fromUtf8(header);
    StringGrid1->setHorizontalHeaderLabels(captions);
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->setColumnWidth(0, 200);
    StringGrid1->setColumnWidth(1, 150);
    if (amounts) {
        Label2 = Place<QLabel>(this, "Label2", {12, top + 244, 536, 44}, {.font = font, .caption = LimitNote(kind)});
        Label2->setWordWrap(true);
        Label2->setStyleSheet("color: #c00000;");
    }

    // The handlers are attached last, so placing and loading the widgets above runs none of them.
    // The combo's name is converted because the edit is given CP950 bytes.
    cjdbIDN->OnChange = [this](QWidget*) { edtNM->SetText(Utf8ToCp950(cjdbIDN->GetCodeName().toStdString())); };
    if (TntDisab_IDN)
        connect(TntDisab_IDN, &QComboBox::currentIndexChanged, this, [this] { TntDisab_IDNChange(); });
    connect(Button1, &QAbstractButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QAbstractButton::clicked, this, [this] { Button2Click(); });
    if (Button3)
        connect(Button3, &QAbstractButton::clicked, this, [this] { Button3Click(); });
    connect(btnClose, &QAbstractButton::clicked, this, [this] { close(); });
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this](int row, int) { StringGrid1Click(row); });
    // QDialog emits finished for the close button, the window frame and Escape alike, so the
    // closing work hangs here and not on btnClose.
    connect(this, &QDialog::finished, this, [this] { FormClose(); });
}

void TfrmSelectSpecial::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TPendingEventsHold showing; // the modal set-up runs no event loop
    FormShow();
}

void TfrmSelectSpecial::FormShow() {
    switch (rows_->Kind()) {
    case TSpecialList::Disab:
        ResetAllDepntCode(form_, cjdbIDN);
        ResetAllDepntSpeCode(form_, TntDisab_IDN);
        // Nobody is preselected. The change handler ignores the index -1, so this does not touch
        // the code in cjdbIDN.
        TntDisab_IDN->setCurrentIndex(-1);
        break;
    case TSpecialList::Edu:
        ResetAllDepntEdu(form_, cjdbIDN);
        break;
    case TSpecialList::Prop:
        ResetAllDepntCode(form_, cjdbIDN);
        break;
    }
    ShowRows();
}

// Redraws the whole grid, the blank last row included. The table owns its items and deletes the
// old one when setItem replaces it.
void TfrmSelectSpecial::ShowRows() {
    const std::vector<TSpecialRow>& rows = rows_->Rows();
    StringGrid1->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const TSpecialRow& person = rows[static_cast<size_t>(row)];
        // The order of these cells must match the headers of SpecialListInfo. With two columns the
        // loop stops before the amount.
        const std::string cells[] = {person.name, person.idn, person.amount};
        for (int column = 0; column < StringGrid1->columnCount(); ++column)
            StringGrid1->setItem(row, column, new QTableWidgetItem(Cp950ToQString(cells[column])));
    }
}

// Gives -1 when no cell is current; Change and Remove both accept that and do nothing.
int TfrmSelectSpecial::SelectedRow() const { return StringGrid1->currentRow(); }

void TfrmSelectSpecial::Inform(const std::string& message) {
    if (!message.empty())
        ShowMsgInfo(message);
}

// The visible name combo and the hidden code combo are matched by position, so both must be filled
// in the same order. An index beyond the codes is ignored.
void TfrmSelectSpecial::TntDisab_IDNChange() {
    const int index = TntDisab_IDN->currentIndex();
    const QStringList ids = cjdbIDN->CodeIDList();
    if (index >= 0 && index < ids.size())
        cjdbIDN->SetCode(ids[index].toStdString());
}

// Loads the clicked person into the editors for a change. The disability list has no amount to
// edit, so clicks do nothing there, and a click on the blank row leaves the editors as they are.
void TfrmSelectSpecial::StringGrid1Click(int row) {
    if (!cjdbAmount || row < 0 || row >= rows_->BlankRow())
        return;
    const TSpecialRow& person = rows_->Rows()[static_cast<size_t>(row)];
    cjdbIDN->SetCode(person.idn);
    cjdbAmount->SetText(person.amount);
}

void TfrmSelectSpecial::Button1Click() {
    const std::string message = rows_->Add(cjdbIDN->GetCode(), cjdbAmount ? cjdbAmount->Text() : std::string());
    Inform(message);
    // For the disability list blankAmountMessage is the empty text, which equals the result of a
    // successful addition. The test of cjdbAmount keeps that case from using a null editor.
    if (message == SpecialListInfo(rows_->Kind()).blankAmountMessage && cjdbAmount)
        cjdbAmount->setFocus(Qt::OtherFocusReason);
    if (!message.empty())
        return;
    ShowRows();
    // The combo signals only a changed index, so going back to -1 lets the same entry be picked
    // again and still reach the handler.
    if (TntDisab_IDN)
        TntDisab_IDN->setCurrentIndex(-1);
}

// cjdbAmount needs no null test here, since Button3 is created under the same condition as the
// amount editor.
void TfrmSelectSpecial::Button3Click() {
    const std::string message = rows_->Change(SelectedRow(), cjdbIDN->GetCode(), cjdbAmount->Text());
    Inform(message);
    if (message.empty())
        ShowRows();
}

void TfrmSelectSpecial::Button2Click() {
    const int selected = SelectedRow();
    if (rows_->Remove(selected)) {
        ShowRows();
        // The selection stays at the same position, which now holds the next person. With persons
        // in rows 0 to 2, removing row 2 selects the blank row, now row 2; removing row 0 selects
        // the former row 1.
        StringGrid1->setCurrentCell(std::min(selected, rows_->BlankRow()), 0);
    }
}

void TfrmSelectSpecial::FormClose() {
    if (closed_)
        return;
    // Set before the work starts, so a second call neither recomputes nor calls afterClose_ again.
    closed_ = true;
    if (rows_->Kind() == TSpecialList::Prop) {
        form_.DisablePanels();
        try {
            CalculateAll(form_.DataModule());
            form_.EnablePanels();
        } catch (const std::exception& e) {
            // The panels come back whatever the computation did.
            form_.EnablePanels();
            JDBShowException(e);
        }
    } else {
        // Adds up the person records rather than the grid; the buttons have already written their
        // changes there.
        rows_->WriteTotals();
    }
    // Runs after a failed computation too, since the exception has been caught and shown above.
    if (afterClose_)
        afterClose_();
}

// The returned pointer is valid only until the dialog closes, because WA_DeleteOnClose deletes it.
// open() does not wait for the user, so whatever must follow the closing belongs in afterClose.
TfrmSelectSpecial* ShowSelectSpecial(TfrmZVRMain& form, TSpecialList kind, std::function<void()> afterClose) {
    auto* dialog = new TfrmSelectSpecial(form, kind, std::move(afterClose));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    FormVariable(kind) = dialog;
    dialog->open();
    return dialog;
}

void InstallDeductionDialogs(TfrmZVRMain& form) {
    // The hooks outlive this call and may outlive the window; they hold a QPointer and do nothing
    // once the window is gone.
    QPointer<TfrmZVRMain> window(&form);
    auto hook = [window](TSpecialList kind) {
        return [window, kind](const std::function<void()>& refresh) {
            if (window)
                ShowSelectSpecial(*window, kind, refresh);
        };
    };
    TDeductPageHooks& hooks = DeductPageHooks();
    hooks.ShowSelectDisab = hook(TSpecialList::Disab);
    hooks.ShowSelectEdu = hook(TSpecialList::Edu);
    hooks.ShowSelectProp = hook(TSpecialList::Prop);
    InstallSelectDeb(&form, form.DataModule());
    InstallIdsMsg(&form);
}
