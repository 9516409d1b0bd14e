/*
 * Runs a modal picker over the data module's shared bank table mpCodeBank; the grid follows that
 * table and the result is simply the record left current in it. InitialBankCode and
 * InitialBankType have to be set before the dialog is shown, because FormShow reads them right
 * after the first show. Changing the kind reloads the table, while changing the city or head
 * office only moves within the loaded records. The table outlives the dialog, so cancelling loads
 * the initial kind again and goes back to the initial institution.
 */
#include "identity/widgets/ZVRSelectBank.h"

#include "helpers/CusDialog.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "identity/widgets/BankAccountRules.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBGrid.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/JDBText.h"
#include "recordmodel/widgets/Placement.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <QHeaderView>
#include <QLabel>
#include <QTimer>

// Global rather than a member, so the order chosen in one picker is the one the next picker loads
// with.
std::string BankSortMode = "CODE";

namespace {

std::string Trim(const std::string& text) { return std::string(TrimSpaces(text)); }

} // namespace

// The three values follow the field order of the struct. "B" gives sort buttons only, "C" and "F"
// give both head office and city, and "P" gives city only. The comparison is exact, so callers
// trim the code first.
TBankPickerState BankPickerStateOf(const std::string& kind) {
    return {kind == "B", kind != "P" && kind != "B", kind != "B"};
}

// Trims before testing, so a padded "C " counts as "C" and comes back without the blank.
std::string ShownBankKind(const std::string& initialKind) {
    const std::string kind = Trim(initialKind);
    return IsBankKind(kind) ? kind : "B";
}

// ---- building ----

TfrmSelectBank::TfrmSelectBank(QWidget* parent, TdmZVRMain& dm) : QDialog(parent), dm_(dm) {
    // The widgets must exist before BindEvents, which dereferences them. It also means that
    // filling the code lists during building runs none of this dialog's handlers.
    BuildForm();
    BindEvents();
}

void TfrmSelectBank::BuildForm() {
    PlaceForm(*this, {"frmSelectBank",
                      "請在選擇列中點選金融機構名稱",
                      {640, 480},
                      ProgramFontPixels(QStringLiteral("新細明體"), 13)});
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* top = Place<QWidget>(this, "pnlTop", {0, 0, 640, 76}, {.tab = 0});
    labBankTp = Place<QLabel>(top, "labBankTp", {8, 8, 70, 24}, {.caption = "金融類別"});
    ccbxBankTp = Place<TJDBCodeComboBox>(top, "ccbxBankTp", {78, 8, 150, 24}, {.tab = 0});
    labCityID = Place<QLabel>(top, "labCityID", {236, 8, 70, 24}, {.caption = "縣市區域"});
    ccbxCityID = Place<TJDBCodeComboBox>(top, "ccbxCityID", {306, 8, 150, 24}, {.tab = 1});
    labBankKind = Place<QLabel>(top, "labBankKind", {8, 42, 70, 24}, {.caption = "總行名稱"});
    ccbxBankKind = Place<TJDBCodeComboBox>(top, "ccbxBankKind", {78, 42, 300, 24}, {.tab = 2});
    for (TJDBCodeComboBox* combo : {ccbxBankTp, ccbxCityID, ccbxBankKind})
        combo->SetEditReadOnly(true);
    ccbxBankTp->SetCodeIDList({"B", "C", "F", "P"});
    ccbxBankTp->SetCodeNameList({"銀行", "信用合作社", "農漁會", "郵局"});
    btnReselect = Place<TGradBtn>(top, "btnReselect", {470, 8, 160, 26}, {.caption = "重新選擇", .tab = 3});
    btnBankCodeSort =
        Place<TGradBtn>(top, "btnBankCodeSort", {386, 42, 120, 26}, {.caption = "總行代號排序", .tab = 4});
    btnBankNameSort =
        Place<TGradBtn>(top, "btnBankNameSort", {512, 42, 120, 26}, {.caption = "銀行名稱排序", .tab = 5});
    // Hidden until ccbxBankTpChange learns which kind is shown.
    btnBankCodeSort->hide();
    btnBankNameSort->hide();

    mpnlBank = Place<TJDBMemoryParsingPanel>(this, "mpnlBank", {0, 76, 640, 360}, {.tab = 1});
    mpnlBank->BeginLoad();
    mpnlBank->SetMemoryParsing(&dm_.mpCodeBank);
    mpnlBank->Loaded();
    cgrdBank = Place<TJDBGrid>(mpnlBank, "cgrdBank", {4, 4, 632, 352}, {.tab = 0});
    cgrdBank->setAccessibleName(windowTitle()); // the list the dialog offers
    auto column = [this](const char* caption, const char* field, Qt::Alignment alignment) {
        TJDBGridViewField f = cgrdBank->NewField();
        f.Caption = QString::fromUtf8(caption);
        f.JDBDataField = field;
        f.Alignment = alignment;
        return f;
    };
    std::vector<TJDBGridViewField> fields;
    fields.push_back(column("總行代號", "BANK_KIND", Qt::AlignCenter));
    fields.push_back(column("分行代號", "BANK_ID", Qt::AlignCenter));
    fields.push_back(column("金融機構名稱", "NAME", Qt::AlignLeft));
    fields.push_back(column("縣市", "CITY_ID", Qt::AlignCenter));
    // cgrdBankViewFields3ResetData: the city's name.
    fields.back().OnResetData = [this](TJDBGrid*, const std::string&, std::string& text) {
        // The cell text arrives as the CITY_ID code and leaves as the city's name, found by
        // walking mpCodeAddr0, whose current record moves as a side effect. The text is cleared
        // before the search, so an empty or unknown code gives a blank cell instead of the bare
        // code.
        const std::string id = Trim(text);
        TMemoryParsing& cities = dm_.mpCodeAddr0;
        text.clear();
        for (int n = 0; !id.empty() && n < cities.GetRecordCount(); ++n) {
            cities.MoveTo(n);
            if (Trim(cities.GetFieldAsString("ID")) == id) {
                text = Trim(cities.GetFieldAsString("NAME"));
                break;
            }
        }
    };
    cgrdBank->SetViewFields(std::move(fields));
    // Index 2 is the institution name, the third column pushed above; it changes if the columns
    // are reordered.
    cgrdBank->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);

    auto* bottom = Place<QWidget>(this, "pnlBottom", {0, 436, 640, 44}, {.tab = 2});
    btnOK = Place<TGradBtn>(bottom, "btnOK", {220, 8, 90, 28}, {.caption = "確定", .tab = 0});
    btnCancel = Place<TGradBtn>(bottom, "btnCancel", {330, 8, 90, 28}, {.caption = "取消", .tab = 1});
}

void TfrmSelectBank::BindEvents() {
    // While filling_ is set the combos are being changed by code, and running the handlers then
    // would reload or move the table halfway through the fill.
    ccbxBankTp->OnChange = [this](QWidget*) {
        if (!filling_)
            ccbxBankTpChange();
    };
    ccbxCityID->OnChange = [this](QWidget*) {
        if (!filling_)
            ccbxCityIDChange();
    };
    // City and head office share one handler because ccbxCityIDChange reads both combos whichever
    // of them changed.
    ccbxBankKind->OnChange = ccbxCityID->OnChange;
    connect(btnReselect, &TGradBtn::clicked, this, [this] { btnReselectClick(); });
    connect(btnBankCodeSort, &TGradBtn::clicked, this, [this] { btnBankCodeSortClick(); });
    connect(btnBankNameSort, &TGradBtn::clicked, this, [this] { btnBankNameSortClick(); });
    connect(cgrdBank, &QAbstractItemView::doubleClicked, this, [this] { cgrdBankDblClick(); });
    connect(btnOK, &TGradBtn::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &TGradBtn::clicked, this, [this] { btnCancelClick(); });
}

void TfrmSelectBank::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    // FormShow is queued for the event loop and so runs after the show has been handled; shown_
    // keeps a later show from resetting the user's choices.
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

// ---- helpers ----

template <class Step> void TfrmSelectBank::HoldingNotices(Step step) {
    // Runs a step that moves or reloads the table with the panel's notices off, then refreshes the
    // view once. Both ways out switch the notices on again, since after an exception the panel
    // would otherwise stay deaf to the table; the exception itself goes on to the caller.
    mpnlBank->DBDisableNotify();
    try {
        step();
    } catch (...) {
        mpnlBank->DBEnableNotify();
        ShowCurrent();
        throw;
    }
    mpnlBank->DBEnableNotify();
    ShowCurrent();
}

void TfrmSelectBank::ShowCurrent() {
    // The rows are rebuilt before the range check below, because after a reload the old row count
    // would not fit the new table. With no current record the grid is refreshed but not scrolled.
    mpnlBank->ResetData();
    cgrdBank->RefreshRows();
    const int row = dm_.mpCodeBank.GetRecNo();
    if (row >= 0 && row < cgrdBank->model()->rowCount()) {
        const QModelIndex index = cgrdBank->model()->index(row, 0);
        cgrdBank->scrollTo(index, QAbstractItemView::PositionAtTop);
    }
}

void TfrmSelectBank::LoadTable(const std::string& kind) {
    // Name order applies to kind "B" only; for other kinds the saved mode is ignored but kept.
    LoadBankTableShown(dm_, kind, kind == "B" && BankSortMode == "NAME");
}

void TfrmSelectBank::LocateInitialBank() {
    if (InitialBankCode.empty())
        return;
    HoldingNotices([this] {
        // The code is cut into three characters of head office and up to four of branch: "1234567"
        // looks for BANK_KIND "123" and BANK_ID "4567", while "123" looks for an empty branch.
        const std::string code = Trim(InitialBankCode);
        const std::string headOffice = code.substr(0, 3);
        const std::string branch = code.size() > 3 ? code.substr(3, 4) : std::string();
        dm_.mpCodeBank.Locate({"BANK_KIND", "BANK_ID"}, {headOffice, branch}, true);
    });
}

// ---- handlers ----

void TfrmSelectBank::FormShow() {
    // Held while the combos are emptied and refilled, so that the kind handler runs once, by the
    // explicit call below, and not for each change.
    filling_ = true;
    for (TJDBCodeComboBox* combo : {ccbxBankTp, ccbxCityID, ccbxBankKind})
        combo->SetCode({});
    ccbxBankKind->SetCodeIDList({});
    ccbxBankKind->SetCodeNameList({});
    QStringList ids, names;
    TMemoryParsing& cities = dm_.mpCodeAddr0;
    for (int n = 0; n < cities.GetRecordCount(); ++n) {
        cities.MoveTo(n);
        ids << Cp950ToQString(Trim(cities.GetFieldAsString("ID")));
        names << Cp950ToQString(Trim(cities.GetFieldAsString("NAME")));
    }
    ccbxCityID->SetCodeIDList(ids);
    ccbxCityID->SetCodeNameList(names);
    const std::string kind = ShownBankKind(InitialBankType);
    ccbxBankTp->SetCode(kind);
    filling_ = false;
    ccbxBankTpChange();
    LoadTable(kind);
    // Has to follow the loading, since it searches the records of the loaded kind.
    LocateInitialBank();
    if (BankSortMode.empty())
        BankSortMode = "CODE";
}

void TfrmSelectBank::ccbxBankTpChange() {
    const std::string kind = Trim(ccbxBankTp->GetCode());
    const TBankPickerState state = BankPickerStateOf(kind);
    btnBankCodeSort->setVisible(state.sortButtonsShown);
    btnBankNameSort->setVisible(state.sortButtonsShown);
    filling_ = true;
    ccbxBankKind->SetCode({});
    ccbxBankKind->setEnabled(state.bankKindEnabled);
    ccbxCityID->setEnabled(state.cityEnabled);
    QStringList codes, names;
    if (state.bankKindEnabled) {
        TMemoryParsing& kinds = dm_.mpCodeBankKind;
        for (int n = 0; n < kinds.GetRecordCount(); ++n) {
            kinds.MoveTo(n);
            // Only head offices of the chosen kind are offered. Their names carry the code in
            // front, so the list can be read by code as well as by name.
            if (Trim(kinds.GetFieldAsString("BANK_TP")) != kind)
                continue;
            const std::string code = Trim(kinds.GetFieldAsString("BANK_KIND"));
            codes << Cp950ToQString(code);
            names << Cp950ToQString(code + Trim(kinds.GetFieldAsString("NAME")));
        }
    }
    ccbxBankKind->SetCodeIDList(codes);
    ccbxBankKind->SetCodeNameList(names);
    HoldingNotices([&] { LoadTable(kind); });
    // Choices belonging to the previous kind are dropped while filling_ is still set, so emptying
    // the combos does not start a search.
    ccbxBankKind->SetCode({});
    ccbxCityID->SetCode({});
    filling_ = false;
}

void TfrmSelectBank::ccbxCityIDChange() {
    const std::string kind = Trim(ccbxBankTp->GetCode());
    const std::string city = Trim(ccbxCityID->GetCode());
    const std::string headOffice = Trim(ccbxBankKind->GetCode());
    // With neither criterion chosen there is nothing to look for, and the current record stays
    // where it is.
    if (city.empty() && headOffice.empty())
        return;
    HoldingNotices([&] { LocateBank(dm_.mpCodeBank, kind, city, headOffice); });
}

void TfrmSelectBank::btnReselectClick() {
    // With filling_ set, emptying the kind does not reach ccbxBankTpChange. The loaded rows and
    // the enabled states therefore stay as they are, and only the current record goes back to the
    // first.
    filling_ = true;
    for (TJDBCodeComboBox* combo : {ccbxBankTp, ccbxCityID, ccbxBankKind})
        combo->SetCode({});
    filling_ = false;
    HoldingNotices([this] { dm_.mpCodeBank.First(); });
}

void TfrmSelectBank::btnBankCodeSortClick() {
    BankSortMode = "CODE";
    // Reloads through the kind handler so that the new order takes effect; this also empties the
    // head office and city choices.
    ccbxBankTpChange();
}

void TfrmSelectBank::btnBankNameSortClick() {
    BankSortMode = "NAME";
    ccbxBankTpChange();
}

void TfrmSelectBank::cgrdBankDblClick() { btnOKClick(); }

void TfrmSelectBank::btnOKClick() {
    TMemoryParsing& banks = dm_.mpCodeBank;
    // OK means the current record is the answer, so without one the dialog stays open.
    if (banks.GetRecordCount() == 0 || banks.GetRecNo() < 0)
        return;
    // An institution marked "N" is refused only while the return's PayBack amount is above zero;
    // with an amount of 0 the same row is accepted.
    if (CurrentBank(banks).connect == "N" && FieldAmount(dm_.mpCalcAll, "PayBack") > Currency()) {
        ShowMsgInfo("Hint_Upload_ChkBank");
        return;
    }
    accept();
}

void TfrmSelectBank::btnCancelClick() {
    // Browsing may have left another kind in the shared table, so the initial kind is loaded and
    // its record located before the dialog closes. Without an initial code the record stays where
    // loading put it.
    HoldingNotices([this] { LoadTable(ShownBankKind(InitialBankType)); });
    LocateInitialBank();
    reject();
}

bool ShowSelectBank(QWidget* owner, TdmZVRMain& dm, const std::string& initialCode,
                    const std::string& initialType) {
    TfrmSelectBank picker(owner, dm);
    // A local object, so it is destroyed on return even though it has a parent; the chosen record
    // remains in dm.mpCodeBank for the caller to read.
    picker.InitialBankCode = initialCode;
    picker.InitialBankType = initialType;
    return picker.exec() == QDialog::Accepted;
}
