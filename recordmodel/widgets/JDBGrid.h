#pragma once
// The bound grid: one row per record of the kernel's record source, one
// column per configured field. Clicking a row makes its record current and
// shows it in the panel. Rows are read without moving the current record.
#include "recordmodel/widgets/JDBKernel.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <string>
#include <vector>

class TJDBGrid;

// One column.
struct TJDBGridViewField {
    QString Caption; // the header; empty: the field's display label
    std::string JDBDataField;
    Qt::Alignment Alignment = Qt::AlignLeft;
    bool UseComma = false; // an amount with thousands separators, at most two decimals
    QColor UnSelectColor, SelectColor, FixedColor; // invalid: the grid's palette
    QFont UnSelectFont, SelectFont, FixedFont;     // set by the grid at creation
    // May change a cell text after it was read (CP950 bytes).
    std::function<void(TJDBGrid* grid, const std::string& fieldName, std::string& text)> OnResetData;
    // The same with the record the row shows, for a cell made of several fields.
    std::function<void(TJDBGrid* grid, int recNo, std::string& text)> OnRecordText;
};

// The rows of the grid: the texts of every record, read at each refresh.
class TJDBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TJDBGridModel(TJDBGrid* grid);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void SetRows(std::vector<std::vector<QString>> rows, int recordCount);
    int RecordCount() const { return recordCount_; }
    QString Text(int row, int column) const;

private:
    TJDBGrid* grid_;
    std::vector<std::vector<QString>> rows_;
    int recordCount_ = 0;
};

class TJDBGrid : public TJDBKernelClient<QTableView> {
    Q_OBJECT
public:
    explicit TJDBGrid(QWidget* parent = nullptr);

    // A column with the grid's fonts, to fill in and pass to SetViewFields.
    TJDBGridViewField NewField() const;
    const std::vector<TJDBGridViewField>& ViewFields() const { return viewFields_; }
    void SetViewFields(std::vector<TJDBGridViewField> fields);
    TJDBGridViewField& ViewField(int index) { return viewFields_[index]; }
    // Read rows from the kernel; False shows one empty row.
    bool ReadAllData() const { return readAllData_; }
    void SetReadAllData(bool value);

    // Rebuilds the rows from the kernel and selects the current record's row;
    // a grid without records marks no row.
    void RefreshRows();
    // No row is marked while the form shows no record in its editors; the
    // next click on a row, the current record's too, shows that record.
    void UnmarkCurrentRow();
    bool RowMarked() const;
    // The text of a cell as shown.
    QString CellText(int row, int column) const;

    void JDBKernelMessage(TJDBKernelMessage& message) override;
    void SetKernel(TJDBKernel* kernel) override;

    // While a batch lives, a grid whose kernel resets reads its rows once,
    // when the last batch ends, however often the kernel reset: a page's
    // panels reset several times as it is entered. The grid's own calls
    // (RefreshRows, UnmarkCurrentRow, RowMarked, CellText) read the rows
    // first when they are due.
    class TRefreshBatch {
    public:
        TRefreshBatch();
        // Ends the batch when End did not: a failure to read rows then is logged.
        ~TRefreshBatch();
        TRefreshBatch(const TRefreshBatch&) = delete;
        TRefreshBatch& operator=(const TRefreshBatch&) = delete;
        // Ends the batch; the last one reads the due rows (and may throw as
        // RefreshRows does). Once only.
        void End();

    private:
        bool open_ = true;
    };

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool unmarked_ = false;
    friend class TJDBGridModel;
    // The row of record recNo; `fieldNames` are the view fields' data fields.
    std::vector<QString> ReadRow(int recNo, const std::vector<std::string>& fieldNames);
    void SelectRecordRow(int row);

    TJDBGridModel* model_;
    std::vector<TJDBGridViewField> viewFields_;
    bool readAllData_ = true;
    bool refreshing_ = false;
    bool rowsDue_ = false;
    // Reads the rows now when a batch left them due.
    void RefreshDueRows() const;
};

// A field text as an amount rounded to two decimals with thousands
// separators ("1,234.5"); "0" for a text that is no amount.
std::string GridAmountText(const std::string& fieldText);
