// The information window of the explanation buttons.
#include "helpers/UserInterface.h"
#include "mainwindow/ZVRCalcInfo.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QPlainTextEdit>
#include <QScrollBar>

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;

// Checks how InfoLines turns mixed line breaks into plain newlines and how ShowInfo and
// ShowInfoColor present such text in a modal window. The window tests create their DialogAnswerer
// before the call that opens the window, because that call returns only after the window has
// closed. The answerer's callback inspects the open dialog; the result and the recorded title are
// compared afterwards.
TEST(InfoLinesTest, EachKindOfLineBreakStartsANewLine) {
    // "\r\n" is one break but "\n\r" is two, so "b\n\rc" becomes "b\n\nc" with an empty line
    // between.
    const std::vector<std::pair<std::string, QString>> cases = {
        {"第一行\r第二行", "第一行\n第二行"},
        {"第一行\n第二行", "第一行\n第二行"},
        {"第一行\r\n第二行", "第一行\n第二行"},
        {"a\r\n\r\nb\n\rc", "a\n\nb\n\nc"},
        {"一行", "一行"},
        {"", ""},
    };
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(InfoLines(text), lines) << text;
}

TEST(InfoWindowTest, ShowsTheCaptionAndLinesAndClosesWithOK) {
    const std::string body = "一般扣除額：\r標準扣除額 90,000 元\r\n列舉扣除額 12,000 元\n取較高者：90,000 元";
    DialogAnswerer answer("btnOk", [](QWidget& dialog) {
        auto* memo = Named<QPlainTextEdit>(dialog, "reInfo");
        EXPECT_EQ(memo->toPlainText(), "一般扣除額：\n標準扣除額 90,000 元\n列舉扣除額 12,000 元\n取較高者：90,000 元");
        // One "\r", one "\r\n" and one "\n" make three breaks and four blocks; counting "\r\n"
        // twice would give five.
        EXPECT_EQ(memo->blockCount(), 4);
        EXPECT_TRUE(memo->isReadOnly());
        EXPECT_EQ(memo->size(), QSize(487, 297));
        EXPECT_EQ(memo->font().pixelSize(), 16);
        EXPECT_EQ(dialog.font().pixelSize(), 19);
        EXPECT_EQ(Named<TGradBtn>(dialog, "btnOk")->DisplayText(), "我已經了解");
        // y + height - 1 is the memo's last pixel row, so the button has to begin below it.
        EXPECT_GT(Named<TGradBtn>(dialog, "btnOk")->y(), memo->y() + memo->height() - 1);
        EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(dialog.windowFlags() & Qt::WindowSystemMenuHint);
        EXPECT_THAT(FocusChain(dialog), ElementsAre("reInfo", "btnOk"));
        SaveScreenshot(dialog, "startup", "info-short");
    });
    EXPECT_EQ(ShowInfo("試算資訊", body), mrOk);
    EXPECT_EQ(answer.Shown().title, "試算資訊");
}

TEST(InfoWindowTest, ALongBodyScrollsAndTheWindowKeepsItsSize) {
    std::string body;
    for (int line = 1; line <= 60; ++line)
        body += "第 " + std::to_string(line) + " 行：證券交易所得之說明文字\r";
    DialogAnswerer answer("btnOk", [](QWidget& dialog) {
        auto* memo = Named<QPlainTextEdit>(dialog, "reInfo");
        EXPECT_GT(memo->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(memo->size(), QSize(487, 297));
        EXPECT_EQ(dialog.size(), QSize(507, 360));
        SaveScreenshot(dialog, "startup", "info-long");
    });
    EXPECT_EQ(ShowInfo("說明", body), mrOk);
    EXPECT_EQ(answer.Shown().title, "說明");
}

TEST(InfoWindowTest, TheColouredWindowPaintsItsMemo) {
    const QColor tooltip = QApplication::palette().color(QPalette::ToolTipBase);
    DialogAnswerer answer("btnOk", [&](QWidget& dialog) {
        auto* memo = Named<QPlainTextEdit>(dialog, "reInfo");
        EXPECT_EQ(memo->palette().color(QPalette::Base), tooltip);
        const QImage painted = memo->viewport()->grab().toImage();
        // A pixel near the bottom right corner lies clear of the two short lines, so it shows the
        // background.
        EXPECT_EQ(QColor(painted.pixel(painted.width() - 3, painted.height() - 3)), tooltip);
        SaveScreenshot(dialog, "startup", "info-color");
    });
    EXPECT_EQ(ShowInfoColor("說明", "證券交易所得稅額之計算：\r所得 × 稅率 = 稅額", tooltip), mrOk);
}

TEST(InfoWindowTest, EscapeClosesItAndTheCallerGoesOn) {
    // No button is named here; the Escape key sent from the callback is what closes the window.
    DialogAnswerer answer({}, [](QWidget& dialog) { PressKey(dialog, "reInfo", Qt::Key_Escape); });
    EXPECT_NE(ShowInfo("說明", "文字"), mrOk);
    EXPECT_TRUE(answer.Answered());
}

} // namespace
