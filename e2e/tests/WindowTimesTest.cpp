// The start-up times read from the windows' times: the program's own time is
// where no window was on the screen, up to the window waited for.
#include "e2e/WindowTimes.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowTimes, TheProgramsOwnTimeLeavesOutTheWindowsThatWaitedForAnAnswer) {
    // Launch at 1000; a notice from 1100 to 1500; a box shown over a second
    // dialog, both gone at 2000; the start-up dialog at 2300.
    const std::vector<TWindowTime> times = ReadWindowTimes("shown frmAttention 1100\n"
                                                           "hidden frmAttention 1500\n"
                                                           "something else 1600\n"
                                                           "shown frmTLSMsg 1700\n"
                                                           "shown QMessageBox 1800\n"
                                                           "hidden QMessageBox 1900\n"
                                                           "hidden frmTLSMsg 2000\n"
                                                           "shown frmStartUp 2300\n"
                                                           "hidden frmStartUp 9000\n");
    ASSERT_EQ(times.size(), 8u) << "the line of another form is left out";
    EXPECT_TRUE(times[0].shown);
    EXPECT_EQ(times[0].window, "frmAttention");
    EXPECT_EQ(times[0].nanoseconds, 1100);
    EXPECT_FALSE(times[1].shown);

    const TStartTimes start = StartTimes(times, 1000, "frmStartUp");
    EXPECT_TRUE(start.reached);
    EXPECT_EQ(start.firstWindow, 100);
    EXPECT_EQ(start.untilWindow, 1300);
    EXPECT_EQ(start.programsOwn, 100 + 200 + 300);

    EXPECT_FALSE(StartTimes(times, 1000, "frmZVRMain").reached);
    EXPECT_FALSE(StartTimes({}, 1000, "frmStartUp").reached);
}

} // namespace
