/*
 * Checks that TSingleInstance lets one holder at a time take a name, within one process and across
 * a fork, with its lock files kept in the test's own folder.
 */
#include "helpers/tests/TestFolder.h"

#include "platform/SingleInstance.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_RUNTIME_DIR", folder.Root().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_RUNTIME_DIR"); }
    TestFolder folder;
};

TEST_F(SingleInstance, ASecondStartFindsTheLockTaken) {
    auto first = TSingleInstance::TryAcquire("ZvrWin");
    ASSERT_TRUE(first);
    EXPECT_EQ(TSingleInstance::LockFilePath("ZvrWin"), folder.Path("zvrwin.lock"));
    EXPECT_FALSE(TSingleInstance::TryAcquire("ZvrWin"));
    EXPECT_FALSE(TSingleInstance::TryAcquire("ZVRWIN")); // names compare without letter case
    EXPECT_TRUE(TSingleInstance::TryAcquire("update"));
    // Dropping the holder frees the name while the process lives on.
    first.reset();
    EXPECT_TRUE(TSingleInstance::TryAcquire("ZvrWin"));
}

TEST_F(SingleInstance, TheLockGoesWithTheProcess) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    if (child == 0) {
        auto lock = TSingleInstance::TryAcquire("ZvrWin");
        char c = lock ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        ::pause(); // holds the lock until killed
        ::_exit(0);
    }
    char c = 0;
    // Blocks until the child has reported, so the attempt below cannot run before the lock is
    // taken.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_EQ(c, 'y');
    EXPECT_FALSE(TSingleInstance::TryAcquire("ZvrWin"));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // SIGKILL lets no destructor run, so the lock must go without the child's help; waitpid made
    // sure it had ended.
    EXPECT_TRUE(TSingleInstance::TryAcquire("ZvrWin"));
    ::close(ready[0]);
    ::close(ready[1]);
}

} // namespace
