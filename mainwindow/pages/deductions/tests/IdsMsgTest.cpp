// The notes window on downloaded deduction data: its three tabs, the notes
// file beside the program and the service address.
#include "mainwindow/pages/deductions/ZVRIdsMsg.h"

#include "exchange/ServerAddresses.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/tests/ModuleFixture.h"

#include <QLabel>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

class IdsMsgTest : public ModuleFixture {};

// The shipped notes file is first copied to where the window looks for it, so this test depends on
// ZVR_BIN_DIR holding deduct.rtf.
TEST_F(IdsMsgTest, ShowsTheNotesFileWithItsBoldAndParagraphs) {
    std::filesystem::copy_file(std::filesystem::path(ZVR_BIN_DIR) / "deduct.rtf", ProgramFile("deduct.rtf"));
    std::vector<std::string> opened;
    // The second argument takes the place of opening a browser: each address the window wants to
    // open lands in `opened`.
    TfrmIdsMsg window(nullptr, [&](const std::string& url) { opened.push_back(url); });
    window.FormShow();
    ShowActive(window);
    EXPECT_EQ(window.windowTitle().toStdString(), "載入扣除額下載資料說明");
    ASSERT_EQ(window.pgcMsg->count(), 3);
    EXPECT_EQ(window.pgcMsg->tabText(0).toStdString(), "查詢範圍說明");
    EXPECT_EQ(window.pgcMsg->tabText(1).toStdString(), "查詢資料申報說明");
    EXPECT_EQ(window.pgcMsg->tabText(2).toStdString(), "申報疑義解答");

    QTextDocument* document = window.redDeduct->document();
    EXPECT_GT(document->blockCount(), 5);
    EXPECT_EQ(document->firstBlock().text().toStdString(), "申報疑義解答");
    bool boldQuestion = false, plainAnswer = false;
    // The RTF is judged by its parsed blocks, one per paragraph. A paragraph counts as bold by its
    // first fragment alone. An empty block has no fragment, so begin() is compared with end()
    // before it is dereferenced.
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const bool bold = block.begin() != block.end() && block.begin().fragment().charFormat().fontWeight() == QFont::Bold;
        boldQuestion = boldQuestion || (text.startsWith(QString::fromUtf8("問1：")) && bold);
        plainAnswer = plainAnswer || (text.startsWith(QString::fromUtf8("答：")) && !bold);
    }
    EXPECT_TRUE(boldQuestion);
    EXPECT_TRUE(plainAnswer);

    // The screenshot needs each tab to be the current one, and the file names count from tab1, not
    // tab0.
    for (int tab = 0; tab < 3; ++tab) {
        window.pgcMsg->setCurrentIndex(tab);
        EXPECT_TRUE(HasContent(SaveScreenshot(window, "IdsMsg", "tab" + std::to_string(tab + 1))));
    }
    window.pgcMsg->setCurrentIndex(0);
    EXPECT_EQ(window.Label16->text().toStdString(), ServerAddresses.DeductionQueryPage);
    // One click must pass on exactly one address, the same one that the label shows.
    Click(window.Label16);
    EXPECT_EQ(opened, std::vector<std::string>{ServerAddresses.DeductionQueryPage});
}

// No file is copied here, so FormShow finds none and must put the message in the text box instead
// of failing.
TEST_F(IdsMsgTest, AMissingNotesFileLeavesOneLine) {
    TfrmIdsMsg window;
    window.FormShow();
    EXPECT_EQ(window.redDeduct->toPlainText().toStdString(), "找不到申報疑義解答說明檔（deduct.rtf）。");
}

} // namespace
