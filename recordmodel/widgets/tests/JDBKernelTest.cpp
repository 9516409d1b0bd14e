// The kernel over a real record set: the notice broadcast, the record
// actions with their checks, query by example, the Enter key, shortcuts and
// the guards against repeated and overlapping actions.
#include "KernelTestSupport.h"
#include "recordmodel/widgets/JDBBitBtn.h"
#include "recordmodel/widgets/JDBEdit.h"

#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>

#include <fstream>

namespace {

using Log = std::vector<std::string>;

// Three people with kinds 1, 2 and 1, the cursor on record 0, and two probes bound to NAME and
// KIND. The query tests count on kind 1 standing at 0 and 2, and kind 2 at 1 alone.
class Kernel : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        AddRecord("王小明", "1", "100");
        AddRecord("李大同", "2", "200");
        AddRecord("張三", "1", "300");
        set.First();
        name = new TProbeControl(panel, "name");
        name->SetJDBDataField("NAME");
        kind = new TProbeControl(panel, "kind");
        kind->SetJDBDataField("KIND");
        kind->move(0, 40);
        ShowActive(form);
    }

    int Count() { return set.GetRecordCount(); }

    TProbeControl* name;
    TProbeControl* kind;
};

// The log holds name:WParam, 2 for the refresh notice and 7 for the query one. A parent logs
// before its child, b is reached through a plain frame, and x stays out of the outer walk because
// its panel is a kernel itself.
TEST_F(Kernel, BroadcastVisitsChildrenInOrderDepthFirstAndSkipsNestedKernels) {
    Log log;
    QWidget host;
    auto* outer = new TJDBMemoryParsingPanel(&host);
    new TProbeControl(outer, "a", &log);
    auto* parent = new TProbeControl(outer, "p", &log);
    new TProbeControl(parent, "q", &log);
    auto* inner = new TJDBMemoryParsingPanel(outer);
    new TProbeControl(inner, "x", &log);
    auto* frame = new QFrame(outer);
    new TProbeControl(frame, "b", &log);
    new TProbeControl(outer, "d", &log);
    log.clear();
    outer->Broadcast(JDB_REFRESHSTATE);
    EXPECT_EQ(log, (Log{"a:2", "p:2", "q:2", "b:2", "d:2"}));
    log.clear();
    inner->Broadcast(JDB_QUERYMODE);
    EXPECT_EQ(log, (Log{"x:7"}));
}

// The answer follows the current parent chain: nothing under a loose frame, panel once the frame
// moves in, inner once the probe moves. FindParentKernel starts above the widget it is given, so
// inner yields panel and not itself.
TEST_F(Kernel, ControlsBindToTheNearestKernelAlsoWhenTheirPanelMovesIn) {
    auto* frame = new QFrame;
    auto* probe = new TProbeControl(frame, "p");
    EXPECT_EQ(probe->GetKernel(), nullptr);
    frame->setParent(panel);
    EXPECT_EQ(probe->GetKernel(), panel);
    auto* inner = new TJDBMemoryParsingPanel(panel);
    probe->setParent(inner);
    EXPECT_EQ(probe->GetKernel(), inner);
    EXPECT_EQ(FindParentKernel(inner), panel);
    EXPECT_EQ(FindParentKernel(panel), nullptr);
    EXPECT_EQ(GetBoundField(new QLineEdit(panel)), "");
}

// Typing into the probes changes neither the set nor its current record. The hook looks just
// before the values are written: still 3 records and record 0 as it was; afterwards there are 4,
// with the new one current.
TEST_F(Kernel, AppendWritesTheRecordOnlyThroughTheRewriteBroadcast) {
    name->SetValue(Utf8ToCp950("趙六"));
    kind->SetValue("3");
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Current("NAME"), "王小明");
    // Starts at -1 so that a hook that never ran cannot pass for a count.
    int countAtRewrite = -1;
    std::string firstAtRewrite;
    panel->BeforeRewriteData = [&](TJDBKernel*) {
        countAtRewrite = Count();
        firstAtRewrite = FieldOf(0, "NAME");
    };
    EXPECT_TRUE(panel->AppendRecord());
    EXPECT_EQ(countAtRewrite, 3);
    EXPECT_EQ(firstAtRewrite, "王小明");
    ASSERT_EQ(Count(), 4);
    EXPECT_EQ(Current("NAME"), "趙六");
    EXPECT_EQ(Current("KIND"), "3");
    EXPECT_EQ(panel->State(), csttNone);
    EXPECT_FALSE(panel->Busy());
}

// Update writes record 1 in place. Delete asks first, then the record behind moves up: 張三 goes
// from 2 to 1, becomes current and shows in the probe.
TEST_F(Kernel, UpdateAndDeleteChangeTheCurrentRecord) {
    set.MoveTo(1);
    name->SetValue(Utf8ToCp950("李小同"));
    EXPECT_EQ(FieldOf(1, "NAME"), "李大同");
    std::vector<TJDBStateType> successes;
    panel->OnActionSuccess = [&](TJDBKernel*, TJDBStateType s) { successes.push_back(s); };
    EXPECT_TRUE(panel->UpdateRecord());
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(FieldOf(1, "NAME"), "李小同");
    EXPECT_TRUE(panel->DeleteRecord());
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "您確定要刪除資料嗎?");
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Current("NAME"), "張三");
    EXPECT_EQ(Cp950ToUtf8(name->Value()), "張三");
    EXPECT_EQ(successes, (std::vector<TJDBStateType>{csttUpdate, csttDelete}));
}

TEST_F(Kernel, DeleteAnsweredNoDeletesNothingAndTellsNoOne) {
    ui->messageAnswers = {mrNo};
    bool after = false;
    panel->AfterDelete = [&](TJDBKernel*) { after = true; };
    panel->OnActionSuccess = [&](TJDBKernel*, TJDBStateType) { after = true; };
    EXPECT_FALSE(panel->DeleteRecord());
    EXPECT_EQ(Count(), 3);
    EXPECT_FALSE(after);
}

// The checks run before BeforeUpdate, so a failure stops the action with handler and record
// untouched. The kernel words the error with the field's label 類別 unless the control supplies its
// own text in checkError.
TEST_F(Kernel, FailingCheckLeavesTheRecordAndFocusesTheControl) {
    // The focus starts on name, so finding it on kind later proves that the failed check moved it.
    name->setFocus();
    name->SetValue(Utf8ToCp950("改名"));
    kind->failCheck = true;
    bool before = false;
    panel->BeforeUpdate = [&](TJDBKernel*, bool&) { before = true; };
    EXPECT_FALSE(panel->UpdateRecord());
    EXPECT_FALSE(before);
    EXPECT_EQ(FieldOf(0, "NAME"), "王小明");
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].kind, MessageKindError);
    EXPECT_EQ(ui->messages[0].text, "[類別]不可為空白且格式錯誤, 請重新輸入！");
    EXPECT_EQ(QApplication::focusWidget(), kind);
    kind->checkError = "類別錯了";
    EXPECT_FALSE(panel->AppendRecord());
    EXPECT_EQ(ui->messages.back().text, "類別錯了");
    EXPECT_EQ(Count(), 3);
}

// CheckData returns true when it found an error, so false means that nothing failed. The three
// probes set to fail are never asked, and name alone counts a check.
TEST_F(Kernel, HiddenDisabledAndNestedControlsAreNotChecked) {
    kind->failCheck = true;
    kind->hide();
    auto* off = new TProbeControl(panel, "off");
    off->failCheck = true;
    off->setEnabled(false);
    auto* inner = new TJDBMemoryParsingPanel(panel);
    auto* nested = new TProbeControl(inner, "nested");
    nested->failCheck = true;
    EXPECT_FALSE(panel->CheckData());
    EXPECT_EQ(kind->checks + off->checks + nested->checks, 0);
    EXPECT_EQ(name->checks, 1);
}

// Setting allow drops the failure together with its message box. An error from OnCheckAllData has
// no field, so its report starts with a bare colon; c is not kind there, allow becomes false and
// CheckData returns true.
TEST_F(Kernel, CheckErrorHandlerMayLetAFailurePass) {
    kind->failCheck = true;
    std::string reported;
    panel->OnCheckErrorResult = [&](TJDBKernel*, QWidget* c, const std::string& field,
                                    const std::string& text, bool& allow) {
        reported = field + ":" + text;
        allow = c == kind;
    };
    EXPECT_FALSE(panel->CheckData());
    EXPECT_EQ(reported, "KIND:[類別]不可為空白且格式錯誤, 請重新輸入！");
    EXPECT_TRUE(ui->messages.empty());
    panel->OnCheckAllData = [](TJDBKernel*, std::string& text, bool& hasError) {
        text = "整筆不對";
        hasError = true;
    };
    EXPECT_TRUE(panel->CheckData());
    EXPECT_EQ(reported, ":整筆不對");
}

// With SingleRecord on, an append is turned away before BeforeAppend is raised. Update does that
// job when the set is empty, taking it from 0 records to 1.
TEST_F(Kernel, UpdateOnAnEmptySingleRecordSetCreatesTheRecord) {
    set.ClearRecords();
    panel->SingleRecord = true;
    bool fired = false;
    panel->BeforeAppend = [&](TJDBKernel*, bool&) { fired = true; };
    name->SetValue(Utf8ToCp950("本人"));
    EXPECT_FALSE(panel->AppendRecord());
    EXPECT_FALSE(fired);
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(panel->UpdateRecord());
    ASSERT_EQ(Count(), 1);
    EXPECT_EQ(FieldOf(0, "NAME"), "本人");
}

// Both requests send the cursor from 2 to 0 and are otherwise refused: NextRecord returns false
// and query mode stays off.
TEST_F(Kernel, SingleRecordNavigationAndQueryGoToTheFirstRecord) {
    panel->SingleRecord = true;
    set.MoveTo(2);
    EXPECT_FALSE(panel->NextRecord());
    EXPECT_EQ(set.GetRecNo(), 0);
    set.MoveTo(2);
    panel->SetQueryMode(true);
    EXPECT_FALSE(panel->QueryMode());
    EXPECT_EQ(set.GetRecNo(), 0);
}

// A throw halfway through the write-back must undo what was already written: kind 9 ends up
// neither in a fourth record nor in record 0. Direct calls let the exception out, but state and
// busy flag are reset.
TEST_F(Kernel, FailedWriteBackStoresNoHalfRecord) {
    name->SetValue(Utf8ToCp950("趙六"));
    kind->SetValue("9");
    // The kind is written first, then writing the name fails.
    name->OnRewriteData = [](QWidget*, const std::string&, std::string&) { throw Exception("寫入失敗"); };
    bool told = false;
    panel->AfterAppend = [&](TJDBKernel*) { told = true; };
    panel->OnActionSuccess = [&](TJDBKernel*, TJDBStateType) { told = true; };
    EXPECT_THROW(panel->AppendRecord(), Exception);
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(set.GetState(), dsBrowse);
    EXPECT_EQ(Current("KIND"), "1");
    EXPECT_THROW(panel->UpdateRecord(), Exception);
    EXPECT_EQ(Current("KIND"), "1");
    EXPECT_EQ(FieldOf(0, "KIND"), "1");
    EXPECT_FALSE(told);
    EXPECT_FALSE(panel->Busy());
    EXPECT_EQ(panel->State(), csttNone);
    // Through the user's action the failure is shown, never a success.
    EXPECT_TRUE(panel->ExecuteAction(jakAppend));
    // ExecuteAction returned true although the append failed: its result says that the action was
    // run, not that it succeeded.
    EXPECT_EQ(ui->messages.back().text, "寫入失敗");
    EXPECT_EQ(Count(), 3);
}

class ReadOnlyKernel : public Kernel {
protected:
    void SetUp() override {
        Kernel::SetUp();
        set.Close();
        set.SetReadOnly(true);
        set.Open();
    }
};

// Caught by hand because the text matters as well as the type: the kernel's introduction, then the
// record set's own message.
TEST_F(ReadOnlyKernel, SourceFailureRaisesTheKernelText) {
    try {
        panel->AppendRecord();
        FAIL() << "no exception";
    } catch (const EJDBKernelError& e) {
        EXPECT_EQ(e.Message(), "產生非預期錯誤, 請洽系統管理員.\r訊息內容: \r"
                               "RecordStream錯誤: ReadOnly屬性被設定, 不允許刪除、修改或新增.");
    }
}

// With show set to false, a failure comes back as a plain false result instead of an exception,
// and neither success callback may run.
TEST_F(ReadOnlyKernel, SwallowedFailureIsAFalseResultAndNoSuccess) {
    panel->OnError = [](TJDBKernel*, const Exception&, bool& show) { show = false; };
    bool told = false;
    panel->AfterUpdate = [&](TJDBKernel*) { told = true; };
    panel->OnActionSuccess = [&](TJDBKernel*, TJDBStateType) { told = true; };
    EXPECT_FALSE(panel->AppendRecord());
    EXPECT_FALSE(panel->UpdateRecord());
    EXPECT_FALSE(panel->DeleteRecord());
    EXPECT_FALSE(told);
    EXPECT_EQ(ui->messages.size(), 1u); // the delete question only
}

// The blank NAME criterion restricts nothing while QueryNull is off, and KIND=1 fits records 0 and
// 2. The query leaves 0 and lands on 2; NextRecord then finds nothing, keeps the cursor there and
// leaves Next and Last disabled. Going back to 0 enables Next again.
TEST_F(Kernel, QueryFindsMatchesAndStopsAtTheLast) {
    auto* next = new TJDBBitBtn(panel, cbkNext);
    auto* last = new TJDBBitBtn(panel, cbkLast);
    name->SetValue("");
    kind->SetValue("1");
    panel->SetQueryMode(true);
    ASSERT_TRUE(panel->QueryMode());
    EXPECT_EQ(panel->Criteria().Lines(), (std::vector<std::string>{"NAME=", "KIND=1"}));
    EXPECT_EQ(set.GetRecNo(), 2);
    EXPECT_EQ(Cp950ToUtf8(name->Value()), "張三");
    EXPECT_FALSE(panel->NextRecord());
    EXPECT_EQ(set.GetRecNo(), 2);
    EXPECT_TRUE(panel->NoMatchAfter());
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(last->isEnabled());
    EXPECT_TRUE(panel->PriorRecord());
    EXPECT_EQ(set.GetRecNo(), 0);
    EXPECT_TRUE(next->isEnabled());
    panel->SetQueryMode(false);
    EXPECT_FALSE(panel->QueryMode());
    EXPECT_EQ(Cp950ToUtf8(name->Value()), "王小明");
}

// A value matches anywhere in the field, whatever its case: bob fits XBOBBYX. The one hit is the
// record the cursor already stands on, so the search may not stop at the end flag or look only
// behind the cursor.
TEST_F(Kernel, QueryIgnoresLetterCaseAndFindsTheOnlyRecordAfterAnEarlierEnd) {
    set.ClearRecords();
    AddRecord("XBOBBYX");
    set.Next(); // the end flag stands on the only record
    name->SetValue("bob");
    kind->SetValue("");
    panel->SetQueryMode(true);
    EXPECT_TRUE(panel->QueryMode());
    EXPECT_TRUE(ui->messages.empty());
}

// The query for kind 2 stays on while the records are replaced, and record 1 alone fits.
// FirstRecord has to go past record 0 although the end flag is set; NextRecord then tries record
// 2, fails and stays on 1.
TEST_F(Kernel, QueryWalksEveryRecordWhateverTheEndFlagsSay) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("people.dat").toStdString();
    {
        // The inner block closes the stream, so the file is written out before LoadFromFile reads
        // it.
        std::ofstream out(file, std::ios::binary);
        for (int r = 0; r < set.GetRecordCount(); ++r)
            out << set.RecordTextAt(r);
    }
    name->SetValue("");
    kind->SetValue("2");
    panel->SetQueryMode(true);
    ASSERT_TRUE(panel->QueryMode());
    // The only record of a set, just posted, leaves the end flag standing;
    // a load keeps it while the cursor is on the first of three records.
    set.ClearRecords();
    AddRecord("趙六", "3");
    set.LoadFromFile(file);
    ASSERT_EQ(set.GetRecNo(), 0);
    EXPECT_TRUE(panel->FirstRecord());
    EXPECT_EQ(Current("NAME"), "李大同");
    EXPECT_FALSE(panel->NextRecord());
    EXPECT_TRUE(panel->NoMatchAfter());
    EXPECT_EQ(set.GetRecNo(), 1);
}

// The scripted answers take both ways out of a failed search: No puts the current record back on
// the screen, Yes blanks it. Query mode ends either way.
TEST_F(Kernel, QueryWithoutMatchAsksAndShowsOrClears) {
    name->SetValue("");
    kind->SetValue("9");
    ui->messageAnswers = {mrNo, mrYes};
    panel->SetQueryMode(true);
    EXPECT_FALSE(panel->QueryMode());
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "無符合條件資料! 請問您要清空畫面, 再重新輸入查詢條件嗎?");
    EXPECT_EQ(ui->messages[0].buttons, ButtonBit(mbYes) | ButtonBit(mbNo));
    EXPECT_EQ(Cp950ToUtf8(name->Value()), "王小明");
    EXPECT_FALSE(panel->ClearedScreen());
    // Answering No refilled the probes from record 0, so the unmatched kind has to be typed again.
    kind->SetValue("9");
    panel->SetQueryMode(true);
    EXPECT_FALSE(panel->QueryMode());
    EXPECT_TRUE(panel->ClearedScreen());
    EXPECT_EQ(name->Value(), "");
    EXPECT_EQ(set.GetRecNo(), 0);
}

// With QueryNull on, a blank probe asks for a blank field instead of being ignored. Record 1 has a
// blank kind but still a name, and both criteria must hold, so nothing matches.
TEST_F(Kernel, QueryNullNeedsEmptyFields) {
    panel->QueryNull = true;
    set.MoveTo(1);
    set.SetFieldAsString("KIND", "");
    set.Post();
    name->SetValue("");
    kind->SetValue("");
    set.First();
    // Moving to record 0 refilled the probes, so they are blanked again before the query.
    name->SetValue("");
    kind->SetValue("");
    ui->messageAnswers = {mrNo};
    panel->SetQueryMode(true);
    EXPECT_FALSE(panel->QueryMode()); // every name is filled
    EXPECT_EQ(ui->messages.size(), 1u);
}

// A notice refreshes the panel only if it comes from the panel's own set, so the typed x outlives
// one from other. Moves made during an action are not shown until its end, where a single reset
// covers them.
TEST_F(Kernel, RecordSetChangesShowUnlessTheKernelWorks) {
    set.MoveTo(1);
    EXPECT_EQ(Cp950ToUtf8(name->Value()), "李大同");
    TMemoryParsing other(kPeopleFormat);
    other.Open();
    panel->ParsingNotify(WM_PARSINGRECORDCHANGED, other);
    name->SetValue("x");
    panel->ParsingNotify(WM_PARSINGRECORDCHANGED, other);
    EXPECT_EQ(name->Value(), "x");
    int resets = 0;
    panel->AfterResetData = [&](TJDBKernel*) { ++resets; };
    panel->BeforeUpdate = [&](TJDBKernel*, bool&) {
        set.MoveTo(2);
        EXPECT_EQ(resets, 0);
        set.MoveTo(1);
    };
    EXPECT_TRUE(panel->UpdateRecord());
    EXPECT_EQ(resets, 1);
}

// kind would fail any check asked of it, so no checks and no warnings show that moving neither
// validates nor takes the focus away.
TEST_F(Kernel, NavigationKeepsTheFocusAndRunsNoChecks) {
    kind->CheckAlways = true;
    kind->failCheck = true;
    int warnings = 0;
    panel->OnWarning = [&](QWidget*, const std::string&) { ++warnings; };
    kind->setFocus();
    EXPECT_TRUE(panel->NextRecord());
    EXPECT_TRUE(panel->LastRecord());
    EXPECT_EQ(set.GetRecNo(), 2);
    EXPECT_EQ(QApplication::focusWidget(), kind);
    EXPECT_EQ(warnings, 0);
    EXPECT_EQ(kind->checks, 0);
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_EQ(Cp950ToUtf8(name->Value()), "張三");
}

// Lets the pending events run for real, as the program's interface does.
struct PumpingUserInterface : ScriptedUserInterface {
    void ProcessPendingEvents() override { QApplication::processEvents(); }
};

// The key is posted during the move but must be handled after the new record is loaded, giving 李大同
// and then x; handled earlier, the x would be overwritten. No event loop runs here after
// NextRecord, so the pumping interface has to deliver the key within that call.
TEST_F(Kernel, InputQueuedDuringAMoveReachesThePanelAfterIt) {
    auto previous = InstallUserInterface(std::make_unique<PumpingUserInterface>());
    panel->AfterScroll = [this](TJDBKernel*) {
        QCoreApplication::postEvent(name, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
    };
    bool moved = panel->NextRecord();
    InstallUserInterface(std::move(previous));
    EXPECT_TRUE(moved);
    EXPECT_EQ(Cp950ToUtf8(name->Value()), "李大同x");
}

// The handler moves the set to record 1, then vetoes the update. The move stands, but the probes
// are not reloaded in the middle of the action.
TEST_F(Kernel, NavigationInsideAnActionLeavesTheControlsAlone) {
    int resets = 0;
    panel->AfterResetData = [&](TJDBKernel*) { ++resets; };
    panel->BeforeUpdate = [&](TJDBKernel* k, bool& allow) {
        k->NextRecord();
        allow = false;
    };
    EXPECT_FALSE(panel->UpdateRecord());
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(set.GetRecNo(), 1);
}

// ClearShow alternates: the first call blanks the screen and focuses the first control, the second
// loads the record again. A veto in BeforeClear still gives true and a success notice, so success
// does not prove that the screen was cleared.
TEST_F(Kernel, ClearThenShowAndARefusedClearStillSucceeds) {
    std::vector<TJDBStateType> successes;
    panel->OnActionSuccess = [&](TJDBKernel*, TJDBStateType s) { successes.push_back(s); };
    EXPECT_TRUE(panel->ClearShow());
    EXPECT_TRUE(panel->ClearedScreen());
    EXPECT_EQ(name->Value(), "");
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_TRUE(panel->ClearShow());
    EXPECT_EQ(Cp950ToUtf8(name->Value()), "王小明");
    panel->BeforeClear = [](TJDBKernel*, bool& allow) { allow = false; };
    EXPECT_TRUE(panel->ClearRecord());
    EXPECT_FALSE(panel->ClearedScreen());
    EXPECT_EQ(successes, (std::vector<TJDBStateType>{csttClear, csttShow, csttClear}));
}

// Between BeginLoad and Loaded the panel ignores ResetData, so the typed text survives, while
// ClearData still works. With AutoActive on, Loaded opens the closed set and ends the cleared
// state.
TEST_F(Kernel, LoadingActivatesAndResetDuringLoadingDoesNothing) {
    set.Close();
    QWidget host;
    auto* p = new TJDBMemoryParsingPanel(&host);
    p->BeginLoad();
    p->SetMemoryParsing(&set);
    auto* probe = new TProbeControl(p, "p");
    probe->SetJDBDataField("NAME");
    probe->SetValue("typed");
    p->ResetData();
    EXPECT_EQ(probe->Value(), "typed");
    p->ClearData();
    EXPECT_EQ(probe->Value(), "");
    EXPECT_TRUE(p->ClearedScreen());
    p->AutoActive = true;
    p->Loaded();
    EXPECT_TRUE(set.GetActive());
    EXPECT_FALSE(p->ClearedScreen());
    EXPECT_EQ(p->About(), "JDBControls");
}

// Without a set the panel answers as if it stood on an empty one: both ends reached, record number
// -1. Appending returns false, and the former set keeps its 3 records and names no bound panel.
TEST_F(Kernel, PanelWithoutRecordSetIsHarmless) {
    panel->SetMemoryParsing(nullptr);
    EXPECT_EQ(name->Value(), "");
    EXPECT_TRUE(panel->GetDBBof());
    EXPECT_TRUE(panel->GetDBEof());
    EXPECT_TRUE(panel->GetDBIsEmpty());
    EXPECT_EQ(panel->GetDBRecNo(), -1);
    EXPECT_TRUE(panel->GetDBCanModify());
    EXPECT_FALSE(panel->AppendRecord());
    EXPECT_EQ(set.GetRecordCount(), 3);
    EXPECT_EQ(set.BoundPanel(), nullptr);
}

// A pointer holds the set so that it can be destroyed while the panel lives. The panel must drop
// its reference and clear its controls then, and accept another set afterwards.
TEST_F(Kernel, RecordSetThatGoesFirstIsForgotten) {
    auto other = std::make_unique<TMemoryParsing>();
    other->LoadFormat(kPeopleFormat);
    other->Open();
    panel->SetMemoryParsing(other.get());
    other->Append();
    other->SetFieldAsString("NAME", "Gone");
    other->Post();
    EXPECT_EQ(name->Value(), "Gone");
    other.reset();
    EXPECT_EQ(panel->MemoryParsing(), nullptr);
    EXPECT_EQ(panel->GetDBRecordCount(), 0);
    EXPECT_EQ(name->Value(), "");
    panel->SetMemoryParsing(&set);
    EXPECT_EQ(set.BoundPanel(), panel);
}

// --- Keys, buttons and overlapping actions ---

class KernelOnDialog : public testing::Test {
protected:
    // A QDialog matters here because it presses its default button on Enter, which the kernel has
    // to prevent. Creating first, button and last in this order also sets their tab order.
    void SetUp() override {
        set.LoadFormat(kPeopleFormat);
        set.Open();
        panel = new TJDBMemoryParsingPanel(&dialog);
        panel->SetMemoryParsing(&set);
        first = new TProbeControl(panel, "first");
        first->SetJDBDataField("NAME");
        button = new QPushButton("OK", panel);
        button->setDefault(true);
        QObject::connect(button, &QPushButton::clicked, button, [this] { ++presses; });
        last = new TProbeControl(panel, "last");
        last->SetJDBDataField("KIND");
        dialog.resize(300, 200);
        ShowActive(dialog);
    }

    ScopedScriptedUserInterface ui;
    // Declared before the dialog, so it is destroyed after it and the panel never outlives its
    // record set.
    TMemoryParsing set;
    QDialog dialog;
    TJDBMemoryParsingPanel* panel;
    TProbeControl *first, *last;
    QPushButton* button;
    int presses = 0;
};

// From the button the focus goes to last, wraps to first and returns to the button, with Return
// and keypad Enter alike. The button is never pressed, though it is the default and has the focus.
TEST_F(KernelOnDialog, EnterMovesTheFocusWithoutPressingAButton) {
    button->setFocus();
    PressKey(Qt::Key_Return);
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(QApplication::focusWidget(), last);
    PressKey(Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), first);
    PressKey(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), button);
    EXPECT_EQ(presses, 0);
}

// The handler gets the Return and the kernel still moves the focus. The edit was created last, so
// the next control is first.
TEST_F(KernelOnDialog, EditWithAKeyHandlerStillGetsEnter) {
    auto* edit = new TJDBEdit(panel);
    edit->show();
    int enters = 0;
    edit->OnKeyPress = [&](TJDBEdit*, QKeyEvent* key, bool&) { enters += key->key() == Qt::Key_Return; };
    edit->setFocus();
    PressKey(Qt::Key_Return);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(QApplication::focusWidget(), first);
}

TEST_F(KernelOnDialog, WithoutGoEnterTheKeyGoesOn) {
    panel->GoEnter = false;
    button->setFocus();
    PressKey(Qt::Key_Return);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(QApplication::focusWidget(), button);
}

// The second click of the pair must not store the values again: the empty set ends with 1 record.
TEST_F(KernelOnDialog, DoubleClickAppendsOnce) {
    auto* append = new TJDBBitBtn(panel, cbkAppend);
    append->show();
    first->SetValue("A");
    DoubleClick(append);
    EXPECT_EQ(set.GetRecordCount(), 1);
    EXPECT_TRUE(append->isEnabled());
}

// While BeforeAppend runs, three ways in are tried: the button, ExecuteAction and the action
// object. All are refused, so one click adds one record. The later click adds the second, which
// shows that the guard is released when an action ends.
TEST_F(KernelOnDialog, NoActionStartsWhileAnotherRuns) {
    auto* append = new TJDBBitBtn(panel, cbkAppend);
    append->show();
    int nested = 0;
    panel->BeforeAppend = [&](TJDBKernel* k, bool&) {
        append->click();
        nested += k->ExecuteAction(jakAppend) ? 1 : 0;
        nested += k->FindAction(jakUpdate)->Execute() ? 1 : 0;
    };
    first->SetValue("A");
    append->click();
    EXPECT_EQ(set.GetRecordCount(), 1);
    EXPECT_EQ(nested, 0);
    EXPECT_FALSE(TJDBKernel::IsUserActionRunning());
    append->click();
    EXPECT_EQ(set.GetRecordCount(), 2);
}

// Two kernels in one dialog share F2, and the key appends only through the one whose control has
// the focus. The counts of set and otherSet go from 1 and 0 to 1 and 1, then to 2 and 1.
TEST_F(KernelOnDialog, ShortcutRunsTheActionOfTheKernelHoldingTheFocus) {
    panel->SetShortCut(jakAppend, QKeySequence(Qt::Key_F2));
    auto* append = new TJDBBitBtn(panel, cbkAppend);
    EXPECT_EQ(append->text(), QString::fromUtf8("新增[F2]"));
    first->setFocus();
    first->SetValue("A");
    PressKey(Qt::Key_F2);
    EXPECT_EQ(set.GetRecordCount(), 1);

    TMemoryParsing otherSet(kPeopleFormat);
    otherSet.Open();
    auto* other = new TJDBMemoryParsingPanel(&dialog);
    other->SetMemoryParsing(&otherSet);
    other->SetShortCut(jakAppend, QKeySequence(Qt::Key_F2));
    auto* otherEdit = new TProbeControl(other, "o");
    other->show();
    otherEdit->show();
    otherEdit->setFocus();
    PressKey(Qt::Key_F2);
    EXPECT_EQ(set.GetRecordCount(), 1);
    EXPECT_EQ(otherSet.GetRecordCount(), 1);
    first->setFocus();
    PressKey(Qt::Key_F2);
    EXPECT_EQ(set.GetRecordCount(), 2);
    EXPECT_EQ(otherSet.GetRecordCount(), 1);
    delete other; // before its record set goes
}

} // namespace
