/*
 * Shows the kernel's records as table rows of ready-made texts. RefreshRows reads the records
 * through ReadRow, hands the texts to the model and selects the row of the kernel's current
 * record. A reset message from the kernel starts such a rebuild at once or, while a refresh batch
 * is open, when the last batch ends. In the other direction a click or key move goes through
 * SelectRecordRow, which moves the kernel and resets it, and that reset rebuilds the rows again.
 * The refreshing_ flag keeps the selection made by a rebuild from moving the kernel in turn.
 */
#include "recordmodel/widgets/JDBGrid.h"

#include "helpers/Currency.h"
#include "helpers/LogUtil.h"
#include "recordmodel/widgets/JDBEditRules.h"
#include "recordmodel/widgets/JDBText.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <utility>
#include <vector>

namespace {

// Selected cells take their column's select colour and font.
class ColumnDelegate : public QStyledItemDelegate {
public:
    ColumnDelegate(TJDBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Unselected cells keep the colour and font the model supplies. The column test covers the
        // one placeholder column the model reports when no fields are configured.
        if (!(option->state & QStyle::State_Selected) ||
            index.column() >= static_cast<int>(grid_->ViewFields().size()))
            return;
        const TJDBGridViewField& field = grid_->ViewFields()[index.column()];
        if (field.SelectColor.isValid())
            option->palette.setColor(QPalette::Highlight, field.SelectColor);
        option->font = field.SelectFont;
    }

private:
    TJDBGrid* grid_;
};

// The batches open and the grids whose rows they left due.
int openBatches = 0;
// The pointers are weak because a grid may be destroyed while a batch is open; End then finds null
// and passes it over.
std::vector<QPointer<TJDBGrid>>& DueGrids() {
    static std::vector<QPointer<TJDBGrid>> grids;
    return grids;
}

} // namespace

TJDBGrid::TRefreshBatch::TRefreshBatch() { ++openBatches; }

TJDBGrid::TRefreshBatch::~TRefreshBatch() {
    // An exception that left a destructor would end the program, so it stops here.
    try {
        End();
    } catch (const std::exception& e) {
        AppendActionLog(std::string("表格資料讀取失敗: ") + e.what());
    }
}

void TJDBGrid::TRefreshBatch::End() {
    // The exchange makes a second call do nothing, so End followed by the destructor lowers the
    // counter once. With two nested batches the inner one brings it from 2 to 1 and leaves the
    // reading to the outer one.
    if (!std::exchange(open_, false) || --openBatches > 0)
        return;
    // One at a time: after a failure the others stay due for the next batch.
    std::vector<QPointer<TJDBGrid>>& due = DueGrids();
    while (!due.empty()) {
        const QPointer<TJDBGrid> grid = due.front();
        // Taken off the list before it is read, so that a grid whose read throws does not stay at
        // the front.
        due.erase(due.begin());
        if (grid)
            grid->RefreshDueRows();
    }
}

std::string GridAmountText(const std::string& fieldText) {
    std::string fixed = Currency::FromText(fieldText).value_or(Currency()).ToFixed(2);
    // Stripping stops at the point, so zeros of the integer part survive: "1200.00" becomes
    // "1200." and then "1200", while "1234.50" becomes "1234.5".
    while (fixed.back() == '0')
        fixed.pop_back();
    if (fixed.back() == '.')
        fixed.pop_back();
    // A small negative amount that rounds to "-0.00" is stripped to "-0"; it is shown without the
    // sign.
    return GroupThousands(fixed == "-0" ? "0" : fixed);
}

// --- TJDBGridModel ---

TJDBGridModel::TJDBGridModel(TJDBGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

int TJDBGridModel::rowCount(const QModelIndex& parent) const {
    // At least one row is reported, so a grid without records shows a blank one. RecordCount keeps
    // the true number, and Text gives an empty string for the blank row.
    return parent.isValid() ? 0 : std::max<int>(1, static_cast<int>(rows_.size()));
}

int TJDBGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max<int>(1, static_cast<int>(grid_->viewFields_.size()));
}

QVariant TJDBGridModel::data(const QModelIndex& index, int role) const {
    int column = index.column();
    // Column 0 exists even without view fields; field is then null and the defaults below apply.
    bool configured = column < static_cast<int>(grid_->viewFields_.size());
    const TJDBGridViewField* field = configured ? &grid_->viewFields_[column] : nullptr;
    switch (role) {
    case Qt::DisplayRole:
        return Text(index.row(), column);
    case Qt::TextAlignmentRole:
        return static_cast<int>((field ? field->Alignment : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        return field && field->UnSelectColor.isValid() ? QVariant(field->UnSelectColor) : QVariant();
    case Qt::FontRole:
        return field ? QVariant(field->UnSelectFont) : QVariant();
    default:
        return {};
    }
}

QVariant TJDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section >= static_cast<int>(grid_->viewFields_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    const TJDBGridViewField& field = grid_->viewFields_[section];
    switch (role) {
    case Qt::DisplayRole:
        if (!field.Caption.isEmpty())
            return field.Caption;
        return grid_->kernel_
                   ? QString::fromStdString(grid_->kernel_->GetFieldDisplayLabel(field.JDBDataField))
                   : QString();
    case Qt::BackgroundRole:
        return field.FixedColor.isValid() ? QVariant(field.FixedColor) : QVariant();
    case Qt::FontRole:
        return field.FixedFont;
    default:
        return {};
    }
}

QString TJDBGridModel::Text(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 ||
        column >= static_cast<int>(rows_[row].size()))
        return {};
    return rows_[row][column];
}

void TJDBGridModel::SetRows(std::vector<std::vector<QString>> rows, int recordCount) {
    // The reset also drops the view's current index and selection, which is why RefreshRows
    // selects a row again afterwards.
    beginResetModel();
    rows_ = std::move(rows);
    recordCount_ = recordCount;
    endResetModel();
}

// --- TJDBGrid ---

TJDBGrid::TJDBGrid(QWidget* parent) : TJDBKernelClient<QTableView>(parent), model_(new TJDBGridModel(this)) {
    setModel(model_);
    setItemDelegate(new ColumnDelegate(this));
    setFocusPolicy(Qt::StrongFocus);
    // Tab leaves the grid for the next control instead of stepping through its cells.
    setTabKeyNavigation(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    BindToParent();
}

TJDBGridViewField TJDBGrid::NewField() const {
    TJDBGridViewField field;
    field.UnSelectFont = field.SelectFont = field.FixedFont = font();
    return field;
}

void TJDBGrid::SetViewFields(std::vector<TJDBGridViewField> fields) {
    viewFields_ = std::move(fields);
    RefreshRows();
}

void TJDBGrid::SetReadAllData(bool value) {
    readAllData_ = value;
    RefreshRows();
}

void TJDBGrid::SetKernel(TJDBKernel* kernel) {
    if (kernel == kernel_)
        return;
    kernel_ = kernel;
    RefreshRows();
}

void TJDBGrid::JDBKernelMessage(TJDBKernelMessage& message) {
    if (message.WParam != JDB_RESETDATA)
        return;
    if (openBatches == 0) {
        RefreshRows();
    } else if (!rowsDue_) {
        // The flag keeps a grid on the list once: three resets within a batch add one entry and
        // cost one read.
        rowsDue_ = true;
        DueGrids().emplace_back(this);
    }
}

void TJDBGrid::RefreshDueRows() const {
    // The cast lets the const queries RowMarked and CellText bring the rows up to date before they
    // answer.
    if (rowsDue_)
        const_cast<TJDBGrid*>(this)->RefreshRows();
}

std::vector<QString> TJDBGrid::ReadRow(int recNo, const std::vector<std::string>& fieldNames) {
    // The texts come back in the order of fieldNames, which has to run parallel to viewFields_, as
    // both are read with the same index.
    std::vector<std::string> texts = kernel_->GetRecordFieldTexts(recNo, fieldNames);
    std::vector<QString> row;
    for (size_t i = 0; i < viewFields_.size(); ++i) {
        const TJDBGridViewField& field = viewFields_[i];
        std::string& text = texts[i];
        // The order matters: handlers receive the amount already grouped, OnRecordText sees what
        // OnResetData left, and the conversion comes last because both handlers work on CP950
        // bytes.
        if (field.UseComma)
            text = GridAmountText(text);
        if (field.OnResetData)
            field.OnResetData(this, field.JDBDataField, text);
        if (field.OnRecordText)
            field.OnRecordText(this, recNo, text);
        row.push_back(Cp950ToQString(text));
    }
    return row;
}

// Every row is read from the record bytes; the current record, its end
// flags and the panel stay as they are (also in query mode).
void TJDBGrid::RefreshRows() {
    // Cleared before reading, so that after a failed read the next reset in a batch can put the
    // grid on the list again.
    rowsDue_ = false;
    std::vector<std::vector<QString>> rows;
    int count = 0;
    if (readAllData_ && kernel_) {
        count = kernel_->GetDBRecordCount();
        std::vector<std::string> fieldNames;
        for (const TJDBGridViewField& field : viewFields_)
            fieldNames.push_back(field.JDBDataField);
        for (int r = 0; r < count; ++r)
            rows.push_back(ReadRow(r, fieldNames));
    }
    // currentChanged ignores the index changes made from here on until the flag is lowered.
    refreshing_ = true;
    model_->SetRows(std::move(rows), count);
    int recNo = kernel_ && readAllData_ ? kernel_->GetDBRecNo() : -1;
    // A record number outside the rows, or -1 without a kernel, falls back to row 0. With no
    // records that is the blank row, whose mark is removed below.
    setCurrentIndex(model_->index(recNo >= 0 && recNo < std::max(1, count) ? recNo : 0, 0));
    unmarked_ = false;
    if (count == 0)
        clearSelection();
    refreshing_ = false;
    viewport()->update();
}

void TJDBGrid::UnmarkCurrentRow() {
    // Due rows come first: RefreshRows selects a row and lowers unmarked_, which would undo the
    // two steps below if it ran later.
    RefreshDueRows();
    unmarked_ = true;
    clearSelection();
}

bool TJDBGrid::RowMarked() const {
    RefreshDueRows();
    return selectionModel()->hasSelection();
}

QString TJDBGrid::CellText(int row, int column) const {
    RefreshDueRows();
    return model_->Text(row, column);
}

void TJDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (!refreshing_ && current.isValid())
        SelectRecordRow(current.row());
}

void TJDBGrid::mousePressEvent(QMouseEvent* event) {
    QModelIndex at = indexAt(event->position().toPoint());
    // Taken before the base class handles the press, since that moves the current index. A press
    // on the row that is already current may bring no currentChanged, so it is handled here.
    bool sameRow = at.isValid() && at.row() == currentIndex().row();
    QTableView::mousePressEvent(event);
    if (sameRow)
        SelectRecordRow(at.row());
}

// A row with a record moves the kernel there (or shows it again when the
// panel was cleared); a row without one changes nothing.
void TJDBGrid::SelectRecordRow(int row) {
    if (!kernel_ || row < 0 || row >= model_->RecordCount())
        return;
    // Nothing is to be done when the kernel already stands on this record and shows it. A cleared
    // panel or an unmarked row still needs the reset below to bring the record back.
    if (row == kernel_->GetDBRecNo() && !kernel_->ClearedScreen() && !unmarked_)
        return;
    unmarked_ = false;
    // While another user action runs this does nothing and the kernel keeps its record. An
    // exception from the move or the reset ends in a message box.
    TJDBKernel::RunUserAction([this, row] {
        kernel_->DBMoveTo(row);
        kernel_->ResetData();
    });
}
