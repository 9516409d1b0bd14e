/*
 * Drives a grid on a kernel panel over three records and checks that its rows, its marked row and
 * the current record stay in step. A click on a row moves the set, and the panel then loads its
 * controls, whereas a refresh reads the rows again and leaves the record alone. A probe control
 * bound to NAME shows what the panel displays at the moment. Resets of the panel normally make the
 * grid read its rows, and a refresh batch puts that off until its outer end.
 */
#include "recordmodel/widgets/JDBGrid.h"

#include "KernelTestSupport.h"

#include <QHeaderView>

namespace {

class Grid : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        AddRecord("王小明", "1", "1234");
        AddRecord("李大同", "2", "200");
        AddRecord("張三", "1", "300");
        // Goes back to record 0 after the appends, where the tests expect to start.
        set.First();
        name = new TProbeControl(panel, "name");
        name->SetJDBDataField("NAME");
        grid = new TJDBGrid(panel);
        grid->setGeometry(0, 40, 400, 200);
        // NewField hands out a column by value, so the settings made on it reach the grid only
        // through SetViewFields.
        auto nameColumn = grid->NewField();
        nameColumn.JDBDataField = "NAME";
        auto amountColumn = grid->NewField();
        amountColumn.JDBDataField = "AMT";
        amountColumn.Caption = QString::fromUtf8("所得");
        amountColumn.UseComma = true;
        amountColumn.Alignment = Qt::AlignRight;
        grid->SetViewFields({nameColumn, amountColumn});
        ShowActive(form);
    }

    void ClickRow(int row) {
        // Takes the cell's place from the laid out view and clicks the viewport, the widget that
        // receives mouse events in a Qt item view.
        QRect cell = grid->visualRect(grid->model()->index(row, 0));
        Click(grid->viewport(), cell.center());
    }

    TProbeControl* name;
    TJDBGrid* grid;
};

TEST_F(Grid, ShowsEveryRecordWithItsColumns) {
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->CellText(1, 0), QString::fromUtf8("李大同"));
    EXPECT_EQ(grid->CellText(0, 1), "1,234");
    // This column has no Caption of its own, so its heading is the label declared for the field.
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal), QString::fromUtf8("姓名"));
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal), QString::fromUtf8("所得"));
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

// Each column reads its own field of the row's record, a field the set
// lacks reads empty, and a column's hook gets its column's text.
TEST_F(Grid, EachColumnShowsItsOwnFieldOfTheRecord) {
    auto nameColumn = grid->NewField();
    nameColumn.JDBDataField = "NAME";
    auto missingColumn = grid->NewField();
    missingColumn.JDBDataField = "NOSUCH";
    auto kindColumn = grid->NewField();
    kindColumn.JDBDataField = "KIND";
    std::vector<std::string> hooked;
    // The text comes by reference: the hook records what was read, and what it appends is what the
    // cell shows, so 1 becomes 1!.
    kindColumn.OnResetData = [&hooked](TJDBGrid*, const std::string& field, std::string& text) {
        hooked.push_back(field + "=" + text);
        text += "!";
    };
    auto amountColumn = grid->NewField();
    amountColumn.JDBDataField = "AMT";
    grid->SetViewFields({nameColumn, missingColumn, kindColumn, amountColumn});
    grid->RefreshRows();
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(grid->CellText(2, 0), QString::fromUtf8("張三"));
    EXPECT_EQ(grid->CellText(2, 1), "");
    EXPECT_EQ(grid->CellText(2, 2), "1!");
    EXPECT_EQ(grid->CellText(2, 3), "300");
    EXPECT_EQ(grid->CellText(1, 2), "2!");
    ASSERT_GE(hooked.size(), 3u);
    // Setting the columns may have read the rows before, so only the last three calls, one for
    // each row, are compared.
    EXPECT_EQ(std::vector<std::string>(hooked.end() - 3, hooked.end()),
              (std::vector<std::string>{"KIND=1", "KIND=2", "KIND=1"}));
}

TEST_F(Grid, AmountsRoundToTwoDecimalsWithSeparators) {
    EXPECT_EQ(GridAmountText("1234.5"), "1,234.5");
    // A third decimal of 5 rounds up, and negative amounts round away from zero. Empty text
    // becomes 0 here, while FormatMoneyDisplay leaves it empty.
    EXPECT_EQ(GridAmountText("1234567.005"), "1,234,567.01");
    EXPECT_EQ(GridAmountText("-1234.567"), "-1,234.57");
    EXPECT_EQ(GridAmountText("x"), "0");
    EXPECT_EQ(GridAmountText(""), "0");
}

TEST_F(Grid, ClickOnARowShowsThatRecord) {
    ClickRow(2);
    EXPECT_EQ(set.GetRecNo(), 2);
    EXPECT_EQ(Cp950ToUtf8(name->Value()), "張三");
    EXPECT_EQ(grid->currentIndex().row(), 2);
}

TEST_F(Grid, ClickOnTheCurrentRowShowsItAgainOnlyAfterAClear) {
    // A marker that reaches no record: it would be lost if the click on the current row loaded the
    // controls again.
    name->SetValue("typed");
    ClickRow(0);
    EXPECT_EQ(name->Value(), "typed");
    panel->ClearRecord();
    ClickRow(0);
    EXPECT_EQ(Cp950ToUtf8(name->Value()), "王小明");
    EXPECT_FALSE(panel->ClearedScreen());
}

TEST_F(Grid, EmptySetShowsOneEmptyRowThatDoesNotMove) {
    set.ClearRecords();
    // The single row is a placeholder and not a record, so clicking it must not reset the
    // controls.
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->CellText(0, 0), "");
    EXPECT_EQ(grid->currentIndex().row(), 0);
    int resets = 0;
    panel->AfterResetData = [&](TJDBKernel*) { ++resets; };
    ClickRow(0);
    // Clicks near the bottom of the viewport, below the placeholder row.
    Click(grid->viewport(), QPoint(10, grid->viewport()->height() - 5));
    EXPECT_EQ(resets, 0);
}

TEST_F(Grid, RefreshReadsTheRowsWithoutMovingTheRecord) {
    set.MoveTo(1);
    int moves = 0;
    panel->OnActionSuccess = nullptr;
    // Takes the panel's place as listener of the set to count record changes, and passes every
    // message on so that panel and grid still react as usual.
    struct Counter : TParsingListener {
        int* moves;
        TParsingListener* panel;
        void ParsingNotify(uint32_t message, TCustomInfoParsing& sender) override {
            if (message == WM_PARSINGRECORDCHANGED)
                ++*moves;
            panel->ParsingNotify(message, sender);
        }
    } counter;
    counter.moves = &moves;
    counter.panel = panel;
    set.BindPanel(&counter);
    grid->RefreshRows();
    // The counter is a local variable, so the panel has to be put back before the set could notify
    // an object that is gone.
    set.BindPanel(panel);
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(set.GetRecNo(), 1);
    EXPECT_EQ(grid->currentIndex().row(), 1);
}

TEST_F(Grid, QueryModeRefreshKeepsTheRecordTheControlsShow) {
    name->SetValue(Utf8ToCp950("李"));
    // Entering query mode searches with the typed 李 and lands on record 1, the only name that
    // contains it.
    panel->SetQueryMode(true);
    ASSERT_EQ(set.GetRecNo(), 1);
    // No match before: the grid refreshes while the kernel is at its start.
    EXPECT_FALSE(panel->PriorRecord());
    EXPECT_TRUE(panel->AtFirst());
    EXPECT_EQ(set.GetRecNo(), 1);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(Cp950ToUtf8(name->Value()), "李大同");
    name->SetValue(Utf8ToCp950("李小同"));
    // Shows why the position matters: had the refresh left the set on record 0, this update would
    // overwrite the wrong person's name.
    EXPECT_TRUE(panel->UpdateRecord());
    EXPECT_EQ(FieldOf(0, "NAME"), "王小明");
    EXPECT_EQ(FieldOf(1, "NAME"), "李小同");
}

TEST_F(Grid, WithoutReadingTheGridShowsOneEmptyRow) {
    // With reading turned off the grid looks as it does for an empty set, although the records are
    // still there.
    grid->SetReadAllData(false);
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->CellText(0, 0), "");
    grid->SetReadAllData(true);
    EXPECT_EQ(grid->model()->rowCount(), 3);
}

} // namespace

// Resets of the panel while a batch lives read the grid's rows once, when
// the batch ends, and then as the records are at its end; a grid asked for
// its rows or told to unmark its row inside the batch reads them first, so
// that what it does next holds; nested batches read at the outer end.
TEST_F(Grid, ResetsInsideARefreshBatchReadTheRowsOnceAtItsEnd) {
    std::vector<TJDBGridViewField> fields = grid->ViewFields();
    int reads = 0;
    // The hook sits on one column only, so it runs once per row and reads counts rows: one full
    // read adds 3.
    fields[0].OnResetData = [&reads](TJDBGrid*, const std::string&, std::string&) { ++reads; };
    grid->SetViewFields(fields);
    // Discards the reads caused by setting the columns.
    reads = 0;
    {
        TJDBGrid::TRefreshBatch outer;
        {
            TJDBGrid::TRefreshBatch inner;
            panel->ResetData();
            // The end of the inner batch right after this reads nothing, because the outer one is
            // still alive.
            panel->ResetData();
        }
        set.MoveTo(2);
        set.SetFieldAsString("NAME", Utf8ToCp950("張三豐"));
        set.Post();
        panel->ResetData();
        EXPECT_EQ(reads, 0) << "nothing read before the outer batch ends";
        outer.End();
        EXPECT_EQ(reads, 3) << "each of the three rows read once";
        // Ending twice is harmless, and so is the destructor that runs after an explicit End: the
        // rows are no longer due.
        outer.End();
        EXPECT_EQ(reads, 3);
    }
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(grid->CellText(2, 0), QString::fromUtf8("張三豐"));
    EXPECT_EQ(grid->currentIndex().row(), 2);

    reads = 0;
    {
        TJDBGrid::TRefreshBatch batch;
        panel->ResetData();
        // If the rows were still due afterwards, the read at the end of the batch would mark the
        // current row again and undo this.
        grid->UnmarkCurrentRow();
        EXPECT_EQ(reads, 3) << "unmarking reads the due rows first";
    }
    EXPECT_EQ(reads, 3) << "no rows left due";
    EXPECT_FALSE(grid->RowMarked()) << "the row stays unmarked after the batch";
    {
        TJDBGrid::TRefreshBatch batch;
        set.MoveTo(0);
        set.SetFieldAsString("NAME", Utf8ToCp950("王大明"));
        set.Post();
        // Asking for a cell inside the batch forces the due read, so the new name is already
        // there. No ResetData is needed: moving and posting made the rows due.
        EXPECT_EQ(grid->CellText(0, 0), QString::fromUtf8("王大明"));
        EXPECT_TRUE(grid->RowMarked());
    }
    // The count was not reset for this batch: 3 from the one before and 3 from the read that
    // CellText forced, with none added at the end.
    EXPECT_EQ(reads, 6);
}
