/*
 * Checks the message dialogs, the ask form and the file chooser by opening them and answering them
 * from code. Tests on the RealDialogs fixture install the Qt user interface and go through the
 * public routines, with AccessibleMode deciding which kind of dialog a message gets; the other
 * tests build a form directly and need no interface. As a modal dialog blocks its caller, a
 * DialogAnswerer is set up before the call: its callback inspects the open dialog, and the named
 * button, or the callback itself, closes it. Results are compared once the call has returned.
 */
#include "helpers/CusDialog.h"
#include "helpers/widgets/MessageForm.h"
#include "helpers/widgets/MsgAskForm.h"
#include "helpers/widgets/QtUserInterface.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/testsupport/AccessibleTree.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include <gmock/gmock.h>

#include <QAccessible>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QScrollArea>
#include <QTemporaryDir>

namespace {

// The painted dialogs' captions are this title plus a suffix for the kind of message; the system
// box and the ask form show a short caption without it.
const QString AppTitle = QStringLiteral("綜合所得稅電子結算申報");

// Installs the Qt interface for one test and puts the earlier one back. AccessibleMode is global,
// so it is cleared too, or the next test might open the other kind of dialog.
class RealDialogs : public ::testing::Test {
protected:
    void SetUp() override { previous_ = InstallUserInterface(std::make_unique<QtUserInterface>()); }
    void TearDown() override {
        InstallUserInterface(std::move(previous_));
        AccessibleMode.clear();
    }
    std::unique_ptr<UserInterface> previous_;
};

// One call and what it must show. The call gives an int whatever the routine: a yes or no answer
// as 1 or 0, a button answer as its mr value, and 0 where the routine returns nothing.
struct RealCase {
    const char* name;
    bool accessible;
    std::function<int()> call;
    const char* press;
    int expected;
    QString title;
    std::vector<QString> buttons; // texts, left to right
    const char* dialogClass;
};
// Test output names the case, not its bytes.
void PrintTo(const RealCase& c, std::ostream* os) { *os << c.name; }

class EachRoutineThroughTheRealDialog : public RealDialogs, public ::testing::WithParamInterface<RealCase> {};

// Presses the case's button and compares the answer, then what the answerer noted while the box
// was open: the box itself may be gone once the call returns.
TEST_P(EachRoutineThroughTheRealDialog, ShowsItsButtonsAndCaptionAndReturnsTheAnswer) {
    const RealCase& c = GetParam();
    AccessibleMode = c.accessible ? "yes" : "no";
    // As it shows, the box is walked as a screen reader walks it.
    DialogAnswerer answer(QString::fromUtf8(c.press), [](QWidget& box) {
        EXPECT_THAT(AccessibilityFaults(WalkAccessibleTree(box)), ::testing::IsEmpty());
    });
    EXPECT_EQ(c.call(), c.expected);
    ASSERT_TRUE(answer.Answered());
    EXPECT_EQ(answer.Shown().title, c.title);
    EXPECT_EQ(answer.Shown().buttonTexts, c.buttons);
    EXPECT_EQ(answer.Shown().className, c.dialogClass);
}

// The eight routines run twice, first in the painted dialog and then in accessible mode. There six
// of them use QMessageBox, ShowMsgButtons the ask form, and ShowMsgErrorButtons still the painted
// dialog.
INSTANTIATE_TEST_SUITE_P(
    Routines, EachRoutineThroughTheRealDialog,
    ::testing::Values(RealCase{"Info",
                               false,
                               [] {
                                   ShowMsgInfo("已完成");
                                   return 0;
                               },
                               "OK",
                               0,
                               AppTitle + "-訊息提醒",
                               {"確認"},
                               "TMessageForm"},
                      RealCase{"Confirm",
                               false,
                               [] { return int(ShowMsgConfirm("確定上傳?")); },
                               "Cancel",
                               0,
                               AppTitle + "-要求確認",
                               {"確認", "取消"},
                               "TMessageForm"},
                      RealCase{"YesNo",
                               false,
                               [] { return int(ShowMsgYesNo("是否存檔?")); },
                               "Yes",
                               1,
                               AppTitle + "-要求確認",
                               {"是", "否"},
                               "TMessageForm"},
                      RealCase{"Warning",
                               false,
                               [] {
                                   ShowMsgWarning("注意");
                                   return 0;
                               },
                               "OK",
                               0,
                               AppTitle + "-警告",
                               {"確認"},
                               "TMessageForm"},
                      RealCase{"WarningConfirm",
                               false,
                               [] { return int(ShowMsgWarningConfirm("刪除?")); },
                               "OK",
                               1,
                               AppTitle + "-警告",
                               {"確認", "取消"},
                               "TMessageForm"},
                      RealCase{"Error",
                               false,
                               [] {
                                   ShowMsgError("失敗");
                                   return 0;
                               },
                               "OK",
                               0,
                               AppTitle + "-嚴重錯誤",
                               {"確認"},
                               "TMessageForm"},
                      RealCase{"Buttons",
                               false,
                               [] {
                                   // Captions go to the members by position in bit order: the
                                   // first to Yes, the empty one leaves No its default 否, the
                                   // third goes to Retry. The button is still found by the name
                                   // Retry, whatever its caption.
                                   return ShowMsgButtons("繼續?", {}, clNavy,
                                                         ButtonSet({mbYes, mbNo, mbRetry}),
                                                         {"繼續", "", "重算"});
                               },
                               "Retry",
                               mrRetry,
                               AppTitle + "-要求確認",
                               {"繼續", "否", "重算"},
                               "TMessageForm"},
                      RealCase{"ErrorButtons",
                               false,
                               [] {
                                   return ShowMsgErrorButtons("失敗", {}, ButtonSet({mbYes, mbNo}), {});
                               },
                               "No",
                               mrNo,
                               AppTitle + "-嚴重錯誤",
                               {"是", "否"},
                               "TMessageForm"},
                      RealCase{"AccessibleInfo",
                               true,
                               [] {
                                   // The system box uses its own words: 確定 where the painted one
                                   // has 確認, and the caption 要求確認 even for plain information.
                                   ShowMsgInfo("已完成");
                                   return 0;
                               },
                               "OK",
                               0,
                               "要求確認",
                               {"確定"},
                               "QMessageBox"},
                      RealCase{"AccessibleConfirm",
                               true,
                               [] { return int(ShowMsgConfirm("確定上傳?")); },
                               "Cancel",
                               0,
                               "要求確認",
                               {"確定", "取消"},
                               "QMessageBox"},
                      RealCase{"AccessibleYesNo",
                               true,
                               [] { return int(ShowMsgYesNo("是否存檔?")); },
                               "Yes",
                               1,
                               "要求確認",
                               {"是(&Y)", "否(&N)"},
                               "QMessageBox"},
                      RealCase{"AccessibleWarning",
                               true,
                               [] {
                                   ShowMsgWarning("注意");
                                   return 0;
                               },
                               "OK",
                               0,
                               "注意",
                               {"確定"},
                               "QMessageBox"},
                      RealCase{"AccessibleWarningConfirm",
                               true,
                               [] { return int(ShowMsgWarningConfirm("刪除?")); },
                               "Cancel",
                               0,
                               "注意",
                               {"確定", "取消"},
                               "QMessageBox"},
                      RealCase{"AccessibleError",
                               true,
                               [] {
                                   ShowMsgError("失敗");
                                   return 0;
                               },
                               "OK",
                               0,
                               "注意",
                               {"確定"},
                               "QMessageBox"},
                      RealCase{"AccessibleButtons",
                               true,
                               [] {
                                   // Two captions for three members: the ask form shows two
                                   // buttons and drops Retry, where the painted dialog would give
                                   // it a default caption. The second button stands for No, hence
                                   // mrNo.
                                   return ShowMsgButtons("繼續?", {}, clNavy,
                                                         ButtonSet({mbYes, mbNo, mbRetry}), {"繼續", "放棄"});
                               },
                               "btnMsg2",
                               mrNo,
                               "注意",
                               {"繼續", "放棄"},
                               "TfrmMsgAsk"},
                      RealCase{"AccessibleErrorButtons",
                               true,
                               [] {
                                   // One caption for two members: Yes shows 重試 and No keeps 否,
                                   // since the painted dialog fills in what is not given.
                                   return ShowMsgErrorButtons("失敗", {}, ButtonSet({mbYes, mbNo}), {"重試"});
                               },
                               "No",
                               mrNo,
                               AppTitle + "-嚴重錯誤",
                               {"重試", "否"},
                               "TMessageForm"}),
    [](const auto& info) { return std::string(info.param.name); });

// The system box's icons follow the routine.
TEST_F(RealDialogs, AChooserWithoutAFolderOpensWhereAFileWasLastChosenElseInTheDocuments) {
    // Three folders keep the test off the user's own files: config holds the settings that name
    // the documents folder, documents is that folder, and other is where the files are chosen.
    QTemporaryDir config, documents, other;
    // qgetenv gives an empty array for an unset variable as for an empty one, so whether it was
    // set is kept apart.
    const bool configWasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray previousConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    {
        // Qt reads the documents folder from this file on Unix desktops. The block closes the
        // file, so its text is on disk before the first chooser asks for it.
        QFile dirs(config.filePath("user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"" + documents.path().toUtf8() + "\"\n");
    }
    // A temporary folder may be reached through a symbolic link; resolving both sides lets two
    // spellings of one folder compare equal.
    auto canonical = [](const QString& path) { return QFileInfo(path).canonicalFilePath(); };
    // The steps build on one another, as the interface remembers the folder of the last file
    // chosen. Step 1 has none and opens in documents, then picks 甲.NTX in other; step 2 opens in
    // other and cancels. Step 3 names documents, which wins over the remembered folder, but picks
    // 乙.NTX in other, so step 4 opens in other again.
    struct Step {
        std::string folder; // asked for by the caller
        QString opensIn;
        QString choose; // empty: cancelled
    } steps[] = {
        {"", documents.path(), other.filePath("甲.NTX")},
        {"", other.path(), {}},
        {documents.path().toStdString(), documents.path(), other.filePath("乙.NTX")},
        {"", other.path(), {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.opensIn.toStdString());
        DialogAnswerer answer({}, [&](QWidget& shown) {
            auto* chooser = qobject_cast<QFileDialog*>(&shown);
            ASSERT_NE(chooser, nullptr);
            EXPECT_EQ(canonical(chooser->directory().absolutePath()), canonical(step.opensIn));
            // value(0) gives an empty string when nothing is selected, which fails the comparison
            // instead of crashing. The section after the last slash drops the folder, checked
            // above.
            EXPECT_EQ(chooser->selectedFiles().value(0).section('/', -1),
                      QStringLiteral("105年度-王大明.NTX"));
            if (step.choose.isEmpty()) {
                chooser->reject();
                return;
            }
            chooser->selectFile(step.choose);
            // accept is protected in QFileDialog, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(chooser, "accept");
        });
        const std::optional<std::string> chosen =
            UI().PromptFile({FileDialogKind::Save, "儲存申報資料檔", step.folder, "105年度-王大明.NTX",
                             "綜所稅網路申報資料檔(憑證) (*.NTX)"});
        ASSERT_TRUE(answer.Answered());
        // A cancelled chooser must give nullopt, not an empty path, so that a caller can tell it
        // from a choice.
        if (step.choose.isEmpty())
            EXPECT_EQ(chosen, std::nullopt);
        else
            EXPECT_EQ(chosen.value_or(""), step.choose.toStdString());
    }
    if (configWasSet)
        qputenv("XDG_CONFIG_HOME", previousConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(RealDialogs, SystemBoxIcons) {
    AccessibleMode = "yes";
    const std::pair<std::function<void()>, QMessageBox::Icon> cases[] = {
        {[] { ShowMsgInfo("a"); }, QMessageBox::Information},
        {[] { ShowMsgConfirm("a"); }, QMessageBox::Information},
        {[] { ShowMsgWarning("a"); }, QMessageBox::Warning},
        {[] { ShowMsgError("a"); }, QMessageBox::Critical},
    };
    for (const auto& [call, icon] : cases) {
        // Starts as NoIcon, which no case expects, so a callback that did not run fails the
        // comparison. The icon is copied out inside the callback because the box may be gone after
        // the call.
        QMessageBox::Icon seen = QMessageBox::NoIcon;
        DialogAnswerer answer("OK", [&](QWidget& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            ASSERT_TRUE(box);
            seen = box->icon();
        });
        call();
        EXPECT_EQ(seen, icon);
    }
}

int AverageCharWidth(const QFont& font) {
    return QFontMetrics(font).horizontalAdvance(
               QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
           52;
}

// The set is given as Retry, No, Yes, yet the buttons must come out as Yes, No, Retry: the order
// of the set's bits counts, not that of the call. The form is not shown, so the positions are
// those it has from its creation.
TEST(MessageFormLayout, ButtonsInBitOrderCentredAndWideEnough) {
    auto form = CreateMessageForm("請確認", MessageKindConfirmation, ButtonSet({mbRetry, mbNo, mbYes}),
                                  clNavy, 12, {});
    std::vector<QAbstractButton*> buttons = VisibleButtons(form.get());
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0]->objectName(), "Yes");
    EXPECT_EQ(buttons[1]->objectName(), "No");
    EXPECT_EQ(buttons[2]->objectName(), "Retry");
    const int cx = AverageCharWidth(form->font());
    // The least width follows the font: an average of 7 pixels asks for (630 + 2) / 4 = 158.
    EXPECT_GE(buttons[0]->width(), (90 * cx + 2) / 4);
    // right() is the last pixel inside the button, hence the further - 1: a button ending at pixel
    // 299 in a form 400 wide leaves 100. An odd remainder cannot be halved, so the margins may
    // differ by one.
    const int left = buttons.front()->x(), right = form->width() - buttons.back()->geometry().right() - 1;
    EXPECT_LE(std::abs(left - right), 1);
    for (QAbstractButton* b : buttons) {
        auto* gradient = qobject_cast<TGradBtn*>(b);
        ASSERT_TRUE(gradient);
        EXPECT_FALSE(gradient->SwapColors());
        EXPECT_TRUE(gradient->Picture().isNull());
        EXPECT_EQ(gradient->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(b->y(), buttons[0]->y());
    }
    EXPECT_EQ(qobject_cast<TGradBtn*>(buttons[1])->ModalResult(), mrNo);
    QLabel* text = form->findChild<QLabel*>("MessageBak");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "請確認");
    EXPECT_EQ(text->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_LT(text->geometry().bottom(), buttons[0]->y());
    QLabel* icon = form->findChild<QLabel*>("Image");
    ASSERT_TRUE(icon);
    EXPECT_LT(icon->x(), text->x());
}

// A text taller than the screen's free part scrolls inside the box; the box,
// its frame allowance and its buttons stay on the screen, a short text does not scroll.
TEST(MessageFormLayout, ATextTallerThanTheScreenScrollsAndTheButtonsStayOnIt) {
    QStringList lines;
    for (int line = 1; line <= 120; ++line)
        lines << QStringLiteral("第%1行：主機傳回的說明文字").arg(line);
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const std::string screen = std::to_string(room.width()) + "x" + std::to_string(room.height());
    // The same checks run on all 120 lines and on the first three, so both the scrolling and the
    // plain layout are covered.
    for (const QString& text : {lines.join('\n'), lines.mid(0, 3).join('\n')}) {
        auto form = CreateMessageForm(text, MessageKindWarning, ButtonSet({mbOK, mbCancel}), clBlack, 12, {});
        form->show();
        QLabel* label = form->findChild<QLabel*>("MessageBak");
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), text);
        // 48 pixels are kept for the window frame, which height() does not count.
        EXPECT_LE(form->height() + 48, room.height()) << screen;
        auto* scroller = form->findChild<QScrollArea*>("MessageScroller");
        // The texts have 119 line breaks and 2, so the limit of 3 tells them apart.
        const bool tall = text.count('\n') > 3;
        ASSERT_EQ(scroller != nullptr, tall) << screen;
        for (QAbstractButton* button : VisibleButtons(form.get()))
            EXPECT_TRUE(form->rect().contains(button->geometry())) << screen;
        if (tall) {
            EXPECT_GT(scroller->verticalScrollBar()->maximum(), 0);
            EXPECT_LT(scroller->geometry().bottom(), VisibleButtons(form.get())[0]->y());
            scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
            EXPECT_FALSE(label->visibleRegion().isEmpty());
            SaveScreenshot(*form, "MessageForm", "long-text-scrolled-to-its-end-" + screen);
        }
    }
}

TEST(MessageFormLayout, ALongCustomCaptionDoesNotWidenTheButtons) {
    auto plain =
        CreateMessageForm("請確認", MessageKindConfirmation, ButtonSet({mbYes, mbNo}), clNavy, 12, {});
    auto custom = CreateMessageForm("請確認", MessageKindConfirmation, ButtonSet({mbYes, mbNo}), clNavy, 12,
                                    {"這是一個非常非常長的自訂按鈕標題"});
    // The widths must match although the caption is far longer; the second button, given no
    // caption, keeps 否.
    EXPECT_EQ(VisibleButtons(custom.get())[0]->width(), VisibleButtons(plain.get())[0]->width());
    EXPECT_EQ(VisibleButtons(custom.get())[0]->text(), "這是一個非常非常長的自訂按鈕標題");
    EXPECT_EQ(VisibleButtons(custom.get())[1]->text(), "否");
}

TEST(MessageFormLayout, CustomKindHasTheApplicationTitleAndNoIcon) {
    auto form = CreateMessageForm("文字", MessageKindCustom, ButtonSet({mbOK}), clBlack, 12, {});
    EXPECT_EQ(form->windowTitle(), AppTitle);
    EXPECT_EQ(form->findChild<QLabel*>("Image"), nullptr);
    // 400 characters without a space or line break must still wrap: the label stays within half
    // the screen's width, with one pixel for rounding, and so grows beyond three lines.
    auto longText = CreateMessageForm(QString(400, QChar(0x7a05)), MessageKindInformation, ButtonSet({mbOK}),
                                      clBlack, 12, {});
    EXPECT_LE(longText->findChild<QLabel*>("MessageBak")->width(),
              QGuiApplication::primaryScreen()->geometry().width() / 2 + 1);
    EXPECT_GT(longText->findChild<QLabel*>("MessageBak")->height(),
              QFontMetrics(longText->font()).height() * 3);
}

// Escape is sent to the open box. With {OK, Cancel} it closes the box with mrCancel; with {OK}
// alone the box must stay open and is then closed by its OK button, which gives mrOk.
TEST(MessageFormLayout, EscapeAnswersCancelWhereThereIsOneAndElseNothing) {
    struct Case {
        MessageButtonSet buttons;
        TMessageButton first;
        int result;
    } cases[] = {
        {ButtonSet({mbOK}), mbOK, mrOk},
        {ButtonSet({mbYes, mbNo}), mbYes, mrYes},
        {ButtonSet({mbOK, mbCancel}), mbOK, mrCancel},
        {ButtonSet({mbYes, mbNo, mbCancel}), mbYes, mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        // A caption of its own does not change what the Cancel button answers.
        auto form = CreateMessageForm("文字", MessageKindWarning, c.buttons, clBlack, 12, {"", "", "離開"});
        const bool hasCancel = c.result == mrCancel;
        DialogAnswerer answer({}, [&](QWidget& dialog) {
            SendKey(&dialog, Qt::Key_Escape);
            EXPECT_EQ(dialog.isVisible(), !hasCancel);
            // Where Escape did nothing, the first button must be clicked, or exec() would not
            // return.
            if (dialog.isVisible())
                Click(dialog, QString::fromUtf8(MessageButtonName(c.first)));
        });
        EXPECT_EQ(form->exec(), c.result);
        EXPECT_TRUE(answer.Answered());
    }
}

// One form is prepared three times, so a later Prepare must undo the captions and hidden buttons
// the earlier one left.
TEST(AskForm, ButtonsFollowTheCaptionsAndTheSet) {
    TfrmMsgAsk form;
    form.Prepare("請選擇", "注意", ButtonSet({mbYes, mbNo, mbRetry}), {"甲", "乙"});
    EXPECT_EQ(form.windowTitle(), "注意");
    EXPECT_EQ(form.memoMsg->toPlainText(), "請選擇");
    EXPECT_TRUE(form.memoMsg->isReadOnly());
    // The form is not on the screen yet: isVisibleTo tells whether a button would show with it,
    // where isVisible would be false for all.
    EXPECT_TRUE(form.btnMsg[0]->isVisibleTo(&form));
    EXPECT_TRUE(form.btnMsg[1]->isVisibleTo(&form));
    EXPECT_FALSE(form.btnMsg[2]->isVisibleTo(&form)); // the set's third member has no caption
    EXPECT_FALSE(form.btnMsg[3]->isVisibleTo(&form));
    EXPECT_EQ(form.size(), QSize(696, 240));
    EXPECT_EQ(form.btnMsg[3]->geometry(), QRect(520, 152, 150, 33));

    // Without captions the members keep their default captions.
    form.Prepare("請選擇", "注意", ButtonSet({mbOK, mbCancel}), {});
    EXPECT_EQ(form.btnMsg[0]->text(), "確認");
    EXPECT_EQ(form.btnMsg[1]->text(), "取消");
    EXPECT_FALSE(form.btnMsg[2]->isVisibleTo(&form));
    {
        DialogAnswerer answer("btnMsg2");
        EXPECT_EQ(form.exec(), mrCancel);
    }

    // Buttons beyond the set's members keep the results 1 to 4.
    form.Prepare("請選擇", "注意", ButtonSet({mbNo}), {"a", "b", "c"});
    // The set's one member is on the first button; the third has no member to take a result from
    // and answers with its own number, 3.
    DialogAnswerer answer("btnMsg3");
    EXPECT_EQ(form.exec(), 3);
}

// What a screen reader meets as the ask form opens: the question as the box's
// description and the memo's name, the focus on the first button.
TEST_F(RealDialogs, TheAskFormSpeaksItsQuestionAndStartsOnItsFirstButton) {
    AccessibleMode = "yes";
    const QString question = QStringLiteral("本案尚未存檔，是否存檔後再上傳？");
    DialogAnswerer answer("btnMsg2", [&question](QWidget& box) {
        // The focus widget is set only once the window is active, and the activation arrives as an
        // event, so events run until then, for five seconds at most.
        QDeadlineTimer deadline(5000);
        while (!box.isActiveWindow() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        auto* form = qobject_cast<TfrmMsgAsk*>(&box);
        ASSERT_TRUE(form);
        EXPECT_EQ(QApplication::focusWidget(), form->btnMsg[0]);
        QAccessibleInterface* boxReads = QAccessible::queryAccessibleInterface(&box);
        ASSERT_TRUE(boxReads);
        EXPECT_EQ(boxReads->text(QAccessible::Description), question);
        QAccessibleInterface* memoReads = QAccessible::queryAccessibleInterface(form->memoMsg);
        ASSERT_TRUE(memoReads);
        EXPECT_EQ(memoReads->text(QAccessible::Name), question);
        SaveScreenshot(box, "MsgAskForm", "question");
    });
    // btnMsg2 is the second button and No the second member, hence mrNo.
    EXPECT_EQ(ShowMsgButtons(question.toStdString(), {}, clNavy, ButtonSet({mbYes, mbNo}), {"存檔", "不存檔"}),
              mrNo);
    EXPECT_TRUE(answer.Answered());
}

} // namespace
