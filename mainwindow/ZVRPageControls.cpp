/*
 * Provides the pieces the data pages are put together from: placed captions and edits, grid
 * columns and clicks, button states, focus helpers and code combos filled from a table. The
 * functions keep no state of their own; what they set lives in the widget they are given.
 * PlaceEdit relies on SetEditInput for the typing rules, and the lists that FillCodeCombo stores
 * are the ones PickPersonCode and CodeText later draw on.
 */
#include "mainwindow/ZVRPageControls.h"

#include "helpers/ZVRLib.h"
#include "recordmodel/DataParsing.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBGrid.h"
#include "recordmodel/widgets/JDBText.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/CalcSecurities.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QAbstractItemView>
#include <QStyle>

#include <vector>

QLabel* PlaceCaption(QWidget* parent, const char* name, const QRect& at, const char* caption) {
    auto* label = Place<QLabel>(parent, name, at, {.caption = QString::fromUtf8(caption)});
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Raised);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A label paints no background by default, so the parent would show through the panel.
    label->setAutoFillBackground(true);
    return label;
}

// Each case sets only what it names. Any leaves the edit's present rules in place, and Big5Only
// does not touch the text types, so calling this again on an edit does not clear earlier rules.
void SetEditInput(TJDBEdit* edit, TEditInput input) {
    switch (input) {
    case TEditInput::Digits:
        edit->SetValidTextType({ceftNumber});
        edit->SetUseBig5Type(cubNo);
        break;
    case TEditInput::DigitsMinus:
        edit->SetValidTextType({ceftNumber, ceftSymbol});
        edit->SetValidSymbols("-");
        edit->SetUseBig5Type(cubNo);
        break;
    case TEditInput::Big5Only:
        edit->SetUseBig5Type(cubOnly);
        break;
    case TEditInput::UpperDigits:
        edit->SetValidTextType({ceftUpperCase, ceftNumber});
        edit->SetUseBig5Type(cubNo);
        break;
    case TEditInput::Any:
        break;
    }
}

TJDBEdit* PlaceEdit(QWidget* parent, const char* name, const QRect& at, const char* field, int maxLength,
                    TEditInput input, int tab) {
    auto* edit = Place<TJDBEdit>(parent, name, at, {.tab = tab});
    edit->SetAutoSetFormat(false);
    // A null or empty field name leaves the edit unbound.
    if (field && *field)
        edit->SetJDBDataField(field);
    edit->SetMaxLength(maxLength);
    SetEditInput(edit, input);
    return edit;
}

void SetReadOnlyLook(TJDBEdit* edit, bool readOnly) {
    edit->setReadOnly(readOnly);
    QPalette palette = edit->palette();
    // The normal colour comes from the style's standard palette, because the edit's own palette
    // may still hold the read-only colour from an earlier call.
    palette.setColor(QPalette::Base, readOnly ? ReadOnlyColor : edit->style()->standardPalette().color(QPalette::Base));
    edit->setPalette(palette);
}

// Reads one unbroken run of matching rows: with keys A, A, B, A and the value A it gives two
// entries, so the table must be sorted by its keys. keyValues needs at least as many entries as
// keyFields, since both are read by the same index. The table's current row moves and is not put
// back.
int FillCodeCombo(TJDBCodeComboBox* combo, TMemoryParsing& table, const char* codeField, const char* nameField,
                  std::initializer_list<const char*> keyFields, std::initializer_list<std::string> keyValues) {
    const std::vector<std::string> fields(keyFields.begin(), keyFields.end());
    const std::vector<std::string> values(keyValues.begin(), keyValues.end());
    auto matches = [&] {
        for (size_t i = 0; i < fields.size(); ++i)
            if (TrimSpaces(table.GetFieldAsString(fields[i])) != TrimSpaces(values[i]))
                return false;
        return true;
    };
    QStringList codes, names;
    int start = 0;
    if (!fields.empty()) {
        // When nothing is located, start stays at the row count: the loop below does not run and
        // the combo gets empty lists.
        start = table.GetRecordCount();
        if (table.Locate(fields, values, true))
            start = table.GetRecNo();
    }
    for (int r = start; r < table.GetRecordCount(); ++r) {
        table.MoveTo(r);
        if (!matches())
            break;
        codes << Cp950ToQString(TrimSpaces(table.GetFieldAsString(codeField)));
        names << Cp950ToQString(TrimSpaces(table.GetFieldAsString(nameField)));
    }
    combo->SetCodeIDList(codes);
    combo->SetCodeNameList(names);
    return static_cast<int>(codes.size());
}

// A null combo counts as one without a code.
std::string CodeText(const TJDBCodeComboBox* combo) {
    return combo ? std::string(TrimSpaces(combo->GetCode())) : std::string();
}

TJDBBitBtn* ActionButton(QWidget* parent, const char* name, TJDBBitBtnKind kind, int x, int y, int tab) {
    return Place<TJDBBitBtn>(parent, name, {x, y, 100, 30}, {.tab = tab}, kind);
}

TJDBGridViewField Column(TJDBGrid* grid, const char* field, const char* caption, bool amount) {
    TJDBGridViewField column = grid->NewField();
    column.JDBDataField = field;
    // Without a caption the column keeps the one it got from NewField.
    if (caption)
        column.Caption = QString::fromUtf8(caption);
    column.UseComma = amount;
    if (amount)
        column.Alignment = Qt::AlignRight | Qt::AlignVCenter;
    return column;
}

// The connection ends when either the grid or the context is destroyed, so whatever the handler
// refers to should live as long as the context.
void ConnectGridClick(TJDBGrid* grid, QObject* context, const std::function<void(bool)>& handler) {
    QObject::connect(grid, &QAbstractItemView::clicked, context, [grid, handler](const QModelIndex& index) {
        TJDBKernel* kernel = grid->GetKernel();
        // A grid without a kernel has no current record, and the handler then gets false.
        handler(kernel && index.row() == kernel->GetDBRecNo());
    });
}

// The cell text comes in as an ID and is overwritten with the name. The returned function refers
// to dm, which must outlive the grid's use of it.
std::function<void(TJDBGrid*, const std::string&, std::string&)> PersonNameColumn(TdmZVRMain& dm) {
    return [&dm](TJDBGrid*, const std::string&, std::string& text) { text = GetPersonName(dm, TrimSpaces(text)); };
}

// Disabling overwrites the button's kind, so the caller passes the wanted kind every time and the
// button need not remember it.
void SetButtonAction(TJDBBitBtn* button, TJDBBitBtnKind kind, bool kept) {
    button->SetKind(kept ? kind : cbkCustom);
    button->SetEnabled(kept);
}


// The focus often sits in an inner widget, such as the line edit of a combo, hence the test for
// descendants.
bool HoldsFocus(const QWidget* control) {
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

// Visibility is judged relative to the window, so a control on a window not yet shown still
// qualifies, while one on a hidden page does not.
void FocusIfPossible(QWidget* control) {
    if (control->isEnabled() && control->isVisibleTo(control->window()))
        control->setFocus(Qt::OtherFocusReason);
}

// Both combos must list the persons in the same order, as only the index links them. With no
// choice the index is -1 and the code is emptied.
void PickPersonCode(const QComboBox* names, TJDBCodeComboBox* codes) {
    const int index = names->currentIndex();
    const QStringList& ids = codes->CodeIDList();
    codes->SetCode(index >= 0 && index < ids.size() ? QStringToCp950(ids[index]) : std::string());
}
