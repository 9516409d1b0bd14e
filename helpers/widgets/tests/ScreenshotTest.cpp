// Renders each kind of message box, the ask form, the wait box and the
// gradient button styles to PNG files under the build folder, to be looked at.

#include "helpers/widgets/MessageForm.h"
#include "helpers/widgets/MsgAskForm.h"
#include "helpers/widgets/WaitForm.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

namespace {

// An expectation rather than an assertion: an empty picture is reported by unit and state, and the
// remaining pictures are still made.
void Save(QWidget* widget, const char* unit, const char* state) {
    EXPECT_TRUE(HasContent(SaveScreenshot(*widget, unit, state))) << unit << "/" << state;
}

TEST(Screenshots, MessageBoxesOfEachKind) {
    // This list and the button sets are matched by position, and the loop runs to the length of
    // this one. A kind added here needs a set at the same place: the confirmation, at 3, gets Yes,
    // No and Retry.
    const std::pair<TMessageKind, const char*> kinds[] = {{MessageKindWarning, "warning"},
                                                          {MessageKindError, "error"},
                                                          {MessageKindInformation, "information"},
                                                          {MessageKindConfirmation, "confirmation"},
                                                          {MessageKindCustom, "custom"}};
    const MessageButtonSet sets[] = {ButtonBit(mbOK), ButtonBit(mbOK) | ButtonBit(mbCancel), ButtonBit(mbOK),
                                     ButtonBit(mbYes) | ButtonBit(mbNo) | ButtonBit(mbRetry),
                                     ButtonBit(mbOK) | ButtonBit(mbCancel)};
    for (size_t i = 0; i < std::size(kinds); ++i) {
        auto form = CreateMessageForm(QStringLiteral("您的申報資料已上傳完成，請記下申報序號。\n"
                                                     "Filing number: 105-0001234"),
                                      kinds[i].first, sets[i], clNavy, 12, {});
        Save(form.get(), "MessageForm", kinds[i].second);
    }
    TfrmMsgAsk ask;
    ask.Prepare(QStringLiteral("是否要列印繳款書？"), QStringLiteral("注意"),
                ButtonBit(mbYes) | ButtonBit(mbNo), {QStringLiteral("列印"), QStringLiteral("不列印")});
    Save(&ask, "MsgAskForm", "yes-no-captions");
    TfrmWait wait;
    // The handler is empty because nothing presses the button; the picture only has to show it.
    wait.SetAbortHandler([] {});
    Save(&wait, "WaitForm", "with-abort");
}

TEST(Screenshots, GradientButtonStyles) {
    QWidget sheet;
    // Six columns 95 apart and three rows 40 apart, 580 by 130 in all. The last button starts at
    // 485, 90 and ends at 570, 120, which leaves the margin of 10 on every side.
    sheet.resize(6 * 95 + 10, 3 * 40 + 10);
    const TGradientStyle styles[] = {gsHorizontal, gsVertical,   gsElliptic,
                                     gsRectangle,  gsVertCenter, gsHorizCenter};
    for (int i = 0; i < 6; ++i) {
        for (int row = 0; row < 3; ++row) {
            // The sheet is the parent and deletes the buttons when it goes out of scope.
            auto* button = new TGradBtn(&sheet);
            button->setGeometry(10 + i * 95, 10 + row * 40, 85, 30);
            button->SetGradientStyle(styles[i]);
            // Row 0 shows the enabled custom kind, row 1 the cancel kind and row 2 the custom kind
            // disabled.
            button->setText(row == 0 ? QStringLiteral("確認(&O)") : QStringLiteral("取消"));
            button->SetKind(row == 1 ? bkCancel : bkCustom);
            button->setEnabled(row != 2);
        }
    }
    Save(&sheet, "GradBtn", "styles");
}

} // namespace
