/*
 * Shows the wait box with and without an abort handler and checks that a later show replaces the
 * handler, that each show runs pending events once, and that surplus hides change nothing.
 */
#include "helpers/ZVRWait.h"
#include "helpers/ScriptedUserInterface.h"

#include <gtest/gtest.h>

TEST(WaitBox, ShowsWithAndWithoutAbortAndLetsEventsRunOnce) {
    ScopedScriptedUserInterface ui;
    HideWait(); // never shown: nothing happens
    EXPECT_EQ(ui->waitDepth, 0);

    int aborted = 0;
    ShowWait("上傳申報中...", [&] { ++aborted; });
    EXPECT_EQ(ui->waitTexts, std::vector<std::string>{"上傳申報中..."});
    EXPECT_EQ(ui->pendingEventRuns, 1);
    ASSERT_TRUE(ui->waitAbort);
    ui->waitAbort();
    EXPECT_EQ(aborted, 1);

    ShowWait("列印中...");
    EXPECT_FALSE(ui->waitAbort);
    EXPECT_EQ(ui->pendingEventRuns, 2);
    HideWait();
    HideWait();
    HideWait();
    EXPECT_EQ(ui->waitDepth, 0);
}
